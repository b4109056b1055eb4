// The paint run on parts made by the host's modeller: what it paints, the journal lines it writes
// (outside the tool's skipped block, replaying through the automation object), the progress
// window and Escape, the targets that cannot be painted; and the automation object's result
// codes. Volumes of painted drafts are checked against OCCT's drafted solids.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/qmsrvServices.h"
#include "journal/qmMacrocvObject.h"
#include "paint/control/modCvdbrFeature.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "paint/control/qmdbrcvCmdDabrino.h"
#include "paint/control/qmdbrcvInterface.h"
#include "paint/control/tests/DabrinoFixture.h"
#include "paint/control/tests/PaintBodies.h"
#include "paint/wrappers/modCvdbrDomeRibDraft.h"
#include "paint/wrappers/modCvdbrShellScale.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ITexture.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

using namespace paint_parts;
namespace requestlog = platform::requestlog;

double Volume(host::HostDocument* doc) {
  com::ComPtr<IModelDocExtension> extension;
  doc->AsModelDoc2()->GetExtension(extension.Put());
  double values[12] = {};
  long status = -1;
  if (extension) extension->GetMassProperties(0, &status, values);
  EXPECT_EQ(status, 0);
  return values[3];
}

// Takes what an earlier run left in the queue (a key the progress window stopped at), ending
// with a look that finds nothing: the next look begins a pump.
void DrainQueue() {
  MSG msg{};
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

// The pumps of a run: Escape queued at the chosen one, each counted.
struct PumpPlan {
  unsigned start = 0;
  unsigned escapeAt = 0;  // relative to the plan's start; 0: never
  unsigned seen = 0;
  static void Observe(void* context, unsigned pump) {
    auto* plan = static_cast<PumpPlan*>(context);
    plan->seen = pump - plan->start;
    if (plan->escapeAt && plan->seen == plan->escapeAt) platform::QueueKey(VK_ESCAPE);
  }
};

class PaintRunTest : public DabrinoTest {
 protected:
  void SetUp() override {
    DabrinoTest::SetUp();
    ASSERT_TRUE(StartApp());
    BuildPaintableIdTable();
  }

  // The pane's set: the skip of tool 6 opened as the pane opens it, source and targets from
  // the host's selection.
  qmdbrCvSet* PaneSet(RecordingView& view, host::HostDocument* doc, const std::vector<std::string>& picks) {
    // The coordination object is process-wide: a skip an earlier test left open ends first.
    if (qmcvAdminInterface* admin = GetDabrinoApp()->GetQMAdmin()) {
      admin->UnSkipPlayBack(6, m_host.Get());
      admin->SkipPlayBack(6, m_host.Get());
    }
    m_skipOpened = m_host->Journal().size();
    doc->AsModelDoc()->ClearSelection2(VARIANT_TRUE);
    for (const std::string& name : picks) SelectFeature(doc, name, true);
    qmdbrCvSet* set = OpenSet(view);
    set->InitFromSelection();
    return set;
  }

  void TearDown() override {
    DrainQueue();
    if (qmdbrCvApp* app = GetDabrinoApp())
      if (qmcvAdminInterface* admin = app->GetQMAdmin()) admin->UnSkipPlayBack(6, m_host.Get());
    DabrinoTest::TearDown();
  }

  // The journal lines from `from` on that stand outside the skipped blocks.
  std::vector<std::string> OpenLines(size_t from) const {
    std::vector<std::string> out;
    // Inside the skip the pane opened.
    int depth = 1;
    const auto& journal = m_host->Journal();
    for (size_t i = m_skipOpened; i < journal.size(); ++i) {
      const std::string& line = journal[i];
      if (line == kSkipOpenCondition) {
        ++depth;
        continue;
      }
      if (line == kSkipCloseCondition) {
        --depth;
        continue;
      }
      if (i >= from && depth == 0 && line != kSkipOpenComment && line != kSkipCloseComment) out.push_back(line);
    }
    return out;
  }

  std::string Quoted(const std::string& text) const {
    return qmMacrocvObject::QuoteText(CString(text)).str();
  }

  std::string PaintLine(const std::string& source, const std::string& target, host::HostDocument* doc,
                        bool appearance) const {
    return "longstatus = cvHalvoryDabrino.Dabrino2(\"" + source + "@" + doc->Path() + "\", \"" + target + "@" +
           doc->Path() + "\", " + (appearance ? "True" : "False") + " )";
  }

  std::string Banner() const { return qmMacrocvCommentObject("Dabrino", 0).GetText().str(); }

  size_t m_skipOpened = 0;
};

// ---- The run ---------------------------------------------------------------------------------------

TEST_F(PaintRunTest, TwoSameKindTargetsArePaintedJournaledAndLeaveTheSet) {
  const double a3 = 3.0 * M_PI / 180, a5 = 5.0 * M_PI / 180, a2 = 2.0 * M_PI / 180;
  host::DocumentModel model = DraftModel({{0, a3, 0}, {0, a5, 0}, {0, a2, 0}});
  host::HostDocument* doc = OpenModel("drafts.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = PaneSet(view, doc, {"Draft1", "Draft2", "Draft3"});
  ASSERT_EQ(set->GetTargetCount(), 2);
  const size_t before = m_host->Journal().size();
  PumpPlan plan;
  DrainQueue();
  plan.start = platform::MessagePumpCount();
  void* previousContext = nullptr;
  auto previous = platform::SetPumpObserver(&PumpPlan::Observe, &plan, &previousContext);
  view.calls.clear();
  set->Paint(true);
  platform::SetPumpObserver(previous, previousContext);
  EXPECT_EQ(set->GetTargetCount(), 0);
  EXPECT_EQ(SourceName(set), "Draft1");
  // One step and one look at the queue per target.
  EXPECT_EQ(plan.seen, 2u);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"remove 0", "remove 0"}));
  for (const char* name : {"Draft2", "Draft3"}) EXPECT_NEAR(HostDouble(Feature(doc, name).Get(), "Angle"), a3, 1e-12);
  // The add-in's and the tool's lines come once, before the manager's first paint line.
  const std::vector<std::string> expected = {
      "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")",
      "Set cvHalvoryDabrino = cvHalvory.Dabrino",
      PaintLine("Draft1", "Draft2", doc, true),
      Banner(),
      PaintLine("Draft1", "Draft3", doc, true),
      Banner(),
  };
  EXPECT_EQ(OpenLines(before), expected);
  EXPECT_FALSE(GetDabrinoApp()->IsBusy());
}

