/*
 * Shows and collects the criteria through box ids held as members, so one exchange and one set-up
 * serve both templates. Both rows hold plain counts and are therefore configured without asking
 * for a document.
 */
#include "featurefind/dialogs/CCvUiFindDrivenPattern.h"

#include "platform/mfc/Controls.h"

BEGIN_MESSAGE_MAP(CCvUiFindDrivenPattern, cvUIParamDialog)
  ON_BN_CLICKED(CCvUiFindDrivenPattern::kSeedButton, &CCvUiFindDrivenPattern::OnSeedButton)
  ON_BN_CLICKED(CCvUiFindDrivenPattern::kInstanceButton, &CCvUiFindDrivenPattern::OnInstanceButton)
END_MESSAGE_MAP()

CCvUiFindDrivenPattern::CCvUiFindDrivenPattern(UINT templateId, int flagBox, int kindBox, UINT helpTopic)
    : cvUIParamDialog(templateId, helpTopic, helpTopic), m_nFlagBox(flagBox), m_nKindBox(kindBox) {}

void CCvUiFindDrivenPattern::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, m_nFlagBox, m_nFlagIndex);
  DDX_CBIndex(pDX, m_nKindBox, m_nKindIndex);
  ExchangeRow(pDX, m_seed, m_dSeedValue);
  ExchangeRow(pDX, m_instance, m_dInstanceValue);
}

BOOL CCvUiFindDrivenPattern::OnInitDialog() {
  // Limits are set before the base call, whose exchange writes the values; the flag entries follow
  // it, together with the index to select.
  ConfigureRow(m_instance, m_dInstanceValue, cvUIRanges::kCountCriteria);
  ConfigureRow(m_seed, m_dSeedValue, cvUIRanges::kCountCriteria);
  CDialog::OnInitDialog();
  FillEntries(m_nFlagBox, {kYesNoAnyEntry, kYesNoOffEntry, kYesNoOnEntry}, m_nFlagIndex);
  ShowCompareState(kSeedButton, &m_nSeedState);
  ShowCompareState(kInstanceButton, &m_nInstanceState);
  return TRUE;
}
