// The main window and its find page on parts of domes the host's modeller made, with a list of
// domes in the dome slot: the run in both scopes with its usage line, the choices and the
// lists they select, the pick, the messages of the run and the commands, the re-entry guard
// with a close arriving in the middle of a run, the Escape hook, help, and every way the
// window goes.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

#include "coordination/qmcvAdminInterface.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/tests/RavintaFixture.h"
#include "featurefind/windows/CFindPage.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "framework/BstrArg.h"
#include "framework/CHelpDispatcher.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/mfc/Keyboard.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/win/RequestLog.h"
#include "platform/win/Shell.h"

namespace halvory::test {
namespace sheet_test {

namespace requestlog = platform::requestlog;

// Drives the main window through simulated clicks, key presses and posted messages, then reads the
// outcome from the part's feature list, the result tree, the host's journal and the scripted
// user's message boxes. The fixture starts the application, opens a part of domes, puts a test
// list into the part's dome slot and stores the choices before a window is opened. The window
// under test lives in the global g_pRVNSheet, which the helpers reach through. Tests that
// interrupt a run hang an observer on the request log and post a message at a counted host call,
// so that it arrives when the running loop pumps.
constexpr int kDomeSlot = 15;

// The control's stand-in: counts the window's command 32769.
class EndRecorder : public CWnd {
 public:
  int ends = 0;
  // Counts and then passes the command on, so the parent does nothing of its own about the end of
  // the tool. The window therefore still exists after its close, and a test can go on asking it
  // questions.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == CMyPropertySheet::kCommandEndTool) ++ends;
    return CWnd::OnCommand(wParam, lParam);
  }
};

// A dome list whose replace can be made to throw.
class ThrowingDomeList : public DomeTestList {
 public:
  bool throwOnReplace = false;
  void ReplaceInFound() override {
    // Throws before the base replace starts, so no feature has been changed when the exception
    // leaves.
    if (throwOnReplace) throw std::runtime_error("host error");
    DomeTestList::ReplaceInFound();
  }
  // Stands in for the replace dialog: no window comes up and the caller is told true each time.
  bool EditReplaceValues(int, qmFeatureList*) override {
    ++replaceDialogs;
    return true;
  }
  int replaceDialogs = 0;
};

// Shared fixture. The part document owns m_list and the fixture only borrows it, so a test that
// closes the document must set m_doc and m_list to null, or TearDown would touch freed objects.
class SheetTest : public RavintaTest {
 public:
  void SetUp() override {
    RavintaTest::SetUp();
    // The scripted user is put in place before the application starts, so that message boxes from
    // the start onwards are answered and recorded.
    m_userScope.emplace(m_user);
    ASSERT_TRUE(StartApp());
    ASSERT_TRUE(m_parent.Create(nullptr, "pane", WS_VISIBLE, CRect(0, 0, 320, 700), nullptr, 0));
    m_doc = OpenDomePart(m_domes);
    ASSERT_TRUE(m_doc);
    m_part = PartOf(m_doc);
    ASSERT_TRUE(m_part);
    m_list = new ThrowingDomeList;
    // From here the part owns the list. It goes into the slot before a window exists, so that the
    // page finds it when it opens on the domes.
    m_part->SetList(kDomeSlot, m_list);
    // The page opens on the domes: category 2, type 7.
    GetRVNApp()->GetSettings()->SetValue(kRvnCategoryToFind, 2);
    GetRVNApp()->GetSettings()->SetValue(kRvnFeatureToFind, 7);
    CHelpDispatcher::ReleaseInstance();
    platform::ClearHelpRequests();
  }
  // Takes things down in the reverse of their dependence: the finds while the list still lives,
  // the sheet before its parent, the application after both. The scripted user leaves last, so
  // that a box raised during the teardown is still answered.
  void TearDown() override {
    if (m_list) m_list->DeleteFound();
    CloseSheet();
    m_parent.DestroyWindow();
    CHelpDispatcher::ReleaseInstance();
    platform::ClearHelpRequests();
    RavintaTest::TearDown();
    m_userScope.reset();
  }
  // Replaces the current window with a new one in the given mode. The global is set and the mode
  // chosen before the window is created; it is tested again afterwards because a creation that
  // fails may have cleared it. Callers must check the result for null.
  CMyPropertySheet* Open(int mode) {
    CloseSheet();
    g_pRVNSheet = new CMyPropertySheet(&m_parent);
    g_pRVNSheet->SetMode(mode, false);
    EXPECT_TRUE(g_pRVNSheet->CreateWindowFor(&m_parent));
    if (g_pRVNSheet) g_pRVNSheet->ShowWindow(SW_SHOW);
    return g_pRVNSheet;
  }
  CFindPage* Page() { return g_pRVNSheet ? g_pRVNSheet->GetFindPage() : nullptr; }
  // Needs an open sheet, since the page is used without a test for null.
  CWnd* Item(UINT id) { return Page()->GetDlgItem(int(id)); }
  // Presses the real Run button instead of calling the run directly. A failed assertion here
  // returns only from this helper; the test that called it goes on.
  void Run() { ASSERT_TRUE(Item(CMyPropertySheet::kIdRun)->UserClick()); }
  IFeature* Feature(const char* name) { return FeatureOf(m_doc, name); }
  bool Suppressed(const char* name) { return IsFeatureSuppressed(m_doc, name); }
  // Selects by name and type in the host, as a user's click in the model would. With append false
  // the new pick replaces the selection; with true it is added behind the earlier ones.
  void Pick(const char* name, const char* type = "BODYFEATURE", bool append = false) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_doc->AsModelDoc2()->SelectByID2(BstrArg(CString(name)), BstrArg(CString(type)), 0, 0, 0,
                                      append ? VARIANT_TRUE : VARIANT_FALSE, 0, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE) << name;
  }
  // Reads the texts of the root's direct children in tree order, so comparisons with a whole
  // vector check the order as well as the content.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    MyTreeCtrl* tree = g_pRVNSheet->GetResultTree();
    for (HTREEITEM i = tree->GetChildItem(tree->GetRootItem()); i; i = tree->GetNextSiblingItem(i))
      rows.push_back(tree->GetItemText(i).str());
    return rows;
  }
  // Filters the host's journal for lines that begin with the tool's tag. The journal is not
  // emptied between runs, so counts grow over a test and the last entry belongs to the latest run.
  std::vector<std::string> CommandRecord() {
    std::vector<std::string> lines;
    for (const std::string& line : m_host->Journal())
      if (line.rfind("<CVHALVORY>", 0) == 0) lines.push_back(line);
    return lines;
  }
  size_t Boxes() { return m_user.MessageBoxTexts().size(); }
  // Returns the boxes shown after a count taken earlier with Boxes(). With 3 boxes before and 5
  // now, the result is the last two.
  std::vector<std::string> BoxesSince(size_t before) {
    auto texts = m_user.MessageBoxTexts();
    return {texts.begin() + long(before), texts.end()};
  }
  // Sends an Escape press through the installed keyboard hooks and tells whether one of them kept
  // it. This is no mere question: when the hook takes the key, the tool is closed by the same
  // call.
  bool EscapeSwallowed() {
    return platform::KeyboardHooksSwallow(VK_ESCAPE, platform::KeyStrokeFlags(VK_ESCAPE, true));
  }
  // Handles what is waiting in this thread's queue until it is empty. Posted messages have no
  // effect until this runs or the code under test pumps by itself.
  void Drain() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  using RavintaTest::m_host;

  platform::ScriptedUserAgent m_user;
  // Optional, so that SetUp and TearDown decide when the scripted user is active instead of the
  // fixture's construction and destruction.
  std::optional<platform::ScopedUserAgent> m_userScope;
  EndRecorder m_parent;
  host::HostDocument* m_doc = nullptr;
  qmrvnCvPartDoc* m_part = nullptr;
  ThrowingDomeList* m_list = nullptr;  // owned by the part document
  // Number of domes in the part. SetUp reads it, so a derived fixture has to change it in its
  // constructor.
  int m_domes = 6;
};