TEST_F(PaintRunTest, ATargetOfAnotherKindWithoutAppearanceKeepsItsValuesAndLeaves) {
  host::DocumentModel model = DomeModel({0.005, 0.004});
  Named(model, "Dome1").display = std::array<double, 9>{1, 0, 0, 0.3, 0.8, 0.5, 0.4, 0.0, 0.1};
  host::HostDocument* doc = OpenModel("domes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = PaneSet(view, doc, {"Dome1", "Post2"});
  ASSERT_EQ(set->GetTargetCount(), 1);
  const size_t before = m_host->Journal().size();
  auto appearance = [&] {
    std::array<double, 9> values{};
    const HRESULT hr = Feature(doc, "Post2")->GetMaterialPropertyValues(values.data());
    return std::make_pair(hr, values);
  };
  const auto own = appearance();
  requestlog::Scope log;
  set->Paint(false);
  EXPECT_EQ(set->GetTargetCount(), 0);
  for (const std::string& name : requestlog::Names()) {
    EXPECT_NE(name, "IFeature::ModifyDefinition");
    EXPECT_NE(name, "IFeature::SetMaterialPropertyValues");
    EXPECT_NE(name, "IPartDoc::EditRebuild");
  }
  EXPECT_EQ(appearance(), own);
  const std::vector<std::string> lines = OpenLines(before);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[lines.size() - 2], PaintLine("Dome1", "Post2", doc, false));
}

TEST_F(PaintRunTest, ATargetFailingItsStatusStaysAndTheNextIsPainted) {
  host::DocumentModel model = DomeModel({0.006, 0.003, 0.002});
  host::HostDocument* doc = OpenModel("domes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = PaneSet(view, doc, {"Dome1", "Dome2", "Dome3"});
  ASSERT_EQ(set->GetTargetCount(), 2);
  const size_t messages = m_host->Messages().size();
  const size_t before = m_host->Journal().size();
  requestlog::Scope log;
  requestlog::InjectAnswer("IFeature::GetErrorCode", 3, 1);
  set->Paint(true);
  ASSERT_EQ(TargetNames(set), (std::vector<std::string>{"Dome2"}));
  ASSERT_EQ(m_host->Messages().size(), messages + 1);
  const std::string dome2 = "Dome2@domes.crvprt";
  EXPECT_EQ(m_host->Messages().back().text, qmsrvFormatText(CString(DabrinoString(520)), {CString(dome2)}).str());
  EXPECT_NE(m_host->Messages().back().text.find(dome2), std::string::npos);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Dome2").Get(), "Height"), 0.003);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Dome3").Get(), "Height"), 0.006);
  // No line for the target that failed its status.
  const std::vector<std::string> lines = OpenLines(before);
  int paintLines = 0;
  for (const std::string& line : lines) paintLines += line.find(".Dabrino2(") != std::string::npos;
  EXPECT_EQ(paintLines, 1);
  EXPECT_EQ(lines[lines.size() - 2], PaintLine("Dome1", "Dome3", doc, true));
}

