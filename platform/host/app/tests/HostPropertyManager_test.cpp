/*
 * Drives property pages from both sides: the add-in's, through the page, group and control
 * interfaces, and the user's, through the User methods of HostPropertyPage. PageEvents plays the
 * add-in's handler and appends a line to its log for the events the tests follow, so comparing the
 * whole log checks which events came, in which order and that no further logged one did.
 * HostPageTest opens a part, since a page belongs to the active document, and makes the handler
 * before any page. A page has to be shown before the user can act on it, which is why most logs
 * begin with "shown".
 */
#include "platform/host/app/HostPropertyManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using com::ComPtr;
using host::HostPageControl;
using host::HostPropertyPage;

// An add-in's page handler that writes down every event and answers as told.
class PageEvents final
    : public com::DispatchObject<PageEvents, IDispatch, IPropertyManagerPage2Handler3> {
 public:
  // The table stays empty: what the tests observe arrives through the overridden methods below,
  // not through calls by name. Being a function static, it is built once and shared by all
  // handlers.
  static const com::DispatchTable<PageEvents>& GetDispatchTable() {
    static const com::DispatchTable<PageEvents> table;
    return table;
  }

  // The reason goes into the text and the answer is set by the test: S_FALSE keeps the page open,
  // S_OK lets it close.
  HRESULT OnClose(long reason) override { return Log("close " + std::to_string(reason), m_closeAnswer); }
  HRESULT AfterClose() override { return Log("after close"); }
  HRESULT OnHelp(SHORT* handled) override {
    if (handled) *handled = 1;
    return Log("help");
  }
  HRESULT OnGroupExpand(long id, SHORT expanded) override { return Log("expand", id, expanded); }
  HRESULT OnGroupCheck(long id, SHORT checked) override { return Log("group check", id, checked); }
  HRESULT OnCheckboxCheck(long id, SHORT checked) override { return Log("check", id, checked); }
  HRESULT OnOptionCheck(long id) override { return Log("option", id); }
  HRESULT OnButtonPress(long id) override { return Log("button", id); }
  HRESULT OnTextboxChanged(long id, BSTR text) override { return Log("text " + com::ToString(text), id); }
  HRESULT OnNumberboxChanged(long id, double value) override { return Log("number", id, value); }
  HRESULT OnComboboxSelectionChanged(long id, long item) override { return Log("combo", id, item); }
  HRESULT OnListboxSelectionChanged(long id, long item) override { return Log("list", id, item); }
  HRESULT OnControlEvent(long id) override { return Log("control", id); }
  HRESULT OnSelectionboxListChanged(long id, long count) override { return Log("selection", id, count); }
  // The methods that just return E_FAIL write nothing down, so an event that reaches one of them
  // does not show in any log comparison. To test such an event, make it log first.
  HRESULT OnTabClicked(long) override { return E_FAIL; }
  HRESULT OnSelectionboxFocusChanged(long) override { return E_FAIL; }
  HRESULT OnComboboxEditChanged(long id, BSTR text) override { return Log("combo edit " + com::ToString(text), id); }
  // Writes the id and the entity's type but not the entity. The line is added whatever the answer
  // is, so a refused selection is in the log as well.
  HRESULT OnSubmitSelection(long id, SHORT type, IUnknown*) override {
    return Log("submit", id, type, m_submitAnswer);
  }
  HRESULT AfterActivation(IUnknown*) override { return Log("shown"); }
  HRESULT OnUndo(IUnknown*) override { return E_FAIL; }
  HRESULT OnRedo(IUnknown*) override { return E_FAIL; }
  HRESULT OnSelectionboxCalloutCreated(long, IUnknown*, long) override { return E_FAIL; }
  HRESULT OnSelectionboxCalloutDestroyed(long, IUnknown*) override { return E_FAIL; }
  HRESULT OnSliderPositionChanged(long id, double value) override { return Log("slider", id, value); }
  HRESULT OnHelpTopic() override { return Log("help topic"); }
  HRESULT OnListboxRightClick(long, SHORT) override { return E_FAIL; }
  HRESULT OnNumberboxTrackingCompleted(long, SHORT) override { return E_FAIL; }

  // The tests read the log and set the two answers directly. An answer stays in force until it is
  // changed, so a test that refuses once must set S_OK again before it goes on.
  std::vector<std::string> m_log;
  HRESULT m_closeAnswer = S_OK;
  HRESULT m_submitAnswer = S_OK;

 private:
  // The two overloads are told apart by the type of the second argument alone, HRESULT for an
  // answer and long for an id. This works only while HRESULT is a type other than long.
  HRESULT Log(const std::string& what, HRESULT answer = S_OK) {
    m_log.push_back(what);
    return answer;
  }
  // NAN stands for "no value", because 0 is a real one: Log("option", 2) gives "option 2" and
  // Log("number", 2, 4.0) gives "number 2 4". The stream prints 4 where std::to_string would print
  // 4.000000.
  HRESULT Log(const std::string& what, long id, double value = NAN, HRESULT answer = S_OK) {
    std::string line = what + " " + std::to_string(id);
    if (!std::isnan(value)) {
      std::ostringstream v;
      v << value;
      line += " " + v.str();
    }
    return Log(line, answer);
  }
};

