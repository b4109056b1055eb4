/*
 * Runs one dialog for two jobs on variable-radius fillets, search criteria and replacement values,
 * with IsReplacement() choosing the radius range and the layout. For a replacement,
 * LoadFromFeature first reduces the fillet's two radius lists to a largest and a smallest value.
 * OnInitDialog configures both rows before the base call exchanges data, and adapts the boxes
 * afterwards. TakeHasValueFlags records which rows hold a value, so an emptied radius can be told
 * from a typed one.
 */
#include "featurefind/dialogs/cvUIVariableFillet.h"

#include <algorithm>

#include "featuremodel/modCvVariableFillet.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"

namespace {

constexpr cvUIRange kVarRadiusCriteria{0.0, 1, 500.0, 1, cvUIRanges::kValueMessage};
constexpr cvUIRange kVarRadiusReplacement{1e-6, 1, 500.0, 1, cvUIRanges::kValueMessage};
constexpr double kVarRadiusTolerance = 1e-9;

}  // namespace

BEGIN_MESSAGE_MAP(cvUIVariableFillet, cvUIParamDialog)
  ON_BN_CLICKED(cvUIVariableFillet::kFirstButton, &cvUIVariableFillet::OnFirstButton)
  ON_BN_CLICKED(cvUIVariableFillet::kSecondButton, &cvUIVariableFillet::OnSecondButton)
END_MESSAGE_MAP()

cvUIVariableFillet::cvUIVariableFillet() : cvUIParamDialog(IDD, 1021, 1034) {}

void cvUIVariableFillet::LoadFromFeature(modFeature* feature, bool severalSelected) {
  m_bSeveralSelected = severalSelected;
  const auto* fillet = feature ? dynamic_cast<modCvVariableFillet*>(feature->reader) : nullptr;
  if (!fillet) return;
  double largest = -1.0, smallest = 10000000.0;
  const int n = std::max(fillet->firstRadii.GetSize(), fillet->secondRadii.GetSize());
  // Both lists feed one pair of extremes: first radii 0.003 and 0.005 with second radii 0.004 and
  // 0.002 give largest 0.005 and smallest 0.002. A radius has to pass the current extreme by more
  // than 1e-9 to replace it.
  for (int i = 0; i < n; ++i) {
    for (const auto* list : {&fillet->firstRadii, &fillet->secondRadii}) {
      const double r = i < list->GetSize() && (*list)[i] ? (*list)[i]->value : -1.0;
      if (r > largest + kVarRadiusTolerance) largest = r;
      if (r < smallest - kVarRadiusTolerance) smallest = r;
    }
  }
  m_dFirstRadius = cvUITakeValue(largest);
  m_dSecondRadius = cvUITakeValue(smallest);
  m_nOverflowIndex = fillet->overflowType.value;
  m_nPropagateIndex = fillet->propagate.value ? 1 : 2;
  m_nTransitionIndex = fillet->transitionType.value != 0 ? 2 : 1;
}

void cvUIVariableFillet::DoDataExchange(CDataExchange* pDX) {
  ExchangeRow(pDX, m_first, m_dFirstRadius);
  ExchangeRow(pDX, m_second, m_dSecondRadius);
  DDX_CBIndex(pDX, kOverflowBox, m_nOverflowIndex);
  DDX_CBIndex(pDX, kPropagateBox, m_nPropagateIndex);
  DDX_CBIndex(pDX, kTransitionBox, m_nTransitionIndex);
}

BOOL cvUIVariableFillet::OnInitDialog() {
  IModelDoc2* doc = ActiveHostDocument();
  const cvUIRange& range = IsReplacement() ? kVarRadiusReplacement : kVarRadiusCriteria;
  ConfigureRow(m_first, doc, m_dFirstRadius, range);
  ConfigureRow(m_second, doc, m_dSecondRadius, range);
  // The document is needed only while the rows are configured; its reference is given back here,
  // and it may be null.
  if (doc) doc->Release();
  CDialog::OnInitDialog();
  ShowCompareState(kFirstButton, &m_nFirstState);
  ShowCompareState(kSecondButton, &m_nSecondState);
  SelectIndex(kOverflowBox, m_nOverflowIndex);
  SetTitle(2793);
  ReplaceYesNoFirstEntries({kTransitionBox, kPropagateBox});
  if (IsReplacement()) {
    ShowItems({kSecondButton, kFirstButton}, false);
    // The loaded index is the bare overflow type, so the leading entry has to go for type 0 to be
    // entry 0.
    DeleteFirstEntry(kOverflowBox, m_nOverflowIndex);
    FinishRow(m_first, m_dFirstRadius);
    FinishRow(m_second, m_dSecondRadius);
    // One fillet's radii do not speak for several, so both rows start empty.
    if (m_bSeveralSelected) {
      EmptyRow(m_first);
      EmptyRow(m_second);
    }
    SetTitle(2794);
  }
  return TRUE;
}

void cvUIVariableFillet::TakeHasValueFlags() {
  m_bHasFirst = HasValue(m_first);
  m_bHasSecond = HasValue(m_second);
}
