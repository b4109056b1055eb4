// Body files: STL (ASCII and binary) and the XML form read through qmtklAddBody, written back
// and read again; the occt-misc STL models against OCCT's own reader.
#include "platform/testing/TestFolder.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace body_files_test {

namespace {

using namespace halvory::test;

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

double TriangleArea(const qmtklLibFacet* f)
{
    qmtklLibVertex* const* v = f->GetVertices();
    double u[3], w[3], n[3];
    qmtklSub(v[1]->Position(), v[0]->Position(), u);
    qmtklSub(v[2]->Position(), v[0]->Position(), w);
    qmtklCross(u, w, n);
    return qmtklLength(n) / 2;
}

// The same triangles, in the same order, with the same vertex order (within the %f rounding).
void ExpectSameFacets(const qmtklLibBody& a, const qmtklLibBody& b, double scale)
{
    const std::vector<qmtklLibFacet*> fa = Facets(a), fb = Facets(b);
    ASSERT_EQ(fa.size(), fb.size());
    for (size_t i = 0; i < fa.size(); ++i) {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(fb[i]->GetVertices()[k]->Position()[c], scale * fa[i]->GetVertices()[k]->Position()[c],
                            scale * 1e-6)
                    << "facet " << i;
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(fb[i]->Normal()[c], fa[i]->Normal()[c], 1e-4);
    }
}

TEST(qmtklBodyFiles, StlRoundTripThroughTheSession)
{
    TestFolder folder;
    Session s;
    qmtklLibBody* original = qmtklAddBody(&s.handle, 0, nullptr, nullptr, 1.0);
    BuildMerged(*original, MeshHousing(60, 40, 30, 4, 0.1), true);
    const std::string path = folder / "housing.stl";
    original->WriteStl(path.c_str());

    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "solid ");

    // An ASCII file is refined as it is read, towards the weld tolerance of its box: the
    // loaded body has more, smaller facets covering the same surface.
    double originalArea = 0;
    for (qmtklLibFacet* f : Facets(*original))
        originalArea += TriangleArea(f);
    for (double scale : {1.0, 1000.0}) {
        qmtklLibBody* loaded = qmtklAddBody(&s.handle, scale > 1 ? 2 : 1, nullptr, path.c_str(), scale);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetFaceCount(), 1);
        EXPECT_GT(loaded->GetFacetCount(), original->GetFacetCount());
        double area = 0;
        for (qmtklLibFacet* f : Facets(*loaded)) {
            area += TriangleArea(f);
            // Every refined facet faces the way the original surface there faces.
            double c[3];
            f->GetCentroid(c);
            for (double& x : c)
                x /= scale;
            double best = 1e300;
            const qmtklLibFacet* nearest = nullptr;
            for (qmtklLibFacet* g : Facets(*original)) {
                qmtklLibVertex* const* v = g->GetVertices();
                const double d = qmtklPointTriangleDistance(c, v[0]->Position(), v[1]->Position(), v[2]->Position(),
                                                            nullptr);
                if (d < best) {
                    best = d;
                    nearest = g;
                }
            }
            ASSERT_LT(std::sqrt(best), 1e-5) << "a loaded facet off the original surface";
            EXPECT_GT(qmtklDot3(f->Normal(), nearest->Normal()), 0.99);
        }
        EXPECT_NEAR(area, scale * scale * originalArea, 1e-6 * scale * scale * originalArea);
        // The loaded body is finished: a closed mesh with every neighbour found.
        for (qmtklLibFacet* f : Facets(*loaded))
            for (int k = 0; k < 3; ++k)
                ASSERT_NE(f->GetNeighbour(k), nullptr);
    }
    // A run on the loaded body measures the housing's 4 mm walls somewhere.
    qmtklParameters params;
    qmtklInitParameters(&params);
    ASSERT_EQ(qmtklRun(&s.handle, &params, qmtkl1RayThicknessOfFacet, 1, 0, nullptr, nullptr), 0);
    int walls = 0;
    for (qmtklLibFacet* f : Facets(*qmtklFindBody(&s.handle, 1)))
        walls += std::fabs(f->GetValue() - 4.0) < 1e-3;
    EXPECT_GT(walls, 10);
}