// A dispatch object that is no page handler.
class NotAHandler final : public com::DispatchObject<NotAHandler, IDispatch> {
 public:
  static const com::DispatchTable<NotAHandler>& GetDispatchTable() {
    static const com::DispatchTable<NotAHandler> table;
    return table;
  }
};

// Fixture for an add-in with one open part, one handler and at most one page held at a time. Tests
// that need the page to disappear reset m_page themselves.
class HostPageTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    m_part = OpenSample("bracket.crvprt");
    ASSERT_NE(m_part, nullptr);
    // Attach takes over the reference the new object starts with, so the count is 1 as long as
    // nobody else holds the handler; the tests on reference counts build on that.
    m_events = ComPtr<PageEvents>::Attach(new PageEvents);
  }
  // The page goes before the handler because it holds a reference to it, and both go before the
  // host is taken down by the base class.
  void TearDown() override {
    m_page.Reset();
    m_events.Reset();
    HostTest::TearDown();
  }
  // A page of the add-in's (one reference held by the test).
  HostPropertyPage* MakePage(const std::string& title = "Options") {
    // The page is looked up again by its title, so the title should be unique among the open
    // pages. The returned pointer owns nothing: it is good while m_page holds the page or the
    // application holds it as shown. A second call replaces m_page and so lets go of the first
    // page.
    Bstr text(title);
    long errors = -1;
    IPropertyManagerPage2* page = nullptr;
    EXPECT_EQ(m_app->CreatePropertyManagerPage(text, 4108, m_events->GetIDispatch(), &errors, &page), S_OK);
    EXPECT_EQ(errors, 0);
    m_page = ComPtr<IPropertyManagerPage2>::Attach(page);
    return m_app->PropertyPages().Find(title);
  }
  // Puts the control into the group if one is given, otherwise straight onto the page in m_page,
  // so MakePage must have run. A refused control fails the test but does not stop it, and the
  // caller gets an empty pointer.
  ComPtr<IPropertyManagerPageControl> Add(long id, short type, const std::string& caption = "c",
                                          IPropertyManagerPageGroup* group = nullptr) {
    Bstr text(caption), tip("tip");
    ComPtr<IPropertyManagerPageControl> control;
    HRESULT hr = group ? group->AddControl(id, type, text, 1, 7, tip, control.Put())
                       : m_page->AddControl(id, type, text, 1, 7, tip, control.Put());
    EXPECT_EQ(hr, S_OK) << "control " << id;
    return control;
  }
  template <class K>
  static ComPtr<K> Kind(const ComPtr<IPropertyManagerPageControl>& control) {
    // Gives an empty pointer if the control is of another kind, which the callers can check before
    // they use it.
    return control.As<K>();
  }
  // Takes the faces from the part's first solid body. The result is shorter than asked for, or
  // empty, when there is no body or it has too few faces, so the caller has to check the size.
  std::vector<ComPtr<IFace2>> Faces(size_t count) const {
    std::vector<ComPtr<IFace2>> out;
    ComPtr<IEnumBodies2> bodies;
    ComPtr<IBody2> body;
    long fetched = 0;
    if (FAILED(m_part->EnumBodies(host::kBodySolid, bodies.Put())) || !bodies ||
        FAILED(bodies->Next(1, body.Put(), &fetched)) || fetched != 1)
      return out;
    ComPtr<IEnumFaces2> faces;
    if (FAILED(body->EnumFaces(faces.Put())) || !faces) return out;
    // Each round has its own pointer, so every face in the result keeps its own reference. The
    // enumerator running out ends the loop early.
    while (out.size() < count) {
      ComPtr<IFace2> face;
      if (FAILED(faces->Next(1, face.Put(), &fetched)) || fetched != 1) break;
      out.push_back(face);
    }
    return out;
  }

  // The document is not owned here, whereas m_events and m_page each hold a reference. Resetting
  // m_page plays the add-in letting go of its page.
  host::HostDocument* m_part = nullptr;
  ComPtr<PageEvents> m_events;
  ComPtr<IPropertyManagerPage2> m_page;
};

