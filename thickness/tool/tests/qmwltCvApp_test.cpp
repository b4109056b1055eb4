// The library's exports and the application: enable states, the command, the menu, the view
// names, and the application's end.
#include "thickness/tool/qmwltCvApp.h"

#include <cstring>
#include <filesystem>
#include <functional>

#include "coordination/qmcvAdminInterface.h"
#include "platform/host/IModelDoc2.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltCvFrame.h"
#include "thickness/tool/qmwltSettings.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {

using WltApp = WelthamTest;

// Each row sets up one situation, reads both enable states and is then cleared away. The first row
// relies on no document being open yet.
TEST_F(WltApp, EnableStatesAsATable) {
  ASSERT_NE(StartTool(), nullptr);
  qmcvAdminInterface* admin = GetAdmin();
  ASSERT_NE(admin, nullptr);
  struct Case {
    const char* what;
    // The lambdas capture the fixture and local variables, which a plain function pointer could
    // not hold.
    std::function<void()> arrange;
    int button;
    int menu;
  };
  // The button needs a part with a solid body, while the menu is content with any ordinary open
  // document. A running tool or a locked document switches off both.
  const std::vector<Case> cases = {
      {"no document (nothing to unlock)", [] {}, 0, 0},
      {"a part with solid bodies", [&] { OpenPart(2); }, 1, 1},
      {"a part with a sheet body only", [&] { OpenPart(0); }, 0, 1},
      {"an assembly", [&] { OpenSample("bracket-pin.crvasm"); }, 0, 1},
      {"a drawing", [&] { OpenSample("bracket.crvdrw"); }, 0, 1},
      {"another tool of the suite running",
       [&] {
         // The part would enable both on its own, so the zeros can be put down to the other tool's
         // mark.
         OpenPart(1);
         admin->SetToolRunning(3);
       },
       0, 0},
      {"a locked document",
       [&] {
         // The sample is copied to the test's own folder, and opening that copy read-only is what
         // makes it locked.
         const std::string copy = m_dir / "locked.crvprt";
         std::filesystem::copy_file(std::string(HALVORY_BINARY_DIR) + "/samples/bracket.crvprt", copy);
         long errors = 0, warnings = 0;
         std::string reason;
         ASSERT_NE(m_host->Open(copy, 0, host::kOpenSilent | host::kOpenReadOnly, "", errors, warnings, reason),
                   nullptr);
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    EXPECT_EQ(UpdateButtonState(), c.button);
    EXPECT_EQ(UpdateMenuState(), c.menu);
    // Done after each row, whether or not it set the mark; a mark left standing would turn the
    // following rows to 0.
    admin->ReSetToolRunning(3);
    while (!m_host->Documents().empty()) m_host->CloseDocument(m_host->Documents().back().Get());
  }
}

TEST_F(WltApp, TheCommandMakesOneDocumentOnAPartOnly) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  g_OnWeltham();  // no document
  EXPECT_EQ(ToolDocCount(), 0);

  OpenSample("bracket-pin.crvasm");
  g_OnWeltham();
  // An assembly or a drawing is passed over silently: the check for messages further down covers
  // these calls too.
  EXPECT_EQ(ToolDocCount(), 0);
  OpenSample("bracket.crvdrw");
  g_OnWeltham();
  EXPECT_EQ(ToolDocCount(), 0);
  // Opening and activating documents makes no document either.
  EXPECT_EQ(app->GetCurrentDoc(), nullptr);

  OpenPart(1);
  g_OnWeltham();
  ASSERT_EQ(ToolDocCount(), 1);
  qmwltCvDoc* doc = ActiveToolDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(GetAdmin()->GetToolRunning(kWltToolId));
  // A second command on the same part finds the existing document instead of making another, so
  // both the count and the pointer stay the same.
  g_OnWeltham();
  EXPECT_EQ(ToolDocCount(), 1);
  EXPECT_EQ(ActiveToolDoc(), doc);
  EXPECT_TRUE(Messages().empty());

  // Activating another document leaves no current document; activating the part finds it.
  OpenSample("bracket.crvdrw");
  EXPECT_EQ(app->GetCurrentDoc(), nullptr);
  m_host->Activate(m_host->FindDocument("part1.crvprt"));
  EXPECT_EQ(app->GetCurrentDoc(), doc);
  // Losing the focus does not end the tool's document; it only stops being the current one.
  EXPECT_EQ(ToolDocCount(), 1);

  // Closing the part ends its document and the running mark.
  m_host->CloseDocument(m_host->FindDocument("part1.crvprt"));
  EXPECT_EQ(ToolDocCount(), 0);
  EXPECT_FALSE(GetAdmin()->GetToolRunning(kWltToolId));
}

// New and opened documents get no wrapper; the application activates documents by title.
TEST_F(WltApp, DocumentsAreLeftAloneUntilTheCommand) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  host::HostDocument* part = OpenPart(1);
  ASSERT_NE(part, nullptr);
  com::ComPtr<IModelDoc2> created;
  ASSERT_EQ(m_host->NewDocument(1, created.Put()), S_OK);
  EXPECT_EQ(ToolDocCount(), 0);
  EXPECT_EQ(app->GetCurrentDoc(), nullptr);
  // The new document has taken the focus, so the activation by title below has something to
  // change.
  ASSERT_NE(m_host->Active(), part);
  app->ActivateDocByTitle(part->Title().c_str());
  EXPECT_EQ(m_host->Active(), part);
  // An unknown title changes nothing and brings up no message.
  app->ActivateDocByTitle("no such document");
  EXPECT_EQ(m_host->Active(), part);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(ToolDocCount(), 0);
}

