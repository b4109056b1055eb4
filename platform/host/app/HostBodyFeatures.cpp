// Body features made from bodies (IPartDoc::CreateFeatureFromBody3), feature-tree folders made
// from the selected features (IFeatureManager::InsertFeatureTreeFolder2) and suppression of a
// feature, or a folder with everything in it, in every configuration or in named ones
// (IFeature::SetSuppression2).
#include <algorithm>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::host {
// Named (not anonymous): this file shares a unity batch with the rest of the application.
namespace bodyfeatures {

constexpr long kFolderContainingSelection = 2;
constexpr long kSuppressEveryConfiguration = 2;
constexpr long kSuppressNamedConfigurations = 3;

// Tries stem1, stem2 and so on until the document has no feature of that name, so even the first
// one carries a number: "Folder1", not "Folder".
std::string FreeName(HostDocument& doc, const std::string& stem) {
  int number = 1;
  std::string name;
  do name = stem + std::to_string(number++);
  while (doc.FindFeatureByName(name));
  return name;
}

// Everything a folder (or a feature with sub-features) holds, at every level.
void AllBelow(FeatureRecord& f, std::vector<FeatureRecord*>& out) {
  // Each feature comes before what it holds, and f itself is left to the caller. The pointers lead
  // into the subFeatures vectors, so they hold just as long as those vectors are not changed.
  for (FeatureRecord& s : f.subFeatures) {
    out.push_back(&s);
    AllBelow(s, out);
  }
}

}  // namespace bodyfeatures

using namespace bodyfeatures;

// Adds a copy of a solid or sheet body to the part with a "BaseBody" feature that owns it.
// Unsupported arguments and bodies that cannot be copied give S_FALSE with a null feature, before
// anything in the document has changed.
HRESULT HostDocument::CreateFeatureFromBody3(IBody2* body, VARIANT_BOOL makeRefSurface, long options,
                                             IFeature** feature) {
  HOST_REQUEST("IPartDoc::CreateFeatureFromBody3");
  if (!feature) return E_POINTER;
  *feature = nullptr;
  if (m_closed) return E_UNEXPECTED;
  if (m_model.type != kDocPart || !body || makeRefSurface != VARIANT_FALSE || options != 1) return S_FALSE;
  long type = HOST_BODY_EMPTY;
  if (FAILED(body->GetType(&type)) || (type != HOST_BODY_SOLID && type != HOST_BODY_SHEET)) return S_FALSE;
  ComPtr<IBody2> copy;
  if (FAILED(platform::CopyBody(body, copy.Put())) || !copy) return S_FALSE;
  FeatureRecord f;
  f.id = m_model.NextFeatureId();
  f.typeName = "BaseBody";
  f.name = FreeName(*this, "Body-Feature");
  // Every face of the body is the feature's, as an import's are.
  const std::uint64_t tag = platform::FeatureFaceTag(f.id, 1);
  platform::TagAllFaces(copy.Get(), tag);
  f.faceTags = {tag};
  // Body records and live bodies are matched by index, so missing records are filled in first.
  // With 3 live bodies and 2 records, the records grow to 3 and the new record and body both land
  // at index 3, which is f.bodyIndex.
  if (m_model.bodies.size() < m_bodies.size()) m_model.bodies.resize(m_bodies.size());
  f.bodyIndex = long(m_bodies.size());
  BodyRecord record;
  record.name = f.name;
  m_model.bodies.push_back(std::move(record));
  platform::SetBodyOwner(copy.Get(), this);
  m_bodies.push_back(copy);
  const long id = f.id;
  m_model.features.push_back(std::move(f));
  OnChanged(0, false);
  return HandOut<IFeature>(FeatureObject(id), feature);
}

