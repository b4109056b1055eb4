// The scale dialog: what the scale is about, and its factors: one uniform factor and three
// per-axis factors, each side switched by a check box. In the criteria mode either switch or
// both may be on (a search takes the scales either switched side finds); in the replacement
// mode exactly one is, and an empty factor keeps each scale's own.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

class CScaleDlg : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 362;
  static constexpr int kAboutBox = 502;
  static constexpr int kUniformCheck = 180, kPerAxisCheck = 181;
  // The rows in the order X, Y, Z, uniform.
  static constexpr int kX = 0, kY = 1, kZ = 2, kUniform = 3;
  static constexpr int kButtons[4] = {1003, 506, 505, 1004};
  static constexpr int kEdits[4] = {498, 504, 503, 499};
  static constexpr int kSpins[4] = {500, 508, 507, 501};
  // The per-axis rows' labels (the uniform row has none).
  static constexpr int kLabels[3] = {509, 510, 511};

  explicit CScaleDlg(int mode = kCriteria);
  // Replacement: the factors, scale type and uniform flag of the first selected scale (its
  // reader), and whether more than one is selected.
  void LoadFromFeature(modFeature* feature, bool severalSelected);

  // Criteria: 0 any, 1 + the scale type; replacement: 0 no change, 1 + the type (0 or 1).
  int m_nAboutIndex = 0;
  int m_nUniform = 1;
  int m_nPerAxis = 1;
  int m_nState[4] = {2, 2, 2, 2};
  double m_dFactor[4] = {0.0, 0.0, 0.0, 0.0};
  bool m_bSeveralSelected = false;
  // Replacement: whether each edit held a value at OK.
  bool m_bHasFactor[4] = {true, true, true, true};

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;
  void OnXButton() { CycleCompareState(kButtons[kX], &m_nState[kX]); }
  void OnYButton() { CycleCompareState(kButtons[kY], &m_nState[kY]); }
  void OnZButton() { CycleCompareState(kButtons[kZ], &m_nState[kZ]); }
  void OnUniformButton() { CycleCompareState(kButtons[kUniform], &m_nState[kUniform]); }
  void OnUniformSwitch();
  void OnPerAxisSwitch();
  DECLARE_MESSAGE_MAP()

 private:
  void EnablePerAxisRows(bool enable);
  void EnableUniformRow(bool enable, bool withButton);

  cvUINumberRow m_rows[4] = {{kEdits[0], kSpins[0]}, {kEdits[1], kSpins[1]}, {kEdits[2], kSpins[2]}, {kEdits[3], kSpins[3]}};
};
