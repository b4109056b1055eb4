// The symmetry page's automatic mode on real blocks: a box's three nested planes shown as
// halves with the tree rolled back, accepting a half making one reference plane per level down
// to it and splitting the part there, every way of leaving without accepting putting the model
// back as it was, the refusals (two bodies, no plane), and the points a plane is made through.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <cmath>

#include "MIL/mil_tolerance.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/host/geometry/BodyStore.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlSymmetrySearch.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

using com::ComPtr;

namespace {

constexpr double kBoxVolume = 0.08 * 0.05 * 0.02;

// A box off the origin and turned about z, so that no plane lines up with the model's axes.
TopoDS_Shape TurnedBox() {
  gp_Trsf turn;
  turn.SetRotation(gp_Ax1(gp::Origin(), gp::DZ()), 0.3);
  gp_Trsf move;
  move.SetTranslation(gp_Vec(0.01, -0.02, 0.005));
  return BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(0.08, 0.05, 0.02).Shape(), move * turn).Shape();
}

// Blind holes at generic places: no plane through the centre of mass mirrors the block.
TopoDS_Shape HoledBlock() {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(0.1, 0.06, 0.02).Shape();
  for (auto [x, y, r] : {std::tuple{0.021, 0.013, 0.006}, {0.067, 0.041, 0.004}, {0.083, 0.017, 0.009}})
    block = BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 0.008), gp::DZ()), r, 0.04).Shape()).Shape();
  return block;
}

std::vector<std::string> TypedFeatureNames(host::HostDocument* doc) {
  std::vector<std::string> names;
  for (const auto& f : doc->Model().features) names.push_back(f.typeName + ":" + f.name);
  return names;
}

// The solid bodies of the part: their count and total volume.
std::pair<int, double> Solids(host::HostDocument* doc) {
  int count = 0;
  double volume = 0;
  for (const auto& body : doc->Bodies()) {
    long type = -1;
    body->GetType(&type);
    if (type != HOST_BODY_SOLID) continue;
    double v[12] = {};
    body->IGetMassProperties(1.0, v);
    ++count;
    volume += v[3];
  }
  return {count, volume};
}

long RenderMode(host::HostDocument* doc) {
  long mode = -1;
  if (doc->ActiveView()) doc->ActiveView()->GetRenderMode(&mode);
  return mode;
}

bool RolledBack(host::HostDocument* doc, const std::string& name) {
  host::FeatureRecord* f = doc->FindFeatureByName(name);
  VARIANT_BOOL rolled = VARIANT_FALSE;
  if (f) doc->FeatureObject(f->id)->IsRolledBack(&rolled);
  return rolled != 0;
}

}  // namespace

class SymmetryAutoTest : public SymmetryTest {
 protected:
  void TearDown() override {
    m_doc = nullptr;
    SymmetryTest::TearDown();
  }
  // Opens a part of the shape and the symmetry page on it.
  bool OpenPage(const TopoDS_Shape& shape, int bodies = 1) {
    if (!g_pToolApp && StartTool() != 0) return false;
    PartFile part;
    for (int i = 0; i < bodies; ++i) {
      gp_Trsf move;
      move.SetTranslation(gp_Vec(0.3 * i, 0, 0));
      part.AddBodyFeature("Boss", "Block" + std::to_string(i),
                          part.AddBody(BRepBuilderAPI_Transform(shape, move).Shape(), "Block" + std::to_string(i)));
    }
    const std::string path = m_dir / ("auto" + std::to_string(++m_files) + ".crvprt");
    part.Write(path);
    m_doc = Open(path);
    if (!m_doc) return false;
    MirelleCommand();
    qmmrlDoc* tool = ActiveToolDoc();
    m_page = tool ? tool->GetPage() : nullptr;
    m_hostPage = m_host->PropertyPages().Pages().empty() ? nullptr : m_host->PropertyPages().Pages().back();
    return m_page && m_hostPage;
  }
  // A control's shown state, else the first group of the id's (the options group for 1).
  bool Visible(long id) {
    if (host::HostPageControl* control = m_hostPage->FindControl(id)) return control->Visible();
    for (const auto& g : m_hostPage->Groups())
      if (g->Id() == id) return g->Visible();
    ADD_FAILURE() << "no control " << id;
    return false;
  }
  std::vector<const qmmrlSymmetryLevel*> Levels() {
    std::vector<const qmmrlSymmetryLevel*> chain;
    for (const qmmrlSymmetryLevel* l = g_symmetryLevelHead; l; l = l->child) chain.push_back(l);
    return chain;
  }

