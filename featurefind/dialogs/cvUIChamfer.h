// The chamfer dialog: the chamfer type and, by type, its distances and angle, with the three
// yes/no options. In the replacement mode an edge chamfer (angle and distance, two distances)
// cannot become a vertex chamfer, nor a vertex chamfer an edge chamfer.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

class cvUIChamfer : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 323;
  static constexpr int kTypeBox = 420;
  static constexpr int kEqualBox = 695;
  static constexpr int kOption1Box = 688;
  static constexpr int kOption2Box = 687;
  static constexpr int kDistance1Edit = 159, kDistance1Spin = 421, kDistance1Label = 424, kDistance1Button = 423;
  static constexpr int kDistance2Edit = 162, kDistance2Spin = 427, kDistance2Label = 428, kDistance2Button = 429;
  static constexpr int kDistance3Edit = 161, kDistance3Spin = 422, kDistance3Label = 425, kDistance3Button = 426;
  static constexpr int kAngleEdit = 160, kAngleSpin = 392, kAngleLabel = 395, kAngleButton = 391;
  static constexpr int kEdgeToVertexMessage = 2709;
  static constexpr int kVertexToEdgeMessage = 2710;

  cvUIChamfer();
  // Replacement: the type, distances, angle and options of the first selected chamfer (its
  // reader), and whether more than one is selected.
  void LoadFeature(modFeature* feature, bool severalSelected);

  int m_bSeveralSelected = 0;
  int m_nAngleState = 2;
  int m_nDistance1State = 2;
  int m_nDistance2State = 2;
  int m_nDistance3State = 2;
  // Criteria: 0 any type, 1 angle and distance, 2 two distances, 3 vertex. Replacement: the
  // host type minus one; 17 and 18 (one distance, one vertex distance) show as two distances
  // and vertex.
  int m_nTypeIndex = 0;
  double m_dDistance1 = 0.0;
  double m_dAngle = 0.0;
  double m_dDistance2 = 0.0;
  double m_dDistance3 = 0.0;
  // Yes/no boxes: equal distances, first option, second option.
  int m_nEqualIndex = 0;
  int m_nOption1Index = 0;
  int m_nOption2Index = 0;
  bool m_bHasDistance1 = true;
  bool m_bHasDistance2 = true;
  bool m_bHasDistance3 = true;
  bool m_bHasAngle = true;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;
  void OnTypeChange();
  void OnTypeConfirmed();
  void OnEqualChange();
  void OnAngleButton() { CycleCompareState(kAngleButton, &m_nAngleState); }
  void OnDistance1Button() { CycleCompareState(kDistance1Button, &m_nDistance1State); }
  void OnDistance2Button() { CycleCompareState(kDistance2Button, &m_nDistance2State); }
  void OnDistance3Button() { CycleCompareState(kDistance3Button, &m_nDistance3State); }
  DECLARE_MESSAGE_MAP()

 private:
  // The shown type: 0 angle and distance, 1 two distances, 2 vertex, -1 none.
  int ShownType() const;
  void ShowRow(int edit, int spin, int label, int button, bool show);

  cvUILengthRow m_distance1{kDistance1Edit, kDistance1Spin};
  cvUILengthRow m_distance2{kDistance2Edit, kDistance2Spin};
  cvUILengthRow m_distance3{kDistance3Edit, kDistance3Spin};
  cvUIAngleRow m_angle{kAngleEdit, kAngleSpin};
  // The type index the replacement run started with.
  int m_nLoadedType = 0;
};
