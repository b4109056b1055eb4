// The hole-wizard sheets' page for every hole type: a hole stated by its diameter, its depth
// and its end condition alone. In find mode each value has a comparison and the end condition
// may be any; in replace mode an edit may be left blank, which leaves that value of the holes
// alone, and the end condition is not changed. The hole-wizard list reads the members when the
// sheet closes (find) or while it writes the holes found (replace).
#pragma once

#include "controls/fontHelperImpl_c.h"
#include "controls/qmCvRVNEdit.h"
#include "controls/qmSpinCtrl.h"
#include "platform/mfc/CPropertySheet.h"

class modFeature;

class CPageAllWzd : public CPropertyPage, public fontHelperImpl_c {
  DECLARE_DYNCREATE(CPageAllWzd)

 public:
  static constexpr UINT IDD = 353;
  static constexpr int kDiameterButton = 468;
  static constexpr int kDepthButton = 469;
  static constexpr int kEndCondition = 470;
  static constexpr int kDepthEdit = 466;
  static constexpr int kDiameterEdit = 159;
  static constexpr int kDiameterSpin = 464;
  static constexpr int kDepthSpin = 387;

  CPageAllWzd();

  // The replace page from the first hole found: its first two values (a diameter and a depth);
  // several holes empty both edits whenever the page is shown; the depth can be edited only
  // when a blind hole was found.
  void PrepareReplace(modFeature* firstHole, bool several, bool anyBlind);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void OnDiameterButton();
  void OnDepthButton();
  DECLARE_MESSAGE_MAP()

  // Replace mode: the depth edit and its spin are enabled (a blind hole was found).
  bool m_bEnable = true;
  bool m_bSeveral = false;
  CButton m_diameterButton;
  CButton m_depthButton;
  // Index of list 470: 0 any end condition (find), k the end-condition code k - 1.
  int m_nEndCondition = 0;
  double m_dDepth = 0.0;
  double m_dDiameter = 0.0;
  int m_nDiameterCompare = 2;
  int m_nDepthCompare = 2;
  int m_nMode = 1;
  // Replace mode, after the page was left: the edit was not left blank.
  bool m_bDepthEntered = true;
  bool m_bDiameterEntered = true;
  qmCvRVNLenEdit m_diameterEdit;
  qmCvRVNLenEdit m_depthEdit;
  qmSpinCtrl m_diameterSpin;
  qmSpinCtrl m_depthSpin;
};
