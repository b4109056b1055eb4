/*
 * Tests the part document wrapper against parts whose geometry is known independently. OCCT shapes
 * are collected in a PartFile, written to the test's folder and opened by the host, and a wrapper
 * on that document is then asked for counts, volumes, meshes, display values, faces and names.
 * Expected values come from OCCT, from the file model, or from the host's own interfaces. Most
 * objects are handed out as raw pointers with a reference the caller must give back, so several
 * tests also compare reference counts before and after.
 */
#include "framework/CCvPartDoc.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ITessellation.h"
#include "platform/host/IVertex.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {
namespace {

using host::HostDocument;

// The solids are placed apart so that they can share a part without touching: this box ends at x =
// 0.04, the cylinder starts at 0.09 and the filleted block starts at y = 0.1.
TopoDS_Shape Box() { return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 0.04, 0.03, 0.02).Shape(); }
TopoDS_Shape Cylinder() {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.1, 0, 0), gp::DZ()), 0.01, 0.03).Shape();
}
// A block with every edge rounded.
TopoDS_Shape FilletedBlock() {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0.1, 0), 0.04, 0.03, 0.02).Shape();
  BRepFilletAPI_MakeFillet fillet(block);
  // The explorer reaches an edge through each face it borders, so each of the 12 edges comes up
  // twice and is added again with the same radius. The radius must stay below half the shortest
  // side: 0.02 - 2 * 0.004 leaves 0.012 flat.
  for (TopExp_Explorer ex(block, TopAbs_EDGE); ex.More(); ex.Next()) fillet.Add(0.004, TopoDS::Edge(ex.Current()));
  return fillet.Shape();
}
// A rectangle of 0.02 by 0.01 facing up at height z. Different heights keep several sheets in one
// part from coinciding.
TopoDS_Shape Sheet(double z) { return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z), gp::DZ()), 0, 0.02, 0, 0.01).Shape(); }

// Reads the current count: Release returns what is left after undoing the AddRef, so the object
// ends as it began. The pointer must still be alive.
ULONG Refs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

// The name arrives as a string the caller owns, so it is copied out and then freed.
std::string NameOf(IFeature* feature) {
  BSTR name = nullptr;
  feature->GetName(&name);
  std::string s = com::ToString(name);
  SysFreeString(name);
  return s;
}

// Bodies of a part through the wrapper (one reference each, released by the holder).
struct BodyList {
  QMFpArray<IBody2*> list;
  ~BodyList() {
    for (IBody2* b : list) b->Release();
  }
};

class CCvPartDocTest : public ModelDocTest {
 protected:
  HostDocument* OpenPart(const PartFile& part, const std::string& name = "part.crvprt") {
    part.Write(m_dir / name);
    return Open(m_dir / name);
  }
  // A part of one body: its wrapper (never given an application), the body in `bodies`.
  std::unique_ptr<CCvPartDoc> OneBodyPart(const TopoDS_Shape& shape, BodyList& bodies) {
    PartFile part;
    part.AddBody(shape, "Body");
    auto doc = PartWrapper(OpenPart(part));
    doc->GetBodies(bodies.list);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. Callers therefore
    // assert the size again before they index the list.
    EXPECT_EQ(bodies.list.GetSize(), 1);
    return doc;
  }
};

// ---- Body counts, emptiness, body lists -------------------------------------------------------

struct BodyCase {
  const char* name;
  // Makers instead of finished shapes, so the geometry is built when a test runs and not while the
  // parameter tables are set up.
  std::vector<std::function<TopoDS_Shape()>> solids;
  std::vector<std::function<TopoDS_Shape()>> sheets;
};

class PartBodyCountTest : public CCvPartDocTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(PartBodyCountTest, CountsAndListsFollowTheBodies) {
  const BodyCase& c = GetParam();
  PartFile part;
  int solidFaces = 0, sheetFaces = 0;
  // AddBody returns the index that FaceCount takes. A box and a cylinder together add 6 + 3 = 9 to
  // the expected solid faces.
  for (auto& make : c.solids) solidFaces += part.FaceCount(part.AddBody(make(), "Solid"));
  for (size_t i = 0; i < c.sheets.size(); ++i) sheetFaces += part.FaceCount(part.AddBody(c.sheets[i](), "Sheet"));
  auto doc = PartWrapper(OpenPart(part));

  const int solids = int(c.solids.size()), sheets = int(c.sheets.size());
  EXPECT_EQ(doc->GetSolidBodyCount(), solids);
  EXPECT_EQ(doc->GetSheetBodyCount(), sheets);
  EXPECT_EQ(doc->GetSolidFaceCount(), solidFaces);
  EXPECT_EQ(doc->GetSheetFaceCount(), sheetFaces);
  EXPECT_EQ(doc->IsEmpty(), solids + sheets == 0);

