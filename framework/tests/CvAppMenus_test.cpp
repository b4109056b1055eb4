// CCvApp's menus and toolbar in the host's main window.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/CResHandleScope.h"
#include "framework/tests/AppServicesFixture.h"
#include "framework/tests/TestLoaderFolder.h"
#include "platform/mfc/Image.h"

namespace halvory::test {
namespace {

using MenusTest = AppServicesTest;

TEST_F(MenusTest, AddMenuNamesThePathAndAddsItOnce) {
  // Paths run from the innermost part outwards, so "Checks@Halvory@Tools" is Checks within Halvory
  // within Tools. The rows build on one another: the third one's parent is the menu the second one
  // made.
  struct Case {
    const char* parent;
    const char* name;
    const char* path;
  } cases[] = {{"", "Halvory", "Halvory"}, {"Tools", "Halvory", "Halvory@Tools"}, {"Halvory@Tools", "Checks", "Checks@Halvory@Tools"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const size_t before = m_host->Menus().size();
    for (int i = 0; i < 2; ++i) {
      // Made anew in each round because AddMenu overwrites it; a reused variable would pass the
      // full path as the name the second time.
      CString name = c.name;
      EXPECT_EQ(m_app->AddMenu(1, c.parent, name, 5).str(), c.path);
      EXPECT_EQ(name.str(), c.path) << "the caller's name becomes the path";
    }
    ASSERT_EQ(m_host->Menus().size(), before + 1) << "the second call adds nothing";
    EXPECT_EQ(m_host->Menus().back().text, c.path);
    EXPECT_EQ(m_host->Menus().back().docType, 1);
    EXPECT_TRUE(m_host->Menus().back().popup);
  }
}

TEST_F(MenusTest, MenuItemsCarryTheirCallbackText) {
  // The callback text starts with "Abcu@g_OnCheck". The update function follows after "@" and the
  // hint after a comma, each with its separator and only when it is not empty; the four rows cover
  // the four combinations.
  struct Case {
    const char* item;
    const char* hint;
    const char* update;
    const char* callback;
  } cases[] = {
      {"Check", "Runs the check", "UpdateMenuState", "Abcu@g_OnCheck@UpdateMenuState,Runs the check"},
      {"Report", "", "UpdateMenuState", "Abcu@g_OnCheck@UpdateMenuState"},
      {"Options", "Settings", "", "Abcu@g_OnCheck,Settings"},
      {"About", "", "", "Abcu@g_OnCheck"},
  };
  CString menu = "Halvory";
  m_app->AddMenu(1, "", menu, 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // The answer is the path of the parent menu, not that of the new item, which is checked
    // through the host's list.
    EXPECT_EQ(m_app->AddMenuItem(1, menu, c.item, -1, c.hint, "g_OnCheck", c.update).str(), "Halvory");
    EXPECT_EQ(m_host->Menus().back().text, std::string(c.item) + "@Halvory");
    EXPECT_EQ(m_host->Menus().back().callback, c.callback);
  }
  const size_t count = m_host->Menus().size();
  // An existing path and an empty item add nothing.
  m_app->AddMenuItem(1, menu, "Check", -1, "", "g_Other", "");
  m_app->AddMenuItem(1, menu, "", -1, "", "g_Other", "");
  EXPECT_EQ(m_host->Menus().size(), count);
}

TEST_F(MenusTest, MenuPathsAreLookedUpFromTheTopLevelDown) {
  CString tools = "Tools";
  m_app->AddMenu(1, "", tools, 3);
  CString halvory = "Halvory";
  // By now the call has turned halvory into "Halvory@Tools", and it is this path that places Check
  // two levels down in the next call.
  m_app->AddMenu(1, tools, halvory, 0);
  m_app->AddMenuItem(1, halvory, "Check", 0, "", "g_OnCheck", "");
  struct Case {
    const char* path;
    bool exists;
  } cases[] = {
      {"Tools", true},
      {"Halvory@Tools", true},
      {"Check@Halvory@Tools", true},
      {"Check\nHalvory\nTools", true},  // line feeds separate parts too
      {"Check@Tools", false},           // not directly under Tools
      {"check@Halvory@Tools", false},   // case counts
      {"Halvory", false},               // not at the top level
      {"Other@Halvory@Tools", false},
  };
  for (const auto& c : cases) EXPECT_EQ(m_app->MenuPathExists(c.path), c.exists) << c.path;
}

TEST_F(MenusTest, RemoveMenuAsksTheHostAndAnswersOne) {
  CString menu = "Halvory";
  m_app->AddMenu(2, "", menu, 5);
  EXPECT_EQ(m_app->RemoveMenu(2, "Halvory"), 1);
  EXPECT_TRUE(m_host->Menus().empty());
  // The second removal finds no menu and still answers 1, so the result does not tell whether
  // anything was removed.
  EXPECT_EQ(m_app->RemoveMenu(2, "Halvory"), 1);
}

// A language library with two toolbar bitmaps and a tool tip.
class ToolbarTest : public AppServicesTest {
 protected:
  void SetUp() override {
    // The base comes first because it provides the folder and the application used below. The
    // images and the JSON table must be on disk before LoadResourceDll runs, as the table maps the
    // numbers 301, 302 and 700 to them and to the tool tip.
    AppServicesTest::SetUp();
    m_loader = std::make_unique<TestLoaderFolder>(m_folder / "X/CRVHALVORY");
    const std::string lang = m_loader->Folder() + "lang/english/";
    std::filesystem::create_directories(lang);
    platform::Image image(16, 16);
    std::string error;
    ASSERT_TRUE(image.Save(lang + "small.bmp", error)) << error;
    ASSERT_TRUE(image.Save(lang + "large.bmp", error)) << error;
    std::ofstream(lang + "AbcCvResu.json")
        << R"({"strings": {"700": "Check the part"}, "bitmaps": {"301": "small.bmp", "302": "large.bmp"}})";
    ASSERT_TRUE(m_app->LoadResourceDll());
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so the loader folder is still there while the base tears down.
    AppServicesTest::TearDown();
    m_loader.reset();
  }
  std::unique_ptr<TestLoaderFolder> m_loader;
};

TEST_F(ToolbarTest, ToolbarAndButtonsReachTheHost) {
  m_app->AddToolbar("Halvory tools", "Abcu", 301, 302, 1, 7);
  ASSERT_NE(m_app->GetToolbarId(), 0);
  EXPECT_TRUE(m_app->HasToolbarBitmaps()) << "found in the tool's library";
  auto bars = m_host->Toolbars();
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].id, m_app->GetToolbarId());
  EXPECT_EQ(bars[0].module, "Abcu");
  EXPECT_EQ(bars[0].title, "Halvory tools");

