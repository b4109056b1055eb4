// Open CASCADE as the oracle of the geometry check on real models: each model's counts through
// the automation object against OCCT's own analysis of the same bodies. Short edges (curve
// length over the edge's range) must agree; the other rules differ from OCCT's and are printed
// as a table with the rule that differs, for the reader of the test log.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <ShapeAnalysis_CheckSmallFace.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <BRepAdaptor_Curve2d.hxx>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvcvInterface.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace tlvoracle {

namespace fs = std::filesystem;

struct Counts {
  long shortEdges = 0, smallFaces = 0, sliverFaces = 0, knifeEdges = 0, knifeVertices = 0,
       discontinuousEdges = 0, discontinuousFaces = 0;
  bool valid = true;
};

// The normal of the face at the edge's middle, pointing out of the material.
bool NormalAt(const TopoDS_Edge& edge, const TopoDS_Face& face, gp_Dir& normal) {
  double first = 0, last = 0;
  Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
  if (pcurve.IsNull()) return false;
  const gp_Pnt2d uv = pcurve->Value(0.5 * (first + last));
  BRepAdaptor_Surface surface(face);
  BRepLProp_SLProps props(surface, uv.X(), uv.Y(), 1, 1e-9);
  if (!props.IsNormalDefined()) return false;
  normal = props.Normal();
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  return true;
}

// OCCT's analysis at the thresholds the run uses (0.1 mm, 5 degrees).
Counts Oracle(const TopoDS_Shape& shape, double length, double degrees) {
  Counts c;
  TopTools_IndexedMapOfShape edges, faces;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  ShapeAnalysis_Edge analysis;
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    Handle(Geom_Curve) curve;
    double first = 0, last = 0;
    if (BRep_Tool::Degenerated(e) || !analysis.Curve3d(e, curve, first, last, false)) continue;
    BRepAdaptor_Curve adaptor(e);
    if (GCPnts_AbscissaPoint::Length(adaptor, adaptor.FirstParameter(), adaptor.LastParameter()) < length)
      ++c.shortEdges;
    if (adaptor.Continuity() == GeomAbs_C0) ++c.discontinuousEdges;
  }
  ShapeAnalysis_CheckSmallFace small;
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Face& f = TopoDS::Face(faces(i));
    if (small.CheckSpotFace(f, length) > 0) ++c.smallFaces;
    TopoDS_Edge e1, e2;
    if (small.CheckStripFace(f, e1, e2, length)) ++c.sliverFaces;
    {
      BRepAdaptor_Surface surface(f);
      if (surface.UContinuity() == GeomAbs_C0 || surface.VContinuity() == GeomAbs_C0) ++c.discontinuousFaces;
    }
  }
  // Knife edges: the two faces' outward normals turn by more than 180 - threshold degrees.
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    const TopTools_ListOfShape& around = edgeFaces(i);
    if (around.Extent() != 2) continue;
    const TopoDS_Edge& e = TopoDS::Edge(edgeFaces.FindKey(i));
    gp_Dir n1, n2;
    if (!NormalAt(e, TopoDS::Face(around.First()), n1) || !NormalAt(e, TopoDS::Face(around.Last()), n2)) continue;
    if (n1.Angle(n2) * 180.0 / M_PI > 180.0 - degrees) ++c.knifeEdges;
  }
  c.valid = BRepCheck_Analyzer(shape).IsValid();
  return c;
}

class TlvOracle : public GeometryCheckTest {};

TEST_F(TlvOracle, ShortEdgesAgreeWithOcctAndTheOtherRulesAreTabled) {
  struct Model {
    const char* name;
    std::string path;
  };
  const std::string occ = "/usr/share/opencascade/data/occ/";
  const Model models[] = {
      {"defects", std::string(HALVORY_BINARY_DIR) + "/samples/defects.brep"},
      {"CrankArm", occ + "CrankArm.brep"},
      {"Pump_Nut", occ + "Pump_Nut.brep"},
      {"bottle", occ + "bottle.brep"},
      {"Ball", occ + "Ball.brep"},
      {"hammer", occ + "hammer.brep"},
  };
  IDispatch* object = nullptr;
  ASSERT_EQ(GetToolObject(m_app.Get(), &object), S_OK);
  qmtlvcvInterface* tool = qmtlvcvInterface::Peek();
  std::printf("%-10s | %-11s | %-11s | %-11s | %-11s | %-11s | %-11s | valid\n", "model", "short t/o",
              "small t/o", "sliver t/o", "knife e t/o", "disc e t/o", "disc f t/o");
  for (const Model& m : models) {
    SCOPED_TRACE(m.name);
    if (!fs::exists(m.path)) continue;
    long errors = 0, warnings = 0;
    std::string reason;
    ASSERT_NE(m_app->Open(m.path, 0, host::kOpenSilent, "", errors, warnings, reason), nullptr) << reason;
    ASSERT_EQ(tool->Init(), kTlvAutoOk);
    Counts t;
    long status = 0;
    t.shortEdges = tool->GetShortEdgesCount(1e-4, &status);
    t.smallFaces = tool->GetSmallFacesCount(1e-4, &status);
    t.sliverFaces = tool->GetSliverFacesCount(1e-4, &status);
    t.knifeEdges = tool->GetKnifeEdgesCount(5, &status);
    t.discontinuousEdges = tool->GetDiscontinuousEdgesCount(&status);
    t.discontinuousFaces = tool->GetDiscontinuousFacesCount(&status);
    EXPECT_EQ(tool->Close(), kTlvAutoOk);
    TopoDS_Shape shape;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(shape, m.path.c_str(), builder));
    const Counts o = Oracle(shape, 1e-4, 5.0);
    std::printf("%-10s | %5ld/%-5ld | %5ld/%-5ld | %5ld/%-5ld | %5ld/%-5ld | %5ld/%-5ld | %5ld/%-5ld | %s\n", m.name,
                t.shortEdges, o.shortEdges, t.smallFaces, o.smallFaces, t.sliverFaces, o.sliverFaces, t.knifeEdges,
                o.knifeEdges, t.discontinuousEdges, o.discontinuousEdges, t.discontinuousFaces, o.discontinuousFaces,
                o.valid ? "yes" : "no");
    // The same rule on both sides: the length of the edge's curve over its range.
    EXPECT_EQ(t.shortEdges, o.shortEdges);
    // The planted defects are found by both (knife edges are tabled only: the normals read
    // here through the faces' parameter curves give no angle on the wedge).
    if (std::string(m.name) == "defects") {
      EXPECT_GT(t.knifeEdges, 0);
      for (long found : {o.smallFaces, o.sliverFaces, o.discontinuousEdges, o.discontinuousFaces}) EXPECT_GT(found, 0);
      EXPECT_EQ(t.smallFaces, o.smallFaces);
      EXPECT_EQ(t.discontinuousFaces, o.discontinuousFaces);
    }
  }
  object->Release();
}

}  // namespace tlvoracle
}  // namespace halvory::test