TEST_F(PaintRunTest, EscapeWhileTheFirstTargetIsPaintedStopsBeforeTheSecond) {
  host::DocumentModel model = DomeModel({0.006, 0.003, 0.002});
  host::HostDocument* doc = OpenModel("domes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = PaneSet(view, doc, {"Dome1", "Dome2", "Dome3"});
  PumpPlan plan;
  DrainQueue();
  plan.start = platform::MessagePumpCount();
  plan.escapeAt = 2;
  void* previousContext = nullptr;
  auto previous = platform::SetPumpObserver(&PumpPlan::Observe, &plan, &previousContext);
  set->Paint(true);
  platform::SetPumpObserver(previous, previousContext);
  EXPECT_EQ(TargetNames(set), (std::vector<std::string>{"Dome3"}));
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Dome2").Get(), "Height"), 0.006);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Dome3").Get(), "Height"), 0.002);
  EXPECT_FALSE(GetDabrinoApp()->IsBusy());
}

// A refused target used to get a null new wrapper when it could not be made again.
TEST_F(PaintRunTest, ARefusedTargetIsReadAgainOrLeavesWhenItCannotBe) {
  host::DocumentModel model = DomeModel({0.006, 0.003, 0.002});
  host::HostDocument* doc = OpenModel("domes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* what;
    bool wrapperFails;
    std::vector<std::string> left;
  };
  // Dome3 is painted in both; Dome2 stays with its values read again, or leaves.
  const Case cases[] = {{"read again", false, {"Dome2"}}, {"not made again", true, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingView view;
    qmdbrCvSet* set = PaneSet(view, doc, {"Dome1", "Dome2", "Dome3"});
    const size_t messages = m_host->Messages().size();
    const size_t before = m_host->Journal().size();
    struct Plan {
      bool wrapperFails;
      int writes = 0;
    } plan{c.wrapperFails};
    requestlog::Scope log;
    // The host refuses Dome2's definition; Dome3 (the second write) is taken.
    requestlog::SetObserver(
        [](std::string_view name, void* data) {
          auto* p = static_cast<Plan*>(data);
          if (name == "IFeature::ModifyDefinition" && ++p->writes == 1) {
            requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1);
            if (p->wrapperFails) requestlog::InjectFailure("IFeature::GetTypeName2", E_FAIL, 1);
          }
        },
        &plan);
    set->Paint(true);
    requestlog::SetObserver(nullptr, nullptr);
    EXPECT_EQ(TargetNames(set), c.left);
    EXPECT_EQ(set->currentTargets.GetSize(), set->newTargets.GetSize());
    for (moddbrFeature* t : set->newTargets) EXPECT_NE(t, nullptr);
    ASSERT_EQ(m_host->Messages().size(), messages + 1);
    EXPECT_EQ(m_host->Messages().back().text,
              qmsrvFormatText(CString(DabrinoString(519)), {CString("Dome2@domes.crvprt")}).str());
    // The line was written before the host refused the paint.
    const std::vector<std::string> lines = OpenLines(before);
    EXPECT_NE(std::find(lines.begin(), lines.end(), PaintLine("Dome1", "Dome2", doc, true)), lines.end());
    if (!c.wrapperFails) {
      // Read again from the host: the refused target shows its own height as its current value.
      EXPECT_DOUBLE_EQ(*set->GetWrapper(qmCvDbrCurrentTarget, 0)->FindParam(kDbrDomeHeight)->ValueAs<double>(), 0.003);
      EXPECT_DOUBLE_EQ(*set->GetWrapper(qmCvDbrNewTarget, 0)->FindParam(kDbrDomeHeight)->ValueAs<double>(), 0.006);
    }
    GetDabrinoApp()->DeletePaintSet();
  }
}

TEST_F(PaintRunTest, NamesAreWrittenAsPlayBackReadsTexts) {
  qmMacrocvDimObject status(qmcvMacroVarLong, "longstatus");
  qmMacrocvDimObject tool(qmcvMacroVarObject, "cvHalvoryDabrino");
  struct Case {
    std::string source, target;
    bool appearance;
    std::string expected;
  };
  const Case cases[] = {
      {"Draft1@/p/a.crvprt", "Draft2@/p/a.crvprt", true,
       "longstatus = cvHalvoryDabrino.Dabrino2(\"Draft1@/p/a.crvprt\", \"Draft2@/p/a.crvprt\", True )"},
      {"Say \"hi\"@/p/q.crvprt", "T@/p/q.crvprt", false,
       "longstatus = cvHalvoryDabrino.Dabrino2(\"Say \"\"hi\"\"@/p/q.crvprt\", \"T@/p/q.crvprt\", False )"},
      {"Two\nlines@/p/b.crvprt", "T@/p/\"x\".crvprt", true,
       "longstatus = cvHalvoryDabrino.Dabrino2(\"Two\" & Chr(10) & \"lines@/p/b.crvprt\", \"T@/p/\"\"x\"\".crvprt\", "
       "True )"},
  };
  for (const Case& c : cases) {
    qmdbrcvCmdDabrino line(&status, &tool);
    EXPECT_EQ(line.withAppearance, 1);
    line.sourceText = CString(c.source);
    line.targetText = CString(c.target);
    line.withAppearance = c.appearance ? 1 : 0;
    EXPECT_EQ(line.GetText().str(), c.expected);
  }
}

