/*
 * Converts lengths and angles between system values (metres, radians) and the texts a user reads
 * and types. Format and Parse do the text work from a plain UnitSettings; the preference functions
 * fill such settings from a document's model or from the application, with ranges and defaults. A
 * HostUserUnit joins the two: on each conversion it asks its source for the owner's current
 * settings, lays the values set on itself over them and passes the result on. Unit type 0 means
 * lengths, and the unit objects are made only for types 0 and 1 (angles).
 */
#include "platform/host/app/HostUserUnits.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

#include "platform/host/IUserUnit.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

namespace units {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerInch = 0.0254;
constexpr double kMetresPerFoot = 0.3048;
// Two UTF-8 bytes, so it is matched and written as a text, not as a single char.
const char* const kDegreeSign = "\xC2\xB0";

struct KindText {
  const char* shortName;
  const char* fullName;
};
// The index is the kind number. The table in MetresPerLength and the tests for kind 5 (feet and
// inches) depend on this order.
const KindText kLengthNames[kLengthKinds] = {
    {"mm", "millimetres"}, {"cm", "centimetres"}, {"m", "metres"},
    {"in", "inches"},      {"ft", "feet"},        {"ft-in", "feet and inches"},
    {"A", "angstroms"},    {"nm", "nanometres"},  {"um", "micrometres"},
    {"mil", "mils"},       {"uin", "micro-inches"}};
// Kinds 1 and 2 are written by Sexagesimal when units are shown; kind 3 is the one angle kind that
// is not based on degrees.
const KindText kAngleNames[kAngleKinds] = {{"deg", "degrees"},
                                           {"deg-min", "degrees and minutes"},
                                           {"deg-min-sec", "degrees, minutes and seconds"},
                                           {"rad", "radians"}};

// "%.*f", without a minus sign on a number that shows as zero.
std::string Decimal(double x, long decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", int(decimals), x);
  std::string s = buffer;
  // -0.001 with two decimals prints as "-0.00" and becomes "0.00"; "-0.01" has another digit and
  // keeps its sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// x as a whole number and a reduced fraction of 1/denominator ("1 1/2", "3/8", "-2"); nothing
// when x is off the grid and the settings do not round to it.
std::optional<std::string> Fraction(double x, const UnitSettings& s) {
  if (s.fractionBase != 1 || s.denominator < 2) return std::nullopt;
  // With denominator 16, 1.5 gives 24 sixteenths: whole 1, rest 8, reduced by 8 to "1 1/2". 1.53
  // gives 24.48, which is off the grid: nothing without roundOff, "1 1/2" with it.
  const double scaled = x * double(s.denominator);
  // Up to 9e15 a double still holds whole numbers exactly, and the value fits the long long below.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9e15) return std::nullopt;
  const double nearest = std::round(scaled);
  if (!s.roundOff && std::fabs(scaled - nearest) > 1e-6) return std::nullopt;
  long long n = std::llabs(static_cast<long long>(nearest));
  const long long d = s.denominator;
  const long long whole = n / d, rest = n % d;
  // A small negative that rounds to 0 gets no minus sign.
  std::string text = nearest < 0 && n != 0 ? "-" : "";
  // The whole part is left out before a fraction ("3/8", not "0 3/8") but written when it is all
  // there is, so zero gives "0".
  if (whole != 0 || rest == 0) text += std::to_string(whole);
  if (rest != 0) {
    const long long g = std::gcd(rest, d);
    if (whole != 0) text += " ";
    text += std::to_string(rest / g) + "/" + std::to_string(d / g);
  }
  return text;
}

std::string Number(double x, const UnitSettings& s) {
  // Decimals are the fallback for values the fraction settings cannot show.
  if (auto f = Fraction(x, s)) return *f;
  return Decimal(x, s.decimals);
}

// Rounds a non-negative part to what the settings show, so that a carry (60 minutes, 12
// inches) can be made before the text is written.
double Shown(double x, const UnitSettings& s, bool fractions) {
  // Must round as Fraction and Decimal do, or a carry would be missed. 11.99 inches in rounded
  // sixteenths is 191.84, so 192/16 = 12, and the caller turns that into a foot.
  if (fractions && s.fractionBase == 1 && s.denominator >= 2) {
    const double scaled = x * double(s.denominator);
    if (s.roundOff || std::fabs(scaled - std::round(scaled)) <= 1e-6)
      return std::round(scaled) / double(s.denominator);
  }
  // Reached also for a value off the fraction grid, which Number will write with decimals.
  const double p = std::pow(10.0, double(s.decimals));
  return std::round(x * p) / p;
}

// Works on the absolute value and puts the sign in front at the end. 0.4699 m is 18.5 inches: 1
// foot, rest 6.5, written 1'-6 1/2" in fractions or 1'-6.50" with two decimals.
std::string FeetAndInches(double metres, const UnitSettings& s) {
  const double inches = metres / kMetresPerInch;
  const bool negative = inches < 0;
  double rest = std::fabs(inches);
  double feet = std::floor(rest / 12.0);
  rest = Shown(rest - 12.0 * feet, s, true);
  // The rest is already rounded here: 11.999 inches at two decimals became 12, so this gives
  // 1'-0.00" instead of 0'-12.00".
  if (rest >= 12.0) {
    feet += 1.0;
    rest -= 12.0;
  }
  std::string text = Number(rest, s);
  // The sign is tested against the rounded parts, so a tiny negative length shows as plain zero.
  if (negative && (feet > 0 || rest > 0)) text = "-" + Decimal(feet, 0) + "'-" + text;
  else text = Decimal(feet, 0) + "'-" + text;
  return text + "\"";
}

// Degrees with minutes (and seconds): the last part carries the decimals.
std::string Sexagesimal(double radians, const UnitSettings& s, bool seconds) {
  // The sign is set aside as well: floor on a negative number would move the whole degrees away
  // from zero.
  const double degrees = radians * 180.0 / kPi;
  const bool negative = degrees < 0;
  double rest = std::fabs(degrees);
  double whole = std::floor(rest);
  double minutes = (rest - whole) * 60.0;
  std::string text;
  if (!seconds) {
    // 29.99999 degrees has 59.9994 minutes; at two decimals that is 60, so it is carried and reads
    // 30 degrees 0.00 minutes.
    minutes = Shown(minutes, s, false);
    if (minutes >= 60.0) {
      whole += 1.0;
      minutes -= 60.0;
    }
    text = Decimal(whole, 0) + kDegreeSign + Decimal(minutes, s.decimals) + "'";
  } else {
    double wholeMinutes = std::floor(minutes);
    // Only the seconds are rounded; minutes are cut to whole ones. The carry then runs upwards in
    // order: 10 degrees 59 minutes 59.999 seconds becomes 60 seconds, then 60 minutes, then 11
    // degrees.
    double secs = Shown((minutes - wholeMinutes) * 60.0, s, false);
    if (secs >= 60.0) {
      wholeMinutes += 1.0;
      secs -= 60.0;
    }
    if (wholeMinutes >= 60.0) {
      whole += 1.0;
      wholeMinutes -= 60.0;
    }
    text = Decimal(whole, 0) + kDegreeSign + Decimal(wholeMinutes, 0) + "'" + Decimal(secs, s.decimals) + "\"";
  }
  // The set holds both bytes of the degree sign and the marks, so a text with no digit but 0
  // counts as zero and loses its minus.
  bool zero = text.find_first_not_of("0.'\"\xC2\xB0") == std::string::npos;
  return negative && !zero ? "-" + text : text;
}

// ---- reading texts -------------------------------------------------------------------------

class Reader {
 public:
  // Keeps a view, not a copy: the text must outlive the reader.
  explicit Reader(std::string_view text) : m_s(text) {}
  bool AtEnd() const { return m_i >= m_s.size(); }
  // Answers '\0' past the end, so the tests for digits, letters and marks fail there without a
  // bounds check of their own.
  char Peek(std::size_t ahead = 0) const { return m_i + ahead < m_s.size() ? m_s[m_i + ahead] : '\0'; }
  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) ++m_i;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++m_i;
    return true;
  }
  // Moves only on a full match. The position never passes the end of the text, which substr
  // requires.
  bool TakeText(std::string_view t) {
    if (m_s.substr(m_i, t.size()) != t) return false;
    m_i += t.size();
    return true;
  }
  std::size_t Position() const { return m_i; }
  // Takes a value from Position(), to undo a reading that led nowhere.
  void Reset(std::size_t at) { m_i = at; }

