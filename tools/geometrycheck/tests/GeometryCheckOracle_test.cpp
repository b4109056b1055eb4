// Open CASCADE as the oracle of the geometry check on real models: each model's counts through
// the automation object against OCCT's own analysis of the same bodies. Short edges, knife edges,
// knife vertices, discontinuous edges and faces are held to the same rule on both sides; small and
// sliver faces differ from OCCT's spot and strip rules and are printed as a table beside them.
// Two of OCCT's own readings differ from the tool's rule and are tabled with their reason:
// - A face whose surface is parametrically C0 (a knot of full multiplicity) need not turn there:
//   rational quadratic surfaces carry such knots at every quarter of a circle. OCCT's continuity
//   counts them; the tool and the oracle's geometric rule count a face only where its normal
//   turns across the break.
// - An edge with more than two faces (the defect part's wedge touches the block along its sharp
//   edge only) is judged on every pair of its faces.
// - A knife edge whose curve lies off a face's surface by more than the host's 1e-6 is tabled
//   apart: the host gives no normal there, so the tool passes the edge over.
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
#include <BRepTools_WireExplorer.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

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
  // Faces OCCT calls C0 in a direction, of which those whose normal turns across a break.
  long parametricC0Faces = 0;
  // Knife edges whose curve's middle lies off a face's surface (a loose edge tolerance): the
  // surface alone places no point there; the tool judges them through the edges' curves on
  // the faces.
  long knifeEdgesOffSurface = 0;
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

// The unit tangent of the edge where it leaves (atEnd false) or reaches (atEnd true) its
// vertex, in the direction the wire runs through it; false where the curve gives none.
bool TangentAt(const TopoDS_Edge& edge, bool atEnd, gp_Vec& tangent) {
  BRepAdaptor_Curve curve(edge);
  const bool reversed = edge.Orientation() == TopAbs_REVERSED;
  const double t = (atEnd != reversed) ? curve.LastParameter() : curve.FirstParameter();
  gp_Pnt p;
  curve.D1(t, p, tangent);
  if (tangent.Magnitude() < 1e-12) return false;
  tangent.Normalize();
  if (reversed) tangent.Reverse();
  return true;
}

// Corners of the face's boundaries where the boundary turns back by more than 180 - degrees.
// Seam and degenerated edges are no boundary edges of the host's loops: they are passed over.
long KnifeCorners(const TopoDS_Face& face, double degrees) {
  long found = 0;
  for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
    std::vector<TopoDS_Edge> loop;
    for (BRepTools_WireExplorer e(TopoDS::Wire(w.Current()), face); e.More(); e.Next()) {
      const TopoDS_Edge& edge = e.Current();
      if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face)) continue;
      loop.push_back(edge);
    }
    for (size_t k = 0; k < loop.size(); ++k) {
      // A corner is where one edge ends and the next starts; the wire cut at a seam has none.
      const TopoDS_Edge& next = loop[(k + 1) % loop.size()];
      if (!TopExp::LastVertex(loop[k], true).IsSame(TopExp::FirstVertex(next, true))) continue;
      gp_Vec arriving, leaving;
      if (!TangentAt(loop[k], true, arriving) || !TangentAt(next, false, leaving)) continue;
      if (arriving.Angle(leaving) * 180.0 / M_PI > 180.0 - degrees) ++found;
    }
  }
  return found;
}

// The angle between the face's normals at the parameters either side of a break, each read at
// eps and 2 eps from it and carried to the break itself, so that the surface's own curvature
// over the step drops out: a smooth join gives about 0, a corner its angle.
double TurnAcross(const BRepAdaptor_Surface& surface, bool alongV, double at, double across, double eps) {
  double angle[2] = {0, 0};
  for (int step = 1; step <= 2; ++step) {
    const double d = step * eps;
    const double ua = alongV ? across : at - d, va = alongV ? at - d : across;
    const double ub = alongV ? across : at + d, vb = alongV ? at + d : across;
    BRepLProp_SLProps a(surface, ua, va, 1, 1e-12), b(surface, ub, vb, 1, 1e-12);
    if (!a.IsNormalDefined() || !b.IsNormalDefined()) return 0;
    angle[step - 1] = a.Normal().Angle(b.Normal());
  }
  return (2 * angle[0] - angle[1]) * 180.0 / M_PI;
}

