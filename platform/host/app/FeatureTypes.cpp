#include "platform/host/app/FeatureTypes.h"

#include <unordered_map>

#include <cmath>
#include <limits>

#include "platform/host/app/DocumentModel.h"

namespace halvory::host {
namespace {

constexpr double kAny = -std::numeric_limits<double>::infinity();
constexpr double kPositive = 1e-12;

using Specs = std::vector<ParameterSpec>;

// End conditions of extrusions: 0 blind, 1 through all, 2 through next, 3 up to vertex, 4 up to
// surface, 5 offset from surface, 6 mid plane, 7 up to body.
// What every extrusion has besides its depths: the draft of each direction ("Draft" and
// "Draft2" switch it on), the side a cut removes ("SideFlag": the outside of the profile), caps
// of thin extrusions, the bodies it works on ("ScopeFlag": only the bodies counted), the two
// flags of an offset-from-surface end per direction, where it starts (0 the sketch plane,
// 1 a surface, 2 a vertex, 3 offset from the sketch plane by "StartOffset", against the
// normal when "StartOffsetReversed"), the direction it runs ("DirectionReferences": the sketch
// normal, or the direction its references name; see ExtrudeReferenceRoles) and the rounding of
// thin corners.
#define HALVORY_EXTRUDE_COMMON                               \
    {"Draft", kParamBool, 0, "", kAny},                      \
    {"Draft2", kParamBool, 0, "", kAny},                     \
    {"DraftAngle2", kParamDouble, 0.0, "", kAny},            \
    {"DraftOutward2", kParamBool, 0, "", kAny},              \
    {"SideFlag", kParamBool, 0, "", kAny},                   \
    {"CapEnds", kParamBool, 0, "", kAny},                    \
    {"CapThickness", kParamDouble, 0.0, "", 0.0},            \
    {"ScopeFlag", kParamBool, 0, "", kAny},                  \
    {"ScopeBodyCount", kParamLong, 0, "", 0},                \
    {"OffsetFlagA", kParamBool, 0, "", kAny},                \
    {"OffsetFlagA2", kParamBool, 0, "", kAny},               \
    {"OffsetFlagB", kParamBool, 0, "", kAny},                \
    {"OffsetFlagB2", kParamBool, 0, "", kAny},               \
    {"StartCondition", kParamLong, 0, "", 0},                \
    {"DirectionReferences", kParamLong, 0, "", 0},           \
    {"StartOffset", kParamDouble, 0.0, "", 0.0},             \
    {"StartOffsetReversed", kParamBool, 0, "", kAny},        \
    {"CornerFlag", kParamBool, 0, "", kAny},                 \
    {"CornerRadius", kParamDouble, 0.0, "", 0.0}
const Specs kExtrude = {
    {"Depth", kParamDouble, 0.01, "", kPositive},
    {"Depth2", kParamDouble, 0.0, "", 0.0},
    {"EndCondition", kParamLong, 0, "", 0},
    {"EndCondition2", kParamLong, 0, "", 0},
    {"BothDirections", kParamBool, 0, "", kAny},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"DraftAngle", kParamDouble, 0.0, "", kAny},
    {"DraftOutward", kParamBool, 0, "", kAny},
    {"MergeResult", kParamBool, 1, "", kAny},
    {"Sketch", kParamText, 0, "", kAny},
    HALVORY_EXTRUDE_COMMON,
};
// Thin types: 0 one side, 1 the other side, 2 mid plane, 3 two sides ("Thickness2").
const Specs kExtrudeThin = {
    {"Depth", kParamDouble, 0.01, "", kPositive},
    {"Depth2", kParamDouble, 0.0, "", 0.0},
    {"EndCondition", kParamLong, 0, "", 0},
    {"BothDirections", kParamBool, 0, "", kAny},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"Thickness", kParamDouble, 0.001, "", kPositive},
    {"Thickness2", kParamDouble, 0.0, "", 0.0},
    {"ThinType", kParamLong, 0, "", 0},
    {"Sketch", kParamText, 0, "", kAny},
    {"EndCondition2", kParamLong, 0, "", 0},
    {"DraftAngle", kParamDouble, 0.0, "", kAny},
    {"DraftOutward", kParamBool, 0, "", kAny},
    {"MergeResult", kParamBool, 1, "", kAny},
    HALVORY_EXTRUDE_COMMON,
};
#undef HALVORY_EXTRUDE_COMMON
// Revolve types: 0 one direction, 1 mid plane, 2 two directions ("Angle2"). "Axis" names the
// sketch line turned about ("Line3" or "3", its segment id) or a reference axis feature. Thin
// revolutions make the wall about the profile's loop or open chain ("ThinType" as for thin
// extrusions, "Thickness" and "Thickness2").
const Specs kRevolve = {
    {"Angle", kParamDouble, 6.283185307179586, "", kPositive},
    {"Angle2", kParamDouble, 0.0, "", 0.0},
    {"RevolveType", kParamLong, 0, "", 0},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"Axis", kParamText, 0, "", kAny},
    {"Sketch", kParamText, 0, "", kAny},
    {"MergeResult", kParamBool, 1, "", kAny},
    {"ScopeFlag", kParamBool, 0, "", kAny},
    {"ScopeBodyCount", kParamLong, 0, "", 0},
};
const Specs kRevolveThin = {
    {"Angle", kParamDouble, 6.283185307179586, "", kPositive},
    {"RevolveType", kParamLong, 0, "", 0},
    {"Thickness", kParamDouble, 0.001, "", kPositive},
    {"Axis", kParamText, 0, "", kAny},
    {"Sketch", kParamText, 0, "", kAny},
    {"Angle2", kParamDouble, 0.0, "", 0.0},
    {"Thickness2", kParamDouble, 0.0, "", 0.0},
    {"ThinType", kParamLong, 0, "", 0},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"MergeResult", kParamBool, 1, "", kAny},
    {"ScopeFlag", kParamBool, 0, "", kAny},
    {"ScopeBodyCount", kParamLong, 0, "", 0},
};
// Sweeps: the options their definitions read and write (ISweepLoftDefinitions.h): the twist
// type, end tangencies, path alignment, the guide curves ("GuideCurves": sketch names separated
// by ","), the direction references (features by name), the bodies worked on ("FeatureScope",
// "AutoSelect", "ScopeBodyCount"). A thin sweep ("Thin" on) walls its profile as thin extrusions do
// ("ThinType", "Thickness", "Thickness2").
#define HALVORY_SWEEP_COMMON                                 \
    {"Profile", kParamText, 0, "", kAny},                    \
    {"Path", kParamText, 0, "", kAny},                       \
    {"TwistType", kParamLong, 0, "", 0},                     \
    {"TwistAngle", kParamDouble, 0.0, "", kAny},             \
    {"MaintainTangency", kParamBool, 0, "", kAny},           \
    {"AdvancedSmoothing", kParamBool, 0, "", kAny},          \
    {"StartTangency", kParamLong, 0, "", 0},                 \
    {"EndTangency", kParamLong, 0, "", 0},                   \
    {"PathAlignment", kParamLong, 0, "", 0},                 \
    {"GuideCurves", kParamText, 0, "", kAny},                \
    {"StartDirection", kParamText, 0, "", kAny},             \
    {"EndDirection", kParamText, 0, "", kAny},               \
    {"AlignmentDirection", kParamText, 0, "", kAny},         \
    {"TangentPropagation", kParamBool, 0, "", kAny},         \
    {"MergeResult", kParamBool, 1, "", kAny},                \
    {"FeatureScope", kParamBool, 0, "", kAny},               \
    {"AutoSelect", kParamBool, 1, "", kAny},                 \
    {"ScopeBodyCount", kParamLong, 0, "", 0},                \
    {"Thin", kParamBool, 0, "", kAny},                       \
    {"Thickness", kParamDouble, 0.001, "", kPositive},       \
    {"Thickness2", kParamDouble, 0.0, "", 0.0},              \
    {"ThinType", kParamLong, 0, "", 0}
