// The tool's life on a part from the document's side: what it hides and shows, the display
// mode and toggles it switches and puts back when the page closes, its length texts and the
// viewer file of a result.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/CCvGraphicsView.h"
#include "framework/QMFpArray.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/HostTypes.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/win/Module.h"
#include "platform/win/RequestLog.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltPageHolder.h"
#include "thickness/tool/tests/WelthamFixture.h"
#include "viewerconnector/tests/GlbReader.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

class WelthamToolTest : public WelthamRunTest {
 protected:
  // Every body of the tool's part in the host's order (one reference each, released at the
  // end of the test).
  std::vector<IBody2*> AllBodies(qmwltCvDoc* doc) {
    QMFpArray<IBody2*> list;
    doc->CollectBodies(list, host::kBodyAll, 0);
    std::vector<IBody2*> out;
    for (int i = 0; i < list.GetSize(); ++i) {
      out.push_back(list[i]);
      m_bodies.push_back(list[i]);
    }
    return out;
  }
  static bool Visible(qmwltCvDoc* doc, IBody2* body) {
    IPartDoc* part = doc->GetPartDoc();
    VARIANT_BOOL visible = VARIANT_FALSE;
    part->GetBodyVisible(body, &visible);
    part->Release();
    return visible != VARIANT_FALSE;
  }
  static IModelView* FirstView(qmwltCvDoc* doc) { return doc->GetViewList().front()->GetModelView(); }
  static bool State(IModelView* view, long state) {
    VARIANT_BOOL set = VARIANT_FALSE;
    view->GetDisplayState(state, &set);
    return set != VARIANT_FALSE;
  }
  static int Mode(IModelView* view) {
    for (long m = 2; m <= 5; ++m)
      if (State(view, m)) return int(m);
    return 0;
  }
  bool JournalHas(const std::string& part, size_t from = 0) const {
    const auto& lines = m_host->Journal();
    return std::any_of(lines.begin() + long(std::min(from, lines.size())), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

TopoDS_Shape Box(double x, double height) {
  return BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), 0.03, 0.02, height).Shape();
}

TEST_F(WelthamToolTest, ClosingThePagePutsBackEveryBodysVisibilityTheTogglesAndTheDisplayMode) {
  PartFile part;
  part.AddBodyFeature("Boss", "BossA", part.AddBody(Box(0, 0.002), "A"));
  part.AddBodyFeature("Boss", "BossB", part.AddBody(Box(0.05, 0.003), "B"));
  const int hidden = part.AddBody(Box(0.1, 0.004), "C");
  part.AddBodyFeature("Boss", "BossC", hidden);
  part.Model().bodies[size_t(hidden)].hidden = true;
  part.AddBodyFeature("Imported", "Sheet",
                      part.AddBody(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.05), gp::DZ()), 0, 0.04, 0, 0.03).Shape(),
                                   "S"));
  StartTool();
  // The user's display: hidden lines grey with edges over it, and toggles 32, 33, 197 on.
  const std::string path = m_dir / "four.crvprt";
  part.Write(path);
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* hostDoc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  ASSERT_NE(hostDoc, nullptr) << reason;
  g_OnWeltham();
  qmwltCvDoc* doc = ActiveToolDoc();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->GetPageHolder(), nullptr);
  IModelView* view = FirstView(doc);
  VARIANT_BOOL ok = VARIANT_FALSE;
  view->SetDisplayMode(4, &ok);
  view->ToggleDisplayState(6, &ok);
  for (int toggle : {32, 33, 197}) doc->SetUserPreferenceToggle(toggle, 1);

  const std::vector<IBody2*> bodies = AllBodies(doc);
  ASSERT_EQ(bodies.size(), 4u);
  IBody2 *a = bodies[0], *b = bodies[1], *c = bodies[2], *sheet = bodies[3];
  EXPECT_TRUE(Visible(doc, a));
  EXPECT_TRUE(Visible(doc, b));
  EXPECT_FALSE(Visible(doc, c));
  EXPECT_FALSE(Visible(doc, sheet)) << "a sheet body is hidden while the tool runs";

  doc->HideOtherBodies(a);
  EXPECT_TRUE(Visible(doc, a));
  EXPECT_FALSE(Visible(doc, b));
  // The user shows the hidden body meanwhile.
  IPartDoc* hostPart = doc->GetPartDoc();
  hostPart->ShowBody(c);
  hostPart->Release();

  Live(0.0025, 40);
  ASSERT_TRUE(doc->RunAnalysis({a}, {}));
  ASSERT_EQ(doc->GetStatus(), 1);
  EXPECT_EQ(Mode(view), 2);
  EXPECT_FALSE(State(view, 6));
  EXPECT_FALSE(doc->GetUserPreferenceToggle(32));

  const size_t mark = m_host->Journal().size();
  doc->GetPageHolder()->OnPageClosed();
  EXPECT_EQ(ToolDocCount(), 0) << "the document went with the page";
  EXPECT_TRUE(JournalHas("RunThinAnalysis2(0.00250000000000,1, ", mark)) << "the run is journalled at the end";
  EXPECT_TRUE(JournalHas("cvHalvoryWeltham.Close()", mark));

  host::HostDocument* now = hostDoc;
  VARIANT_BOOL v = VARIANT_FALSE;
  const bool expected[4] = {true, true, false, true};
  for (int i = 0; i < 4; ++i) {
    now->GetBodyVisible(bodies[size_t(i)], &v);
    EXPECT_EQ(v != VARIANT_FALSE, expected[i]) << "body " << i;
  }
  EXPECT_EQ(Mode(view), 4);
  EXPECT_TRUE(State(view, 6));
  for (int toggle : {32, 33, 197}) {
    VARIANT_BOOL on = VARIANT_FALSE;
    now->GetUserPreferenceToggle(toggle, &on);
    EXPECT_NE(on, VARIANT_FALSE) << toggle;
  }
}

