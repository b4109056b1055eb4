// Facets, vertices and 3D edges on small hand-built bodies whose answers are known exactly.
#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lib_facet_test {

namespace {

using P = std::array<double, 3>;

qmtklLibFacet* Tri(qmtklLibFace* face, P a, P b, P c, int id)
{
    qmtklLibFacet* f = face->AddFacet(face->AddVertex(a[0], a[1], a[2], nullptr),
                                      face->AddVertex(b[0], b[1], b[2], nullptr),
                                      face->AddVertex(c[0], c[1], c[2], nullptr), id, nullptr);
    if (f)
        f->ComputeNormal();
    return f;
}

TEST(qmtklLibFacet, NormalAreaCentroidAndBox)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    qmtklLibFacet* f = Tri(face, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 7);
    double n[3], c[3], box[6];
    f->GetNormal(n);
    EXPECT_EQ(n[2], 1.0);
    EXPECT_DOUBLE_EQ(f->GetArea(), 0.5);
    f->GetCentroid(c);
    EXPECT_NEAR(c[0], 1.0 / 3, 1e-15);
    f->GetBox(box);
    EXPECT_EQ(box[3], 1.0);
    EXPECT_EQ(box[5], 0.0);
    EXPECT_EQ(f->GetId(), 7);
    EXPECT_EQ(f->GetValue(), -1.0);
    EXPECT_EQ(f->GetStatus(), 85);
    f->SetStatus(0x1ff);
    EXPECT_EQ(f->GetStatus(), 0xff);
    f->SetId(9);
    EXPECT_EQ(face->FindFacet(9), f);
    EXPECT_EQ(face->FindFacet(7), nullptr);
}

TEST(qmtklLibFacet, DegenerateTriangleKeepsItsNormalAndIsASliver)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    qmtklLibFacet* line = Tri(face, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1);
    ASSERT_NE(line, nullptr); // collinear corners are accepted by the face
    EXPECT_EQ(line->ComputeNormal(), 0);
    double n[3];
    line->GetNormal(n);
    EXPECT_EQ(n[0] + n[1] + n[2], 0.0);
    EXPECT_EQ(line->IsSliver(), 1);
    double up[3] = {0, 0, 5};
    line->SetNormal(up); // a normal set by hand on a zero-area facet: still a sliver
    EXPECT_EQ(line->IsSliver(), 1);

    struct Case {
        P a, b, c;
        int sliver;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {0, 0.1, 0}, 1},                  // L^2/A = 200
        {{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(3.0) / 2, 0}, 0}, // equilateral
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},
    };
    for (const Case& k : cases) {
        qmtklLibFacet* f = Tri(face, k.a, k.b, k.c, 2);
        EXPECT_EQ(f->IsSliver(), k.sliver);
    }
}

// A facet asked again after one of its corners moved, or after a new normal, answers for its
// shape as it is then, not as it was when first asked.
TEST(qmtklLibFacet, TheSliverAnswerFollowsMovedCornersAndANewNormal)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    qmtklLibFacet* f = Tri(face, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1);
    ASSERT_NE(f, nullptr);
    qmtklLibVertex* third = f->GetVertices()[2];
    struct Step {
        const char* what;
        void (*change)(qmtklLibFacet*, qmtklLibVertex*);
        int sliver;
    };
    const Step steps[] = {
        {"the third corner moved close to the first edge: L^2/A = 200",
         [](qmtklLibFacet*, qmtklLibVertex* v) {
             const double p[3] = {0, 0.01, 0};
             v->SetPosition(p);
         },
         1},
        {"moved back", [](qmtklLibFacet*, qmtklLibVertex* v) {
             const double p[3] = {0, 1, 0};
             v->SetPosition(p);
         },
         0},
        {"onto the first corner, its normal kept", [](qmtklLibFacet*, qmtklLibVertex* v) {
             const double d[3] = {0, 1, 0};
             v->Translate(d);
         },
         1},
        {"back off it", [](qmtklLibFacet*, qmtklLibVertex* v) {
             const double d[3] = {0, -1, 0};
             v->Translate(d);
         },
         0},
        {"a zero normal", [](qmtklLibFacet* g, qmtklLibVertex*) {
             double zero[3] = {0, 0, 0};
             g->SetNormal(zero);
         },
         1},
        {"the normal worked out again", [](qmtklLibFacet* g, qmtklLibVertex*) { g->ComputeNormal(); }, 0},
    };
    EXPECT_EQ(f->IsSliver(), 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(f, third);
        EXPECT_EQ(f->IsSliver(), step.sliver);
        EXPECT_EQ(f->IsSliver(), step.sliver); // asked twice: the kept answer
    }
}

