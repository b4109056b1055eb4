/*
 * Drives the resource library interface end to end: the tests write JSON resource files into a
 * fresh folder, load them and check what the lookup functions answer. The fixture puts one
 * well-formed English file on disk before each test, and the tests for malformed files and menus
 * write theirs beside it. A failure is mostly judged by two things together, the false or null
 * answer and a fragment of LastResourceError(), read before another failing call can replace it.
 * Load counts and the current resource handle live outside the fixture, so tests free what they
 * loaded and put the previous handle back.
 */
#include "platform/lang/ResourceLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace halvory::platform;

// A fresh folder per test, under the folder CTest names (or the system's temporary folder).
fs::path MakeTempDir() {
  const char* base = std::getenv("HALVORY_TEST_TMP");
  fs::path root = base ? fs::path(base) : fs::temp_directory_path();
  // mkdtemp creates only the last path component, so the root has to exist first.
  fs::create_directories(root);
  std::string pattern = (root / "lang-XXXXXX").string();
  // The six X characters are overwritten in place, so the call needs a writable buffer and the
  // name must be read back from the same string afterwards.
  char* made = mkdtemp(pattern.data());
  // ASSERT_NE cannot be used in a function that returns a value, so a failure here marks the test
  // as failed but lets it run on.
  EXPECT_NE(made, nullptr);
  return fs::path(pattern);
}

// Parent folders are made first because an ofstream does not create them. Binary mode keeps the
// bytes as given, and the temporary stream closes at the end of its statement, so the content is
// on disk before the caller loads it.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Two controls share id -1 on purpose: the ban on duplicate ids must not apply to labels nobody
// addresses. The last combo box entry is an empty text that has to survive as an entry. The image
// files named here are never written, so loading must succeed without opening them.
const char* kEnglish = R"({
  "language": "english",
  "strings": { "101": "Geometry Check", "102": "%s : Resource DLL could not be found.", "2858": "Größer" },
  "dialogs": {
    "145": { "caption": "Add views", "rect": [0, 0, 200, 100],
             "controls": [
               { "id": 1, "kind": "button", "caption": "OK", "style": ["default"] },
               { "id": 2, "kind": "button", "caption": "Cancel" },
               { "id": 1001, "kind": "edit", "rect": [10, 10, 80, 12] },
               { "id": -1, "kind": "static", "caption": "Views:" },
               { "id": -1, "kind": "static", "caption": "Second label" },
               { "id": 1002, "kind": "combobox", "items": ["Any", "Blind", ""] }
             ] }
  },
  "bitmaps": { "301": "images/strip.png" },
  "icons": { "319": "images/report.png" },
  "toolbars": { "458": [1, 16, 15, 3, 32771, 0, 65535] }
})";

class ResourceLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir();
    Write(dir / "lang" / "english" / "OstreloCvResu.json", kEnglish);
  }
  fs::path dir;
};

TEST_F(ResourceLibraryTest, LoadsByLibraryPathAndReadsStringsAndTemplates) {
  // The library name the suite composes ends in .dll; its resource file is the .json beside.
  std::string dll = (dir / "lang" / "english" / "OstreloCvResu.dll").string();
  HINSTANCE h = LoadResourceLibrary(dll);
  ASSERT_NE(h, nullptr) << LastResourceError();
  EXPECT_TRUE(IsResourceLibrary(h));

  std::string text;
  ASSERT_TRUE(LoadResourceString(h, 101, text));
  EXPECT_EQ(text, "Geometry Check");
  ASSERT_TRUE(LoadResourceString(h, 2858, text));
  EXPECT_EQ(text, "Größer");

  DialogTemplate t;
  ASSERT_TRUE(LoadDialogTemplate(h, 145, t));
  EXPECT_EQ(t.caption, "Add views");
  ASSERT_EQ(t.controls.size(), 6u);
  EXPECT_EQ(t.controls[0].kind, ControlKind::Button);
  EXPECT_TRUE(t.controls[0].HasStyle("default"));
  EXPECT_EQ(t.controls[2].id, 1001);
  // The file gives position and size, the template gives edges: [10, 10, 80, 12] has its right
  // edge at 10 + 80 = 90.
  EXPECT_EQ(t.controls[2].rect.right, 90);
  EXPECT_TRUE(t.controls[2].items.empty());
  EXPECT_EQ(t.controls[5].items, (std::vector<std::string>{"Any", "Blind", ""}));

  fs::path bitmap;
  ASSERT_TRUE(FindResourceBitmap(h, 301, bitmap));
  EXPECT_EQ(bitmap, dir / "lang" / "english" / "images" / "strip.png");
  fs::path icon;
  ASSERT_TRUE(FindResourceIcon(h, 319, icon));
  EXPECT_EQ(icon, dir / "lang" / "english" / "images" / "report.png");
  // Id 301 exists in this file, but as a bitmap, which shows that each kind of resource has its
  // own id space.
  EXPECT_FALSE(FindResourceIcon(h, 301, icon)) << "bitmaps are no icons";
  EXPECT_NE(LastResourceError().find("icon 301 not found"), std::string::npos) << LastResourceError();

  // A toolbar resource is its words as little-endian bytes.
  HRSRC toolbar = FindResource(h, 458, RT_TOOLBAR);
  ASSERT_NE(toolbar, nullptr) << LastResourceError();
  // Seven words of two bytes each. The size is asserted before the comparison below, which reads
  // as many bytes as expected holds.
  ASSERT_EQ(SizeofResource(h, toolbar), 14u);
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(h, toolbar)));
  // The low byte comes first: 32771 is 0x8003 and is stored as 0x03, 0x80.
  const std::uint8_t expected[] = {1, 0, 16, 0, 15, 0, 3, 0, 0x03, 0x80, 0, 0, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), bytes));
  EXPECT_EQ(FindResource(h, 459, RT_TOOLBAR), nullptr);
  EXPECT_NE(LastResourceError().find("toolbar 459 not found"), std::string::npos) << LastResourceError();
  EXPECT_EQ(FindResource(h, 458, 2), nullptr) << "bitmaps are no raw resources";

  // A second load is the same library, counted twice.
  HINSTANCE again = LoadResourceLibrary((dir / "lang" / "english" / "OstreloCvResu.json").string());
  EXPECT_EQ(again, h);
  // Two loads need two frees. The first leaves the handle alive, the second ends it, and a third
  // is refused instead of counting below zero.
  EXPECT_TRUE(FreeResourceLibrary(h));
  EXPECT_TRUE(IsResourceLibrary(h));
  EXPECT_TRUE(FreeResourceLibrary(h));
  EXPECT_FALSE(IsResourceLibrary(h));
  EXPECT_FALSE(FreeResourceLibrary(h));
}