  // Digits with an optional decimal point (a digit on at least one side) and exponent.
  // `integral` tells whether it was a plain run of digits.
  std::optional<double> DecimalNumber(bool* integral) {
    const std::size_t start = m_i;
    std::size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) ++m_i, ++digits;
    *integral = true;
    // A point makes the number non-integral even in "3.", so it cannot become part of a fraction.
    if (Peek() == '.') {
      *integral = false;
      ++m_i;
      while (std::isdigit(static_cast<unsigned char>(Peek()))) ++m_i, ++digits;
    }
    // A lone "." is no number; the reader goes back to before it.
    if (digits == 0) {
      m_i = start;
      return std::nullopt;
    }
    // An exponent is taken only if a digit follows, directly or after a sign. In "2e" the letter
    // stays behind and is read as a unit word, which is then refused.
    if ((Peek() == 'e' || Peek() == 'E') &&
        (std::isdigit(static_cast<unsigned char>(Peek(1))) ||
         ((Peek(1) == '+' || Peek(1) == '-') && std::isdigit(static_cast<unsigned char>(Peek(2)))))) {
      *integral = false;
      // Skips the letter and the sign or first digit after it, which the condition has already
      // seen.
      m_i += 2;
      while (std::isdigit(static_cast<unsigned char>(Peek()))) ++m_i;
    }
    // strtod needs a terminated string, which a view does not give, so the digits are copied
    // first.
    return std::strtod(std::string(m_s.substr(start, m_i - start)).c_str(), nullptr);
  }

  // A unit word or mark; empty when none follows.
  std::string UnitToken() {
    // Marks come before words. Words are lower-cased, so "MM" reads as "mm" and the names in
    // UnitScale must be in lower case.
    if (TakeText(kDegreeSign)) return kDegreeSign;
    if (Take('\'')) return "'";
    if (Take('"')) return "\"";
    std::string word;
    while (std::isalpha(static_cast<unsigned char>(Peek()))) word += char(std::tolower(static_cast<unsigned char>(m_s[m_i++])));
    return word;
  }

 private:
  std::string_view m_s;
  std::size_t m_i = 0;
};

