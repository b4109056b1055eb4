// Section faces triangulated both ways on plane cuts of tessellated solids: the facets' area
// against OCCT's exact section, nothing over a hole, the spacing rule, the window mapping, and
// the section method measuring the facets against the exact wall.
#include "thickness/kernel/qmmshTriangulation2d.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklSectionFace.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace section_face_mesh_test {

using namespace halvory::test;

namespace {

double FacetArea(const qmtklLibFacet* f)
{
    qmtklLibVertex* const* v = f->GetVertices();
    double u[3], w[3], n[3];
    qmtklSub(v[1]->Position(), v[0]->Position(), u);
    qmtklSub(v[2]->Position(), v[0]->Position(), w);
    qmtklCross(u, w, n);
    return qmtklLength(n) / 2;
}

struct MeshCut {
    const char* name;
    Mesh mesh;
    double point[3], normal[3];
    double deflection;
    // The material at a facet's centroid, from the solid's own shape.
    std::function<bool(const double c[3])> inMaterial;
};

std::vector<MeshCut> Cuts()
{
    return {
        {"plate", MeshBox(60, 40, 5, 0.05), {30, 20, 2.5}, {1, 0, 0}, 0.05,
         [](const double c[3]) { return c[1] > -1e-6 && c[1] < 40 + 1e-6 && c[2] > -1e-6 && c[2] < 5 + 1e-6; }},
        {"tube", MeshTube(20, 15, 30, 0.02), {0, 0, 12}, {0, 0, 1}, 0.02,
         [](const double c[3]) {
             const double r = std::hypot(c[0], c[1]);
             return r > 15 - 0.05 && r < 20 + 1e-6;
         }},
        {"housing across its walls", MeshHousing(60, 40, 30, 4, 0.1), {0, 0, 15}, {0, 0, 1}, 0.1,
         [](const double c[3]) { return !(c[0] > 4 + 1e-6 && c[0] < 56 - 1e-6 && c[1] > 4 + 1e-6 && c[1] < 36 - 1e-6); }},
        {"nested tubes", MeshNestedTubes(0.02), {0, 0, 5}, {0, 0, 1}, 0.02,
         [](const double c[3]) {
             const double r = std::hypot(c[0], c[1]);
             return (r > 15 - 0.05 && r < 20 + 1e-6) || (r > 5 - 0.05 && r < 10 + 1e-6);
         }},
        // The bracket sample cut through its base, where both holes pass.
        {"bracket sample", MeshSampleBody(HALVORY_SAMPLES_DIR "/bracket.crvprt", 0.05), {40, 20, 3}, {0, 0, 1}, 0.05,
         nullptr},
    };
}

} // namespace

TEST(qmtklSectionFace, BothTriangulationsCoverTheExactSection)
{
    for (const MeshCut& c : Cuts()) {
        const ExactSection exact = SectionOf(c.mesh, c.point, c.normal);
        const ExactSolid solid(c.mesh);
        for (bool refined : {false, true}) {
            const std::string where = std::string(c.name) + (refined ? " refined" : " boundary");
            ASSERT_GT(c.mesh.TriangleCount(), 0u) << where;
            const auto inMaterial = c.inMaterial ? c.inMaterial
                                                 : [&solid](const double p[3]) { return solid.Contains(p); };
            qmtklLibBody body(0, nullptr);
            BuildFaceByFace(body, c.mesh, true);
            body.BuildRayGrid();
            double n[3] = {c.normal[0], c.normal[1], c.normal[2]};
            ASSERT_EQ(body.Section(c.point, n), 0) << where;
            ASSERT_GT(body.GetSectionFaceCount(), 0) << where;
            double area = 0;
            int facets = 0;
            for (int i = 0; i < body.GetSectionFaceCount(); ++i) {
                qmtklSectionFace* face = body.GetSectionFace(i);
                const int before = face->CountSectionFacets();
                ASSERT_EQ(refined ? face->TriangulateRefined(0.02) : face->Triangulate(0.02), 0) << where;
                EXPECT_GT(face->GetFacetCount(), 0) << where;
                // Ids carry on after the body's facets and the section facets made so far.
                EXPECT_EQ(face->GetFacet(0)->GetId(), body.GetFacetCount() + before) << where;
                for (int k = 0; k < face->GetFacetCount(); ++k) {
                    const qmtklLibFacet* f = face->GetFacet(k);
                    area += FacetArea(f);
                    ++facets;
                    double centroid[3];
                    f->GetCentroid(centroid);
                    EXPECT_TRUE(inMaterial(centroid)) << where << ": a facet over a hole or outside";
                    EXPECT_NEAR(std::fabs(qmtklDot3(f->Normal(), n)), 1.0, 1e-9) << where;
                    for (int v = 0; v < 3; ++v)
                        EXPECT_NEAR(qmtklDot3(f->GetVertices()[v]->Position(), n), qmtklDot3(c.point, n), 1e-6)
                            << where;
                }
            }
            // The facets fill the tessellated section, which the chords cut short of the exact one
            // by at most the deflection along the section's edges.
            EXPECT_NEAR(area, exact.area, exact.length * c.deflection + 1e-6 * exact.area) << where;
            EXPECT_GT(facets, 0);
        }
    }
}

