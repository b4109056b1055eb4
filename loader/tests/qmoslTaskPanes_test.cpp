// Task panes: the commands place the controls in panes of the host, connect and start them,
// and close the pane of a control when it fires its close event.
#include "coordination/qmcvAdminInterface.h"
#include "loader/tests/LoaderFixture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

using TaskPanes = LoaderFixture;

struct CompareCase {
  long item;
  const char* expected;  // the document compare control's log after the command
};

TEST_F(TaskPanes, TheFourCompareCommandsOpenTheDocumentCompareControlOnTheirTab) {
  Install({"Parolex", "Sorvik", "Nuvanta", "Tabrino"});
  ASSERT_TRUE(StartAddIn());
  const CompareCase cases[] = {{1, "connect unknown host;tools 0;"},
                               {2, "connect unknown host;tools 1;"},
                               {3, "connect unknown host;tools 2;"},
                               {15, "connect unknown host;tools 8;"}};
  for (const auto& c : cases) {
    std::string before = FakeLog("Parolex");
    ASSERT_TRUE(Press(c.item));
    auto panes = OpenPanes();
    ASSERT_EQ(panes.size(), 1u) << c.item;
    EXPECT_EQ(panes[0]->ProgId(), "PAROLEX.ParolexCtrl.28");
    EXPECT_EQ(panes[0]->Bitmap(), TempFolder() + "CVHalvory2016/Parolex_tab.bmp");
    EXPECT_EQ(panes[0]->ToolTip(), "Compare Documents");
    EXPECT_EQ(FakeLog("Parolex"), before + c.expected) << c.item;
    FireClose(panes[0]);
    EXPECT_TRUE(OpenPanes().empty()) << c.item;
  }
}

TEST_F(TaskPanes, TheFindReplaceControlGetsItsModeAndTheToolTipOfItsMode) {
  Install({"Ravinta"});
  ASSERT_TRUE(StartAddIn());
  struct Case {
    const char* method;
    const char* toolTip;
    const char* start;
  } cases[] = {{"OnSimplify", "Simplify Part", "start i4:3;"},
               {"OnFindFeatures", "Feature Find/Replace", "start i4:0;"},
               {"OnSuppressFeatures", "Feature Find/Replace", "start i4:2;"}};
  for (const auto& c : cases) {
    Call(c.method);
    auto panes = OpenPanes();
    ASSERT_EQ(panes.size(), 1u) << c.method;
    EXPECT_EQ(panes[0]->ToolTip(), c.toolTip);
    std::string log = FakeLog("Ravinta");
    EXPECT_EQ(log.substr(log.size() - std::string(c.start).size()), c.start) << log;
    FireClose(panes[0]);
  }
  EXPECT_TRUE(OpenPanes().empty());
}

TEST_F(TaskPanes, TheParameterPaintControlIsConnectedToItsCloseEventAfterItsStart) {
  Install({"Dabrino"});
  ASSERT_TRUE(StartAddIn());
  ASSERT_TRUE(Press(12));
  auto panes = OpenPanes();
  ASSERT_EQ(panes.size(), 1u);
  // The stand-in host's application offers no IDispatch: the control gets its IUnknown.
  EXPECT_EQ(FakeLog("Dabrino"), "DllRegisterServer;connect unknown host;start none;");
  FireClose(panes[0]);
  EXPECT_TRUE(OpenPanes().empty());
}

bool CommandInProgress(host::HostApplication& host) {
  VARIANT_BOOL value = VARIANT_FALSE;
  host.GetCommandInProgress(&value);
  return value != VARIANT_FALSE;
}

TEST_F(TaskPanes, TheCloseOfAnOlderControlLeavesTheNewerPaneOpen) {
  Install({"Dabrino", "Selvora"});
  ASSERT_TRUE(StartAddIn());
  for (bool olderFirst : {true, false}) {
    SCOPED_TRACE(olderFirst ? "older closes first" : "newer closes first");
    EXPECT_FALSE(CommandInProgress(Host()));
    ASSERT_TRUE(Press(12));
    ASSERT_TRUE(Press(13));
    auto panes = OpenPanes();
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_TRUE(CommandInProgress(Host()));
    host::HostTaskpaneView* first = olderFirst ? panes[0] : panes[1];
    host::HostTaskpaneView* second = olderFirst ? panes[1] : panes[0];
    FireClose(first);
    panes = OpenPanes();
    ASSERT_EQ(panes.size(), 1u);
    EXPECT_EQ(panes[0], second);
    // The host's setting stays switched while one of the suite's panes is open, and comes
    // back as it was before the first one once the last has gone.
    EXPECT_TRUE(CommandInProgress(Host()));
    FireClose(second);
    EXPECT_TRUE(OpenPanes().empty());
    EXPECT_FALSE(CommandInProgress(Host()));
  }
}

