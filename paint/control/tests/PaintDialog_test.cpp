// The paint dialog inside the control, on parts made by the host's modeller: its parameter
// columns, the appearance check box, removing targets and the source (rows, context menu,
// Delete), resizing, closing during a paint, and where it finds the help file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrMainDlg.h"
#include "paint/control/tests/DabrinoFixture.h"
#include "paint/wrappers/modCvdbrDomeRibDraft.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

using namespace paint_parts;
namespace requestlog = platform::requestlog;

// A user who answers pop-up menus with a chosen command and remembers where they opened.
class MenuUser : public platform::DefaultUserAgent {
 public:
  UINT ChooseMenuItem(const platform::MenuRequest& request) override {
    // Requests are kept in the order they came, so a test can check where a menu opened and, by a
    // count that stays the same, that no further menu did.
    requests.push_back(request);
    return answer;
  }
  UINT answer = 0;
  std::vector<platform::MenuRequest> requests;
};

class PaintDialogTest : public DabrinoControlTest {
 protected:
  void SetUp() override {
    DabrinoControlTest::SetUp();
    m_menus = new platform::ScopedUserAgent(m_menuUser);
  }
  void TearDown() override {
    // The base class tears down first, while m_menuUser is still installed, so a menu asked for
    // during that time still gets its answer from the test.
    DabrinoControlTest::TearDown();
    delete m_menus;
  }

  // The pane opened on a part of three domes (Dome1 red), the picks selected first.
  host::HostDocument* Open(const std::vector<std::string>& picks) {
    host::DocumentModel model = DomeModel({0.006, 0.003, 0.002});
    // The first three of the nine values are red, green and blue from 0 to 1: {1, 0, 0} is the
    // RGB(255, 0, 0) the colour row must show.
    Named(model, "Dome1").display = std::array<double, 9>{1, 0, 0, 0.3, 0.8, 0.5, 0.4, 0.0, 0.1};
    host::HostDocument* doc = OpenModel("domes.crvprt", model);
    EXPECT_NE(doc, nullptr);
    m_doc = doc;
    EXPECT_TRUE(Connect());
    // The selection has to be complete before Init: the dialog then starts with the first pick as
    // source and the others as targets, in the order picked, so {"Dome1", "Dome2", "Dome3"} lists
    // Dome2 at row 0 and Dome3 at row 1.
    for (const std::string& name : picks) SelectFeature(doc, name, true);
    Init();
    EXPECT_NE(Dialog(), nullptr);
    return doc;
  }
  static std::vector<std::string> SelectedNames(host::HostDocument* doc) {
    std::vector<std::string> out;
    com::ComPtr<ISelectionMgr> selection;
    doc->AsModelDoc2()->GetSelectionManager(selection.Put());
    long count = 0;
    if (selection) selection->GetSelectedObjectCount2(-1, &count);
    // The host's selection counts from 1. An object that isn't an IFeature still adds an entry, so
    // the result is as long as the selection; without a selection manager count stays 0 and the
    // list is empty.
    for (long i = 1; i <= count; ++i) {
      com::ComPtr<IUnknown> object;
      selection->GetSelectedObject6(i, -1, object.Put());
      com::ComPtr<IFeature> feature;
      if (object) object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
      out.push_back(NameOf(feature.Get()));
    }
    return out;
  }
  qmdbrMainDlg* Dialog() { return m_control->GetDialog(); }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    qmdbrListCtrl& list = Dialog()->GetParamList();
    for (int row = 0; row < list.GetItemCount(); ++row) out.push_back(list.GetItemText(row, column).str());
    return out;
  }
  // Reads the texts shown, which aren't the same as the targets held: with no targets the list box
  // still has one empty row, so the result is {""} and not an empty vector.
  std::vector<std::string> TargetRows() {
    std::vector<std::string> out;
    qmdbrColorListBox& list = Dialog()->GetTargetList();
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      out.push_back(text.str());
    }
    return out;
  }
  void SelectTarget(int row) {
    // SetCurSel sends no change notification, so the handler is called by hand; without it the
    // parameter list and the host's selection would stay with the row chosen before.
    Dialog()->GetTargetList().SetCurSel(row);
    Dialog()->OnTargetSelChange();
  }

  MenuUser m_menuUser;
  platform::ScopedUserAgent* m_menus = nullptr;
  host::HostDocument* m_doc = nullptr;
};

