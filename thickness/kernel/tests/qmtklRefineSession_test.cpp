// Refinement of a session's facets on OCCT tessellations (area, enclosed volume, watertightness,
// numbering, no stale search structure) and the corner review after a sphere run.
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklSectionFace.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace refine_session_test {

using namespace halvory::test;

struct Measures {
    double area = 0, volume = 0;
};

Measures Measure(const qmtklLibBody& body)
{
    Measures m;
    for (const qmtklLibFacet* f : Facets(body)) {
        qmtklLibVertex* const* v = f->GetVertices();
        double n[3];
        qmtklCross(v[1]->Position(), v[2]->Position(), n);
        m.volume += qmtklDot3(v[0]->Position(), n) / 6;
        m.area += f->GetArea();
    }
    return m;
}

// Every facet has a neighbour across each edge and every edge joins exactly two facets, one
// each way: the surface is closed and turns one way.
void ExpectWatertight(const qmtklLibBody& body, const std::string& where)
{
    std::map<std::pair<const void*, const void*>, int> directed;
    for (const qmtklLibFacet* f : Facets(body)) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(f->GetNeighbour(i), nullptr) << where << " facet " << f->GetId();
        qmtklLibVertex* const* v = f->GetVertices();
        for (int i = 0; i < 3; ++i)
            ++directed[{v[i], v[(i + 1) % 3]}];
    }
    int bad = 0;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) == 0)
            ++bad;
    EXPECT_EQ(bad, 0) << where;
}

struct Solid {
    const char* name;
    Mesh (*make)();
    bool merged; // built as the STL reader builds (body-level vertices)
};

const Solid kSolids[] = {
    {"box", [] { return MeshBox(20, 12, 7, 0.1); }, false},
    {"cylinder", [] { return MeshCylinder(8, 15, 0.05); }, false},
    {"L-block", [] { return MeshCorner(0.1); }, false},
    {"tube from STL", [] { return MeshTube(10, 7, 12, 0.05); }, true},
    {"bracket sample", [] { return MeshSampleBody(HALVORY_SAMPLES_DIR "/bracket.crvprt", 0.1); }, false},
};

TEST(qmtklRefineBySize, KeepsTheSolidAndClosesItsSeams)
{
    for (const Solid& solid : kSolids) {
        const Mesh mesh = solid.make();
        ASSERT_GT(mesh.TriangleCount(), 0u) << solid.name;
        Session s;
        // Two bodies: the ids run over both after the refinement.
        qmtklLibBody* first = qmtklAddBody(&s.handle, 0, nullptr, nullptr, 1.0);
        qmtklLibBody* second = qmtklAddBody(&s.handle, 1, nullptr, nullptr, 1.0);
        for (qmtklLibBody* body : {first, second})
            solid.merged ? BuildMerged(*body, mesh) : BuildFaceByFace(*body, mesh);
        const Measures before = Measure(*first);
        const int facets = first->GetFacetCount();
        const double size = 0.5 * first->GetMeanFacetSize();
        ASSERT_EQ(qmtklRefineBySize(&s.handle, size), 1) << solid.name;

        const Measures after = Measure(*first);
        EXPECT_NEAR(after.area, before.area, 1e-9 * before.area) << solid.name;
        EXPECT_NEAR(after.volume, before.volume, 1e-9 * std::fabs(before.volume)) << solid.name;
        EXPECT_GT(first->GetFacetCount(), 2 * facets) << solid.name;
        ExpectWatertight(*first, solid.name);
        int id = 0;
        for (qmtklLibBody* body : {first, second})
            for (const qmtklLibFacet* f : Facets(*body))
                ASSERT_EQ(f->GetId(), id++) << solid.name;
    }
}

TEST(qmtklRefineByPercent, TenPercentOfADiagonalOfFifty)
{
    // A box whose diagonal is 50: ten percent is the size 5.
    const Mesh box = MeshBox(20, 30, std::sqrt(1200.0), 0.1);
    Session byPercent, bySize;
    BuildFaceByFace(*qmtklAddBody(&byPercent.handle, 0, nullptr, nullptr, 1.0), box);
    BuildFaceByFace(*qmtklAddBody(&bySize.handle, 0, nullptr, nullptr, 1.0), box);
    ASSERT_EQ(qmtklRefineByPercent(&byPercent.handle, 10), 1);
    ASSERT_EQ(qmtklRefineBySize(&bySize.handle, 5), 1);
    const std::vector<qmtklLibFacet*> a = Facets(*qmtklGetBody(&byPercent.handle, 0));
    const std::vector<qmtklLibFacet*> b = Facets(*qmtklGetBody(&bySize.handle, 0));
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GT(a.size(), 12u * 4);
    for (size_t i = 0; i < a.size(); ++i)
        for (int v = 0; v < 3; ++v)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(a[i]->GetVertices()[v]->Position()[c], b[i]->GetVertices()[v]->Position()[c], 1e-12);
    // No target length, no change.
    EXPECT_EQ(qmtklRefineBySize(&bySize.handle, 0), 0);
    EXPECT_EQ(qmtklRefineByPercent(&bySize.handle, -5), 0);
    EXPECT_EQ(qmtklGetBody(&bySize.handle, 0)->GetFacetCount(), int(b.size()));
}