// A facet's normal is that of its corners at any size: the same tilted triangle scaled from a
// metre down to a few micrometres (the kernel's numbers are millimetres) keeps its normal, and a
// small facet's normal still drops the rounding noise of an axis direction.
TEST(qmtklLibFacet, TheNormalDoesNotTurnWithTheFacetsSize)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    // (V2 - V1) x (V0 - V1) = (12, 12, 16) size^2; at a size of 0.0008 its components are
    // 7.7e-6, 7.7e-6 and 1.02e-5.
    const double length = std::sqrt(544.0);
    const double exact[3] = {12 / length, 12 / length, 16 / length};
    int id = 1;
    for (double size : {1000.0, 1.0, 0.1, 0.01, 0.001, 0.0008, 0.0001}) {
        SCOPED_TRACE(size);
        qmtklLibFacet* tilted = Tri(face, {0, 0, 3 * size}, {4 * size, 0, 0}, {0, 4 * size, 0}, id++);
        ASSERT_NE(tilted, nullptr);
        EXPECT_EQ(tilted->ComputeNormal(), 1);
        double n[3];
        tilted->GetNormal(n);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(n[i], exact[i], 1e-9) << i;
        EXPECT_EQ(tilted->IsSliver(), 0);
        if (size > 1)
            continue;
        // A flat facet whose corner stands off the plane by a millionth of its size.
        qmtklLibFacet* flat = Tri(face, {0, 0, 0}, {size, 0, 1e-6 * size}, {0, size, 0}, id++);
        ASSERT_NE(flat, nullptr);
        EXPECT_EQ(flat->ComputeNormal(), 1);
        flat->GetNormal(n);
        EXPECT_EQ(n[0], 0.0);
        EXPECT_EQ(n[1], 0.0);
        EXPECT_EQ(n[2], 1.0);
    }
}

TEST(qmtklLibFacet, IsSameComparesPositionsNotObjects)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFacet* a = Tri(body.AddFace(1, nullptr), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1);
    qmtklLibFacet* b = Tri(body.AddFace(2, nullptr), {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, 2);
    qmtklLibFacet* c = Tri(body.AddFace(3, nullptr), {0, 0, 0}, {1, 0, 0}, {0, 1, 1e-4}, 3);
    ASSERT_NE(a->GetVertices()[0], b->GetVertices()[1]); // other vertex objects
    EXPECT_EQ(a->IsSame(b), 1);
    EXPECT_EQ(a->IsSame(a), 1);
    EXPECT_EQ(a->IsSame(c), 0);
}

TEST(qmtklLibFacet, AddFacetRefusesRepeatedVertices)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    qmtklLibVertex* v = face->AddVertex(0, 0, 0, nullptr);
    qmtklLibVertex* w = face->AddVertex(1, 0, 0, nullptr);
    EXPECT_EQ(face->AddFacet(v, v, w, 1, nullptr), nullptr);
    EXPECT_EQ(face->AddFacet(v, w, nullptr, 1, nullptr), nullptr);
    // A vertex 5e-6 away is the same object, so this too is refused.
    EXPECT_EQ(face->AddFacet(v, w, face->AddVertex(5e-6, 0, 0, nullptr), 1, nullptr), nullptr);
    EXPECT_EQ(face->GetFacetCount(), 0);
    EXPECT_EQ(face->AddVertex(NAN, 0, 0, nullptr), nullptr);
    EXPECT_EQ(face->GetVertexCount(), 2);
}

// Two triangles on a square: (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
struct Square {
    Square()
    {
        face = body.AddFace(1, nullptr);
        f1 = Tri(face, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 1);
        f2 = Tri(face, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, 2);
        body.BuildTopology();
    }
    qmtklLibBody body{0, nullptr};
    qmtklLibFace* face;
    qmtklLibFacet* f1;
    qmtklLibFacet* f2;
};