TEST_F(PaintDialogTest, TheSourcesAndATargetsParametersInTheirColumns) {
  Open({"Dome1", "Dome2"});
  qmdbrListCtrl& list = Dialog()->GetParamList();
  CRect window;
  list.GetWindowRect(&window);
  // The source row: name and value, each the list's width / 1.95.
  Dialog()->GetSourceList().SetCurSel(0);
  Dialog()->OnSourceSelChange();
  ASSERT_EQ(list.GetColumnCount(), 2);
  EXPECT_EQ(list.GetColumnText(0).str(), DabrinoString(514));
  EXPECT_EQ(list.GetColumnText(1).str(), DabrinoString(515));
  // The division is cut to whole pixels: a list 200 wide gives 102 for each column, so the two
  // together are a little wider than the list.
  EXPECT_EQ(list.GetColumnWidth(0), int(window.Width() / 1.95));
  EXPECT_EQ(list.GetColumnWidth(1), int(window.Width() / 1.95));
  ASSERT_FALSE(Column(0).empty());
  EXPECT_EQ(Column(0).front(), DabrinoString(543));
  EXPECT_EQ(Column(1).front(), "6.00mm");
  // The colour's value cell carries the colour.
  const std::vector<std::string> names = Column(0);
  const auto colour = std::find(names.begin(), names.end(), DabrinoString(550));
  ASSERT_NE(colour, names.end());
  const qmdbrListCtrl::RowColours* marks = list.GetRowColours(int(colour - names.begin()));
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ(marks->columns, std::vector<int>{1});
  EXPECT_EQ(marks->colours, std::vector<COLORREF>{RGB(255, 0, 0)});
  EXPECT_TRUE(Dialog()->GetDlgItem(IDOK)->IsWindowEnabled());

  // A target row: name, painted value, value now, a third of the width each.
  SelectTarget(0);
  ASSERT_EQ(list.GetColumnCount(), 3);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(list.GetColumnText(c).str(), DabrinoString(516 + c)) << c;
    EXPECT_EQ(list.GetColumnWidth(c), window.Width() / 3) << c;
  }
  EXPECT_EQ(Column(0).front(), DabrinoString(543));
  // Row 0 is Dome2: the painted column shows Dome1's 6 mm before anything is written to the host,
  // and the last column the 3 mm the dome still has.
  EXPECT_EQ(Column(1).front(), "6.00mm");
  EXPECT_EQ(Column(2).front(), "3.00mm");
  // The host selection follows the row.
  EXPECT_EQ(SelectedNames(m_doc), std::vector<std::string>{"Dome2"});
}

TEST_F(PaintDialogTest, WithoutTheAppearanceItsParametersAreHiddenAndNotPainted) {
  Open({"Dome1", "Dome2"});
  SelectTarget(0);
  const size_t all = Column(0).size();
  // The height, the colour and its text, the six light values (no texture: its values are
  // excluded).
  EXPECT_EQ(all, 9u);
  // CheckDlgButton changes the box without a click message, so OnIncludeAppearance has to be
  // called for the list to drop its appearance rows.
  Dialog()->CheckDlgButton(qmdbrMainDlg::kIncludeAppearance, 0);
  Dialog()->OnIncludeAppearance();
  EXPECT_EQ(Column(0), std::vector<std::string>{DabrinoString(543)});
  Dialog()->GetSourceList().SetCurSel(0);
  Dialog()->OnSourceSelChange();
  EXPECT_EQ(Column(0), std::vector<std::string>{DabrinoString(543)});
  std::array<double, 9> before{};
  // Dome2 has no display values of its own in the model, so the host's answer is kept along with
  // the array: the paint must leave both the result code and the nine numbers as they were.
  const HRESULT own = Feature(m_doc, "Dome2")->GetMaterialPropertyValues(before.data());
  Dialog()->OnOK();
  // A painted target leaves the set, so the count is back at 0. The new height below shows that
  // the paint did run; without that check an unchanged appearance would prove nothing.
  EXPECT_EQ(m_control->GetPaintSet()->GetTargetCount(), 0);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(m_doc, "Dome2").Get(), "Height"), 0.006);
  std::array<double, 9> after{};
  EXPECT_EQ(Feature(m_doc, "Dome2")->GetMaterialPropertyValues(after.data()), own);
  EXPECT_EQ(after, before);
  CString caption;
  Dialog()->GetDlgItem(IDOK)->GetWindowText(caption);
  EXPECT_EQ(caption.str(), DabrinoString(581));
}

