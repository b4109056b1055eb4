// The model of one hole-wizard parameter page: its rows of cells (the grid shows row i of the
// model as list row i, cell c as column c), its title, the images of its cells and its picture,
// and what a replacement page was told of the holes found. The kinds of hole build their own
// rows and decide which cells may be edited (UpdateRows, run whenever an edit was committed).
#pragma once

#include <memory>
#include <vector>

#include "featurefind/dialogs/CCellInfo.h"
#include "platform/mfc/CBitmap.h"

class CPageInfo {
 public:
  static constexpr int kFind = 1;
  static constexpr int kReplace = 2;
  static constexpr int kImageStrip = 352;

  CPageInfo() = default;
  CPageInfo(const CPageInfo&) = delete;
  CPageInfo& operator=(const CPageInfo&) = delete;
  virtual ~CPageInfo() = default;

  // Recomputes which cells may be edited.
  virtual void UpdateRows() = 0;

  int GetRowCount() const { return int(m_rows.size()); }
  // Null outside the rows.
  CRowInfo* GetRow(int index) const;
  // The cell at a row and column; null where there is none.
  CCellInfo* GetCell(int row, int column) const;
  // Appends a row holding the three cells (the row takes them).
  CRowInfo* AddRow(CCellInfo* first, CCellInfo* second, CCellInfo* third);
  void DeleteRows() { m_rows.clear(); }
  // The first cell with that name, row by row; null when none has it.
  CCellInfo* FindCell(const CString& name) const;
  CImageList* GetImageList() const { return m_pImageList.get(); }
  void NewImageList() { m_pImageList = std::make_unique<CImageList>(); }

  // Replacement pages: the depth cell may be edited (a blind hole was found), the drill-angle
  // cell may be edited (a hole that is not through was found), several holes were found.
  bool m_bDepthEditable = true;
  bool m_bDrillAngleEditable = true;
  bool m_bSeveral = false;
  int m_nMode = kFind;
  // The bitmap of the cells' 16-pixel images, and the page's picture.
  int m_nImageStripId = kImageStrip;
  int m_nPictureId = 0;
  // The page's tab text.
  CString m_strTitle;

 private:
  std::unique_ptr<CImageList> m_pImageList;
  std::vector<std::unique_ptr<CRowInfo>> m_rows;
};
