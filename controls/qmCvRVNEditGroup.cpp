/*
 * Runs one numeric dialog parameter from its controls to a modParam that pairs value and operator.
 * Init stores the range, mode and ids, AttachEdit passes them to the edit, and DoDataExchange
 * binds the controls and moves the value. AttachEdit therefore has to follow Init, and for the
 * unit-aware edits it has to precede the loading exchange, because an edit without its unit shows
 * an empty text. The mode decides whether the comparison button takes part and which operator
 * results.
 */
#include "controls/qmCvRVNEditGroup.h"

#include "controls/CompareButton.h"
#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CvToolApp.h"
#include "platform/host/IModelDoc2.h"

// The unit edit template has no run-time class record, so the base named here is the nearest class
// that has one.
IMPLEMENT_DYNAMIC(qmCvRVNLenEdit, qmCvLengthEdit)
IMPLEMENT_DYNAMIC(qmCvRVNAngEdit, qmCvAngleEdit)

void qmCvRVNEditGroup::Init(CWnd* parent, int mode, double minimum, int lowKind, double maximum, int highKind,
                            int messageId, int editId, int spinId, int buttonId, int labelId) {
  m_pParent = parent;
  m_nMode = mode;
  m_dMinimum = minimum;
  m_nLowKind = lowKind;
  m_dMaximum = maximum;
  m_nHighKind = highKind;
  m_nMessageId = messageId;
  m_nEditId = editId;
  m_nSpinId = spinId;
  m_nButtonId = buttonId;
  m_nLabelId = labelId;
  m_dValue = 0.0;
  m_nState = 2;
}

IModelDoc2* qmCvRVNEditGroup::CurrentDocument() const {
  CCvApp* app = GetToolApp();
  CCvModelDoc* doc = app ? app->GetCurrentDoc() : nullptr;
  return doc ? doc->GetModelDoc2() : nullptr;
}

void qmCvRVNEditGroup::RefreshComparison() {
  if (m_nMode == kSearch) ShowComparison();
}

void qmCvRVNEditGroup::DoDataExchange(CDataExchange* pDX) {
  if (!pDX) return;
  // The controls are subclassed before the value is exchanged, since loading writes the value's
  // text into the edit's window.
  DDX_Control(pDX, m_nSpinId, Spin());
  DDX_Control(pDX, m_nEditId, Edit());
  ExchangeValue(pDX);
  if (m_nMode == kSearch) DDX_Control(pDX, m_nButtonId, m_button);
}

void qmCvRVNEditGroup::Show(int show) {
  if (!m_pParent) return;
  // Items are looked up by id in the dialog, so this also works before the first data exchange has
  // subclassed them.
  for (int id : {m_nEditId, m_nSpinId, m_nLabelId})
    if (CWnd* item = m_pParent->GetDlgItem(id)) item->ShowWindow(show);
  if (m_nMode == kSearch)
    if (CWnd* item = m_pParent->GetDlgItem(m_nButtonId)) item->ShowWindow(show);
}

void qmCvRVNEditGroup::Enable(bool enable) {
  if (!m_pParent) return;
  for (int id : {m_nEditId, m_nSpinId, m_nLabelId})
    if (CWnd* item = m_pParent->GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
  if (m_nMode == kSearch)
    if (CWnd* item = m_pParent->GetDlgItem(m_nButtonId)) item->EnableWindow(enable ? TRUE : FALSE);
}

void qmCvRVNEditGroup::SetEmpty(bool empty) {
  // Before the edit has a window only the mark is set. The stored value is untouched, so in
  // replace mode the operator alone tells that nothing was entered.
  if (empty && Edit().GetSafeHwnd()) Edit().SetWindowText("");
  MarkEmpty(empty);
}

bool qmCvRVNEditGroup::IsEmpty() { return false; }

void qmCvRVNEditGroup::ShowComparison() {
  if (m_nMode == kSearch) ShowCompareButton(&m_button, &m_nState);
}

void qmCvRVNEditGroup::CycleComparison() {
  if (m_nMode == kSearch) CycleCompareButton(&m_button, &m_nState);
}

int qmCvRVNEditGroup::ParamOperator() {
  if (m_nMode == kSearch) return CompareStateOperator(m_nState);
  // IsEmpty is virtual: the groups with an edit answer from its mark, so an emptied replacement is
  // excluded although m_dValue still holds a number.
  if (m_nMode == kReplace) return IsEmpty() ? modParamOpExcluded : modParamOpEqual;
  return modParamOpNone;
}

modParam<double> qmCvRVNEditGroup::GetDoubleParam() { return modParam<double>(m_dValue, ParamOperator()); }

modParam<long> qmCvRVNEditGroup::GetLongParam() {
  // The fraction is dropped, not rounded: 2.9 becomes 2.
  return modParam<long>(qmTruncateToLong(m_dValue), ParamOperator());
}

modParam<double> qmCvRVNEditGroup::GetUnsetParam() {
  const int op = m_nMode == kSearch ? modParamOpNone : m_nMode == kReplace ? modParamOpExcluded : modParamOpEqual;
  return modParam<double>(0.0, op);
}

CString qmCvRVNEditGroup::GetEditText() const {
  CString text;
  if (m_pParent)
    if (CWnd* item = m_pParent->GetDlgItem(m_nEditId)) item->GetWindowText(text);
  return text;
}

template <class Edit_>
void qmCvRVNUnitGroup<Edit_>::AttachEdit() {
  IModelDoc2* doc = CurrentDocument();
  if (!doc) return;
  // The last argument makes a value mandatory when searching; in the other modes the edit may be
  // left empty.
  m_edit.Init(doc, m_dValue, m_dMinimum, m_nLowKind, m_dMaximum, m_nHighKind, m_nMessageId, &m_spin,
              m_nMode == kSearch);
  // CurrentDocument hands over a reference that is given back here, after the edit's unit has been
  // attached to the document.
  doc->Release();
}

// The template's body lives in this source file, so both edit types are instantiated here for use
// elsewhere.
template class qmCvRVNUnitGroup<qmCvRVNLenEdit>;
template class qmCvRVNUnitGroup<qmCvRVNAngEdit>;

void qmCvRVNNumberGroup::AttachEdit() {
  IModelDoc2* doc = CurrentDocument();
  if (!doc) return;
  // The number edit takes no document. The pointer only shows that one is open, so its reference
  // is released at once.
  doc->Release();
  m_edit.Init(m_dValue, m_dMinimum, m_nLowKind, m_dMaximum, m_nHighKind, m_nMessageId, &m_spin, m_nMode == kSearch,
              1.0, -1, CString());
}

void qmCvRVNNumberGroup::AttachIntegerEdit() {
  IModelDoc2* doc = CurrentDocument();
  if (!doc) return;
  doc->Release();
  m_edit.InitInteger(m_dValue, m_dMinimum, m_nLowKind, m_dMaximum, m_nHighKind, m_nMessageId, &m_spin,
                     m_nMode == kSearch);
}