TEST(qmtklSectionFace, ATenByTenSquareInABodyOfSideHundredGivesTwoFacets)
{
    qmtklLibBody body(0, nullptr);
    BuildFaceByFace(body, MeshBox(10, 10, 100, 0.1), true);
    body.BuildRayGrid();
    double n[3] = {0, 0, 1};
    const double point[3] = {5, 5, 50};
    ASSERT_EQ(body.Section(point, n), 0);
    ASSERT_EQ(body.GetSectionFaceCount(), 1);
    qmtklSectionFace* face = body.GetSectionFace(0);
    double s = 0, t = 0;
    const double middle[3] = {5, 5, 50};
    face->GetMappedCoordinates(middle, s, t);
    EXPECT_EQ(s, -1.0);
    EXPECT_EQ(t, -1.0);
    ASSERT_EQ(face->Triangulate(0.1), 0);
    EXPECT_GE(face->GetOuterLoopPointCount(), 4); // the cut may leave points along the sides: the mesher drops them
    EXPECT_EQ(face->GetFacetCount(), 2);
    // The window spans the square: its middle maps to the middle.
    face->GetMappedCoordinates(middle, s, t);
    EXPECT_NEAR(s, 0.5, 1e-9);
    EXPECT_NEAR(t, 0.5, 1e-9);
    const double box[6] = {0, 0, 50, 10, 20, 50};
    face->SetMapping(box);
    face->GetMappedCoordinates(middle, s, t);
    EXPECT_GE(s, 0.0);
    EXPECT_LE(s, 1.0);
    // Every facet is listed at its three vertices.
    for (int k = 0; k < face->GetFacetCount(); ++k)
        for (int v = 0; v < 3; ++v)
            EXPECT_GE(face->GetFacet(k)->GetVertices()[v]->GetFacetCount(), 1);
    face->DeleteLoops();
    EXPECT_EQ(face->GetOuterLoopPointCount(), 0);
    EXPECT_EQ(face->GetInnerLoopCount(), 0);
    EXPECT_EQ(face->GetFacetCount(), 2);
    EXPECT_EQ(face->Triangulate(0.1), 0); // no loops: nothing more
    EXPECT_EQ(face->GetFacetCount(), 2);
}

// The section method end to end: cut, refined triangulation, run; every section facet's value
// is the distance from its centroid to the nearest wall of the exact solid, short by at most
// the tessellation's chord deflection.
TEST(qmtklSectionFace, SectionMethodMeasuresTheRefinedFacetsAgainstTheExactWall)
{
    struct Case {
        const char* name;
        Mesh mesh;
        double point[3], normal[3];
        double deflection;
        std::function<double(const double c[3])> wall;
    } cases[] = {
        {"plate", MeshBox(60, 40, 5, 0.05), {30, 20, 2.5}, {1, 0, 0}, 0.05,
         [](const double c[3]) { return std::min({c[1], 40 - c[1], c[2], 5 - c[2]}); }},
        {"tube", MeshTube(20, 15, 30, 0.02), {0, 0, 12}, {0, 0, 1}, 0.02,
         [](const double c[3]) {
             const double r = std::hypot(c[0], c[1]);
             return std::min(r - 15, 20 - r);
         }},
    };
    for (Case& c : cases) {
        Session s(c.mesh);
        s.body->BuildRayGrid();
        double n[3] = {c.normal[0], c.normal[1], c.normal[2]};
        ASSERT_EQ(s.body->Section(c.point, n), 0) << c.name;
        for (int i = 0; i < s.body->GetSectionFaceCount(); ++i)
            ASSERT_EQ(s.body->GetSectionFace(i)->TriangulateRefined(0.02), 0) << c.name;
        ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSectionThicknessOfFacet, 0, 0, nullptr, nullptr), 0) << c.name;
        int measured = 0;
        for (int i = 0; i < s.body->GetSectionFaceCount(); ++i) {
            qmtklSectionFace* face = s.body->GetSectionFace(i);
            for (int k = 0; k < face->GetFacetCount(); ++k) {
                const qmtklLibFacet* f = face->GetFacet(k);
                double centroid[3];
                f->GetCentroid(centroid);
                const double exact = c.wall(centroid);
                if (exact < 2 * s.params.tolerance + 1e-3)
                    continue; // at the wall the value may be 0 by the tolerance rule
                EXPECT_NEAR(f->GetValue(), exact, c.deflection + 1e-6) << c.name << " facet " << k;
                ++measured;
            }
        }
        EXPECT_GT(measured, 50) << c.name;
    }
}

