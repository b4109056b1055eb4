/*
 * Compares small solid bodies through the engine's array interface and its record interface, and
 * checks the counts, the references and what stays behind on the bodies. Bodies come from the
 * fixture's Make, which also keeps them for the mark check at teardown. The group structs own what
 * a comparison hands out, so a test closes their scope before it reads the reference counts again.
 * Options, attribute prefix and progress callback are shared state that the fixture resets around
 * a test.
 */
#include <functional>
#include <set>
#include <stdexcept>

#include "MIL/tests/MilHostBodies.h"
#include "bodydiff/engine/BodyDiff.h"
#include "bodydiff/engine/tests/EngineBodies.h"
#include "bodydiff/results/BdfEdgePair.h"
#include "bodydiff/results/BdfFacepairChangeInfo.h"
#include "platform/host/IEdge.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"

namespace {

using namespace halvory::test;

// The shapes are held as functions, so OCCT builds them when a test runs and not while the suite
// is registered. An identical or modified entry is a pair and counts for both sides: identical +
// modified + only1 gives the entries of the first side.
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
            // The groups live in this inner block because their destructor gives the references
            // back; the checks after the block depend on that.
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
            // The sums count the body's own faces, so an entry that is none of them would leave
            // them short. For TopMovedUp the first side has 1 + 4 + 1 = 6 entries, and the first
            // body must stand at refs1 + 6.
            EXPECT_EQ(entries1, g.nIdentical + g.nModified + g.nOnly1);
            EXPECT_EQ(entries2, g.nIdentical + g.nModified + g.nOnly2);
            EXPECT_EQ(RefCount(first.GetHostPtr()), refs1 + static_cast<ULONG>(entries1));
            EXPECT_EQ(RefCount(second.GetHostPtr()), refs2 + static_cast<ULONG>(entries2));
            // Faces only in a set and identical faces are in no other group.
            for (int i = 0; i < g.nOnly1; ++i) EXPECT_EQ(g.Occurrences(g.only1[i], true), 1);
            for (int i = 0; i < g.nOnly2; ++i) EXPECT_EQ(g.Occurrences(g.only2[i], false), 1);
            for (int i = 0; i < g.nIdentical; ++i) EXPECT_EQ(g.Occurrences(g.identical1[i], true), 1);
        }
        // Back at the starting count once g is gone: one release per entry was enough, so none
        // carried a second reference.
        EXPECT_EQ(RefCount(first.GetHostPtr()), refs1);
        EXPECT_EQ(RefCount(second.GetHostPtr()), refs2);
        ExpectNoMarks(first);
        ExpectNoMarks(second);
        EXPECT_TRUE(DefinitionsReleased(first));
    }
}

// With the hole radius changed from 3 to 2.5 the four sides stay, top and bottom are modified and
// the cylinder faces have no partner: 4, 2, 1, 1. A move by 1 along x shifts four faces within
// their planes and puts the other two in new planes: 0, 4, 2, 2. The plain bracket has 7 + 6 + 0 =
// 13 faces, the filleted one 7 + 6 + 1 = 14. The case name becomes part of the test name, so it
// must be unique and free of spaces.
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

// ThrowingAt is a plain function without state of its own, so the code at which it throws reaches
// it through this variable.
int g_throwAt = -1;
int ThrowingAt(int code, int)
{
    if (code == g_throwAt) throw std::runtime_error("progress callback failed");
    return 1;
}

