#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtShortEdgeChecks.h"
#include "tools/geometrycheck/checks/tests/CheckBodies.h"
#include "tools/geometrycheck/checks/tests/CheckTest.h"

namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

DrtParameters Parameters(double threshold, int absolute = 1)
{
    DrtParameters p;
    p.SetThreshold(threshold);
    p.SetAbsolute(absolute);
    p.SetLengthTolerance(1e-8);
    p.SetAreaTolerance(1e-16);
    return p;
}

void ExpectRelative(double actual, double expected, const std::string& what)
{
    EXPECT_LE(std::fabs(actual - expected), 1e-9 * std::max(std::fabs(expected), 1e-300)) << what;
}

struct SizeCase {
    const char* name;
    std::function<TopoDS_Shape()> make;
    double threshold;
    int absolute;
    int shortEdges;  // counted by hand
    int smallFaces;
    // ShapeAnalysis_CheckSmallFace finds spots at the threshold exactly on the small faces.
    bool spotsAreSmall;
};

class DrtSizeCheckTable : public CheckTest, public ::testing::WithParamInterface<SizeCase> {};

// The checks' records against the rule applied to OCCT's own lengths, perimeters and areas.
TEST_P(DrtSizeCheckTable, RecordsMatchOcctMeasures)
{
    const SizeCase& c = GetParam();
    const TopoDS_Shape shape = c.make();
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body) << c.name;
    const OcctMeasures occt(shape);
    const DrtParameters p = Parameters(c.threshold, c.absolute);
    const ULONG base = RefCount(body.Get());

    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtShortEdge> edges;
    DrtResultList<DrtSmallFace> faces;
    ASSERT_EQ(DrtFindShortEdges(MILBody(body.Get()), p, edges).code, 0);
    ASSERT_EQ(DrtFindSmallFaces(MILBody(body.Get()), p, faces).code, 0);
    EXPECT_EQ(edges.GetCount(), c.shortEdges) << c.name;
    EXPECT_EQ(faces.GetCount(), c.smallFaces) << c.name;

    // What the rule gives on OCCT's numbers.
    std::set<int> shortSet, smallSet;
    std::map<int, double> reference;
    for (int e = 1; e <= occt.EdgeCount(); ++e) {
        const auto& adjacent = occt.FacesOfEdge(e);
        if (adjacent.empty()) continue;
        double r = 0;
        for (int f : adjacent) r = (r == 0 || occt.Perimeter(f) < r) ? occt.Perimeter(f) : r;
        reference[e] = r;
        if (occt.Length(e) < p.ThresholdFor(r) - 1e-8) shortSet.insert(e);
    }
    const double bound = p.ThresholdFor(0) * p.ThresholdFor(0);
    for (int f = 1; f <= occt.FaceCount(); ++f) {
        bool allShort = true;
        for (int e : occt.EdgesOfFace(f)) allShort = allShort && shortSet.count(e);
        if (allShort && occt.Area(f) < bound - 1e-16) smallSet.insert(f);
    }

    std::set<int> foundEdges, foundFaces;
    for (int i = 0; i < edges.GetCount(); ++i) {
        IEdge* edge = nullptr;
        IFace2* face = nullptr;
        double length = 0, r = 0;
        edges.GetAt(i)->GetEdge(edge);
        edges.GetAt(i)->GetFace(face);
        edges.GetAt(i)->GetLength(length);
        edges.GetAt(i)->GetReferencePerimeter(r);
        const int e = occt.EdgeOf(edge);
        ASSERT_NE(e, 0) << c.name;
        foundEdges.insert(e);
        ExpectRelative(length, occt.Length(e), std::string(c.name) + " length");
        ExpectRelative(r, reference[e], std::string(c.name) + " reference perimeter");
        MILFace first, second;
        MILEdge(edge).AdjFaces(first, second);
        EXPECT_EQ(face, first.GetHostPtr()) << c.name;
    }
    for (int i = 0; i < faces.GetCount(); ++i) {
        IFace2* face = nullptr;
        double area = 0;
        faces.GetAt(i)->GetFace(face);
        faces.GetAt(i)->GetArea(area);
        const int f = occt.FaceOf(face);
        ASSERT_NE(f, 0) << c.name;
        foundFaces.insert(f);
        ExpectRelative(area, occt.Area(f), std::string(c.name) + " area");
    }
    EXPECT_EQ(foundEdges, shortSet) << c.name;
    EXPECT_EQ(foundFaces, smallSet) << c.name;

    if (c.spotsAreSmall) {
        std::set<int> spots;
        for (int f = 1; f <= occt.FaceCount(); ++f)
            if (occt.IsSpotFace(f, c.threshold)) spots.insert(f);
        EXPECT_EQ(spots, foundFaces) << c.name;
    }

    // One reference per entity a record names, all given back by clearing.
    EXPECT_EQ(RefCount(body.Get()), base + 1 + 2 * edges.GetCount() + faces.GetCount()) << c.name;  // and the naming's one
    DrtClearResults(edges);
    DrtClearResults(faces);
    DrtUnnameBody(MILBody());
    EXPECT_EQ(RefCount(body.Get()), base) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    OcctBodies, DrtSizeCheckTable,
    ::testing::Values(
        SizeCase{"shifted boxes", [] { return ShiftedBoxes(5e-5); }, 1e-3, 1, 4, 0, true},
        SizeCase{"corner block", [] { return BoxWithCornerBlock(5e-5); }, 1e-3, 1, 12, 5, true},
        SizeCase{"pad 0.5 x 0.5", [] { return BoxWithPad(0.5, 0.5, 1); }, 1, 1, 8, 1, false},
        SizeCase{"pad 0.5 x 3", [] { return BoxWithPad(0.5, 3, 2); }, 1, 1, 4, 0, false},
        SizeCase{"sheet 0.5 x 3", [] { return RectangleSheet(0.5, 3); }, 1, 1, 2, 0, true},
        SizeCase{"sheet 0.5 x 0.5", [] { return RectangleSheet(0.5, 0.5); }, 1, 1, 4, 1, true},
        SizeCase{"edge of threshold less tolerance", [] { return OcctBox(1 - 1e-8, 5, 5); }, 1, 1, 0, 0, false},
        SizeCase{"edge of 0.9", [] { return OcctBox(0.9, 5, 5); }, 1, 1, 4, 0, false},
        SizeCase{"factor of the perimeter", [] { return BoxWithPad(0.5, 3, 2); }, 0.2, 0, 4, 0, false}));

}  // namespace
