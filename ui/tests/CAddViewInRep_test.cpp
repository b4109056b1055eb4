/*
 * Drives the dialog for choosing report views with scripted clicks and checks what it lists, what
 * it returns as an id text and what it writes to the document. A fake view source stands for the
 * document and the table of standard views, and the dialog templates come from a JSON resource
 * file written for each test. Each test queues its script before DoModal, which plays it; results
 * are read after the dialog has closed. Two tests also install global help functions and take them
 * out again.
 */
#include "ui/CAddViewInRep.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"
#include "ui/ResourceStrings.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

using halvory::platform::DialogScript;
using halvory::platform::ScopedUserAgent;
using halvory::platform::ScriptedUserAgent;

const char* const kViewNames[] = {"Front", "Back", "Left", "Right", "Top",
                                  "Bottom", "Isometric", "Trimetric", "Dimetric"};

// The same controls in the tools' template and in the control libraries' one.
std::string ViewDialog(int id) {
  // Gives one member of the "dialogs" object, keyed by the template id, without a trailing comma;
  // the caller joins the members. The scripts rely on the control ids: 1110 lists what is
  // available, 1074 what is chosen, 1075 adds the selection, 1076 removes it and 1078 adds
  // everything.
  return "\"" + std::to_string(id) + R"(": {"caption": "Report views", "controls": [
    {"id": 1, "kind": "button", "caption": "OK"}, {"id": 2, "kind": "button", "caption": "Cancel"},
    {"id": 9, "kind": "button", "caption": "Help"},
    {"id": 1110, "kind": "listview"}, {"id": 1074, "kind": "listview"},
    {"id": 1075, "kind": "button"}, {"id": 1076, "kind": "button"},
    {"id": 1078, "kind": "button"}, {"id": 1079, "kind": "button"}]})";
}

std::string Resources() {
  return R"({"language": "english",
  "strings": {"168": "Front", "169": "Back", "170": "Left", "171": "Right", "172": "Top",
              "173": "Bottom", "174": "Isometric", "175": "Trimetric", "176": "Dimetric",
              "376": "Halvory.chm"},
  "dialogs": {)" + ViewDialog(326) + "," + ViewDialog(145) + "}}";
}

// The tool's side: its table of standard views and a document with named and custom views.
class ToolViews : public halvory::ui::ReportViewSource {
 public:
  // Ids start at 1 while the array starts at 0, so id 3 gives kViewNames[2], "Left". Any id
  // outside 1 to 9 gives an empty name, which is how the dialog learns that an id names no view.
  CString GetViewNameById(int id) override {
    return id >= 1 && id <= 9 ? CString(kViewNames[id - 1]) : CString();
  }
  // Answers 0 for a name that is no standard view. The comparison respects case, so a user's view
  // "front" is not taken for "Front".
  int GetViewIdByName(const CString& name) override {
    for (int i = 0; i < 9; ++i)
      if (name == kViewNames[i]) return i + 1;
    return 0;
  }
  std::vector<CString> GetUserViewNames() override { return named; }
  std::vector<CString> GetCustomReportViews() override { return custom; }
  void SetCustomReportViews(const std::vector<CString>& views) override {
    custom = views;
    // Counts the writes themselves, so a test can tell "not written" from "written with the same
    // list".
    ++sets;
  }
  std::vector<CString> named;
  std::vector<CString> custom;
  int sets = 0;
};

std::vector<std::string> Items(const CListCtrl& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, 0).str());
  return out;
}

// Selects exactly the items with these texts, as a user's clicks would.
DialogScript::Custom SelectIn(int listId, std::vector<std::string> texts) {
  // The script step runs later, inside DoModal, so the list id and texts are captured by value.
  // Texts that match no item are passed over silently.
  return [listId, texts](CDialog& d) {
    auto& list = static_cast<CAddViewInRep&>(d);
    CListCtrl& ctl = listId == CAddViewInRep::IDC_AVAILABLE ? list.m_availableList : list.m_chosenList;
    for (int i = 0; i < ctl.GetItemCount(); ++i) {
      bool wanted = false;
      for (const auto& t : texts) wanted = wanted || ctl.GetItemText(i, 0) == t.c_str();
      // Unwanted items are cleared explicitly; otherwise the selection of an earlier step would
      // stay and be moved along with the new one.
      ctl.SetItemState(i, wanted ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
  };
}

class CAddViewInRepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder / "res.json") << Resources();
    resources = halvory::platform::LoadResourceLibrary(folder / "res.json");
    ASSERT_NE(resources, nullptr) << halvory::platform::LastResourceError();
    // The previous handle is kept because it is global to the process and TearDown has to put it
    // back.
    previous = AfxGetResourceHandle();
    AfxSetResourceHandle(resources);
  }
  void TearDown() override {
    // The old handle goes back before the library is freed, so the global handle does not point at
    // a freed library.
    AfxSetResourceHandle(previous);
    halvory::platform::FreeResourceLibrary(resources);
  }
  TestFolder folder;
  HINSTANCE resources = nullptr;
  HINSTANCE previous = nullptr;
  ToolViews views;
};