  BodyList solidList, allList, collected;
  // GetBodies lists solids only, and its answer says whether it found one. For SheetsOnly it is
  // false with an empty list, while GetSolidAndSheetBodies answers true with two bodies.
  EXPECT_EQ(doc->GetBodies(solidList.list), solids > 0);
  EXPECT_EQ(solidList.list.GetSize(), solids);
  EXPECT_EQ(doc->GetSolidAndSheetBodies(allList.list), solids + sheets > 0);
  EXPECT_EQ(allList.list.GetSize(), solids + sheets);
  // Only two or more bodies count as a collection, though the list gets what there is.
  EXPECT_EQ(doc->CollectBodies(collected.list, -1, 0), solids + sheets > 1);
  EXPECT_EQ(collected.list.GetSize(), solids + sheets);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PartBodyCountTest,
    ::testing::Values(BodyCase{"Empty", {}, {}}, BodyCase{"OneBox", {Box}, {}},
                      BodyCase{"SheetsOnly", {}, {[] { return Sheet(0); }, [] { return Sheet(0.05); }}},
                      BodyCase{"Mixed", {Box, Cylinder, FilletedBlock}, {[] { return Sheet(0.2); }}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CCvPartDocTest, OtherDocumentsAndMissingDocumentsAreEmpty) {
  CCvPartDoc onAssembly(NewModel(host::kDocAssembly));
  EXPECT_TRUE(onAssembly.IsEmpty());
  EXPECT_EQ(onAssembly.GetSolidBodyCount(), 0);
  CCvPartDoc onDrawing(NewModel(host::kDocDrawing));
  EXPECT_TRUE(onDrawing.IsEmpty());
  EXPECT_EQ(onDrawing.GetSheetBodyCount(), 0);

  // Without a document each question must give its empty answer, and freeing maps that were not
  // built must do nothing.
  CCvPartDoc none(nullptr);
  BodyList list;
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_FALSE(none.GetBodies(list.list));
  EXPECT_EQ(none.FindFeature("Base"), nullptr);
  EXPECT_EQ(none.BuildVolumeMaps(), 0);
  none.FreeVolumeMaps();
}

TEST_F(CCvPartDocTest, BoxSizeAndFeatureByName) {
  PartFile part;
  part.AddBodyFeature("Boss", "Base", part.AddBody(Box(), "Body"));
  auto doc = PartWrapper(OpenPart(part));
  BodyList bodies;
  ASSERT_TRUE(doc->GetBodies(bodies.list));
  double size[3] = {};
  // The sizes come back in x, y, z order, here the box's 0.04, 0.03 and 0.02.
  doc->GetBodyBoxSize(bodies.list[0], size);
  EXPECT_NEAR(size[0], 0.04, 1e-6);
  EXPECT_NEAR(size[1], 0.03, 1e-6);
  EXPECT_NEAR(size[2], 0.02, 1e-6);

  IFeature* base = doc->FindFeature("Base");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(NameOf(base), "Base");
  // FindFeature hands over a reference along with the feature, which the caller gives back.
  base->Release();
  EXPECT_EQ(doc->FindFeature("Nothing"), nullptr);
}

// ---- Volumes ------------------------------------------------------------------------------------

struct VolumeBody {
  std::function<TopoDS_Shape()> make;
  bool solid;
};
struct VolumeFeature {
  const char* name;
  // Both numbers count from 0: the body's place in VolumeCase::bodies and the face's place within
  // that body. A feature may have faces on several bodies.
  std::vector<std::pair<int, int>> faces;  // (body, face)
};
struct VolumeCase {
  const char* name;
  std::vector<VolumeBody> bodies;
  std::vector<VolumeFeature> features;
};

class PartVolumeMapTest : public CCvPartDocTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(PartVolumeMapTest, VolumesMatchOcct) {
  const VolumeCase& c = GetParam();
  PartFile part;
  std::vector<double> occt;  // volume of each body as OCCT computes it; 0 for sheets
  for (const auto& b : c.bodies) {
    TopoDS_Shape shape = b.make();
    part.AddBody(shape, "Body");
    occt.push_back(b.solid ? OcctVolume(shape) : 0.0);
  }
  for (const auto& f : c.features) part.AddFeature("Boss", f.name, f.faces);
  HostDocument* hostDoc = OpenPart(part);
  auto doc = PartWrapper(hostDoc);

  // Per body.
  BodyList bodies;
  // The answer is ignored on purpose: it is false for a single body, although the list is filled.
  doc->CollectBodies(bodies.list, -1, 0);
  ASSERT_EQ(bodies.list.GetSize(), int(c.bodies.size()));
  for (int i = 0; i < bodies.list.GetSize(); ++i)
    EXPECT_NEAR(doc->GetBodyVolume(bodies.list[i]), occt[size_t(i)], 1e-9 * (1 + occt[size_t(i)])) << "body " << i;
  EXPECT_EQ(doc->GetBodyVolume(nullptr), 0.0);

  const int built = doc->BuildVolumeMaps();
  ASSERT_NE(doc->GetFeatureVolumeMap(), nullptr);
  // A part without bodies answers 0 the first time but still leaves an empty feature map behind.
  // With that map in place the second call answers 1.
  if (c.bodies.empty()) {
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(doc->GetFeatureVolumeMap()->empty());
    EXPECT_EQ(doc->GetBodyVolumeMap(), nullptr);
    EXPECT_EQ(doc->BuildVolumeMaps(), 1) << "a second build changes nothing";
    doc->FreeVolumeMaps();
    return;
  }
  EXPECT_EQ(built, 1);
  ASSERT_NE(doc->GetBodyVolumeMap(), nullptr);
  ASSERT_EQ(doc->GetBodyVolumeMap()->size(), c.bodies.size());
  // The map is keyed by pointer, so this lookup also relies on the host giving the same object for
  // a body each time.
  for (int i = 0; i < bodies.list.GetSize(); ++i)
    EXPECT_NEAR(doc->GetBodyVolumeMap()->at(bodies.list[i]), occt[size_t(i)], 1e-9);

  // A feature maps to the smallest body it has a face on; with a single body every feature
  // (faces or not) maps to it; otherwise features without faces are left out.
  std::map<std::string, double> expected;
  const bool single = c.bodies.size() == 1;
  // Goes through the file model's features rather than the row's, so that features the model holds
  // beyond the row's own are expected too.
  for (const auto& f : part.Model().features) {
    if (f.faceTags.empty()) {
      if (single) expected[f.name] = occt[0];
      continue;
    }
    // In TwoSolids, "Joint" has a face on the box (0.04 * 0.03 * 0.02 = 2.4e-5) and one on the
    // cylinder (about 9.4e-6), so the cylinder's volume is expected. In SolidAndSheet, "Surface"
    // lies on the sheet alone and gets 0.
    double least = std::numeric_limits<double>::max();
    for (const auto& vf : c.features)
      if (f.name == vf.name)
        for (auto [b, face] : vf.faces) least = std::min(least, occt[size_t(b)]);
    expected[f.name] = least;
  }
  std::map<std::string, double> actual;
  // The name is what the file model and the host's features have in common, so the pointer keys
  // are turned into names before comparing.
  for (auto [feature, volume] : *doc->GetFeatureVolumeMap()) actual[NameOf(feature)] = volume;
  ASSERT_EQ(actual.size(), expected.size());
  for (auto& [name, volume] : expected) EXPECT_NEAR(actual[name], volume, 1e-9) << name;
  // Asked alone, a feature without faces has no volume.
  for (auto [feature, volume] : *doc->GetFeatureVolumeMap()) {
    long faces = 0;
    feature->GetFaceCount(&faces);
    EXPECT_NEAR(doc->GetFeatureVolume(feature), faces > 0 ? volume : 0.0, 1e-9);
  }

  // Freeing gives every reference back: features and bodies are where they were.
  std::vector<std::pair<IUnknown*, ULONG>> before;
  // The 1 taken off is the reference the map itself holds: an object read at 3 now must read 2
  // once the maps are freed. The pointers are noted beforehand because the maps are gone
  // afterwards, and the open document keeps the objects alive.
  for (auto [feature, volume] : *doc->GetFeatureVolumeMap()) before.emplace_back(feature, Refs(feature) - 1);
  for (auto [body, volume] : *doc->GetBodyVolumeMap()) before.emplace_back(body, Refs(body) - 1);
  doc->FreeVolumeMaps();
  EXPECT_EQ(doc->GetFeatureVolumeMap(), nullptr);
  EXPECT_EQ(doc->GetBodyVolumeMap(), nullptr);
  for (auto [object, refs] : before) EXPECT_EQ(Refs(object), refs);
}

// The rows differ in what decides a feature's volume: no body at all, one body that takes every
// feature, two solids with a feature across both, and sheets whose volume is 0.
INSTANTIATE_TEST_SUITE_P(
    Parts, PartVolumeMapTest,
    ::testing::Values(
        VolumeCase{"NoBodies", {}, {}},
        VolumeCase{"OneSolid", {{Box, true}}, {{"Base", {{0, 0}, {0, 1}, {0, 2}}}, {"Cut", {{0, 3}}}}},
        VolumeCase{"FilletedSolid", {{FilletedBlock, true}}, {{"Base", {{0, 0}}}}},
        VolumeCase{"TwoSolids",
                   {{Box, true}, {Cylinder, true}},
                   {{"Base", {{0, 0}, {0, 1}}}, {"Pin", {{1, 0}, {1, 2}}}, {"Joint", {{0, 4}, {1, 1}}}}},
        VolumeCase{"SolidAndSheet", {{Box, true}, {[] { return Sheet(0.1); }, false}},
                   {{"Base", {{0, 0}}}, {"Surface", {{1, 0}}}}},
        VolumeCase{"SheetsOnly",
                   {{[] { return Sheet(0); }, false}, {[] { return Sheet(0.05); }, false}},
                   {{"Surface1", {{0, 0}}}, {"Surface2", {{1, 0}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Tessellation -------------------------------------------------------------------------------

struct TessCase {
  const char* name;
  std::function<TopoDS_Shape()> make;
  double tolerance;
  // Smallest radius of curvature of the body's faces (0: planar only). The mesh's area and
  // volume may differ from the exact ones by a share of about 4 * tolerance / radius.
  double minRadius;
};

class PartTessellationTest : public CCvPartDocTest, public ::testing::WithParamInterface<TessCase> {};

struct Vec {
  // GetNormal writes three doubles starting at the address of x, so the three members must stay
  // together and in this order.
  double x, y, z;
};
Vec Sub(const CTessVertex* a, const CTessVertex* b) { return {a->m_x - b->m_x, a->m_y - b->m_y, a->m_z - b->m_z}; }
Vec Cross(Vec u, Vec v) { return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x}; }
double Dot(Vec u, Vec v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

TEST_P(PartTessellationTest, RecordsAreWatertightAndMatchTheFaces) {
  const TessCase& c = GetParam();
  TopoDS_Shape shape = c.make();
  BodyList bodies;
  auto doc = OneBodyPart(shape, bodies);
  ASSERT_EQ(bodies.list.GetSize(), 1);
  IBody2* body = bodies.list[0];

  // The face ids the wall-thickness tool gives are the face lists' ids.
  doc->NumberBodyFaces(body);
  std::vector<IFace2*> faces;  // one reference each, in face order
  IFace2* face = nullptr;
  body->IGetFirstFace(&face);
  while (face) {
    faces.push_back(face);
    // Each step hands over a new reference, kept in `faces` until the end of the test. After the
    // last face `next` stays null, which ends the loop.
    IFace2* next = nullptr;
    face->IGetNextFace(&next);
    face = next;
  }
  ASSERT_FALSE(faces.empty());

  // Display values of the first face reach its triangles; the others carry zeros.
  const double marked[9] = {0.2, 0.4, 0.6, 1, 1, 1, 0.5, 1, 0};
  // Value 7 is non-zero here, which marks the values as the face's own. The other faces have none,
  // nor does anything they could fall back to.
  faces[0]->ISetDisplayValues(marked);

  // The caller owns the returned mesh, hence the unique_ptr.
  std::unique_ptr<CTessBodyList> mesh(doc->TessellateBody(body, c.tolerance, 0.0));
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetSize(), int(faces.size()));

  // A second tessellation with the same settings gives the host's own facet count, against which
  // the number of distinct triangle ids is checked after the loop.
  ITessellation* reference = doc->CreateTessellation(body, c.tolerance, 0.0);
  ASSERT_NE(reference, nullptr);
  long facetCount = 0;
  reference->GetFacetCount(&facetCount);
  reference->Release();

  // Filled across all faces, not per face: `points` holds the first position seen for a vertex id,
  // `directed` counts how often a side is walked in a given direction. Only this way are the seams
  // between faces checked as well.
  std::map<int, std::array<double, 3>> points;
  std::map<std::pair<int, int>, int> directed;
  std::set<int> facetIds;
  double signedVolume = 0, totalArea = 0, exactArea = 0;
  for (int i = 0; i < mesh->GetSize(); ++i) {
    // ElementAt gives the address of the slot, so one more star is needed to reach the list
    // itself.
    CTessFaceList* faceList = *mesh->ElementAt(i);
    // Face lists follow the body's face order, and numbering starts at 1.
    EXPECT_EQ(faceList->GetId(), i + 1);
    double area = 0, faceArea = 0;
    faces[size_t(i)]->GetArea(&faceArea);
    for (int t = 0; t < faceList->GetSize(); ++t) {
      CTessTriangle* tri = *faceList->ElementAt(t);
      EXPECT_TRUE(facetIds.insert(tri->GetId()).second) << "facet " << tri->GetId() << " twice";
      for (int k = 0; k < 3; ++k) {
        CTessVertex* v = tri->GetVertex(k);
        // emplace keeps the first entry. A vertex met again must have exactly the same
        // coordinates, without tolerance, since neighbouring triangles are to share it.
        auto [it, added] = points.emplace(v->GetId(), std::array<double, 3>{v->m_x, v->m_y, v->m_z});
        if (!added) {
          EXPECT_EQ(it->second, (std::array<double, 3>{v->m_x, v->m_y, v->m_z})) << "vertex " << v->GetId();
        }
        // The triangle 5, 7, 9 enters the sides 5-7, 7-9 and 9-5. The neighbour across the first
        // side must then bring 7-5.
        ++directed[{tri->GetVertex(k)->GetId(), tri->GetVertex((k + 1) % 3)->GetId()}];
      }
      Vec n;
      tri->GetNormal(&n.x);
      // The cross product of two sides points along the triangle's normal, and its length is twice
      // the area. That is why the area adds half of it.
      Vec across = Cross(Sub(tri->GetVertex(1), tri->GetVertex(0)), Sub(tri->GetVertex(2), tri->GetVertex(0)));
      double twice = std::sqrt(Dot(across, across));
      EXPECT_NEAR(Dot(n, n), 1.0, 1e-9);
      EXPECT_GT(Dot(n, across), 0.0) << "the normal follows the stored corner order";
      area += twice / 2;
      const CTessVertex* a = tri->GetVertex(0);
      // Volume of the tetrahedron between the origin and this triangle, signed by the corner
      // order. Over a closed mesh the parts outside the body cancel and the sum is the enclosed
      // volume.
      signedVolume += Dot({a->m_x, a->m_y, a->m_z}, across) / 6;
      for (int k = 0; k < 9; ++k) EXPECT_EQ(tri->GetValues()[k], i == 0 ? marked[k] : 0.0);
    }
    // For the cylinder this is 4 * 1e-4 / 0.01 = 0.04 and for the filleted block 4 * 1e-4 / 0.004
    // = 0.1. Flat faces are met exactly by triangles, so only rounding is allowed there.
    const double share = c.minRadius > 0 ? 4 * c.tolerance / c.minRadius : 1e-9;
    EXPECT_NEAR(area, faceArea, share * faceArea + 1e-15) << "face " << i;
    totalArea += area;
    exactArea += faceArea;
  }
  EXPECT_EQ(long(facetIds.size()), facetCount);
  // Watertight: every side is met once in each direction.
  for (auto [side, count] : directed) {
    // A count of 2 would mean two triangles lying on the same side of an edge or turned against
    // each other. A missing reverse side would be a hole.
    EXPECT_EQ(count, 1) << side.first << "-" << side.second;
    EXPECT_EQ(directed.count({side.second, side.first}), 1u) << side.first << "-" << side.second;
  }
  // The corner order turns the host's outward facets inward: the enclosed volume is negative.
  const double share = c.minRadius > 0 ? 4 * c.tolerance / c.minRadius : 1e-9;
  EXPECT_NEAR(-signedVolume, OcctVolume(shape), share * OcctVolume(shape));
  EXPECT_NEAR(totalArea, exactArea, share * exactArea);

  for (IFace2* f : faces) f->Release();
}

INSTANTIATE_TEST_SUITE_P(Bodies, PartTessellationTest,
                         ::testing::Values(TessCase{"Box", Box, 1e-4, 0}, TessCase{"Cylinder", Cylinder, 1e-4, 0.01},
                                           TessCase{"FilletedBlock", FilletedBlock, 1e-4, 0.004}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CCvPartDocTest, FacetTriangleSwapsTheLastTwoCorners) {
  BodyList bodies;
  auto doc = OneBodyPart(Box(), bodies);
  ASSERT_EQ(bodies.list.GetSize(), 1);
  ITessellation* tess = doc->CreateTessellation(bodies.list[0], 1e-4, 0);
  ASSERT_NE(tess, nullptr);
  long fins[3] = {};
  tess->IGetFacetFins(0, 3, fins);
  long ab[2], bc[2];
  // The first fin gives a and b, the second b and c. The triangle must therefore read ab[0],
  // bc[1], ab[1], which is a, c, b.
  tess->IGetFinVertices(fins[0], ab);
  tess->IGetFinVertices(fins[1], bc);
  std::unique_ptr<CTessTriangle> tri(doc->MakeFacetTriangle(tess, 0));
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->GetId(), 0);
  EXPECT_EQ(tri->GetVertex(0)->GetId(), ab[0]);
  EXPECT_EQ(tri->GetVertex(1)->GetId(), bc[1]);
  EXPECT_EQ(tri->GetVertex(2)->GetId(), ab[1]);
  tess->Release();

  EXPECT_EQ(doc->MakeFacetTriangle(nullptr, 0), nullptr);
  // The default tolerance of a new tessellation: a thousandth of the box diagonal.
  IBody2* body = bodies.list[0];
  // For this box the root of 0.0016 + 0.0009 + 0.0004 is about 0.0539, so the value is about
  // 5.39e-5.
  EXPECT_NEAR(doc->GetTessellationValue(body), std::sqrt(0.04 * 0.04 + 0.03 * 0.03 + 0.02 * 0.02) / 1000, 1e-9);
  IBody2* none = nullptr;
  // Without a body there is no size to derive a tolerance from, and -1 says so.
  EXPECT_EQ(doc->GetTessellationValue(none), -1.0);
  EXPECT_EQ(doc->TessellateBody(nullptr, 1e-4, 0), nullptr);
}

// One facet whose fins run (a, b), (b, c), (c, a) around a at the origin, b at (1, 0, 0) and c
// at (0, 1, 0): the triangle is (a, c, b) and its normal points down.
TEST_F(CCvPartDocTest, TriangleSheetGivesOneDownwardFacet) {
  const gp_Pnt a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  TopoDS_Shape sheet = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(a, b, c, true).Wire(), true).Shape();
  BodyList bodies;
  PartFile part;
  part.AddBody(sheet, "Sheet");
  auto doc = PartWrapper(OpenPart(part));
  // GetBodies would leave the sheet out, so the call that covers both kinds is used.
  ASSERT_TRUE(doc->GetSolidAndSheetBodies(bodies.list));
  IBody2* body = bodies.list[0];

  // Without numbering the face list keeps its id unless the host reports one.
  std::unique_ptr<CTessBodyList> mesh(doc->TessellateBody(body, 1e-3, 0));
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetSize(), 1);
  CTessFaceList* faceList = *mesh->ElementAt(0);
  EXPECT_EQ(faceList->GetId(), -1);
  ASSERT_EQ(faceList->GetSize(), 1);
  CTessTriangle* tri = *faceList->ElementAt(0);

  ITessellation* tess = doc->CreateTessellation(body, 1e-3, 0);
  ASSERT_NE(tess, nullptr);
  long fins[3] = {-1, -1, -1};
  // A triangle's id is the host's facet index, which is what lets the test look up the fins it was
  // made from.
  ASSERT_EQ(tess->IGetFacetFins(tri->GetId(), 3, fins), S_OK);
  long ends[3][2];
  for (int i = 0; i < 3; ++i) tess->IGetFinVertices(fins[i], ends[i]);
  tess->Release();
  // The host's fins chain around the facet; the triangle takes the first, third and second corner.
  EXPECT_EQ(ends[0][1], ends[1][0]);
  EXPECT_EQ(ends[1][1], ends[2][0]);
  EXPECT_EQ(ends[2][1], ends[0][0]);
  EXPECT_EQ(tri->GetVertex(0)->GetId(), ends[0][0]);
  EXPECT_EQ(tri->GetVertex(1)->GetId(), ends[1][1]);
  EXPECT_EQ(tri->GetVertex(2)->GetId(), ends[0][1]);

  // The host's facet runs a, b, c around the face's upward normal.
  std::set<std::array<double, 3>> corners;
  // A set ignores order, so this checks only which points are used; the order was settled through
  // the ids above.
  for (int k = 0; k < 3; ++k) corners.insert({tri->GetVertex(k)->m_x, tri->GetVertex(k)->m_y, tri->GetVertex(k)->m_z});
  EXPECT_EQ(corners, (std::set<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  double n[3];
  // With the corners a, c, b the normal is (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
  tri->GetNormal(n);
  EXPECT_NEAR(n[0], 0.0, 1e-12);
  EXPECT_NEAR(n[1], 0.0, 1e-12);
  EXPECT_NEAR(n[2], -1.0, 1e-12);

  // Numbered, the face list carries the face's number.
  doc->NumberBodyFaces(body);
  // Replaces the first mesh, so `faceList` and `tri` from above may not be used any more.
  mesh.reset(doc->TessellateBody(body, 1e-3, 0));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ((*mesh->ElementAt(0))->GetId(), 1);
}

TEST_F(CCvPartDocTest, DegenerateFacetsGiveNoNaN) {
  BodyList bodies;
  auto doc = OneBodyPart(Cylinder(), bodies);
  ASSERT_EQ(bodies.list.GetSize(), 1);
  IBody2* body = bodies.list[0];

  // Returns the number of triangles and sets `zeroNormals` anew on each call. A normal counts as
  // zero only when all three values are exactly 0.
  auto countAndCheck = [&](CTessBodyList* mesh, int& zeroNormals) {
    int triangles = 0;
    zeroNormals = 0;
    for (int i = 0; i < mesh->GetSize(); ++i) {
      CTessFaceList* faceList = *mesh->ElementAt(i);
      for (int t = 0; t < faceList->GetSize(); ++t) {
        double n[3];
        (*faceList->ElementAt(t))->GetNormal(n);
        for (double v : n) EXPECT_TRUE(std::isfinite(v));
        if (n[0] == 0 && n[1] == 0 && n[2] == 0) ++zeroNormals;
        ++triangles;
      }
    }
    return triangles;
  };
  int zero = 0;
  std::unique_ptr<CTessBodyList> plain(doc->TessellateBody(body, 1e-4, 0));
  ASSERT_NE(plain, nullptr);
  // The undisturbed count, against which the disturbed meshes below are measured.
  const int all = countAndCheck(plain.get(), zero);
  EXPECT_EQ(zero, 0);

  // Corner points the host failed to give stay at the origin: the first facet collapses to a
  // zero-area triangle, whose normal is zero rather than NaN.
  platform::requestlog::InjectFailure("ITessellation::IGetVertexPoint", E_FAIL, 3);
  // Three failures are just enough for the corners of one facet, so the rest of the mesh keeps its
  // points.
  std::unique_ptr<CTessBodyList> collapsed(doc->TessellateBody(body, 1e-4, 0));
  ASSERT_NE(collapsed, nullptr);
  // The collapsed facet still yields a triangle, so the total does not change.
  EXPECT_EQ(countAndCheck(collapsed.get(), zero), all);
  EXPECT_EQ(zero, 1);

  // A facet with fewer than three corners gives no triangle at all.
  platform::requestlog::InjectAnswer("ITessellation::GetFacetFinCount", 1, 1);
  std::unique_ptr<CTessBodyList> short_(doc->TessellateBody(body, 1e-4, 0));
  ASSERT_NE(short_, nullptr);
  // The short count is answered once, so exactly one triangle is missing. No zero normals shows
  // that the three failures from before are used up.
  EXPECT_EQ(countAndCheck(short_.get(), zero), all - 1);
  EXPECT_EQ(zero, 0);

  // A host that cannot tessellate gives no records.
  platform::requestlog::InjectAnswer("ITessellation::Tessellate", 0, 1);
  EXPECT_EQ(doc->TessellateBody(body, 1e-4, 0), nullptr);
}

// ---- Display values ---------------------------------------------------------------------------

// Which objects carry display values of their own (value 7 non-zero); every object carries
// values that name it in value 0, so the test sees whose values were read last.
struct DisplayCase {
  const char* name;
  // Whether each owner's values have value 7 set. The owner's values are written either way, so an
  // unset owner can still be recognised in the output.
  bool face, body, feature, part;
  bool faceHasFeature;
  bool withApp;
  bool partActive;
  double expectedSource;  // value 0 of the expected owner: 1 face, 2 body, 3 feature, 4 part
};

class PartDisplayValueTest : public CCvPartDocTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(PartDisplayValueTest, FallsBackInOrder) {
  const DisplayCase& c = GetParam();
  PartFile part;
  int body = part.AddBody(Box(), "Body");
  if (c.faceHasFeature) part.AddFeature("Boss", "Base", {{body, 0}});
  HostDocument* hostDoc = OpenPart(part);

  // Values 0 and 1 depend on the owner: values(3, true) starts 3, 0.3 and has 1 at index 7, while
  // values(3, false) differs only by a 0 there.
  auto values = [](double source, bool set) {
    std::array<double, 9> v{source, 0.1 * source, 0.2, 0.3, 0.4, 0.5, 0.6, set ? 1.0 : 0.0, 0.8};
    return v;
  };
  BodyList bodies;
  // Only borrows: it points either at the wrapper obtained through the application or at the one
  // held by `own`, which must outlive its use.
  CCvPartDoc* doc = nullptr;
  std::unique_ptr<CCvPartDoc> own;
  if (c.withApp) {
    doc = AppDoc<CCvPartDoc>(hostDoc);
  } else {
    own = PartWrapper(hostDoc);
    doc = own.get();
  }
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->GetBodies(bodies.list));
  IFace2* face = nullptr;
  bodies.list[0]->IGetFirstFace(&face);
  ASSERT_NE(face, nullptr);
  // The temporary array lives until the end of the whole statement, so its data is valid
  // throughout the call.
  face->ISetDisplayValues(values(1, c.face).data());
  bodies.list[0]->ISetDisplayValues(values(2, c.body).data());
  if (c.faceHasFeature) {
    IFeature* feature = doc->FindFeature("Base");
    ASSERT_NE(feature, nullptr);
    feature->SetMaterialPropertyValues(values(3, c.feature).data());
    feature->Release();
  }
  IPartDoc* partDoc = doc->GetPartDoc();
  partDoc->SetMaterialPropertyValues(values(4, c.part).data());
  partDoc->Release();
  if (c.partActive) {
    m_host->Activate(hostDoc);
  } else {
    IModelDoc2* other = nullptr;
    // The new document becomes the active one, which takes the part out of the last step of the
    // fallback.
    m_host->NewDocument(host::kDocAssembly, &other);
    ASSERT_NE(other, nullptr);
    other->Release();
  }

  double out[9];
  // None of the owners uses -1, so a value the call did not write would show up.
  std::fill(out, out + 9, -1.0);
  doc->GetFaceDisplayValues(face, out);
  std::array<double, 9> expected = values(c.expectedSource, false);
  // The last owner read need not have its values set. In ActivePartUnset nobody has, and the
  // part's values come out with value 0 equal to 4 and value 7 equal to 0.
  const bool set = (c.expectedSource == 1 && c.face) || (c.expectedSource == 2 && c.body) ||
                   (c.expectedSource == 3 && c.feature) || (c.expectedSource == 4 && c.part);
  expected[7] = set ? 1.0 : 0.0;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], expected[size_t(i)]) << "value " << i;
  face->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Faces, PartDisplayValueTest,
    ::testing::Values(DisplayCase{"FaceOwn", true, true, true, true, true, true, true, 1},
                      DisplayCase{"Body", false, true, true, true, true, true, true, 2},
                      DisplayCase{"Feature", false, false, true, true, true, true, true, 3},
                      DisplayCase{"ActivePart", false, false, false, true, true, true, true, 4},
                      DisplayCase{"ActivePartUnset", false, false, false, false, true, true, true, 4},
                      // The active document is an assembly: the feature's values stay.
                      DisplayCase{"ActiveNotPart", false, false, false, true, true, true, false, 3},
                      // A wrapper without application stops after the feature.
                      DisplayCase{"NoApplication", false, false, false, true, true, false, true, 3},
                      // A face no feature made stops after the body.
                      DisplayCase{"NoFeature", false, false, false, true, false, true, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Face lists ---------------------------------------------------------------------------------

TEST_F(CCvPartDocTest, FaceListsCollectSolidAndCompanionFacesAndGiveThemBack) {
  PartFile part;
  part.AddBody(Box(), "Box");
  part.AddBody(Cylinder(), "Pin");
  part.AddBody(Sheet(0.3), "Sheet");
  HostDocument* hostDoc = OpenPart(part);
  auto doc = PartWrapper(hostDoc);
  BodyList solids;
  ASSERT_TRUE(doc->GetBodies(solids.list));
  // The box's companion is the host's copy of it; the pin carries one attached here: a copy
  // of the box. The sheet has none.
  com::ComPtr<IBody2> companion;
  ASSERT_EQ(solids.list[0]->ICopy(companion.Put()), S_OK);
  ASSERT_EQ(platform::SetCompanionBody(solids.list[1], companion.Get()), S_OK);

  IFace2* first = nullptr;
  solids.list[0]->IGetFirstFace(&first);
  // The 1 taken off is the reference `first` holds, so `refs + 1` in the checks below is the count
  // with nothing collected.
  const ULONG refs = Refs(first) - 1;

  EXPECT_TRUE(doc->CollectBodyFaces());
  EXPECT_TRUE(doc->CollectBodyFaces());  // appends again
  QMFpArray<IFace2*> faces, companions;
  doc->GetBodyFaces(faces);
  doc->GetCompanionFaces(companions);
  // Two passes over the box's 6 faces and the pin's 3 make 18; the sheet adds none.
  EXPECT_EQ(faces.GetSize(), 2 * (6 + 3));
  // The box's copy gives 6 and the pin's attached body, also a copy of the box, another 6: 24 over
  // two passes.
  EXPECT_EQ(companions.GetSize(), 2 * (6 + 6));
  // A body and its faces share one reference count: each box face collected holds one.
  EXPECT_EQ(Refs(first), refs + 1 + 2 * 6);
  doc->ClearBodyFaces();
  // This form replaces what the array held, so the 18 pointers from before give way to none. The
  // form that takes a body appends instead.
  doc->GetBodyFaces(faces);
  EXPECT_EQ(faces.GetSize(), 0);
  EXPECT_EQ(Refs(first), refs + 1);
  // Faces still collected when the wrapper goes are given back too.
  EXPECT_TRUE(doc->CollectBodyFaces());
  doc.reset();
  EXPECT_EQ(Refs(first), refs + 1);
  first->Release();

  auto empty = PartWrapper(OpenPart(PartFile(), "empty.crvprt"));
  EXPECT_FALSE(empty->CollectBodyFaces());
}

// ---- Stored item name ---------------------------------------------------------------------------

TEST_F(CCvPartDocTest, StoredItemNameRestoresTheFreezeBar) {
  PartFile part;
  int body = part.AddBody(Box(), "Body");
  part.AddFeature("Boss", "Base", {{body, 0}});
  part.AddFeature("Fillet", "Round", {{body, 1}});
  // The bar stands just before "Round", so "Base" is frozen and "Round" is the first item that is
  // not.
  part.Model().freezeBefore = "Round";
  HostDocument* hostDoc = OpenPart(part);
  CCvPartDoc* doc = AppDoc<CCvPartDoc>(hostDoc);
  ASSERT_NE(doc, nullptr);
  // Asks the host anew each time. The name must exist in the part, since the feature found is used
  // unchecked.
  auto frozen = [&](const char* name) {
    IFeature* f = doc->FindFeature(name);
    VARIANT_BOOL v = 0;
    f->IsFrozen(&v);
    f->Release();
    return v != 0;
  };
  ASSERT_TRUE(frozen("Base"));
  ASSERT_FALSE(frozen("Round"));

  doc->StoreFirstClearItemName();
  ASSERT_NE(doc->GetStoredItemName(), nullptr);
  EXPECT_EQ(com::ToString(doc->GetStoredItemName()), "Round");

  // The tool moves the bar away while it works, then puts it back.
  IModelDoc2* doc2 = doc->GetModelDoc2();
  IFeatureManager* manager = nullptr;
  doc2->GetFeatureManager(&manager);
  doc2->Release();
  VARIANT_BOOL done = 0;
  // After this edit "Base" is no longer frozen, so the check after ApplyStoredItemName can only
  // pass if the bar really was put back.
  manager->EditFreeze(0, nullptr, &done);
  manager->Release();
  EXPECT_FALSE(frozen("Base"));
  doc->ApplyStoredItemName();
  EXPECT_TRUE(frozen("Base"));
  EXPECT_FALSE(frozen("Round"));

  // When every item is frozen the name stays as it was; freeing it passes null on.
  doc->FreeStoredItemName();
  // Given without a count, this answer holds for every feature asked, so StoreFirstClearItemName
  // finds none that is clear.
  platform::requestlog::InjectAnswer("IFeature::IsFrozen", 1);
  doc->StoreFirstClearItemName();
  EXPECT_EQ(doc->GetStoredItemName(), nullptr);
  // Has to come before frozen() is asked again, or the injected answer would be read instead of
  // the real state.
  platform::requestlog::ClearInjections();
  doc->ApplyStoredItemName();
  EXPECT_TRUE(frozen("Base")) << "a null name leaves the bar where it is";
}

// ---- Events -------------------------------------------------------------------------------------

TEST_F(CCvPartDocTest, PartEventsReachTheHooksAndDestroyDeletesTheWrapper) {
  // Counts through a pointer into the test. The pointer is set before SetApp, because an event
  // that reaches the hook while it is null would write through null.
  struct CountingDoc : CCvPartDoc {
    using CCvPartDoc::CCvPartDoc;
    int OnPartEvent5() override {
      ++*selected;
      return 1;
    }
    int* selected = nullptr;
  };
  PartFile part;
  part.AddBody(Box(), "Body");
  HostDocument* hostDoc = OpenPart(part);
  App();
  hostDoc->AsModelDoc()->AddRef();
  auto* doc = new CountingDoc(hostDoc->AsModelDoc());
  int selected = 0;
  doc->selected = &selected;
  doc->SetApp(App());
  hostDoc->Fire(host::kDocEventSelectionChange);
  EXPECT_EQ(selected, 1);
  // Only the sink goes here; the wrapper is still alive, so an unchanged counter shows that the
  // event no longer reaches it.
  doc->DeleteEventSink();
  hostDoc->Fire(host::kDocEventSelectionChange);
  EXPECT_EQ(selected, 1) << "no sink, no hook";
  delete doc;
}

// The body of a face or a vertex, asked by kind, and the faces and vertices of a body, on a part
// of two solids and a sheet.
TEST_F(CCvPartDocTest, BodiesOfFacesAndVerticesAndTheirLists) {
  PartFile part;
  part.AddBody(Box(), "Box");
  part.AddBody(Cylinder(), "Cylinder");
  part.AddBody(Sheet(0.2), "Sheet");
  HostDocument* host = OpenPart(part);
  auto doc = PartWrapper(host);
  ASSERT_EQ(host->Bodies().size(), 3u);
  // These three are borrowed from the host document and not released, unlike the owners returned
  // by GetFaceBody and GetVertexBody below.
  IBody2* box = host->Bodies()[0].Get();
  IBody2* cylinder = host->Bodies()[1].Get();
  IBody2* sheet = host->Bodies()[2].Get();

  QMFpArray<IFace2*> faces;
  // The cylinder comes first, so entries 0 to 2 are its faces and 3 to 8 the box's. The loop below
  // tells the owner by that position.
  doc->GetBodyFaces(cylinder, faces);
  ASSERT_EQ(faces.GetSize(), 3);
  doc->GetBodyFaces(box, faces);
  ASSERT_EQ(faces.GetSize(), 9) << "faces are appended";
  for (int i = 0; i < faces.GetSize(); ++i) {
    IBody2* owner = doc->GetFaceBody(faces[i], HOST_BODY_SOLID);
    EXPECT_EQ(owner, i < 3 ? cylinder : box);
    if (owner) owner->Release();
    // Asking for the other kind gives null even though the face does have a body.
    EXPECT_EQ(doc->GetFaceBody(faces[i], HOST_BODY_SHEET), nullptr);
  }
  QMFpArray<IFace2*> sheetFaces;
  doc->GetBodyFaces(sheet, sheetFaces);
  ASSERT_EQ(sheetFaces.GetSize(), 1);
  EXPECT_EQ(doc->GetFaceBody(sheetFaces[0], HOST_BODY_SOLID), nullptr);
  IBody2* sheetOwner = doc->GetFaceBody(sheetFaces[0], HOST_BODY_SHEET);
  EXPECT_EQ(sheetOwner, sheet);
  if (sheetOwner) sheetOwner->Release();

  QMFpArray<IVertex*> vertices;
  doc->GetBodyVertices(sheet, vertices);
  // Keeps the sheet's four pointers before the next call empties the list. Their references are
  // still open and are given back from this copy at the end.
  QMFpArray<IVertex*> sheetVertices = vertices;
  ASSERT_EQ(sheetVertices.GetSize(), 4);
  doc->GetBodyVertices(box, vertices);
  ASSERT_EQ(vertices.GetSize(), 8) << "the list is emptied first";
  for (int i = 0; i < vertices.GetSize(); ++i) {
    IBody2* owner = doc->GetVertexBody(vertices[i], HOST_BODY_SOLID);
    EXPECT_EQ(owner, box);
    if (owner) owner->Release();
    vertices[i]->Release();
  }
  IBody2* none = doc->GetVertexBody(sheetVertices[0], HOST_BODY_SOLID);
  EXPECT_EQ(none, nullptr);
  IBody2* ofSheet = doc->GetVertexBody(sheetVertices[0], HOST_BODY_SHEET);
  EXPECT_EQ(ofSheet, sheet);
  if (ofSheet) ofSheet->Release();
  for (int i = 0; i < sheetVertices.GetSize(); ++i) sheetVertices[i]->Release();
  // The face lists do not release what they hold, so each collected face is given back by hand.
  for (int i = 0; i < faces.GetSize(); ++i) faces[i]->Release();
  sheetFaces[0]->Release();
  // A null face or vertex has no body, whatever kind is asked for.
  EXPECT_EQ(doc->GetFaceBody(nullptr, HOST_BODY_SOLID), nullptr);
  EXPECT_EQ(doc->GetVertexBody(nullptr, HOST_BODY_SOLID), nullptr);
}

}  // namespace
}  // namespace halvory::test
