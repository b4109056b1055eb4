// The facet-and-radius map: running bounds, removal, sorting with deduplication, the choice of
// the sphere that still fits, and its text form.
#include "platform/testing/TestFolder.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklMap.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace map_test {

namespace {

using halvory::test::TestFolder;
using Corner = std::array<double, 3>;

// A few triangles with chosen identity numbers: a floor facet whose sphere rises along +z from
// (1, 1, 0), a ceiling over it at z = 4, two facets far off, and a facet on a planar face.
struct MapFacets {
    MapFacets() : body(0, nullptr)
    {
        qmtklLibFace* other = body.AddFace(1, nullptr); // no surface record: not planar
        qmtklLibFace* planar = body.AddFace(2, nullptr);
        planar->SetSurface(qmtklSurfaceInfo{}); // kind 1, a plane
        floor = Add(other, 10, {{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}});
        ceiling = Add(other, 11, {{{-10, -10, 4}, {10, -10, 4}, {0, 10, 4}}});
        far1 = Add(other, 12, {{{50, 50, 0}, {51, 50, 0}, {50, 51, 0}}});
        far2 = Add(other, 13, {{{-50, 50, 0}, {-51, 50, 0}, {-50, 51, 0}}});
        flat = Add(planar, 14, {{{-10, -10, 3.5}, {10, -10, 3.5}, {0, 10, 3.5}}});
    }
    qmtklLibFacet* Add(qmtklLibFace* face, int id, std::array<Corner, 3> c)
    {
        qmtklLibVertex* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = face->AddVertex(c[k][0], c[k][1], c[k][2], nullptr);
        qmtklLibFacet* f = face->AddFacet(v[0], v[1], v[2], id, nullptr);
        f->ComputeNormal();
        return f;
    }
    qmtklLibBody body;
    qmtklLibFacet *floor, *ceiling, *far1, *far2, *flat;
};

std::vector<std::pair<int, double>> Entries(qmtklMap& map)
{
    std::vector<std::pair<int, double>> out;
    for (int i = 0; i < map.GetCount(); ++i)
        out.emplace_back((*map.GetAt(i))->facet->GetId(), (*map.GetAt(i))->radius);
    return out;
}

TEST(qmtklMap, BoundsFollowAddsAndRemovals)
{
    MapFacets f;
    qmtklMap map;
    EXPECT_EQ(map.ComputeLargest(), -9999999999.0);
    EXPECT_EQ(map.LargestFacetId(), -1);
    EXPECT_EQ(map.GetLargestRadius(), -9999999999.0);
    EXPECT_EQ(map.GetSmallestRadius(), 9999999999.0);
    struct Step {
        char op; // 'a' add, 'r' remove
        qmtklLibFacet* facet;
        double radius;
        bool answer; // of a removal
        double largest, smallest;
        int count, largestId;
    };
    const Step steps[] = {
        {'a', f.floor, 2, true, 2, 2, 1, 10},
        {'a', f.ceiling, 5, true, 5, 2, 2, 11},
        {'a', f.far1, 3, true, 5, 2, 3, 11},
        {'r', f.ceiling, 0, true, 3, 2, 2, 12},   // held the largest: recomputed
        {'r', f.floor, 0, true, 3, 2, 1, 12},     // held the smallest: never recomputed
        {'r', f.ceiling, 0, false, 3, 2, 1, 12},  // no entry left: nothing changes
        {'a', f.far2, 1, true, 3, 1, 2, 12},
        {'a', f.far2, 3, true, 3, 1, 3, 12},      // equal largest: the first entry holding it
        {'r', f.far2, 0, true, 3, 1, 2, 12},      // the first entry of the facet goes
        {'r', f.far1, 0, true, 3, 1, 1, 13},
        {'a', nullptr, 9, true, 3, 1, 1, 13},     // no facet: refused
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.op == 'a')
            map.Add(s.facet, s.radius);
        else
            EXPECT_EQ(map.Remove(s.facet), s.answer) << "step " << n;
        EXPECT_EQ(map.GetLargestRadius(), s.largest) << "step " << n;
        EXPECT_EQ(map.GetSmallestRadius(), s.smallest) << "step " << n;
        EXPECT_EQ(map.GetCount(), s.count) << "step " << n;
        EXPECT_EQ(map.LargestFacetId(), s.largestId) << "step " << n;
        ++n;
    }
    EXPECT_EQ(map.ComputeLargest(), 3.0);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.ComputeLargest(), -9999999999.0);
}

TEST(qmtklMap, SlotsAndRemovalByPosition)
{
    MapFacets f;
    qmtklMap map;
    map.Add(f.floor, 1);
    map.Add(f.ceiling, 2);
    map.Add(f.far1, 3);
    ASSERT_NE(map.GetAt(0), nullptr);
    EXPECT_EQ((*map.GetAt(0))->facet, f.floor);
    for (int outside : {-1, 3, 100}) {
        EXPECT_EQ(map.GetAt(outside), nullptr) << outside;
        EXPECT_FALSE(map.RemoveAt(outside)) << outside;
    }
    EXPECT_TRUE(map.RemoveAt(1));
    EXPECT_EQ(Entries(map), (std::vector<std::pair<int, double>>{{10, 1}, {12, 3}}));
}

