/*
 * Tests the small parts the geometry checks share: references that count the entity they name,
 * result lists that own their records, the threshold rule of the parameters, and the codes with
 * their names and texts. The first two tests watch the body's reference count, because its faces
 * and edges are counted on the body, so a lost or doubled reference shows up as a wrong number.
 * The parameter test works on plain values. The last test looks codes up through the common
 * functions and prints two outcomes into memory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MIL/tests/MilHostBodies.h"
#include "platform/host/geometry/BodyStore.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtParameters.h"
#include "tools/geometrycheck/checks/DrtProgress.h"
#include "tools/geometrycheck/checks/DrtResults.h"

namespace {

using halvory::test::EdgesOf;
using halvory::test::FacesOf;
using halvory::test::MakeBlock;
using halvory::test::RefCount;

// A reference object adds one to the body's count while it names an entity and nothing while it is
// empty, however often it is set or assigned.
TEST(DrtEntityRefTest, ReferencesHoldExactlyOneCountOfTheirOwn)
{
    auto body = MakeBlock();
    ASSERT_TRUE(body);
    auto faces = FacesOf(body.Get());
    const ULONG base = RefCount(body.Get());  // faces share the body's count

    {
        FRFACEREF ref;
        EXPECT_EQ(ref.GetEntity(), nullptr);
        ref.Set(faces[0].Get());
        EXPECT_EQ(RefCount(body.Get()), base + 1);
        ref.Set(faces[0].Get());  // the same entity again: still one
        EXPECT_EQ(RefCount(body.Get()), base + 1);
        ref = ref;                // self-assignment
        EXPECT_EQ(RefCount(body.Get()), base + 1);

        FRFACEREF other(faces[1].Get());
        EXPECT_EQ(RefCount(body.Get()), base + 2);
        EXPECT_TRUE(ref != other);
        // The assignment gives back the count on faces[0] and takes one on faces[1]; both faces
        // count on the same body, so the total stays at base + 2.
        ref = other;
        EXPECT_EQ(RefCount(body.Get()), base + 2);
        EXPECT_TRUE(ref == other);
        EXPECT_EQ(ref.GetEntity(), faces[1].Get());

        ref.Set(nullptr);
        EXPECT_EQ(ref.GetEntity(), nullptr);
        EXPECT_EQ(RefCount(body.Get()), base + 1);
    }
    EXPECT_EQ(RefCount(body.Get()), base);
}

// Follows the count through filling and clearing: clearing has to delete the records, and their
// deletion gives back the faces and edges they hold.
TEST(DrtResultsTest, ClearingDeletesEveryRecordAndReleasesItsEntities)
{
    DrtResultList<DrtShortEdge> empty;
    EXPECT_EQ(DrtClearResults(empty).code, 0);
    EXPECT_EQ(empty.GetCount(), 0);

    // Read before the block opens, so that the comparison after it shows whether the body itself
    // was freed once the handles and records were gone.
    const long liveBefore = halvory::platform::LiveBodyCount();
    {
        auto body = MakeBlock();
        auto faces = FacesOf(body.Get());
        auto edges = EdgesOf(body.Get());
        const ULONG base = RefCount(body.Get());

        DrtResultList<DrtShortEdge> records;
        for (int i = 0; i < 3; ++i) {
            auto* record = new DrtShortEdge;
            // The second SetFace with the same face must add no count, so each record accounts for
            // two: 3 * (face + edge) = 6 after the loop.
            record->SetFace(faces[i].Get());
            record->SetFace(faces[i].Get());
            record->SetEdge(edges[i].Get());
            record->SetLength(0.5 + i);
            record->SetReferencePerimeter(40);
            DrtAppendResult(records, record);
            DrtAppendResult(records, record);  // held once
        }
        EXPECT_EQ(records.GetCount(), 3);
        EXPECT_EQ(RefCount(body.Get()), base + 6);

        IEdge* edge = nullptr;
        double length = 0;
        EXPECT_EQ(records.GetAt(2)->GetEdge(edge).code, 0);
        EXPECT_EQ(edge, edges[2].Get());
        // The loop gave the record at index 2 a length of 0.5 + 2 = 2.5.
        records.GetAt(2)->GetLength(length);
        EXPECT_DOUBLE_EQ(length, 2.5);
        EXPECT_EQ(RefCount(body.Get()), base + 6);  // the getter lends the pointer

        auto* skew = new DrtSkewEdgeAngle;
        skew->SetEdge(edges[0].Get());
        // Starts as a real face, so the test proves that the getter writes null when no other face
        // was set.
        IFace2* missing = faces[0].Get();
        skew->GetOtherFace(missing);
        EXPECT_EQ(missing, nullptr);
        DrtResultList<DrtSkewEdgeAngle> skews;
        DrtAppendResult(skews, skew);
        auto* vertex = new DrtNonManifoldVertex;
        vertex->SetEdge(edges[1].Get());
        DrtResultList<DrtNonManifoldVertex> vertices;
        DrtAppendResult(vertices, vertex);
        // The skew record and the vertex record hold one edge each: 6 + 2 = 8.
        EXPECT_EQ(RefCount(body.Get()), base + 8);

        // The lists are cleared while the body is still alive, so that its count can be read back
        // at base.
        EXPECT_EQ(DrtClearResults(records).code, 0);
        EXPECT_EQ(DrtClearResults(skews).code, 0);
        EXPECT_EQ(DrtClearResults(vertices).code, 0);
        EXPECT_EQ(records.GetCount(), 0);
        EXPECT_FALSE(records.Find(nullptr));
        EXPECT_EQ(RefCount(body.Get()), base);
    }
    EXPECT_EQ(halvory::platform::LiveBodyCount(), liveBefore);
}

TEST(DrtParametersTest, DefaultsAndThresholds)
{
    DrtParameters p;
    double v = 0;
    p.GetLengthTolerance(v);
    EXPECT_EQ(v, 1e-6);
    p.GetAngleTolerance(v);
    EXPECT_EQ(v, 1e-6);
    p.GetAreaTolerance(v);
    EXPECT_EQ(v, 1e-12);

    EXPECT_EQ(p.SetThreshold(0.1).code, 0);
    // 0.1 * 30 = 3.0 while the threshold is a factor; in absolute mode the reference plays no part
    // and 0.1 itself comes back.
    EXPECT_DOUBLE_EQ(p.ThresholdFor(30), 3.0);  // a factor of the reference
    p.SetAbsolute(1);
    EXPECT_DOUBLE_EQ(p.ThresholdFor(30), 0.1);

    DrtAlgorithm algorithm;
    algorithm.SetParameters(p);
    DrtParameters copy;
    algorithm.GetParameters(copy);
    int absolute = 0;
    copy.GetAbsolute(absolute);
    EXPECT_EQ(absolute, 1);
    EXPECT_DOUBLE_EQ(copy.Threshold(), 0.1);
}

TEST(DrtCodesTest, BothModulesAnswerTheirNamesAndTexts)
{
    struct Row {
        int code;
        const char* name;
        const char* text;
    };
    // The error rows repeat their name as text; the phase rows have an empty text except for the
    // last one.
    const Row rows[] = {
        {DrtErrorCode(0), "Drt_ERROR_exception", "Drt_ERROR_exception"},
        {DrtErrorCode(1), "Drt_ERROR_initialize_failed", "Drt_ERROR_initialize_failed"},
        {DrtErrorCode(2), "Drt_ERROR_invalid_part", "Drt_ERROR_invalid_part"},
        {DrtErrorCode(3), "Drt_ERROR_user_abort", "Drt_ERROR_user_abort"},
        {DrtPhaseCode(0), "DRT_START", ""},
        {DrtPhaseCode(3), "DRT_PRE_SHORT_EDGE_ANALYSIS", ""},
        {DrtPhaseCode(4), "DRT_POST_SHORT_EDGE_ANALYSIS", ""},
        {DrtPhaseCode(7), "DRT_PRE_SMALL_FACE_ANALYSIS", ""},
        {DrtPhaseCode(8), "DRT_POST_SMALL_FACE_ANALYSIS", ""},
        {DrtPhaseCode(14), "DRT_POST_DISCONTINUOUS_EDGE_ANALYSIS", ""},
        {DrtPhaseCode(15), "DRT_END", "sixteen"},
    };
    for (const Row& row : rows) {
        const MILErrorEntry entry = MILErrorText(row.code);
        ASSERT_NE(entry.name, nullptr) << row.name;
        EXPECT_STREQ(entry.name, row.name);
        EXPECT_STREQ(entry.text, row.text);
        EXPECT_STREQ(CallBackModuleName(row.code), "DRT");
    }
    // Local numbers start at 0, so the last rows above, error 3 and phase 15, go with counts of 4
    // and 16.
    EXPECT_EQ(DrtErrorModule().Count(), 4);
    EXPECT_EQ(DrtPhaseModule().Count(), 16);
    EXPECT_LT(DrtErrorModule().Index(), DrtPhaseModule().Index());
    EXPECT_NE(DrtErrorCode(0), DrtPhaseCode(0));

    // The buffer starts as zeros and is longer than the two lines, so it can be read as a string.
    // The stream has to be closed first, because its output may sit in the stream's own buffer
    // until then.
    char buffer[128] = {};
    FILE* stream = fmemopen(buffer, sizeof buffer, "w");
    PrintCallBackOutcome(0, stream);
    PrintCallBackOutcome(DrtErrorCode(3), stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer), "CallBack: ok\nCallBack: error number " + std::to_string(DrtErrorCode(3)) + "\n");
}

}  // namespace
