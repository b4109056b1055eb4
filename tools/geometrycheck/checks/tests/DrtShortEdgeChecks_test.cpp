/*
 * Runs the short edge and small face checks on host bodies made from OCCT shapes and compares
 * their records with counts made by hand and with the same rules applied to OCCT's own measures. A
 * second group of tests installs a progress callback that logs every notification and can stop or
 * throw at a chosen one, which shows the order of announcements and what survives an early end.
 * Injected host failures and request counts show how measures are cached. Most tests name the body
 * first and then pass an empty MILBody, which stands for the named one. The log, the stop and
 * throw positions and the error texts are globals, so they are reset before they are used again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtShortEdgeChecks.h"
#include "tools/geometrycheck/checks/tests/CheckBodies.h"
#include "tools/geometrycheck/checks/tests/CheckTest.h"

namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Sets tolerances finer than the defaults. The area tolerance is the square of the length
// tolerance, 1e-8 * 1e-8 = 1e-16, and both numbers are repeated where the tests apply the rule
// themselves, so they must be changed together.
DrtParameters Parameters(double threshold, int absolute = 1)
{
    DrtParameters p;
    p.SetThreshold(threshold);
    p.SetAbsolute(absolute);
    p.SetLengthTolerance(1e-8);
    p.SetAreaTolerance(1e-16);
    return p;
}

// Compares to nine digits relative to the expected value. The floor of 1e-300 keeps the allowance
// above zero when 0 is expected, so an exact 0 passes and practically nothing else does.
void ExpectRelative(double actual, double expected, const std::string& what)
{
    EXPECT_LE(std::fabs(actual - expected), 1e-9 * std::max(std::fabs(expected), 1e-300)) << what;
}

// One row of the table: a shape, the threshold with its mode, and the counts expected from both
// checks.
struct SizeCase {
    const char* name;
    std::function<TopoDS_Shape()> make;
    double threshold;
    int absolute;
    int shortEdges;  // counted by hand
    int smallFaces;
    // ShapeAnalysis_CheckSmallFace finds spots at the threshold exactly on the small faces.
    bool spotsAreSmall;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DrtSizeCheckTable : public CheckTest, public ::testing::WithParamInterface<SizeCase> {};

// The checks' records against the rule applied to OCCT's own lengths, perimeters and areas.
TEST_P(DrtSizeCheckTable, RecordsMatchOcctMeasures)
{
    const SizeCase& c = GetParam();
    const TopoDS_Shape shape = c.make();
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body) << c.name;
    const OcctMeasures occt(shape);
    const DrtParameters p = Parameters(c.threshold, c.absolute);
    // Taken before the body is named, because naming holds a reference of its own that the sum
    // further down counts.
    const ULONG base = RefCount(body.Get());

    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtShortEdge> edges;
    DrtResultList<DrtSmallFace> faces;
    ASSERT_EQ(DrtFindShortEdges(MILBody(body.Get()), p, edges).code, 0);
    ASSERT_EQ(DrtFindSmallFaces(MILBody(body.Get()), p, faces).code, 0);
    EXPECT_EQ(edges.GetCount(), c.shortEdges) << c.name;
    EXPECT_EQ(faces.GetCount(), c.smallFaces) << c.name;

    // What the rule gives on OCCT's numbers.
    std::set<int> shortSet, smallSet;
    std::map<int, double> reference;
    for (int e = 1; e <= occt.EdgeCount(); ++e) {
        const auto& adjacent = occt.FacesOfEdge(e);
        // An edge without a face has no perimeter to refer to, so the rule does not judge it.
        if (adjacent.empty()) continue;
        double r = 0;
        // The reference is the smallest perimeter among the edge's faces; r == 0 marks that none
        // has been taken yet. In the factor row of the table, a 0.5 edge borders a pad side of 0.5
        // x 2 with perimeter 5, so its limit is 0.2 * 5 = 1 and it is short.
        for (int f : adjacent) r = (r == 0 || occt.Perimeter(f) < r) ? occt.Perimeter(f) : r;
        reference[e] = r;
        // The comparison is strict and takes the tolerance off the limit: with a threshold of 1,
        // an edge of 1 - 1e-8 is not short, while one of 0.9 is.
        if (occt.Length(e) < p.ThresholdFor(r) - 1e-8) shortSet.insert(e);
    }
    // The area bound is the square of the absolute threshold: 1e-3 gives 1e-6. In factor mode a
    // reference of 0 makes it 0, so no face with a real area can be small.
    const double bound = p.ThresholdFor(0) * p.ThresholdFor(0);
    for (int f = 1; f <= occt.FaceCount(); ++f) {
        // One edge that is not short is enough to rule the face out, whatever its area. A 0.5 x 3
        // sheet has area 1.5 and two short edges, but its sides of 3 already exclude it.
        bool allShort = true;
        for (int e : occt.EdgesOfFace(f)) allShort = allShort && shortSet.count(e);
        if (allShort && occt.Area(f) < bound - 1e-16) smallSet.insert(f);
    }

    std::set<int> foundEdges, foundFaces;
    for (int i = 0; i < edges.GetCount(); ++i) {
        IEdge* edge = nullptr;
        IFace2* face = nullptr;
        double length = 0, r = 0;
        edges.GetAt(i)->GetEdge(edge);
        edges.GetAt(i)->GetFace(face);
        edges.GetAt(i)->GetLength(length);
        edges.GetAt(i)->GetReferencePerimeter(r);
        const int e = occt.EdgeOf(edge);
        // OCCT's edges are numbered from 1 here, so 0 means that the record's edge matched none of
        // them and must not be used as an index.
        ASSERT_NE(e, 0) << c.name;
        foundEdges.insert(e);
        ExpectRelative(length, occt.Length(e), std::string(c.name) + " length");
        ExpectRelative(r, reference[e], std::string(c.name) + " reference perimeter");
        // The record names the first adjacent face the edge reports, even when the reference
        // perimeter came from the second one.
        MILFace first, second;
        MILEdge(edge).AdjFaces(first, second);
        EXPECT_EQ(face, first.GetHostPtr()) << c.name;
    }
    for (int i = 0; i < faces.GetCount(); ++i) {
        IFace2* face = nullptr;
        double area = 0;
        faces.GetAt(i)->GetFace(face);
        faces.GetAt(i)->GetArea(area);
        const int f = occt.FaceOf(face);
        ASSERT_NE(f, 0) << c.name;
        foundFaces.insert(f);
        ExpectRelative(area, occt.Area(f), std::string(c.name) + " area");
    }
    EXPECT_EQ(foundEdges, shortSet) << c.name;
    EXPECT_EQ(foundFaces, smallSet) << c.name;

    // Rows where OCCT's notion of a spot differs from the rule skip this comparison.
    if (c.spotsAreSmall) {
        std::set<int> spots;
        for (int f = 1; f <= occt.FaceCount(); ++f)
            if (occt.IsSpotFace(f, c.threshold)) spots.insert(f);
        EXPECT_EQ(spots, foundFaces) << c.name;
    }

    // One reference per entity a record names, all given back by clearing.
    EXPECT_EQ(RefCount(body.Get()), base + 1 + 2 * edges.GetCount() + faces.GetCount()) << c.name;  // and the naming's one
    DrtClearResults(edges);
    DrtClearResults(faces);
    // The naming's reference goes last; only after this can the count be back at base.
    DrtUnnameBody(MILBody());
    EXPECT_EQ(RefCount(body.Get()), base) << c.name;
}

// The counts follow from the shapes. The 0.5 x 0.5 pad has four edges of 0.5 round its top and
// four round its foot, which makes 8, and only its top, of area 0.25, has nothing but short edges.
INSTANTIATE_TEST_SUITE_P(
    OcctBodies, DrtSizeCheckTable,
    ::testing::Values(
        SizeCase{"shifted boxes", [] { return ShiftedBoxes(5e-5); }, 1e-3, 1, 4, 0, true},
        SizeCase{"corner block", [] { return BoxWithCornerBlock(5e-5); }, 1e-3, 1, 12, 5, true},
        // OCCT also takes the 0.5 x 1 sides for spots, whose edges of 1 are not below 1 - 1e-8.
        SizeCase{"pad 0.5 x 0.5", [] { return BoxWithPad(0.5, 0.5, 1); }, 1, 1, 8, 1, false},
        SizeCase{"pad 0.5 x 3", [] { return BoxWithPad(0.5, 3, 2); }, 1, 1, 4, 0, true},
        SizeCase{"sheet 0.5 x 3", [] { return RectangleSheet(0.5, 3); }, 1, 1, 2, 0, true},
        SizeCase{"sheet 0.5 x 0.5", [] { return RectangleSheet(0.5, 0.5); }, 1, 1, 4, 1, true},
        SizeCase{"edge of threshold less tolerance", [] { return OcctBox(1 - 1e-8, 5, 5); }, 1, 1, 0, 0, true},
        SizeCase{"edge of 0.9", [] { return OcctBox(0.9, 5, 5); }, 1, 1, 4, 0, true},
        SizeCase{"factor of the perimeter", [] { return BoxWithPad(0.5, 3, 2); }, 0.2, 0, 4, 0, false}));

}  // namespace

namespace {

// One sphere with its threshold and mode, and whether its single face should be reported.
struct SphereCase {
    double radius;
    double threshold;
    int absolute;
    bool small;
};

void PrintTo(const SphereCase& c, std::ostream* os)
{
    *os << "radius " << c.radius << " threshold " << c.threshold << (c.absolute ? "" : " (factor)");
}

class DrtSphereTable : public CheckTest, public ::testing::WithParamInterface<SphereCase> {};

// A closed sphere has no edges: it is small on its area alone, and only with an absolute bound.
TEST_P(DrtSphereTable, SmallOnAreaAlone)
{
    const SphereCase& c = GetParam();
    const TopoDS_Shape shape = OcctSphere(c.radius);
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtShortEdge> edges;
    DrtResultList<DrtSmallFace> faces;
    EXPECT_EQ(DrtFindShortEdges(MILBody(), Parameters(c.threshold, c.absolute), edges).code, 0);
    EXPECT_EQ(DrtFindSmallFaces(MILBody(), Parameters(c.threshold, c.absolute), faces).code, 0);
    EXPECT_EQ(edges.GetCount(), 0);
    // Has to stop the test on a mismatch, since the record at index 0 is read next.
    ASSERT_EQ(faces.GetCount(), c.small ? 1 : 0);
    if (c.small) {
        double area = 0;
        faces.GetAt(0)->GetArea(area);
        ExpectRelative(area, occt.Area(1), "sphere area");
    }
    DrtClearResults(faces);
}

INSTANTIATE_TEST_SUITE_P(Spheres, DrtSphereTable,
                         ::testing::Values(SphereCase{2e-5, 1e-3, 1, true},   // 5.0e-9 below 1e-6
                                           SphereCase{3, 11, 1, true},        // 113.1 below 121
                                           SphereCase{3, 10, 1, false},       // 113.1 above 100
                                           SphereCase{2e-5, 0.2, 0, false})); // factor mode: bound 0

// Records the phases and pointers a check notifies.
struct Notification {
    int phase;
    void* pointer;
};
// Filled by Record in the order of the calls. Its size is also the number of the next
// notification, so clearing it restarts the count that g_stopAt and g_throwAt refer to.
std::vector<Notification> g_notifications;
int g_stopAt = -1;   // the notification (counted from 0) answered 0
int g_throwAt = -1;  // the notification that throws

// Logs the notification before it throws or answers, so the one that ends a check is in the log
// too. With both positions at -1 it answers 1 throughout and the check runs to its end.
unsigned char Record(int phase, void* pointer)
{
    const int n = static_cast<int>(g_notifications.size());
    g_notifications.push_back({phase, pointer});
    if (n == g_throwAt) throw std::runtime_error("callback failure");
    return n == g_stopAt ? 0 : 1;
}

// Gives each test a fresh box with a 0.5 x 0.5 pad of height 1, empty result lists and the logging
// callback. The body is not named here, because one test needs it unnamed.
class DrtCheckRunTest : public CheckTest {
protected:
    void SetUp() override
    {
        CheckTest::SetUp();
        g_notifications.clear();
        // The positions are globals and would otherwise carry over from the test before.
        g_stopAt = g_throwAt = -1;
        body = BodyOfShape(BoxWithPad(0.5, 0.5, 1));
        ASSERT_TRUE(body);
        DrtSetProgressCallback(Record, nullptr);
    }
    // The lists are cleared here so that the records are also deleted when a test ends early at a
    // failed assertion.
    void TearDown() override
    {
        DrtClearResults(edges);
        DrtClearResults(faces);
        CheckTest::TearDown();
    }
    // Counts the logged notifications of one phase. It takes the phase's local number and turns it
    // into the full code that the callback receives.
    int Count(int local) const
    {
        int n = 0;
        for (const auto& note : g_notifications) n += note.phase == DrtPhaseCode(local);
        return n;
    }

    ComPtr<IBody2> body;
    DrtResultList<DrtShortEdge> edges;
    DrtResultList<DrtSmallFace> faces;
};

// Checks the pairing of notifications: the PRE carries the host entity, the POST that follows
// carries the new record or null. For edge i they sit at positions 2 * i and 2 * i + 1.
TEST_F(DrtCheckRunTest, EveryEntityIsAnnouncedAndEveryResultReported)
{
    DrtNameBody(MILBody(body.Get()));
    ASSERT_EQ(DrtFindShortEdges(MILBody(), Parameters(1), edges).code, 0);
    const auto hostEdges = EdgesOf(body.Get());
    // Stops the test if the log has another length, since the loop below indexes it in pairs.
    ASSERT_EQ(g_notifications.size(), 2 * hostEdges.size());
    int records = 0;
    for (size_t i = 0; i < hostEdges.size(); ++i) {
        const Notification& pre = g_notifications[2 * i];
        const Notification& post = g_notifications[2 * i + 1];
        EXPECT_EQ(pre.phase, DrtPhaseCode(DRT_PRE_SHORT_EDGE_ANALYSIS));
        EXPECT_EQ(pre.pointer, hostEdges[i].Get());  // host order
        EXPECT_EQ(post.phase, DrtPhaseCode(DRT_POST_SHORT_EDGE_ANALYSIS));
        // A null pointer means the edge was not short. The others must hand out the list's records
        // in order, so records walks along the list as they come.
        if (post.pointer) {
            ASSERT_LT(records, edges.GetCount());
            EXPECT_EQ(post.pointer, edges.GetAt(records));
            IEdge* edge = nullptr;
            edges.GetAt(records++)->GetEdge(edge);
            EXPECT_EQ(edge, pre.pointer);
        }
    }
    EXPECT_EQ(records, 8);

    g_notifications.clear();
    ASSERT_EQ(DrtFindSmallFaces(MILBody(), Parameters(1), faces).code, 0);
    const auto hostFaces = FacesOf(body.Get());
    ASSERT_EQ(g_notifications.size(), 2 * hostFaces.size());
    for (size_t i = 0; i < hostFaces.size(); ++i) {
        EXPECT_EQ(g_notifications[2 * i].phase, DrtPhaseCode(DRT_PRE_SMALL_FACE_ANALYSIS));
        EXPECT_EQ(g_notifications[2 * i].pointer, hostFaces[i].Get());
        EXPECT_EQ(g_notifications[2 * i + 1].phase, DrtPhaseCode(DRT_POST_SMALL_FACE_ANALYSIS));
    }
    ASSERT_EQ(faces.GetCount(), 1);
    int reported = 0;
    // Counts the POSTs that carry the one record, so a record reported twice or under another
    // phase would fail.
    for (const auto& note : g_notifications)
        if (note.pointer == faces.GetAt(0)) reported += note.phase == DrtPhaseCode(DRT_POST_SMALL_FACE_ANALYSIS);
    EXPECT_EQ(reported, 1);
}

// An edge whose faces cannot be fetched is announced and then dropped, without a record and
// without ending the check.
TEST_F(DrtCheckRunTest, AnEdgeWithoutFacesIsPassedOverWithoutPost)
{
    DrtNameBody(MILBody(body.Get()));
    requestlog::Scope log;
    // The single failure hits the first edge's request for its faces.
    requestlog::InjectFailure("IEdge::IGetTwoAdjacentFaces2", E_FAIL, 1);
    // A threshold of 100 makes all of this body's edges short, so the edge passed over is the only
    // one missing from the list.
    ASSERT_EQ(DrtFindShortEdges(MILBody(), Parameters(100), edges).code, 0);
    const int n = static_cast<int>(EdgesOf(body.Get()).size());
    EXPECT_EQ(Count(DRT_PRE_SHORT_EDGE_ANALYSIS), n);
    EXPECT_EQ(Count(DRT_POST_SHORT_EDGE_ANALYSIS), n - 1);
    EXPECT_EQ(g_notifications[1].phase, DrtPhaseCode(DRT_PRE_SHORT_EDGE_ANALYSIS));  // no POST for the first
    EXPECT_EQ(edges.GetCount(), n - 1);
}

// The lists start with one record each, to show that a stopped check neither clears nor replaces
// what its caller already had.
TEST_F(DrtCheckRunTest, AStopAtTheFirstAnnouncementLeavesTheListAsItWas)
{
    DrtNameBody(MILBody(body.Get()));
    auto* earlier = new DrtShortEdge;
    DrtAppendResult(edges, earlier);
    auto* earlierFace = new DrtSmallFace;
    DrtAppendResult(faces, earlierFace);
    requestlog::Scope log;
    g_stopAt = 0;
    EXPECT_EQ(DrtFindShortEdges(MILBody(), Parameters(100), edges).code, DrtErrorCode(Drt_ERROR_user_abort));
    ASSERT_EQ(edges.GetCount(), 1);
    EXPECT_EQ(edges.GetAt(0), earlier);
    // Restarts the numbering, so that position 0 is now the first face's announcement.
    g_notifications.clear();
    EXPECT_EQ(DrtFindSmallFaces(MILBody(), Parameters(100), faces).code, DrtErrorCode(Drt_ERROR_user_abort));
    ASSERT_EQ(faces.GetCount(), 1);
    EXPECT_EQ(faces.GetAt(0), earlierFace);
    // The first announcement comes before any measuring, so a stop there costs no request for a
    // length or an area.
    EXPECT_EQ(requestlog::Count("ICurve::GetLength"), 0);
    EXPECT_EQ(requestlog::Count("IFace2::GetArea"), 0);

    // A stop after the third record keeps the three records.
    g_notifications.clear();
    // With a PRE and a POST for each edge, position 5 is the POST of the third edge. Its record is
    // in the list by then, which gives the earlier one plus three.
    g_stopAt = 5;
    EXPECT_EQ(DrtFindShortEdges(MILBody(), Parameters(100), edges).code, DrtErrorCode(Drt_ERROR_user_abort));
    EXPECT_EQ(edges.GetCount(), 1 + 3);
}

// Shows the order of the two ways to follow progress: the object is asked first, and when it
// answers 0 the callback is not called.
TEST_F(DrtCheckRunTest, ProgressObjectAndSwitch)
{
    // Keeps what it was told and answers 0, so the check ends at its first notification.
    struct Stopper : DrtProgressObject {
        unsigned char Notify(const FRCallBackRecord& record) override
        {
            phase = record.phase;
            entity = record.info->GetEntity();
            return 0;
        }
        int phase = 0;
        void* entity = nullptr;
    } stopper;

    DrtNameBody(MILBody(body.Get()));
    DrtSetProgressObject(&stopper);
    EXPECT_EQ(DrtFindSmallFaces(MILBody(), Parameters(1), faces).code, DrtErrorCode(Drt_ERROR_user_abort));
    EXPECT_EQ(stopper.phase, DrtPhaseCode(DRT_PRE_SMALL_FACE_ANALYSIS));
    EXPECT_EQ(stopper.entity, FacesOf(body.Get())[0].Get());
    EXPECT_TRUE(g_notifications.empty());  // the object's 0 is final

    // With no object and the switch off, nothing is asked and nothing can stop a check.
    DrtSetProgressObject(nullptr);
    DrtDisableProgressCallback();
    // Would stop the check at its first notification if the callback were still asked.
    g_stopAt = 0;
    EXPECT_EQ(DrtFindSmallFaces(MILBody(), Parameters(1), faces).code, 0);
    EXPECT_EQ(faces.GetCount(), 1);
    EXPECT_TRUE(g_notifications.empty());
    // With nobody to ask, the answer is 1, which means go on.
    EXPECT_EQ(DrtNotifyProgress(DrtPhaseCode(DRT_START), nullptr), 1);
    // The switch is not part of the fixture's data, so it is turned back on for the tests that
    // follow.
    DrtEnableProgressCallback();
}

// An exception from the callback must not leave the check: it comes back as an error code, and the
// records made up to then stay in the list.
TEST_F(DrtCheckRunTest, AnExceptionBecomesAnErrorAndKeepsTheRecords)
{
    DrtNameBody(MILBody(body.Get()));
    g_throwAt = 5;  // the POST of the third edge
    EXPECT_EQ(DrtFindShortEdges(MILBody(), Parameters(100), edges).code, DrtErrorCode(Drt_ERROR_exception));
    EXPECT_EQ(edges.GetCount(), 3);
    g_notifications.clear();
    // Throws at the first face's announcement, before a record could be made.
    g_throwAt = 0;
    EXPECT_EQ(DrtFindSmallFaces(MILBody(), Parameters(100), faces).code, DrtErrorCode(Drt_ERROR_exception));
    EXPECT_EQ(faces.GetCount(), 0);
}

std::vector<std::string> g_errors;

// Keeps the texts of level 0 and ignores the rest; data is read as a C string only at that level.
int CollectError(int level, const void* data)
{
    if (level == 0) g_errors.emplace_back(static_cast<const char*>(data));
    return 1;
}

// A measure the host cannot give is cached as failed: asked once, never taken for a length of
// 0, so the edge or face gets no record, and the failure reaches the error callback.
TEST_F(DrtCheckRunTest, FailedMeasuresMakeNoRecords)
{
    g_errors.clear();
    MILSetErrorCallback(CollectError, nullptr);
    DrtNameBody(MILBody(body.Get()));
    requestlog::Scope log;
    requestlog::InjectFailure("ICurve::GetLength", E_FAIL, 1);  // the first edge's length
    const auto hostEdges = EdgesOf(body.Get());
    const int n = static_cast<int>(hostEdges.size());

    ASSERT_EQ(DrtFindShortEdges(MILBody(), Parameters(100), edges).code, 0);
    EXPECT_EQ(edges.GetCount(), n - 1);
    // Unlike an edge without faces, an edge whose length fails still gets its POST, with a null
    // pointer in place of a record.
    EXPECT_EQ(g_notifications[1].phase, DrtPhaseCode(DRT_POST_SHORT_EDGE_ANALYSIS));
    EXPECT_EQ(g_notifications[1].pointer, nullptr);
    for (int i = 0; i < edges.GetCount(); ++i) {
        IEdge* edge = nullptr;
        edges.GetAt(i)->GetEdge(edge);
        EXPECT_NE(edge, hostEdges[0].Get());
    }
    // One failed request gives one message, although the edge's length is also needed for the
    // perimeters of its faces.
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("ICurve::GetLength"), std::string::npos);

    // Starts at 5 to prove that a failure writes 0. The return value is what tells such a 0 from a
    // real length.
    double length = 5;
    EXPECT_EQ(DrtEdgeLength(MILEdge(hostEdges[0].Get()), length), DrtMeasureFailed);
    EXPECT_EQ(length, 0.0);
    MILFace first, second;
    MILEdge(hostEdges[0].Get()).AdjFaces(first, second);
    double perimeter = 5;
    // A perimeter is the sum of its edges' lengths, so one failed edge makes the whole perimeter
    // fail. The face's other edges still got their records above, since the threshold is absolute.
    EXPECT_EQ(DrtFacePerimeter(first, perimeter), DrtMeasureFailed);
    EXPECT_EQ(requestlog::Count("ICurve::GetLength"), n);  // the failed one is not asked again

    // Small faces: the top face's area fails, so it is not reported.
    g_errors.clear();
    // The count of -1 keeps the requests failing. With a threshold of 100 the area bound is 10000,
    // so a single area that came through could produce a record.
    requestlog::InjectFailure("IFace2::GetArea", E_FAIL, -1);
    ASSERT_EQ(DrtFindSmallFaces(MILBody(), Parameters(100), faces).code, 0);
    EXPECT_EQ(faces.GetCount(), 0);
    // Each face still gets its POST, although none is reported.
    EXPECT_EQ(Count(DRT_POST_SMALL_FACE_ANALYSIS), static_cast<int>(FacesOf(body.Get()).size()));
    EXPECT_FALSE(g_errors.empty());
}

// Each edge is measured once per naming although both checks read it from both faces, and a
// face's area is asked only when all its edges are short.
TEST_F(DrtCheckRunTest, EveryEntityIsMeasuredOnce)
{
    DrtNameBody(MILBody(body.Get()));
    requestlog::Scope log;
    ASSERT_EQ(DrtFindShortEdges(MILBody(), Parameters(1), edges).code, 0);
    ASSERT_EQ(DrtFindSmallFaces(MILBody(), Parameters(1), faces).code, 0);
    // Run a second time on the same naming, to show that the area too comes from the cache.
    ASSERT_EQ(DrtFindSmallFaces(MILBody(), Parameters(1), faces).code, 0);
    EXPECT_EQ(requestlog::Count("ICurve::GetLength"), static_cast<int>(EdgesOf(body.Get()).size()));
    EXPECT_EQ(requestlog::Count("IFace2::GetArea"), 1);  // the pad's top, the only face of short edges
    // The two runs each add a record for the same face: the list does not merge records by the
    // entity they name.
    EXPECT_EQ(faces.GetCount(), 2);
}

// The face-list forms measure faces that are not named directly, and visit each edge once.
TEST_F(DrtCheckRunTest, FaceListFormsOnFacesThatAreNotNamed)
{
    // Built again with the fixture's own arguments, so that its measures fit the host body.
    const TopoDS_Shape shape = BoxWithPad(0.5, 0.5, 1);
    const OcctMeasures occt(shape);
    DrtFaceList list;
    int top = -1;
    const auto hostFaces = FacesOf(body.Get());
    for (size_t i = 0; i < hostFaces.size(); ++i) {
        const int f = occt.FaceOf(hostFaces[i].Get());
        // Only the pad's top has an area of 0.5 * 0.5 = 0.25; the pad's sides have 0.5 * 1 = 0.5.
        if (std::fabs(occt.Area(f) - 0.25) < 1e-12) top = static_cast<int>(i);
    }
    // Still -1 if no face matched, which must not be used as an index.
    ASSERT_GE(top, 0);
    list.AddCounted(hostFaces[top].Get());

    ASSERT_EQ(DrtFindShortEdgesInFaces(list, Parameters(1), edges).code, 0);
    ASSERT_EQ(edges.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        double length = 0, r = 0;
        edges.GetAt(i)->GetLength(length);
        edges.GetAt(i)->GetReferencePerimeter(r);
        EXPECT_NEAR(length, 0.5, 1e-12);
        EXPECT_NEAR(r, 2.0, 1e-12);  // the top's perimeter, smaller than a side's 3
    }
    ASSERT_EQ(DrtFindSmallFacesInFaces(list, Parameters(1), faces).code, 0);
    ASSERT_EQ(faces.GetCount(), 1);
    double area = 0;
    faces.GetAt(0)->GetArea(area);
    EXPECT_NEAR(area, 0.25, 1e-12);

    // Two faces sharing an edge: the shared edge is visited once.
    DrtClearResults(edges);
    // Drops the notifications of the earlier runs, so that the count at the end covers only the
    // run on two faces.
    g_notifications.clear();
    MILEntityList topEdges;
    MILFace(hostFaces[top].Get()).GetEdges(topEdges);
    MILFace first, second;
    // The cast holds because GetEdges filled the list with edges only.
    MILEdge(static_cast<IEdge*>(topEdges.GetAt(0))).AdjFaces(first, second);
    // The top may be either of the edge's two faces, so the one that is not the top is added: a
    // side of the pad.
    list.AddCounted(first.GetHostPtr() == hostFaces[top].Get() ? second.GetHostPtr() : first.GetHostPtr());
    ASSERT_EQ(DrtFindShortEdgesInFaces(list, Parameters(1), edges).code, 0);
    // The top brings four edges; the side has four as well, but one is shared, so it adds three.
    EXPECT_EQ(Count(DRT_PRE_SHORT_EDGE_ANALYSIS), 4 + 3);
}

}  // namespace
