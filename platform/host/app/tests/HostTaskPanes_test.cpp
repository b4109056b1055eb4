// Task panes siting a control made on the class library's control base (the class library's
// test control module), and the host's open-file dialog asking the user agent.
#include <gtest/gtest.h>

#include "platform/com/ClassRegistry.h"
#include "platform/host/app/HostAddInUi.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/tests/TestControlIds.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

namespace halvory::test {
namespace {

using com::ComPtr;
using com::Variant;

struct Bstr {
  explicit Bstr(const std::string& s) : b(SysAllocStringFrom(s)) {}
  ~Bstr() { SysFreeString(b); }
  BSTR b;
};

class TaskPaneControl : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(com::RegisterServer(MFC_TEST_CONTROL_PATH), S_OK); }
  void TearDown() override {
    m_app->Shutdown();
    com::UnregisterServer(MFC_TEST_CONTROL_PATH);
  }
  TestFolder m_folder;
  ScopedTestRegistry m_registry{m_folder / "registry.sqlite"};
  ComPtr<host::HostApplication> m_app = host::CreateHostApplication();
};

TEST_F(TaskPaneControl, SitesTheControlInThePanesWindow) {
  ComPtr<ITaskpaneView> view;
  Bstr bitmap(""), tip("Test pane"), progId(kTestCtrlProgId), licence("");
  ASSERT_EQ(m_app->CreateTaskpaneView2(bitmap.b, tip.b, view.Put()), S_OK);
  auto* pane = static_cast<host::HostTaskpaneView*>(view.Get());
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(view->AddControl(progId.b, licence.b, unknown.Put()), S_OK);
  ComPtr<IDispatch> control;
  ASSERT_EQ(unknown->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(control.Put())), S_OK);

  // The control's window is a child of the pane's window, with the pane's client bounds.
  CWnd* paneWindow = CWnd::FromHandle(pane->Window());
  CWnd* controlWindow = CWnd::FromHandle(pane->ControlWindow());
  ASSERT_NE(paneWindow, nullptr);
  ASSERT_NE(controlWindow, nullptr);
  EXPECT_EQ(controlWindow->GetParent(), paneWindow);
  CRect rect;
  controlWindow->GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), host::HostTaskpaneView::kPaneWidth);
  EXPECT_EQ(rect.Height(), host::HostTaskpaneView::kPaneHeight);
  // ... and was asked to draw.
  EXPECT_EQ(pane->DrawRequests(), 1);
  Variant draws;
  ASSERT_EQ(com::InvokeMember(control.Get(), kTestDraws, DISPATCH_METHOD, {}, &draws), S_OK);
  EXPECT_EQ(draws.lVal, 1);

  // It follows the pane's size and draws again.
  Variant started;
  ASSERT_EQ(com::InvokeMember(control.Get(), kTestStart, DISPATCH_METHOD, {}, &started), S_OK);
  ASSERT_TRUE(pane->UserResize(250, 400));
  controlWindow->GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), 250);
  EXPECT_EQ(rect.Height(), 400);
  EXPECT_EQ(pane->DrawRequests(), 2);
  CWnd* panel = controlWindow->GetChildren().empty() ? nullptr : controlWindow->GetChildren().front();
  ASSERT_NE(panel, nullptr);
  CRect panelRect;
  panel->GetClientRect(&panelRect);
  EXPECT_EQ(panelRect.Width(), 250);  // the control moved its panel when it drew

  // Escape, in the pane itself or in the panel, reaches the control before any other window.
  std::vector<DISPID> heard;
  auto sink = ComPtr<com::EventSink>::Attach(new com::EventSink(DIID_DTestCtrlEvents, [&](com::DispatchCall& c) {
    heard.push_back(c.Id());
    return S_OK;
  }));
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  ASSERT_EQ(com::ConnectSink(unknown.Get(), DIID_DTestCtrlEvents, sink.Get(), point, cookie), S_OK);
  EXPECT_TRUE(paneWindow->UserPressKey(VK_ESCAPE));
  EXPECT_TRUE(panel->GetDlgItem(kPanelEdit)->UserPressKey(VK_ESCAPE));
  EXPECT_EQ(heard, (std::vector<DISPID>{kTestEndEvent, kTestEndEvent}));
  point->Unadvise(cookie);

  // Deleting the pane destroys the control's window before the control goes.
  const HWND controlHandle = controlWindow->GetSafeHwnd();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(view->DeleteView(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_FALSE(::IsWindow(controlHandle));
  EXPECT_EQ(pane->Window(), nullptr);
  EXPECT_EQ(pane->Control(), nullptr);
  // Only our references keep the control now; it lives without a window.
  Variant count;
  EXPECT_EQ(com::InvokeMember(control.Get(), kTestTableOnly, DISPATCH_METHOD, {}, &count), S_OK);
}

TEST(HostOpenFileDialog, AsksTheUserForAFileAndItsConfiguration) {
  auto app = host::CreateHostApplication();
  platform::ScriptedUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  agent.ExpectFile("/models/bracket.crvprt", "Plain").ExpectFile(std::nullopt);
  Bstr title(""), initial("/models/old.crvprt"), filter("Parts (*.crvprt)|*.crvprt||");
  long options = 2;
  BSTR configuration = nullptr, display = nullptr, path = nullptr;
  ASSERT_EQ(app->GetOpenFileName2(title.b, initial.b, filter.b, &options, &configuration, &display, &path), S_OK);
  EXPECT_EQ(com::ToString(path), "/models/bracket.crvprt");
  EXPECT_EQ(com::ToString(configuration), "Plain");
  EXPECT_EQ(com::ToString(display), "bracket.crvprt");
  EXPECT_EQ(options, 2);
  SysFreeString(path);
  SysFreeString(configuration);
  SysFreeString(display);
  // Cancelled: an empty path, the other outs as they were.
  configuration = display = path = nullptr;
  ASSERT_EQ(app->GetOpenFileName2(title.b, initial.b, filter.b, &options, &configuration, &display, &path), S_OK);
  EXPECT_EQ(com::ToString(path), "");
  EXPECT_EQ(configuration, nullptr);
  EXPECT_EQ(display, nullptr);
  SysFreeString(path);
  ASSERT_EQ(agent.Events().size(), 2u);
  EXPECT_EQ(agent.Events()[0].path, "/models/bracket.crvprt");
  EXPECT_EQ(agent.Events()[0].text, "Open");
  EXPECT_EQ(agent.Events()[1].answer, IDCANCEL);
  EXPECT_TRUE(agent.Problems().empty());
  app->Shutdown();
}

}  // namespace
}  // namespace halvory::test