// A progress callback that throws: the operation fails, every mark goes and the definitions are
// released; the next comparison gives the fresh result.
TEST_F(EngineTest, AnExceptionLeavesNoMarksAndTheNextComparisonIsFresh)
{
    const MILBody first = Make(Block(30)), second = Make(Block(35));
    const int events[] = {BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_GEOMETRY_COMPARISON,
                          BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_INTERACTION_TYPE};
    for (const int event : events) {
        SCOPED_TRACE(event);
        g_throwAt = event;
        BodyDiffSetProgressCallback(ThrowingAt);
        {
            FaceGroups g;
            EXPECT_FALSE(CompareFaceArrays(first, second, g));
            EXPECT_TRUE(g.AllNull());
        }
        ExpectNoMarks(first);
        ExpectNoMarks(second);
        EXPECT_TRUE(DefinitionsReleased(first));
        BdfResult result;
        EXPECT_EQ(BdfCompareBodies(first.GetHostPtr(), second.GetHostPtr(), result, GetBodyDiffOptions()).code,
                  BDF_ERROR_exception);
        ExpectNoMarks(first);
        ExpectNoMarks(second);
        EXPECT_TRUE(DefinitionsReleased(first));
        FreeResult(result);

        // The callback has to go first, or the comparison below would throw again. The expected
        // counts are those of TopMovedUp, which uses the same two blocks.
        BodyDiffSetProgressCallback(nullptr);
        FaceGroups g;
        ASSERT_TRUE(CompareFaceArrays(first, second, g));
        EXPECT_EQ(g.nIdentical, 1);
        EXPECT_EQ(g.nModified, 4);
        EXPECT_EQ(g.nOnly1, 1);
        EXPECT_EQ(g.nOnly2, 1);
    }
}

TEST_F(EngineTest, HundredRunsReuseTheDefinitionsOfTheFirst)
{
    const MILBody first = Make(Block(30)), second = Make(Block(30));
    {
        FaceGroups g;
        ASSERT_TRUE(CompareFaceArrays(first, second, g));
    }
    // Opened after the first run, which may still define the attributes, so that the count covers
    // the hundred runs alone.
    halvory::platform::requestlog::Scope log;
    for (int run = 0; run < 100; ++run) {
        FaceGroups g;
        ASSERT_TRUE(CompareFaceArrays(first, second, g));
        ASSERT_EQ(g.nIdentical, 6);
    }
    int defined = 0;
    for (const std::string& name : halvory::platform::requestlog::Names())
        defined += name == "IEntity::IDefineStringAttribute" ? 1 : 0;
    EXPECT_EQ(defined, 0);
}

TEST_F(EngineTest, RefusedInputsLeaveZeroAndNull)
{
    const MILBody first = Make(Block(30));
    std::vector<IFace2*> faces = HostFaces(first);
    FaceGroups g;
    // A valid pointer with a count of 0 is refused, as is a null body below. The groups start with
    // counts of -1, so the zeros AllNull asks for must come from the refused call.
    EXPECT_FALSE(BodyDiffFaces(static_cast<int>(faces.size()), faces.data(), 0, faces.data(), &g.nIdentical, &g.identical1,
                               &g.identical2, &g.nModified, &g.modified1, &g.modified2, &g.nOnly1, &g.only1, &g.nOnly2,
                               &g.only2));
    EXPECT_TRUE(g.AllNull());
    FaceGroups h;
    EXPECT_FALSE(BodyDiffBodies(first.GetHostPtr(), nullptr, &h.nIdentical, &h.identical1, &h.identical2, &h.nModified,
                                &h.modified1, &h.modified2, &h.nOnly1, &h.only1, &h.nOnly2, &h.only2));
    EXPECT_TRUE(h.AllNull());
    // Nothing to compare is success, and the record stays untouched.
    BdfResult result;
    // Unlike the array interface, the record interface accepts a count of 0. It does not list the
    // six faces passed for the second side as unmatched either.
    EXPECT_EQ(BdfCompareFaces(0, nullptr, static_cast<int>(faces.size()), faces.data(), result, BodyDiffOptions()).code, 0);
    EXPECT_EQ(result.onlyInSecond.GetCount(), 0);
    EXPECT_EQ(BdfCompareBodies(nullptr, first.GetHostPtr(), result, BodyDiffOptions()).code, BDF_ERROR_general_error);
}

TEST_F(EngineTest, RecordComparisonLeavesTheCallersOptionsInForce)
{
    const MILBody first = Make(Block(30)), second = Make(Block(30));
    // Set in the options in force before the call; the last check expects it to be true still,
    // next to the tolerance and ratio passed in.
    GetBodyDiffOptions().mergeSplitFaces = true;
    BodyDiffOptions options(1e-6, 1e-9, true, false, false, false, true, 0.5);
    BdfResult result;
    ASSERT_EQ(BdfCompareBodies(first.GetHostPtr(), second.GetHostPtr(), result, options).code, 0);
    EXPECT_EQ(result.identicalPairs.GetCount(), 6);
    const BodyDiffOptions& now = GetBodyDiffOptions();
    EXPECT_EQ(now.linearTolerance, 1e-6);
    EXPECT_EQ(now.minCommonAreaRatio, 0.5);
    EXPECT_FALSE(now.toleranceFaceDiff);
    EXPECT_TRUE(now.mergeSplitFaces);
    FreeResult(result);
}

