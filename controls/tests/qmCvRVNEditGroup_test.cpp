// The parameter groups of the find/replace dialogs in a dialog: the comparison states shared
// with the comparison buttons of the find grids, the operators each mode gives, empty edits,
// and the plain numeric edit's text, parsing, validation and spin steps.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "controls/CompareButton.h"
#include "controls/qmCvRVNEditGroup.h"
#include "controls/tests/ControlsFixture.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::test {
namespace {

using platform::ScopedUserAgent;
using platform::ScriptedUserAgent;

// Both groups get the same mode, their ranges and their control ids in the constructor, before any
// window exists. GroupTest::Open then creates the window and attaches the edits.
class GroupDialog : public CDialog {
 public:
  explicit GroupDialog(int mode) : CDialog(kGroupDialog) {
    // The limits are metres, 0.001 to 0.5, so the 200 mm that the tests type (0.2 m) lies inside
    // them.
    length.Init(this, mode, 0.001, 1, 0.5, 1, kLengthMessage, kLenEditId, kLenSpinId, kLenButtonId, kLenLabelId);
    // The number runs from 0 to 2 with both ends included; the spin test steps onto each end and
    // stops there.
    number.Init(this, mode, 0.0, 1, 2.0, 1, kNumberMessage, kNumEditId, kNumSpinId, kNumButtonId, kNumLabelId);
  }
  void DoDataExchange(CDataExchange* pDX) override {
    length.DoDataExchange(pDX);
    number.DoDataExchange(pDX);
  }
  qmCvRVNLenGroup length;
  qmCvRVNNumberGroup number;
};

class GroupTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    IModelDoc* doc = Doc1();
    doc->AddRef();  // the application's wrapper takes one reference
    // The document has to be current before Open runs, since edits attached without one are left
    // with an empty range.
    ASSERT_NE(m_app->SetCurrentDoc(doc), nullptr);
  }
  void TearDown() override {
    // The dialog goes while the document and host of the base fixture still exist.
    m_dlg.reset();
    ControlsTest::TearDown();
  }
  // Builds, creates and attaches a fresh dialog, in that order. The new dialog replaces the one in
  // m_dlg, so a reference returned by an earlier call is dangling afterwards. Creation is checked
  // with EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  GroupDialog& Open(int mode) {
    m_dlg = std::make_unique<GroupDialog>(mode);
    EXPECT_TRUE(m_dlg->Create(kGroupDialog)) << platform::LastResourceError();
    m_dlg->length.AttachEdit();
    m_dlg->length.RefreshComparison();
    m_dlg->number.AttachEdit();
    m_dlg->number.RefreshComparison();
    return *m_dlg;
  }
  // Types into an edit and tabs out of it.
  void Type(CEdit& edit, const char* text) {
    edit.UserSetText(text);
    // Moving the focus away is what makes the edit validate and rewrite its text; setting the text
    // alone does not.
    m_dlg->GetDlgItem(kGroupOtherId)->UserFocus();
  }
  static CString Text(CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return text;
  }
  std::unique_ptr<GroupDialog> m_dlg;
};

