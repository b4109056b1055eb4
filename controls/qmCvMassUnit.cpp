/*
 * Derives a mass unit from the length unit kind, then scales kilograms by that unit's factor and
 * prints them, without storing a mass unit of its own.
 */
#include "controls/qmCvMassUnit.h"

int qmCvMassUnit::MassUnitKindOf(int lengthUnitKind) {
  switch (lengthUnitKind) {
    case 0:
    case 1:
      return 1;
    case 3:
    case 4:
    case 5:
    case 9:
    case 10:
      return 3;
    case 6:
    case 7:
    case 8:
      return 2;
    default:
      return 0;
  }
}

double qmCvMassUnit::MassFactorOf(int massUnitKind) {
  switch (massUnitKind) {
    case 1:
      return 1000.0;
    case 3:
      return 1.0 / 0.45359237;
    default:
      return 1.0;
  }
}

int qmCvMassUnit::GetMassUnitKind() { return MassUnitKindOf(GetUnitKind()); }

CString qmCvMassUnit::FormatMass(double value, bool withName, CString unitName) {
  int places = GetDecimalPlaces();
  if (places < 0) places = 2;
  CString format, text;
  // The doubled percent sign survives the first formatting: 2 places give "%0.2f", so 2.5 kg in
  // grams prints as 2500.00.
  format.Format("%%0.%df", places);
  text.Format(format.GetString(), value * MassFactorOf(GetMassUnitKind()));
  if (withName) text += " " + unitName;
  return text;
}
