// Faceted bodies built from OCCT tessellations of real solids and from the STL models of
// occt-misc, fed facet by facet as the wall-thickness tool feeds a host tessellation.
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklConstants.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace lib_body_test {

namespace {

using namespace halvory::test;

using qmtklConstants::kPi;

#if defined(__SANITIZE_ADDRESS__)
// Set when the compiler defines its address-sanitizer macro. The tests below then take smaller
// inputs and skip the bytes-per-facet limit, while the topology checks still run.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Topology {
    long facets = 0;
    // Each facet has three slots, so an edge used by one facet gives one open slot and an edge
    // shared by two gives none. On a closed surface this must be zero.
    long openSlots = 0;  // neighbour slots without a neighbour
    long edgeUses1 = 0;  // facet edges used by one facet only
    long nonManifold = 0; // edges used by three or more facets
    long distinctEdges = 0;
    long openVertices = 0;
    // Vertices used by at least one facet, told apart by object and not by position. Two vertex
    // objects at the same point count as two.
    long vertices = 0;
};

// Checks every neighbour link and 3D edge against an independent count of edge uses, and
// returns the counts. After facets were deleted the body still owns their 3D edges, so
// the edge list may hold more than the remaining facets use.
Topology CheckTopology(qmtklLibBody& body, bool facetsDeleted = false)
{
    Topology t;
    // The standard library has no hash for pairs. Mixing the two addresses unevenly is fine here
    // because the key below has already put them in a fixed order.
    struct PairHash {
        size_t operator()(const std::pair<const void*, const void*>& p) const
        {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    // Maps an edge, given as its two vertex objects, to the number of facets using it. It is built
    // from the facet corners alone, so a mistake in the neighbour links cannot hide itself.
    std::unordered_map<std::pair<const void*, const void*>, int, PairHash> uses;
    // Orders the two ends by address, so an edge walked V0 to V1 in one facet and V1 to V0 in the
    // next lands on the same entry.
    auto key = [](const qmtklLibVertex* a, const qmtklLibVertex* b) {
        return a < b ? std::make_pair<const void*, const void*>(a, b) : std::make_pair<const void*, const void*>(b, a);
    };
    std::unordered_set<qmtklLibVertex*> vertices;
    // This pass must finish before any link is judged, since an edge's count is final only once
    // all facets have been seen. Two triangles forming a square give five entries: the diagonal
    // with 2 and four sides with 1.
    for (int fi = 0; fi < body.GetFaceCount(); ++fi) {
        qmtklLibFace* face = body.GetFace(fi);
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            qmtklLibVertex* const* v = face->GetFacet(i)->GetVertices();
            for (int k = 0; k < 3; ++k) {
                ++uses[key(v[k], v[(k + 1) % 3])];
                vertices.insert(v[k]);
            }
        }
    }
    t.vertices = long(vertices.size());
    t.distinctEdges = long(uses.size());
    // The comparisons add 0 or 1. An edge used exactly twice, the normal case inside a surface,
    // adds to neither count.
    for (const auto& [edge, n] : uses) {
        t.edgeUses1 += n == 1;
        t.nonManifold += n >= 3;
    }
    for (int fi = 0; fi < body.GetFaceCount(); ++fi) {
        qmtklLibFace* face = body.GetFace(fi);
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            qmtklLibFacet* f = face->GetFacet(i);
            ++t.facets;
            qmtklLibVertex* const* v = f->GetVertices();
            for (int k = 0; k < 3; ++k) {
                // Slot k belongs to the edge opposite corner k, hence the two other corners. Slot
                // 1, for example, is the edge V2-V0.
                qmtklLibVertex* p = v[(k + 1) % 3];
                qmtklLibVertex* q = v[(k + 2) % 3];
                qmtklLibFacet* n = f->GetNeighbour(k);
                const int count = uses[key(p, q)];
                // Tested in both directions: an edge with a single user must have an empty slot,
                // and an edge with two or more users must have a neighbour in it.
                EXPECT_EQ(n == nullptr, count == 1) << "facet " << f->GetId() << " slot " << k;
                if (!n) {
                    ++t.openSlots;
                    continue;
                }
                EXPECT_NE(n, f);
                qmtklLibVertex* const* w = n->GetVertices();
                int shared = 0;
                for (int j = 0; j < 3; ++j)
                    shared += (w[j] == p) + (w[j] == q);
                // Two matches mean the neighbour holds both ends of this edge, not just one corner
                // of it.
                EXPECT_EQ(shared, 2);
                // A link back is required only where exactly two facets meet. With three or more
                // on one edge a slot can name just one of the others, so the links need not pair
                // up.
                if (count == 2) {
                    EXPECT_TRUE(n->IsNeighbour(f));
                }
            }
            // The 3D edges join V0-V1, V1-V2, V2-V0.
            qmtkl3DEdge* const* e = f->GetEdges();
            // Edge numbering differs from slot numbering: edge 0 joins V0-V1, which is the edge of
            // slot 2. Mixing the two up compares the wrong corners.
            for (int k = 0; k < 3; ++k) {
                EXPECT_NE(e[k], nullptr);
                // The expectation above does not stop the test, so a missing edge has to be
                // skipped before its ends are read.
                if (e[k]) {
                    EXPECT_EQ(key(e[k]->a, e[k]->b), key(v[k], v[(k + 1) % 3]));
                }
            }
        }
    }
    if (facetsDeleted) {
        EXPECT_GE(body.GetEdgeCount(), t.distinctEdges);
    } else {
        EXPECT_EQ(body.GetEdgeCount(), t.distinctEdges);
    }
    for (qmtklLibVertex* v : vertices)
        t.openVertices += v->IsOnOpenBoundary();
    return t;
}

// Volume by the divergence theorem over the facets' own normals: outward normals and a
// closed surface give the solid's volume.
double SignedVolume(qmtklLibBody& body)
{
    // Each facet adds the signed volume of the tetrahedron it forms with the origin. A facet of
    // area 6 in the plane z = 20 with normal (0, 0, 1) adds 20 x 6 / 3 = 40, and the same facet
    // turned inward takes 40 away. Shared vertices play no part, so the sum also works for bodies
    // whose faces are not joined.
    double volume = 0;
    for (int fi = 0; fi < body.GetFaceCount(); ++fi) {
        qmtklLibFace* face = body.GetFace(fi);
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            qmtklLibFacet* f = face->GetFacet(i);
            double c[3], n[3];
            f->GetCentroid(c);
            f->GetNormal(n);
            volume += (c[0] * n[0] + c[1] * n[1] + c[2] * n[2]) * f->GetArea() / 3;
        }
    }
    return volume;
}

