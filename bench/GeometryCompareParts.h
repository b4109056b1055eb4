// Parts for the geometry compare benches: plates with grids of holes, made as a holed face swept
// up (no Boolean), and part files of any shapes for the stand-in host.
#pragma once

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Circ.hxx>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "compare/geometry/CAddInApp.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"

namespace halvory::bench {

struct PlateHole {
  double x, y, radius;
};

// Holes of 6 mm on a grid of cols x rows at a 10 mm pitch, 10 mm from the plate's edges.
inline std::vector<PlateHole> HoleGrid(int cols, int rows) {
  std::vector<PlateHole> holes;
  for (int i = 0; i < cols * rows; ++i) holes.push_back({0.01 + 0.01 * (i % cols), 0.01 + 0.01 * (i / cols), 0.003});
  return holes;
}

// A plate 5 mm thick reaching 10 mm past the grid on every side, with the holes.
inline TopoDS_Shape HolePlate(int cols, int rows, const std::vector<PlateHole>& holes) {
  const double width = 0.02 + 0.01 * (cols - 1), depth = 0.02 + 0.01 * (rows - 1);
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, depth, 0),
                                     gp_Pnt(0, depth, 0), true);
  BRepBuilderAPI_MakeFace face(outline.Wire(), true);
  for (const PlateHole& hole : holes) {
    // Clockwise seen from above: a hole of the face.
    const gp_Circ circle(gp_Ax2(gp_Pnt(hole.x, hole.y, 0), gp_Dir(0, 0, -1)), hole.radius);
    face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
  }
  return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 0.005)).Shape();
}

// A part file of one body per solid of the shape (or of the shape itself when it holds none),
// each with a feature owning its faces.
inline std::string WritePart(const std::filesystem::path& folder, const std::string& name, const TopoDS_Shape& shape) {
  using namespace halvory::host;
  DocumentModel model = DocumentModel::MakeNew(kDocPart);
  std::vector<TopoDS_Shape> bodies;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) bodies.push_back(ex.Current());
  if (bodies.empty()) bodies.push_back(shape);
  for (size_t b = 0; b < bodies.size(); ++b) {
    BodyRecord body;
    body.name = "Body" + std::to_string(b + 1);
    std::ostringstream text;
    BRepTools::Write(bodies[b], text);
    body.brep = text.str();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(bodies[b], TopAbs_FACE, faces);
    FeatureRecord feature;
    feature.id = model.NextFeatureId();
    feature.typeName = "Boss";
    feature.name = body.name;
    feature.bodyIndex = long(b);
    for (int i = 0; i < faces.Extent(); ++i) {
      body.faceTags.push_back((std::uint64_t(b + 1) << 32) | std::uint64_t(i + 1));
      feature.faceTags.push_back(body.faceTags.back());
    }
    model.bodies.push_back(body);
    model.features.push_back(feature);
  }
  const std::string path = (folder / name).string();
  const FileResult written = WriteDocumentFile(path, model);
  if (!written.ok) std::fprintf(stderr, "%s: %s\n", path.c_str(), written.message.c_str());
  return path;
}

// The tool started in a host of its own, with a registry in the bench's folder: the install
// folder's loader and language file must be built. Start's answer says whether it ran.
class BenchTool {
 public:
  bool Start(const std::filesystem::path& folder, const char* installDir) {
    if (!LoadLibrary((std::string(installDir) + "/Ostrelo.dll").c_str())) {
      std::fprintf(stderr, "the install folder's loader is missing: build the suite first\n");
      return false;
    }
    std::filesystem::create_directories(folder);
    setenv("HALVORY_REGISTRY", (folder / "registry.sqlite").c_str(), 1);
    app = halvory::host::CreateHostApplication();
    m_pTheApp = new CAddInApp(app.Get());
    if (!m_pTheApp->Start()) {
      std::fprintf(stderr, "the tool did not start: is its language file installed?\n");
      return false;
    }
    return true;
  }
  void End() {
    if (m_pTheApp) m_pTheApp->OnAppExitNotify();
    if (app) app->Shutdown();
  }

  halvory::com::ComPtr<halvory::host::HostApplication> app;

 private:
  halvory::platform::DefaultUserAgent m_agent;
  halvory::platform::ScopedUserAgent m_scope{m_agent};
};

// Opens both part files in the host and finds the tool's wrappers; false (the reason given)
// when one cannot be opened.
struct OpenedPair {
  halvory::host::HostDocument* docA = nullptr;
  halvory::host::HostDocument* docB = nullptr;
  CAddInDoc* doc1 = nullptr;
  CAddInDoc* doc2 = nullptr;
  std::string reason;
};

inline bool OpenPair(halvory::host::HostApplication& app, const std::string& a, const std::string& b, OpenedPair& out) {
  long errors = 0, warnings = 0;
  out.docA = app.Open(a, 0, halvory::host::kOpenSilent, "", errors, warnings, out.reason);
  out.docB = app.Open(b, 0, halvory::host::kOpenSilent, "", errors, warnings, out.reason);
  out.doc1 = out.docA && m_pTheApp ? m_pTheApp->FindDoc(out.docA->AsModelDoc()) : nullptr;
  out.doc2 = out.docB && m_pTheApp ? m_pTheApp->FindDoc(out.docB->AsModelDoc()) : nullptr;
  return out.doc1 && out.doc2;
}

}  // namespace halvory::bench