TEST(qmtklBodyFiles, XmlRoundTripKeepsValues)
{
    TestFolder folder;
    Session s;
    qmtklLibBody* original = qmtklAddBody(&s.handle, 0, nullptr, nullptr, 1.0);
    BuildFaceByFace(*original, MeshTube(20, 17.5, 10, 0.05), true);
    int i = 0;
    for (qmtklLibFacet* f : Facets(*original))
        f->SetValue(0.25 * (i++ % 17));
    const std::string path = folder / "tube.xml";
    original->WriteXmlSession(path.c_str());
    qmtklLibBody* loaded = qmtklAddBody(&s.handle, 1, nullptr, path.c_str(), 1000.0); // no scale for XML
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetFaceCount(), 1);
    ExpectSameFacets(*original, *loaded, 1.0);
    const std::vector<qmtklLibFacet*> a = Facets(*original), b = Facets(*loaded);
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_NEAR(b[k]->GetValue(), a[k]->GetValue(), 1e-6);
        EXPECT_EQ(b[k]->GetId(), int(k));
    }
}

void PutFloat(std::string& out, float x)
{
    char bytes[4];
    std::memcpy(bytes, &x, 4);
    out.append(bytes, 4);
}

std::string BinaryStl(const std::vector<std::array<float, 9>>& triangles, std::uint32_t count)
{
    std::string out(80, ' ');
    char c[4];
    std::memcpy(c, &count, 4);
    out.append(c, 4);
    for (const auto& t : triangles) {
        for (int k = 0; k < 3; ++k)
            PutFloat(out, 0.0f);
        for (float x : t)
            PutFloat(out, x);
        out.append(2, '\0');
    }
    return out;
}

TEST(qmtklBodyFiles, BinaryStl)
{
    TestFolder folder;
    Session s;
    // A tetrahedron with a degenerate triangle among its faces; the header's count is wrong.
    const std::vector<std::array<float, 9>> tris = {
        {0, 0, 0, 0, 1, 0, 1, 0, 0},
        {0, 0, 0, 1, 0, 0, 0, 0, 1},
        {0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f}, // two corners the same: skipped
        {0, 0, 0, 0, 0, 1, 0, 1, 0},
        {1, 0, 0, 0, 1, 0, 0, 0, 1},
    };
    struct Case {
        std::uint32_t count;
        std::string tail;
    };
    // The count disagrees with the length; a half triangle at the end is dropped.
    const Case cases[] = {{99, ""}, {5, std::string(30, '\x01')}};
    int id = 10;
    for (const Case& c : cases) {
        const std::string path = folder / ("tet" + std::to_string(id) + ".stl");
        WriteText(path, BinaryStl(tris, c.count) + c.tail);
        // A binary file is read as it stands and answers 0, so the session call answers null;
        // the body it made holds the triangles.
        EXPECT_EQ(qmtklAddBody(&s.handle, id, nullptr, path.c_str(), 2.0), nullptr);
        qmtklLibBody* body = qmtklFindBody(&s.handle, id++);
        ASSERT_NE(body, nullptr);
        const std::vector<qmtklLibFacet*> facets = Facets(*body);
        ASSERT_EQ(facets.size(), 4u);
        for (size_t k = 0; k < facets.size(); ++k)
            EXPECT_EQ(facets[k]->GetId(), int(k)); // the next accepted triangle takes the next id
        // Reversed order: the third corner first; coordinates scaled.
        EXPECT_EQ(facets[0]->GetVertices()[0]->Position()[0], 2.0);
        // The degenerate triangle's own corner was made before the triangle was refused.
        EXPECT_EQ(body->GetVertexCount(), 5);
    }
    // Small coordinates only (no byte with its high bit set after the header): still binary,
    // told by its length.
    const std::string path = folder / "small.stl";
    WriteText(path, BinaryStl({{0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0}}, 1));
    qmtklLibBody* small = qmtklAddBody(&s.handle, 20, nullptr, nullptr, 1.0);
    EXPECT_EQ(small->ReadStl(path.c_str(), 1.0), 0);
    EXPECT_EQ(Facets(*small).size(), 1u);
}

