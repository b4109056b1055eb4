// Lofts carried along a spine: the sections placed on a curve through their centres and swept
// along it by OCCT's pipe shell, each blending into the next. The spine is the loft's centre line
// when it has one; otherwise a curve through the sections' centres that leaves an end square to
// its section where that end is constrained normal to the profile (end constraint 2), as far out
// as the end's tangent length asks (1: the chord between the first and last centres). A loft of
// two sections of one shape with a guide curve is the first section swept up to the second,
// scaled to stay on the guide.
#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPC.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>

#include <cmath>
#include <vector>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

namespace {

constexpr long kNormalToProfile = 2;

struct LoftSection {
  TopoDS_Wire wire;
  gp_Pnt centre;
  gp_Dir normal;
};

LoftSection SectionOf(const SketchData& sketch) {
  LoftSection s;
  const TopoDS_Wire joined = SketchWire(sketch);
  if (!BRep_Tool::IsClosed(joined)) throw StepFailure{kRebuildProfile};
  // The pipe shell pairs sections' edges by their shared vertices: the loop made again edge
  // after edge, each joined to the last.
  BRepBuilderAPI_MakeWire loop;
  for (BRepTools_WireExplorer e(joined); e.More(); e.Next()) loop.Add(e.Current());
  if (!loop.IsDone()) throw StepFailure{kRebuildProfile};
  s.wire = loop.Wire();
  BRepBuilderAPI_MakeFace face(s.wire, Standard_True);
  if (!face.IsDone()) throw StepFailure{kRebuildProfile};
  GProp_GProps g;
  BRepGProp::SurfaceProperties(face.Face(), g);
  s.centre = g.CentreOfMass();
  s.normal = FrameOf(sketch).normal;
  return s;
}

TopoDS_Shape Swept(const TopoDS_Wire& spine, const std::vector<LoftSection>& sections);

}  // namespace

bool IsSpineLoft(const RebuildStep& step) {
  if (step.Number("Closed") != 0 && step.sketches.size() >= 3) return false;
  return step.centreLine != nullptr || long(step.Number("StartConstraint")) == kNormalToProfile ||
         long(step.Number("EndConstraint")) == kNormalToProfile;
}

TopoDS_Shape SpineLoft(const RebuildStep& step) {
  std::vector<LoftSection> sections;
  for (const SketchData* s : step.sketches) {
    if (!s) throw StepFailure{kRebuildProfile};
    sections.push_back(SectionOf(*s));
  }
  if (sections.size() < 2) throw StepFailure{kRebuildProfile};
  TopoDS_Wire spine;
  if (step.centreLine) {
    spine = SketchWire(*step.centreLine);
  } else {
    const int n = int(sections.size());
    const gp_Vec chord(sections.front().centre, sections.back().centre);
    if (chord.Magnitude() < kPointTolerance) throw StepFailure{kRebuildProfile};
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n);
    for (int i = 0; i < n; ++i) points->SetValue(i + 1, sections[size_t(i)].centre);
    TColgp_Array1OfVec tangents(1, n);
    Handle(TColStd_HArray1OfBoolean) given = new TColStd_HArray1OfBoolean(1, n, Standard_False);
    // An end's tangent: its section's normal, turned towards the other end ("...Reversed" turns
    // it back), the tangent length times the chord long in the curve's parameter (the chord).
    auto end = [&](bool start) {
      const char* constraint = start ? "StartConstraint" : "EndConstraint";
      if (long(step.Number(constraint)) != kNormalToProfile) return;
      const LoftSection& s = start ? sections.front() : sections.back();
      gp_Vec t(s.normal);
      const gp_Vec inward = start ? chord : -chord;
      if (t.Dot(inward) < 0) t.Reverse();
      if (step.Number(start ? "StartReversed" : "EndReversed") != 0) t.Reverse();
      const double length = step.Number(start ? "StartTangentLength" : "EndTangentLength", 1.0);
      if (!(length > 0)) throw StepFailure{kRebuildFailed};
      if (!start) t.Reverse();  // along the curve: from the last section's inside onwards
      tangents(start ? 1 : n) = t * length;
      given->SetValue(start ? 1 : n, Standard_True);
    };
    end(true);
    end(false);
    // Centres on one line and ends along it: the straight line itself (a cubic along a line has
    // no normal a pipe shell can follow).
    bool straight = true;
    const gp_Lin line(sections.front().centre, gp_Dir(chord));
    for (int i = 0; i < n; ++i) {
      straight = straight && line.Distance(sections[size_t(i)].centre) < 1e-9;
      if (given->Value(i + 1)) straight = straight && tangents(i + 1).IsParallel(chord, 1e-9);
    }
    if (straight) {
      spine = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(sections.front().centre, sections.back().centre));
      return Swept(spine, sections);
    }
    GeomAPI_Interpolate fit(points, Standard_False, kPointTolerance);
    fit.Load(tangents, given, Standard_False);
    fit.Perform();
    if (!fit.IsDone()) throw StepFailure{kRebuildFailed};
    spine = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(fit.Curve()));
  }
  return Swept(spine, sections);
}

