/*
 * Checks the property page control wrappers from both sides: what a wrapper answers, and what the
 * host's control with the same id then holds. In most tests a wrapper is built with an id, added
 * to the page or to a group, driven through its own methods, and compared with the host control
 * looked up by that id. Until it is added a wrapper has no host control, so one test runs without
 * a host and pins down the default answers. Reference counts are checked too, because wrappers
 * hold references on host objects and some getters pass references on to the caller.
 */
#include "ui/qmPMPageCtrl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "platform/com/ClassRegistry.h"
#include "treecontrol/KetrovaIds.h"
#include "ui/tests/PageTestSupport.h"

namespace halvory::test {
namespace {

using host::HostPageControl;

// A page with nothing on it, for adding wrappers one by one.
class EmptyPage : public qmPMPropPage {
 public:
  EmptyPage(ICorvane* app, const CString& title) : qmPMPropPage(app, title, 4110) {}
  void OnSliderChanged(int, double) override {}
};

class PageCtrlTest : public PageHostTest {
 protected:
  // The base set-up runs first because the page is built with m_app. A fatal assertion here makes
  // gtest skip the test body, so the tests can use Page() without a null check.
  void SetUp() override {
    PageHostTest::SetUp();
    m_page = std::make_unique<EmptyPage>(m_app.Get(), "Controls");
    ASSERT_NE(m_page->GetHostPage(), nullptr);
  }
  // The page goes before the base class takes down the environment it was created in. The order is
  // the reverse of SetUp and must stay so if more members are added.
  void TearDown() override {
    m_page.reset();
    PageHostTest::TearDown();
  }
  // The tests only borrow this pointer: they never release it, and it is used only while m_page
  // lives.
  IPropertyManagerPage2* Page() const { return m_page->GetHostPage(); }
  // Finds the page by the title given in SetUp, then the control by id. The page lookup is
  // dereferenced unchecked, so the two titles must stay the same, and ids must differ within one
  // test.
  HostPageControl* Host(int id) const { return HostPage("Controls")->FindControl(id); }

