// STL files open as parts: one imported feature, one body of the whole mesh (a solid when the
// mesh is watertight), whose faces are the file's triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/IFace2.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace halvory::host;

// The triangles of an ASCII STL file, read independently of the host: count and total area.
struct Soup {
  long triangles = 0;
  double area = 0;
};

// Every word but "vertex" is skipped, so the facet normals and keywords never reach the sums. Each
// third vertex closes a triangle, and a file that cannot be opened gives zero triangles and zero
// area.
Soup ReadAsciiStl(const std::string& path) {
  Soup soup;
  std::ifstream in(path);
  std::string word;
  double v[3][3];
  int corner = 0;
  while (in >> word) {
    if (word != "vertex") continue;
    in >> v[corner][0] >> v[corner][1] >> v[corner][2];
    if (++corner < 3) continue;
    corner = 0;
    // Half the length of the cross product of two edges. For the tetrahedron's first triangle a =
    // (0, 1, 0) and b = (1, 0, 0) give c = (0, 0, -1), an area of 0.5.
    const double a[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
    const double b[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    soup.area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    ++soup.triangles;
  }
  return soup;
}

// An ASCII STL of `triangles` (9 numbers each).
std::string Stl(const std::vector<std::array<double, 9>>& triangles) {
  std::ostringstream s;
  s << "solid test\n";
  for (const auto& t : triangles) {
    // The normals are written as zeros, so only the order of the corners says which way a triangle
    // faces.
    s << " facet normal 0 0 0\n  outer loop\n";
    for (int i = 0; i < 3; ++i) s << "   vertex " << t[3 * i] << ' ' << t[3 * i + 1] << ' ' << t[3 * i + 2] << "\n";
    s << "  endloop\n endfacet\n";
  }
  s << "endsolid test\n";
  return s.str();
}

// A unit tetrahedron, its corners in either order: watertight whatever the file's winding.
std::vector<std::array<double, 9>> Tetrahedron(bool inward) {
  // Seen from outside, each triangle's corners run counterclockwise: the first one's normal points
  // to -z. The last triangle is the slanted face.
  std::vector<std::array<double, 9>> t = {{0, 0, 0, 0, 1, 0, 1, 0, 0},
                                          {0, 0, 0, 1, 0, 0, 0, 0, 1},
                                          {0, 0, 0, 0, 0, 1, 0, 1, 0},
                                          {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  // Swapping the second and third corners of every triangle turns all four normals inwards and
  // leaves the edges shared, so the mesh stays closed.
  if (inward)
    for (auto& x : t)
      for (int k = 0; k < 3; ++k) std::swap(x[3 + k], x[6 + k]);
  return t;
}

class HostStlDocument : public HostTest {
 protected:
  struct Opened {
    HostDocument* doc = nullptr;
    long type = -1, faces = 0, tessellation = 0;
    double area = 0;
  };
  // Opens the file, checks what holds for each STL part, then sums over the body's faces. The
  // checks are EXPECTs because gtest's ASSERTs cannot leave a function that returns a value, so
  // callers must look at `doc` themselves.
  Opened OpenStl(const std::string& path) {
    Opened o;
    long errors = -1;
    o.doc = Open(path, &errors);
    EXPECT_NE(o.doc, nullptr) << m_app->LastError();
    if (!o.doc) return o;
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(o.doc->Type(), kDocPart);
    EXPECT_EQ(o.doc->Title(), fs::path(path).stem().string());
    EXPECT_EQ(o.doc->Bodies().size(), 1u) << "one body of the whole mesh";
    // Bodies()[0] is read below. Leaving here keeps `type` at -1, which matches neither a solid
    // nor a sheet.
    if (o.doc->Bodies().size() != 1) return o;
    long imported = 0;
    for (const auto& f : o.doc->Model().features) imported += f.typeName == "Imported";
    EXPECT_EQ(imported, 1);
    IBody2* body = o.doc->Bodies()[0].Get();
    body->GetType(&o.type);
    body->GetFaceCount(&o.faces);
    ComPtr<IFace2> face;
    body->IGetFirstFace(face.Put());
    while (face) {
      double a = 0;
      long n = 0;
      face->GetArea(&a);
      face->GetTessTriangleCount(&n);
      o.area += a;
      o.tessellation += n;
      // The next face goes into an empty pointer and is then moved into `face`; the walk ends when
      // that pointer stays null.
      ComPtr<IFace2> next;
      face->IGetNextFace(next.Put());
      face = std::move(next);
    }
    return o;
  }
};

TEST_F(HostStlDocument, TheBodyIsTheFilesTriangles) {
  struct Case {
    std::string file;
    long type;  // 0 solid, 1 sheet
  };
  WriteAll(m_dir.File("tetra.stl"), Stl(Tetrahedron(false)));
  WriteAll(m_dir.File("inward.stl"), Stl(Tetrahedron(true)));
  auto open = Tetrahedron(false);
  // Without the slanted face, three edges belong to one triangle each, so the mesh is open and the
  // body a sheet.
  open.pop_back();
  WriteAll(m_dir.File("open.stl"), Stl(open));
  std::vector<Case> cases = {{m_dir.File("tetra.stl"), 0}, {m_dir.File("inward.stl"), 0}, {m_dir.File("open.stl"), 1}};
  const std::string occt = "/usr/share/opencascade/data/stl/shape.stl";
  // The OpenCASCADE sample joins the cases only on machines that have it.
  if (fs::exists(occt)) cases.push_back({occt, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Soup soup = ReadAsciiStl(c.file);
    const Opened o = OpenStl(c.file);
    if (!o.doc) continue;
    EXPECT_EQ(o.type, c.type);
    EXPECT_EQ(o.faces, soup.triangles);
    EXPECT_EQ(o.tessellation, soup.triangles);
    // The tolerance is relative, as the files differ in size. The tetrahedron has 3 * 0.5 + 0.866
    // = 2.366.
    EXPECT_NEAR(o.area, soup.area, 1e-6 * soup.area);
    if (c.type == 0) {
      // Solids are turned outwards: a positive volume, the tetrahedron's 1/6 where known.
      double mass[12] = {};
      ASSERT_EQ(o.doc->Bodies()[0]->IGetMassProperties(1.0, mass), S_OK);
      EXPECT_GT(mass[3], 0);
      if (soup.triangles == 4) {
        EXPECT_NEAR(mass[3], 1.0 / 6, 1e-9);
      }
    }
    m_app->CloseDocument(o.doc);
  }
}

// STL states no unit: its numbers are taken in the host's unit for such files, which the
// document keeps as its own.
TEST_F(HostStlDocument, NumbersAreTakenInTheUnitlessImportUnit) {
  WriteAll(m_dir.File("tetra.stl"), Stl(Tetrahedron(false)));
  struct Case {
    long unit;
    double metres;
  };
  EXPECT_EQ(m_app->UnitlessImportUnit(), 2);
  // 5 is refused; the codes set below are 2, 0 and 3.
  EXPECT_FALSE(m_app->SetUnitlessImportUnit(5));
  for (const Case& c : {Case{2, 1.0}, Case{0, 0.001}, Case{3, 0.0254}}) {
    SCOPED_TRACE(c.unit);
    ASSERT_TRUE(m_app->SetUnitlessImportUnit(c.unit));
    const Opened o = OpenStl(m_dir.File("tetra.stl"));
    ASSERT_NE(o.doc, nullptr);
    EXPECT_EQ(o.doc->Model().lengthUnit, c.unit);
    double mass[12] = {}, box[6] = {};
    ASSERT_EQ(o.doc->Bodies()[0]->IGetMassProperties(1.0, mass), S_OK);
    // Volume goes with the cube of the unit: code 0 gives 0.001^3 / 6, about 1.7e-10. The
    // tolerance is scaled too, since a fixed 1e-9 would accept even a zero volume there.
    EXPECT_NEAR(mass[3], std::pow(c.metres, 3) / 6, 1e-9 * std::pow(c.metres, 3));
    o.doc->Bodies()[0]->IGetBodyBox(box);
    EXPECT_NEAR(box[3], c.metres, 1e-7 * c.metres);
    // Each round opens the same path, so the document is closed before the next unit is set.
    m_app->CloseDocument(o.doc);
  }
}

TEST_F(HostStlDocument, MalformedFilesAreRefusedNamingTheFile) {
  WriteAll(m_dir.File("text.stl"), "this is no mesh at all");
  WriteAll(m_dir.File("empty.stl"), "");
  for (const char* name : {"text.stl", "empty.stl", "missing.stl"}) {
    SCOPED_TRACE(name);
    // Starting from 0, the bits checked below can only come from Open.
    long errors = 0;
    EXPECT_EQ(Open(m_dir.File(name), &errors), nullptr);
    EXPECT_NE(errors & (kFileBadFormat | kFileNotFound), 0);
    EXPECT_NE(m_app->LastError().find(name), std::string::npos) << m_app->LastError();
  }
  // A refused file must leave no document behind in the application.
  EXPECT_EQ(m_app->Documents().size(), 0u);
}

}  // namespace
}  // namespace halvory::test
