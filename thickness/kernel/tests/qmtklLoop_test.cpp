// Section loops: resampling, the loop normal, projection, edges and concave-corner entries,
// the bounding rectangle of a loop list, the session file's loop records and the debug dumps.
#include "thickness/kernel/qmtklConcavePointOrEdge.h"
#include "thickness/kernel/tests/TextFiles.h"
#include "thickness/kernel/qmtklEdge.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklRectangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace loop_test {

namespace {

using Points = std::vector<std::array<double, 3>>;

// Appends the points and sets the flag, nothing more: a test that needs edges or entries calls
// BuildEdges and then BuildEntries itself.
void Fill(qmtklLoop& loop, const Points& pts, int closed)
{
    for (const auto& p : pts)
        loop.AddPoint(p[0], p[1], p[2]);
    loop.closed = closed;
}

Points PointsOf(const qmtklLoop& loop)
{
    Points out;
    for (const qmtklLoopPoint& p : loop.GetPoints())
        out.push_back({p.x, p.y, p.z});
    return out;
}

void ExpectPoints(const qmtklLoop& loop, const Points& want, const char* what)
{
    const Points got = PointsOf(loop);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[i][size_t(k)], want[i][size_t(k)], 1e-12) << what << " point " << i;
}

TEST(qmtklLoop, RemoveRepeatedPoints)
{
    // In the creeping run, 6e-6 lies within 1e-5 of the first point and goes, while 12e-6 does not
    // and stays, though it is only 6e-6 from its predecessor. Comparing neighbours instead would
    // drop both.
    struct Case {
        const char* name;
        Points in, out;
    } cases[] = {
        {"nothing repeated", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"runs of equal points, within 1e-5 on every axis",
         {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1 + 9e-6, -9e-6, 9e-6}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"1.1e-5 apart on one axis is another point", {{0, 0, 0}, {0, 0, 1.1e-5}, {1, 0, 0}},
         {{0, 0, 0}, {0, 0, 1.1e-5}, {1, 0, 0}}},
        {"a run creeping by 6e-6 a step is measured from its first point",
         {{0, 0, 0}, {6e-6, 0, 0}, {12e-6, 0, 0}, {1, 0, 0}},
         {{0, 0, 0}, {12e-6, 0, 0}, {1, 0, 0}}},
        {"the closing point repeats the first", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}},
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"equal points apart from each other stay", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}},
        {"collapses to two points", {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}},
        {"collapses to one point", {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}, {{3, 3, 3}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        qmtklLoop loop;
        Fill(loop, c.in, 1);
        // The box is taken before the removal because it must not shrink with it: in the second
        // case the dropped point at x = 1 + 9e-6 holds the largest x, and the box keeps it.
        double box[6];
        loop.GetBox(box);
        EXPECT_EQ(loop.RemoveRepeatedPoints(), int(c.in.size() - c.out.size())) << c.name;
        EXPECT_EQ(PointsOf(loop), c.out) << c.name;
        double after[6];
        loop.GetBox(after);
        EXPECT_TRUE(std::equal(box, box + 6, after)) << c.name << ": the box changed";
    }
}

TEST(qmtklLoop, IsStraight)
{
    // Direction along the line does not count, so doubling back is still straight, and a repeated
    // point, which gives no direction, must not pass for a bend.
    struct Case {
        const char* name;
        Points points;
        int straight;
    } cases[] = {
        {"three on a line", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, 1},
        {"a line doubling back", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {5, 0, 0}}, 1},
        {"a bend at the end", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0.01, 0}}, 0},
        {"a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
        {"two points", {{0, 0, 0}, {1, 2, 3}}, 1},
        {"a repeated point", {{0, 0, 0}, {0, 0, 0}, {1, 5, 0}}, 1},
    };
    for (const Case& c : cases) {
        qmtklLoop loop;
        Fill(loop, c.points, 0);
        EXPECT_EQ(loop.IsStraight(), c.straight) << c.name;
    }
}

