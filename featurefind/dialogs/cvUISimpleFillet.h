// The fillet dialog of simple fillets: the fillet type chosen in a tree (any type, constant
// radius, face fillet, full round), the radius with its comparison, the overflow type and the
// five yes/no options; the rows a type does not have are disabled. In the replacement mode the
// type cannot be changed and an empty radius keeps each fillet's own.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"
#include "platform/mfc/CTreeCtrl.h"

class modFeature;
struct NMHDR;

class cvUISimpleFillet : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 321;
  static constexpr int kRadiusButton = 399, kRadiusEdit = 401, kRadiusSpin = 388, kRadiusLabel = 1134;
  static constexpr int kTypeTree = 658;
  static constexpr int kModeBox = 403, kModeLabel = 652;
  // A box of the template that carries no value of the dialog.
  static constexpr int kSpareBox = 402;
  // The yes/no boxes: tangent propagation (every type), kept features and round corners
  // (constant radius), curvature continuity and constant width (face fillets).
  static constexpr int kFlagAllBox = 687, kFlag0ABox = 688, kFlag0BBox = 689, kFlag2ABox = 690, kFlag2BBox = 691;
  static constexpr int kRangeMessage = 2809;

  cvUISimpleFillet();
  // Replacement: the type, radius, overflow type and options of the first selected fillet
  // (its reader), and whether more than one is selected.
  void LoadFromFeature(modFeature* feature, bool severalSelected);

  bool m_bSeveralSelected = false;
  // Replacement: whether the radius edit held a value at OK.
  bool m_bApplyRadius = true;
  int m_nRadiusState = 2;
  // Criteria: 0 any overflow type, 1 + the type; replacement: the type itself (-1 none).
  int m_nModeIndex = 0;
  // 0 any type, 1 constant radius (type 0), 2 face fillet (type 2), 3 full round (type 3).
  int m_nTypeSelection = 0;
  double m_dRadius = 0.0;
  // The yes/no boxes 687 to 691 in that order: 0 any (no change), 1 yes, 2 no.
  int m_nFlagIndex[5] = {0, 0, 0, 0, 0};

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;
  void OnRadiusButton() { CycleCompareState(kRadiusButton, &m_nRadiusState); }
  void OnSpareBox() {}
  void OnTypeTreeChanged(NMHDR* header, LRESULT* result);
  // The type selection from the tree's selected item, and the rows enabled for it.
  void UpdateTypeControls();
  DECLARE_MESSAGE_MAP()

 private:
  cvUILengthRow m_radius{kRadiusEdit, kRadiusSpin};
  CTreeCtrl m_typeTree;
  HTREEITEM m_typeItems[4] = {nullptr, nullptr, nullptr, nullptr};
};