TEST_F(CAddViewInRepTest, ListsNamedViewsFirstAndKeepsAnUnchangedChoice) {
  views.named = {"C", "D"};
  views.custom = {"A", "B"};
  std::vector<std::string> available, chosen;
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectDialog(DialogScript(326)
                         .Do([&](CDialog& d) {
                           auto& dlg = static_cast<CAddViewInRep&>(d);
                           available = Items(dlg.m_availableList);
                           chosen = Items(dlg.m_chosenList);
                           // Both lists open with the focus on their first item.
                           EXPECT_TRUE(dlg.m_chosenList.GetItemState(0, LVIS_FOCUSED));
                           EXPECT_TRUE(dlg.m_availableList.GetItemState(0, LVIS_FOCUSED));
                         })
                         .Click(IDOK));
  // Each id is followed by a comma, the last one too: "1,3," means Front and Left. The custom
  // views A and B come from the document and stand ahead of them in the chosen list.
  CAddViewInRep dlg("1,3,", &views);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(available, (std::vector<std::string>{"C", "D", "Front", "Back", "Left", "Right", "Top",
                                                 "Bottom", "Isometric", "Trimetric", "Dimetric"}));
  EXPECT_EQ(chosen, (std::vector<std::string>{"A", "B", "Front", "Left"}));
  EXPECT_EQ(dlg.GetViewIds(), "1,3,");
  EXPECT_EQ(views.custom, (std::vector<CString>{"A", "B"}));
}

TEST_F(CAddViewInRepTest, OkWritesIdsInChosenOrderAndCustomViewsToTheDocument) {
  // The view "front" differs from the standard "Front" in case alone. Once "Front" is chosen,
  // adding "front" must change nothing, so the check for duplicates in the chosen list ignores
  // case.
  views.named = {"C", "front"};
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectDialog(DialogScript(326)
                         .Do(SelectIn(1110, {"Left"}))
                         .Click(1075)
                         .Do(SelectIn(1110, {"C"}))
                         .Click(1075)
                         .Do(SelectIn(1110, {"Front"}))
                         .Click(1075)
                         .Do(SelectIn(1110, {"front", "Left"}))  // both there already
                         .Click(1075)
                         .Click(IDOK));
  CAddViewInRep dlg("", &views);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // Left was added first and Front last, hence 3 before 1. C has no id: it goes to the document's
  // custom views instead and leaves no gap in the id text.
  EXPECT_EQ(dlg.GetViewIds(), "3,1,");
  EXPECT_EQ(views.custom, (std::vector<CString>{"C"}));
}

TEST_F(CAddViewInRepTest, RemovingEveryStandardViewLeavesNoIds) {
  views.named = {"C"};
  views.custom = {"C"};
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  std::vector<std::string> afterAddAll;
  // The chosen list starts as C and Back. Adding everything offers C and the nine standard views,
  // so the two already there must be passed over to end at ten.
  agent.ExpectDialog(DialogScript(326)
                         .Click(1078)
                         .Do([&](CDialog& d) { afterAddAll = Items(static_cast<CAddViewInRep&>(d).m_chosenList); })
                         .Do(SelectIn(1074, {"Front", "Back", "Left", "Right", "Top", "Bottom",
                                             "Isometric", "Trimetric", "Dimetric"}))
                         .Click(1076)
                         .Click(IDOK));
  CAddViewInRep dlg("2,", &views);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(afterAddAll.size(), 10u);  // C and the nine, none twice
  EXPECT_EQ(dlg.GetViewIds(), "");
  EXPECT_EQ(views.custom, (std::vector<CString>{"C"}));
}