// A number as typed: decimal, "a/b", or "w a/b".
std::optional<double> Quantity(Reader& r) {
  bool integral = false;
  std::optional<double> first = r.DecimalNumber(&integral);
  if (!first) return std::nullopt;
  // Only plain whole numbers can start a fraction: "1.5/2" stops after 1.5.
  if (!integral) return first;
  // Reads "a/b" after a whole number, or steps back to where it began, so that the text can be
  // read another way.
  auto fraction = [&r]() -> std::optional<double> {
    const std::size_t at = r.Position();
    bool num = false, den = false;
    std::optional<double> a = r.DecimalNumber(&num);
    if (a && num && r.Take('/')) {
      std::optional<double> b = r.DecimalNumber(&den);
      if (b && den && *b != 0) return *a / *b;
    }
    r.Reset(at);
    return std::nullopt;
  };
  // "3/8" gives 0.375. With the slash taken there is no other reading, so a missing, non-integral
  // or zero denominator fails the whole quantity.
  if (r.Take('/')) {
    bool den = false;
    std::optional<double> b = r.DecimalNumber(&den);
    if (!b || !den || *b == 0) return std::nullopt;
    return *first / *b;
  }
  const std::size_t at = r.Position();
  r.SkipBlanks();
  // A blank must separate the whole number from its fraction: "1 1/2" gives 1.5. If no fraction
  // follows, the blanks are given back as well.
  if (r.Position() != at) {
    if (std::optional<double> f = fraction()) return *first + *f;
    r.Reset(at);
  }
  return first;
}