const Specs kSweep = {
    HALVORY_SWEEP_COMMON,
};
// Lofts: the end constraints with their tangent lengths, direction angles and flags, the guide
// curves ("GuideCurves": sketch names separated by ","), the ends' direction references and the
// centre line (features by name), the bodies worked on, and the wall of a thin loft ("Thin" on).
#define HALVORY_LOFT_COMMON                                  \
    {"SectionCount", kParamLong, 2, "", 2},                  \
    {"Closed", kParamBool, 0, "", kAny},                     \
    {"MaintainTangency", kParamBool, 0, "", kAny},           \
    {"StartConstraint", kParamLong, 0, "", 0},               \
    {"EndConstraint", kParamLong, 0, "", 0},                 \
    {"StartTangentLength", kParamDouble, 1.0, "", kAny},     \
    {"EndTangentLength", kParamDouble, 1.0, "", kAny},       \
    {"StartApplyToAll", kParamBool, 1, "", kAny},            \
    {"EndApplyToAll", kParamBool, 1, "", kAny},              \
    {"StartReversed", kParamBool, 0, "", kAny},              \
    {"EndReversed", kParamBool, 0, "", kAny},                \
    {"StartAngle", kParamDouble, 0.0, "", kAny},             \
    {"EndAngle", kParamDouble, 0.0, "", kAny},               \
    {"StartAngleReversed", kParamBool, 0, "", kAny},         \
    {"EndAngleReversed", kParamBool, 0, "", kAny},           \
    {"GuideCurves", kParamText, 0, "", kAny},                \
    {"GuideInfluence", kParamLong, 0, "", 0},                \
    {"StartDirection", kParamText, 0, "", kAny},             \
    {"EndDirection", kParamText, 0, "", kAny},               \
    {"CenterLine", kParamText, 0, "", kAny},                 \
    {"CenterLineSections", kParamDouble, 0.0, "", kAny},     \
    {"MergeResult", kParamBool, 1, "", kAny},                \
    {"FeatureScope", kParamBool, 0, "", kAny},               \
    {"AutoSelect", kParamBool, 1, "", kAny},                 \
    {"ScopeBodyCount", kParamLong, 0, "", 0},                \
    {"Thin", kParamBool, 0, "", kAny},                       \
    {"Thickness", kParamDouble, 0.001, "", kPositive},       \
    {"Thickness2", kParamDouble, 0.0, "", 0.0},              \
    {"ThinType", kParamLong, 0, "", 0}
