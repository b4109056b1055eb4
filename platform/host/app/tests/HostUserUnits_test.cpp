// The document's user units: texts of lengths and angles in every unit kind, typed texts read
// back, the unit preferences and their ties to the document, and the unit objects' own
// settings.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/IUserUnit.h"
#include "platform/host/app/HostUserUnits.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using namespace halvory::host;
using com::ComPtr;

constexpr double kPi = 3.14159265358979323846;

// NewDocument hands back a reference in a raw pointer. Attach takes that reference over, so it is
// released once when the ComPtr goes.
ComPtr<IModelDoc2> NewPart(host::HostApplication* app) {
  IModelDoc2* raw = nullptr;
  app->NewDocument(kDocPart, &raw);
  return ComPtr<IModelDoc2>::Attach(raw);
}

// The returned pointer is a temporary that lives to the end of the full expression, so calling
// straight through Doc1(doc) is fine, but a raw pointer kept from it would not hold a reference.
ComPtr<IModelDoc> Doc1(IModelDoc2* doc) {
  ComPtr<IModelDoc> out;
  doc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(out.Put()));
  return out;
}

// Type 0 asks for the length unit and 1 for the angle unit. The result is empty if the interface
// or the type is refused, and each call gives a new object with settings of its own.
ComPtr<IUserUnit> Unit(IModelDoc2* doc, long type) {
  ComPtr<IModelDocUnits> units;
  doc->QueryInterface(IID_OF(IModelDocUnits), reinterpret_cast<void**>(units.Put()));
  ComPtr<IUserUnit> unit;
  if (units) units->IGetUserUnit(type, unit.Put());
  return unit;
}

// The value is in system units, metres or radians. The flag decides whether the unit is written
// after the number, as in 12.50mm against 12.50.
std::string Text(IUserUnit* unit, double value, bool units = true) {
  BSTR t = nullptr;
  unit->ConvertToUserUnit(value, units ? VARIANT_TRUE : VARIANT_FALSE, VARIANT_FALSE, &t);
  return Take(t);
}

// An unreadable text is not a failed call: it returns S_OK with the flag false and must leave the
// value untouched. The -7.0 put in beforehand proves the latter, and the refusal becomes nullopt.
std::optional<double> Value(IUserUnit* unit, const std::string& text) {
  double v = -7.0;
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(unit->ConvertToSystemValue(Bstr(text), &v, &ok), S_OK);
  if (!ok) {
    EXPECT_EQ(v, -7.0) << "a refused text left a value";
    return std::nullopt;
  }
  return v;
}

// ASSERT needs a function returning void, and it leaves this helper only. After a refused
// preference the calling test carries on, with the failure recorded.
void SetPref(IModelDoc2* doc, long id, long value) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  Doc1(doc)->SetUserPreferenceIntegerValue(id, value, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE) << id << " = " << value;
}

// -99 is no value the tests expect, so a getter that writes nothing is noticed.
long Pref(IModelDoc2* doc, long id) {
  long v = -99;
  Doc1(doc)->GetUserPreferenceIntegerValue(id, &v);
  return v;
}

