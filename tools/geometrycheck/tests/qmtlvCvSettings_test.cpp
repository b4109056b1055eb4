// The tool's registry key: first-start defaults, the stored forms of the values, what
// registration writes, and thresholds that cannot be used.
#include <cmath>
#include <cstring>
#include <limits>

#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace {

using TlvSettings = GeometryCheckTest;

// The raw helpers below reach the registry through this path, past the settings classes, so a test
// can compare what is stored with what those classes report. It must name the key that the classes
// use.
const std::string kKey = "Software\\Corvane\\CORVANE 2020\\Halvory\\Tolvane";

// A value as the registry holds it: type and bytes; type 0 when it is missing.
struct RawValue {
  DWORD type = 0;
  std::vector<unsigned char> bytes;
};

// Opens the key for reading only, so looking never creates it. A missing key or value comes back
// as type 0 with no bytes, which lets a test prove that nothing was written.
RawValue ReadRaw(const char* name) {
  RawValue raw;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return raw;
  DWORD size = 0;
  // The first query passes no buffer and only learns the size; the second fills the buffer sized
  // from it.
  if (RegQueryValueEx(key, name, nullptr, &raw.type, nullptr, &size) == ERROR_SUCCESS) {
    raw.bytes.resize(size);
    RegQueryValueEx(key, name, nullptr, &raw.type, raw.bytes.data(), &size);
  } else {
    raw.type = 0;
  }
  RegCloseKey(key);
  return raw;
}