// Twelve domes: heights repeat after ten, so that Dome2 has a twin in Dome12.
class SheetTwinTest : public SheetTest {
 public:
  SheetTwinTest() { m_domes = 12; }
};

// Runs three times on one window: once over the whole part and twice for features similar to
// Dome2. The expected similar rows are worked out here from measured volumes, not written down as
// fixed names.
TEST_F(SheetTwinTest, ARunFindsTheTypesFeaturesInBothScopesAndRecordsItsUsageLine) {
  ASSERT_TRUE(Open(0));
  ASSERT_EQ(m_part->GetCurrentList(), m_list);
  Run();
  EXPECT_EQ(m_list->found.GetSize(), 12);
  EXPECT_EQ(Rows().size(), 12u);
  const std::string options =
      " OPTION:Category=" + RavintaString(2966) + " OPTION:Feature=" + RavintaString(2808);
  ASSERT_EQ(CommandRecord().size(), 1u);
  EXPECT_EQ(CommandRecord().back(), "<CVHALVORY>CMD:FindFeat" + options + "</CVHALVORY>");
  // After the run: Run back, Stop off, the status line on with the count, the bar hidden.
  EXPECT_TRUE(Item(CMyPropertySheet::kIdRun)->IsWindowEnabled());
  EXPECT_FALSE(Item(CMyPropertySheet::kIdStop)->IsWindowEnabled());
  EXPECT_TRUE(g_pRVNSheet->IsProgressVisible());
  EXPECT_FALSE(g_pRVNSheet->GetProgressBar()->IsWindowVisible());
  EXPECT_EQ(g_pRVNSheet->GetStatusLineText().str(), qmsrvFormatText(CString(RavintaString(2842)), {12L}).str());

  // Similar to Dome2, whose twin is Dome12 (heights repeat after ten): the volumes the domes
  // add, measured with the roll-back bar, decide.
  double volume[13] = {};
  // The volumes are measured before the pick, with index 0 left unused so that volume[k] belongs
  // to the dome numbered k.
  for (int k = 1; k <= 12; ++k)
    ASSERT_TRUE(qmFeatureList::MeasureFeatureVolume(CString("Dome" + std::to_string(k)), volume[k]));
  Pick("Dome2");
  ASSERT_EQ(g_pRVNSheet->GetPickedName().str(), "Dome2");
  ASSERT_TRUE(Item(CFindPage::kIdScopeSimilar)->IsWindowEnabled());
  for (double tolerance : {0.0, 20.0}) {
    SCOPED_TRACE(tolerance);
    std::vector<std::string> want;
    for (int k = 1; k <= 12; ++k) {
      const double diff = std::fabs(volume[k] - volume[2]);
      // Tolerance 0 means equal up to rounding, hence the fixed 1e-9. Otherwise it is a percentage
      // of the picked dome's volume: 20 lets in domes that differ from Dome2 by at most a fifth of
      // its volume, in either direction.
      if (tolerance == 0 ? diff < 1e-9 : diff <= tolerance / 100 * volume[2]) want.push_back("Dome" + std::to_string(k));
    }
    Page()->SetVolumeTolerance(tolerance);
    // Copies the page's members into its controls, so that the field shows the same tolerance as
    // the member when Run is pressed.
    Page()->UpdateData(FALSE);
    Run();
    EXPECT_EQ(Rows(), want);
    // Keeps the comparison from passing on a trivial list. At 0 both Dome2 and Dome12 must be
    // there, and at 20 at least one dome more, or the tolerance would have made no difference.
    EXPECT_GE(want.size(), tolerance == 0 ? 2u : 3u);
  }
  // Each run recorded its line.
  EXPECT_EQ(CommandRecord().size(), 3u);
}

