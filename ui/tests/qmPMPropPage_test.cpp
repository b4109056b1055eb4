/*
 * Drives a recording page the way the host would and compares the lines it logs with the expected
 * ones. A user action on the host page goes to the page's handler, which calls the page's
 * callback, which appends to the log. A close normally arrives in two steps, first with a reason
 * and then as "after close", and the page's answer to reason 1 can keep it open. The handler is
 * counted separately and may outlive its page, after which it answers mostly with E_FAIL. The
 * remaining tests cover creation, spin steps and the status bar.
 */
#include "ui/qmPMPropPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/tests/PageTestSupport.h"

namespace halvory::test {
namespace {

using Log = std::vector<std::string>;

class PropPageTest : public PageHostTest {};

// What a user does with the controls of a shown recording page, through the host: a check
// box, a combo box, a number box, a selection box (each face given) and a button. Answers the
// lines the page logs for them, in order.
Log DriveControls(host::HostPropertyPage* hostPage, const std::vector<com::ComPtr<IEntity>>& faces) {
  // These lines are written from the actions taken, not read from the page, so the caller can
  // compare them with the log as an independent expectation.
  Log lines;
  EXPECT_TRUE(hostPage->UserCheck(kCheck, true));
  lines.push_back("check 110 1");
  EXPECT_TRUE(hostPage->UserSelectItem(kCombo, 2));
  // The page logs the item's text as well as the id and index, so this also shows that index 2 of
  // the combo box is "inch".
  lines.push_back("combo inch 111 2");
  EXPECT_TRUE(hostPage->UserSetNumber(kNumber, 0.5));
  lines.push_back("number 112 0.5");
  // The page logs how many items the box holds after each pick, so two faces give "selection 113
  // 1" and then "selection 113 2". An empty list of faces adds no lines.
  for (size_t i = 0; i < faces.size(); ++i) {
    EXPECT_TRUE(hostPage->UserSelectEntity(kSelection, faces[i].Get(), host::kSelFace));
    lines.push_back("selection 113 " + std::to_string(i + 1));
  }
  EXPECT_TRUE(hostPage->UserPress(kButton));
  lines.push_back("button 114");
  return lines;
}

TEST_F(PropPageTest, UserActionsReachTheCallbacksInTheHostsOrder) {
  // Declared before the page because the page writes to it until its destructor has logged
  // "destroyed".
  Log log;
  auto selection = Selection();
  auto* page = new RecordingPage(m_app.Get(), "Geometry check", log, selection.Get());
  page->Show();
  host::HostPropertyPage* hostPage = HostPage("Geometry check");
  ASSERT_NE(hostPage, nullptr);
  // Gives the list box an item, so that choosing index 0 below has something to choose.
  page->m_list.SetItem("edge 1");
  auto faces = Faces(2);
  ASSERT_EQ(faces.size(), 2u);

  // Showing the page is itself an event: "page event" is logged before the user has done anything.
  Log expected{"page event"};
  for (const std::string& line : DriveControls(hostPage, faces)) expected.push_back(line);
  EXPECT_TRUE(hostPage->UserChooseOption(kOptionB));
  EXPECT_TRUE(hostPage->UserType(kText, "left"));
  EXPECT_TRUE(hostPage->UserSelectItem(kList, 0));
  EXPECT_TRUE(hostPage->UserSlide(kSlider, 7));
  EXPECT_TRUE(hostPage->UserExpand(kGroupResults, false));
  EXPECT_TRUE(hostPage->UserCheck(kGroupOptions, true));
  EXPECT_EQ(hostPage->UserHelp(), 1);
  EXPECT_TRUE(hostPage->UserHelpTopic());
  // Closes from the tool's side, yet it goes through the same callbacks as a user's close, ending
  // the log with "close 1" and "after close".
  page->CloseOk();

  for (const char* line : {"option 116", "text left 117", "list 118 0", "slider 119 7", "group expand 101 0",
                           "group check 100 1", "help", "help topic", "close 1", "after close"})
    expected.push_back(line);
  EXPECT_EQ(log, expected);
  // What the page reads back through its wrappers is what the user left on the host page.
  EXPECT_TRUE(page->m_check.GetChecked());
  EXPECT_EQ(page->m_combo.GetCurrentSelection(), 2);
  EXPECT_DOUBLE_EQ(page->m_number.GetValue(), 0.5);
  EXPECT_EQ(page->m_selection.GetItemCount(), 2);
  EXPECT_TRUE(page->m_optionB.GetChecked());
  EXPECT_FALSE(page->m_optionA.GetChecked());
  EXPECT_EQ(page->m_slider.GetPosition(), 7);
  QMFpArray<IUnknown*> picked;
  EXPECT_TRUE(page->m_selection.GetSelections(picked));
  ASSERT_EQ(picked.GetSize(), 2);
  // Each entry came with a reference of its own, which has to be given back by hand.
  for (int i = 0; i < picked.GetSize(); ++i) picked[i]->Release();
  // Deleted only after the log was compared, since the destructor adds one more line to it.
  delete page;
  EXPECT_EQ(log.back(), "destroyed");
}

TEST_F(PropPageTest, TheHostRefusesWhatAUserCouldNotDo) {
  Log log;
  RecordingPage page(m_app.Get(), "Refusals", log);
  host::HostPropertyPage* hostPage = HostPage("Refusals");
  ASSERT_NE(hostPage, nullptr);
  // Asked while the button is still enabled, so the refusal can only come from the page not being
  // shown.
  EXPECT_FALSE(hostPage->UserPress(kButton)) << "the page is not shown yet";
  page.Show();
  page.m_button.SetEnabled(false);
  EXPECT_FALSE(hostPage->UserPress(kButton));
  EXPECT_FALSE(hostPage->UserPress(kCheck)) << "a check box is not a button";
  EXPECT_FALSE(hostPage->UserSetNumber(kNumber, 30000.0)) << "outside the number box's range";
  EXPECT_FALSE(hostPage->UserSelectItem(kCombo, 3)) << "past the last item";
  // The check box sits in this group, and collapsing it is enough to put the box out of the user's
  // reach, although the box itself is still enabled.
  page.m_options.SetExpanded(0);
  EXPECT_FALSE(hostPage->UserCheck(kCheck, true)) << "inside a collapsed group";
  // A refused action must not reach a callback either, so the log still holds nothing but the line
  // from Show.
  EXPECT_EQ(log, Log{"page event"});
}

struct CloseCase {
  long reason;
  int answer;          // the page's answer to reason 1
  Log expected;        // after "page event"
  // Tells whether the host page is still shown after the close; UserClose is expected to answer
  // the opposite.
  bool staysOpen;
  HRESULT handlerAnswer;  // the handler's answer to OnClose
};

class CloseReasonTest : public PageHostTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseReasonTest, EachReasonReachesItsCallback) {
  const CloseCase& c = GetParam();
  Log log;
  RecordingPage page(m_app.Get(), "Close", log, Selection().Get());
  // Set before the close is requested, because the page gives this value when asked about reason
  // 1. Zero lets it close; 5 keeps it open.
  page.m_nReason1Answer = c.answer;
  page.Show();
  host::HostPropertyPage* hostPage = HostPage("Close");
  ASSERT_NE(hostPage, nullptr);
  // Holds the host page so that Shown, LastAnswer and Handler can still be read after the close.
  com::ComPtr<host::HostPropertyPage> keep(hostPage);
  // The user works with the page first; the close comes after everything the user did.
  Log expected{"page event"};
  for (const std::string& line : DriveControls(hostPage, Faces(2))) expected.push_back(line);
  EXPECT_EQ(hostPage->UserClose(c.reason), !c.staysOpen);
  expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  EXPECT_EQ(log, expected);
  EXPECT_EQ(hostPage->Shown(), c.staysOpen);
  if (!c.staysOpen) {
    EXPECT_EQ(hostPage->LastAnswer(), S_OK);
  }
  // The handler's own answer to the close, asked again directly.
  IPropertyManagerPage2Handler3* handler = hostPage->Handler();
  ASSERT_NE(handler, nullptr);
  // Runs after the log was compared, because calling OnClose again may add another "close" line.
  EXPECT_EQ(handler->OnClose(c.reason), c.handlerAnswer);
}

// Reasons 0 and 6 close with no "close" line, only "after close". Reason 1 with answer 5 shows
// that a page's nonzero answer reaches the host as 1, not as 5. For reason 3 the handler answers
// S_OK and logs nothing, yet the host page stays open, so S_OK alone does not mean that a page
// closed.
INSTANTIATE_TEST_SUITE_P(
    Reasons, CloseReasonTest,
    ::testing::Values(CloseCase{0, 0, {"after close"}, false, S_OK},
                      CloseCase{1, 0, {"close 1", "after close"}, false, S_OK},
                      CloseCase{1, 5, {"close 1"}, true, 1},
                      CloseCase{2, 0, {"close 2", "after close"}, false, S_OK},
                      CloseCase{3, 0, {}, true, S_OK},
                      CloseCase{4, 0, {"close 4", "after close"}, false, S_OK},
                      CloseCase{5, 0, {"close 5", "after close"}, false, S_OK},
                      CloseCase{6, 0, {"after close"}, false, S_OK}));

TEST_F(PropPageTest, CloseOkAndCloseCancelCloseWithReasonsOneAndTwo) {
  Log log;
  RecordingPage page(m_app.Get(), "Buttons", log);
  page.Show();
  page.CloseCancel();
  // The same page is shown again after a close, so closing must leave the host page usable.
  // ShowCount reaches 2 on one host page, not 1 on each of two.
  page.Show();
  page.CloseOk();
  EXPECT_EQ(log, (Log{"page event", "close 2", "after close", "page event", "close 1", "after close"}));
  EXPECT_EQ(HostPage("Buttons")->ShowCount(), 2);
}

TEST_F(PropPageTest, APageDeletedWhileTheHostHoldsItLeavesAHandlerThatAnswersFail) {
  Log log;
  auto* page = new RecordingPage(m_app.Get(), "Early", log);
  page->Show();
  // Keeps the host page alive past the deletion of the page, so the test decides when its last
  // reference goes.
  com::ComPtr<host::HostPropertyPage> hostPage(HostPage("Early"));
  com::ComPtr<IPropertyManagerPage2Handler3> handler(hostPage->Handler());
  // References on the handler: the page's own, the host page's and this test's.
  EXPECT_EQ(handler->AddRef(), 4u);
  handler->Release();
  delete page;  // the host still shows the page and holds the handler
  EXPECT_EQ(handler->AddRef(), 3u) << "the page gave back its reference and nothing else";
  handler->Release();
  // The host still delivers the press and answers true; the failure shows only in LastAnswer,
  // because the handler no longer has a page to call.
  EXPECT_TRUE(hostPage->UserPress(kButton));
  EXPECT_EQ(hostPage->LastAnswer(), E_FAIL);
  // E_FAIL does not hold the page open the way the answer 1 does, so a host page whose tool is
  // gone can still be closed.
  EXPECT_TRUE(hostPage->UserClose(1));
  EXPECT_EQ(hostPage->LastAnswer(), E_FAIL);
  EXPECT_EQ(handler->OnHelpTopic(), E_FAIL);
  // The one event here that does not depend on a page: it answers S_OK with or without one, as row
  // 18 of the event table also says.
  EXPECT_EQ(handler->OnSubmitSelection(1, 2, nullptr), S_OK);
  EXPECT_EQ(log, (Log{"page event", "destroyed"}));
  // The host lets go last; with ASan this is where a handler freed too early would show.
  hostPage.Reset();
  EXPECT_EQ(HostPage("Early"), nullptr) << "the host page went with its last reference";
  // Detach gives up the pointer without releasing it, so this Release drops the test's own
  // reference, and 0 proves that no other was left.
  EXPECT_EQ(handler.Detach()->Release(), 0u) << "the host's reference went with its page";
}

TEST_F(PropPageTest, APageMayDeleteItselfWhenTheHostReportsItClosed) {
  Log log;
  auto* page = new RecordingPage(m_app.Get(), "Self", log);
  page->m_bDeleteOnClose = true;
  page->Show();
  // The pointer is dangling once this returns, so the checks below use only the log and the host's
  // list of pages.
  page->CloseOk();  // deletes the page inside the host's call
  EXPECT_EQ(log, (Log{"page event", "close 1", "after close", "destroyed"}));
  // Finding no page shows that deletion during the callback still let the host finish its close
  // and drop the page.
  EXPECT_EQ(HostPage("Self"), nullptr) << "the host page went with the tool's last reference";
}

// The events the handler takes up and those it answers without a page, by their place in the
// host's handler interface.
struct EventCase {
  const char* name;
  std::function<HRESULT(IPropertyManagerPage2Handler3*)> send;
  // The two answers are kept apart because the same call goes to a handler with a page and to one
  // without. They differ just for the events that the page takes up.
  HRESULT withPage;
  HRESULT withoutPage;
  const char* logged;  // what the recording page logs, "" for nothing
};

// The events the page does not take up expect E_FAIL from both handlers and no log line, except
// 18, which expects S_OK from both. Some logged values come from the event and others from the
// wrapper: "list 118 2" repeats the index sent, while "slider 119 0" is the wrapper's default
// position and not the 3.0 sent. The two spaces in "combo  111 1" surround an empty item text.
const EventCase kEvents[] = {
    {"1 close", [](auto* h) { return h->OnClose(2); }, S_OK, E_FAIL, "close 2"},
    {"2 after close", [](auto* h) { return h->AfterClose(); }, S_OK, E_FAIL, "after close"},
    {"3 help", [](auto* h) { SHORT f = 0; return h->OnHelp(&f); }, S_OK, E_FAIL, "help"},
    {"4 group expand", [](auto* h) { return h->OnGroupExpand(101, 1); }, S_OK, E_FAIL, "group expand 101 1"},
    // The page is not built: its wrappers read their defaults (unchecked, -1, no item text).
    {"5 group check", [](auto* h) { return h->OnGroupCheck(100, 1); }, S_OK, E_FAIL, "group check 100 0"},
    {"6 check", [](auto* h) { return h->OnCheckboxCheck(110, 1); }, S_OK, E_FAIL, "check 110 0"},
    {"7 option", [](auto* h) { return h->OnOptionCheck(115); }, S_OK, E_FAIL, "option 115"},
    {"8 button", [](auto* h) { return h->OnButtonPress(114); }, S_OK, E_FAIL, "button 114"},
    {"9 text", [](auto* h) { Bstr t("left"); return h->OnTextboxChanged(117, t); }, S_OK, E_FAIL,
     "text left 117"},
    {"10 number", [](auto* h) { return h->OnNumberboxChanged(112, 2.5); }, S_OK, E_FAIL, "number 112 -1"},
    {"11 combo", [](auto* h) { return h->OnComboboxSelectionChanged(111, 1); }, S_OK, E_FAIL, "combo  111 1"},
    {"12 list", [](auto* h) { return h->OnListboxSelectionChanged(118, 2); }, S_OK, E_FAIL, "list 118 2"},
    {"13 control event", [](auto* h) { return h->OnControlEvent(121); }, S_OK, E_FAIL, "control event 121"},
    {"14 selection", [](auto* h) { return h->OnSelectionboxListChanged(113, 3); }, S_OK, E_FAIL,
     "selection 113 3"},
    {"15", [](auto* h) { return h->OnTabClicked(1); }, E_FAIL, E_FAIL, ""},
    {"16", [](auto* h) { return h->OnSelectionboxFocusChanged(1); }, E_FAIL, E_FAIL, ""},
    {"17 combo edit", [](auto* h) { Bstr t("abc"); return h->OnComboboxEditChanged(111, t); }, S_OK, E_FAIL,
     "combo edit abc 111"},
    {"18", [](auto* h) { return h->OnSubmitSelection(1, 2, nullptr); }, S_OK, S_OK, ""},
    {"19 page event", [](auto* h) { return h->AfterActivation(nullptr); }, S_OK, E_FAIL, "page event"},
    {"20", [](auto* h) { return h->OnUndo(nullptr); }, E_FAIL, E_FAIL, ""},
    {"21", [](auto* h) { return h->OnRedo(nullptr); }, E_FAIL, E_FAIL, ""},
    {"22", [](auto* h) { return h->OnSelectionboxCalloutCreated(1, nullptr, 2); }, E_FAIL, E_FAIL, ""},
    {"23", [](auto* h) { return h->OnSelectionboxCalloutDestroyed(1, nullptr); }, E_FAIL, E_FAIL, ""},
    {"24 slider", [](auto* h) { return h->OnSliderPositionChanged(119, 3.0); }, S_OK, E_FAIL, "slider 119 0"},
    {"25 help topic", [](auto* h) { return h->OnHelpTopic(); }, S_OK, E_FAIL, "help topic"},
    {"26", [](auto* h) { return h->OnListboxRightClick(1, 0); }, E_FAIL, E_FAIL, ""},
    {"27", [](auto* h) { return h->OnNumberboxTrackingCompleted(1, 1); }, E_FAIL, E_FAIL, ""},
};

TEST(PropPageHandlerTest, EveryEventAnswersAsTheHandlerTableSays) {
  std::vector<std::string> log;
  // The last argument leaves the page without a host page, but its handler exists already, so
  // events can be sent to it directly.
  RecordingPage page(nullptr, "", log, nullptr, false);
  ASSERT_NE(page.GetHandler(), nullptr);
  IPropertyManagerPage2Handler3* withPage = nullptr;
  // A successful query adds a reference, which the Release at the end of the test gives back while
  // the page is still alive.
  ASSERT_EQ(page.GetHandler()->ExternalQueryInterface(&IID_OF(IPropertyManagerPage2Handler3),
                                                      reinterpret_cast<void**>(&withPage)),
            S_OK);
  // A handler made by dynamic creation has no page.
  CObject* created = CRuntimeClass::CreateObject("qmPMPropPageHandler");
  // The cast yields null if the class could not be created by name or is of another type, so the
  // assertion below covers both.
  auto* lonely = DYNAMIC_DOWNCAST(qmPMPropPageHandler, created);
  ASSERT_NE(lonely, nullptr);
  EXPECT_EQ(lonely->GetPage(), nullptr);
  IPropertyManagerPage2Handler3* withoutPage = nullptr;
  lonely->ExternalQueryInterface(&IID_OF(IPropertyManagerPage2Handler3), reinterpret_cast<void**>(&withoutPage));
  ASSERT_NE(withoutPage, nullptr);
  for (const EventCase& e : kEvents) {
    // Both handlers are checked against one log, so it is emptied before each call; otherwise a
    // line from the page's handler would count against the one without a page.
    log.clear();
    EXPECT_EQ(e.send(withPage), e.withPage) << e.name;
    EXPECT_EQ(log, std::string(e.logged).empty() ? Log{} : Log{e.logged}) << e.name;
    log.clear();
    EXPECT_EQ(e.send(withoutPage), e.withoutPage) << e.name;
    EXPECT_TRUE(log.empty()) << e.name;
  }
  withoutPage->Release();
  // Gives back the reference that came with creation. The interface reference released just before
  // is a separate one, and both must go for the handler to be freed.
  lonely->ExternalRelease();
  withPage->Release();
}

TEST_F(PropPageTest, TitlesHandlersAndTheSecondCreate) {
  Log log;
  RecordingPage page(m_app.Get(), "", log);
  ASSERT_NE(page.GetHostPage(), nullptr);
  host::HostPropertyPage* hostPage = HostPage();
  ASSERT_NE(hostPage, nullptr);
  EXPECT_EQ(hostPage->Title(), "") << "an empty title reaches the host as it is";
  // The wrapper falls back to "Property Page" for itself only; at this first creation the host was
  // given the empty title.
  EXPECT_EQ(page.GetTitle(), "Property Page");
  EXPECT_EQ(hostPage->Options(), 4108);
  qmPMPropPageHandler* handler = page.GetHandler();
  // Naming the class calls its own Create even if the recording page overrides it. The host must
  // still list one page afterwards, so the second call asks for nothing new.
  page.qmPMPropPage::Create(m_app.Get());
  EXPECT_EQ(page.GetHandler(), handler) << "a page that exists makes no second handler";
  EXPECT_EQ(m_app->PropertyPages().Pages().size(), 1u);

  // A page whose creation failed may be created later; the stored title goes then.
  RecordingPage late(nullptr, "", log, nullptr, false);
  EXPECT_EQ(late.GetHostPage(), nullptr);
  // Show and CloseOk must do nothing while there is no host page, so a tool may call them after a
  // failed creation.
  late.Show();
  late.CloseOk();  // nothing without a page
  late.qmPMPropPage::Create(m_app.Get());
  ASSERT_NE(late.GetHostPage(), nullptr);
  // Here the title is "Property Page" and not empty as for the first page, because the later
  // creation sends the title stored by then.
  EXPECT_EQ(HostPage("Property Page")->Title(), "Property Page");
}

TEST_F(PropPageTest, CreationFailsCleanlyWhenTheHostRefuses) {
  // Has to come before the page is constructed, since the constructor is what asks the host for a
  // page.
  platform::requestlog::InjectFailure("ICorvane::CreatePropertyManagerPage");
  Log log;
  RecordingPage page(m_app.Get(), "Refused", log);
  EXPECT_EQ(page.GetHostPage(), nullptr);
  // The handler is there even though the host gave no page, so a handler that is not null does not
  // mean that creation succeeded.
  EXPECT_NE(page.GetHandler(), nullptr);
  page.Show();
  page.CloseCancel();
  EXPECT_TRUE(log.empty());
}

TEST_F(PropPageTest, SpinStepsComeFromTheHostsPreferences) {
  Log log;
  // With no application there are no preferences to ask for, so the built-in steps remain. The
  // angle step is pi / 180, one degree in radians.
  RecordingPage defaults(nullptr, "a", log, nullptr, false);
  EXPECT_DOUBLE_EQ(defaults.GetLinearIncrement(), 0.01);
  EXPECT_DOUBLE_EQ(defaults.GetLinearIncrementInch(), 0.00254);
  EXPECT_DOUBLE_EQ(defaults.GetAngleIncrement(), 0.017453292519943295);

  // An application whose preferences were not changed gives the same steps as having none.
  RecordingPage hostDefaults(m_app.Get(), "b", log, nullptr, false);
  EXPECT_DOUBLE_EQ(hostDefaults.GetLinearIncrement(), 0.01);
  EXPECT_DOUBLE_EQ(hostDefaults.GetAngleIncrement(), 0.017453292519943295);

  VARIANT_BOOL ok = VARIANT_FALSE;
  m_app->SetUserPreferenceDoubleValue(host::kPrefLengthIncrement, 0.005, &ok);
  m_app->SetUserPreferenceDoubleValue(host::kPrefLengthIncrementInch, 0.0127, &ok);
  m_app->SetUserPreferenceDoubleValue(host::kPrefAngleIncrement, 0.1, &ok);
  // Only one request fails, and it is the first one the page makes, which is for the angle. The
  // angle keeps its built-in step although 0.1 was stored, while both lengths are still read: one
  // failure does not stop the rest.
  platform::requestlog::InjectFailure("ICorvane::GetUserPreferenceDoubleValue", E_FAIL, 1);
  RecordingPage chosen(m_app.Get(), "c", log, nullptr, false);
  EXPECT_DOUBLE_EQ(chosen.GetAngleIncrement(), 0.017453292519943295) << "the first request (6) failed";
  EXPECT_DOUBLE_EQ(chosen.GetLinearIncrement(), 0.005);
  EXPECT_DOUBLE_EQ(chosen.GetLinearIncrementInch(), 0.0127);
}

TEST_F(PropPageTest, TheStatusBarIsReleasedOnce) {
  Log log;
  ResourceApp tool("{}", m_app.Get());
  RecordingPage page(m_app.Get(), "Status", log);
  // As the tools do: the application fills the page's status bar.
  ASSERT_EQ(tool.SetStatusBarText(page.StatusBarSlot(), "Checking faces"), 1);
  ASSERT_NE(page.StatusBarSlot(), nullptr);
  // Takes a reference of the test's own, so the bar can still be examined after the page has let
  // it go.
  com::ComPtr<IStatusBar> bar(page.StatusBarSlot());
  BSTR text = nullptr;
  ASSERT_EQ(bar->GetText(&text), S_OK);
  EXPECT_EQ(com::ToString(text), "Checking faces");
  // The text returned by GetText belongs to the caller, who must free it.
  SysFreeString(text);
  const ULONG held = bar->AddRef() - 1;
  bar->Release();
  page.ReleaseStatusBar();
  // The first call empties the slot, so this one finds nothing to release. If it released again,
  // the count below would be lower by two instead of one.
  page.ReleaseStatusBar();
  EXPECT_EQ(page.StatusBarSlot(), nullptr);
  EXPECT_EQ(bar->AddRef() - 1, held - 1) << "released once";
  // Balances the AddRef inside the check above, leaving the test's own pointer to drop its
  // reference as usual.
  bar->Release();
}

}  // namespace
}  // namespace halvory::test