TEST(qmtklLibFacet, NeighbourLinksFollowTheOppositeVertex)
{
    Square s;
    // f1 shares its V0, V2 with f2: the edge opposite f1's V1 (neighbour 1); f2 shares its
    // V0, V1: the edge opposite its V2 (neighbour 2).
    EXPECT_EQ(s.f1->GetNeighbour(1), s.f2);
    EXPECT_EQ(s.f2->GetNeighbour(2), s.f1);
    EXPECT_EQ(s.f1->GetNeighbour(0), nullptr);
    EXPECT_EQ(s.f1->IsNeighbour(s.f2), 1);
    EXPECT_EQ(s.f1->IsNeighbour(nullptr), 0);
    qmtklLibVertex* third = nullptr;
    EXPECT_EQ(s.f1->FindNeighbourAcross(s.f1->GetVertices()[0], s.f1->GetVertices()[2], &third), s.f2);
    EXPECT_EQ(third, s.f2->GetVertices()[2]);
    EXPECT_NE(s.f1->FindSharedEdge(s.f2), nullptr);
    EXPECT_EQ(s.f1->FindSharedVertex(s.f2), s.f1->GetVertices()[0]);
    EXPECT_EQ(s.body.GetEdgeCount(), 5);
    qmtklList<qmtklLibFacet> around;
    s.f1->CollectVertexNeighbours(around);
    // f1 once, f2 once per shared vertex (two).
    EXPECT_EQ(around.Count(), 3);
    // Every vertex of an open square is on its rim.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.f1->GetVertices()[i]->IsOnOpenBoundary(), 1);
}

TEST(qmtklLibFacet, IsCutByPlaneTable)
{
    Square s;
    struct Case {
        P point, normal;
        int cut;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 0},      // the facets lie in the plane
        {{0.5, 0, 0}, {1, 0, 0}, 1},    // crosses f1
        {{5, 0, 0}, {1, 0, 0}, 0},      // misses
        {{1, 0, 0}, {1, -1, 0}, 1},     // x - y = 1 touches V1, the rest on one side
        {{0, 0, 0}, {1, 0, 0}, 1},      // through V0 with the rest on one side
    };
    for (const Case& k : cases)
        EXPECT_EQ(s.f1->IsCutByPlane(k.point.data(), k.normal.data()), k.cut)
            << k.point[0] << " " << k.normal[0] << "," << k.normal[1];
}

TEST(qmtklLibFacet, IsCutByPlaneIgnoresAVertexWhereAnInPlaneFacetFacesIt)
{
    // A wall facet standing on a floor facet: the plane z = 0 holds the floor and the wall's
    // bottom edge.
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    qmtklLibVertex* a = body.AddVertex(0, 0, 0, nullptr);
    qmtklLibVertex* b = body.AddVertex(1, 0, 0, nullptr);
    qmtklLibVertex* top = body.AddVertex(0.5, 0, 1, nullptr);
    qmtklLibVertex* floor = body.AddVertex(0.5, 1, 0, nullptr);
    qmtklLibFacet* wall = face->AddFacet(a, b, top, 1, nullptr);     // normal (0, -1, 0)
    qmtklLibFacet* ground = face->AddFacet(a, b, floor, 2, nullptr); // normal (0, 0, 1)
    wall->ComputeNormal();
    ground->ComputeNormal();
    body.BuildTopology();
    const double p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    EXPECT_EQ(wall->IsCutByPlane(p, n), 1); // the wall turns away from the floor
    double towards[3] = {0, 1, 0};
    wall->SetNormal(towards);
    EXPECT_EQ(wall->IsCutByPlane(p, n), 0); // now they face each other
    EXPECT_EQ(ground->IsCutByPlane(p, n), 0); // in the plane: parallel
}

