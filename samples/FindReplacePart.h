// The find/replace control's sample part ("findreplace.crvprt"): a base plate with posts and
// holes, and blocks standing apart from it, carrying features of the kinds the control's lists
// find and change. Each kind has its own section: a table of its features' values (which the
// tests read to know what a search must find and what a replace must make) and the function
// that adds them. A kind is added by a table and a section function called from Model(); the
// posts and blocks the sections need come first in the feature tree (the bosses), the
// sections' features after every post. Shared by the sample generator and the control's tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/app/DocumentModel.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::samples::findreplace {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegree = kPi / 180;
// The base plate: x from 0 to 250 mm, y from 0 to 100 mm, z from 0 to 10 mm.
inline constexpr double kBaseLength = 0.25, kBaseWidth = 0.1, kBaseThickness = 0.01;

// An axis-parallel box: its lowest corner and its sizes.
struct Box {
  double x0, y0, z0, dx, dy, dz;
};

// ---- Chamfers ------------------------------------------------------------------------------------

// Each chamfer cuts one post of 20 x 20 x 10 mm standing on the base plate: the edge chamfers
// the edge between the post's top and its front (y = y0), the first distance on the top; the
// vertex chamfers the corner of its top, back (y = y0 + 20 mm) and left (x = x0) sides.
struct ChamferSample {
  const char* name;
  long type;  // 1 angle and distance, 2 two distances, 3 vertex, 18 one distance, 19 one vertex distance
  double distance, distance2, angle;
  double vertex[3];
  bool equal;
  bool keepFeatures;  // the first option
  bool propagate;     // the second option (tangent propagation)
  bool suppressed;
};

inline const std::vector<ChamferSample>& Chamfers() {
  static const std::vector<ChamferSample> samples = {
      {"AngleChamfer1", 1, 0.001, 0.0, 45 * kDegree, {0, 0, 0}, false, true, true, false},
      {"AngleChamfer2", 1, 0.001, 0.0, 45 * kDegree, {0, 0, 0}, false, true, true, false},
      {"TwoDistanceChamfer", 2, 0.001, 0.002, 0.0, {0, 0, 0}, false, false, false, false},
      {"EqualChamfer", 2, 0.0015, 0.0015, 0.0, {0, 0, 0}, true, false, true, false},
      {"OneDistanceChamfer1", 18, 0.0015, 0.0, 0.0, {0, 0, 0}, false, false, true, false},
      {"OneDistanceChamfer2", 18, 0.0015, 0.0, 0.0, {0, 0, 0}, false, false, true, true},
      {"VertexChamfer", 3, 0.0, 0.0, 0.0, {0.002, 0.003, 0.004}, false, false, true, false},
      {"OneVertexChamfer", 19, 0.0, 0.0, 0.0, {0.002, 0.002, 0.002}, false, false, true, false},
  };
  return samples;
}

// The post chamfer k (from 0) cuts.
inline Box ChamferPost(size_t k) { return {0.01 + 0.03 * double(k), 0.01, kBaseThickness, 0.02, 0.02, 0.01}; }

// ---- Domes ---------------------------------------------------------------------------------------

// Each dome caps a round post (radius 4 mm, 6 mm high) standing on the base plate.
struct DomeSample {
  const char* name;
  double height;
  bool suppressed;
};

inline const std::vector<DomeSample>& Domes() {
  static const std::vector<DomeSample> samples = {
      {"Dome1", 0.002, false},
      {"Dome2", 0.002, true},
      {"Dome3", 0.003, false},
  };
  return samples;
}

inline constexpr double kDomePostRadius = 0.004, kDomePostHeight = 0.006;
// The centre of the post dome k (from 0) caps, on the base plate's top.
inline std::pair<double, double> DomePostCentre(size_t k) { return {0.02 + 0.025 * double(k), 0.05}; }

// ---- Drafts --------------------------------------------------------------------------------------