TEST(qmtklRefineBySize, AFacetWithNothingToMeshStays)
{
    Session s;
    qmtklLibBody* body = qmtklAddBody(&s.handle, 0, nullptr, nullptr, 1.0);
    qmtklLibFace* face = body->AddFace(4, nullptr);
    auto v = [face](double x, double y) { return face->AddVertex(x, y, 0, nullptr); };
    qmtklLibFacet* flat = face->AddFacet(v(20, 0), v(30, 0), v(40, 0), 9, nullptr); // three points on a line
    ASSERT_NE(flat, nullptr);
    face->AddFacet(v(0, 0), v(10, 0), v(0, 10), 3, nullptr)->ComputeNormal();
    body->BuildTopology();
    ASSERT_EQ(qmtklRefineBySize(&s.handle, 2.5), 1);
    const std::vector<qmtklLibFacet*> facets = Facets(*body);
    // The line stays, first, as it was; the triangle is split along its edges.
    ASSERT_GT(facets.size(), 4u);
    EXPECT_EQ(facets[0], flat);
    EXPECT_EQ(flat->GetVertices()[1]->Position()[0], 30.0);
    for (size_t i = 0; i < facets.size(); ++i)
        EXPECT_EQ(facets[i]->GetId(), int(i));
    double area = 0;
    for (size_t i = 1; i < facets.size(); ++i) {
        area += facets[i]->GetArea();
        double n[3];
        facets[i]->GetNormal(n);
        EXPECT_NEAR(n[2], 1.0, 1e-12); // every piece turns the way the triangle turned
    }
    EXPECT_NEAR(area, 50.0, 1e-9);
}

TEST(qmtklRefineBySize, RunsAfterwardsBuildTheirStructuresAnew)
{
    Session s(MeshTube(20, 16, 12, 0.1));
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    // Section facets measured against the body point at its facets.
    double n[3] = {0, 0, 1};
    const double point[3] = {0, 0, 6};
    ASSERT_EQ(s.body->Section(point, n), 0);
    ASSERT_EQ(s.body->GetSectionFace(0)->Triangulate(0.05), 0);
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSectionThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    int linked = 0;
    for (int i = 0; i < s.body->GetSectionFace(0)->GetFacetCount(); ++i)
        linked += s.body->GetSectionFace(0)->GetFacet(i)->GetOppositeFacet() != nullptr;
    ASSERT_GT(linked, 0);

    ASSERT_EQ(qmtklRefineBySize(&s.handle, 0.6 * s.body->GetMeanFacetSize()), 1);
    EXPECT_EQ(s.body->GetGridCount(), 0);
    EXPECT_EQ(s.body->GetCurrentGrid(), nullptr);
    // No section facet keeps a link to a facet that is gone.
    const std::vector<qmtklLibFacet*> now = Facets(*s.body);
    const std::set<const qmtklLibFacet*> live(now.begin(), now.end());
    for (int i = 0; i < s.body->GetSectionFace(0)->GetFacetCount(); ++i) {
        const qmtklLibFacet* o = s.body->GetSectionFace(0)->GetFacet(i)->GetOppositeFacet();
        EXPECT_TRUE(!o || live.count(o));
    }
    // The session can be saved (opposite links are followed) and run again.
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(qmtklSaveSession(&s.handle, f, "SectionThickness"), 1);
    std::fclose(f);
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    int measured = 0;
    for (const qmtklLibFacet* facet : Facets(*s.body)) {
        if (facet->GetValue() > 0) {
            ++measured;
            EXPECT_LT(facet->GetValue(), 4.0 + 0.5);
        }
    }
    EXPECT_GT(measured, int(now.size()) / 2);
}

// ---- corner review -----------------------------------------------------------------------------

// Body 0 with vertices shared across faces, normals into the material, default parameters.
struct MergedSession {
    explicit MergedSession(const Mesh& mesh)
    {
        qmtklCreateSession(&handle);
        body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
        BuildMerged(*body, mesh, true);
        qmtklInitParameters(&params);
    }
    ~MergedSession() { qmtklDeleteSession(&handle); }
    MergedSession(const MergedSession&) = delete;
    MergedSession& operator=(const MergedSession&) = delete;
    qmtklSession* handle = nullptr;
    qmtklLibBody* body = nullptr;
    qmtklParameters params{};
};

