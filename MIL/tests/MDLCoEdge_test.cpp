/*
 * Checks the co-edge and loop wrappers against bodies built from OCCT shapes. One parameterized
 * test walks face by face, loop by loop and co-edge by co-edge, comparing each co-edge with its
 * neighbours, its edge and its partner. The other tests take a single loop, mostly from a box, and
 * alter host answers, switch orientation or use null handles. Reading Reported() also empties it,
 * so a test reads it between steps to tie the texts to the calls just made, or to drop the ones it
 * does not care about.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <TopoDS_Face.hxx>

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/MILOption.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/IFace2.h"

namespace mdlcoedge_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Wraps the face's first loop. The host hands the loop out with a reference, which is released
// once the handle is built, so the returned handle lives on a count of its own. A face without
// loops gives a null handle.
MDLLoop FirstLoop(IFace2* face)
{
    ILoop2* loop = nullptr;
    face->IGetFirstLoop(&loop);
    MDLLoop handle(loop);
    if (loop) loop->Release();
    return handle;
}

// The face's loops, walked with the wrapper up to the host's null after the last loop.
std::vector<MDLLoop> LoopsOf(IFace2* face)
{
    std::vector<MDLLoop> loops;
    long count = 0;
    face->GetLoopCount(&count);
    // Stops at the null or at the host's count, whichever comes first, so a chain that failed to
    // end could not run on forever. After the last loop is stored, GetNext still runs once more
    // and should give the null.
    for (MDLLoop loop = FirstLoop(face); !loop.IsNull() && static_cast<long>(loops.size()) < count;
         loop = loop.GetNext().value)
        loops.push_back(loop);
    return loops;
}

// The name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores. The shape is built through a function pointer, so that happens while the test runs
// and not during static initialisation.
struct ShapeCase {
    const char* name;
    TopoDS_Shape (*make)();
};

// Adapters with no parameters, to fit ShapeCase::make. Default arguments are not part of a
// function's type, so a function such as OcctRectangleSheet, which also takes arguments, cannot be
// put in the table directly.
TopoDS_Shape Box() { return OcctBox(); }
TopoDS_Shape Cylinder() { return OcctCylinder(); }
// The cone that runs to a point supplies the loop without edges that the walk has to handle.
TopoDS_Shape Cone() { return OcctCone(3, 0, 4); }
TopoDS_Shape Rectangle() { return OcctRectangleSheet(); }
TopoDS_Shape CrankArm() { return OcctModel("occ/CrankArm.brep"); }

const ShapeCase kShapes[] = {
    {"box", Box},         {"cylinder", Cylinder},  {"cone_with_apex", Cone}, {"filleted_block", OcctFilletedBlock},
    {"rectangle_sheet", Rectangle}, {"crank_arm", CrankArm},
};

class MDLCoEdgeShapes : public MilWrapperTest, public ::testing::WithParamInterface<ShapeCase> {};

// Loop by loop, co-edge by co-edge: the chains close, ends meet, partners sit on the faces
// OCCT puts on either side of the edge.
TEST_P(MDLCoEdgeShapes, LoopsCloseAndPartnersCross)
{
    const TopoDS_Shape shape = GetParam().make();
    ASSERT_FALSE(shape.IsNull());
    ComPtr<IBody2> body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    for (const auto& face : FacesOf(body.Get())) {
        const std::vector<MDLLoop> loops = LoopsOf(face.Get());
        // The loop walk has just asked the last loop for its successor; the null it got must not
        // count as an error.
        EXPECT_EQ(Reported(), Texts{});
        int outer = 0;
        for (const MDLLoop& loop : loops) {
            EXPECT_EQ(loop.GetFace().value.GetHostPtr(), face.Get());
            outer += loop.IsExternal().value ? 1 : 0;
            const int n = loop.GetNumEdges().value;
            MDLCoEdge first = loop.GetFirstCoEdge().value;
            if (n == 0) {  // a degenerate loop (a cone's apex)
                EXPECT_TRUE(first.IsNull());
                // Drops whatever the empty loop caused to be reported, so that the checks for
                // silence on later faces and at the end stay valid.
                Reported();
                continue;
            }
            ASSERT_FALSE(first.IsNull());
            MDLCoEdge current = first;
            for (int i = 0; i < n; ++i) {
                MDLCoEdge next = current.GetNext().value;
                ASSERT_FALSE(next.IsNull());
                // GetPrevious must undo GetNext at each step, including the step from the last
                // co-edge back to the first.
                EXPECT_EQ(next.GetPrevious().value, current);
                EXPECT_EQ(current.GetLoop().value, loop);
                // The co-edge ends where the next one starts.
                mil_position end, start;
                ASSERT_TRUE(current.GetStartEndParamsPos(nullptr, nullptr, nullptr, &end).value);
                ASSERT_TRUE(next.GetStartEndParamsPos(nullptr, nullptr, &start, nullptr).value);
                EXPECT_LT(distance(end, start), 1e-6);

                // Along its edge or against it, as the sense says.
                MDLEdge edge = current.GetEdge().value;
                ASSERT_FALSE(edge.IsNull());
                double c0 = 0, c1 = 0, e0 = 0, e1 = 0;
                current.GetStartEndParamsPos(&c0, &c1, nullptr, nullptr);
                edge.GetStartEndParamsPos(&e0, &e1, nullptr, nullptr);
                const bool along = current.GetSense().value;
                // For an edge running from 0 to 5, a co-edge along it starts at 0 and one against
                // it starts at 5.
                EXPECT_DOUBLE_EQ(c0, along ? e0 : e1);
                mil_position p;
                mil_unit_vector ct, et;
                // Co-edge and edge are evaluated at the same parameter, because a co-edge uses its
                // edge's parameter and differs only in direction. The dot product of the two unit
                // tangents is therefore 1 or -1.
                current.GetParamInfo(0.5 * (e0 + e1), &p, &ct);
                edge.GetParamInfo(0.5 * (e0 + e1), nullptr, &et);
                EXPECT_NEAR(dot(ct, et), along ? 1.0 : -1.0, 1e-9);

                MDLCoEdge partner = current.GetPartner().value;
                MDLFace other = current.GetPartnerFace().value;
                MDLFace f1, f2;
                edge.GetAdjFaces(f1, f2);
                if (f2.IsNull()) {  // a sheet's boundary: no partner, no face across
                    EXPECT_TRUE(partner.IsNull());
                    EXPECT_TRUE(other.IsNull());
                    // Asking for the face across a missing partner can leave texts behind; they
                    // are expected here and dropped.
                    Reported();
                } else {
                    ASSERT_FALSE(partner.IsNull());
                    EXPECT_EQ(partner.GetPartner().value, current);
                    EXPECT_EQ(partner.GetEdge().value, edge);
                    // Two faces sharing an edge run along it in opposite directions, so exactly
                    // one of the two co-edges agrees with the edge.
                    EXPECT_NE(partner.GetSense().value, along);
                    // The face across is whichever of the two adjacent faces is not the one being
                    // walked. If both are this same face, the expression yields that face again.
                    EXPECT_EQ(other.GetHostPtr(), f1 == face.Get() ? f2.GetHostPtr() : f1.GetHostPtr());
                }
                current = next;
            }
            // After n steps the walk must be back where it began: with four co-edges, the fourth
            // GetNext returns the first.
            EXPECT_EQ(current, first);
        }
        // A face may have no loops at all; one that has some must have exactly one outer loop, and
        // the others are holes.
        if (!loops.empty()) {
            EXPECT_EQ(outer, 1);
        }
    }
    EXPECT_EQ(Reported(), Texts{});
}

INSTANTIATE_TEST_SUITE_P(Bodies, MDLCoEdgeShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

class MDLCoEdgeTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        body = BodyOfShape(OcctBox());
        ASSERT_TRUE(body);
        // The vector from FacesOf is a temporary, so the face is copied into a member that holds
        // its own reference.
        face = FacesOf(body.Get()).front();
        loop = FirstLoop(face.Get());
        ASSERT_FALSE(loop.IsNull());
        first = loop.GetFirstCoEdge().value;
        ASSERT_FALSE(first.IsNull());
    }
    ComPtr<IBody2> body;
    ComPtr<IFace2> face;
    MDLLoop loop;
    MDLCoEdge first;
};

TEST_F(MDLCoEdgeTest, OrientationSwitchReadsTheLoopBackwards)
{
    double s = 0, e = 0;
    mil_position sp, ep;
    mil_unit_vector t;
    ASSERT_TRUE(first.GetStartEndParamsPos(&s, &e, &sp, &ep).value);
    first.GetParamInfo(0.5 * (s + e), nullptr, &t);
    const MDLCoEdge next = first.GetNext().value;
    const MDLCoEdge previous = first.GetPrevious().value;
    // With equal neighbours the exchange checked below could not be seen.
    ASSERT_NE(next, previous);

    ASSERT_TRUE(MILSetOption(3, 0));
    double s2 = 0, e2 = 0;
    mil_position sp2, ep2;
    mil_unit_vector t2;
    ASSERT_TRUE(first.GetStartEndParamsPos(&s2, &e2, &sp2, &ep2).value);
    // Exact comparison is right here: the same numbers come back in swapped places, with nothing
    // recomputed.
    EXPECT_EQ(s2, e);
    EXPECT_EQ(e2, s);
    EXPECT_EQ(sp2.x, ep.x);
    EXPECT_EQ(ep2.y, sp.y);
    first.GetParamInfo(0.5 * (s + e), nullptr, &t2);
    EXPECT_EQ(t2.x, -t.x);
    EXPECT_EQ(first.GetNext().value, previous);
    EXPECT_EQ(first.GetPrevious().value, next);
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MDLCoEdgeTest, SenseCountsTheLowByte)
{
    // Only the lowest byte decides: 1 is 0x01 and -1 ends in 0xFF, both true, while 256 is 0x100,
    // whose low byte is 0, so it reads as false.
    const double answers[] = {1, -1, 256, 0};
    const bool expected[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i) {
        requestlog::InjectAnswer("ICoEdge::GetSense", answers[i], 1);
        EXPECT_EQ(first.GetSense().value, expected[i]) << answers[i];
    }
}

TEST_F(MDLCoEdgeTest, RevolvePlanarLoopAngles)
{
    ComPtr<IBody2> sheet = BodyOfShape(OcctRectangleSheet(2, 0));  // x in [2, 6], y in [0, 3]
    ASSERT_TRUE(sheet);
    const MDLLoop rectangle = FirstLoop(FacesOf(sheet.Get()).front().Get());
    const mil_position onAxis(0, 0, 0);
    const mil_vector yAxis(0, 1, 0);
    // Pappus: area 12 about an axis 4 away.
    const double fullVolume = 2 * M_PI * 4 * 12;

    // Empties the log, so the check below sees only requests made by the next call.
    requestlog::Clear();
    // An angle this close to zero gives a null body with status OK, and the host is not asked.
    MILResult<MDLBody> none = rectangle.RevolvePlanarLoop(onAxis, yAxis, 5e-5);
    EXPECT_EQ(none.status, MIL_STATUS_OK);
    EXPECT_TRUE(none.value.IsNull());
    EXPECT_FALSE(Logged("ILoop2::IRevolvePlanarLoop"));

    // 7.0 is more than a full turn of about 6.283, yet the volume must be that of one turn.
    MILResult<MDLBody> full = rectangle.RevolvePlanarLoop(onAxis, yAxis, 7.0);
    ASSERT_EQ(full.status, MIL_STATUS_OK);
    ASSERT_FALSE(full.value.IsNull());
    EXPECT_NEAR(VolumeOf(full.value.GetHostPtr()), fullVolume, 1e-6 * fullVolume);

    MILResult<MDLBody> quarter = rectangle.RevolvePlanarLoop(onAxis, yAxis, -M_PI / 2);
    ASSERT_FALSE(quarter.value.IsNull());
    // The angle is negative, so only the size of the volume is compared: a quarter of the full
    // one, about 75.4.
    EXPECT_NEAR(std::fabs(VolumeOf(quarter.value.GetHostPtr())), fullVolume / 4, 1e-6 * fullVolume);

    requestlog::InjectFailure("ILoop2::IRevolvePlanarLoop", E_FAIL, 1);
    MILResult<MDLBody> failed = rectangle.RevolvePlanarLoop(onAxis, yAxis, 1.0);
    EXPECT_EQ(failed.status, MIL_STATUS_API_FAILURE);
    EXPECT_TRUE(failed.value.IsNull());
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ILoop::IRevolvePlanarLoop in MDLLoop::RevolvePlanarLoop() ]"});
}

TEST_F(MDLCoEdgeTest, FailingRequestsReportTheirTexts)
{
    struct Case {
        const char* request;
        const char* text;
        // One signature serves both wrappers, and each entry uses just the argument it needs. The
        // lambdas capture nothing, which is what lets them convert to a plain function pointer.
        int (*call)(const MDLCoEdge&, const MDLLoop&);
    };
    static const Case cases[] = {
        {"ICoEdge::IGetCurveParams", "CV API Failure: [ ICoEdge::IGetCurveParams in MDLCoEdge::GetStartEndParamsPos() ]",
         [](const MDLCoEdge& c, const MDLLoop&) { return c.GetStartEndParamsPos(nullptr, nullptr, nullptr, nullptr).status; }},
        {"ICoEdge::IEvaluate", "CV API Failure: [ ICoEdge::IEvaluate in MDLCoEdge::GetParamInfo() ]",
         [](const MDLCoEdge& c, const MDLLoop&) { return c.GetParamInfo(0, nullptr, nullptr).status; }},
        {"ICoEdge::GetSense", "CV API Failure: [ ICoEdge::GetSense in MDLCoEdge::GetSense() ]",
         [](const MDLCoEdge& c, const MDLLoop&) { return c.GetSense().status; }},
        {"ICoEdge::IGetNext", "CV API Failure: [ ICoEdge::IGetNext in MDLCoEdge::GetNext() ]",
         [](const MDLCoEdge& c, const MDLLoop&) { return c.GetNext().status; }},
        {"ICoEdge::IGetPartner", "CV API Failure: [ ICoEdge::IGetPartner in MDLCoEdge::GetPartner() ]",
         [](const MDLCoEdge& c, const MDLLoop&) { return c.GetPartner().status; }},
        {"ICoEdge::IGetLoop", "CV API Failure: [ ICoEdge::IGetLoop in MDLCoEdge::GetLoop() ]",
         [](const MDLCoEdge& c, const MDLLoop&) { return c.GetLoop().status; }},
        {"ICoEdge::IGetEdge", "CV API Failure: [ ICoEdge::IGetEdge in MDLCoEdge::GetEdge() ]",
         [](const MDLCoEdge& c, const MDLLoop&) { return c.GetEdge().status; }},
        {"ILoop2::QueryInterface", "CV API Failure: [ ILoop::QueryInterface in MDLLoop::GetEntity() ]",
         [](const MDLCoEdge&, const MDLLoop& l) { return l.GetEntity().status; }},
        {"ILoop2::IsOuter", "CV API Failure: [ ILoop::IsOuter in MDLLoop::IsExternal() ]",
         [](const MDLCoEdge&, const MDLLoop& l) { return l.IsExternal().status; }},
        {"ILoop2::GetEdgeCount", "CV API Failure: [ ILoop::GetEdgeCount in MDLLoop::GetNumEdges() ]",
         [](const MDLCoEdge&, const MDLLoop& l) { return l.GetNumEdges().status; }},
        {"ILoop2::IGetFace", "CV API Failure: [ ILoop::IGetFace in MDLLoop::GetFace() ]",
         [](const MDLCoEdge&, const MDLLoop& l) { return l.GetFace().status; }},
        {"ILoop2::IGetFirstCoEdge", "CV API Failure: [ ILoop::IGetFirstCoEdge in MDLLoop::GetFirstCoEdge() ]",
         [](const MDLCoEdge&, const MDLLoop& l) { return l.GetFirstCoEdge().status; }},
        {"ILoop2::IGetNext", "CV API Failure: [ ILoop::IGetNext in MDLLoop::GetNext() ]",
         [](const MDLCoEdge&, const MDLLoop& l) { return l.GetNext().status; }},
    };
    for (const Case& c : cases) {
        requestlog::InjectFailure(c.request, E_FAIL, 1);
        EXPECT_EQ(c.call(first, loop), MIL_STATUS_API_FAILURE) << c.text;
        EXPECT_EQ(Reported(), Texts{c.text});
        // Clears any injection the call did not use up, so it cannot strike the next entry.
        requestlog::ClearInjections();
    }
    // With the injections gone the same request succeeds, so the failure above came from the
    // injection and not from the loop.
    EXPECT_FALSE(loop.GetEntity().value.IsNull());

    // GetPrevious walks forward through GetNext: a failing step reports and ends the walk.
    requestlog::InjectFailure("ICoEdge::IGetNext", E_FAIL, 1);
    MILResult<MDLCoEdge> previous = first.GetPrevious();
    EXPECT_EQ(previous.status, MIL_STATUS_OK);
    EXPECT_TRUE(previous.value.IsNull());
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ICoEdge::IGetNext in MDLCoEdge::GetNext() ]"});
    // With the switch off it is the host's next, under the same text.
    ASSERT_TRUE(MILSetOption(3, 0));
    requestlog::InjectFailure("ICoEdge::IGetNext", E_FAIL, 1);
    EXPECT_EQ(first.GetPrevious().status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ICoEdge::IGetNext in MDLCoEdge::GetNext() ]"});
    // A partner that fails leaves null handles down the chain: status 2.
    requestlog::InjectFailure("ICoEdge::IGetPartner", E_FAIL, 1);
    MILResult<MDLFace> across = first.GetPartnerFace();
    EXPECT_EQ(across.status, MIL_STATUS_NULL_ENTITY);
    EXPECT_TRUE(across.value.IsNull());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Reported(), (Texts{"CV API Failure: [ ICoEdge::IGetPartner in MDLCoEdge::GetPartner() ]",
                                 "Accessing Null Entity", "Accessing Null Entity"}));
}

TEST_F(MDLCoEdgeTest, NullHandles)
{
    const MDLCoEdge null;
    const MDLLoop none;
    // The forward walk of GetPrevious on a null co-edge is silent.
    MILResult<MDLCoEdge> previous = null.GetPrevious();
    EXPECT_EQ(previous.status, MIL_STATUS_OK);
    EXPECT_EQ(Reported(), Texts{});
    // Called after the last reading of Reported(), so its text is counted together with those of
    // the calls in the array. GetPrevious stays out of the array because it answers OK on a null
    // handle.
    MILResult<int> edges = none.GetNumEdges();
    EXPECT_EQ(edges.value, 0);
    const int statuses[] = {
        null.GetStartEndParamsPos(nullptr, nullptr, nullptr, nullptr).status,
        null.GetParamInfo(0, nullptr, nullptr).status, null.GetSense().status, null.GetNext().status,
        null.GetPartner().status, null.GetLoop().status, null.GetEdge().status,
        edges.status, none.GetEntity().status, none.IsExternal().status, none.GetFace().status,
        none.GetFirstCoEdge().status, none.GetNext().status,
        none.RevolvePlanarLoop(mil_position(), mil_vector(0, 0, 1), 1.0).status,
    };
    for (int s : statuses) EXPECT_EQ(s, MIL_STATUS_NULL_ENTITY);
    // One text per call: 14 statuses, 14 equal messages. The round parentheses build that many
    // copies of the string.
    EXPECT_EQ(Reported(), Texts(std::size(statuses), "Accessing Null Entity"));
}

}  // namespace
}  // namespace mdlcoedge_test_file
