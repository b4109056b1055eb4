// The binary session file: round trips of tool-built, STL-like and sectioned bodies in the three
// algorithm modes, and files that are cut short, corrupted or fuzzed, which must be refused
// without touching the session.
#include "thickness/kernel/qmtklEdge.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklSectionFace.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace session_file_test {

using namespace halvory::test;

using Bytes = std::vector<unsigned char>;

// A temporary file holding the bytes, positioned at its start; closed with the object.
struct TempFile {
    explicit TempFile(const Bytes& bytes) : f(std::tmpfile())
    {
        if (f && !bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        if (f)
            std::rewind(f);
    }
    ~TempFile()
    {
        if (f)
            std::fclose(f);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::FILE* f;
};

Bytes ReadAll(std::FILE* f)
{
    Bytes out;
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

// The session saved as a whole file: the header naming the algorithm, then the records.
Bytes Save(qmtklSession* handle, const char* name)
{
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(qmtklWriteSessionHeader(f, name), 1);
    EXPECT_EQ(qmtklSaveSession(&handle, f, name), 1);
    Bytes bytes = ReadAll(f);
    std::fclose(f);
    return bytes;
}

int Load(qmtklSession* handle, const Bytes& bytes)
{
    TempFile file(bytes);
    return qmtklLoadSession(&handle, file.f);
}

// Everything a load could change, as text: bodies, faces, surface records, facets with their
// corners, values, ids and opposite facets (by place), section faces with loops and facets.
std::string Fingerprint(qmtklSession* handle)
{
    std::ostringstream out;
    out.precision(17);
    std::map<const qmtklLibFacet*, std::string> place;
    for (int b = 0; b < qmtklGetBodyCount(&handle); ++b) {
        const qmtklLibBody* body = qmtklGetBody(&handle, b);
        for (int i = 0; i < body->GetFaceCount(); ++i)
            for (int k = 0; k < body->GetFace(i)->GetFacetCount(); ++k)
                place[body->GetFace(i)->GetFacet(k)] = std::to_string(b) + "/" + std::to_string(i) + "/" +
                                                      std::to_string(k);
    }
    for (int b = 0; b < qmtklGetBodyCount(&handle); ++b) {
        const qmtklLibBody* body = qmtklGetBody(&handle, b);
        out << "body " << body->GetId() << " vertices " << body->GetVertexCount() << " edges " << body->GetEdgeCount()
            << "\n";
        for (int i = 0; i < body->GetFaceCount(); ++i) {
            const qmtklLibFace* face = body->GetFace(i);
            out << " face " << face->GetId() << " type " << face->GetSurfaceType() << "\n";
            for (int k = 0; k < face->GetFacetCount(); ++k) {
                const qmtklLibFacet* f = face->GetFacet(k);
                out << "  " << f->GetId() << " " << f->GetValue();
                for (int v = 0; v < 3; ++v)
                    for (int c = 0; c < 3; ++c)
                        out << " " << f->GetVertices()[v]->Position()[c];
                out << " -> " << (f->GetOppositeFacet() ? place[f->GetOppositeFacet()] : "none") << "\n";
            }
        }
        for (int s = 0; s < body->GetSectionFaceCount(); ++s) {
            const qmtklSectionFace* face = body->GetSectionFace(s);
            out << " section " << face->GetFacetCount() << " inner " << face->GetInnerLoopCount() << " points "
                << face->GetOuterLoopPointCount() << "\n";
        }
    }
    return out.str();
}

qmtklSurfaceInfo SurfaceFor(int i)
{
    qmtklSurfaceInfo s;
    s.axis[0] = i;
    s.axis[1] = 0.5;
    s.axis[2] = -i;
    s.origin[0] = 1.25 * i;
    s.radius = 3 + i;
    s.secondRadius = 7 + i;
    s.type = i % 3;
    s.number = 100 + i;
    s.defined = 1;
    s.mark = i;
    return s;
}

// A body as the tool builds it (vertices only in the faces), with surface records, values and
// opposite facets from a sphere run, cut by a plane into triangulated section faces.
struct Sectioned {
    explicit Sectioned(const Mesh& mesh, const double point[3], const double normal[3]) : s(mesh)
    {
        for (int i = 0; i < s.body->GetFaceCount(); ++i)
            s.body->GetFace(i)->SetSurface(SurfaceFor(i));
        EXPECT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
        double n[3] = {normal[0], normal[1], normal[2]};
        EXPECT_EQ(s.body->Section(point, n), 0);
        for (int i = 0; i < s.body->GetSectionFaceCount(); ++i) {
            qmtklSectionFace* face = s.body->GetSectionFace(i);
            EXPECT_EQ(face->Triangulate(0.05), 0);
            // Edges for the edge records, with values to carry.
            face->GetOuterLoop()->BuildEdges();
            for (int e = 0; e < face->GetOuterLoop()->GetEdgeCount(); ++e)
                face->GetOuterLoop()->GetEdge(e)->SetValue(0.25 * e);
            for (int k = 0; k < face->GetInnerLoopCount(); ++k)
                face->GetInnerLoop(k)->BuildEdges();
            for (int k = 0; k < face->GetFacetCount(); ++k)
                face->GetFacet(k)->SetValue(1.5 + k);
        }
    }
    Session s;
};

void ExpectSameBody(const qmtklLibBody& a, const qmtklLibBody& b, double scale, int firstId, int mode,
                    bool surfaces, const std::string& where)
{
    ASSERT_EQ(a.GetFaceCount(), b.GetFaceCount()) << where;
    std::map<const qmtklLibFacet*, std::pair<int, int>> placeA, placeB;
    for (int i = 0; i < a.GetFaceCount(); ++i) {
        ASSERT_EQ(a.GetFace(i)->GetFacetCount(), b.GetFace(i)->GetFacetCount()) << where;
        for (int k = 0; k < a.GetFace(i)->GetFacetCount(); ++k) {
            placeA[a.GetFace(i)->GetFacet(k)] = {i, k};
            placeB[b.GetFace(i)->GetFacet(k)] = {i, k};
        }
    }
    int id = firstId, links = 0;
    for (int i = 0; i < a.GetFaceCount(); ++i) {
        const qmtklLibFace* fa = a.GetFace(i);
        const qmtklLibFace* fb = b.GetFace(i);
        // The reader numbers the faces by position and takes the surface record from the file;
        // a face without one comes back with the record's defaults.
        EXPECT_EQ(fb->GetId(), i) << where;
        const qmtklSurfaceInfo expected = surfaces ? SurfaceFor(i) : qmtklSurfaceInfo{};
        ASSERT_NE(fb->GetSurfaceRecord(), nullptr) << where;
        const qmtklSurfaceInfo& got = *fb->GetSurfaceRecord();
        EXPECT_EQ(std::memcmp(got.axis, expected.axis, sizeof got.axis), 0) << where;
        EXPECT_EQ(got.radius, expected.radius) << where;
        EXPECT_EQ(got.secondRadius, expected.secondRadius) << where;
        EXPECT_EQ(got.type, expected.type) << where;
        EXPECT_EQ(got.number, expected.number) << where;
        EXPECT_EQ(got.defined, expected.defined) << where;
        EXPECT_EQ(got.mark, expected.mark) << where;
        for (int k = 0; k < fa->GetFacetCount(); ++k) {
            const qmtklLibFacet* x = fa->GetFacet(k);
            const qmtklLibFacet* y = fb->GetFacet(k);
            EXPECT_EQ(y->GetId(), id++) << where;
            EXPECT_EQ(y->GetValue(), x->GetValue()) << where;
            for (int v = 0; v < 3; ++v)
                for (int c = 0; c < 3; ++c)
                    EXPECT_DOUBLE_EQ(y->GetVertices()[v]->Position()[c], x->GetVertices()[v]->Position()[c] / scale)
                        << where;
            ASSERT_EQ(x->GetOppositeFacet() != nullptr, y->GetOppositeFacet() != nullptr) << where << " facet " << k;
            if (x->GetOppositeFacet()) {
                EXPECT_EQ(placeB[y->GetOppositeFacet()], placeA[x->GetOppositeFacet()]) << where;
                ++links;
            }
            // The topology is rebuilt: neighbours inside the face as before.
            for (int n = 0; n < 3; ++n)
                if (x->GetNeighbour(n) && x->GetNeighbour(n)->GetFace() == fa) {
                    EXPECT_NE(y->GetNeighbour(n), nullptr) << where;
                }
        }
    }
    EXPECT_GT(links, 0) << where;

    ASSERT_EQ(a.GetSectionFaceCount(), b.GetSectionFaceCount()) << where;
    for (int s = 0; s < a.GetSectionFaceCount(); ++s) {
        const qmtklSectionFace* sa = a.GetSectionFace(s);
        const qmtklSectionFace* sb = b.GetSectionFace(s);
        EXPECT_EQ(sb->GetSpacing(), a.GetSectionFace(0)->GetSpacing()) << where;
        double na[3], nb[3];
        a.GetSectionFace(0)->GetPlaneNormal(na);
        sb->GetPlaneNormal(nb);
        EXPECT_EQ(std::memcmp(na, nb, sizeof na), 0) << where;
        ASSERT_EQ(sa->GetInnerLoopCount(), sb->GetInnerLoopCount()) << where;
        auto sameLoop = [&](const qmtklLoop* la, const qmtklLoop* lb) {
            ASSERT_NE(lb, nullptr) << where;
            // Section loops are closed: the edge record keeps every point.
            ASSERT_EQ(la->GetPointCount(), lb->GetPointCount()) << where;
            for (int p = 0; p < la->GetPointCount(); ++p) {
                EXPECT_DOUBLE_EQ(lb->GetPoints()[size_t(p)].x, la->GetPoints()[size_t(p)].x) << where;
                EXPECT_DOUBLE_EQ(lb->GetPoints()[size_t(p)].z, la->GetPoints()[size_t(p)].z) << where;
            }
            if (mode == 1) {
                ASSERT_EQ(lb->GetEdgeCount(), la->GetEdgeCount()) << where;
                for (int e = 0; e < la->GetEdgeCount(); ++e)
                    EXPECT_EQ(lb->GetEdge(e)->GetValue(), la->GetEdge(e)->GetValue()) << where;
            }
        };
        sameLoop(sa->GetOuterLoop(), sb->GetOuterLoop());
        for (int k = 0; k < sa->GetInnerLoopCount(); ++k)
            sameLoop(sa->GetInnerLoop(k), sb->GetInnerLoop(k));
        // Only the section-thickness mode carries the section facets.
        if (mode != 2) {
            EXPECT_EQ(sb->GetFacetCount(), 0) << where;
            continue;
        }
        ASSERT_EQ(sb->GetFacetCount(), sa->GetFacetCount()) << where;
        for (int k = 0; k < sa->GetFacetCount(); ++k) {
            EXPECT_EQ(sb->GetFacet(k)->GetValue(), sa->GetFacet(k)->GetValue()) << where;
            for (int v = 0; v < 3; ++v)
                EXPECT_NEAR(sb->GetFacet(k)->GetVertices()[v]->Position()[0],
                            sa->GetFacet(k)->GetVertices()[v]->Position()[0] / scale, 1e-12)
                    << where;
        }
    }
}

// The tube cut across: a ring, an outer loop with a hole.
const double kCutPoint[3] = {0, 0, 5};
const double kCutNormal[3] = {0, 0, 1};

TEST(qmtklSessionFile, RoundTripsInEveryMode)
{
    Sectioned tool(MeshTube(20, 15, 10, 0.05), kCutPoint, kCutNormal);
    ASSERT_GT(tool.s.body->GetSectionFaceCount(), 0);
    ASSERT_GT(tool.s.body->GetSectionFace(0)->GetInnerLoopCount(), 0);
    // A second body read from STL: its vertices are the body's, its faces have no surface record.
    qmtklLibBody* stl = qmtklAddBody(&tool.s.handle, 1, nullptr, nullptr, 1.0);
    BuildMerged(*stl, MeshBox(30, 20, 10, 0.1), true);
    ASSERT_EQ(qmtklRun(&tool.s.handle, &tool.s.params, qmtkl1RayThicknessOfFacet, 1, 0, nullptr, nullptr), 0);

    const struct {
        const char* name;
        int mode;
        double scale;
    } cases[] = {{"Weltham", 0, 1.0}, {"Section2D", 1, 1.0}, {"SectionThickness", 2, 1.0},
                 {"sectionTHICKNESS", 2, 4.0}};
    for (const auto& c : cases) {
        const std::string where = std::string(c.name) + " x" + std::to_string(c.scale);
        qmtklSetScaleFactor(c.scale);
        const Bytes bytes = Save(tool.s.handle, c.name);
        qmtklSetScaleFactor(1.0);
        Session loaded;
        ASSERT_EQ(Load(loaded.handle, bytes), 1) << where;
        ASSERT_EQ(qmtklGetBodyCount(&loaded.handle), 2) << where;
        const qmtklLibBody* first = qmtklFindBody(&loaded.handle, 0);
        const qmtklLibBody* second = qmtklFindBody(&loaded.handle, 1);
        ASSERT_TRUE(first && second) << where;
        ExpectSameBody(*tool.s.body, *first, c.scale, 0, c.mode, true, where);
        // The second body's facets carry on the numbering of the first's.
        ExpectSameBody(*stl, *second, c.scale, tool.s.body->GetFacetCount(), c.mode, false, where + " stl");
        // The box is stored divided by the scale.
        double box[6], original[6];
        first->GetBox(box);
        tool.s.body->GetBox(original);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(box[i], original[i] / c.scale) << where;
        // A body built face by face keeps its vertices in the faces; the file numbers every
        // vertex a facet uses, so each face's corners come back as body-level vertices.
        int faceVertices = 0;
        for (int i = 0; i < tool.s.body->GetFaceCount(); ++i)
            faceVertices += tool.s.body->GetFace(i)->GetVertexCount();
        EXPECT_EQ(first->GetVertexCount(), faceVertices) << where;
        EXPECT_EQ(second->GetVertexCount(), stl->GetVertexCount()) << where;
    }
}

TEST(qmtklSessionFile, AnOpenLoopLosesItsLastPointInTheEdgeRecordOnly)
{
    Session s;
    qmtklLibBody* body = qmtklAddBody(&s.handle, 0, nullptr, nullptr, 1.0);
    BuildMerged(*body, MeshBox(10, 10, 10, 0.5));
    qmtklSectionFace* face = body->AddSectionFace();
    auto* loop = new qmtklLoop;
    for (int i = 0; i < 5; ++i)
        loop->AddPoint(i, i * i, 0);
    loop->closed = 0;
    loop->BuildEdges();
    face->SetOuterLoop(loop);
    for (int mode : {0, 1, 2}) {
        const char* names[] = {"Weltham", "Section2D", "SectionThickness"};
        Session loaded;
        ASSERT_EQ(Load(loaded.handle, Save(s.handle, names[mode])), 1);
        const qmtklLoop* back = qmtklGetBody(&loaded.handle, 0)->GetSectionFace(0)->GetOuterLoop();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetPointCount(), mode == 1 ? 4 : 5) << names[mode];
        EXPECT_EQ(back->GetPoints().back().y, mode == 1 ? 9.0 : 16.0) << names[mode];
    }
}

TEST(qmtklSessionFile, NamesAndCodes)
{
    const struct {
        const char* name;
        int code;
    } cases[] = {{"Weltham", 0},          {"weltham", 0},           {"Section2D", 1}, {"SECTION2D", 1},
                 {"SectionThickness", 2}, {"sectionthickness", 2}, {"Section2D\nxyz", 1},
                 {"Section2", 0},         {"", 0},                  {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(qmtklAlgorithmCode(c.name), c.code) << (c.name ? c.name : "null");

    // The name in the file is cut at its line feed: the records are read in mode 1 (edge
    // records), which a point-record reading would not take for the same loops.
    Sectioned tool(MeshTube(20, 15, 10, 0.1), kCutPoint, kCutNormal);
    Bytes bytes = Save(tool.s.handle, "Section2D");
    const char named[] = "Section2D\nSectionThickness";
    std::memset(bytes.data() + 42, 0, 30);
    std::memcpy(bytes.data() + 42, named, sizeof named - 1);
    Session loaded;
    ASSERT_EQ(Load(loaded.handle, bytes), 1);
    const qmtklSectionFace* face = qmtklGetBody(&loaded.handle, 0)->GetSectionFace(0);
    EXPECT_EQ(face->GetOuterLoop()->GetEdgeCount(), tool.s.body->GetSectionFace(0)->GetOuterLoop()->GetEdgeCount());
    EXPECT_EQ(face->GetFacetCount(), 0);
}

TEST(qmtklSessionFile, LoadingIntoBodiesThatHoldTheFacetsAddsNothing)
{
    Sectioned tool(MeshTube(20, 15, 10, 0.1), kCutPoint, kCutNormal);
    const Bytes bytes = Save(tool.s.handle, "Weltham");
    Session loaded;
    ASSERT_EQ(Load(loaded.handle, bytes), 1);
    const int facets = qmtklGetBody(&loaded.handle, 0)->GetFacetCount();
    // Body 0 exists and its faces hold facets numbered as the file numbers them.
    ASSERT_EQ(Load(loaded.handle, bytes), 1);
    ASSERT_EQ(qmtklGetBodyCount(&loaded.handle), 1);
    EXPECT_EQ(qmtklGetBody(&loaded.handle, 0)->GetFacetCount(), facets);
    // An empty session file (no bodies) is sound and changes nothing.
    Session empty;
    const Bytes none = Save(empty.handle, "Weltham");
    const std::string before = Fingerprint(loaded.handle);
    ASSERT_EQ(Load(loaded.handle, none), 1);
    EXPECT_EQ(Fingerprint(loaded.handle), before);
}

// ---- unsafe input --------------------------------------------------------------------------

// A session holding a small body of its own, to see that a refused file changes nothing.
struct Target {
    static const Mesh& Box()
    {
        static const Mesh box = MeshBox(8, 6, 4, 1);
        return box;
    }
    // Every target is built alike from the box: its fingerprint is taken from the first one
    // and checked to be the same on the second, not written out again for each of the many
    // loads a test makes.
    Target() : s(Box())
    {
        static int built = 0;
        static std::string fresh;
        if (built < 2) {
            const std::string mine = Fingerprint(s.handle);
            if (built == 0)
                fresh = mine;
            EXPECT_EQ(mine, fresh) << "targets built alike differ";
            ++built;
        }
        before = fresh;
    }
    Session s;
    std::string before;
};

// A small sectioned body in the given mode, as a whole file.
Bytes SmallFile(const char* name)
{
    const double point[3] = {0, 0, 2};
    Sectioned tool(MeshTube(10, 6, 4, 1.0), point, kCutNormal);
    return Save(tool.s.handle, name);
}

TEST(qmtklSessionFile, EveryCutIsRefusedAndLeavesTheSession)
{
    for (const char* name : {"Weltham", "Section2D", "SectionThickness"}) {
        const Bytes whole = SmallFile(name);
        ASSERT_GT(whole.size(), 400u);
        {
            Target t;
            ASSERT_EQ(Load(t.s.handle, whole), 1) << name;
        }
        Target t;
        // Every record is a whole number of 4-byte units after the header: every prefix of the
        // header and every 4-byte step after it cut at each record boundary and inside every
        // record.
        for (size_t n = 0; n < whole.size(); n += n < 128 ? 1 : 4) {
            const Bytes cut(whole.begin(), whole.begin() + long(n));
            ASSERT_EQ(Load(t.s.handle, cut), 0) << name << " cut at " << n;
        }
        EXPECT_EQ(Fingerprint(t.s.handle), t.before) << name;
    }
    qmtklSession* none = nullptr;
    EXPECT_EQ(qmtklLoadSession(&none, nullptr), 0);
    EXPECT_EQ(qmtklSaveSession(&none, nullptr, "Weltham"), 0);
}

// Offsets of the records in a file of the small body: header 72, size table 52, group count 4,
// body count 4, then record C.
constexpr size_t kTable = 72, kGroups = kTable + 52, kBodies = kGroups + 4, kC = kBodies + 4;
constexpr size_t kFirstFace = kC + 96; // after C's vertices, see VertexBytes

template <class T>
void Put(Bytes& b, size_t at, T value)
{
    std::memcpy(b.data() + at, &value, sizeof value);
}

template <class T>
T Get(const Bytes& b, size_t at)
{
    T value;
    std::memcpy(&value, b.data() + at, sizeof value);
    return value;
}

TEST(qmtklSessionFile, CorruptRecordsAreRefused)
{
    const Bytes whole = SmallFile("SectionThickness");
    const int32_t vertices = Get<int32_t>(whole, kC + 8);
    const size_t face = kFirstFace + 24 * size_t(vertices); // the first face record's count
    const size_t facet = face + 4;                         // its first facet element
    ASSERT_GT(Get<int32_t>(whole, face), 0);
    const struct {
        const char* what;
        void (*spoil)(Bytes&, size_t face, size_t facet);
    } cases[] = {
        {"record offset inside the header", [](Bytes& b, size_t, size_t) { Put<int64_t>(b, 0, 40); }},
        {"record offset beyond the end", [](Bytes& b, size_t, size_t) { Put<int64_t>(b, 0, int64_t(b.size()) + 8); }},
        {"negative record offset", [](Bytes& b, size_t, size_t) { Put<int64_t>(b, 0, -72); }},
        {"table length 44", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kTable, 44); }},
        {"table length huge", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kTable, 0x7fffffff); }},
        {"facet size 64 in the table", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kTable + 4 + 4 * 9, 64); }},
        {"header size 200 in the table", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kTable + 4 + 4 * 2, 200); }},
        {"negative group count", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kGroups, -1); }},
        {"huge group count", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kGroups, 0x7fffffff); }},
        {"huge body count", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kBodies, 0x7ffffff0); }},
        {"negative face count", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kC, -3); }},
        {"huge face count", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kC, 0x7fffffff); }},
        {"huge section face count", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kC + 4, 0x7fffffff); }},
        {"huge vertex count", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kC + 8, 0x7fffffff); }},
        {"negative vertex count", [](Bytes& b, size_t, size_t) { Put<int32_t>(b, kC + 8, -1); }},
        {"not-a-number in the box", [](Bytes& b, size_t, size_t) { Put<double>(b, kC + 16, std::nan("")); }},
        {"infinite vertex", [](Bytes& b, size_t, size_t) { Put<double>(b, kFirstFace, INFINITY); }},
        {"huge facet count", [](Bytes& b, size_t f, size_t) { Put<int32_t>(b, f, 0x7fffffff); }},
        {"negative facet count", [](Bytes& b, size_t f, size_t) { Put<int32_t>(b, f, -1); }},
        {"vertex id past the vertices", [](Bytes& b, size_t, size_t e) { Put<int32_t>(b, e, Get<int32_t>(b, kC + 8)); }},
        {"negative vertex id", [](Bytes& b, size_t, size_t e) { Put<int32_t>(b, e + 4, -1); }},
        {"a facet on one vertex twice", [](Bytes& b, size_t, size_t e) { Put<int32_t>(b, e + 8, Get<int32_t>(b, e)); }},
    };
    for (const auto& c : cases) {
        Bytes spoiled = whole;
        c.spoil(spoiled, face, facet);
        Target t;
        EXPECT_EQ(Load(t.s.handle, spoiled), 0) << c.what;
        EXPECT_EQ(Fingerprint(t.s.handle), t.before) << c.what;
    }
    // An opposite facet that is not there is no reason to refuse: the link is left empty.
    Bytes dangling = whole;
    Put<int32_t>(dangling, facet + 24, 1 << 30);
    Put<int32_t>(dangling, facet + 28, 0);
    Session loaded;
    ASSERT_EQ(Load(loaded.handle, dangling), 1);
    EXPECT_EQ(qmtklGetBody(&loaded.handle, 0)->GetFace(0)->GetFacet(0)->GetOppositeFacet(), nullptr);
}