// Both ways of having no usable handler, none at all and an object without the handler interface,
// must give the same refusal and leave no page behind in the application's list.
TEST_F(HostPageTest, APageNeedsAHandlerThatAnswersTheHandlerInterface) {
  auto plain = ComPtr<NotAHandler>::Attach(new NotAHandler);
  Bstr title("Options");
  // The cast gives the null pointer the type IDispatch*, without which the list would have
  // elements of two types and no common one could be deduced.
  for (IDispatch* handler : {static_cast<IDispatch*>(nullptr), plain->GetIDispatch()}) {
    long errors = 0;
    IPropertyManagerPage2* page = nullptr;
    EXPECT_EQ(m_app->CreatePropertyManagerPage(title, 0, handler, &errors, &page), E_INVALIDARG);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(page, nullptr);
  }
  EXPECT_TRUE(m_app->PropertyPages().Pages().empty());

  const ULONG before = m_events->RefCount();
  HostPropertyPage* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Title(), "Options");
  EXPECT_EQ(page->Options(), 4108);
  EXPECT_EQ(page->Document(), m_part->AsModelDoc2()) << "the page belongs to the active document";
  EXPECT_EQ(m_events->RefCount(), before + 1) << "the page holds the handler";
  // The page was never shown, so this was its last reference: it is destroyed, leaves the list and
  // releases the handler. The page pointer must not be used from here on.
  m_page.Reset();
  EXPECT_EQ(m_app->PropertyPages().Find("Options"), nullptr);
  EXPECT_EQ(m_events->RefCount(), before) << "and lets it go with itself";
}

// Showing a page adds a holder, the application, so the add-in may drop its own reference while
// the user still works with the page.
TEST_F(HostPageTest, AShownPageIsHeldByTheApplicationUntilItCloses) {
  HostPropertyPage* page = MakePage();
  ASSERT_EQ(m_page->Show(nullptr), S_OK);
  m_page.Reset();  // the add-in lets go of a shown page
  ASSERT_EQ(m_app->PropertyPages().Find("Options"), page);
  EXPECT_TRUE(page->Shown());
  EXPECT_TRUE(page->UserClose(host::kPageCloseCancel));
  // The application's reference was the last one and went with the closing, so the test asks the
  // list by title and no longer touches the page pointer.
  EXPECT_EQ(m_app->PropertyPages().Find("Options"), nullptr);
  EXPECT_EQ(m_events->m_log, (std::vector<std::string>{"shown", "close 2", "after close"}));
  // Only the test's own reference is left, which shows that the closed page was really destroyed
  // and not merely hidden.
  EXPECT_EQ(m_events->RefCount(), 1u);
}