TEST_F(WltApp, APartWithoutSolidBodyKeepsNoDocument) {
  ASSERT_NE(StartTool(), nullptr);
  OpenPart(0);
  g_OnWeltham();
  EXPECT_EQ(ToolDocCount(), 0);
  // Comparing the whole list also proves that the message appears exactly once.
  EXPECT_EQ(Messages(), std::vector<std::string>{"The part has no solid body to analyse."});
  EXPECT_FALSE(GetAdmin()->GetToolRunning(kWltToolId));
}

TEST_F(WltApp, ABusyApplicationRefusesTheCommand) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  OpenPart(1);
  app->SetBusy(1);
  EXPECT_TRUE(app->IsBusy());
  g_OnWeltham();
  EXPECT_EQ(ToolDocCount(), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The wall thickness tool is already in use."});
  // Clearing the flag is all it takes; the same command on the same part then succeeds.
  app->SetBusy(0);
  g_OnWeltham();
  EXPECT_EQ(ToolDocCount(), 1);
}

TEST_F(WltApp, TheMenuLandsUnderTheToolsMenuOrAtSix) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  OpenPart(1);
  qmwltCvFrame frame(app);
  EXPECT_FALSE(frame.AddPartMenus(true));
  const auto& menus = m_host->Menus();
  // One popup and one item. The text after the @ names the popup the item belongs under, so the
  // popup has to be added first.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].text, "Halvory");
  EXPECT_TRUE(menus[0].popup);
  EXPECT_EQ(menus[1].text, "Wall Thickness@Halvory");
  EXPECT_EQ(menus[1].callback,
            "Welthamu@g_OnWeltham@UpdateMenuState,Colours the part by its wall thickness and finds thin and thick "
            "regions");
  EXPECT_FALSE(frame.AddPartMenus(true));  // once only
  EXPECT_EQ(m_host->Menus().size(), 2u);
  EXPECT_TRUE(frame.AddAsslyMenus(true));
  EXPECT_TRUE(frame.AddDrawMenus(false));
}