struct SolidCase {
    const char* name;
    Mesh (*make)();
    double volume;
    // 2 for a surface that can be deformed into a sphere, 0 for one with a single hole through it,
    // such as a torus.
    long euler; // V - E + F of the closed, merged surface
};

// These wrappers fix the dimensions so that each solid fits the argument-free function pointer in
// SolidCase. The volumes in the table below must be changed along with them.
Mesh Box() { return MeshBox(40, 30, 20, 0.05); }
Mesh Cylinder() { return MeshCylinder(10, 25, 0.02); }
Mesh Torus() { return MeshTorus(20, 5, 0.02); }
Mesh Housing() { return MeshHousing(60, 40, 30, 2, 0.05); }

// The volumes are those of the exact solids: 24000 for the box, pi r^2 h for the cylinder and 2
// pi^2 R r^2 for the torus. The housing is 72000 less a cavity of 56448, leaving 15552. The
// cavity's 28 of 30 leaves one wall of 2 in that direction, so it is open at the other end and the
// surface stays a single piece with Euler number 2.
const SolidCase kSolids[] = {
    {"box", Box, 40.0 * 30 * 20, 2},
    {"cylinder", Cylinder, kPi * 100 * 25, 2},
    {"torus", Torus, 2 * kPi * kPi * 20 * 25, 0},
    {"housing", Housing, 60.0 * 40 * 30 - 56.0 * 36 * 28, 2},
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const SolidCase& c, std::ostream* os)
{
    *os << c.name;
}

