/*
 * Drives the connector through its exported names, as an outside program would, and judges it by
 * the GLB files it writes. The fixture loads both libraries; most tests then build a scene, write
 * it into a test folder, destroy the scene and read the file back as JSON and buffers. The main
 * test sends the triangles of a real solid through and compares counts, colours and extents, then
 * opens the file again with OCCT's glTF reader. Others cover refused arguments, UTF-8 names, edges
 * and assemblies, failed writes and the registry setting.
 */
#include <BRepBndLib.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Message_ProgressRange.hxx>
#include <Poly_Triangulation.hxx>
#include <RWGltf_CafReader.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/outside/vexlor/Vexlor.h"
#include "platform/testing/TestFolder.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "viewerconnector/BridlanExports.h"
#include "viewerconnector/tests/GlbReader.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The connector as the thickness tool uses it: Vexlor loaded first, then Bridlan, both by full
// path, and every function looked up by name right before its call.
class Connector : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
  // both handles before freeing them.
  void SetUp() override {
    m_vexlor = LoadLibrary(VIEWERCONNECTOR_VEXLOR);
    ASSERT_NE(m_vexlor, nullptr);
    m_bridlan = LoadLibrary(VIEWERCONNECTOR_BRIDLAN);
    ASSERT_NE(m_bridlan, nullptr);
  }
  void TearDown() override {
    // Released in the reverse order of loading, so Bridlan goes while the library it calls is
    // still there.
    if (m_bridlan) FreeLibrary(m_bridlan);
    if (m_vexlor) FreeLibrary(m_vexlor);
  }

  // F is the function's type, not a pointer to it. The exported symbol says nothing about
  // parameters, so the type has to come from the header's declaration, through the macro below. A
  // missing name is reported with the name itself.
  template <class F>
  F* Fn(const char* name) {
    auto* f = reinterpret_cast<F*>(GetProcAddress(m_bridlan, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  // Asks Vexlor directly, past the connector, for its running count of calls. The tests compare
  // two readings and do not rely on the absolute value.
  long VexlorCalls() { return reinterpret_cast<long (*)()>(GetProcAddress(m_vexlor, "VexlorCallCount"))(); }

  HMODULE m_vexlor = nullptr;
  HMODULE m_bridlan = nullptr;
  // The tests that write files place them under this folder.
  TestFolder folder;
};

// One word gives both the type and the text to look up, so the two cannot drift apart. decltype
// does not evaluate its operand, so the test needs no link to Bridlan. It is used as
// BRIDLAN(CreateZVFace)(body).
#define BRIDLAN(name) Fn<decltype(::name)>(#name)

TEST_F(Connector, ExportsItsFunctionsByName) {
  const char* names[] = {"CreateZVScene", "DestroyZVScene", "CreateZVConfiguration", "CreateZVBody",
                         "CreateZVAnalysis", "CreateZVPartFromZVConfiguration", "CreateZVAssemblyFromZVConfiguration",
                         "CreateZVMotionFromZVConfiguration", "CreateZVPart", "CreateZVAssemblyFromZVAssembly",
                         "CreateZVFace", "CreateZVEdge", "CreateZVBillBoard", "AddBodyToZVPart", "AddBodyToZVAssembly",
                         "AddBodyToAnalysis", "AddHoleProperties", "SetZVFacets", "SetZVVertexColor",
                         "SetZVFaceColor", "SetZVLine", "SetZVCircle", "SetZVCircularArc", "SetZVPolyline",
                         "SetZVEdgeColor", "SetZVEdgePattern", "SetZVBillBoardPen", "DrawZVLine", "DrawZVPolyline",
                         "DrawZVPolygon", "DrawZVText", "IsPlativoInstalled", "PublishPlativoFile",
                         "SerializePlativoFile", "DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                         "DllUnregisterServer"};
  // 34 viewer functions and the 4 COM entry points. A new export needs its name in the list and
  // this number raised.
  EXPECT_EQ(std::size(names), 38u);
  for (const char* name : names) EXPECT_NE(GetProcAddress(m_bridlan, name), nullptr) << name;
  // What the thickness tool looks for but the connector does not offer.
  EXPECT_EQ(GetProcAddress(m_bridlan, "CreateZVTrajectory"), nullptr);
  // Asserting the absence pins the interface: adding either function later means changing this
  // test as well.
  EXPECT_EQ(GetProcAddress(m_bridlan, "SetTransformToZVPart"), nullptr);
}

// Null handles, empty names and the listed null points answer 0 or null without a call into
// Vexlor.
TEST_F(Connector, RefusesNullHandlesAndEmptyNamesWithoutCallingVexlor) {
  // Valid handles are made first so that most cases below have just one bad argument, and a
  // refusal can be traced to it.
  ZVScene* scene = BRIDLAN(CreateZVScene)();
  ASSERT_NE(scene, nullptr);
  ZVConfiguration* configuration = BRIDLAN(CreateZVConfiguration)("c", scene);
  ZVBody* body = BRIDLAN(CreateZVBody)("b", scene);
  ZVFace* face = BRIDLAN(CreateZVFace)(body);
  ZVEdge* edge = BRIDLAN(CreateZVEdge)(body);
  // Also shows that an analysis may have an empty kind and description as long as it has a name.
  ZVAnalysis* analysis = BRIDLAN(CreateZVAnalysis)("", "a", "", scene);
  ASSERT_TRUE(configuration && body && face && edge && analysis);
  ZVAssembly* assembly = BRIDLAN(CreateZVAssemblyFromZVConfiguration)("asm", configuration);
  ASSERT_NE(assembly, nullptr);
  const double p[3] = {0, 0, 0};
  float pts[6] = {0, 0, 0, 1, 1, 1};
  float* points = pts;
  int list[4] = {3, 0, 1, 2};
  int* listPtr = list;
  // A null array behind a valid address, to reach the inner level of the checks in SetZVFacets.
  float* none = nullptr;
  const CString empty;
  // Each entry is true when the call was refused, since 0 and null both negate to true. The calls
  // are wrapped in lambdas so that they run inside the loop, between the two readings of the
  // counter, and not while the table is being built.
  const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
      {"CreateZVConfiguration null scene", [&] { return !BRIDLAN(CreateZVConfiguration)("c", nullptr); }},
      {"CreateZVConfiguration empty", [&] { return !BRIDLAN(CreateZVConfiguration)(empty, scene); }},
      {"CreateZVBody empty", [&] { return !BRIDLAN(CreateZVBody)(empty, scene); }},
      {"CreateZVBody null", [&] { return !BRIDLAN(CreateZVBody)("b", nullptr); }},
      {"CreateZVAnalysis empty name", [&] { return !BRIDLAN(CreateZVAnalysis)("a", empty, "c", scene); }},
      {"CreateZVAnalysis null", [&] { return !BRIDLAN(CreateZVAnalysis)("a", "n", "c", nullptr); }},
      {"CreateZVPartFromZVConfiguration", [&] { return !BRIDLAN(CreateZVPartFromZVConfiguration)(empty, configuration); }},
      {"CreateZVPartFromZVConfiguration null", [&] { return !BRIDLAN(CreateZVPartFromZVConfiguration)("p", nullptr); }},
      {"CreateZVAssemblyFromZVConfiguration", [&] { return !BRIDLAN(CreateZVAssemblyFromZVConfiguration)(empty, configuration); }},
      {"CreateZVMotionFromZVConfiguration", [&] { return !BRIDLAN(CreateZVMotionFromZVConfiguration)("m", nullptr); }},
      {"CreateZVPart", [&] { return !BRIDLAN(CreateZVPart)(empty, assembly); }},
      {"CreateZVAssemblyFromZVAssembly", [&] { return !BRIDLAN(CreateZVAssemblyFromZVAssembly)("x", nullptr); }},
      {"CreateZVFace", [&] { return !BRIDLAN(CreateZVFace)(nullptr); }},
      {"CreateZVEdge", [&] { return !BRIDLAN(CreateZVEdge)(nullptr); }},
      {"CreateZVBillBoard", [&] { return !BRIDLAN(CreateZVBillBoard)(nullptr); }},
      {"AddBodyToZVPart", [&] { return !BRIDLAN(AddBodyToZVPart)(nullptr, body); }},
      {"AddBodyToZVAssembly", [&] { return !BRIDLAN(AddBodyToZVAssembly)(assembly, nullptr); }},
      {"AddBodyToAnalysis", [&] { return !BRIDLAN(AddBodyToAnalysis)(nullptr, nullptr); }},
      {"AddHoleProperties", [&] { return !BRIDLAN(AddHoleProperties)(nullptr, p, p, 1.f); }},
      {"SetZVFacets null face", [&] { return !BRIDLAN(SetZVFacets)(nullptr, 3, &points, &points, 4, &listPtr); }},
      {"SetZVFacets null normals", [&] { return !BRIDLAN(SetZVFacets)(face, 3, &points, &none, 4, &listPtr); }},
      {"SetZVVertexColor", [&] { return !BRIDLAN(SetZVVertexColor)(nullptr, 0, nullptr); }},
      {"SetZVFaceColor", [&] { return !BRIDLAN(SetZVFaceColor)(nullptr, 0); }},
      {"SetZVLine null point", [&] { return !BRIDLAN(SetZVLine)(edge, p, nullptr); }},
      {"SetZVCircle null edge", [&] { return !BRIDLAN(SetZVCircle)(nullptr, p, p, 1.f); }},
      {"SetZVCircularArc null point", [&] { return !BRIDLAN(SetZVCircularArc)(edge, p, nullptr, p); }},
      {"SetZVPolyline null points", [&] { return !BRIDLAN(SetZVPolyline)(edge, 2, nullptr); }},
      {"SetZVEdgeColor", [&] { return !BRIDLAN(SetZVEdgeColor)(nullptr, 1); }},
      {"SetZVEdgePattern", [&] { return !BRIDLAN(SetZVEdgePattern)(nullptr, 1); }},
      {"SetZVBillBoardPen", [&] { return !BRIDLAN(SetZVBillBoardPen)(nullptr, nullptr); }},
      {"DrawZVLine", [&] { return !BRIDLAN(DrawZVLine)(nullptr, p, p); }},
      {"DrawZVPolyline", [&] { return !BRIDLAN(DrawZVPolyline)(nullptr, 2, points); }},
      {"DrawZVPolygon", [&] { return !BRIDLAN(DrawZVPolygon)(nullptr, 2, points, 0, nullptr); }},
      {"DrawZVText null", [&] { return !BRIDLAN(DrawZVText)(nullptr, "t", p, nullptr, 1.f); }},
      {"PublishPlativoFile empty path", [&] { return !BRIDLAN(PublishPlativoFile)(scene, empty, 0, 0); }},
      {"SerializePlativoFile null scene", [&] { return !BRIDLAN(SerializePlativoFile)(nullptr, "x.glb", 0, 0); }},
  };
  for (const auto& [name, call] : cases) {
    // The return value alone would not tell a refusal by the connector from a failure inside
    // Vexlor, as both give 0 or null. The unchanged counter does.
    const long before = VexlorCalls();
    EXPECT_TRUE(call()) << name;
    EXPECT_EQ(VexlorCalls(), before) << name << " reached Vexlor";
  }
  // Destroying null must be harmless and stay within the connector, while destroying the real
  // scene must clear the caller's variable.
  ZVScene* nothing = nullptr;
  const long before = VexlorCalls();
  BRIDLAN(DestroyZVScene)(nothing);
  EXPECT_EQ(VexlorCalls(), before);
  BRIDLAN(DestroyZVScene)(scene);
  EXPECT_EQ(scene, nullptr);
}

// A face's facets as the thickness tool hands them over: one vertex per triangle corner, the
// triangle's normal at each, "3, i, i+1, i+2" per triangle, one colour per vertex.
struct FaceFacets {
  // The arrays run in step: three floats per vertex in both vertices and normals, and one colour
  // for each three floats. Two triangles make 6 vertices, 18 floats in each array, 8 list entries
  // and 6 colours.
  std::vector<float> vertices, normals;
  std::vector<int> list;
  std::vector<std::uint32_t> colours;
};

// Blends from blue at height 0 to red at the top, with green fixed at 40 and red in the lowest
// byte. With top 20, a height of 0 gives 0xFF2800, 10 gives 0x802880 (127.5 rounds to 128) and 20
// gives 0x0028FF. Heights outside the range are clamped to its ends.
std::uint32_t ColourOfHeight(double z, double top) {
  const double t = std::clamp(z / top, 0.0, 1.0);
  return std::uint32_t(std::lround(255 * t)) | (std::uint32_t(40) << 8) | (std::uint32_t(std::lround(255 * (1 - t))) << 16);
}

std::vector<FaceFacets> Facets(const TopoDS_Shape& shape, double top) {
  // Meshing stores the triangles in the shape itself, from where the loop below reads them, so it
  // has to come first. The object is not used again.
  BRepMesh_IncrementalMesh mesh(shape, 0.2);
  std::vector<FaceFacets> faces;
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face& face = TopoDS::Face(e.Current());
    TopLoc_Location location;
    Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
    // A face without triangles is left out, so the result can hold fewer entries than the shape
    // has faces.
    if (triangulation.IsNull()) continue;
    FaceFacets f;
    // OCCT numbers triangles and nodes from 1, while the list built here counts vertices from 0.
    for (int t = 1; t <= triangulation->NbTriangles(); ++t) {
      int a, b, c;
      triangulation->Triangle(t).Get(a, b, c);
      // A reversed face stores its triangles against its outward side. Swapping two corners turns
      // the winding round, and the normal computed below follows from it.
      if (face.Orientation() == TopAbs_REVERSED) std::swap(b, c);
      // Nodes are stored in the face's own coordinates; the location moves them to where the face
      // sits in the shape.
      const gp_Pnt p[3] = {triangulation->Node(a).Transformed(location.Transformation()),
                           triangulation->Node(b).Transformed(location.Transformation()),
                           triangulation->Node(c).Transformed(location.Transformation())};
      gp_Vec n = gp_Vec(p[0], p[1]).Crossed(gp_Vec(p[0], p[2]));
      // A triangle without area has a zero vector here, which cannot be normalized, so it stays
      // zero.
      if (n.Magnitude() > 0) n.Normalize();
      // The number of vertices so far is the index of this triangle's first corner. For the second
      // triangle 9 floats are present, so first is 3 and the list gains 3, 3, 4, 5. Corners are
      // not shared between triangles.
      const int first = int(f.vertices.size() / 3);
      f.list.insert(f.list.end(), {3, first, first + 1, first + 2});
      for (const gp_Pnt& q : p) {
        f.vertices.insert(f.vertices.end(), {float(q.X()), float(q.Y()), float(q.Z())});
        f.normals.insert(f.normals.end(), {float(n.X()), float(n.Y()), float(n.Z())});
        f.colours.push_back(ColourOfHeight(q.Z(), top));
      }
    }
    faces.push_back(std::move(f));
  }
  return faces;
}

std::uint32_t SrgbByte(double linear) {
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return std::uint32_t(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

// The thickness tool's export of a result on a real body (a filleted box): the file reads back
// with the triangles, vertex colours and bounding box that went in, and the overlays' texts.
TEST_F(Connector, ThicknessExportWritesAGlbThatReadsBack) {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(40, 30, 20).Shape();
  BRepFilletAPI_MakeFillet fillet(box);
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(box, TopAbs_EDGE, edges);
  // The edge map counts from 1. Rounding one edge of the 40 x 30 x 20 box with radius 4 adds a
  // curved face.
  fillet.Add(4, TopoDS::Edge(edges(1)));
  const TopoDS_Shape shape = fillet.Shape();
  std::vector<FaceFacets> facets = Facets(shape, 20);
  // Six sides and the fillet make at least 7 faces.
  ASSERT_GE(facets.size(), 7u);

  ZVScene* scene = BRIDLAN(CreateZVScene)();
  ZVConfiguration* configuration = BRIDLAN(CreateZVConfiguration)("default", scene);
  ZVPart* part = BRIDLAN(CreateZVPartFromZVConfiguration)("Part1", configuration);
  ZVBody* body = BRIDLAN(CreateZVBody)("Solidbody1", scene);
  ASSERT_TRUE(scene && configuration && part && body);
  std::size_t triangles = 0;
  // Starts inside out, so the first vertex replaces both limits on each axis.
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  for (FaceFacets& f : facets) {
    ZVFace* face = BRIDLAN(CreateZVFace)(body);
    // The connector takes the address of a pointer, which a vector's data() cannot give directly,
    // hence the named locals.
    float* v = f.vertices.data();
    float* n = f.normals.data();
    int* l = f.list.data();
    std::uint32_t* c = f.colours.data();
    ASSERT_EQ(BRIDLAN(SetZVFacets)(face, int(f.vertices.size() / 3), &v, &n, int(f.list.size()), &l), 1);
    ASSERT_EQ(BRIDLAN(SetZVVertexColor)(face, int(f.colours.size()), &c), 1);
    // Four list entries make one triangle: the corner count and three indices.
    triangles += f.list.size() / 4;
    for (std::size_t i = 0; i < f.vertices.size(); ++i)
      lo[i % 3] = std::min(lo[i % 3], double(f.vertices[i])), hi[i % 3] = std::max(hi[i % 3], double(f.vertices[i]));
  }
  ASSERT_EQ(BRIDLAN(AddBodyToZVPart)(part, body), 1);
  // The details overlay and the colour band.
  LOGFONTW bold{}, plain{};
  // The two weights sit on either side of the bold limit, so the texts read back must differ in
  // boldness.
  bold.lfWeight = 700;
  plain.lfWeight = 699;
  ZVAnalysis* details = BRIDLAN(CreateZVAnalysis)("Details", "Details", "Details", scene);
  ZVBillBoard* board = BRIDLAN(CreateZVBillBoard)(details);
  const double at[3] = {0.99, 0.95, 0};
  EXPECT_EQ(BRIDLAN(DrawZVText)(board, "Minimum : 1.5 mm", at, &bold, 0.04f), 1);
  EXPECT_EQ(BRIDLAN(DrawZVText)(board, "Maximum : 20 mm", at, &plain, 0.04f), 1);
  // An empty text is refused, and the count of texts read back below shows that it left no trace.
  EXPECT_EQ(BRIDLAN(DrawZVText)(board, CString(), at, &bold, 0.04f), 0);
  ZVAnalysis* band = BRIDLAN(CreateZVAnalysis)("ColorBand", "ColorBand", "ColorBand", scene);
  ZVBillBoard* bar = BRIDLAN(CreateZVBillBoard)(band);
  // Four corners of three floats each. The frame further down repeats its first corner to close
  // the outline, which makes 5 points and 15 floats.
  float swatch[12] = {-0.77f, -0.58f, 0, -0.7f, -0.58f, 0, -0.7f, 0.17f, 0, -0.77f, 0.17f, 0};
  FillStyle fill;
  fill.set = 1, fill.kind = 0, fill.colour = 0x0000FF;
  PenStyle pen;
  pen.flags = 1 | 4, pen.colour = 0x00FF00, pen.width = 2;
  const double from[3] = {-0.77, 0, 0}, to[3] = {-0.7, 0, 0};
  float frame[15] = {-0.77f, -0.58f, 0, -0.7f, -0.58f, 0, -0.7f, 0.17f, 0, -0.77f, 0.17f, 0, -0.77f, -0.58f, 0};
  EXPECT_EQ(BRIDLAN(DrawZVPolygon)(bar, 4, swatch, 0, &fill), 1);
  // The pen is set after the polygon and before the line, so the line has to show its colour.
  EXPECT_EQ(BRIDLAN(SetZVBillBoardPen)(bar, &pen), 1);
  EXPECT_EQ(BRIDLAN(DrawZVLine)(bar, from, to), 1);
  EXPECT_EQ(BRIDLAN(DrawZVPolyline)(bar, 5, frame), 1);
  const std::string path = folder / "thickness.glb";
  ASSERT_EQ(BRIDLAN(SerializePlativoFile)(scene, CString(path), 0, 0), 1);
  // The scene goes before the file is read, so the checks below use just the file and the arrays
  // the test kept.
  BRIDLAN(DestroyZVScene)(scene);
  EXPECT_EQ(scene, nullptr);

  const GlbFile glb = ReadGlb(path);
  ASSERT_EQ(glb.error, "");
  EXPECT_EQ(glb.json["asset"]["version"], "2.0");
  // Counted against the triangles that were handed over, so one lost or doubled on the way shows.
  EXPECT_EQ(glb.TriangleCount(), triangles);
  ASSERT_EQ(glb.json["meshes"].size(), 1u);
  EXPECT_EQ(glb.json["meshes"][0]["name"], "Solidbody1");
  const json& primitives = glb.json["meshes"][0]["primitives"];
  // One primitive per face, in the order the faces were created; the loop relies on that to match
  // index i on both sides.
  ASSERT_EQ(primitives.size(), facets.size());
  double gotLo[3] = {1e9, 1e9, 1e9}, gotHi[3] = {-1e9, -1e9, -1e9};
  for (std::size_t i = 0; i < facets.size(); ++i) {
    const json& attributes = primitives[i]["attributes"];
    const json& position = glb.json["accessors"][attributes["POSITION"].get<std::size_t>()];
    for (int axis = 0; axis < 3; ++axis) {
      // glTF requires minimum and maximum on position accessors, so the extents can be taken from
      // there without reading the vertices.
      gotLo[axis] = std::min(gotLo[axis], position["min"][axis].get<double>());
      gotHi[axis] = std::max(gotHi[axis], position["max"][axis].get<double>());
    }
    const std::vector<double> colours = glb.Values(attributes["COLOR_0"].get<int>());
    // Three values per vertex: red, green and blue, without alpha.
    ASSERT_EQ(colours.size(), facets[i].colours.size() * 3);
    for (std::size_t k = 0; k < facets[i].colours.size(); ++k) {
      // Packs the bytes as ColourOfHeight does, red lowest, so whole colours can be compared.
      const std::uint32_t c = SrgbByte(colours[3 * k]) | (SrgbByte(colours[3 * k + 1]) << 8) |
                              (SrgbByte(colours[3 * k + 2]) << 16);
      ASSERT_EQ(c, facets[i].colours[k]) << "face " << i << " vertex " << k;
    }
    // The leading 3 of each triangle drops out on the way, so 8 list entries become 6 indices.
    EXPECT_EQ(glb.Values(primitives[i]["indices"].get<int>()).size(), facets[i].list.size() / 4 * 3);
  }
  Bnd_Box exact;
  // The reference box comes from the exact geometry: the two false arguments leave out the
  // triangulation and the shape's tolerance.
  BRepBndLib::AddOptimal(shape, exact, false, false);
  double xyz[6];
  exact.Get(xyz[0], xyz[1], xyz[2], xyz[3], xyz[4], xyz[5]);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_FLOAT_EQ(gotLo[axis], lo[axis]);
    EXPECT_FLOAT_EQ(gotHi[axis], hi[axis]);
    // Meshing does not move these limits much, because the flat sides reach them and lose nothing
    // to triangulation.
    EXPECT_NEAR(gotLo[axis], xyz[axis], 1e-3);
    EXPECT_NEAR(gotHi[axis], xyz[axis + 3], 1e-3);
  }
  // A standard reader opens it: OCCT's glTF reader finds the triangles, in millimetres again.
  RWGltf_CafReader reader;
  reader.SetParallel(false);
  reader.SetDoublePrecision(true);
  // glTF lengths are metres, and 0.001 asks the reader for millimetres. The stored positions
  // already matched the millimetre input above, so the scale to metres has to lie outside the
  // vertex data.
  reader.SetSystemLengthUnit(0.001);
  ASSERT_TRUE(reader.Perform(TCollection_AsciiString(path.c_str()), Message_ProgressRange()));
  const TopoDS_Shape read = reader.SingleShape();
  // Added up over the faces of the shape read back, whatever structure the reader gives them.
  std::size_t readTriangles = 0;
  for (TopExp_Explorer e(read, TopAbs_FACE); e.More(); e.Next()) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(e.Current()), location);
    if (!t.IsNull()) readTriangles += std::size_t(t->NbTriangles());
  }
  EXPECT_EQ(readTriangles, triangles);
  Bnd_Box readBox;
  BRepBndLib::Add(read, readBox);
  double r[6];
  readBox.Get(r[0], r[1], r[2], r[3], r[4], r[5]);
  for (int axis = 0; axis < 3; ++axis) {
    // The tolerance is wider here, since a plain Add may enlarge the box by the shape's tolerance.
    EXPECT_NEAR(r[axis], xyz[axis], 0.05);
    EXPECT_NEAR(r[axis + 3], xyz[axis + 3], 0.05);
  }
  // The overlays travel with the scene.
  const json* detailsNode = nullptr;
  // Both pointers refer into glb.json, which stays unchanged to the end of the test.
  const json* bandNode = nullptr;
  for (const json& node : glb.json["nodes"]) {
    if (node["name"] == "Details") detailsNode = &node;
    if (node["name"] == "ColorBand") bandNode = &node;
  }
  ASSERT_TRUE(detailsNode && bandNode);
  // Each analysis has one billboard, so the first entry holds what was drawn on it, in drawing
  // order.
  const json& texts = (*detailsNode)["extras"]["billboards"][0];
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]["text"], "Minimum : 1.5 mm");
  EXPECT_EQ(texts[0]["bold"], true);
  EXPECT_EQ(texts[1]["bold"], false);
  const json& items = (*bandNode)["extras"]["billboards"][0];
  // Polygon, line and polyline. Setting the pen is not an item of its own; it shows as the colour
  // of the line drawn after it.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["kind"], "polygon");
  EXPECT_EQ(items[0]["fillColour"], 0x0000FF);
  EXPECT_EQ(items[1]["penColour"], 0x00FF00);
  EXPECT_EQ(items[2]["points"].size(), 5u);
}