const Specs kBlend = {
    HALVORY_LOFT_COMMON,
};
// Simple holes: end conditions as for extrusions; a draft narrows the hole towards its floor
// ("DraftOutward": widens it); the offset flags of an offset-from-surface end.
const Specs kSketchHole = {
    {"Diameter", kParamDouble, 0.005, "", kPositive},
    {"Depth", kParamDouble, 0.01, "", kPositive},
    {"EndCondition", kParamLong, 0, "", 0},
    {"Sketch", kParamText, 0, "", kAny},
    {"Draft", kParamBool, 0, "", kAny},
    {"DraftAngle", kParamDouble, 0.0, "", kAny},
    {"DraftOutward", kParamBool, 0, "", kAny},
    {"OffsetFlagA", kParamBool, 0, "", kAny},
    {"OffsetFlagB", kParamBool, 0, "", kAny},
};
// Hole-wizard types 0 to 55: 0 plain, 1 tapped (minor and major diameter), 2 counterbore,
// 3 countersink, 4 counterdrill, 5 to 9 the same with a drill angle, 10 to 21 counterbored
// screw clearances, 22 to 30 and 43 to 45 holes and countersunk clearances, 31 to 42 and 46 to
// 55 tapped holes. Each type uses the dimensions its kind names; the others keep their values.
// "CountersinkChoice" (0, 1) and "TapChoice" (0 to 2) are the wizard's options of countersunk
// and tapped holes.
const Specs kHoleWzd = {
    {"HoleType", kParamLong, 0, "", 0},
    {"Diameter", kParamDouble, 0.005, "", kPositive},
    {"Depth", kParamDouble, 0.01, "", kPositive},
    {"EndCondition", kParamLong, 0, "", 0},
    {"CounterboreDiameter", kParamDouble, 0.0, "", 0.0},
    {"CounterboreDepth", kParamDouble, 0.0, "", 0.0},
    {"CountersinkDiameter", kParamDouble, 0.0, "", 0.0},
    {"CountersinkAngle", kParamDouble, 1.5707963267948966, "", 0.0},
    {"Standard", kParamText, 0, "ISO", kAny},
    {"Size", kParamText, 0, "", kAny},
    {"HoleCount", kParamLong, 1, "", 1},
    {"FastenerType", kParamText, 0, "", kAny},
    {"MinorDiameter", kParamDouble, 0.0, "", 0.0},
    {"MajorDiameter", kParamDouble, 0.0, "", 0.0},
    {"CounterdrillDiameter", kParamDouble, 0.0, "", 0.0},
    {"CounterdrillDepth", kParamDouble, 0.0, "", 0.0},
    {"CounterdrillAngle", kParamDouble, 0.0, "", 0.0},
    {"DrillAngle", kParamDouble, 2.0594885173533086, "", 0.0},
    {"HoleDiameter", kParamDouble, 0.0, "", 0.0},
    {"HoleDepth", kParamDouble, 0.0, "", 0.0},
    {"MidCountersinkDiameter", kParamDouble, 0.0, "", 0.0},
    {"MidCountersinkAngle", kParamDouble, 0.0, "", 0.0},
    {"NearCountersinkDiameter", kParamDouble, 0.0, "", 0.0},
    {"NearCountersinkAngle", kParamDouble, 0.0, "", 0.0},
    {"ThruHoleDiameter", kParamDouble, 0.0, "", 0.0},
    {"ThruHoleDepth", kParamDouble, 0.0, "", 0.0},
    {"FarCountersinkDiameter", kParamDouble, 0.0, "", 0.0},
    {"FarCountersinkAngle", kParamDouble, 0.0, "", 0.0},
    {"HeadClearance", kParamDouble, 0.0, "", 0.0},
    {"TapDrillDiameter", kParamDouble, 0.0, "", 0.0},
    {"TapDrillDepth", kParamDouble, 0.0, "", 0.0},
    {"ThreadDiameter", kParamDouble, 0.0, "", 0.0},
    {"ThreadDepth", kParamDouble, 0.0, "", 0.0},
    {"ThruTapDrillDiameter", kParamDouble, 0.0, "", 0.0},
    {"ThruTapDrillDepth", kParamDouble, 0.0, "", 0.0},
    {"ThreadAngle", kParamDouble, 0.0, "", 0.0},
    {"CountersinkChoice", kParamLong, 0, "", 0},
    {"TapChoice", kParamLong, 0, "", 0},
};
// Fillet kinds: 0 constant radius, 1 variable, 2 face fillet, 3 full round. Overflow types
// 0 default, 1 keep edge, 2 keep surface. With "MultipleRadius" each edge has its own radius,
// "ItemRadii" in the order of the references (numbers separated by blanks; an edge without
// one takes "Radius"). "CurvatureContinuous" and "ConstantWidth" are options of face fillets,
// which round the edges where their two face sets meet. A variable fillet (type 1) runs along
// each edge from one radius at its start to another at its end: "ItemRadii" holds them in
// pairs, an end without one takes "Radius". A full round replaces its centre faces
// by a round tangent to them and to its two sides.
const Specs kFillet = {
    {"Radius", kParamDouble, 0.001, "", kPositive},
    {"FilletType", kParamLong, 0, "", 0},
    {"PropagateToTangentFaces", kParamBool, 1, "", kAny},
    {"EdgeCount", kParamLong, 0, "", 0},
    {"OverflowType", kParamLong, 0, "", 0},
    {"MultipleRadius", kParamBool, 0, "", kAny},
    {"ItemRadii", kParamText, 0, "", kAny},
    {"RoundCorners", kParamBool, 0, "", kAny},
    {"KeepFeatures", kParamBool, 0, "", kAny},
    {"CurvatureContinuous", kParamBool, 0, "", kAny},
    {"ConstantWidth", kParamBool, 0, "", kAny},
    // A face fillet's face references: the first this many are its first face set, the others
    // its second. A full round's: the first this many are one side, the next
    // "CentreFaceSetCount" the centre faces it replaces, the others the other side.
    {"FirstFaceSetCount", kParamLong, 0, "", 0},
    {"CentreFaceSetCount", kParamLong, 0, "", 0},
};
// Variable fillets: each edge runs from a radius at its start vertex to one at its end vertex:
// "ItemRadii" holds them in pairs in the order of the references (numbers separated by blanks),
// an end without one takes "StartRadius" (a start) or "EndRadius" (an end). Transition types 0
// smooth, 1 straight.
const Specs kVarFillet = {
    {"StartRadius", kParamDouble, 0.001, "", kPositive},
    {"EndRadius", kParamDouble, 0.001, "", kPositive},
    {"ItemRadii", kParamText, 0, "", kAny},
    {"PropagateToTangentFaces", kParamBool, 1, "", kAny},
    {"EdgeCount", kParamLong, 0, "", 0},
    {"OverflowType", kParamLong, 0, "", 0},
    {"TransitionType", kParamLong, 0, "", 0},
};
// Chamfer kinds: 1 angle and distance, 2 two distances ("EqualDistance": both "Distance"),
// 3 vertex (three vertex distances), 18 one distance, 19 vertex with one distance. The first
// distance runs on the first face its edge reference names, or on the other one where
// "FlippedEdges" (a number per edge reference, separated by blanks) is not 0. A vertex chamfer
// has one vertex reference.
const Specs kChamfer = {
    {"ChamferType", kParamLong, 1, "", 1},
    {"Distance", kParamDouble, 0.001, "", kPositive},
    {"Distance2", kParamDouble, 0.0, "", 0.0},
    {"Angle", kParamDouble, 0.7853981633974483, "", 0.0},
    {"EdgeCount", kParamLong, 0, "", 0},
    {"EqualDistance", kParamBool, 0, "", kAny},
    {"VertexDistance", kParamDouble, 0.0, "", 0.0},
    {"VertexDistance2", kParamDouble, 0.0, "", 0.0},
    {"VertexDistance3", kParamDouble, 0.0, "", 0.0},
    {"KeepFeatures", kParamBool, 0, "", kAny},
    {"PropagateToTangentFaces", kParamBool, 1, "", kAny},
    {"FlippedEdges", kParamText, 0, "", kAny},
};
// Draft types 0 neutral plane, 1 parting line, 3 step; propagation 0 none, 1 tangent faces,
// 2 all faces, 3 inner faces, 4 outer faces; step kinds 3 tapered, 6 perpendicular.
// "ReverseDirection" turns the faces the other way; "OtherFaces" drafts both sides of a
// parting line. A neutral-plane draft's references are the neutral plane, then the faces to
// draft; the others' are the direction of pull (a face or an edge), then the parting-line
// edges, each drafting the second face its reference names, or the first where "EdgeFlips" (a
// number per edge, separated by blanks) is not 0.
const Specs kDraft = {
    {"Angle", kParamDouble, 0.017453292519943295, "", kAny},
    {"DraftType", kParamLong, 0, "", 0},
    {"NeutralPlane", kParamText, 0, "", kAny},
    {"FaceCount", kParamLong, 0, "", 0},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"Propagation", kParamLong, 0, "", 0},
    {"StepKind", kParamLong, 3, "", 0},
    {"OtherFaces", kParamBool, 1, "", kAny},
    {"EdgeFlips", kParamText, 0, "", kAny},
};
// Ribs: "Draft" with "DraftAngle" (outward with "DraftOutward"); the side is the first, the
// second ("SecondSide") or both ("BothSides"); "FlipMaterial" runs it to the other side of
// the sketch; extrusion direction 0 parallel to the sketch, 1 normal to it, extension types
// 0 linear, 1 natural.
const Specs kRib = {
    {"Thickness", kParamDouble, 0.002, "", kPositive},
    {"BothSides", kParamBool, 1, "", kAny},
    {"DraftAngle", kParamDouble, 0.0, "", kAny},
    {"Sketch", kParamText, 0, "", kAny},
    {"Draft", kParamBool, 0, "", kAny},
    {"DraftOutward", kParamBool, 0, "", kAny},
    {"FlipMaterial", kParamBool, 0, "", kAny},
    {"SecondSide", kParamBool, 0, "", kAny},
    {"ExtrusionDirection", kParamLong, 0, "", 0},
    {"ExtensionType", kParamLong, 0, "", 0},
};
// Domes on the faces the references name; "ReverseDirection" makes a dent. An edge reference
// is the direction the dome rises along.
const Specs kDome = {
    {"Height", kParamDouble, 0.005, "", kPositive},
    {"Elliptical", kParamBool, 0, "", kAny},
    {"ReverseDirection", kParamBool, 0, "", kAny},
};
const Specs kShell = {
    {"Thickness", kParamDouble, 0.002, "", kPositive},
    {"Outward", kParamBool, 0, "", kAny},
    {"RemovedFaceCount", kParamLong, 0, "", 0},
    // Thicknesses of the faces that have their own, one per face: the last references.
    {"FaceThicknesses", kParamText, 0, "", kAny},
};
// Scale types: 0 about the body's centroid, 1 about the origin, 2 about the coordinate system
// "CoordinateSystem" names. "Uniform": "Factor" in every direction.
const Specs kScale = {
    {"ScaleType", kParamLong, 0, "", 0},
    {"CoordinateSystem", kParamText, 0, "", kAny},
    {"Uniform", kParamBool, 1, "", kAny},
    {"Factor", kParamDouble, 1.0, "", kPositive},
    {"FactorY", kParamDouble, 1.0, "", kPositive},
    {"FactorZ", kParamDouble, 1.0, "", kPositive},
};
// Patterns repeat the features "SeedFeatures" names (feature names separated by ","). Their
// directions, axes and planes are the reference features their texts name (a RefAxis, a
// RefPlane, a CoordSys), else the edges and faces of their references in order.
// "SkippedInstances": the instances left out, as 0-based indices separated by blanks (linear:
// i * Count2 + j for the i-th place along direction 1 and the j-th along direction 2).
// Linear and circular patterns also take seed faces ("SeedFaces": "Feature:n" names, the n-th
// face the feature made, separated by ","; reported, adding no solid of their own) and the
// part's body ("SeedBodies": the body as it stands is repeated, its instances may lie apart);
// sketch and table patterns take seed faces.
#define HALVORY_PATTERN_COMMON                               \
    {"SeedFeatures", kParamText, 0, "", kAny},               \
    {"GeometryPattern", kParamBool, 0, "", kAny}
