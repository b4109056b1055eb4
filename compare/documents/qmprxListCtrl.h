// The details list of the document comparison's properties page: an owner-drawn report list of
// heading rows across the whole row, framed text rows, and rows whose value cells show two
// colour swatches or two small pictures from the module's picture cache.
//
// Row item data: -1 a heading row, 0 a plain row, anything else a colour block (two colours
// for columns 1 and 2) that the list owns and frees with the row in ClearItems.
#pragma once

#include "platform/mfc/CFont.h"
#include "platform/mfc/CListCtrl.h"

// The two colours of a colour row (packed 0x00BBGGRR).
struct qmprxColorBlock {
  int colour1 = 0;
  int colour2 = 0;
};

inline constexpr DWORD_PTR kPrxHeadingRow = DWORD_PTR(-1);
// The frame of the cells and the background of heading rows.
inline constexpr COLORREF kPrxListFrameColour = RGB(227, 230, 234);
// The size the cached pictures are drawn at.
inline constexpr int kPrxListPictureWidth = 50;
inline constexpr int kPrxListPictureHeight = 18;

class qmprxListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(qmprxListCtrl)

 public:
  qmprxListCtrl() = default;
  ~qmprxListCtrl() override;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // Frees the colour blocks of every row and deletes all rows.
  void ClearItems();

  // 0 highlights the text of column 0 only, 1 every column of the row, 2 the row up to the
  // client's right edge.
  int highlightMode = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnPaint();
  void OnSetFocus(CWnd* oldWnd);
  void OnKillFocus(CWnd* newWnd);

 private:
  // The heading row r across the whole row in the heading font, on the list's own window.
  void DrawHeadingRow(int row, const CRect& bounds, UINT state);
  CFont m_headingFont;
};