TEST(qmtklLoop, Resample)
{
    // Every ordered comparison with NaN is false, so a test for step <= 0 alone would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // New points are set back from a segment's end in whole steps while at least one step remains
    // at the start. A side of 2.5 with step 1 gets a point at 1.5; one at 0.5 would be too near
    // the start. The slanted segment of length 5 with step 2 gets one point 3 from its start, at
    // 3/5 of (0, 3, 4), which is (0, 1.8, 2.4).
    struct Case {
        const char* what;
        Points in;
        int closed;
        double step;
        Points out;
    } cases[] = {
        {"closed square of 2.5, step 1: one point 1 before each side's end",
         {{0, 0, 0}, {2.5, 0, 0}, {2.5, 2.5, 0}, {0, 2.5, 0}}, 1, 1.0,
         {{0, 0, 0}, {1.5, 0, 0}, {2.5, 0, 0}, {2.5, 1.5, 0}, {2.5, 2.5, 0}, {1, 2.5, 0}, {0, 2.5, 0}, {0, 1, 0}}},
        {"open chain keeps its last point and its open end",
         {{0, 0, 0}, {2.5, 0, 0}, {2.5, 2.5, 0}}, 0, 1.0,
         {{0, 0, 0}, {1.5, 0, 0}, {2.5, 0, 0}, {2.5, 1.5, 0}, {2.5, 2.5, 0}}},
        {"a whole number of steps leaves one step at the start",
         {{0, 0, 0}, {3, 0, 0}}, 0, 1.0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"new points keep to the segment in z too", {{0, 0, 0}, {0, 3, 4}}, 0, 2.0,
         {{0, 0, 0}, {0, 1.8, 2.4}, {0, 3, 4}}},
        {"segments shorter than two steps stay whole",
         {{0, 0, 0}, {1.9, 0, 0}, {1.9, 1, 0}, {0, 1, 0}}, 1, 1.0,
         {{0, 0, 0}, {1.9, 0, 0}, {1.9, 1, 0}, {0, 1, 0}}},
        {"a step of 0 changes nothing", {{0, 0, 0}, {5, 0, 0}}, 0, 0.0, {{0, 0, 0}, {5, 0, 0}}},
        {"a negative step changes nothing", {{0, 0, 0}, {5, 0, 0}}, 0, -1.0, {{0, 0, 0}, {5, 0, 0}}},
        {"a step that is not a number changes nothing", {{0, 0, 0}, {5, 0, 0}}, 0, nan, {{0, 0, 0}, {5, 0, 0}}},
    };
    for (const Case& c : cases) {
        qmtklLoop loop;
        Fill(loop, c.in, c.closed);
        loop.Resample(c.step);
        ExpectPoints(loop, c.out, c.what);
        EXPECT_EQ(loop.closed, c.closed);
    }
}