// ---- Volumes against OCCT ------------------------------------------------------------------------

// A box with one side face drafted about the box's top by `angle` (the face's own way for a
// positive sign), as OCCT makes it: the volume.
double DraftedBoxVolume(double x0, double y0, double z0, double dx, double dy, double dz, double angle) {
  BRepPrimAPI_MakeBox box(gp_Pnt(x0, y0, z0), dx, dy, dz);
  const TopoDS_Shape shape = box.Shape();
  BRepOffsetAPI_DraftAngle draft(shape);
  // The side at y = y0 (the tower's first sketch segment runs along it).
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    GProp_GProps face;
    BRepGProp::SurfaceProperties(e.Current(), face);
    if (std::abs(face.CentreOfMass().Y() - y0) < 1e-9) {
      draft.Add(TopoDS::Face(e.Current()), gp_Dir(0, 0, 1), angle, gp_Pln(gp_Pnt(0, 0, z0 + dz), gp_Dir(0, 0, 1)));
      break;
    }
  }
  draft.Build();
  EXPECT_TRUE(draft.IsDone());
  GProp_GProps props;
  BRepGProp::VolumeProperties(draft.Shape(), props);
  return props.Mass();
}

TEST_F(PaintRunTest, APaintedDraftsVolumeIsOcctsDraftedSolid) {
  const double a3 = 3.0 * M_PI / 180, a6 = 6.0 * M_PI / 180;
  host::DocumentModel model = DraftModel({{0, a6, 0}, {0, a3, 0}});
  host::HostDocument* doc = OpenModel("drafts.crvprt", model);
  ASSERT_NE(doc, nullptr);
  // The blocks below the towers, then each tower (20 x 20 x 10 mm on top of them).
  const double length = 0.02 + 0.03 * 2;
  const double blocks = length * 0.06 * 0.03;
  auto tower = [](int k, double angle) { return DraftedBoxVolume(0.01 + 0.03 * k, 0.02, 0.03, 0.02, 0.02, 0.01, angle); };
  // Which way the host turns a face: the volume before painting tells it.
  const double before = Volume(doc);
  const double sign = std::abs(before - (blocks + tower(0, a6) + tower(1, a3))) <
                              std::abs(before - (blocks + tower(0, -a6) + tower(1, -a3)))
                          ? 1.0
                          : -1.0;
  EXPECT_NEAR(before, blocks + tower(0, sign * a6) + tower(1, sign * a3), 1e-10);
  EXPECT_GT(std::abs(tower(1, a6) - tower(1, a3)), 1e-9);
  RecordingView view;
  qmdbrCvSet* set = PaneSet(view, doc, {"Draft1", "Draft2"});
  set->Paint(false);
  EXPECT_EQ(set->GetTargetCount(), 0);
  EXPECT_NEAR(Volume(doc), blocks + tower(0, sign * a6) + tower(1, sign * a6), 1e-10);
}

// A block with a hole-wizard hole from its top to its bottom face (end condition 4) and a blind
// one beside it: the first's definition cannot be made at the second, which has no such face.
host::DocumentModel RefusedTransferModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long block = WithSketch(model, "Boss", "Block", Flat(0, 0, 0.04, 0.02, 0), {{"Depth", Num(0.01)}}).id;
  WithSketch(model, "HoleWzd", "ToBottom", PointsAt(0.01, {{0.01, 0.01}}), {{"Diameter", Num(0.004)}, {"EndCondition", Long(4)}})
      .references = {{2, {platform::FeatureFaceTag(block, platform::kTagStartCap)}, 0}};
  WithSketch(model, "HoleWzd", "Blind", PointsAt(0.01, {{0.03, 0.01}}), {{"Diameter", Num(0.003)}, {"Depth", Num(0.005)}});
  return model;
}

