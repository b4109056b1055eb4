/*
 * Exercises a tree of named, typed settings against the registry: the stored form of the value
 * kinds, the way back from store to memory, and lookups through nested nodes. Tests either save
 * through the tree and inspect the raw registry bytes, or plant raw bytes and let the tree read
 * them, so saving and loading are not checked merely against each other. The fixture's tests share
 * one registry path, but each points an environment variable at a database in its own folder. The
 * last test runs without the fixture and so has to stay off the registry.
 */
#include "framework/CSettingsKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/TestFolder.h"
#include "platform/win/Registry.h"

namespace halvory::test {
namespace {

// The settings under test and the raw helpers both use this path, so what one side writes the
// other side finds.
const char* const kPath = "Software\\Corvane\\CORVANE 2020\\Halvory\\SettingsTest";

// Every test works on a registry database of its own.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable is set before the reset here and removed after the reset in TearDown, so both
    // resets run while it names this test's file.
    setenv("HALVORY_REGISTRY", (m_folder / "registry.sqlite").c_str(), 1);
    halvory::platform::ResetRegistryForTests();
  }
  void TearDown() override {
    halvory::platform::ResetRegistryForTests();
    unsetenv("HALVORY_REGISTRY");
  }

  // The data counts only when found is true; a key that does not open and a value that does not
  // exist both leave found false.
  struct Raw {
    bool found = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
  };
  static Raw ReadRaw(const char* path, const char* name) {
    Raw raw;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return raw;
    DWORD size = 0;
    // The first query passes no buffer and yields just the size, the second fills a buffer of that
    // size. For the text "10 -20" the size is 7, because the closing zero is stored too.
    if (RegQueryValueEx(key, name, nullptr, &raw.type, nullptr, &size) == ERROR_SUCCESS) {
      raw.data.resize(size);
      raw.found = RegQueryValueEx(key, name, nullptr, &raw.type, raw.data.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return raw;
  }
  // Stores any bytes under any type, which lets a test plant forms the settings themselves would
  // not write. A failed ASSERT returns from this helper alone; the calling test goes on.
  static void WriteRaw(const char* path, const char* name, DWORD type, const std::vector<BYTE>& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, type, data.data(), DWORD(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Opens without creating, so asking whether the key exists cannot bring it into being.
  static bool KeyExists(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  TestFolder m_folder;
};

std::vector<BYTE> Bytes(const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  return std::vector<BYTE>(b, b + n);
}
// The extra byte is the closing zero, which belongs to the stored form: Text("7") is the two bytes
// 0x37 and 0x00.
std::vector<BYTE> Text(const char* s) { return Bytes(s, std::strlen(s) + 1); }
template <class T>
std::vector<BYTE> Of(T v) {
  // Copies the value as it lies in memory, so the argument's type fixes the length and the machine
  // fixes the byte order. That is why callers spell out std::int32_t or std::int64_t.
  return Bytes(&v, sizeof v);
}

// A tool's settings as the tools declare them.
class CToolSettings : public CSettingsKey {
  DECLARE_DYNCREATE(CToolSettings)

 public:
  // The default constructor is what DECLARE_DYNCREATE needs to make this class by name. The values
  // given here are the defaults that the tests below expect when the registry has nothing usable.
  CToolSettings() : CSettingsKey("Tool", kPath) {
    AddIntValue("Count", -5);
    AddColorValue("Colour", RGB(1, 2, 3));
    AddShortValue("Short", 300);
    AddShortValue("Negative", -2);
    AddDoubleValue("Tolerance", 1.5);
    AddStringValue("Name", "Grüße");
    AddStringValue("Empty", "");
    AddPointValue("Where", CPoint(10, -20));
    AddRectValue("Frame", CRect(0, 0, 640, 480));
  }
};
IMPLEMENT_DYNCREATE(CToolSettings, CSettingsKey)

TEST_F(SettingsTest, EachKindIsStoredInItsFixedForm) {
  CToolSettings settings;
  EXPECT_EQ(settings.SaveToRegistry(), 1);
  // Integers take four bytes, low byte first: -5 is 0xFFFFFFFB and gives FB FF FF FF. RGB keeps
  // red in the lowest byte, so RGB(1, 2, 3) gives 01 02 03 00. Shorts are widened with their sign:
  // 300 is 0x012C and gives 2C 01 00 00, while -2 fills the upper bytes with FF.
  const struct {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  } forms[] = {
      {"Count", REG_DWORD, {0xFB, 0xFF, 0xFF, 0xFF}},
      {"Colour", REG_DWORD, {0x01, 0x02, 0x03, 0x00}},
      {"Short", REG_DWORD, {0x2C, 0x01, 0x00, 0x00}},
      {"Negative", REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"Tolerance", REG_BINARY, Of(1.5)},
      {"Name", REG_SZ, Text("Grüße")},
      {"Empty", REG_SZ, {0x00}},
      {"Where", REG_SZ, Text("10 -20")},
      {"Frame", REG_SZ, Text("0 0 640 480")},
  };
  for (const auto& f : forms) {
    Raw raw = ReadRaw(kPath, f.name);
    ASSERT_TRUE(raw.found) << f.name;
    EXPECT_EQ(raw.type, f.type) << f.name;
    EXPECT_EQ(raw.data, f.data) << f.name;
  }
}

TEST_F(SettingsTest, SavedValuesLoadIntoANewTree) {
  {
    // The first tree is gone before the second one loads, so the values checked below can have
    // come from the registry alone.
    CToolSettings settings;
    settings.SetValue("Count", 42);
    settings.SetValue("Colour", COLORREF(RGB(200, 100, 50)));
    settings.SetValue("Short", short(-32768));
    settings.SetValue("Tolerance", -0.125);
    settings.SetValue("Name", "ünïcode ✓");
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit an
    // int. Together the two coordinates cover both ends of the range that the text form must
    // carry.
    settings.SetValue("Where", CPoint(-2147483647 - 1, 2147483647));
    settings.SetValue("Frame", CRect(-1, -2, 3, 4));
    settings.SaveToRegistry();
  }
  CToolSettings loaded;
  EXPECT_EQ(loaded.LoadFromRegistry(), 1);
  // The numbers start at 0, which is neither their default nor their saved value, so a GetValue
  // that did nothing would be noticed.
  int count = 0;
  COLORREF colour = 0;
  short s = 0;
  double tolerance = 0;
  CString name;
  CPoint where;
  CRect frame;
  loaded.GetValue("Count", count);
  loaded.GetValue("Colour", colour);
  loaded.GetValue("Short", s);
  loaded.GetValue("Tolerance", tolerance);
  loaded.GetValue("Name", name);
  loaded.GetValue("Where", where);
  loaded.GetValue("Frame", frame);
  EXPECT_EQ(count, 42);
  EXPECT_EQ(colour, RGB(200, 100, 50));
  EXPECT_EQ(s, -32768);
  EXPECT_EQ(tolerance, -0.125);
  EXPECT_EQ(name, "ünïcode ✓");
  EXPECT_EQ(where.x, -2147483647 - 1);
  EXPECT_EQ(where.y, 2147483647);
  EXPECT_EQ(frame, CRect(-1, -2, 3, 4));
}

TEST_F(SettingsTest, MissingValuesKeepTheirDefaultsAndTheKeyIsCreated) {
  ASSERT_FALSE(KeyExists(kPath));
  CToolSettings settings;
  EXPECT_EQ(settings.LoadFromRegistry(), 1);
  EXPECT_TRUE(KeyExists(kPath));
  // Loading creates the key but does not write this value back; it stays absent until the save
  // below.
  EXPECT_FALSE(ReadRaw(kPath, "Count").found);
  int count = 0;
  CString name;
  settings.GetValue("Count", count);
  settings.GetValue("Name", name);
  EXPECT_EQ(count, -5);
  EXPECT_EQ(name, "Grüße");
  // The first save writes the defaults.
  settings.SaveToRegistry();
  EXPECT_EQ(ReadRaw(kPath, "Count").data, Of(std::int32_t(-5)));
}

struct BadValue {
  const char* what;
  const char* name;
  DWORD type;
  std::vector<BYTE> data;
};

TEST_F(SettingsTest, ValuesOfTheWrongFormKeepTheDefaultAndAreReported) {
  // Each row breaks one rule of the stored form. Some have the right type and the wrong size, some
  // readable content under the wrong type, such as "7 8" stored as binary. 70000 fits the DWORD
  // but not a short, which ends at 32767, and 99999999999 does not fit a 32-bit coordinate.
  const BadValue bad[] = {
      {"int as text", "Count", REG_SZ, Text("5")},
      {"int of 2 bytes", "Count", REG_DWORD, {0x05, 0x00}},
      {"int of 8 bytes", "Count", REG_BINARY, Of(std::int64_t(5))},
      {"colour as binary", "Colour", REG_BINARY, {1, 2, 3, 4}},
      {"short beyond 16 bits", "Short", REG_DWORD, Of(std::int32_t(70000))},
      {"double of 4 bytes", "Tolerance", REG_BINARY, {0, 0, 0x80, 0x3F}},
      {"double as dword", "Tolerance", REG_DWORD, Of(std::int32_t(1))},
      {"double of 9 bytes", "Tolerance", REG_BINARY, std::vector<BYTE>(9, 0)},
      {"string as dword", "Name", REG_DWORD, Of(std::int32_t(65))},
      {"point of one number", "Where", REG_SZ, Text("7")},
      {"point of letters", "Where", REG_SZ, Text("a b")},
      {"point of three numbers", "Where", REG_SZ, Text("1 2 3")},
      {"point beyond 32 bits", "Where", REG_SZ, Text("99999999999 1")},
      {"point as binary", "Where", REG_BINARY, Text("7 8")},
      {"rect of three numbers", "Frame", REG_SZ, Text("1 2 3")},
      {"rect with trailing words", "Frame", REG_SZ, Text("1 2 3 4 five")},
  };
  for (const BadValue& b : bad) {
    WriteRaw(kPath, b.name, b.type, b.data);
    CToolSettings settings;
    CSettingsValue* value = settings.FindValue(b.name);
    ASSERT_NE(value, nullptr) << b.what;
    ::testing::internal::CaptureStderr();
    // Read is called on the single value because only there does the failure show as 0;
    // LoadFromRegistry below still answers 1 with the same bad value in place.
    EXPECT_EQ(value->Read(&settings), 0) << b.what;
    const std::string report = ::testing::internal::GetCapturedStderr();
    // The report must hold the setting's name in quotes; the rest of its wording is left open.
    EXPECT_NE(report.find(std::string("\"") + b.name + "\""), std::string::npos) << b.what << ": " << report;
    EXPECT_EQ(settings.LoadFromRegistry(), 1) << b.what;

    CToolSettings defaults;
    CSettingsValue* fresh = defaults.FindValue(b.name);
    // Whatever was stored, the value still writes exactly as its default does.
    fresh->Write(&defaults);
    // Comparing stored bytes lets one check serve ints, points and texts alike. The default's
    // bytes must be read here, before the next Write puts the tested value in the same place.
    const Raw expected = ReadRaw(kPath, b.name);
    value->Write(&settings);
    const Raw got = ReadRaw(kPath, b.name);
    EXPECT_EQ(got.type, expected.type) << b.what;
    EXPECT_EQ(got.data, expected.data) << b.what;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kPath, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Several rows use the same name, so the value is removed to let the next round's load meet
    // nothing but its own planted bytes.
    RegDeleteValue(key, b.name);
    RegCloseKey(key);
  }
}

TEST_F(SettingsTest, TextsReadUpToTheirFirstZero) {
  const struct {
    const char* what;
    const char* name;
    std::vector<BYTE> data;
    const char* expected;
  } texts[] = {
      {"without its zero", "Name", {'a', 'b', 'c'}, "abc"},
      {"with an inner zero", "Name", {'a', 0, 'c', 0}, "a"},
      {"empty", "Name", {0}, ""},
      {"point with blanks", "Where", Text("  7   8 "), "7 8"},
  };
  for (const auto& t : texts) {
    WriteRaw(kPath, t.name, REG_SZ, t.data);
    CToolSettings settings;
    EXPECT_EQ(settings.FindValue(t.name)->Read(&settings), 1) << t.what;
    // The point is compared as numbers, so the expected text of its row is not used; blanks
    // before, between and after the two numbers do not matter.
    if (std::string(t.name) == "Where") {
      CPoint p;
      settings.GetValue("Where", p);
      EXPECT_EQ(p.x, 7);
      EXPECT_EQ(p.y, 8);
    } else {
      CString s("unchanged");
      settings.GetValue(t.name, s);
      EXPECT_EQ(s, t.expected) << t.what;
    }
  }
}

TEST_F(SettingsTest, LookupsFollowTheTree) {
  // The tree holds "Twice" three times: 1 and then 2 in the root, and 3 in "Sub". "Deep" hangs two
  // levels down to show that searches descend more than one level.
  CSettingsKey root("Root", kPath);
  root.AddIntValue("Twice", 1);
  root.AddIntValue("Twice", 2);
  auto* sub = new CSettingsKey("Sub", CString(kPath) + "\\Sub");
  sub->AddIntValue("Inner", 7);
  sub->AddIntValue("Twice", 3);
  // This path lies outside the parent's path, so the check after the save can tell a node's own
  // path from its position in the tree.
  auto* subsub = new CSettingsKey("Deep", "Software\\Elsewhere");
  subsub->AddStringValue("Deepest", "d");
  sub->AddChild(subsub);
  root.AddChild(sub);

  // Newest first: the sub-node, added last, is searched before the root's own values.
  int v = 0;
  root.GetValue("Twice", v);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(root.FindKey("Sub"), sub);
  EXPECT_EQ(root.FindKey("Deep"), subsub);
  EXPECT_EQ(root.FindKey("sub"), nullptr);
  EXPECT_EQ(root.FindValue("inner"), nullptr);
  EXPECT_NE(root.FindValue("Deepest"), nullptr);
  // A search covers what hangs below the node and leaves out the node itself.
  EXPECT_EQ(root.FindKey("Root"), nullptr);

  // Undeclared names and values of another type leave the caller's variable alone.
  int untouched = 99;
  root.GetValue("Missing", untouched);
  EXPECT_EQ(untouched, 99);
  double d = 0.5;
  root.GetValue("Inner", d);
  EXPECT_EQ(d, 0.5);
  CString text("keep");
  root.GetValue("Inner", text);
  EXPECT_EQ(text, "keep");
  root.SetValue("Inner", 2.5);  // a double for an int value: ignored
  root.SetValue("Missing", 4);
  root.GetValue("Inner", v);
  EXPECT_EQ(v, 7);

  // Each node writes under its own path; of two equal names the earlier-added one is written
  // last and wins in the registry.
  root.SaveToRegistry();
  // The root's values go out as 2 and then 1 into the same place, leaving 1. The 3 from "Sub" goes
  // to that node's own path and does not interfere.
  EXPECT_EQ(ReadRaw(kPath, "Twice").data, Of(std::int32_t(1)));
  EXPECT_EQ(ReadRaw((std::string(kPath) + "\\Sub").c_str(), "Inner").data, Of(std::int32_t(7)));
  EXPECT_EQ(ReadRaw("Software\\Elsewhere", "Deepest").data, Text("d"));
  EXPECT_FALSE(ReadRaw(kPath, "Inner").found);
}

TEST_F(SettingsTest, AKeyThatCannotBeOpenedFailsQuietly) {
  CToolSettings settings;
  // A made-up handle serves as the root, so opening the key below it fails.
  settings.SetRootKey(reinterpret_cast<HKEY>(std::uintptr_t(0x12345)));
  EXPECT_EQ(settings.OpenKey(), nullptr);
  // Saving and loading answer 1 even though the key did not open, so their result cannot be used
  // to detect this; a single value's Write answers 0.
  EXPECT_EQ(settings.SaveToRegistry(), 1);
  EXPECT_EQ(settings.LoadFromRegistry(), 1);
  int count = 0;
  settings.GetValue("Count", count);
  EXPECT_EQ(count, -5);
  EXPECT_EQ(settings.FindValue("Count")->Write(&settings), 0);
  // SetRootKey hands back the root it replaces, here the made-up handle.
  EXPECT_EQ(settings.SetRootKey(HKEY_CURRENT_USER), reinterpret_cast<HKEY>(std::uintptr_t(0x12345)));
  EXPECT_FALSE(KeyExists(kPath));
}

TEST(CSettingsKey, TellsKeysFromValuesByRunTimeClass) {
  CObject* created = CRuntimeClass::CreateObject("CToolSettings");
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->IsKindOf(RUNTIME_CLASS(CSettingsKey)));
  EXPECT_EQ(RUNTIME_CLASS(CSettingsKey)->m_wSchema, kSettingsSchema);
  auto* key = static_cast<CSettingsKey*>(created);
  CSettingsValue* value = key->FindValue("Frame");
  ASSERT_NE(value, nullptr);
  // Every kind reports the run-time class of the value base.
  EXPECT_EQ(value->GetRuntimeClass(), RUNTIME_CLASS(CSettingsValue));
  // The run-time class separates nodes from values, but cannot tell one kind of value from
  // another.
  EXPECT_FALSE(value->IsKindOf(RUNTIME_CLASS(CSettingsKey)));
  delete created;
  CSettingsKey node;
  EXPECT_TRUE(node.IsSerializable());
  CObject* plain = CRuntimeClass::CreateObject("CSettingsValue");
  ASSERT_NE(plain, nullptr);
  // A bare base value has nothing to store: both calls answer 0, and they accept a null key.
  EXPECT_EQ(static_cast<CSettingsValue*>(plain)->Read(nullptr), 0);
  EXPECT_EQ(static_cast<CSettingsValue*>(plain)->Write(nullptr), 0);
  delete plain;
}

}  // namespace
}  // namespace halvory::test
