// The unit-aware edits in a dialog, driven as a user drives them: typing, tabbing out,
// Return, the spin arrows and the slider, with the range message answered by a scripted
// agent.
#include <gtest/gtest.h>

#include <cmath>

#include "controls/qmCvAngleEdit.h"
#include "controls/qmCvLengthEdit.h"
#include "controls/qmCvLengthUnit.h"
#include "controls/qmSliderCtrl.h"
#include "controls/qmSpinCtrl.h"
#include "controls/tests/ControlsFixture.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IUserUnit.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::test {
namespace {

using platform::ScopedUserAgent;
using platform::ScriptedUserAgent;
using platform::UserAgentEvent;

// DDX_Control ties each member to its control at the first data exchange. The tests set up the
// edits only after Create has succeeded.
class EditDialog : public CDialog {
 public:
  EditDialog() : CDialog(kEditDialog) {}
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, kLengthEditId, length);
    DDX_Control(pDX, kSpinId, spin);
    DDX_Control(pDX, kSliderId, slider);
    DDX_Control(pDX, kAngleEditId, angle);
    DDX_Control(pDX, kPlainEditId, plain);
    DDX_Control(pDX, kOtherEditId, other);
  }
  qmCvLengthEdit length;
  qmSpinCtrl spin;
  qmSliderCtrl slider;
  qmCvAngleEdit angle;
  // Unlike the length and angle edits, which are initialised from the document, this one is handed
  // a unit by the test.
  qmEdit plain;
  // Takes the focus, so that the edit under test loses it and validates.
  CEdit other;
};

// Remembers the resource source that is current while each message box is shown.
class ResourceWatchingAgent : public ScriptedUserAgent {
 public:
  int AnswerMessageBox(const platform::MessageBoxRequest& request) override {
    // The handle is noted before the base class answers, while the edit's own call is still in
    // progress.
    current.push_back(AfxGetResourceHandle());
    return ScriptedUserAgent::AnswerMessageBox(request);
  }
  // One entry for each message box, in the order shown.
  std::vector<HINSTANCE> current;
};

class EditTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    m_dlg = std::make_unique<EditDialog>();
    ASSERT_TRUE(m_dlg->Create(kEditDialog)) << platform::LastResourceError();
    // The unit is built on the fixture's document, so the base SetUp has to run first.
    m_unit = std::make_unique<qmCvLengthUnit>(m_doc.Get());
  }
  void TearDown() override {
    // The edits hold the document through their units: they go before the host.
    m_dlg.reset();
    // The unit goes after the dialog, because the plain edit was given a bare pointer to it.
    m_unit.reset();
    ControlsTest::TearDown();
  }
  // The plain edit on a length unit: [minimum, maximum] metres with the given end kinds.
  void SetUpPlain(double value, double minimum, int lowKind, double maximum, int highKind,
                  int message = kLengthMessage) {
    // Setup fixes the unit and the range; the load that follows puts the value into the edit and
    // its text.
    m_dlg->plain.Setup(m_unit.get(), value, minimum, lowKind, maximum, highKind, message);
    Load(m_dlg->plain, value);
  }
  // Moves a value into the edit as a dialog does when it opens: FALSE is the direction from data
  // to control. The value is not checked against the range, which the slider tests rely on.
  static void Load(qmEdit& edit, double value) {
    CDataExchange dx(edit.GetParent(), FALSE);
    edit.ExchangeValue(&dx, &value);
  }
  // Reads the value the edit holds, not the text it shows; the two differ after a bare
  // SetWindowText. The -99 makes an exchange that writes nothing stand out.
  static double Value(qmEdit& edit) {
    CDataExchange dx(edit.GetParent(), TRUE);
    double v = -99;
    edit.ExchangeValue(&dx, &v);
    return v;
  }
  static CString Text(CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return t;
  }
  static int MessageBoxes(const ScriptedUserAgent& agent) {
    int n = 0;
    for (const auto& e : agent.Events()) n += e.kind == UserAgentEvent::Kind::MessageBox;
    return n;
  }
  // Types into the plain edit and tabs to the next one.
  void TypeAndTabOut(qmEdit& edit, const char* text) {
    // UserSetText counts as typing and marks the edit modified, which SetWindowText does not. An
    // ASSERT that fails here leaves only this helper, not the test that called it.
    ASSERT_TRUE(edit.UserSetText(text));
    ASSERT_TRUE(m_dlg->other.UserFocus());
  }

  std::unique_ptr<EditDialog> m_dlg;
  std::unique_ptr<qmCvLengthUnit> m_unit;
};