// Creates the key when needed, since a test may store a value before any settings class has saved.
// The ASSERT ends this helper alone, not the calling test.
void WriteRaw(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

// Stores the bytes of the double as they lie in memory, so no rounding through text takes place
// and even a NaN can be stored.
void WriteDouble(const char* name, double value) { WriteRaw(name, REG_BINARY, &value, sizeof value); }
void WriteInt(const char* name, DWORD value) { WriteRaw(name, REG_DWORD, &value, sizeof value); }
void WriteText(const char* name, const std::string& text) {
  // The size counts the terminating zero: \"1,3,\" is stored as five bytes.
  WriteRaw(name, REG_SZ, text.c_str(), DWORD(text.size() + 1));
}

int IntOf(CSettingsKey& s, const char* name) {
  // A value that no setting in these tests has, so a name that GetValue did not fill shows up as
  // -99 instead of passing for a switch that is off.
  int v = -99;
  s.GetValue(name, v);
  return v;
}
double DoubleOf(CSettingsKey& s, const char* name) {
  double v = -99;
  s.GetValue(name, v);
  return v;
}
CString TextOf(CSettingsKey& s, const char* name) {
  // Keeps a value that was not read apart from one that is empty text, which is the expected
  // default of both view lists.
  CString v = "unset";
  s.GetValue(name, v);
  return v;
}

TEST_F(TlvSettings, AFirstStartHasEveryCheckOnWithTheDefaultThresholds) {
  qmtlvCvSettings settings;
  settings.Load();
  for (const char* name : {"CheckSliverFace", "CheckSmallFace", "CheckDiscontFace", "CheckSmallEdge", "CheckKnifeEdge",
                           "CheckDiscontEdge", "CheckKnifeVertex", "CheckInsignificantGeometry", "CheckSharpAngles",
                           "CheckDiscontinuousGeometry"})
    EXPECT_EQ(IntOf(settings, name), 1) << name;
  for (const char* name : {"ParamSliverFace", "ParamSmallFace", "ParamSmallEdge"})
    EXPECT_EQ(DoubleOf(settings, name), 1e-4) << name;
  for (const char* name : {"ParamKnifeEdge", "ParamKnifeVertex"}) EXPECT_EQ(DoubleOf(settings, name), 5.0) << name;
  EXPECT_EQ(TextOf(settings, "ToolVersion"), "3.1");
  qmtlvCvReportSettings report;
  report.LoadFromRegistry();
  EXPECT_EQ(IntOf(report, "bAdditionalViewsOpt"), 0);
  EXPECT_EQ(TextOf(report, "ViewIDList"), "");
  EXPECT_EQ(TextOf(report, "UserDefinedViewList"), "");
  // Both classes have loaded by now, and the value is still missing: the defaults live in memory
  // until something is saved.
  EXPECT_EQ(ReadRaw("CheckSmallEdge").type, 0u) << "reading wrote something";
}

TEST_F(TlvSettings, SwitchesAreDwordsThresholdsTheEightBytesOfTheDouble) {
  const double awkward = 0.1 + 0.2;  // no short decimal text gives these bytes back
  {
    qmtlvCvSettings settings;
    // Only two values are changed, yet the tool version is expected in the registry below, because
    // saving writes unchanged values too.
    settings.SetValue("CheckSmallEdge", 0);
    settings.SetValue("ParamKnifeEdge", awkward);
    settings.SaveToRegistry();
  }
  RawValue check = ReadRaw("CheckSmallEdge");
  EXPECT_EQ(check.type, DWORD(REG_DWORD));
  ASSERT_EQ(check.bytes.size(), 4u);
  EXPECT_EQ(check.bytes, (std::vector<unsigned char>{0, 0, 0, 0}));
  RawValue angle = ReadRaw("ParamKnifeEdge");
  EXPECT_EQ(angle.type, DWORD(REG_BINARY));
  ASSERT_EQ(angle.bytes.size(), 8u);
  EXPECT_EQ(std::memcmp(angle.bytes.data(), &awkward, 8), 0);
  RawValue version = ReadRaw("ToolVersion");
  EXPECT_EQ(version.type, DWORD(REG_SZ));
  // The length 4 keeps the zero after the three characters, which the stored text includes.
  EXPECT_EQ(std::string(version.bytes.begin(), version.bytes.end()), std::string("3.1", 4));

  qmtlvCvSettings again;
  again.Load();
  const double back = DoubleOf(again, "ParamKnifeEdge");
  // Compares the bytes, so even a difference in the last bit, such as one left by a trip through
  // decimal text, would show.
  EXPECT_EQ(std::memcmp(&back, &awkward, 8), 0);
  EXPECT_EQ(IntOf(again, "CheckSmallEdge"), 0);
}

// Registration writes the tool version and the report options only where the user has none:
// the views a user chose survive a repair installation, and no check value is written.
TEST_F(TlvSettings, RegistrationWritesOnlyWhatIsNotStoredYet) {
  // These three stand for choices of the user. The other values stay missing, so one registration
  // meets both cases: stored values to keep and absent ones to fill in.
  WriteInt("bAdditionalViewsOpt", 1);
  WriteText("ViewIDList", "1,3,");
  WriteInt("CheckSmallEdge", 0);
  EXPECT_EQ(DllRegisterServer(), S_OK);
  qmtlvCvReportSettings report;
  report.LoadFromRegistry();
  EXPECT_EQ(IntOf(report, "bAdditionalViewsOpt"), 1);
  EXPECT_EQ(TextOf(report, "ViewIDList"), "1,3,");
  // The default of this list is empty text, so the stored type is looked at: it tells an empty
  // value from a missing one.
  EXPECT_EQ(ReadRaw("UserDefinedViewList").type, DWORD(REG_SZ)) << "a missing report value is written";
  EXPECT_EQ(ReadRaw("ToolVersion").type, DWORD(REG_SZ));
  RawValue check = ReadRaw("CheckSmallEdge");
  ASSERT_EQ(check.bytes.size(), 4u);
  EXPECT_EQ(check.bytes[0], 0) << "registration changed a check switch";
  EXPECT_EQ(ReadRaw("ParamSmallEdge").type, 0u) << "registration wrote a threshold";
  EXPECT_EQ(ReadRaw("CheckKnifeEdge").type, 0u) << "registration wrote a check switch";
}

// A stored threshold that no number box could show (not a number, or outside the boxes'
// range) is not used: the default stands in for it. Values inside the range are kept.
TEST_F(TlvSettings, UnusableStoredThresholdsFallBackToTheirDefaults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    // Each pair holds what the registry has and what Load must give. Lengths fail here as NaN,
    // below zero and above the range; angles fail at exactly 0 and above 180.
    double stored, loaded;
  } cases[] = {
      {"ParamSmallEdge", nan, 1e-4},     {"ParamSmallFace", -1.0, 1e-4},    {"ParamSliverFace", 30000.0, 1e-4},
      {"ParamKnifeEdge", 0.0, 5.0},      {"ParamKnifeVertex", 200.0, 5.0},
  };
  for (const Case& c : cases) WriteDouble(c.name, c.stored);
  qmtlvCvSettings settings;
  settings.Load();
  for (const Case& c : cases) EXPECT_EQ(DoubleOf(settings, c.name), c.loaded) << c.name << " " << c.stored;

  // The ends of the ranges count as inside: 20000 for a length and 180 for an angle are kept,
  // while 30000 and 200 above were replaced.
  const Case kept[] = {{"ParamSmallEdge", 1e-8, 1e-8},       {"ParamSmallFace", 20000.0, 20000.0},
                       {"ParamSliverFace", 0.002, 0.002},   {"ParamKnifeEdge", 180.0, 180.0},
                       {"ParamKnifeVertex", 0.0001, 0.0001}};
  for (const Case& c : kept) WriteDouble(c.name, c.stored);
  // Replaces the 1e-8 stored just before, so this name now expects its default and the loop over
  // the kept values leaves it out.
  WriteDouble("ParamSmallEdge", inf);
  qmtlvCvSettings second;
  second.Load();
  EXPECT_EQ(DoubleOf(second, "ParamSmallEdge"), 1e-4);
  for (const Case& c : kept)
    if (std::strcmp(c.name, "ParamSmallEdge") != 0) {
      EXPECT_EQ(DoubleOf(second, c.name), c.loaded) << c.name;
    }
}

}  // namespace
}  // namespace halvory::test
