/*
 * Binds the shared unit code to angles by passing host unit type 1 wherever a unit object is
 * obtained. The setters write document preferences while a document is attached and otherwise go
 * to the unit object; with neither they do nothing.
 */
#include "controls/qmCvAngleUnit.h"

#include "platform/host/IModelDoc2.h"
#include "platform/host/IUserUnit.h"

qmCvAngleUnit::qmCvAngleUnit(IModelDoc2* doc) : qmBaseUnit(doc) { m_pUserUnit = TypedUserUnit(doc, 1); }

qmCvAngleUnit::qmCvAngleUnit(ICorvane& app) { AttachApplication(&app, 1); }

bool qmCvAngleUnit::GetSpinIncrement(double* step) {
  if (!step) return false;
  *step = 0.0;
  GetApplicationPreference(6, step);
  return true;
}

void qmCvAngleUnit::AttachDocument(IModelDoc2* doc) { AttachDocumentOfType(doc, 1); }

void qmCvAngleUnit::SetDecimalPlaces(int places) {
  if (m_pModelDoc)
    SetDocumentPreference(kPrefAngleDecimals, places);
  else if (m_pUserUnit)
    m_pUserUnit->SetSignificantDigits(places);
}

void qmCvAngleUnit::ApplyAngleOptions(int unitKind, int decimalPlaces) {
  if (m_pModelDoc) {
    // The unit and its decimal places are written as a pair, both to the same target.
    SetDocumentPreference(kPrefAngleUnit, unitKind);
    SetDocumentPreference(kPrefAngleDecimals, decimalPlaces);
  } else if (m_pUserUnit) {
    m_pUserUnit->SetUnitType(unitKind);
    m_pUserUnit->SetSignificantDigits(decimalPlaces);
  }
}
