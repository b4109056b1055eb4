// Task panes: the commands place the controls in panes of the host, connect and start them,
// and close the pane of a control when it fires its close event.
#include "coordination/qmcvAdminInterface.h"
#include "loader/tests/LoaderFixture.h"
#include "platform/host/RequestLog.h"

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

TEST_F(TaskPanes, TheCloseOfAnOlderControlLeavesTheNewerPaneOpen) {
  Install({"Dabrino", "Selvora"});
  ASSERT_TRUE(StartAddIn());
  ASSERT_TRUE(Press(12));
  ASSERT_TRUE(Press(13));
  auto panes = OpenPanes();
  ASSERT_EQ(panes.size(), 2u);
  host::HostTaskpaneView* older = panes[0];
  host::HostTaskpaneView* newer = panes[1];
  FireClose(older);
  panes = OpenPanes();
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_EQ(panes[0], newer);
  FireClose(newer);
  EXPECT_TRUE(OpenPanes().empty());
}

TEST_F(TaskPanes, OpeningAKindAgainClosesItsEarlierPane) {
  Install({"Selvora"});
  ASSERT_TRUE(StartAddIn());
  ASSERT_TRUE(Press(13));
  ASSERT_TRUE(Press(13));
  auto panes = OpenPanes();
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_EQ(Ui().Panes().size(), 2u);
  FireClose(panes[0]);
  EXPECT_TRUE(OpenPanes().empty());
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
