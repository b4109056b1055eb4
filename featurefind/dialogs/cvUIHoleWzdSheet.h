// The hole-wizard sheets of the find/replace tool. A hole-wizard hole has too many parameters
// for one dialog, so each hole category has a page of its own (cvUIHoleWzdPage) showing its
// model's rows in an editable grid; the hole-wizard list adds its legacy and all-types pages
// after the five category pages. The list makes one sheet of criteria (mode 1) and one of
// replacement values (mode 2) and reads, after OK, the page the sheet was left on and the values
// its model holds.
#pragma once

#include <memory>

#include "controls/fontHelperImpl_c.h"
#include "featurefind/dialogs/CEditableListCtrl.h"
#include "platform/mfc/CPropertySheet.h"

class CPageInfo;

class cvUIHoleWzdPage : public CPropertyPage, public fontHelperImpl_c {
  DECLARE_DYNCREATE(cvUIHoleWzdPage)

 public:
  static constexpr UINT IDD = 333;
  static constexpr int kPlaceholder = 1003;
  static constexpr int kPicture = 458;
  static constexpr int kGridId = 1;
  // The grid stands here in the page, as large as the placeholder.
  static constexpr int kGridLeft = 10;
  static constexpr int kGridTop = 10;
  static constexpr int kEndCondition = 0;

  cvUIHoleWzdPage();
  // The page of a category record: its grid bound to the record, the record's images and its
  // title as the tab text.
  explicit cvUIHoleWzdPage(CPageInfo* record);
  ~cvUIHoleWzdPage() override;

  // With the tool's language library current: the column titles (2850, 2713, 2714), the record's
  // rows recomputed, its images made from its image strip when it has none, the grid over the
  // placeholder at (10, 10) with a bold header, 44, 29 and 27 per cent of the placeholder's width,
  // one row per record row (every text but the end condition's empty when several holes were
  // found), the picture, and in find mode the cells' compare buttons.
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CEditableListCtrl* GetGrid() const { return m_pGrid.get(); }
  CPageInfo* GetRecord() const { return m_pRecord; }

  // 1 criteria, 2 replacement; the sheet copies its own.
  int m_nMode = 1;
  // The record's image list (not owned).
  CImageList* m_pImageList = nullptr;
  CPageInfo* m_pRecord = nullptr;
  std::unique_ptr<CEditableListCtrl> m_pGrid;
  CStatic m_picture;

 private:
  void FillRows();
  CFont m_headerFont;
  CBitmap m_pictureBitmap;
};

class cvUIHoleWzdSheet : public CPropertySheet, public fontHelperImpl_c {
  DECLARE_DYNAMIC(cvUIHoleWzdSheet)

 public:
  static constexpr int kCategoryPages = 5;
  static constexpr int kAllTypesPage = 6;
  static constexpr int kHelpCaption = 2849;
  static constexpr UINT kCriteriaTopic = 1028;
  static constexpr UINT kReplacementTopic = 1041;

  // With the tool's language library current: one page per record, in order, each given the
  // sheet's mode. The records stay the caller's.
  cvUIHoleWzdSheet(LPCTSTR title, CWnd* parent, CPageInfo* const records[kCategoryPages], int mode);
  ~cvUIHoleWzdSheet() override;

  // Opens on the active page index (one outside the sheet's pages: its last page), the help
  // button captioned 2849.
  BOOL OnInitDialog() override;
  // OK keeps the page it was pressed on as the active page index.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  UINT GetHelpTopic() const { return m_nMode == 2 ? kReplacementTopic : kCriteriaTopic; }
  void OnHelpCommand();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

  cvUIHoleWzdPage* GetCategoryPage(int index) const;

  int m_nMode;
  // The page to open with, and the page OK was pressed on.
  int m_nActivePage = kAllTypesPage;
  CPageInfo* m_pRecords[kCategoryPages] = {};
  cvUIHoleWzdPage* m_pPages[kCategoryPages] = {};
  int m_nPageCount = kCategoryPages;
  // The list keeps here the page of its last completed search.
  int m_nLastSearchPage = kAllTypesPage;
};