class SolidBodies : public ::testing::TestWithParam<SolidCase> {};

TEST_P(SolidBodies, MergedBuildIsWatertightWithOutwardNormals)
{
    const SolidCase& c = GetParam();
    const Mesh mesh = c.make();
    ASSERT_GT(mesh.TriangleCount(), 10u);
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, mesh);
    EXPECT_EQ(body.GetFacetCount(), long(mesh.TriangleCount()));
    const Topology t = CheckTopology(body);
    EXPECT_EQ(t.openSlots, 0);
    EXPECT_EQ(t.openVertices, 0);
    EXPECT_EQ(t.nonManifold, 0);
    // Each facet has three edges and each edge two facets, so 2E = 3F. A box of 12 facets has 18
    // edges and, with 8 vertices, 8 - 18 + 12 = 2 for the next check.
    EXPECT_EQ(t.distinctEdges * 2, t.facets * 3);
    EXPECT_EQ(t.vertices - t.distinctEdges + t.facets, c.euler);
    // One per cent leaves room for flat facets standing in for curved surfaces. Facets facing
    // inward would subtract their share and push the sum well outside it.
    EXPECT_NEAR(SignedVolume(body), c.volume, c.volume * 0.01);
    double box[6];
    body.GetBox(box);
    // The box holds the three minima first and then the three maxima, so this is the extent in x.
    EXPECT_GT(box[3] - box[0], 0.0);
    EXPECT_GT(body.GetMeanFacetSize(), 0.0);
}

TEST_P(SolidBodies, FaceByFaceBuildLinksOnlyWithinFaces)
{
    const SolidCase& c = GetParam();
    const Mesh mesh = c.make();
    qmtklLibBody body(0, nullptr);
    BuildFaceByFace(body, mesh);
    ASSERT_EQ(body.GetFaceCount(), int(mesh.faces.size()));
    const Topology t = CheckTopology(body);
    // Every open slot is a border of its own face: no neighbour lies in another face.
    long borderEdges = 0;
    for (int fi = 0; fi < body.GetFaceCount(); ++fi) {
        qmtklLibFace* face = body.GetFace(fi);
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            qmtklLibFacet* f = face->GetFacet(i);
            for (int k = 0; k < 3; ++k) {
                qmtklLibFacet* n = f->GetNeighbour(k);
                if (n) {
                    EXPECT_EQ(n->GetFace(), face);
                } else {
                    ++borderEdges;
                }
            }
        }
    }
    // The open slots counted here by walking the links must equal the edges that the independent
    // count found with one user.
    EXPECT_EQ(borderEdges, t.edgeUses1);
    if (mesh.faces.size() > 1) {
        EXPECT_GT(t.openSlots, 0);
        EXPECT_GT(t.openVertices, 0);
    } else {
        // A single closed face (the torus): its seam nodes merge, so the face is closed.
        EXPECT_EQ(t.openSlots, 0);
        EXPECT_EQ(t.openVertices, 0);
    }
    // The surfaces are the same; only the sharing differs.
    EXPECT_NEAR(SignedVolume(body), c.volume, c.volume * 0.01);
}

