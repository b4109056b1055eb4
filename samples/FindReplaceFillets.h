// The find/replace control's samples of fillets ("findreplace-fillets.crvprt") and of scales
// ("findreplace-scales.crvprt"). The fillet part is a base plate with posts standing on it, each
// rounded by one fillet or one item of a fillet, so that each fillet's volume comes off the part
// on its own; the scale part is a block scaled in turn. The tables give each feature's values
// (which the tests read to know what a search must find and what a replace must make); the
// model functions write the parts, not yet regenerated. Shared by the sample generator and the
// control's tests.
#pragma once

#include <string>
#include <vector>

#include "samples/FindReplacePart.h"

namespace halvory::samples::findreplace::fillets {

// The base plate: x from 0 to 200 mm, y from 0 to 60 mm, z from 0 to 10 mm.
inline constexpr double kPlateLength = 0.2, kPlateWidth = 0.06, kPlateThickness = 0.01;
// The posts: 10 mm along x (15 mm apart, the first at x = 5 mm), 10 mm high; 10 mm deep (y from
// 20 mm) but for the full round's, which is 6 mm deep.
inline constexpr double kPostWidth = 0.01, kPostHeight = 0.01, kPostDepth = 0.01, kRoundPostDepth = 0.006;
inline constexpr double kPostY = 0.02;

inline Box Post(int k, double depth = kPostDepth) {
  return {0.005 + 0.015 * k, kPostY, kPlateThickness, kPostWidth, depth, kPostHeight};
}

// ---- Simple fillets -----------------------------------------------------------------------------

// A fillet of type 0 rounds the edge between the top and the front (y = y0) of each of its
// posts, with one radius or, with `items`, a radius per post; a face fillet (type 2) rounds where
// its post's top meets its front; a full round (type 3) replaces its post's top by a half
// cylinder between its front and back.
struct FilletSample {
  const char* name;
  long type;
  double radius;
  std::vector<int> posts;
  std::vector<double> items;  // a radius per post (type 0 with multiple radii)
  long overflow;
  bool propagate, keepFeatures, roundCorners;
  bool suppressed;
};

inline const std::vector<FilletSample>& Fillets() {
  static const std::vector<FilletSample> samples = {
      {"Round2", 0, 0.002, {0}, {}, 0, true, false, false, false},
      {"Round3", 0, 0.003, {1}, {}, 1, true, true, false, false},
      {"Round2Off", 0, 0.002, {2}, {}, 0, true, false, false, true},
      {"Items", 0, 0.002, {3, 4, 5}, {0.002, 0.003, 0.005}, 0, true, false, true, false},
      {"FaceRound", 2, 0.004, {6}, {}, 0, false, false, false, false},
      {"FullRound", 3, 0.003, {7}, {}, 0, true, false, false, false},
  };
  return samples;
}

// ---- Variable fillets ---------------------------------------------------------------------------

// Each entry rounds the edge between the top and the front of its post, from the first radius at
// the edge's start vertex to the second at its end vertex.
struct VarFilletSample {
  const char* name;
  std::vector<int> posts;
  std::vector<std::pair<double, double>> entries;
  long overflow, transition;
  bool propagate;
  bool suppressed;
};

inline const std::vector<VarFilletSample>& VarFillets() {
  static const std::vector<VarFilletSample> samples = {
      {"VarPair", {8, 9}, {{0.002, 0.005}, {0.003, 0.003}}, 0, 0, true, false},
      {"VarEven", {10}, {{0.0015, 0.0015}}, 1, 1, false, false},
      {"VarOff", {11}, {{0.002, 0.004}}, 0, 0, true, true},
  };
  return samples;
}

inline constexpr int kPostCount = 12;

inline std::string PostName(int k) { return "Post" + std::to_string(k + 1); }

inline std::string RadiusList(const std::vector<double>& radii) {
  std::string text;
  for (double r : radii) text += (text.empty() ? "" : " ") + std::to_string(r);
  return text;
}

// The part, not yet regenerated: the plate, the posts, the fillets, then the variable fillets.
inline host::DocumentModel Model() {
  Builder b;
  b.BoxBoss("Plate", {0, 0, 0, kPlateLength, kPlateWidth, kPlateThickness});
  std::vector<long> posts;
  for (int k = 0; k < kPostCount; ++k) {
    bool round = false;
    for (const FilletSample& f : Fillets())
      if (f.type == 3 && f.posts.front() == k) round = true;
    posts.push_back(b.BoxBoss(PostName(k), Post(k, round ? kRoundPostDepth : kPostDepth)));
  }
  auto topFront = [&](int k) { return Builder::EdgeOf(Builder::Top(posts[size_t(k)]), Builder::Side(posts[size_t(k)], 1)); };
  for (const FilletSample& f : Fillets()) {
    std::vector<platform::EntityReference> refs;
    Builder::Values values = {{"Radius", f.radius},
                              {"FilletType", double(f.type)},
                              {"OverflowType", double(f.overflow)},
                              {"PropagateToTangentFaces", f.propagate ? 1.0 : 0.0},
                              {"KeepFeatures", f.keepFeatures ? 1.0 : 0.0},
                              {"RoundCorners", f.roundCorners ? 1.0 : 0.0}};
    Builder::Texts texts;
    const long post = posts[size_t(f.posts.front())];
    if (f.type == 2) {
      refs = {Builder::FaceOf(Builder::Top(post)), Builder::FaceOf(Builder::Side(post, 1))};
      values["FirstFaceSetCount"] = 1;
    } else if (f.type == 3) {
      refs = {Builder::FaceOf(Builder::Side(post, 1)), Builder::FaceOf(Builder::Top(post)),
              Builder::FaceOf(Builder::Side(post, 3))};
      values["FirstFaceSetCount"] = 1;
      values["CentreFaceSetCount"] = 1;
    } else {
      for (int k : f.posts) refs.push_back(topFront(k));
      values["EdgeCount"] = double(refs.size());
      if (!f.items.empty()) {
        values["MultipleRadius"] = 1;
        texts["ItemRadii"] = RadiusList(f.items);
      }
    }
    host::FeatureRecord& r = b.Feature("Fillet", f.name, values, refs, texts);
    if (f.suppressed) b.Suppress(r);
  }
  for (const VarFilletSample& v : VarFillets()) {
    std::vector<platform::EntityReference> refs;
    std::vector<double> ends;
    for (size_t k = 0; k < v.posts.size(); ++k) {
      refs.push_back(topFront(v.posts[k]));
      ends.push_back(v.entries[k].first);
      ends.push_back(v.entries[k].second);
    }
    host::FeatureRecord& r = b.Feature("VarFillet", v.name,
                                       {{"StartRadius", v.entries[0].first},
                                        {"EndRadius", v.entries[0].second},
                                        {"EdgeCount", double(refs.size())},
                                        {"OverflowType", double(v.overflow)},
                                        {"TransitionType", double(v.transition)},
                                        {"PropagateToTangentFaces", v.propagate ? 1.0 : 0.0}},
                                       refs, {{"ItemRadii", RadiusList(ends)}});
    if (v.suppressed) b.Suppress(r);
  }
  b.Model().properties = {{"PartNo", "FR-FIL"}, {"Description", "Fillets and variable fillets to find and replace"}};
  return b.Model();
}

}  // namespace halvory::samples::findreplace::fillets

