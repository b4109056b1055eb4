// The length and angle units against the stand-in host's documents: texts in every unit kind
// and back, volumes, points, the document's preferences they set, spin steps, and what a
// unit without a document answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "controls/qmCvMassUnit.h"
#include "controls/tests/ControlsFixture.h"
#include "framework/CvToolApp.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IUserUnit.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

namespace requestlog = platform::requestlog;

// A unit that keeps its unit object but lets its document go: the unit object's own settings
// are the ones that change then.
template <class Unit>
class Detached : public Unit {
 public:
  // The base constructor takes a reference on the document, which is given back here. Clearing the
  // pointer keeps the base from releasing it a second time and makes its methods take the path
  // without a document, while the unit object stays.
  explicit Detached(IModelDoc2* doc) : Unit(doc) {
    if (this->m_pModelDoc) this->m_pModelDoc->Release();
    this->m_pModelDoc = nullptr;
  }
};

// Release returns the count that is left, so the pair reads the current count and leaves it
// unchanged.
ULONG Refs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

class UnitTest : public ControlsTest {};

TEST_F(UnitTest, WithoutADocumentEverythingAnswersEmpty) {
  qmCvLengthUnit none;
  qmCvLengthUnit nullDoc(nullptr);
  qmCvAngleUnit angle;
  // Going through base pointers runs the same expectations on a unit never given a document, one
  // given null and an angle unit.
  for (qmBaseUnit* unit : std::initializer_list<qmBaseUnit*>{&none, &nullDoc, &angle}) {
    EXPECT_EQ(unit->FormatValue(0.5, true, false), "");
    // The starting value differs from -1, so the check shows that a refused parse overwrites the
    // caller's variable instead of leaving it alone.
    double v = 3.0;
    EXPECT_FALSE(unit->ParseValue("12", &v));
    EXPECT_EQ(v, -1.0);
    EXPECT_EQ(unit->GetDecimalPlaces(), -1);
    EXPECT_EQ(unit->GetUnitKind(), -1);
    EXPECT_EQ(unit->GetConversionFactor(), -1.0);
    EXPECT_EQ(unit->GetUnitName(true), "");
    double r = 5.0;
    EXPECT_EQ(unit->ToUserUnits(2.0, &r), 0);
    EXPECT_EQ(r, -1.0);
    unit->SetDecimalPlaces(4);  // nothing to set
    unit->ApplyUnitSettings(qmLengthUnitOpt{3, 1, 8, 2, 1});
    // Both halves are formatted as empty texts, but the brackets and the comma still appear.
    EXPECT_EQ(unit->FormatPair(1, 2), "(, )");
  }
  EXPECT_EQ(none.FormatVolume(1e-6), "");
  // The settings applied in the loop asked for kind 3. The fixture's document still reads 0, so
  // nothing reached it by way of the active document.
  EXPECT_EQ(Pref(kPrefLengthUnit), 0) << "a unit without a document changed one";
}