// Names and paths reach Vexlor as UTF-8: U+012F is not cut to its low byte ("/"), which would
// have led the file into another folder.
TEST_F(Connector, NamesAndPathsKeepTheirCharacters) {
  ZVScene* scene = BRIDLAN(CreateZVScene)();
  // The literals are split because a hex escape takes in every hex digit that follows, and the "f"
  // of "fault" is one. The same goes for the "b" in the file name below, while the "r" after the
  // escape in the body's name needs no split.
  ZVConfiguration* configuration = BRIDLAN(CreateZVConfiguration)("d\xC4\xAF" "fault \xE2\x84\xA6", scene);
  ZVBody* body = BRIDLAN(CreateZVBody)("K\xC3\xB6rper", scene);
  ZVPart* part = BRIDLAN(CreateZVPartFromZVConfiguration)("P", configuration);
  ASSERT_EQ(BRIDLAN(AddBodyToZVPart)(part, body), 1);
  const std::string path = folder / "a\xC4\xAF" "b.glb";
  // Goes through the engine's publish, while the other file tests use the scene's serialize.
  ASSERT_EQ(BRIDLAN(PublishPlativoFile)(scene, CString(path), 0, 0), 1);
  BRIDLAN(DestroyZVScene)(scene);
  EXPECT_TRUE(fs::exists(path));
  // Cut to its low byte 0x2F, the character would have made the path "a/b.glb", with "a" as a
  // folder.
  EXPECT_FALSE(fs::exists(folder / "a"));
  const GlbFile glb = ReadGlb(path);
  ASSERT_EQ(glb.error, "");
  std::vector<std::string> names;
  for (const json& node : glb.json["nodes"]) names.push_back(node["name"]);
  EXPECT_NE(std::find(names.begin(), names.end(), "d\xC4\xAF" "fault \xE2\x84\xA6"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "K\xC3\xB6rper"), names.end());
}