// Seeded mutations of sound files: bytes flipped, counts and ids set to edge values. Every load
// either succeeds or leaves the session as it was; ASan watches the reads.
TEST(qmtklSessionFile, FuzzedFilesNeverHurtTheSession)
{
    std::mt19937 rng(53);
    int refused = 0, taken = 0;
    for (const char* name : {"Weltham", "Section2D", "SectionThickness"}) {
        const Bytes whole = SmallFile(name);
        std::uniform_int_distribution<size_t> at(0, whole.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255), flips(1, 4), kind(0, 2);
        const int32_t edges[] = {-1, 0, 1, 0x7fffffff, int32_t(0x80000000), 1000, 3};
        for (int round = 0; round < 400; ++round) {
            Bytes spoiled = whole;
            const int k = kind(rng);
            if (k == 0) {
                for (int i = flips(rng); i > 0; --i)
                    spoiled[at(rng)] = static_cast<unsigned char>(byte(rng));
            } else if (k == 1) {
                const size_t p = at(rng) & ~size_t(3);
                if (p + 4 <= spoiled.size())
                    Put<int32_t>(spoiled, p, edges[size_t(byte(rng)) % std::size(edges)]);
            } else {
                spoiled.resize(at(rng)); // cut, then garbage appended
                for (int i = flips(rng) * 8; i > 0; --i)
                    spoiled.push_back(static_cast<unsigned char>(byte(rng)));
            }
            Target t;
            if (Load(t.s.handle, spoiled) == 0) {
                ++refused;
                ASSERT_EQ(Fingerprint(t.s.handle), t.before) << name << " round " << round;
            } else {
                ++taken;
                // What was taken is a usable session.
                const double p[3] = {1, 1, 1};
                qmtklFindNearestFacet(&t.s.handle, p);
                Fingerprint(t.s.handle);
            }
        }
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(taken, 10);
}

} // namespace session_file_test