// True where the face's normal turns across a break of its C1 intervals inside the face
// (sampled along the break line) by more than 1e-4 degrees.
bool NormalTurnsAcrossABreak(const TopoDS_Face& face) {
  BRepAdaptor_Surface surface(face);
  const double u0 = surface.FirstUParameter(), u1 = surface.LastUParameter();
  const double v0 = surface.FirstVParameter(), v1 = surface.LastVParameter();
  for (int dir = 0; dir < 2; ++dir) {
    const int n = dir ? surface.NbVIntervals(GeomAbs_C1) : surface.NbUIntervals(GeomAbs_C1);
    if (n < 2) continue;
    TColStd_Array1OfReal breaks(1, n + 1);
    if (dir) surface.VIntervals(breaks, GeomAbs_C1); else surface.UIntervals(breaks, GeomAbs_C1);
    const double lo = dir ? v0 : u0, hi = dir ? v1 : u1, span = hi - lo;
    for (int k = 2; k <= n; ++k) {
      const double at = breaks(k);
      if (at <= lo + 1e-9 * span || at >= hi - 1e-9 * span) continue;
      for (int j = 0; j <= 10; ++j) {
        const double across = dir ? u0 + (u1 - u0) * j / 10.0 : v0 + (v1 - v0) * j / 10.0;
        if (TurnAcross(surface, dir == 1, at, across, 1e-6 * span) > 1e-4) return true;
      }
    }
  }
  return false;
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
    BRepAdaptor_Surface surface(f);
    if (surface.UContinuity() == GeomAbs_C0 || surface.VContinuity() == GeomAbs_C0) {
      ++c.parametricC0Faces;
      if (NormalTurnsAcrossABreak(f)) ++c.discontinuousFaces;
    }
    c.knifeVertices += KnifeCorners(f, degrees);
  }
  // Knife edges: two of the edge's faces whose outward normals turn by more than 180 - threshold
  // degrees.
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edgeFaces.FindKey(i));
    std::vector<gp_Dir> normals;
    for (const TopoDS_Shape& face : edgeFaces(i)) {
      gp_Dir n;
      if (NormalAt(e, TopoDS::Face(face), n)) normals.push_back(n);
    }
    bool knife = false;
    for (size_t a = 0; a < normals.size(); ++a)
      for (size_t b = a + 1; b < normals.size(); ++b)
        knife = knife || normals[a].Angle(normals[b]) * 180.0 / M_PI > 180.0 - degrees;
    if (!knife) continue;
    ++c.knifeEdges;
    BRepAdaptor_Curve curve(e);
    const gp_Pnt middle = curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
    bool off = false;
    for (const TopoDS_Shape& face : edgeFaces(i)) {
      GeomAPI_ProjectPointOnSurf onSurface(middle, BRep_Tool::Surface(TopoDS::Face(face)));
      off = off || onSurface.NbPoints() < 1 || onSurface.LowerDistance() > 1e-6;
    }
    if (off) ++c.knifeEdgesOffSurface;
  }
  c.valid = BRepCheck_Analyzer(shape).IsValid();
  return c;
}

class TlvOracle : public GeometryCheckTest {};

