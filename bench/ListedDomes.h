// A generated part for the benchmarks: a block body as stored (the host keeps it, nothing is
// regenerated) with n dome features listed after it, "Dome1" to "Dome<n>".
#pragma once

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/BenchRecords.h"
#include "platform/host/app/DocumentFile.h"

namespace halvory::bench {

// A block 400 x 400 x 10 mm as a stored body (its faces tagged as the host tags a stored body's).
inline host::BodyRecord StoredBlock() {
  host::BodyRecord body;
  body.name = "Block";
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(0.4, 0.4, 0.01).Shape();
  std::ostringstream brep;
  BRepTools::Write(box, brep);
  body.brep = brep.str();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  for (int i = 0; i < faces.Extent(); ++i) body.faceTags.push_back((std::uint64_t(1) << 40) | std::uint64_t(i));
  return body;
}

// Written to `folder`/`file`; the first dome `firstHeight` high, the others 1 mm.
inline std::string WriteListedDomes(const std::filesystem::path& folder, const std::string& file, int n,
                                    double firstHeight = 0.001) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  model.bodies.push_back(StoredBlock());
  for (int k = 1; k <= n; ++k)
    model.features.push_back(Record(model, "Dome", "Dome" + std::to_string(k), {{"Height", k == 1 ? firstHeight : 0.001}}));
  const std::string path = (folder / file).string();
  host::WriteDocumentFile(path, model);
  return path;
}

}  // namespace halvory::bench