TEST_F(GroupTest, ComparisonStatesCaptionsOperatorsAndClicks) {
  struct Row {
    int state, caption, op, next;
    const char* label;
  };
  // The clicks run 1, 3, 2 and back to 1. State and operator are different numbers: states 1 and 2
  // swap, so state 2 (Less) gives operator 1, while 3 (Equal) is the same in both.
  const Row table[] = {{1, 2858, 2, 3, "Greater"}, {2, 2857, 1, 1, "Less"}, {3, 2859, 3, 2, "Equal"}};
  CButton button;
  ASSERT_TRUE(button.Create("?", WS_CHILD, CRect(0, 0, 40, 20), nullptr, 1));
  for (const Row& r : table) {
    EXPECT_EQ(CompareStateCaption(r.state), r.caption) << r.state;
    EXPECT_EQ(CompareStateOperator(r.state), r.op) << r.state;
    EXPECT_EQ(NextCompareState(r.state), r.next) << r.state;
    int state = r.state;
    ShowCompareButton(&button, &state);
    // The captions come from the tool's language resources, not the dialog's.
    EXPECT_EQ(Text(button), CString(r.label)) << r.state;
    CycleCompareButton(&button, &state);
    EXPECT_EQ(state, r.next);
  }
  // Numbers outside 1 to 3 are not states: cycling leaves them unchanged, showing them keeps the
  // button's text, and their operator is 0.
  for (int other : {0, 4, -1}) {
    button.SetWindowText("kept");
    int state = other;
    CycleCompareButton(&button, &state);
    ShowCompareButton(&button, &state);
    EXPECT_EQ(state, other);
    EXPECT_EQ(Text(button), CString("kept"));
    EXPECT_EQ(CompareStateOperator(other), 0);
  }

  // A group fresh from Init compares "less" until its button is clicked; three clicks bring it
  // back, each showing the state's caption and giving its operator.
  GroupDialog& dlg = Open(qmCvRVNEditGroup::kSearch);
  EXPECT_EQ(dlg.length.GetDoubleParam().op, modParamOpLess);
  EXPECT_EQ(Text(dlg.length.GetButton()), CString("Less"));
  const struct {
    int op;
    const char* label;
  } clicks[] = {{2, "Greater"}, {3, "Equal"}, {1, "Less"}};
  // The group starts in state 2, so the clicks lead to states 1, 3 and 2, which give operators 2,
  // 3 and 1. The double and the long parameter must agree after each click.
  for (const auto& c : clicks) {
    dlg.length.CycleComparison();
    EXPECT_EQ(dlg.length.GetDoubleParam().op, c.op);
    EXPECT_EQ(dlg.length.GetLongParam().op, c.op);
    EXPECT_EQ(Text(dlg.length.GetButton()), CString(c.label));
  }
}

TEST_F(GroupTest, OperatorsByModeAndEmptiedEdits) {
  struct Case {
    int mode;
    bool emptied;
    int op;
    int unsetOp;
  };
  // Mode 0 takes its operator from the comparison state, here the initial "less", which is 1. In
  // mode 1 emptying the edit turns operator 3 into 7, the same operator its unset parameter
  // carries.
  const Case cases[] = {{0, false, 1, 0}, {1, false, 3, 7}, {1, true, 7, 7}, {2, false, 0, 3}};
  for (const Case& c : cases) {
    GroupDialog& dlg = Open(c.mode);
    // 1.9 tells cutting from rounding: the double parameter keeps 1.9, while the long one must be
    // 1 and not 2.
    Type(dlg.number.GetEdit(), "1.9");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    // Emptying comes after the exchange on purpose: the stored 1.9 must survive it, and only the
    // operator and the edit's text change.
    if (c.emptied) dlg.number.SetEmpty(true);
    EXPECT_EQ(dlg.number.IsEmpty(), c.emptied);
    const modParam<double> d = dlg.number.GetDoubleParam();
    const modParam<long> l = dlg.number.GetLongParam();
    EXPECT_DOUBLE_EQ(d.value, 1.9) << c.mode;
    EXPECT_EQ(l.value, 1) << c.mode;
    EXPECT_EQ(d.op, c.op) << c.mode << c.emptied;
    EXPECT_EQ(l.op, c.op) << c.mode << c.emptied;
    EXPECT_EQ(dlg.number.GetUnsetParam().op, c.unsetOp) << c.mode;
    // An unset parameter carries 0 in every mode, even though the group itself holds 1.9 at this
    // point.
    EXPECT_EQ(dlg.number.GetUnsetParam().value, 0.0);
    if (c.emptied) {
      EXPECT_EQ(dlg.number.GetEditText(), CString(""));
    }
    // Only a searching group has a comparison button to show.
    EXPECT_EQ(dlg.number.GetButton().GetSafeHwnd() != nullptr, c.mode == 0) << c.mode;
  }
}