TEST_F(TaskPanes, OpeningAKindAgainClosesItsEarlierPane) {
  Install({"Selvora"});
  ASSERT_TRUE(StartAddIn());
  ASSERT_TRUE(Press(13));
  ASSERT_TRUE(Press(13));
  auto panes = OpenPanes();
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_EQ(Ui().Panes().size(), 2u);
  // The pane's tool tip names the control as its menu item does.
  EXPECT_EQ(panes[0]->ToolTip(), "Selvora");
  FireClose(panes[0]);
  EXPECT_TRUE(OpenPanes().empty());
  EXPECT_FALSE(CommandInProgress(Host()));
}

struct CoordinationCase {
  long item;
  long id;               // the coordination id the close resets
  std::vector<long> kept;  // ids that stay running
};

TEST_F(TaskPanes, ClosingAPaneResetsItsToolsCoordinationFlagsOnly) {
  Install({"Parolex", "Sorvik", "Nuvanta", "Tabrino", "Dabrino", "Selvora", "Ravinta"});
  ASSERT_TRUE(StartAddIn());
  qmcvAdminInterface* admin = GetAdmin();
  ASSERT_NE(admin, nullptr);
  const CoordinationCase cases[] = {
      {1, 0, {1, 2, 8}},   // document compare: id 0 only
      {12, 6, {0, 4}},     // parameter paint
      {13, 4, {6}},        // power selection
      {8, 5, {0}},         // feature find
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    admin->SetToolRunning(c.id);
    for (long k : c.kept) admin->SetToolRunning(k);
    admin->SkipPlayBack(c.id, m_host.Get());
    size_t journal = m_host->Journal().size();
    ASSERT_TRUE(Press(c.item));
    auto panes = OpenPanes();
    ASSERT_EQ(panes.size(), 1u);
    FireClose(panes[0]);
    EXPECT_FALSE(admin->GetToolRunning(c.id));
    for (long k : c.kept) {
      EXPECT_TRUE(admin->GetToolRunning(k)) << k;
      admin->ReSetToolRunning(k);
    }
    // The bracket the tool opened is closed in the journal.
    ASSERT_GT(m_host->Journal().size(), journal);
    EXPECT_EQ(m_host->Journal().back(), kSkipCloseComment);
    EXPECT_TRUE(OpenPanes().empty());
  }
}

TEST_F(TaskPanes, WhileTheDocumentCompareControlWorksTheCompareCommandsAreGreyed) {
  Install({"Parolex", "Sorvik", "Nuvanta", "Tabrino"});
  ASSERT_TRUE(StartAddIn());
  qmcvAdminInterface* admin = GetAdmin();
  ASSERT_NE(admin, nullptr);
  for (long id : {1, 15, 2, 3}) EXPECT_EQ(Enable(id), 1) << id;
  ASSERT_TRUE(Press(2));
  EXPECT_TRUE(admin->GetToolRunning(0));  // the control marked itself when it started
  for (long id : {1, 15, 2, 3}) EXPECT_EQ(Enable(id), 0) << id;
  auto panes = OpenPanes();
  ASSERT_EQ(panes.size(), 1u);
  FireClose(panes[0]);
  EXPECT_FALSE(admin->GetToolRunning(0));
  for (long id : {1, 15, 2, 3}) EXPECT_EQ(Enable(id), 1) << id;
}

TEST_F(TaskPanes, TheCloseEventResetsTheMarksTheControlSetItself) {
  Install({"Ravinta", "Selvora"});
  ASSERT_TRUE(StartAddIn());
  qmcvAdminInterface* admin = GetAdmin();
  ASSERT_NE(admin, nullptr);
  // The find/replace control takes its marks back on its first start, keeps them later.
  ASSERT_TRUE(Press(8));
  EXPECT_FALSE(admin->GetToolRunning(5));
  FireClose(OpenPanes().at(0));
  ASSERT_TRUE(Press(8));
  EXPECT_TRUE(admin->GetToolRunning(5));
  size_t journal = m_host->Journal().size();
  FireClose(OpenPanes().at(0));
  EXPECT_FALSE(admin->GetToolRunning(5));
  ASSERT_GT(m_host->Journal().size(), journal);
  EXPECT_EQ(m_host->Journal().back(), kSkipCloseComment);
  // A pane still open when the host shuts down: its marks go with it.
  ASSERT_TRUE(Press(13));
  EXPECT_TRUE(admin->GetToolRunning(4));
  m_host->Shutdown();
  EXPECT_FALSE(admin->GetToolRunning(4));
  EXPECT_TRUE(OpenPanes().empty());
}

TEST_F(TaskPanes, APaneTheHostRefusesOrAControlThatIsNotThereBreaksNothing) {
  ASSERT_TRUE(StartAddIn());
  {
    platform::requestlog::Scope requests;
    platform::requestlog::InjectFailure("ICorvane::CreateTaskpaneView2");
    ASSERT_TRUE(Press(12));
    EXPECT_TRUE(Ui().Panes().empty());
  }
  // Not installed: the pane stays empty until the host shuts down.
  ASSERT_TRUE(Press(12));
  auto panes = OpenPanes();
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_EQ(panes[0]->Control(), nullptr);
  m_host->Shutdown();
  EXPECT_TRUE(OpenPanes().empty());
}

}  // namespace
}  // namespace halvory::test
