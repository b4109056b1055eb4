// Two revisions of a plate with circular and linear patterns, made by the stand-in host and
// opened under a tool application, with pattern features made as the compare control's
// collectors make them.
#pragma once

#include <memory>
#include <string>

#include "featuremodel/tests/SolidReaderFixture.h"

namespace halvory::test {

// A plate 200 x 100 x 10 mm with a hub (r 10 mm) at (50, 50) (revision 2 against revision 1):
//   Holes     CirPattern of the pocket "Hole" (r 4 mm, 5 mm deep) at radius 30 mm about the hub:
//             6 at 60 degrees about the reference axis "Axis1" -> 8 at 45 degrees about the
//             hub's top edge, instances 1 and 4 (0-based) skipped
//   Knobs     CirPattern of the boss "Knob" and its first face: 2 at 180 degrees about "Axis1"
//   Studs     LPattern of the boss "Stud": 3 x 2 at 10 mm along the plate's front top edge ->
//             4 x 2 at 12 mm along the line of the sketch "Guide", instance 4 (0-based)
//             skipped; direction 2 along the reference axis "AxisY", 20 mm
//   Copies    CirPattern of the body: 2 at 180 degrees about "AxisFar" (x 100, y 300 mm), a
//             second body apart from the first
std::string WritePatternPart(const TempDir& dir, int revision);

class PatternReaderTest : public SolidReaderTest {
protected:
    void SetUp() override;
    // The record of a feature's parameter (the host's own value).
    static host::ParameterValue* Parameter(host::HostDocument* doc, const char* feature, const char* name);
    static double HoleVolume();
    static double StudVolume();
};

}  // namespace halvory::test