TEST_F(PaintDialogTest, RemovingTargetsKeepsARowSelected) {
  Open({"Dome1", "Dome2", "Dome3"});
  ASSERT_EQ(TargetRows(), (std::vector<std::string>{"Dome2@domes.crvprt", "Dome3@domes.crvprt"}));
  // The selected last row goes: the new last row is selected.
  SelectTarget(1);
  m_control->RemoveFromPaintSet(false, 1);
  EXPECT_EQ(TargetRows(), std::vector<std::string>{"Dome2@domes.crvprt"});
  EXPECT_EQ(Dialog()->GetTargetList().GetCurSel(), 0);
  // The last target goes: one empty row, selected.
  m_control->RemoveFromPaintSet(false, 0);
  EXPECT_EQ(TargetRows(), std::vector<std::string>{""});
  EXPECT_EQ(Dialog()->GetTargetList().GetCurSel(), 0);
  EXPECT_FALSE(Dialog()->GetDlgItem(IDOK)->IsWindowEnabled());
}

TEST_F(PaintDialogTest, DeleteInAListTakesItsRowOut) {
  Open({"Dome1", "Dome2", "Dome3"});
  SelectTarget(0);
  // The key goes to the list box itself, as from the keyboard, and takes out its selected row: row
  // 0 is Dome2, so Dome3 remains.
  Dialog()->GetTargetList().SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(TargetNames(m_control->GetPaintSet()), std::vector<std::string>{"Dome3"});
  Dialog()->GetSourceList().SetCurSel(0);
  Dialog()->OnSourceSelChange();
  Dialog()->GetSourceList().SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_FALSE(m_control->GetPaintSet()->HasSource());
  EXPECT_TRUE(Dialog()->GetHint().IsWindowVisible());
}

TEST_F(PaintDialogTest, TheContextMenuFromTheKeyboardOpensAtTheClientOrigin) {
  Open({"Dome1", "Dome2", "Dome3"});
  CRect client;
  Dialog()->GetClientRect(&client);
  Dialog()->ClientToScreen(&client);
  // (-1, -1): the point becomes the client origin + (5, 5), in the source list.
  m_menuUser.answer = qmdbrColorListBox::kRemoveAll;
  // Windows sends (-1, -1) with WM_CONTEXTMENU when the menu is asked for from the keyboard, so
  // there is no mouse point to open it at.
  Dialog()->SendMessage(WM_CONTEXTMENU, WPARAM(Dialog()->GetSafeHwnd()), MAKELPARAM(-1, -1));
  ASSERT_EQ(m_menuUser.requests.size(), 1u);
  EXPECT_EQ(m_menuUser.requests[0].at.x, client.left + 5);
  EXPECT_EQ(m_menuUser.requests[0].at.y, client.top + 5);
  ASSERT_EQ(m_menuUser.requests[0].items.size(), 2u);
  EXPECT_EQ(m_menuUser.requests[0].items[0].id, qmdbrColorListBox::kRemoveAll);
  // The chosen command is let through the message queue before the set is checked.
  PumpMessages();
  EXPECT_FALSE(m_control->GetPaintSet()->HasSource());
  EXPECT_EQ(m_control->GetPaintSet()->GetTargetCount(), 2);
  // Without a source the source list has nothing to offer.
  Dialog()->SendMessage(WM_CONTEXTMENU, WPARAM(Dialog()->GetSafeHwnd()), MAKELPARAM(-1, -1));
  EXPECT_EQ(m_menuUser.requests.size(), 1u);
  // In the target list: remove all its targets.
  CRect targets;
  Dialog()->GetTargetList().GetWindowRect(&targets);
  Dialog()->SendMessage(WM_CONTEXTMENU, WPARAM(Dialog()->GetTargetList().GetSafeHwnd()),
                        MAKELPARAM(targets.left + 3, targets.top + 3));
  ASSERT_EQ(m_menuUser.requests.size(), 2u);
  PumpMessages();
  EXPECT_EQ(m_control->GetPaintSet()->GetTargetCount(), 0);
  EXPECT_EQ(TargetRows(), std::vector<std::string>{""});
}