namespace {

// The sections swept along the spine, each placed where the spine passes through its centre.
TopoDS_Shape Swept(const TopoDS_Wire& spine, const std::vector<LoftSection>& sections) {
  // The pipe shell's own trihedron (as a plain pipe's); the sections at the spine's vertices
  // where they are its ends, else at their centres.
  BRepOffsetAPI_MakePipeShell shell(spine);
  shell.SetTolerance(1e-8, 1e-8, 1e-3);
  TopoDS_Vertex first, last;
  TopExp::Vertices(spine, first, last);
  for (size_t i = 0; i < sections.size(); ++i) {
    const LoftSection& s = sections[i];
    TopoDS_Vertex at = BRepBuilderAPI_MakeVertex(s.centre).Vertex();
    if (i == 0 && BRep_Tool::Pnt(first).Distance(s.centre) < 1e-6) at = first;
    else if (i + 1 == sections.size() && BRep_Tool::Pnt(last).Distance(s.centre) < 1e-6) at = last;
    shell.Add(s.wire, at, Standard_False, Standard_False);
  }
  try {
    shell.Build();
  } catch (const Standard_Failure&) {
    throw StepFailure{kRebuildFailed};
  }
  if (!shell.IsDone() || !shell.MakeSolid() || !HasSolid(shell.Shape())) throw StepFailure{kRebuildFailed};
  return shell.Shape();
}

}  // namespace

bool GuidedLoft(State& st, const RebuildStep& step) {
  if (step.guides.empty() || step.sketches.size() != 2 || step.centreLine) return false;
  if (step.Number("Closed") != 0) return false;
  if (!step.sketches[0] || !step.sketches[1] || !step.guides[0]) throw StepFailure{kRebuildProfile};
  const LoftSection a = SectionOf(*step.sketches[0]), b = SectionOf(*step.sketches[1]);
  // One shape: parallel planes, the second centre straight along the first's normal, every
  // point of the first section scaled about its centre by the ratio of the areas' roots onto
  // the second.
  const gp_Vec rise(a.centre, b.centre);
  if (rise.Magnitude() < kPointTolerance || !a.normal.IsParallel(b.normal, 1e-9) || !rise.IsParallel(gp_Vec(a.normal), 1e-9)) return false;
  auto area = [](const TopoDS_Wire& w) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(BRepBuilderAPI_MakeFace(w, Standard_True).Face(), g);
    return std::abs(g.Mass());
  };
  const double scale = std::sqrt(area(b.wire) / area(a.wire));
  BRepAdaptor_CompCurve last(b.wire);
  for (TopExp_Explorer ex(a.wire, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
    for (double f : {0.0, 0.25, 0.5, 0.75}) {
      const gp_Pnt p = c.Value(c.FirstParameter() + f * (c.LastParameter() - c.FirstParameter()));
      const gp_Pnt q = b.centre.Translated(gp_Vec(a.centre, p) * scale);
      Extrema_ExtPC near(q, last);
      bool on = false;
      if (near.IsDone())
        for (int i = 1; i <= near.NbExt(); ++i) on = on || near.SquareDistance(i) < 1e-14;
      if (!on) return false;
    }
  }
  const TopoDS_Wire path = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(a.centre, b.centre));
  double reached = 0.0;
  TopoDS_Shape body = GuideSizedPipe(path, a.wire, SketchWire(*step.guides[0]), reached);
  // The guide must meet the last section as well.
  if (std::abs(reached - scale) > 1e-6 * scale) throw StepFailure{kRebuildFailed};
  Combine(st, body, TagMap(), IsCutType(step.type), step.id);
  return true;
}

}  // namespace partrebuild
}  // namespace halvory::platform