#define HALVORY_PATTERN_SEEDS                                \
    {"SeedFaces", kParamText, 0, "", kAny},                  \
    {"SeedBodies", kParamBool, 0, "", kAny}
const Specs kLPattern = {
    {"Spacing", kParamDouble, 0.01, "", kPositive},
    {"Count", kParamLong, 2, "", 1},
    {"Spacing2", kParamDouble, 0.0, "", 0.0},
    {"Count2", kParamLong, 1, "", 1},
    {"Direction", kParamText, 0, "", kAny},
    {"Direction2", kParamText, 0, "", kAny},
    {"TwoDirections", kParamBool, 0, "", kAny},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"ReverseDirection2", kParamBool, 0, "", kAny},
    {"VarySketch", kParamBool, 0, "", kAny},
    {"PatternSeedOnly", kParamBool, 0, "", kAny},
    {"SkippedInstances", kParamText, 0, "", kAny},
    HALVORY_PATTERN_COMMON,
    HALVORY_PATTERN_SEEDS,
};
// "Angle": the angle between instances, or with "EqualSpacing" the angle they share (a full
// turn in Count equal steps).
const Specs kCirPattern = {
    {"Angle", kParamDouble, 6.283185307179586, "", kPositive},
    {"Count", kParamLong, 2, "", 1},
    {"EqualSpacing", kParamBool, 1, "", kAny},
    {"Axis", kParamText, 0, "", kAny},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"VarySketch", kParamBool, 0, "", kAny},
    {"SkippedInstances", kParamText, 0, "", kAny},
    HALVORY_PATTERN_COMMON,
    HALVORY_PATTERN_SEEDS,
};
// Curve-driven: along the chain of the sketch "Curve" names; "CurveMethod" 0 transform, 1
// offset; "Alignment" 0 tangent to the curve, 1 aligned with the seed.
const Specs kCurvePattern = {
    {"Spacing", kParamDouble, 0.01, "", kPositive},
    {"Count", kParamLong, 2, "", 1},
    {"Curve", kParamText, 0, "", kAny},
    {"EqualSpacing", kParamBool, 0, "", kAny},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"CurveMethod", kParamLong, 0, "", 0},
    {"Alignment", kParamLong, 0, "", 0},
    {"VarySketch", kParamBool, 0, "", kAny},
    {"TwoDirections", kParamBool, 0, "", kAny},
    {"Spacing2", kParamDouble, 0.0, "", 0.0},
    {"Count2", kParamLong, 1, "", 1},
    {"Curve2", kParamText, 0, "", kAny},
    {"EqualSpacing2", kParamBool, 0, "", kAny},
    {"ReverseDirection2", kParamBool, 0, "", kAny},
    {"PatternSeedOnly", kParamBool, 0, "", kAny},
    {"SkippedInstances", kParamText, 0, "", kAny},
    HALVORY_PATTERN_COMMON,
};
const Specs kMirrorPattern = {
    {"MirrorPlane", kParamText, 0, "", kAny},
    {"MergeResult", kParamBool, 1, "", kAny},
    HALVORY_PATTERN_COMMON,
};
const Specs kMirrorSolid = {
    {"MirrorPlane", kParamText, 0, "", kAny},
    {"MergeSolids", kParamBool, 1, "", kAny},
    {"KnitSurfaces", kParamBool, 0, "", kAny},
};
// Table: "Points" x y z per instance and "ReferencePoint" (the seed's place) in the
// coordinate system "CoordinateSystem" names (the model's when none).
const Specs kTablePattern = {
    {"CoordinateSystem", kParamText, 0, "", kAny},
    {"ReferencePoint", kParamText, 0, "0 0 0", kAny},
    {"Points", kParamText, 0, "", kAny},
    {"UseCentroid", kParamBool, 0, "", kAny},
    HALVORY_PATTERN_COMMON,
    {"SeedFaces", kParamText, 0, "", kAny},
};
// Sketch: the seed's centroid ("UseCentroid"), or the sketch's first point, goes to each point.
const Specs kSketchPattern = {
    {"Sketch", kParamText, 0, "", kAny},
    {"UseCentroid", kParamBool, 1, "", kAny},
    HALVORY_PATTERN_COMMON,
    {"SeedFaces", kParamText, 0, "", kAny},
};
#undef HALVORY_PATTERN_COMMON
#undef HALVORY_PATTERN_SEEDS
const Specs kRefPlane = {
    {"Origin", kParamText, 0, "0 0 0", kAny},
    {"Normal", kParamText, 0, "0 0 1", kAny},
};
const Specs kRefPoint = {
    {"Point", kParamText, 0, "0 0 0", kAny},
};
const Specs kRefAxis = {
    {"Origin", kParamText, 0, "0 0 0", kAny},
    {"Direction", kParamText, 0, "0 0 1", kAny},
};
// "Scale": the factor its transform carries (value 12).
const Specs kCoordSys = {
    {"Origin", kParamText, 0, "0 0 0", kAny},
    {"XAxis", kParamText, 0, "1 0 0", kAny},
    {"YAxis", kParamText, 0, "0 1 0", kAny},
    {"Scale", kParamDouble, 1.0, "", kPositive},
    // The reference surface or 3D sketch whose edges it was built on; deleted with it.
    {"BuiltOn", kParamText, 0, "", kAny},
};
const Specs kProfile = {
    {"Plane", kParamText, 0, "", kAny},
    {"SegmentCount", kParamLong, 0, "", 0},
};
const Specs kImported = {
    {"SourceFile", kParamText, 0, "", kAny},
    {"BodyIndex", kParamLong, 0, "", 0},
};
// Sheet metal. Allowance types: 1 bend table, 2 K-factor ("KFactor"), 3 bend allowance
// ("BendAllowance", a length), 4 bend deduction ("BendDeduction", a length). Flanges and bends
// bend by the sheet-metal feature's allowance unless "UseDefaultAllowance" is off.
#define HALVORY_ALLOWANCE                                    \
    {"BendAllowanceType", kParamLong, 2, "", 1},             \
    {"KFactor", kParamDouble, 0.5, "", 0.0},                 \
    {"BendAllowance", kParamDouble, 0.0, "", 0.0},           \
    {"BendDeduction", kParamDouble, 0.0, "", 0.0},           \
    {"BendTable", kParamText, 0, "", kAny}
