// The revolve and sweep lists' tests: the generated sample of revolutions and sweeps open and
// current with the main window, and the volumes Open CASCADE gives the sample's revolved
// rectangles and swept circles for given values.
#pragma once

#include <string>

#include "featurefind/lists/tests/ListFixture.h"
#include "samples/FindReplaceSweeps.h"

namespace halvory::test {

namespace frs = samples::findreplace::sweeps;

// The part document's slots of the revolve and sweep lists.
inline constexpr int kBossRevolveSlot = 9, kCutRevolveSlot = 10, kBossSweepSlot = 11, kCutSweepSlot = 12;

// The sample revolution's rectangle turned by BRepPrimAPI_MakeRevol about its axis through
// `angle` (solid revolutions only); the shape must pass BRepCheck_Analyzer.
double OcctRevolvedVolume(const frs::RevolveSample& r, double angle);
// The sample sweep's circle, walled as the host's wall types say (0 outside, 1 inside, 2
// centred, 3 both sides: the first thickness outside), swept along its path by
// BRepOffsetAPI_MakePipe; the shape must pass BRepCheck_Analyzer.
double OcctSweptVolume(const frs::SweepSample& s, bool thin, long wallType, double thickness, double thickness2);
// The sample rows by name.
const frs::RevolveSample& RevolveNamed(const std::string& name);
const frs::SweepSample& SweepNamed(const std::string& name);

class SweepListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-sweeps.crvprt"; }
};

}  // namespace halvory::test
