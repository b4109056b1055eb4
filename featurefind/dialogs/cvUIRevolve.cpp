/*
 * Shows the revolve values as search criteria or as replacement values and takes the input back
 * into the members. OnInitDialog first gives both rows their ranges, then lets
 * CDialog::OnInitDialog run DoDataExchange, and adapts the controls to the mode last. The rows and
 * compare states live in the dialog object, so the click handlers work on the same members that
 * the exchange fills.
 */
#include "featurefind/dialogs/cvUIRevolve.h"

#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"

namespace {

// The low end is pi/10000 rad, 180/10000 = 0.018 degrees, so a zero angle lies outside the range;
// the high end is a full turn.
constexpr cvUIRange kAngleReplacement{cvUIRanges::kPi / 10000, 1, 2 * cvUIRanges::kPi, 1, cvUIRanges::kValueMessage};

}  // namespace

BEGIN_MESSAGE_MAP(cvUIRevolve, cvUIParamDialog)
  ON_BN_CLICKED(cvUIRevolve::kAngleButton, &cvUIRevolve::OnAngleButton)
  ON_BN_CLICKED(cvUIRevolve::kThicknessButton, &cvUIRevolve::OnThicknessButton)
  ON_BN_CLICKED(cvUIRevolve::kThinCheck, &cvUIRevolve::OnThin)
END_MESSAGE_MAP()

cvUIRevolve::cvUIRevolve() : cvUIParamDialog(IDD, 1025, 1038) {}

void cvUIRevolve::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, kTypeBox, m_nTypeIndex);
  DDX_Check(pDX, kThinCheck, m_nThin);
  ExchangeRow(pDX, m_angle, m_dAngle);
  ExchangeRow(pDX, m_thickness, m_dThickness);
}

BOOL cvUIRevolve::OnInitDialog() {
  IModelDoc2* doc = ActiveHostDocument();
  ConfigureRow(m_angle, doc, m_dAngle, IsReplacement() ? kAngleReplacement : cvUIRanges::kFullTurnCriteria);
  ConfigureRow(m_thickness, doc, m_dThickness,
               IsReplacement() ? cvUIRanges::kThicknessReplacement : cvUIRanges::kThicknessCriteria);
  if (doc) doc->Release();
  CDialog::OnInitDialog();
  ShowCompareState(kAngleButton, &m_nAngleState);
  ShowCompareState(kThicknessButton, &m_nThicknessState);
  SetChecked(kThinCheck, m_nThin == 1);
  SelectIndex(kTypeBox, m_nTypeIndex);
  // No click has happened yet, so the handler is run by hand; it reads the box, which must already
  // be set.
  OnThin();
  if (m_nKind == kBoss || m_nKind == kCut) SetTitle(m_nKind == kBoss ? 2783 : 2785);
  if (IsReplacement()) {
    // Must follow OnThin, which shows the thickness button again for a thin revolution.
    ShowItems({kAngleButton, kThicknessButton}, false);
    // A replace changes neither the type nor the thinness.
    DeleteFirstEntry(kTypeBox, -1);
    AppendNoChange(kTypeBox);
    EnableItems({kThinCheck}, false);
    if (m_nKind == kBoss || m_nKind == kCut) SetTitle(m_nKind == kBoss ? 2784 : 2786);
    FinishRow(m_angle, m_dAngle);
    FinishRow(m_thickness, m_dThickness);
    // Several features share no single value, so both edits start empty and a value counts as
    // given once one is typed.
    if (m_bSeveralSelected) {
      EmptyRow(m_angle);
      EmptyRow(m_thickness);
    }
  }
  return TRUE;
}

void cvUIRevolve::OnThin() {
  CButton* box = static_cast<CButton*>(GetDlgItem(kThinCheck));
  if (!box) return;
  const int state = box->GetCheck();
  // An indeterminate box (state 2) leaves the row as it is.
  if (state == 1 || state == 0)
    ShowItems({kThicknessLabel, kThicknessButton, kThicknessEdit, kThicknessSpin}, state == 1);
}

void cvUIRevolve::TakeHasValueFlags() {
  m_bHasAngle = HasValue(m_angle);
  m_bHasThickness = HasValue(m_thickness);
}