// Moves the selected top-level features into a new folder that stands where the first of them
// stood. The selection may hold other objects too, which are passed over.
HRESULT HostFeatureManager::InsertFeatureTreeFolder2(long type, IFeature** folder) {
  HOST_REQUEST("IFeatureManager::InsertFeatureTreeFolder2");
  if (!folder) return E_POINTER;
  *folder = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  if (type != kFolderContainingSelection) return S_FALSE;
  // The selected top-level features, each once, in tree order.
  std::vector<long> chosen;
  for (const SelectionEntry& e : m_doc->Selection()) {
    ComPtr<IFeature> f;
    if (!e.object || FAILED(e.object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(f.Put()))) || !f)
      continue;
    auto* host = static_cast<HostFeature*>(f.Get());
    FeatureRecord* parent = nullptr;
    std::vector<FeatureRecord>* list = nullptr;
    // Features of another document, features no longer in the tree and those already inside a
    // parent are left out.
    if (host->Document() != m_doc || !m_doc->FindFeature(host->Id(), &list, &parent) || parent) continue;
    if (std::find(chosen.begin(), chosen.end(), host->Id()) == chosen.end()) chosen.push_back(host->Id());
  }
  if (chosen.empty()) return S_FALSE;
  std::vector<FeatureRecord>& top = m_doc->Model().features;
  FeatureRecord made;
  made.id = m_doc->Model().NextFeatureId();
  made.typeName = "FtrFolder";
  made.name = FreeName(*m_doc, "Folder");
  size_t at = top.size();
  // Walking the tree, not the selection, gives the folder its tree order. After an erase i stays,
  // because the next feature has moved into that place. With A B C D and B and D chosen, at
  // becomes 1 and the result is A, folder (B, D), C.
  for (size_t i = 0; i < top.size();) {
    if (std::find(chosen.begin(), chosen.end(), top[i].id) == chosen.end()) {
      ++i;
      continue;
    }
    at = std::min(at, i);
    made.subFeatures.push_back(std::move(top[i]));
    top.erase(top.begin() + long(i));
  }
  // The id is read before the record is moved into the list, and the feature object is then looked
  // up by it.
  const long id = made.id;
  top.insert(top.begin() + long(at), std::move(made));
  m_doc->OnChanged(0, false);
  return HandOut<IFeature>(m_doc->FeatureObject(id), folder);
}

// State 0 suppresses and 1 unsuppresses the feature and all below it, in the configurations chosen
// by option.
HRESULT HostFeature::SetSuppression2(long state, long option, long count, BSTR* names, VARIANT_BOOL* ok) {
  HOST_REQUEST("IFeature::SetSuppression2");
  if (ok) *ok = VARIANT_FALSE;
  FeatureRecord* f = Record();
  if (!f) return E_UNEXPECTED;
  std::vector<std::string> configurations;
  if (option == kSuppressEveryConfiguration) {
    for (const ConfigurationRecord& c : m_doc->Model().configurations) configurations.push_back(c.name);
  } else if (option == kSuppressNamedConfigurations && count > 0 && names) {
    for (long i = 0; i < count; ++i) {
      // Names are resolved before any record is touched, so one unknown name fails the call with
      // nothing changed.
      const ConfigurationRecord* c = m_doc->Model().FindConfiguration(Str(names[i]));
      if (!c) return E_INVALIDARG;
      configurations.push_back(c->name);
    }
  }
  if (configurations.empty() || (state != 0 && state != 1)) return E_INVALIDARG;
  const bool want = state == 0;
  std::vector<FeatureRecord*> all{f};
  AllBelow(*f, all);
  bool changed = false;
  for (const std::string& c : configurations)
    for (FeatureRecord* r : all)
      if (r->IsSuppressedIn(c) != want) {
        r->SetSuppressedIn(c, want);
        changed = true;
      }
  // A request that finds everything already in the wanted state sends no change notice but still
  // reports success through ok.
  if (changed) m_doc->OnChanged(kDocEventSuppressionChange, true);
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

}  // namespace halvory::host
