// The tool's entry points and application: starting with and without its language library,
// the enable states, the command's refusals and its road to the results page, the check
// selection and the view names.
#include <algorithm>
#include <cstdlib>

#include "coordination/qmcvAdminInterface.h"
#include "platform/host/app/HostPropertyManager.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvFrame.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace {

using TlvApp = GeometryCheckTest;

// Looks for an exact, whole-line match anywhere in the journal, so a line written by an earlier
// use counts too. Order has to be checked separately, as the tail comparison in the closing test
// does.
bool JournalHas(host::HostApplication& app, const std::string& line) {
  const auto& j = app.Journal();
  return std::find(j.begin(), j.end(), line) != j.end();
}

// Returns the first page that is shown and not yet closed. Null is how the tests recognise that a
// refused command opened no page.
host::HostPropertyPage* OpenHostPage(host::HostApplication& app) {
  for (host::HostPropertyPage* page : app.PropertyPages().Pages())
    if (page->Shown() && !page->Closed()) return page;
  return nullptr;
}

TEST_F(TlvApp, StartsWithItsLanguageLibraryAndTheStandardViewNames) {
  qmtlvCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(app->GetModuleBaseName(), "Tolvane");
  ASSERT_NE(app->GetSettings(), nullptr);
  ASSERT_NE(app->GetReportSettings(), nullptr);
  EXPECT_EQ(app->GetViewNameById("1"), "Right");
  EXPECT_EQ(app->GetViewNameById("2"), "Front");
  EXPECT_EQ(app->GetViewNameById("9"), "Left");
  EXPECT_EQ(app->GetViewIdByName("Isometric"), "4");
  EXPECT_EQ(app->GetViewIdByName("Sideways"), "");
  // An unknown id or name gives an empty string in both directions, so a caller has to test for
  // emptiness.
  EXPECT_EQ(app->GetViewNameById("10"), "");
  EXPECT_FALSE(app->IsBusy());
  // Help files: string 417 stands in for a string the library lacks.
  EXPECT_EQ(app->GetHelpFilePath(9999), "Tolvane.chm");
  EXPECT_EQ(app->GetHelpFilePath(2), CString(HALVORY_INSTALL_DIR "/lang/English/Tolvane.chm"));
}

// Without its language library the application stays, but nothing works with it: the
// command does nothing and both enable states are off.
TEST_F(TlvApp, WithoutItsLanguageLibraryTheApplicationIsNeverUsed) {
  // Has to be set before InitUserDLL3, which fails here because of it. The variable belongs to the
  // whole process, so it is removed right after the call to keep later tests from starting with
  // this language.
  setenv("HALVORY_HOST_LANGUAGE", "nowhere", 1);
  // With a part open, the disabled states further down come from the failed start and not from the
  // lack of a document: the same sample gives 1 and 1 in the enable-state test.
  OpenSample("bracket.crvprt");
  EXPECT_EQ(InitUserDLL3(m_app.Get()), 0);
  unsetenv("HALVORY_HOST_LANGUAGE");
  // The two accessors differ after a failed start: GetTlvAppObject still returns the object, while
  // GetTlvApp returns null. Code that asks GetTlvApp therefore has to expect null.
  ASSERT_NE(GetTlvAppObject(), nullptr);
  EXPECT_EQ(GetTlvApp(), nullptr);
  std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::string(HALVORY_INSTALL_DIR) +
                             "/lang/nowhere/TolvaneCvResu.dll : Resource dll could not be loaded");
  EXPECT_EQ(UpdateButtonState(), 0);
  EXPECT_EQ(UpdateMenuState(), 0);
  g_OnTolvane();
  EXPECT_EQ(OpenHostPage(*m_app), nullptr);
  // Still the one message from the start, so the command gave up silently and added no message of
  // its own.
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_FALSE(Admin()->GetToolRunning(3));
}

TEST_F(TlvApp, EnableStatesOfTheButtonAndTheMenuItem) {
  ASSERT_NE(StartTool(), nullptr);
  struct Case {
    const char* what;
    // Runs inside the loop, just before the states are read, because the states depend on the
    // document and the marks at that moment.
    std::function<void()> setUp;
    int button, menu;
  } cases[] = {
      {"a part", [&] { OpenSample("bracket.crvprt"); }, 1, 1},
      {"a part with only a sheet body", [&] { OpenShape("disc"); }, 1, 1},
      {"an assembly", [&] { OpenSample("bracket-pin.crvasm"); }, 0, 1},
      {"a drawing", [&] { OpenSample("bracket.crvdrw"); }, 0, 1},
      {"an empty part", [&] { NewPart(); }, 0, 1},
      {"a part while another tool runs",
       [&] {
         OpenSample("bracket.crvprt");
         // 7 stands for some other tool; this tool's own mark is number 3, as the command tests
         // show. A foreign mark turns off the menu item as well, whereas a wrong or empty document
         // turns off just the button.
         Admin()->SetToolRunning(7);
       },
       0, 0},
      {"a part the suite has blocked",
       [&] {
         host::HostDocument* part = OpenSample("pin.crvprt");
         part->SetBlockingState(2);
       },
       0, 0},
  };
  for (const Case& c : cases) {
    c.setUp();
    EXPECT_EQ(UpdateButtonState(), c.button) << c.what;
    EXPECT_EQ(UpdateMenuState(), c.menu) << c.what;
    // Clears the mark set by the other-tool case. If it stayed, the blocked part after it would
    // read 0 and 0 because of the mark, and its own blocking state would go untested.
    Admin()->ReSetToolRunning(7);
  }
}

