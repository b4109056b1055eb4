// Parts for the geometry compare benches: plates with grids of holes, made as a holed face swept
// up (no Boolean), and part files of any shapes for the stand-in host; the tool started in a host
// of its own; and Open CASCADE's Boolean operations and volumes on the same solids.
#pragma once

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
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
#include <memory>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/geometry/BodyStore.h"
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

// --- Open CASCADE's side of the volume comparisons ---------------------------------------------

// GProp's volume to a relative error of 1e-9 (its fixed-order default is too coarse for the
// B-spline faces of the sample models).
inline double Volume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props, 1e-9);
  return props.Mass();
}

inline std::vector<TopoDS_Shape> Solids(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> out;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) out.push_back(ex.Current());
  return out;
}

// OCCT's operation as the tool makes it: each solid of the first against all of the second at
// once (a part's solids may overlap one another, which one compound of them would not allow).
inline TopoDS_Shape Scaled(const TopoDS_Shape& shape, double factor) {
  if (factor == 1.0) return shape;
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), factor);
  return BRepBuilderAPI_Transform(shape, scale, true).Shape();
}

// The factor that brings the shape's box diagonal to the host modeller's working size (100).
inline double WorkSize(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  return 100.0 / gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1));
}

inline double OcctOperation(const TopoDS_Shape& first, const TopoDS_Shape& second, bool subtract, double factor = 1.0) {
  double volume = 0;
  TopTools_ListOfShape tools;
  for (const TopoDS_Shape& s : Solids(second)) tools.Append(Scaled(s, factor));
  for (const TopoDS_Shape& f : Solids(first)) {
    TopTools_ListOfShape args;
    args.Append(Scaled(f, factor));
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (subtract) op = std::make_unique<BRepAlgoAPI_Cut>();
    else op = std::make_unique<BRepAlgoAPI_Common>();
    op->SetArguments(args);
    op->SetTools(tools);
    op->SetRunParallel(false);
    op->Build();
    // Solid by solid: GProp's error bound holds for each solid, not for a compound of them.
    if (op->IsDone())
      for (const TopoDS_Shape& piece : Solids(op->Shape())) volume += Volume(piece);
  }
  return volume / (factor * factor * factor);
}

inline TopoDS_Shape ShapeOf(IBody2* body) {
  std::string text;
  TopoDS_Shape shape;
  if (FAILED(halvory::platform::BodyToBrepText(body, &text))) return shape;
  std::istringstream in(text);
  BRep_Builder builder;
  BRepTools::Read(shape, in, builder);
  return shape;
}

// The document's solid bodies as one compound.
inline TopoDS_Shape HeldSolids(CAddInDoc* doc) {
  CAddInDoc::BodyList bodies;
  doc->GetBodies(0, bodies);
  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  for (IBody2* body : bodies) {
    builder.Add(all, ShapeOf(body));
    body->Release();
  }
  return all;
}

}  // namespace halvory::bench
