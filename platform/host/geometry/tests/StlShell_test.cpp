// STL meshes read as shells of triangle faces, against sewing of the same triangles.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <StlAPI_Reader.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/host/geometry/StlShell.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using Tri = std::array<double, 9>;

// Uses the folder named by the environment variable, or else the system's temporary one. An
// existing folder is no error, and a file of the same name is overwritten on the next run.
fs::path StlFolder() {
  const char* tmp = std::getenv("HALVORY_TEST_TMP");
  fs::path dir = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "hostgeom_stl";
  fs::create_directories(dir);
  return dir;
}

fs::path WriteAscii(const std::string& name, const std::vector<Tri>& triangles) {
  const fs::path file = StlFolder() / name;
  std::ofstream out(file);
  // Seventeen significant digits are enough to bring every double back unchanged, so small offsets
  // such as 3e-7 reach the reader as meant.
  out.precision(17);
  out << "solid test\n";
  for (const Tri& t : triangles) {
    // The normals are written as zero, so only the order of the corners tells which way a triangle
    // faces.
    out << " facet normal 0 0 0\n  outer loop\n";
    for (int i = 0; i < 3; ++i) out << "   vertex " << t[3 * i] << ' ' << t[3 * i + 1] << ' ' << t[3 * i + 2] << "\n";
    out << "  endloop\n endfacet\n";
  }
  out << "endsolid test\n";
  return file;
}

// The layout is an 80-byte header, a 4-byte count and 50 bytes a triangle: the cube takes 80 + 4 +
// 12 * 50 = 684 bytes. Coordinates are narrowed to float, which keeps the cube's 0 and 1 exact.
fs::path WriteBinary(const std::string& name, const std::vector<Tri>& triangles) {
  const fs::path file = StlFolder() / name;
  std::ofstream out(file, std::ios::binary);
  const std::string header(80, ' ');
  out.write(header.data(), 80);
  const std::uint32_t count = std::uint32_t(triangles.size());
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const Tri& t : triangles) {
    float values[12] = {};
    for (int i = 0; i < 9; ++i) values[3 + i] = float(t[std::size_t(i)]);
    out.write(reinterpret_cast<const char*>(values), sizeof values);
    const std::uint16_t attributes = 0;
    // Written apart from the floats: a struct holding both would be padded to 52 bytes and shift
    // every triangle after the first.
    out.write(reinterpret_cast<const char*>(&attributes), 2);
  }
  return file;
}

// The unit cube's twelve triangles, all turned outwards.
std::vector<Tri> Cube() {
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // Corners run counter-clockwise seen from outside: 0, 3, 2 on the bottom gives a normal along
  // -z. Each quad is then split along its first-to-third diagonal, so neighbouring triangles share
  // whole edges.
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  std::vector<Tri> out;
  for (const auto& q : quads)
    for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
      Tri tri;
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) tri[std::size_t(3 * k + a)] = c[t[std::size_t(k)]][a];
      out.push_back(tri);
    }
  return out;
}

// Swapping the second and third corners keeps the same three points but reverses the triangle's
// side.
Tri Flipped(Tri t) {
  for (int a = 0; a < 3; ++a) std::swap(t[std::size_t(3 + a)], t[std::size_t(6 + a)]);
  return t;
}

std::vector<Tri> Shifted(std::vector<Tri> ts, double dx) {
  for (Tri& t : ts)
    for (int k = 0; k < 3; ++k) t[std::size_t(3 * k)] += dx;
  return ts;
}

// The test cases fill this by position, so the order of the fields must not change.
struct Topology {
  int faces = 0, edges = 0, vertices = 0, shells = 0, closedShells = 0, freeEdges = 0;
  bool valid = false;  // by OCCT's analyzer, when asked for
  double volume = 0;  // of the closed shells made solids turned outwards
};