// Metres go in and the document's kind and decimals decide the text. For example, 0.4572 m is 18
// inches, which gives 1.5ft in kind 4 and 1'-6.00" in kind 5, where the decimals apply to the
// inches.
TEST_F(UnitTest, LengthTextsInEveryKindAndDecimalsReadBack) {
  struct Case {
    long kind, decimals;
    double metres;
    const char* text;
  } cases[] = {
      {0, 2, 0.0125, "12.50mm"},        {0, 0, 0.0126, "13mm"},        {0, 4, -0.0125, "-12.5000mm"},
      {1, 2, 0.0125, "1.25cm"},         {1, 3, 1.0, "100.000cm"},      {2, 4, 0.0125, "0.0125m"},
      {2, 0, 2.4, "2m"},                {3, 2, 0.0381, "1.50in"},      {3, 4, 0.0254, "1.0000in"},
      {4, 1, 0.4572, "1.5ft"},          {5, 2, 0.4572, "1'-6.00\""},   {5, 0, 0.3302, "1'-1\""},
  };
  for (const Case& c : cases) {
    SetPref(kPrefLengthUnit, c.kind);
    SetPref(kPrefLengthDecimals, c.decimals);
    qmCvLengthUnit unit(m_doc.Get());
    EXPECT_EQ(unit.GetUnitKind(), c.kind);
    EXPECT_EQ(unit.GetDecimalPlaces(), c.decimals);
    CString text = unit.FormatValue(c.metres, true, false);
    EXPECT_EQ(text, c.text) << c.kind << "/" << c.decimals;
    double back = 0;
    ASSERT_TRUE(unit.ParseValue(text, &back)) << text.str();
    // Back within half a step of the last decimal shown.
    const double metresPerUnit = 1.0 / unit.GetConversionFactor();
    // In the row {0, 0, 0.0126} the text is "13mm", which reads back as 0.013. The error of 0.0004
    // is within 0.5 * 1 * 0.001 = 0.0005. The extra 1e-15 absorbs floating-point noise.
    EXPECT_NEAR(back, c.metres, 0.5 * std::pow(10.0, -double(c.decimals)) * metresPerUnit + 1e-15) << text.str();
    double user = 0;
    unit.ToUserUnits(c.metres, &user);
    // ToUserUnits does not round to the decimals shown, hence the much tighter tolerance: 0.0126 m
    // must give 12.6, not 13.
    EXPECT_NEAR(user, c.metres / metresPerUnit, 1e-12);
  }
}

TEST_F(UnitTest, AngleTextsAndBack) {
  struct Case {
    long kind, decimals;
    double radians;
    // In the minutes row the literal is split after \xB0 because a hex escape swallows every hex
    // digit that follows; unsplit, the 15 would become part of it. The value is 30.25 degrees,
    // that is 30 degrees and 0.25 * 60 = 15.0 minutes.
    const char* text;
  } cases[] = {{0, 2, kPi / 4, "45.00\xC2\xB0"}, {0, 0, kPi / 3, "60\xC2\xB0"},
               {1, 1, 30.25 * kPi / 180, "30\xC2\xB0" "15.0'"}, {3, 3, 1.0, "1.000rad"}};
  for (const Case& c : cases) {
    SetPref(kPrefAngleUnit, c.kind);
    SetPref(kPrefAngleDecimals, c.decimals);
    qmCvAngleUnit unit(m_doc.Get());
    CString text = unit.FormatValue(c.radians, true, false);
    EXPECT_EQ(text, c.text);
    double back = 0;
    ASSERT_TRUE(unit.ParseValue(text, &back));
    EXPECT_NEAR(back, c.radians, 1e-3);
  }
}

// A text is handed to the host only if it can start a number after leading blanks. "12.5 parsecs"
// passes that check and is refused by the host, while "mm12" and blanks never get there. A bare
// number counts in the document's unit, so "-5" is -0.005 m.
TEST_F(UnitTest, TextsThatCanStartANumberReachTheHost) {
  qmCvLengthUnit unit(m_doc.Get());
  struct Case {
    const char* text;
    bool accepted;
    double metres;
    bool asked;  // handed to the host's conversion
  } cases[] = {
      {"-5", true, -0.005, true},       {".5", true, 0.0005, true},      {" 12", true, 0.012, true},
      {"12.5mm", true, 0.0125, true},   {"1 1/2in", true, 0.0381, true}, {"+2cm", true, 0.02, true},
      {"12.5 parsecs", false, 0, true}, {"abc", false, 0, false},        {"", false, 0, false},
      {"   ", false, 0, false},         {"mm12", false, 0, false},
  };
  requestlog::Scope log;
  for (const Case& c : cases) {
    // Without clearing, a conversion asked for by an earlier row would still be in the log and
    // make this row look as if it had asked.
    requestlog::Clear();
    double v = 7.0;
    EXPECT_EQ(unit.ParseValue(c.text, &v), c.accepted) << "\"" << c.text << "\"";
    if (c.accepted) {
      EXPECT_NEAR(v, c.metres, 1e-15) << c.text;
    } else {
      EXPECT_EQ(v, -1.0) << c.text;
    }
    auto names = requestlog::Names();
    bool asked = std::find(names.begin(), names.end(), "IUserUnit::ConvertToSystemValue") != names.end();
    EXPECT_EQ(asked, c.asked) << "\"" << c.text << "\"";
  }
  // A conversion the host fails is a refused text.
  requestlog::InjectFailure("IUserUnit::ConvertToSystemValue", E_FAIL, 1);
  double v = 7.0;
  // The text "12" is one the unit accepts otherwise, so the refusal can only come from the
  // injected failure.
  EXPECT_FALSE(unit.ParseValue("12", &v));
  EXPECT_EQ(v, -1.0);
}

