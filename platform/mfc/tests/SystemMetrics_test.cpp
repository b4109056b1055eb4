// The system's metrics, its non-client metrics in both record sizes, its version, and the
// application's profile integers in the registry.
#include "platform/mfc/SystemMetrics.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"
#include "platform/win/Registry.h"

namespace halvory::test {
namespace {

// Settings changed by a test belong to the whole process, so they are reset after each one.
// Without that, a changed metric or version would carry over into the next test.
class SystemSettings : public ::testing::Test {
 protected:
  void TearDown() override { platform::ResetSystemSettings(); }
};

TEST_F(SystemSettings, MetricsOfTheHeadlessScreen) {
  // The last row uses an index that has no metric, and the answer is 0. The same index gives 5
  // once a value has been set for it.
  struct Case {
    int index;
    int value;
  } cases[] = {{SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080}, {SM_CXDRAG, 4},       {SM_CYDRAG, 4},
               {SM_CXEDGE, 2},      {SM_CYEDGE, 2},      {SM_CXMENUCHECK, 15}, {SM_CYMENUCHECK, 15},
               {SM_CXICON, 32},     {SM_CYICON, 32},     {SM_CYCAPTION, 23},   {999, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  platform::SetSystemMetric(SM_CXDRAG, 12);
  platform::SetSystemMetric(999, 5);
  EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 12);
  EXPECT_EQ(GetSystemMetrics(SM_CYDRAG), 4) << "one metric at a time";
  EXPECT_EQ(GetSystemMetrics(999), 5);
  // Called directly as well as in TearDown, so that the return from 12 to 4 can be checked.
  platform::ResetSystemSettings();
  EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 4);
}

TEST_F(SystemSettings, NonClientMetricsInBothRecordSizes) {
  // The shorter size leaves out iPaddedBorderWidth, the last field, as in records from before it
  // was added. Both sizes must be accepted.
  for (UINT size : {UINT(sizeof(NONCLIENTMETRICS)), UINT(sizeof(NONCLIENTMETRICS) - sizeof(int))}) {
    SCOPED_TRACE(size);
    NONCLIENTMETRICS m;
    // A pattern instead of zeros, so that a field the call leaves alone can be told from one set
    // to 0. Four such bytes read as 0xABABABAB.
    std::memset(&m, 0xAB, sizeof(m));
    m.cbSize = size;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, size, &m, 0));
    EXPECT_EQ(m.cbSize, size);
    EXPECT_EQ(m.lfMessageFont.lfHeight, -12);
    EXPECT_EQ(m.lfMessageFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(platform::FaceName(m.lfMessageFont), "Segoe UI");
    EXPECT_EQ(m.iCaptionHeight, 22);
    if (size == sizeof(NONCLIENTMETRICS))
      EXPECT_EQ(m.iPaddedBorderWidth, 4);
    else
      EXPECT_EQ(m.iPaddedBorderWidth, int(0xABABABAB)) << "the shorter record ends before the last field";
    // Now the record and the argument disagree. For the shorter size, size + 4 is the full
    // record's size, so a size valid by itself is refused too.
    m.cbSize = size + 4;
    EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, size, &m, 0)) << "the record's size must agree";
  }
  NONCLIENTMETRICS m{};
  // Here the record and the argument agree on 340, so the refusal is about the size itself.
  m.cbSize = 340;
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 340, &m, 0)) << "no other size";
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 504, nullptr, 0));

  // The message font is what the system says, and measures by the cell rule.
  LOGFONT large{};
  // A negative height gives the character height without internal leading. The line cell is
  // taller: 24 is expected to measure 32, a ratio of 4 to 3.
  large.lfHeight = -24;
  platform::SetFaceName(large, "Tahoma");
  platform::SetMessageFont(large);
  // The record still says 340 from the refused call, so its size has to be set again.
  m.cbSize = sizeof(m);
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0));
  EXPECT_EQ(platform::FaceName(m.lfMessageFont), "Tahoma");
  EXPECT_EQ(platform::FaceName(m.lfCaptionFont), "Segoe UI") << "only the message font changed";
  EXPECT_EQ(platform::FontMetrics(m.lfMessageFont).tmHeight, 32);
  EXPECT_EQ(platform::FontMetrics(platform::CurrentNonClientMetrics().lfMessageFont).tmHeight, 32);
}

TEST_F(SystemSettings, TheSystemsVersion) {
  OSVERSIONINFO info{};
  // The record was zeroed, so its size field is 0 and the call fails. The size is set once and
  // holds for both later calls.
  EXPECT_FALSE(GetVersionEx(&info)) << "the record's size is not set";
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  platform::SetSystemVersion(5, 1);
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
}

TEST(Profile, IntegersLiveInTheRegistryUnderTheApplicationsKey) {
  TestFolder folder;
  // The registry keeps its file in the folder. Being declared after it, the registry is destroyed
  // first, before the folder goes.
  ScopedTestRegistry registry(folder / "registry.sqlite");
  CWinApp app("Quarry");
  EXPECT_EQ(app.GetProfileKeyPath(), "Software\\Quarry");
  // The registry key adds a level between Software and the application's name, so it must be set
  // before values are written or they land under another path.
  app.SetRegistryKey("Halvory Tests");
  EXPECT_EQ(app.GetProfileKeyPath(), "Software\\Halvory Tests\\Quarry");
  // GetProfileInt returns an unsigned value, and the cast back to int is what makes -1 here and
  // -40 below compare as written.
  EXPECT_EQ(int(app.GetProfileInt("Settings", "X", -1)), -1) << "missing: the default";
  struct Case {
    const char* entry;
    int value;
  } cases[] = {{"X", 250}, {"Y", -40}, {"Big", 2147483647}};
  for (const Case& c : cases) {
    ASSERT_TRUE(app.WriteProfileInt("Settings", c.entry, c.value));
    EXPECT_EQ(int(app.GetProfileInt("Settings", c.entry, 0)), c.value) << c.entry;
  }
  // Stored as a 32-bit value under the key, where other programs find it.
  HKEY key = nullptr;
  // Opens the section as a plain registry key, past the profile functions, to check where and how
  // the value is stored. Write access is for the text value added further down.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Halvory Tests\\Quarry\\Settings", 0, KEY_READ | KEY_WRITE, &key), ERROR_SUCCESS);
  // size goes in as the room in value and comes back as the bytes stored, so it needs its starting
  // value.
  DWORD type = 0, value = 0, size = sizeof(value);
  ASSERT_EQ(RegQueryValueEx(key, "X", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 250u);
  // A value of another type is not an integer of the profile.
  const char text[] = "12";
  ASSERT_EQ(RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text)), ERROR_SUCCESS);
  RegCloseKey(key);
  // The text "12" is not converted: a value of the wrong type counts as missing and gives the
  // default 7.
  EXPECT_EQ(int(app.GetProfileInt("Settings", "Text", 7)), 7);

  // With no name there is no key path: the write fails and the read gives its default 3, not the
  // 250 stored for Quarry.
  CWinApp nameless;
  EXPECT_FALSE(nameless.WriteProfileInt("Settings", "X", 1)) << "no name, no profile";
  EXPECT_EQ(int(nameless.GetProfileInt("Settings", "X", 3)), 3);
  platform::SetAppName("");  // the application object named the message boxes
}

}  // namespace
}  // namespace halvory::test