  host::HostDocument* m_doc = nullptr;
  qmPMPageMirelle* m_page = nullptr;
  host::HostPropertyPage* m_hostPage = nullptr;
  int m_files = 0;
};

TEST_F(SymmetryAutoTest, ABoxShowsItsNestedHalvesWithTheTreeRolledBack) {
  ASSERT_TRUE(OpenPage(TurnedBox()));
  const long renderBefore = RenderMode(m_doc);
  ASSERT_TRUE(m_hostPage->UserChooseOption(kMrlOptionAutomatic));
  EXPECT_TRUE(m_page->IsAutomaticMode());

  const auto chain = Levels();
  ASSERT_EQ(chain.size(), 3u);
  for (size_t i = 0; i < chain.size(); ++i)
    EXPECT_NEAR(Solids(m_doc).second / std::pow(2.0, double(i + 1)), [&] {
      double v = 0;
      chain[i]->firstHalf.GetMassProperties(nullptr, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      return v;
    }(), 1e-9);
  // Half A of every level and half B of the deepest are shown in the part, in the search's colour.
  const std::vector<IBody2*> shown = platform::ShownBodies(m_doc->AsModelDoc());
  const std::vector<IBody2*> expected = {chain[0]->firstHalf.GetHostPtr(), chain[1]->firstHalf.GetHostPtr(),
                                         chain[2]->firstHalf.GetHostPtr(), chain[2]->secondHalf.GetHostPtr()};
  EXPECT_EQ(shown, expected);
  for (IBody2* body : shown) EXPECT_EQ(platform::ShownBodyColour(body), 100);

  // The tree is rolled back to just below the origin; the bar remembers where it stood.
  EXPECT_EQ(m_page->GetRollBackFeatureName(), "Block0");
  EXPECT_EQ(m_page->GetRollForwardFeatureName(), "Block0");
  EXPECT_TRUE(RolledBack(m_doc, "Block0"));
  EXPECT_FALSE(RolledBack(m_doc, "Origin"));
  // The part's body, made by the rolled-back feature, gives way to the halves in the picture.
  EXPECT_TRUE(m_doc->IsRolledBackBody(m_doc->Bodies().front().Get()));

  // The layout: the message and the body group; the options, colours and Check button hidden.
  EXPECT_TRUE(Visible(kMrlGroupBody));
  EXPECT_TRUE(m_hostPage->FindControl(kMrlBoxAcceptBody)->HasSelectionFocus());
  for (long id : {long(kMrlGroupOptions), long(kMrlOptionPlane), long(kMrlOptionAutomatic), long(kMrlButtonCheck),
                  long(kMrlGroupResults)})
    EXPECT_FALSE(Visible(id)) << id;
  EXPECT_EQ(m_hostPage->FindControl(kMrlLabelMessage)->Caption(),
            "A plane of symmetry was found. Select the body to accept it or check again.");
  EXPECT_EQ(RenderMode(m_doc), 5);
  (void)renderBefore;
}

TEST_F(SymmetryAutoTest, AcceptingAHalfMakesOnePlanePerLevelAndKeepsThatPiece) {
  struct Case {
    size_t level;
    bool halfB;
    int planes;
  } const cases[] = {{0, false, 1}, {1, false, 2}, {2, false, 3}, {2, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.halfB ? " half B" : " half A"));
    ASSERT_TRUE(OpenPage(TurnedBox()));
    const auto before = TypedFeatureNames(m_doc);
    const long renderBefore = RenderMode(m_doc);
    ASSERT_TRUE(m_hostPage->UserChooseOption(kMrlOptionAutomatic));
    const auto chain = Levels();
    ASSERT_EQ(chain.size(), 3u);
    const qmmrlSymmetryLevel* level = chain[c.level];
    IBody2* half = (c.halfB ? level->secondHalf : level->firstHalf).GetHostPtr();
    mil_position centre;
    double halfVolume = 0;
    (c.halfB ? level->secondHalf : level->firstHalf)
        .GetMassProperties(&centre, &halfVolume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<mil_position> points;
    std::vector<mil_vector> normals;
    for (size_t i = 0; i <= c.level; ++i) {
      points.push_back(chain[i]->point);
      normals.push_back(chain[i]->normal);
    }

    ASSERT_TRUE(m_hostPage->UserSelectEntity(kMrlBoxAcceptBody, half, host::kSelBody));
    EXPECT_TRUE(Visible(kMrlButtonCreate));
    EXPECT_EQ(m_page->GetAcceptedBody(), half);
    ASSERT_TRUE(m_hostPage->UserPress(kMrlButtonCreate));
    m_page = nullptr;  // gone with the close

    // One new plane per level down to the half, each through that level's point and normal to its normal.
    const auto after = TypedFeatureNames(m_doc);
    ASSERT_EQ(after.size(), before.size() + size_t(c.planes) + 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    for (int i = 0; i < c.planes; ++i) {
      const std::string& name = after[before.size() + size_t(i)];
      EXPECT_EQ(name.substr(0, 9), "RefPlane:") << name;
      host::FeatureRecord* f = m_doc->FindFeatureByName(name.substr(9));
      ASSERT_NE(f, nullptr);
      ComPtr<IUnknown> specific;
      m_doc->FeatureObject(f->id)->GetSpecificFeature2(specific.Put());
      ComPtr<IRefPlane> plane;
      ASSERT_TRUE(specific && SUCCEEDED(specific->QueryInterface(IID_OF(IRefPlane), reinterpret_cast<void**>(plane.Put()))));
      double origin[3], normal[3];
      ASSERT_EQ(plane->GetPlaneGeometry(origin, normal), S_OK);
      const mil_vector n(normal[0], normal[1], normal[2]);
      EXPECT_NEAR(std::fabs(dot(n, normals[size_t(i)])), 1.0, 1e-9);
      EXPECT_NEAR(dot(mil_position(origin[0], origin[1], origin[2]) - points[size_t(i)], n), 0.0, 1e-9);
    }
    // The split comes last, named by the tool, and the part is the one piece at the half.
    EXPECT_EQ(after.back(), "SplitBody:Find symmetry plane automatically");
    const auto [count, volume] = Solids(m_doc);
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(volume, halfVolume, 1e-10);
    EXPECT_NEAR(volume, kBoxVolume / std::pow(2.0, double(c.planes)), 1e-10);
    double v[12] = {};
    m_doc->Bodies().front()->IGetMassProperties(1.0, v);
    EXPECT_TRUE(same_point(mil_position(v[0], v[1], v[2]), centre));
    // Nothing of the mode is left: the bar at the end, no half shown, the view as it was.
    EXPECT_EQ(m_doc->Model().rollbackBefore, "");
    EXPECT_TRUE(platform::ShownBodies(m_doc->AsModelDoc()).empty());
    EXPECT_EQ(g_symmetryLevelHead, nullptr);
    EXPECT_EQ(RenderMode(m_doc), renderBefore);
    EXPECT_TRUE(m_host->PropertyPages().Pages().empty());
  }
}

TEST_F(SymmetryAutoTest, LeavingWithoutAcceptingLeavesTheModelAsItWas) {
  enum Way { kCancel, kOkWithoutChoice, kChosenThenCancel, kBackToPlaneThenCancel, kUserBarThenCancel };
  for (Way way : {kCancel, kOkWithoutChoice, kChosenThenCancel, kBackToPlaneThenCancel, kUserBarThenCancel}) {
    SCOPED_TRACE(int(way));
    ASSERT_TRUE(OpenPage(TurnedBox()));
    // A bar the user placed goes back where it was.
    const std::string bar = way == kUserBarThenCancel ? "Block0" : "";
    if (way == kUserBarThenCancel) {
      ComPtr<IFeatureManager> fm;
      m_doc->GetFeatureManager(fm.Put());
      VARIANT_BOOL done = VARIANT_FALSE;
      BSTR name = SysAllocStringFrom(bar);
      fm->EditRollback(3, name, &done);
      SysFreeString(name);
      ASSERT_TRUE(done);
    }
    const auto before = TypedFeatureNames(m_doc);
    const auto solidsBefore = Solids(m_doc);
    const long renderBefore = RenderMode(m_doc);
    ASSERT_TRUE(m_hostPage->UserChooseOption(kMrlOptionAutomatic));
    ASSERT_EQ(Levels().size(), 3u);
    if (way == kChosenThenCancel) {
      ASSERT_TRUE(m_hostPage->UserSelectEntity(kMrlBoxAcceptBody, Levels()[0]->firstHalf.GetHostPtr(), host::kSelBody));
    }
    if (way == kBackToPlaneThenCancel) {
      // The search hides both options; the mode is left through option 24's handler.
      EXPECT_FALSE(Visible(kMrlOptionPlane));
      m_page->OnOptionChanged(kMrlOptionPlane);
      EXPECT_FALSE(m_page->IsAutomaticMode());
      // Back in the options layout, the tree rolled forward and the halves gone at once.
      EXPECT_TRUE(Visible(kMrlGroupOptions));
      EXPECT_FALSE(Visible(kMrlGroupBody));
      EXPECT_EQ(m_doc->Model().rollbackBefore, "");
      EXPECT_TRUE(platform::ShownBodies(m_doc->AsModelDoc()).empty());
      EXPECT_EQ(RenderMode(m_doc), renderBefore);
    }
    ASSERT_TRUE(m_hostPage->UserClose(way == kOkWithoutChoice ? 1 : 2));
    EXPECT_EQ(TypedFeatureNames(m_doc), before);
    EXPECT_EQ(Solids(m_doc).first, solidsBefore.first);
    EXPECT_NEAR(Solids(m_doc).second, solidsBefore.second, 1e-12);
    EXPECT_EQ(m_doc->Model().rollbackBefore, bar);
    EXPECT_EQ(RolledBack(m_doc, "Block0"), !bar.empty());
    EXPECT_EQ(m_doc->IsRolledBackBody(m_doc->Bodies().front().Get()), !bar.empty());
    EXPECT_TRUE(platform::ShownBodies(m_doc->AsModelDoc()).empty());
    EXPECT_EQ(RenderMode(m_doc), renderBefore);
    EXPECT_TRUE(m_host->PropertyPages().Pages().empty());
  }
}

TEST_F(SymmetryAutoTest, TheModeIsRefusedWithoutOneBodyOrWithoutAPlane) {
  struct Case {
    const char* what;
    TopoDS_Shape shape;
    int bodies;
    const char* message;
  } const cases[] = {
      {"two bodies", TurnedBox(), 2, "Symmetry planes can be searched only in a part with exactly one solid body."},
      {"holed block", HoledBlock(), 1, "No plane of symmetry was found in the body."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OpenPage(c.shape, c.bodies));
    const auto before = TypedFeatureNames(m_doc);
    const long renderBefore = RenderMode(m_doc);
    // The user's own roll-back bar, above the last body's feature, stays where it is.
    const std::string last = "Block" + std::to_string(c.bodies - 1);
    ComPtr<IFeatureManager> fm;
    m_doc->GetFeatureManager(fm.Put());
    VARIANT_BOOL done = VARIANT_FALSE;
    BSTR name = SysAllocStringFrom(last);
    fm->EditRollback(3, name, &done);
    SysFreeString(name);
    ASSERT_TRUE(done);
    m_agent.ClearEvents();
    ASSERT_TRUE(m_hostPage->UserChooseOption(kMrlOptionAutomatic));
    const auto texts = m_agent.MessageBoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], c.message);
    EXPECT_FALSE(m_page->IsAutomaticMode());
    EXPECT_EQ(m_hostPage->FindControl(kMrlOptionPlane)->State(), 1);
    EXPECT_EQ(m_hostPage->FindControl(kMrlOptionAutomatic)->State(), 0);
    EXPECT_TRUE(Visible(kMrlGroupOptions));
    EXPECT_FALSE(Visible(kMrlGroupBody));
    EXPECT_EQ(m_doc->Model().rollbackBefore, last);
    EXPECT_TRUE(platform::ShownBodies(m_doc->AsModelDoc()).empty());
    EXPECT_EQ(RenderMode(m_doc), renderBefore);
    EXPECT_EQ(TypedFeatureNames(m_doc), before);
    ASSERT_TRUE(m_hostPage->UserClose(2));
    EXPECT_EQ(m_doc->Model().rollbackBefore, last);
  }
}