TEST(qmtklLibFacet, BlendWithNeedsASharedEdgeOrVertex)
{
    Square s;
    double n1[3];
    s.f1->GetNormal(n1);
    EXPECT_EQ(s.f1->BlendWith(s.f2, 1), 1);
    const double* ref = s.f1->GetReferencePoint();
    EXPECT_DOUBLE_EQ(ref[0], 0.5); // midpoint of the diagonal
    EXPECT_DOUBLE_EQ(ref[1], 0.5);
    qmtklLibBody other(1, nullptr);
    qmtklLibFacet* far = Tri(other.AddFace(1, nullptr), {5, 5, 5}, {6, 5, 5}, {5, 6, 5}, 1);
    EXPECT_EQ(s.f1->BlendWith(far, 1), 0);
    EXPECT_EQ(s.f1->BlendWith(far, 0), 0);
    EXPECT_DOUBLE_EQ(ref[0], 0.5); // unchanged
}

TEST(qmtklLibVertex, EdgesWeightedValueAndFacetRemoval)
{
    Square s;
    qmtklLibVertex* a = s.f1->GetVertices()[0];
    qmtklLibVertex* b = s.f1->GetVertices()[1];
    int found = -1;
    qmtkl3DEdge* e = a->FindOrCreateEdge(b, &found);
    EXPECT_EQ(found, 1); // made by BuildTopology
    EXPECT_EQ(b->FindOrCreateEdge(a, &found), e);
    EXPECT_EQ(found, 1);
    qmtklLibVertex* c = s.f2->GetVertices()[2];
    qmtkl3DEdge* fresh = b->FindOrCreateEdge(c, &found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(c->FindOrCreateEdge(b, &found), fresh);
    EXPECT_EQ(found, 1);
    s.body.AddEdge(fresh); // the caller registers it; the body frees it

    EXPECT_EQ(a->GetWeightedValue(), 0.0); // every facet at -1
    s.f1->SetValue(2.0);                    // area 0.5
    s.f2->SetValue(4.0);                    // area 0.5
    EXPECT_DOUBLE_EQ(a->GetWeightedValue(), 3.0);
    EXPECT_DOUBLE_EQ(s.f1->GetVertexAverageValue(), (3.0 + 2.0 + 3.0) / 3);

    double mean[3];
    a->GetMeanNormal(mean);
    EXPECT_DOUBLE_EQ(mean[2], 1.0);
    qmtklLibVertex lonely(0, 0, 0, 0, nullptr);
    lonely.GetMeanNormal(mean);
    EXPECT_EQ(mean[2], 0.0);
    lonely.RemoveFacet(s.f1); // not in its list: nothing happens
    EXPECT_EQ(lonely.GetFacetCount(), 0);
    EXPECT_EQ(a->IsSame(&lonely), 1);
    qmtklLibVertex moved(1e-5, 0, 0, 0, nullptr);
    EXPECT_EQ(lonely.IsSame(&moved), 0); // exactly 1e-5 apart is not the same
}

TEST(qmtklLibVertex, WeightedValueUsesAreas)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    qmtklLibFacet* small = Tri(face, {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, 1); // area 1
    qmtklLibFacet* large = Tri(face, {0, 0, 0}, {0, -2, 0}, {3, 0, 0}, 2); // area 3
    body.BuildTopology();
    small->SetValue(2.0);
    large->SetValue(4.0);
    EXPECT_DOUBLE_EQ(small->GetVertices()[0]->GetWeightedValue(), 3.5);
}

TEST(qmtklLibFacet, DetailsAndUnscaledValue)
{
    Square s;
    s.f1->SetDetails(new qmtklFacetDetails);
    s.f1->SetDetails(new qmtklFacetDetails); // the first is freed (the sanitizer build checks)
    EXPECT_NE(s.f1->GetDetails(), nullptr);
    s.f1->SetValue(4.0);
    qmtklSetScaleFactor(2.0);
    EXPECT_DOUBLE_EQ(s.f1->GetValueUnscaled(), 2.0);
    qmtklSetScaleFactor(0.0); // refused
    EXPECT_DOUBLE_EQ(s.f1->GetValueUnscaled(), 2.0);
    qmtklSetScaleFactor(1.0);
    s.body.ResetResults();
    EXPECT_EQ(s.f1->GetDetails(), nullptr);
    EXPECT_EQ(s.f1->GetValue(), -1.0);
}

} // namespace

} // namespace lib_facet_test
