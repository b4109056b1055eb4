// The tool's settings: defaults, their registry forms, and what SaveSettings writes.
#include "thickness/tool/qmwltSettings.h"

#include <cstring>

#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {

using WltSettings = WelthamTest;

// Reads the value back through ReadToolValue rather than the settings object, so a test sees the
// stored type and bytes themselves. The checks are EXPECTs because gtest's ASSERT macros cannot be
// used in a function that returns a value; the size test before memcpy therefore has to stand on
// its own, and a value of another size comes back as 0.0.
double StoredDouble(const char* name) {
  DWORD type = 0;
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(ReadToolValue(name, type, bytes)) << name;
  EXPECT_EQ(type, DWORD(REG_BINARY)) << name;
  EXPECT_EQ(bytes.size(), 8u) << name;
  double value = 0.0;
  if (bytes.size() == 8) std::memcpy(&value, bytes.data(), 8);
  return value;
}

// The counterpart for flags, colours and the band count. The four bytes are copied into a signed
// 32-bit integer, so a colour such as 0xC0C0C0 compares directly with the int the parameters hold.
int StoredDword(const char* name) {
  DWORD type = 0;
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(ReadToolValue(name, type, bytes)) << name;
  EXPECT_EQ(type, DWORD(REG_DWORD)) << name;
  std::int32_t value = 0;
  if (bytes.size() == 4) std::memcpy(&value, bytes.data(), 4);
  return value;
}

// The parameters are filled by CopyTo straight after the start, with nothing saved in between, so
// the expected numbers are what the settings hold before any run. Other tests here build on them:
// 0.003, 0.006 and 0xFF come back as the values that saving keeps or registration restores.
TEST_F(WltSettings, AFreshProfileStartsWithTheDefaults) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  ASSERT_NE(app->GetSettings(), nullptr);
  qmwltAnalysisParams params;
  app->GetSettings()->CopyTo(params);
  EXPECT_DOUBLE_EQ(params.TargetThickness, 0.003);
  EXPECT_EQ(params.AnalysisType, 0);
  EXPECT_DOUBLE_EQ(params.ThickRegionLimit, 0.006);
  EXPECT_EQ(params.CornersZeroThickness, 1);
  EXPECT_DOUBLE_EQ(params.Resolution, 40.0);
  EXPECT_EQ(params.FullColorRange, 1);
  EXPECT_EQ(params.DiscreteColorBand, 0);
  EXPECT_EQ(params.NumberOfColorBands, 0);
  EXPECT_EQ(params.UserDefinedTargetColor, 0);
  EXPECT_EQ(params.TargetThicknessColor, 0xC0C0C0);
  EXPECT_EQ(params.MinimumThicknessColor, 0x0000FF);
  EXPECT_EQ(params.ThickRegionThicknessColor, 0x0000FF);
  CString version;
  app->GetSettings()->GetValue(kWltToolVersion, version);
  EXPECT_EQ(version, "3.1");
}

// Registration writes every value in its registry form: reals as 8 binary bytes, the band count
// as a 32-bit number like the flags and colours, texts as strings.
TEST_F(WltSettings, RegistrationWritesEveryValueInItsForm) {
  // The tool is not started in this test, so what is read below was put there by registration
  // alone.
  ASSERT_EQ(DllRegisterServer(), S_OK);
  EXPECT_DOUBLE_EQ(StoredDouble(kWltTargetThickness), 0.003);
  EXPECT_DOUBLE_EQ(StoredDouble(kWltThickRegionLimit), 0.006);
  EXPECT_DOUBLE_EQ(StoredDouble(kWltResolution), 40.0);
  struct Dword {
    const char* name;
    int value;
  };
  for (Dword d : {Dword{kWltAnalysisType, 0}, Dword{kWltCornersZeroThickness, 1}, Dword{kWltDiscreteColorBand, 0},
                  Dword{kWltNumberOfColorBands, 0}, Dword{kWltFullColorRange, 1}, Dword{kWltUserDefinedTargetColor, 0},
                  Dword{kWltTargetThicknessColor, 0xC0C0C0}, Dword{kWltMinimumThicknessColor, 0xFF},
                  Dword{kWltThickRegionThicknessColor, 0xFF}, Dword{kWltAdditionalViewsOpt, 0}})
    EXPECT_EQ(StoredDword(d.name), d.value) << d.name;
  DWORD type = 0;
  std::vector<unsigned char> bytes;
  // For the view list only its presence and string type are checked, not its text.
  ASSERT_TRUE(ReadToolValue(kWltViewIDList, type, bytes));
  EXPECT_EQ(type, DWORD(REG_SZ));
}