// The face's session record: in mode 2 the facets come back with their values; in every mode
// the header counts exactly what follows, so that the next record is read where it begins.
TEST(qmtklSectionFace, RecordsCountWhatTheyHoldInEveryMode)
{
    qmtklLibBody body(0, nullptr);
    BuildFaceByFace(body, MeshHousing(60, 40, 30, 4, 0.1), true);
    body.BuildRayGrid();
    double n[3] = {0, 0, 1};
    const double point[3] = {0, 0, 15};
    ASSERT_EQ(body.Section(point, n), 0);
    ASSERT_EQ(body.GetSectionFaceCount(), 1);
    qmtklSectionFace* face = body.GetSectionFace(0);
    ASSERT_EQ(face->Triangulate(0.05), 0);
    for (int k = 0; k < face->GetFacetCount(); ++k)
        face->GetFacet(k)->SetValue(0.5 * k);
    for (int mode : {0, 1, 2}) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        face->WriteBinary(file, mode, 1.0);
        face->WriteBinary(file, mode, 1.0); // a second record right behind the first
        const long size = std::ftell(file);
        std::rewind(file);
        qmtklLibBody other(1, nullptr);
        int counter = 0;
        qmtklSectionFace* first = other.AddSectionFace();
        qmtklSectionFace* second = other.AddSectionFace();
        ASSERT_EQ(first->ReadBinary(file, mode, 0.25, counter), 1) << mode;
        const int afterFirst = counter;
        ASSERT_EQ(second->ReadBinary(file, mode, 0.25, counter), 1) << mode;
        EXPECT_EQ(std::ftell(file), size) << mode; // both records read to their end
        EXPECT_EQ(first->GetSpacing(), 0.25);
        EXPECT_EQ(first->GetInnerLoopCount(), face->GetInnerLoopCount()) << mode;
        if (mode != 1) {
            EXPECT_EQ(first->GetOuterLoopPointCount(), face->GetOuterLoopPointCount()) << mode;
        }
        if (mode == 2) {
            ASSERT_EQ(first->GetFacetCount(), face->GetFacetCount());
            EXPECT_EQ(afterFirst, face->GetFacetCount());
            for (int k = 0; k < face->GetFacetCount(); ++k) {
                EXPECT_EQ(first->GetFacet(k)->GetValue(), 0.5 * k);
                for (int v = 0; v < 3; ++v)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(first->GetFacet(k)->GetVertices()[v]->Position()[c],
                                  face->GetFacet(k)->GetVertices()[v]->Position()[c]);
            }
            // The second record's facets carry on the count.
            EXPECT_EQ(second->GetFacet(0)->GetId(), face->GetFacetCount());
        } else {
            EXPECT_EQ(first->GetFacetCount(), 0) << mode;
            EXPECT_EQ(afterFirst, 0) << mode;
        }
        std::fclose(file);
    }
    // A record cut short is refused.
    std::FILE* file = std::tmpfile();
    face->WriteBinary(file, 2, 1.0);
    const long size = std::ftell(file);
    std::rewind(file);
    std::vector<char> bytes(size_t(size / 2));
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    qmtklLibBody other(1, nullptr);
    int counter = 0;
    EXPECT_EQ(other.AddSectionFace()->ReadBinary(file, 2, 0.25, counter), 0);
    std::fclose(file);
}

TEST(qmtklSectionFace, TheMeshersEdgeFailureReachesTheCaller)
{
    // A loop that crosses itself: the planar mesher cannot make one of its segments an edge.
    // Both triangulations answer the mesher's code and leave the face without facets.
    const double crossing[6][2] = {{2, 4}, {0, 0}, {3, 2}, {0, 4}, {4, 6}, {7, 7}};
    const double normal[3] = {0, 0, 1};
    for (bool refined : {false, true}) {
        qmtklLibBody body(0, nullptr);
        auto* face = new qmtklSectionFace(0, &body, normal, nullptr);
        body.AppendSectionFace(face);
        auto* loop = new qmtklLoop;
        for (const auto& p : crossing)
            loop->AddPoint(p[0], p[1], 5);
        loop->closed = 1;
        face->SetOuterLoop(loop);
        EXPECT_EQ(refined ? face->TriangulateRefined(0.3) : face->Triangulate(0.3),
                  qmmshTriangulation2d::kEdgeNotRestored)
            << (refined ? "refined" : "boundary");
        EXPECT_EQ(face->GetFacetCount(), 0);
        EXPECT_EQ(face->GetVertexCount(), 0);
        // The face is still usable: a sound loop in its place is meshed.
        auto* square = new qmtklLoop;
        for (const auto& p : {std::array<double, 2>{0, 0}, {6, 0}, {6, 6}, {0, 6}})
            square->AddPoint(p[0], p[1], 5);
        square->closed = 1;
        face->SetOuterLoop(square);
        EXPECT_EQ(refined ? face->TriangulateRefined(0.3) : face->Triangulate(0.3), 0);
        EXPECT_GT(face->GetFacetCount(), 0);
    }
}

} // namespace section_face_mesh_test
