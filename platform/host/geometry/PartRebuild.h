// The stand-in host's parametric modeller: a part's solid body regenerated from its sketches
// and feature definitions, feature after feature in tree order, on the geometry side. The
// application side turns its feature records into the plain steps below; no OCCT type appears
// here.
//
// Faces carry tags (BodyStore.h) that name them by the feature and the definition element
// that made them, so a rebuild gives the same face the same tag:
//   (feature id << 32) | kTagStartCap, kTagEndCap     the caps of extrusions and revolutions
//   (feature id << 32) | (kTagSegment + segment id)   the side made by a profile segment
//   (feature id << 32) | (kTagReference + k)          the face a fillet or chamfer made on its
//                                                      k-th edge (from 0)
//   (feature id << 32) | (kTagHole + 16 i + part)     part 0 wall, 1 floor, 2 counterbore wall,
//                                                      3 counterbore floor, 4 countersink of
//                                                      the i-th hole (from 0)
//   (feature id << 32) | (kTagInstance + n)           every face of instance n of a pattern or
//                                                      mirror (PartRebuildPatterns.cpp)
//   (feature id << 32) | (kTagBend + 16 k + side)     the inner (0) and outer (1) face of the
//                                                      k-th bend of a sheet-metal feature
//   (feature id << 32) | kTagOther                    any other face the feature made
// Faces that an operation only trims or splits keep their tags. An edge is referred to by the
// tags of its two faces (and, when several edges lie between them, its place among those in
// the order of their midpoints by x, then y, then z); a face by its tag and its place among the
// faces of that tag in the same order. A reference therefore finds the same edge again after
// an earlier feature changed size.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"

struct IEdge;
struct IFace2;

namespace halvory::platform {

class MassShares;

inline constexpr std::uint32_t kTagOther = 1;
inline constexpr std::uint32_t kTagStartCap = 2;
inline constexpr std::uint32_t kTagEndCap = 3;
inline constexpr std::uint32_t kTagSegment = 0x100;
inline constexpr std::uint32_t kTagReference = 0x10000;
inline constexpr std::uint32_t kTagHole = 0x20000;
inline constexpr std::uint32_t kTagInstance = 0x40000000;
inline constexpr std::uint32_t kTagBend = 0x30000;

inline std::uint64_t FeatureFaceTag(long featureId, std::uint32_t local) {
  return (std::uint64_t(std::uint32_t(featureId)) << 32) | local;
}

// Kinds of sketch segments: 0 line, 1 arc, 2 ellipse, 3 spline, 4 text, 5 parabola.
enum SketchSegmentKind : long {
  kSegmentLine = 0,
  kSegmentArc = 1,
  kSegmentEllipse = 2,
  kSegmentSpline = 3,
  kSegmentText = 4,
  kSegmentParabola = 5,
};

// A segment in sketch coordinates (x, y pairs):
//   line:     start, end
//   arc:      centre, start, end; counter-clockwise about the sketch normal (start = end: a
//             full circle)
//   ellipse:  centre, a point at the end of the major axis, a point on the minor axis (its
//             distance from the centre is the minor radius), start, end; counter-clockwise
//             (start = end: the whole ellipse)
//   spline:   the points it passes through, in order (first = last: closed)
//   parabola: focus, vertex, start, end
//   text:     its position; the text in `text` (it makes no geometry)
// Construction segments make no profile; they serve as axes.
struct SketchSegmentData {
  long id = 0;
  long kind = kSegmentLine;
  std::vector<double> points;
  bool construction = false;
  std::string text;
};

struct SketchPointData {
  long id = 0;
  double x = 0.0;
  double y = 0.0;
};

// A sketch: its placement as 13 values (the sketch's x axis, y axis and normal as the rows of
// the rotation, row-vector convention, then the origin, then the scale), segments and points.
struct SketchData {
  std::array<double, 13> placement{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<SketchSegmentData> segments;
  std::vector<SketchPointData> points;
};

// The model position of a sketch point (x, y in the sketch).
std::array<double, 3> SketchToModel(const SketchData& sketch, double x, double y);

// An edge (kind 1) by the tags of its two faces, a face (kind 2) by its tag, or a vertex
// (kind 3) by the distinct tags of the faces around it; `index` picks one of several matches
// (see above; vertices in the order of their positions).
struct EntityReference {
  long kind = 1;
  std::vector<std::uint64_t> faces;
  long index = 0;
};

// The references of an extrusion, in this order: those its end conditions name (the face of
// up to / offset from surface, the vertices of up to vertex), the entities of its direction
// ("DirectionReferences": 1 a straight edge or a planar face, whose normal it follows; 2 two
// vertices, from the first to the second), then the start reference of start conditions 1 (a
// planar face) and 2 (a vertex).
struct ExtrudeReferenceRoles {
  size_t directionFirst = 0, directionCount = 0;
  long start = -1;        // the start reference's index; -1: none
  bool complete = true;   // false: fewer references than the roles take (no roles then)
};
ExtrudeReferenceRoles ExtrudeRoles(size_t count, long startCondition, long directionReferences);

// One feature to regenerate. Numbers hold the double, long and bool parameters (bools 0/1).
struct RebuildStep {
  long id = 0;
  std::string type;
  std::vector<std::pair<std::string, double>> numbers;
  std::vector<std::pair<std::string, std::string>> texts;
  // Sketches of the feature in order: the profile (or a hole's placement sketch), then a
  // sweep's path or a loft's further sections.
  std::vector<const SketchData*> sketches;
  // A sweep's or loft's guide curves, in order.
  std::vector<const SketchData*> guides;
  // A loft's centre line; null for none.
  const SketchData* centreLine = nullptr;
  std::vector<EntityReference> references;
  // Patterns and mirrors: the ids of the seed features, and the geometry their texts name, by
  // parameter name: an axis as point and direction (6 values), a plane as point and normal (6),
  // a coordinate system as origin, x axis and y axis (9).
  std::vector<long> seeds;
  std::vector<std::pair<std::string, std::vector<double>>> geometry;
  bool suppressed = false;