// System units per unit word; 0 for a word this unit type does not know.
double UnitScale(long unitType, const std::string& word) {
  // The marks depend on the unit type: ' and " are feet and inches for lengths, minutes and
  // seconds of arc for angles.
  if (unitType == 0) {
    if (word == "mm") return 0.001;
    if (word == "cm") return 0.01;
    if (word == "m") return 1.0;
    if (word == "in" || word == "inch" || word == "inches" || word == "\"") return kMetresPerInch;
    if (word == "ft" || word == "foot" || word == "feet" || word == "'") return kMetresPerFoot;
    if (word == "a" || word == "angstrom" || word == "angstroms") return 1e-10;
    if (word == "nm") return 1e-9;
    if (word == "um" || word == "micron" || word == "microns") return 1e-6;
    if (word == "mil" || word == "mils") return kMetresPerInch * 1e-3;
    if (word == "uin" || word == "microinch" || word == "microinches") return kMetresPerInch * 1e-6;
    return 0.0;
  }
  if (word == kDegreeSign || word == "deg" || word == "degrees") return kPi / 180.0;
  // A minute is a sixtieth of a degree, pi / (180 * 60); a second is a sixtieth of that.
  if (word == "'") return kPi / 10800.0;
  if (word == "\"") return kPi / 648000.0;
  if (word == "rad" || word == "radians") return 1.0;
  return 0.0;
}

}  // namespace

// Kind 5, feet and inches, counts in inches. An unknown kind gives 0, which ConversionFactor tests
// for.
double MetresPerLength(long kind) {
  static const double kMetres[kLengthKinds] = {0.001, 0.01,  1.0,  kMetresPerInch, kMetresPerFoot, kMetresPerInch,
                                               1e-10, 1e-9, 1e-6, kMetresPerInch * 1e-3, kMetresPerInch * 1e-6};
  return kind >= 0 && kind < kLengthKinds ? kMetres[kind] : 0.0;
}

// User units per system unit, so values are multiplied by it for display and divided when read:
// 1000 for millimetres. An unknown length kind gives 1, which avoids a division by zero. All angle
// kinds but radians count in degrees.
double ConversionFactor(long unitType, long kind) {
  if (unitType == 0) {
    double m = MetresPerLength(kind);
    return m > 0 ? 1.0 / m : 1.0;
  }
  return kind == 3 ? 1.0 : 180.0 / kPi;
}

// For angles only radians answer true. For lengths it is kinds 0 to 2 (mm, cm, m) and 6 to 8
// (angstroms, nm, um).
bool IsMetric(long unitType, long kind) {
  if (unitType != 0) return kind == 3;
  return (kind >= 0 && kind <= 2) || (kind >= 6 && kind <= 8);
}

std::string UnitName(long unitType, long kind, bool fullName) {
  const KindText* names = unitType == 0 ? kLengthNames : kAngleNames;
  const long count = unitType == 0 ? kLengthKinds : kAngleKinds;
  if (kind < 0 || kind >= count) return {};
  return fullName ? names[kind].fullName : names[kind].shortName;
}

// 0.0254 m in millimetres with two decimals gives "25.40mm". Without units the compound kinds fall
// back to one number: feet and inches to inches, degrees with minutes or seconds to decimal
// degrees. Angles are not written as fractions. A value that is not finite gives an empty text.
std::string Format(long unitType, double value, const UnitSettings& s, bool showUnits) {
  if (!std::isfinite(value)) return {};
  if (unitType == 0) {
    if (s.kind == 5 && showUnits) return FeetAndInches(value, s);
    std::string text = Number(value * ConversionFactor(0, s.kind), s);
    return showUnits && s.kind != 5 ? text + UnitName(0, s.kind, false) : text;
  }
  if (s.kind == 1 && showUnits) return Sexagesimal(value, s, false);
  if (s.kind == 2 && showUnits) return Sexagesimal(value, s, true);
  std::string text = Decimal(value * ConversionFactor(1, s.kind), s.decimals);
  if (!showUnits) return text;
  return text + (s.kind == 3 ? "rad" : kDegreeSign);
}

