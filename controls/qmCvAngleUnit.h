// Angles in the units of a host document (host unit type 1).
#pragma once

#include "controls/qmBaseUnit.h"

class qmCvAngleUnit : public qmBaseUnit {
 public:
  qmCvAngleUnit() = default;
  // Holds the document and, for a document, its angle unit object (typed getter).
  explicit qmCvAngleUnit(IModelDoc2* doc);
  // Bound to the host application (held with one reference) and its angle unit object; no
  // document.
  explicit qmCvAngleUnit(ICorvane& app);

  // The application's spin step of angles (preference 6).
  bool GetSpinIncrement(double* step) override;
  void AttachDocument(IModelDoc2* doc) override;
  // Document preference 52 with a document, else the unit object's own decimal places.
  void SetDecimalPlaces(int places) override;
  // With a document its preferences 51 (angle unit) and 52 (decimal places), else the unit
  // object's unit and decimal places.
  void ApplyAngleOptions(int unitKind, int decimalPlaces);
};
