// Lengths in the units of a host document (host unit type 0).
#pragma once

#include "controls/qmBaseUnit.h"

class qmCvLengthUnit : public qmBaseUnit {
 public:
  qmCvLengthUnit() = default;
  // Holds the document and, for a document, its length unit object (typed getter).
  explicit qmCvLengthUnit(IModelDoc2* doc);
  // Bound to the host application (held with one reference) and its length unit object; no
  // document.
  explicit qmCvLengthUnit(ICorvane& app);

  // The application's spin step: preference 4 for SI units, else 5 (also without a unit
  // object).
  bool GetSpinIncrement(double* step) override;
  void AttachDocument(IModelDoc2* doc) override;
  // Document preference 49 with a document, else the unit object's own decimal places.
  void SetDecimalPlaces(int places) override;

  // A volume in m³ as the document's length unit cubed: the unit text followed by "^3".
  // Feet and inches (kind 5) count in inches for the call.
  CString FormatVolume(double volume);
  // An area in m² as the document's length unit squared: the unit text followed by "^2".
  CString FormatArea(double area);

 private:
  void SetKind(long kind);
};