TEST(SymmetryAutoPlanePoints, ThreePointsOnTheUnitCircleAboutThePlanePoint) {
  const mil_position c(0.1, -0.2, 0.3);
  struct Case {
    mil_vector normal;
    mil_vector e1;  // the first point's direction
  } const cases[] = {
      {mil_vector(1, 0, 0), mil_vector(0, 1, 0)},
      {mil_vector(-1, 0, 0), mil_vector(0, 1, 0)},
      {mil_vector(0, 0, 1), mil_vector(0, 1, 0)},   // z × x
      {mil_vector(0, 1, 0), mil_vector(0, 0, -1)},  // y × x
  };
  for (const Case& k : cases) {
    std::vector<mil_position> points;
    qmPMPageMirelle::CirclePoints(3, 1.0, k.normal, c, points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(distance(points[0], c + k.e1), 0.0, 1e-12);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(distance(points[size_t(i)], c), 1.0, 1e-12);
      EXPECT_NEAR(dot(points[size_t(i)] - c, k.normal), 0.0, 1e-12);
      // 120 degrees apart: the chord of the unit circle is √3.
      EXPECT_NEAR(distance(points[size_t(i)], points[size_t((i + 1) % 3)]), std::sqrt(3.0), 1e-12);
    }
  }
}

}  // namespace halvory::test