TEST_F(EditTest, RangeEndsOpenAndClosedWithTheirSlack) {
  // In metres, 1000.0000000005mm is 5e-13 above the maximum of 1 and passes the slack of 1e-12,
  // while 1000.000000002mm is 2e-12 above and fails. The slack works against an open end:
  // 999.9999999995mm is 5e-13 below it and is refused, whereas 999.99999mm is 1e-8 below and is
  // accepted.
  struct Case {
    int lowKind, highKind;
    const char* text;
    bool accepted;
  } cases[] = {
      {0, 1, "0", false},                     // an open minimum of 0 refuses 0
      {1, 1, "0", true},                      // a closed one takes it
      {1, 1, "1000.0000000005mm", true},      // within 1e-12 above a closed maximum
      {1, 1, "1000.000000002mm", false},      // beyond the slack
      {1, 0, "999.9999999995mm", false},      // within 1e-12 below an open maximum
      {1, 0, "999.99999mm", true},
      {0, 0, "0.0000000005mm", false},        // within the slack above an open minimum
      {2, 1, "500", false},                   // no other kind lets anything in
      {1, 3, "500", false},
  };
  for (const Case& c : cases) {
    ScriptedUserAgent agent;
    ScopedUserAgent scope(agent);
    // A box is scripted only for the refused texts, so accepted ones must pass without any.
    if (!c.accepted) agent.ExpectMessageBox(IDOK, "a length from");
    SetUpPlain(0.25, 0.0, c.lowKind, 1.0, c.highKind);
    TypeAndTabOut(m_dlg->plain, c.text);
    EXPECT_EQ(MessageBoxes(agent), c.accepted ? 0 : 1) << c.text;
    if (c.accepted) {
      double expected = 0;
      ASSERT_TRUE(m_unit->ParseValue(c.text, &expected));
      // The comparison is exact: a value accepted through the slack is kept as typed and not
      // pulled back to the limit.
      EXPECT_EQ(Value(m_dlg->plain), expected) << c.text;
      EXPECT_EQ(CWnd::GetFocus(), &m_dlg->other);
    } else {
      EXPECT_EQ(Value(m_dlg->plain), 0.25) << c.text;
      EXPECT_EQ(Text(m_dlg->plain), "250.00mm") << "the refused text stayed";
      EXPECT_EQ(CWnd::GetFocus(), &m_dlg->plain) << "the edit did not take the focus back";
    }
    // The flag is cleared either way. Left set, it would make the edit validate again at the next
    // loss of focus.
    EXPECT_FALSE(m_dlg->plain.GetModify()) << c.text;
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(agent.Problems().empty()) << c.text << ": " << agent.Problems().front();
  }
}

TEST_F(EditTest, RangeMessageNamesTheLimitsAndLeavesTheDecimalsAlone) {
  // Three decimals differ from the eight used in the message, which shows whether the edit's own
  // format was disturbed.
  SetPref(kPrefLengthDecimals, 3);
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectMessageBox(IDOK);
  SetUpPlain(0.25, 0.0, 0, 1.0, 1);
  // The count keeps growing, so the test compares it with its value before the refusal.
  const int scrolls = m_dlg->plain.GetCaretScrollCount();
  TypeAndTabOut(m_dlg->plain, "2m");
  ASSERT_EQ(agent.Events().size(), 1u);
  const UserAgentEvent& box = agent.Events()[0];
  EXPECT_EQ(box.text, "Dialog: a length from 0.00000000mm to 1000.00000000mm.");
  EXPECT_EQ(box.caption, "CORVANE");
  EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_EQ(Pref(kPrefLengthDecimals), 3) << "the document's decimal places were not restored";
  EXPECT_EQ(Text(m_dlg->plain), "250.000mm");
  // The starting values of -1 cannot be mistaken for a selection.
  int start = -1, end = -1;
  m_dlg->plain.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, Text(m_dlg->plain).GetLength()) << "the whole text is selected";
  EXPECT_EQ(m_dlg->plain.GetCaretScrollCount(), scrolls + 1);
}

