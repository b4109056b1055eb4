// The dialog font chosen by the user's language and the host's "Use English language" setting,
// given to a dialog and its direct children, and the small shared functions of the dialogs:
// drop-down widths, enumeration texts, the help file and the descending sort.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "controls/DialogHelpers.h"
#include "controls/fontHelperImpl_c.h"
#include "controls/tests/ControlsFixture.h"
#include "framework/CCvModulePaths.h"
#include "framework/qmMessageMap.h"
#include "platform/mfc/Afx.h"
#include "platform/testing/TestRegistry.h"

namespace halvory::test {
namespace {

// WriteSetting creates this path under HKEY_CURRENT_USER. The two tests that call it open a
// ScopedTestRegistry first, so what they write goes to a file in the test's folder.
constexpr const char* kGeneralKey = "Software\\Corvane\\CORVANE 2020\\General";

class FontTest : public ::testing::Test {
 protected:
  // A setting that was once read stays cached for the process, so a value read by an earlier test
  // would answer here without a look at the registry.
  void SetUp() override { ResetEnglishLanguageCache(); }
  void TearDown() override {
    ResetEnglishLanguageCache();
    platform::ResetSystemSettings();
  }
  // The setting: nullopt leaves the key out, -1 makes the key without the value.
  void WriteSetting(std::optional<int> value) {
    // The ASSERT macros below leave only this helper, not the calling test, so after a failed
    // write the test still runs on to its own expectations.
    if (!value) return;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kGeneralKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (*value >= 0) {
      // A REG_DWORD value is four bytes, so the int is copied into a DWORD and its size is passed
      // along with its address.
      const DWORD v = DWORD(*value);
      ASSERT_EQ(RegSetValueEx(key, "Use English language", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v),
                ERROR_SUCCESS);
    }
    RegCloseKey(key);
  }
  // Holds the registry files. As a fixture member it outlives each ScopedTestRegistry, which is a
  // local of a test body.
  TestFolder m_folder;
};

// Tahoma needs both a Japanese user language and a setting read as 0. A key without the value
// counts as 0, while a missing key gives -1 and with it Segoe UI, so the two kinds of absence must
// not be merged.
TEST_F(FontTest, FontNameByLanguageAndSetting) {
  struct Case {
    WORD language;
    std::optional<int> setting;  // nullopt: no key; -1: key without the value
    int cached;
    const char* face;
  };
  const Case cases[] = {
      {LANG_JAPANESE, 0, 0, "Tahoma"},
      {LANG_JAPANESE, 1, 1, "Segoe UI"},
      {LANG_JAPANESE, -1, 0, "Tahoma"},
      {LANG_JAPANESE, std::nullopt, -1, "Segoe UI"},
      {LANG_ENGLISH, 0, 0, "Segoe UI"},
      {LANG_GERMAN, 0, 0, "Segoe UI"},
      {LANG_CHINESE, std::nullopt, -1, "Segoe UI"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each row gets its own file, registry0.db, registry1.db and so on, or the key written by one
    // row would still be there for a nullopt row. Since n is raised here, failure messages count
    // the rows from 1.
    ScopedTestRegistry registry(m_folder.Path() + "/registry" + std::to_string(n++) + ".db");
    // SetUp runs once for the whole table, so each row has to drop the value cached by the row
    // before.
    ResetEnglishLanguageCache();
    platform::SetUserDefaultLangID(MAKELANGID(c.language, SUBLANG_DEFAULT));
    WriteSetting(c.setting);
    EXPECT_EQ(GetDialogFontName(), CString(c.face)) << n;
    EXPECT_EQ(IsEnglishLanguage(), c.cached) << n;
  }
}

// The answer -1 must not be cached, or a key created later would go unseen. A value that was found
// is kept until ResetEnglishLanguageCache, even when the registry changes from 0 to 1.
TEST_F(FontTest, MissingKeyIsReadAgainAValueOnce) {
  ScopedTestRegistry registry(m_folder.Path() + "/registry.db");
  platform::SetUserDefaultLangID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
  EXPECT_EQ(IsEnglishLanguage(), -1);
  WriteSetting(0);
  EXPECT_EQ(IsEnglishLanguage(), 0);  // the key is there now
  EXPECT_EQ(GetDialogFontName(), CString("Tahoma"));
  WriteSetting(1);
  EXPECT_EQ(IsEnglishLanguage(), 0);  // read once
}

TEST_F(FontTest, FontGoesToTheDialogAndItsDirectChildrenOnly) {
  ScopedTestRegistry registry(m_folder.Path() + "/registry.db");
  // Locals are destroyed in reverse order, so the grandchild goes before its parent and the dialog
  // goes last.
  CWnd dialog, child, other, grandchild;
  ASSERT_TRUE(dialog.Create(nullptr, "dialog", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
  ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 50, 50), &dialog, 1));
  ASSERT_TRUE(other.Create(nullptr, "other", WS_CHILD, CRect(0, 60, 50, 50), &dialog, 2));
  ASSERT_TRUE(grandchild.Create(nullptr, "grandchild", WS_CHILD, CRect(0, 0, 10, 10), &child, 3));
  fontHelperImpl_c helper;
  helper.ApplyFont(nullptr);
  EXPECT_EQ(helper.GetFont().GetSafeHandle(), nullptr);
  helper.ApplyFont(&dialog);
  const HFONT font = helper.GetFont().GetSafeHandle();
  ASSERT_NE(font, nullptr);
  // Comparing handles rather than face names proves that the three windows share the helper's one
  // font, not equal copies of it.
  for (CWnd* w : {&dialog, &child, &other}) {
    ASSERT_NE(w->GetFont(), nullptr);
    EXPECT_EQ(w->GetFont()->GetSafeHandle(), font);
  }
  EXPECT_EQ(grandchild.GetFont(), nullptr);
  LOGFONT lf{};
  helper.GetFont().GetLogFont(&lf);
  EXPECT_EQ(CString(platform::FaceName(lf).c_str()), CString("Segoe UI"));
  // At 96 dots per inch 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11. The minus sign
  // asks for character height instead of cell height.
  EXPECT_EQ(lf.lfHeight, -11);  // 8 points
}

TEST_F(FontTest, DropDownWidthFitsTheWidestEntry) {
  CWnd panel;
  ASSERT_TRUE(panel.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(80, "Tahoma"));
  struct Case {
    std::vector<const char*> entries;
    int margin;
    int width;
  };
  // A cell of the 8-point font is 7 pixels wide.
  const Case cases[] = {
      {{}, kDropDownMargin, 10},
      {{}, kCompareDropDownMargin, 22},
      {{"ab", "abcdef", "abc"}, kDropDownMargin, 6 * 7 + 10},
      {{"ab", "abcdef"}, kCompareDropDownMargin, 6 * 7 + 22},
  };
  int id = 10;
  for (const Case& c : cases) {
    CComboBox combo;
    // The box is created with no width, so the width read back can only come from the fit.
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 0, 20), &panel, UINT(id++)));
    combo.SetFont(&font);
    for (const char* e : c.entries) combo.AddString(e);
    FitComboDropDownWidth(&combo, c.margin);
    EXPECT_EQ(combo.GetDroppedWidth(), c.width) << c.entries.size() << " " << c.margin;
  }
  FitComboDropDownWidth(nullptr);
}

