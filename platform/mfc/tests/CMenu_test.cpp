/*
 * Exercises the menu class in three ways: a four-item pop-up built anew for each test, menus
 * loaded from JSON resources, and the request that a tracked menu hands to the user agent. A
 * scripted agent plays the user: answers are queued with ExpectMenu before tracking, each
 * TrackPopupMenu uses up one, and Events and Problems are read afterwards. A chosen command is
 * posted, so the owner's message map sees it only once PumpMessages has run.
 */
#include "platform/mfc/CMenu.h"

#include <gtest/gtest.h>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/UserAgent.h"
#include "platform/mfc/tests/TestResources.h"

namespace {

constexpr UINT ID_CHECK_ALL = 40001;
constexpr UINT ID_UNCHECK_ALL = 40002;
constexpr UINT ID_DISABLED = 40003;

// Records each command that its message map delivers, in order of arrival, so a test can tell a
// posted command from a delivered one. ID_DISABLED has no handler.
class CMenuOwner : public CWnd {
 public:
  std::vector<UINT> commands;

 protected:
  void OnCheckAll() { commands.push_back(ID_CHECK_ALL); }
  void OnUncheckAll() { commands.push_back(ID_UNCHECK_ALL); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuOwner, CWnd)
  ON_COMMAND(ID_CHECK_ALL, &CMenuOwner::OnCheckAll)
  ON_COMMAND(ID_UNCHECK_ALL, &CMenuOwner::OnUncheckAll)
END_MESSAGE_MAP()

}  // namespace

namespace halvory::test {
namespace {

using halvory::platform::ScopedUserAgent;
using halvory::platform::ScriptedUserAgent;

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A chosen command is posted to the owner, so its window has to exist before a menu is
    // tracked.
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_VISIBLE, CRect(), nullptr, 0));
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_CHECK_ALL, "Check all");
    // The separator takes up a position of its own: "Check all" is at 0, the separator at 1,
    // "Uncheck all" at 2 and "Disabled" at 3. The position-based checks in the tests rely on this
    // order.
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_UNCHECK_ALL, "Uncheck all");
    menu.AppendMenu(MF_STRING | MF_GRAYED, ID_DISABLED, "Disabled");
  }
  CMenuOwner owner;
  CMenu menu;
  ScriptedUserAgent agent;
  // Must stay below agent: members are destroyed in reverse order, so the scope ends while the
  // agent it was given still exists.
  ScopedUserAgent scope{agent};
};

TEST_F(MenuTest, ItemsAndStates) {
  EXPECT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetMenuItemID(2), ID_UNCHECK_ALL);
  EXPECT_EQ(menu.GetMenuItemID(1), 0u);
  // A position past the end answers 0, just as the separator does, so 0 alone does not tell the
  // two apart.
  EXPECT_EQ(menu.GetMenuItemID(9), 0u);
  CString text;
  menu.GetMenuString(ID_UNCHECK_ALL, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "Uncheck all");
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "Check all");
  // The return value is the state before the call, hence MF_UNCHECKED here; the new state is read
  // back on the next line.
  EXPECT_EQ(menu.CheckMenuItem(ID_CHECK_ALL, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(menu.GetMenuState(ID_CHECK_ALL, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(menu.CheckMenuItem(12345, MF_CHECKED), UINT(-1));
  // Position 1 is the separator, so the three items with text remain.
  EXPECT_TRUE(menu.DeleteMenu(1, MF_BYPOSITION));
  EXPECT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_FALSE(menu.DeleteMenu(999, MF_BYCOMMAND));
}

TEST_F(MenuTest, TrackPopupMenuAsksTheAgent) {
  // One answer for each of the four TrackPopupMenu calls below, in that order: a normal choice,
  // the grayed item, a dismissal (0), and a choice returned directly to the caller.
  agent.ExpectMenu(ID_UNCHECK_ALL).ExpectMenu(ID_DISABLED).ExpectMenu(0).ExpectMenu(ID_CHECK_ALL);
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 10, 10, &owner));
  EXPECT_TRUE(owner.commands.empty());  // posted: arrives with the next pump
  halvory::platform::PumpMessages();
  EXPECT_EQ(owner.commands, std::vector<UINT>{ID_UNCHECK_ALL});
  // A grayed item cannot be chosen; dismissing chooses nothing.
  EXPECT_FALSE(menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, &owner));
  EXPECT_FALSE(menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, &owner));
  // With TPM_RETURNCMD the result is the chosen id, 40001, instead of a plain success flag.
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), BOOL(ID_CHECK_ALL));
  halvory::platform::PumpMessages();
  EXPECT_EQ(owner.commands, std::vector<UINT>{ID_UNCHECK_ALL});  // RETURNCMD sends nothing
  // Only the attempt on the grayed item counts as a problem, and its text carries the id 40003;
  // the dismissal is a normal answer.
  ASSERT_EQ(agent.Problems().size(), 1u);
  EXPECT_NE(agent.Problems()[0].find("40003"), std::string::npos);
  // The recorded text joins the items with "|", keeps the grayed one and leaves the separator out.
  EXPECT_EQ(agent.Events()[0].text, "Check all|Uncheck all|Disabled");
}


// Menu 130 of a language file: two pop-ups, the second with a separator and a sub-menu.
constexpr const char* kMenus = R"({"menus": {"130": [
    {"text": "Face", "items": [{"id": 40001, "text": "Show face details"}]},
    {"text": "Volume", "items": [
        {"id": 40003, "text": "Why did it fail?"},
        {"separator": true},
        {"text": "Show", "items": [{"id": 40004, "text": "Common volume"}]},
        {"id": 40005, "text": "Hide all"}]}]}})";