// Drafts turn faces of blocks that stand apart from the base plate, each block a body of its own:
// a neutral-plane draft (type 0) turns the front side (y = y0) of a tower about its top; a
// parting-line draft (type 1) turns the right side (x = x1) of the upper of two stacked blocks
// about the edge between them; a step draft (type 3) turns the right sides of a block and of the
// smaller block on it, each about its own top edge.
struct DraftSample {
  const char* name;
  long type;  // 0 neutral plane, 1 parting line, 3 step
  double angle;
  bool suppressed;
  Box lower;  // the tower, the lower block, the block
  Box upper;  // type 1: the upper block; type 3: the block on top; type 0: unused
};

inline const std::vector<DraftSample>& Drafts() {
  static const std::vector<DraftSample> samples = {
      {"NeutralDraft1", 0, 3 * kDegree, false, {0.28, 0.01, 0, 0.02, 0.02, 0.02}, {}},
      {"NeutralDraft2", 0, 3 * kDegree, false, {0.28, 0.05, 0, 0.02, 0.02, 0.02}, {}},
      {"PartingDraft", 1, 0.05, false, {0.32, 0.01, 0, 0.02, 0.02, 0.01}, {0.32, 0.01, 0.01, 0.02, 0.02, 0.01}},
      {"StepDraft", 3, 0.05, false, {0.32, 0.05, 0, 0.04, 0.02, 0.01}, {0.33, 0.055, 0.01, 0.02, 0.01, 0.01}},
  };
  return samples;
}

// ---- Simple holes --------------------------------------------------------------------------------

// Simple holes drilled into the base plate's top along y = 85 mm, with every end condition the
// host makes for them: 0 blind, 1 through all, 2 up to the next face, 4 up to the plate's bottom,
// 5 offset from the plate's bottom by the depth (past it with the first flag).
struct HoleSample {
  const char* name;
  long endCondition;
  double diameter, depth;
  bool draft;
  double draftAngle;
  bool draftOutward;
  bool flagA, flagB;
  bool suppressed;
};

inline const std::vector<HoleSample>& Holes() {
  static const std::vector<HoleSample> samples = {
      {"BlindHole1", 0, 0.004, 0.005, false, 0.0, false, false, false, false},
      {"BlindHole2", 0, 0.004, 0.005, false, 0.0, false, false, false, false},
      {"DraftedHole", 0, 0.005, 0.006, true, 2 * kDegree, false, false, false, false},
      {"ThroughHole", 1, 0.004, 0.005, false, 0.0, false, false, false, false},
      {"DraftedThroughHole", 1, 0.005, 0.005, true, 1 * kDegree, true, false, false, false},
      {"NextHole", 2, 0.003, 0.005, false, 0.0, false, false, false, false},
      {"SurfaceHole", 4, 0.003, 0.005, false, 0.0, false, false, false, false},
      {"OffsetHole1", 5, 0.004, 0.003, false, 0.0, false, false, false, false},
      {"OffsetHole2", 5, 0.004, 0.002, false, 0.0, false, false, true, false},
      {"SuppressedHole", 0, 0.004, 0.005, false, 0.0, false, false, false, true},
  };
  return samples;
}

// Where hole k (from 0) enters the plate's top.
inline std::pair<double, double> HoleCentre(size_t k) { return {0.015 + 0.02 * double(k), 0.085}; }

// ---- Extrusions ----------------------------------------------------------------------------------