TEST_F(GroupTest, EmptyLengthEditRefusedWhileSearchingTakenWhileReplacing) {
  {
    // The inner block ends the first agent's scope before the second one is installed. It also
    // confines this reference, because the next Open destroys the dialog it names.
    GroupDialog& dlg = Open(qmCvRVNEditGroup::kSearch);
    // A valid value has to be stored first, so that there is something to put back when the empty
    // text is refused.
    Type(dlg.length.GetEdit(), "200");  // millimetres: 0.2 m
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    ScriptedUserAgent agent;
    ScopedUserAgent scope(agent);
    agent.ExpectMessageBox(IDOK, "Tool: a length from");
    // While searching, an empty text counts as a refused entry: one message appears, the old text
    // returns and the group does not become empty.
    Type(dlg.length.GetEdit(), "");
    EXPECT_TRUE(agent.Problems().empty());
    EXPECT_EQ(agent.MessageBoxTexts().size(), 1u);
    EXPECT_FALSE(Text(dlg.length.GetEdit()).IsEmpty());
    EXPECT_FALSE(dlg.length.IsEmpty());
    // Exchanging again shows that the refusal left the stored value alone and not just the visible
    // text.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_NEAR(dlg.length.GetValue(), 0.2, 1e-12);
  }
  GroupDialog& dlg = Open(qmCvRVNEditGroup::kReplace);
  Type(dlg.length.GetEdit(), "200");  // millimetres: 0.2 m
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  // While replacing, the same action is an answer of its own: no message appears, the edit stays
  // blank and the parameter's operator becomes the excluded one.
  Type(dlg.length.GetEdit(), "");
  EXPECT_TRUE(agent.MessageBoxTexts().empty());
  EXPECT_TRUE(dlg.length.IsEmpty());
  EXPECT_EQ(Text(dlg.length.GetEdit()), CString(""));
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_NEAR(dlg.length.GetValue(), 0.2, 1e-12);  // the stored value stays
  EXPECT_EQ(dlg.length.GetDoubleParam().op, modParamOpExcluded);
  // A spin step on the empty edit shows the stored value again.
  dlg.length.GetSpin().UserSelect(-1);
  EXPECT_FALSE(dlg.length.IsEmpty());
  EXPECT_FALSE(Text(dlg.length.GetEdit()).IsEmpty());
}

TEST_F(GroupTest, WithoutCurrentDocumentTheEditsStayUnset) {
  // Undoes what SetUp did, and must come before Open. With a document, 1.0 would lie inside the
  // number group's range of 0 to 2.
  m_app->SetCurrentDoc(nullptr);
  GroupDialog& dlg = Open(qmCvRVNEditGroup::kSearch);
  EXPECT_EQ(dlg.number.GetEdit().GetFormatKind(), qmRVNEdit::kFixedPoint);
  // Unset, the number edit has an empty range: no text is in range.
  EXPECT_FALSE(dlg.number.GetEdit().IsInRange(1.0));
}

