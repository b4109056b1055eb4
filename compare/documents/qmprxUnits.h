// Masses, densities and per-length values of the document comparison's detail rows and
// report, whose unit follows the document's length unit. The three classes are length units
// of the document whose own formatting with a unit answers nothing: their values are
// formatted only through FormatMass, FormatDensity and FormatPerLength.
//
// This control's mass table differs from the shared mass unit (controls/qmCvMassUnit.h):
// the inch family shows pounds with the factor 2.2033898305084745 per kilogram, as the
// comparison's stored results and reports have always shown them.
#pragma once

#include "controls/qmCvLengthUnit.h"

class qmprxMassUnit : public qmCvLengthUnit {
 public:
  qmprxMassUnit() = default;
  explicit qmprxMassUnit(IModelDoc2* doc) : qmCvLengthUnit(doc) {}
  // Bound to the host application and its length unit object; no document.
  explicit qmprxMassUnit(ICorvane& app) : qmCvLengthUnit(app) {}

  CString FormatValue(double value, bool withUnits, bool secondFlag) override;

  // Mass units per kilogram and the label string of a host length-unit value (-1: none).
  static double MassFactorOf(int lengthUnit);
  static int MassLabelStringOf(int lengthUnit);
  // The density label index (its string is 1642 + index) of a host length-unit value.
  static int DensityLabelIndexOf(int lengthUnit);
  // Metres per length unit of a host length-unit value.
  static double PerLengthFactorOf(int lengthUnit);

  double GetMassFactor() { return MassFactorOf(GetUnitKind()); }
  // Kilograms times the mass factor with the unit's decimal places, a blank and the label.
  CString FormatMass(double value, const CString& label);
};

class qmCvDensityUnit : public qmprxMassUnit {
 public:
  qmCvDensityUnit() = default;
  explicit qmCvDensityUnit(IModelDoc2* doc) : qmprxMassUnit(doc) {}
  explicit qmCvDensityUnit(ICorvane& app) : qmprxMassUnit(app) {}

  int GetDensityLabelIndex() { return DensityLabelIndexOf(GetUnitKind()); }
  // "%0.4g" of kg/m³ times the mass factor over the cube of the length factor, a blank and
  // the label.
  CString FormatDensity(double value, const CString& label);
};

class qmCvPerLengthUnit : public qmprxMassUnit {
 public:
  qmCvPerLengthUnit() = default;
  explicit qmCvPerLengthUnit(IModelDoc2* doc) : qmprxMassUnit(doc) {}
  explicit qmCvPerLengthUnit(ICorvane& app) : qmprxMassUnit(app) {}

  // Four decimals of the value times the per-length factor, a blank and the label.
  CString FormatPerLength(double value, const CString& label);
};