TEST(UserUnitText, LengthsInEveryKind) {
  struct Case {
    // In order: unit kind, decimals, fractions on, the fraction's denominator, and rounding to
    // that denominator. With {3, 2, 1, 16}, 0.0381 m is 1.5 in or 24/16, shown reduced as 1 1/2.
    // 1.01 in is 16.16 sixteenths, so it falls back to decimals unless rounding is on, which makes
    // it 16/16, or 1.
    UnitSettings s;
    double metres;
    const char* withUnits;
    // For feet and inches the text without units is the total in inches: 0.4572 m is 18 in, shown
    // as 1'-6.00" with units and 18.00 without.
    const char* bare;
  } cases[] = {
      {{0, 2}, 0.0125, "12.50mm", "12.50"},
      {{0, 0}, 1.0, "1000mm", "1000"},
      {{1, 3}, 0.0125, "1.250cm", "1.250"},
      {{2, 4}, -0.0125, "-0.0125m", "-0.0125"},
      {{2, 2}, -0.0001, "0.00m", "0.00"},  // no minus on a value that shows as zero
      {{3, 2}, 0.0381, "1.50in", "1.50"},
      {{3, 2, 1, 16}, 0.0381, "1 1/2in", "1 1/2"},
      {{3, 2, 1, 16}, -0.009525, "-3/8in", "-3/8"},
      {{3, 3, 1, 16}, 0.0254 * 1.01, "1.010in", "1.010"},  // off the grid: decimals
      {{3, 3, 1, 16, true}, 0.0254 * 1.01, "1in", "1"},     // rounded to the grid
      {{4, 1}, 0.4572, "1.5ft", "1.5"},
      {{5, 2}, 0.4572, "1'-6.00\"", "18.00"},
      {{5, 2}, 0.3048 - 1e-6, "1'-0.00\"", "12.00"},  // 11.99996 in carries into the foot
      {{5, 2, 1, 8}, -0.0254 * 13.25, "-1'-1 1/4\"", "-13 1/4"},
      {{6, 1}, 1e-9, "10.0A", "10.0"},
      {{7, 2}, 1.25e-8, "12.50nm", "12.50"},
      {{8, 1}, 1.25e-5, "12.5um", "12.5"},
      {{9, 2}, 3.81e-5, "1.50mil", "1.50"},
      {{10, 0}, 6.35e-6, "250uin", "250"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(units::Format(0, c.metres, c.s, true), c.withUnits) << c.metres;
    EXPECT_EQ(units::Format(0, c.metres, c.s, false), c.bare) << c.metres;
  }
}

TEST(UserUnitText, AnglesInEveryKind) {
  struct Case {
    UnitSettings s;
    // Given in degrees for reading and turned into radians for the call. The decimals go to the
    // last part shown: 30.2561 degrees leaves 15.366 minutes, and the .366 makes 21.96 seconds,
    // shown with one decimal as 22.0.
    double degrees;
    const char* withUnits;
  } cases[] = {
      {{0, 2}, 30.0, "30.00\xC2\xB0"},
      {{0, 0}, -45.4, "-45\xC2\xB0"},
      {{1, 1}, 30.25, "30\xC2\xB0" "15.0'"},
      {{1, 0}, 29.999, "30\xC2\xB0" "0'"},  // 59.94' rounds up into the next degree
      {{2, 1}, 30.2561, "30\xC2\xB0" "15'22.0\""},
      {{3, 3}, 180.0, "3.142rad"},
  };
  for (const Case& c : cases) EXPECT_EQ(units::Format(1, c.degrees * kPi / 180.0, c.s, true), c.withUnits);
  // Without units an angle is the number in the kind's plain unit.
  EXPECT_EQ(units::Format(1, kPi / 6, UnitSettings{2, 3}, false), "30.000");
  // Kind 3 counts in radians, so the same angle is 0.5236, or 0.524 with three decimals.
  EXPECT_EQ(units::Format(1, kPi / 6, UnitSettings{3, 3}, false), "0.524");
}

TEST(UserUnitText, TypedTextsReadBack) {
  // The settings matter for numbers typed without a unit: "12.5" is read in the document's kind,
  // while "2cm" means 0.02 m in a millimetre document too.
  const UnitSettings mm{0, 2}, inch{3, 2}, feetInches{5, 2}, degrees{0, 2}, radians{3, 2};
  struct Case {
    long type;
    UnitSettings s;
    const char* text;
    // nullopt marks a text that must be refused. Accepted texts give metres for type 0 and radians
    // for type 1, with the terms added up: 1ft 6in is 0.3048 + 0.1524 = 0.4572, and 30 degrees 30'
    // is pi/6 + pi/360.
    std::optional<double> value;
  } cases[] = {
      {0, mm, "12.5", 0.0125},
      {0, mm, " 12 ", 0.012},
      {0, mm, "-5", -0.005},
      {0, mm, "+5", 0.005},
      {0, mm, ".5", 0.0005},
      {0, mm, "5.", 0.005},
      {0, mm, "1e3", 1.0},
      {0, mm, "12.5mm", 0.0125},
      {0, mm, "12.5 MM", 0.0125},
      {0, mm, "2cm", 0.02},
      {0, mm, "1 1/2in", 0.0381},
      {0, mm, "3/4\"", 0.01905},
      {0, mm, "1ft 6in", 0.4572},
      {0, mm, "1'-6\"", 0.4572},
      {0, mm, "- 1m", -1.0},
      {0, mm, "10A", 1e-9},
      {0, mm, "3nm", 3e-9},
      {0, mm, "2um", 2e-6},
      {0, mm, "2 microns", 2e-6},
      {0, mm, "5mil", 1.27e-4},
      {0, mm, "250uin", 6.35e-6},
      {0, inch, "1 1/2", 0.0381},
      {0, feetInches, "6", 0.1524},  // bare numbers count in inches
      {0, mm, "abc", std::nullopt},
      {0, mm, "", std::nullopt},
      {0, mm, "   ", std::nullopt},
      {0, mm, "-", std::nullopt},
      {0, mm, ".", std::nullopt},
      {0, mm, "12.5mmx", std::nullopt},
      {0, mm, "12 rad", std::nullopt},
      {0, mm, "1 2", std::nullopt},      // two numbers without units
      {0, mm, "1m 2", std::nullopt},     // a unit on every term
      {0, mm, "1/0in", std::nullopt},
      {0, mm, "1e999", std::nullopt},
      {0, mm, "inf", std::nullopt},
      {0, mm, "nan", std::nullopt},
      {1, degrees, "30", kPi / 6},
      {1, degrees, "30\xC2\xB0" "30'", kPi / 6 + kPi / 360},
      {1, degrees, "1rad", 1.0},
      {1, radians, "1", 1.0},
      {1, degrees, "30mm", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> v = units::Parse(c.type, c.text, c.s);
    // Asserted before the values are compared, since both optionals are dereferenced below and
    // must agree on holding one.
    ASSERT_EQ(v.has_value(), c.value.has_value()) << "\"" << c.text << "\"";
    if (v) {
      // The tolerance has to stay well below the smallest expected length, the 1e-9 m of "10A", or
      // a wrong scale there would pass.
      EXPECT_NEAR(*v, *c.value, 1e-12) << "\"" << c.text << "\"";
    }
  }
}

TEST(UserUnitText, EveryShownTextReadsBackToTheShownValue) {
  // Texts with units read back in a document of any other kind.
  for (long kind = 0; kind < units::kLengthKinds; ++kind)
    for (double metres : {0.0, 0.0125, -0.4572, 1.2345, 0.3047})
      for (long other : {0L, 3L, 5L}) {
        UnitSettings s{kind, 6};
        std::string text = units::Format(0, metres, s, true);
        // Read with settings of millimetres, inches or feet and inches, whichever kind wrote the
        // text. The written units must decide the result, not the reader's own kind.
        std::optional<double> back = units::Parse(0, text, UnitSettings{other, 2});
        ASSERT_TRUE(back) << text;
        // Six decimals round by at most half a millionth of the unit. The limit is ten millionths,
        // scaled by the unit's length, so it comes to 1e-8 m for millimetres.
        EXPECT_NEAR(*back, metres, 1e-6 * units::MetresPerLength(kind) * 10) << text;
      }
  for (long kind = 0; kind < units::kAngleKinds; ++kind)
    for (double radians : {0.0, 0.5, -1.25, 3.0}) {
      std::string text = units::Format(1, radians, UnitSettings{kind, 6}, true);
      std::optional<double> back = units::Parse(1, text, UnitSettings{0, 2});
      ASSERT_TRUE(back) << text;
      // Rounding to six decimals is coarsest in radians, at most 5e-7, which fits within this
      // limit.
      EXPECT_NEAR(*back, radians, 1e-6) << text;
    }
}

TEST_F(HostTest, UnitObjectsFollowTheDocumentPreferences) {
  ComPtr<IModelDoc2> doc = NewPart(m_app.Get());
  // Both objects are fetched once, before any preference changes. The later texts therefore show
  // that an existing object reads the document's current preferences and not a copy taken when it
  // was made.
  ComPtr<IUserUnit> length = Unit(doc.Get(), 0), angle = Unit(doc.Get(), 1);
  ASSERT_TRUE(length && angle);
  // A new document: millimetres and degrees with two decimals.
  EXPECT_EQ(Pref(doc.Get(), 47), 0);
  EXPECT_EQ(Pref(doc.Get(), 49), 2);
  EXPECT_EQ(Pref(doc.Get(), 52), 2);
  EXPECT_EQ(Text(length.Get(), 0.0125), "12.50mm");
  EXPECT_EQ(Text(angle.Get(), kPi / 4), "45.00\xC2\xB0");

  // 47 is the length kind and 49 its decimals: 0.0381 m becomes 1.5 in, written with three
  // decimals.
  SetPref(doc.Get(), 47, 3);
  SetPref(doc.Get(), 49, 3);
  EXPECT_EQ(Text(length.Get(), 0.0381), "1.500in");
  // 48 turns fractions on and 50 sets the denominator. 1.5 in is 12/8, so the text is reduced to 1
  // 1/2.
  SetPref(doc.Get(), 48, 1);
  SetPref(doc.Get(), 50, 8);
  EXPECT_EQ(Text(length.Get(), 0.0381), "1 1/2in");
  // 62 rounds to the nearest fraction: 1.01 in is 8.08 eighths, which becomes 8/8 and shows as
  // 1in.
  SetPref(doc.Get(), 62, 1);
  EXPECT_EQ(Text(length.Get(), 0.0254 * 1.01), "1in");
  // 51 and 52 are the angle's kind and decimals. Only the angle object is affected, giving 0.3rad
  // for 0.26.
  SetPref(doc.Get(), 51, 3);
  SetPref(doc.Get(), 52, 1);
  EXPECT_EQ(Text(angle.Get(), 0.26), "0.3rad");

  // Preference 47 is the document's length unit.
  long unit = -1;
  double metres = 0;
  Doc1(doc.Get())->GetLengthUnit(&unit, &metres);
  EXPECT_EQ(unit, 3);
  EXPECT_DOUBLE_EQ(metres, 0.0254);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Now the other way round: setting the length unit through its own method must show in
  // preference 47.
  Doc1(doc.Get())->SetLengthUnit(5, &ok);
  EXPECT_EQ(Pref(doc.Get(), 47), 5);

  double factor = 0;
  VARIANT_BOOL metric = VARIANT_TRUE;
  // The factor is units per metre. Feet and inches count in inches, so it is 1/0.0254 and not
  // 1/0.3048.
  length->GetConversionFactor(&factor);
  length->IsMetric(&metric);
  EXPECT_DOUBLE_EQ(factor, 1 / 0.0254);
  EXPECT_EQ(metric, VARIANT_FALSE);
  BSTR name = nullptr;
  // True asks for the full name, false for the short one, as the angle's "rad" below shows.
  length->GetUnitName(VARIANT_TRUE, &name);
  EXPECT_EQ(Take(name), "feet and inches");
  angle->GetUnitName(VARIANT_FALSE, &name);
  EXPECT_EQ(Take(name), "rad");
}

// The eleven length-unit codes: metres per unit, metric or imperial, and the unit name.
TEST_F(HostTest, EveryLengthUnitCodeHasItsScaleSystemAndName) {
  ComPtr<IModelDoc2> doc = NewPart(m_app.Get());
  struct Case {
    long code;
    double metres;
    bool metric;
    const char* name;
  } cases[] = {{0, 0.001, true, "mm"},         {1, 0.01, true, "cm"},        {2, 1.0, true, "m"},
               {3, 0.0254, false, "in"},       {4, 0.3048, false, "ft"},     {5, 0.0254, false, "ft-in"},
               {6, 1e-10, true, "A"},          {7, 1e-9, true, "nm"},        {8, 1e-6, true, "um"},
               {9, 2.54e-5, false, "mil"},     {10, 2.54e-8, false, "uin"}};
  for (const Case& c : cases) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    Doc1(doc.Get())->SetLengthUnit(c.code, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE) << c.code;
    long unit = -1;
    double metres = 0;
    Doc1(doc.Get())->GetLengthUnit(&unit, &metres);
    EXPECT_EQ(unit, c.code);
    // Codes 3 and 5 share the scale 0.0254 because feet and inches count in inches. The name is
    // what tells them apart.
    EXPECT_DOUBLE_EQ(metres, c.metres) << c.code;
    ComPtr<IUserUnit> length = Unit(doc.Get(), 0);
    VARIANT_BOOL metric = VARIANT_FALSE;
    length->IsMetric(&metric);
    // VARIANT_TRUE is -1, so the result is compared with VARIANT_FALSE to get a C++ bool before it
    // is matched against the table.
    EXPECT_EQ(metric != VARIANT_FALSE, c.metric) << c.code;
    BSTR name = nullptr;
    length->GetUnitName(VARIANT_FALSE, &name);
    EXPECT_EQ(Take(name), c.name);
  }
}

TEST_F(HostTest, UnitPreferencesOutOfRangeAreRefused) {
  ComPtr<IModelDoc2> doc = NewPart(m_app.Get());
  struct Case {
    // The bad values sit outside the accepted ranges, several of them just past an end: length
    // codes run from 0 to 10, so 47 is tried with 11 and -1.
    long id, bad;
  } cases[] = {{47, 11}, {47, -1}, {48, 2}, {49, 9}, {49, -1}, {50, 1}, {50, 257}, {51, 4}, {52, 9}, {62, 2}};
  for (const Case& c : cases) {
    long before = Pref(doc.Get(), c.id);
    VARIANT_BOOL ok = VARIANT_TRUE;
    // A refused preference still returns S_OK. The flag carries the refusal, so a caller that
    // looks at the HRESULT alone would miss it.
    EXPECT_EQ(Doc1(doc.Get())->SetUserPreferenceIntegerValue(c.id, c.bad, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE) << c.id;
    EXPECT_EQ(Pref(doc.Get(), c.id), before) << c.id;
  }
  // A new part starts unchanged, so one refusal that marked it as changed would be enough to fail
  // this check after the loop.
  VARIANT_BOOL dirty = VARIANT_TRUE;
  Doc1(doc.Get())->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_FALSE) << "a refused preference changed the document";
}

TEST_F(HostTest, UnitObjectsKeepTheirOwnSettingsApartFromTheDocument) {
  ComPtr<IModelDoc2> doc = NewPart(m_app.Get());
  ComPtr<IUserUnit> mine = Unit(doc.Get(), 0), other = Unit(doc.Get(), 0);
  // Two requests must give two objects. If they shared one, the settings made on the first would
  // show in the second.
  EXPECT_NE(mine.Get(), other.Get());
  EXPECT_EQ(mine->SetSignificantDigits(4), S_OK);
  EXPECT_EQ(mine->SetUnitType(2), S_OK);
  EXPECT_EQ(Text(mine.Get(), 0.0125), "0.0125m");
  EXPECT_EQ(Text(other.Get(), 0.0125), "12.50mm");
  // The object's own unit and decimals must not be written through to the document, which keeps
  // millimetres with two decimals.
  EXPECT_EQ(Pref(doc.Get(), 47), 0);
  EXPECT_EQ(Pref(doc.Get(), 49), 2);
  // What the object does not set itself still follows the document.
  SetPref(doc.Get(), 49, 1);
  // The document's decimals have just gone from 2 to 1. The object without a setting of its own
  // follows to 1, while the other keeps its 4.
  long places = -1;
  other->GetSignificantDigits(&places);
  EXPECT_EQ(places, 1);
  mine->GetSignificantDigits(&places);
  EXPECT_EQ(places, 4);
  // Unlike the document's preferences, an object's setters report a value out of range through the
  // HRESULT.
  EXPECT_EQ(mine->SetSignificantDigits(9), E_INVALIDARG);
  EXPECT_EQ(mine->SetUnitType(11), E_INVALIDARG);
  // Fractions can be set while the object still shows metres and take effect once it switches to
  // inches: 1.5 in is 6/4, shown as 1 1/2.
  EXPECT_EQ(mine->SetFractionBase(1), S_OK);
  EXPECT_EQ(mine->SetFractionValue(4), S_OK);
  EXPECT_EQ(mine->SetUnitType(3), S_OK);
  EXPECT_EQ(Text(mine.Get(), 0.0381), "1 1/2in");
}

TEST_F(HostTest, UnitObjectsThroughDispatchAndAfterTheDocumentCloses) {
  ComPtr<IModelDoc2> doc = NewPart(m_app.Get());
  ComPtr<IModelDocUnits> units;
  ASSERT_EQ(doc->QueryInterface(IID_OF(IModelDocUnits), reinterpret_cast<void**>(units.Put())), S_OK);
  ComPtr<IDispatch> dispatch;
  // The dispatch variant hands out a plain IDispatch, so the unit interface has to be queried from
  // it before use.
  ASSERT_EQ(units->GetUserUnit(1, dispatch.Put()), S_OK);
  ComPtr<IUserUnit> angle;
  ASSERT_EQ(dispatch->QueryInterface(IID_OF(IUserUnit), reinterpret_cast<void**>(angle.Put())), S_OK);
  EXPECT_EQ(Text(angle.Get(), kPi), "180.00\xC2\xB0");
  ComPtr<IUserUnit> none;
  EXPECT_EQ(units->IGetUserUnit(2, none.Put()), E_INVALIDARG);
  EXPECT_EQ(none.Get(), nullptr);

  BSTR title = nullptr;
  Doc1(doc.Get())->GetTitle(&title);
  // CloseDoc finds the document by its title. The test keeps its own references to the document,
  // the units interface and the angle object, so the calls below reach objects that outlive the
  // closing.
  ASSERT_EQ(m_app->CloseDoc(Bstr(Take(title))), S_OK);
  BSTR text = nullptr;
  // A unit object needs its open document to convert. Afterwards it must fail with E_UNEXPECTED
  // and leave the text null.
  EXPECT_EQ(angle->ConvertToUserUnit(1.0, VARIANT_TRUE, VARIANT_FALSE, &text), E_UNEXPECTED);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(units->IGetUserUnit(0, none.Put()), E_UNEXPECTED);
}

TEST_F(HostTest, UnitObjectReadsTextsOfTheDocument) {
  ComPtr<IModelDoc2> doc = NewPart(m_app.Get());
  ComPtr<IUserUnit> length = Unit(doc.Get(), 0);
  ASSERT_TRUE(length);
  EXPECT_NEAR(*Value(length.Get(), "12.5"), 0.0125, 1e-15);
  EXPECT_NEAR(*Value(length.Get(), "1 1/2in"), 0.0381, 1e-15);
  EXPECT_FALSE(Value(length.Get(), "twelve"));
  // The same typed number now counts in metres: "12.5" gave 0.0125 under millimetres and gives
  // 12.5 here, read by the same object.
  SetPref(doc.Get(), 47, 2);
  EXPECT_NEAR(*Value(length.Get(), "12.5"), 12.5, 1e-15);
  double v = 0;
  VARIANT_BOOL ok = 0;
  // A null text is an error of the call, unlike an unreadable one such as "twelve", which returns
  // S_OK with the flag false.
  EXPECT_EQ(length->ConvertToSystemValue(nullptr, &v, &ok), E_POINTER);
}

// Unit objects of the application: they follow its unit preferences (7 length kind, 8 length
// decimals, 6 angle kind), a value set on one holds for that object only, and neither the
// application's nor any document's preferences move.
TEST_F(HostTest, ApplicationUnitObjectsFollowItsPreferencesAndKeepTheirOwnSettings) {
  // The part gets metres with four decimals, unlike anything the application is set to here, so
  // preferences leaking either way would change a text or a value checked at the end.
  ComPtr<IModelDoc2> part = NewPart(m_app.Get());
  SetPref(part.Get(), kPrefLengthUnit, 2);
  SetPref(part.Get(), kPrefLengthDecimals, 4);
  // Uses EXPECT because the lambda returns a value and ASSERT would need it to return void. The
  // pointers are asserted after all of them have been fetched.
  auto appUnit = [&](long type) {
    ComPtr<IUserUnit> unit;
    EXPECT_EQ(m_app->IGetUserUnit(type, unit.Put()), S_OK);
    return unit;
  };
  ComPtr<IUserUnit> first = appUnit(0), second = appUnit(0), angle = appUnit(1);
  ComPtr<IDispatch> dispatched;
  ASSERT_EQ(m_app->GetUserUnit(0, dispatched.Put()), S_OK);
  ComPtr<IUserUnit> third;
  ASSERT_EQ(dispatched->QueryInterface(IID_OF(IUserUnit), reinterpret_cast<void**>(third.Put())), S_OK);
  ASSERT_TRUE(first && second && angle);
  auto setApp = [&](long id, long value) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_app->SetUserPreferenceIntegerValue(id, value, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
  };
  const double length = 0.0126, turn = kPi / 6;
  // The rows hold raw pointers without references, so the ComPtrs above must stay alive and
  // unchanged while the table is in use.
  struct Row {
    IUserUnit* unit;
    // 0.0126 m is 12.60 mm, 0.49606 in or 1.26 cm, which gives 12.60mm, 0.496in and, with one
    // decimal, 1.3cm. Pi/6 is 0.5236 rad, shown as 0.52rad until the angle object sets four
    // decimals.
    double value;
    const char* defaults;     // the application's defaults
    const char* preferences;  // after the application's preferences changed
    const char* own;          // after the first and the angle object set their own
  } rows[] = {
      {first.Get(), length, "12.60mm", "0.496in", "1.3cm"},
      {second.Get(), length, "12.60mm", "0.496in", "0.496in"},
      {third.Get(), length, "12.60mm", "0.496in", "0.496in"},
      {angle.Get(), turn, "30.00\xC2\xB0", "0.52rad", "0.5236rad"},
  };
  for (const Row& r : rows) EXPECT_EQ(Text(r.unit, r.value), r.defaults);
  setApp(kAppPrefLengthUnit, 3);
  // These decimals belong to lengths: the angle keeps two and shows 0.52rad after the change.
  setApp(kAppPrefDecimals, 3);
  setApp(kAppPrefAngleUnit, 3);
  for (const Row& r : rows) EXPECT_EQ(Text(r.unit, r.value), r.preferences);
  ASSERT_EQ(first->SetUnitType(1), S_OK);
  ASSERT_EQ(first->SetSignificantDigits(1), S_OK);
  ASSERT_EQ(angle->SetSignificantDigits(4), S_OK);
  // The refused kind must not disturb the centimetres set before it, which the 1.3cm in the next
  // loop confirms.
  EXPECT_EQ(first->SetUnitType(11), E_INVALIDARG);
  for (const Row& r : rows) EXPECT_EQ(Text(r.unit, r.value), r.own);
  // A new object follows the application again.
  EXPECT_EQ(Text(appUnit(0).Get(), length), "0.496in");
  double parsed = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(first->ConvertToSystemValue(Bstr("2"), &parsed, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_NEAR(parsed, 0.02, 1e-12);  // a bare number in the object's own centimetres

  // The application's preferences must still hold what setApp wrote, not the centimetres or
  // decimals the objects set for themselves.
  for (auto [id, expected] : {std::pair<long, long>{kAppPrefLengthUnit, 3}, {kAppPrefDecimals, 3}, {kAppPrefAngleUnit, 3}}) {
    long v = -1;
    m_app->GetUserPreferenceIntegerValue(id, &v);
    EXPECT_EQ(v, expected) << id;
  }
  EXPECT_EQ(Pref(part.Get(), kPrefLengthUnit), 2);
  EXPECT_EQ(Pref(part.Get(), kPrefLengthDecimals), 4);
  EXPECT_EQ(Pref(part.Get(), kPrefAngleUnit), 0);
  // A unit object of the part still uses the part's metres and four decimals, although the
  // application now counts in inches.
  EXPECT_EQ(Text(Unit(part.Get(), 0).Get(), length), "0.0126m");

  for (long type : {-1L, 2L}) {
    // The made-up address is compared and never followed. It shows that a refused type leaves the
    // out pointer as it was, which a null start could not tell apart from writing null.
    IUserUnit* none = reinterpret_cast<IUserUnit*>(1);
    EXPECT_EQ(m_app->IGetUserUnit(type, &none), E_INVALIDARG);
    EXPECT_EQ(none, reinterpret_cast<IUserUnit*>(1));
    IDispatch* noDispatch = nullptr;
    EXPECT_EQ(m_app->GetUserUnit(type, &noDispatch), E_INVALIDARG);
    EXPECT_EQ(noDispatch, nullptr);
  }
  EXPECT_EQ(m_app->IGetUserUnit(0, nullptr), E_POINTER);
}

}  // namespace
}  // namespace halvory::test
