/*
 * Converts and formats values through a host unit object, which comes either from a document
 * (AttachDocumentOfType) or from the application (AttachApplication). The object holds one COM
 * reference to each interface it keeps and gives them back in the destructor. Until a unit object
 * is attached, conversions answer -1.0, -1 or an empty text instead of failing. Unit settings take
 * a separate path: they go to the document's preferences if there is a document, else straight
 * into the unit object.
 */
#include "controls/qmBaseUnit.h"

#include "framework/CCvApp.h"
#include "framework/CvToolApp.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IUserUnit.h"

qmBaseUnit::qmBaseUnit() = default;

qmBaseUnit::qmBaseUnit(IModelDoc2* doc) : m_pModelDoc(doc) {
  if (m_pModelDoc) m_pModelDoc->AddRef();
}

qmBaseUnit::~qmBaseUnit() {
  if (m_pUserUnit) m_pUserUnit->Release();
  m_pUserUnit = nullptr;
  if (m_pModelDoc) m_pModelDoc->Release();
  m_pModelDoc = nullptr;
  if (m_pExtra) m_pExtra->Release();
  m_pExtra = nullptr;
}

// The unit object carries its own reference, which by COM's rule for out parameters passes to the
// caller; the units interface is needed only for the question and is released here.
IUserUnit* qmBaseUnit::TypedUserUnit(IModelDoc2* doc, long unitType) {
  if (!doc) return nullptr;
  IModelDocUnits* units = nullptr;
  doc->QueryInterface(IID_OF(IModelDocUnits), reinterpret_cast<void**>(&units));
  if (!units) return nullptr;
  IUserUnit* unit = nullptr;
  units->IGetUserUnit(unitType, &unit);
  units->Release();
  return unit;
}

// Expects m_pExtra and m_pUserUnit to be still null, since it assigns both directly. The reference
// taken here is the one the destructor releases through m_pExtra.
void qmBaseUnit::AttachApplication(ICorvane* app, long unitType) {
  if (!app) return;
  app->AddRef();
  m_pExtra = app;
  app->IGetUserUnit(unitType, &m_pUserUnit);
}

// A null document just detaches. If a later step fails, the document stays attached without a unit
// object, and conversions give their fallback answers.
void qmBaseUnit::AttachDocumentOfType(IModelDoc2* doc, long unitType) {
  if (m_pModelDoc) {
    m_pModelDoc->Release();
    m_pModelDoc = nullptr;
  }
  // The old unit object goes with its document (and is never left to leak).
  if (m_pUserUnit) {
    m_pUserUnit->Release();
    m_pUserUnit = nullptr;
  }
  if (!doc) return;
  m_pModelDoc = doc;
  m_pModelDoc->AddRef();
  IModelDocUnits* units = nullptr;
  doc->QueryInterface(IID_OF(IModelDocUnits), reinterpret_cast<void**>(&units));
  if (!units) return;
  IDispatch* dispatch = nullptr;
  units->GetUserUnit(unitType, &dispatch);
  units->Release();
  if (!dispatch) return;
  // QueryInterface adds a reference of its own for m_pUserUnit, so the dispatch pointer is
  // released whether or not it succeeds.
  dispatch->QueryInterface(IID_OF(IUserUnit), reinterpret_cast<void**>(&m_pUserUnit));
  dispatch->Release();
}

bool qmBaseUnit::SetDocumentPreference(long id, long value) {
  if (!m_pModelDoc) return false;
  IModelDoc* doc = nullptr;
  m_pModelDoc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc));
  if (!doc) return false;
  // Starts as false, so a call that fails without writing an answer counts as refused.
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SetUserPreferenceIntegerValue(id, value, &ok);
  doc->Release();
  return ok != VARIANT_FALSE;
}

// Leaves *value untouched when there is no application or host, so the caller should set a default
// first.
void qmBaseUnit::GetApplicationPreference(long id, double* value) {
  CCvApp* app = GetToolApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (host) host->GetUserPreferenceDoubleValue(id, value);
}

