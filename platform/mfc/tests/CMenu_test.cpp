#include "platform/mfc/CMenu.h"

#include <gtest/gtest.h>

#include "platform/mfc/CWnd.h"
#include "platform/mfc/UserAgent.h"

namespace {

constexpr UINT ID_CHECK_ALL = 40001;
constexpr UINT ID_UNCHECK_ALL = 40002;
constexpr UINT ID_DISABLED = 40003;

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
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_VISIBLE, CRect(), nullptr, 0));
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_CHECK_ALL, "Check all");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_UNCHECK_ALL, "Uncheck all");
    menu.AppendMenu(MF_STRING | MF_GRAYED, ID_DISABLED, "Disabled");
  }
  CMenuOwner owner;
  CMenu menu;
  ScriptedUserAgent agent;
  ScopedUserAgent scope{agent};
};

TEST_F(MenuTest, ItemsAndStates) {
  EXPECT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetMenuItemID(2), ID_UNCHECK_ALL);
  EXPECT_EQ(menu.GetMenuItemID(1), 0u);
  EXPECT_EQ(menu.GetMenuItemID(9), 0u);
  CString text;
  menu.GetMenuString(ID_UNCHECK_ALL, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "Uncheck all");
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "Check all");
  EXPECT_EQ(menu.CheckMenuItem(ID_CHECK_ALL, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(menu.GetMenuState(ID_CHECK_ALL, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(menu.CheckMenuItem(12345, MF_CHECKED), UINT(-1));
  EXPECT_TRUE(menu.DeleteMenu(1, MF_BYPOSITION));
  EXPECT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_FALSE(menu.DeleteMenu(999, MF_BYCOMMAND));
}

TEST_F(MenuTest, TrackPopupMenuAsksTheAgent) {
  agent.ExpectMenu(ID_UNCHECK_ALL).ExpectMenu(ID_DISABLED).ExpectMenu(0).ExpectMenu(ID_CHECK_ALL);
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 10, 10, &owner));
  EXPECT_TRUE(owner.commands.empty());  // posted: arrives with the next pump
  halvory::platform::PumpMessages();
  EXPECT_EQ(owner.commands, std::vector<UINT>{ID_UNCHECK_ALL});
  // A grayed item cannot be chosen; dismissing chooses nothing.
  EXPECT_FALSE(menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, &owner));
  EXPECT_FALSE(menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, &owner));
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), BOOL(ID_CHECK_ALL));
  halvory::platform::PumpMessages();
  EXPECT_EQ(owner.commands, std::vector<UINT>{ID_UNCHECK_ALL});  // RETURNCMD sends nothing
  ASSERT_EQ(agent.Problems().size(), 1u);
  EXPECT_NE(agent.Problems()[0].find("40003"), std::string::npos);
  EXPECT_EQ(agent.Events()[0].text, "Check all|Uncheck all|Disabled");
}

}  // namespace
}  // namespace halvory::test