TEST_F(TlvOracle, CountsAgreeWithOcctOnRealModels) {
  // OCCT's parametric C0 faces per model (where they outnumber the faces that turn, the
  // surfaces carry full-multiplicity knots across which they stay smooth), and the knife edges
  // whose middle stands off a face's surface: on the hammer two circular edges with a
  // tolerance of 0.012 lie up to 0.008 off their ruled face, where the host's surface alone
  // answers no parameters. The tool judges them as every other edge.
  struct Model {
    const char* name;
    std::string path;
    long parametricC0Faces;
    long knifeEdgesOffSurface;
  };
  const std::string occ = "/usr/share/opencascade/data/occ/";
  const Model models[] = {
      {"defects", std::string(HALVORY_BINARY_DIR) + "/samples/defects.brep", 1, 0},
      {"CrankArm", occ + "CrankArm.brep", 4, 0},
      {"Pump_Nut", occ + "Pump_Nut.brep", 0, 0},
      {"bottle", occ + "bottle.brep", 0, 0},
      {"Ball", occ + "Ball.brep", 0, 0},
      {"hammer", occ + "hammer.brep", 23, 2},
  };
  IDispatch* object = nullptr;
  ASSERT_EQ(GetToolObject(m_app.Get(), &object), S_OK);
  qmtlvcvInterface* tool = qmtlvcvInterface::Peek();
  std::printf("%-10s | %-11s | %-11s | %-11s | %-11s | %-11s | %-11s | %-11s | %-6s | valid\n", "model",
              "short t/o", "small t/o", "sliver t/o", "knife e t/o", "knife v t/o", "disc e t/o", "disc f t/o", "C0 f");
  for (const Model& m : models) {
    SCOPED_TRACE(m.name);
    if (!fs::exists(m.path)) continue;
    long errors = 0, warnings = 0;
    std::string reason;
    ASSERT_NE(m_app->Open(m.path, 0, host::kOpenSilent, "", errors, warnings, reason), nullptr) << reason;
    ASSERT_EQ(tool->Init(), kTlvAutoOk);
    Counts t;
    long status[7] = {};
    t.shortEdges = tool->GetShortEdgesCount(1e-4, &status[0]);
    t.smallFaces = tool->GetSmallFacesCount(1e-4, &status[1]);
    t.sliverFaces = tool->GetSliverFacesCount(1e-4, &status[2]);
    t.knifeEdges = tool->GetKnifeEdgesCount(5, &status[3]);
    t.knifeVertices = tool->GetKnifeVerticesCount(5, &status[4]);
    t.discontinuousEdges = tool->GetDiscontinuousEdgesCount(&status[5]);
    t.discontinuousFaces = tool->GetDiscontinuousFacesCount(&status[6]);
    EXPECT_EQ(tool->Close(), kTlvAutoOk);
    TopoDS_Shape shape;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(shape, m.path.c_str(), builder));
    const Counts o = Oracle(shape, 1e-4, 5.0);
    std::printf("%-10s | %5ld/%-5ld | %5ld/%-5ld | %5ld/%-5ld | %5ld/%-5ld | %5ld/%-5ld | %5ld/%-5ld | %5ld/%-5ld | %-6ld | %s\n",
                m.name, t.shortEdges, o.shortEdges, t.smallFaces, o.smallFaces, t.sliverFaces, o.sliverFaces,
                t.knifeEdges, o.knifeEdges, t.knifeVertices, o.knifeVertices, t.discontinuousEdges,
                o.discontinuousEdges, t.discontinuousFaces, o.discontinuousFaces, o.parametricC0Faces,
                o.valid ? "yes" : "no");
    for (long s : status) EXPECT_EQ(s, 0);
    EXPECT_EQ(t.shortEdges, o.shortEdges);
    EXPECT_EQ(t.knifeEdges, o.knifeEdges);
    EXPECT_EQ(o.knifeEdgesOffSurface, m.knifeEdgesOffSurface);
    EXPECT_EQ(t.knifeVertices, o.knifeVertices);
    EXPECT_EQ(t.discontinuousEdges, o.discontinuousEdges);
    EXPECT_EQ(t.discontinuousFaces, o.discontinuousFaces);
    EXPECT_EQ(o.parametricC0Faces, m.parametricC0Faces);
    // The planted defects are found by both.
    if (std::string(m.name) == "defects") {
      for (long found : {o.smallFaces, o.sliverFaces, o.knifeEdges, o.knifeVertices, o.discontinuousEdges,
                         o.discontinuousFaces})
        EXPECT_GT(found, 0);
      EXPECT_EQ(t.smallFaces, o.smallFaces);
    }
  }
  object->Release();
}

}  // namespace tlvoracle
}  // namespace halvory::test