const Specs kSheetMetal = {
    {"Thickness", kParamDouble, 0.001, "", kPositive},
    {"BendRadius", kParamDouble, 0.001, "", kPositive},
    {"AutoRelief", kParamBool, 1, "", kAny},
    {"ReliefType", kParamLong, 0, "", 0},
    {"ReliefRatio", kParamDouble, 0.5, "", 0.0},
    HALVORY_ALLOWANCE,
};
// An open profile bends at its corners (material to the left of its lines, to the right with
// "ReverseThickness"), extruded to "Depth"; a closed profile makes a plate.
const Specs kBaseFlange = {
    {"Thickness", kParamDouble, 0.001, "", kPositive},
    {"BendRadius", kParamDouble, 0.001, "", kPositive},
    {"Depth", kParamDouble, 0.01, "", kPositive},
    {"Sketch", kParamText, 0, "", kAny},
    {"ReverseThickness", kParamBool, 0, "", kAny},
    {"DirectionCount", kParamLong, 1, "", 1},
    {"EndCondition", kParamLong, 1, "", 1},
    {"EndCondition2", kParamLong, 1, "", 1},
    {"Depth2", kParamDouble, 0.0, "", 0.0},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"OffsetReversed", kParamBool, 0, "", kAny},
    {"OffsetReversed2", kParamBool, 0, "", kAny},
    {"UseDefaultAllowance", kParamBool, 1, "", kAny},
    HALVORY_ALLOWANCE,
};
// Bent off the end face its reference names, towards the side "FlipDirection" picks.
const Specs kEdgeFlange = {
    {"Length", kParamDouble, 0.01, "", kPositive},
    {"Angle", kParamDouble, 1.5707963267948966, "", kPositive},
    {"BendRadius", kParamDouble, 0.001, "", kPositive},
    {"Position", kParamLong, 0, "", 0},
    {"FlipDirection", kParamBool, 0, "", kAny},
    {"UseDefaultRadius", kParamBool, 1, "", kAny},
    {"GapDistance", kParamDouble, 0.0, "", 0.0},
    {"EndCondition", kParamLong, 1, "", 1},
    {"LengthOption", kParamLong, 1, "", 1},
    {"UseDefaultAllowance", kParamBool, 1, "", kAny},
    HALVORY_ALLOWANCE,
    // Kept, not made: the end's direction, an offset from the edge, the flange's own relief.
    {"EndReversed", kParamBool, 0, "", kAny},
    {"UseOffset", kParamBool, 0, "", kAny},
    {"OffsetEndCondition", kParamLong, 1, "", 1},
    {"OffsetDistance", kParamDouble, 0.0, "", 0.0},
    {"OffsetReversed", kParamBool, 0, "", kAny},
    {"UseDefaultRelief", kParamBool, 1, "", kAny},
    {"ReliefType", kParamLong, 1, "", 1},
    {"UseReliefRatio", kParamBool, 1, "", kAny},
    {"ReliefRatio", kParamDouble, 0.5, "", 0.0},
    {"ReliefWidth", kParamDouble, 0.0, "", 0.0},
    {"ReliefDepth", kParamDouble, 0.0, "", 0.0},
    {"TearReliefOption", kParamLong, 1, "", 1},
};
// Hems: types 0 open, 1 closed, 2 tear drop, 3 rolled, 4 double; position 0 material inside,
// 1 outside; the radius and angle of the tear-drop and rolled types; the miter gap where hems
// along several edges meet.
const Specs kHem = {
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"Position", kParamLong, 1, "", 0},
    {"HemType", kParamLong, 1, "", 0},
    {"Angle", kParamDouble, 3.141592653589793, "", 0.0},
    {"Radius", kParamDouble, 0.001, "", 0.0},
    {"Length", kParamDouble, 0.01, "", kPositive},
    {"Gap", kParamDouble, 0.001, "", 0.0},
    {"MiterGap", kParamDouble, 0.0, "", 0.0},
    {"UseDefaultAllowance", kParamBool, 1, "", kAny},
    HALVORY_ALLOWANCE,
};
// Bends made along the line of a sketch on a flat of the sheet: a sketched bend by "Angle"
// towards the sketch's normal ("ReverseDirection": away), its bend zone centred on the line
// ("BendPosition" 1; 4 beyond it; 2 and 3 are kept, not made); a jog by two opposite bends that
// move the part beyond the line "Offset" along the normal ("OffsetDimension" 1 between the same
// faces, 2 between the facing faces, 3 over both; "EndCondition" 1 blind is made, the others are
// kept; "JogPosition" as "BendPosition"). Their bends are "OneBend" sub-features.
const Specs kSketchedBend = {
    {"Sketch", kParamText, 0, "", kAny},
    {"BendPosition", kParamLong, 1, "", 1},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"Angle", kParamDouble, 1.5707963267948966, "", kAny},
    {"UseDefaultRadius", kParamBool, 1, "", kAny},
    {"BendRadius", kParamDouble, 0.001, "", kPositive},
    {"UseDefaultAllowance", kParamBool, 1, "", kAny},
    HALVORY_ALLOWANCE,
};
// Miter flanges: kept with their values, not made (the part's other features are).
const Specs kMiterFlange = {
    {"Sketch", kParamText, 0, "", kAny},
    {"UseDefaultRadius", kParamBool, 1, "", kAny},
    {"BendRadius", kParamDouble, 0.001, "", kPositive},
    {"Position", kParamLong, 1, "", 1},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"GapDistance", kParamDouble, 0.0001, "", 0.0},
    {"StartOffset", kParamDouble, 0.0, "", 0.0},
    {"EndOffset", kParamDouble, 0.0, "", 0.0},
    {"ReliefType", kParamLong, 1, "", 1},
    {"UseReliefRatio", kParamBool, 1, "", kAny},
    {"ReliefWidth", kParamDouble, 0.0, "", 0.0},
    {"ReliefDepth", kParamDouble, 0.0, "", 0.0},
    {"ReliefRatio", kParamDouble, 0.5, "", 0.0},
    {"UseCustomRelief", kParamBool, 0, "", kAny},
    {"UseDefaultAllowance", kParamBool, 1, "", kAny},
    HALVORY_ALLOWANCE,
};
const Specs kJog = {
    {"Sketch", kParamText, 0, "", kAny},
    {"UseDefaultRadius", kParamBool, 1, "", kAny},
    {"EndCondition", kParamLong, 1, "", 1},
    {"ReverseDirection", kParamBool, 0, "", kAny},
    {"BendRadius", kParamDouble, 0.001, "", kPositive},
    {"Offset", kParamDouble, 0.01, "", kPositive},
    {"OffsetDimension", kParamLong, 1, "", 1},
    {"FixedProjectedLength", kParamBool, 0, "", kAny},
    {"JogPosition", kParamLong, 4, "", 1},
    {"Angle", kParamDouble, 1.5707963267948966, "", kAny},
    {"OffsetReversed", kParamBool, 0, "", kAny},
    {"UseDefaultAllowance", kParamBool, 1, "", kAny},
    HALVORY_ALLOWANCE,
    // The point (sketch x y) on the side of the line that stays in place; "" none kept.
    {"JogPoint", kParamText, 0, "", kAny},
};
// A bend sub-feature: the values its flange makes it with (written after each rebuild; a bend
// is changed through its flange).
const Specs kOneBend = {
    {"Angle", kParamDouble, 1.5707963267948966, "", kAny},
    {"Radius", kParamDouble, 0.001, "", kPositive},
    {"KFactor", kParamDouble, 0.5, "", 0.0},
    {"BendOrder", kParamLong, 0, "", 0},
    {"UseDefaultAllowance", kParamBool, 1, "", kAny},
    {"BendAllowanceType", kParamLong, 2, "", 1},
    {"BendAllowance", kParamDouble, 0.0, "", 0.0},
    {"BendDeduction", kParamDouble, 0.0, "", 0.0},
};
const Specs kSketchBend = {
    {"Angle", kParamDouble, 1.5707963267948966, "", kAny},
    {"Radius", kParamDouble, 0.001, "", kPositive},
    {"Position", kParamLong, 0, "", 0},
    {"Sketch", kParamText, 0, "", kAny},
    {"KFactor", kParamDouble, 0.5, "", 0.0},
    {"UseDefaultAllowance", kParamBool, 1, "", kAny},
    {"BendAllowanceType", kParamLong, 2, "", 1},
    {"BendAllowance", kParamDouble, 0.0, "", 0.0},
    {"BendDeduction", kParamDouble, 0.0, "", 0.0},
};
// The flat pattern; its corner treatment (types 0 sharp, 1 round, 2 chamfer, by a size or a
// ratio) and corner relief (types 0 by a size, 1 by a ratio) are kept, not made.
const Specs kFlatPattern = {
    {"Flattened", kParamBool, 0, "", kAny},
    {"MergeFaces", kParamBool, 1, "", kAny},
    {"SimplifyBends", kParamBool, 0, "", kAny},
    {"CornerTreatment", kParamBool, 0, "", kAny},
    {"CornerRelief", kParamBool, 0, "", kAny},
    {"TreatmentType", kParamLong, 0, "", 0},
    {"TreatmentSize", kParamDouble, 0.001, "", 0.0},
    {"UseTreatmentRatio", kParamBool, 0, "", kAny},
    {"TreatmentRatio", kParamDouble, 0.5, "", 0.0},
    {"CornerReliefType", kParamLong, 0, "", 0},
    {"CornerReliefSize", kParamDouble, 0.001, "", 0.0},
};
// A rip's gap; -1 takes the sheet's default. "EdgeOptions": the option of each edge reference
// in order (0 first side, 1 second side, 2 both), separated by blanks; a missing one is 2.
const Specs kRip = {
    {"Gap", kParamDouble, 0.0001, "", kAny},
    {"EdgeOptions", kParamText, 0, "", kAny},
};
// Closed corners: types 1 butt, 2 overlap, 3 underlap; the gap; the overlap ratio; the bend
// region left open. Kept with their faces, not made.
const Specs kClosedCorner = {
    {"CornerType", kParamLong, 1, "", 1},
    {"Gap", kParamDouble, 0.0001, "", 0.0},
    {"OverlapRatio", kParamDouble, 0.5, "", 0.0},
    {"OpenBendRegion", kParamBool, 0, "", kAny},
};
// Folds and unfolds: the bend features named by "Features" (names separated by ","), whose
// bends they bend back or lay flat, the face kept in place by the first face reference.
const Specs kFold = {
    {"Features", kParamText, 0, "", kAny},
};
// Lofted bends between the two open profile sketches "Sketch" and "Sketch2" on parallel
// planes; formed, or faceted by a bend count (facet type 0) or a chord tolerance (1).
const Specs kLoftedBend = {
    {"Sketch", kParamText, 0, "", kAny},
    {"Sketch2", kParamText, 0, "", kAny},
    {"ReverseThickness", kParamBool, 1, "", kAny},
    {"Thickness", kParamDouble, 0.001, "", kPositive},
    {"Faceted", kParamBool, 0, "", kAny},
    {"FacetType", kParamLong, 0, "", 0},
    {"BendCount", kParamLong, 4, "", 1},
    {"ChordTolerance", kParamDouble, 0.0001, "", kPositive},
};
// Break types 1 chamfer, 2 fillet; size options 1 distance, 2 radius.
const Specs kBreakCorner = {
    {"BreakType", kParamLong, 1, "", 1},
    {"SizeOption", kParamLong, 1, "", 1},
    {"Size", kParamDouble, 0.001, "", kPositive},
};
// The whole-part bend features; their bends are "OneBend" sub-features.
const Specs kBends = {
    {"ReliefLength", kParamDouble, 0.0, "", 0.0},
    {"AutoRelief", kParamBool, 1, "", kAny},
    {"UseDefaultAllowance", kParamBool, 1, "", kAny},
    HALVORY_ALLOWANCE,
};
#undef HALVORY_ALLOWANCE
const Specs kMate = {
    {"Entity1", kParamText, 0, "", kAny},
    {"Entity2", kParamText, 0, "", kAny},
    {"Aligned", kParamBool, 1, "", kAny},
    {"Flipped", kParamBool, 0, "", kAny},
};
const Specs kMateValue = {
    {"Entity1", kParamText, 0, "", kAny},
    {"Entity2", kParamText, 0, "", kAny},
    {"Aligned", kParamBool, 1, "", kAny},
    {"Flipped", kParamBool, 0, "", kAny},
    {"Value", kParamDouble, 0.0, "", kAny},
};
// Scene lights, the sub-features of the "EnvFolder": intensities, colour (0x00BBGGRR), the
// switched-on and fixed-to-model flags; a directional light also has its direction.
const Specs kAmbientLight = {
    {"Ambient", kParamDouble, 0.0, "", 0},  {"Diffuse", kParamDouble, 0.0, "", 0},
    {"Specular", kParamDouble, 0.0, "", 0}, {"Colour", kParamLong, 0x00FFFFFF, "", 0},
    {"Enabled", kParamBool, 1, "", kAny},   {"FixedToModel", kParamBool, 0, "", kAny},
};
const Specs kDirectionLight = {
    {"Ambient", kParamDouble, 0.0, "", 0},  {"Diffuse", kParamDouble, 0.0, "", 0},
    {"Specular", kParamDouble, 0.0, "", 0}, {"Colour", kParamLong, 0x00FFFFFF, "", 0},
    {"Enabled", kParamBool, 1, "", kAny},   {"FixedToModel", kParamBool, 0, "", kAny},
    {"DirectionX", kParamDouble, 0, "", kAny}, {"DirectionY", kParamDouble, 0, "", kAny},
    {"DirectionZ", kParamDouble, 1, "", kAny},
};
const Specs kNone = {};

