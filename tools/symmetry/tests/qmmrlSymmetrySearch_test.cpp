// The automatic plane search on real blocks: the nested planes of a box, nothing for a block
// holed at generic places, the order in which earlier normals push axes back, the tolerance for
// very small bodies and the refusal of a plane that leaves two pieces on a side.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <cmath>

#include "MIL/CV/MIL_MODELER.h"
#include "MIL/MILEntityList.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IMassProperty.h"
#include "platform/host/IModelDoc2.h"
#include "tools/symmetry/qmmrlSymmetrySearch.h"
#include "tools/symmetry/tests/SymmetryFixture.h"
#include "samples/SmallParts.h"

namespace halvory::test {

using com::ComPtr;

namespace {
bool SameVector(const mil_vector& a, const mil_vector& b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}
}  // namespace

class SymmetrySearchTest : public SymmetryTest {
 protected:
  void SetUp() override {
    SymmetryTest::SetUp();
    m_normals = qmmrlPlaneNormals{};
    g_symmetrySearchPage = &m_normals;
    g_maxSymmetryLevels = 3;
  }
  void TearDown() override {
    g_symmetrySearchPage = nullptr;
    g_symmetrySearchDoc = nullptr;
    m_doc2.Reset();
    MIL_MODELER::ClearModeller();
    SymmetryTest::TearDown();
  }
  // Opens a part of the shape with the tool started; answers its one body.
  MILBody Load(const TopoDS_Shape& shape) {
    PartFile part;
    part.AddBodyFeature("Boss", "Block", part.AddBody(shape, "Block"));
    const std::string path = m_dir / ("search" + std::to_string(++m_files) + ".crvprt");
    part.Write(path);
    host::HostDocument* doc = Open(path);
    if (!doc || StartTool() != 0) return MILBody();
    doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(m_doc2.Put()));
    g_symmetrySearchDoc = m_doc2.Get();
    // The search registers the host's modeller itself; the plain plane tests do it here.
    ComPtr<IModeler> modeller;
    m_host->GetModeler(modeller.Put());
    MIL_MODELER holder(modeller.Get());
    return MILBody(doc->Bodies().front().Get());
  }
  static double Volume(const MILBody& body) {
    double v = 0;
    body.GetMassProperties(nullptr, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return v;
  }
  qmmrlPlaneNormals m_normals;
  int m_files = 0;
  ComPtr<IModelDoc2> m_doc2;
};

TEST_F(SymmetrySearchTest, ABoxGivesThreeNestedPlanesEachHalvingTheBody) {
  // Off the origin and turned about z, so that nothing lines up with the model axes.
  gp_Trsf turn;
  turn.SetRotation(gp_Ax1(gp::Origin(), gp::DZ()), 0.3);
  gp_Trsf move;
  move.SetTranslation(gp_Vec(0.01, -0.02, 0.005));
  const TopoDS_Shape box = BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(0.08, 0.05, 0.02).Shape(), move * turn).Shape();
  const MILBody body = Load(box);
  ASSERT_TRUE(body);

  MILBody h1, h2;
  mil_position point;
  mil_vector normal;
  ASSERT_EQ(FindSymmetryPlane(m_doc2.Get(), body, h1, h2, point, normal), 1);
  // The longest extent has the smallest moment: the first plane is normal to it.
  const mil_vector longest(std::cos(0.3), std::sin(0.3), 0);
  EXPECT_NE(parallel(normal, longest), 0);
  EXPECT_TRUE(same_point(point, mil_position(0.01 + 0.04 * std::cos(0.3) - 0.025 * std::sin(0.3),
                                             -0.02 + 0.04 * std::sin(0.3) + 0.025 * std::cos(0.3), 0.015)));
  EXPECT_NEAR(Volume(h1), 0.08 * 0.05 * 0.02 / 2, 1e-9);
  EXPECT_NEAR(Volume(h2), 0.08 * 0.05 * 0.02 / 2, 1e-9);
  EXPECT_TRUE(SameVector(m_normals.newest, normal));