// The factor is the length factor cubed: 1e-6 cubic metres are 1000 cubic millimetres or 1 cubic
// centimetre.
TEST_F(UnitTest, VolumesInTheLengthUnitCubed) {
  struct Case {
    long kind;
    double volume;
    const char* text;
  } cases[] = {
      {0, 1e-6, "1000.00mm^3"},
      {1, 1e-6, "1.00cm^3"},
      {2, 2.5, "2.50m^3"},
      {3, 0.0254 * 0.0254 * 0.0254 * 3, "3.00in^3"},
      {5, 0.0254 * 0.0254 * 0.0254 * 3, "3.00in^3"},  // feet and inches count in inches
  };
  for (const Case& c : cases) {
    SetPref(kPrefLengthUnit, c.kind);
    qmCvLengthUnit unit(m_doc.Get());
    EXPECT_EQ(unit.FormatVolume(c.volume), c.text) << c.kind;
    // Kind 5 is formatted in inches, yet the document must still say 5 afterwards; a kind left at
    // 3 would change every later length text.
    EXPECT_EQ(Pref(kPrefLengthUnit), c.kind) << "the document's unit kind changed";
  }
  // Without a document the unit object's own kind switches and comes back.
  SetPref(kPrefLengthUnit, 0);
  Detached<qmCvLengthUnit> detached(m_doc.Get());
  // With the document pointer gone, the settings land in the unit object: kind 5 with two
  // decimals.
  detached.ApplyUnitSettings(qmLengthUnitOpt{5, 0, 16, 2, 0});
  EXPECT_EQ(detached.FormatVolume(0.0254 * 0.0254 * 0.0254), "1.00in^3");
  EXPECT_EQ(detached.GetUnitKind(), 5);
  EXPECT_EQ(Pref(kPrefLengthUnit), 0);
}

TEST_F(UnitTest, PointsAndPairsWithUnits) {
  qmCvLengthUnit unit(m_doc.Get());
  EXPECT_EQ(unit.FormatPoint(0.001, 0.0025, -0.5), "(1.00mm, 2.50mm, -500.00mm)");
  EXPECT_EQ(unit.FormatPair(0.01, 0), "(10.00mm, 0.00mm)");
  qmCvAngleUnit angle(m_doc.Get());
  EXPECT_EQ(angle.FormatPair(kPi, -kPi / 2), "(180.00\xC2\xB0, -90.00\xC2\xB0)");
}

TEST_F(UnitTest, DecimalPlacesGoToTheDocumentWhenThereIsOne) {
  qmCvLengthUnit length(m_doc.Get());
  qmCvAngleUnit angle(m_doc.Get());
  length.SetDecimalPlaces(5);
  angle.SetDecimalPlaces(1);
  // The value set through the unit must show up in the document's preference, not only in the
  // unit's own answer.
  EXPECT_EQ(Pref(kPrefLengthDecimals), 5);
  EXPECT_EQ(Pref(kPrefAngleDecimals), 1);
  EXPECT_EQ(length.GetDecimalPlaces(), 5);
  // The unit object was not given places of its own: it follows the document.
  SetPref(kPrefLengthDecimals, 3);
  SetPref(kPrefAngleDecimals, 4);
  EXPECT_EQ(length.GetDecimalPlaces(), 3);
  EXPECT_EQ(angle.GetDecimalPlaces(), 4);

  // Without a document the unit object's own places change and the document's stay.
  Detached<qmCvLengthUnit> detachedLength(m_doc.Get());
  Detached<qmCvAngleUnit> detachedAngle(m_doc.Get());
  detachedLength.SetDecimalPlaces(6);
  detachedAngle.SetDecimalPlaces(0);
  EXPECT_EQ(detachedLength.GetDecimalPlaces(), 6);
  EXPECT_EQ(detachedAngle.FormatValue(kPi / 4, true, false), "45\xC2\xB0");
  EXPECT_EQ(Pref(kPrefLengthDecimals), 3);
  EXPECT_EQ(Pref(kPrefAngleDecimals), 4);
}