// The text of the line is checked without a window first. Mode 3 names a category but no feature,
// so the "F" passed in must not show up in its line.
TEST_F(SheetTest, TheUsageLinesOfTheFourModes) {
  struct Case {
    int mode;
    const char* line;
  } const cases[] = {{0, "CMD:FindFeat OPTION:Category=C OPTION:Feature=F"},
                     {1, "CMD:ModifyFeat OPTION:Category=C OPTION:Feature=F"},
                     {2, "CMD:SuppressFeat OPTION:Category=C OPTION:Feature=F"},
                     {3, "CMD:SimplifyFeat OPTION:Category=C"}};
  for (const Case& c : cases) EXPECT_EQ(CMyPropertySheet::UsageLine(c.mode, "C", "F").str(), c.line) << c.mode;
  // Replace and suppress record theirs through the window too.
  const std::string options = " OPTION:Category=" + RavintaString(2966) + " OPTION:Feature=" + RavintaString(2808);
  for (int mode : {1, 2}) {
    ASSERT_TRUE(Open(mode));
    Run();
    ASSERT_FALSE(CommandRecord().empty());
    // Only the last entry is compared, because the second pass still finds the first one's line in
    // the journal.
    EXPECT_EQ(CommandRecord().back(),
              std::string("<CVHALVORY>") + (mode == 1 ? "CMD:ModifyFeat" : "CMD:SuppressFeat") + options + "</CVHALVORY>");
  }
}

// A similar search around a suppressed feature must not unsuppress it just to measure it. The dome
// is picked first and suppressed afterwards, so the window already holds the pick when its state
// changes.
TEST_F(SheetTest, ThePickedSuppressedFeatureIsMeasuredWithTheBarAndStaysSuppressed) {
  ASSERT_TRUE(Open(0));
  Pick("Dome4");
  VARIANT_BOOL ok = VARIANT_FALSE;
  Feature("Dome4")->SetSuppression(0, nullptr, &ok);
  ASSERT_TRUE(Suppressed("Dome4"));
  Page()->CheckRadioButton(CFindPage::kIdScopeAll, CFindPage::kIdScopeSimilar, CFindPage::kIdScopeSimilar);
  // Ten percent of no volume is still zero, so the allowed difference vanishes. Dome4 itself stays
  // out too, because the starting flags list unsuppressed features only.
  Page()->SetVolumeTolerance(10);
  Page()->UpdateData(FALSE);
  // Emptied after the preparation, so that the requests counted below come from the run alone.
  requestlog::Clear();
  Run();
  // The pick adds no volume while suppressed; no unsuppressed dome is that small.
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Suppressed("Dome4"));
  int unsuppressions = 0;
  for (const std::string& name : requestlog::Names()) unsuppressions += name == "IModelDoc2::EditUnsuppress2";
  EXPECT_EQ(unsuppressions, 0);
}

