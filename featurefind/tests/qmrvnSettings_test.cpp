// The tool's settings key and message table through the application's life: defaults on first
// use, values that reach the registry only at teardown (a second connect stores the first's
// first), outside values the window cannot use, and the message texts.
#include <cmath>
#include <limits>

#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/tests/RavintaFixture.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/win/Registry.h"

namespace halvory::test {
namespace settings_test {

// Gives false both when the key is missing and when the value is, and then leaves the caller's
// variable as it was. The key is opened and not created, so looking before the teardown does not
// itself bring the settings key into being.
bool ReadDword(const char* name, unsigned& value) {
  HKEY h = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, GetRavintaSettingsPath().GetString(), 0, KEY_READ, &h) != ERROR_SUCCESS)
    return false;
  // RegQueryValueEx reads size as the room in data and writes back the length it stored, so it has
  // to be set before the call.
  DWORD type = 0, data = 0, size = sizeof(data);
  const bool ok = RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS;
  RegCloseKey(h);
  if (ok) value = unsigned(data);
  return ok;
}

// Stores the eight bytes of the double as they are, so NaN and the infinities reach the reader
// unchanged. The key is created if this is the first write.
void WriteBinaryDouble(const char* name, double value) {
  HKEY h = nullptr;
  // A failed assertion returns from this helper alone; the calling test goes on.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, GetRavintaSettingsPath().GetString(), 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(h, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(h);
}

// Takes an unsigned value so that a stored -1 can be written as 0xFFFFFFFF.
void WriteDword(const char* name, unsigned value) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, GetRavintaSettingsPath().GetString(), 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const DWORD data = value;
  RegSetValueEx(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
  RegCloseKey(h);
}

using SettingsTest = RavintaTest;

TEST_F(SettingsTest, TheFirstUseStartsFromTheDefaultsAndWritesThemOnlyAtTeardown) {
  ASSERT_TRUE(StartApp());
  qmrvnSettings* settings = GetRVNApp()->GetSettings();
  ASSERT_TRUE(settings);
  // None of the defaults is -1, so a GetValue that leaves its argument untouched shows up in the
  // checks below.
  int category = -1, feature = -1, option = -1, children = -1;
  double factor = -1, tolerance = -1;
  CString features;
  settings->GetValue(kRvnCategoryToFind, category);
  settings->GetValue(kRvnFeatureToFind, feature);
  settings->GetValue(kRvnSimplifiedFeatures, features);
  settings->GetValue(kRvnSimplificationFactor, factor);
  settings->GetValue(kRvnSearchOption, option);
  settings->GetValue(kRvnUnsuppressChildren, children);
  settings->GetValue(kRvnVolumeTolerance, tolerance);
  EXPECT_EQ(category, 0);
  EXPECT_EQ(feature, 0);
  EXPECT_EQ(features.str(), "All");
  EXPECT_DOUBLE_EQ(factor, 0.1);
  EXPECT_EQ(option, 0);
  EXPECT_EQ(children, 0);
  EXPECT_DOUBLE_EQ(tolerance, 0.0);

  // Changed in memory: nothing reaches the registry until the application goes.
  settings->SetValue(kRvnFeatureToFind, 3);
  unsigned stored = 99;
  // False here means that the value does not exist at all, which is stronger than finding an older
  // number.
  EXPECT_FALSE(ReadDword(kRvnFeatureToFind, stored));
  EndApp();
  ASSERT_TRUE(ReadDword(kRvnFeatureToFind, stored));
  EXPECT_EQ(stored, 3u);
  // The category was not changed in this test, so the 0 shows that the teardown writes untouched
  // defaults too.
  ASSERT_TRUE(ReadDword(kRvnCategoryToFind, stored));
  EXPECT_EQ(stored, 0u);
}