  std::unique_ptr<EmptyPage> m_page;
};

// What each kind hands the host when it is added (the family table).
struct FamilyCase {
  const char* name;
  // Returns a new wrapper that the caller must own. A factory is used because a wrapper can be
  // added only once, so each run of a row needs a fresh one.
  std::function<qmPMPageCtrl*()> make;
  short type;
  short alignment;
  long options;
  const char* caption;
  const char* tip;
};

// Each row can use id 1 because the test gives it a page of its own. The rows with a tip expect
// alignment 2 and those without expect 1. The slider alone expects options 3 instead of 7, and the
// two number kinds share type 8 and have no caption.
const FamilyCase kFamily[] = {
    {"label", [] { return new qmPMPageLabelCtrl(1, "Label"); }, 1, 1, 7, "Label", ""},
    {"check", [] { return new qmPMPageCheckCtrl(1, "Check", "tip"); }, 2, 2, 7, "Check", "tip"},
    {"button", [] { return new qmPMPageBtnCtrl(1, "Button", "tip"); }, 3, 2, 7, "Button", "tip"},
    {"option", [] { return new qmPMPageRadioBtnCtrl(1, "Option", "tip"); }, 4, 2, 7, "Option", "tip"},
    {"text", [] { return new qmPMPageTextBoxCtrl(1, "Text"); }, 5, 1, 7, "Text", ""},
    {"list", [] { return new qmPMPageListBoxCtrl(1, "List"); }, 6, 1, 7, "List", ""},
    {"combo", [] { return new qmPMPageComboCtrl(1, "Combo", "tip"); }, 7, 2, 7, "Combo", "tip"},
    {"number", [] { return new qmPMPageNumCtrl(1, "tip", 2, 10, 0, 1, 1); }, 8, 2, 7, "", "tip"},
    {"integer", [] { return new qmPMPageIntegerNumCtrl(1, "tip", 8, 1, 1, 1); }, 8, 2, 7, "", "tip"},
    {"selection", [] { return new qmPMPageSelectionBoxCtrl(1, "Faces", nullptr, 3); }, 9, 1, 7, "Faces", ""},
    {"activex", [] { return new qmPMPageActiveXCtrl(1, "Tree"); }, 10, 1, 7, "Tree", ""},
    {"bitmap", [] { return new qmPMPageBmpBtnCtrl(1, 2, 3, 4, "tip"); }, 11, 2, 7, "", "tip"},
    {"slider", [] { return new qmPMPageSliderControl(1, "Slider", "tip"); }, 13, 2, 3, "Slider", "tip"},
};

TEST_F(PageCtrlTest, EachKindReachesTheHostAsTheFamilyTableSays) {
  for (const FamilyCase& c : kFamily) {
    // The row's name doubles as the page title, which is how HostPage(c.name) finds this page
    // below. Names in the table must therefore be unique.
    EmptyPage page(m_app.Get(), c.name);
    // Declared after the page, so if an assertion leaves the test early the wrapper is destroyed
    // before the page it was added to.
    std::unique_ptr<qmPMPageCtrl> wrapper(c.make());
    ASSERT_TRUE(wrapper->AddToPage(page.GetHostPage())) << c.name;
    EXPECT_FALSE(wrapper->AddToPage(page.GetHostPage())) << c.name << ": added twice";
    HostPageControl* host = HostPage(c.name)->FindControl(1);
    ASSERT_NE(host, nullptr) << c.name;
    EXPECT_EQ(host->Type(), c.type) << c.name;
    EXPECT_EQ(host->Alignment(), c.alignment) << c.name;
    EXPECT_EQ(host->Options(), c.options) << c.name;
    EXPECT_EQ(host->Caption(), c.caption) << c.name;
    EXPECT_EQ(host->Tip(), c.tip) << c.name;
    // The general operations reach every kind.
    wrapper->SetTop(40);
    wrapper->SetEnabled(false);
    wrapper->SetBackgroundColor(0xF0E8E8);
    EXPECT_EQ(host->Top(), 40) << c.name;
    EXPECT_FALSE(host->Enabled()) << c.name;
    EXPECT_EQ(host->BackgroundColor(), 0xF0E8E8) << c.name;
    // Destroying the wrapper gives back both of its references on the host control.
    com::ComPtr<HostPageControl> keep(host);
    // The extra reference in keep lets the count be read after the wrapper is gone. Were one of
    // the wrapper's references left behind, the count would be 3 instead of 2.
    wrapper.reset();
    EXPECT_EQ(keep->RefCount(), 2u) << c.name << ": the page's and this test's";
  }
}

// Uses plain TEST with no fixture, since no wrapper here gets as far as a host. The default
// answers are not uniform: some setters answer true though nothing was set, others answer false,
// and callers may depend on either.
TEST(PageCtrlDefaultsTest, AWrapperNeverAddedDoesNothingAndAnswersItsDefaults) {
  qmPMPageCheckCtrl check(1, "c", "t");
  qmPMPageRadioBtnCtrl option(2, "o", "t");
  qmPMPageComboCtrl combo(3, "c", "t");
  qmPMPageListBoxCtrl list(4, "l");
  qmPMPageNumCtrl number(5, "t", 3, 1, 0, 0.1, 1);
  qmPMPageSelectionBoxCtrl selection(6, "s", nullptr, 1);
  qmPMPageActiveXCtrl holder(7, "a");
  qmPMPageBmpBtnCtrl bitmap(8, 1, 2, 3, "t");
  qmPMPageSliderControl slider(9, "s", "t");
  qmPMPageGroupCtrl group(10, "g", 0);
  qmPMPageTextBoxCtrl text(11, "t");
  Bstr progId(kKetrovaProgId), empty("");

  EXPECT_FALSE(check.GetChecked());
  EXPECT_FALSE(option.GetChecked());
  EXPECT_EQ(option.GetStyle(), -1);
  EXPECT_EQ(combo.GetCurrentSelection(), -1);
  EXPECT_EQ(combo.GetItemText(0), "");
  EXPECT_FALSE(combo.DeleteItem(0));
  // False only because the combo was not added; the same call on an added combo answers true and
  // sets the host control's style.
  EXPECT_FALSE(combo.SetComboValue(2));
  const CString items[] = {"a"};
  EXPECT_TRUE(combo.AddItems(1, items));
  EXPECT_EQ(combo.SetEditText("typed"), "typed");
  EXPECT_EQ(list.GetCurrentSelection(), -1);
  EXPECT_TRUE(list.SetItem("x"));
  EXPECT_TRUE(list.SetHeight(30));
  // The default reading is -1, not 0, so a box that was never added does not look like one set to
  // zero.
  EXPECT_DOUBLE_EQ(number.GetValue(), -1.0);
  EXPECT_TRUE(number.SetValue(2.0));
  EXPECT_FALSE(number.SetRange(3, 1, 0, 0.1, 1));
  EXPECT_FALSE(number.ApplyRange());
  EXPECT_EQ(selection.GetItemCount(), 0);
  EXPECT_EQ(selection.HasSelectionFocus(), 0);
  EXPECT_EQ(selection.SetSelectionColor(1, 103), 0);
  EXPECT_TRUE(selection.SetSelectionFocus());
  QMFpArray<IUnknown*> none;
  // With no manager and an empty array the answer is false. The answer also depends on what the
  // array already holds, as the selection box test shows with a filled one.
  EXPECT_FALSE(selection.GetSelections(none));
  EXPECT_EQ(holder.GetControl(), nullptr);
  EXPECT_EQ(holder.GetHeight(), -1);
  EXPECT_TRUE(holder.SetClassID(progId, empty));
  EXPECT_FALSE(bitmap.SetBitmaps(5, 6, 7, 8));
  // The refused call leaves the constructor's arguments in place: slot 0 is still 0 and slot 1
  // still has the 1 passed after the control id, not the 6 from the call.
  EXPECT_EQ(bitmap.GetBitmapArgs()[0], 0) << "nothing stored when not added";
  EXPECT_EQ(bitmap.GetBitmapArgs()[1], 1);
  EXPECT_FALSE(slider.SetRange(0, 10));
  EXPECT_EQ(slider.GetPosition(), 0);
  // The starting value -7 is one the slider would not produce by itself, so finding it again shows
  // that GetRange left the output alone instead of writing zero.
  long low = -7, high = -7;
  slider.GetRange(&low, &high);
  EXPECT_EQ(low, -7);
  EXPECT_FALSE(group.IsExpanded());
  EXPECT_FALSE(group.IsChecked());
  EXPECT_EQ(group.GetHostGroup(), nullptr);
  EXPECT_TRUE(text.SetText("x"));
  EXPECT_EQ(check.SetPictureLabel(5), 0);
  check.SetVisible(false);
  check.SetTip("new");
  EXPECT_EQ(check.GetTip(), "t") << "the kept tip changes only in the host";
  // A null page or group is answered with false, so a caller may pass on the result of a failed
  // creation without checking it first.
  EXPECT_FALSE(check.AddToPage(nullptr));
  EXPECT_FALSE(check.AddToGroup(nullptr));
  EXPECT_FALSE(group.AddToPage(nullptr));
}

TEST_F(PageCtrlTest, GroupsCarryTheirControlsAndDoNotNest) {
  qmPMPageGroupCtrl group(20, "Options", 8);
  qmPMPageGroupCtrl inner(21, "Inner", 0);
  qmPMPageCheckCtrl check(22, "Sharp", "tip");
  // The wrapper puts 4 into whatever options it is given: 8 becomes 12 and 0 becomes 4.
  EXPECT_EQ(group.GetOptions(), 12);
  EXPECT_EQ(inner.GetOptions(), 4);
  // Set before the group is added, so the title has to be kept by the wrapper and handed over by
  // AddToPage; the host's caption below proves it.
  group.SetTitle("Check options");
  ASSERT_TRUE(group.AddToPage(Page()));
  // The same host group accepts a check box in the next step, so this refusal is due to the group
  // kind and not to a bad target.
  EXPECT_FALSE(inner.AddToGroup(group.GetHostGroup()));
  ASSERT_TRUE(check.AddToGroup(group.GetHostGroup()));
  host::HostPageGroup* hostGroup = HostPage("Controls")->FindGroup(20);
  ASSERT_NE(hostGroup, nullptr);
  EXPECT_EQ(hostGroup->Caption(), "Check options");
  // A control added to a group is still found through the page by its id, and it points back to
  // its host group.
  EXPECT_EQ(Host(22)->Group(), hostGroup);
  group.SetExpanded(0);
  EXPECT_FALSE(group.IsExpanded());
  group.SetExpanded(1);
  EXPECT_TRUE(group.IsExpanded());
  group.SetChecked(1);
  EXPECT_TRUE(group.IsChecked());
  group.SetVisible(false);
  group.SetEnabled(false);
  group.SetBackgroundColor(0xFFFF);
  EXPECT_FALSE(hostGroup->Visible());
  EXPECT_FALSE(hostGroup->Enabled());
  EXPECT_EQ(hostGroup->BackgroundColor(), 0xFFFF);
}

TEST_F(PageCtrlTest, NumberBoxesKeepTheirRangeAndRefuseAStepThatIsNotPositive) {
  // After the id and the tip come the maximum, the minimum and the step. The host control's values
  // below confirm that order: 20000, 1e-8 and 0.01.
  qmPMPageLinNumCtrl length(30, "Thickness", 20000, 1e-8, 0.01, 1);
  qmPMPageIntegerNumCtrl count(31, "Count", 8, 1, 1, 1);
  qmPMPageAngNumCtrl angle(32, "Angle", 3.14, 0, 0.0174, 1);
  qmPMPageDoubleNumCtrl ratio(33, "Ratio", 1, 0, 0.1, 0);
  // The unit kind is fixed by the wrapper's class and can be read before the box is added; the
  // angle and ratio boxes are never added at all.
  EXPECT_EQ(length.GetUnitKind(), 3);
  EXPECT_EQ(count.GetUnitKind(), 1);
  EXPECT_EQ(angle.GetUnitKind(), 4);
  EXPECT_EQ(ratio.GetUnitKind(), 2);
  // The casts give the braced list a single element type, without which the loop would not
  // compile.
  for (qmPMPageNumCtrl* box : {static_cast<qmPMPageNumCtrl*>(&length), static_cast<qmPMPageNumCtrl*>(&count)}) {
    ASSERT_TRUE(box->AddToPage(Page()));
    EXPECT_TRUE(box->ApplyRange());
  }
  EXPECT_EQ(Host(30)->Unit(), 3);
  EXPECT_DOUBLE_EQ(Host(30)->Maximum(), 20000);
  EXPECT_DOUBLE_EQ(Host(30)->Minimum(), 1e-8);
  EXPECT_DOUBLE_EQ(Host(30)->Increment(), 0.01);
  // Both zero and a negative step are tried. A refusal must leave the wrapper's kept step and the
  // host's step alike, still at 0.01.
  for (double bad : {0.0, -0.5}) {
    EXPECT_FALSE(length.SetIncrement(bad));
    EXPECT_DOUBLE_EQ(length.GetIncrement(), 0.01);
    EXPECT_DOUBLE_EQ(Host(30)->Increment(), 0.01);
  }
  EXPECT_TRUE(length.SetIncrement(0.00254));
  EXPECT_DOUBLE_EQ(Host(30)->Increment(), 0.00254);
  EXPECT_TRUE(length.SetValue(0.004));
  EXPECT_DOUBLE_EQ(length.GetValue(), 0.004);
  EXPECT_FALSE(length.SetValue(30000)) << "the host refuses a value outside the range";
  EXPECT_TRUE(count.SetValue(3));
  EXPECT_DOUBLE_EQ(count.GetValue(), 3);
}

TEST_F(PageCtrlTest, ComboItemsComeBackInOrderAndTheEditTextAtMinusOne) {
  qmPMPageComboCtrl combo(40, "Find", "tip");
  ASSERT_TRUE(combo.AddToPage(Page()));
  const CString items[] = {"hole", "fillet", "chamfer"};
  EXPECT_TRUE(combo.AddItems(3, items));
  for (short i = 0; i < 3; ++i) EXPECT_EQ(combo.GetItemText(i), items[i]);
  // Three items take the indexes 0 to 2, so 3 is one past the end and reads as an empty text
  // instead of failing.
  EXPECT_EQ(combo.GetItemText(3), "");
  EXPECT_EQ(combo.SetEditText("rib"), "rib");
  EXPECT_EQ(combo.GetItemText(-1), "rib");
  combo.SetCurrentSelection(1);
  EXPECT_EQ(combo.GetCurrentSelection(), 1);
  // Removing item 0 moves the others down: "fillet" goes from index 1 to 0. Two items are left, so
  // deleting index 5 is refused.
  EXPECT_TRUE(combo.DeleteItem(0));
  EXPECT_FALSE(combo.DeleteItem(5));
  EXPECT_EQ(combo.GetItemText(0), "fillet");
  EXPECT_TRUE(combo.SetComboValue(2));
  EXPECT_EQ(Host(40)->Style(), 2);
}

TEST_F(PageCtrlTest, ListBoxesReplaceTheirItems) {
  qmPMPageListBoxCtrl list(41, "Found");
  ASSERT_TRUE(list.AddToPage(Page()));
  Bstr a("a"), b("b");
  // The array only borrows the strings of a and b, which must stay alive until SetItems has
  // returned.
  BSTR items[] = {a, b};
  EXPECT_TRUE(list.SetItems(2, items));
  // SetItem clears what SetItems put there, so the host ends with the single item "c" and not with
  // three. That is also why index 4 is refused below.
  EXPECT_TRUE(list.SetItem("c"));
  EXPECT_EQ(Host(41)->Items(), std::vector<std::string>{"c"});
  EXPECT_TRUE(list.SetCurrentSelection(0));
  EXPECT_EQ(list.GetCurrentSelection(), 0);
  EXPECT_FALSE(list.SetCurrentSelection(4));
  EXPECT_TRUE(list.SetHeight(40));
  EXPECT_EQ(Host(41)->Height(), 40);
}

TEST_F(PageCtrlTest, SelectionBoxesFilterByTheMarkTheyWereMadeWith) {
  auto manager = Selection();
  qmPMPageSelectionBoxCtrl box(50, "Faces", manager.Get(), 2);
  ASSERT_TRUE(box.AddToPage(Page()));
  long filters[] = {3, 6};
  EXPECT_TRUE(box.SetSelectionFilters(2, filters));
  EXPECT_EQ(Host(50)->Filters(), (std::vector<long>{3, 6}));
  EXPECT_EQ(box.SetSelectionColor(1, 104), 1);
  EXPECT_TRUE(box.SetSelectionFocus());
  EXPECT_EQ(box.HasSelectionFocus(), 1);
  EXPECT_TRUE(box.SetMultipleBoxSelect(1));
  // Changes the mark of the host's box only. The wrapper keeps the constructor's 2, so from here
  // on the two sides count different selections.
  box.SetMark(4);
  EXPECT_EQ(Host(50)->Mark(), 4);
  EXPECT_EQ(box.GetMark(), 2);

  auto faces = Faces(3);
  ASSERT_EQ(faces.size(), 3u);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Faces 0 and 2 get mark 2 and face 1 gets mark 4. GetSelections filters by 2 and finds two,
  // while GetItemCount asks the host box, now at 4, and finds one.
  manager->AddSelection(faces[0].Get(), 2, &ok);
  manager->AddSelection(faces[1].Get(), 4, &ok);
  manager->AddSelection(faces[2].Get(), 2, &ok);
  QMFpArray<IUnknown*> picked;
  EXPECT_TRUE(box.GetSelections(picked));
  ASSERT_EQ(picked.GetSize(), 2) << "the constructor's mark, not the host box's";
  EXPECT_EQ(box.GetItemCount(), 1) << "the host box counts by its own mark";
  // GetSelections hands over a reference with each entry, and the array does not release them, so
  // the caller must.
  for (int i = 0; i < picked.GetSize(); ++i) picked[i]->Release();

  // An array that holds something already answers true even when nothing carries the mark.
  manager->ClearSelection();
  QMFpArray<IUnknown*> filled;
  filled.Add(nullptr);
  EXPECT_TRUE(box.GetSelections(filled));
  EXPECT_EQ(filled.GetSize(), 1);
}

TEST_F(PageCtrlTest, ASelectionBoxHoldsItsManagerUntilItGoes) {
  auto manager = Selection();
  ASSERT_TRUE(manager);
  auto references = [&] {
    // AddRef returns the count including the reference just taken, so n - 1 is the count as it
    // stood before the probe.
    const ULONG n = manager->AddRef();
    manager->Release();
    return n - 1;
  };
  const ULONG before = references();
  {
    // The inner scope ends the box's life before the last check, which then expects the manager's
    // count back at its starting value.
    qmPMPageSelectionBoxCtrl box(51, "Faces", manager.Get(), 1);
    EXPECT_EQ(references(), before + 1);
    ASSERT_TRUE(box.AddToPage(Page()));
    EXPECT_EQ(references(), before + 1) << "adding takes nothing more";
  }
  EXPECT_EQ(references(), before);
}

// A check-box wrapper that asks the host for a label: the host refuses the check-box
// interface, and only the general operations work.
class MislabelledCheck : public qmPMPageKindCtrl<IPropertyManagerPageCheckbox> {
 public:
  // Apart from the id and caption, these are the values of the "label" row in kFamily, so the host
  // creates a normal label, which has no check-box interface.
  MislabelledCheck() : qmPMPageKindCtrl(60, host::kPageLabel, "odd", 1, 7, "") {}
  void SetChecked(short state) {
    // The guard turns the call into a no-op when the host refused the interface. Without it the
    // test below would call through a null pointer.
    if (m_pKindControl) m_pKindControl->SetState(state);
  }
};

TEST_F(PageCtrlTest, AHostThatRefusesTheKindLeavesOnlyTheGeneralOperations) {
  MislabelledCheck odd;
  // Adding succeeds although the interface is refused, so a true answer does not promise that
  // GetKindControl is set.
  ASSERT_TRUE(odd.AddToPage(Page()));
  EXPECT_EQ(odd.GetKindControl(), nullptr);
  odd.SetChecked(1);
  odd.SetVisible(false);
  EXPECT_FALSE(Host(60)->Visible());
  EXPECT_EQ(Host(60)->State(), 0);
}

TEST_F(PageCtrlTest, PictureLabelsAndButtonsAndSliders) {
  qmPMPageLabelCtrl label(70, "Edges");
  qmPMPageBmpBtnCtrl bitmap(71, 2, 3, 4, "tip");
  qmPMPageSliderControl slider(72, "Scale", "tip");
  qmPMPageRadioBtnCtrl option(73, "First", "tip");
  // The list type is spelled out because the four addresses have different pointer types and could
  // not be deduced as one.
  for (qmPMPageCtrl* c : std::initializer_list<qmPMPageCtrl*>{&label, &bitmap, &slider, &option})
    ASSERT_TRUE(c->AddToPage(Page()));
  EXPECT_EQ(label.SetPictureLabel(5), 1);
  EXPECT_EQ(Host(70)->Picture(), 5);
  EXPECT_EQ(label.SetPictureLabelFiles("/no/such/a.bmp", "/no/such/b.bmp"), 0);
  // As the tools do: bitmaps written to files first, then shown as the control's picture.
  TestFolder folder;
  const std::string up = folder / "up.bmp", down = folder / "down.bmp";
  // The temporary stream closes at the end of the statement, so the file is fully written before
  // the label is asked to use it.
  std::ofstream(up) << "BM";
  std::ofstream(down) << "BM";
  EXPECT_EQ(label.SetPictureLabelFiles(up.c_str(), down.c_str()), 1);
  EXPECT_EQ(Host(70)->PictureFiles(), (std::vector<std::string>{up, down}));
  label.SetText("Edges found");
  EXPECT_EQ(Host(70)->Caption(), "Edges found");

  EXPECT_FALSE(bitmap.SetBitmaps(0, 1, 2, 3));
  EXPECT_EQ(bitmap.GetBitmapArgs()[0], 0);
  EXPECT_TRUE(bitmap.SetBitmaps(9, 8, 7, 6));
  EXPECT_EQ(Host(71)->Bitmaps(), (std::vector<long>{9, 8, 7, 6}));

  EXPECT_TRUE(slider.SetRange(0, 20));
  // A range whose ends are equal is refused and the earlier one stays, which is why GetRange still
  // gives 20 as the upper end.
  EXPECT_FALSE(slider.SetRange(5, 5));
  slider.SetPosition(12);
  EXPECT_EQ(slider.GetPosition(), 12);
  slider.SetTickFrequency(6);
  slider.SetPageSize(1);
  slider.SetLineSize(2);
  EXPECT_EQ(slider.GetTickFrequency(), 6);
  EXPECT_EQ(slider.GetPageSize(), 1);
  EXPECT_EQ(slider.GetLineSize(), 2);
  long low = 0, high = 0;
  slider.GetRange(&low, &high);
  EXPECT_EQ(high, 20);

  option.SetStyle(1);
  EXPECT_EQ(option.GetStyle(), 1);
  option.SetChecked(1);
  EXPECT_TRUE(option.GetChecked());
}

TEST_F(PageCtrlTest, AnActiveXHolderCreatesARegisteredControl) {
  // Registration has to come before SetClassID, which needs to find the ProgID in order to create
  // the control.
  ASSERT_EQ(RegisterControlLibrary(UI_KETROVA_LIBRARY), S_OK);
  qmPMPageActiveXCtrl holder(80, "Results");
  qmPMPageActiveXCtrl unknown(81, "Nothing");
  ASSERT_TRUE(holder.AddToPage(Page()));
  ASSERT_TRUE(unknown.AddToPage(Page()));
  Bstr progId(kKetrovaProgId), empty(""), bogus("NOSUCH.Control.1");
  // Being on the page is not enough: the holder has no control until a class has been set.
  EXPECT_EQ(holder.GetControl(), nullptr);
  EXPECT_TRUE(holder.SetClassID(progId, empty));
  EXPECT_FALSE(unknown.SetClassID(bogus, empty));
  EXPECT_TRUE(holder.SetHeight(150));
  EXPECT_EQ(holder.GetHeight(), 150);
  IUnknown* control = holder.GetControl();
  ASSERT_NE(control, nullptr);
  // GetControl hands over a reference. Attach takes it without adding another, so it is given back
  // exactly once when owned goes out of scope.
  com::ComPtr<IUnknown> owned = com::ComPtr<IUnknown>::Attach(control);
  EXPECT_TRUE(owned.As<IDispatch>());
  EXPECT_EQ(unknown.GetControl(), nullptr);
}

}  // namespace
}  // namespace halvory::test
