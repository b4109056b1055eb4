/*
 * Paints the rows of a report list itself, with heading rows, framed cells, colour swatches and
 * small pictures. The item data of a row steers this: the heading mark, a colour block owned by
 * the list, or 0 for neither. DrawItem sends heading rows to DrawHeadingRow and paints the rest
 * cell by cell, while ClearItems and the destructor free the blocks. The highlight depends on
 * focus and on highlightMode, so the focus handlers repaint rows and OnPaint widens the painted
 * region for mode 2.
 */
#include "compare/documents/qmprxListCtrl.h"

#include "compare/documents/qmprxApp.h"
#include "compare/features/qmSorvikListCtrl.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/FrameControl.h"
#include "platform/mfc/Timers.h"
#include "platform/mfc/WindowDC.h"

IMPLEMENT_DYNAMIC(qmprxListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(qmprxListCtrl, CListCtrl)
  ON_WM_PAINT()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

// Text inside a cell: 4 pixels from its sides.
constexpr int kPrxListInset = 4;
// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX prints an ampersand as it
// stands instead of underlining the next letter.
constexpr UINT kPrxCellText = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;

UINT PrxColumnAlignment(int format) {
  // The low two bits hold the alignment and other format flags are masked off: 0x801 (picture flag
  // plus right) gives 1, so DT_RIGHT.
  switch (format & 0x3) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

void PrxFrame(CDC* dc, const CRect& cell, COLORREF colour) {
  CBrush brush(colour);
  dc->FrameRect(cell, &brush);
}

}  // namespace

qmprxListCtrl::~qmprxListCtrl() {
  // The rows go with the window; their colour blocks are this list's to free.
  for (int row = 0; row < GetItemCount(); ++row) {
    const DWORD_PTR data = GetItemData(row);
    if (data != 0 && data != kPrxHeadingRow) {
      delete reinterpret_cast<qmprxColorBlock*>(data);
      SetItemData(row, 0);
    }
  }
}

// Use this rather than DeleteAllItems to empty the list, which would drop the rows and leak their
// colour blocks.
void qmprxListCtrl::ClearItems() {
  for (int row = 0; row < GetItemCount(); ++row) {
    const DWORD_PTR data = GetItemData(row);
    if (data != 0 && data != kPrxHeadingRow) {
      delete reinterpret_cast<qmprxColorBlock*>(data);
      // Zeroed after the delete, so a repaint or a second pass finds no pointer to a freed block.
      SetItemData(row, 0);
    }
  }
  DeleteAllItems();
}

// The heading font is made on first use as a copy of the list's font and then kept. Drawing goes
// through a separate client DC, so the item's DC needs no restoring, and the text may run over the
// full row instead of stopping at column 0.
void qmprxListCtrl::DrawHeadingRow(int row, const CRect& bounds, UINT state) {
  if (!m_headingFont.GetSafeHandle())
    if (CFont* own = GetFont()) {
      LOGFONT description{};
      if (own->GetLogFont(&description)) m_headingFont.CreateFontIndirect(&description);
    }
  CClientDC dc(this);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = m_headingFont.GetSafeHandle() ? dc.SelectObject(&m_headingFont) : nullptr;
  dc.FillSolidRect(bounds, kPrxListFrameColour);
  CRect text = bounds;
  dc.DrawText(GetItemText(row, 0), &text, kPrxCellText);
  if ((state & LVIS_FOCUSED) && CWnd::GetFocus() == this) dc.DrawFocusRect(bounds);
  if (oldFont) dc.SelectObject(oldFont);
  dc.SetBkMode(oldMode);
}

void qmprxListCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  const int row = int(item->itemID);
  const UINT state = GetItemState(row, 0xFFFF);
  const bool focused = CWnd::GetFocus() == this;
  // A selected row loses its highlight when the list has no focus and lacks LVS_SHOWSELALWAYS; a
  // drop target keeps it either way.
  const bool highlighted = (state & LVIS_DROPHILITED) != 0 ||
                           ((state & LVIS_SELECTED) != 0 && (focused || (GetStyle() & LVS_SHOWSELALWAYS) != 0));
  CRect bounds, label, icon;
  GetItemRect(row, &bounds, LVIR_BOUNDS);
  GetItemRect(row, &label, LVIR_LABEL);
  GetItemRect(row, &icon, LVIR_ICON);
  const CString text0 = GetItemText(row, 0);
  const DWORD_PTR data = GetItemData(row);
  // Has to come before the data is used as a pointer below, since the heading mark is not an
  // address.
  if (data == kPrxHeadingRow) {
    DrawHeadingRow(row, bounds, state);
    return;
  }

  CDC* dc = CDC::FromHandle(item->hDC);
  if (!dc) return;
  const COLORREF oldText = dc->GetTextColor();
  const COLORREF oldBack = dc->GetBkColor();
  const int oldMode = dc->GetBkMode();

  // The highlight area by the mode.
  CRect area = label;
  // Mode 0 covers just the text: a label starting at 20 with text 50 wide ends at 20 + 50 + 4 =
  // 74. The other modes start at the icon and run to the end of the row, or in mode 2 to the edge
  // of the window.
  if (highlightMode == 0) {
    area.right = area.left + dc->GetTextExtent(text0).cx + kPrxListInset;
  } else {
    area = CRect(icon.left, bounds.top, bounds.right, bounds.bottom);
    if (highlightMode == 2) {
      CRect client;
      GetClientRect(&client);
      area.right = client.right;
    }
  }
  const COLORREF background = highlighted ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW);
  if (highlighted) {
    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
  }
  dc->FillSolidRect(area, background);

  // Column 0, kept inside its cell.
  const CRect column0(bounds.left, bounds.top, bounds.left + GetColumnWidth(0), bounds.bottom);
  CRect text(column0.left + kPrxListInset, column0.top, column0.right, column0.bottom);
  dc->DrawText(text0, &text, kPrxCellText);
  // In mode 0 the highlight ends with the first column, so the remaining cells go back to normal
  // colours.
  if (highlightMode == 0) {
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(GetSysColor(COLOR_WINDOW));
  }

  const auto* colours = reinterpret_cast<const qmprxColorBlock*>(data);
  LVCOLUMN column{};
  column.mask = LVCF_FMT | LVCF_WIDTH;
  // GetColumn fails past the last column, which ends the loop.
  for (int c = 1; GetColumn(c, &column); ++c) {
    CRect cell;
    GetSubItemRect(row, c, LVIR_BOUNDS, cell);
    if (highlightMode == 0) dc->FillSolidRect(cell, GetSysColor(COLOR_WINDOW));
    PrxFrame(dc, cell, kPrxListFrameColour);
    const CString value = GetItemText(row, c);
    LVITEM sub{};
    sub.mask = LVIF_IMAGE;
    sub.iItem = row;
    sub.iSubItem = c;
    // Preset so that a cell for which no picture is reported counts as having none.
    sub.iImage = -1;
    GetItem(&sub);
    // Text wins over a picture, and a swatch appears only in a cell with neither.
    if (!value.IsEmpty()) {
      CRect inner(cell.left + kPrxListInset, cell.top, cell.right - kPrxListInset, cell.bottom);
      dc->DrawText(value, &inner, kPrxCellText | PrxColumnAlignment(column.fmt));
    } else if (sub.iImage == -1) {
      dc->FillSolidRect(cell, highlighted ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
      // Columns 1 and 2 show the two colours of the block; later columns stay plain.
      if (colours && c <= 2) {
        // The swatch inside the cell's frame, framed black.
        CRect swatch = cell;
        swatch.DeflateRect(1, 1);
        dc->FillSolidRect(swatch, COLORREF(c == 1 ? colours->colour1 : colours->colour2));
        PrxFrame(dc, swatch, RGB(0, 0, 0));
      }
    } else {
      CResHandleScope resources;
      auto cached = g_prxBitmaps.find(sub.iImage);
      // A picture missing from the cache leaves the cell without one.
      if (cached != g_prxBitmaps.end() && cached->second) {
        CDC picture;
        picture.CreateCompatibleDC(dc);
        CBitmap* old = picture.SelectObject(cached->second);
        dc->BitBlt(cell.left, cell.top + 2, kPrxListPictureWidth, kPrxListPictureHeight, &picture, 0, 0, SRCCOPY);
        // The cached bitmap is shared and can be selected into one DC at a time, so it is taken
        // out before this DC goes.
        picture.SelectObject(old);
      }
    }
    // Drawn again because the fill or the picture may have covered the first frame.
    PrxFrame(dc, cell, kPrxListFrameColour);
  }
  if ((state & LVIS_FOCUSED) && focused) dc->DrawFocusRect(area);
  // The DC belongs to the caller, so its colours and mode go back as they were.
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
  dc->SetBkMode(oldMode);
}

void qmprxListCtrl::OnPaint() {
  if (highlightMode == 2 && (GetStyle() & LVS_REPORT) && GetItemCount() > 0) {
    CRect first, client;
    GetItemRect(0, &first, LVIR_BOUNDS);
    GetClientRect(&client);
    if (first.right < client.right) {
      // The strip right of the rows, which the highlight of mode 2 reaches into.
      const CRect strip(first.right - 1, client.top, client.right, client.bottom);
      // With rows ending at 300 in a window 400 wide, 299 to 400 is marked. This must come before
      // Default, which does the painting and clips it to the marked region.
      InvalidateRect(GetSafeHwnd(), &strip, FALSE);
    }
  }
  Default();
}

void qmprxListCtrl::OnSetFocus(CWnd* oldWnd) {
  CListCtrl::OnSetFocus(oldWnd);
  // Runs after the base handler, as DrawItem asks for the current focus when it picks the
  // highlight.
  RepaintListFocusRows(this, oldWnd);
}

void qmprxListCtrl::OnKillFocus(CWnd* newWnd) {
  CListCtrl::OnKillFocus(newWnd);
  RepaintListFocusRows(this, newWnd);
}
