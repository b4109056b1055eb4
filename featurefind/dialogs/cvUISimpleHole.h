// The simple hole dialog: the diameter, the end condition with its depth or its offset
// options, and an optional draft with its angle and the side it runs to.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

class cvUISimpleHole : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 319;
  static constexpr int kEndBox = 385;
  static constexpr int kDraftCheck = 180;
  static constexpr int kChangeDraftCheck = 181;
  static constexpr int kDepthEdit = 159, kDepthSpin = 387, kDepthLabel = 394, kDepthButton = 390;
  static constexpr int kDiameterEdit = 388, kDiameterSpin = 389, kDiameterButton = 391;
  static constexpr int kDraftEdit = 160, kDraftSpin = 392, kDraftLabel = 395, kDraftButton = 393;
  static constexpr int kFlagFalseRadio = 396, kFlagTrueRadio = 397, kFlagEitherRadio = 398;
  static constexpr int kOffsetBox1 = 693, kOffsetBox2 = 694, kOffsetLabel1 = 703, kOffsetLabel2 = 704;

  cvUISimpleHole();
  // Replacement: the depth classification of the selection (0 no selected hole ends blind,
  // 1 all do, 2 some do), whether more than one hole is selected and, when one is given, the
  // values of the first selected hole (its reader).
  void LoadFeature(modFeature* feature, int depthClass, bool severalSelected);

  bool m_bSeveralSelected = true;
  int m_nDepthClass = 1;
  int m_nDraft = 0;
  // Entry 0 any, n (n >= 1) end condition n - 1.
  int m_nEndIndex = 0;
  double m_dDepth = 0.0;
  double m_dDiameter = 0.0;
  double m_dDraftAngle = 0.0;
  int m_nDepthState = 2;
  int m_nDiameterState = 2;
  int m_nDraftAngleState = 2;
  // The draft's flag: 0 false, 1 true, 2 either (criteria only).
  int m_nDraftFlagIndex = 0;
  int m_nChangeDraft = 0;
  int m_nOffset1Index = 0;
  int m_nOffset2Index = 0;
  bool m_bHasDepth = true;
  bool m_bHasDiameter = true;
  bool m_bHasDraftAngle = true;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;
  void OnEndChange();
  void OnDraftClick();
  void OnChangeDraftClick();
  void OnDepthButton() { CycleCompareState(kDepthButton, &m_nDepthState); }
  void OnDiameterButton() { CycleCompareState(kDiameterButton, &m_nDiameterState); }
  void OnDraftButton() { CycleCompareState(kDraftButton, &m_nDraftAngleState); }
  DECLARE_MESSAGE_MAP()

 private:
  void EnableDraftRow(bool enable);

  cvUILengthRow m_depth{kDepthEdit, kDepthSpin};
  cvUILengthRow m_diameter{kDiameterEdit, kDiameterSpin};
  cvUIAngleRow m_draftAngle{kDraftEdit, kDraftSpin};
};