// Go by the return value, not by -1.0: a text may itself stand for that number. After blanks only
// the first character is judged, so " 1/2in" goes to the host while "abc" and "(2)" are refused.
bool qmBaseUnit::ParseValue(CString text, double* value) {
  if (!value) return false;
  *value = -1.0;
  if (!m_pUserUnit || text.IsEmpty()) return false;
  // The host reads units and fractions itself; only texts that cannot start a number are
  // refused here.
  int i = 0;
  while (i < text.GetLength() && (text.GetAt(i) == ' ' || text.GetAt(i) == '\t')) ++i;
  if (i == text.GetLength()) return false;
  const char first = text.GetAt(i);
  if (!(first == '+' || first == '-' || first == '.' || (first >= '0' && first <= '9'))) return false;
  BSTR b = text.AllocSysString();
  double parsed = 0.0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  HRESULT hr = m_pUserUnit->ConvertToSystemValue(b, &parsed, &ok);
  SysFreeString(b);
  // Both answers count: the call may succeed and still report that the text was not understood.
  // *value then keeps its -1.0.
  if (FAILED(hr) || ok == VARIANT_FALSE) return false;
  *value = parsed;
  return true;
}

CString qmBaseUnit::FormatValue(double value, bool withUnits, bool secondFlag) {
  CString text;
  if (!m_pUserUnit) return text;
  BSTR b = nullptr;
  m_pUserUnit->ConvertToUserUnit(value, withUnits ? VARIANT_TRUE : VARIANT_FALSE,
                                 secondFlag ? VARIANT_TRUE : VARIANT_FALSE, &b);
  text = halvory::com::ToString(b);
  SysFreeString(b);
  return text;
}

// With a conversion factor of 1000, the value 0.025 gives 25. The answer 0 says nothing about
// success; a missing unit object shows only in *result.
int qmBaseUnit::ToUserUnits(double value, double* result) {
  if (result) *result = m_pUserUnit ? GetConversionFactor() * value : -1.0;
  return 0;
}

int qmBaseUnit::GetDecimalPlaces() {
  if (!m_pUserUnit) return -1;
  // The -1 set beforehand remains the answer if the host writes nothing; the getters below work
  // the same way.
  long places = -1;
  m_pUserUnit->GetSignificantDigits(&places);
  return int(places);
}

int qmBaseUnit::GetUnitKind() {
  if (!m_pUserUnit) return -1;
  long kind = -1;
  m_pUserUnit->GetUnitType(&kind);
  return int(kind);
}

double qmBaseUnit::GetConversionFactor() {
  if (!m_pUserUnit) return -1.0;
  double factor = -1.0;
  m_pUserUnit->GetConversionFactor(&factor);
  return factor;
}

CString qmBaseUnit::GetUnitName(bool flag) {
  CString name;
  if (!m_pUserUnit) return name;
  BSTR b = nullptr;
  m_pUserUnit->GetUnitName(flag ? VARIANT_TRUE : VARIANT_FALSE, &b);
  name = halvory::com::ToString(b);
  SysFreeString(b);
  return name;
}

// Without a unit object the numbers are empty and the text is "(, , )".
CString qmBaseUnit::FormatPoint(double x, double y, double z) {
  return "(" + FormatValue(x, true, false) + ", " + FormatValue(y, true, false) + ", " +
         FormatValue(z, true, false) + ")";
}

CString qmBaseUnit::FormatPair(double a, double b) {
  return "(" + FormatValue(a, true, false) + ", " + FormatValue(b, true, false) + ")";
}

// With a document its preferences are set and the unit object held here is not touched. The
// answers are not looked at, so one refused preference does not stop the rest. The unit object
// takes rounding as a flag, any nonzero roundOff being true, while the document gets the number
// itself.
void qmBaseUnit::ApplyUnitSettings(const qmLengthUnitOpt& o) {
  if (m_pModelDoc) {
    SetDocumentPreference(kPrefLengthUnit, o.unitKind);
    SetDocumentPreference(kPrefFractionBase, o.fractionBase);
    SetDocumentPreference(kPrefLengthDecimals, o.decimalPlaces);
    SetDocumentPreference(kPrefFractionDenominator, o.fractionDenominator);
    SetDocumentPreference(kPrefRoundToFraction, o.roundOff);
  } else if (m_pUserUnit) {
    m_pUserUnit->SetUnitType(o.unitKind);
    m_pUserUnit->SetFractionBase(o.fractionBase);
    m_pUserUnit->SetSignificantDigits(o.decimalPlaces);
    m_pUserUnit->SetFractionValue(o.fractionDenominator);
    m_pUserUnit->SetRoundToFraction(o.roundOff != 0 ? VARIANT_TRUE : VARIANT_FALSE);
  }
}
