// Private to the parametric modeller (PartRebuild.cpp and the files of its further feature
// kinds): the running state of a rebuild and the helpers the kinds share. OCCT types appear
// here, so only the modeller's own .cpp files include it.
#pragma once

#include <BRepBuilderAPI_MakeShape.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/host/geometry/PartRebuild.h"

namespace halvory::platform {
namespace partrebuild {

using TagMap = NCollection_DataMap<TopoDS_Shape, std::uint64_t, TopTools_ShapeMapHasher>;

inline constexpr double kPointTolerance = 1e-7;
// Tools start this far outside the face they are placed on, so that their top lies clear of it.
inline constexpr double kClearance = 1e-4;

// A failed step: its error code.
struct StepFailure {
  long code;
};

struct Frame {
  gp_Pnt origin;
  gp_Dir x, y, normal;
  double scale = 1.0;
};

// A solid a feature added to or removed from the body, with the tags of its faces: what a
// pattern or mirror repeats of its seed.
struct FeatureTool {
  TopoDS_Shape shape;
  bool cut = false;
};

// A sheet's chain from its first end to its last: flats (angle 0) of a length and bends of an
// angle (radians) and inner radius, each bend with the allowance type and value it unrolls by
// (1 bend table, 2 K-factor, 3 bend allowance, 4 bend deduction).
// Each piece also keeps the tags of its two broad faces: side A (the base flange's sketch side)
// and side B; a bend turns towards the material (turn 1: side B inside) or away from it (-1),
// and has its place among the part's bends in feature order.
struct SheetPiece {
  double length = 0.0;
  double angle = 0.0;
  double radius = 0.0;
  long allowanceType = 2;
  double allowanceValue = 0.5;
  int turn = 0;
  long place = -1;
  std::uint64_t tagA = 0, tagB = 0;
  // A bend an unfold laid flat (its developed length), its faces tagged `flatTag`, until a
  // fold bends it back.
  bool flat = false;
  std::uint64_t flatTag = 0;
};

// A flange along an edge of a flat sheet (a miter flange's on a plate): as made, with its
// faces' tags, and unrolled into the sheet's plane; its bend's place among the part's bends.
struct SheetBranch {
  TopoDS_Shape folded, unrolled;
  TagMap foldedTags;
  long place = -1;
};

struct SheetState {
  bool defaults = false;  // a sheet-metal feature gave the part's values
  double thickness = 0.0, radius = 0.0;
  long allowanceType = 2;
  double kFactor = 0.5, allowance = 0.0, deduction = 0.0;
  // The automatic relief: its type (1 rectangular, 2 tear, 3 obround, 4 none) and ratio.
  long reliefType = 4;
  double reliefRatio = 0.5;
  bool made = false;  // a base flange made the sheet
  double width = 0.0;
  gp_Pnt origin;       // the first end of the sheet face, in the model
  gp_Dir along, across, thick;  // the first flat's direction, the width's, the thickness's
  std::vector<SheetPiece> chain;
  std::uint64_t firstEnd = 0, lastEnd = 0;  // tags of the chain's end faces
  bool branched = false;                    // a flange not at an end of the chain
  gp_Dir firstThick, lastThick;  // across the thickness from side A to side B at each end
  long bendsMade = 0;            // the part's bends so far, in feature order
  long baseId = 0;               // the base flange, whose faces mark the sheet's solid
  size_t fixedPiece = 0;         // the base flange's first flat, which stays in place
  double fixedShift = 0.0;       // how far that flat's start moved along it (a hem cut it back)
  // A plate whose only flanges are branches: the plate as they left it (with its faces' tags)
  // and the branches, from which the flat pattern is put together.
  bool flatBranches = false;
  TopoDS_Shape flatBase;
  TagMap flatBaseTags;
  std::vector<SheetBranch> branches;
};

// The running state: the body's shape, each face's tag, the tools of the features made and
// the sheet of a sheet-metal part.
struct State {
  TopoDS_Shape shape;
  TagMap tags;
  std::map<long, std::vector<FeatureTool>> tools;
  SheetState sheet;
  // The part's other sheets (those of earlier base flanges), by their base flange, and the
  // sheet each sheet-metal feature was made on (by feature; a base flange's own id for its own).
  std::map<long, SheetState> otherSheets;
  std::map<long, long> sheetOf;
  // Per feature: the tags of faces other features made that it changed (a draft's turned faces).
  std::map<long, std::vector<std::uint64_t>> turned;
  // Whether what the running feature adds is fused into the body ("MergeResult"), or kept as a
  // solid of its own beside it.
  bool merge = true;
  // The body as a Boolean of solids none of which was inverted left it (null when it is not
  // `shape`): the next Boolean need not look for inverted solids in it.
  TopoDS_Shape outward;
};

Frame FrameOf(const SketchData& s);
gp_Pnt At(const Frame& f, double u, double v);
TopoDS_Edge SegmentEdge(const Frame& f, const SketchSegmentData& s);
TopoDS_Wire SketchWire(const SketchData& sketch);
const SketchData& FirstSketch(const RebuildStep& step);
void AddTags(TagMap& into, const TopoDS_Shape& shape, std::uint64_t tag);
void Advance(State& st, const TopoDS_Shape& result, BRepBuilderAPI_MakeShape& op,
             const std::vector<const TagMap*>& olds, const TagMap& made, long featureId);
void Combine(State& st, const TopoDS_Shape& tool, const TagMap& toolTags, bool cut, long featureId);
// Open CASCADE's Booleans look for inverted solids (a shell bounding the space outside it) in
// every argument, classifying a far point against all faces of each solid; its answer only
// widens the box of an inverted solid, so a Boolean of solids that are not inverted is the same
// without that look. `SolidsInverted` makes the same look at the solids of a shape; the result
// of a Boolean of the body with tools none of which is inverted needs none (`State::outward`).
bool SolidsInverted(const TopoDS_Shape& s);
// Whether the body and these tools are known to hold no inverted solid (the body looked at
// here when it is not known already): then the Boolean may skip its own look.
bool NoneInverted(const State& st, const std::vector<const TopoDS_Shape*>& tools);
// The Boolean of one argument with one tool, without the look for inverted solids when none
// can be there.
template <class Op>
void BuildWithTool(Op& op, const TopoDS_Shape& argument, const TopoDS_Shape& tool, bool noneInverted) {
  TopTools_ListOfShape arguments, tools;
  arguments.Append(argument);
  tools.Append(tool);
  op.SetArguments(arguments);
  op.SetTools(tools);
  op.SetCheckInverted(!noneInverted);
  op.Build();
}
bool HasSolid(const TopoDS_Shape& s);
gp_Pnt EdgeMid(const TopoDS_Edge& e);
bool IsCutType(const std::string& t);
double Volume(const TopoDS_Shape& s);
double Diagonal(const TopoDS_Shape& s);
TopoDS_Edge ResolveEdge(const State& st, const EntityReference& ref);
TopoDS_Face ResolveFace(const State& st, const EntityReference& ref);
TopoDS_Vertex ResolveVertex(const State& st, const EntityReference& ref);
// The face with this tag at an edge of the body.
TopoDS_Face FaceAtEdge(const State& st, const TopoDS_Edge& edge, std::uint64_t tag);
std::uint64_t TagIn(const State& st, const TopoDS_Shape& face);

// An extrusion's direction (unit length: the sketch normal, or what its direction references
// name, reversed by "ReverseDirection") and the lift of its start off the sketch plane (start
// conditions 1 a planar face square to the normal, 2 a vertex, 3 an offset)
// (PartRebuildExtrudePlacement.cpp).
void ExtrusionPlacement(const State& st, const RebuildStep& step, const Frame& f, gp_Vec& dir, gp_Vec& lift);

// The profile faces of a sketch (PartRebuild.cpp): its closed loops facing along its normal,
// holes cut out; and the wall of a thin feature about them (or about an open chain).
TopoDS_Shape ProfileFaces(const SketchData& sketch, long skipSegment);
TopoDS_Shape ThinProfile(const SketchData& sketch, long skipSegment, const RebuildStep& step);

// Sweeps beyond a plain pipe (PartRebuildSweepGuides.cpp): twisted along the path (twist types
// 8 by an angle, 9 by turns), at a constant normal (1), turned towards the first guide (2, 3),
// sized by the first guide, or at a fixed binormal (path alignment 2, the direction geometry
// "AlignmentDirection"). `IsShapedSweep` tells whether a step is one; `ShapedSweep` makes its
// solid from the profile faces and the path, tagging each side by `sideTag` of the profile edge
// that made it and the caps as an extrusion's.
bool IsShapedSweep(const RebuildStep& step);
TopoDS_Shape ShapedSweep(const RebuildStep& step, const TopoDS_Shape& profile, const TopoDS_Wire& path,
                         const std::function<std::uint64_t(const TopoDS_Edge&)>& sideTag, TagMap& tags);
// A loft along a spine (PartRebuildLoftSpine.cpp): its centre line, or a curve through the
// sections' centres leaving an end square to its section where that end is constrained normal
// to the profile ("StartConstraint"/"EndConstraint" 2, "...TangentLength", "...Reversed"). Open
// lofts only.
bool IsSpineLoft(const RebuildStep& step);
TopoDS_Shape SpineLoft(const RebuildStep& step);
// A closed loop swept along `path` (from the loop's plane), scaled about the path so that it
// stays on `guide`, which must start on it; `endScale` gets the scale reached at the path's end
// (PartRebuildSweepGuides.cpp).
TopoDS_Shape GuideSizedPipe(const TopoDS_Wire& path, const TopoDS_Wire& loop, const TopoDS_Wire& guide, double& endScale);
// A loft of two sections of one shape, the second a scaled copy of the first straight along its
// normal, sized between them by its first guide curve (PartRebuildLoftSpine.cpp); false when
// the loft is not of that kind (its guides are then kept but not followed).
bool GuidedLoft(State& st, const RebuildStep& step);
// A thin loft (PartRebuildThinLoft.cpp): the sections' walls lofted, a closed section's wall as
// the loft of its outer loops less that of its inner loops.
void ThinLoft(State& st, const RebuildStep& step);

// A closed loft through three or more sections of straight sides with as many corners each:
// the ring as a solid, or a null shape when the sections are not of that kind
// (PartRebuildClosedLoft.cpp).
TopoDS_Shape ClosedPolygonLoft(const std::vector<TopoDS_Wire>& sections);
// The edges a face fillet (type 2) rounds: those the first "FirstFaceSetCount" face references
// share with the others (PartRebuildFillets.cpp).
std::vector<TopoDS_Edge> FaceFilletEdges(const State& st, const RebuildStep& step);
// A variable fillet's (type 1) radii at the start and the end of each of its edges, in the order
// of the edge references: "ItemRadii" holds them in pairs, ends without one take "Radius" (a
// "VarFillet": "StartRadius" or "EndRadius") (PartRebuildFillets.cpp); a radius that is not
// positive fails the feature. Also the radii of "VarFillet" features.
std::vector<double> VariableFilletRadii(const RebuildStep& step, size_t edges);

// A full-round fillet (type 3): the first "FirstFaceSetCount" face references are one side, the
// next "CentreFaceSetCount" the centre faces the round replaces, the others the other side; made
// piece by piece along a direction or about an axis each piece's three faces share
// (PartRebuildFullRound.cpp).
void FullRound(State& st, const RebuildStep& step);

// Whether an edge lies in a plane square to the direction of pull (PartRebuildStepDraft.cpp).
bool SquareToPull(const TopoDS_Edge& edge, const gp_Dir& pull);
// A step draft (type 3) whose parting lines all rise or fall against the pull: each face turned
// about the plane square to the pull through its line's far end, with a ledge along the line,
// or with square steps ("StepKind" 6) a level ledge at the line's near end
// (PartRebuildStepDraft.cpp).
void LedgeStepDraft(State& st, const RebuildStep& step, const gp_Dir& pull);

// Ribs (PartRebuildRibs.cpp).
void Rib(State& st, const RebuildStep& step);

// Holes (PartRebuildHoles.cpp).
void Hole(State& st, const RebuildStep& step);

// Patterns and mirrors (PartRebuildPatterns.cpp).
bool IsPatternType(const std::string& type);
void Pattern(State& st, const RebuildStep& step);

// Sheet metal (PartRebuildSheetMetal.cpp).
bool IsSheetMetalType(const std::string& type);
void SheetMetal(State& st, const RebuildStep& step);
// A part's sheets (PartRebuildSheets.cpp): a base flange starts a sheet of its own, the sheet
// before it kept aside (`KeepSheetAside`, answering whether one was; `TakeSheetBack` undoes it
// when the base flange fails); a feature works on the sheet its first reference's face belongs
// to (`UseSheetOf`); `EverySheet` runs a step on each sheet in turn. The part's bends are
// counted across all sheets.
bool KeepSheetAside(State& st);
void TakeSheetBack(State& st);
void UseSheetOf(State& st, const RebuildStep& step);
// A further sheet must lie apart from what the part holds (refused, error 7, otherwise).
void RequireApart(const State& st, const TopoDS_Shape& sheet);
void EverySheet(State& st, void (*run)(State&, const RebuildStep&), const RebuildStep& step);
// Where the chain of `sheet` puts a piece's start when the bends `unroll` marks (and those
// laid flat) lie flat: the start of its side A, its direction and its thickness direction
// (side A to side B), in the model; `piece` = the chain's length gives its last end
// (PartRebuildSheetMetal.cpp).
void PiecePlacement(const SheetState& sheet, const std::vector<bool>& unroll, size_t piece, gp_Pnt& start, gp_Dir& dir,
                    gp_Dir& thick);
// Replaces the sheet's solid by one made from its chain (bends laid flat as they are marked),
// its two sides tagged as `capFeature`'s caps; the part's other solids stay
// (PartRebuildSheetMetal.cpp).
void RemakeSheet(State& st, long capFeature);
// Folds and unfolds ("Fold", "UnFold") of the bends of the features `seeds` names, and the
// whole-part "FlattenBends" and "ProcessBends" (PartRebuildFold.cpp).
bool IsFoldType(const std::string& type);
void Fold(State& st, const RebuildStep& step);
// Lofted bends between two open profiles on parallel planes (PartRebuildLoftedBend.cpp).
void LoftedBend(State& st, const RebuildStep& step);
// Miter flanges (PartRebuildMiterFlange.cpp).
void MiterFlange(State& st, const RebuildStep& step);
namespace sheetmetal {
// The allowance a sheet-metal feature bends by: its own, else the part's.
void AllowanceOf(const State& st, const RebuildStep& step, SheetPiece& bend);
}  // namespace sheetmetal
// Branched flat patterns (PartRebuildFlatBranches.cpp). A flange along an edge of a flat sheet,
// as its layout in the sheet's plane: the edge from `a` along `along` (its `length`), on the
// face of normal `up`, the side face's outward normal `out`; the bend's angle and developed
// length and the flat's length. Each end is free (the flange starts `trim` in from it) or
// mitred: cut at the plane through the corner of normal `normal` (towards the flange), `gap`
// / 2 off it.
struct FlangeEnd {
  bool mitred = false;
  gp_Dir normal;
  double gap = 0.0, trim = 0.0;
};
struct FlangeLayout {
  gp_Pnt a;
  gp_Dir along, up, out;
  double length = 0.0, thickness = 0.0, angle = 0.0, developed = 0.0, flat = 0.0;
  FlangeEnd start, end;
};
// The flange unrolled: the plate's slab beyond the edge, as far out as the bend's developed
// length and the flat, its mitred ends where the cut planes meet the sheet's neutral fibre.
TopoDS_Shape UnrolledFlange(const FlangeLayout& layout);
// Removes a tool from the plate kept for the flat pattern (the sheet was cut back).
void CutFlatBase(SheetState& sheet, const TopoDS_Shape& tool);
// The flat pattern of a branched sheet: its plate with every branch unrolled, except those
// whose bends' places `folded` lists, which stay as made; the unrolled parts get `tag`.
TopoDS_Shape FlatWithBranches(const SheetState& sheet, const std::vector<double>& folded, std::uint64_t tag, TagMap& tags);
// How far an extent runs from `from` along `dir` (unit): blind (1) `blind`; up to the vertex (2)
// or the planar face square to `dir` (3) its reference names, measured along `dir`; offset
// from that face (4) by `blind`, towards `from` (`offsetReversed`: beyond the face)
// (PartRebuildSheetExtents.cpp).
double ExtentLength(const State& st, long condition, const EntityReference* ref, const gp_Pnt& from, const gp_Dir& dir,
                    double blind, bool offsetReversed);
// A base flange's extent from its sketch plane (through `origin`, of normal `normal`): its
// profile moved by `shift` and swept along `extrusion`. Direction 1 runs along the normal
// ("ReverseDirection": against it), direction 2 the other way; mid plane (5) splits the depth.
void BaseFlangeExtent(const State& st, const RebuildStep& step, const gp_Pnt& origin, const gp_Dir& normal, gp_Vec& shift,
                      gp_Vec& extrusion);

}  // namespace partrebuild
}  // namespace halvory::platform
