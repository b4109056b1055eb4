// The document's user units (IModelDocUnits, IUserUnit): the texts of lengths and angles in
// the document's unit settings, reading typed texts back, and the unit preferences of the
// document (47..52, 62), which live in its preference table except the length kind, which is
// the document's length unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/ComBase.h"

namespace halvory::host {

class HostDocument;
struct DocumentModel;

// What a unit object formats with: the document's settings, or the object's own where set.
struct UnitSettings {
  long kind = 0;           // length 0 mm, 1 cm, 2 m, 3 inch, 4 foot, 5 feet and inches,
                           // 6 angstrom, 7 nm, 8 micrometre, 9 mil, 10 micro-inch;
                           // angle 0 degrees, 1 degrees-minutes, 2 degrees-minutes-seconds, 3 radians
  long decimals = 2;
  long fractionBase = 0;   // 1: lengths as fractions of 1/denominator
  long denominator = 16;
  bool roundOff = false;   // fractions: round to the nearest; else values off the grid show decimals
};

namespace units {

constexpr long kLengthKinds = 11;
constexpr long kAngleKinds = 4;
constexpr long kMaxDecimals = 8;

// Metres per unit of a length kind (feet and inches count in inches); 0 for an unknown kind.
double MetresPerLength(long kind);
// System value x factor = the number the document shows.
double ConversionFactor(long unitType, long kind);
bool IsMetric(long unitType, long kind);
std::string UnitName(long unitType, long kind, bool fullName);

std::string Format(long unitType, double value, const UnitSettings& settings, bool showUnits);
// The system value of a typed text, or nothing when it does not read.
std::optional<double> Parse(long unitType, std::string_view text, const UnitSettings& settings);

}  // namespace units

// Unit preferences of a document: true when `id` is one, with its value.
bool ReadUnitPreference(const DocumentModel& model, long id, long* value);
// Sets a unit preference: true when `id` is one; *accepted is false for a value out of its
// range (nothing changes then).
bool WriteUnitPreference(DocumentModel& model, long id, long value, bool* accepted);
// The settings a fresh unit object of `unitType` follows.
UnitSettings DocumentUnitSettings(const DocumentModel& model, long unitType);

// The settings a fresh unit object of the application follows: its integer preferences
// kAppPrefLengthUnit, kAppPrefDecimals (lengths) and kAppPrefAngleUnit, and the document ids of
// the others (fraction base, denominator, round-off, angle decimals); a value out of its range
// reads as the default.
UnitSettings ApplicationUnitSettings(const class HostApplication& app, long unitType);

// Answers IModelDocUnits for `doc` (a new reference in *ppv); false for any other id.
bool QueryDocumentUnits(HostDocument* doc, REFIID riid, void** ppv);

}  // namespace halvory::host