  qmmrlSymmetryLevel top(nullptr, h1, h2, 0, point, normal);
  std::vector<const qmmrlSymmetryLevel*> chain;
  for (const qmmrlSymmetryLevel* l = &top; l; l = l->child) chain.push_back(l);
  ASSERT_EQ(chain.size(), 3u);
  // The half's axes, by rising moment, are (across, along, up); the normal found before points
  // along and is moved from the middle to the end, which brings up first: the thickness is
  // halved next, and again below it.
  const mil_vector up(0, 0, 1);
  EXPECT_NE(parallel(chain[1]->normal, up), 0);
  EXPECT_NE(parallel(chain[2]->normal, up), 0);
  // The box reaches from z 0.005 to 0.025: the third plane halves one of its halves.
  EXPECT_TRUE(std::fabs(chain[2]->point.z - 0.01) < 1e-9 || std::fabs(chain[2]->point.z - 0.02) < 1e-9)
      << chain[2]->point.z;
  for (size_t i = 0; i < chain.size(); ++i) {
    EXPECT_EQ(chain[i]->level, int(i));
    EXPECT_EQ(chain[i]->parent, i ? chain[i - 1] : nullptr);
    EXPECT_NEAR(Volume(chain[i]->firstHalf), 0.08 * 0.05 * 0.02 / std::pow(2.0, double(i + 1)), 1e-9);
  }
  // The model's body is as it was.
  EXPECT_NEAR(Volume(body), 0.08 * 0.05 * 0.02, 1e-9);

  // Fewer levels allowed: the chain stops sooner.
  g_maxSymmetryLevels = 2;
  qmmrlSymmetryLevel shorter(nullptr, h1, h2, 0, point, normal);
  ASSERT_NE(shorter.child, nullptr);
  EXPECT_EQ(shorter.child->child, nullptr);
}

TEST_F(SymmetrySearchTest, ABlockHoledAtGenericPlacesHasNoPlane) {
  // Blind holes from the top face, so that not even the mid plane of the thickness mirrors.
  TopoDS_Shape block = BRepPrimAPI_MakeBox(0.1, 0.06, 0.02).Shape();
  for (auto [x, y, r] : {std::tuple{0.021, 0.013, 0.006}, {0.067, 0.041, 0.004}, {0.083, 0.017, 0.009}})
    block = BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 0.008), gp::DZ()), r, 0.04).Shape()).Shape();
  const MILBody body = Load(block);
  ASSERT_TRUE(body);
  MILBody h1, h2;
  mil_position point;
  mil_vector normal;
  EXPECT_EQ(FindSymmetryPlane(m_doc2.Get(), body, h1, h2, point, normal), 0);
  EXPECT_FALSE(h1);
  EXPECT_FALSE(h2);
  EXPECT_TRUE(SameVector(m_normals.newest, mil_vector()));
}

TEST(SymmetrySearchAxes, EarlierNormalsMoveTheirAxesLast) {
  const mil_vector a0(1, 0, 0), a1(0, 1, 0), a2(0, 0, 1);
  struct Case {
    mil_vector newest, before;
    mil_vector order[3];
  };
  const Case cases[] = {
      {a1, a0, {a1, a2, a0}},                          // the second move undoes part of the first
      {a0, a1, {a2, a0, a1}},
      {a2, mil_vector(), {a0, a1, a2}},                // already last; a zero normal moves nothing
      {-a0, -a1, {a0, a1, a2}},                        // opposite normals are not moved
      {mil_vector(), mil_vector(), {a0, a1, a2}},
  };
  for (const Case& c : cases) {
    qmmrlPlaneNormals normals{};
    PushPlaneNormal(&normals, c.before);
    PushPlaneNormal(&normals, c.newest);
    EXPECT_TRUE(SameVector(GetPlaneNormal(&normals, 0), c.newest));
    EXPECT_TRUE(SameVector(GetPlaneNormal(&normals, 1), c.before));
    mil_vector axes[3] = {a0, a1, a2};
    MoveParallelAxisLast(GetPlaneNormal(&normals, 0), axes);
    MoveParallelAxisLast(GetPlaneNormal(&normals, 1), axes);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameVector(axes[i], c.order[i])) << i;
  }
}