// The same call has two targets: the preferences if there is a document, otherwise the unit
// object. In the options the first number is the kind, the third the denominator and the fourth
// the decimals.
TEST_F(UnitTest, UnitSettingsGoToTheDocumentOrTheUnitObject) {
  qmCvLengthUnit unit(m_doc.Get());
  unit.ApplyUnitSettings(qmLengthUnitOpt{3, 1, 8, 3, 1});
  EXPECT_EQ(Pref(kPrefLengthUnit), 3);
  EXPECT_EQ(Pref(kPrefFractionBase), 1);
  EXPECT_EQ(Pref(kPrefLengthDecimals), 3);
  EXPECT_EQ(Pref(kPrefFractionDenominator), 8);
  EXPECT_EQ(Pref(kPrefRoundToFraction), 1);
  // 0.0381 m are 1.5 inches, that is 1 4/8 in eighths, and the fraction is shown reduced.
  EXPECT_EQ(unit.FormatValue(0.0381, true, false), "1 1/2in");
  // 1.01 inches are 8.08 eighths, which round to 8 and leave no fraction to show.
  EXPECT_EQ(unit.FormatValue(0.0254 * 1.01, true, false), "1in");  // rounded to eighths

  Detached<qmCvLengthUnit> detached(m_doc.Get());
  detached.ApplyUnitSettings(qmLengthUnitOpt{1, 0, 16, 1, 0});
  EXPECT_EQ(detached.FormatValue(0.0126, true, false), "1.3cm");
  EXPECT_EQ(Pref(kPrefLengthUnit), 3) << "the document followed a unit without one";
  EXPECT_EQ(unit.FormatValue(0.0381, true, false), "1 1/2in");
}

// The step depends on the document's length kind: 0 to 2 take application preference 4, and 3 to 5
// take preference 5. Angles use preference 6.
TEST_F(UnitTest, SpinStepsFromTheApplicationPreferences) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_host->SetUserPreferenceDoubleValue(4, 0.001, &ok);
  m_host->SetUserPreferenceDoubleValue(5, 0.0127, &ok);
  m_host->SetUserPreferenceDoubleValue(6, 0.25, &ok);
  struct Case {
    long kind;
    double step;
  } cases[] = {{0, 0.001}, {1, 0.001}, {2, 0.001}, {3, 0.0127}, {4, 0.0127}, {5, 0.0127}};
  for (const Case& c : cases) {
    SetPref(kPrefLengthUnit, c.kind);
    qmCvLengthUnit unit(m_doc.Get());
    double step = -1;
    EXPECT_TRUE(unit.GetSpinIncrement(&step));
    EXPECT_EQ(step, c.step) << c.kind;
  }
  qmCvLengthUnit none;
  double step = -1;
  none.GetSpinIncrement(&step);
  EXPECT_EQ(step, 0.0127) << "without a unit object the step is preference 5";
  qmCvAngleUnit angle(m_doc.Get());
  angle.GetSpinIncrement(&step);
  EXPECT_EQ(step, 0.25);
  // Without an application nothing is asked: the step stays 0.
  SetToolApp(nullptr);
  // The step is set to -1 again so that the 0 below is seen to be written by the call, which still
  // returns TRUE.
  step = -1;
  EXPECT_TRUE(angle.GetSpinIncrement(&step));
  EXPECT_EQ(step, 0.0);
  // SetToolApp changes state shared beyond this test, so the fixture's application is put back.
  SetToolApp(m_app.get());
}