TEST_F(SettingsTest, ASecondConnectStoresTheFirstApplicationsValuesBeforeTheSecondReadsThem) {
  ASSERT_TRUE(StartApp());
  GetRVNApp()->GetSettings()->SetValue(kRvnCategoryToFind, 2);
  GetRVNApp()->GetSettings()->SetValue(kRvnVolumeTolerance, 7.5);
  // The control's connect: the earlier application is torn down first.
  GetRVNApp()->OnAppDestroyNotify();
  ASSERT_TRUE(StartApp());
  // Both start at the default, as a second application would see them if it read before the first
  // had stored its values; 2 and 7.5 can come only from the first.
  int category = 0;
  double tolerance = 0;
  GetRVNApp()->GetSettings()->GetValue(kRvnCategoryToFind, category);
  GetRVNApp()->GetSettings()->GetValue(kRvnVolumeTolerance, tolerance);
  EXPECT_EQ(category, 2);
  EXPECT_DOUBLE_EQ(tolerance, 7.5);
}

// Writes raw values to the registry and reads them back through a settings object of its own,
// without starting the application. Each bad value falls back alone: in the third case the
// category becomes 0 while the stored feature 3 stays.
TEST_F(SettingsTest, StoredValuesTheWindowCannotUseReadAsTheirDefaults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    unsigned category, feature;
    double factor, tolerance;
    int wantCategory, wantFeature;
    double wantFactor, wantTolerance;
  } const cases[] = {
      {2, 9, 0.25, 12.5, 2, 9, 0.25, 12.5},          // usable as stored
      {4, 10, -0.5, -1.0, 0, 0, 0.1, 0.0},           // past the lists, negative
      {0xFFFFFFFFu, 3, nan, inf, 0, 3, 0.1, 0.0},    // -1, not finite
      {1, 4, -inf, 0.0, 1, 0, 0.1, 0.0},             // category 1 has four types
      {3, 5, 3.0, 100.0, 3, 5, 3.0, 100.0},          // the whole tolerance range
      {3, 6, 0.0, 100.5, 3, 0, 0.0, 0.0},            // beyond a percentage; six types
  };
  // The number of feature types in each category, which is the limit for the feature index. A
  // stored 4 is too large for category 1 but would fit category 2.
  const int categorySizes[] = {4, 4, 10, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.category << " " << c.feature << " " << c.factor << " " << c.tolerance);
    WriteDword(kRvnCategoryToFind, c.category);
    WriteDword(kRvnFeatureToFind, c.feature);
    WriteBinaryDouble(kRvnSimplificationFactor, c.factor);
    WriteBinaryDouble(kRvnVolumeTolerance, c.tolerance);
    qmrvnSettings settings;
    settings.LoadFromRegistry();
    // The category is read first because its corrected value picks the limit for the feature. With
    // 4 and 10 stored, the category reads as 0, and 10 is then past that category's four types and
    // reads as 0 as well.
    const int category = settings.GetCategoryIndex(4);
    EXPECT_EQ(category, c.wantCategory);
    EXPECT_EQ(settings.GetFeatureIndex(categorySizes[category]), c.wantFeature);
    // Zero and values above 1 pass as stored; negative, infinite and NaN factors give 0.1.
    EXPECT_DOUBLE_EQ(settings.GetSimplificationFactor(), c.wantFactor);
    // Both ends of 0 to 100 are usable, while 100.5 falls back to 0 and is not cut to 100.
    EXPECT_DOUBLE_EQ(settings.GetVolumeTolerance(), c.wantTolerance);
  }
}

TEST_F(SettingsTest, TheMessageTableIsTheFeatureModelsAndLeavesOutMissingStrings) {
  EXPECT_EQ(GetMessageText(197).str(), "");  // no table before the start
  ASSERT_TRUE(StartApp());
  // The global pointer and the application's table have to be the same object, so the feature
  // model's messages come from the tool's strings.
  EXPECT_EQ(g_pSRVMsgMap, static_cast<qmMessageMap*>(GetRVNApp()->GetMessageTable()));
  for (const auto& e : qmrvncvMsgMap::Table()) {
    SCOPED_TRACE(e.messageId);
    EXPECT_FALSE(RavintaString(e.stringId).empty());
    EXPECT_EQ(GetMessageText(e.messageId).str(), RavintaString(e.stringId));
  }
  EXPECT_EQ(GetMessageText(197).str(), RavintaString(2983));
  // An id without a text gives an empty string, also while the table is there.
  EXPECT_EQ(GetMessageText(3).str(), "");
}

}  // namespace settings_test
}  // namespace halvory::test
