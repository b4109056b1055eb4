#include "platform/host/app/HostAssemblyAsPart.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::host {

namespace fs = std::filesystem;

namespace {

// Copies of the placed solids of every shown, unsuppressed component (all levels; an
// assembly component places no body of its own, its children do).
bool PlacedSolids(HostDocument& assembly, std::vector<ComPtr<IBody2>>& out, std::string& error) {
  bool good = true;
  for (const HostDocument::PlacedBody& placed : assembly.ShownComponentBodies(kBodySolid)) {
    // The component keeps its own placed body: the part gets a copy to tag.
    ComPtr<IBody2> copy;
    if (FAILED(platform::CopyBody(placed.body.Get(), copy.Put())) || !copy) {
      error = "a component's body cannot be copied";
      good = false;
    } else {
      out.push_back(copy);
    }
  }
  return good;
}

}  // namespace

FileResult WriteAssemblyAsPart(HostDocument& assembly, const std::string& target) {
  FileResult r;
  std::error_code ec;
  const std::string full = fs::absolute(target, ec).lexically_normal().string();
  if (DocumentTypeOfExtension(full) != kDocPart) {
    r.error = kFileTypeMismatch;
    r.message = full + ": not a part's extension";
    return r;
  }
  struct stat st {};
  if (::stat(full.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
    r.error = kFileWriteFailed;
    r.message = full + ": the file is read-only";
    return r;
  }
  std::vector<ComPtr<IBody2>> bodies;
  std::string error;
  if (!PlacedSolids(assembly, bodies, error)) {
    r.error = kFileWriteFailed;
    r.message = full + ": " + error;
    return r;
  }
  DocumentModel model = DocumentModel::MakeNew(kDocPart);
  model.lengthUnit = assembly.Model().lengthUnit;
  long id = model.NextFeatureId();
  const std::string source = fs::path(assembly.Path().empty() ? assembly.Title() : assembly.Path()).filename().string();
  for (size_t i = 0; i < bodies.size(); ++i) {
    FeatureRecord f;
    f.id = id++;
    f.typeName = "Imported";
    f.name = "Imported" + std::to_string(i + 1);
    f.parameters = {{"SourceFile", {kParamText, 0, source}}, {"BodyIndex", {kParamLong, double(i), ""}}};
    f.bodyIndex = long(i);
    // Every face of the body was made by its feature, as an import's are.
    const std::uint64_t tag = (std::uint64_t(f.id) << 32) | 1u;
    platform::TagAllFaces(bodies[i].Get(), tag);
    f.faceTags = {tag};
    BodyRecord b;
    b.name = "Imported" + std::to_string(i + 1);
    std::string why;
    if (FAILED(platform::BodyToBrepText(bodies[i].Get(), &b.brep, &why))) {
      r.error = kFileWriteFailed;
      r.message = full + ": body " + std::to_string(i + 1) + " cannot be written" + (why.empty() ? "" : " (" + why + ")");
      return r;
    }
    b.faceTags = platform::GetFaceTags(bodies[i].Get());
    model.features.push_back(std::move(f));
    model.bodies.push_back(std::move(b));
  }
  return WriteDocumentFile(full, model);
}

}  // namespace halvory::host