TEST_F(TlvApp, TheCommandRefusesWhileBusyWithoutAPartAndOnAnEmptyPart) {
  qmtlvCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  OpenSample("bracket-pin.crvasm");
  g_OnTolvane();
  NewPart();
  g_OnTolvane();
  // Checked between two refusals, because the later ones could hide a mark left behind by the
  // empty part.
  EXPECT_FALSE(Admin()->GetToolRunning(3)) << "the empty part left the tool marked running";
  OpenSample("bracket.crvprt");
  // The part is a valid one this time, so the busy flag is the sole reason for the third refusal.
  // It is set by hand, without a page, and must be cleared again by hand.
  app->SetBusy(true);
  g_OnTolvane();
  app->SetBusy(false);
  // Comparing the whole list checks the order as well, and that each refusal gave exactly one
  // message.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"The geometry check works on an open part document.",
                                                  "The part has no solid or sheet bodies to check.",
                                                  "The geometry check is already in use."}));
  EXPECT_EQ(OpenHostPage(*m_app), nullptr);
  // Passes when the journal has no skip block or has one that was ended; an opening line without
  // its end would disable whatever is recorded after it.
  EXPECT_FALSE(JournalHas(*m_app, "#IF 0 THEN") && !JournalHas(*m_app, "#END IF"))
      << "a refusal left the journal skipping";
}

// The command opens the page on the active part; closing the page gives everything back.
TEST_F(TlvApp, TheCommandOpensThePageAndClosingItEndsTheToolsWork) {
  OpenSample("housing.crvprt");
  qmtlvCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  OpenSample("bracket.crvprt");
  g_OnTolvane();
  host::HostPropertyPage* page = OpenHostPage(*m_app);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Title(), "Geometry Check");
  EXPECT_EQ(page->Options(), 4108);
  EXPECT_TRUE(app->IsBusy());
  EXPECT_TRUE(Admin()->GetToolRunning(3));
  EXPECT_TRUE(JournalHas(*m_app, "'--------------------Block Recording--------------------"));
  // The condition 0 is false, so lines recorded from here up to the matching #END IF are skipped
  // on playback.
  EXPECT_TRUE(JournalHas(*m_app, "#IF 0 THEN"));
  EXPECT_EQ(m_app->StatusText(), "Geometry Check");
  // The pointer is used again after the page closes, so the wrapper must outlive its page. It goes
  // when the part itself is closed, as the next test shows.
  qmtlvCvDoc* doc = dynamic_cast<qmtlvCvDoc*>(app->GetActiveDoc());
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(doc->GetResultsPage(), nullptr);

  // A second command while the page is open is refused as busy.
  g_OnTolvane();
  EXPECT_EQ(Messages(), std::vector<std::string>{"The geometry check is already in use."});

  ASSERT_TRUE(page->UserClose(host::kPageCloseCancel));
  EXPECT_FALSE(app->IsBusy());
  EXPECT_FALSE(Admin()->GetToolRunning(3));
  EXPECT_EQ(doc->GetResultsPage(), nullptr);
  // A use without a run: the skip block ends, then the tool's own lines follow.
  const auto& journal = m_app->Journal();
  // Must stop the test when the journal is shorter, since end() - 8 would otherwise point before
  // its beginning.
  ASSERT_GE(journal.size(), 8u);
  const std::vector<std::string> tail(journal.end() - 8, journal.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"#END IF", "'--------------------UnBlock Recording------------------",
                                            "'--------------------Tolvane--------------------",
                                            "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")",
                                            "Set cvHalvoryTolvane = cvHalvory.Tolvane", "longstatus = cvHalvoryTolvane.Init()",
                                            "longstatus = cvHalvoryTolvane.Close()",
                                            "'--------------------Tolvane--------------------"}));
  EXPECT_EQ(UpdateButtonState(), 1) << "the tool still counts as running";
}

// Closing the part while its page is open: the page closes first, the tool's marks end.
TEST_F(TlvApp, ClosingThePartWhileThePageIsOpenClosesThePage) {
  qmtlvCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  host::HostDocument* part = OpenSample("bracket.crvprt");
  g_OnTolvane();
  ASSERT_NE(OpenHostPage(*m_app), nullptr);
  ASSERT_TRUE(app->IsBusy());
  m_app->CloseDocument(part);
  EXPECT_FALSE(app->IsBusy());
  EXPECT_FALSE(Admin()->GetToolRunning(3));
  // Here the unblock line is the last one: unlike a close by the user, closing the part adds no
  // Init and Close lines after it.
  EXPECT_EQ(m_app->Journal().back(), "'--------------------UnBlock Recording------------------");
  EXPECT_TRUE(app->GetDocList().empty());
}

