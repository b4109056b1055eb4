// Property sheets as child windows: a modeless sheet inside a dialog's tab control, its pages'
// parent chain, its tab strip, and the owner's OK and Cancel reaching each built page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Afx.h"

namespace halvory::test {
namespace {

using platform::ControlKind;

constexpr int kTab = 445;

// A page as the suite's option pages are: a change marks it modified and, when it is shown in a
// tab control of a dialog, enables that dialog's Apply button.
class CountingPage : public CPropertyPage {
 public:
  int inits = 0, oks = 0, cancels = 0;
  BOOL OnInitDialog() override {
    ++inits;
    return CPropertyPage::OnInitDialog();
  }
  void OnOK() override { ++oks; }
  void OnCancel() override { ++cancels; }
  void MarkModified() {
    SetModified(TRUE);
    CWnd* sheet = GetParent();
    CWnd* tab = sheet ? sheet->GetParent() : nullptr;
    CWnd* dialog = tab ? tab->GetParent() : nullptr;
    if (IsWindowVisible() && tab && tab->GetClassName() == "SysTabControl32" && dialog)
      if (CWnd* apply = dialog->GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(TRUE);
  }
};

class OwnerDialog : public CDialog {
 public:
  BOOL Build() {
    platform::DialogTemplate t;
    t.caption = "Options";
    t.controls.push_back({kTab, ControlKind::Tab, "", {}, {}});
    t.controls.push_back({ID_APPLY_NOW, ControlKind::Button, "Apply", {}, {"disabled"}});
    t.controls.push_back({IDOK, ControlKind::Button, "OK", {}, {"default"}});
    return CreateFromTemplate(t, nullptr);
  }
};

TEST(ChildPropertySheet, LivesInsideADialogsTabControl) {
  OwnerDialog owner;
  ASSERT_TRUE(owner.Build());
  owner.ShowWindow(SW_SHOW);
  CWnd* tab = owner.GetDlgItem(kTab);
  ASSERT_NE(tab, nullptr);

  CPropertySheet sheet("Embedded");
  CountingPage general, colours;
  sheet.AddPage(&general);
  sheet.AddPage(&colours);
  ASSERT_TRUE(sheet.Create(tab, WS_CHILD, WS_EX_CONTROLPARENT));
  EXPECT_TRUE(sheet.IsModeless());
  EXPECT_EQ(sheet.GetParent(), tab);
  EXPECT_TRUE(sheet.GetStyle() & WS_CHILD);
  EXPECT_TRUE(sheet.GetExStyle() & WS_EX_CONTROLPARENT);
  EXPECT_FALSE(sheet.IsWindowVisible());  // created hidden; its owner shows it
  // No buttons of its own: the owner's OK and Apply serve.
  EXPECT_EQ(sheet.GetDlgItem(IDOK), nullptr);
  EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);

  // The first page is built at once, the second on its first activation.
  EXPECT_EQ(general.inits, 1);
  EXPECT_EQ(colours.GetSafeHwnd(), nullptr);
  EXPECT_EQ(general.GetParent(), &sheet);
  CTabCtrl* strip = sheet.GetTabControl();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetItemCount(), 2);
  EXPECT_TRUE(strip->UserSelect(1));
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(colours.inits, 1);