const std::vector<FeatureTypeSpec>& Table() {
  static const std::vector<FeatureTypeSpec> table = {
      {"Boss", &kExtrude, true},
      {"BossThin", &kExtrudeThin, true},
      {"Cut", &kExtrude, true},
      {"CutThin", &kExtrudeThin, true},
      {"Extrusion", &kExtrude, true},
      {"Revolution", &kRevolve, true},
      {"RevolutionThin", &kRevolveThin, true},
      {"RevCut", &kRevolve, true},
      {"RevCutThin", &kRevolveThin, true},
      {"Sweep", &kSweep, true},
      {"SweepCut", &kSweep, true},
      {"Blend", &kBlend, true},
      {"BlendCut", &kBlend, true},
      {"SketchHole", &kSketchHole, true},
      {"HoleWzd", &kHoleWzd, true},
      {"Fillet", &kFillet, true},
      {"VarFillet", &kVarFillet, true},
      {"Chamfer", &kChamfer, true},
      {"Draft", &kDraft, true},
      {"Rib", &kRib, true},
      {"Dome", &kDome, true},
      {"Shell", &kShell, true},
      {"Scale", &kScale, true},
      {"LPattern", &kLPattern, true},
      {"CirPattern", &kCirPattern, true},
      {"CurvePattern", &kCurvePattern, true},
      {"MirrorPattern", &kMirrorPattern, true},
      {"MirrorSolid", &kMirrorSolid, true},
      {"TablePattern", &kTablePattern, true},
      {"SketchPattern", &kSketchPattern, true},
      {"Imported", &kImported, true},
      {"BaseBody", &kImported, true},
      // A part made from another part's body (a stock part), or from its mirror image.
      {"Stock", &kImported, true},
      {"MirrorStock", &kImported, true},
      {"SheetMetal", &kSheetMetal, false},
      {"SMBaseFlange", &kBaseFlange, true},
      {"EdgeFlange", &kEdgeFlange, true},
      {"Hem", &kHem, true},
      {"SM3dBend", &kSketchedBend, true},
      {"Jog", &kJog, true},
      {"SMMiteredFlange", &kMiterFlange, true},
      {"OneBend", &kOneBend, false},
      // The bends of a base flange's corners (its sub-features): they make nothing of their own.
      {"SketchBend", &kSketchBend, false},
      {"FlatPattern", &kFlatPattern, false},
      {"Rip", &kRip, true},
      {"BreakCornerFeat", &kBreakCorner, true},
      {"CornerFeat", &kClosedCorner, true},
      {"Fold", &kFold, false},
      {"UnFold", &kFold, false},
      {"LoftedBend", &kLoftedBend, true},
      // The flat pattern's list of the part's bends (its sub-features), each with the values of
      // the part's bend in its place.
      {"UiBend", &kOneBend, false},
      {"ProcessBends", &kBends, false},
      {"FlattenBends", &kBends, false},
      {"ProfileFeature", &kProfile, false},
      {"RefPlane", &kRefPlane, false},
      {"RefAxis", &kRefAxis, false},
      {"RefPoint", &kRefPoint, false},
      {"CoordSys", &kCoordSys, false},
      {"OriginProfileFeature", &kNone, false},
      {"Reference", &kNone, false},
      {"DetailCabinet", &kNone, false},
      {"SurfaceBodyFolder", &kNone, false},
      {"SolidBodyFolder", &kNone, false},
      {"EnvFolder", &kNone, false},
      {"AmbientLight", &kAmbientLight, false},
      {"DirectionLight", &kDirectionLight, false},
      {"Attribute", &kNone, false},
      {"FtrFolder", &kNone, false},
      {"MateGroup", &kNone, false},
      {"MateCoincident", &kMate, false},
      {"MateConcentric", &kMate, false},
      {"MateParallel", &kMate, false},
      {"MateTangent", &kMate, false},
      {"MatePerpendicular", &kMate, false},
      {"MateInPlace", &kMate, false},
      {"MateSymmetric", &kMate, false},
      {"MateCamTangent", &kMate, false},
      {"MateDistanceDim", &kMateValue, false},
      {"MatePlanarAngleDim", &kMateValue, false},
  };
  return table;
}

}  // namespace

