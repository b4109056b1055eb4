// Planar face selection on an OCCT block with a pocket and a slot across its top: faces normal to
// a direction, one face per plane along each axis, extreme faces with ties, the nearest parallel
// face, extreme coordinates of face lists, body boxes and the largest body.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/Common/KMIL/MILFaceSelection.h"
#include "MIL/MILEntityList.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace milfaceselection_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Takes one corner and three edge lengths, not two corners: Block(4.5, -1, 4, 1, 12, 2) spans x
// 4.5 to 5.5, y -1 to 11 and z 4 to 6.
TopoDS_Shape Block(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// [0, 10] x [0, 10] x [0, 5], a pocket [1, 3] x [1, 3] from z = 3 up, and a slot 4.5 < x < 5.5
// from z = 4 up across the whole block, which splits the top into two faces.
TopoDS_Shape PocketedBlock()
{
    // The pocket tool runs from z = 3 to 6, one unit past the top at 5, so no tool face lies in
    // the plane of the top face, where a boolean cut is at its most delicate.
    TopoDS_Shape s = BRepAlgoAPI_Cut(Block(0, 0, 0, 10, 10, 5), Block(1, 1, 3, 2, 2, 3)).Shape();
    // The slot tool overhangs the block in y (-1 to 11) and in z (up to 6). The overhang in y
    // leaves the slot open at both ends, and that is what parts the top into two faces at z = 5.
    return BRepAlgoAPI_Cut(s, Block(4.5, -1, 4, 1, 12, 2)).Shape();
}

// Gives each test a fresh pocketed block, as a host body and as its MIL wrapper. The expected
// levels in the tests follow from its dimensions: x 0, 1, 3, 4.5, 5.5, 10; y 0, 1, 3, 10; z 0, 3,
// 4, 5, 5.
class MILFaceSelectionTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        m_host = BodyOfShape(PocketedBlock());
        ASSERT_TRUE(m_host);
        m_body = MILBody(m_host.Get());
    }
    void TearDown() override
    {
        // An ASSERT can leave a test early with an injected failure still pending; clearing here
        // keeps it out of the next test.
        requestlog::ClearInjections();
        MilWrapperTest::TearDown();
    }
    // The body's faces whose box is flat at that level of the axis (0 x, 1 y, 2 z), in body order.
    std::vector<MILFace> FacesAt(int axis, double level) const
    {
        std::vector<MILFace> out;
        for (const ComPtr<IFace2>& f : FacesOf(m_host.Get())) {
            const MILFace face(f.Get());
            const mil_box b = face.GetBox().value;
            const mil_interval& i = axis == 0 ? b.x : axis == 1 ? b.y : b.z;
            // Both ends of the interval must sit at the level. The wall at x = 0 reaches z = 5
            // too, but its z interval starts at 0, so it is not taken for a top face.
            if (std::fabs(i.low - level) < 1e-7 && std::fabs(i.high - level) < 1e-7) out.push_back(face);
        }
        return out;
    }
    // Reduces a list of faces to sorted coordinates, so a comparison does not depend on list
    // order. Duplicates stay: both top faces in a list give 5 twice. The entries must be faces, as
    // the cast is unchecked.
    static std::vector<double> LevelsOf(const MILEntityList& list, int axis)
    {
        std::vector<double> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            const mil_box b = MILFace(static_cast<IFace2*>(list.GetAt(i))).GetBox().value;
            // Rounding to six decimals lets the tests compare doubles with ==; a box value of
            // 4.9999999 becomes 5.
            out.push_back(std::round(1e6 * (axis == 0 ? b.x.low : axis == 1 ? b.y.low : b.z.low)) / 1e6);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    ComPtr<IBody2> m_host;
    MILBody m_body;
};

using Levels = std::vector<double>;

