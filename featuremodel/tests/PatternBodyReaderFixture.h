// Two revisions of a plate with sketch, table and mirror patterns, a mirror solid and a scale,
// and two revisions of a part made of a base body and an imported body, made by the stand-in
// host and opened under a tool application.
#pragma once

#include <string>

#include "featuremodel/tests/SolidReaderFixture.h"

namespace halvory::test {

// A plate 100 x 60 x 10 mm (revision 2 against revision 1):
//   Peg       a boss r 3 mm, 5 mm high, on the top at (10, 10)
//   Pin       a pocket r 2 mm, 4 mm deep, in the top at (90, 50)
//   Grid      SketchPattern of Peg at the points of "Spots" (10, 10), (30, 10), (50, 10), by the
//             seed's centroid -> of "Spots2" (10, 10), (30, 30), (50, 30), (70, 10), by the
//             sketch's first point
//   Table     TablePattern of Pin from (90, 50, 10) to (90, 30, 10), (70, 50, 10) -> and
//             (70, 30, 10)
//   Mirrored  MirrorPattern of Peg about the reference plane "MidPlane" (x 50) -> about the
//             plate's top face
//   Doubled   MirrorSolid of the body about the reference plane "RightPlane" (x 100)
//   Frame     a coordinate system at the origin -> at (10, 0, 0)
//   Grown     Scale about the origin, uniform, factor 2 -> 3
std::string WriteMarkedPart(const TempDir& dir, int revision);
// Two bodies apart, each made whole by its feature:
//   Base      BaseBody, a block 40 x 30 x 20 mm
//   Block     Imported, a block 20 x 20 x 20 mm at x 100 mm -> the same with a hole r 4 mm
//             through it
//   Stocky    Stock, and Flipped, MirrorStock, without bodies of their own
std::string WriteBodyPart(const TempDir& dir, int revision);

class PatternBodyReaderTest : public SolidReaderTest {
protected:
    void SetUp() override;
    static host::FeatureRecord* Record(host::HostDocument* doc, const char* feature);
    // The record of a feature's parameter (the host's own value).
    static host::ParameterValue* Parameter(host::HostDocument* doc, const char* feature, const char* name);
    // The volume of the plate of WriteMarkedPart before its mirror solid and scale: the plate,
    // `pegs` pegs on it and `pins` pockets in it.
    static double MarkedVolume(int pegs, int pins);
};

}  // namespace halvory::test
