/*
 * Turns masses, densities and per-length values into labelled text in the units that go with a
 * document's length unit. Static tables map a length-unit value to a factor or a label number,
 * each with a fallback for values it does not list. The formatters look up their factor through
 * GetUnitKind and append the label the caller passes.
 */
#include "compare/documents/qmprxUnits.h"

CString qmprxMassUnit::FormatValue(double, bool, bool) { return CString(); }

double qmprxMassUnit::MassFactorOf(int lengthUnit) {
  switch (lengthUnit) {
    case 0:
    case 1: return 1000.0;
    case 6:
    case 7:
    case 8: return 1000000.0;
    case 3:
    case 4:
    case 5:
    case 9:
    case 10: return 2.2033898305084745;
    default: return 1.0;
  }
}

int qmprxMassUnit::MassLabelStringOf(int lengthUnit) {
  switch (lengthUnit) {
    case 0:
    case 1: return 1638;
    case 6:
    case 7:
    case 8: return 1641;
    case 3:
    case 4:
    case 5:
    case 9:
    case 10: return 1640;
    default: return 1639;
  }
}

int qmprxMassUnit::DensityLabelIndexOf(int lengthUnit) {
  // Values 3 and 5 share index 3, so from 6 on the index is one less than the unit value: 10 gives
  // 9.
  static const int kIndex[] = {0, 1, 2, 3, 4, 3, 5, 6, 7, 8, 9};
  return lengthUnit >= 1 && lengthUnit <= 10 ? kIndex[lengthUnit] : 0;
}

double qmprxMassUnit::PerLengthFactorOf(int lengthUnit) {
  static const double kFactor[] = {0.001, 0.01, 1.0, 0.0254, 0.3048, 0.0254, 1e-10, 1e-9, 1e-6, 2.54e-5, 2.54e-8};
  return lengthUnit >= 0 && lengthUnit <= 10 ? kFactor[lengthUnit] : 0.001;
}

CString qmprxMassUnit::FormatMass(double value, const CString& label) {
  // Without a unit object there are no decimal places to ask: two, as the shared mass unit
  // shows them, rather than a broken format.
  const int places = GetDecimalPlaces();
  CString format;
  format.Format("%%0.%df", places < 0 ? 2 : places);
  CString text;
  text.Format(format.GetString(), value * GetMassFactor());
  return text + " " + label;
}

CString qmCvDensityUnit::FormatDensity(double value, const CString& label) {
  const double f = GetConversionFactor();
  CString text;
  // Four significant digits: 7850 with mass factor 1000 and conversion factor 100 is 7850000 /
  // 1000000, shown as 7.85.
  text.Format("%0.4g", value * GetMassFactor() / (f * f * f));
  return text + " " + label;
}

CString qmCvPerLengthUnit::FormatPerLength(double value, const CString& label) {
  CString text;
  text.Format("%.*f", 4, value * PerLengthFactorOf(GetUnitKind()));
  return text + " " + label;
}