// The mass screen gives bodies under a cubic centimetre ten per cent; a plane is offered only
// where the halves also mirror face by face, so a notch on one end keeps the plane from being
// offered at any size, and the block without it has the plane at both.
TEST_F(SymmetrySearchTest, VerySmallBodiesPassTheMassScreenWithTenPercentButNeedMirrorImages) {
  // A block with a notch on its +x end: the halves across x = centre differ by about 3 % in volume.
  auto block = [](double s, bool notch) {
    TopoDS_Shape b = BRepPrimAPI_MakeBox(gp_Pnt(-5 * s, 0, 0), 10 * s, 4 * s, 2 * s).Shape();
    if (!notch) return b;
    return BRepAlgoAPI_Cut(b, BRepPrimAPI_MakeBox(gp_Pnt(4.4 * s, 3 * s, -s), 0.6 * s, 2 * s, 4 * s).Shape()).Shape();
  };
  struct Case {
    double scale;
    bool notch;
    int massAgrees, mirrors;
  };
  for (const Case& c : {Case{0.0005, true, 1, 0}, Case{0.01, true, 0, 0}, Case{0.0005, false, 1, 1},
                        Case{0.01, false, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.scale << (c.notch ? " notched" : " plain"));
    const MILBody body = Load(block(c.scale, c.notch));
    ASSERT_TRUE(body);
    const mil_vector x(1, 0, 0);
    const mil_position origin(0, 0, 0);
    MILEntityList inner, outer;
    ASSERT_TRUE(body.Copy().TrySplitByPlane(origin, x, inner, outer));
    ASSERT_EQ(inner.GetCount(), 1);
    ASSERT_EQ(outer.GetCount(), 1);
    const MILBody first(static_cast<IBody2*>(inner.GetAt(0)));
    const MILBody second(static_cast<IBody2*>(outer.GetAt(0)));
    ASSERT_TRUE(MirrorBodyInPlane(first, x, origin));
    EXPECT_EQ(HalvesAgreeInMass(first, second), c.massAgrees);
    EXPECT_EQ(HalvesMirrorFaceByFace(first, second), c.mirrors);
    MILBody h1, h2;
    EXPECT_EQ(TrySymmetryPlane(body, x, origin, h1, h2), c.massAgrees && c.mirrors);
    EXPECT_EQ(bool(h1), bool(c.massAgrees && c.mirrors));
    m_doc2.Reset();
    EndTool();
  }
}

TEST_F(SymmetrySearchTest, APlaneLeavingTwoPiecesOnASideIsRefused) {
  // Two bars across x = 0: each side of the plane holds two pieces, though the sides mirror.
  TopoDS_Compound bars;
  BRep_Builder builder;
  builder.MakeCompound(bars);
  builder.Add(bars, BRepPrimAPI_MakeBox(gp_Pnt(-0.02, 0.01, 0), 0.04, 0.01, 0.01).Shape());
  builder.Add(bars, BRepPrimAPI_MakeBox(gp_Pnt(-0.02, -0.02, 0), 0.04, 0.01, 0.01).Shape());
  const MILBody body = Load(bars);
  ASSERT_TRUE(body);
  MILBody h1, h2;
  EXPECT_EQ(TrySymmetryPlane(body, mil_vector(1, 0, 0), mil_position(0, 0, 0.005), h1, h2), 0);
  // The same bars are mirror-equal across y = 0, where each side holds one bar.
  EXPECT_EQ(TrySymmetryPlane(body, mil_vector(0, 1, 0), mil_position(0, 0, 0.005), h1, h2), 1);
}

TEST_F(SymmetrySearchTest, TheExtensionMeasuresPrincipalAxesOfOneBody) {
  const MILBody body = Load(BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 0.03, 0.05, 0.01).Shape());
  ASSERT_TRUE(body);
  ComPtr<IModelDocExtension> extension;
  m_doc2->GetExtension(extension.Put());
  ComPtr<IMassProperty> properties;
  ASSERT_EQ(extension->CreateMassProperty(properties.Put()), S_OK);
  double xyz[3];
  EXPECT_EQ(properties->GetCenterOfMass(xyz), E_FAIL);  // no body yet
  IBody2* bodies[1] = {body.GetHostPtr()};
  VARIANT_BOOL accepted = VARIANT_FALSE;
  ASSERT_EQ(properties->AddBodies(1, bodies, &accepted), S_OK);
  ASSERT_TRUE(accepted);
  ASSERT_EQ(properties->GetCenterOfMass(xyz), S_OK);
  EXPECT_NEAR(xyz[0], 1.015, 1e-9);
  EXPECT_NEAR(xyz[1], 2.025, 1e-9);
  EXPECT_NEAR(xyz[2], 3.005, 1e-9);
  // Rising moments: the axis of the longest extent (y) first, then x, then z.
  const double expected[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (long k = 0; k < 3; ++k) {
    ASSERT_EQ(properties->GetPrincipalAxesOfInertia(k, xyz), S_OK);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(xyz[i]), expected[k][i], 1e-9) << k;
  }
  EXPECT_EQ(properties->GetPrincipalAxesOfInertia(3, xyz), E_INVALIDARG);
}