// The live parameters travel to the registry and back: the band count through its 16-bit
// accessors, the colours through the colour accessors.
TEST_F(WltSettings, TheLiveParametersSurviveARestart) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  qmwltAnalysisParams& live = *app->GetAnalysisParams();
  // Filling the live parameters first means that the fields not set below are saved with their
  // loaded values.
  app->GetSettings()->CopyTo(live);
  live.TargetThickness = 0.0025;
  live.Resolution = 80.0;
  live.DiscreteColorBand = 1;
  live.NumberOfColorBands = 12;
  live.FullColorRange = 0;
  live.TargetThicknessColor = 0x00FF00;
  live.MinimumThicknessColor = 0x123456;
  live.UserDefinedTargetColor = 1;
  ASSERT_EQ(app->SaveSettings(), 1);
  // Looking at the registry before the restart separates a failed write from a failed read.
  EXPECT_EQ(StoredDword(kWltNumberOfColorBands), 12);
  EXPECT_DOUBLE_EQ(StoredDouble(kWltTargetThickness), 0.0025);

  WelthamDetach();  // the library goes; the next start reads what was stored
  // The app pointer is fetched again, and the reference to the old app's parameters is not used
  // past the detach.
  app = StartTool();
  ASSERT_NE(app, nullptr);
  // A new object, so the changed values can only have come through the restarted tool's settings.
  qmwltAnalysisParams read;
  app->GetSettings()->CopyTo(read);
  EXPECT_DOUBLE_EQ(read.TargetThickness, 0.0025);
  EXPECT_DOUBLE_EQ(read.Resolution, 80.0);
  EXPECT_EQ(read.DiscreteColorBand, 1);
  EXPECT_EQ(read.NumberOfColorBands, 12);
  EXPECT_EQ(read.FullColorRange, 0);
  EXPECT_EQ(read.TargetThicknessColor, 0x00FF00);
  EXPECT_EQ(read.MinimumThicknessColor, 0x123456);
  EXPECT_EQ(read.UserDefinedTargetColor, 1);
}

// SaveSettings writes the type-bound values of the current analysis type only.
TEST_F(WltSettings, SaveSettingsKeepsTheValuesOfTheOtherAnalysisType) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  qmwltAnalysisParams& live = *app->GetAnalysisParams();
  app->GetSettings()->CopyTo(live);
  // The cases share one app and one registry state, so their order matters: the second starts from
  // what the first stored.
  struct Case {
    const char* what;
    int type;
    double expectedLimit;
    int expectedCorners;
    int expectedThickColour;
    int expectedMinimumColour;
  };
  // Each run sets limit 0.009, corners 0, thick colour 0xAA and minimum colour 0xBB.
  const Case cases[] = {
      {"a thin-region run keeps the stored limit, corner flag and thick colour", 0, 0.006, 1, 0xFF, 0xBB},
      {"a thick-region run writes them, and keeps the minimum colour stored before", 1, 0.009, 0, 0xAA, 0xBB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    live.AnalysisType = c.type;
    live.ThickRegionLimit = 0.009;
    live.CornersZeroThickness = 0;
    live.ThickRegionThicknessColor = 0xAA;
    // The thick-region run offers 0xCC while 0xBB is stored from the run before. Reading 0xBB
    // afterwards shows that the minimum colour was left alone; offering 0xBB again would prove
    // nothing.
    live.MinimumThicknessColor = c.type == 0 ? 0xBB : 0xCC;
    ASSERT_EQ(app->SaveSettings(), 1);
    // The type itself is written in both runs, unlike the values bound to it.
    EXPECT_EQ(StoredDword(kWltAnalysisType), c.type);
    EXPECT_DOUBLE_EQ(StoredDouble(kWltThickRegionLimit), c.expectedLimit);
    EXPECT_EQ(StoredDword(kWltCornersZeroThickness), c.expectedCorners);
    EXPECT_EQ(StoredDword(kWltThickRegionThicknessColor), c.expectedThickColour);
    EXPECT_EQ(StoredDword(kWltMinimumThicknessColor), c.expectedMinimumColour);
  }
}

