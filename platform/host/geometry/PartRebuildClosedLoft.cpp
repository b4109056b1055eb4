// A closed loft through polygonal sections: each corner runs round a closed, evenly smooth
// curve through its place in every section, and each side between two neighbouring corners'
// curves is ruled, as a loft through straight sides is.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepFill.hxx>
#include <BRepLib.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform::partrebuild {

namespace {

// The closed cubic B-spline of uniform knots that passes through the points in order and back
// to the first, smooth to the second derivative everywhere: its poles solve the cyclic system
// (c[i-1] + 4 c[i] + c[i+1]) / 6 = p[i], strongly diagonal, so plain iteration settles it.
TopoDS_Edge ClosedCurveThrough(const std::vector<gp_Pnt>& points) {
  const int n = int(points.size());
  std::vector<gp_XYZ> poles(points.size()), next(points.size());
  for (int i = 0; i < n; ++i) poles[size_t(i)] = points[size_t(i)].XYZ();
  for (int round = 0; round < 80; ++round) {
    for (int i = 0; i < n; ++i)
      next[size_t(i)] = (6 * points[size_t(i)].XYZ() - poles[size_t((i + n - 1) % n)] - poles[size_t((i + 1) % n)]) / 4;
    poles.swap(next);
  }
  TColgp_Array1OfPnt p(1, n);
  TColStd_Array1OfReal knots(1, n + 1);
  TColStd_Array1OfInteger mults(1, n + 1);
  for (int i = 0; i < n; ++i) p.SetValue(i + 1, gp_Pnt(poles[size_t(i)]));
  for (int i = 0; i <= n; ++i) {
    knots.SetValue(i + 1, double(i));
    mults.SetValue(i + 1, 1);
  }
  Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(p, knots, mults, 3, Standard_True);
  return BRepBuilderAPI_MakeEdge(curve).Edge();
}

// A wire's corners in its walking order; empty when a side is not straight.
std::vector<gp_Pnt> Corners(const TopoDS_Wire& wire) {
  std::vector<gp_Pnt> corners;
  for (BRepTools_WireExplorer ex(wire); ex.More(); ex.Next()) {
    if (BRepAdaptor_Curve(ex.Current()).GetType() != GeomAbs_Line) return {};
    corners.push_back(BRep_Tool::Pnt(ex.CurrentVertex()));
  }
  return corners;
}

}  // namespace

TopoDS_Shape ClosedPolygonLoft(const std::vector<TopoDS_Wire>& sections) {
  if (sections.size() < 3) return {};
  std::vector<std::vector<gp_Pnt>> corners;
  for (const TopoDS_Wire& w : sections) {
    corners.push_back(Corners(w));
    if (corners.back().size() < 3 || corners.back().size() != corners.front().size()) return {};
  }
  const size_t m = corners.front().size();
  std::vector<TopoDS_Edge> paths;
  for (size_t j = 0; j < m; ++j) {
    std::vector<gp_Pnt> through;
    for (const auto& c : corners) through.push_back(c[j]);
    paths.push_back(ClosedCurveThrough(through));
  }
  BRepBuilderAPI_Sewing sewing(kPointTolerance * 10);
  for (size_t j = 0; j < m; ++j) sewing.Add(BRepFill::Face(paths[j], paths[(j + 1) % m]));
  sewing.Perform();
  TopoDS_Shell shell;
  int shells = 0;
  for (TopExp_Explorer ex(sewing.SewedShape(), TopAbs_SHELL); ex.More(); ex.Next(), ++shells) shell = TopoDS::Shell(ex.Current());
  if (shells != 1 || !BRep_Tool::IsClosed(shell)) return {};
  BRepBuilderAPI_MakeSolid solid(shell);
  if (!solid.IsDone()) return {};
  TopoDS_Solid made = solid.Solid();
  BRepLib::OrientClosedSolid(made);
  return made;
}

}  // namespace halvory::platform::partrebuild
