// The comparison's attributes on real faces and edges: definitions under the prefix, records
// attached to both edges, marks, face lists, removal with and without destroying, and no road
// from an entity to a freed pair, record or attribute.

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include "MIL/MDLAttribDef.h"
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/facediff/tests/FaceDiffBodies.h"

namespace halvory::test {
namespace {

using FaceDiffAttributesTest = FaceDiffTest;

MILEdge FirstEdgeOf(const MILFace& face)
{
    MILEntityList edges;
    face.GetEdges(edges);
    return MILEdge(static_cast<IEdge*>(edges.GetAt(0)));
}

TEST_F(FaceDiffAttributesTest, RecordsOnBothEdgesInOrder)
{
    const MILBody a = Track(BoxShape());
    const MILBody b = Track(BoxShape());
    const MILEdge e1 = FirstEdgeOf(a.GetFirstFace());
    const MILEdge e2 = FirstEdgeOf(b.GetFirstFace());
    auto* first = new EdgeDiffRecord(e1, e2);
    EXPECT_EQ(first->status, 3);
    EXPECT_TRUE(first->Attach());
    auto* second = new EdgeDiffRecord(e1, MILEdge());
    EXPECT_TRUE(second->Attach());
    // The second record joins the first edge's list behind the first; the null side gets none.
    ASSERT_NE(GetEdgeDiffAttrib(e1), nullptr);
    EXPECT_EQ(GetEdgeDiffAttrib(e1)->items.GetCount(), 2);
    EXPECT_EQ(GetEdgeDiffAttrib(e1)->First(), first);
    EXPECT_EQ(GetEdgeDiffAttrib(e2)->items.GetCount(), 1);
    auto* third = new EdgeDiffRecord(MILEdge(), e2);
    third->Attach();
    EXPECT_EQ(GetEdgeDiffAttrib(e2)->items.GetCount(), 2);
    EXPECT_EQ(GetEdgeDiffAttrib(e1)->items.GetCount(), 2);
    // A freed record leaves the lists that held it.
    delete first;
    EXPECT_EQ(GetEdgeDiffAttrib(e1)->First(), second);
    EXPECT_EQ(GetEdgeDiffAttrib(e2)->First(), third);
}

TEST_F(FaceDiffAttributesTest, MarksAndFaceListsAttachedReadAndRemoved)
{
    const MILBody body = Track(BoxShape());
    const std::vector<MILFace> faces = FacesOfBody(body);
    const MILFace f = faces[0];
    EXPECT_EQ(GetEdgeResolvedAttrib(f), nullptr);
    MarkEdgeResolved(f);
    EDGE_RESOLVED_ATTRIBUTE* mark = GetEdgeResolvedAttrib(f);
    ASSERT_NE(mark, nullptr);
    MarkEdgeResolved(f);
    EXPECT_EQ(GetEdgeResolvedAttrib(f), mark);

    FaceDiff pair(f, faces[1]);
    FACEDIFF_ATTRIBUTE* list = AttachFaceDiffAttrib(f, &pair);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetFaceDiffAttrib(f), list);
    EXPECT_EQ(list->At(0), &pair);
    EXPECT_EQ(AttachFaceDiffAttrib(faces[2], nullptr)->items.GetCount(), 0);

    BdfFacePair record(1);
    BDF_FACEDIFF_ATTRIBUTE* bdf = AttachBdfFaceDiffAttrib(f, &record);
    ASSERT_NE(bdf, nullptr);
    EXPECT_EQ(bdf->mark, 0);
    EXPECT_EQ(bdf->items.GetAt(0), &record);
    EXPECT_EQ(GetBdfFaceDiffAttrib(f), bdf);