TEST_F(MenuTest, MenusOfTheLanguageFileAreLoadedTrackedAndAnswered) {
  CurrentResources resources(kMenus);
  CMenu loaded;
  ASSERT_TRUE(loaded.LoadMenu(130)) << platform::LastResourceError();
  EXPECT_FALSE(loaded.LoadMenu(130)) << "a menu is loaded once";
  ASSERT_EQ(loaded.GetMenuItemCount(), 2);
  // An item that opens a pop-up has no command id and answers UINT(-1), unlike a separator, which
  // answers 0.
  EXPECT_EQ(loaded.GetMenuItemID(0), UINT(-1));
  CString text;
  loaded.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, "Volume");
  CMenu* volume = loaded.GetSubMenu(1);
  ASSERT_NE(volume, nullptr);
  ASSERT_EQ(volume->GetMenuItemCount(), 4);
  EXPECT_EQ(volume->GetMenuItemID(0), 40003u);
  EXPECT_EQ(volume->GetMenuItemID(1), 0u) << "the separator";
  EXPECT_TRUE(volume->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
  ASSERT_NE(volume->GetSubMenu(2), nullptr);
  EXPECT_EQ(volume->GetSubMenu(2)->GetMenuItemID(0), 40004u);

  // The sub-menu tracked as a pop-up reaches the agent as a built menu does.
  agent.ExpectMenu(40005).ExpectMenu(40001);
  EXPECT_EQ(volume->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 5, 5, &owner), BOOL(40005));
  ASSERT_TRUE(loaded.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN, 5, 5, &owner));
  halvory::platform::PumpMessages();
  EXPECT_TRUE(agent.Problems().empty());
  ASSERT_EQ(agent.Events().size(), 2u);
  // Of the four entries in "Volume", neither the separator nor the "Show" sub-menu appears in the
  // recorded text.
  EXPECT_EQ(agent.Events()[0].text, "Why did it fail?|Hide all");
  EXPECT_EQ(agent.Events()[1].text, "Show face details");
  EXPECT_EQ(agent.Events()[1].answer, INT_PTR(40001));
}

TEST_F(MenuTest, AFileWithoutTheMenuLoadsNothing) {
  CurrentResources resources(R"({"strings": {"1": "x"}})");
  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(130));
  EXPECT_FALSE(missing.IsCreated());
  EXPECT_NE(platform::LastResourceError().find("menu 130 not found"), std::string::npos) << platform::LastResourceError();
  // A menu that was never created counts -1 items, which keeps it apart from an empty one.
  EXPECT_EQ(missing.GetMenuItemCount(), -1);
}

// The check and uncheck images of an item go with the item to the agent's request.
class BitmapAgent : public platform::DefaultUserAgent {
 public:
  platform::MenuRequest last;
  UINT ChooseMenuItem(const platform::MenuRequest& request) override {
    // Copied before the base class answers, so the test can inspect the request after tracking has
    // returned.
    last = request;
    return DefaultUserAgent::ChooseMenuItem(request);
  }
};

TEST_F(MenuTest, ItemBitmapsAreKeptAndShownToTheAgent) {
  CBitmap checkedImage, uncheckedImage;
  checkedImage.CreateCompatibleBitmap(nullptr, 13, 13);
  uncheckedImage.CreateCompatibleBitmap(nullptr, 13, 13);
  // The unchecked image comes before the checked one in the arguments; swapping them would fail
  // the checks on items[1] below.
  EXPECT_TRUE(menu.SetMenuItemBitmaps(ID_UNCHECK_ALL, MF_BYCOMMAND, &uncheckedImage, &checkedImage));
  EXPECT_TRUE(menu.SetMenuItemBitmaps(0, MF_BYPOSITION, &checkedImage, &checkedImage));
  EXPECT_FALSE(menu.SetMenuItemBitmaps(12345, MF_BYCOMMAND, &checkedImage, nullptr));
  BitmapAgent bitmaps;
  // Takes over from the fixture's scripted agent until the end of the test, so no ExpectMenu
  // answers are queued here.
  platform::ScopedUserAgent use(bitmaps);
  menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner);
  // The request leaves out the separator, so "Uncheck all", at menu position 2, is items[1].
  ASSERT_EQ(bitmaps.last.items.size(), 3u);
  EXPECT_EQ(bitmaps.last.items[0].checkedBitmap, HBITMAP(checkedImage));
  EXPECT_EQ(bitmaps.last.items[0].uncheckedBitmap, HBITMAP(checkedImage));
  EXPECT_EQ(bitmaps.last.items[1].checkedBitmap, HBITMAP(checkedImage));
  EXPECT_EQ(bitmaps.last.items[1].uncheckedBitmap, HBITMAP(uncheckedImage));
  EXPECT_EQ(bitmaps.last.items[2].checkedBitmap, nullptr) << "the system's marks";
  // Taken off again with nulls.
  menu.SetMenuItemBitmaps(ID_UNCHECK_ALL, MF_BYCOMMAND, nullptr, nullptr);
  // Tracking again is needed because last holds the request from the earlier call, with the images
  // still set.
  menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner);
  EXPECT_EQ(bitmaps.last.items[1].checkedBitmap, nullptr);
}

}  // namespace
}  // namespace halvory::test