// Walks the whole table of choices through the combo boxes and compares each with the list it
// makes current, then checks the mapping from host type names to the same positions.
TEST_F(SheetTest, TheCombosSelectTheListsOfTheTable) {
  // Every slot holds a list of its own here, so that the choice can be seen.
  for (int slot = 0; slot < kRvnListCount; ++slot)
    if (slot != kDomeSlot) m_part->SetList(slot, new DomeTestList);
  ASSERT_TRUE(Open(0));
  int listed = 0;
  for (int category = 0; category < kRvnCategoryCount; ++category) {
    int count = 0;
    const RvnFeatureChoice* choices = RvnChoicesOf(category, count);
    // Choosing a category refills the second combo, so its count has to be read after this line.
    ASSERT_TRUE(Page()->GetCategoryCombo().UserSelect(category));
    ASSERT_EQ(Page()->GetFeatureCombo().GetCount(), count);
    for (int position = 0; position < count; ++position) {
      SCOPED_TRACE(testing::Message() << category << "/" << position);
      ASSERT_TRUE(Page()->GetFeatureCombo().UserSelect(position));
      CString text;
      Page()->GetFeatureCombo().GetLBText(position, text);
      EXPECT_EQ(text.str(), RavintaString(int(choices[position].typeTextId)));
      // Turns the choice in the combos into the part's current list. The slot comes from the
      // table, and since each slot holds a different list, a wrong slot gives a different pointer.
      Page()->SelectCurrentListFromCombo();
      EXPECT_EQ(m_part->GetCurrentList(), m_part->GetList(choices[position].slot));
      EXPECT_EQ(g_pRVNSheet->GetFeatureIndex(), position);
      // Only the mirror has no find dialog; the three pattern-like types only find.
      const UINT id = choices[position].typeTextId;
      EXPECT_EQ(Item(CFindPage::kIdParameters)->IsWindowEnabled() != FALSE, id != 2870);
      EXPECT_EQ(Page()->IsFindOnlyType(), id == 2870 || id == 2873 || id == 2879);
      ++listed;
    }
  }
  // Guards the nested loops: had a category come back with no choices, its checks would have been
  // skipped in silence.
  EXPECT_EQ(listed, 24);

  // Host type names: exact, and ten of them without letter case.
  struct Case {
    const char* type;
    bool matched;
    // Rows that must not match carry 0, 0 as filler; the loop compares the position only for a
    // match.
    int category, position;
  } const cases[] = {
      {"Extrusion", true, 0, 0},   {"Boss", true, 0, 0},         {"bossthin", true, 0, 0},
      {"boss", false, 0, 0},       {"RevolutionTHIN", true, 0, 1}, {"revolution", false, 0, 0},
      {"CUTTHIN", true, 1, 0},     {"revcutthin", true, 1, 1},   {"Blendcut", false, 0, 0},
      {"RIB", true, 2, 6},         {"dome", true, 2, 7},         {"scale", true, 2, 9},
      {"shell", false, 0, 0},      {"curvepattern", true, 3, 2}, {"MirrorSolid", true, 3, 3},
      {"mirrorsolid", false, 0, 0}, {"TABLEPATTERN", true, 3, 4}, {"sketchpattern", true, 3, 5},
      {"HoleWzd", true, 2, 1},     {"Imported", false, 0, 0},    {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    int category = -1, position = -1;
    EXPECT_EQ(RvnMapHostType(c.type, category, position), c.matched) << c.type;
    if (c.matched) {
      EXPECT_EQ(std::pair(category, position), std::pair(c.category, c.position)) << c.type;
    }
  }
}

TEST_F(SheetTest, APickChoosesItsTypeAndAnUnknownOneShowsTheBalloon) {
  ASSERT_TRUE(Open(0));
  // Moves the page away from the domes first, so that the pick has to bring category 2 and
  // position 7 back by itself.
  Page()->GetCategoryCombo().UserSelect(0);
  Pick("Dome5");
  EXPECT_EQ(g_pRVNSheet->GetCategoryIndex(), 2);
  EXPECT_EQ(g_pRVNSheet->GetFeatureIndex(), 7);
  EXPECT_EQ(Page()->GetPickedBox().GetCount(), 1);
  EXPECT_TRUE(Page()->IsPickNotTaken());
  EXPECT_TRUE(Page()->IsDlgButtonChecked(CFindPage::kIdScopeSimilar));
  // A post is a boss: the category follows.
  Pick("Post2");
  EXPECT_EQ(g_pRVNSheet->GetCategoryIndex(), 0);
  EXPECT_EQ(g_pRVNSheet->GetPickedName().str(), "Post2");
  // A plane is no type of the page: the balloon at the picked-feature box, the pick kept.
  const size_t balloons = m_host->BalloonEvents().size();
  // Hands the plane straight to the page instead of selecting it in the model. The refusal must
  // leave Post2, the pick before it, untouched.
  Page()->TakePickedFeature(Feature("Top Plane"));
  ASSERT_TRUE(m_host->ShownBalloon());
  EXPECT_EQ(m_host->ShownBalloon()->title, RavintaString(107));
  EXPECT_EQ(m_host->ShownBalloon()->text, RavintaString(108));
  EXPECT_EQ(m_host->ShownBalloon()->anchor, 3);
  CRect box;
  Page()->GetPickedBox().GetWindowRect(&box);
  EXPECT_EQ(m_host->ShownBalloon()->x, box.left + 20);
  EXPECT_EQ(m_host->ShownBalloon()->y, box.top + box.Height() / 2);
  // Compared with the count taken before, which shows that this call raised a balloon and not an
  // earlier one.
  EXPECT_GT(m_host->BalloonEvents().size(), balloons);
  EXPECT_EQ(g_pRVNSheet->GetPickedName().str(), "Post2");
  // Changing the type clears the pick and the similar scope.
  Page()->GetFeatureCombo().UserSelect(1);
  EXPECT_EQ(g_pRVNSheet->GetPickedName().str(), "");
  EXPECT_FALSE(Item(CFindPage::kIdScopeSimilar)->IsWindowEnabled());
  EXPECT_TRUE(Page()->IsDlgButtonChecked(CFindPage::kIdScopeAll));
}

// Both domes are selected before the window exists, and the later one must win: Dome6, though
// Dome2 was selected first.
TEST_F(SheetTest, AStartUpSelectionGivesTheLastSelectedBodyFeature) {
  Pick("Dome2");
  Pick("Dome6", "BODYFEATURE", true);
  ASSERT_TRUE(Open(0));
  // The first size hands it to the page.
  g_pRVNSheet->SendMessage(WM_SIZE, 0, MAKELPARAM(320, 700));
  EXPECT_EQ(g_pRVNSheet->GetPickedName().str(), "Dome6");
}

// Flag A lists suppressed features and flag B unsuppressed ones. With both off a run could find
// nothing, so a click that would clear the last flag sets it again.
TEST_F(SheetTest, OneOfTheTwoFindFlagsStaysOn) {
  ASSERT_TRUE(Open(0));
  EXPECT_EQ(std::pair(g_pRVNSheet->GetFlagA(), g_pRVNSheet->GetFlagB()), std::pair(0, 1));
  ASSERT_TRUE(Item(CFindPage::kIdFlagB)->UserClick());  // clearing the last one brings it back
  EXPECT_EQ(std::pair(g_pRVNSheet->GetFlagA(), g_pRVNSheet->GetFlagB()), std::pair(0, 1));
  // Goes from (0,1) over (1,1) to (1,0), so now A is the last one standing. The next click on A
  // would give (0,0) and must leave (1,0).
  ASSERT_TRUE(Item(CFindPage::kIdFlagA)->UserClick());
  ASSERT_TRUE(Item(CFindPage::kIdFlagB)->UserClick());
  EXPECT_EQ(std::pair(g_pRVNSheet->GetFlagA(), g_pRVNSheet->GetFlagB()), std::pair(1, 0));
  ASSERT_TRUE(Item(CFindPage::kIdFlagA)->UserClick());
  EXPECT_EQ(std::pair(g_pRVNSheet->GetFlagA(), g_pRVNSheet->GetFlagB()), std::pair(1, 0));
  // Suppressed features only.
  VARIANT_BOOL ok = VARIANT_FALSE;
  Feature("Dome5")->SetSuppression(0, nullptr, &ok);
  Run();
  EXPECT_EQ(Rows(), std::vector<std::string>{"Dome5"});
}

// Each case performs one action and lists the string numbers of the boxes it must raise, in order.
// The comparison covers the whole list, so an extra box fails as well as a missing one.
TEST_F(SheetTest, TheMessagesOfTheRunAndTheCommands) {
  struct Case {
    const char* what;
    std::function<void(SheetTest&)> act;
    std::vector<int> messages;
  } const cases[] = {
      {"a run without a current document",
       [](SheetTest& t) {
         GetRVNApp()->SetCurrentDoc(nullptr);
         t.Run();
       },
       {2706}},
      {"a run on another document that is refused",
       [](SheetTest& t) {
         // A first run on the dome part gives the refused second run something it could wrongly
         // throw away.
         t.Run();
         // Two answers are queued in the order the boxes come: the first is acknowledged, the
         // second is declined, and declining keeps the window on its old document.
         t.m_user.ExpectMessageBox(IDOK, RavintaString(2706)).ExpectMessageBox(IDCANCEL, RavintaString(2708));
         com::ComPtr<IModelDoc2> other;
         t.m_host->NewDocument(1, other.Put());
         IModelDoc* plain = static_cast<host::HostDocument*>(other.Get())->AsModelDoc();
         // Counted before it is handed over, because the local pointer drops its own reference
         // when the case ends.
         plain->AddRef();
         GetRVNApp()->SetCurrentDoc(plain);
         t.Run();
         // The earlier finds and the window's document stay.
         EXPECT_EQ(t.m_list->found.GetSize(), t.m_domes);
         EXPECT_EQ(g_pRVNSheet->GetPartDocument(), t.m_part);
       },
       {2706, 2708}},
      {"replace parameters with nothing selected", [](SheetTest& t) {
         t.Run();
         g_pRVNSheet->EditReplaceParameters();
       },
       {198}},
      {"a replace when the document is no longer the current one",
       [](SheetTest& t) {
         t.Run();
         t.m_user.ExpectMessageBox(IDCANCEL);
         com::ComPtr<IModelDoc2> other;
         t.m_host->NewDocument(1, other.Put());
         IModelDoc* plain = static_cast<host::HostDocument*>(other.Get())->AsModelDoc();
         plain->AddRef();
         GetRVNApp()->SetCurrentDoc(plain);
         g_pRVNSheet->Replace(false);
       },
       {105}},
      {"parameters while results are shown", [](SheetTest& t) {
         t.Run();
         // A finished run enables the button again, so the case greys it by hand to reach the
         // state in which Parameters asks first.
         t.Item(CMyPropertySheet::kIdRun)->EnableWindow(FALSE);
         t.m_user.ExpectMessageBox(IDCANCEL);
         ASSERT_TRUE(t.Item(CFindPage::kIdParameters)->UserClick());
       },
       {194}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases leave the application with no document or with another one. The dome part is made
    // current again before the window opens, so that each case starts alike.
    GetRVNApp()->SetCurrentDoc([this] {
      m_doc->AsModelDoc()->AddRef();
      return m_doc->AsModelDoc();
    }());
    ASSERT_TRUE(Open(0));
    // Counted after the opening, so that only boxes raised by the action are compared.
    const size_t before = Boxes();
    c.act(*this);
    std::vector<std::string> want;
    for (int id : c.messages) want.push_back(RavintaString(id));
    EXPECT_EQ(BoxesSince(before), want);
  }
}

// Three bodies of two types lead to a single box: the message is given once for the run, not once
// for each body or type.
TEST_F(SheetTest, ImportedAndBaseBodiesAreNamedOncePerRun) {
  // A part with an imported body and a base body, each of which is listed.
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  for (const char* type : {"Imported", "BaseBody", "Imported"}) {
    host::FeatureRecord f;
    f.id = model.NextFeatureId();
    f.typeName = type;
    // The fresh id makes the names differ, which the two bodies of the same type need.
    f.name = std::string(type) + std::to_string(f.id);
    model.features.push_back(f);
  }
  const std::string path = m_dir / "imported.crvprt";
  ASSERT_TRUE(host::WriteDocumentFile(path, model).ok);
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  ASSERT_TRUE(doc) << reason;
  // Tells the application about the document that was just opened, so that the window made next
  // works on it and not on the dome part.
  GetRVNApp()->OnDocOpenNotify(CString(path));
  ASSERT_TRUE(Open(0));
  const size_t before = Boxes();
  Run();
  EXPECT_EQ(BoxesSince(before), std::vector<std::string>{RavintaString(2707)});
}

// Three conditions each keep Escape from closing: a busy window, a captured mouse and another
// window in front. They are set one at a time, so that each is shown to be enough alone.
TEST_F(SheetTest, EnterNeverClosesAndEscapeClosesOnlyWhenItMay) {
  ASSERT_TRUE(Open(0));
  ASSERT_TRUE(Item(CMyPropertySheet::kIdRun)->UserPressKey(VK_RETURN));
  EXPECT_EQ(m_parent.ends, 0);
  ASSERT_TRUE(g_pRVNSheet && g_pRVNSheet->IsWindowVisible());
  ASSERT_TRUE(CMyPropertySheet::HasEscapeHook());
  struct Case {
    const char* what;
    bool busy, capture, frameBehind;
  } const cases[] = {{"busy", true, false, false}, {"under capture", false, true, false},
                     {"with the frame behind", false, false, true}};
  // Remembered while the tool's frame is in front, to bring it back after the case that puts the
  // parent there.
  const HWND frame = ::GetForegroundWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_pRVNSheet->SetBusy(c.busy);
    if (c.capture) ::SetCapture(g_pRVNSheet->GetResultTree()->GetSafeHwnd());
    if (c.frameBehind) ::SetForegroundWindow(m_parent.GetSafeHwnd());
    EXPECT_FALSE(EscapeSwallowed());
    EXPECT_EQ(m_parent.ends, 0);
    // Undoes all three conditions whichever was set, so none leaks into the next case or into the
    // final Escape, which has to succeed.
    g_pRVNSheet->SetBusy(false);
    ::ReleaseCapture();
    ::SetForegroundWindow(frame);
  }
  EXPECT_TRUE(EscapeSwallowed());
  EXPECT_EQ(m_parent.ends, 1);
  EXPECT_FALSE(CMyPropertySheet::HasEscapeHook());
}

// The close comes from inside the run, where acting at once would destroy a window still in use.
// It must cancel the walk, wait, and take effect from the queue once the run has returned.
TEST_F(SheetTest, ACloseDuringARunStopsItAtTheNextFeatureAndClosesWhenTheRunEnds) {
  ASSERT_TRUE(Open(0));
  CMyPropertySheet* sheet = g_pRVNSheet;
  // The user closes the window while the third dome is being read (the walk and the dome's
  // model each ask for its definition); the walk pumps.
  struct Closer {
    CMyPropertySheet* sheet;
    int domes = 0;
    static void Observe(std::string_view name, void* data) {
      // Two requests per dome make the fifth the first one for the third dome: 2 + 2 + 1. The
      // message is posted, not sent, so that the dome being read is finished before the walk sees
      // the close.
      auto* self = static_cast<Closer*>(data);
      if (name == "IFeature::GetDefinition" && ++self->domes == 5)
        ::PostMessage(self->sheet->GetSafeHwnd(), WM_COMMAND, CMyPropertySheet::kCommandClose, 0);
    }
  } closer{sheet};
  requestlog::SetObserver(&Closer::Observe, &closer);
  Run();
  // The observer points at a local object, so it is taken off before that object goes out of
  // scope.
  requestlog::SetObserver(nullptr, nullptr);
  // The walk stopped at the next feature: after the third dome.
  EXPECT_EQ(m_list->found.GetSize(), 3);
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(g_nRVNCancelled, 1);
  EXPECT_EQ(m_parent.ends, 0);  // not while the run was on
  EXPECT_FALSE(sheet->IsBusy());
  EXPECT_FALSE(sheet->GetProgressBar()->IsWindowVisible());
  // The outermost guard posted the close: it runs now, once.
  Drain();
  EXPECT_EQ(m_parent.ends, 1);
  Drain();
  EXPECT_EQ(m_parent.ends, 1);
  EXPECT_FALSE(sheet->HoldsModifyBlock());
}

// A close must not leave a feature half written: the dome in hand gets its new value, and the rest
// keep theirs.
TEST_F(SheetTest, ACloseDuringAReplaceStopsItAfterTheFeatureBeingWritten) {
  ASSERT_TRUE(Open(1));
  CMyPropertySheet* sheet = g_pRVNSheet;
  Run();
  ASSERT_EQ(m_list->found.GetSize(), m_domes);
  SetDomeHeight(m_list->replaceModel, 0.0021, 3);
  // The user closes the window while the second dome is written; the replace pumps after it.
  struct Closer {
    CMyPropertySheet* sheet;
    int writes = 0;
    static void Observe(std::string_view name, void* data) {
      auto* self = static_cast<Closer*>(data);
      // Fires at the second write. Domes 1 and 2 therefore end at 0.0021, while 3 to 6 keep the
      // heights they were made with.
      if (name == "IFeature::ModifyDefinition" && ++self->writes == 2)
        ::PostMessage(self->sheet->GetSafeHwnd(), WM_COMMAND, CMyPropertySheet::kCommandClose, 0);
    }
  } closer{sheet};
  requestlog::SetObserver(&Closer::Observe, &closer);
  sheet->Replace(false);
  requestlog::SetObserver(nullptr, nullptr);
  // Reads the height from the document's own record and not from the list, so it shows what was
  // really written. A missing parameter gives -1, which no expected height matches.
  auto height = [this](int k) {
    for (const auto& [name, value] : m_doc->FindFeatureByName("Dome" + std::to_string(k))->parameters)
      if (name == "Height") return value.number;
    return -1.0;
  };
  for (int k = 1; k <= m_domes; ++k)
    EXPECT_NEAR(height(k), k <= 2 ? 0.0021 : DomePartHeight(k), 1e-12) << "Dome" << k;
  EXPECT_EQ(closer.writes, 2) << "no write after the close";
  EXPECT_EQ(m_parent.ends, 0);  // not while the replace was on
  EXPECT_FALSE(sheet->IsBusy());
  Drain();
  EXPECT_EQ(m_parent.ends, 1);
  EXPECT_FALSE(sheet->HoldsModifyBlock());
}

// Stop uses the same cancelling as a close but leaves the window open, and the features found so
// far stay in the list and the tree.
TEST_F(SheetTest, StopDuringARunKeepsWhatWasFound) {
  ASSERT_TRUE(Open(0));
  struct Stopper {
    CFindPage* page;
    int domes = 0;
    static void Observe(std::string_view name, void* data) {
      auto* self = static_cast<Stopper*>(data);
      // At two requests per dome the ninth is the first for the fifth dome: 4 x 2 + 1. That dome
      // is still completed, hence five finds. The posted message carries the button's id, the
      // click code and its handle, as a real click would.
      if (name == "IFeature::GetDefinition" && ++self->domes == 9)
        ::PostMessage(self->page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CMyPropertySheet::kIdStop, BN_CLICKED),
                      reinterpret_cast<LPARAM>(self->page->GetDlgItem(CMyPropertySheet::kIdStop)->GetSafeHwnd()));
    }
  } stopper{Page()};
  requestlog::SetObserver(&Stopper::Observe, &stopper);
  Run();
  requestlog::SetObserver(nullptr, nullptr);
  EXPECT_EQ(m_list->found.GetSize(), 5);
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_EQ(g_pRVNSheet->GetStatusLineText().str(), RavintaString(3046));
  EXPECT_EQ(m_parent.ends, 0);
}