TEST_F(WelthamToolTest, EndingTheToolWithoutARunLeavesTheUsersTogglesAndEndsOnlyOnce) {
  qmwltCvDoc* doc = StartOn(Box(0, 0.002), "plate");
  ASSERT_NE(doc, nullptr);
  for (int toggle : {32, 33, 197}) doc->SetUserPreferenceToggle(toggle, 1);
  doc->SetAutomation(true);
  EXPECT_FALSE(doc->EndTool(false)) << "a macro ends the tool itself";
  ASSERT_EQ(ToolDocCount(), 1);
  doc->SetAutomation(false);
  const size_t mark = m_host->Journal().size();
  EXPECT_TRUE(doc->EndTool(true));
  EXPECT_EQ(ToolDocCount(), 1) << "kept";
  EXPECT_EQ(doc->GetPageHolder(), nullptr);
  EXPECT_FALSE(JournalHas("Analysis2(", mark)) << "no run, no run line";
  for (int toggle : {32, 33, 197}) EXPECT_TRUE(doc->GetUserPreferenceToggle(toggle)) << toggle;
  EXPECT_FALSE(doc->EndTool(false)) << "nothing left to end";
  EXPECT_EQ(ToolDocCount(), 1);
  GetWltApp()->OnDocDestroyNotify(doc);
}

TEST_F(WelthamToolTest, TheDisplayModeAtTheFirstRunComesBackAlsoAfterAFailedFirstRun) {
  struct Case {
    long mode;
    bool edges;
    bool firstRunFails;
  };
  const Case cases[] = {{5, false, false}, {3, true, false}, {2, true, false}, {2, false, false}, {5, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.edges ? " with edges" : "") + (c.firstRunFails ? ", failed first run" : ""));
    qmwltCvDoc* doc = StartOn(Box(0, 0.002), "plate");
    ASSERT_NE(doc, nullptr);
    IModelView* view = FirstView(doc);
    VARIANT_BOOL ok = VARIANT_FALSE;
    view->SetDisplayMode(c.mode, &ok);
    if (State(view, 6) != c.edges) view->ToggleDisplayState(6, &ok);
    Live(0.003, 40);
    const std::vector<IBody2*> bodies = Bodies(doc);
    if (c.firstRunFails) {
      // The body cannot be tessellated: message 566, no result.
      platform::requestlog::InjectFailure("IBody2::IGetTessellation", E_FAIL, 1);
      m_agent.ExpectMessageBox(IDOK, "tessellated");
      ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
      ASSERT_EQ(doc->GetStatus(), 566);
      ASSERT_EQ(doc->GetRunner(), nullptr);
    }
    ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
    ASSERT_EQ(doc->GetStatus(), 1);
    EXPECT_EQ(Mode(view), 2);
    EXPECT_FALSE(State(view, 6));
    EXPECT_TRUE(doc->EndTool(true));
    EXPECT_EQ(Mode(view), c.mode);
    EXPECT_EQ(State(view, 6), c.edges);
    GetWltApp()->OnDocDestroyNotify(doc);
    ReleaseBodies();
  }
}

TEST_F(WelthamToolTest, LengthsReadInTheDocumentsUnitAndItsDecimalPlacesComeBack) {
  qmwltCvDoc* doc = StartOn(Box(0, 0.002), "plate");
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  IModelDoc* model = doc->GetModelDoc();
  VARIANT_BOOL ok = VARIANT_FALSE;
  struct Case {
    long kind;
    double value;
    const char* text;
  };
  const Case cases[] = {{0, 0.0025, "2.5000mm"},  {1, 0.0025, "0.2500cm"},    {2, 0.0025, "0.0025m"},
                        {3, 0.0254, "1.0000in"},  {5, 0.4572, "1'-6.00\""}, {8, 0.0000125, "12.50um"}};
  for (const Case& c : cases) {
    model->SetUserPreferenceIntegerValue(47, c.kind, &ok);
    ASSERT_NE(ok, VARIANT_FALSE);
    EXPECT_EQ(std::string(doc->FormatLength(c.value).GetString()), c.text) << c.kind;
  }
  // The decimal places as they were when the tool started come back when it goes.
  long places = 0;
  model->GetUserPreferenceIntegerValue(49, &places);
  model->SetUserPreferenceIntegerValue(49, places + 3, &ok);
  model->AddRef();
  GetWltApp()->OnDocDestroyNotify(doc);
  long after = -1;
  model->GetUserPreferenceIntegerValue(49, &after);
  EXPECT_EQ(after, places);
  model->Release();
}

}  // namespace
}  // namespace halvory::test