TEST_F(CAddViewInRepTest, IdsThatNameNoViewAreLeftOut) {
  views.custom = {"A"};
  std::vector<std::string> chosen;
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectDialog(DialogScript(326)
                         .Do([&](CDialog& d) { chosen = Items(static_cast<CAddViewInRep&>(d).m_chosenList); })
                         .Click(IDOK));
  // 0, 12 and -1 lie outside 1 to 9 and "x" is no number, so 2 and 5 remain: Back and Top. The
  // returned text is rebuilt from the list, so the bad parts are gone from it as well.
  CAddViewInRep dlg("2,0,x,12,-1,5,", &views);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(chosen, (std::vector<std::string>{"A", "Back", "Top"}));
  EXPECT_EQ(dlg.GetViewIds(), "2,5,");
  EXPECT_EQ(views.custom, (std::vector<CString>{"A"})) << "no custom view without a name";
}

TEST_F(CAddViewInRepTest, CancelChangesNothing) {
  views.custom = {"A"};
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  // The lists are changed before Cancel, so the test shows that the changes stay inside the
  // dialog. The id text keeps its starting value and the document's setter is not called at all.
  agent.ExpectDialog(DialogScript(326).Click(1079).Click(1078).Click(IDCANCEL));
  CAddViewInRep dlg("4,", &views);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetViewIds(), "4,");
  EXPECT_EQ(views.custom, (std::vector<CString>{"A"}));
  EXPECT_EQ(views.sets, 0);
}

struct HelpCall {
  UINT topic;
  std::string file;
  UINT command;
};
// The hand-off is given as a plain function's address and cannot carry a test's local state, so
// calls are gathered in a global. A test that installs it clears the list first.
std::vector<HelpCall> g_help;
void RecordHelp(UINT topic, const CString& file, UINT command) {
  g_help.push_back({topic, file.str(), command});
}
halvory::ui::ToolLanguage g_viewLanguage;
halvory::ui::ToolLanguage Language() { return g_viewLanguage; }

TEST_F(CAddViewInRepTest, HelpButtonAndF1HandTheTopicOn) {
  g_help.clear();
  g_viewLanguage = {resources, "/opt/halvory/lang/english/"};
  halvory::ui::SetToolLanguageProvider(&Language);
  halvory::ui::SetHelpHandOff(&RecordHelp);
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  LRESULT f1 = 0;
  agent.ExpectDialog(DialogScript(326)
                         .Click(IDHELP)
                         .Do([&](CDialog& d) { f1 = d.SendMessage(WM_HELP, 0, 0); })
                         .Click(IDCANCEL));
  CAddViewInRep dlg("", &views);
  dlg.DoModal();
  // Both globals are reset before the assertions, since a failed ASSERT leaves the test at once
  // and would leave them set for later tests.
  halvory::ui::SetHelpHandOff(nullptr);
  halvory::ui::SetToolLanguageProvider(nullptr);
  // TRUE tells the sender of WM_HELP that the message was handled.
  EXPECT_EQ(f1, TRUE);
  ASSERT_EQ(g_help.size(), 2u);
  for (const HelpCall& call : g_help) {
    EXPECT_EQ(call.topic, 1074u);
    // The path is the language folder followed by string 376 of the resources.
    EXPECT_EQ(call.file, "/opt/halvory/lang/english/Halvory.chm");
    EXPECT_EQ(call.command, 15u);
  }
}

TEST_F(CAddViewInRepTest, ControlLibraryBuildOffersOnlyStandardViews) {
  views.named = {"C"};
  views.custom = {"A"};
  g_help.clear();
  halvory::ui::SetHelpHandOff(&RecordHelp);
  std::vector<std::string> available, chosen;
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectDialog(DialogScript(145)
                         .Do([&](CDialog& d) {
                           auto& dlg = static_cast<CAddViewInRep&>(d);
                           available = Items(dlg.m_availableList);
                           chosen = Items(dlg.m_chosenList);
                         })
                         .Do(SelectIn(1110, {"Top"}))
                         .Click(1075)
                         .Click(IDHELP)
                         .Click(IDOK));
  // The third argument switches the dialog to template 145 and becomes the help topic. Named and
  // custom views are then neither listed nor written, although the source offers both.
  CAddViewInRep dlg("2,", &views, 777);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  halvory::ui::SetHelpHandOff(nullptr);
  EXPECT_EQ(available.size(), 9u);
  // The list was copied before Top was added, so it shows Back alone, while the ids returned on OK
  // hold both.
  EXPECT_EQ(chosen, (std::vector<std::string>{"Back"}));
  EXPECT_EQ(dlg.GetViewIds(), "2,5,");
  EXPECT_EQ(views.sets, 0);
  ASSERT_EQ(g_help.size(), 1u);
  EXPECT_EQ(g_help[0].topic, 777u);
}

}  // namespace
}  // namespace halvory::test
