// The face comparisons of the feature readers on blocks of the host's modeller.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilHostBodies.h"
#include "bodydiff/BodyDiffOptions.h"
#include "featuremodel/EntityCompare.h"

namespace halvory::test {
namespace facesets_test {

class FaceSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetBodyDiffOptions();
        m_block = MakeBlock(10, 20, 30);
        m_copy = MakeBlock(10, 20, 30);
        m_taller = MakeBlock(10, 20, 35);
        ASSERT_TRUE(m_block && m_copy && m_taller);
    }
    void TearDown() override
    {
        GetBodyDiffOptions() = m_saved;
        MILFreeCacheAttribs();
    }
    static QMFpArray<IFace*> List(const std::vector<ComPtr<IFace2>>& faces)
    {
        QMFpArray<IFace*> list;
        for (const auto& f : faces)
            list.Add(f.Get());
        return list;
    }
    // Boxes of the host carry a small gap around the face.
    static bool Near(double a, double b) { return std::abs(a - b) < 1e-3; }
    // The first face whose box has the given low and high z.
    static IFace2* FaceAtZ(const std::vector<ComPtr<IFace2>>& faces, double low, double high)
    {
        for (const auto& f : faces) {
            double box[6] = {};
            f->IGetBox(box);
            if (Near(box[2], low) && Near(box[5], high))
                return f.Get();
        }
        return nullptr;
    }

    BodyDiffOptions m_saved;
    ComPtr<IBody2> m_block, m_copy, m_taller;
};

TEST_F(FaceSets, BodiesAndFaceListsAgreeWhenEveryFaceHasAPartner)
{
    EXPECT_TRUE(IsSameBody(m_block.Get(), m_copy.Get()));
    // The taller block's bottom lies apart: one face on each side has no partner.
    EXPECT_FALSE(IsSameBody(m_block.Get(), m_taller.Get()));
    // The comparison runs with the feature readers' tolerances, which stay in force.
    EXPECT_EQ(GetBodyDiffOptions().linearTolerance, 1e-6);
    EXPECT_EQ(GetBodyDiffOptions().angularTolerance, 1e-9);

    QMFpArray<IBody2*> one, copy, taller, two;
    one.Add(m_block.Get());
    copy.Add(m_copy.Get());
    taller.Add(m_taller.Get());
    two.Add(m_copy.Get());
    two.Add(m_taller.Get());
    EXPECT_TRUE(CompareBodySets(one, copy));
    EXPECT_FALSE(CompareBodySets(one, taller));
    EXPECT_FALSE(CompareBodySets(one, two));

    auto faces = FacesOf(m_block.Get()), copies = FacesOf(m_copy.Get());
    QMFpArray<IFace*> a = List(faces), b = List(copies), shorter = List(copies), empty1, empty2;
    shorter.RemoveAt(0);
    EXPECT_TRUE(IsSameFaceList(a, b));
    EXPECT_TRUE(CompareFaceSets(a, b));
    EXPECT_FALSE(IsSameFaceList(a, shorter));
    EXPECT_FALSE(CompareFaceSets(a, shorter));
    EXPECT_TRUE(CompareFaceSets(empty1, empty2));
    EXPECT_TRUE(IsSameFaceSet(2, static_cast<IFace**>(nullptr), 2, static_cast<IFace**>(nullptr)));
    EXPECT_FALSE(IsSameFaceSet(1, a.begin(), 2, b.begin()));
}

TEST_F(FaceSets, SingleFacesArePairedAsIdenticalOrChanged)
{
    auto faces = FacesOf(m_block.Get()), copies = FacesOf(m_copy.Get()), tall = FacesOf(m_taller.Get());
    // The host's blocks reach down from z = 0.
    IFace2* top = FaceAtZ(faces, 0, 0);
    IFace2* bottom = FaceAtZ(faces, -30, -30);
    IFace2* copyTop = FaceAtZ(copies, 0, 0);
    IFace2* side = FaceAtZ(faces, -30, 0);
    ASSERT_TRUE(top && bottom && copyTop && side);
    double own[6] = {};
    side->IGetBox(own);
    IFace2* tallSide = nullptr;
    for (const auto& f : tall) {
        double box[6] = {};
        f->IGetBox(box);
        if (Near(box[2], -35) && Near(box[0], own[0]) && Near(box[3], own[3]) && Near(box[1], own[1]) &&
            Near(box[4], own[4]))
            tallSide = f.Get();
    }
    ASSERT_TRUE(top && bottom && copyTop && side && tallSide);
    EXPECT_TRUE(IsSameFace(top, copyTop));
    EXPECT_TRUE(CompareFacePair(top, copyTop));
    EXPECT_FALSE(IsSameFace(top, bottom));
    EXPECT_FALSE(CompareFacePair(top, nullptr));
    // A side that grew is a changed pair: the same face for the readers.
    EXPECT_TRUE(CompareFacePair(side, tallSide));
}

}  // namespace facesets_test
}  // namespace halvory::test