// Bosses and cuts of round profiles (radius 3 mm), the bosses on the extrusion base (x 0 to
// 120 mm, y 120 to 180 mm, z 0 to 10 mm), those that end at something below the ceiling (a block
// from z 30 to 40 mm over the base's right half), the cuts into the cut block (x 140 to 260 mm,
// z 0 to 20 mm) from its top. Direction 1 of a cut runs into the block; a cut in two
// directions starts on the plane 10 mm up and runs down (depth) and up (second depth).
struct ExtrudeSample {
  const char* name;
  const char* type;  // Boss, BossThin, Cut, CutThin
  double x, y;       // the profile's centre
  long end1;         // end condition of direction 1
  double depth1;
  bool twoDirections;
  long end2;
  double depth2;
  bool draft;
  double draftAngle;
  long thinType;  // thin kinds: 0 one side, 2 mid plane, 3 two sides
  double thickness, thickness2;
  double startOffset;  // start condition 3 when not 0
  bool suppressed;
};

inline constexpr double kExtrudeRadius = 0.003;
inline constexpr Box kExtrudeBase{0.0, 0.12, 0.0, 0.12, 0.06, 0.01};
inline constexpr Box kCeiling{0.06, 0.12, 0.03, 0.06, 0.06, 0.01};
inline constexpr Box kCutBlock{0.14, 0.12, 0.0, 0.12, 0.06, 0.02};