TEST_F(TlvApp, TheCheckSelectionAndItsBounds) {
  qmtlvCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  TlvCheckSelection& s = *app->GetCheckSelection();
  s.knifeEdgeOn = 1;
  s.knifeEdgeAngle = 10.0;
  s.knifeVertexAngle = 2.5;
  s.shortEdgeThreshold = 0.003;
  EXPECT_EQ(app->IsKnifeEdgeOn(), 1);
  EXPECT_EQ(app->IsKnifeVertexOn(), 0);
  // The bound is 180 degrees less the chosen angle: 180 - 10 = 170, and 180 - 2.5 = 177.5 for
  // vertices. The vertex bound is given even though that check is off.
  EXPECT_EQ(app->GetKnifeEdgeBound(), 170.0);
  EXPECT_EQ(app->GetKnifeVertexBound(), 177.5);
  EXPECT_EQ(app->GetShortEdgeThreshold(), 0.003);
}

// Saving a selection: the switches, the values of the checks that are on, the three group
// switches; a selection without any check writes nothing.
TEST_F(TlvApp, SavingTheCheckSelection) {
  qmtlvCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  TlvCheckSelection& s = *app->GetCheckSelection();
  // Starts from the struct's own defaults, with no check on, so the save below has nothing to
  // write and returns false.
  s = TlvCheckSelection();
  s.shortEdgeThreshold = 0.5;  // off: not written
  EXPECT_FALSE(app->SaveCheckSelection());
  {
    // A fresh object that loads from storage shows what was really saved, not what the application
    // holds in memory.
    qmtlvCvSettings stored;
    stored.Load();
    double value = 0;
    stored.GetValue("ParamSmallEdge", value);
    EXPECT_EQ(value, 1e-4);
  }
  // The selection still carries the short edge threshold of 0.5 from above with its check off, so
  // the last expectation of 1e-4 covers that value too.
  s.knifeVertexOn = 1;
  s.knifeVertexAngle = 12.0;
  s.knifeEdgeAngle = 33.0;  // off: its stored value stays
  EXPECT_TRUE(app->SaveCheckSelection());
  qmtlvCvSettings stored;
  stored.Load();
  struct Case {
    const char* name;
    int value;
  } switches[] = {{"CheckKnifeVertex", 1},          {"CheckKnifeEdge", 0},   {"CheckSmallEdge", 0},
                  {"CheckSmallFace", 0},            {"CheckSliverFace", 0},  {"CheckDiscontEdge", 0},
                  {"CheckDiscontFace", 0},          {"CheckSharpAngles", 1}, {"CheckInsignificantGeometry", 0},
                  {"CheckDiscontinuousGeometry", 0}};
  for (const Case& c : switches) {
    // Starts at -1 so that a name missing from the settings cannot pass for a stored 0.
    int value = -1;
    stored.GetValue(c.name, value);
    EXPECT_EQ(value, c.value) << c.name;
  }
  double vertex = 0, edge = 0, shortEdge = 0;
  stored.GetValue("ParamKnifeVertex", vertex);
  stored.GetValue("ParamKnifeEdge", edge);
  stored.GetValue("ParamSmallEdge", shortEdge);
  EXPECT_EQ(vertex, 12.0);
  EXPECT_EQ(edge, 5.0);
  EXPECT_EQ(shortEdge, 1e-4);
}

// The menu builder: the tool's menu and its item once, with the command and its update
// callback in the tool's module.
TEST_F(TlvApp, TheFrameAddsTheToolsMenuOnce) {
  qmtlvCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  OpenSample("bracket.crvprt");
  qmtlvCvFrame frame(app);
  // The result is false on the first call as well as on the repeat, so it does not tell whether
  // something was added; the menu count does.
  EXPECT_FALSE(frame.AddPartMenus(true));
  const auto& menus = m_app->Menus();
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].text, "Halvory");
  EXPECT_TRUE(menus[0].popup);
  EXPECT_EQ(menus[1].text, "Geometry Check@Halvory");
  // The callback reads module, command and update function separated by @, then a comma and the
  // hint text. Renaming either exported function means changing this string as well.
  EXPECT_EQ(menus[1].callback,
            "Tolvaneu@g_OnTolvane@UpdateMenuState,Finds short edges, small and sliver faces, knife edges and "
            "discontinuities");
  EXPECT_FALSE(frame.AddPartMenus(true));
  EXPECT_EQ(m_app->Menus().size(), 2u);
  EXPECT_TRUE(frame.AddAsslyMenus(true));
  EXPECT_TRUE(frame.AddDrawMenus(false));
}

}  // namespace
}  // namespace halvory::test