TEST(qmtklMap, SortingKeepsTheLaterOfConsecutiveEntriesOfAFacet)
{
    MapFacets f;
    struct Case {
        const char* name;
        std::vector<std::pair<qmtklLibFacet*, double>> added;
        std::vector<std::pair<int, double>> left;
    };
    const Case cases[] = {
        {"consecutive after sorting", {{f.floor, 3}, {f.ceiling, 2.5}, {f.ceiling, 2}, {f.floor, 1}},
         {{10, 1}, {11, 2.5}, {10, 3}}},
        {"equal radii of one facet", {{f.far1, 4}, {f.far1, 4}, {f.far2, 0.5}}, {{13, 0.5}, {12, 4}}},
        {"a run of three", {{f.far1, 1}, {f.far1, 2}, {f.far1, 3}}, {{12, 3}}},
        {"nothing to drop", {{f.far1, 2}, {f.far2, 1}}, {{13, 1}, {12, 2}}},
        {"empty", {}, {}},
    };
    for (const Case& k : cases) {
        qmtklMap map;
        for (const auto& [facet, r] : k.added)
            map.Add(facet, r);
        map.SortAndDeduplicate();
        EXPECT_EQ(Entries(map), k.left) << k.name;
    }
}

TEST(qmtklMap, SelectTakesTheLargestSphereThatStillFits)
{
    MapFacets f;
    ASSERT_GT(f.floor->Normal()[2], 0.999); // the spheres rise from (1, 1, 0) along +z
    struct Case {
        const char* name;
        std::vector<std::pair<qmtklLibFacet*, double>> added;
        double tolerance;
        qmtklLibFacet* facet; // of the chosen entry; null for none
        double radius;
    };
    const Case cases[] = {
        // Radius 3 reaches z = 6, 2 past the ceiling of the smaller candidate.
        {"cuts a smaller candidate", {{f.ceiling, 2}, {f.far1, 3}}, 1e-3, f.ceiling, 2},
        {"fits", {{f.far1, 1.9}, {f.ceiling, 2}}, 1e-3, f.ceiling, 2},
        {"cut within the tolerance", {{f.ceiling, 2}, {f.far1, 3}}, 2.5, f.far1, 3},
        {"the third cuts the second", {{f.far1, 1}, {f.ceiling, 2}, {f.far2, 3}}, 1e-3, f.ceiling, 2},
        {"tolerance 0: the smallest", {{f.far1, 3}, {f.ceiling, 2}}, 0.0, f.ceiling, 2},
        {"one entry", {{f.far1, 3}}, 1e-3, f.far1, 3},
        {"a planar candidate ends the choice", {{f.ceiling, 2}, {f.flat, 3}, {f.far1, 4}}, 1e-3, f.flat, 3},
        // Without the planar rule the sphere of 2 would be accepted: it cuts the flat facet by
        // only 0.5, within the tolerance.
        {"a planar smallest is taken", {{f.flat, 1}, {f.far1, 2}}, 1.0, f.flat, 1},
        {"empty", {}, 1e-3, nullptr, 0},
    };
    for (const Case& k : cases) {
        qmtklMap map;
        for (const auto& [facet, r] : k.added)
            map.Add(facet, r);
        qmtklFacetAndRadius* chosen = map.Select(f.floor, k.tolerance);
        if (!k.facet) {
            EXPECT_EQ(chosen, nullptr) << k.name;
            continue;
        }
        ASSERT_NE(chosen, nullptr) << k.name;
        EXPECT_EQ(chosen->facet, k.facet) << k.name;
        EXPECT_EQ(chosen->radius, k.radius) << k.name;
    }
}

TEST(qmtklMap, WriteGivesOneLinePerEntry)
{
    MapFacets f;
    TestFolder folder;
    qmtklMap map;
    map.Add(f.far2, 2.5);
    map.Add(f.floor, 0.125);
    map.Add(f.ceiling, -1);
    map.Add(f.far1, 1234567.0000004);
    const std::string path = folder / "radii.txt";
    map.Write(path.c_str());
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "13\t2.500000\n10\t0.125000\n11\t-1.000000\n12\t1234567.000000\n");
    // An empty map writes an empty file; a path that cannot be opened, or none, writes nothing.
    qmtklMap empty;
    const std::string none = folder / "none.txt";
    empty.Write(none.c_str());
    EXPECT_TRUE(std::filesystem::exists(none));
    EXPECT_EQ(std::filesystem::file_size(none), 0u);
    const std::string missing = folder / "no-such-folder/radii.txt";
    map.Write(missing.c_str());
    EXPECT_FALSE(std::filesystem::exists(missing));
    map.Write(nullptr);
}

} // namespace

} // namespace map_test
