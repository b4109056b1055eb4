/*
 * Runs two separate dialogs on shell thickness, one for search criteria and one for new values,
 * which share control ids and the row helpers of the base class. Each configures its thickness row
 * before CDialog::OnInitDialog runs the first exchange. The replacement dialog also ties the
 * outward radios to a check box and, in TakeHasValueFlags, turns the apply-to choice into two
 * flags for the caller.
 */
#include "featurefind/dialogs/cvUIShell.h"

#include "platform/host/IModelDoc2.h"

namespace shell_dialogs {

using namespace cvUIShellIds;

// Criteria from 0 to 500 m; a replacement needs a wall (0.1 micrometre at least).
constexpr cvUIRange kShellCriteria{0.0, 1, 500.0, 1, cvUIRanges::kValueMessage};
constexpr cvUIRange kShellReplacement{1e-7, 1, 500.0, 1, cvUIRanges::kAngleMessage};

}  // namespace shell_dialogs

// ---- Criteria ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvuishell, cvUIParamDialog)
  ON_BN_CLICKED(cvUIShellIds::kCompareButton, &cvuishell::OnCompareButton)
END_MESSAGE_MAP()

cvuishell::cvuishell() : cvUIParamDialog(IDD, 1046, 1046) {}

void cvuishell::DoDataExchange(CDataExchange* pDX) {
  ExchangeRow(pDX, m_thickness, m_dThickness);
  // The index counts from the first radio of the group: 0 is button 515, 1 is 516 and 2 is 517.
  DDX_Radio(pDX, cvUIShellIds::kOutwardRadio, m_nOutwardIndex);
}

BOOL cvuishell::OnInitDialog() {
  IModelDoc2* doc = ActiveHostDocument();
  // The range has to be set first, since the base call below already runs DoDataExchange on this
  // row.
  ConfigureRow(m_thickness, doc, m_dThickness, shell_dialogs::kShellCriteria);
  if (doc) doc->Release();
  CDialog::OnInitDialog();
  ShowCompareState(cvUIShellIds::kCompareButton, &m_nCompareState);
  return TRUE;
}

// ---- Replacement -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvuiModifyShellParam, cvUIParamDialog)
  ON_BN_CLICKED(cvUIShellIds::kChangeOutwardCheck, &cvuiModifyShellParam::OnChangeOutward)
END_MESSAGE_MAP()

cvuiModifyShellParam::cvuiModifyShellParam() : cvUIParamDialog(IDD, 1052, 1052) { m_nMode = kReplacement; }

void cvuiModifyShellParam::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, cvUIShellIds::kChangeOutwardCheck, m_nChangeOutward);
  DDX_Radio(pDX, cvUIShellIds::kOutwardRadio, m_nOutwardIndex);
  DDX_Radio(pDX, cvUIShellIds::kApplyToRadio, m_nApplyToIndex);
  ExchangeRow(pDX, m_thickness, m_dThickness);
}

BOOL cvuiModifyShellParam::OnInitDialog() {
  IModelDoc2* doc = ActiveHostDocument();
  ConfigureRow(m_thickness, doc, m_dThickness, shell_dialogs::kShellReplacement);
  if (doc) doc->Release();
  // The outward choice stays each shell's own until the box is checked again.
  m_nChangeOutward = 0;
  // Writes the cleared m_nChangeOutward to the box; clearing the member after this call would
  // leave an old check mark on screen.
  CDialog::OnInitDialog();
  OnChangeOutward();
  FinishRow(m_thickness, m_dThickness);
  // Comes after FinishRow so that the edit ends up empty and one shell's thickness is not offered
  // for all of them.
  if (m_bSeveralSelected) EmptyRow(m_thickness);
  return TRUE;
}

void cvuiModifyShellParam::OnChangeOutward() {
  // The click changes only the control, so the member compared below is stale until this exchange.
  // It takes in the thickness and both radio groups too.
  UpdateData(TRUE);
  EnableItems({cvUIShellIds::kOutwardRadio, cvUIShellIds::kOutwardYes}, m_nChangeOutward == 1);
}

void cvuiModifyShellParam::TakeHasValueFlags() {
  // An empty thickness edit writes no thickness, whichever walls were chosen.
  const bool given = HasValue(m_thickness);
  // Index 0 gives main only, 1 gives own only, 2 gives both, and so does -1, which DDX_Radio
  // stores when no button is checked. With an empty edit both flags are false for every index.
  m_bApplyToMain = given && m_nApplyToIndex != 1;
  m_bApplyToOwn = given && m_nApplyToIndex != 0;
}