TEST(NumberEdit, TextsOfValues) {
  struct Case {
    bool integer;
    int decimals;
    const char* suffix;
    double x;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The width of long differs between platforms, so the expected text is made from LONG_MAX at run
  // time.
  const CString longMax = [] {
    CString s;
    s.Format("%ld", LONG_MAX);
    return s;
  }();
  // Decimals of -1 give six places, 40 is cut to 15 and -5 is raised to 0, so 1.25 becomes "1".
  // Integer edits cut toward zero, turn NaN into 0 and stop at the largest long.
  const Case cases[] = {
      {false, -1, "", 1.5, "1.500000"},
      {false, 2, " %", 12.5, "12.50 %"},
      {false, 3, "", -0.25, "-0.250"},
      {true, -1, "", 7.9, "7"},
      {true, -1, "", -7.9, "-7"},
      {true, -1, "", nan, "0"},
      {true, -1, "", 1e300, longMax.GetString()},
      // Decimals beyond what a format can take are clamped (-1 alone means the default).
      {false, 40, "", 1.0, "1.000000000000000"},
      {false, -5, "", 1.25, "1"},
  };
  // These edits have no window, and Format does not look at the range: 12.5 and -7.9 are written
  // out although the limits are 0 and 10.
  for (const Case& c : cases) {
    qmRVNEdit edit;
    if (c.integer)
      edit.InitInteger(0.0, 0.0, 1, 10.0, 1, kNumberMessage, nullptr, true);
    else
      edit.Init(0.0, 0.0, 1, 10.0, 1, kNumberMessage, nullptr, true, 1.0, c.decimals, c.suffix);
    EXPECT_EQ(edit.Format(c.x), CString(c.text)) << c.text;
  }
  // The cut also stops at the lowest long, and it goes toward zero: -2.9 gives -2, where rounding
  // down would give -3.
  EXPECT_EQ(qmTruncateToLong(-1e300), LONG_MIN);
  EXPECT_EQ(qmTruncateToLong(-2.9), -2);
}

TEST(NumberEdit, OnlyDecimalNumbersParse) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Blanks and tabs around a number are allowed, but the rest must be one complete number that
  // starts with a digit, or with a minus as in "-2.5". Hexadecimal, "inf" and "nan", which strtod
  // would read, are refused, and so are "-0", "+0" and ".0".
  const Case cases[] = {
      {"0", true, 0.0},     {" 2.5 ", true, 2.5},  {"\t3\t", true, 3.0}, {"-2.5", true, -2.5},
      {"1e2", true, 100.0}, {"0.0", true, 0.0},    {".0", false, 0},    {"-0", false, 0},
      {"+0", false, 0},     {"0x10", false, 0},    {"inf", false, 0},   {"-inf", false, 0},
      {"nan", false, 0},    {"12abc", false, 0},   {"", false, 0},      {"  ", false, 0},
      {"1 2", false, 0},    {"1e", false, 0},
  };
  for (const Case& c : cases) {
    // For a refused text only the result is checked; what x holds then is not part of the test.
    double x = -99.0;
    EXPECT_EQ(qmRVNEdit::Parse(c.text, &x), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_DOUBLE_EQ(x, c.value) << c.text;
    }
  }
}

TEST_F(GroupTest, SuffixIsTrimmedAndRefusalsShowTheRangeMessageFilledSafely) {
  GroupDialog& dlg = Open(qmCvRVNEditGroup::kSearch);
  qmRVNEdit& edit = dlg.number.GetEdit();
  // Sets the attached edit up again as a percentage from 0 to 100 with two decimals. The suffix is
  // part of the text shown.
  edit.Init(12.5, 0.0, 1, 100.0, 1, kToolHostileMessage, &dlg.number.GetSpin(), true, 1.0, 2, " %");
  CDataExchange load(&dlg, FALSE);
  double value = 12.5;
  edit.ExchangeValue(&load, &value);
  EXPECT_EQ(Text(edit), CString("12.50 %"));

  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  // The suffix has to come off before parsing, as Parse refuses trailing text such as "12abc". The
  // accepted 13 is then written back in full form.
  Type(edit, "13 %");
  EXPECT_DOUBLE_EQ(edit.GetValue(), 13.0);
  EXPECT_EQ(Text(edit), CString("13.00 %"));
  EXPECT_TRUE(agent.MessageBoxTexts().empty());

  agent.ExpectMessageBox(IDOK, "between");
  // 200 is above the maximum of 100, so both value and text fall back to the 13 accepted before.
  Type(edit, "200");
  EXPECT_DOUBLE_EQ(edit.GetValue(), 13.0);
  EXPECT_EQ(Text(edit), CString("13.00 %"));
  ASSERT_EQ(agent.MessageBoxTexts().size(), 1u);
  // Only the two %s are filled; every other conversion stays as written.
  EXPECT_EQ(agent.MessageBoxTexts()[0], CString("Tool: 100% %d%n between 0.00 % and 100.00 % %x %s"));
  EXPECT_EQ(CWnd::GetFocus(), &edit);  // the focus is taken back
}

