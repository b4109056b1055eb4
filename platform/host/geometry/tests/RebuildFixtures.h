// Sketches and steps for the parametric modeller's tests: planes, rectangles, circles and
// point sketches, steps by type and parameters, references and measures of the results.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {

using platform::EntityReference;
using platform::FeatureFaceTag;
using platform::RebuildOutcome;
using platform::RebuildStep;
using platform::SketchData;
using platform::SketchSegmentData;

// Top plane (x, y, normal z) at height z.
inline SketchData Plane(double z = 0) {
  SketchData s;
  // The nine axis numbers form an identity, so sketch x and y run along model x and y. Places 9 to
  // 11 hold the origin: Plane(2) gives 0, 0, 2.
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  return s;
}

inline void AddLine(SketchData& s, long id, double x0, double y0, double x1, double y1, bool construction = false) {
  s.segments.push_back({id, platform::kSegmentLine, {x0, y0, x1, y1}, construction, ""});
}

// Rectangle [x0, x1] x [y0, y1], segments 1..4 counter-clockwise from the bottom edge.
inline SketchData Rectangle(double x0, double y0, double x1, double y1, double z = 0) {
  // Each side starts at the very values where the last one ended, so the loop closes exactly. It
  // runs counter-clockwise only while x0 < x1 and y0 < y1; swapping one pair turns it clockwise.
  SketchData s = Plane(z);
  AddLine(s, 1, x0, y0, x1, y0);
  AddLine(s, 2, x1, y0, x1, y1);
  AddLine(s, 3, x1, y1, x0, y1);
  AddLine(s, 4, x0, y1, x0, y0);
  return s;
}

// A full circle is an arc whose start and end are the same point: Circle(1, 2, 3) stores centre
// (1, 2) and then (4, 2) twice.
inline SketchData Circle(double cx, double cy, double r, double z = 0) {
  SketchData s = Plane(z);
  s.segments.push_back({1, platform::kSegmentArc, {cx, cy, cx + r, cy, cx + r, cy}, false, ""});
  return s;
}

inline SketchData Points(std::vector<std::pair<double, double>> pts, double z) {
  SketchData s = Plane(z);
  long id = 1;
  for (auto [x, y] : pts) s.points.push_back({id++, x, y});
  return s;
}

// Sketches are passed by address, so each one must outlive the step and its rebuild.
inline RebuildStep Step(long id, const std::string& type, std::vector<std::pair<std::string, double>> numbers,
                 std::vector<const SketchData*> sketches = {}, std::vector<EntityReference> refs = {}) {
  RebuildStep s;
  s.id = id;
  s.type = type;
  s.numbers = std::move(numbers);
  s.sketches = std::move(sketches);
  s.references = std::move(refs);
  return s;
}

// Works on its own copy of the step, so it can wrap a Step call and leaves the caller's step
// unchanged.
inline RebuildStep ItemRadii(RebuildStep s, const std::string& radii) {
  s.texts.emplace_back("ItemRadii", radii);
  return s;
}

inline EntityReference EdgeRef(std::uint64_t a, std::uint64_t b, long index = 0) { return {1, {a, b}, index}; }
inline EntityReference FaceRef(std::uint64_t a, long index = 0) { return {2, {a}, index}; }

struct Measure {
  double volume = 0, area = 0;
};

inline Measure Measured(IBody2* body) {
  double v[12] = {};
  EXPECT_EQ(body->IGetMassProperties(1.0, v), S_OK);
  return {v[3], v[4]};
}

// EXPECT records a failed rebuild but lets the test go on, so callers still have to check the
// outcome before relying on it.
inline RebuildOutcome Rebuild(const std::vector<RebuildStep>& steps) {
  RebuildOutcome out;
  EXPECT_EQ(platform::RebuildPart(steps, &out), S_OK);
  return out;
}

}  // namespace halvory::test