// Checks the tree and the curve geometry: a part two assemblies deep, a body with two owners,
// three kinds of edge and a hole on the configuration.
TEST_F(Connector, EdgesAssembliesAndHolesAreWritten) {
  ZVScene* scene = BRIDLAN(CreateZVScene)();
  ZVConfiguration* configuration = BRIDLAN(CreateZVConfiguration)("c", scene);
  ZVAssembly* top = BRIDLAN(CreateZVAssemblyFromZVConfiguration)("Top", configuration);
  ZVAssembly* sub = BRIDLAN(CreateZVAssemblyFromZVAssembly)("Sub", top);
  ZVPart* part = BRIDLAN(CreateZVPart)("Leaf", sub);
  ASSERT_NE(BRIDLAN(CreateZVMotionFromZVConfiguration)("Move", configuration), nullptr);
  ZVBody* body = BRIDLAN(CreateZVBody)("Wire", scene);
  // The body is added before it has edges. They still have to reach the file, so adding must not
  // take a snapshot.
  ASSERT_EQ(BRIDLAN(AddBodyToZVPart)(part, body), 1);
  ASSERT_EQ(BRIDLAN(AddBodyToZVAssembly)(top, body), 1);
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {5, 0, 0}, y[3] = {0, 5, 0}, mx[3] = {-5, 0, 0};
  ZVEdge* line = BRIDLAN(CreateZVEdge)(body);
  ZVEdge* circle = BRIDLAN(CreateZVEdge)(body);
  ZVEdge* arc = BRIDLAN(CreateZVEdge)(body);
  EXPECT_EQ(BRIDLAN(SetZVLine)(line, o, x), 1);
  // 17 stands for any non-zero flag; the file has to show 4.
  EXPECT_EQ(BRIDLAN(SetZVEdgePattern)(line, 17), 1);
  EXPECT_EQ(BRIDLAN(SetZVEdgeColor)(line, 0x0000FF), 1);
  // Centre at the origin, then (0,0,1) and radius 5: the points read back must lie 5 from the z
  // axis.
  EXPECT_EQ(BRIDLAN(SetZVCircle)(circle, o, z, 5.f), 1);
  EXPECT_EQ(BRIDLAN(SetZVCircularArc)(arc, x, y, mx), 1);
  EXPECT_EQ(BRIDLAN(AddHoleProperties)(configuration, o, z, 2.5f), 1);
  const std::string path = folder / "edges.glb";
  ASSERT_EQ(BRIDLAN(SerializePlativoFile)(scene, CString(path), 0, 0), 1);
  BRIDLAN(DestroyZVScene)(scene);
  const GlbFile glb = ReadGlb(path);
  ASSERT_EQ(glb.error, "");
  const json& primitives = glb.json["meshes"][0]["primitives"];
  // One primitive per edge in creation order: 0 is the line, 1 the circle, 2 the arc.
  ASSERT_EQ(primitives.size(), 3u);
  EXPECT_EQ(primitives[0]["extras"]["pattern"], 4);
  // Mode 3 is a line strip in glTF.
  EXPECT_EQ(primitives[0]["mode"], 3);
  for (int which : {1, 2}) {
    const std::vector<double> p = glb.Values(primitives[which]["attributes"]["POSITION"].get<int>());
    for (std::size_t i = 0; i < p.size(); i += 3) EXPECT_NEAR(std::hypot(p[i], p[i + 1]), 5, 1e-5);
    // The arc from (5,0) through (0,5) ends at (-5,0): it stays in the upper half.
    if (which == 2) {
      for (std::size_t i = 0; i < p.size(); i += 3) EXPECT_GE(p[i + 1], -1e-5);
      // The last three values are the final point, so size - 3 is its x.
      EXPECT_NEAR(p[p.size() - 3], -5, 1e-5);
    }
  }
  // The body shows under the part of the sub-assembly and directly under the top assembly,
  // with one mesh.
  int bodyNodes = 0;
  bool hole = false;
  for (const json& node : glb.json["nodes"]) {
    if (node["name"] == "Wire") {
      ++bodyNodes;
      // Both nodes point to mesh 0, so the geometry is stored once however often the body is
      // placed.
      EXPECT_EQ(node["mesh"], 0);
    }
    // The holes hang on the configuration's node. 2.5 is exact in both float and double, so
    // comparing with == works.
    if (node["name"] == "c") hole = node["extras"]["holes"][0]["value"] == 2.5;
  }
  EXPECT_EQ(bodyNodes, 2);
  EXPECT_TRUE(hole);
}