TEST_F(PaintRunTest, AHoleTransferTheHostRefusesIsReportedAndTheTargetStays) {
  host::DocumentModel model = RefusedTransferModel();
  host::HostDocument* doc = OpenModel("refused-transfer.crvprt", model);
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"ToBottom", "Blind"}) {
    long code = -1;
    Feature(doc, name)->GetErrorCode(&code);
    ASSERT_EQ(code, 0) << name;
  }
  const double volume = Volume(doc);
  RecordingView view;
  qmdbrCvSet* set = PaneSet(view, doc, {"ToBottom", "Blind"});
  const size_t messages = m_host->Messages().size();
  set->Paint(false);
  EXPECT_EQ(TargetNames(set), std::vector<std::string>{"Blind"});
  ASSERT_EQ(m_host->Messages().size(), messages + 1);
  EXPECT_EQ(m_host->Messages().back().text,
            qmsrvFormatText(CString(DabrinoString(519)), {CString("Blind@refused-transfer.crvprt")}).str());
  EXPECT_EQ(HostLong(Feature(doc, "Blind").Get(), "EndCondition"), 0);
  EXPECT_NEAR(Volume(doc), volume, 1e-15);
}

// A block (20 x 10 x 5 mm) with a red pad on it, scaled twice about its centroid: Grow uniform
// 1.5, then Grow2 uniform 2.
host::DocumentModel ScaleRunModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  WithSketch(model, "Boss", "Block", Flat(0, 0, 0.02, 0.01, 0), {{"Depth", Num(0.005)}});
  WithSketch(model, "Boss", "Pad", Flat(0.005, 0.002, 0.015, 0.008, 0.005), {{"Depth", Num(0.002)}})
      .display = std::array<double, 9>{1, 0, 0, 0.3, 0.8, 0.5, 0.4, 0.0, 0.1};
  Add(model, model.features, "Scale", "Grow", {{"Uniform", Bool(true)}, {"Factor", Num(1.5)}});
  Add(model, model.features, "Scale", "Grow2", {{"Uniform", Bool(true)}, {"Factor", Num(2)}});
  return model;
}

// The host's material values of a feature, with its answer (a scale has none of its own).
std::pair<HRESULT, std::array<double, 9>> AppearanceOf(IFeature* feature) {
  std::array<double, 9> values{};
  const HRESULT hr = feature->GetMaterialPropertyValues(values.data());
  return {hr, values};
}

// A scale neither gives nor takes the appearance: a painted pad keeps a scale's own, and a
// scale keeps its own when a red pad is painted onto it.
TEST_F(PaintRunTest, AScaleNeitherGivesNorTakesTheAppearanceInThePane) {
  host::DocumentModel model = ScaleRunModel();
  host::HostDocument* doc = OpenModel("scale-run.crvprt", model);
  ASSERT_NE(doc, nullptr);
  for (const auto& [source, target] : {std::pair{"Pad", "Grow"}, std::pair{"Grow", "Pad"}}) {
    SCOPED_TRACE(std::string(source) + " onto " + target);
    const auto own = AppearanceOf(Feature(doc, target).Get());
    RecordingView view;
    qmdbrCvSet* set = PaneSet(view, doc, {source, target});
    ASSERT_EQ(set->GetTargetCount(), 1);
    requestlog::Scope log;
    set->Paint(true);
    EXPECT_EQ(set->GetTargetCount(), 0);
    for (const std::string& name : requestlog::Names()) {
      EXPECT_NE(name, "IFeature::SetMaterialPropertyValues");
      EXPECT_NE(name, "IFeature::SetTexture");
    }
    EXPECT_EQ(AppearanceOf(Feature(doc, target).Get()), own);
    GetDabrinoApp()->DeletePaintSet();
  }
  // Between two scales the factor goes, as between any two features of one kind.
  RecordingView view;
  qmdbrCvSet* set = PaneSet(view, doc, {"Grow", "Grow2"});
  set->Paint(true);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Grow2").Get(), "Factor"), 1.5);
}

// A factor of 0 the host refuses: the run reports the target (string 519), which keeps its
// factor and its body.
TEST_F(PaintRunTest, AScaleFactorTheHostRefusesIsReportedAndTheTargetStays) {
  host::DocumentModel model = ScaleRunModel();
  host::HostDocument* doc = OpenModel("scale-run.crvprt", model);
  ASSERT_NE(doc, nullptr);
  const double volume = Volume(doc);
  RecordingView view;
  qmdbrCvSet* set = PaneSet(view, doc, {"Grow", "Grow2"});
  ASSERT_EQ(set->GetTargetCount(), 1);
  const double zero = 0.0;
  set->GetWrapper(qmCvDbrNewTarget, 0)->FindParam(kDbrScaleFactor)->SetValue(&zero);
  const size_t messages = m_host->Messages().size();
  set->Paint(false);
  EXPECT_EQ(TargetNames(set), std::vector<std::string>{"Grow2"});
  ASSERT_EQ(m_host->Messages().size(), messages + 1);
  EXPECT_EQ(m_host->Messages().back().text,
            qmsrvFormatText(CString(DabrinoString(519)), {CString("Grow2@scale-run.crvprt")}).str());
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Grow2").Get(), "Factor"), 2);
  EXPECT_NEAR(Volume(doc), volume, 1e-15);
}