// Here m_page is kept to the end, so unlike in the test before, the page object can still be asked
// after it has closed.
TEST_F(HostPageTest, CloseReasonsOkApplyAndAKeptPage) {
  HostPropertyPage* page = MakePage();
  EXPECT_FALSE(page->UserClose(host::kPageCloseOkay)) << "a page never shown cannot close";
  m_page->Show(nullptr);
  m_events->m_closeAnswer = S_FALSE;
  EXPECT_FALSE(page->UserClose(host::kPageCloseOkay)) << "the add-in kept the page open";
  EXPECT_FALSE(page->UserClose(host::kPageCloseApply)) << "apply leaves the page open";
  EXPECT_TRUE(page->Shown());
  m_events->m_closeAnswer = S_OK;
  // Closing from code with -1 reaches the handler as reason 1, the same as the user's OK, and the
  // handler's answer is now S_OK, so the page does close.
  EXPECT_EQ(m_page->Close(-1), S_OK);
  EXPECT_TRUE(page->Closed());
  EXPECT_EQ(m_page->Close(0), S_FALSE) << "closed already";
  // One line per attempt that reached the handler: OK refused, Apply, then OK accepted and its
  // after close. The attempt before showing and the second Close leave no line.
  EXPECT_EQ(m_events->m_log, (std::vector<std::string>{"shown", "close 1", "close 3", "close 1", "after close"}));
}

// Each control type answers the general interface and its own kind's, and no other kind's.
TEST_F(HostPageTest, EachControlAnswersItsOwnKindOnly) {
  MakePage();
  // The place in this array is the control type minus 1, so the order must follow the type numbers
  // 1 to 13. A new control type needs its entry at the matching place.
  const IID* kinds[] = {
      &IID_OF(IPropertyManagerPageLabel),        &IID_OF(IPropertyManagerPageCheckbox),
      &IID_OF(IPropertyManagerPageButton),       &IID_OF(IPropertyManagerPageOption),
      &IID_OF(IPropertyManagerPageTextbox),      &IID_OF(IPropertyManagerPageListbox),
      &IID_OF(IPropertyManagerPageCombobox),     &IID_OF(IPropertyManagerPageNumberbox),
      &IID_OF(IPropertyManagerPageSelectionbox), &IID_OF(IPropertyManagerPageActiveX),
      &IID_OF(IPropertyManagerPageBitmapButton), nullptr /* 12: a window, no kind of its own */,
      &IID_OF(IPropertyManagerPageSlider)};
  for (short type = host::kPageLabel; type <= host::kPageSlider; ++type) {
    // The controls get the ids 101 to 113. The refusals below rely on this, as they try 101 for a
    // control and 102 for a group box.
    ComPtr<IPropertyManagerPageControl> control = Add(100 + type, type);
    ASSERT_TRUE(control) << type;
    EXPECT_TRUE(control.As<IPropertyManagerPageControl>()) << type;
    for (short other = 1; other <= 13; ++other) {
      const IID* iid = kinds[other - 1];
      if (!iid) continue;
      ComPtr<IUnknown> kind;
      const HRESULT hr = control->QueryInterface(*iid, reinterpret_cast<void**>(kind.Put()));
      // Tests both directions at once: the control's own kind must be answered and each other one
      // refused. Type 12 has no entry, so it has to refuse all twelve interfaces in the list.
      EXPECT_EQ(hr == S_OK, other == type) << "type " << type << " asked for kind " << other;
    }
  }
  // Unknown types and taken ids are refused; groups and controls share the ids, groups may share one.
  Bstr text("x");
  ComPtr<IPropertyManagerPageControl> refused;
  for (short type : {short(0), short(14), short(-1)})
    EXPECT_EQ(m_page->AddControl(1, type, text, 1, 7, text, refused.Put()), E_INVALIDARG) << type;
  EXPECT_EQ(m_page->AddControl(101, host::kPageLabel, text, 1, 7, text, refused.Put()), E_INVALIDARG);
  ComPtr<IPropertyManagerPageGroup> group;
  EXPECT_EQ(m_page->AddGroupBox(102, text, 4, group.Put()), E_INVALIDARG);
  ASSERT_EQ(m_page->AddGroupBox(50, text, 4, group.Put()), S_OK);
  EXPECT_EQ(m_page->AddControl(50, host::kPageLabel, text, 1, 7, text, refused.Put()), E_INVALIDARG);
  // Group boxes may share an id among themselves.
  ComPtr<IPropertyManagerPageGroup> twin;
  // Two boxes with the same id are still two objects, hence the comparison of the pointers.
  EXPECT_EQ(m_page->AddGroupBox(50, text, 4, twin.Put()), S_OK);
  EXPECT_NE(twin.Get(), group.Get());
}