  // A page's change reaches the dialog's Apply through the chain page, sheet, tab, dialog.
  sheet.ShowWindow(SW_SHOW);
  ASSERT_FALSE(owner.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
  colours.MarkModified();
  EXPECT_TRUE(colours.IsModified());
  EXPECT_TRUE(owner.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());

  // The owner's OK reaches every built page, and the sheet stays.
  sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(general.oks, 1);
  EXPECT_EQ(colours.oks, 1);
  EXPECT_TRUE(::IsWindow(sheet.GetSafeHwnd()));
  EXPECT_TRUE(sheet.IsWindowVisible());
  sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(general.cancels, 1);
  EXPECT_EQ(colours.cancels, 1);
  EXPECT_TRUE(::IsWindow(sheet.GetSafeHwnd()));

  // The sheet goes with its owner's window.
  owner.DestroyWindow();
  EXPECT_FALSE(::IsWindow(sheet.GetSafeHwnd()));
  EXPECT_EQ(general.GetSafeHwnd(), nullptr);
}

// A sheet made inside one tool's resource library and shown in another tool's dialog: a page
// made on its first activation takes its template from the library of the sheet's creation,
// whichever library is current when the user switches to it.
TEST(ChildPropertySheet, LaterPagesComeFromTheCreatorsLibrary) {
  namespace fs = std::filesystem;
  const char* base = std::getenv("HALVORY_TEST_TMP");
  const fs::path root = base ? fs::path(base) : fs::temp_directory_path();
  fs::create_directories(root);
  std::string pattern = (root / "sheet-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir(pattern);
  std::ofstream(dir / "Owner.json") << R"({"language": "english", "strings": {}, "dialogs": {}})";
  std::ofstream(dir / "Maker.json") << R"({"language": "english", "strings": {}, "dialogs": {
    "500": {"caption": "First", "rect": [0, 0, 100, 50], "controls": [{"id": 600, "kind": "edit", "rect": [0, 0, 50, 12]}]},
    "501": {"caption": "Second", "rect": [0, 0, 100, 50], "controls": [{"id": 601, "kind": "checkbox", "caption": "On", "rect": [0, 0, 50, 12]}]}}})";
  HINSTANCE owner = platform::LoadResourceLibrary((dir / "Owner.json").string());
  HINSTANCE maker = platform::LoadResourceLibrary((dir / "Maker.json").string());
  ASSERT_TRUE(owner && maker) << platform::LastResourceError();
  const HINSTANCE before = AfxGetResourceHandle();
  {
    OwnerDialog dialog;
    ASSERT_TRUE(dialog.Build());
    CPropertySheet sheet("Embedded");
    CPropertyPage first(500), second(501);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    AfxSetResourceHandle(maker);
    ASSERT_TRUE(sheet.Create(dialog.GetDlgItem(kTab), WS_CHILD));
    AfxSetResourceHandle(owner);
    EXPECT_NE(first.GetDlgItem(600), nullptr);
    EXPECT_EQ(second.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_NE(second.GetDlgItem(601), nullptr);
    sheet.DestroyWindow();
    dialog.DestroyWindow();
  }
  AfxSetResourceHandle(before);
  platform::FreeResourceLibrary(owner);
  platform::FreeResourceLibrary(maker);
  fs::remove_all(dir);
}

TEST(ChildPropertySheet, RefusedWithoutPagesOrParent) {
  CPropertySheet empty("Empty");
  CWnd parent;
  ASSERT_TRUE(parent.Create(nullptr, "parent", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  EXPECT_FALSE(empty.Create(&parent, WS_CHILD));
  CPropertySheet orphan("Orphan");
  CountingPage page;
  orphan.AddPage(&page);
  EXPECT_FALSE(orphan.Create(nullptr, WS_CHILD));
  // A modeless sheet without WS_CHILD is a visible top-level window.
  ASSERT_TRUE(orphan.Create(nullptr));
  EXPECT_TRUE(orphan.IsWindowVisible());
  EXPECT_EQ(orphan.GetParent(), nullptr);
}

TEST(ModalPropertySheet, ApplyFollowsTheModifiedPage) {
  CPropertySheet sheet("Modal");
  CountingPage page;
  sheet.AddPage(&page);
  platform::ScriptedUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  bool enabledBefore = true, enabledAfter = false;
  agent.ExpectDialog(platform::DialogScript()
                         .Do([&](CDialog& d) {
                           enabledBefore = d.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
                           page.SetModified(TRUE);
                           enabledAfter = d.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
                         })
                         .Click(IDOK));
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_FALSE(enabledBefore);
  EXPECT_TRUE(enabledAfter);
  EXPECT_EQ(page.oks, 1);
  EXPECT_TRUE(agent.Problems().empty());
}

}  // namespace
}  // namespace halvory::test