TEST_F(PaintDialogTest, ResizingBringsTheHorizontalScrollBackToTheLeft) {
  Open({"Dome1", "Dome2"});
  CRect initial;
  Dialog()->GetWindowRect(&initial);
  Dialog()->SendMessage(WM_SIZE, 0, MAKELPARAM(150, 200));
  Dialog()->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0);
  EXPECT_EQ(Dialog()->GetHorizontalPosition(), 40);
  // One line is 2 units here: 40 becomes 42.
  Dialog()->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
  EXPECT_EQ(Dialog()->GetHorizontalPosition(), 42);
  // 10000 lies far past the end; the position is held at the dialog's own first height.
  Dialog()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10000), 0);
  EXPECT_EQ(Dialog()->GetVerticalPosition(), initial.Height());
  Dialog()->SendMessage(WM_SIZE, 0, MAKELPARAM(160, 210));
  EXPECT_EQ(Dialog()->GetHorizontalPosition(), 0);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  Dialog()->GetScrollInfo(SB_HORZ, &info);
  // After the resize the range is still the dialog's first width, while the page is the new client
  // width, 160, so the scroll thumb shows how much of the dialog fits.
  EXPECT_EQ(info.nMax, initial.Width());
  EXPECT_EQ(int(info.nPage), 160);
  // Wider than the dialog: nothing to scroll.
  Dialog()->SendMessage(WM_SIZE, 0, MAKELPARAM(initial.Width() + 50, initial.Height() + 50));
  Dialog()->GetScrollInfo(SB_HORZ, &info);
  EXPECT_EQ(info.nMax, 0);
}

TEST_F(PaintDialogTest, CloseDuringAPaintClosesThePaneWhenThePaintEnds) {
  Open({"Dome1", "Dome2", "Dome3"});
  // A lambda without captures can be passed as a plain function, so what it needs travels through
  // the data pointer. endsDuring starts at -1 to tell a callback that never came from one that saw
  // 0 ends.
  struct During {
    qmdbrMainDlg* dialog;
    int* ends;
    int endsDuring = -1;
    bool pressed = false;
  } during{Dialog(), &m_ends};
  requestlog::Scope log;
  requestlog::SetObserver(
      [](std::string_view name, void* data) {
        auto* d = static_cast<During*>(data);
        if (name != "IFeature::ModifyDefinition" || d->pressed) return;
        // Marked before OnCancel and OnOK, so that requests they cause don't run the body again.
        d->pressed = true;
        d->dialog->OnCancel();  // Close, while the first target is painted
        // A second Paint meanwhile is not run.
        d->dialog->OnOK();
        d->endsDuring = *d->ends;
      },
      &during);
  Dialog()->OnOK();
  requestlog::SetObserver(nullptr, nullptr);
  EXPECT_TRUE(during.pressed);
  EXPECT_EQ(during.endsDuring, 0);
  // The pane may be gone already or may still wait for the message queue; both are accepted as
  // long as no paint is running.
  EXPECT_TRUE(Dialog() == nullptr || !Dialog()->IsPainting());
  // Both targets were painted, then the pane closed.
  EXPECT_DOUBLE_EQ(HostDouble(Feature(m_doc, "Dome3").Get(), "Height"), 0.006);
  PumpMessages();
  EXPECT_EQ(m_ends, 1);
  EXPECT_EQ(m_control->GetPaintSet(), nullptr);
}

TEST_F(PaintDialogTest, DrawingTheControlKeepsTheDialogOnItsBounds) {
  Open({"Dome1"});
  const CRect bounds(0, 0, 280, 520);
  m_control->OnDraw(nullptr, bounds, bounds);
  CRect shown;
  Dialog()->GetWindowRect(&shown);
  m_control->ScreenToClient(&shown);
  EXPECT_EQ(shown, bounds);
}

TEST(PaintDialogHelp, TheHelpFileStandsBesideTheInstallFolderInThePathsOwnLetters) {
  struct Case {
    const char* resource;
    const char* expected;
  };
  // The crvHalvory folder is matched in any letter case and dropped, what follows it is kept and
  // the file name gives way to the help file's: /opt/x/crvHalvory/Dabrino becomes
  // /opt/x/CVHalvory.chm. The separators and the letter case of the rest stay as given. A path
  // without that folder gives an empty string.
  const Case cases[] = {
      {"/opt/Halvory/crvHalvory/lang/english/DabrinoCvResu", "/opt/Halvory/lang/english/CVHalvory.chm"},
      {"/Opt/X/CRVHALVORY/Lang/English/DabrinoCvResu.json", "/Opt/X/Lang/English/CVHalvory.chm"},
      {"C:\\Program Files\\Halvory\\CrvHalvory\\lang\\english\\Dabrino.dll",
       "C:\\Program Files\\Halvory\\lang\\english\\CVHalvory.chm"},
      {"/opt/x/crvHalvory/Dabrino", "/opt/x/CVHalvory.chm"},
      {"/opt/elsewhere/lang/english/Dabrino", ""},
      {"Dabrino", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qmdbrMainDlg::HelpFileFor(CString(c.resource)).str(), c.expected) << c.resource;
}

}  // namespace
}  // namespace halvory::test