// Reads a sign, then one or more quantities with their units, and adds them up in system units.
// 1'-6" gives 0.3048 + 6 * 0.0254 = 0.4572. Any part that cannot be read refuses the whole text.
std::optional<double> Parse(long unitType, std::string_view text, const UnitSettings& s) {
  Reader r(text);
  r.SkipBlanks();
  double sign = 1.0;
  if (r.Take('-')) sign = -1.0;
  else r.Take('+');
  r.SkipBlanks();
  struct Term {
    double number;
    double scale;  // 0: no unit given
  };
  std::vector<Term> terms;
  while (true) {
    std::optional<double> q = Quantity(r);
    if (!q) return std::nullopt;
    r.SkipBlanks();
    const std::size_t at = r.Position();
    std::string word = r.UnitToken();
    double scale = 0.0;
    if (!word.empty()) {
      // A word of the other unit type is refused too: "mm" means nothing to an angle.
      scale = UnitScale(unitType, word);
      if (scale == 0.0) {
        r.Reset(at);
        return std::nullopt;
      }
    }
    terms.push_back({*q, scale});
    r.SkipBlanks();
    if (r.AtEnd()) break;
    // Further terms ("1ft 6in", "1'-6\"", "30°15'") need a unit on the one before.
    if (scale == 0.0) return std::nullopt;
    // A dash between terms is a separator, not a minus: the 6 in 1'-6" is added.
    if (r.Take('-')) r.SkipBlanks();
  }
  // The loop leaves at the end of the text before its own unit check, so a last term without a
  // unit, as in "1ft 6", is caught here.
  if (terms.size() > 1)
    for (const Term& t : terms)
      if (t.scale == 0.0) return std::nullopt;
  double total = 0.0;
  // A single bare number counts in the unit of the settings: "10" with millimetres is 0.01 m, and
  // with feet and inches it is 10 inches.
  for (const Term& t : terms)
    total += t.number * (t.scale != 0.0 ? t.scale : 1.0 / ConversionFactor(unitType, s.kind));
  // The leading sign covers the sum: "-1ft 6in" is -0.4572 m, not -1 ft plus 6 in.
  total *= sign;
  if (!std::isfinite(total)) return std::nullopt;
  return total;
}

}  // namespace units

// ---- document preferences ------------------------------------------------------------------

namespace {

long IntegerOr(const DocumentModel& model, long id, long fallback) {
  auto it = model.preferences.integers.find(id);
  return it == model.preferences.integers.end() ? fallback : it->second;
}

// Shared by the document's preferences and the unit objects' own values. An id without a case is
// refused, so a new one in IsUnitPreference needs a range here.
bool InRange(long id, long value) {
  switch (id) {
    case kPrefLengthUnit: return value >= 0 && value < units::kLengthKinds;
    case kPrefAngleUnit: return value >= 0 && value < units::kAngleKinds;
    case kPrefLengthDecimals:
    case kPrefAngleDecimals: return value >= 0 && value <= units::kMaxDecimals;
    case kPrefFractionBase:
    case kPrefRoundToFraction: return value == 0 || value == 1;
    case kPrefFractionDenominator: return value >= 2 && value <= 256;
    default: return false;
  }
}

bool IsUnitPreference(long id) {
  return id == kPrefLengthUnit || id == kPrefFractionBase || id == kPrefLengthDecimals ||
         id == kPrefFractionDenominator || id == kPrefAngleUnit || id == kPrefAngleDecimals ||
         id == kPrefRoundToFraction;
}

}  // namespace

// False means the id is no unit preference, and *value is untouched. Missing entries read as 2
// decimals, denominator 16 and 0 for the rest.
bool ReadUnitPreference(const DocumentModel& model, long id, long* value) {
  if (!IsUnitPreference(id)) return false;
  switch (id) {
    case kPrefLengthUnit: *value = model.lengthUnit; break;
    case kPrefLengthDecimals:
    case kPrefAngleDecimals: *value = IntegerOr(model, id, 2); break;
    case kPrefFractionDenominator: *value = IntegerOr(model, id, 16); break;
    default: *value = IntegerOr(model, id, 0); break;
  }
  return true;
}

