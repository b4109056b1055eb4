// The control as the loader drives it: connect, start in a mode (an assembly forces simplify,
// a drawing keeps the mode), the journal's empty skip block of a first start, the close
// command relayed as EndRavinta, and the teardown when the control goes with its window open.
#include "coordination/qmcvAdminInterface.h"
#include "featurefind/CRavintaCtrl.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/tests/RavintaFixture.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/tests/ToolCtrlDriver.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

namespace halvory::test {
namespace control_test {

using com::Variant;

class ControlTest : public RavintaTest, protected ToolCtrlDriver<CRavintaCtrl> {
 protected:
  void SetUp() override {
    RavintaTest::SetUp();
    MakeControl();
  }
  void MakeControl() { ToolCtrlDriver::MakeControl(DIID__DRavintaEvents); }
  void TearDown() override {
    DestroyControl();
    RavintaTest::TearDown();
  }
  void DestroyControl() {
    ReleaseControl();
    // The loader takes the control's marks back when it closes the pane.
    if (qmcvAdminInterface* admin = GetAdmin()) {
      admin->UnSkipPlayBack(5, m_host.Get());
      admin->ReSetToolRunning(5);
    }
  }
  void Connect() {
    IUnknown* host = static_cast<ICorvane*>(m_host.Get());
    EXPECT_TRUE(Call(CRavintaCtrl::kDispConnect, {Variant::Unknown(host)}));
  }
  void Start(long mode) { EXPECT_TRUE(Call(CRavintaCtrl::kDispStart, {Variant::Int(mode)})); }
  long Blocking(IModelDoc* doc) {
    long state = -1;
    doc->GetBlockingState(&state);
    return state;
  }
};

TEST_F(ControlTest, AboutBoxRunsModallyByIdAndByName) {
  Variant result;
  ASSERT_EQ(com::InvokeMember(m_dispatch, -552, DISPATCH_METHOD, {}, &result), S_OK);
  LPOLESTR names[1] = {const_cast<LPOLESTR>("AboutBox")};
  DISPID byName = 0;
  ASSERT_EQ(m_dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &byName), S_OK);
  EXPECT_EQ(byName, -552);
  ASSERT_FALSE(m_agent.Events().empty());
  EXPECT_EQ(m_agent.Events().back().text, "About Ravinta Control");
  EXPECT_EQ(m_agent.Events().back().answer, IDOK);
}

TEST_F(ControlTest, TheActiveDocumentDecidesTheModeAndTheDocument) {
  struct Case {
    const char* what;
    long docType;  // 0: none
    long passed;
    int mode;
    bool assembly;
    bool partDocument;
  } const cases[] = {
      {"no document keeps the mode", 0, 1, 1, false, false}, {"a part keeps the mode", 1, 1, 1, false, true},
      {"suppress", 1, 2, 2, false, true},                     {"an assembly forces 3", 2, 0, 3, true, false},
      {"a drawing keeps the mode", 3, 2, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    com::ComPtr<IModelDoc2> doc;
    if (c.docType) {
      ASSERT_EQ(m_host->NewDocument(c.docType, doc.Put()), S_OK);
    }
    Connect();
    Start(c.passed);
    ASSERT_TRUE(g_pRVNSheet);
    EXPECT_EQ(g_pRVNSheet->GetMode(), c.mode);
    EXPECT_EQ(g_pRVNSheet->IsAssembly(), c.assembly);
    EXPECT_EQ(GetRVNApp()->GetAssemblyMode(), c.assembly ? 1 : 0);
    EXPECT_EQ(g_pRVNSheet->GetPartDocument() != nullptr, c.partDocument);
    EXPECT_EQ(g_pRVNSheet->GetAssemblyDocument() != nullptr, c.assembly);
    EXPECT_EQ(m_control->GetMainWindow(), g_pRVNSheet);
    // A second start keeps the window and its mode.
    CMyPropertySheet* first = g_pRVNSheet;
    Start(0);
    EXPECT_EQ(g_pRVNSheet, first);
    EXPECT_EQ(g_pRVNSheet->GetMode(), c.mode);
    DestroyControl();
    EXPECT_EQ(g_pRVNSheet, nullptr);
    EXPECT_EQ(g_pSRVApp, nullptr);
    MakeControl();
  }
}

TEST_F(ControlTest, AFirstStartLeavesAnEmptySkipBlockAndTheWindowMarksTheToolRunning) {
  com::ComPtr<IModelDoc2> doc;
  ASSERT_EQ(m_host->NewDocument(1, doc.Put()), S_OK);
  Connect();
  const size_t before = m_host->Journal().size();
  Start(0);
  const std::vector<std::string> lines(m_host->Journal().begin() + long(before), m_host->Journal().end());
  EXPECT_EQ(lines, (std::vector<std::string>{"'--------------------Block Recording--------------------", "#IF 0 THEN",
                                             "#END IF", "'--------------------UnBlock Recording------------------"}));
  qmcvAdminInterface* admin = GetRVNApp()->GetQMAdmin();
  ASSERT_TRUE(admin);
  EXPECT_TRUE(admin->GetToolRunning(5));
  EXPECT_TRUE(g_pRVNSheet->HoldsModifyBlock());
  // The window's close: its settings, the block ended, EndRavinta once.
  g_pRVNSheet->SetFeatureIndex(3);
  g_pRVNSheet->SendMessage(WM_CLOSE, 0, 0);
  EXPECT_EQ(m_ends, 1);
  EXPECT_FALSE(g_pRVNSheet->HoldsModifyBlock());
  int stored = 0;
  GetRVNApp()->GetSettings()->GetValue(kRvnFeatureToFind, stored);
  EXPECT_EQ(stored, 3);
}

TEST_F(ControlTest, DestroyingTheControlWithTheWindowOpenEndsTheBlockWithoutEndRavinta) {
  host::HostDocument* doc = OpenDomePart(2);
  ASSERT_TRUE(doc);
  const long unblocked = Blocking(doc->AsModelDoc());
  Connect();
  Start(0);
  ASSERT_TRUE(g_pRVNSheet);
  EXPECT_NE(Blocking(doc->AsModelDoc()), unblocked);
  g_pRVNSheet->SetFeatureIndex(2);
  ReleaseControl();
  EXPECT_EQ(m_ends, 0);
  EXPECT_EQ(g_pRVNSheet, nullptr);
  EXPECT_EQ(Blocking(doc->AsModelDoc()), unblocked);
  ASSERT_TRUE(GetAdmin());
  EXPECT_FALSE(GetAdmin()->GetToolRunning(5));
  // The window's close handling did not run (its choice was not stored); the application's
  // teardown wrote the key.
  ASSERT_TRUE(StartApp());
  int stored = 0;
  GetRVNApp()->GetSettings()->GetValue(kRvnFeatureToFind, stored);
  EXPECT_EQ(stored, 0);
}

TEST_F(ControlTest, ClosingTheWindowsAssemblyResetsTheWindowAndTheLastDocumentClosesIt) {
  com::ComPtr<IModelDoc2> assembly;
  ASSERT_EQ(m_host->NewDocument(2, assembly.Put()), S_OK);
  Connect();
  Start(0);
  ASSERT_TRUE(g_pRVNSheet);
  ASSERT_TRUE(g_pRVNSheet->GetAssemblyDocument());
  com::ComPtr<IModelDoc2> part;
  ASSERT_EQ(m_host->NewDocument(1, part.Put()), S_OK);
  const size_t boxes = m_agent.MessageBoxTexts().size();
  // The window stays, but no longer on the document that is gone.
  m_host->CloseDocument(static_cast<host::HostDocument*>(assembly.Get()));
  ASSERT_TRUE(g_pRVNSheet);
  EXPECT_EQ(g_pRVNSheet->GetAssemblyDocument(), nullptr);
  ASSERT_EQ(m_agent.MessageBoxTexts().size(), boxes + 1);
  EXPECT_EQ(m_agent.MessageBoxTexts().back(), RavintaString(2706));
  // The last document going takes the window with it; the control hears no EndRavinta.
  m_host->CloseDocument(static_cast<host::HostDocument*>(part.Get()));
  EXPECT_EQ(g_pRVNSheet, nullptr);
  EXPECT_EQ(m_ends, 0);
}

}  // namespace control_test
}  // namespace halvory::test