// The number follows the mass kind, but the name is whatever the caller passes. Mass kind 3
// divides by 0.45359237, so 1 kg gives 2.20 and still carries "g" here. The row with 0.125 is an
// exact tie at two decimals and goes to the even digit, 0.12.
TEST_F(UnitTest, MassesInTheUnitOfTheDocumentsLengthUnit) {
  struct Case {
    long kind, decimals;
    int massKind;
    double kilograms;
    const char* text;
  } cases[] = {
      {0, 2, 1, 0.0156, "15.60 g"},         {1, 3, 1, 0.25, "250.000 g"},       {2, 4, 0, 0.25, "0.2500 g"},
      {3, 2, 3, 1.0, "2.20 g"},             {4, 4, 3, 0.45359237, "1.0000 g"},  {5, 1, 3, 4.5359237, "10.0 g"},
      {6, 2, 2, 1.5, "1.50 g"},             {7, 0, 2, 1.5, "2 g"},              {8, 2, 2, 0.125, "0.12 g"},
      {9, 3, 3, 0.45359237, "1.000 g"},     {10, 2, 3, 0.90718474, "2.00 g"},
  };
  for (const Case& c : cases) {
    SetPref(kPrefLengthUnit, c.kind);
    SetPref(kPrefLengthDecimals, c.decimals);
    qmCvMassUnit unit(m_doc.Get());
    EXPECT_EQ(unit.GetUnitKind(), c.kind);
    EXPECT_EQ(unit.GetMassUnitKind(), c.massKind) << c.kind;
    EXPECT_EQ(unit.FormatMass(c.kilograms, true, "g").str(), c.text) << c.kind;
    // Without the name: the number alone.
    const std::string text = c.text;
    // Two characters are cut from the expected text because the blank before the name has to go
    // with it.
    EXPECT_EQ(unit.FormatMass(c.kilograms, false, "g").str(), text.substr(0, text.size() - 2)) << c.kind;
  }
  // Without a unit object: kilograms with two decimals.
  qmCvMassUnit none;
  EXPECT_EQ(none.GetMassUnitKind(), 0);
  EXPECT_EQ(none.FormatMass(1.5, true, "kg").str(), "1.50 kg");
  // Kinds outside the table's 0 to 10 fall back to mass kind 0, the same as having no unit object.
  for (int kind : {-1, 11, 99}) EXPECT_EQ(qmCvMassUnit::MassUnitKindOf(kind), 0);
}

TEST_F(UnitTest, AttachingReplacesTheDocumentAndItsUnitObject) {
  IModelDoc2* raw = nullptr;
  // NewDocument hands over one reference and Attach takes it without adding another, so the smart
  // pointer's release balances it.
  ASSERT_EQ(m_host->NewDocument(host::kDocPart, &raw), S_OK);
  com::ComPtr<IModelDoc2> second = com::ComPtr<IModelDoc2>::Attach(raw);
  IModelDoc* second1 = nullptr;
  second->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&second1));
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The second document is set to metres while the first stays in millimetres, so the text alone
  // tells which document the unit is using.
  second1->SetUserPreferenceIntegerValue(kPrefLengthUnit, 2, &ok);
  second1->Release();

  // The counts are taken after second1 is released, or its reference would be part of the
  // baseline.
  const ULONG firstRefs = Refs(m_doc.Get()), secondRefs = Refs(second.Get());
  {
    qmCvLengthUnit unit;
    unit.AttachDocument(m_doc.Get());
    EXPECT_EQ(unit.FormatValue(0.0125, true, false), "12.50mm");
    EXPECT_EQ(Refs(m_doc.Get()), firstRefs + 2);  // the unit and its unit object
    unit.AttachDocument(second.Get());
    EXPECT_EQ(unit.FormatValue(0.0125, true, false), "0.01m");
    // Replacing the document must drop both references at once, the unit's own and the one of its
    // unit object, not only when the unit is destroyed.
    EXPECT_EQ(Refs(m_doc.Get()), firstRefs);
    unit.AttachDocument(nullptr);
    EXPECT_EQ(unit.FormatValue(0.0125, true, false), "");
    EXPECT_EQ(unit.GetUnitKind(), -1);
    EXPECT_EQ(Refs(second.Get()), secondRefs);
    // Attached once more so that the destructor at the end of the block has references to release;
    // the check after the block depends on it.
    unit.AttachDocument(second.Get());
  }
  EXPECT_EQ(Refs(second.Get()), secondRefs) << "a reference on the document was kept";
}

}  // namespace
}  // namespace halvory::test
