// The dialogs of sheet-metal break corners: the corner type (1 chamfer, 2 fillet) and the
// length of each type in a length group. The type chosen enables the group that belongs to it.
// Nothing in the control makes a break corner list, so neither dialog is shown in the running
// control; they hold what such a list reads.
#pragma once

#include "controls/qmCvRVNEditGroup.h"
#include "platform/mfc/CDialog.h"

class modFeature;

namespace cvUIBreakCornerIds {
inline constexpr int kCriteriaTypeBox = 527;
inline constexpr int kReplacementTypeBox = 534;
inline constexpr int kFirstEdit = 528, kFirstSpin = 529, kFirstButton = 530, kFirstLabel = 526;
inline constexpr int kSecondEdit = 531, kSecondSpin = 533, kSecondButton = 532, kSecondLabel = 535;
}  // namespace cvUIBreakCornerIds

// Criteria: type index 0 any type, 1 corner type 1, 2 corner type 2; each group's value with
// the comparison its button shows.
class cvUIBreakCorner : public CDialog {
 public:
  static constexpr UINT IDD = 338;

  cvUIBreakCorner();

  int m_nTypeIndex = 0;
  qmCvRVNLenGroup m_first;
  qmCvRVNLenGroup m_second;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnTypeChange();
  void OnFirstButton() { m_first.CycleComparison(); }
  void OnSecondButton() { m_second.CycleComparison(); }
  DECLARE_MESSAGE_MAP()
};

// Replacement: type index 0 keeps each feature's type, 1 and 2 write that type; a group left
// empty writes nothing.
class cvUIModifyBreakCorner : public CDialog {
 public:
  static constexpr UINT IDD = 339;

  cvUIModifyBreakCorner();
  // The type and its length of the first selected break corner (its reader) when it is the
  // only one selected, and whether more than one is selected.
  void LoadFeature(modFeature* feature, bool severalSelected);

  int m_nTypeIndex = 0;
  qmCvRVNLenGroup m_first;
  qmCvRVNLenGroup m_second;
  bool m_bSeveralSelected = false;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnTypeChange();
  DECLARE_MESSAGE_MAP()
};