TEST_F(Connector, BadFacetsAreRefusedAndTheFileIsWrittenWholeOrNotAtAll) {
  ZVScene* scene = BRIDLAN(CreateZVScene)();
  ZVBody* body = BRIDLAN(CreateZVBody)("b", scene);
  ZVFace* face = BRIDLAN(CreateZVFace)(body);
  float pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  float* v = pts;
  // Three vertices allow indices 0 to 2, so 3 is the first one out of range. The second list
  // announces three corners and ends after two.
  int outOfRange[4] = {3, 0, 1, 3}, cut[3] = {3, 0, 1};
  int* l = outOfRange;
  // The points serve as normals too; what counts here is the face list.
  EXPECT_EQ(BRIDLAN(SetZVFacets)(face, 3, &v, &v, 4, &l), 0);
  l = cut;
  EXPECT_EQ(BRIDLAN(SetZVFacets)(face, 3, &v, &v, 3, &l), 0);
  EXPECT_EQ(BRIDLAN(SerializePlativoFile)(scene, CString(folder / "no/such/folder/x.glb"), 0, 0), 0);
  // Covers both halves of the promise: the missing folders were not created, and no partly written
  // file was left behind.
  EXPECT_TRUE(fs::is_empty(folder.Path()));
  BRIDLAN(DestroyZVScene)(scene);
}

TEST_F(Connector, PlativoIsInstalledAsTheSettingSays) {
  const char* key = "Software\\Vexlor\\Plativo";
  // Starts from a missing key, whatever an earlier run left. The result is not checked, as the key
  // may not exist.
  RegDeleteKey(HKEY_CURRENT_USER, key);
  EXPECT_EQ(BRIDLAN(IsPlativoInstalled)(), 0);
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  // First 1, then 0 under the same key: the answer must follow the value and not the key's mere
  // presence, and must be read afresh on each call.
  for (DWORD value : {1u, 0u}) {
    RegSetValueEx(handle, "Installed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    EXPECT_EQ(BRIDLAN(IsPlativoInstalled)(), int(value));
  }
  // The handle is closed before the key is deleted, which leaves the registry without the test's
  // setting.
  RegCloseKey(handle);
  RegDeleteKey(HKEY_CURRENT_USER, key);
}

}  // namespace
}  // namespace halvory::test
