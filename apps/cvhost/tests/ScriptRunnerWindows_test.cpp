// cvhost's window, menu, file, page-typing, pane, report and render commands refuse what cannot
// be done, naming the line (the script over a real control and dialog is cvhost_run_windows).
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IPropertyManagerPage2.h"
#include "platform/mfc/Afx.h"

namespace halvory::test {
namespace {

// One script that has to fail, with the whole error text it leaves, line number and closing
// newline included.
struct BadWindowScript {
  const char* name;
  const char* text;
  const char* error;
};

class WindowScriptErrors : public ::testing::TestWithParam<BadWindowScript> {};

// The error text is compared as a whole, so a second message or a changed usage line fails the
// case too. The runner lives in an inner block and is gone before the host it refers to.
TEST_P(WindowScriptErrors, StopWithTheLineNumber) {
  auto app = host::CreateHostApplication();
  std::ostringstream out, err;
  bool ok = true;
  {
    cvhost::ScriptRunner runner(*app, out, err);
    ok = runner.RunText(GetParam().text, "test.cvs");
    app->Shutdown();
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(err.str(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowScriptErrors,
    ::testing::Values(
        BadWindowScript{"NoWindowChosen", "window print\n",
                        "test.cvs:1: no window to act on (window pane|dialog|next first)\n"},
        BadWindowScript{"NoPane", "window pane\n", "test.cvs:1: no task pane is open\n"},
        BadWindowScript{"BadPaneNumber", "window pane 0\n", "test.cvs:1: usage: window pane [n]\n"},
        BadWindowScript{"NoSuchDialog", "window dialog Options\n", "test.cvs:1: no visible window is called \"Options\"\n"},
        BadWindowScript{"UnknownAction", "window frob\n",
                        "test.cvs:1: window knows pane, dialog, next, print, choose, type, press, check, option, page, "
                        "key, click, right-click, double-click, hover, focus and drop, not \"frob\"\n"},
        BadWindowScript{"UnknownKey", "window key 1001 pause\n",
                        "test.cvs:1: usage: window key <id>|focus escape|return|tab|delete|f1|f2|up|down|left|right|"
                        "space\n"},
        BadWindowScript{"RowWithoutNumber", "window click 1008 row\n",
                        "test.cvs:1: usage: window click <id> [row <n>|item <n>]\n"},
        BadWindowScript{"MenuNotANumber", "menu mark\n", "test.cvs:1: usage: menu <command id>|cancel\n"},
        BadWindowScript{"FileWithoutPath", "file\n", "test.cvs:1: usage: file <path> [configuration]|cancel\n"},
        BadWindowScript{"TypeWithoutPage", "page type 5 text\n", "test.cvs:1: no property-manager page is open\n"},
        BadWindowScript{"TypeWithoutText", "page type 5\n", "test.cvs:1: usage: page type <id> <text>\n"},
        // Actions for the next dialog wait for its "dialog" line like the other dialog commands.
        BadWindowScript{"NextWithoutDialogLine", "window next\nwindow press 1\n",
                        "test.cvs:2: controls were set but no \"dialog\" line follows them\n"},
        // A control made by its ProgID in a task pane, a report's rows and a page's picture.
        BadWindowScript{"PaneWithoutProgId", "pane\n", "test.cvs:1: usage: pane <ProgID>\n"},
        BadWindowScript{"UnknownControl", "pane No.Such.1\n", "test.cvs:1: no control No.Such.1 in a pane (0x800401F3)\n"},
        BadWindowScript{"ReportWithoutFolder", "print report\n", "test.cvs:1: usage: print report <folder>\n"},
        BadWindowScript{"NoReport", "print report /nonexistent/rep\n", "test.cvs:1: no report in /nonexistent/rep\n"},
        BadWindowScript{"RenderWithoutPicture", "render page.htm\n", "test.cvs:1: usage: render <page> <picture>\n"},
        BadWindowScript{"RenderWithoutPage", "render /nonexistent/p.htm /tmp/p.png\n",
                        "test.cvs:1: no page /nonexistent/p.htm\n"}),
    [](const ::testing::TestParamInfo<BadWindowScript>& i) { return std::string(i.param.name); });

// A file chooser of the class library answered by the script: the path, or a cancel.
TEST(WindowScript, FileAnswersTheNextFileChooser) {
  // The script has already ended when the choosers open: its two lines only line up answers, which
  // are taken in order. The host's own chooser gets the path and the configuration, the class
  // library's dialog after it gets the cancel. Both open while the runner still exists.
  auto app = host::CreateHostApplication();
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(*app, out, err);
    // ASSERT here, since without the lined-up answers the choosers below would have nothing to
    // take.
    ASSERT_TRUE(runner.RunText("file /models/a.crvprt Plain\nfile cancel\n", "test.cvs")) << err.str();
    BSTR title = SysAllocString(""), initial = SysAllocString(""), filter = SysAllocString("");
    long options = 0;
    BSTR configuration = nullptr, display = nullptr, path = nullptr;
    ASSERT_EQ(app->GetOpenFileName2(title, initial, filter, &options, &configuration, &display, &path), S_OK);
    EXPECT_EQ(com::ToString(path), "/models/a.crvprt");
    EXPECT_EQ(com::ToString(configuration), "Plain");
    // The three strings the call handed back belong to the caller, as the ones passed in do, so
    // the test frees both sets.
    SysFreeString(path);
    SysFreeString(configuration);
    SysFreeString(display);
    CFileDialog chooser(TRUE);
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    for (BSTR b : {title, initial, filter}) SysFreeString(b);
    app->Shutdown();
  }
}

// A page handler that writes down what its text boxes were told.
class TextEvents final : public com::DispatchObject<TextEvents, IDispatch, IPropertyManagerPage2Handler3> {
 public:
  // The table stays empty because the page reaches the handler through the interface's virtual
  // methods; nothing here is called by name.
  static const com::DispatchTable<TextEvents>& GetDispatchTable() {
    static const com::DispatchTable<TextEvents> table;
    return table;
  }
  // Keeps the box's id and its text in one string, so typing "M8 x 20" into box 5 is stored as "5
  // M8 x 20". The text is copied, so nothing is held of the caller's BSTR.
  HRESULT OnTextboxChanged(long id, BSTR text) override {
    typed.push_back(std::to_string(id) + " " + com::ToString(text));
    return S_OK;
  }
  // This and the other notifications below answer S_OK and record nothing. They are here because
  // the interface's methods have to be defined before the class can be made, and typed stays a
  // list of text changes alone.
  HRESULT OnClose(long) override { return S_OK; }
  HRESULT AfterClose() override { return S_OK; }
  HRESULT OnHelp(SHORT*) override { return S_OK; }
  HRESULT OnGroupExpand(long, SHORT) override { return S_OK; }
  HRESULT OnGroupCheck(long, SHORT) override { return S_OK; }
  HRESULT OnCheckboxCheck(long, SHORT) override { return S_OK; }
  HRESULT OnOptionCheck(long) override { return S_OK; }
  HRESULT OnButtonPress(long) override { return S_OK; }
  HRESULT OnNumberboxChanged(long, double) override { return S_OK; }
  HRESULT OnComboboxSelectionChanged(long, long) override { return S_OK; }
  HRESULT OnListboxSelectionChanged(long, long) override { return S_OK; }
  HRESULT OnControlEvent(long) override { return S_OK; }
  HRESULT OnSelectionboxListChanged(long, long) override { return S_OK; }
  HRESULT OnTabClicked(long) override { return S_OK; }
  HRESULT OnSelectionboxFocusChanged(long) override { return S_OK; }
  HRESULT OnComboboxEditChanged(long, BSTR) override { return S_OK; }
  HRESULT OnSubmitSelection(long, SHORT, IUnknown*) override { return S_OK; }
  HRESULT AfterActivation(IUnknown*) override { return S_OK; }
  HRESULT OnUndo(IUnknown*) override { return S_OK; }
  HRESULT OnRedo(IUnknown*) override { return S_OK; }
  HRESULT OnSelectionboxCalloutCreated(long, IUnknown*, long) override { return S_OK; }
  HRESULT OnSelectionboxCalloutDestroyed(long, IUnknown*) override { return S_OK; }
  HRESULT OnSliderPositionChanged(long, double) override { return S_OK; }
  HRESULT OnHelpTopic() override { return S_OK; }
  HRESULT OnListboxRightClick(long, SHORT) override { return S_OK; }
  HRESULT OnNumberboxTrackingCompleted(long, SHORT) override { return S_OK; }

  // One entry per notification in the order they came, so its size also shows whether a refused
  // typing was reported.
  std::vector<std::string> typed;
};

// "page type" into a page's text box: the box takes the text, the page's handler hears it and
// "print page" shows it; a disabled box refuses and keeps its text.
TEST(WindowScript, PageTypeFillsTheTextBoxAndTellsTheHandler) {
  // The page is built directly through the host's interfaces and only then handed to a runner,
  // which finds it as the open page. The typed text is checked in three places: the command's own
  // output, the printed page and the handler's record.
  auto app = host::CreateHostApplication();
  std::ostringstream out, err;
  {
    IModelDoc2* part = nullptr;
    ASSERT_EQ(app->NewDocument(1, &part), S_OK);
    // Attach takes over the reference the new object starts with, without adding one. The ComPtr
    // lives until the end of the block, so the handler outlasts the page's Close below.
    auto events = com::ComPtr<TextEvents>::Attach(new TextEvents);
    BSTR title = SysAllocString("Screw"), name = SysAllocString("Name"), size = SysAllocString("Size"), tip = SysAllocString("");
    long errors = -1;
    IPropertyManagerPage2* page = nullptr;
    ASSERT_EQ(app->CreatePropertyManagerPage(title, 0, events->GetIDispatch(), &errors, &page), S_OK);
    IPropertyManagerPageControl *nameBox = nullptr, *sizeBox = nullptr;
    ASSERT_EQ(page->AddControl(5, 5, name, 0, 3, tip, &nameBox), S_OK);
    ASSERT_EQ(page->AddControl(6, 5, size, 0, 3, tip, &sizeBox), S_OK);
    // Disabled before the page is shown, so this box is the one that refuses typing later and is
    // printed with an empty text and "disabled".
    sizeBox->SetEnabled(0);
    long status = -1;
    ASSERT_EQ(page->Show(&status), S_OK);
    cvhost::ScriptRunner runner(*app, out, err);
    // The quotes make "M8 x 20" one word of the script; the command takes an id and a single text.
    EXPECT_TRUE(runner.RunText("page type 5 \"M8 x 20\"\nprint page\n", "test.cvs")) << err.str();
    EXPECT_NE(out.str().find("typed \"M8 x 20\" into 5"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("5 text \"Name\" text \"M8 x 20\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("6 text \"Size\" text \"\" disabled"), std::string::npos) << out.str();
    EXPECT_EQ(events->typed, std::vector<std::string>{"5 M8 x 20"});
    // A second script on the same runner and the same open page. Its other file name shows in the
    // error, and since the first script wrote no error the whole stream can be compared.
    EXPECT_FALSE(runner.RunText("page type 6 M10\n", "refused.cvs"));
    EXPECT_EQ(err.str(), "refused.cvs:1: text box 6 does not take typing\n");
    // Still one entry: the refused typing must not reach the handler.
    EXPECT_EQ(events->typed.size(), 1u);
    // The page is closed while the handler, the boxes and the part are still held; the raw
    // pointers are released afterwards, and the host is shut down last.
    page->Close(0);
    for (IUnknown* u : std::initializer_list<IUnknown*>{nameBox, sizeBox, page, part}) u->Release();
    for (BSTR b : {title, name, size, tip}) SysFreeString(b);
    app->Shutdown();
  }
}

// "print page" shows the background colour set on a group or a control with all its digits, six
// at least; without one set, no colour is shown.
TEST(WindowScript, PrintPageShowsEveryDigitOfABackgroundColour) {
  struct Case {
    long colour;
    const char* shown;  // null: no colour
  };
  // Six digits are the least, so 0xFF is padded to 0x0000FF, while longer values keep all theirs.
  // The 16-digit rows need a long of 64 bits. The -1 row comes last on purpose: it must take away
  // the colour the row before it set.
  const Case cases[] = {{0xFF, "0x0000FF"},
                        {0x123456, "0x123456"},
                        {0x123456789ABCDEF0, "0x123456789ABCDEF0"},
                        {LONG_MAX, "0x7FFFFFFFFFFFFFFF"},
                        {-1, nullptr}};
  auto app = host::CreateHostApplication();
  std::ostringstream out, err;
  {
    IModelDoc2* part = nullptr;
    ASSERT_EQ(app->NewDocument(1, &part), S_OK);
    auto events = com::ComPtr<TextEvents>::Attach(new TextEvents);
    BSTR title = SysAllocString("Screw"), sizes = SysAllocString("Sizes"), name = SysAllocString("Name"),
         tip = SysAllocString("");
    long errors = -1;
    IPropertyManagerPage2* page = nullptr;
    ASSERT_EQ(app->CreatePropertyManagerPage(title, 0, events->GetIDispatch(), &errors, &page), S_OK);
    IPropertyManagerPageGroup* group = nullptr;
    ASSERT_EQ(page->AddGroupBox(1, sizes, 0, &group), S_OK);
    IPropertyManagerPageControl* box = nullptr;
    ASSERT_EQ(page->AddControl(5, 5, name, 0, 3, tip, &box), S_OK);
    long status = -1;
    ASSERT_EQ(page->Show(&status), S_OK);
    cvhost::ScriptRunner runner(*app, out, err);
    // One page serves all the rows, so each row replaces the colours of the one before.
    for (const Case& c : cases) {
      group->SetBackgroundColor(c.colour);
      box->SetBackgroundColor(c.colour);
      // Empties the output, or a line printed for an earlier row could satisfy the searches below.
      out.str("");
      EXPECT_TRUE(runner.RunText("print page\n", "test.cvs")) << err.str();
      // The newline searched for after this text ties the match to the end of the line. With no
      // colour the line has to end right after the caption or the text, so a stray " colour ..."
      // would fail the row.
      const std::string shown = c.shown ? std::string(" colour ") + c.shown : "";
      EXPECT_NE(out.str().find("group 1 \"Sizes\"" + shown + "\n"), std::string::npos) << c.colour << "\n" << out.str();
      EXPECT_NE(out.str().find("5 text \"Name\" text \"\"" + shown + "\n"), std::string::npos) << c.colour << "\n" << out.str();
    }
    page->Close(0);
    for (IUnknown* u : std::initializer_list<IUnknown*>{box, group, page, part}) u->Release();
    for (BSTR b : {title, sizes, name, tip}) SysFreeString(b);
    app->Shutdown();
  }
}

// A window found by its caption holding a property sheet inside its tab control: the script
// chooses a page as a user clicks its tab, and a page that refuses to let go keeps the sheet.
class StickyPage : public CPropertyPage {
 public:
  // Set by the test before the sheet is created; while it is true the page behaves as a plain
  // property page.
  bool letGo = true;
  // The sheet asks the active page this before it changes to another; FALSE keeps the page where
  // it is.
  BOOL OnKillActive() override { return letGo ? CPropertyPage::OnKillActive() : FALSE; }
};

// A dialog that only lends its tab control as the parent of a sheet.
class SheetHost : public CDialog {
 public:
  // Builds the template in memory, so no dialog resource is needed. The control's id 445 is the
  // one the test later asks GetDlgItem for, and the caption is what the script looks for.
  BOOL Build() {
    platform::DialogTemplate t;
    t.caption = "Sheet host";
    t.controls.push_back({445, platform::ControlKind::Tab, "", {}, {}});
    return CreateFromTemplate(t, nullptr);
  }
};

// One outcome of choosing the second page, with the state of the sheet and the text expected
// afterwards.
struct PageScript {
  const char* name;
  bool letGo;       // the first page lets go
  bool ok;          // the script runs through
  int activePage;   // afterwards
  const char* out;  // in the script's output or its error
};

class WindowPageScripts : public ::testing::TestWithParam<PageScript> {};

// The script finds the window by its caption, asks for page 1 and prints the window. Pages count
// from 0, so page 1 is the second one; the active index ends at 1 when the first page lets go and
// stays 0 when it refuses.
TEST_P(WindowPageScripts, ChooseAPageOfTheSheetInAWindow) {
  const PageScript& c = GetParam();
  auto app = host::CreateHostApplication();
  std::ostringstream out, err;
  {
    SheetHost owner;
    ASSERT_TRUE(owner.Build());
    // The script looks among visible windows only, so the owner has to be shown before it runs.
    owner.ShowWindow(SW_SHOW);
    CPropertySheet sheet("Options");
    StickyPage first, second;
    first.letGo = c.letGo;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    // Created as a child of the tab control instead of a window of its own, so the script has to
    // find the sheet inside the window it chose.
    ASSERT_TRUE(sheet.Create(owner.GetDlgItem(445), WS_CHILD | WS_VISIBLE));
    cvhost::ScriptRunner runner(*app, out, err);
    EXPECT_EQ(runner.RunText("window dialog \"Sheet host\"\nwindow page 1\nwindow print\n", "test.cvs"), c.ok);
    EXPECT_EQ(sheet.GetActiveIndex(), c.activePage);
    EXPECT_NE((c.ok ? out : err).str().find(c.out), std::string::npos) << out.str() << err.str();
    // The sheet was given pointers to pages that live on this stack frame. The windows are taken
    // down here, while the sheet and both pages still exist.
    owner.DestroyWindow();
    app->Shutdown();
  }
}

// Only the first page's answer differs between the rows; the second page always lets go and is
// never asked to in this script.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPageScripts,
    ::testing::Values(PageScript{"Chosen", true, true, 1, "page 1\nwindow \"Sheet host\""},
                      PageScript{"Refused", false, false, 0, "test.cvs:2: page 1 cannot be chosen"}),
    [](const ::testing::TestParamInfo<PageScript>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace halvory::test