namespace halvory::samples::findreplace::scales {

// The block: 20 x 10 x 5 mm from the origin; the coordinate system "Frame" at (10, 0, 0) mm.
inline constexpr Box kBlock = {0, 0, 0, 0.02, 0.01, 0.005};
inline constexpr double kFrameOrigin[3] = {0.01, 0, 0};

// Each scale scales the block as the ones before it left it: about its centroid (0), the origin
// (1) or the frame (2), by one factor or by three.
struct ScaleSample {
  const char* name;
  long about;
  bool uniform;
  double factor[3];
  bool suppressed;
};

inline const std::vector<ScaleSample>& Scales() {
  static const std::vector<ScaleSample> samples = {
      {"Twice", 0, true, {2, 2, 2}, false},
      {"TwiceAtOrigin", 1, true, {2, 2, 2}, true},
      {"TwiceAtFrame", 2, true, {2, 2, 2}, true},
      {"StretchAtCentroid", 0, false, {2, 3, 4}, true},
      {"Stretch", 1, false, {2, 3, 4}, false},
      {"StretchAtFrame", 2, false, {2, 3, 4}, true},
      {"EvenAtCentroid", 0, false, {2, 2, 2}, true},
      {"EvenAtOrigin", 1, false, {2, 2, 2}, true},
      {"Even", 2, false, {2, 2, 2}, false},
  };
  return samples;
}

// The part, not yet regenerated: the block, the frame and the scales.
inline host::DocumentModel Model() {
  Builder b;
  b.BoxBoss("Block", kBlock);
  b.Feature("CoordSys", "Frame", {}, {},
            {{"Origin", fillets::RadiusList({kFrameOrigin[0], kFrameOrigin[1], kFrameOrigin[2]})}});
  for (const ScaleSample& s : Scales()) {
    Builder::Texts texts;
    if (s.about == 2) texts["CoordinateSystem"] = "Frame";
    host::FeatureRecord& r = b.Feature("Scale", s.name,
                                       {{"ScaleType", double(s.about)},
                                        {"Uniform", s.uniform ? 1.0 : 0.0},
                                        {"Factor", s.factor[0]},
                                        {"FactorY", s.factor[1]},
                                        {"FactorZ", s.factor[2]}},
                                       {}, texts);
    if (s.suppressed) b.Suppress(r);
  }
  b.Model().properties = {{"PartNo", "FR-SCL"}, {"Description", "Scales to find and replace"}};
  return b.Model();
}

}  // namespace halvory::samples::findreplace::scales
