// The loft dialogs of boss and cut lofts: the criteria of a search (the thin box choosing thin or
// solid lofts, the wall, both ends' constraints with their tangent lengths, three yes/no options)
// and the new values of a replace (every box with a "keep" entry, the new total thickness and the
// ends' lengths, an empty edit keeping each loft's own). The kind flag chooses the title and
// disables the merge option, which cuts do not have. The lists read the members after OK.
#pragma once

#include "controls/qmCvRVNEditGroup.h"
#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

namespace cvUILoftIds {
inline constexpr int kThinCheck = 560, kSideBox = 572, kSideLabel = 550;
// Criteria.
inline constexpr int kFindThinTypeBox = 591, kFindThinTypeLabel = 590, kFindStartBox = 577, kFindEndBox = 582;
inline constexpr int kFindOptionABox = 639, kFindOptionBBox = 587, kFindOptionCBox = 589, kFindOptionCLabel = 588;
inline constexpr int kFindThicknessEdit = 594, kFindThicknessSpin = 593, kFindThicknessButton = 595;
inline constexpr int kFindThicknessLabel = 592;
inline constexpr int kFindStartEdit = 581, kFindStartSpin = 580, kFindStartButton = 579, kFindStartLabel = 578;
inline constexpr int kFindEndEdit = 585, kFindEndSpin = 586, kFindEndButton = 584, kFindEndLabel = 583;
// Replacement.
inline constexpr int kThinTypeBox = 562, kThinLabel1 = 548, kThinLabel2 = 549, kStartBox = 573, kEndBox = 574;
inline constexpr int kOptionABox = 557, kOptionBBox = 554, kOptionCBox = 567, kOptionCLabel = 555;
inline constexpr int kThicknessEdit = 565, kThicknessSpin = 566, kThicknessLabel = 563;
inline constexpr int kStartEdit = 161, kStartSpin = 521, kStartLabel = 575;
inline constexpr int kEndEdit = 160, kEndSpin = 520, kEndLabel = 576;
inline constexpr int kLengthMissingMessage = 2981;
}  // namespace cvUILoftIds

class cvUIFindLoft : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 375;

  cvUIFindLoft();

  // True for bosses, false for cuts; the list sets it.
  bool m_bBoss = true;
  qmCvRVNLenGroup m_thickness;
  qmCvRVNNumberGroup m_startLength;
  qmCvRVNNumberGroup m_endLength;
  // 0 any, 1 not reversed, 2 reversed.
  int m_nSideIndex = 0;
  // 0 any, 1 one side, 2 about the middle, 3 two sides.
  int m_nThinTypeIndex = 0;
  // 0 any, 1 to 5 the constraints 0 to 4.
  int m_nStartIndex = 0;
  int m_nEndIndex = 0;
  // 0 any, 1 yes, 2 no.
  int m_nOptionAIndex = 0;
  int m_nOptionBIndex = 0;
  int m_nOptionCIndex = 0;
  int m_nThin = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnThin();
  void OnThinType();
  void OnStart();
  void OnEnd();
  void OnThicknessButton() { m_thickness.CycleComparison(); }
  void OnStartButton() { m_startLength.CycleComparison(); }
  void OnEndButton() { m_endLength.CycleComparison(); }
  DECLARE_MESSAGE_MAP()
};

class cvUIModifyLoft : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 377;

  cvUIModifyLoft();
  // One loft's values (its reader) into the boxes and edits; with `several` only the total
  // thickness (when thin is enabled) and the mark that several are edited.
  void LoadFeature(modFeature* feature, bool several);

  bool m_bBoss = true;
  bool m_bThinEnabled = false;
  bool m_bSeveral = false;
  // Some found loft has no start (end) length: a type with a length needs one.
  bool m_bStartWarning = false;
  bool m_bEndWarning = false;
  qmCvRVNLenGroup m_thickness;
  qmCvRVNNumberGroup m_startLength;
  qmCvRVNNumberGroup m_endLength;
  // 0 keep, 1 one side, 2 about the middle, 3 two sides.
  int m_nThinTypeIndex = 0;
  // 0 keep, 1 not reversed, 2 reversed.
  int m_nSideIndex = 0;
  // 0 keep, 1 constraint 0, 2 constraint 1.
  int m_nStartIndex = 0;
  int m_nEndIndex = 0;
  // 0 keep, 1 yes, 2 no.
  int m_nOptionAIndex = 0;
  int m_nOptionBIndex = 0;
  int m_nOptionCIndex = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // A type that takes a length from a box that keeps or sets one needs a length when some found
  // loft has none (2981).
  void OnOK() override;
  void OnThinType();
  void OnStart();
  void OnEnd();
  DECLARE_MESSAGE_MAP()
};
