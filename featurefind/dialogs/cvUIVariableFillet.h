// The variable-radius fillet dialog: two radii with their comparisons, standing for the larger
// and the smaller end radius of a fillet's radius entries, the overflow type, tangent
// propagation and the transition. In the replacement mode the comparisons are hidden, the
// overflow type has no entry that keeps it, and an empty radius keeps each entry's own.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

class cvUIVariableFillet : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 322;
  static constexpr int kFirstButton = 400, kFirstEdit = 402, kFirstSpin = 389;
  static constexpr int kSecondButton = 414, kSecondEdit = 413, kSecondSpin = 419;
  static constexpr int kOverflowBox = 418, kPropagateBox = 687, kTransitionBox = 692;

  cvUIVariableFillet();
  // Replacement: the largest and the smallest end radius over the fillet's entries (its
  // reader), its overflow type, propagation and transition, and whether more than one is
  // selected.
  void LoadFromFeature(modFeature* feature, bool severalSelected);

  double m_dFirstRadius = 0.0;
  int m_nFirstState = 2;
  double m_dSecondRadius = 0.0;
  int m_nSecondState = 2;
  // Criteria: 0 any, 1 + the overflow type; replacement: the type itself.
  int m_nOverflowIndex = 0;
  // 0 any (no change), 1 yes, 2 no.
  int m_nPropagateIndex = 0;
  // 0 any (no change), 1 smooth, 2 straight.
  int m_nTransitionIndex = 0;
  // Replacement: whether each radius edit held a value at OK.
  bool m_bHasFirst = true;
  bool m_bHasSecond = true;
  bool m_bSeveralSelected = false;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;
  void OnFirstButton() { CycleCompareState(kFirstButton, &m_nFirstState); }
  void OnSecondButton() { CycleCompareState(kSecondButton, &m_nSecondState); }
  DECLARE_MESSAGE_MAP()

 private:
  cvUILengthRow m_first{kFirstEdit, kFirstSpin};
  cvUILengthRow m_second{kSecondEdit, kSecondSpin};
};
