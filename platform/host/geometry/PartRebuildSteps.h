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
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/host/geometry/PartRebuild.h"

namespace halvory::platform {
namespace partrebuild {

using TagMap = NCollection_DataMap<TopoDS_Shape, std::uint64_t, TopTools_ShapeMapHasher>;

inline constexpr double kPointTolerance = 1e-7;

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

// The running state: the body's shape, each face's tag and the tools of the features made.
struct State {
  TopoDS_Shape shape;
  TagMap tags;
  std::map<long, std::vector<FeatureTool>> tools;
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
double Volume(const TopoDS_Shape& s);
double Diagonal(const TopoDS_Shape& s);
TopoDS_Edge ResolveEdge(const State& st, const EntityReference& ref);
TopoDS_Face ResolveFace(const State& st, const EntityReference& ref);
std::uint64_t TagIn(const State& st, const TopoDS_Shape& face);

// Patterns and mirrors (PartRebuildPatterns.cpp).
bool IsPatternType(const std::string& type);
void Pattern(State& st, const RebuildStep& step);

}  // namespace partrebuild
}  // namespace halvory::platform