    // Removed without destroying: the host forgets it, the object lives on with its holder.
    RemoveFaceDiffAttrib(f, false);
    EXPECT_EQ(GetFaceDiffAttrib(f), nullptr);
    EXPECT_EQ(list->At(0), &pair);
    list->Remove(&pair);
    delete list;
    RemoveBdfFaceDiffAttrib(f, true);
    EXPECT_EQ(GetBdfFaceDiffAttrib(f), nullptr);
    RemoveEdgeResolvedAttribs(body, true);
    EXPECT_EQ(GetEdgeResolvedAttrib(f), nullptr);
    // Nothing is left to remove.
    RemoveEdgeResolvedAttrib(f, true);
}

TEST_F(FaceDiffAttributesTest, AFreedAttributeObjectIsNeverReached)
{
    const MILBody body = Track(BoxShape());
    const MILFace f = body.GetFirstFace();
    MarkEdgeResolved(f);
    delete GetEdgeResolvedAttrib(f);
    EXPECT_EQ(GetEdgeResolvedAttrib(f), nullptr);
    MarkEdgeResolved(f);
    EXPECT_NE(GetEdgeResolvedAttrib(f), nullptr);

    const MILEdge e = FirstEdgeOf(f);
    auto* record = new EdgeDiffRecord(e, MILEdge());
    record->Attach();
    delete GetEdgeDiffAttrib(e);
    EXPECT_EQ(GetEdgeDiffAttrib(e), nullptr);
    delete record;  // its edge leads nowhere now
}

TEST_F(FaceDiffAttributesTest, APairDeletedWhileLinkedLeavesItsFaces)
{
    const std::vector<MILFace> a = FacesOfBody(Track(BoxShape()));
    const std::vector<MILFace> b = FacesOfBody(Track(BoxShape()));
    auto first = std::make_unique<FaceDiff>(a[0], b[0]);
    auto second = std::make_unique<FaceDiff>(a[0], b[1]);
    EXPECT_TRUE(first->LinkToFaces());
    EXPECT_TRUE(second->LinkToFaces());
    EXPECT_EQ(GetFaceDiffAttrib(a[0])->items.GetCount(), 2);
    EXPECT_TRUE(first->IsAmbiguous());
    EXPECT_FALSE(FaceDiff(b[0], b[1]).IsAmbiguous());
    first.reset();
    ASSERT_NE(GetFaceDiffAttrib(a[0]), nullptr);
    EXPECT_EQ(GetFaceDiffAttrib(a[0])->items.GetCount(), 1);
    EXPECT_EQ(GetFaceDiffAttrib(a[0])->At(0), second.get());
    EXPECT_EQ(GetFaceDiffAttrib(b[0])->items.GetCount(), 0);
    // Unlinking keeps the (empty) lists; clearing the marks removes them.
    EXPECT_TRUE(second->UnlinkFromFaces());
    EXPECT_EQ(GetFaceDiffAttrib(a[0])->items.GetCount(), 0);
    MarkEdgeResolved(a[0]);
    EXPECT_TRUE(second->ClearFaceMarks());
    EXPECT_EQ(GetFaceDiffAttrib(a[0]), nullptr);
    EXPECT_EQ(GetEdgeResolvedAttrib(a[0]), nullptr);
    EXPECT_EQ(GetFaceDiffAttrib(b[1]), nullptr);
}

TEST_F(FaceDiffAttributesTest, DefinitionsNeedAPrefixAndAreMadeOnce)
{
    const MILBody body = Track(BoxShape());
    const MDLEntity entity = body.GetFirstFace().Entity();
    // The fixture defined all four under its prefix: defining again keeps them.
    MarkEdgeResolved(body.GetFirstFace());
    EXPECT_TRUE(DefineEdgeResolvedAttrib(entity));
    EXPECT_NE(GetEdgeResolvedAttrib(body.GetFirstFace()), nullptr);
    RemoveEdgeResolvedAttrib(body.GetFirstFace(), true);

    ReleaseEdgeDiffAttribDef();
    ReleaseEdgeResolvedAttribDef();
    ReleaseFaceDiffAttribDef();
    ReleaseBdfFaceDiffAttribDef();
    MILFreeAttribPrefix();
    EXPECT_FALSE(DefineEdgeDiffAttrib(entity));
    EXPECT_FALSE(DefineEdgeResolvedAttrib(entity));
    EXPECT_FALSE(DefineFaceDiffAttrib(entity));
    EXPECT_FALSE(DefineBdfFaceDiffAttrib(entity));
    // Without definitions nothing is attached and nothing is found.
    const MILFace f = body.GetFirstFace();
    MarkEdgeResolved(f);
    EXPECT_EQ(GetEdgeResolvedAttrib(f), nullptr);
    EXPECT_EQ(AttachFaceDiffAttrib(f, nullptr), nullptr);
    EXPECT_EQ(AttachEdgeDiffAttrib(FirstEdgeOf(f), nullptr), nullptr);
    RemoveBdfFaceDiffAttrib(f, true);
    MILSetAttribPrefix(prefix.c_str());
}

}  // namespace
}  // namespace halvory::test