TEST(qmtklLoop, LoopNormalFollowsTheOrientation)
{
    // For the L, the first corner taken alone misleads: going (-2, 0) and then (0, 2) has cross
    // product -4, a turn towards -z, while the loop as a whole runs counter-clockwise and must
    // give +1.
    struct Case {
        const char* what;
        Points in;
        int written;
        double z;
    } cases[] = {
        {"counter-clockwise square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1, 1},
        {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 1, -1},
        // Starts with a straight run and then at the concave corner of an L: the centroid of
        // that triple lies outside, and the normal still follows the orientation.
        {"L from its concave corner, counter-clockwise",
         {{3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}, {0, 0, 0}, {3, 0, 0}}, 1, 1},
        {"straight run first", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 1, 1},
        {"all on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 0},
        {"two points", {{0, 0, 0}, {1, 0, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        qmtklLoop loop;
        Fill(loop, c.in, 1);
        // The sevens show whether anything was written: when the points span no plane, the result
        // is 0 and the array stays as it was, so a caller must look at the result first.
        double n[3] = {7, 7, 7};
        EXPECT_EQ(loop.LoopNormal(n), c.written) << c.what;
        if (c.written) {
            EXPECT_NEAR(n[0], 0, 1e-12) << c.what;
            EXPECT_NEAR(n[2], c.z, 1e-12) << c.what;
        } else {
            EXPECT_EQ(n[0], 7.0) << c.what; // nothing written
        }
    }
}

TEST(qmtklLoop, ProjectIntoAndBoundingRectangle)
{
    // A square in the plane y = 5, projected into that plane's frame.
    qmtklLoop loop;
    Fill(loop, {{0, 5, 0}, {4, 5, 0}, {4, 5, 2}, {0, 5, 2}}, 1);
    qmtklPlaneAxes frame;
    const double n[3] = {0, 1, 0}, o[3] = {0, 5, 0};
    frame.Set(n, o);
    qmtklLoop flat;
    flat.AddPoint(100, 100, 0); // ProjectInto appends
    loop.ProjectInto(frame, flat);
    ASSERT_EQ(flat.GetPointCount(), 5);
    for (int i = 1; i < 5; ++i) {
        const qmtklLoopPoint& p = flat.GetPoints()[size_t(i)];
        const qmtklLoopPoint& q = loop.GetPoints()[size_t(i - 1)];
        double back[3];
        // Mapping back to space checks the projection without fixing which in-plane axes the frame
        // has chosen.
        frame.ToWorld(p.x, p.y, back);
        EXPECT_EQ(p.z, 0.0);
        EXPECT_NEAR(back[0], q.x, 1e-12);
        EXPECT_NEAR(back[1], q.y, 1e-12);
        EXPECT_NEAR(back[2], q.z, 1e-12);
    }

    qmtklLoopList list;
    const qmtklRectangle none = list.GetBoundingRectangle();
    EXPECT_EQ(none.Width(), 0.0);
    qmtklLoop a, b;
    Fill(a, {{1, 2, 0}, {3, -1, 0}, {2, 4, 0}}, 1);
    Fill(b, {{-2, 0, 0}, {0, 0, 0}, {0, 1, 9}}, 1);
    list.Add(&a);
    list.Add(&b);
    const qmtklRectangle r = list.GetBoundingRectangle();
    EXPECT_EQ(r.XMin(), -2.0);
    EXPECT_EQ(r.YMin(), -1.0);
    EXPECT_EQ(r.XMax(), 3.0);
    EXPECT_EQ(r.YMax(), 4.0);
    // a and b were declared after list and so are destroyed before it; emptying it here leaves it
    // no pointers to them by then.
    list.RemoveAll();
}

TEST(qmtklLoop, EdgesAndConcaveCorners)
{
    // An L, clockwise about +z as a section face orients its outer loop, in the plane z = 2.
    qmtklLoop outer;
    Fill(outer, {{0, 0, 2}, {0, 3, 2}, {1, 3, 2}, {1, 1, 2}, {3, 1, 2}, {3, 0, 2}}, 1);
    // Edges and entries exist only after their build calls, in that order: until BuildEdges has
    // run, BuildEntries answers 0 and makes nothing.
    EXPECT_EQ(outer.GetEdges(), nullptr);
    EXPECT_EQ(outer.BuildEntries(), 0); // no edges yet
    EXPECT_EQ(outer.GetEntries(), nullptr);
    outer.BuildEdges();
    ASSERT_EQ(outer.GetEdgeCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const qmtklEdge* e = outer.GetEdge(i);
        EXPECT_EQ(e->GetId(), i);
        const qmtklLoopPoint& s = outer.GetPoints()[size_t(i)];
        const qmtklLoopPoint& t = outer.GetPoints()[size_t((i + 1) % 6)];
        EXPECT_TRUE(e->GetStart().IsEqual(qmtklPoint(s.x, s.y, s.z)));
        EXPECT_TRUE(e->GetEnd().IsEqual(qmtklPoint(t.x, t.y, t.z))); // the last closes the loop
        EXPECT_EQ(e->GetValue(), -1.0);
    }
    ASSERT_EQ(outer.BuildEntries(), 1);
    const QMFpArray<qmtklConcavePointOrEdge*>& entries = *outer.GetEntries();
    // Six edges come first, in loop order, then the concave corner. At (1, 1) the path goes (0,
    // -2) and then (2, 0), a left turn in a clockwise loop, so that corner alone is concave.
    ASSERT_EQ(entries.GetSize(), 7);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(entries[i]->isEdge, 1);
        EXPECT_EQ(entries[i]->edge, outer.GetEdge(i));
        EXPECT_EQ(entries[i]->visited, 0);
    }
    EXPECT_EQ(entries[6]->isEdge, 0);
    EXPECT_TRUE(qmtklPoint(*entries[6]->point).IsEqual(qmtklPoint(1, 1, 2))); // the inner corner only

    // A hole runs counter-clockwise: each of its corners is concave for the material around.
    qmtklLoop hole;
    // The step from (1, 1) to its neighbour 1e-8 above continues the direction of the side before
    // it, so of these two points only the second turns.
    Fill(hole, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1.00000001, 0}, {0, 1, 0}}, 1);
    hole.BuildEdges();
    hole.BuildEntries();
    int corners = 0;
    for (const qmtklConcavePointOrEdge* e : *hole.GetEntries())
        corners += !e->isEdge;
    EXPECT_EQ(corners, 4); // the repeated point turns by nothing and is no corner

    // Building again replaces edges and entries (the sanitiser sees any leak or stale use).
    outer.Resample(1.0);
    // Resampling gave the sides of length 3 two more points each and those of length 2 one, 12 in
    // all; the edges must be built afresh to match.
    outer.BuildEdges();
    // Entries point at the loop's own edges, not at copies, so building new edges has to drop
    // them.
    EXPECT_EQ(outer.GetEntries(), nullptr);
    EXPECT_EQ(outer.GetEdgeCount(), outer.GetPointCount());
    outer.BuildEntries();
    // Points added along a straight side do not turn, so the inner corner is still the only one:
    // 12 edges and 1 corner.
    EXPECT_EQ(outer.GetEntries()->GetSize(), outer.GetPointCount() + 1);
}

// ---- records ----------------------------------------------------------------------------

std::vector<unsigned char> Bytes(std::FILE* f)
{
    // Rewinding first is also what the C library requires between writing a stream and reading it;
    // rewinding at the end lets the caller hand the same file to a read function.
    std::vector<unsigned char> out;
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(static_cast<unsigned char>(c));
    std::rewind(f);
    return out;
}

template <class T>
T At(const std::vector<unsigned char>& b, size_t offset)
{
    // The copy avoids alignment trouble: the first double of a point record sits at byte 12, which
    // is no multiple of 8. The offset plus the size of T must lie within the buffer.
    T v;
    std::memcpy(&v, b.data() + offset, sizeof(T));
    return v;
}

struct TempFile {
    TempFile() : f(std::tmpfile()) {}
    ~TempFile() { std::fclose(f); }
    std::FILE* f;
};

TEST(qmtklLoopRecord, PointRecordRoundTrip)
{
    for (int closed : {1, 0}) {
        qmtklLoop loop;
        Fill(loop, {{1, 2, 3}, {4, 5, 6}, {-7, 8.5, 0}}, closed);
        loop.id = 12;
        TempFile file;
        // Form 2 writes points, form 1 edges; each has its own read function.
        loop.WriteRecord(file.f, 2);
        const std::vector<unsigned char> b = Bytes(file.f);
        // A header of three 32-bit integers (id, closed, count), then 32 bytes a point: three
        // doubles, the mark at byte 24 and four bytes after it. Three points give 12 + 96 = 108,
        // and the third begins at 12 + 64 = 76.
        ASSERT_EQ(b.size(), 12u + 3 * 32);
        EXPECT_EQ(At<int32_t>(b, 0), 12);
        EXPECT_EQ(At<int32_t>(b, 4), closed);
        EXPECT_EQ(At<int32_t>(b, 8), 3);
        EXPECT_EQ(At<double>(b, 12 + 32 * 2), -7.0);
        EXPECT_EQ(At<double>(b, 12 + 32 * 2 + 8), 8.5);
        EXPECT_EQ(At<int32_t>(b, 12 + 32 * 2 + 24), 0); // the mark

        qmtklLoop back;
        Fill(back, {{9, 9, 9}}, 1 - closed);
        back.id = 3;
        ASSERT_EQ(back.ReadPointRecord(file.f), 1);
        ExpectPoints(back, PointsOf(loop), "point record");
        EXPECT_EQ(back.id, 3); // id and closed stay as they were
        EXPECT_EQ(back.closed, 1 - closed);
        double box[6];
        back.GetBox(box);
        EXPECT_EQ(box[0], -7.0); // the box is the new points' box
        EXPECT_EQ(box[3], 4.0);
    }
}

TEST(qmtklLoopRecord, EdgeRecordOfAClosedLoop)
{
    qmtklLoop loop;
    Fill(loop, {{0, 0, 1}, {4, 0, 1}, {4, 3, 1}, {0, 3, 1}}, 1);
    loop.id = 5;
    loop.BuildEdges();
    for (int i = 0; i < 4; ++i)
        loop.GetEdge(i)->SetValue(1.5 * (i + 1));
    TempFile file;
    loop.WriteRecord(file.f, 1);
    const std::vector<unsigned char> b = Bytes(file.f);
    // Same header, then 40 bytes an edge: its index at 0, the start point's three doubles from 8
    // and the value at 32. Four edges give 12 + 160 = 172.
    ASSERT_EQ(b.size(), 12u + 4 * 40);
    EXPECT_EQ(At<int32_t>(b, 0), 5);
    EXPECT_EQ(At<int32_t>(b, 4), 1);
    EXPECT_EQ(At<int32_t>(b, 8), 4);
    for (int i = 0; i < 4; ++i) {
        const size_t e = 12 + 40 * size_t(i);
        EXPECT_EQ(At<int32_t>(b, e), i);
        EXPECT_EQ(At<double>(b, e + 8), loop.GetPoints()[size_t(i)].x);
        EXPECT_EQ(At<double>(b, e + 16), loop.GetPoints()[size_t(i)].y);
        EXPECT_EQ(At<double>(b, e + 24), 1.0);
        EXPECT_EQ(At<double>(b, e + 32), 1.5 * (i + 1));
    }

    qmtklLoop back;
    // Unlike the point form, this one takes id and closed from the header and leaves the edges
    // ready without BuildEdges.
    ASSERT_EQ(back.ReadEdgeRecord(file.f), 1);
    EXPECT_EQ(back.id, 5);
    EXPECT_EQ(back.closed, 1);
    ExpectPoints(back, PointsOf(loop), "closed edge record");
    ASSERT_EQ(back.GetEdgeCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.GetEdge(i)->GetId(), i);
        EXPECT_EQ(back.GetEdge(i)->GetValue(), 1.5 * (i + 1));
        // The record holds starts only, so each end comes from the next entry's start and the last
        // from the first.
        EXPECT_TRUE(back.GetEdge(i)->GetEnd().IsEqual(loop.GetEdge(i)->GetEnd())); // the closing edge too
    }
}

TEST(qmtklLoopRecord, EdgeRecordOfAnOpenLoop)
{
    qmtklLoop loop;
    Fill(loop, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 0}}, 0);
    loop.id = 8;
    loop.BuildEdges(); // four edges, the last one closing back to the start
    for (int i = 0; i < 4; ++i)
        loop.GetEdge(i)->SetValue(10.0 + i);
    TempFile file;
    loop.WriteRecord(file.f, 1);
    const std::vector<unsigned char> b = Bytes(file.f);
    // One entry per point: the starts of the three chain edges, then the end of the last
    // of them with its index and -1.
    ASSERT_EQ(b.size(), 12u + 4 * 40);
    EXPECT_EQ(At<int32_t>(b, 4), 0);
    EXPECT_EQ(At<int32_t>(b, 8), 4);
    // The last entry starts at 12 + 120 = 132 and repeats index 2 of the entry before it; that
    // entry still has the edge's real value 12, and -1 here stands in the value's place.
    const size_t last = 12 + 40 * 3;
    EXPECT_EQ(At<int32_t>(b, last), 2);
    EXPECT_EQ(At<double>(b, last + 8), 3.0);
    EXPECT_EQ(At<double>(b, last + 16), 2.0);
    EXPECT_EQ(At<double>(b, last + 32), -1.0);
    EXPECT_EQ(At<double>(b, 12 + 40 * 2 + 32), 12.0);

    qmtklLoop back;
    ASSERT_EQ(back.ReadEdgeRecord(file.f), 1);
    EXPECT_EQ(back.id, 8);
    EXPECT_EQ(back.closed, 0);
    // Three edges; the final point is not among the points.
    ASSERT_EQ(back.GetEdgeCount(), 3);
    ExpectPoints(back, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, "open edge record");
    // The final point is kept only here, as the end of edge 2, so code going through the points
    // alone would miss (3, 2, 0).
    EXPECT_TRUE(back.GetEdge(2)->GetEnd().IsEqual(qmtklPoint(3, 2, 0)));
    EXPECT_EQ(back.GetEdge(2)->GetValue(), 12.0);

    // A record of one entry builds nothing.
    qmtklLoop single;
    Fill(single, {{5, 5, 5}}, 0);
    single.BuildEdges();
    TempFile one;
    single.WriteRecord(one.f, 1);
    std::rewind(one.f);
    qmtklLoop none;
    // Success with nothing built: one entry is a readable record but gives no edge, so 1 does not
    // promise that edges exist.
    ASSERT_EQ(none.ReadEdgeRecord(one.f), 1);
    EXPECT_EQ(none.GetEdgeCount(), 0);
    EXPECT_EQ(none.GetPointCount(), 0);
}

