/*
 * Drives one page in two modes, replace when m_nMode is 2 and find otherwise. For a replacement,
 * PrepareReplace loads the members first; OnInitDialog then sets the ranges and hides or disables
 * what the mode does not use. Each activation blanks the edits if several holes were found, and
 * leaving the page records which edits were filled in. The mode has to be set before the page is
 * created, because the ranges depend on it.
 */
#include "featurefind/dialogs/CPageAllWzd.h"

#include "controls/CompareButton.h"
#include "featurefind/dialogs/CCellInfo.h"
#include "featurefind/dialogs/CPageInfoKinds.h"
#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/modFeature.h"
#include "framework/CResHandleScope.h"
#include "platform/com/ComBase.h"
#include "platform/host/IModelDoc2.h"
#include "ui/qmStrtok.h"

IMPLEMENT_DYNCREATE(CPageAllWzd, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageAllWzd, CPropertyPage)
ON_BN_CLICKED(CPageAllWzd::kDepthButton, &CPageAllWzd::OnDepthButton)
ON_BN_CLICKED(CPageAllWzd::kDiameterButton, &CPageAllWzd::OnDiameterButton)
END_MESSAGE_MAP()

namespace {

using namespace cvUIHolePages;

// An edit that holds no value: marked empty, or without text.
bool IsBlank(qmCvRVNLenEdit& edit) {
  CString text;
  // An edit whose window does not exist yields no text and so counts as blank.
  if (edit.GetSafeHwnd()) edit.GetWindowText(text);
  return edit.IsEmpty() || text.IsEmpty();
}

}  // namespace

CPageAllWzd::CPageAllWzd() : CPropertyPage(IDD) {}

void CPageAllWzd::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  // The controls are attached before the values are exchanged, because ExchangeValue works on the
  // attached edits.
  DDX_Control(pDX, kDiameterButton, m_diameterButton);
  DDX_Control(pDX, kDepthButton, m_depthButton);
  DDX_CBIndex(pDX, kEndCondition, m_nEndCondition);
  DDX_Control(pDX, kDepthEdit, m_depthEdit);
  DDX_Control(pDX, kDiameterEdit, m_diameterEdit);
  DDX_Control(pDX, kDepthSpin, m_depthSpin);
  DDX_Control(pDX, kDiameterSpin, m_diameterSpin);
  m_depthEdit.ExchangeValue(pDX, &m_dDepth);
  m_diameterEdit.ExchangeValue(pDX, &m_dDiameter);
}

BOOL CPageAllWzd::OnInitDialog() {
  CResHandleScope scope;
  // Attach takes over the reference it is given, so the document is released once, when this
  // function returns.
  halvory::com::ComPtr<IModelDoc2> doc = halvory::com::ComPtr<IModelDoc2>::Attach(cvUIGridHostDocument());
  const bool find = m_nMode != 2;
  // A search may state 0, while a replacement must be at least kSmallestLength. The ranges have to
  // be set before the base call below, which exchanges the values for the first time.
  const double lowest = find ? 0.0 : kSmallestLength;
  m_diameterEdit.Init(doc.Get(), m_dDiameter, lowest, 1, kLargestLength, 1, kRangeMessage, &m_diameterSpin, find);
  m_depthEdit.Init(doc.Get(), m_dDepth, lowest, 1, kLargestLength, 1, kRangeMessage, &m_depthSpin, find);
  CPropertyPage::OnInitDialog();
  ApplyFont(this);
  ShowCompareButton(&m_diameterButton, &m_nDiameterCompare);
  ShowCompareButton(&m_depthButton, &m_nDepthCompare);
  if (!find) {
    if (auto* list = static_cast<CComboBox*>(GetDlgItem(kEndCondition))) {
      CString text;
      text.LoadString(UINT(kNoChange));
      // Selects the index AddString returns, since a sorted list may put the new entry anywhere.
      // In this mode m_nEndCondition therefore holds no end-condition code.
      list->SetCurSel(list->AddString(text));
      list->EnableWindow(FALSE);
    }
    m_diameterButton.ShowWindow(SW_HIDE);
    m_depthButton.ShowWindow(SW_HIDE);
    m_depthEdit.EnableWindow(m_bEnable ? TRUE : FALSE);
    m_depthSpin.EnableWindow(m_bEnable ? TRUE : FALSE);
  }
  return TRUE;
}

void CPageAllWzd::OnDiameterButton() { CycleCompareButton(&m_diameterButton, &m_nDiameterCompare); }

void CPageAllWzd::OnDepthButton() { CycleCompareButton(&m_depthButton, &m_nDepthCompare); }

BOOL CPageAllWzd::OnSetActive() {
  // The base call comes first because it can write the members back into the edits, which would
  // undo the blanking.
  const BOOL result = CPropertyPage::OnSetActive();
  if (m_bSeveral)
    for (qmCvRVNLenEdit* edit : {&m_diameterEdit, &m_depthEdit}) {
      if (edit->GetSafeHwnd()) edit->SetWindowText("");
      edit->SetEmpty(true);
    }
  return result;
}

BOOL CPageAllWzd::OnKillActive() {
  // Find mode reports both as entered. In replace mode the edits are examined before the base call
  // exchanges the data.
  m_bDiameterEntered = true;
  m_bDepthEntered = true;
  if (m_nMode == 2) {
    m_bDiameterEntered = !IsBlank(m_diameterEdit);
    m_bDepthEntered = !IsBlank(m_depthEdit);
  }
  return CPropertyPage::OnKillActive();
}

void CPageAllWzd::PrepareReplace(modFeature* firstHole, bool several, bool anyBlind) {
  // Both flags are set even when the hole has no wizard reader; the two values then stay as they
  // were.
  m_bSeveral = several;
  m_bEnable = anyBlind;
  auto* reader = firstHole ? dynamic_cast<modCvWzdHole*>(firstHole->reader) : nullptr;
  if (!reader) return;
  // Every entry starts with a diameter and a depth.
  qmStrtok names(GetHoleTypeEntry(reader->holeType.value), ",");
  // Token 0 is not a value name, so the diameter's name is token 1 and the depth's token 2. An
  // entry of two tokens gives a diameter and a depth of 0.0.
  const modParam<double>* diameter = names.GetCount() > 1 ? reader->GetParamByName(names.GetToken(1)) : nullptr;
  const modParam<double>* depth = names.GetCount() > 2 ? reader->GetParamByName(names.GetToken(2)) : nullptr;
  m_dDiameter = diameter ? diameter->value : 0.0;
  m_dDepth = depth ? depth->value : 0.0;
}
