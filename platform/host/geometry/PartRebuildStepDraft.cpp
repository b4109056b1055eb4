// Step drafts along parting lines that rise or fall against the direction of pull. Such a face
// cannot turn about its own parting line and stay a plane at the angle; it turns instead about
// the line where it meets the plane square to the pull through the parting line's far end (its
// highest point for a face below the line, its lowest for one above), and a ledge face runs
// along the parting line from the face left beside it to the turned face.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

namespace stepdraft {

// The lowest and highest place of a shape's edges along a direction (each edge sampled).
void Reach(const TopoDS_Shape& shape, const gp_Dir& along, double& low, double& high) {
  low = std::numeric_limits<double>::max();
  high = -low;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    for (int i = 0; i <= 16; ++i) {
      const double t = curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * i / 16;
      const double at = gp_Vec(curve.Value(t).XYZ()).Dot(gp_Vec(along));
      low = std::min(low, at);
      high = std::max(high, at);
    }
  }
}

// Which way a planar face lies from a parting line on its boundary, seen along the pull: below
// it (-1), above it (1), or neither (0), from the points just off the line's middle.
int SideAt(const TopoDS_Face& face, const TopoDS_Edge& edge, const gp_Dir& pull) {
  const gp_Pnt mid = EdgeMid(edge);
  const double step = 1e-5;
  auto on = [&](double sign) {
    BRepClass_FaceClassifier classify(face, gp_Pnt(mid.XYZ() + pull.XYZ() * (sign * step)), 1e-9);
    return classify.State() == TopAbs_IN;
  };
  const bool below = on(-1), above = on(1);
  return below == above ? 0 : below ? -1 : 1;
}

}  // namespace stepdraft

bool SquareToPull(const TopoDS_Edge& edge, const gp_Dir& pull) {
  BRepAdaptor_Curve curve(edge);
  const gp_Pln plane(curve.Value(curve.FirstParameter()), pull);
  for (int i = 0; i <= 8; ++i)
    if (plane.Distance(curve.Value(curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * i / 8)) > 1e-7)
      return false;
  return true;
}