TEST(qmtklLoopRecord, DamagedRecordsChangeNothing)
{
    qmtklLoop source;
    Fill(source, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, 1);
    source.BuildEdges();
    TempFile file;
    source.WriteRecord(file.f, 1);
    std::vector<unsigned char> whole = Bytes(file.f);

    auto fileOf = [](const std::vector<unsigned char>& bytes) {
        std::FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        return f;
    };
    // The whole record is 12 + 3 x 40 = 132 bytes. Cutting 40 leaves a count of 3 with two
    // entries, and at 92 bytes it is too short for a point record as well, which needs 12 + 3 x 32
    // = 108.
    std::vector<unsigned char> cut(whole.begin(), whole.end() - 40);
    std::vector<unsigned char> negative = whole;
    const int32_t minus = -4;
    std::memcpy(negative.data() + 8, &minus, 4);
    std::vector<unsigned char> huge = whole;
    // The count fits a 32-bit integer, but 40 bytes for each entry would make 80,000,000,000, past
    // the 32-bit range and far beyond the file.
    const int32_t many = 2000000000;
    std::memcpy(huge.data() + 8, &many, 4);
    std::vector<unsigned char> headerOnly(whole.begin(), whole.begin() + 6);
    for (const auto* bytes : {&cut, &negative, &huge, &headerOnly}) {
        qmtklLoop loop;
        // The loop has contents of its own, so a reader that clears it before finding the damage
        // is caught below.
        Fill(loop, {{9, 9, 9}, {8, 8, 8}}, 0);
        loop.id = 77;
        loop.BuildEdges();
        std::FILE* f = fileOf(*bytes);
        EXPECT_EQ(loop.ReadEdgeRecord(f), 0);
        std::rewind(f);
        EXPECT_EQ(loop.ReadPointRecord(f), 0);
        std::fclose(f);
        EXPECT_EQ(loop.id, 77);
        EXPECT_EQ(loop.closed, 0);
        EXPECT_EQ(loop.GetPointCount(), 2);
        EXPECT_EQ(loop.GetEdgeCount(), 2);
    }
    qmtklLoop loop;
    EXPECT_EQ(loop.ReadEdgeRecord(nullptr), 0);
    loop.WriteRecord(nullptr, 1); // nothing, no crash
}

