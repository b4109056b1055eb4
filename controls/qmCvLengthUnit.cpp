/*
 * Binds the shared unit code to lengths by passing host unit type 0, and builds area and volume
 * texts from the one-dimensional formatter. Setters prefer the attached document over the unit
 * object, so a temporary change of kind reaches the document itself and has to be undone.
 */
#include "controls/qmCvLengthUnit.h"

#include "platform/host/IModelDoc2.h"
#include "platform/host/IUserUnit.h"

qmCvLengthUnit::qmCvLengthUnit(IModelDoc2* doc) : qmBaseUnit(doc) { m_pUserUnit = TypedUserUnit(doc, 0); }

qmCvLengthUnit::qmCvLengthUnit(ICorvane& app) { AttachApplication(&app, 0); }

bool qmCvLengthUnit::GetSpinIncrement(double* step) {
  if (!step) return false;
  *step = 0.0;
  long preference = 5;
  if (m_pUserUnit) {
    VARIANT_BOOL metric = VARIANT_FALSE;
    m_pUserUnit->IsMetric(&metric);
    if (metric != VARIANT_FALSE) preference = 4;
  }
  GetApplicationPreference(preference, step);
  return true;
}

void qmCvLengthUnit::AttachDocument(IModelDoc2* doc) { AttachDocumentOfType(doc, 0); }

void qmCvLengthUnit::SetDecimalPlaces(int places) {
  if (m_pModelDoc)
    SetDocumentPreference(kPrefLengthDecimals, places);
  else if (m_pUserUnit)
    m_pUserUnit->SetSignificantDigits(places);
}

void qmCvLengthUnit::SetKind(long kind) {
  if (m_pModelDoc)
    SetDocumentPreference(kPrefLengthUnit, kind);
  else if (m_pUserUnit)
    m_pUserUnit->SetUnitType(kind);
}

CString qmCvLengthUnit::FormatVolume(double volume) {
  CString result;
  if (!m_pUserUnit) return result;
  const bool feetAndInches = GetUnitKind() == 5;
  // Squared or cubed feet and inches have no single number, so kind 3 stands in until the text is
  // built.
  if (feetAndInches) SetKind(3);
  // The host applies the factor once more: the number is the volume in the unit cubed.
  const double f = GetConversionFactor();
  // In millimetres f is 1000: 1 m³ is passed as 1000000, and the host's own factor makes it
  // 1000000000.
  CString text = FormatValue(f * volume * f, true, false);
  result.Format("%s^%d", text.GetString(), 3);
  // Every path that switched the kind must pass here, or the document would stay in kind 3.
  if (feetAndInches) SetKind(5);
  return result;
}

CString qmCvLengthUnit::FormatArea(double area) {
  CString result;
  if (!m_pUserUnit) return result;
  const bool feetAndInches = GetUnitKind() == 5;
  if (feetAndInches) SetKind(3);
  // The host applies the factor once more: the number is the area in the unit squared.
  CString text = FormatValue(GetConversionFactor() * area, true, false);
  result.Format("%s^%d", text.GetString(), 2);
  if (feetAndInches) SetKind(5);
  return result;
}