// The return value tells whether the id belongs here, `accepted` whether the value was in range: a
// denominator of 1 gives true with *accepted false, and the model stays as it was.
bool WriteUnitPreference(DocumentModel& model, long id, long value, bool* accepted) {
  if (!IsUnitPreference(id)) return false;
  *accepted = InRange(id, value);
  if (!*accepted) return true;
  // The length unit has a field of its own in the model; ReadUnitPreference takes it from there,
  // not from the map.
  if (id == kPrefLengthUnit)
    model.lengthUnit = value;
  else
    model.preferences.integers[id] = value;
  return true;
}

// Fraction settings are read for lengths only; for angles those members keep the initial values of
// UnitSettings.
UnitSettings DocumentUnitSettings(const DocumentModel& model, long unitType) {
  UnitSettings s;
  ReadUnitPreference(model, unitType == 0 ? kPrefLengthUnit : kPrefAngleUnit, &s.kind);
  ReadUnitPreference(model, unitType == 0 ? kPrefLengthDecimals : kPrefAngleDecimals, &s.decimals);
  if (unitType == 0) {
    ReadUnitPreference(model, kPrefFractionBase, &s.fractionBase);
    ReadUnitPreference(model, kPrefFractionDenominator, &s.denominator);
    long round = 0;
    ReadUnitPreference(model, kPrefRoundToFraction, &round);
    s.roundOff = round != 0;
  }
  return s;
}

// ---- the unit objects ----------------------------------------------------------------------

namespace {

// One unit object: follows its owner's settings (a document's, or the application's), except
// those set on the object itself.
class HostUserUnit final : public com::ComObject<IUserUnit, IDispatch> {
 public:
  // The owner's settings of a unit type; nothing once the owner is gone (a closed document).
  using Source = std::function<std::optional<UnitSettings>(long unitType)>;
  // The source is called anew for each request, so an existing unit object follows later changes
  // of its owner.
  HostUserUnit(ComPtr<IUnknown> owner, Source source, long unitType)
      : m_owner(std::move(owner)), m_source(std::move(source)), m_type(unitType) {}