// The older form sets its prefix when none is set and releases its definition like the others.
TEST_F(EngineTest, BodyAgainstFacesSetsThePrefixAndReleasesItsDefinition)
{
    const MILBody first = Make(Block(30)), second = Make(Block(35));
    std::vector<IFace2*> faces = HostFaces(second);
    // The function takes the address of the array pointer, and faces.data() is a temporary without
    // one, hence the variable.
    IFace2** array = faces.data();
    FaceGroups g;
    ASSERT_TRUE(BodyDiffBodyFaces(first.GetHostPtr(), static_cast<int>(faces.size()), &array, &g.nIdentical,
                                  &g.identical1, &g.identical2, &g.nModified, &g.modified1, &g.modified2, &g.nOnly1,
                                  &g.only1, &g.nOnly2, &g.only2));
    // SetUp freed the prefix, so one found here was set during this test.
    ASSERT_NE(MILGetAttribPrefix(), nullptr);
    EXPECT_STREQ(MILGetAttribPrefix(), "BodyDiff");
    EXPECT_EQ(g.nIdentical, 1);
    EXPECT_EQ(g.nModified, 4);
    // The sum is checked, not the split: the two tops at different heights have no partner.
    EXPECT_EQ(g.nOnly1 + g.nOnly2, 2);
    EXPECT_TRUE(DefinitionsReleased(first));
}

TEST_F(EngineTest, EdgeGroupsOfACopyAreAllIdentical)
{
    const MILBody first = Make(Block(30)), second = Make(Block(30));
    for (const bool edges : {false, true}) {
        // With edge comparison off, the edge counts must still be written as 0, since EdgeGroups
        // starts at -1, and identical1 must stay null. With it on, the block's 12 edges pair up.
        GetBodyDiffOptions().compareEdges = edges;
        FaceGroups g;
        EdgeGroups e;
        ASSERT_TRUE(BodyDiffBodiesEx(first.GetHostPtr(), second.GetHostPtr(), &g.nIdentical, &g.identical1,
                                     &g.identical2, &g.nModified, &g.modified1, &g.modified2, &g.nOnly1, &g.only1,
                                     &g.nOnly2, &g.only2, &e.nIdentical, &e.identical1, &e.identical2, &e.nModified,
                                     &e.modified1, &e.modified2, &e.nOnly1, &e.only1, &e.nOnly2, &e.only2));
        EXPECT_EQ(g.nIdentical, 6);
        EXPECT_EQ(e.nIdentical, edges ? 12 : 0);
        EXPECT_EQ(e.nModified, 0);
        EXPECT_EQ(e.nOnly1, 0);
        EXPECT_EQ(e.nOnly2, 0);
        EXPECT_EQ(e.identical1 != nullptr, edges);
    }
}

TEST_F(EngineTest, RecordEdgePairsOfAMovedTop)
{
    const MILBody first = Make(Block(30)), second = Make(Block(35));
    BodyDiffOptions options;
    options.compareEdges = true;
    BdfResult result;
    ASSERT_EQ(BdfCompareBodies(first.GetHostPtr(), second.GetHostPtr(), result, options).code, 0);
    // The bottom's four edges stay; the top's edges have no counterpart.
    EXPECT_EQ(result.identicalEdgePairs.GetCount(), 4);
    // Either group will do for the remaining edges of the first block; the test asks just that one
    // of them is not empty.
    EXPECT_GT(result.edgesOnlyInFirst.GetCount() + result.modifiedEdgePairs.GetCount(), 0);
    for (int i = 0; i < result.edgesOnlyInFirst.GetCount(); ++i) {
        int kind = 0;
        EXPECT_EQ(result.edgesOnlyInFirst.GetAt(i)->GetKind(kind).code, 0);
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(result.edgesOnlyInFirst.GetAt(i)->side, 2);
    }
    ExpectNoMarks(first);
    ExpectNoMarks(second);
    FreeResult(result);
}

}  // namespace