TEST_F(EditTest, RangeMessageFillsOnlyItsTwoTexts) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectMessageBox(IDOK);
  SetUpPlain(0.25, 0.0, 1, 1.0, 1, kHostileMessage);
  // -1 lies below the minimum of 0 in any length unit, so the message must appear.
  TypeAndTabOut(m_dlg->plain, "-1");
  ASSERT_EQ(agent.Events().size(), 1u);
  // The limits go into the first two text places only. A later %s, and conversions such as %d and
  // %n, must come out as written instead of reading arguments that were not passed.
  EXPECT_EQ(agent.Events()[0].text, "100% %d%n between 0.00000000mm and 1000.00000000mm %x %s");
}

TEST_F(EditTest, AnUnmodifiedEditIsLeftAloneOnLosingTheFocus) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  SetUpPlain(0.25, 0.0, 1, 1.0, 1);
  m_dlg->plain.SetWindowText("5000mm");  // out of range, but not typed
  // The edit gets the focus first, since it must really lose it for the test to mean anything.
  ASSERT_TRUE(m_dlg->plain.UserFocus());
  ASSERT_TRUE(m_dlg->other.UserFocus());
  EXPECT_EQ(MessageBoxes(agent), 0);
  // The value comes from the last load; the exchange does not read the untyped text.
  EXPECT_EQ(Value(m_dlg->plain), 0.25);
  EXPECT_EQ(Text(m_dlg->plain), "5000mm");
}

TEST_F(EditTest, ReturnValidatesAndOnlyARefusedTextKeepsTheKey) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectMessageBox(IDOK, "a length from");
  SetUpPlain(0.25, 0.0, 1, 1.0, 1);
  ASSERT_TRUE(m_dlg->plain.UserSetText("abc"));
  // The key is pressed while the edit has the focus, so validation here comes from Return and not
  // from a loss of focus.
  EXPECT_TRUE(m_dlg->plain.UserPressKey(VK_RETURN));
  EXPECT_EQ(MessageBoxes(agent), 1);
  EXPECT_FALSE(m_dlg->HasEnded()) << "the refused Return reached the dialog";
  EXPECT_EQ(CWnd::GetFocus(), &m_dlg->plain);
  EXPECT_FALSE(m_dlg->plain.GetModify());
  EXPECT_EQ(Value(m_dlg->plain), 0.25);

  // Half an inch is 0.5 * 0.0254 = 0.0127 m, shown as 12.70mm. The fraction and the foreign unit
  // are rewritten in the document's format.
  ASSERT_TRUE(m_dlg->plain.UserSetText("1/2 in"));
  EXPECT_TRUE(m_dlg->plain.UserPressKey(VK_RETURN));
  // Still the one box from "abc"; the accepted text adds none.
  EXPECT_EQ(MessageBoxes(agent), 1);
  EXPECT_NEAR(Value(m_dlg->plain), 0.0127, 1e-15);
  EXPECT_EQ(Text(m_dlg->plain), "12.70mm");
  EXPECT_TRUE(m_dlg->HasEnded()) << "Return did not go on to the default button";
  EXPECT_EQ(m_dlg->GetModalResult(), IDOK);
}

