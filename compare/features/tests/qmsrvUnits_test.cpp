// The value texts of the result window and the report: formatters bound to the host
// application take the tool's unit options, format points, planar points and volumes, and leave
// every document's own unit preferences as they were.
#include <memory>

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/features/tests/SorvikFixture.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "platform/host/IModelDoc.h"

namespace halvory::test {
namespace {

// The document's length unit preferences: unit, fraction base, decimals, denominator, rounding.
constexpr long kUnitsDocPrefs[] = {47, 48, 49, 50, 62};

std::vector<long> UnitsDocPrefsOf(host::HostDocument* doc) {
  std::vector<long> out;
  for (long id : kUnitsDocPrefs) {
    long v = -1;
    doc->AsModelDoc()->GetUserPreferenceIntegerValue(id, &v);
    out.push_back(v);
  }
  return out;
}

TEST_F(SorvikTest, ApplicationFormattersUseTheToolsUnitsAndLeaveDocumentsAlone) {
  ASSERT_TRUE(StartApp());
  host::HostDocument* part = OpenPart("units.crvprt");
  ASSERT_NE(part, nullptr);
  const std::vector<long> before = UnitsDocPrefsOf(part);
  struct Case {
    int unit, base, denominator, digits, rounding;
    const char* what;
    double a, b, c;
    std::string text;
  };
  const double inch = 0.0254;
  const Case cases[] = {
      {0, 0, 8, 2, 0, "point", 0.001, 0.0025, -0.5, "(1.00mm, 2.50mm, -500.00mm)"},
      {0, 0, 8, 2, 0, "planar", 0.001, 0.0025, -0.5, "(1.00mm, 2.50mm)"},
      {1, 0, 8, 1, 0, "volume", 1e-6, 0, 0, "1.0cm^3"},
      // Feet and inches format a volume in inches and stay feet and inches.
      {5, 0, 8, 2, 0, "volume", inch * inch * inch, 0, 0, "1.00in^3"},
  };
  qmsrvApp* app = GetSRVApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " in unit " + std::to_string(c.unit));
    CSettingsKey* common = app->GetCommonSettingsKey();
    ASSERT_NE(common, nullptr);
    common->SetValue("LenUnit", c.unit);
    common->SetValue("LenUnitFractBase", c.base);
    common->SetValue("LenUnitFractDeno", c.denominator);
    common->SetValue("LenUnitSigDigits", c.digits);
    common->SetValue("LenUnitRndOff", c.rounding);
    std::unique_ptr<qmLengthUnitOpt> options(app->GetLengthUnitOpt());
    ASSERT_NE(options, nullptr);
    qmCvLengthUnit unit(*app->GetCorvaneApp());
    unit.ApplyUnitSettings(*options);
    const std::string what = c.what;
    const CString text = what == "point"    ? unit.FormatPoint(c.a, c.b, c.c)
                         : what == "planar" ? unit.FormatPair(c.a, c.b)
                                            : unit.FormatVolume(c.a);
    EXPECT_EQ(text.str(), c.text);
    EXPECT_EQ(unit.GetUnitKind(), c.unit);
    EXPECT_EQ(UnitsDocPrefsOf(part), before);
  }
}

}  // namespace
}  // namespace halvory::test