TEST_F(ResourceLibraryTest, MissingFileIdAndHandleAreReportedErrors) {
  EXPECT_EQ(LoadResourceLibrary((dir / "lang" / "german" / "OstreloCvResu.dll").string()), nullptr);
  EXPECT_NE(LastResourceError().find("resource file not found"), std::string::npos) << LastResourceError();

  HINSTANCE h = LoadResourceLibrary((dir / "lang" / "english" / "OstreloCvResu.dll").string());
  ASSERT_NE(h, nullptr);
  // The text starts with a known value to prove that a failed lookup leaves the caller's output
  // untouched.
  std::string text = "kept";
  EXPECT_FALSE(LoadResourceString(h, 9999, text));
  EXPECT_EQ(text, "kept");
  EXPECT_NE(LastResourceError().find("string 9999 not found"), std::string::npos) << LastResourceError();

  DialogTemplate t;
  EXPECT_FALSE(LoadDialogTemplate(h, 146, t));
  EXPECT_NE(LastResourceError().find("dialog 146"), std::string::npos);

  // A handle that was never issued is refused without being looked into.
  auto forged = reinterpret_cast<HINSTANCE>(std::uintptr_t(0x1234560));
  EXPECT_FALSE(LoadResourceString(forged, 101, text));
  EXPECT_NE(LastResourceError().find("not a loaded resource library"), std::string::npos);
  EXPECT_FALSE(LoadResourceString(nullptr, 101, text));
  FreeResourceLibrary(h);
}