// An option group is a run of options in one box, in the order they were added, and an option with
// style 1 begins a new run. No call names the group, so changing the order in which controls are
// added changes the grouping.
TEST_F(HostPageTest, CheckingAnOptionClearsTheOthersOfItsOptionGroupOnly) {
  HostPropertyPage* page = MakePage();
  Bstr caption("Other");
  ComPtr<IPropertyManagerPageGroup> other;
  ASSERT_EQ(m_page->AddGroupBox(9, caption, 4, other.Put()), S_OK);
  // Options 1 and 2 form one group (1 starts it), 3 and 4 the next; 5 lies in another box.
  std::vector<ComPtr<IPropertyManagerPageOption>> options;
  for (long id = 1; id <= 5; ++id)
    options.push_back(Kind<IPropertyManagerPageOption>(Add(id, host::kPageOption, "o", id == 5 ? other.Get() : nullptr)));
  // The vector counts from 0 and the ids from 1, so these two calls mark the options with the ids
  // 1 and 3.
  options[0]->SetStyle(1);
  options[2]->SetStyle(1);
  for (size_t i : {0u, 2u, 4u}) ASSERT_EQ(options[i]->SetState(1), S_OK);
  m_page->Show(nullptr);
  EXPECT_TRUE(page->UserChooseOption(2));
  // Options 1, 3 and 5 were on. Choosing 2 clears only 1, as 3 starts the next run and 5 lies in
  // the other box: 1 0 1 0 1 becomes 0 1 1 0 1.
  const short expected[] = {0, 1, 1, 0, 1};
  for (long id = 1; id <= 5; ++id) EXPECT_EQ(page->FindControl(id)->State(), expected[id - 1]) << id;
  EXPECT_TRUE(page->UserChooseOption(4));
  EXPECT_EQ(page->FindControl(3)->State(), 0);
  EXPECT_EQ(page->FindControl(2)->State(), 1) << "the first group keeps its choice";
  EXPECT_EQ(page->FindControl(5)->State(), 1) << "another box, another group";
  // Only the option the user chose is reported. The ones cleared by it, and the states set from
  // code before the page was shown, send no event.
  EXPECT_EQ(m_events->m_log, (std::vector<std::string>{"shown", "option 2", "option 4"}));
  EXPECT_EQ(options[0]->SetState(2), E_INVALIDARG) << "an option is on or off";
}

// Both boxes get the same three entries, two of them empty, so the difference in the results comes
// from the kind of box alone.
TEST_F(HostPageTest, ComboBoxesKeepNoEmptyEntry) {
  MakePage();
  auto list = Kind<IPropertyManagerPageListbox>(Add(1, host::kPageListbox));
  auto combo = Kind<IPropertyManagerPageCombobox>(Add(2, host::kPageCombobox));
  ASSERT_TRUE(list && combo);
  Bstr empty(""), a("a");
  BSTR items[] = {empty, a, empty};
  ASSERT_EQ(list->AddItems(SHORT(3), items), S_OK);
  ASSERT_EQ(combo->AddItems(3L, items), S_OK);
  HostPropertyPage* page = m_app->PropertyPages().Find("Options");
  EXPECT_EQ(page->FindControl(1)->Items(), (std::vector<std::string>{"", "a", ""})) << "a list box keeps them";
  EXPECT_EQ(page->FindControl(2)->Items(), (std::vector<std::string>{"a"}));
  BSTR text = nullptr;
  EXPECT_EQ(combo->GetItemText(1, &text), E_INVALIDARG) << "past the last entry";
}

