/*
 * Draws the rows of the details list and prepares the icons of the result trees. The list keeps
 * colour pairs in a map and puts their addresses into the rows' item data, where DrawItem finds
 * them and paints swatches in place of missing texts. Focus changes redraw the rows whose look
 * depends on the focus. For the trees, GetKindImage maps a feature kind to an image index, which
 * holds only while CreateTreeIcons loads the kind bitmaps ahead of the root icons.
 */
#include "compare/features/qmSorvikListCtrl.h"

#include "compare/features/qmTreeNode.h"
#include "compare/features/qmsrvApp.h"
#include "controls/CAlphaImageList.h"
#include "framework/CCvApp.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/FrameControl.h"
#include "platform/mfc/Icon.h"

IMPLEMENT_DYNAMIC(qmsorvikListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(qmsorvikListCtrl, CListCtrl)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

// Text inside a cell: 4 pixels from its sides.
constexpr int kListTextInset = 4;

}  // namespace

qmsorvikListCtrl::~qmsorvikListCtrl() = default;

void qmsorvikListCtrl::SetRowColours(int row, qmSorvikListCtrlColorData* colours) {
  if (!colours) return;
  // The map owns the pair from here on. It stays there until DeleteAllRows or the list's end, even
  // if the row is given other colours later.
  m_colours[colours].reset(colours);
  SetItemData(row, DWORD_PTR(colours));
}

BOOL qmsorvikListCtrl::DeleteAllRows() {
  // The rows go first, because their item data points at the colours freed on the next line.
  const BOOL done = DeleteAllItems();
  m_colours.clear();
  return done;
}

void qmsorvikListCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item || !(GetStyle() & LVS_REPORT)) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  if (!dc) return;
  const COLORREF oldText = dc->GetTextColor();
  const COLORREF oldBack = dc->GetBkColor();
  const int oldMode = dc->GetBkMode();
  const int index = int(item->itemID);
  const UINT state = GetItemState(index, 0xFFFF);
  const bool focused = CWnd::GetFocus() == this;
  // A drop target counts as selected whatever the focus; a selected row does so only while the
  // list has the focus or has the style that shows its selection at all times.
  const bool selected = (state & LVIS_DROPHILITED) != 0 ||
                        ((state & LVIS_SELECTED) != 0 && (focused || (GetStyle() & LVS_SHOWSELALWAYS) != 0));
  CRect bounds, icon;
  GetItemRect(index, &bounds, LVIR_BOUNDS);
  GetItemRect(index, &icon, LVIR_ICON);
  // The fill starts at the icon's left edge and covers the whole row once; cells drawn later rely
  // on it as their background.
  const CRect row(icon.left, bounds.top, bounds.right, bounds.bottom);
  COLORREF fill = GetSysColor(COLOR_WINDOW);
  if (selected) {
    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    fill = GetSysColor(COLOR_HIGHLIGHT);
  }
  dc->FillSolidRect(row, fill);
  // Null for a row that SetRowColours has not touched; such a row shows texts and plain fill.
  const auto* colours = reinterpret_cast<const qmSorvikListCtrlColorData*>(GetItemData(index));
  // Column 0: the text is kept inside its cell.
  CRect cell(bounds.left, bounds.top, bounds.left + GetColumnWidth(0), bounds.bottom);
  CRect text(cell.left + kListTextInset, cell.top, cell.right, cell.bottom);
  dc->DrawText(GetItemText(index, 0), &text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  LVCOLUMN column{};
  column.mask = LVCF_WIDTH;
  // Cells are laid side by side from the column widths until GetColumn fails. With widths 100, 80
  // and 80 from x = 0, column 1 spans 100 to 180 and column 2 spans 180 to 260.
  for (int c = 1; GetColumn(c, &column); ++c) {
    cell.left = cell.right;
    cell.right = cell.left + column.cx;
    const CString value = GetItemText(index, c);
    LVITEM sub{};
    sub.mask = LVIF_IMAGE;
    sub.iItem = index;
    sub.iSubItem = c;
    // Set beforehand, so that a cell for which the list reports no image counts as having none.
    sub.iImage = -1;
    GetItem(&sub);
    // Text comes before a swatch, and a cell with an image but no text gets nothing beyond the
    // row's fill here.
    if (!value.IsEmpty()) {
      CRect inner(cell.left + kListTextInset, cell.top + kListTextInset, cell.right - kListTextInset,
                  cell.bottom - kListTextInset);
      dc->DrawText(value, &inner, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    } else if (sub.iImage < 0) {
      // Only columns 1 and 2 have a colour in the pair, one for each document.
      if (!colours || c >= 3) {
        dc->FillSolidRect(cell, fill);
      } else {
        dc->FillSolidRect(cell, c == 1 ? colours->colour1 : colours->colour2);
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(cell, &black);
        dc->SetBkMode(TRANSPARENT);
      }
    }
  }
  // Drawn last, so that no cell fill covers the focus frame.
  if ((state & LVIS_FOCUSED) && focused) dc->DrawFocusRect(row);
  // The device context belongs to the caller, so its colours and mode go back to what they were on
  // entry.
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
  dc->SetBkMode(oldMode);
}

void qmsorvikListCtrl::OnSetFocus(CWnd* oldWnd) {
  CListCtrl::OnSetFocus(oldWnd);
  RepaintFocusRows(oldWnd);
}

void qmsorvikListCtrl::OnKillFocus(CWnd* newWnd) {
  CListCtrl::OnKillFocus(newWnd);
  RepaintFocusRows(newWnd);
}

void qmsorvikListCtrl::RepaintFocusRows(CWnd* other) { RepaintListFocusRows(this, other); }

void RepaintListFocusRows(CListCtrl* list, CWnd* other) {
  // Focus moving to or from one of the list's own children changes nothing shown.
  if (!list || (other && other->GetParent() == list)) return;
  if (!(list->GetStyle() & LVS_REPORT)) return;
  const int focusedRow = list->GetNextItem(-1, LVNI_FOCUSED);
  if (focusedRow >= 0) list->RedrawItems(focusedRow, focusedRow);
  // With the style set, DrawItem paints selected rows alike with and without the focus, so only
  // the focused row needs redrawing.
  if (!(list->GetStyle() & LVS_SHOWSELALWAYS))
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED))
      list->RedrawItems(i, i);
  // RedrawItems only marks the rows as invalid; this paints them at once.
  list->UpdateWindow();
}

