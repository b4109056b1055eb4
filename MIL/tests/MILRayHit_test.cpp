// The nearest ray hit of a body through the host document's ray requests, held against OCCT's
// own line-shape intersections: no hit, only leaving hits, ties, the foot on the reference line,
// failing reads.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <gp_Lin.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/app/HostObjects.h"

namespace milrayhit_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// A position that none of the expected answers equals, so a test can tell whether the nearest
// point was written.
const mil_position kUntouched(-123, -456, -789);

// Gives each test its own host application with one open document, which the ray requests are put
// to.
class MILRayHitTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        m_app = halvory::host::CreateHostApplication();
        ASSERT_EQ(m_app->NewDocument(1, m_doc.Put()), S_OK);
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with an injection still set; clearing here keeps it
        // from the next test. The document is released before its application shuts down, and the
        // base fixture goes last, the reverse of SetUp.
        requestlog::ClearInjections();
        m_doc.Reset();
        m_app->Shutdown();
        m_app.Reset();
        MilWrapperTest::TearDown();
    }
    ComPtr<halvory::host::HostApplication> m_app;
    ComPtr<IModelDoc2> m_doc;
};

// OCCT's answer: of the hits where a ray enters the shape, the foot on the reference line of the
// one nearest to the reference (the first of equals).
bool OcctNearestEntry(const TopoDS_Shape& shape, const mil_vector& d, const std::vector<mil_position>& origins,
                      const mil_position& r, mil_position& nearest)
{
    // gp_Dir scales to unit length, so the parameters below are true distances even for a
    // direction such as (1, 0.2, 0).
    const gp_Dir dir(d.x, d.y, d.z);
    double best = std::numeric_limits<double>::max();
    bool found = false;
    for (const mil_position& o : origins) {
        IntCurvesFace_ShapeIntersector inter;
        inter.Load(shape, 1e-4);
        inter.Perform(gp_Lin(gp_Pnt(o.x, o.y, o.z), dir), 0.0, RealLast());
        std::vector<std::pair<double, gp_Pnt>> entries;
        // OCCT counts its hits from 1. A ray that starts inside the shape and only leaves it
        // contributes no entry.
        for (int i = 1; i <= inter.NbPnt(); ++i)
            if (inter.Transition(i) == IntCurveSurface_In) entries.emplace_back(inter.WParameter(i), inter.Pnt(i));
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [w, p] : entries) {
            // Signed distance from the reference to the foot, along the direction. With the
            // reference (10, 5, 0), direction (0, 0, -1) and a hit at z = 8, t is -8 and the foot
            // is (10, 5, 8).
            const double t = (p.X() - r.x) * dir.X() + (p.Y() - r.y) * dir.Y() + (p.Z() - r.z) * dir.Z();
            // Hits behind the reference count as well, hence the absolute value. The strict
            // comparison lets an earlier origin win a tie, so the order of the origins matters.
            if (std::fabs(t) < best) {
                best = std::fabs(t);
                nearest = mil_position(r.x + t * dir.X(), r.y + t * dir.Y(), r.z + t * dir.Z());
                found = true;
            }
        }
    }
    return found;
}