  HRESULT ConvertToSystemValue(BSTR text, double* value, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IUserUnit::ConvertToSystemValue");
    if (!text || !value || !ok) return E_POINTER;
    if (Gone()) return E_UNEXPECTED;
    std::optional<double> v = units::Parse(m_type, com::ToString(text), Settings());
    *ok = v ? VARIANT_TRUE : VARIANT_FALSE;
    // A text that cannot be read is no failed call: it answers S_OK with *ok false and leaves
    // *value alone.
    if (v) *value = *v;
    return S_OK;
  }
  // The second flag is accepted but has no effect on the text.
  HRESULT ConvertToUserUnit(double value, VARIANT_BOOL showUnits, VARIANT_BOOL, BSTR* text) override {
    HOST_REQUEST("IUserUnit::ConvertToUserUnit");
    if (!text) return E_POINTER;
    if (Gone()) return E_UNEXPECTED;
    *text = SysAllocStringFrom(units::Format(m_type, value, Settings(), showUnits != VARIANT_FALSE));
    return S_OK;
  }
  HRESULT GetConversionFactor(double* factor) override {
    HOST_REQUEST("IUserUnit::GetConversionFactor");
    if (!factor) return E_POINTER;
    if (Gone()) return E_UNEXPECTED;
    HOST_ANSWER(factor);
    *factor = units::ConversionFactor(m_type, Settings().kind);
    return S_OK;
  }
  HRESULT IsMetric(VARIANT_BOOL* metric) override {
    HOST_REQUEST("IUserUnit::IsMetric");
    if (!metric) return E_POINTER;
    if (Gone()) return E_UNEXPECTED;
    HOST_ANSWER(metric);
    *metric = units::IsMetric(m_type, Settings().kind) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT GetUnitName(VARIANT_BOOL fullName, BSTR* name) override {
    HOST_REQUEST("IUserUnit::GetUnitName");
    if (!name) return E_POINTER;
    if (Gone()) return E_UNEXPECTED;
    *name = SysAllocStringFrom(units::UnitName(m_type, Settings().kind, fullName != VARIANT_FALSE));
    return S_OK;
  }
  // Despite the name, this is the number of decimal places.
  HRESULT GetSignificantDigits(long* places) override {
    HOST_REQUEST("IUserUnit::GetSignificantDigits");
    if (!places) return E_POINTER;
    if (Gone()) return E_UNEXPECTED;
    HOST_ANSWER(places);
    *places = Settings().decimals;
    return S_OK;
  }
  // The length id serves angle units as well, because InRange gives both decimals ids the same
  // range.
  HRESULT SetSignificantDigits(long places) override {
    return Set("IUserUnit::SetSignificantDigits", kPrefLengthDecimals, places, m_decimals);
  }
  HRESULT GetUnitType(long* kind) override {
    HOST_REQUEST("IUserUnit::GetUnitType");
    if (!kind) return E_POINTER;
    if (Gone()) return E_UNEXPECTED;
    HOST_ANSWER(kind);
    *kind = Settings().kind;
    return S_OK;
  }
  // The id picks the range that fits the unit type, since angles have fewer kinds than lengths.
  HRESULT SetUnitType(long kind) override {
    return Set("IUserUnit::SetUnitType", m_type == 0 ? kPrefLengthUnit : kPrefAngleUnit, kind, m_kind);
  }
  // Accepted on an angle unit too, where the fraction settings do not change the text.
  HRESULT SetFractionBase(long base) override {
    return Set("IUserUnit::SetFractionBase", kPrefFractionBase, base, m_fractionBase);
  }
  HRESULT SetFractionValue(long denominator) override {
    return Set("IUserUnit::SetFractionValue", kPrefFractionDenominator, denominator, m_denominator);
  }
  HRESULT SetRoundToFraction(VARIANT_BOOL roundOff) override {
    return Set("IUserUnit::SetRoundToFraction", kPrefRoundToFraction, roundOff != VARIANT_FALSE ? 1 : 0, m_roundOff);
  }

  // The object answers no members by dispatch: callers query it for IUserUnit.
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  // Common path of the setters. The value goes into a slot of this object, so the owner's
  // preferences and other unit objects do not change.
  HRESULT Set(std::string_view request, long preference, long value, std::optional<long>& slot) {
    HOST_REQUEST(request);
    if (Gone()) return E_UNEXPECTED;
    // The ranges of the document's preferences hold for the object's own values too.
    if (!InRange(preference, value)) return E_INVALIDARG;
    slot = value;
    return S_OK;
  }
  // Becomes true when the source answers nothing, as it does for a closed document. The
  // application's source always answers.
  bool Gone() const { return !m_source(m_type); }
  // An empty slot lets the owner's value through; a filled one hides it, even when the owner's
  // changes later.
  UnitSettings Settings() const {
    UnitSettings s = m_source(m_type).value_or(UnitSettings{});
    if (m_kind) s.kind = *m_kind;
    if (m_decimals) s.decimals = *m_decimals;
    if (m_fractionBase) s.fractionBase = *m_fractionBase;
    if (m_denominator) s.denominator = *m_denominator;
    if (m_roundOff) s.roundOff = *m_roundOff != 0;
    return s;
  }

  // Holds the owner for as long as the unit object lives: the sources below capture it as a raw
  // pointer.
  ComPtr<IUnknown> m_owner;
  Source m_source;
  long m_type;
  std::optional<long> m_kind, m_decimals, m_fractionBase, m_denominator, m_roundOff;
};

// Closing is tested at each call of the source, since a held document can be closed while its unit
// objects are still in use.
HostUserUnit* MakeDocumentUnit(HostDocument* doc, long unitType) {
  return new HostUserUnit(ComPtr<IUnknown>(static_cast<IModelDoc2*>(doc)), [doc](long type) -> std::optional<UnitSettings> {
    if (doc->Closed()) return std::nullopt;
    return DocumentUnitSettings(doc->Model(), type);
  }, unitType);
}

// Hands out unit objects for one document. Each request makes a new one, so values set on one do
// not show on another.
class HostDocumentUnits final : public com::ComObject<IModelDocUnits> {
 public:
  explicit HostDocumentUnits(HostDocument* doc) : m_doc(doc) {}

