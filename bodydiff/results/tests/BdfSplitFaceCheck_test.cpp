/*
 * Tests the split-face check on planar sheets and on box corners. The parameterised test follows
 * the full path: bodies become linked candidates, the examined face's attribute yields the related
 * faces, these go into the check, and BuildPair either makes a classified pair or leaves
 * everything alone. The other tests call the steps singly: the classification repeated by hand,
 * the vertex comparison, the edge count at a vertex, and the inputs that give no pair. Reference
 * counts on the bodies tell who holds what, so each base count is taken after the setup objects
 * exist and before the check gets its faces.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILVertex.h"
#include "MIL/tests/MilHostBodies.h"
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/results/BdfSplitFaceCheck.h"
#include "bodydiff/results/tests/SplitFaceBodies.h"

namespace halvory::test {
namespace {

// An address that is compared but never dereferenced. Null could not serve here, because a
// BuildPair that failed and wrote null would then look the same as one that left the output alone.
BdfFacePair* const kNoPair = reinterpret_cast<BdfFacePair*>(0x5a5a);

// The pointers are plain copies without references, valid while the pair or its body lives.
// Comparing two such vectors tests the identity of the faces and also their order.
std::vector<IFace2*> SideFaces(const BdfFaceList& side)
{
    std::vector<IFace2*> faces;
    for (int i = 0; i < side.GetCount(); ++i) faces.push_back(side.GetAt(i));
    return faces;
}

// Points are copied out by value, so the result stays usable while the caller removes vertices
// from a list.
std::vector<mil_position> PointsOf(const MILEntityList& vertices)
{
    std::vector<mil_position> points;
    for (int i = 0; i < vertices.GetCount(); ++i)
        points.push_back(MILVertex(static_cast<IVertex*>(vertices.GetAt(i))).GetPoint().value);
    return points;
}

// The vertex of the body at the point, or null.
MILVertex VertexAt(const MILBody& body, const mil_position& point)
{
    // A corner turns up once for every face that meets there. The first hit is enough, since the
    // faces of one body share the vertex object itself.
    for (const MILFace& face : FacesOfBody(body)) {
        MILEntityList vertices;
        face.GetVertices(vertices);
        for (int i = 0; i < vertices.GetCount(); ++i) {
            const MILVertex v(static_cast<IVertex*>(vertices.GetAt(i)));
            if (same_point(v.GetPoint().value, point)) return v;
        }
    }
    return MILVertex();
}

// The parameter pairs a sheet case with a side, so every geometry is examined both as a split
// (side 2) and as a merge (side 1).
class BdfSplitFaceCheckTest : public FaceDiffTest,
                              public ::testing::WithParamInterface<std::tuple<SplitFaceCase, int>> {};

// One face of one body, the faces of the other that cover it related to it through its linked
// candidates, as the split and merge pass reads them: side 2 when the single face belongs to
// the first body (the related faces are the candidates' second faces), side 1 when it belongs
// to the second.
TEST_P(BdfSplitFaceCheckTest, CandidatesOfOneFaceMakeAPairOnlyAcrossACommonEdge)
{
    const SplitFaceCase& c = std::get<0>(GetParam());
    const int side = std::get<1>(GetParam());
    const MILBody single = Track(c.single());
    const MILBody split = Track(c.split());
    const std::vector<MILFace> faces = FacesOfBody(single);
    ASSERT_EQ(faces.size(), 1u);
    const MILFace face = faces[0];
    const std::vector<MILFace> parts = FacesOfBody(split);
    // Kept in a local until the end of the test, because the attribute read below refers to these
    // pairs and the candidates belong to the caller.
    const std::vector<Candidate> candidates = LinkCandidates(face, parts, side == 2);
    // Taken after the candidates were linked, so any references they hold are part of the base and
    // the differences below come from the check and its pair alone.
    const ULONG baseSingle = RefCount(single.GetHostPtr());
    const ULONG baseSplit = RefCount(split.GetHostPtr());

    auto* check = new BdfSplitFaceCheck;
    check->face = face;
    check->side = side;
    // The related faces come from the face's attribute and not from parts, so the test also
    // depends on the links having been made on the examined face.
    const FACEDIFF_ATTRIBUTE* attribute = GetFaceDiffAttrib(face);
    ASSERT_NE(attribute, nullptr);
    ASSERT_EQ(attribute->items.GetCount(), static_cast<int>(parts.size())) << "every covering face is a candidate";
    std::vector<IFace2*> related;
    for (int i = 0; i < attribute->items.GetCount(); ++i) {
        const FaceDiff* candidate = attribute->At(i);
        // The examined face sits on one side of the candidate, so the related one is on the
        // opposite side. Taking the wrong member would add the examined face to its own related
        // list.
        const MILFace other = side == 2 ? candidate->face2 : candidate->face1;
        EXPECT_EQ(check->AddRelatedFace(other), i + 1);
        related.push_back(other.GetHostPtr());
    }
    // Each related face is held once.
    EXPECT_EQ(check->AddRelatedFace(MILFace(related[0])), static_cast<int>(related.size()));
    // A face answers its body's count, so the list's references show up on the split body: two
    // more for a pair of halves, three for the strips. The repeated add above must not show.
    EXPECT_EQ(RefCount(split.GetHostPtr()), baseSplit + related.size());

    BdfFacePair* out = kNoPair;
    const bool made = check->BuildPair(&out);
    // Kind 0 in the case table stands for no pair, so the same column gives both the expected
    // return value and the expected classification.
    EXPECT_EQ(made, c.kind != 0);
    EXPECT_EQ(check->pairFound, made);
    if (!made) {
        EXPECT_EQ(out, kNoPair);
        EXPECT_EQ(check->pair, nullptr);
        EXPECT_EQ(check->sharedEdges.GetCount(), 0);
        // Without a pair, deleting the check has to bring both bodies back to their base, which
        // shows that the failed attempt left no reference behind.
        delete check;
        EXPECT_EQ(RefCount(single.GetHostPtr()), baseSingle);
        EXPECT_EQ(RefCount(split.GetHostPtr()), baseSplit);
        return;
    }
    // Fatal on purpose: if the output were still the marker address, the reads below would
    // dereference it.
    ASSERT_EQ(out, check->pair);
    EXPECT_EQ(out->kind, c.kind);
    // With side 2 the examined face goes to the first list and the related faces to the second;
    // side 1 swaps them. The vector comparison also requires the related faces in the order they
    // were added.
    const std::vector<IFace2*> alone{face.GetHostPtr()};
    EXPECT_EQ(SideFaces(out->faces1), side == 2 ? alone : related);
    EXPECT_EQ(SideFaces(out->faces2), side == 2 ? related : alone);

    // The halves meet along the cut x = 2 (y from 0 to 3, or 1 to 3 with a half moved).
    ASSERT_EQ(check->sharedEdges.GetCount(), 1);
    // One shared edge contributes its two ends. In the moved case these are (2, 1) and (2, 3),
    // which are not the ends of either half's full side.
    ASSERT_EQ(check->sharedVertices.GetCount(), 2);
    for (const mil_position& p : PointsOf(check->sharedVertices)) EXPECT_NEAR(p.x, 2.0, 1e-9);

    // The pair belongs to the caller: it outlives the check and holds one reference per face.
    delete check;
    // The check is deleted before the pair so that the remaining references can only be the
    // pair's: one for the single face, two for the halves.
    EXPECT_EQ(RefCount(single.GetHostPtr()), baseSingle + 1);
    EXPECT_EQ(RefCount(split.GetHostPtr()), baseSplit + 2);
    int kind = -1;
    EXPECT_EQ(out->GetKind(kind).code, 0);
    EXPECT_EQ(kind, c.kind);
    delete out;
    EXPECT_EQ(RefCount(single.GetHostPtr()), baseSingle);
    EXPECT_EQ(RefCount(split.GetHostPtr()), baseSplit);
}

INSTANTIATE_TEST_SUITE_P(Cases, BdfSplitFaceCheckTest,
                         ::testing::Combine(::testing::ValuesIn(SplitFaceCases()), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<SplitFaceCase, int>>& info) {
                             // The side is part of the name because test names must be unique
                             // within the suite, and each sheet case occurs once per side, as in
                             // CleanSplitSide1 and CleanSplitSide2.
                             return std::string(std::get<0>(info.param).name) + "Side" +
                                    std::to_string(std::get<1>(info.param));
                         });

class BdfSplitFaceRulesTest : public FaceDiffTest {};

// The corners left after the ends of the shared edge are taken out: those of the single face in
// the clean split, one moved corner or two more in the others.
TEST_F(BdfSplitFaceRulesTest, ClassifyComparesTheCornersLeftAfterTheSharedEnds)
{
    struct Case {
        TopoDS_Shape (*split)();
        int leftAfterShared;
        int kind;
    };
    // The clean split has six distinct vertices, four corners and two cut ends, which leaves 4.
    // The moved halves have eight, because their sides overlap without a common end, which leaves
    // 6. The stretched sheet also leaves 4, but two of them lie at x = 5 instead of x = 4, so
    // equal counts alone do not give kind 1.
    const Case cases[] = {
        {SplitRectangleSheet, 4, 1},
        {SplitSheetHalfMovedAlongCut, 6, 2},
        {SplitSheetHalfStretched, 4, 2},
    };
    for (const Case& c : cases) {
        const MILFace face = Track(RectangleSheet()).GetFirstFace();
        const std::vector<MILFace> halves = FacesOfBody(Track(c.split()));
        ASSERT_EQ(halves.size(), 2u);
        BdfSplitFaceCheck check;
        check.face = face;
        check.side = 2;
        check.AddRelatedFace(halves[0]);
        check.AddRelatedFace(halves[1]);
        BdfFacePair* pair = nullptr;
        ASSERT_TRUE(check.BuildPair(&pair));
        // The caller must delete the pair; check keeps a plain pointer to it and leaves it alone
        // when it goes out of scope.
        std::unique_ptr<BdfFacePair> owned(pair);
        EXPECT_EQ(pair->kind, c.kind);

        // The same steps by hand: the two halves' vertices, each once, less the shared ends.
        MILEntityList q;
        halves[0].GetVertices(q);
        halves[1].GetVertices(q);
        const int before = q.GetCount();
        for (const mil_position& end : PointsOf(check.sharedVertices))
            for (int i = 0; i < q.GetCount(); ++i)
                if (same_point(MILVertex(static_cast<IVertex*>(q.GetAt(i))).GetPoint().value, end)) {
                    // Leaving the inner loop after one removal keeps it from running on with an
                    // index that the removal has shifted, and takes just one vertex per shared
                    // end.
                    q.RemoveAt(i);
                    break;
                }
        // Both ends must have been found. A difference below 2 would mean a shared vertex that
        // belongs to neither half's boundary.
        EXPECT_EQ(before - q.GetCount(), 2);
        EXPECT_EQ(q.GetCount(), c.leftAfterShared);
        MILEntityList p;
        face.GetVertices(p);
        // The moved halves already fail on the count, 4 against 6. The stretched sheet gets past
        // the count and fails on the points.
        EXPECT_EQ(BdfSplitFaceCheck::SameVertexSets(p, q), c.kind == 1);
    }
}

TEST_F(BdfSplitFaceRulesTest, SameVertexSetsPairsEachVertexWithTheFirstAtItsPoint)
{
    const MILBody box = Track(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    // A second box of the same size has different vertex objects at the same points, which
    // separates comparison by point from comparison by identity.
    const MILBody copy = Track(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    const MILBody moved = Track(Moved(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), 0, 0, 1e-3));
    auto vertices = [](const MILFace& f) {
        MILEntityList list;
        f.GetVertices(list);
        return list;
    };
    const MILEntityList top = vertices(FaceNear(box, 5, 10, 30));
    const MILEntityList bottom = vertices(FaceNear(box, 5, 10, 0));
    const MILEntityList copyTop = vertices(FaceNear(copy, 5, 10, 30));
    const MILEntityList movedTop = vertices(FaceNear(moved, 5, 10, 30.001));
    ASSERT_EQ(top.GetCount(), 4);
    // Reversing works on a copy of the list, so top keeps its order for the other cases.
    MILEntityList reversed(top);
    reversed.Reverse();
    MILEntityList three;
    for (int i = 0; i < 3; ++i) three.Add(static_cast<IUnknown*>(top.GetAt(i)));
    // A vertex twice in p takes two vertices at its point from q.
    MILEntityList doubled(three);
    doubled.Add(static_cast<IUnknown*>(top.GetAt(0)));
    MILEntityList doubledInQ(three);
    doubledInQ.Add(static_cast<IUnknown*>(top.GetAt(0)));

    struct Case {
        const char* name;
        const MILEntityList& p;
        const MILEntityList& q;
        bool same;
    };
    // The members are references, and the brace initialisation keeps the two temporary empty lists
    // alive as long as the array. For the vertex twice in p only, both counts are 4, but the
    // second copy finds its only match in q already taken, so the answer is false.
    const Case cases[] = {
        {"itself", top, top, true},
        {"other order", top, reversed, true},
        {"copy at the same points", top, copyTop, true},
        {"moved by 1e-3", top, movedTop, false},
        {"other corners", top, bottom, false},
        {"fewer", top, three, false},
        {"more", three, top, false},
        {"vertex twice in p only", doubled, top, false},
        {"vertex twice in both", doubled, doubledInQ, true},
        {"both empty", MILEntityList(), MILEntityList(), true},
    };
    for (const Case& c : cases) {
        const int qCount = c.q.GetCount();
        EXPECT_EQ(BdfSplitFaceCheck::SameVertexSets(c.p, c.q), c.same) << c.name;
        // SameVertexSets uses up matches as it goes, so this guards against doing that on the
        // caller's list. The lists are shared between cases, and a shortened one would spoil those
        // that follow.
        EXPECT_EQ(c.q.GetCount(), qCount) << c.name << ": q is left as it was";
    }
}

TEST_F(BdfSplitFaceRulesTest, CountVertexEdgesAtACornerOfThreeEdges)
{
    const MILBody box = Track(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    const MILVertex corner = VertexAt(box, mil_position(10, 20, 30));
    ASSERT_FALSE(corner.IsNull());
    // Taken while corner is already held, so only the edges added to the list count as new
    // references.
    const ULONG base = RefCount(box.GetHostPtr());

    MILEntityList edges;
    EXPECT_EQ(BdfSplitFaceCheck::CountVertexEdges(corner, edges), 3);
    // A repeated call finds all three edges in the list, so it adds nothing and reports the total
    // again, not the number newly added.
    EXPECT_EQ(BdfSplitFaceCheck::CountVertexEdges(corner, edges), 3);
    EXPECT_EQ(RefCount(box.GetHostPtr()), base + 3);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MILEdge e(static_cast<IEdge*>(edges.GetAt(i)));
        // Either end is accepted, because an edge may run towards the corner or away from it. The
        // comparison is by vertex object, not by point.
        EXPECT_TRUE(e.StartVertex() == corner.GetHostPtr() || e.EndVertex() == corner.GetHostPtr()) << i;
    }
    // Another corner shares one of them: two more.
    EXPECT_EQ(BdfSplitFaceCheck::CountVertexEdges(VertexAt(box, mil_position(0, 20, 30)), edges), 5);
    // The end of a cut on a sheet: the two parts of the cut side and the cut.
    const MILVertex cutEnd = VertexAt(Track(SplitRectangleSheet()), mil_position(2, 0, 0));
    ASSERT_FALSE(cutEnd.IsNull());
    MILEntityList atCut;
    EXPECT_EQ(BdfSplitFaceCheck::CountVertexEdges(cutEnd, atCut), 3);

    MILEntityList untouched;
    // The list must stay empty too: 0 is the answer for a null vertex, not a count of what the
    // list holds.
    EXPECT_EQ(BdfSplitFaceCheck::CountVertexEdges(MILVertex(), untouched), 0);
    EXPECT_EQ(untouched.GetCount(), 0);
}

// A check that cannot tell which side is which, or has nothing to examine, makes no pair.
TEST_F(BdfSplitFaceRulesTest, NoPairWithoutFaceSideOrTwoRelatedFaces)
{
    const MILFace face = Track(RectangleSheet()).GetFirstFace();
    const std::vector<MILFace> halves = FacesOfBody(Track(SplitRectangleSheet()));
    ASSERT_EQ(halves.size(), 2u);
    struct Case {
        const char* name;
        bool withFace;
        int side;
        int related;
    };
    // Each row spoils one condition and keeps the others valid where it can, so a failure points
    // to the missing guard. Side 0 is the value a check has when nobody sets it.
    const Case cases[] = {
        {"side never set", true, 0, 2},
        {"side 3", true, 3, 2},
        {"no face", false, 2, 2},
        {"one related face", true, 2, 1},
        {"none", true, 1, 0},
    };
    for (const Case& c : cases) {
        BdfSplitFaceCheck check;
        // Left out, face keeps its default null state, which is how the case without a face is
        // made.
        if (c.withFace) check.face = face;
        check.side = c.side;
        for (int i = 0; i < c.related; ++i) check.AddRelatedFace(halves[i]);
        // Set afresh for each case, so a write in one case cannot hide or imitate a write in the
        // next.
        BdfFacePair* out = kNoPair;
        EXPECT_FALSE(check.BuildPair(&out)) << c.name;
        EXPECT_EQ(out, kNoPair) << c.name;
        EXPECT_EQ(check.pair, nullptr) << c.name;
        EXPECT_FALSE(check.pairFound) << c.name;
    }
}

}  // namespace
}  // namespace halvory::test