  m_app->AddToolbarItem(0, "Abcu", 700, "g_OnCheck", "UpdateMenuState");
  m_app->AddToolbarItem(1, "Abcu", 999, "g_OnReport", "");  // no such tool tip
  // The list is a copy, so it has to be fetched again to show the added items.
  bars = m_host->Toolbars();
  ASSERT_EQ(bars[0].items.size(), 2u);
  // Unlike a menu's callback text, this one has no "Abcu@" in front. An unknown tool tip number
  // such as 999 costs the item its tip but not its place.
  EXPECT_EQ(bars[0].items[0], (std::pair<long, std::string>(0, "g_OnCheck@UpdateMenuState,Check the part")));
  EXPECT_EQ(bars[0].items[1], (std::pair<long, std::string>(1, "g_OnReport")));

  m_app->RemoveToolbar("Abcu");
  EXPECT_TRUE(m_host->Toolbars().empty());
}

TEST_F(ToolbarTest, MissingBitmapsStillMakeTheToolbar) {
  // Neither 401 nor 402 appears in the JSON table, so no bitmap is found.
  m_app->AddToolbar("Halvory tools", "Abcu", 401, 402, 1, 7);
  EXPECT_NE(m_app->GetToolbarId(), 0);
  EXPECT_FALSE(m_app->HasToolbarBitmaps());
  EXPECT_EQ(m_host->Toolbars().size(), 1u);
}

}  // namespace
}  // namespace halvory::test
