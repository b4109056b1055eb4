// Private to the parametric modeller (PartRebuild.cpp and the files of its further feature
// kinds): the running state of a rebuild and the helpers the kinds share. OCCT types appear
// here, so only the modeller's own .cpp files include it.
#pragma once

#include <BRepBuilderAPI_MakeShape.hxx>
#include <NCollection_DataMap.hxx>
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
};

struct SheetState {
  bool defaults = false;  // a sheet-metal feature gave the part's values
  double thickness = 0.0, radius = 0.0;
  long allowanceType = 2;
  double kFactor = 0.5, allowance = 0.0, deduction = 0.0;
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

// A closed loft through three or more sections of straight sides with as many corners each:
// the ring as a solid, or a null shape when the sections are not of that kind
// (PartRebuildClosedLoft.cpp).
TopoDS_Shape ClosedPolygonLoft(const std::vector<TopoDS_Wire>& sections);
// The edges a face fillet (type 2) rounds: those the first "FirstFaceSetCount" face references
// share with the others (PartRebuildFillets.cpp).
std::vector<TopoDS_Edge> FaceFilletEdges(const State& st, const RebuildStep& step);
// A variable fillet's (type 1) radii at the start and the end of each of its edges, in the order
// of the edge references: "ItemRadii" holds them in pairs, ends without one take "Radius"
// (PartRebuildFillets.cpp); a radius that is not positive fails the feature.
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
// Sheet-metal features the rebuild keeps with their values but does not make (rips, corners,
// folds, unfolds, lofted bends): the part stays parametric, the feature reports it unmade.
bool IsKeptSheetMetalType(const std::string& type);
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
// Miter flanges (PartRebuildMiterFlange.cpp).
void MiterFlange(State& st, const RebuildStep& step);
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