// The guard counts its entries. A close asked for while it is held is remembered and posted only
// by the last leave, so an inner leave must neither free the window nor let the close out.
TEST_F(SheetTest, TheGuardNestsAndAnExceptionLeavesIt) {
  ASSERT_TRUE(Open(0));
  CMyPropertySheet* sheet = g_pRVNSheet;
  MSG msg;
  // Empties the queue first, so that a WM_CLOSE seen later can only come from the guard.
  Drain();
  sheet->EnterBusy();
  sheet->EnterBusy();
  sheet->OnCloseCommand();  // deferred: busy
  EXPECT_EQ(m_parent.ends, 0);
  CMyPropertySheet::LeaveBusy();
  EXPECT_TRUE(sheet->IsBusy());
  // One of two entries is still open here, so the queue must hold no close yet. The message is
  // only looked at, not taken.
  EXPECT_FALSE(PeekMessage(&msg, sheet->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
  CMyPropertySheet::LeaveBusy();
  EXPECT_FALSE(sheet->IsBusy());
  EXPECT_TRUE(PeekMessage(&msg, sheet->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
  // An exception out of a guarded replace leaves the guard and gives preference 77 back.
  ASSERT_TRUE(Open(1));
  Run();
  m_list->throwOnReplace = true;
  // Set on beforehand: were it off already, the check after the exception could not tell a
  // restored preference from one left switched off.
  m_host->SetUserPreferenceToggle(CMyPropertySheet::kPreferenceDuringChange, VARIANT_TRUE);
  EXPECT_THROW(g_pRVNSheet->Replace(false), std::runtime_error);
  EXPECT_FALSE(g_pRVNSheet->IsBusy());
  // Starts as false, so a read that fails cannot pass for a restored preference.
  VARIANT_BOOL on = VARIANT_FALSE;
  m_host->GetUserPreferenceToggle(CMyPropertySheet::kPreferenceDuringChange, &on);
  EXPECT_EQ(on, VARIANT_TRUE);
}

// Checking the preference after the action would not show that it had been off meanwhile, so an
// observer reads it while the action is going on. Both cases use the same window and the same
// finds, one after the other.
TEST_F(SheetTest, ReplaceAndTreeSuppressionSwitchPreference77OffForTheirRunOnly) {
  ASSERT_TRUE(Open(2));
  Run();
  ASSERT_EQ(m_list->found.GetSize(), m_domes);
  struct Watch {
    ICorvane* host;
    int seenOff = 0;
    static void Observe(std::string_view name, void* data) {
      auto* self = static_cast<Watch*>(data);
      // Looks only at one request made during a replace and one made during a suppression. Other
      // names are passed over, including any that the preference read below may cause itself.
      if (name != "IFeature::GetErrorCode" && name != "IModelDoc2::EditSuppress2") return;
      VARIANT_BOOL on = VARIANT_TRUE;
      // The variable starts as true, so a failed read is not counted as having seen the preference
      // off.
      self->host->GetUserPreferenceToggle(CMyPropertySheet::kPreferenceDuringChange, &on);
      self->seenOff += on == VARIANT_FALSE;
    }
  };
  struct Case {
    const char* what;
    std::function<void(SheetTest&)> act;
  } const cases[] = {
      {"replace in the selected",
       [](SheetTest&) {
         MyTreeCtrl* tree = g_pRVNSheet->GetResultTree();
         tree->SetItemState(tree->GetChildItem(tree->GetRootItem()), TVIS_SELECTED, TVIS_SELECTED);
         // The commands for the selected work on the list's own selection, so the tree's must be
         // copied over before the call.
         tree->CopySelectionToList(*g_pRVNSheet->GetPartList());
         g_pRVNSheet->Replace(true);
       }},
      {"suppress the selected",
       [](SheetTest& t) {
         MyTreeCtrl* tree = g_pRVNSheet->GetResultTree();
         HTREEITEM first = tree->GetChildItem(tree->GetRootItem());
         tree->SetItemState(first, TVIS_SELECTED, TVIS_SELECTED);
         tree->CopySelectionToList(*g_pRVNSheet->GetPartList());
         // Suppressing asks for confirmation first; without the yes, Dome1 would stay as it is.
         t.m_user.ExpectMessageBox(IDYES, RavintaString(3042));
         g_pRVNSheet->SuppressSelected(true);
         EXPECT_TRUE(t.Suppressed("Dome1"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_host->SetUserPreferenceToggle(CMyPropertySheet::kPreferenceDuringChange, VARIANT_TRUE);
    SetDomeHeight(m_list->replaceModel, 0.0021, 3);
    Watch watch{m_host.Get()};
    requestlog::SetObserver(&Watch::Observe, &watch);
    c.act(*this);
    requestlog::SetObserver(nullptr, nullptr);
    // At least one sighting is required. Zero would mean that the preference stayed on or that the
    // watched request never came.
    EXPECT_GT(watch.seenOff, 0);
    VARIANT_BOOL on = VARIANT_FALSE;
    m_host->GetUserPreferenceToggle(CMyPropertySheet::kPreferenceDuringChange, &on);
    EXPECT_EQ(on, VARIANT_TRUE);
    EXPECT_FALSE(g_pRVNSheet->IsBusy());
  }
}

// Whatever ends the window, the keyboard hook must be gone and the document's blocking state back
// where it was, or the host would stay partly locked and Escape would reach a dead window.
TEST_F(SheetTest, EveryWayTheWindowGoesRemovesTheHookAndEndsTheBlock) {
  struct Case {
    const char* what;
    std::function<void(SheetTest&)> end;
  } const cases[] = {
      {"its close", [](SheetTest&) { g_pRVNSheet->OnCloseCommand(); }},
      {"the control going first", [](SheetTest&) { g_pRVNSheet->DestroyWindow(); }},
      {"the last document closing",
       [](SheetTest& t) {
         t.m_host->CloseDocument(t.m_doc);
         t.m_doc = nullptr;
         // Keeps TearDown from clearing a list that was destroyed along with its document.
         t.m_list = nullptr;  // went with its document
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!m_doc) {
      m_doc = OpenDomePart(2, "again.crvprt");
      m_part = PartOf(m_doc);
      m_list = nullptr;
    }
    GetRVNApp()->SetCurrentDoc([this] {
      m_doc->AsModelDoc()->AddRef();
      return m_doc->AsModelDoc();
    }());
    // Taken before the window opens and blocks changes, as the value to which the state must
    // return.
    const long unblocked = [this] {
      long state = -1;
      m_doc->AsModelDoc()->GetBlockingState(&state);
      return state;
    }();
    ASSERT_TRUE(Open(0));
    ASSERT_TRUE(CMyPropertySheet::HasEscapeHook());
    ASSERT_TRUE(g_pRVNSheet->HoldsModifyBlock());
    // A window made again holds the one hook.
    c.end(*this);
    EXPECT_FALSE(CMyPropertySheet::HasEscapeHook());
    // Some endings destroy the window and clear the global, while the close command leaves it to
    // its parent; the block can be asked about only in the second case.
    if (g_pRVNSheet) {
      EXPECT_FALSE(g_pRVNSheet->HoldsModifyBlock());
    }
    if (m_doc) {
      long state = -1;
      m_doc->AsModelDoc()->GetBlockingState(&state);
      EXPECT_EQ(state, unblocked);
    }
    // An Escape afterwards reaches no window of the tool.
    EXPECT_FALSE(EscapeSwallowed());
    CloseSheet();
  }
}

// Asks for help by toolbar button and by F1, both on a control and on the window itself. Modes 0
// and 1 share topic 1017, and mode 3 has its own, 1080.
TEST_F(SheetTest, HelpAndF1ReachTheTopicOfTheMode) {
  // The dispatcher is a single shared object that needs the host and a cookie before help is asked
  // for. The fixture releases it before and after each test, so this setting does not carry over.
  CHelpDispatcher::SetCorvanePtr(m_host.Get());
  CHelpDispatcher::SetAddinCookie(1);
  struct Case {
    int mode;
    std::function<void(SheetTest&)> ask;
    unsigned long topic;
  } const cases[] = {
      {0, [](SheetTest&) { ASSERT_TRUE(g_pRVNSheet->GetToolBar().UserPressButton(CMyPropertySheet::kCommandHelp)); },
       1017},
      {1, [](SheetTest& t) { ASSERT_TRUE(t.Item(CFindPage::kIdFlagA)->UserPressKey(VK_F1)); }, 1017},
      {3, [](SheetTest&) { ASSERT_TRUE(g_pRVNSheet->GetToolBar().UserPressButton(CMyPropertySheet::kCommandHelp)); },
       1080},
      {3, [](SheetTest&) { ASSERT_TRUE(g_pRVNSheet->UserPressKey(VK_F1)); }, 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Cleared for each case, so that exactly one request must follow: none would mean a lost key,
    // two a key handled twice.
    platform::ClearHelpRequests();
    ASSERT_TRUE(Open(c.mode));
    c.ask(*this);
    const auto requests = platform::HelpRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].context, c.topic);
    EXPECT_NE(requests[0].file.find(RavintaString(2679)), std::string::npos);
  }
  // The toolbar's tips.
  EXPECT_EQ(g_pRVNSheet->GetToolBar().UserHoverButton(CMyPropertySheet::kCommandClose).str(), RavintaString(3076));
  EXPECT_EQ(g_pRVNSheet->GetToolBar().UserHoverButton(CMyPropertySheet::kCommandHelp).str(), RavintaString(3075));
}

TEST_F(SheetTest, TheTreeDrawsSuppressedFeaturesGreyAndTheSelectionHighlighted) {
  ASSERT_TRUE(Open(0));
  VARIANT_BOOL ok = VARIANT_FALSE;
  Feature("Dome2")->SetSuppression(0, nullptr, &ok);
  // Adds suppressed features to the search; with the starting flags Dome2 would not be in the tree
  // at all.
  ASSERT_TRUE(Item(CFindPage::kIdFlagA)->UserClick());
  Run();
  MyTreeCtrl* tree = g_pRVNSheet->GetResultTree();
  HTREEITEM first = tree->GetChildItem(tree->GetRootItem());
  tree->SetItemState(first, TVIS_SELECTED, TVIS_SELECTED);
  // Keyed by the item's text, so the colours can be looked up by feature. The selected Dome1 takes
  // the system highlight pair, while the suppressed Dome2 is told apart by its grey text.
  std::map<std::string, std::pair<COLORREF, COLORREF>> drawn;
  for (const auto& c : tree->PaintColours()) drawn[tree->GetItemText(c.item).str()] = {c.text, c.background};
  EXPECT_EQ(drawn["Dome1"], std::pair(GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_EQ(drawn["Dome2"].first, RGB(128, 128, 128));
  EXPECT_EQ(drawn["Dome3"].first, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(drawn["Dome3"].second, CFindPage::kTreeBackground);
  // Two images per kind: the suppressed dome shows the odd one.
  EXPECT_EQ(g_pRVNSheet->GetTreeImages().GetImageCount(), 84);
  EXPECT_TRUE(tree->IsCheckedAt(1));
}

// Each value is judged separately, and the feature against the category that is really used.
// Stored 7 and 2 give category 0 but keep feature 2, which exists there; stored 2 and 10 keep the
// category and drop the feature, as its positions end at 9.
TEST_F(SheetTest, StoredChoicesTheCombosCannotShowReadAsTheDefaults) {
  // Compares false with everything, so a range check that only looks for values below 0 or above
  // 100 would let it through. It has to come out as 0, while exactly 100 is kept and 100.5 is not.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int category, feature;
    double tolerance;
    int wantCategory, wantFeature;
    double wantTolerance;
  } const cases[] = {
      {3, 5, 12.5, 3, 5, 12.5}, {7, 2, 100.0, 0, 2, 100.0}, {1, 4, 100.5, 1, 0, 0.0},
      {-1, 0, nan, 0, 0, 0.0},  {2, 10, -3, 2, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.category << " " << c.feature << " " << c.tolerance);
    qmrvnSettings* settings = GetRVNApp()->GetSettings();
    // Written before the window is opened, because the page takes its choices from the settings at
    // that moment.
    settings->SetValue(kRvnCategoryToFind, c.category);
    settings->SetValue(kRvnFeatureToFind, c.feature);
    settings->SetValue(kRvnVolumeTolerance, c.tolerance);
    ASSERT_TRUE(Open(0));
    EXPECT_EQ(Page()->GetCategoryCombo().GetCurSel(), c.wantCategory);
    EXPECT_EQ(Page()->GetFeatureCombo().GetCurSel(), c.wantFeature);
    EXPECT_DOUBLE_EQ(Page()->GetVolumeTolerance(), c.wantTolerance);
  }
}

}  // namespace sheet_test
}  // namespace halvory::test