void LedgeStepDraft(State& st, const RebuildStep& step, const gp_Dir& pull) {
  const double angle = step.Number("Angle");
  // A draft that adds material at its ledges or turns both faces of a line is not made here.
  if (!(angle > 0) || !(angle < M_PI / 2) || step.Number("OtherFaces") != 0) throw StepFailure{kRebuildUnsupported};
  // Tapered steps: the ledge runs along the line. Square steps ("StepKind" 6): the stretch of the
  // face under each line turns up to the plane square to the pull through the line's near end,
  // where a ledge square to the pull meets what stands of the face between that plane and the
  // line; lines one after another along a face make a stair.
  const bool square = step.Number("StepKind") == 6;
  const std::vector<double> flips = NumberList(step.Text("EdgeFlips"));
  TopTools_ListOfShape tools;
  // Each wedge, the direction of its turned face and the tag of the face it turns.
  struct Turned {
    TopoDS_Shape wedge;
    gp_Dir normal;
    std::uint64_t tag;
  };
  std::vector<Turned> turnedFaces;
  for (size_t k = 1; k < step.references.size(); ++k) {
    const EntityReference& ref = step.references[k];
    if (ref.kind != 1 || ref.faces.size() != 2) throw StepFailure{kRebuildReferenceMissing};
    const TopoDS_Edge edge = ResolveEdge(st, ref);
    const bool flipped = k - 1 < flips.size() && flips[k - 1] != 0;
    const TopoDS_Face face = FaceAtEdge(st, edge, ref.faces[flipped ? 0 : 1]);
    BRepAdaptor_Surface surface(face);
    if (surface.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildUnsupported};
    gp_Dir out = surface.Plane().Axis().Direction();
    if (face.Orientation() == TopAbs_REVERSED) out.Reverse();
    // Only faces that run along the pull (not drafted yet) turn about a line square to it.
    if (std::abs(out.Dot(pull)) > 1e-9) throw StepFailure{kRebuildUnsupported};
    double edgeLow, edgeHigh, faceLow, faceHigh;
    stepdraft::Reach(edge, pull, edgeLow, edgeHigh);
    stepdraft::Reach(face, pull, faceLow, faceHigh);
    // The face lies below its parting line (against the pull, reaching further down than the
    // line) or above it; a face on both sides, or a line that runs along the pull beside it,
    // has no line to turn about.
    int side = 0;
    if (square) side = stepdraft::SideAt(face, edge, pull);
    else if (faceHigh <= edgeHigh + kPointTolerance && faceLow < edgeLow - kPointTolerance) side = -1;
    else if (faceLow >= edgeLow - kPointTolerance && faceHigh > edgeHigh + kPointTolerance) side = 1;
    if (side == 0) throw StepFailure{kRebuildFailed};
    const double hinge = side < 0 ? edgeHigh : edgeLow;
    const double spread = side < 0 ? hinge - faceLow : faceHigh - hinge;
    if (!(spread > kPointTolerance)) throw StepFailure{kRebuildFailed};
    // The turned plane: through the face's line at the hinge, each point of the face moved into
    // the material by its distance from the hinge times tan(angle).
    const gp_Pnt onFace = surface.Plane().Location();
    const gp_Pnt hingePoint(onFace.XYZ() + pull.XYZ() * (hinge - gp_Vec(onFace.XYZ()).Dot(gp_Vec(pull))));
    const gp_Dir turned(out.XYZ() + pull.XYZ() * (side * std::tan(angle)));
    const double depth = spread * std::tan(angle) * 1.5 + kClearance;
    BRepPrimAPI_MakePrism prism(face, gp_Vec(out) * -depth);
    if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
    const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(hingePoint, turned));
    const TopoDS_Shape outside = BRepPrimAPI_MakeHalfSpace(plane, gp_Pnt(hingePoint.XYZ() + turned.XYZ())).Solid();
    BRepAlgoAPI_Common wedge(prism.Shape(), outside);
    if (!wedge.IsDone() || wedge.HasErrors() || !HasSolid(wedge.Shape())) throw StepFailure{kRebuildFailed};
    TopoDS_Shape cutAway = wedge.Shape();
    if (square) {
      // Kept to the stretch under the line and to the near end's side of the ledge.
      const double ledge = side < 0 ? edgeLow : edgeHigh;
      const gp_Pnt ledgePoint(onFace.XYZ() + pull.XYZ() * (ledge - gp_Vec(onFace.XYZ()).Dot(gp_Vec(pull))));
      BRepAdaptor_Curve curve(edge);
      const gp_Pnt a = curve.Value(curve.FirstParameter()), b = curve.Value(curve.LastParameter());
      const gp_Dir runs(gp_Vec(out).Crossed(gp_Vec(pull)));
      const bool forward = gp_Vec(a, b).Dot(gp_Vec(runs)) > 0;
      const gp_Pnt lo = forward ? a : b, hi = forward ? b : a;
      TopoDS_Shape kept = cutAway;
      for (const auto& [at, toward] : {std::pair{ledgePoint, gp_Dir(pull.XYZ() * side)}, std::pair{lo, runs}, std::pair{hi, runs.Reversed()}}) {
        const TopoDS_Face bound = BRepBuilderAPI_MakeFace(gp_Pln(at, toward));
        const TopoDS_Shape half = BRepPrimAPI_MakeHalfSpace(bound, gp_Pnt(at.XYZ() + toward.XYZ())).Solid();
        BRepAlgoAPI_Common within(kept, half);
        if (!within.IsDone() || within.HasErrors() || !HasSolid(within.Shape())) throw StepFailure{kRebuildFailed};
        kept = within.Shape();
      }
      cutAway = kept;
    }
    tools.Append(cutAway);
    turnedFaces.push_back({cutAway, turned, TagIn(st, face)});
  }
  TopTools_ListOfShape arguments;
  arguments.Append(st.shape);
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(arguments);
  cut.SetTools(tools);
  cut.Build();
  if (!cut.IsDone() || cut.HasErrors() || !HasSolid(cut.Shape())) throw StepFailure{kRebuildFailed};
  TagMap made;
  std::vector<std::uint64_t>& own = st.turned[step.id];
  for (const Turned& t : turnedFaces) {
    if (!t.tag) continue;
    own.push_back(t.tag);
    // The wedge's face on the turned plane is the face now; it keeps the face's tag.
    for (TopExp_Explorer ex(t.wedge, TopAbs_FACE); ex.More(); ex.Next()) {
      BRepAdaptor_Surface s(TopoDS::Face(ex.Current()));
      if (s.GetType() == GeomAbs_Plane && s.Plane().Axis().Direction().IsParallel(t.normal, 1e-9)) AddTags(made, ex.Current(), t.tag);
    }
  }
  TagMap before = st.tags;
  Advance(st, cut.Shape(), cut, {&before}, made, step.id);
}

}  // namespace partrebuild
}  // namespace halvory::platform