TEST_F(GroupTest, NumberSpinStepsByOneWithinTheRange) {
  GroupDialog& dlg = Open(qmCvRVNEditGroup::kSearch);
  CDataExchange load(&dlg, FALSE);
  double value = 1.0;
  dlg.number.GetEdit().ExchangeValue(&load, &value);
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  struct Step {
    int arrow;  // the spin control's own range runs backwards: +1 is the arrow up
    double value;
  };
  // From 1 the arrows lead to 2, stay at 2 because 3 is out of range, go down to 1 and 0, and stay
  // at 0 because -1 is out of range. Steps past an end are dropped without a message.
  for (const Step& s : {Step{1, 2.0}, Step{1, 2.0}, Step{-1, 1.0}, Step{-1, 0.0}, Step{-1, 0.0}}) {
    dlg.number.GetSpin().UserSelect(s.arrow);
    EXPECT_DOUBLE_EQ(dlg.number.GetEdit().GetValue(), s.value) << s.arrow;
  }
  EXPECT_TRUE(agent.MessageBoxTexts().empty());
  EXPECT_EQ(Text(dlg.number.GetEdit()), CString("0.000000"));
  // A text that does not parse is rewritten from the value, with the range message.
  dlg.number.GetEdit().SetWindowText("abc");
  agent.ExpectMessageBox(IDOK, "Tool: a number from");
  dlg.number.GetSpin().UserSelect(1);
  EXPECT_EQ(agent.MessageBoxTexts().size(), 1u);
  // The arrow that met the unreadable text makes no step: the value is still 0, not 1.
  EXPECT_DOUBLE_EQ(dlg.number.GetEdit().GetValue(), 0.0);
}

TEST_F(GroupTest, IntegerEditShowsTruncatedValues) {
  GroupDialog& dlg = Open(qmCvRVNEditGroup::kSearch);
  // Open has already attached the plain edit; this call turns the group's edit into an integer one
  // before a value is loaded.
  dlg.number.AttachIntegerEdit();
  CDataExchange load(&dlg, FALSE);
  double value = 1.9;
  dlg.number.GetEdit().ExchangeValue(&load, &value);
  EXPECT_EQ(Text(dlg.number.GetEdit()), CString("1"));
  // It holds what it shows: whole numbers, which a list's cut to an integer leaves alone.
  EXPECT_DOUBLE_EQ(dlg.number.GetEdit().GetValue(), 1.0);
  dlg.number.GetSpin().UserSelect(1);
  EXPECT_EQ(Text(dlg.number.GetEdit()), CString("2"));
  EXPECT_DOUBLE_EQ(dlg.number.GetEdit().GetValue(), 2.0);
  // Typed text is cut like a loaded value: 1.75 becomes 1 in both the text and the value, not 2.
  Type(dlg.number.GetEdit(), "1.75");
  EXPECT_EQ(Text(dlg.number.GetEdit()), CString("1"));
  EXPECT_DOUBLE_EQ(dlg.number.GetEdit().GetValue(), 1.0);
  CDataExchange save(&dlg, TRUE);
  // The variable still holds the 1.9 from the load, so reading 1.0 proves that the exchange wrote
  // the cut value.
  dlg.number.GetEdit().ExchangeValue(&save, &value);
  EXPECT_DOUBLE_EQ(value, 1.0);
}

TEST_F(GroupTest, ShowAndEnableReachTheGroupsItems) {
  for (int mode : {qmCvRVNEditGroup::kSearch, qmCvRVNEditGroup::kReplace}) {
    GroupDialog& dlg = Open(mode);
    dlg.number.Enable(false);
    dlg.number.Show(SW_HIDE);
    for (int id : {kNumEditId, kNumSpinId, kNumLabelId}) {
      EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
      EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowVisible()) << id;
    }
    // The button belongs to the group only while it searches.
    EXPECT_EQ(dlg.GetDlgItem(kNumButtonId)->IsWindowEnabled() == FALSE, mode == qmCvRVNEditGroup::kSearch);
    // The length group shares the dialog and must not be affected by calls on the number group.
    EXPECT_TRUE(dlg.GetDlgItem(kLenEditId)->IsWindowEnabled());
  }
}

}  // namespace
}  // namespace halvory::test
