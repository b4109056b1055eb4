// The tool's key and the common key: defaults of a first run, what is written at the end,
// and what the registry may hold that the tool must not use as it stands.
#include "compare/features/qmsrvSettings.h"

#include <filesystem>

#include "compare/features/qmsrvApp.h"
#include "compare/features/tests/SorvikFixture.h"
#include "framework/CPathSplitter.h"

namespace halvory::test {
namespace {

// Drives the application through whole sessions against two registry keys, one for the tool and
// one for the common settings. Each fixture test prepares the registry first, then calls StartApp,
// then reads through the settings objects, because the stored values must be in place before the
// start. One test goes on through EndApp and reads the registry directly, which separates what a
// session held in memory from what it saved. The last test needs no application and checks the
// view list filter by itself.
const std::string kToolKey = GetSorvikSettingsPath().str();
const std::string kCommonKey = GetSorvikCommonSettingsPath().str();

TEST_F(SorvikTest, AFirstRunHasTheDefaultsOfBothKeys) {
  // A key left over from an earlier run would make the defaults below meaningless, so the test
  // stops here if one exists.
  ASSERT_FALSE(RegKeyExists(kToolKey));
  ASSERT_TRUE(StartApp());
  CSettingsKey* tool = GetSRVApp()->GetSettingsKey();
  ASSERT_NE(tool, nullptr);
  struct Colour {
    const char* name;
    COLORREF value;
  };
  // A COLORREF holds blue, green and red from the high byte down, so 0x80FFFF is a light yellow
  // and 0xFF is pure red.
  for (const Colour& c : {Colour{kSrvChangedFeatureColor, 0x80FFFF}, Colour{kSrvNewFeatureColor, 0xFF},
                          Colour{kSrvSameFeatureColor, 0xC0C0C0}}) {
    // Starts at a value no case expects, so a GetValue that leaves its argument untouched fails
    // the comparison.
    COLORREF value = 1;
    tool->GetValue(c.name, value);
    EXPECT_EQ(value, c.value) << c.name;
  }
  CString views;
  tool->GetValue(kSrvViewIDList, views);
  EXPECT_EQ(views.str(), "7,9,8,");
  // The expected default is 0, so the start value must differ from it to prove that the read
  // filled it in.
  int additional = -1;
  tool->GetValue(kSrvAdditionalViewsOpt, additional);
  EXPECT_EQ(additional, 0);

  qmsrvCvCommonSettings* common = GetSRVApp()->GetCommonSettingsKey();
  ASSERT_NE(common, nullptr);
  struct Int {
    const char* name;
    int value;
  };
  for (const Int& c : {Int{kSrvLenUnit, 0}, Int{kSrvLenUnitFractBase, 1}, Int{kSrvLenUnitFractDeno, 8},
                       Int{kSrvLenUnitSigDigits, 2}, Int{kSrvLenUnitRndOff, 0}, Int{kSrvAngUnit, 0},
                       Int{kSrvAngUnitSigDigits, 2}, Int{kSrvFilePreview, 0}}) {
    int value = -7;
    common->GetValue(c.name, value);
    EXPECT_EQ(value, c.value) << c.name;
  }
  // The report folder is a folder of this machine: the system's temporary folder.
  CString folder;
  common->GetValue(kSrvReportRepositoryPath, folder);
  EXPECT_EQ(folder, GetTempFolder());
  EXPECT_TRUE(std::filesystem::is_directory(folder.str())) << folder.str();

  // The caller owns the returned options object, hence the unique_ptr here and for the angle
  // options below.
  std::unique_ptr<qmLengthUnitOpt> length(GetSRVApp()->GetLengthUnitOpt());
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->lengthUnit, 0);
  EXPECT_EQ(length->fractionBase, 1);
  EXPECT_EQ(length->fractionDenominator, 8);
  EXPECT_EQ(length->significantDigits, 2);
  EXPECT_EQ(length->roundingOption, 0);
  std::unique_ptr<qmAngleUnitOpt> angle(GetSRVApp()->GetAngleUnitOpt());
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(angle->angleUnit, 0);
  EXPECT_EQ(angle->unused, -1);
  EXPECT_EQ(angle->significantDigits, 2);
  EXPECT_EQ(angle->unused2, -1);
}

TEST_F(SorvikTest, StoredValuesAreReadAndTheEndWritesTheToolKeyOnly) {
  WriteRegDword(kToolKey, kSrvChangedFeatureColor, 0x123456);
  WriteRegString(kToolKey, kSrvViewIDList, "1,2,");
  WriteRegDword(kCommonKey, kSrvLenUnit, 3);
  WriteRegDword(kCommonKey, kSrvAngUnitSigDigits, 4);
  ASSERT_TRUE(StartApp());
  std::unique_ptr<qmLengthUnitOpt> length(GetSRVApp()->GetLengthUnitOpt());
  EXPECT_EQ(length->lengthUnit, 3);
  std::unique_ptr<qmAngleUnitOpt> angle(GetSRVApp()->GetAngleUnitOpt());
  EXPECT_EQ(angle->significantDigits, 4);

  // Both keys are changed in memory before the end. The colour must reach the registry, while the
  // unit 5 must be lost and the stored 3 remain.
  GetSRVApp()->GetSettingsKey()->SetValue(kSrvNewFeatureColor, COLORREF(0x00AA00));
  GetSRVApp()->GetCommonSettingsKey()->SetValue(kSrvLenUnit, 5);
  EndApp();

  unsigned colour = 0;
  ASSERT_TRUE(ReadRegDword(kToolKey, kSrvNewFeatureColor, colour));
  EXPECT_EQ(colour, 0x00AA00u);
  // Values the session did not change must survive the write at the end as well.
  ASSERT_TRUE(ReadRegDword(kToolKey, kSrvChangedFeatureColor, colour));
  EXPECT_EQ(colour, 0x123456u);
  std::string views;
  ASSERT_TRUE(ReadRegString(kToolKey, kSrvViewIDList, views));
  EXPECT_EQ(views, "1,2,");
  // The common key keeps what was stored; nothing of it is added.
  unsigned unit = 0;
  ASSERT_TRUE(ReadRegDword(kCommonKey, kSrvLenUnit, unit));
  EXPECT_EQ(unit, 3u);
  std::string folder;
  // The defaults a session supplies for the common key stay in memory, so values that were absent
  // before the start are still absent.
  EXPECT_FALSE(ReadRegString(kCommonKey, kSrvReportRepositoryPath, folder));
  EXPECT_FALSE(ReadRegDword(kCommonKey, kSrvLenUnitFractDeno, unit));
}

TEST_F(SorvikTest, ColoursKeepTheirColourBitsAndTheViewListItsStandardIds) {
  // Only the low 24 bits count: 0xFF123456 reads as 0x123456, and 0x01000000 reads as 0.
  WriteRegDword(kToolKey, kSrvChangedFeatureColor, 0xFF123456u);
  WriteRegDword(kToolKey, kSrvNewFeatureColor, 0x01000000u);
  WriteRegDword(kToolKey, kSrvSameFeatureColor, 0x00C0C0C0u);
  // Of these eight entries only 7, 3 and 9 stay. 12 has two digits, 0 is below the range, and " 4"
  // falls out because of its leading space.
  WriteRegString(kToolKey, kSrvViewIDList, "7,../../x,12,0,3,-1, 4,9");
  ASSERT_TRUE(StartApp());
  CSettingsKey* tool = GetSRVApp()->GetSettingsKey();
  COLORREF colour = 0;
  tool->GetValue(kSrvChangedFeatureColor, colour);
  EXPECT_EQ(colour, 0x123456u);
  // The variable still holds 0x123456 from the read before, so a result of 0 shows that the value
  // was really replaced.
  tool->GetValue(kSrvNewFeatureColor, colour);
  EXPECT_EQ(colour, 0u);
  tool->GetValue(kSrvSameFeatureColor, colour);
  EXPECT_EQ(colour, 0xC0C0C0u);
  CString views;
  tool->GetValue(kSrvViewIDList, views);
  EXPECT_EQ(views.str(), "7,3,9,");
}

TEST(SorvikViewIdList, OnlyTheDecimalIdsOneToNineStay) {
  struct Case {
    const char* stored;
    const char* kept;
  };
  // An entry stays only if it is exactly one digit from 1 to 9, and each kept entry gets a comma
  // after it, so "5" becomes "5,". "02" and "+1" are dropped rather than converted, "3;4" counts
  // as one bad entry, and duplicates are kept.
  const Case cases[] = {
      {"7,9,8,", "7,9,8,"}, {"", ""},         {",,,", ""},       {"1,10,3,", "1,3,"},
      {"5", "5,"},          {"0,9", "9,"},     {"a,2,b", "2,"},   {"3;4,", ""},
      {"+1,02,6,", "6,"},   {"1,1,", "1,1,"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanViewIdList(c.stored).str(), c.kept) << c.stored;
}

}  // namespace
}  // namespace halvory::test