inline const std::vector<ExtrudeSample>& Extrusions() {
  static const std::vector<ExtrudeSample> samples = {
      // The ends that reach for other faces first: their search is the costliest step of a
      // rebuild, and a change rebuilds only what follows it. The bosses that search the whole
      // part for the next face cost more than all the rest together, and a boss through all
      // grows with the part: they stand suppressed.
      {"NextBoss", "Boss", 0.07, 0.13, 2, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, true},
      {"BodyBoss", "Boss", 0.085, 0.15, 7, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, true},
      {"VertexBoss", "Boss", 0.085, 0.13, 3, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"SurfaceBoss", "Boss", 0.1, 0.13, 4, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"OffsetBoss", "Boss", 0.07, 0.15, 5, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"ThroughBoss", "Boss", 0.034, 0.15, 1, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, true},
      {"NextCut", "Cut", 0.21, 0.13, 2, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"VertexCut", "Cut", 0.225, 0.13, 3, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"SurfaceCut", "Cut", 0.24, 0.13, 4, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"OffsetCut", "Cut", 0.15, 0.15, 5, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"ThroughCut", "Cut", 0.195, 0.13, 1, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"BodyCut", "Cut", 0.18, 0.15, 7, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      // Blind, mid-plane, drafted, two-way and thin extrusions.
      {"BlindCut1", "Cut", 0.15, 0.13, 0, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"BlindCut2", "Cut", 0.165, 0.13, 0, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"DraftedCut", "Cut", 0.18, 0.13, 0, 0.006, false, 0, 0, true, 2 * kDegree, 0, 0, 0, 0, false},
      {"MidCut", "Cut", 0.165, 0.15, 6, 0.008, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"TwoWayCut", "Cut", 0.195, 0.15, 0, 0.003, true, 0, 0.004, false, 0, 0, 0, 0, 0, false},
      {"ThinCut", "CutThin", 0.21, 0.15, 0, 0.004, false, 0, 0, false, 0, 0, 0.001, 0, 0, false},
      {"MidWallCut", "CutThin", 0.225, 0.15, 0, 0.004, false, 0, 0, false, 0, 2, 0.001, 0, 0, false},
      {"TwoWallCut", "CutThin", 0.24, 0.15, 0, 0.004, false, 0, 0, false, 0, 3, 0.001, 0.0005, 0, true},
      {"BlindBoss1", "Boss", 0.01, 0.13, 0, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"BlindBoss2", "Boss", 0.022, 0.13, 0, 0.005, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"DraftedBoss", "Boss", 0.034, 0.13, 0, 0.005, false, 0, 0, true, 3 * kDegree, 0, 0, 0, 0, false},
      {"TwoWayBoss", "Boss", 0.046, 0.13, 0, 0.004, true, 0, 0.003, false, 0, 0, 0, 0, 0, false},
      {"MidBoss", "Boss", 0.01, 0.15, 6, 0.006, false, 0, 0, false, 0, 0, 0, 0, 0, false},
      {"RaisedBoss", "Boss", 0.022, 0.15, 0, 0.004, false, 0, 0, false, 0, 0, 0, 0, 0.002, false},
      {"ThinBoss1", "BossThin", 0.046, 0.15, 0, 0.004, false, 0, 0, false, 0, 0, 0.001, 0, 0, false},
      {"ThinBoss2", "BossThin", 0.01, 0.17, 0, 0.004, false, 0, 0, false, 0, 0, 0.001, 0, 0, false},
      {"MidWallBoss", "BossThin", 0.022, 0.17, 0, 0.004, false, 0, 0, false, 0, 2, 0.001, 0, 0, false},
      {"TwoWallBoss", "BossThin", 0.034, 0.17, 0, 0.004, false, 0, 0, false, 0, 3, 0.001, 0.0005, 0, false},
  };
  return samples;
}

// The height a profile of the extrusion sample starts at: the base's top for bosses, the
// block's top for cuts (10 mm up for a cut in two directions).
inline double ExtrudeSketchHeight(const ExtrudeSample& e) {
  const bool cut = e.type[0] == 'C';
  if (!cut) return kExtrudeBase.z0 + kExtrudeBase.dz;
  return e.twoDirections ? kCutBlock.z0 + 0.01 : kCutBlock.z0 + kCutBlock.dz;
}

// ---- Circular patterns ---------------------------------------------------------------------------

// On the pattern plate (x 280 to 340 mm, y 120 to 180 mm, z 0 to 10 mm) about the axis through
// its middle: a post (radius 3 mm, 5 mm high, 15 mm from the axis) repeated, a hole (radius 2 mm,
// through, 15 mm from the axis) repeated with a face of the post as seed too; and, first in the
// tree, the hub (20 x 20 x 10 mm, x -60 to -40 mm) repeated whole about an axis 30 mm beside it.
struct CircularSample {
  const char* name;
  const char* seedFeature;  // empty: the body
  const char* seedFaces;
  long count;
  double angle;
  bool equalSpacing;
  const char* skipped;  // the host's 0-based indices
};

inline constexpr Box kPatternPlate{0.28, 0.12, 0.0, 0.06, 0.06, 0.01};
inline constexpr Box kHub{-0.06, 0.0, 0.0, 0.02, 0.02, 0.01};
inline constexpr double kPatternPostRadius = 0.003, kPatternPostHeight = 0.005, kPatternHoleRadius = 0.002;
// The plate's axis and the hub's (through these points along z).
inline constexpr double kPatternAxisX = 0.31, kPatternAxisY = 0.15, kHubAxisX = -0.08, kHubAxisY = 0.01;

inline const std::vector<CircularSample>& CircularPatterns() {
  static const std::vector<CircularSample> samples = {
      {"HubPattern", "", "", 3, 120 * kDegree, false, ""},
      {"PostPattern", "PatternPost", "", 6, 2 * kPi, true, "2"},
      {"HolePattern", "PatternHole", "PatternPost:1", 4, 90 * kDegree, false, ""},
  };
  return samples;
}

// ---- The part ------------------------------------------------------------------------------------

// Adds features with their type's defaults, sketches and references to a part model.
class Builder {
 public:
  using Values = std::map<std::string, double>;
  using Texts = std::map<std::string, std::string>;

  Builder() : m_model(host::DocumentModel::MakeNew(host::kDocPart)) {}
  host::DocumentModel& Model() { return m_model; }

  host::FeatureRecord& Feature(const std::string& type, const std::string& name, const Values& values = {},
                               std::vector<platform::EntityReference> references = {}, const Texts& texts = {}) {
    m_model.features.push_back(Record(type, name, values));
    host::FeatureRecord& f = m_model.features.back();
    f.references = std::move(references);
    for (const auto& [key, text] : texts) {
      bool known = false;
      for (auto& [parameter, value] : f.parameters)
        if (parameter == key) {
          value.text = text;
          known = true;
        }
      if (!known) throw std::runtime_error(type + " has no parameter " + key);
    }
    return f;
  }
  // A feature with its sketch as its sub-feature.
  host::FeatureRecord& Sketched(const std::string& type, const std::string& name, platform::SketchData sketch,
                                const Values& values) {
    host::FeatureRecord& f = Feature(type, name, values);
    host::FeatureRecord s = Record("ProfileFeature", "Sketch of " + name, {});
    s.sketch = std::move(sketch);
    f.subFeatures.push_back(std::move(s));
    return f;
  }
  // A feature with its sketches as its sub-features, in order (a loft's sections).
  host::FeatureRecord& Sketched(const std::string& type, const std::string& name,
                                std::vector<platform::SketchData> sketches, const Values& values) {
    host::FeatureRecord& f = Feature(type, name, values);
    for (size_t k = 0; k < sketches.size(); ++k) {
      host::FeatureRecord s = Record("ProfileFeature", "Sketch" + std::to_string(k + 1) + " of " + name, {});
      s.sketch = std::move(sketches[k]);
      f.subFeatures.push_back(std::move(s));
    }
    return f;
  }
  // A sketch of its own (a "ProfileFeature" that features name by its name).
  host::FeatureRecord& Sketch(const std::string& name, platform::SketchData sketch) {
    host::FeatureRecord& f = Feature("ProfileFeature", name, {{"SegmentCount", double(sketch.segments.size())}});
    f.sketch = std::move(sketch);
    return f;
  }
  // A boss of the box (a rectangle on its bottom, extruded by its height); its id.
  long BoxBoss(const std::string& name, const Box& b) {
    return Sketched("Boss", name, Rectangle(b.x0, b.y0, b.x0 + b.dx, b.y0 + b.dy, b.z0), {{"Depth", b.dz}}).id;
  }
  // The id of the feature of that name.
  long Id(const std::string& name) const {
    for (const host::FeatureRecord& f : m_model.features)
      if (f.name == name) return f.id;
    throw std::runtime_error("no feature " + name);
  }
  void Suppress(host::FeatureRecord& f) { f.SetSuppressedIn(m_model.activeConfiguration, true); }

  static platform::SketchData Rectangle(double x0, double y0, double x1, double y1, double z) {
    platform::SketchData s = Placed(z);
    s.segments = {Line(1, x0, y0, x1, y0), Line(2, x1, y0, x1, y1), Line(3, x1, y1, x0, y1), Line(4, x0, y1, x0, y0)};
    return s;
  }
  static platform::SketchData Circle(double x, double y, double r, double z) {
    platform::SketchData s = Placed(z);
    s.segments = {{1, platform::kSegmentArc, {x, y, x + r, y, x + r, y}, false, ""}};
    return s;
  }
  static platform::SketchData Segment(double x0, double y0, double x1, double y1, double z) {
    platform::SketchData s = Placed(z);
    s.segments = {Line(1, x0, y0, x1, y1)};
    return s;
  }
  static platform::SketchData Point(double x, double y, double z) {
    platform::SketchData s = Placed(z);
    s.points = {{1, x, y}};
    return s;
  }
  // Face tags: a side of a boss by its sketch segment (1 front, 2 right, 3 back, 4 left), its top
  // and its bottom.
  static std::uint64_t Side(long feature, int segment) {
    return platform::FeatureFaceTag(feature, platform::kTagSegment + std::uint32_t(segment));
  }
  static std::uint64_t Top(long feature) { return platform::FeatureFaceTag(feature, platform::kTagEndCap); }
  static std::uint64_t Bottom(long feature) { return platform::FeatureFaceTag(feature, platform::kTagStartCap); }
  static platform::EntityReference EdgeOf(std::uint64_t a, std::uint64_t b) { return {1, {a, b}, 0}; }
  static platform::EntityReference FaceOf(std::uint64_t a) { return {2, {a}, 0}; }
  static platform::EntityReference VertexOf(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return {3, {a, b, c}, 0};
  }

 private:
  static platform::SketchData Placed(double z) {
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    return s;
  }
  static platform::SketchSegmentData Line(long id, double x0, double y0, double x1, double y1) {
    return {id, platform::kSegmentLine, {x0, y0, x1, y1}, false, ""};
  }
  host::FeatureRecord Record(const std::string& type, const std::string& name, const Values& values) {
    const host::FeatureTypeSpec* spec = host::FindFeatureType(type);
    if (!spec) throw std::runtime_error("unknown feature type " + type);
    host::FeatureRecord f;
    f.id = m_model.NextFeatureId();
    f.typeName = type;
    f.name = name;
    for (const host::ParameterSpec& p : *spec->parameters) {
      host::ParameterValue v{p.kind, p.defaultNumber, p.defaultText};
      auto it = values.find(p.name);
      if (it != values.end()) v.number = it->second;
      f.parameters.emplace_back(p.name, v);
    }
    for (const auto& [key, value] : values)
      if (!host::FindParameter(*spec, key)) throw std::runtime_error(type + " has no parameter " + key);
    return f;
  }

  host::DocumentModel m_model;
};

// The posts and blocks every section stands its features on (bosses, first in the tree).
// The hub and its pattern, which repeats the part as it stands: first of all.
inline void AddHub(Builder& b) {
  b.BoxBoss("Hub", kHub);
  b.Feature("RefAxis", "HubAxis", {}, {},
            {{"Origin", std::to_string(kHubAxisX) + " " + std::to_string(kHubAxisY) + " 0"}, {"Direction", "0 0 1"}});
  const CircularSample& c = CircularPatterns()[0];
  b.Feature("CirPattern", c.name,
            {{"Count", double(c.count)}, {"Angle", c.angle}, {"EqualSpacing", c.equalSpacing ? 1.0 : 0.0},
             {"SeedBodies", 1}},
            {}, {{"Axis", "HubAxis"}, {"SkippedInstances", c.skipped}});
}

inline void AddBodies(Builder& b) {
  b.BoxBoss("Base", {0, 0, 0, kBaseLength, kBaseWidth, kBaseThickness});
  for (size_t k = 0; k < Chamfers().size(); ++k) b.BoxBoss("ChamferPost" + std::to_string(k + 1), ChamferPost(k));
  for (size_t k = 0; k < Domes().size(); ++k) {
    const auto [x, y] = DomePostCentre(k);
    b.Sketched("Boss", "DomePost" + std::to_string(k + 1), Builder::Circle(x, y, kDomePostRadius, kBaseThickness),
               {{"Depth", kDomePostHeight}});
  }
  for (const DraftSample& d : Drafts()) {
    b.BoxBoss(std::string(d.name) + "Block", d.lower);
    if (d.type != 0) b.BoxBoss(std::string(d.name) + "Top", d.upper);
  }
}

inline void AddChamfers(Builder& b) {
  for (size_t k = 0; k < Chamfers().size(); ++k) {
    const ChamferSample& c = Chamfers()[k];
    const long post = b.Id("ChamferPost" + std::to_string(k + 1));
    const bool vertex = c.type == 3 || c.type == 19;
    host::FeatureRecord& f = b.Feature(
        "Chamfer", c.name,
        {{"ChamferType", double(c.type)},
         {"Distance", vertex ? c.vertex[0] : c.distance},
         {"Distance2", c.distance2},
         {"Angle", c.angle > 0 ? c.angle : kPi / 4},
         {"EqualDistance", c.equal ? 1.0 : 0.0},
         {"VertexDistance", c.vertex[0]},
         {"VertexDistance2", c.vertex[1]},
         {"VertexDistance3", c.vertex[2]},
         {"KeepFeatures", c.keepFeatures ? 1.0 : 0.0},
         {"PropagateToTangentFaces", c.propagate ? 1.0 : 0.0},
         {"EdgeCount", vertex ? 0.0 : 1.0}},
        {vertex ? Builder::VertexOf(Builder::Side(post, 3), Builder::Side(post, 4), Builder::Top(post))
                : Builder::EdgeOf(Builder::Top(post), Builder::Side(post, 1))});
    if (c.suppressed) b.Suppress(f);
  }
}

inline void AddDomes(Builder& b) {
  for (size_t k = 0; k < Domes().size(); ++k) {
    const DomeSample& d = Domes()[k];
    host::FeatureRecord& f = b.Feature("Dome", d.name, {{"Height", d.height}},
                                       {Builder::FaceOf(Builder::Top(b.Id("DomePost" + std::to_string(k + 1))))});
    if (d.suppressed) b.Suppress(f);
  }
}

inline void AddDrafts(Builder& b) {
  for (const DraftSample& d : Drafts()) {
    const long lower = b.Id(std::string(d.name) + "Block");
    std::vector<platform::EntityReference> refs;
    if (d.type == 0) {
      refs = {Builder::FaceOf(Builder::Top(lower)), Builder::FaceOf(Builder::Side(lower, 1))};
    } else {
      const long upper = b.Id(std::string(d.name) + "Top");
      refs = {Builder::FaceOf(Builder::Top(upper))};
      if (d.type == 1)
        refs.push_back(Builder::EdgeOf(Builder::Side(lower, 2), Builder::Side(upper, 2)));
      else
        refs.insert(refs.end(), {Builder::EdgeOf(Builder::Top(lower), Builder::Side(lower, 2)),
                                 Builder::EdgeOf(Builder::Top(upper), Builder::Side(upper, 2))});
    }
    host::FeatureRecord& f = b.Feature(
        "Draft", d.name, {{"Angle", d.angle}, {"DraftType", double(d.type)}, {"FaceCount", d.type == 0 ? 1.0 : 0.0},
                          {"OtherFaces", 0}},
        std::move(refs));
    if (d.suppressed) b.Suppress(f);
  }
}

inline void AddHoles(Builder& b) {
  const long base = b.Id("Base");
  for (size_t k = 0; k < Holes().size(); ++k) {
    const HoleSample& h = Holes()[k];
    const auto [x, y] = HoleCentre(k);
    host::FeatureRecord& f = b.Sketched("SketchHole", h.name, Builder::Point(x, y, kBaseThickness),
                                        {{"Diameter", h.diameter},
                                         {"Depth", h.depth},
                                         {"EndCondition", double(h.endCondition)},
                                         {"Draft", h.draft ? 1.0 : 0.0},
                                         {"DraftAngle", h.draftAngle},
                                         {"DraftOutward", h.draftOutward ? 1.0 : 0.0},
                                         {"OffsetFlagA", h.flagA ? 1.0 : 0.0},
                                         {"OffsetFlagB", h.flagB ? 1.0 : 0.0}});
    if (h.endCondition == 4 || h.endCondition == 5) f.references = {Builder::FaceOf(Builder::Bottom(base))};
    if (h.suppressed) b.Suppress(f);
  }
}

inline void AddExtrusions(Builder& b) {
  const long ceiling = b.Id("Ceiling"), block = b.Id("CutBlock");
  for (const ExtrudeSample& e : Extrusions()) {
    const bool cut = e.type[0] == 'C';
    const bool thin = std::string(e.type).find("Thin") != std::string::npos;
    Builder::Values values = {{"Depth", e.depth1},
                              {"EndCondition", double(e.end1)},
                              {"BothDirections", e.twoDirections ? 1.0 : 0.0},
                              {"Depth2", e.depth2},
                              {"EndCondition2", double(e.end2)},
                              {"ReverseDirection", cut ? 1.0 : 0.0}};
    if (e.draft) {
      values["Draft"] = 1;
      values["DraftAngle"] = e.draftAngle;
    }
    if (thin) {
      values["ThinType"] = double(e.thinType);
      values["Thickness"] = e.thickness;
      values["Thickness2"] = e.thickness2;
    }
    if (e.startOffset > 0) {
      values["StartCondition"] = 3;
      values["StartOffset"] = e.startOffset;
    }
    host::FeatureRecord& f =
        b.Sketched(e.type, e.name, Builder::Circle(e.x, e.y, kExtrudeRadius, ExtrudeSketchHeight(e)), values);
    // What the ends up to a vertex and up to a surface name: the ceiling's bottom and one of its
    // corners for bosses, the block's bottom and one of its corners for cuts.
    const long target = cut ? block : ceiling;
    if (e.end1 == 3)
      f.references = {Builder::VertexOf(Builder::Bottom(target), Builder::Side(target, 1), Builder::Side(target, 4))};
    if (e.end1 == 4 || e.end1 == 5) f.references = {Builder::FaceOf(Builder::Bottom(target))};
    if (e.suppressed) b.Suppress(f);
  }
}

inline void AddCircularPatterns(Builder& b) {
  const double top = kPatternPlate.z0 + kPatternPlate.dz;
  b.Sketched("Boss", "PatternPost", Builder::Circle(kPatternAxisX + 0.015, kPatternAxisY, kPatternPostRadius, top),
             {{"Depth", kPatternPostHeight}});
  b.Sketched("Cut", "PatternHole", Builder::Circle(kPatternAxisX, kPatternAxisY + 0.015, kPatternHoleRadius, top),
             {{"EndCondition", 1}, {"ReverseDirection", 1}});
  b.Feature("RefAxis", "PatternAxis", {}, {},
            {{"Origin", std::to_string(kPatternAxisX) + " " + std::to_string(kPatternAxisY) + " 0"},
             {"Direction", "0 0 1"}});
  for (size_t k = 1; k < CircularPatterns().size(); ++k) {
    const CircularSample& c = CircularPatterns()[k];
    b.Feature("CirPattern", c.name,
              {{"Count", double(c.count)}, {"Angle", c.angle}, {"EqualSpacing", c.equalSpacing ? 1.0 : 0.0}}, {},
              {{"Axis", "PatternAxis"},
               {"SeedFeatures", c.seedFeature},
               {"SeedFaces", c.seedFaces},
               {"SkippedInstances", c.skipped}});
  }
}

// The part, not yet regenerated: every section in tree order.
inline host::DocumentModel Model() {
  Builder b;
  AddBodies(b);
  // A changed feature makes the host rebuild the features after it: the kinds changed most
  // often come last.
  AddDrafts(b);
  AddDomes(b);
  AddHoles(b);
  AddChamfers(b);
  b.Model().properties = {{"PartNo", "FR-250"}, {"Description", "Features for the find/replace control"}};
  return b.Model();
}

// The second part ("findreplace-extrude.crvprt"), not yet regenerated: the hub and its pattern,
// the blocks the extrusions and patterns stand on, the extrusions, the circular patterns. (A
// part of both would make every change rebuild all of them.)
inline host::DocumentModel ExtrudeModel() {
  Builder b;
  AddHub(b);
  b.BoxBoss("ExtrudeBase", kExtrudeBase);
  b.BoxBoss("Ceiling", kCeiling);
  b.BoxBoss("CutBlock", kCutBlock);
  b.BoxBoss("PatternPlate", kPatternPlate);
  AddExtrusions(b);
  AddCircularPatterns(b);
  b.Model().properties = {{"PartNo", "FR-260"}, {"Description", "Extrusions and patterns for the find/replace control"}};
  return b.Model();
}

}  // namespace halvory::samples::findreplace