// ---- The automation object ---------------------------------------------------------------------------

class PaintAutomationTest : public PaintRunTest {
 protected:
  long Call(const std::string& source, const std::string& target, bool appearance = true) {
    IDispatch* object = nullptr;
    EXPECT_EQ(DbrGetToolObject(m_host.Get(), &object), S_OK);
    if (!object) return -100;
    com::ComPtr<IDabrino> typed;
    object->QueryInterface(IID_OF(IDabrino), reinterpret_cast<void**>(typed.Put()));
    object->Release();
    if (!typed) return -101;
    long result = -102;
    BSTR s = CString(source).AllocSysString();
    BSTR t = CString(target).AllocSysString();
    EXPECT_EQ(typed->Dabrino2(s, t, appearance ? VARIANT_TRUE : VARIANT_FALSE, &result), S_OK);
    ::SysFreeString(s);
    ::SysFreeString(t);
    return result;
  }
};

TEST_F(PaintAutomationTest, EveryResultCode) {
  host::DocumentModel domes = DomeModel({0.006, 0.003});
  host::DocumentModel ribs = RibModel({{0.003, false, 0.0, false, false, false, 0, 0}});
  host::HostDocument* domeDoc = OpenModel("domes.crvprt", domes);
  host::HostDocument* ribDoc = OpenModel("ribs.crvprt", ribs);
  ASSERT_TRUE(domeDoc && ribDoc);
  const std::string d = domeDoc->Path(), r = ribDoc->Path();
  const std::string missing = (m_dir / "none.crvprt");
  struct Case {
    const char* what;
    std::string source, target;
    std::function<void()> arrange;
    long expected;
  };
  const Case cases[] = {
      {"no at sign in the source", "Dome1", "Dome2@" + d, nullptr, 11001},
      {"no at sign in the target", "Dome1@" + d, "Dome2", nullptr, 11002},
      {"a document neither opened nor open", "Dome1@" + missing, "Dome2@" + d, nullptr, 1},
      {"the target's document missing", "Dome1@" + d, "Dome2@" + missing, nullptr, 1},
      {"no such source feature", "Dome9@" + d, "Dome2@" + d, nullptr, 11003},
      {"no such target feature", "Dome1@" + d, "Rib9@" + r, nullptr, 11004},
      {"the same text twice, both features found", "Dome1@" + d, "Dome1@" + d, nullptr, 11005},
      // The rest after the first at sign is the path: its file name finds the open document,
      // which has no feature "Dome".
      {"an at sign in a name", "Dome@1@" + d, "Dome2@" + d, nullptr, 11003},
      {"an open answer with one of the bits 0x12411",
       "Dome1@" + d, "Dome2@" + d, [] { requestlog::InjectAnswer("ICorvane::OpenDoc6", 0x400, 1); }, 17},
      {"the source not listed as a feature", "Dome1@" + d, "Dome2@" + d,
       [] { requestlog::InjectAnswer("ISelectionMgr::GetSelectedObjectType3", 2, 1); }, 11011},
      {"the source in error", "Dome1@" + d, "Dome2@" + d, [] { requestlog::InjectAnswer("IFeature::GetErrorCode", 3, 1); },
       11006},
      {"no wrapper for the source", "Dome1@" + d, "Dome2@" + d,
       [] { requestlog::InjectFailure("IFeature::GetTypeName2", E_FAIL, 1); }, 11006},
      {"the host refuses the painted values", "Dome1@" + d, "Dome2@" + d,
       [] { requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1); }, 11008},
      {"two documents, kinds differ: appearance only", "Dome1@" + d, "Rib1@" + r, nullptr, 0},
      {"painted", "Dome1@" + d, "Dome2@" + d, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    requestlog::Scope log;
    if (c.arrange) c.arrange();
    EXPECT_EQ(Call(c.source, c.target), c.expected);
  }
  EXPECT_DOUBLE_EQ(HostDouble(Feature(domeDoc, "Dome2").Get(), "Height"), 0.006);
  {
    requestlog::Scope log;
    requestlog::InjectAnswer("IFeature::IsFrozen", 1, 1);
    EXPECT_EQ(Call("Dome1@" + d, "Dome2@" + d), 11009);
  }
  {
    struct Count {
      int frozen = 0;
    } count;
    requestlog::Scope log;
    requestlog::SetObserver(
        [](std::string_view name, void* data) {
          if (name == "IFeature::IsFrozen" && ++static_cast<Count*>(data)->frozen == 2)
            requestlog::InjectAnswer("IFeature::IsFrozen", 1, 1);
        },
        &count);
    EXPECT_EQ(Call("Dome1@" + d, "Dome2@" + d), 11010);
    requestlog::SetObserver(nullptr, nullptr);
  }
  {
    struct Count {
      int types = 0;
    } count;
    requestlog::Scope log;
    requestlog::SetObserver(
        [](std::string_view name, void* data) {
          if (name == "ISelectionMgr::GetSelectedObjectType3" && ++static_cast<Count*>(data)->types == 2)
            requestlog::InjectAnswer("ISelectionMgr::GetSelectedObjectType3", 2, 1);
        },
        &count);
    EXPECT_EQ(Call("Dome1@" + d, "Dome2@" + d), 11012);
    requestlog::SetObserver(nullptr, nullptr);
  }
  {
    // The target fails its status, the source too: both are asked, the source's answer given.
    requestlog::Scope log;
    requestlog::InjectAnswer("IFeature::GetErrorCode", 3, 2);
    EXPECT_EQ(Call("Dome1@" + d, "Dome2@" + d), 11006);
    const std::vector<std::string> names = requestlog::Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "IFeature::GetErrorCode"), 2);
  }
  {
    struct Count {
      int codes = 0;
    } count;
    requestlog::Scope log;
    requestlog::SetObserver(
        [](std::string_view name, void* data) {
          if (name == "IFeature::GetErrorCode" && ++static_cast<Count*>(data)->codes == 2)
            requestlog::InjectAnswer("IFeature::GetErrorCode", 3, 1);
        },
        &count);
    EXPECT_EQ(Call("Dome1@" + d, "Dome2@" + d), 11007);
    requestlog::SetObserver(nullptr, nullptr);
  }
  // No journal line, no message, no set left: the tool does not run afterwards.
  if (qmcvAdminInterface* admin = GetDabrinoApp()->GetQMAdmin()) {
    EXPECT_FALSE(admin->GetToolRunning(6));
  }
}