  // The document's identity stays the document's: other ids are its own.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_OF(IModelDocUnits)) {
      *ppv = static_cast<IModelDocUnits*>(this);
      AddRef();
      return S_OK;
    }
    return m_doc->QueryInterface(riid, ppv);
  }

  HRESULT IGetUserUnit(long unitType, IUserUnit** unit) override {
    HOST_REQUEST("IModelDocUnits::IGetUserUnit");
    if (!unit) return E_POINTER;
    HRESULT hr = Check(unitType);
    if (FAILED(hr)) return hr;
    *unit = MakeDocumentUnit(m_doc.Get(), unitType);
    return S_OK;
  }
  // Same object as from IGetUserUnit, returned as IDispatch. It answers no members that way, so
  // the caller has to query it for IUserUnit.
  HRESULT GetUserUnit(long unitType, IDispatch** unit) override {
    HOST_REQUEST("IModelDocUnits::GetUserUnit");
    if (!unit) return E_POINTER;
    HRESULT hr = Check(unitType);
    if (FAILED(hr)) return hr;
    *unit = MakeDocumentUnit(m_doc.Get(), unitType);
    return S_OK;
  }

 private:
  HRESULT Check(long unitType) const {
    if (m_doc->Closed()) return E_UNEXPECTED;
    return unitType == 0 || unitType == 1 ? S_OK : E_INVALIDARG;
  }
  ComPtr<HostDocument> m_doc;
};

HostUserUnit* MakeApplicationUnit(HostApplication* app, long unitType) {
  return new HostUserUnit(ComPtr<IUnknown>(static_cast<ICorvane*>(app)), [app](long type) -> std::optional<UnitSettings> {
    return ApplicationUnitSettings(*app, type);
  }, unitType);
}

}  // namespace

// The length decimals have an id of the application's own, while the angle decimals and the
// fraction settings use the same ids as a document.
UnitSettings ApplicationUnitSettings(const HostApplication& app, long unitType) {
  // Kinds and counts out of their ranges read as the defaults.
  auto pref = [&](long id, long lowest, long highest, long fallback) {
    // A stored denominator of 0 lies below 2 and reads as 16. The fallbacks equal those of
    // ReadUnitPreference.
    const long v = app.IntegerPreference(id);
    return v >= lowest && v <= highest ? v : fallback;
  };
  UnitSettings s;
  if (unitType == 0) {
    s.kind = pref(kAppPrefLengthUnit, 0, units::kLengthKinds - 1, 0);
    s.decimals = pref(kAppPrefDecimals, 0, units::kMaxDecimals, 2);
    s.fractionBase = pref(kPrefFractionBase, 0, 1, 0);
    s.denominator = pref(kPrefFractionDenominator, 2, 256, 16);
    s.roundOff = pref(kPrefRoundToFraction, 0, 1, 0) != 0;
  } else {
    s.kind = pref(kAppPrefAngleUnit, 0, units::kAngleKinds - 1, 0);
    s.decimals = pref(kPrefAngleDecimals, 0, units::kMaxDecimals, 2);
  }
  return s;
}

// Unlike the document's version this has no closed state to test, only the unit type.
HRESULT HostApplication::IGetUserUnit(long unitType, IUserUnit** unit) {
  HOST_REQUEST("ICorvane::IGetUserUnit");
  if (!unit) return E_POINTER;
  if (unitType != 0 && unitType != 1) return E_INVALIDARG;
  *unit = MakeApplicationUnit(this, unitType);
  return S_OK;
}

HRESULT HostApplication::GetUserUnit(long unitType, IDispatch** unit) {
  HOST_REQUEST("ICorvane::GetUserUnit");
  if (!unit) return E_POINTER;
  if (unitType != 0 && unitType != 1) return E_INVALIDARG;
  *unit = MakeApplicationUnit(this, unitType);
  return S_OK;
}

// Makes a new side object for each matching query; for another id *ppv stays untouched.
bool QueryDocumentUnits(HostDocument* doc, REFIID riid, void** ppv) {
  if (!(riid == IID_OF(IModelDocUnits))) return false;
  *ppv = static_cast<IModelDocUnits*>(new HostDocumentUnits(doc));
  return true;
}

}  // namespace halvory::host