TEST_F(EditTest, SpinStepsWithinTheRangeAndIsSilentAtItsEnds) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The arrows below move by this 0.01 m: 0.99 to 1.0 and back.
  m_host->SetUserPreferenceDoubleValue(4, 0.01, &ok);
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  m_dlg->length.Init(m_doc.Get(), &m_dlg->spin, 0.99, 0.0, 0, 1.0, 1, kLengthMessage);
  // Init with a spin control also links the spin control back to the edit, so no separate SetEdit
  // is needed.
  EXPECT_EQ(m_dlg->spin.GetEdit(), &m_dlg->length);
  Load(m_dlg->length, 0.99);
  ASSERT_TRUE(m_dlg->spin.UserSelect(1));  // up: 1.0 is the closed maximum
  EXPECT_NEAR(Value(m_dlg->length), 1.0, 1e-15);
  EXPECT_EQ(Text(m_dlg->length), "1000.00mm");
  EXPECT_EQ(CWnd::GetFocus(), &m_dlg->length);
  ASSERT_TRUE(m_dlg->spin.UserSelect(1));  // past the maximum: nothing, and no message
  EXPECT_NEAR(Value(m_dlg->length), 1.0, 1e-15);
  EXPECT_EQ(Text(m_dlg->length), "1000.00mm");
  ASSERT_TRUE(m_dlg->spin.UserSelect(-1));
  EXPECT_NEAR(Value(m_dlg->length), 0.99, 1e-15);
  EXPECT_EQ(MessageBoxes(agent), 0);

  // A text that does not read is put back and named in the message.
  agent.ExpectMessageBox(IDOK, "Tool: a length from");
  ASSERT_TRUE(m_dlg->length.UserSetText("twelve"));
  // The arrow does not step from an unreadable text: the value stays at 0.99 although 1.0 would be
  // in range.
  ASSERT_TRUE(m_dlg->spin.UserSelect(1));
  EXPECT_EQ(MessageBoxes(agent), 1);
  EXPECT_EQ(Text(m_dlg->length), "990.00mm");
  EXPECT_NEAR(Value(m_dlg->length), 0.99, 1e-15);

  m_dlg->length.EnableSpin(false);
  EXPECT_FALSE(m_dlg->spin.IsWindowEnabled());
  m_dlg->length.EnableSpin(true);
  EXPECT_TRUE(m_dlg->spin.IsWindowEnabled());
}

TEST_F(EditTest, ToolEditsShowTheToolsTextWithItsResourcesCurrent) {
  ResourceWatchingAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectMessageBox(IDOK).ExpectMessageBox(IDOK);
  SetPref(kPrefAngleDecimals, 1);
  // The limits reappear in the message in millimetres: 1e-6 m is 0.001mm and 1000 m is 1000000mm.
  // The typed 0 is just below the minimum.
  m_dlg->length.Init(m_doc.Get(), 0.5, 1e-6, 1, 1000.0, 1, kLengthMessage);
  m_dlg->angle.Init(m_doc.Get(), kPi / 4, 0.0, 1, kPi, 1, kAngleMessage);
  Load(m_dlg->length, 0.5);
  Load(m_dlg->angle, kPi / 4);
  EXPECT_EQ(Text(m_dlg->angle), "45.0\xC2\xB0");
  TypeAndTabOut(m_dlg->length, "0");
  // 200 is read as degrees and exceeds the maximum of pi, which is 180 degrees.
  TypeAndTabOut(m_dlg->angle, "200");
  ASSERT_EQ(agent.Events().size(), 2u);
  // The plain edit shows the "Dialog:" text for this same message id. The tool's edits make the
  // tool's resources current while they load and show theirs.
  EXPECT_EQ(agent.Events()[0].text, "Tool: a length from 0.00100000mm to 1000000.00000000mm.");
  EXPECT_EQ(agent.Events()[1].text, "Tool: an angle from 0.00000000\xC2\xB0 to 180.00000000\xC2\xB0.");
  for (const auto& e : agent.Events()) EXPECT_EQ(e.type & MB_ICONMASK, MB_ICONWARNING);
  ASSERT_EQ(agent.current.size(), 2u);
  EXPECT_EQ(agent.current[0], m_app->GetResourceHandle());
  EXPECT_EQ(agent.current[1], m_app->GetResourceHandle());
  // The switch must be undone afterwards, or later lookups by the dialog would go to the tool's
  // resources.
  EXPECT_EQ(AfxGetResourceHandle(), m_dialogResources) << "the dialog's resources were not restored";
  EXPECT_EQ(Pref(kPrefAngleDecimals), 1);
  EXPECT_NEAR(Value(m_dlg->angle), kPi / 4, 1e-15);
}

