// The criteria dialogs of sketch-driven and table-driven patterns: the pattern flag, the seed
// kind, and the instance and seed counts with their comparisons. The two differ only in their
// template, the ids of their two boxes and their help topic.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class CCvUiFindDrivenPattern : public cvUIParamDialog {
 public:
  static constexpr int kInstanceEdit = 1013, kInstanceSpin = 1014, kInstanceButton = 1012;
  static constexpr int kSeedEdit = 1007, kSeedSpin = 1008, kSeedButton = 1006;

  // 0 any, 1 the pattern flag off, 2 on.
  int m_nFlagIndex = 0;
  // 0 any, 1 features, 2 faces, 3 features and faces, 4 bodies.
  int m_nKindIndex = 0;
  double m_dInstanceValue = 0.0;
  double m_dSeedValue = 0.0;
  int m_nSeedState = 2;
  int m_nInstanceState = 2;

  int FlagBox() const { return m_nFlagBox; }
  int KindBox() const { return m_nKindBox; }

 protected:
  CCvUiFindDrivenPattern(UINT templateId, int flagBox, int kindBox, UINT helpTopic);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnSeedButton() { CycleCompareState(kSeedButton, &m_nSeedState); }
  void OnInstanceButton() { CycleCompareState(kInstanceButton, &m_nInstanceState); }
  DECLARE_MESSAGE_MAP()

 private:
  const int m_nFlagBox;
  const int m_nKindBox;
  cvUINumberRow m_instance{kInstanceEdit, kInstanceSpin};
  cvUINumberRow m_seed{kSeedEdit, kSeedSpin};
};

class CCvUiFindSketchPattern : public CCvUiFindDrivenPattern {
 public:
  static constexpr UINT IDD = 137;
  CCvUiFindSketchPattern() : CCvUiFindDrivenPattern(IDD, 525, 526, 1051) {}
};

class CCvUiFindTablePattern : public CCvUiFindDrivenPattern {
 public:
  static constexpr UINT IDD = 136;
  CCvUiFindTablePattern() : CCvUiFindDrivenPattern(IDD, 526, 642, 1050) {}
};