// ReadStl answers 1 only for an ASCII file whose triangles the refinement took; 0 for a binary
// file and for ASCII triangles taken as read; the triangles are in the body either way.
TEST(qmtklBodyFiles, StlResultCodes)
{
    TestFolder folder;
    auto ascii = [](const std::vector<std::array<double, 9>>& triangles) {
        std::string text = "solid t\n";
        char line[160];
        for (const auto& t : triangles) {
            text += " facet normal 0 0 1\n  outer loop\n";
            for (int k = 0; k < 3; ++k) {
                std::snprintf(line, sizeof line, "   vertex %.17g %.17g %.17g\n", t[3 * k], t[3 * k + 1], t[3 * k + 2]);
                text += line;
            }
            text += "  endloop\n endfacet\n";
        }
        return text + "endsolid t\n";
    };
    // A tetrahedron far from the origin, which the reader's box always holds: the refinement
    // length (0.0126 x the box diagonal) is about a third of its edges, a few splits each.
    auto shifted = [](std::array<double, 9> t) {
        for (double& x : t)
            x += 150;
        return t;
    };
    const std::vector<std::array<double, 9>> tetrahedron = {
        shifted({0, 0, 0, 0, 10, 0, 10, 0, 0}), shifted({0, 0, 0, 10, 0, 0, 0, 0, 10}),
        shifted({0, 0, 0, 0, 0, 10, 0, 10, 0}), shifted({10, 0, 0, 0, 10, 0, 0, 0, 10})};
    // Three triangles on one edge: the refinement refuses them.
    const std::vector<std::array<double, 9>> fan = {
        {0, 0, 0, 10, 0, 0, 5, 5, 0}, {10, 0, 0, 0, 0, 0, 5, -5, 0}, {0, 0, 0, 10, 0, 0, 5, 0, 5}};
    struct Case {
        const char* name;
        std::string text;
        int code;
        bool refined; // more facets than triangles in the file
        size_t triangles;
    } cases[] = {
        {"ASCII, closed: refined", ascii(tetrahedron), 1, true, 4},
        {"ASCII, three faces on an edge: taken as read", ascii(fan), 0, false, 3},
        {"binary", BinaryStl({{0, 0, 0, 0, 10, 0, 10, 0, 0}, {0, 0, 0, 10, 0, 0, 0, 0, 10}}, 2), 0, false, 2},
    };
    for (const Case& c : cases) {
        const std::string path = folder / "codes.stl";
        WriteText(path, c.text);
        qmtklLibBody body(0, nullptr);
        EXPECT_EQ(body.ReadStl(path.c_str(), 1.0), c.code) << c.name;
        if (c.refined) {
            EXPECT_GT(body.GetFacetCount(), int(c.triangles)) << c.name;
        } else {
            EXPECT_EQ(body.GetFacetCount(), int(c.triangles)) << c.name;
        }
        qmtklLibBody loaded(1, nullptr);
        EXPECT_EQ(loaded.LoadFile(path.c_str(), 1.0), c.code) << c.name;
        EXPECT_EQ(loaded.GetFacetCount(), body.GetFacetCount()) << c.name;
    }
    qmtklLibBody none(2, nullptr);
    EXPECT_EQ(none.ReadStl((folder / "missing.stl").c_str(), 1.0), 0);
    EXPECT_EQ(none.GetFacetCount(), 0);
}

TEST(qmtklBodyFiles, FilesThatGiveNoBody)
{
    TestFolder folder;
    Session s;
    const std::string empty = folder / "empty.stl";
    WriteText(empty, "endsolid nothing\n");
    const std::string emptySolid = folder / "empty2.stl";
    WriteText(emptySolid, "solid a\nendsolid a\n");
    const std::string mixedCase = folder / "model.Stl";
    WriteText(mixedCase, "solid a\nendsolid a\n");
    const std::string text = folder / "model.txt";
    WriteText(text, "hello\n");
    const std::string badXml = folder / "bad.xml";
    WriteText(badXml, "<?xml version=\"1.0\" ?>\n<OTHER>\n</OTHER>\n");
    struct Case {
        std::string path;
        int faces; // faces the empty body keeps
    };
    const Case cases[] = {{folder / "missing.stl", 0}, {empty, 1}, {emptySolid, 1}, {mixedCase, 0}, {text, 0},
                          {badXml, 1},                 {folder / "missing.xml", 0}};
    int id = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(qmtklAddBody(&s.handle, id, nullptr, c.path.c_str(), 1.0), nullptr) << c.path;
        qmtklLibBody* kept = qmtklFindBody(&s.handle, id++);
        ASSERT_NE(kept, nullptr); // stays in the session, deleted with it
        EXPECT_EQ(kept->GetFaceCount(), c.faces) << c.path;
        EXPECT_EQ(kept->GetFacetCount(), 0);
    }
    EXPECT_EQ(qmtklGetBodyCount(&s.handle), int(std::size(cases)));
    // Writers given a path they cannot open write nothing and do not fail.
    qmtklFindBody(&s.handle, 1)->WriteStl((folder / "no/such/folder/x.stl").c_str());
    qmtklFindBody(&s.handle, 1)->WriteXmlSession(nullptr);
}