// ---- dumps --------------------------------------------------------------------------------

using halvory::test::ReadAll;

TEST(qmtklLoop, TextDumpsGoToTheCallersPath)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qmtklLoop_dumps";
    // WriteEntries appends, so files left from an earlier run would spoil the line counts.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    qmtklLoop loop;
    Fill(loop, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 1);
    // The points run counter-clockwise. Turning them clockwise about +z makes (1, 1) the one
    // concave corner expected below, and it has to happen before the edges are built from their
    // order.
    loop.OrientOuter(std::array<double, 3>{0, 0, 1}.data());
    loop.BuildEdges();
    loop.BuildEntries();
    loop.GetEdge(0)->SetValue(2.0);

    const std::string text = (dir / "loop.txt").string();
    loop.WriteText(text.c_str());
    const std::string t = ReadAll(text);
    EXPECT_EQ(t.substr(0, 3), "6 \n");
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 7);

    const std::string entries = (dir / "entries.txt").string();
    loop.WriteEntries(entries.c_str());
    loop.WriteEntries(entries.c_str()); // appends
    const std::string e = ReadAll(entries);
    // Seven entries (six edges, one concave corner): 7 + 6 x 2 + 1 lines, twice.
    EXPECT_EQ(e.substr(0, 2), "7\n");
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 2 * (1 + 12 + 1));
    // Finding the corner's line directly followed by the next 7 shows that the corner comes after
    // the edges and that the second dump starts right there.
    EXPECT_NE(e.find("1.000000,1.000000,0.000000\n7\n"), std::string::npos);

    const std::string segments = (dir / "segments.txt").string();
    loop.WriteEdgeSegments(segments.c_str());
    const std::string s = ReadAll(segments);
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 6 * 3);
    // The first edge's midpoint and that point moved by its value into the material.
    const qmtklPoint m = loop.GetEdge(0)->GetMidpoint();
    const qmtklVector in = loop.GetEdge(0)->InPlaneNormal(std::array<double, 3>{0, 0, 1}.data());
    char expected[200];
    std::snprintf(expected, sizeof expected, "2\n%lf  %lf  %lf\n%lf  %lf  %lf\n", m.x, m.y, m.z, m.x + 2 * in.x,
                  m.y + 2 * in.y, m.z);
    EXPECT_EQ(s.substr(0, std::strlen(expected)), expected);

    qmtklLoopList list;
    list.Add(&loop);
    list.Add(&loop);
    const std::string prefix = (dir / "loop").string();
    list.WriteText(prefix.c_str());
    EXPECT_EQ(ReadAll(prefix + "0.dbg"), t);
    EXPECT_EQ(ReadAll(prefix + "1.dbg"), t);
    // Empties the list without deleting the loop, which is used again below.
    list.RemoveAll();

    // A path that cannot be opened writes nothing.
    loop.WriteEntries((dir / "missing" / "e.txt").string().c_str());
    loop.WriteText((dir / "missing" / "t.txt").string().c_str());
    loop.WriteEdgeSegments(nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    std::filesystem::remove_all(dir);
}

} // namespace

} // namespace loop_test
