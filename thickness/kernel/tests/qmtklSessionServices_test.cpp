// Session services besides the run: nearest facet, section facet and section edge against brute
// force on OCCT bodies, the long-edge and consistency counts, removing bodies, the facet-list
// dump, the line reader, the body's export and the version strings.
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
#include "thickness/kernel/tests/TextFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace session_services_test {

using namespace halvory::test;

// The candidate nearest to p by the key point each gives; the later one on equal distances.
template <class T, class KeyPoint>
T* BruteNearest(const std::vector<T*>& candidates, const double p[3], KeyPoint keyPoint)
{
    T* best = nullptr;
    double bestDistance = 0;
    for (T* c : candidates) {
        double k[3];
        keyPoint(c, k);
        const double d = qmtklDistanceSquared(k, p);
        // The first candidate is taken whatever its distance, so the starting 0 in bestDistance is
        // never compared. An empty list gives null, which the tests rely on when they expect no
        // answer. Squared distances sort the same way as distances, so no root is needed.
        if (!best || d <= bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// Key point of a facet for BruteNearest. The searches rank facets by centroid, not by distance to
// the triangle's surface, so the check has to measure the same way.
void Centroid(const qmtklLibFacet* f, double out[3])
{
    f->GetCentroid(out);
}

TEST(qmtklFindNearestFacet, AgreesWithBruteForce)
{
    // Two bodies, a cylinder and a box beside it, built as the tool builds them.
    Session s(MeshCylinder(10, 20, 0.05));
    qmtklLibBody* box = qmtklAddBody(&s.handle, 7, nullptr, nullptr, 1.0);
    BuildFaceByFace(*box, MeshBox(15, 8, 6, 0.1));
    std::vector<qmtklLibFacet*> all = Facets(*s.body);
    const std::vector<qmtklLibFacet*> boxFacets = Facets(*box);
    all.insert(all.end(), boxFacets.begin(), boxFacets.end());

    // The fixed seed gives the same generator numbers in each run, so a probe index from a failure
    // message leads back to the same point with the same standard library.
    std::mt19937 rng(11);
    std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
    // Points inside facets, a tenth of the way from the centroid to a corner: the facet holding
    // the point is filed in the cell there, and no centroid lies nearer than its own.
    int found = 0;
    for (int k = 0; k < 300; ++k) {
        const qmtklLibFacet* f = all[pick(rng)];
        double p[3], c[3];
        f->GetCentroid(c);
        for (int i = 0; i < 3; ++i)
            p[i] = c[i] + 0.1 * (f->GetVertices()[k % 3]->Position()[i] - c[i]);
        qmtklLibFacet* got = qmtklFindNearestFacet(&s.handle, p);
        // The comparison is by pointer and over the facets of both bodies, so an answer that is
        // nearest in one body alone fails.
        ASSERT_EQ(got, BruteNearest(all, p, Centroid)) << "probe " << k;
        // The facet a probe starts from need not win: in a long, thin facet, a neighbour's
        // centroid can be nearer to the point. Such probes pass the comparison above, so they are
        // counted here and the bound leaves room for them.
        found += got == f;
    }
    EXPECT_GT(found, 250);

    // Anywhere in the boxes: the nearest of the facets the bodies' cells at the point hold.
    double lo[6], hi[6];
    s.body->GetBox(lo);
    box->GetBox(hi);
    std::uniform_real_distribution<double> x(-12, 17), y(-12, 12), z(-1, 21);
    int none = 0;
    for (int k = 0; k < 300; ++k) {
        const double p[3] = {x(rng), y(rng), z(rng)};
        std::vector<qmtklLibFacet*> collected;
        // The session's first body comes before the box, the order in which they were added.
        // BruteNearest settles equal distances by position, so collecting in another order could
        // name a different facet.
        for (qmtklLibBody* body : {s.body, box}) {
            QMFpArray<qmtklLibFacet*> near;
            body->CollectFacetsAt(p, near);
            collected.insert(collected.end(), near.begin(), near.end());
        }
        qmtklLibFacet* got = qmtklFindNearestFacet(&s.handle, p);
        ASSERT_EQ(got, BruteNearest(collected, p, Centroid)) << "point " << k;
        none += got == nullptr;
    }
    // Both outcomes must occur, points whose cells hold no facet and points with an answer, or the
    // loop would have tested only one of them.
    EXPECT_GT(none, 0);
    EXPECT_LT(none, 300);
    const double far[3] = {1e5, 0, 0};
    EXPECT_EQ(qmtklFindNearestFacet(&s.handle, far), nullptr);
}

TEST(qmtklFindNearestSectionFacetAndEdge, AgreeWithBruteForce)
{
    Session s(MeshTube(20, 15, 30, 0.05));
    qmtklLibBody* other = qmtklAddBody(&s.handle, 1, nullptr, nullptr, 1.0);
    BuildFaceByFace(*other, MeshHousing(60, 40, 30, 4, 0.1), true);
    // Both bodies already have facets, but no section has been cut, so both searches must answer
    // null.
    const double origin[3] = {0, 0, 0};
    EXPECT_EQ(qmtklFindNearestSectionFacet(&s.handle, origin), nullptr);
    EXPECT_EQ(qmtklFindNearestSectionEdge(&s.handle, origin), nullptr);

    std::vector<qmtklLibFacet*> facets;
    std::vector<qmtklEdge*> edges;
    // These loops set the order of the two lists: body, cut, face, and for edges the outer loop
    // before the inner ones. BruteNearest keeps the later entry on equal distances and the checks
    // compare pointers, so a changed order can change the expected answer.
    for (qmtklLibBody* body : {s.body, other}) {
        body->BuildRayGrid();
        for (double z : {7.0, 19.0}) {
            // The normal is not of unit length (about 1.02) and tilts the cut: the plane is z0 -
            // 0.2 y, so at y = 20 it lies 4 below its height on the axis and at y = -20 it lies 4
            // above. It is set afresh for each cut, so one cut cannot pass a changed normal to the
            // next.
            double n[3] = {0, 0.2, 1};
            const double point[3] = {0, 0, z};
            // The second cut adds to the faces of the first. Starting from the count before the
            // cut keeps earlier faces from being listed twice: if the first cut left one face, the
            // second starts at index 1.
            const int first = body->GetSectionFaceCount();
            ASSERT_EQ(body->Section(point, n), 0);
            for (int i = first; i < body->GetSectionFaceCount(); ++i) {
                qmtklSectionFace* face = body->GetSectionFace(i);
                ASSERT_EQ(face->Triangulate(0.05), 0);
                for (int k = 0; k < face->GetFacetCount(); ++k)
                    facets.push_back(face->GetFacet(k));
                auto addEdges = [&edges](qmtklLoop* loop) {
                    loop->BuildEdges();
                    for (int e = 0; e < loop->GetEdgeCount(); ++e)
                        edges.push_back(loop->GetEdge(e));
                };
                addEdges(face->GetOuterLoop());
                for (int k = 0; k < face->GetInnerLoopCount(); ++k)
                    addEdges(face->GetInnerLoop(k));
            }
        }
    }
    // Guards against a comparison over empty or tiny lists, and makes the index edges.size() / 2
    // below valid.
    ASSERT_GT(facets.size(), 100u);
    ASSERT_GT(edges.size(), 100u);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(-35, 35), z(0, 30);
    for (int k = 0; k < 300; ++k) {
        const double p[3] = {x(rng), x(rng), z(rng)};
        // Unlike the body facets above, all section facets are candidates here, however far away,
        // so each point must get an answer.
        EXPECT_EQ(qmtklFindNearestSectionFacet(&s.handle, p), BruteNearest(facets, p, Centroid)) << k;
        EXPECT_EQ(qmtklFindNearestSectionEdge(&s.handle, p),
                  BruteNearest(edges, p, [](const qmtklEdge* e, double out[3]) { e->GetMidpoint(out); }))
            << k;
    }
    // A point on an edge's midpoint finds that edge.
    double m[3];
    // The distance to this edge is zero, so another edge could win only by sharing the midpoint
    // and standing later in the list.
    edges[edges.size() / 2]->GetMidpoint(m);
    EXPECT_EQ(qmtklFindNearestSectionEdge(&s.handle, m), edges[edges.size() / 2]);
}

// A face of three facets whose edges are 1, about 1.0004 and up to 2 sqrt 2 long.
void AddSizedFacets(qmtklLibBody& body, double shift)
{
    qmtklLibFace* face = body.AddFace(0, nullptr);
    auto facet = [&](const double a[3], const double b[3], const double c[3]) {
        qmtklLibVertex* v[3] = {face->AddVertex(a[0] + shift, a[1], a[2], nullptr),
                                face->AddVertex(b[0] + shift, b[1], b[2], nullptr),
                                face->AddVertex(c[0] + shift, c[1], c[2], nullptr)};
        // The id is the number of facets so far, so the three get 0, 1 and 2. Each facet has its
        // own vertices, even where positions coincide, and shift moves x alone, which leaves the
        // edge lengths as they are.
        face->AddFacet(v[0], v[1], v[2], face->GetFacetCount(), nullptr)->ComputeNormal();
    };
    const double h = std::sqrt(3.0) / 2;
    const double a0[3] = {0, 0, 0}, a1[3] = {1, 0, 0}, a2[3] = {0.5, h, 0};
    facet(a0, a1, a2);
    const double s = 1.0004;
    const double b0[3] = {5, 0, 0}, b1[3] = {5 + s, 0, 0}, b2[3] = {5 + s / 2, s * h, 0};
    facet(b0, b1, b2);
    // A right triangle with legs of 2; its hypotenuse of about 2.82843 is the longest edge in the
    // body.
    const double c0[3] = {10, 0, 0}, c1[3] = {12, 0, 0}, c2[3] = {10, 2, 0};
    facet(c0, c1, c2);
}

TEST(qmtklCountLongEdgeFacets, LimitPlusHalfAThousandth)
{
    Session s;
    EXPECT_EQ(qmtklCountLongEdgeFacets(&s.handle, 0.0), 0);
    AddSizedFacets(*qmtklAddBody(&s.handle, 0, nullptr, nullptr, 1.0), 0);
    AddSizedFacets(*qmtklAddBody(&s.handle, 1, nullptr, nullptr, 1.0), 100);
    const struct {
        double limit;
        int count; // over both bodies
    } cases[] = {{0.999, 6}, {0.9996, 4}, {1.0, 2}, {2.0, 2}, {2.8280, 0}, {2.8278, 2}, {100, 0}};
    // An edge counts as long above limit + 0.0005. At 0.9996 the bound is 1.0001, so the unit
    // triangle drops out and two facets per body remain, 4 in all. At 1.0 it is 1.0005, which also
    // drops the edge of 1.0004. At 2.8280 it is 2.8285, just over the hypotenuse, and at 2.8278 it
    // is 2.8283, just under it.
    for (const auto& c : cases)
        EXPECT_EQ(qmtklCountLongEdgeFacets(&s.handle, c.limit), c.count) << c.limit;
}

TEST(qmtklRemoveBody, EveryBodyWithTheId)
{
    const struct {
        std::vector<int> ids;
        int remove;
        std::vector<int> left;
    } cases[] = {
        {{0, 1, 1, 2}, 1, {0, 2}},
        {{0, 1, 2}, 5, {0, 1, 2}},
        {{3, 3}, 3, {}},
        {{0, 1, 2}, 0, {1, 2}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        Session s;
        for (int id : c.ids)
            BuildMerged(*qmtklAddBody(&s.handle, id, nullptr, nullptr, 1.0), MeshBox(1, 2, 3, 0.5));
        // Two neighbours with the same id check that removal does not step over the body that
        // moves into the freed place.
        qmtklRemoveBody(&s.handle, c.remove);
        std::vector<int> left;
        // Reading the ids back by index checks the order of the remaining bodies as well as their
        // number.
        for (int i = 0; i < qmtklGetBodyCount(&s.handle); ++i)
            left.push_back(qmtklGetBody(&s.handle, i)->GetId());
        EXPECT_EQ(left, c.left) << "removing " << c.remove;
    }
    qmtklRemoveBody(nullptr, 0);
}

TEST(qmtklCountInconsistentFacets, ValuesAgainstTheOppositeTriangle)
{
    Session s(MeshFineSlab(20, 3));
    // The run fills in the values and the opposite facets that the consistency checks below
    // compare.
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    std::vector<qmtklLibFacet*> top;
    for (qmtklLibFacet* f : Facets(*s.body)) {
        double c[3];
        f->GetCentroid(c);
        if (c[2] > -1e-9 && f->GetOppositeFacet())
            top.push_back(f);
    }
    ASSERT_GT(top.size(), 700u);
    // The fine top looks straight down at the bottom: every value is its distance.
    for (qmtklLibFacet* f : top) {
        EXPECT_NEAR(f->GetValue(), 3.0, 1e-9);
        EXPECT_EQ(f->IsConsistent(), 1);
    }
    // Other facets of the slab may already count as inconsistent, so the checks look at the change
    // from this number and not at a total.
    const int before = qmtklCountInconsistentFacets(s.body, 0.1);
    // Facets 0, 10, 20, 30 and 40 of the top get 3.5 where the distance is 3.0, an error of 0.5.
    for (int i = 0; i < 5; ++i)
        top[size_t(i) * 10]->SetValue(3.5);
    EXPECT_EQ(top[0]->IsConsistent(), 0);
    EXPECT_EQ(qmtklCountInconsistentFacets(s.body, 0.1), before + 5);
    // The error of 0.5 lies between the two limits, so the five facets count at 0.45 and not at
    // 0.55. This also needs the other facets to count alike at both limits.
    EXPECT_EQ(qmtklCountInconsistentFacets(s.body, 0.45), qmtklCountInconsistentFacets(s.body, 0.55) + 5);
    // Without an opposite facet nothing is compared.
    top[1]->SetOppositeFacet(nullptr);
    // This facet answered 1 in the loop above; a missing opposite facet makes the answer 0, not 1.
    EXPECT_EQ(top[1]->IsConsistent(), 0);
    qmtklLibBody empty(0, nullptr);
    EXPECT_EQ(qmtklCountInconsistentFacets(&empty, 0.0), 0);
    EXPECT_EQ(qmtklCountInconsistentFacets(nullptr, 0.0), 0);
}

TEST(qmtklWriteFacetList, ClosedPolylines)
{
    qmtklLibBody body(0, nullptr);
    AddSizedFacets(body, 0);
    qmtklList<qmtklLibFacet> list;
    // Facets 0 and 2 are listed and 1 is left out, so the file must follow the list and not the
    // face. The expected text has facet 0 first: the second insertion goes behind the first.
    list.InsertAfter(body.GetFace(0)->GetFacet(0));
    list.InsertAfter(body.GetFace(0)->GetFacet(2));
    const std::string path = ::testing::TempDir() + "facet_list.txt";
    qmtklWriteFacetList(list, path.c_str());
    // Each facet is written as a count of 4, its three corners, and the first corner again to
    // close the line.
    EXPECT_EQ(ReadAll(path), "4\n0.000000 0.000000 0.000000\n1.000000 0.000000 0.000000\n"
                              "0.500000 0.866025 0.000000\n0.000000 0.000000 0.000000\n"
                              "4\n10.000000 0.000000 0.000000\n12.000000 0.000000 0.000000\n"
                              "10.000000 2.000000 0.000000\n10.000000 0.000000 0.000000\n");
    qmtklWriteFacetList(list, "/nonexistent-folder/list.txt"); // nothing to open, nothing written
}

TEST(qmtklReadLine, StaysInsideTheBufferAndEndsOnlyAtTheEnd)
{
    const struct {
        const char* what;
        std::string input;
        int length;
        std::vector<std::pair<int, std::string>> lines; // answers and contents, in order
    } cases[] = {
        {"two lines", "ab\ncd\n", 8, {{1, "ab"}, {1, "cd"}, {0, ""}}},
        {"carriage returns end lines too", "ab\r\ncd", 8, {{1, "ab"}, {1, ""}, {0, "cd"}}},
        {"a line longer than the buffer", "abcdefg\n", 4, {{1, "abc"}, {1, "def"}, {1, "g"}, {0, ""}}},
        {"a byte 255 is a character", std::string("a\xff" "b\n", 4), 8, {{1, "a\xff" "b"}, {0, ""}}},
        {"a buffer of one holds only the zero", "xy\n", 1, {{1, ""}}},
        {"the end of the file first", "", 8, {{0, ""}}},
    };
    // With a buffer of 4, "abcdefg" comes back as "abc", "def" and "g": three characters and the
    // zero at a time, the rest left for the next call. In the table, the literal after \xff is
    // split because the hex escape would otherwise take in the b.
    for (const auto& c : cases) {
        std::FILE* f = std::tmpfile();
        std::fwrite(c.input.data(), 1, c.input.size(), f);
        // The stream was just written, and C requires a repositioning before it is read.
        std::rewind(f);
        for (const auto& [answer, text] : c.lines) {
            // Exactly length bytes of heap, so that ASan sees a write past them.
            std::vector<char> buffer(size_t(c.length), 'z');
            // An answer of 0 does not mean an empty buffer: a last line without a newline, such as
            // "cd", is delivered together with the 0. A caller that stops at 0 without looking at
            // the buffer loses it.
            EXPECT_EQ(qmtklReadLine(f, buffer.data(), c.length), answer) << c.what;
            EXPECT_EQ(std::string(buffer.data()), text) << c.what;
        }
        std::fclose(f);
    }
    char one[1];
    EXPECT_EQ(qmtklReadLine(nullptr, one, 1), 0);
}

TEST(qmtklLibBody, ExportByTheEnding)
{
    qmtklLibBody body(0, nullptr);
    AddSizedFacets(body, 0);
    const struct {
        const char* ending;
        const char* starts; // what the file begins with; null: no file
    } cases[] = {
        {".stl", "solid"}, {".xml", "<?xml"}, {".pt", "   0.00000"}, {".val", "0.00000000"},
        {".STL", nullptr}, {".txt", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::string path = ::testing::TempDir() + "export" + c.ending;
        // A file left by an earlier run could satisfy the check without Export writing anything.
        // Where the file system ignores case, export.STL would also find the export.stl written a
        // few cases before.
        std::remove(path.c_str());
        // Export answers 0 for an unknown ending too, so the return value cannot tell whether a
        // file was written; the test has to open it. Endings are matched with case, as .STL writes
        // nothing.
        EXPECT_EQ(body.Export(path.c_str()), 0) << c.ending;
        std::FILE* f = std::fopen(path.c_str(), "r");
        if (!c.starts) {
            EXPECT_EQ(f, nullptr) << c.ending;
        } else {
            ASSERT_NE(f, nullptr) << c.ending;
            std::fclose(f);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(ReadAll(path).rfind(c.starts, 0), 0u) << c.ending << ": " << ReadAll(path).substr(0, 40);
        }
    }
    EXPECT_EQ(body.Export(nullptr), 0);
}

TEST(qmtklVersions, TheTwoStrings)
{
    EXPECT_STREQ(qmtklGetVersion(), "2005.01.13. 2.32p");
    EXPECT_STREQ(qmtklGetKernelVersion(), "2.6.0");
}

} // namespace session_services_test