TEST_F(HostPageTest, SortedListsKeepTheirOrderAndTheSelectionFollowsItsItem) {
  MakePage();
  auto list = Kind<IPropertyManagerPageListbox>(Add(1, host::kPageListbox));
  auto combo = Kind<IPropertyManagerPageCombobox>(Add(2, host::kPageCombobox));
  ASSERT_TRUE(list && combo);
  // Sorting is style 1 on a list box but style 2 on a combo box, where style 1 makes the text
  // editable, as the typing test uses it.
  list->SetStyle(1);
  combo->SetStyle(2);
  Bstr b("b"), a("a"), aa("aa");
  BSTR first[] = {b, a};
  BSTR second[] = {aa};
  ASSERT_EQ(list->AddItems(SHORT(2), first), S_OK);
  ASSERT_EQ(combo->AddItems(2L, first), S_OK);
  // Added as b, a and kept as a, b, so index 1 is "b" at this point. An index refers to the sorted
  // order, not to the order of adding.
  ASSERT_EQ(list->SetCurrentSelection(1), S_OK);  // "b"
  ASSERT_EQ(combo->SetCurrentSelection(1), S_OK);
  list->AddItems(SHORT(1), second);
  combo->AddItems(1L, second);
  HostPropertyPage* page = m_app->PropertyPages().Find("Options");
  for (long id : {1L, 2L}) {
    EXPECT_EQ(page->FindControl(id)->Items(), (std::vector<std::string>{"a", "aa", "b"})) << id;
    // The new "aa" goes in between and "b" moves from 1 to 2. A selection kept as a bare index
    // would now point at "aa".
    EXPECT_EQ(page->FindControl(id)->Selection(), 2) << id;
  }
  BSTR text = nullptr;
  ASSERT_EQ(combo->GetItemText(-1, &text), S_OK);
  EXPECT_EQ(Take(text), "b") << "the edit text of a combo box is its chosen item";
  EXPECT_EQ(list->GetItemText(-1, &text), E_INVALIDARG) << "a list box has no edit text";
  EXPECT_EQ(list->SetCurrentSelection(3), E_INVALIDARG);
  SHORT status = -1;
  // Without "a" the entries are aa, b, so the chosen "b" moves from 2 back to 1.
  EXPECT_EQ(combo->DeleteItem(0, &status), S_OK);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(page->FindControl(2)->Selection(), 1) << "the selection moves up with its item";
  EXPECT_EQ(combo->DeleteItem(5, &status), S_OK);
  // Deleting an entry that is not there still returns S_OK; the failure is told by the status
  // alone, 1 instead of 0, so callers have to look at it.
  EXPECT_EQ(status, 1);
}

// Four boxes, two that take typing and two that do not, show that a refused keystroke neither
// changes the text nor reaches the handler.
TEST_F(HostPageTest, TypingReachesTextBoxesAndEditableComboBoxesOnly) {
  HostPropertyPage* page = MakePage();
  auto text = Kind<IPropertyManagerPageTextbox>(Add(1, host::kPageTextbox));
  auto locked = Kind<IPropertyManagerPageTextbox>(Add(2, host::kPageTextbox));
  auto combo = Kind<IPropertyManagerPageCombobox>(Add(3, host::kPageCombobox));
  auto editable = Kind<IPropertyManagerPageCombobox>(Add(4, host::kPageCombobox));
  locked->SetStyle(1);
  editable->SetStyle(1);
  m_page->Show(nullptr);
  EXPECT_TRUE(page->UserType(1, "left"));
  EXPECT_FALSE(page->UserType(2, "x")) << "read-only";
  EXPECT_FALSE(page->UserType(3, "x")) << "the user may not type into this combo box";
  EXPECT_TRUE(page->UserType(4, "rib"));
  BSTR typed = nullptr;
  ASSERT_EQ(text->GetText(&typed), S_OK);
  EXPECT_EQ(Take(typed), "left");
  ASSERT_EQ(editable->GetItemText(-1, &typed), S_OK);
  EXPECT_EQ(Take(typed), "rib");
  EXPECT_EQ(m_events->m_log, (std::vector<std::string>{"shown", "text left 1", "combo edit rib 4"}));
}

