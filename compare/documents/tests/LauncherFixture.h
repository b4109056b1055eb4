// The launcher's tests: the document compare control in a pane of the stand-in host, connected
// and started as the loader does, with a scripted user and the stand-in bill-of-materials
// control's record emptied before and after.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compare/documents/CDialogOpenPartFiles.h"
#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "framework/tests/ToolCtrlDriver.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"
#include "platform/outside/tabrino/Tabrino.h"
#include "ui/ResourceStrings.h"

namespace halvory::test {

// A text of the control's language library.
inline std::string PrxText(int id) {
  CResHandleScope resources;
  return LoadResString(id).str();
}

class LauncherTest : public DocumentCompareAppTest, protected ToolCtrlDriver<CParolexCtrl> {
 protected:
  using L = CDialogOpenPartFiles;

  void SetUp() override {
    m_bControlLanguage = true;
    DocumentCompareAppTest::SetUp();
    m_scope = std::make_unique<platform::ScopedUserAgent>(m_agent);
    ASSERT_TRUE(m_pane.CreateEx(0, nullptr, "", WS_VISIBLE, 0, 0, 400, 800, nullptr, 0));
    MakeControl(DIID__DParolexEvents, &m_pane);
    TabrinoRequests(true);
  }
  void TearDown() override {
    ReleaseControl();
    m_prx = nullptr;
    m_pane.DestroyWindow();
    m_scope.reset();
    if (qmcvAdminInterface* admin = qmcvAdminInterface::Create()) {
      for (long id : {0L, 1L, 2L, 8L}) {
        admin->UnSkipPlayBack(id, m_host.Get());
        admin->ReSetToolRunning(id);
      }
    }
    unsetenv("HALVORY_VAULT");
    TabrinoRequests(true);
    DocumentCompareAppTest::TearDown();
  }
  // Connects the control to the host (after the documents the test opened) and starts it.
  L* Launch(long type) {
    EXPECT_TRUE(Call(CParolexCtrl::kDispConnect, {com::Variant::Unknown(static_cast<ICorvane*>(m_host.Get()))}));
    m_prx = g_pPRXApp;
    EXPECT_TRUE(Call(CParolexCtrl::kDispStartTool, {com::Variant::Int(type)}));
    auto* launcher = dynamic_cast<L*>(m_control->GetLauncher());
    EXPECT_NE(launcher, nullptr);
    m_agent.ClearEvents();
    return launcher;
  }
  // A new host document of the type, saved under the name in the test's folder.
  void NewHostDoc(long type, const std::string& name) {
    IModelDoc2* doc = nullptr;
    ASSERT_EQ(m_host->NewDocument(type, &doc), S_OK);
    long errors = 0, warnings = 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->SaveAs4(BstrArg((m_folder / name).c_str()), 0, &errors, &warnings, &ok);
    ASSERT_TRUE(ok);
    doc->Release();
  }
  static CComboBox* Combo(L* launcher, int id) { return dynamic_cast<CComboBox*>(launcher->GetDlgItem(id)); }
  // Picks the first entry of the combo that starts with the title, as a user would.
  static bool Choose(L* launcher, int combo, const std::string& title) {
    CComboBox* box = Combo(launcher, combo);
    int index = CB_ERR;
    for (int i = 0; box && i < box->GetCount() && index == CB_ERR; ++i) {
      CString entry;
      box->GetLBText(i, entry);
      if (entry.str().rfind(title, 0) == 0) index = i;
    }
    EXPECT_NE(index, CB_ERR) << title;
    return index != CB_ERR && box->UserSelect(index);
  }
  static std::vector<std::string> Items(L* launcher, int id) {
    std::vector<std::string> out;
    CComboBox* box = Combo(launcher, id);
    for (int i = 0; box && i < box->GetCount(); ++i) {
      CString entry;
      box->GetLBText(i, entry);
      out.push_back(entry.str());
    }
    return out;
  }
  static bool Enabled(L* launcher, int id) {
    CWnd* w = launcher->GetDlgItem(id);
    return w && w->IsWindowEnabled();
  }
  static bool Visible(L* launcher, int id) {
    CWnd* w = launcher->GetDlgItem(id);
    return w && (w->GetStyle() & WS_VISIBLE) != 0;
  }
  static bool Click(L* launcher, int id) {
    CWnd* w = launcher->GetDlgItem(id);
    return w && w->UserClick();
  }
  std::vector<std::string> Messages() { return m_agent.MessageBoxTexts(); }
  // The message boxes so far as "caption: text".
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& e : m_agent.Events())
      if (e.kind == platform::UserAgentEvent::Kind::MessageBox) out.push_back(e.caption + ": " + e.text);
    return out;
  }
  bool ShowsResults() {
    qmprxComparison* comparison = g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr;
    return comparison && comparison->GetResultDialog() && m_control->IsShowingResults() &&
           m_control->GetCurrentWindow() == comparison->GetResultDialog();
  }
  // The usage lines of the document compare control in the host's command record.
  std::vector<std::string> Usage() {
    std::vector<std::string> out;
    for (const std::string& line : m_host->Journal())
      if (line.find("CMD:Parolex") != std::string::npos) out.push_back(line);
    return out;
  }

  platform::ScriptedUserAgent m_agent;
  std::unique_ptr<platform::ScopedUserAgent> m_scope;
  CWnd m_pane;
};

}  // namespace halvory::test
