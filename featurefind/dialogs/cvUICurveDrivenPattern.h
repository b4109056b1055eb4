// The curve-driven pattern dialogs: counts and spacings of both directions in parameter groups,
// the spacing options that decide whether a spacing applies, two two-valued settings, two yes/no
// options, the seed count and kind, and the second direction's switch.
#pragma once

#include "controls/qmCvRVNEditGroup.h"
#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

class cvUIFindCurveDrivenPattern : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 378;
  static constexpr int kSpacing1Box = 525, kSpacing2Box = 524, kValue1Box = 526, kValue2Box = 527;
  static constexpr int kYesNoBox = 528, kDirection2YesNoBox = 612, kKindBox = 529, kDirection2Check = 613;
  static constexpr int kCount1Button = 596, kCount2Button = 602, kSpacing1Button = 1004, kSpacing2Button = 1003;
  static constexpr int kSeedButton = 610;

  cvUIFindCurveDrivenPattern();

  qmCvRVNNumberGroup m_count1;
  qmCvRVNNumberGroup m_count2;
  qmCvRVNLenGroup m_spacing1;
  qmCvRVNLenGroup m_spacing2;
  qmCvRVNNumberGroup m_seed;
  // 0 any, 1 off, 2 on (the spacing options: with "on" the spacing does not apply).
  int m_nSpacing1Index = 0;
  int m_nSpacing2Index = 0;
  // 0 any, 1 value 0, 2 value 1.
  int m_nValue1Index = 0;
  int m_nValue2Index = 0;
  int m_nYesNoIndex = 0;
  int m_nDirection2YesNoIndex = 0;
  // 0 any, 1 features, 2 faces, 3 features and faces, 4 bodies.
  int m_nKindIndex = 0;
  int m_nDirection2 = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnSpacing1Chosen();
  void OnSpacing2Chosen();
  void OnDirection2Click();
  void OnCount1Button() { m_count1.CycleComparison(); }
  void OnCount2Button() { m_count2.CycleComparison(); }
  void OnSpacing1Button() { m_spacing1.CycleComparison(); }
  void OnSpacing2Button() { m_spacing2.CycleComparison(); }
  void OnSeedButton() { m_seed.CycleComparison(); }
  DECLARE_MESSAGE_MAP()
};

class cvUIModifyCurveDrivenPattern : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 379;
  static constexpr int kSpacing1Box = 526, kSpacing2Box = 527, kValue1Box = 630, kValue2Box = 525;
  static constexpr int kDirection2YesNoBox = 634, kYesNoBox = 638;
  static constexpr int kSpacingMissingMessage = 2979;

  cvUIModifyCurveDrivenPattern();
  // The values of the first selected pattern (its reader) and whether several are selected.
  void LoadFeature(modFeature* feature, bool severalSelected);

  qmCvRVNNumberGroup m_count1;
  qmCvRVNNumberGroup m_count2;
  qmCvRVNLenGroup m_spacing1;
  qmCvRVNLenGroup m_spacing2;
  // 0 unchanged, 1 off (the spacing applies), 2 on.
  int m_nSpacing1Index = 0;
  int m_nSpacing2Index = 0;
  // 0 unchanged, 1 value 0, 2 value 1.
  int m_nValue1Index = 0;
  int m_nValue2Index = 0;
  // 0 unchanged, 1 off, 2 on.
  int m_nDirection2YesNoIndex = 0;
  int m_nYesNoIndex = 0;
  bool m_bSeveralSelected = false;
  bool m_bDirection2 = false;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // A spacing chosen to apply (index 1) but left empty keeps the dialog open with message 2979.
  void OnOK() override;
  void OnSpacing1Chosen();
  void OnSpacing2Chosen();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableDirection2(bool enable);
};
