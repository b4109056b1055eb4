// The hole-wizard sheets' page for the ten legacy hole types (codes 0 to 9): a hole type, an end
// condition and up to six values in a two-column list whose value column the user edits in
// place; in find mode six compare buttons stand beside the rows. Row i holds the i-th parameter
// of the chosen type's hole-wizard entry: the values belong to the rows, so that a row keeps
// its value when the hole type changes and shows it under the new type's parameter.
#pragma once

#include <memory>

#include "controls/fontHelperImpl_c.h"
#include "featurefind/dialogs/CEditableListCtrl.h"
#include "platform/mfc/CPropertySheet.h"

class modFeature;
struct IWizardHoleFeatureData2;

class CPageLegacy : public CPropertyPage, public fontHelperImpl_c {
  DECLARE_DYNCREATE(CPageLegacy)

 public:
  static constexpr UINT IDD = 340;
  static constexpr int kHoleType = 460;
  static constexpr int kEndCondition = 461;
  static constexpr int kList = 462;
  static constexpr int kPicture = 463;
  static constexpr int kRows = 6;
  static constexpr int kTypes = 10;

  CPageLegacy();
  ~CPageLegacy() override;

  // The hole-type code of an entry of list 460; -1 for any other index.
  static int LegacyHoleTypeCode(int index);
  // The replace page from the first hole found: its values by the names of its type's entry.
  void PrepareReplace(modFeature* hole, bool several, bool anyBlind);
  // A find page from a hole selected in the model (hole-wizard data of the selected hole).
  void FillFromHole(IWizardHoleFeatureData2* hole);
  // Buttons 0 to count - 1 compare for equality.
  void SetCompareEqual(int count);

  // A value typed into a row: whether it lies in the row's range, the value in system units and
  // the message naming the range when it does not.
  bool CheckRowValue(const CString& text, int row, double* value, CString* error);
  // A row's value as the page shows it: in the active document's angle or length units by the
  // row's parameter of the type's entry; empty without units.
  CString FormatRowValue(double value, int code, int row);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnKillActive() override;
  void OnHoleTypeChanged();
  void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  void OnListClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  // Replace mode: a blind hole was found, so the depth row applies.
  bool m_bDepthApplies = true;
  bool m_bSeveral = false;
  int m_nMode = 1;
  double m_dValues[kRows] = {};
  // Set when the page is left: the row's value text is not empty.
  bool m_bFilled[kRows] = {};
  CImageList* m_pImageList = nullptr;
  CStatic m_picture;
  int m_nEndCondition = 0;
  int m_nHoleType = 0;
  ListOverlap m_list;

 private:
  void FillRows(int index);
  // The parameter name of a row of the chosen type (empty when the type has none there).
  static CString RowName(int code, int row);
  std::unique_ptr<CImageList> m_images;
  CBitmap m_pictureBitmap;
};