TEST_F(MILFaceSelectionTest, FacesNormalToADirectionAndOnePerPlaneAlongEachAxis)
{
    const double half = 0.5 * M_PI / 180, one = M_PI / 180;
    struct Case {
        const char* what;
        mil_vector direction;
        Levels z;
    };
    // The directions vary in sign, length and tilt. Reversing or scaling the vector changes
    // nothing, and the angular tolerance lies between half a degree, which still matches, and one
    // degree, which does not.
    const Case cases[] = {
        {"along z", {0, 0, 1}, {0, 3, 4, 5, 5}},
        {"against z", {0, 0, -2}, {0, 3, 4, 5, 5}},
        {"half a degree off z", {std::sin(half), 0, std::cos(half)}, {0, 3, 4, 5, 5}},
        {"a degree off z", {std::sin(one), 0, std::cos(one)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MILEntityList list;
        // Holds for the last case as well: finding no face gives true and an empty list, not a
        // failure.
        EXPECT_TRUE(PlanarFacesNormalTo(m_body, c.direction, list));
        EXPECT_EQ(LevelsOf(list, 2), c.z);
    }

    MILEntityList x, y, z;
    AxisPlanarFaces(m_body, x, y, z);
    EXPECT_EQ(LevelsOf(x, 0), (Levels{0, 1, 3, 4.5, 5.5, 10}));
    EXPECT_EQ(LevelsOf(y, 1), (Levels{0, 1, 3, 10}));
    EXPECT_EQ(LevelsOf(z, 2), (Levels{0, 3, 4, 5})) << "one of the two top faces split by the slot";
    const std::vector<MILFace> tops = FacesAt(2, 5);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_TRUE(z.Find(tops[0].GetHostPtr())) << "the first top face found stands for its plane";
}

// The two top faces tie at z = 5, so the first in body order is expected both when the top lies
// along the direction and when it lies against it. The direction (3, 0, 0) shows that unit length
// is not needed.
TEST_F(MILFaceSelectionTest, ExtremeFacesAlongADirectionKeepTheFirstOfEquals)
{
    const std::vector<MILFace> tops = FacesAt(2, 5), bottom = FacesAt(2, 0), right = FacesAt(0, 10),
                               left = FacesAt(0, 0);
    ASSERT_EQ(tops.size(), 2u);
    struct Case {
        mil_vector direction;
        MILFace against, along;
    };
    const Case cases[] = {
        {{0, 0, 1}, bottom.at(0), tops[0]},
        {{0, 0, -1}, tops[0], bottom.at(0)},
        {{3, 0, 0}, left.at(0), right.at(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction.x + 10 * c.direction.z);
        MILFace against, along;
        ExtremePlanarFacesAlong(m_body, against, along, c.direction);
        EXPECT_TRUE(against == c.against);
        EXPECT_TRUE(along == c.along);
    }
    // A body without planar faces leaves both null.
    ComPtr<IBody2> ball = BodyOfShape(OcctSphere(2));
    MILFace against, along;
    ExtremePlanarFacesAlong(MILBody(ball.Get()), against, along, {0, 0, 1});
    EXPECT_TRUE(against.IsNull() && along.IsNull());
}

// The top face of a body (its face flat at the body's highest z).
MILFace TopFaceOf(IBody2* body)
{
    // The level comes from the body's own box, so this works for a block of any height. Without a
    // flat face there the result is null, which the caller has to check.
    const double high = MILBody(body).GetBox().value.z.high;
    for (const ComPtr<IFace2>& g : FacesOf(body)) {
        const mil_box b = MILFace(g.Get()).GetBox().value;
        if (std::fabs(b.z.low - high) < 1e-9 && std::fabs(b.z.high - high) < 1e-9) return MILFace(g.Get());
    }
    return MILFace();
}

// The probe blocks stand at x = y = 20, well to the side of the body, so the distance that counts
// is the one between planes, not between the faces themselves.
TEST_F(MILFaceSelectionTest, NearestParallelFaceByPlaneDistance)
{
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), M_PI / 4);
    // Turning a cube 45 degrees about x gives four faces normals with a z part of about 0.707 in
    // size, parallel to no face of the block.
    const TopoDS_Shape tilted = BRepBuilderAPI_Transform(Block(0, 0, 0, 1, 1, 1), turn, true).Shape();
    // A top at 4.2 is 0.2 from the slot floor, 0.8 from the top and 1.2 from the pocket floor. A
    // top at 3.4 is 0.4 from the pocket floor and 0.6 from the slot floor.
    ComPtr<IBody2> near = BodyOfShape(Block(20, 20, 0, 1, 1, 4.2)), deeper = BodyOfShape(Block(20, 20, 0, 1, 1, 3.4));
    ComPtr<IBody2> slanted = BodyOfShape(tilted);
    MILFace slantedFace;
    // The 0.5 limit skips the two faces still normal to x, which have z = 0 and would be parallel
    // to walls of the block.
    for (const ComPtr<IFace2>& g : FacesOf(slanted.Get()))
        if (std::fabs(MILFace(g.Get()).GetPlaneNormal().value.z) > 0.5) slantedFace = MILFace(g.Get());
    const MILFace bottom = FacesAt(2, 0).at(0);
    struct Case {
        const char* what;
        MILFace face;
        MILFace expected;
    };
    const Case cases[] = {
        {"0.2 above the slot floor", TopFaceOf(near.Get()), FacesAt(2, 4).at(0)},
        {"0.4 above the pocket floor", TopFaceOf(deeper.Get()), FacesAt(2, 3).at(0)},
        {"a face of the body itself", bottom, bottom},
        {"no face parallel", slantedFace, MILFace()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case expects a null result, so a null input must be caught first or it could
        // pass for the wrong reason.
        ASSERT_FALSE(c.face.IsNull());
        EXPECT_TRUE(NearestParallelPlanarFace(m_body, c.face) == c.expected);
    }
}

TEST_F(MILFaceSelectionTest, ExtremeCoordinatesOfFaceLists)
{
    // This block also has a face at x = 0, which gives a tie with the left face of the main body.
    ComPtr<IBody2> other = BodyOfShape(Block(0, 20, 0, 2, 2, 2));
    MILFace otherLeft;
    for (const ComPtr<IFace2>& g : FacesOf(other.Get())) {
        const mil_box b = MILFace(g.Get()).GetBox().value;
        if (b.x.high < 1e-9) otherLeft = MILFace(g.Get());
    }
    const MILFace left = FacesAt(0, 0).at(0), right = FacesAt(0, 10).at(0), pocketWall = FacesAt(0, 3).at(0);
    const MILFace top = FacesAt(2, 5).at(0), bottom = FacesAt(2, 0).at(0);
    ASSERT_FALSE(otherLeft.IsNull());
    using Finder = void (*)(const MILEntityList&, MILFace&, MILFace&);
    struct Case {
        const char* what;
        Finder find;
        std::vector<MILFace> faces;
        MILFace highest, lowest;
    };
    // In the first case x is 3, 10, 0, so the starting face is neither extreme. The two tie cases
    // swap the order of the same faces, and the answer follows whichever was added first.
    const std::vector<Case> cases = {
        {"x over three faces", FacesWithExtremeX, {pocketWall, right, left}, right, left},
        {"x of equals: the first both ways", FacesWithExtremeX, {left, otherLeft}, left, left},
        {"x of equals the other way", FacesWithExtremeX, {otherLeft, left}, otherLeft, otherLeft},
        {"a single face", FacesWithExtremeY, {pocketWall}, pocketWall, pocketWall},
        {"z", FacesWithExtremeZ, {bottom, top}, top, bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MILEntityList list;
        for (const MILFace& f : c.faces) list.Add(f.GetHostPtr());
        MILFace highest, lowest;
        c.find(list, highest, lowest);
        EXPECT_TRUE(highest == c.highest);
        EXPECT_TRUE(lowest == c.lowest);
    }
    // Both start as real faces, so outputs left alone can be told from outputs reset to null.
    MILFace highest = top, lowest = bottom;
    FacesWithExtremeX(MILEntityList(), highest, lowest);
    EXPECT_TRUE(highest == top && lowest == bottom) << "an empty list leaves both";
}

TEST_F(MILFaceSelectionTest, BodyBoxesAndTheLargestBody)
{
    const mil_box box = BodyBox(m_body);
    EXPECT_NEAR(box.x.low, 0, 1e-6);
    EXPECT_NEAR(box.y.high, 10, 1e-6);
    EXPECT_NEAR(box.z.high, 5, 1e-6);
    requestlog::InjectFailure("IBody2::IGetBodyBox", E_FAIL, 1);
    EXPECT_TRUE(BodyBox(m_body).is_empty());
    EXPECT_TRUE(BodyBox(MILBody()).is_empty());
    requestlog::ClearInjections();

    // The diagonals are about 1.73 for the small cube and 5.20 for the two larger ones, which
    // differ just in position.
    ComPtr<IBody2> small = BodyOfShape(Block(0, 0, 0, 1, 1, 1)), big = BodyOfShape(Block(5, 0, 0, 3, 3, 3)),
                   same = BodyOfShape(Block(9, 0, 0, 3, 3, 3));
    MILEntityList bodies;
    for (IBody2* b : {small.Get(), big.Get(), same.Get()}) bodies.Add(b);
    MILBody largest;
    LargestBody(bodies, largest);
    EXPECT_TRUE(largest == big.Get()) << "the first of equal diagonals";

    MILEntityList two;
    // The big body goes first so that the single injected failure hits its box. The result then
    // has to change from big, left by the previous call, to small.
    two.Add(big.Get());
    two.Add(small.Get());
    requestlog::InjectFailure("IBody2::IGetBodyBox", E_FAIL, 1);
    LargestBody(two, largest);
    EXPECT_TRUE(largest == small.Get()) << "a body without a box is passed over";
    requestlog::InjectFailure("IBody2::IGetBodyBox", E_FAIL, 2);
    // This body is not in the list, so finding it afterwards proves that the call did not write to
    // the output.
    largest = MILBody(same.Get());
    LargestBody(two, largest);
    EXPECT_TRUE(largest == same.Get()) << "no body has a box: left as it was";
}

}  // namespace
}  // namespace milfaceselection_test_file