TEST_F(ResourceLibraryTest, MalformedFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* content;
    const char* reason;
  };
  // Each reason is only a fragment of the expected message, so the wording around it may change.
  // Several rows sit at a limit: 65536 is one past the largest 16-bit word and -2 lies below the
  // smallest. Image paths are tried both climbing out with ".." and absolute. A menu item with
  // both "id" and "items" is refused just like one with neither, and the last row expects the
  // message to name the path down to the sub-menu.
  const Case cases[] = {
      {"{ not json", "not a well-formed resource file"},
      {R"({"strings": {"abc": "x"}})", "string id \"abc\" is not a number"},
      {R"({"strings": {"1": 5}})", "string 1 is not a text"},
      {R"({"dialogs": {"7": {"controls": [{"id": 1, "kind": "knob"}]}}})", "no known \"kind\""},
      {R"({"dialogs": {"7": {"controls": [{"id": 3, "kind": "edit"}, {"id": 3, "kind": "edit"}]}}})", "control id 3 twice"},
      {R"({"bitmaps": {"1": "../outside.png"}})", "inside the resource folder"},
      {R"({"bitmaps": {"1": "/etc/passwd"}})", "inside the resource folder"},
      {R"({"icons": {"319": "../outside.png"}})", "icon 319 must name a file inside the resource folder"},
      {R"({"icons": {"x": "a.png"}})", "icon id \"x\" is not a number"},
      {R"({"icons": ["a.png"]})", "\"icons\" must be an object"},
      {R"({"dialogs": {"7": {"controls": [{"id": 3, "kind": "edit", "items": ["a"]}]}}})", "control 3 is no combo box or list box"},
      {R"({"dialogs": {"7": {"controls": [{"id": 3, "kind": "combobox", "items": "a"}]}}})", "\"items\" must be a list of texts"},
      {R"({"dialogs": {"7": {"controls": [{"id": 3, "kind": "listbox", "items": ["a", 2]}]}}})", "\"items\" must be a list of texts"},
      {R"([1, 2])", "top level must be an object"},
      {R"({"toolbars": {"458": [1, 16, 65536]}})", "toolbar 458 must be a list of 16-bit words"},
      {R"({"toolbars": {"458": [1, -2]}})", "toolbar 458 must be a list of 16-bit words"},
      {R"({"toolbars": {"458": "1 16 15"}})", "toolbar 458 must be a list of 16-bit words"},
      {R"({"menus": {"m": []}})", "menu id \"m\" is not a number"},
      {R"({"menus": {"318": {"id": 1}}})", "menu 318: menu items must be a list"},
      {R"({"menus": {"318": [{"id": 70000, "text": "x"}]}})", "command id from 0 to 65535"},
      {R"({"menus": {"318": [{"text": "x"}]}})", "needs either an \"id\" or \"items\""},
      {R"({"menus": {"318": [{"text": "x", "id": 1, "items": []}]}})", "needs either an \"id\" or \"items\""},
      {R"({"menus": {"318": [{"separator": true, "text": "x"}]}})", "a separator is"},
      {R"({"menus": {"318": [{"text": "Sub", "items": [{"id": 2}]}]}})", "menu 318 > Sub: a menu item needs a \"text\""},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Names run bad0.json, bad1.json and so on. A file already loaded answers its existing handle,
    // so with a shared name one wrongly accepted case could spoil the result of the next.
    fs::path file = dir / ("bad" + std::to_string(n++) + ".json");
    Write(file, c.content);
    // EXPECT instead of ASSERT lets the remaining rows run after a mismatch, and the printed
    // content tells which row failed.
    EXPECT_EQ(LoadResourceLibrary(file.string()), nullptr) << c.content;
    EXPECT_NE(LastResourceError().find(c.reason), std::string::npos) << c.content << " -> " << LastResourceError();
  }
}

TEST_F(ResourceLibraryTest, MenusKeepTheirItemsSeparatorsAndSubMenus) {
  fs::path file = dir / "menus.json";
  Write(file, R"({"menus": {"491": [{"text": "Pick", "items": [
      {"id": 32771, "text": "Clear"}, {"separator": true},
      {"text": "More", "items": [{"id": 32772, "text": "Deeper"}]}]}]}})");
  HINSTANCE h = LoadResourceLibrary(file.string());
  ASSERT_NE(h, nullptr) << LastResourceError();
  MenuTemplate menu;
  ASSERT_TRUE(LoadMenuTemplate(h, 491, menu));
  EXPECT_EQ(menu.id, 491u);
  ASSERT_EQ(menu.items.size(), 1u);
  // This refers into menu, so it must not be used once menu is filled again; the lookup of 492
  // below comes after its last use.
  const MenuItemTemplate& pick = menu.items[0];
  // The file never says "popup"; having "items" is what makes an entry a sub-menu.
  EXPECT_TRUE(pick.popup);
  EXPECT_EQ(pick.text, "Pick");
  ASSERT_EQ(pick.items.size(), 3u);
  EXPECT_EQ(pick.items[0].id, 32771u);
  EXPECT_EQ(pick.items[0].text, "Clear");
  EXPECT_TRUE(pick.items[1].separator);
  EXPECT_TRUE(pick.items[2].popup);
  ASSERT_EQ(pick.items[2].items.size(), 1u);
  EXPECT_EQ(pick.items[2].items[0].id, 32772u);
  EXPECT_FALSE(LoadMenuTemplate(h, 492, menu));
  EXPECT_NE(LastResourceError().find("menu 492 not found"), std::string::npos) << LastResourceError();
  FreeResourceLibrary(h);
}

TEST_F(ResourceLibraryTest, CurrentResourceHandleIsWhatTheClassLibraryReads) {
  HINSTANCE previous = AfxGetResourceHandle();
  HINSTANCE h = LoadResourceLibrary((dir / "lang" / "english" / "OstreloCvResu.dll").string());
  AfxSetResourceHandle(h);
  std::string text;
  EXPECT_TRUE(LoadResourceString(AfxGetResourceHandle(), 101, text));
  AfxSetResourceHandle(previous);
  FreeResourceLibrary(h);
  // A freed library's handle answers nothing even if someone kept it current.
  AfxSetResourceHandle(h);
  EXPECT_FALSE(LoadResourceString(AfxGetResourceHandle(), 101, text));
  // Puts the earlier handle back so that later tests do not start with a freed one as current.
  AfxSetResourceHandle(previous);
}

}  // namespace
}  // namespace halvory::test
