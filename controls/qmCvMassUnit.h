// Masses for a host document: the mass unit follows the document's length unit (grams for
// millimetres and centimetres, pounds for the inch family, kilograms otherwise).
#pragma once

#include "controls/qmCvLengthUnit.h"

class qmCvMassUnit : public qmCvLengthUnit {
 public:
  qmCvMassUnit() = default;
  // Holds the document and its length unit object, as qmCvLengthUnit.
  explicit qmCvMassUnit(IModelDoc2* doc) : qmCvLengthUnit(doc) {}

  // The mass unit kind of the document's length unit: 1 (grams) for millimetres and
  // centimetres (0, 1), 3 (pounds) for inches, feet, feet and inches, mils and micro-inches
  // (3, 4, 5, 9, 10), 2 for angstroms, nanometres and micrometres (6, 7, 8), 0 (kilograms) for
  // metres and anything else, a unit without a unit object included.
  int GetMassUnitKind();
  static int MassUnitKindOf(int lengthUnitKind);
  // Mass units per kilogram of the kind: 1000 for grams, 1 / 0.45359237 for pounds, else 1.
  static double MassFactorOf(int massUnitKind);
  // The mass in kilograms times the factor of the unit's kind, with the unit's decimal places
  // ("%0.<places>f"; 2 without a unit object), then a blank and unitName when withName is set.
  CString FormatMass(double value, bool withName, CString unitName);
};