Topology TopologyOf(const TopoDS_Shape& shape, bool analyze = true) {
  Topology t;
  if (shape.IsNull()) return t;
  // These maps hold a shared shape once, whatever its orientation. That is how sharing is
  // measured: twelve separate triangles would have 36 edges, the joined cube has 18.
  TopTools_IndexedMapOfShape faces, edges, vertices;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  t.faces = faces.Extent();
  t.edges = edges.Extent();
  t.vertices = vertices.Extent();
  TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
  // An edge with a single face is free, that is, on an open border. The map counts from 1.
  for (int i = 1; i <= facesOfEdge.Extent(); ++i) t.freeEdges += facesOfEdge(i).Extent() == 1;
  // With analyze false the analyzer never runs, and valid stays false without saying anything
  // about the shape.
  t.valid = analyze && BRepCheck_Analyzer(shape).IsValid();
  for (TopExp_Explorer ex(shape, TopAbs_SHELL); ex.More(); ex.Next()) {
    ++t.shells;
    // An open shell encloses nothing, so it is counted but adds no volume.
    if (!BRep_Tool::IsClosed(ex.Current())) continue;
    ++t.closedShells;
    BRepBuilderAPI_MakeSolid make(TopoDS::Shell(ex.Current()));
    TopoDS_Solid solid = make.Solid();
    // A shell turned inwards would give a negative volume and could cancel another's in the sum.
    BRepLib::OrientClosedSolid(solid);
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props);
    t.volume += props.Mass();
  }
  return t;
}

// The import as it was: every triangle its own face, sewn at 1e-6.
TopoDS_Shape Sewn(const fs::path& file) {
  StlAPI_Reader reader;
  TopoDS_Shape mesh;
  if (!reader.Read(mesh, file.string().c_str())) return TopoDS_Shape();
  BRepBuilderAPI_Sewing sew(1e-6);
  sew.Add(mesh);
  sew.Perform();
  return sew.SewedShape();
}