struct Before {
    double value;
    const qmtklLibFacet* opposite;
};

struct CornerCase {
    const char* name;
    Mesh (*make)();
    double size; // refinement before the run
    bool (*nearInnerCorner)(const double c[3]);
};

const CornerCase kCorners[] = {
    // The floor's top (z = 6) meets the wall's inside (x = 6) along the inner corner.
    {"L-block", [] { return MeshCorner(0.1); }, 2.0,
     [](const double c[3]) { return std::hypot(c[0] - 6, c[2] - 6) < 3.0; }},
    {"filleted bracket", [] { return MeshSampleBody(HALVORY_SAMPLES_DIR "/bracket.crvprt", 0.1); }, 2.0, nullptr},
};

TEST(qmtklReviewCorners, SmallerBlendedValuesAreKeptAndRecorded)
{
    for (const CornerCase& c : kCorners) {
        // Built as the STL and session readers build, with vertices shared across faces: a body
        // built face by face has no neighbours across its face borders to blend with.
        MergedSession s(c.make());
        // Refined first, so that facets lie close along the face borders.
        ASSERT_EQ(qmtklRefineBySize(&s.handle, c.size), 1);
        ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
        const std::vector<qmtklLibFacet*> facets = Facets(*s.body);
        std::vector<Before> before;
        for (const qmtklLibFacet* f : facets)
            before.push_back({f->GetValue(), f->GetOppositeFacet()});
        ASSERT_EQ(qmtklReviewCorners(&s.handle, &s.params), 1) << c.name;

        int improved = 0, corners = 0, innerCorner = 0;
        for (size_t i = 0; i < facets.size(); ++i) {
            const qmtklLibFacet* f = facets[i];
            corners += f->GetCornerFlag();
            if (f->GetValue() == before[i].value) {
                // Not improved: the value and the opposite facet it had.
                EXPECT_EQ(f->GetOppositeFacet(), before[i].opposite) << c.name << " facet " << f->GetId();
                continue;
            }
            // Improved: smaller, positive, on a corner, with a segment record of its own.
            ++improved;
            EXPECT_LT(f->GetValue(), before[i].value) << c.name;
            EXPECT_GT(f->GetValue(), 0.0) << c.name;
            EXPECT_EQ(f->GetSegmentFlag(), 1) << c.name;
            EXPECT_EQ(f->GetCornerFlag(), 1) << c.name;
            double a[3] = {1e300, 0, 0}, b[3];
            s.body->GetSegmentRecord(f->GetId(), a, b);
            EXPECT_NE(a[0], 1e300) << c.name << " facet " << f->GetId() << " has no segment record";
            EXPECT_NEAR(qmtklLength(b), 1.0, 1e-9) << c.name;
            double centroid[3];
            f->GetCentroid(centroid);
            innerCorner += c.nearInnerCorner && c.nearInnerCorner(centroid);
        }
        EXPECT_GT(improved, 0) << c.name;
        EXPECT_GE(corners, improved) << c.name;
        EXPECT_GE(s.body->GetSegmentRecordCount(), improved) << c.name;
        if (c.nearInnerCorner) {
            EXPECT_GT(innerCorner, 0) << c.name << ": nothing improved along the inner corner";
        }
    }
}

TEST(qmtklReviewCorners, AnOppositeOnTheFacetsOwnFaceChangesNothing)
{
    MergedSession s(MeshCorner(0.1));
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    // One border facet is left to review: every other is marked not computed.
    qmtklLibFacet* chosen = nullptr;
    for (qmtklLibFacet* f : Facets(*s.body)) {
        if (!chosen && f->IsOnFaceBorder() && f->GetValue() > 0 && f->GetFace()->GetFacetCount() > 3) {
            chosen = f;
            continue;
        }
        f->SetValue(-1);
    }
    ASSERT_NE(chosen, nullptr);
    qmtklLibFacet* sameFace = chosen->GetFace()->GetFacet(chosen->GetFace()->GetFacet(0) == chosen ? 1 : 0);
    chosen->SetOppositeFacet(sameFace);
    const double value = chosen->GetValue();
    EXPECT_EQ(qmtklReviewCorners(&s.handle, &s.params), 1);
    EXPECT_EQ(chosen->GetValue(), value);
    EXPECT_EQ(chosen->GetOppositeFacet(), sameFace);
    EXPECT_EQ(chosen->GetCornerFlag(), 0);
    EXPECT_EQ(s.body->GetSegmentRecordCount(), 0);
    qmtklSession* none = nullptr;
    EXPECT_EQ(qmtklReviewCorners(&none, &s.params), 0);
}

} // namespace refine_session_test