TEST_F(WltSettings, RegistrationResetsStoredValues) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  qmwltAnalysisParams& live = *app->GetAnalysisParams();
  app->GetSettings()->CopyTo(live);
  live.TargetThickness = 0.01;
  live.NumberOfColorBands = 5;
  // Values other than the defaults, 0.01 and 5, must be stored first; otherwise finding 0.003 and
  // 0 afterwards would not show that registration overwrites.
  ASSERT_EQ(app->SaveSettings(), 1);
  ASSERT_EQ(DllRegisterServer(), S_OK);
  EXPECT_DOUBLE_EQ(StoredDouble(kWltTargetThickness), 0.003);
  EXPECT_EQ(StoredDword(kWltNumberOfColorBands), 0);
}

TEST_F(WltSettings, SaveSettingsWithoutSettingsWritesNothing) {
  // The language file has to go before the start: the app still comes up without it, but has no
  // settings object, and SaveSettings then answers 0.
  RemoveLanguageFile();
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetSettings(), nullptr);
  EXPECT_EQ(app->SaveSettings(), 0);
  DWORD type = 0;
  std::vector<unsigned char> bytes;
  // A false answer means that no target thickness is stored at all, not even a default.
  EXPECT_FALSE(ReadToolValue(kWltTargetThickness, type, bytes));
}

TEST(WltAnalysisParams, CopiesDuplicateTheSelectedFaces) {
  qmwltAnalysisParams a;
  const int ids[] = {3, 5, 8};
  a.SetSelectedFaceIds(ids, 3);
  a.TargetThickness = 0.002;
  a.NumberOfColorBands = 4;
  // One copy comes from the copy constructor and one from assignment, and the loop below holds
  // both to the same expectations.
  qmwltAnalysisParams b(a);
  qmwltAnalysisParams c;
  c = a;
  // Changed only after both copies exist: a copy sharing the array would now read 99 instead of 3
  // as its first face.
  a.SelectedFaceIds[0] = 99;
  for (const qmwltAnalysisParams* p : {&b, &c}) {
    ASSERT_EQ(p->SelectedFaceCount, 3);
    EXPECT_NE(p->SelectedFaceIds, a.SelectedFaceIds);
    EXPECT_EQ(p->SelectedFaceIds[0], 3);
    EXPECT_EQ(p->SelectedFaceIds[2], 8);
    EXPECT_DOUBLE_EQ(p->TargetThickness, 0.002);
    EXPECT_EQ(p->NumberOfColorBands, 4);
  }
  qmwltAnalysisParams& self = c;
  // An assignment that released its own array before copying from the source would lose the faces
  // here.
  c = self;  // itself: keeps its faces
  EXPECT_EQ(c.SelectedFaceCount, 3);
  // Clearing resets the pointer and the count together, so no count is left standing for an array
  // that is gone.
  a.ClearSelectedFaceIds();
  EXPECT_EQ(a.SelectedFaceIds, nullptr);
  EXPECT_EQ(a.SelectedFaceCount, 0);
}

}  // namespace
}  // namespace halvory::test