TEST(qmtklBodyFiles, TextDumps)
{
    TestFolder folder;
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(2, 3, 4, 0.5), true);
    for (qmtklLibFacet* f : Facets(body))
        f->SetValue(1.5);
    const std::string points = folder / "box.pt", values = folder / "box.val";
    body.WritePoints(points.c_str());
    body.WriteValues(values.c_str());
    std::ifstream pin(points), vin(values);
    std::string line;
    int lines = 0;
    while (std::getline(pin, line))
        ++lines;
    EXPECT_EQ(lines, 3 * body.GetFacetCount());
    std::getline(vin, line);
    double x[13];
    std::istringstream fields(line);
    for (double& v : x)
        fields >> v;
    EXPECT_EQ(x[12], 1.5);
    const double* p = Facets(body)[0]->GetVertices()[0]->Position();
    EXPECT_NEAR(x[0], p[0], 1e-8);

    // Polygons of a face and of one facet: four points, the first repeated at the end.
    const std::string polygons = folder / "face.poly";
    std::FILE* f = std::fopen(polygons.c_str(), "w");
    ASSERT_NE(f, nullptr);
    body.GetFace(0)->WritePolygons(f);
    Facets(body)[0]->AppendPolygon(f);
    std::fclose(f);
    std::ifstream poly(polygons);
    std::vector<std::string> rows;
    while (std::getline(poly, line))
        rows.push_back(line);
    const size_t faceRows = 5 * size_t(body.GetFace(0)->GetFacetCount());
    // The appended polygon begins with a line break of its own, after the face's last one.
    ASSERT_EQ(rows.size(), faceRows + 6);
    EXPECT_EQ(rows[0], "4");
    EXPECT_EQ(rows[1], rows[4]);
    EXPECT_EQ(rows[faceRows], "");
    EXPECT_EQ(rows[faceRows + 1], "4");
    body.GetFace(0)->WritePolygons(nullptr);
}

// The STL models of occt-misc read by the kernel and by OCCT's reader: the same triangles.
TEST(qmtklBodyFiles, OcctMiscModels)
{
    int models = 0;
    for (const std::string& path : StlModels()) {
        const Mesh reference = ReadStlMesh(path);
        if (reference.faces.empty())
            continue;
        Session s;
        // Binary models answer 0 (read as they stand), ASCII ones 1 once refined.
        qmtklLibBody* body = qmtklAddBody(&s.handle, 0, nullptr, nullptr, 1.0);
        const int code = body->ReadStl(path.c_str(), 1.0);
        EXPECT_EQ(code, body->GetFacetCount() > int(reference.TriangleCount()) ? 1 : 0) << path;
        const double kept = double(body->GetFacetCount()) / double(reference.TriangleCount());
        // Only triangles with two corners merged (within 1e-5) are dropped; an ASCII model is
        // refined as it is read, and then covers the same area with more facets.
        EXPECT_GT(kept, 0.98) << path;
        double area = 0, referenceArea = 0;
        for (qmtklLibFacet* f : Facets(*body))
            area += TriangleArea(f);
        for (const MeshFace& f : reference.faces)
            for (const auto& t : f.triangles) {
                double u[3], w[3], n[3];
                qmtklSub(f.nodes[size_t(t[1])].data(), f.nodes[size_t(t[0])].data(), u);
                qmtklSub(f.nodes[size_t(t[2])].data(), f.nodes[size_t(t[0])].data(), w);
                qmtklCross(u, w, n);
                referenceArea += qmtklLength(n) / 2;
            }
        EXPECT_NEAR(area, referenceArea, 1e-3 * referenceArea) << path;
        double box[6];
        body->GetBox(box);
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (const MeshFace& f : reference.faces)
            for (const Point& p : f.nodes)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], p[a]);
                    hi[a] = std::max(hi[a], p[a]);
                }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(box[a], lo[a], 1e-4 * (1 + std::fabs(lo[a]))) << path;
            EXPECT_NEAR(box[a + 3], hi[a], 1e-4 * (1 + std::fabs(hi[a]))) << path;
        }
        ++models;
    }
    EXPECT_GE(models, 5);
}

} // namespace

} // namespace body_files_test