TEST_F(PaintAutomationTest, WithThePaneOpenEveryCallAnswers24AndAPaneGoneMakesANewApplication) {
  host::DocumentModel domes = DomeModel({0.006, 0.003});
  host::HostDocument* doc = OpenModel("domes.crvprt", domes);
  ASSERT_NE(doc, nullptr);
  const std::string d = doc->Path();
  RecordingView view;
  OpenSet(view);
  EXPECT_EQ(Call("Dome1@" + d, "Dome2@" + d), 24);
  EXPECT_EQ(Call("Dome1", "Dome2"), 24);
  GetDabrinoApp()->DeletePaintSet();
  // The pane's application goes; the object keeps its host and makes a new one.
  IDispatch* object = nullptr;
  ASSERT_EQ(DbrGetToolObject(m_host.Get(), &object), S_OK);
  GetDabrinoApp()->OnAppDestroyNotify();
  ASSERT_EQ(GetDabrinoApp(), nullptr);
  com::ComPtr<IDabrino> typed;
  object->QueryInterface(IID_OF(IDabrino), reinterpret_cast<void**>(typed.Put()));
  long result = -1;
  BSTR s = CString("Dome1@" + d).AllocSysString();
  BSTR t = CString("Dome2@" + d).AllocSysString();
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->Dabrino(s, t, &result), S_OK);
  ::SysFreeString(s);
  ::SysFreeString(t);
  EXPECT_EQ(result, 0);
  EXPECT_NE(GetDabrinoApp(), nullptr);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Dome2").Get(), "Height"), 0.006);
  typed.Reset();
  object->Release();
  EXPECT_EQ(qmdbrcvInterface::Peek(), nullptr);
}

TEST_F(PaintAutomationTest, KindsThatDifferWithoutAppearanceWriteNothing) {
  host::DocumentModel domes = DomeModel({0.006, 0.003});
  Named(domes, "Dome1").display = std::array<double, 9>{1, 0, 0, 0.3, 0.8, 0.5, 0.4, 0.0, 0.1};
  host::HostDocument* doc = OpenModel("domes.crvprt", domes);
  ASSERT_NE(doc, nullptr);
  const std::string d = doc->Path();
  requestlog::Scope log;
  EXPECT_EQ(Call("Dome1@" + d, "Post2@" + d, false), 0);
  for (const std::string& name : requestlog::Names()) {
    EXPECT_NE(name, "IFeature::ModifyDefinition");
    EXPECT_NE(name, "IFeature::SetMaterialPropertyValues");
    EXPECT_NE(name, "IFeature::SetTexture");
  }
}

TEST_F(PaintAutomationTest, AScaleNeitherGivesNorTakesTheAppearance) {
  host::DocumentModel model = ScaleRunModel();
  host::HostDocument* doc = OpenModel("scale-run.crvprt", model);
  ASSERT_NE(doc, nullptr);
  const std::string d = doc->Path();
  for (const auto& [source, target] : {std::pair{"Pad", "Grow"}, std::pair{"Grow", "Pad"}}) {
    SCOPED_TRACE(std::string(source) + " onto " + target);
    const auto own = AppearanceOf(Feature(doc, target).Get());
    requestlog::Scope log;
    EXPECT_EQ(Call(std::string(source) + "@" + d, std::string(target) + "@" + d, true), 0);
    for (const std::string& name : requestlog::Names()) EXPECT_NE(name, "IFeature::SetMaterialPropertyValues");
    EXPECT_EQ(AppearanceOf(Feature(doc, target).Get()), own);
  }
}

