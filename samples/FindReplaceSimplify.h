// The find/replace control's sample part of small features to simplify
// ("findreplace-simplify.crvprt"): a base block with posts carrying fillets and chamfers, holes
// and small and large extrusions, and an island block standing apart (a body of its own, far
// smaller than the base) with a hole of its own. The tables give each feature's values (which the
// tests read to know what the small-feature search must find for a factor); Model() writes the
// part, not yet regenerated. Shared by the sample generator and the control's tests.
#pragma once

#include <string>
#include <vector>

#include "samples/FindReplacePart.h"

namespace halvory::samples::findreplace::simplify {

inline constexpr double mm = 0.001;
// The base: x 0 to 120 mm, y 0 to 60 mm, z 0 to 20 mm; the posts (10 mm cubes) stand on it along
// y = 40 mm, 12 mm apart from x = 2 mm; the island: x 150 to 170 mm, y 0 to 20 mm, z 0 to 10 mm.
inline constexpr Box kBase{0, 0, 0, 120 * mm, 60 * mm, 20 * mm};
inline constexpr Box kIsland{150 * mm, 0, 0, 20 * mm, 20 * mm, 10 * mm};
inline constexpr int kPostCount = 10;
inline Box Post(int k) { return {(2 + 12 * k) * mm, 40 * mm, 20 * mm, 10 * mm, 10 * mm, 10 * mm}; }
inline std::string PostName(int k) { return "Post" + std::to_string(k + 1); }

// Fillets round the edge between the top and the front (y = 40 mm) of their posts: type 0 with one
// radius, or a radius per post; a face fillet (type 2) where its post's top meets its front.
struct FilletSample {
  const char* name;
  long type;
  double radius;
  std::vector<int> posts;
  std::vector<double> items;  // a radius per post
};

inline const std::vector<FilletSample>& Fillets() {
  static const std::vector<FilletSample> samples = {
      {"SmallRound", 0, 1 * mm, {0}, {}},
      {"BigRound", 0, 4 * mm, {1}, {}},
      {"ItemsRound", 0, 3 * mm, {2, 3}, {3 * mm, 1.5 * mm}},
      {"FaceRound", 2, 2 * mm, {4}, {}},
  };
  return samples;
}

// The variable fillet runs from the first radius at its edge's start to the second at its end.
struct VarFilletSample {
  const char* name;
  int post;
  double start, end;
};

inline const std::vector<VarFilletSample>& VarFillets() {
  static const std::vector<VarFilletSample> samples = {{"VarRound", 5, 2.5 * mm, 3.5 * mm}};
  return samples;
}

// Chamfers of the edge between the top and the front of their posts (distance 1 on the top), or
// of the corner of the last post's top, back and right, where nothing stands near (vertex
// chamfers). Three chamfers follow one
// another in the tree; the one-distance chamfer stands apart, after the extrusions.
struct ChamferSample {
  const char* name;
  long type;  // 1 angle and distance, 2 two distances, 3 vertex, 18 one distance
  double distance, distance2;
  double vertex[3];
  int post;
};

inline const std::vector<ChamferSample>& Chamfers() {
  static const std::vector<ChamferSample> samples = {
      {"AngleChamfer", 1, 1 * mm, 0, {0, 0, 0}, 6},
      {"TwoDistanceChamfer", 2, 3 * mm, 1.8 * mm, {0, 0, 0}, 7},
      {"VertexChamfer", 3, 0, 0, {3 * mm, 3.5 * mm, 2.2 * mm}, 9},
      {"OneDistanceChamfer", 18, 1 * mm, 0, {0, 0, 0}, 8},
  };
  return samples;
}

// Simple holes drilled from the top: blind (end 0) or through all (end 1); the island's hole
// into the island.
struct HoleSample {
  const char* name;
  double x, y;
  double diameter, depth;
  long endCondition;
  bool island;
};

inline const std::vector<HoleSample>& Holes() {
  static const std::vector<HoleSample> samples = {
      {"SmallHole", 10 * mm, 10 * mm, 2 * mm, 5 * mm, 0, false},
      {"BigHole", 30 * mm, 15 * mm, 12 * mm, 0, 1, false},
      {"IslandHole", 160 * mm, 10 * mm, 2 * mm, 4 * mm, 0, true},
  };
  return samples;
}

// Hole-wizard holes into the base's top: a plain drilled hole (type 22) and a counterbored one
// (type 10), both blind with a flat floor.
struct WizardHoleSample {
  const char* name;
  long type;
  double x, y;
  double diameter, depth;
  double counterboreDiameter, counterboreDepth;
};

inline const std::vector<WizardHoleSample>& WizardHoles() {
  static const std::vector<WizardHoleSample> samples = {
      {"SmallDrill", 22, 50 * mm, 10 * mm, 2.5 * mm, 4 * mm, 0, 0},
      {"BigCBore", 10, 70 * mm, 15 * mm, 8 * mm, 10 * mm, 14 * mm, 4 * mm},
  };
  return samples;
}

// Round extrusions (radius `radius`) on the base's top (bosses) or into it (cuts).
struct ExtrudeSample {
  const char* name;
  const char* type;  // Boss, Cut
  double x, y, radius;
  long end;  // 0 blind, 1 through all, 6 mid plane
  double depth;
};

inline const std::vector<ExtrudeSample>& Extrusions() {
  static const std::vector<ExtrudeSample> samples = {
      {"Nub", "Boss", 90 * mm, 10 * mm, 2 * mm, 0, 1 * mm},
      {"Tower", "Boss", 105 * mm, 10 * mm, 4 * mm, 0, 15 * mm},
      {"Dimple", "Cut", 90 * mm, 25 * mm, 2 * mm, 0, 0.5 * mm},
      {"Slot", "Cut", 105 * mm, 25 * mm, 1.5 * mm, 1, 0},
  };
  return samples;
}

// The part, not yet regenerated: the base, the posts and the island, then the fillets, the
// variable fillet, the three chamfers in a row, the holes, the wizard holes, the extrusions and
// the one-distance chamfer.
inline host::DocumentModel Model() {
  Builder b;
  b.BoxBoss("Base", kBase);
  std::vector<long> posts;
  for (int k = 0; k < kPostCount; ++k) posts.push_back(b.BoxBoss(PostName(k), Post(k)));
  const long island = b.BoxBoss("Island", kIsland);
  auto topFront = [&](int k) {
    return Builder::EdgeOf(Builder::Top(posts[size_t(k)]), Builder::Side(posts[size_t(k)], 1));
  };
  for (const FilletSample& f : Fillets()) {
    std::vector<platform::EntityReference> refs;
    Builder::Values values = {{"Radius", f.radius}, {"FilletType", double(f.type)}};
    Builder::Texts texts;
    const long post = posts[size_t(f.posts.front())];
    if (f.type == 2) {
      refs = {Builder::FaceOf(Builder::Top(post)), Builder::FaceOf(Builder::Side(post, 1))};
      values["FirstFaceSetCount"] = 1;
    } else {
      for (int k : f.posts) refs.push_back(topFront(k));
      values["EdgeCount"] = double(refs.size());
      if (!f.items.empty()) {
        values["MultipleRadius"] = 1;
        std::string radii;
        for (double r : f.items) radii += (radii.empty() ? "" : " ") + std::to_string(r);
        texts["ItemRadii"] = radii;
      }
    }
    b.Feature("Fillet", f.name, values, refs, texts);
  }
  for (const VarFilletSample& v : VarFillets())
    b.Feature("VarFillet", v.name,
              {{"StartRadius", v.start}, {"EndRadius", v.end}, {"EdgeCount", 1}},
              {topFront(v.post)}, {{"ItemRadii", std::to_string(v.start) + " " + std::to_string(v.end)}});
  auto addChamfer = [&](const ChamferSample& c) {
    const long post = posts[size_t(c.post)];
    const bool vertex = c.type == 3;
    b.Feature("Chamfer", c.name,
              {{"ChamferType", double(c.type)},
               {"Distance", vertex ? c.vertex[0] : c.distance},
               {"Distance2", c.distance2},
               {"Angle", kPi / 4},
               {"VertexDistance", c.vertex[0]},
               {"VertexDistance2", c.vertex[1]},
               {"VertexDistance3", c.vertex[2]},
               {"EdgeCount", vertex ? 0.0 : 1.0}},
              {vertex ? Builder::VertexOf(Builder::Side(post, 3), Builder::Side(post, 2), Builder::Top(post))
                      : Builder::EdgeOf(Builder::Top(post), Builder::Side(post, 1))});
  };
  for (const ChamferSample& c : Chamfers())
    if (c.type != 18) addChamfer(c);
  for (const HoleSample& h : Holes()) {
    const double top = h.island ? kIsland.z0 + kIsland.dz : kBase.z0 + kBase.dz;
    b.Sketched("SketchHole", h.name, Builder::Point(h.x, h.y, top),
               {{"Diameter", h.diameter}, {"Depth", h.depth}, {"EndCondition", double(h.endCondition)}});
  }
  (void)island;
  for (const WizardHoleSample& w : WizardHoles()) {
    Builder::Values values = {{"HoleType", double(w.type)}, {"EndCondition", 0},
                              {"HoleDiameter", w.diameter}, {"HoleDepth", w.depth},
                              {"DrillAngle", 0.0},          {"HeadClearance", 0.0}};
    if (w.counterboreDiameter > 0) {
      values["CounterboreDiameter"] = w.counterboreDiameter;
      values["CounterboreDepth"] = w.counterboreDepth;
    }
    b.Sketched("HoleWzd", w.name, Builder::Point(w.x, w.y, kBase.z0 + kBase.dz), values);
  }
  for (const ExtrudeSample& e : Extrusions()) {
    const bool cut = e.type[0] == 'C';
    b.Sketched(e.type, e.name, Builder::Circle(e.x, e.y, e.radius, kBase.z0 + kBase.dz),
               {{"Depth", e.depth}, {"EndCondition", double(e.end)}, {"ReverseDirection", cut ? 1.0 : 0.0}});
  }
  for (const ChamferSample& c : Chamfers())
    if (c.type == 18) addChamfer(c);
  b.Model().properties = {{"PartNo", "FR-SIMP"}, {"Description", "Small features to simplify"}};
  return b.Model();
}

}  // namespace halvory::samples::findreplace::simplify