TEST_F(WltApp, StandardViewNamesBothWays) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  struct View {
    const char* id;
    const char* name;
  };
  for (View v : {View{"1", "Right"}, View{"2", "Front"}, View{"3", "Bottom"}, View{"6", "Back"}, View{"7", "Top"},
                 View{"9", "Left"}}) {
    // Both strings start with a marker, so a lookup that finds nothing and writes nothing fails
    // the comparison.
    CString name = "unchanged", id = "unchanged";
    app->GetViewNameMaps().GetNameById(v.id, name);
    app->GetViewNameMaps().GetIdByName(v.name, id);
    EXPECT_EQ(name, v.name);
    EXPECT_EQ(id, v.id);
  }
  CString name = "unchanged";
  app->GetViewNameMaps().GetNameById("10", name);
  // An unknown id leaves the caller's string as it was, so callers must give it a sensible value
  // beforehand.
  EXPECT_EQ(name, "unchanged");
}

TEST_F(WltApp, HelpFilesComeFromTheEnglishFolder) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetHelpFilePath(2), CString(InstallFolder().c_str()) + "/lang/English/Weltham.chm");
  // A topic number that is not known gives the bare file name without a folder.
  EXPECT_EQ(app->GetHelpFilePath(99999), "Weltham.chm");
}

// Without its language library the application stays, with neither settings nor a document:
// the command says why and makes nothing.
TEST_F(WltApp, WithoutTheLanguageLibraryTheCommandMakesNothing) {
  // Has to come before StartTool, which would otherwise find the library and initialise.
  RemoveLanguageFile();
  qmwltCvApp* app = StartTool();  // 0 all the same
  ASSERT_NE(app, nullptr);
  EXPECT_FALSE(app->IsInitialised());
  // The application object exists but these members are null, so code that uses them must check
  // first.
  EXPECT_EQ(app->GetSettings(), nullptr);
  EXPECT_EQ(app->GetReportSettings(), nullptr);
  EXPECT_EQ(app->GetJournalManager(), nullptr);
  OpenPart(1);
  g_OnWeltham();
  EXPECT_EQ(ToolDocCount(), 0);
  // This constructor makes two copies: the same message is expected twice by the time the command
  // has run.
  const std::vector<std::string> expected(2, "WelthamCvResu.dll : Resource dll could not be loaded");
  EXPECT_EQ(Messages(), expected);
  EXPECT_FALSE(GetAdmin()->GetToolRunning(kWltToolId));
}

// The host's destroy event writes the settings and ends the application; the library's detach
// afterwards finds nothing to end. Under ASan a second write or delete would show.
TEST_F(WltApp, TheDestroyEventThenADetachEndOnce) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  OpenPart(1);
  g_OnWeltham();
  ASSERT_EQ(ToolDocCount(), 1);
  app->GetAnalysisParams()->TargetThickness = 0.004;
  app->SaveSettings();
  m_host->Shutdown();  // the destroy event
  EXPECT_EQ(GetWltApp(), nullptr);
  // The suite's register of running tools outlives the application and can still be asked after
  // its end.
  EXPECT_FALSE(GetAdmin()->GetToolRunning(kWltToolId));
  WelthamDetach();
  EXPECT_EQ(GetWltApp(), nullptr);
  DWORD type = 0;
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(ReadToolValue(kWltTargetThickness, type, bytes));
  double stored = 0.0;
  // The store hands back raw bytes, so the double is copied out instead of being read through a
  // cast pointer.
  std::memcpy(&stored, bytes.data(), sizeof stored);
  EXPECT_DOUBLE_EQ(stored, 0.004);
}

TEST_F(WltApp, ADetachAloneEndsTheApplicationAndWritesTheSettings) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  OpenPart(1);
  g_OnWeltham();
  // Neither SaveSettings nor the host's shutdown comes before this, so the detach has to do both
  // the saving and the ending itself.
  WelthamDetach();
  EXPECT_EQ(GetWltApp(), nullptr);
  EXPECT_FALSE(GetAdmin()->GetToolRunning(kWltToolId));
  DWORD type = 0;
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(ReadToolValue(kWltResolution, type, bytes));
}

}  // namespace
}  // namespace halvory::test
