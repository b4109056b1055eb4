// The editable grid of the hole-wizard pages and the plain value list of the legacy hole page.
//
// CEditableListCtrl is a report list whose rows are a page model's rows: a click on a cell of
// an editable grid (LVS_EDITLABELS) opens the cell's in-place editor over the cell; the editor
// reports its text back as an end-of-label-edit notice, which the grid writes into the cell's
// text before the model recomputes its rows. Column widths are fixed (the header's dividers do
// not move) and the list's own label editing is refused. Both lists paint grid lines over their
// rows and clip their window region around the sibling windows that stand over them (the
// compare buttons and editors of a page); at most kMaxRegionCutOuts siblings are cut out, any
// further ones stay under the list.
#pragma once

#include "featurefind/dialogs/CCellInfo.h"
#include "platform/mfc/CListCtrl.h"

class CPageInfo;

namespace cvUIGrid {
// The width kept for a comparison button at a cell's left edge.
inline constexpr int kButtonWidth = 16;
// Columns narrower than this give no cell rectangle.
inline constexpr int kNarrowest = 10;
inline constexpr int kButtonId = 300;
inline constexpr int kMaxRegionCutOuts = 256;
// How far the region reaches beyond the client area.
inline constexpr int kRegionMargin = 36;
}  // namespace cvUIGrid

class CEditableListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CEditableListCtrl)

 public:
  // The page's model (not owned), set once before the grid gets rows.
  void SetModel(CPageInfo* model) { m_pModel = model; }
  CPageInfo* GetModel() const { return m_pModel; }

  // The row under a client point (-1 for none) and, through `column`, the column: in report
  // view the rows in view from the top index, the columns walked in display order, a point on a
  // boundary belonging to the column on its left.
  int HitTestCell(CPoint point, int* column);
  // One cell's rectangle in client coordinates: the row scrolled into view (a part is enough),
  // the list scrolled sideways so that a cell outside the client area starts at its left edge,
  // cut at the client's right edge. Empty (all 0) for a row that cannot be shown, a column that
  // does not exist or one narrower than kNarrowest.
  CRect GetCellRect(int row, int column);
  // The windows of every compare button of the model's cells: the cell's leftmost 16 pixels,
  // caption 2857 then that of the button's state.
  void CreateCompareButtons();

  void OnLButtonDown(UINT flags, CPoint point);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnPaint();
  void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
  void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  LRESULT OnCreateWindow(WPARAM wParam, LPARAM lParam);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

 private:
  // The cell at a model row and column; null where the model has none.
  CCellInfo* Cell(int row, int column) const;
  CPageInfo* m_pModel = nullptr;
};

class ListOverlap : public CListCtrl {
  DECLARE_DYNAMIC(ListOverlap)

 public:
  static constexpr int kButtonCount = 6;

  // With flag 1: the windows of the six buttons, beside rows 0 to 5 whether or not those rows
  // exist, each caption 2857 then that of its state.
  void CreateCompareButtons(int flag);

  void OnPaint();
  LRESULT OnCreateWindow(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CCmpBtn m_buttons[kButtonCount];
};

namespace cvUIGrid {
// The grid lines of a report list over `rows` rows: a vertical line right of each column from
// the header down to the last row, and a horizontal line under each row in view. False when the
// list has no rows (no horizontal lines; the caller then leaves the region alone).
bool PaintLines(CListCtrl& list, CDC& dc, int rows);
// The list's window region: its client area grown by kRegionMargin, less the client areas of the
// visible siblings whose window's centre lies over it (at most kMaxRegionCutOuts); set only when
// it differs from the region the list has. Answers the number of siblings cut out.
int ClipToSiblings(CListCtrl& list);
// The window of a compare button at `rect`: caption 2857, then the caption of its state.
void CreateCompareButton(CCmpBtn& button, const CRect& rect, CWnd* parent);
}  // namespace cvUIGrid