const std::vector<FeatureTypeSpec>& AllFeatureTypes() { return Table(); }

std::string_view PlainThinTypeName(std::string_view typeName) {
  for (std::string_view plain : {"Sweep", "SweepCut", "Blend", "BlendCut"})
    if (typeName.size() == plain.size() + 4 && typeName.substr(0, plain.size()) == plain &&
        typeName.substr(plain.size()) == "Thin")
      return plain;
  return {};
}

const FeatureTypeSpec* FindFeatureType(std::string_view typeName) {
  // Asked for every feature of every walk: by a hash of the name, the first entry of a name.
  static const std::unordered_map<std::string_view, const FeatureTypeSpec*> byName = [] {
    std::unordered_map<std::string_view, const FeatureTypeSpec*> m;
    for (const FeatureTypeSpec& t : Table()) m.emplace(t.typeName, &t);
    return m;
  }();
  auto it = byName.find(typeName);
  return it == byName.end() ? nullptr : it->second;
}

long CheckParameters(std::string_view typeName,
                     const std::vector<std::pair<std::string, ParameterValue>>& parameters) {
  const FeatureTypeSpec* spec = FindFeatureType(typeName);
  if (!spec) return 0;
  long code = 0;
  for (const auto& [name, value] : parameters) {
    const ParameterSpec* p = FindParameter(*spec, name);
    if (!p || p->kind != value.kind) code = 1;
    else if ((p->kind == kParamDouble || p->kind == kParamLong) && value.number < p->minimum) code = 2;
    else if (p->kind == kParamLong && !IsHostLong(value.number)) code = 2;
  }
  return code;
}

bool IsHostLong(double value) {
  return value >= -2147483648.0 && value <= 2147483647.0 && value == std::floor(value);
}

const ParameterSpec* FindParameter(const FeatureTypeSpec& type, std::string_view name) {
  for (const ParameterSpec& p : *type.parameters)
    if (name == p.name) return &p;
  return nullptr;
}

}  // namespace halvory::host