// --- Tree icons -------------------------------------------------------------------------------

int GetKindImage(int kind) {
  struct Entry {
    int kind;
    int image;
  };
  // Ordered by image, not by kind (16 and 17 stand before 14), so the search runs through the
  // entries in turn. Kind 14 gives image 8; kind 21 has no entry and gives -1.
  static constexpr Entry kImages[] = {
      {1, 0},   {2, 1},   {3, 1},   {4, 2},   {5, 3},   {6, 4},   {7, 5},   {8, 5},   {9, 5},   {10, 5},
      {11, 6},  {12, 6},  {13, 7},  {16, 7},  {17, 7},  {14, 8},  {15, 8},  {18, 9},  {19, 10}, {20, 11},
      {22, 12}, {23, 13}, {25, 14}, {26, 15}, {27, 16}, {28, 17}, {29, 17}, {34, 18}, {37, 18}, {43, 18},
      {35, 19}, {36, 20}, {38, 21}, {39, 22}, {41, 23}, {44, 24}, {45, 25}, {46, 26}, {53, 26}, {47, 27},
      {48, 28}, {49, 29}, {50, 30}, {51, 31}, {52, 32}, {54, 32}, {63, 32}, {64, 32}, {55, 33}, {56, 34},
      {62, 34}, {57, 35}, {58, 36}, {59, 37}, {60, 38}, {61, 39}, {65, 40},
  };
  for (const Entry& e : kImages)
    if (e.kind == kind) return e.image;
  return -1;
}

namespace {

// Kind images, then the root icons in the order of their indices.
constexpr UINT kTreeIconBitmaps[] = {321, 322, 327};
constexpr UINT kTreeIconModifiedRoot = 317;
constexpr UINT kTreeIconUniqueRoot = 318;
constexpr UINT kTreeIconUncomparedRoot = 320;
constexpr UINT kTreeIconBothRoot = 319;
constexpr int kTreeIconSize = 16;
constexpr int kTreeIconRoom = 41;

// Answers the new image's index, or -1 when the icon cannot be found, has no picture or there is
// no list to add it to.
int TreeIconAdd(CImageList* list, UINT id) {
  HINSTANCE module = AfxFindResourceHandle(id, ResourceKind::Icon);
  HICON icon = module ? LoadIcon(module, id) : nullptr;
  const halvory::platform::Image* picture = icon ? GetIconImage(icon) : nullptr;
  if (!list || !picture) return -1;
  CBitmap bitmap;
  bitmap.SetImage(*picture);
  return list->Add(&bitmap);
}

}  // namespace

bool CreateTreeIcons(CAlphaImageList& images, qmsrvTreeIcons& roots) {
  CResHandleScope resources(SrvResources());
  // Reset first, so that a failed creation leaves -1 everywhere and the root items are inserted
  // with their text only.
  roots = qmsrvTreeIcons();
  if (!images.Create(kTreeIconSize, kTreeIconSize, kTreeIconRoom)) return false;
  HINSTANCE module = AfxGetResourceHandle();
  // These must come before the root icons: GetKindImage counts from the first image of the first
  // bitmap.
  for (UINT id : kTreeIconBitmaps) images.AddBitmap(id, module);
  CImageList* normal = images.GetImageList(CAlphaImageList::kNormal);
  // Each index is whatever the list hands back. A missing icon leaves its own index at -1 without
  // failing the whole call.
  roots.modifiedRoot = TreeIconAdd(normal, kTreeIconModifiedRoot);
  roots.uniqueRoot = TreeIconAdd(normal, kTreeIconUniqueRoot);
  roots.uncomparedRoot = TreeIconAdd(normal, kTreeIconUncomparedRoot);
  roots.bothRoot = TreeIconAdd(normal, kTreeIconBothRoot);
  return true;
}