TEST_F(MILRayHitTest, NearestEntryAgreesWithOcctOnRealModels)
{
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        // Need not be of unit length; the body and the OCCT check both get it as written here.
        mil_vector direction;
        mil_position reference;
    };
    const TopoDS_Shape crank = OcctModel("occ/CrankArm.brep");
    ASSERT_FALSE(crank.IsNull());
    const std::vector<Case> cases = {
        {"crank arm from above", crank, {0, 0, -1}, {10, 5, 0}},
        {"crank arm sideways, reference off the bundle", crank, {1, 0.2, 0}, {0, 40, 10}},
        {"cylinder along its axis", OcctCylinder(2, 5), {0, 0, 1}, {0, 0, 2.5}},
        {"filleted block slanted", OcctFilletedBlock(), {0.3, -0.2, -1}, {5, 5, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IBody2> host = BodyOfShape(c.shape);
        ASSERT_TRUE(host);
        // A 7 x 7 bundle over the shape's box, started well before it.
        double x0, y0, z0, x1, y1, z1;
        {
            ComPtr<IBody2> b = host;
            double v[6];
            ASSERT_EQ(b->IGetBodyBox(v), S_OK);
            // The box comes as the three low coordinates followed by the three high ones.
            x0 = v[0], y0 = v[1], z0 = v[2], x1 = v[3], y1 = v[4], z1 = v[5];
        }
        const mil_vector u = normalise(c.direction);
        // Two points of a box are at most its diagonal apart, about 1.73 times the longest side,
        // so stepping back three sides puts each origin outside. The 4 x 4 x 5 cylinder gives a
        // reach of 15.
        const double reach = 3 * std::max({x1 - x0, y1 - y0, z1 - z0});
        std::vector<mil_position> origins;
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j) {
                // Aims at cell centres, from 1/14 to 13/14 of each side, which keeps the targets
                // off the box's faces. The z layer changes with i + j so that sideways rays do not
                // all pass at one height: i = 5, j = 4 gives layer 2.
                const mil_position inside(x0 + (x1 - x0) * (i + 0.5) / 7, y0 + (y1 - y0) * (j + 0.5) / 7,
                                          z0 + (z1 - z0) * ((i + j) % 7 + 0.5) / 7);
                origins.push_back(inside - reach * u);
            }
        mil_position expected = kUntouched;
        // Without an entry on OCCT's side there would be nothing to compare with, so a bundle that
        // misses the shape stops the test.
        ASSERT_TRUE(OcctNearestEntry(c.shape, c.direction, origins, c.reference, expected));
        const MILBody body(host.Get());
        // Counted after the wrapper is made, so a reference held by the wrapper is part of both
        // counts.
        const ULONG refs = RefCount(host.Get());
        bool found = false;
        mil_position nearest = kUntouched;
        ASSERT_TRUE(body.NearestRayHit(c.direction, origins.data(), int(origins.size()), m_doc.Get(), c.reference,
                                       found, nearest));
        EXPECT_TRUE(found);
        EXPECT_LT(distance(nearest, expected), 1e-6)
            << nearest.x << " " << nearest.y << " " << nearest.z << " against " << expected.x << " " << expected.y
            << " " << expected.z;
        // The document keeps the faces of its last request's hits; the layer keeps none.
        long none = -1;
        // A request with no rays replaces the hits the document still keeps. Without it those
        // faces would hold the body, and the count below could not show whether the layer itself
        // had let go.
        IBody2* bodies[1] = {host.Get()};
        ASSERT_EQ(m_doc->RayIntersections(bodies, 1, nullptr, nullptr, 0, 2, 1e-4, 0.0, &none), S_OK);
        EXPECT_EQ(RefCount(host.Get()), refs) << "the hit faces are released";
    }
}