TEST_F(PaintAutomationTest, AHoleTransferTheHostRefusesAnswers11008) {
  host::DocumentModel model = RefusedTransferModel();
  host::HostDocument* doc = OpenModel("refused-transfer.crvprt", model);
  ASSERT_NE(doc, nullptr);
  const std::string d = doc->Path();
  EXPECT_EQ(Call("ToBottom@" + d, "Blind@" + d, false), 11008);
  EXPECT_EQ(HostLong(Feature(doc, "Blind").Get(), "EndCondition"), 0);
  // The other way round the transfer is made: the blind hole's definition fits anywhere.
  EXPECT_EQ(Call("Blind@" + d, "ToBottom@" + d, false), 0);
  EXPECT_EQ(HostLong(Feature(doc, "ToBottom").Get(), "EndCondition"), 0);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "ToBottom").Get(), "Diameter"), 0.003);
}

// Open CASCADE's models opened as parts, an imported feature per body: each takes the source's
// colour, light values and texture (read back from the host), and nothing else: the part keeps
// its volume and OCCT's check of its solids.
TEST_F(PaintAutomationTest, ImportedFeaturesOfOpenCascadeModelsTakeTheAppearanceOnly) {
  host::DocumentModel look = DomeModel({0.005});
  // Channels of whole bytes: the host holds the colour as 0 to 255 a channel.
  const std::array<double, 9> display{0.8, 0.2, 0.4, 0.3, 0.7, 0.5, 0.25, 0.1, 0.05};
  Named(look, "Dome1").display = display;
  Named(look, "Dome1").textures[""] = host::TextureRecord{"checker", "", 2.0, 30.0, true};
  host::HostDocument* source = OpenModel("look.crvprt", look);
  ASSERT_NE(source, nullptr);
  const std::string from = "Dome1@" + source->Path();
  int opened = 0;
  for (const char* model : {"step/screw.step", "step/linkrods.step", "occ/CrankArm.brep", "iges/bearing.iges"}) {
    SCOPED_TRACE(model);
    const std::string path = std::string("/usr/share/opencascade/data/") + model;
    if (!std::filesystem::exists(path)) continue;
    long errors = 0, warnings = 0;
    std::string reason;
    host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    ASSERT_NE(doc, nullptr) << reason;
    ++opened;
    const std::string saved = m_dir / (std::filesystem::path(model).stem().string() + ".crvprt");
    VARIANT_BOOL ok = VARIANT_FALSE;
    BSTR to = CString(saved).AllocSysString();
    doc->AsModelDoc2()->SaveAs4(to, 0, &errors, &warnings, &ok);
    ::SysFreeString(to);
    ASSERT_EQ(ok, VARIANT_TRUE);
    const TopoDS_Shape before = paint_bodies::PartShape(doc);
    const double volume = paint_bodies::VolumeOf(before);
    const bool valid = BRepCheck_Analyzer(before).IsValid();
    std::vector<std::string> imported;
    for (const auto& f : doc->Model().features)
      if (f.typeName == "Imported") imported.push_back(f.name);
    ASSERT_FALSE(imported.empty());
    for (const std::string& name : imported) EXPECT_EQ(Call(from, name + "@" + saved, true), 0) << name;
    for (const std::string& name : imported) {
      SCOPED_TRACE(name);
      std::array<double, 9> values{};
      Feature(doc, name)->GetMaterialPropertyValues(values.data());
      for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(values[k], display[k], 1e-12) << k;
      com::ComPtr<ITexture> t;
      BSTR configuration = CString().AllocSysString();
      Feature(doc, name)->GetTextureIn(configuration, t.Put());
      ::SysFreeString(configuration);
      ASSERT_TRUE(t);
      BSTR texture = nullptr;
      t->GetName(&texture);
      EXPECT_EQ(com::ToString(texture), "checker");
      ::SysFreeString(texture);
    }
    const TopoDS_Shape after = paint_bodies::PartShape(doc);
    EXPECT_NEAR(paint_bodies::VolumeOf(after), volume, 1e-12 * std::abs(volume));
    EXPECT_EQ(BRepCheck_Analyzer(after).IsValid(), valid);
    m_host->CloseDocument(doc);
  }
  if (opened == 0) {
    GTEST_SKIP() << "occt-misc is not installed";
  }
}

}  // namespace
}  // namespace halvory::test