class EnumMessages : public qmMessageMap {
 public:
  bool LoadMessages() override {
    SetAt(7, "Blind");
    // Number 0 is a valid message here, so the lookup may not take 0 for "no message"; value 2 of
    // the map below leads to it.
    SetAt(0, "Through all");
    return true;
  }
};

TEST(DialogHelpers, EnumerationTexts) {
  EnumMessages messages;
  messages.LoadMessages();
  // Value 1 goes to message 7 and so to "Blind". Values 3 and 4 are mapped to numbers without a
  // text and 5 is not mapped at all; all three must give an empty text.
  const std::map<int, int> map = {{1, 7}, {2, 0}, {3, -1}, {4, 99}};
  struct Case {
    const std::map<int, int>* map;
    bool table;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {&map, true, 1, "Blind"}, {&map, true, 2, "Through all"}, {&map, true, 3, ""}, {&map, true, 4, ""},
      {&map, true, 5, ""},      {nullptr, true, 1, ""},         {&map, false, 1, ""},
  };
  for (const Case& c : cases) {
    g_pRVNMsgMap = c.table ? &messages : nullptr;
    EXPECT_EQ(GetEnumText(c.value, c.map), CString(c.text)) << c.value;
  }
  // The global points at a local of this test and would dangle in whatever test runs next.
  g_pRVNMsgMap = nullptr;
}

TEST(DialogHelpers, SortDescending) {
  struct Case {
    std::vector<int> values;
    int count;
    std::vector<int> sorted;
  };
  const Case cases[] = {
      {{3, 1, 2}, 3, {3, 2, 1}},
      {{1, 5, 5, -2, 0}, 5, {5, 5, 1, 0, -2}},
      {{1, 2, 3}, 2, {2, 1, 3}},  // only the first two
      {{1, 2, 3}, 0, {1, 2, 3}},
      {{1, 2, 3}, -1, {1, 2, 3}},
  };
  // The case is taken by value because the sort works in place and the table is const.
  for (Case c : cases) {
    SortDescending(c.values.data(), c.count);
    EXPECT_EQ(c.values, c.sorted) << c.count;
  }
  SortDescending(nullptr, 3);
}

TEST_F(ControlsTest, HelpFileComesFromTheToolsLanguageResources) {
  // Finding the language's help file may not leave another resource handle active, so the handle
  // is compared before and after.
  const HINSTANCE before = AfxGetResourceHandle();
  const CString path = GetHelpFilePath();
  EXPECT_EQ(path, CCvModulePaths(m_app.get()).GetLanguageFolder() + "tool-help.chm");
  EXPECT_EQ(AfxGetResourceHandle(), before);
}

}  // namespace
}  // namespace halvory::test