TEST(StlShell, WrittenMeshesGiveOneShellPerPieceWithSharedEdges) {
  struct Case {
    std::string name;
    std::vector<Tri> triangles;
    bool binary;
    Topology expected;
    TopAbs_ShapeEnum type;
  };
  // Two triangles turned inwards; the same result as for the plain cube is expected, so the reader
  // has to turn them back.
  std::vector<Tri> mixed = Cube();
  mixed[3] = Flipped(mixed[3]);
  mixed[8] = Flipped(mixed[8]);
  // A corner written 3e-7 off its neighbours' is the same vertex.
  std::vector<Tri> nudged = Cube();
  nudged[0][0] += 3e-7;
  std::vector<Tri> withDegenerate = Cube();
  // Both extra triangles have no area and must vanish: 14 are written, 12 faces come back, and the
  // midpoint at 0.5 must not become a ninth vertex.
  withDegenerate.push_back({0, 0, 0, 1, 0, 0, 1, 0, 0});      // two corners in one point
  withDegenerate.push_back({0, 0, 0, 0.5, 0, 0, 1, 0, 0});    // corners on a line
  std::vector<Tri> open = Cube();
  // Leaving out one triangle gives 11 faces but still 18 edges, as its three edges keep their
  // other face and become free.
  open.pop_back();
  std::vector<Tri> two = Cube();
  // The second cube spans x from 3 to 4, clear of the first, so nothing may be joined between
  // them.
  for (const Tri& t : Shifted(Cube(), 3)) two.push_back(t);
  // In a closed mesh each edge serves two triangles: 12 * 3 / 2 = 18 edges for the cube. A lone
  // triangle comes back as a bare face, hence no shell.
  const std::vector<Case> cases = {
      {"cube.stl", Cube(), false, {12, 18, 8, 1, 1, 0, true, 1.0}, TopAbs_SHELL},
      {"cube-binary.stl", Cube(), true, {12, 18, 8, 1, 1, 0, true, 1.0}, TopAbs_SHELL},
      {"mixed.stl", mixed, false, {12, 18, 8, 1, 1, 0, true, 1.0}, TopAbs_SHELL},
      {"nudged.stl", nudged, false, {12, 18, 8, 1, 1, 0, true, 1.0}, TopAbs_SHELL},
      {"degenerate.stl", withDegenerate, false, {12, 18, 8, 1, 1, 0, true, 1.0}, TopAbs_SHELL},
      {"open.stl", open, false, {11, 18, 8, 1, 0, 3, true, 0.0}, TopAbs_SHELL},
      {"two.stl", two, false, {24, 36, 16, 2, 2, 0, true, 2.0}, TopAbs_COMPOUND},
      {"one.stl", {Cube()[0]}, false, {1, 3, 3, 0, 0, 3, true, 0.0}, TopAbs_FACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = c.binary ? WriteBinary(c.name, c.triangles) : WriteAscii(c.name, c.triangles);
    const TopoDS_Shape shape = platform::geometry::ReadStlShape(file.string(), 1e-6);
    ASSERT_FALSE(shape.IsNull());
    EXPECT_EQ(shape.ShapeType(), c.type);
    const Topology t = TopologyOf(shape);
    EXPECT_EQ(t.faces, c.expected.faces);
    EXPECT_EQ(t.edges, c.expected.edges);
    EXPECT_EQ(t.vertices, c.expected.vertices);
    EXPECT_EQ(t.shells, c.expected.shells);
    EXPECT_EQ(t.closedShells, c.expected.closedShells);
    EXPECT_EQ(t.freeEdges, c.expected.freeEdges);
    // Valid shells: their faces agree in orientation across every shared edge.
    EXPECT_TRUE(t.valid);
    // The nudged corner stands for its neighbours: the volume moves by its 3e-7.
    EXPECT_NEAR(t.volume, c.expected.volume, 1e-6);
  }
}

TEST(StlShell, FilesWithoutTrianglesOrWithPointsThatAreNoNumbersGiveNothing) {
  const fs::path empty = StlFolder() / "empty.stl";
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is read.
  std::ofstream(empty) << "solid nothing\nendsolid nothing\n";
  EXPECT_TRUE(platform::geometry::ReadStlShape(empty.string(), 1e-6).IsNull());
  EXPECT_TRUE(platform::geometry::ReadStlShape((StlFolder() / "missing.stl").string(), 1e-6).IsNull());
  std::vector<Tri> bad = Cube();
  // This is the y of the sixth triangle's second corner. One such value has to reject the whole
  // mesh, not just its triangle.
  bad[5][4] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(platform::geometry::ReadStlShape(WriteBinary("nan.stl", bad).string(), 1e-6).IsNull());
}

// Real meshes: the same faces, edges, vertices, free edges, shells and volume as sewing gives.
TEST(StlShell, RealMeshesAgreeWithSewing) {
  for (const char* name : {"shape.stl", "sh1.stl"}) {
    const fs::path file = fs::path("/usr/share/opencascade/data/stl") / name;
    if (!fs::exists(file)) {
      // Skipping leaves the whole test, so if the first file is absent the second is not tried
      // either.
      GTEST_SKIP() << "occt-misc is not installed";
    }
    SCOPED_TRACE(name);
    const Topology mine = TopologyOf(platform::geometry::ReadStlShape(file.string(), 1e-6));
    // Only the import's own validity is asked: the analyzer's pass over every triangle face of
    // the sewn mesh would add a tenth of this test's time for a value nothing reads.
    const Topology sewn = TopologyOf(Sewn(file), false);
    // Two null shapes would agree on zero everywhere, so this keeps the comparisons below from
    // passing on nothing.
    EXPECT_GT(mine.faces, 0);
    EXPECT_EQ(mine.faces, sewn.faces);
    EXPECT_EQ(mine.edges, sewn.edges);
    EXPECT_EQ(mine.vertices, sewn.vertices);
    EXPECT_EQ(mine.freeEdges, sewn.freeEdges);
    EXPECT_EQ(mine.shells, sewn.shells);
    EXPECT_EQ(mine.closedShells, sewn.closedShells);
    EXPECT_TRUE(mine.valid);
    // The tolerance is relative for large volumes and never below 1e-9: a volume of 5000 may
    // differ by 5e-6.
    EXPECT_NEAR(mine.volume, sewn.volume, 1e-9 * std::max(1.0, std::abs(sewn.volume)));
  }
}

}  // namespace
}  // namespace halvory::test