  double Number(const std::string& name, double fallback = 0.0) const;
  std::string Text(const std::string& name) const;
};

// Error codes of a feature after a rebuild (IFeature::GetErrorCode).
enum RebuildError : long {
  kRebuildOk = 0,
  kRebuildReferenceMissing = 3,  // a referenced edge or face is not in the body
  kRebuildFailed = 4,            // the modeller could not make the feature
  kRebuildProfile = 5,           // no closed profile (or no placement points, or no axis)
  kRebuildNoBody = 6,            // the feature needs a body before it and there is none
  kRebuildUnsupported = 7,       // an end condition or option the modeller does not make
};

struct RebuildOutcome {
  com::ComPtr<IBody2> body;  // the solid after the last feature; null when none
  std::vector<long> errors;  // one per step; a suppressed step answers 0
  // Per step: the distinct tags of the faces it made that are in the final body.
  std::vector<std::vector<std::uint64_t>> faceTags;
  // True when faceTags holds only the lists of the steps `changedLists` names: a rebuild with a
  // memory and known steps of the stamp the memory's last rebuild had fills only the lists that
  // differ from that rebuild's (the caller keeps the others from it).
  bool onlyChangedLists = false;
  std::vector<size_t> changedLists;
  // Per step that names edges or faces: the body its references were made on (the body before
  // the step, its faces tagged), so that what they name can be handed out; null for others.
  std::vector<com::ComPtr<IBody2>> bodyBefore;
};

// What the rebuilds of one part keep for the next: each step as it was made and the body after
// it. A rebuild with a memory makes only the steps from the first one that differs from the
// last rebuild's (by its type, values, sketches, references, seeds and suppression) and takes
// the body before that step from the memory; a rebuild that ends early (the steps below a
// roll-back bar) keeps what it knows of the steps after its end. The memory also keeps the
// generation the last rebuild replaced: a rebuild whose steps are those again (a change undone:
// a suppression taken back, an old value written back) takes them back without making them.
class RebuildMemory {
 public:
  RebuildMemory();
  ~RebuildMemory();
  RebuildMemory(const RebuildMemory&) = delete;
  RebuildMemory& operator=(const RebuildMemory&) = delete;