TEST_P(SolidBodies, SecondTopologyBuildChangesNothing)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, GetParam().make());
    const int edges = body.GetEdgeCount();
    // Neighbours are stored in the order face, facet, slot. The comparison loop below reads them
    // back by a running index, so both loops must keep the same nesting.
    std::vector<qmtklLibFacet*> before;
    for (int fi = 0; fi < body.GetFaceCount(); ++fi)
        for (int i = 0; i < body.GetFace(fi)->GetFacetCount(); ++i)
            for (int k = 0; k < 3; ++k)
                before.push_back(body.GetFace(fi)->GetFacet(i)->GetNeighbour(k));
    body.BuildTopology();
    EXPECT_EQ(body.GetEdgeCount(), edges);
    size_t n = 0;
    for (int fi = 0; fi < body.GetFaceCount(); ++fi)
        for (int i = 0; i < body.GetFace(fi)->GetFacetCount(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(body.GetFace(fi)->GetFacet(i)->GetNeighbour(k), before[n++]);
}

INSTANTIATE_TEST_SUITE_P(Occt, SolidBodies, ::testing::ValuesIn(kSolids),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(qmtklLibBody, StlModelsOfOcctMisc)
{
    const std::vector<std::string> models = StlModels();
    // With an empty list the loop below would run no checks and the test would pass without having
    // tested anything.
    ASSERT_FALSE(models.empty()) << "occt-misc models missing";
    for (const std::string& path : models) {
        SCOPED_TRACE(path);
        const Mesh mesh = ReadStlMesh(path);
        ASSERT_FALSE(mesh.faces.empty());
        // The sanitizer build checks the smaller models only; the plain build checks all.
        if (kSanitized && mesh.TriangleCount() > 50000)
            continue;
        qmtklLibBody body(0, nullptr);
        BuildMerged(body, mesh);
        // Open and non-manifold edges are only printed, not asserted, because the models are not
        // assumed to be closed. The link checks inside still apply to each of them.
        const Topology t = CheckTopology(body);
        // Refused triangles are those whose corners merged into one another.
        EXPECT_LE(t.facets, long(mesh.TriangleCount()));
        // The product is formed before the integer division: of 1000 triangles, more than 900 must
        // survive the merging.
        EXPECT_GT(t.facets, long(mesh.TriangleCount()) * 9 / 10);
        std::printf("  %-50s facets %7ld vertices %7ld edges %7ld open edges %5ld non-manifold %4ld\n",
                    path.c_str(), t.facets, t.vertices, t.distinctEdges, t.edgeUses1, t.nonManifold);
    }
}

TEST(qmtklLibBody, DeletingAFacetRemovesExactlyThatFacet)
{
    qmtklLibBody body(0, nullptr);
    BuildFaceByFace(body, MeshBox(10, 10, 10, 0.01));
    qmtklLibFace* face = body.GetFace(0);
    // With two facets in the face the original has a neighbour inside it, which the later steps
    // rely on, since this build links nothing across faces.
    ASSERT_GE(face->GetFacetCount(), 2);
    qmtklLibFacet* original = face->GetFacet(0);
    qmtklLibVertex* const* v = original->GetVertices();
    // A second facet on the very same three vertices.
    qmtklLibFacet* twin = face->AddFacet(v[0], v[1], v[2], 999, nullptr);
    ASSERT_NE(twin, nullptr);
    twin->ComputeNormal();
    body.BuildTopology();
    const int count = face->GetFacetCount();
    ASSERT_EQ(twin->IsSame(original), 1);
    // Sets a reference to the twin outside the neighbour links and vertex lists, so that the
    // deletion has to clear this one too.
    original->SetOppositeFacet(twin);

    EXPECT_EQ(face->DeleteFacet(twin), 1);
    EXPECT_EQ(face->GetFacetCount(), count - 1);
    EXPECT_EQ(face->GetFacet(0), original);
    EXPECT_EQ(face->FindFacet(999), nullptr);
    EXPECT_EQ(original->GetOppositeFacet(), nullptr);
    // The array v belongs to the original, which is still alive. Each corner must have dropped the
    // twin from its facet list but kept the original.
    for (int k = 0; k < 3; ++k) {
        bool hasOriginal = false;
        for (int i = 0; i < v[k]->GetFacetCount(); ++i) {
            EXPECT_NE(static_cast<void*>(v[k]->GetFacet(i)), static_cast<void*>(twin));
            hasOriginal |= v[k]->GetFacet(i) == original;
        }
        EXPECT_TRUE(hasOriginal);
    }
    EXPECT_EQ(face->DeleteFacet(twin), 0); // no longer there
    EXPECT_EQ(face->DeleteFacet(nullptr), 0);
    // A facet of another face is not deleted through this face.
    EXPECT_EQ(face->DeleteFacet(body.GetFace(1)->GetFacet(0)), 0);

    // With the twin gone the original links to its real neighbours again.
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(static_cast<void*>(original->GetNeighbour(k)), static_cast<void*>(twin));
    body.BuildTopology();
    qmtklLibFacet* neighbour = nullptr;
    for (int k = 0; k < 3 && !neighbour; ++k)
        neighbour = original->GetNeighbour(k);
    ASSERT_NE(neighbour, nullptr);
    ASSERT_TRUE(neighbour->IsNeighbour(original));

    // Deleting the original leaves no neighbour pointing at it.
    EXPECT_EQ(face->DeleteFacet(original), 1);
    EXPECT_FALSE(neighbour->IsNeighbour(original));
    for (int i = 0; i < face->GetFacetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(face->GetFacet(i)->GetNeighbour(k), original);
    EXPECT_EQ(neighbour->IsOnFaceBorder(), 1); // walks the neighbour links safely
    body.BuildTopology();
    CheckTopology(body, true);
}

TEST(qmtklLibBody, VertexMergingBoxCacheAndReset)
{
    qmtklLibBody body(3, nullptr);
    qmtklLibVertex* a = body.AddVertex(1, 1, 1, nullptr);
    // An offset of 5e-6 along each axis returns the existing vertex, while 2e-5 along x alone
    // makes a new one. That leaves two vertices, the second with id 1.
    EXPECT_EQ(body.AddVertex(1 + 5e-6, 1 - 5e-6, 1 + 5e-6, nullptr), a);
    EXPECT_NE(body.AddVertex(1 + 2e-5, 1, 1, nullptr), a);
    EXPECT_EQ(body.GetVertexCount(), 2);
    EXPECT_EQ(body.GetVertex(1)->GetId(), 1);

    // Filled with 7 so that the zeros below prove GetBox wrote to the array even without facets.
    double box[6] = {7, 7, 7, 7, 7, 7};
    body.GetBox(box);
    for (double x : box)
        EXPECT_EQ(x, 0.0);
    EXPECT_EQ(body.GetMeanFacetSize(), 0.0); // no facets: zero, not not-a-number
    EXPECT_EQ(body.GetFacetCount(), 0);

    qmtklLibFace* face = body.AddFace(5, nullptr);
    qmtklLibFacet* f = face->AddFacet(a, body.GetVertex(1), body.AddVertex(0, 3, 1, nullptr), 1, nullptr);
    ASSERT_NE(f, nullptr);
    body.GetBox(box);
    // The facet's corners are (1, 1, 1), (1.00002, 1, 1) and (0, 3, 1), so the largest y is 3.
    // This call also fills the cache that the next steps depend on.
    EXPECT_EQ(box[4], 3.0);
    qmtklLibFace* later = body.AddFace(6, nullptr);
    later->AddFacet(later->AddVertex(50, 0, 0, nullptr), later->AddVertex(51, 0, 0, nullptr),
                    later->AddVertex(50, 1, 0, nullptr), 2, nullptr);
    body.GetBox(box);
    EXPECT_EQ(box[3], 1 + 2e-5); // cached: the later face does not widen it
    body.ScaleBounds(2);
    body.GetBox(box);
    EXPECT_EQ(box[4], 6.0);
    EXPECT_EQ(body.FindFace(6), later);
    EXPECT_EQ(body.FindFace(7), nullptr);

    body.BuildTopology();
    // Every field is moved off its reset state first; otherwise the checks after ResetResults
    // would pass even if it did nothing. Values go back to -1, flags to 0.
    f->SetValue(5);
    f->SetVisited(1);
    f->SetSelected(1);
    f->SetCornerFlag(1);
    a->SetValue(3);
    body.AddSegmentRecord(new qmtklSegmentRecord{{1, 2, 3}, {4, 5, 6}, 1});
    body.AddSegmentRecord(new qmtklSegmentRecord{{7, 7, 7}, {8, 8, 8}, 2});
    double sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
    body.GetSegmentRecord(2, sa, sb);
    EXPECT_EQ(sa[0], 7.0);
    body.GetSegmentRecord(42, sa, sb); // unknown id: untouched
    EXPECT_EQ(sb[0], 8.0);
    body.ResetResults();
    EXPECT_EQ(f->GetValue(), -1.0);
    EXPECT_EQ(f->GetVisited(), 0);
    EXPECT_EQ(f->GetSelected(), 0);
    EXPECT_EQ(f->GetCornerFlag(), 0);
    EXPECT_EQ(a->GetValue(), -1.0);
    EXPECT_EQ(body.GetSegmentRecordCount(), 0);

    // Align: the body-level vertex centroid moves onto the other body's.
    qmtklLibBody other(4, nullptr);
    // A single vertex makes the other body's centroid exactly (10, 10, 10).
    other.AddVertex(10, 10, 10, nullptr);
    double c[3];
    body.AlignTo(&other);
    body.GetVertexCentroid(c);
    EXPECT_NEAR(c[0], 10, 1e-9);
}

TEST(qmtklLibFace, SurfaceRecordAndProjection)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    // Without a record: "other surface" and -1 everywhere, never a crash.
    EXPECT_EQ(face->GetSurfaceType(), 0);
    EXPECT_EQ(face->IsPlanar(), 0);
    EXPECT_EQ(face->GetSurfaceRadius(), -1.0);
    double out[3] = {9, 9, 9};
    const double p[3] = {3, 4, 7};
    EXPECT_EQ(face->ProjectOntoSurface(p, out), 0);
    double box[6];
    face->GetBox(box);
    EXPECT_EQ(box[3], 0.0);

    qmtklSurfaceInfo plane;
    face->SetSurface(plane);
    EXPECT_EQ(face->IsPlanar(), 1);
    qmtklSurfaceInfo cylinder;
    cylinder.type = 2;
    cylinder.axis[0] = cylinder.axis[1] = 0;
    // The axis is deliberately not of unit length. The projected height of 7 below comes out only
    // if the axis is normalised; using it as it stands would give 7 x 2 x 2 = 28.
    cylinder.axis[2] = 2;
    cylinder.origin[0] = cylinder.origin[1] = cylinder.origin[2] = 0;
    cylinder.radius = 5;
    face->SetSurface(cylinder);
    EXPECT_EQ(face->IsPlanar(), 0);
    EXPECT_EQ(face->ProjectOntoSurface(p, out), 1);
    // For a cylinder the result is the foot of the point on the axis, (0, 0, 7), not a point on
    // the curved wall.
    EXPECT_NEAR(out[0], 0, 1e-12);
    EXPECT_NEAR(out[2], 7, 1e-12);
    face->ScaleRadius(1000);
    EXPECT_EQ(face->GetSurfaceRadius(), 5000.0);
    // Copied from the local record, whose radius is still 5: ScaleRadius changed only what the
    // face holds. A non-zero second radius switches the projection to the circle of that radius
    // around the axis.
    qmtklSurfaceInfo torus = cylinder;
    torus.secondRadius = 20;
    face->SetSurface(torus);
    EXPECT_EQ(face->ProjectOntoSurface(p, out), 1);
    EXPECT_NEAR(out[0], 12, 1e-12); // 20 x (3, 4) / 5
    EXPECT_NEAR(out[1], 16, 1e-12);
    EXPECT_NEAR(out[2], 0, 1e-12);
    // A point on the axis has no direction towards the circle, so dividing by its distance from
    // the axis would give not-a-number. Only that is ruled out here, not which point is returned.
    const double onAxis[3] = {0, 0, 4};
    EXPECT_EQ(face->ProjectOntoSurface(onAxis, out), 1);
    EXPECT_FALSE(std::isnan(out[0]));
    // With no second radius the circle shrinks to the origin, so the projection gives the centre.
    torus.secondRadius = 0; // a sphere
    face->SetSurface(torus);
    face->ProjectOntoSurface(p, out);
    EXPECT_EQ(out[0], 0.0);
}

// Heap in use, from the allocator's own count.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped separately from the heap arenas and appear only in the second
    // figure, so both are needed.
    return info.uordblks + info.hblkhd;
}

TEST(qmtklLibBody, MillionFacetBodyStaysWithinItsMemoryBound)
{
    // A wavy sheet of n x n squares, two facets each, handed over in 100 strips of faces as
    // the tool hands over host faces. The sanitizer build checks a smaller sheet.
    const int n = kSanitized ? 150 : 708;
    const int strips = 100;
    const size_t before = HeapInUse();
    const auto t0 = std::chrono::steady_clock::now();
    long facets = 0;
    {
        // The body lives only in this inner block, so the last check of the test sees the heap
        // after its destructor has run.
        qmtklLibBody body(0, nullptr);
        auto z = [](int i, int j) { return 2.0 * std::sin(i * 0.05) * std::cos(j * 0.07); };
        int id = 0;
        for (int s = 0; s < strips; ++s) {
            qmtklLibFace* face = body.AddFace(s, nullptr);
            // The end of one strip is the start of the next by the same integer division, so no
            // row is lost or doubled. With n = 708 strip 0 takes rows 0 to 6 and strip 1 rows 7 to
            // 13.
            for (int i = s * n / strips; i < (s + 1) * n / strips; ++i)
                for (int j = 0; j < n; ++j) {
                    // Neighbouring squares ask for the same grid points again and rely on the face
                    // to return the existing vertices; without that there would be four vertices
                    // per square and no links between squares.
                    qmtklLibVertex* a = face->AddVertex(i, j, z(i, j), nullptr);
                    qmtklLibVertex* b = face->AddVertex(i + 1, j, z(i + 1, j), nullptr);
                    qmtklLibVertex* c = face->AddVertex(i + 1, j + 1, z(i + 1, j + 1), nullptr);
                    qmtklLibVertex* d = face->AddVertex(i, j + 1, z(i, j + 1), nullptr);
                    face->AddFacet(a, b, c, id++, nullptr)->ComputeNormal();
                    face->AddFacet(a, c, d, id++, nullptr)->ComputeNormal();
                }
        }
        body.BuildTopology();
        facets = body.GetFacetCount();
        // Read before CheckTopology runs, because its hash tables would otherwise be counted as
        // the body's memory.
        const size_t used = HeapInUse() - before;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double perFacet = double(used) / double(facets);
        std::printf("  %ld facets, %d vertices in faces, %d edges: %.1f MB, %.0f bytes per facet, %.2f s\n", facets,
                    [&] {
                        int v = 0;
                        // Grid points on the line between two strips are counted once for each
                        // strip, since each face adds its own vertices.
                        for (int s = 0; s < body.GetFaceCount(); ++s)
                            v += body.GetFace(s)->GetVertexCount();
                        return v;
                    }(),
                    body.GetEdgeCount(), double(used) / 1e6, perFacet, seconds);
        EXPECT_EQ(facets, 2L * n * n);
        if (!kSanitized) {
            EXPECT_LT(perFacet, 700.0);
        }
        const Topology t = CheckTopology(body);
        EXPECT_EQ(t.nonManifold, 0);
    }
    // Everything is given back with the body.
    EXPECT_LT(HeapInUse(), before + (1u << 20));
}

} // namespace

} // namespace lib_body_test