// The arguments of SetRange are the unit, the maximum, the minimum, the step and whether the
// bounds themselves belong to the range.
TEST_F(HostPageTest, NumberBoxesKeepTheirValueInsideTheirRange) {
  HostPropertyPage* page = MakePage();
  auto length = Kind<IPropertyManagerPageNumberbox>(Add(1, host::kPageNumberbox));
  auto count = Kind<IPropertyManagerPageNumberbox>(Add(2, host::kPageNumberbox));
  ASSERT_TRUE(length && count);
  // Refused ranges: no such unit, a step that is not above 0, bounds that are no numbers.
  EXPECT_EQ(length->SetRange(0, 1, 0, 0.1, 1), E_INVALIDARG);
  EXPECT_EQ(length->SetRange(3, 1, 0, 0, 1), E_INVALIDARG);
  EXPECT_EQ(length->SetRange(3, NAN, 0, 0.1, 1), E_INVALIDARG);
  // The larger bound first, as the suite passes them; an exclusive range refuses its bounds.
  ASSERT_EQ(length->SetRange(host::kNumberLength, 20000, 1e-8, 0.01, 0), S_OK);
  EXPECT_DOUBLE_EQ(page->FindControl(1)->Minimum(), 1e-8);
  EXPECT_DOUBLE_EQ(page->FindControl(1)->Maximum(), 20000);
  EXPECT_DOUBLE_EQ(page->FindControl(1)->Value(), 1e-8) << "the old value 0 was moved into the range";
  EXPECT_EQ(length->SetValue(20000), E_INVALIDARG);
  EXPECT_EQ(length->SetValue(0.5), S_OK);
  // This range includes its bounds, so 8 is accepted, while the exclusive one above refused its
  // own maximum of 20000.
  ASSERT_EQ(count->SetRange(host::kNumberInteger, 8, 1, 1, 1), S_OK);
  EXPECT_EQ(count->SetValue(8), S_OK);
  // The value is rounded, not cut off: 2.6 becomes 3, where cutting would give 2.
  EXPECT_EQ(count->SetValue(2.6), S_OK);
  double value = 0;
  count->GetValue(&value);
  EXPECT_EQ(value, 3.0) << "an integer box holds whole numbers";
  m_page->Show(nullptr);
  EXPECT_FALSE(page->UserSetNumber(1, 30000));
  EXPECT_TRUE(page->UserSetNumber(2, 4.4));
  // The user's 4.4 is rounded before the handler hears of it, so the event carries 4. The refused
  // 30000 sent no event, otherwise this check on the last line alone would not show it.
  EXPECT_EQ(m_events->m_log.back(), "number 2 4");
}

