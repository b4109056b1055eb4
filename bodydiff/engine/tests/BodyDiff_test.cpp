#include <functional>
#include <set>
#include <stdexcept>

#include "MIL/tests/MilHostBodies.h"
#include "bodydiff/engine/BodyDiff.h"
#include "bodydiff/engine/tests/EngineBodies.h"
#include "bodydiff/results/BdfEdgePair.h"
#include "bodydiff/results/BdfFacepairChangeInfo.h"
#include "platform/host/geometry/BodyStore.h"

namespace {

using namespace halvory::test;

struct ArrayCase {
    const char* name;
    std::function<TopoDS_Shape()> first;
    std::function<TopoDS_Shape()> second;
    int identical, modified, only1, only2;
};

class BodyDiffArrayTest : public EngineTest, public ::testing::WithParamInterface<ArrayCase> {};

// Every face of each set ends in exactly one group (a modified face possibly more than once),
// each returned pointer carries one reference, and no mark is left.
TEST_P(BodyDiffArrayTest, EveryFaceInOneGroupWithOneReferenceEach)
{
    const ArrayCase& c = GetParam();
    const MILBody first = Make(c.first());
    const MILBody second = Make(c.second());
    const std::vector<IFace2*> faces1 = HostFaces(first), faces2 = HostFaces(second);
    // A face shares the reference count of its body: the count grows by the entries handed out.
    const ULONG refs1 = RefCount(first.GetHostPtr()), refs2 = RefCount(second.GetHostPtr());
    for (const bool bodies : {false, true}) {
        SCOPED_TRACE(bodies ? "bodies" : "faces");
        {
            FaceGroups g;
            ASSERT_TRUE(bodies ? CompareBodyArrays(first, second, g) : CompareFaceArrays(first, second, g));
            EXPECT_EQ(g.nIdentical, c.identical);
            EXPECT_EQ(g.nModified, c.modified);
            EXPECT_EQ(g.nOnly1, c.only1);
            EXPECT_EQ(g.nOnly2, c.only2);
            int entries1 = 0, entries2 = 0;
            for (size_t i = 0; i < faces1.size(); ++i) {
                const int n = g.Occurrences(faces1[i], true);
                EXPECT_GE(n, 1) << "first face " << i;
                entries1 += n;
            }
            for (size_t i = 0; i < faces2.size(); ++i) {
                const int n = g.Occurrences(faces2[i], false);
                EXPECT_GE(n, 1) << "second face " << i;
                entries2 += n;
            }
            EXPECT_EQ(entries1, g.nIdentical + g.nModified + g.nOnly1);
            EXPECT_EQ(entries2, g.nIdentical + g.nModified + g.nOnly2);
            EXPECT_EQ(RefCount(first.GetHostPtr()), refs1 + static_cast<ULONG>(entries1));
            EXPECT_EQ(RefCount(second.GetHostPtr()), refs2 + static_cast<ULONG>(entries2));
            // Faces only in a set and identical faces are in no other group.
            for (int i = 0; i < g.nOnly1; ++i) EXPECT_EQ(g.Occurrences(g.only1[i], true), 1);
            for (int i = 0; i < g.nOnly2; ++i) EXPECT_EQ(g.Occurrences(g.only2[i], false), 1);
            for (int i = 0; i < g.nIdentical; ++i) EXPECT_EQ(g.Occurrences(g.identical1[i], true), 1);
        }
        EXPECT_EQ(RefCount(first.GetHostPtr()), refs1);
        EXPECT_EQ(RefCount(second.GetHostPtr()), refs2);
        ExpectNoMarks(first);
        ExpectNoMarks(second);
        EXPECT_TRUE(DefinitionsReleased(first));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyDiffArrayTest,
    ::testing::Values(ArrayCase{"Copy", [] { return Block(30); }, [] { return Block(30); }, 6, 0, 0, 0},
                      ArrayCase{"MovedCopy", [] { return Block(30); }, [] { return Moved(Block(30), 1, 0, 0); }, 0, 4, 2, 2},
                      ArrayCase{"HoleOfAnotherRadius", [] { return PlateWithHoleOfRadius(3); },
                                [] { return PlateWithHoleOfRadius(2.5); }, 4, 2, 1, 1},
                      ArrayCase{"BSplineCylinder", [] { return Cylinder(false); }, [] { return Cylinder(true); }, 3, 0, 0, 0},
                      ArrayCase{"TopMovedUp", [] { return Block(30); }, [] { return Block(35); }, 1, 4, 1, 1},
                      ArrayCase{"BracketFillet", [] { return Bracket(false); }, [] { return Bracket(true); }, 7, 6, 0, 1}),
    [](const ::testing::TestParamInfo<ArrayCase>& info) { return std::string(info.param.name); });

}  // namespace