TEST_F(EditTest, SliderMovesOnALogarithmicScale) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  // The link is needed in both directions: the edit moves the slider when its value changes, and
  // the slider sets the edit when the user drags it.
  m_dlg->plain.SetSlider(&m_dlg->slider);
  m_dlg->slider.SetEdit(&m_dlg->plain);
  SetUpPlain(0.1, 0.001, 0, 1.0, 1);
  // The logarithms are -1 and -3, so the share is 2 / 3 of 100, or 66.67, cut to 66.
  EXPECT_EQ(m_dlg->slider.GetPos(), 66);  // (log 0.1 - log 0.001) / 3 of the way
  EXPECT_EQ(m_dlg->slider.GetRangeMax(), 100);
  // Half way along three decades is 10^(-3 + 1.5) = 10^-1.5, about 0.03162 m.
  ASSERT_TRUE(m_dlg->slider.UserSelect(50));
  EXPECT_NEAR(Value(m_dlg->plain), std::pow(10.0, -1.5), 1e-15);
  EXPECT_EQ(Text(m_dlg->plain), "31.62mm");
  ASSERT_TRUE(m_dlg->slider.UserSelect(0));  // the open minimum itself is not in the range
  EXPECT_NEAR(Value(m_dlg->plain), std::pow(10.0, -1.5), 1e-15);
  ASSERT_TRUE(m_dlg->slider.UserSelect(100));
  EXPECT_NEAR(Value(m_dlg->plain), 1.0, 1e-15);
  // A typed value moves the slider when the edit loses the focus.
  TypeAndTabOut(m_dlg->plain, "10mm");
  // 10mm is 0.01 m, one decade of three above the minimum: 33.33, cut to 33.
  EXPECT_EQ(m_dlg->slider.GetPos(), 33);
  EXPECT_EQ(MessageBoxes(agent), 0);
}

TEST_F(EditTest, SliderIsLeftAloneWithoutAPositiveRange) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  m_dlg->plain.SetSlider(&m_dlg->slider);
  m_dlg->slider.SetEdit(&m_dlg->plain);
  // 40 is a mark that no load in the loop may move.
  m_dlg->slider.SetPos(40);
  struct Case {
    // None of these ranges gives a scale: a minimum of zero or below has no logarithm, the third
    // runs backwards, and the last two have an infinite or undefined end.
    double minimum, maximum;
  } cases[] = {{0.0, 1000.0}, {-1.0, 1.0}, {2.0, 1.0}, {1.0, INFINITY}, {NAN, 1.0}};
  for (const Case& c : cases) {
    SetUpPlain(0.5, c.minimum, 1, c.maximum, 1);
    EXPECT_EQ(m_dlg->slider.GetPos(), 40) << c.minimum << " " << c.maximum;
    // The other direction is blocked too: dragging to 70 leaves the edit at 0.5.
    ASSERT_TRUE(m_dlg->slider.UserSelect(70));
    EXPECT_EQ(Value(m_dlg->plain), 0.5) << c.minimum << " " << c.maximum;
    m_dlg->slider.SetPos(40);
  }
  // A value at or below zero on a good scale puts the slider at its low end.
  SetUpPlain(0.0, 0.001, 1, 1.0, 1);
  EXPECT_EQ(m_dlg->slider.GetPos(), 0);
  SetUpPlain(5.0, 0.001, 1, 1.0, 1);
  // 5.0 is above the maximum, yet it is loaded; the slider stops at its top end.
  EXPECT_EQ(m_dlg->slider.GetPos(), 100);
}

TEST_F(EditTest, SpinAndSliderWithoutAnEditDoNothing) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  // The plain edit is set up but linked to neither control, so it can show whether an unlinked one
  // reaches it.
  SetUpPlain(0.25, 0.0, 1, 1.0, 1);
  // The user action itself succeeds; it just has no edit to act on.
  EXPECT_TRUE(m_dlg->spin.UserSelect(1));
  EXPECT_TRUE(m_dlg->slider.UserSelect(30));
  EXPECT_EQ(Value(m_dlg->plain), 0.25);
  EXPECT_EQ(MessageBoxes(agent), 0);
}

}  // namespace
}  // namespace halvory::test