  // The store the bodies this memory's rebuilds hand out are measured in (null: none). Each
  // step made notes which faces it added and took away, and a rebuild tells the store how the
  // body it hands out differs from the one the rebuild before it handed out (the changes of the
  // steps between them), so that measuring a body after a move of the end costs what those
  // steps changed. The store must outlive the memory's rebuilds; Clear keeps it.
  void MeasureIn(MassShares* shares);

  // Forgets every step: the next rebuild makes them all.
  void Clear();
  // Takes back what the last rebuild replaced: the memory is again that of the rebuild before
  // it (a change that was refused). Once only; nothing happens when the last rebuild replaced
  // nothing.
  void TakeBack();
  // The index of the first step the last rebuild made (the steps before it came from the
  // memory); its end when it made none.
  size_t FirstMade() const;
  // A fingerprint of the steps the last rebuild ended with (their values in order, and where
  // it ended): equal fingerprints mean equal bodies.
  std::string Fingerprint() const;

  struct Impl;
  Impl& Data() { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
};

// The fingerprint a rebuild of steps[0, end) with a memory would leave.
std::string RebuildFingerprint(const std::vector<RebuildStep>& steps, size_t end = SIZE_MAX);

// Each step as the memory compares it.
std::vector<std::string> RebuildStepKeys(const std::vector<RebuildStep>& steps);

// Steps a caller keeps between rebuilds: their keys (RebuildStepKeys, one per step) and a stamp
// that the caller changes whenever any step may have changed (never 0, never used again for
// other steps). A memory compares only the steps it has not yet seen under that stamp, so that
// moving the end (a roll-back bar) costs what it makes, not the whole part.
struct KnownSteps {
  std::uint64_t stamp = 0;
  const std::vector<std::string>* keys = nullptr;
};

// Regenerates the steps in order. A suppressed or failed step is left out and what follows
// rebuilds without it. Types that make no geometry (sketches, planes, folders, mates, and
// kinds this modeller does not make) pass through with error 0. Only the steps before `end` are
// made (the others answer error 0, no faces and no body before them). With a memory, the steps
// the memory already holds unchanged are taken from it.
HRESULT RebuildPart(const std::vector<RebuildStep>& steps, RebuildOutcome* outcome, RebuildMemory* memory = nullptr,
                    size_t end = SIZE_MAX, const KnownSteps* known = nullptr);

// The length a bend of `angle` (radians) and inner `radius` in a sheet of `thickness` unrolls
// to, by its allowance type: 2 K-factor (value K): angle × (radius + K × thickness); 3 bend
// allowance (value: the length itself); 4 bend deduction (value: the deduction):
// 2 × (radius + thickness) × tan(angle / 2) − value. -1 for type 1 (a bend table, not made
// here), other types and values that give no positive length.
double DevelopedBendLength(double angle, double radius, double thickness, long type, double value);

// True for the feature types RebuildPart makes geometry for.
bool IsRebuiltType(const std::string& type);

// The line a revolution turns about: the line segment `axis` names ("Line3" or "3": its id),
// else the first construction line; -1 when there is none.
long AxisSegmentId(const SketchData& sketch, const std::string& axis);

// Numbers separated by blanks (as a fillet's "ItemRadii" holds them); a text that is not such
// a list gives the numbers before the fault.
std::vector<double> NumberList(const std::string& text);

// The number of closed profiles (outer boundaries) of a sketch; 0 when it has none.
long ClosedProfileCount(const SketchData& sketch);

// The reference that names an edge or face of a body made by RebuildPart (E_INVALIDARG for an
// object of another body or an untagged face).
HRESULT ReferenceOfEdge(IBody2* body, IEdge* edge, EntityReference* reference);
HRESULT ReferenceOfFace(IBody2* body, IFace2* face, EntityReference* reference);
// The other way: the edge (IEdge), face (IFace2) or vertex (IVertex) of a body made by
// RebuildPart that a reference names; S_FALSE and null when the body has none.
HRESULT EntityOfReference(IBody2* body, const EntityReference& reference, IUnknown** entity);

}  // namespace halvory::platform