// A selection passes the box's filter first and then the add-in, and only what both accept is
// counted and reported.
TEST_F(HostPageTest, SelectionBoxesTakeWhatTheirFiltersAndTheAddInAllow) {
  HostPropertyPage* page = MakePage();
  auto faces = Faces(3);
  ASSERT_EQ(faces.size(), 3u);
  auto box = Kind<IPropertyManagerPageSelectionbox>(Add(1, host::kPageSelectionbox));
  auto single = Kind<IPropertyManagerPageSelectionbox>(Add(2, host::kPageSelectionbox));
  long faceOnly[] = {host::kSelFace};
  box->SetSelectionFilters(1, faceOnly);
  // The two boxes have different marks, which keeps their selections apart: each counts 1 at the
  // end although the document holds a selection for both.
  box->SetMark(2);
  single->SetMark(4);
  single->SetSingleEntityOnly(1);
  m_page->Show(nullptr);
  EXPECT_FALSE(page->UserSelectEntity(1, faces[0].Get(), host::kSelEdge)) << "outside the filter";
  m_events->m_submitAnswer = S_FALSE;
  EXPECT_FALSE(page->UserSelectEntity(1, faces[0].Get(), host::kSelFace)) << "the add-in refused it";
  m_events->m_submitAnswer = S_OK;
  EXPECT_TRUE(page->UserSelectEntity(1, faces[0].Get(), host::kSelFace));
  EXPECT_TRUE(page->UserSelectEntity(2, faces[1].Get(), host::kSelFace));
  EXPECT_TRUE(page->UserSelectEntity(2, faces[2].Get(), host::kSelFace));
  long n = -1;
  box->GetItemCount(&n);
  EXPECT_EQ(n, 1);
  single->GetItemCount(&n);
  EXPECT_EQ(n, 1) << "a single-entity box keeps only the newest";
  SHORT focus = 0;
  single->HasFocus(&focus);
  EXPECT_EQ(focus, 1);
  box->HasFocus(&focus);
  EXPECT_EQ(focus, 0) << "the focus went to the box the user selected into";
  // The edge never got as far as the handler. Box 1 then has two submits but only one selection
  // line, since the first was refused. Box 2 reports a count of 1 twice, because the second face
  // replaced the first.
  EXPECT_EQ(m_events->m_log, (std::vector<std::string>{"shown", "submit 1 2", "submit 1 2", "selection 1 1",
                                                       "submit 2 2", "selection 2 1", "submit 2 2",
                                                       "selection 2 1"}));
}

// The add-in may keep groups and controls longer than the page. They must then answer without
// their page: what needs one fails, and what can be answered still is.
TEST_F(HostPageTest, ControlsHandedOutOutliveTheirPageWithoutReachingIt) {
  MakePage();
  Bstr caption("Group");
  ComPtr<IPropertyManagerPageGroup> group;
  ASSERT_EQ(m_page->AddGroupBox(1, caption, 4, group.Put()), S_OK);
  // The control lies inside the group, so this covers both a group and a control within it after
  // the page is gone.
  auto box = Kind<IPropertyManagerPageSelectionbox>(Add(2, host::kPageSelectionbox, "faces", group.Get()));
  m_page.Reset();  // the page goes; the add-in still holds a group and a control
  Bstr text("late"), tip("");
  ComPtr<IPropertyManagerPageControl> late;
  EXPECT_EQ(group->AddControl(3, host::kPageLabel, text, 1, 7, tip, late.Put()), E_UNEXPECTED);
  long n = -1;
  EXPECT_EQ(box->GetItemCount(&n), S_OK);
  EXPECT_EQ(n, 0) << "without its page the box has no document to count in";
}

TEST_F(HostPageTest, PictureLabelsNeedBothImageFiles) {
  MakePage();
  ComPtr<IPropertyManagerPageControl> label = Add(1, host::kPageLabel);
  const std::string first = m_dir.File("up.bmp"), second = m_dir.File("down.bmp");
  // Two bytes are enough, as the test needs the files to exist but no real picture in them; the
  // third name is never written.
  WriteAll(first, "BM");
  WriteAll(second, "BM");
  Bstr a(first), b(second), missing(m_dir.File("none.bmp"));
  SHORT answer = 0;
  EXPECT_EQ(label->SetPictureLabelFiles(a, missing, &answer), E_INVALIDARG);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(label->SetPictureLabelFiles(a, b, &answer), S_OK);
  EXPECT_EQ(answer, 1);
  HostPropertyPage* page = m_app->PropertyPages().Find("Options");
  EXPECT_EQ(page->FindControl(1)->PictureFiles(), (std::vector<std::string>{first, second}));
  // Both files are already set at this point, so the refusal is due to the -1 alone.
  EXPECT_EQ(label->SetPictureLabel(-1, &answer), E_INVALIDARG);
}

}  // namespace
}  // namespace halvory::test
