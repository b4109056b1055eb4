// Reference curves and entity references without a host object: the null and empty cases.
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/tests/FeatureModelFixture.h"

namespace halvory::test {
namespace entityparam_test {

TEST(modEntityRef, ANullEntityHasTypeZeroAndShowsADash)
{
    MessageMapScope messages;
    // A null entity is valid input: the type name falls back to a dash, while the feature and
    // curve kind names stay empty.
    modEntityRef a(nullptr);
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.GetTypeName(), "-");
    EXPECT_EQ(a.GetFeatureName(), "");
    EXPECT_EQ(a.GetCurveKindName(), "");
    modEntityRef copy(a);
    EXPECT_EQ(copy.entity, nullptr);
}

TEST(modParam, ReferenceCurvesWithoutSegmentsAreEqualOnlyUnderOperator3)
{
    EXPECT_EQ(modParam<IReferenceCurve*>::Compare(modParam<IReferenceCurve*>(nullptr), modParam<IReferenceCurve*>(nullptr)), 1);
    // Two nulls are not enough for a match: under the not-equal operator the result is -1, not
    // compared, and the greater operator does the same for sketch points.
    EXPECT_EQ(modParam<IReferenceCurve*>::Compare(modParam<IReferenceCurve*>(nullptr, modParamOpNotEqual),
                                                  modParam<IReferenceCurve*>(nullptr)),
              -1);
    EXPECT_EQ(modParam<ISketchPoint*>::Compare(modParam<ISketchPoint*>(nullptr, modParamOpGreater),
                                               modParam<ISketchPoint*>(nullptr)),
              -1);
}

TEST(CompareParamValues, EdgesAndVerticesUnderAnotherOperatorCountAsADifference)
{
    MessageMapScope messages;
    RecordList records;
    // The calls below add to the same counters and list, so the totals are sums: one for the edges
    // and one for the vertices.
    double total = 0, equal = 0;
    CompareParamValues("E", modParam<IEdge*>(nullptr, modParamOpNone), modParam<IEdge*>(nullptr), records.Get(), &total, &equal, "q");
    // Here the operator is the equal one, and two null vertices still count as a difference.
    CompareParamValues("V", modParam<IVertex*>(nullptr, modParamOpEqual), modParam<IVertex*>(nullptr), records.Get(), &total, &equal);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(equal, 0);
    ASSERT_EQ(records.Size(), 2);
    EXPECT_EQ(Describe(records.At(0)), "E|q|0|-|-");
    // Planes and axes under another operator are not counted.
    EXPECT_EQ(CompareParamValues("P", modParam<IRefPlane*>(nullptr, modParamOpNone), modParam<IRefPlane*>(nullptr), records.Get(), &total, &equal), -1);
    // Result -1 leaves the counters at their earlier values, which is why the total is still 2.
    EXPECT_EQ(CompareParamValues("A", modParam<IRefAxis*>(nullptr, 5), modParam<IRefAxis*>(nullptr), records.Get(), &total, &equal), -1);
    EXPECT_EQ(total, 2);
}

}  // namespace entityparam_test
}  // namespace halvory::test
