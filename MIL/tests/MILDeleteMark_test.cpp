/*
 * Checks the delete mark as it is set, tested and cleared on single faces, carried into a copied
 * body, and ignored for null handles. The definition behind the mark is shared process state: it
 * starts out null, the first mark on a real entity creates it, and it lasts until released. The
 * fixture's teardown releases it, so each test can rely on starting without one.
 */
#include <gtest/gtest.h>

#include "MIL/CV/MDL/MILDeleteMark.h"
#include "MIL/tests/MilAttribFixture.h"

namespace {

using halvory::test::ComPtr;
using halvory::test::MilAttribTest;

class MILDeleteMarkTest : public MilAttribTest {
protected:
    void TearDown() override
    {
        MILReleaseDeleteMark();
        MilAttribTest::TearDown();
    }
};

TEST_F(MILDeleteMarkTest, MarkTestAndClearOneFace)
{
    MDLFace f(faces[0].Get());
    EXPECT_FALSE(MILHasDeleteMark(f));  // no definition yet
    EXPECT_EQ(MILDeleteMarkDef(), nullptr);
    MILSetDeleteMark(f);  // defines the mark on first use
    ASSERT_NE(MILDeleteMarkDef(), nullptr);
    EXPECT_FALSE(HostAccepts(face, prefix + "TRV_AFR_DELFAS_ATTRIB_DEF"));
    EXPECT_EQ(Raw(face, MILDeleteMarkDef()), "TRV_AFR_DELFAS_ATTRIB");
    EXPECT_TRUE(MILHasDeleteMark(f));
    EXPECT_FALSE(MILHasDeleteMark(MDLFace(faces[1].Get())));
    MILClearDeleteMark(f);
    EXPECT_FALSE(MILHasDeleteMark(f));

    // Defining the mark a second time must keep the existing definition, hence the same pointer;
    // only the release brings back null.
    const MDLAttribDef* def = MILDeleteMarkDef();
    MILDefineDeleteMark(face);
    EXPECT_EQ(MILDeleteMarkDef(), def);
    MILReleaseDeleteMark();
    EXPECT_EQ(MILDeleteMarkDef(), nullptr);
}

TEST_F(MILDeleteMarkTest, MarkedFacesAreFoundInACopyAndClearedOnTheWholeBody)
{
    const int marked[] = {1, 4};
    // Marks through the entity overload, while the checks below read through the face overload.
    for (int i : marked) MILSetDeleteMark(MDLEntity(halvory::test::EntityOf(faces[i].Get()).Get()));

    ComPtr<IBody2> copy;
    ASSERT_EQ(body->ICopy(copy.Put()), S_OK);
    MDLBody copied(copy.Get());
    MILEntityList copiedFaces;
    ASSERT_EQ(copied.GetAllFaces(copiedFaces).value, 6);
    int found = 0;
    for (int i = 0; i < copiedFaces.GetCount(); ++i)
        found += MILHasDeleteMark(MDLFace(static_cast<IFace2*>(copiedFaces.GetAt(i)))) ? 1 : 0;
    EXPECT_EQ(found, 2);

    MILClearDeleteMarks(MDLBody(body.Get()));
    for (auto& f : faces) EXPECT_FALSE(MILHasDeleteMark(MDLFace(f.Get())));
    // The copy keeps its own marks.
    EXPECT_TRUE(MILHasDeleteMark(MDLFace(static_cast<IFace2*>(copiedFaces.GetAt(1)))) ||
                MILHasDeleteMark(MDLFace(static_cast<IFace2*>(copiedFaces.GetAt(4)))));
}

TEST_F(MILDeleteMarkTest, NullHandlesMarkNothing)
{
    MILSetDeleteMark(MDLFace());
    MILSetDeleteMark(MDLEntity());
    // Null handles are turned away before the definition is created, so it is still null after
    // both calls.
    EXPECT_EQ(MILDeleteMarkDef(), nullptr);
    MILSetDeleteMark(MDLFace(faces[0].Get()));
    EXPECT_FALSE(MILHasDeleteMark(MDLFace()));
    MILClearDeleteMark(MDLFace());
    MILClearDeleteMarks(MDLBody());
    EXPECT_TRUE(MILHasDeleteMark(MDLFace(faces[0].Get())));
}

}  // namespace