TEST_F(MILRayHitTest, MissesLeavingHitsAndFailingReads)
{
    ComPtr<IBody2> host = BodyOfShape(OcctBox(10, 10, 10));
    const MILBody body(host.Get());
    const mil_vector down(0, 0, -1);
    const mil_position above[2] = {{2, 2, 20}, {8, 3, 20}}, beside[1] = {{20, 20, 20}}, inside[1] = {{5, 5, 5}};
    struct Case {
        const char* what;
        const mil_position* origins;
        int count;
        const char* failing;  // a request made to fail, or null
        // The return value and found are separate answers: rays that only leave the body are
        // answered with true and found false, while no hit at all gives false.
        bool answer;
        bool found;
    };
    const Case cases[] = {
        {"no ray meets the body", beside, 1, nullptr, false, false},
        {"rays from inside only leave it", inside, 1, nullptr, true, false},
        {"the ray request fails", above, 2, "IModelDoc2::RayIntersections", false, false},
        {"the points cannot be read", above, 2, "IModelDoc2::GetRayIntersectionsPoints", false, false},
        {"the faces cannot be read", above, 2, "IModelDoc2::IGetRayIntersectionsTopology", false, false},
        {"no rays", above, 0, nullptr, false, false},
        {"entering hits", above, 2, nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.failing) requestlog::InjectFailure(c.failing, E_FAIL, 1);
        // Starts as the opposite of the expected value, so the check passes only if the call
        // writes found, on its failing paths too.
        bool found = !c.found;
        mil_position nearest = kUntouched;
        EXPECT_EQ(body.NearestRayHit(down, c.origins, c.count, m_doc.Get(), {0, 0, 0}, found, nearest), c.answer);
        EXPECT_EQ(found, c.found);
        // The rays run down at (2, 2) and (8, 3), but the answer is the foot on the line through
        // the reference (0, 0, 0), at the height of the box's top.
        if (c.found)
            EXPECT_TRUE(same_point(nearest, mil_position(0, 0, 10)));
        else
            EXPECT_TRUE(nearest == kUntouched) << "nearest is written only for a hit found";
        requestlog::ClearInjections();
    }
    bool found = true;
    mil_position nearest = kUntouched;
    // A null document, a body in the document's place and an empty MILBody are each refused, and
    // the check at the end shows that none of them wrote nearest.
    EXPECT_FALSE(body.NearestRayHit(down, above, 2, nullptr, {0, 0, 0}, found, nearest)) << "no document";
    EXPECT_FALSE(found);
    EXPECT_FALSE(body.NearestRayHit(down, above, 2, host.Get(), {0, 0, 0}, found, nearest)) << "not a document";
    EXPECT_FALSE(MILBody().NearestRayHit(down, above, 2, m_doc.Get(), {0, 0, 0}, found, nearest));
    EXPECT_TRUE(nearest == kUntouched);
}

TEST_F(MILRayHitTest, TheDocumentIsAskedInOrderAndTiesKeepTheFirstHit)
{
    // A step: the upper top at z = 10 over x < 5, the lower top at z = 4 over x > 5.
    const TopoDS_Shape step =
        BRepAlgoAPI_Fuse(OcctBox(5, 10, 10), BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 5, 10, 4).Shape()).Shape();
    ComPtr<IBody2> host = BodyOfShape(step);
    const MILBody body(host.Get());
    const mil_vector down(0, 0, -1);
    // The reference at z = 7 lies 3 from either top; the first ray's hit is answered.
    const mil_position high[2] = {{2, 5, 30}, {8, 5, 30}}, low[2] = {{8, 5, 30}, {2, 5, 30}};
    bool found = false;
    mil_position nearest = kUntouched;
    // Drops the requests made while the body was set up, leaving only those of the next call.
    requestlog::Clear();
    ASSERT_TRUE(body.NearestRayHit(down, high, 2, m_doc.Get(), {50, 50, 7}, found, nearest));
    ASSERT_TRUE(found);
    EXPECT_TRUE(same_point(nearest, mil_position(50, 50, 10))) << "the foot on the reference line, not the hit";
    std::vector<std::string> asked;
    // Keeps the names that begin with the document's interface; requests to other objects are not
    // held to an order here.
    for (const std::string& n : requestlog::Names())
        if (n.rfind("IModelDoc2::", 0) == 0) asked.push_back(n);
    EXPECT_EQ(asked, (std::vector<std::string>{"IModelDoc2::RayIntersections", "IModelDoc2::GetRayIntersectionsPoints",
                                               "IModelDoc2::IGetRayIntersectionsTopology"}));
    // The same two rays in the other order. The tops at z = 10 and z = 4 give t = -3 and t = 3
    // from z = 7, equal in size, so the ray over the lower top now wins by coming first.
    ASSERT_TRUE(body.NearestRayHit(down, low, 2, m_doc.Get(), {50, 50, 7}, found, nearest));
    EXPECT_TRUE(same_point(nearest, mil_position(50, 50, 4)));
}

}  // namespace
}  // namespace milrayhit_test_file
