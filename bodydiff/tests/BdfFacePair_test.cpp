/*
 * Checks how BdfFacePair holds faces of two bodies: which references it takes and gives back, what
 * its getters answer for a side with no, one or several faces, and when it says that edge counts
 * differ. Blocks supply the bodies, FacesOf supplies their faces, and Counts compares each body's
 * reference count with a baseline read beforehand. The edge-count test splits a block's top to get
 * a face with five edges. The last test turns to the lists of BdfResult and to BdfCompareInts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt.hxx>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/tests/MilHostBodies.h"
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/results/BdfFacepairChangeInfo.h"
#include "bodydiff/recognition/tests/RecognitionFaces.h"
#include "platform/host/geometry/BodyStore.h"

namespace {

using halvory::test::ComPtr;
using halvory::test::FacesOf;
using halvory::test::MakeBlock;
using halvory::test::RefCount;

// Only compared, never dereferenced. A getter that wrote its output on failure, even with null,
// would change it and be noticed.
IFace2* const kUntouched = reinterpret_cast<IFace2*>(0x5a5a);

// Reference counts of two bodies (each face answers its body's count), checked against the
// counts before the pair existed.
struct Counts {
    IBody2* a;
    IBody2* b;
    // Initialisers run in declaration order, so the pointers must stay above the two baselines.
    // Counts{x, y} sets only the pointers, and the counts are read at that moment.
    ULONG baseA = RefCount(a);
    ULONG baseB = RefCount(b);
    void Expect(ULONG moreA, ULONG moreB, const char* when) const
    {
        EXPECT_EQ(RefCount(a), baseA + moreA) << when;
        EXPECT_EQ(RefCount(b), baseB + moreB) << when;
    }
};

TEST(BdfFacePairTest, ReferencesAreTakenOncePerFaceAndReleasedOnce)
{
    const long liveBefore = halvory::platform::LiveBodyCount();
    {
        ComPtr<IBody2> first = MakeBlock(10, 20, 30);
        ComPtr<IBody2> second = MakeBlock(10, 20, 31);
        ASSERT_TRUE(first && second);
        const std::vector<ComPtr<IFace2>> faces1 = FacesOf(first.Get());
        const std::vector<ComPtr<IFace2>> faces2 = FacesOf(second.Get());
        ASSERT_EQ(faces1.size(), 6u);
        ASSERT_EQ(faces2.size(), 6u);
        // Taken after FacesOf, since the references in the two vectors count towards the bodies
        // and belong in the baseline.
        const Counts counts{first.Get(), second.Get()};

        // Empty pair.
        delete new BdfFacePair(1);
        counts.Expect(0, 0, "empty pair");

        // One face a side.
        {
            auto pair = std::make_unique<BdfFacePair>(2);
            EXPECT_EQ(pair->AddFace1(faces1[0].Get()).code, 0);
            EXPECT_EQ(pair->AddFace2(faces2[0].Get()).code, 0);
            counts.Expect(1, 1, "one face a side");
            IFace2* face = nullptr;
            EXPECT_EQ(pair->GetFace1(face).code, 0);
            EXPECT_EQ(face, faces1[0].Get());
            EXPECT_EQ(pair->GetFace2(face).code, 0);
            EXPECT_EQ(face, faces2[0].Get());
            int kind = -1;
            EXPECT_EQ(pair->GetKind(kind).code, 0);
            EXPECT_EQ(kind, 2);
            // Still one each: the single-face getters add no reference, so their caller has none
            // to release.
            counts.Expect(1, 1, "after the getters");
        }
        counts.Expect(0, 0, "one face a side, deleted");

        // Two faces on the first side.
        {
            auto pair = std::make_unique<BdfFacePair>(0);
            pair->AddFace1(faces1[1].Get());
            pair->AddFace1(faces1[2].Get());
            pair->AddFace2(faces2[1].Get());
            counts.Expect(2, 1, "two on one side");
            IFace2* face = kUntouched;
            const Outcome o = pair->GetFace1(face);
            EXPECT_EQ(o.code, BDF_ERROR_general_error);
            EXPECT_STREQ(o.ErrorText(), "BDF_ERROR_general_error");
            EXPECT_EQ(face, kUntouched);
            {
                BdfFaceList list;
                EXPECT_EQ(pair->GetFaces1(list).code, 0);
                ASSERT_EQ(list.GetCount(), 2);
                EXPECT_EQ(list.GetAt(0), faces1[1].Get());
                EXPECT_EQ(list.GetAt(1), faces1[2].Get());
                // The list takes references of its own: two from the pair and two from the list
                // make 4.
                counts.Expect(4, 1, "copied into a caller's list");
                EXPECT_EQ(pair->GetFaces2(list).code, 0);
                // The call appends to what the list holds, 2 + 1 = 3, instead of replacing it.
                EXPECT_EQ(list.GetCount(), 3);
                counts.Expect(4, 2, "second side copied too");
            }
            counts.Expect(2, 1, "caller's list gone");
            EXPECT_FALSE(pair->EdgeCountsDiffer());
        }
        counts.Expect(0, 0, "two on one side, deleted");
    }
    // Compared outside the inner scope, because the ComPtrs must have let go of both bodies first.
    EXPECT_EQ(halvory::platform::LiveBodyCount(), liveBefore);
}

TEST(BdfFacePairTest, EmptySidesAndNullFacesGiveTheGeneralError)
{
    ComPtr<IBody2> body = MakeBlock();
    const std::vector<ComPtr<IFace2>> faces = FacesOf(body.Get());
    ASSERT_FALSE(faces.empty());
    BdfFacePair pair(1);
    IFace2* face = kUntouched;
    EXPECT_EQ(pair.GetFace1(face).code, BDF_ERROR_general_error);
    EXPECT_EQ(pair.GetFace2(face).code, BDF_ERROR_general_error);
    EXPECT_EQ(face, kUntouched);

    BdfFaceList list;
    // One face is put in beforehand, so the checks below show that a failed call neither clears
    // the list nor adds to it.
    list.AddCounted(faces[0].Get());
    EXPECT_EQ(pair.GetFaces1(list).code, BDF_ERROR_general_error);
    EXPECT_EQ(pair.GetFaces2(list).code, BDF_ERROR_general_error);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), faces[0].Get());

    EXPECT_EQ(pair.AddFace1(nullptr).code, BDF_ERROR_general_error);
    EXPECT_EQ(pair.AddFace2(nullptr).code, BDF_ERROR_general_error);
    EXPECT_EQ(pair.faces1.GetCount(), 0);
    EXPECT_EQ(pair.faces2.GetCount(), 0);
    EXPECT_FALSE(pair.EdgeCountsDiffer());

    EXPECT_EQ(pair.SetKind(3).code, 0);
    EXPECT_EQ(pair.SetSubKind(2).code, 0);
    EXPECT_EQ(pair.kind, 3);
    EXPECT_EQ(pair.subKind, 2);
    // The pair owns its change records: this one goes with the pair (the leak check sees it).
    BdfFacepairChangeInfo* change = new BdfFacepairTranslationalChange();
    pair.changes.Add(change);
    EXPECT_EQ(pair.changes.GetAt(0), change);
}

int EdgeCount(IFace2* face) { return MILFace(face).GetNumEdges().value; }

// A block whose top face is split in two by an edge across it: the side faces the edge ends
// on get a fifth edge.
TEST(BdfFacePairTest, EdgeCountsDifferBetweenABlockFaceAndASplitOne)
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    TopoDS_Face top;
    for (TopExp_Explorer e(box, TopAbs_FACE); e.More(); e.Next()) {
        const TopoDS_Face f = TopoDS::Face(e.Current());
        const BRepAdaptor_Surface surface(f);
        // The top is the plane at z = 30 whose axis runs along z. The height alone could also
        // match a side face whose plane has its origin at that height, and fabs accepts an axis
        // pointing up or down.
        if (surface.GetType() == GeomAbs_Plane && std::fabs(surface.Plane().Location().Z() - 30) < 1e-9 &&
            std::fabs(surface.Plane().Axis().Direction().Z()) > 0.5)
            top = f;
    }
    ASSERT_FALSE(top.IsNull());
    BRepFeat_SplitShape splitter(box);
    // The edge runs at x = 5 from y = 0 to y = 20, the whole depth of the top, so it cuts the face
    // in two. Its ends divide the top edges of the y = 0 and y = 20 sides, giving each of those
    // sides 4 + 1 = 5 edges.
    splitter.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(5, 0, 30), gp_Pnt(5, 20, 30)).Edge(), top);
    splitter.Build();
    ASSERT_TRUE(splitter.IsDone());

    ComPtr<IBody2> block = MakeBlock(10, 20, 30);
    ComPtr<IBody2> split = halvory::test::ShapeBody(splitter.Shape());
    ASSERT_TRUE(block && split);
    const std::vector<ComPtr<IFace2>> blockFaces = FacesOf(block.Get());
    const std::vector<ComPtr<IFace2>> splitFaces = FacesOf(split.Get());
    ASSERT_EQ(splitFaces.size(), 7u);
    IFace2* four = nullptr;
    IFace2* five = nullptr;
    for (const auto& f : splitFaces) {
        if (EdgeCount(f.Get()) == 4 && !four) four = f.Get();
        if (EdgeCount(f.Get()) == 5) five = f.Get();
    }
    ASSERT_TRUE(four && five);
    ASSERT_EQ(EdgeCount(blockFaces[0].Get()), 4);

    struct Case {
        IFace2* first;
        IFace2* second;
        bool differ;
    };
    const Case cases[] = {
        {blockFaces[0].Get(), five, true},
        {five, blockFaces[0].Get(), true},
        {blockFaces[0].Get(), four, false},
        {blockFaces[0].Get(), blockFaces[1].Get(), false},
    };
    for (const Case& c : cases) {
        // A new pair each time, because AddFace1 and AddFace2 accumulate.
        BdfFacePair pair(2);
        pair.AddFace1(c.first);
        pair.AddFace2(c.second);
        EXPECT_EQ(pair.EdgeCountsDiffer(), c.differ);
    }
    // With two faces on one side there is no single face to count.
    BdfFacePair merged(0);
    merged.AddFace1(blockFaces[0].Get());
    // The five-edged face goes in first: comparing just the first face of each side would see 4
    // against 5 and give true.
    merged.AddFace2(five);
    merged.AddFace2(four);
    EXPECT_FALSE(merged.EdgeCountsDiffer());
}

TEST(BdfResultTest, FaceListsHoldTheirFacesAndThreeWayComparison)
{
    ComPtr<IBody2> body = MakeBlock();
    const std::vector<ComPtr<IFace2>> faces = FacesOf(body.Get());
    const ULONG base = RefCount(body.Get());
    {
        BdfResult result;
        result.onlyInFirst.AddCounted(faces[0].Get());
        result.onlyInSecond.AddCounted(faces[1].Get());
        auto* pair = new BdfFacePair(1);
        pair->AddFace1(faces[2].Get());
        result.identicalPairs.Add(pair);
        // One reference from each of the two lists and one from the pair.
        EXPECT_EQ(RefCount(body.Get()), base + 3);
        // The pair objects belong to the record's owner.
        for (int i = 0; i < result.identicalPairs.GetCount(); ++i) delete result.identicalPairs.GetAt(i);
        // Only the pair's reference is gone. identicalPairs still holds the deleted pointer, so
        // the record's destructor must not delete its pairs.
        EXPECT_EQ(RefCount(body.Get()), base + 2);
    }
    EXPECT_EQ(RefCount(body.Get()), base);
    // The result is a sign and not a difference: 3 against -7 gives 1, not 10.
    EXPECT_EQ(BdfCompareInts(1, 2), -1);
    EXPECT_EQ(BdfCompareInts(2, 2), 0);
    EXPECT_EQ(BdfCompareInts(3, -7), 1);
}

}  // namespace