// How far the reflected first half of a level and its second half are from mirror images, by
// Open CASCADE's Boolean common: the volume in one and not the other, against the larger half.
double MirrorDeviation(const qmmrlSymmetryLevel& level) {
  const MILBody first = level.firstHalf.Copy();
  const MILBody second = level.secondHalf.Copy();
  if (!first || !second || !MirrorBodyInPlane(first, level.normal, level.point)) return 1.0;
  double v1 = 0, v2 = 0, common = 0;
  first.GetMassProperties(nullptr, &v1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  second.GetMassProperties(nullptr, &v2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  IBody2* pieces[4] = {};
  long count = 0, error = 0;
  first.GetHostPtr()->IOperations(HOST_BOOLEAN_INTERSECT, second.GetHostPtr(), 4, pieces, &count, &error);
  for (long i = 0; i < std::min(count, 4L); ++i) {
    double v = 0;
    MILBody(pieces[i]).GetMassProperties(nullptr, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr);
    common += v;
    pieces[i]->Release();
  }
  return (v1 + v2 - 2 * common) / std::max(v1, v2);
}

// The small electronic parts of the samples (in metres): every plane the search offers, at
// every level, divides its body into mirror images. Their halves agree in mass within the ten
// per cent that bodies under a cubic centimetre are allowed, also where they are no mirror
// images (the SOT-23's halves across y, with one lead on one side and two on the other).
TEST_F(SymmetrySearchTest, EveryPlaneOfferedOnASmallPartMirrorsItsHalves) {
  for (const auto& [name, shape] : samples::SmallParts()) {
    SCOPED_TRACE(name);
    gp_Trsf metres;
    metres.SetScale(gp::Origin(), 0.001);
    const MILBody body = Load(BRepBuilderAPI_Transform(shape, metres, true).Shape());
    ASSERT_TRUE(body);
    m_normals = qmmrlPlaneNormals{};
    MILBody h1, h2;
    mil_position point;
    mil_vector normal;
    ASSERT_EQ(FindSymmetryPlane(m_doc2.Get(), body, h1, h2, point, normal), 1) << "each is symmetric about x";
    qmmrlSymmetryLevel chain(nullptr, h1, h2, 0, point, normal);
    for (const qmmrlSymmetryLevel* level = &chain; level; level = level->child)
      EXPECT_LT(MirrorDeviation(*level), 1e-6) << "level " << level->level << " normal " << level->normal.x << " "
                                               << level->normal.y << " " << level->normal.z;
    if (name == "sot23.step") {
      EXPECT_NE(parallel(chain.normal, mil_vector(1, 0, 0)), 0);
    }
    m_doc2.Reset();
    EndTool();
  }
}

}  // namespace halvory::test
