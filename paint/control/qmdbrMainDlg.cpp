/*
 * Runs the paint dialog: a source list, a target list, a parameter table, the paint run and help.
 * The features stay in the paint set, reached through the control; its answers come back in dialog
 * members such as sourceText, targetCount and paramNameText. A caller therefore resets the member,
 * makes the call and reads the member before the next call overwrites it. Normally one list holds
 * a selection and the other has none, and this decides what the host selects and what the table
 * shows. Removals are asked of the control, not made on the list boxes directly.
 */
#include "paint/control/qmdbrMainDlg.h"

#include <algorithm>

#include "framework/CHelpDispatcher.h"
#include "paint/control/CDabrinoCtrl.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/FrameControl.h"
#include "platform/mfc/Icon.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/Timers.h"

IMPLEMENT_DYNAMIC(qmColorStatic, CStatic)
IMPLEMENT_DYNAMIC(qmdbrColorListBox, qmrvnColorListBox)
IMPLEMENT_DYNAMIC(qmdbrListCtrl, CListCtrl)

namespace {

// The dialog's progress bar: made hidden at initialisation, deleted with the dialog.
CProgressCtrl* g_pDbrProgress = nullptr;

// String numbers for LoadToolString: the table's column headings, the filler for a cell without a
// value, and the button text after a paint run.
constexpr int kDbrStrSourceColumn = 514;
constexpr int kDbrStrValueColumn = 515;
constexpr int kDbrStrTargetColumn = 516;
constexpr int kDbrStrPaintedColumn = 517;
constexpr int kDbrStrCurrentColumn = 518;
constexpr int kDbrStrUnfilled = 548;
constexpr int kDbrStrPaintAgain = 581;
// Pixels moved per scroll step; Scroll uses it for the line codes and the page codes alike.
constexpr int kDbrScrollLine = 2;

}  // namespace

// ---- qmColorStatic --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmColorStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

qmColorStatic::qmColorStatic()
    : m_crText(GetSysColor(COLOR_BTNTEXT)), m_crBackground(GetSysColor(COLOR_BTNFACE)) {
  // Both phases start with the plain colours, so a blink started before any blink colours are set
  // changes nothing on screen.
  m_crBlinkText[0] = m_crBlinkText[1] = m_crText;
  m_crBlinkBk[0] = m_crBlinkBk[1] = m_crBackground;
  m_brBackground.CreateSolidBrush(m_crBackground);
  m_brBlinkBk[0].CreateSolidBrush(m_crBackground);
  m_brBlinkBk[1].CreateSolidBrush(m_crBackground);
}

qmColorStatic::~qmColorStatic() {
  m_brBackground.DeleteObject();
  m_brBlinkBk[0].DeleteObject();
  m_brBlinkBk[1].DeleteObject();
}

void qmColorStatic::SetTextColor(COLORREF colour) {
  m_crText = colour;
  if (GetSafeHwnd()) Invalidate();
}

// CtlColor hands this brush to Windows, so it must be rebuilt with the colour. The old one is
// deleted first because a CBrush must be empty before it creates another. The blink brushes keep
// their own colours.
void qmColorStatic::SetBkColor(COLORREF colour) {
  m_crBackground = colour;
  m_brBackground.DeleteObject();
  m_brBackground.CreateSolidBrush(colour);
  if (GetSafeHwnd()) Invalidate();
}

void qmColorStatic::SetBlinkTextColors(COLORREF first, COLORREF second) {
  m_crBlinkText[0] = first;
  m_crBlinkText[1] = second;
}

// Rebuilds both phase brushes but does not repaint; the new colours show at the next tick or
// paint.
void qmColorStatic::SetBlinkBkColors(COLORREF first, COLORREF second) {
  m_crBlinkBk[0] = first;
  m_crBlinkBk[1] = second;
  for (int i = 0; i < 2; ++i) {
    m_brBlinkBk[i].DeleteObject();
    m_brBlinkBk[i].CreateSolidBrush(m_crBlinkBk[i]);
  }
}

// Text and background blink share one timer, and the first interval wins: with text started at 500
// ms, a background blink asked for at 200 ms also runs at 500. Without a window no timer starts,
// so a blink switched on too early needs a second call once the window exists.
void qmColorStatic::StartTimer(UINT milliseconds) {
  if (!m_nTimer && GetSafeHwnd()) m_nTimer = ::SetTimer(GetSafeHwnd(), 1, milliseconds, nullptr);
}

// Switching off clears the flag and leaves the timer running until OnDestroy, since the background
// blink may still need it. The phase stays where it was, and a later start goes on from there.
void qmColorStatic::StartTextBlink(bool on, UINT milliseconds) {
  m_bTextBlink = on;
  if (on) StartTimer(milliseconds);
}

void qmColorStatic::StartBkBlink(bool on, UINT milliseconds) {
  m_bBkBlink = on;
  if (on) StartTimer(milliseconds);
}

// A null window turns the notice off. The pointer is kept as it is, so the window must outlive the
// ticks or be cleared here first.
void qmColorStatic::EnableNotify(CWnd* window, UINT message) {
  m_pNotifyWnd = window;
  m_nNotifyMessage = message;
}

// Answers the reflected colour message. The control keeps ownership of the returned brush, which
// must stay valid while Windows paints with it.
HBRUSH qmColorStatic::CtlColor(CDC* dc, UINT) {
  dc->SetTextColor(m_bTextBlink ? m_crBlinkText[m_nTextPhase] : m_crText);
  if (m_bBkBlink) {
    dc->SetBkColor(m_crBlinkBk[m_nBkPhase]);
    return m_brBlinkBk[m_nBkPhase];
  }
  dc->SetBkColor(m_crBackground);
  return m_brBackground;
}

void qmColorStatic::OnTimer(UINT_PTR id) {
  if (id != m_nTimer) return;
  if (m_bTextBlink) m_nTextPhase ^= 1;
  if (m_bBkBlink) m_nBkPhase ^= 1;
  Invalidate();
  // Posts when a blinking part is in phase 1 after the flip. With one part blinking that is every
  // second tick: 0 to 1 posts, 1 to 0 does not. If text and background run out of step, one of
  // them is in phase 1 at each tick and every tick posts.
  if (m_pNotifyWnd && ((m_bTextBlink && m_nTextPhase) || (m_bBkBlink && m_nBkPhase)))
    m_pNotifyWnd->PostMessage(m_nNotifyMessage, WPARAM(GetDlgCtrlID()), 0);
}

void qmColorStatic::OnDestroy() {
  if (m_nTimer) ::KillTimer(GetSafeHwnd(), m_nTimer);
  m_nTimer = 0;
  CStatic::OnDestroy();
}

// ---- qmdbrColorListBox -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmdbrColorListBox, qmrvnColorListBox)
  ON_WM_LBUTTONDOWN()
  ON_COMMAND(qmdbrColorListBox::kRemoveAll, &qmdbrColorListBox::OnRemoveAll)
  ON_COMMAND(qmdbrColorListBox::kRemoveSelected, &qmdbrColorListBox::OnRemoveSelected)
END_MESSAGE_MAP()

int qmdbrColorListBox::RowNearest(CPoint point) const {
  // An empty list has no nearest row, and asking for the height of row 0 would fail.
  if (GetCount() == 0) return -1;
  // Row 0 stands for the height of all rows; the minimum of 1 keeps the division below from
  // dividing by zero.
  const int height = std::max(GetItemHeight(0), 1);
  // With 3 rows of 16 pixels, y = 40 gives row 2, and y = 200 gives 12, which is clamped to 2.
  return std::clamp(point.y / height, 0, GetCount() - 1);
}

void qmdbrColorListBox::OnLButtonDown(UINT flags, CPoint point) {
  qmrvnColorListBox::OnLButtonDown(flags, point);
  // Only the left button, no key: the row nearest the click, also below the last row.
  if ((flags & ~UINT(MK_LBUTTON)) != 0) return;
  // The base class has handled the click by now, so UserSelect runs just when the nearest row is
  // still not the current one.
  const int row = RowNearest(point);
  if (row >= 0 && row != GetCurSel()) UserSelect(row);
}

// The context menu sends its commands to the target list even when it was opened over the source.
// The dialog therefore picks the list by its focus record, not by the object that got the command.
void qmdbrColorListBox::OnRemoveAll() {
  if (m_pDialog) m_pDialog->RemoveAll();
}

void qmdbrColorListBox::OnRemoveSelected() {
  if (m_pDialog) m_pDialog->RemoveSelected();
}

// ---- qmdbrListCtrl ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmdbrListCtrl, CListCtrl)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void qmdbrListCtrl::MarkCell(int row, int column, COLORREF colour) {
  // The colour record is allocated at a row's first mark and lives in the item data. The list
  // control does not free it: rows must be removed through the dialog's ClearParamList, and the
  // item data must not be used for anything else.
  RowColours* colours = GetRowColours(row);
  if (!colours) {
    colours = new RowColours;
    SetItemData(row, reinterpret_cast<DWORD_PTR>(colours));
  }
  // The two vectors run in parallel: entry i of one belongs to entry i of the other. A cell marked
  // twice is painted twice, so the later colour stays on top.
  colours->columns.push_back(column);
  colours->colours.push_back(colour);
}

// DrawItem draws the focus rectangle by asking who has the focus, so gaining or losing it needs a
// repaint.
void qmdbrListCtrl::OnSetFocus(CWnd* oldWnd) {
  CListCtrl::OnSetFocus(oldWnd);
  Invalidate();
}

void qmdbrListCtrl::OnKillFocus(CWnd* newWnd) {
  CListCtrl::OnKillFocus(newWnd);
  Invalidate();
}

void qmdbrListCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  // itemID is unsigned and Windows passes -1 for "no item", hence the cast before the test.
  if (!item || int(item->itemID) < 0) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  const int row = int(item->itemID);
  // One space width is the text margin of column 0 and two are that of the other columns; the
  // minimum of 1 covers a failed measurement.
  const int space = std::max(int(dc->GetTextExtent(" ").cx), 1);
  // No selection fill: the label area takes the list's background.
  CRect label;
  GetSubItemRect(row, 0, LVIR_LABEL, label);
  dc->FillSolidRect(label, GetSysColor(COLOR_WINDOW));
  const COLORREF oldText = dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  const COLORREF oldBack = dc->SetBkColor(GetSysColor(COLOR_WINDOW));
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  CRect text = label;
  text.left += space;
  dc->DrawText(GetItemText(row, 0), &text, format);
  for (int column = 1; column < GetColumnCount(); ++column) {
    CRect cell;
    GetSubItemRect(row, column, LVIR_LABEL, cell);
    LVCOLUMN description{LVCF_FMT, 0, 0, nullptr, 0, 0};
    GetColumn(column, &description);
    UINT align = DT_LEFT;
    // LVCFMT_LEFT is zero and cannot be tested as a bit, so left is the default and the other two
    // are looked for.
    if (description.fmt & LVCFMT_RIGHT)
      align = DT_RIGHT;
    else if (description.fmt & LVCFMT_CENTER)
      align = DT_CENTER;
    cell.left += 2 * space;
    cell.right -= 2 * space;
    dc->DrawText(GetItemText(row, column), &cell, format | align);
  }
  // Comes after the text on purpose: a marked cell is filled completely, so it shows a framed
  // colour patch in place of its text.
  if (const RowColours* colours = GetRowColours(row)) {
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    for (size_t i = 0; i < colours->columns.size() && i < colours->colours.size(); ++i) {
      CRect cell;
      GetSubItemRect(row, colours->columns[i], LVIR_LABEL, cell);
      dc->FillSolidRect(cell, colours->colours[i]);
      dc->FrameRect(cell, &black);
    }
    black.DeleteObject();
  }
  if ((item->itemState & ODS_FOCUS) && GetFocus() == this) {
    CRect bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    dc->DrawFocusRect(&bounds);
  }
  // The device context belongs to the caller, so its colours are put back.
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
}

// ---- qmdbrMainDlg -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmdbrMainDlg, CDialog)
  ON_LBN_SELCHANGE(qmdbrMainDlg::kSourceList, &qmdbrMainDlg::OnSourceSelChange)
  ON_LBN_SELCHANGE(qmdbrMainDlg::kTargetList, &qmdbrMainDlg::OnTargetSelChange)
  ON_LBN_SETFOCUS(qmdbrMainDlg::kSourceList, &qmdbrMainDlg::OnSourceSetFocus)
  ON_LBN_SETFOCUS(qmdbrMainDlg::kTargetList, &qmdbrMainDlg::OnTargetSetFocus)
  ON_BN_CLICKED(qmdbrMainDlg::kIncludeAppearance, &qmdbrMainDlg::OnIncludeAppearance)
  ON_BN_CLICKED(qmdbrMainDlg::kHelp, &qmdbrMainDlg::OnHelpButton)
  ON_WM_VKEYTOITEM()
  ON_WM_CONTEXTMENU()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

qmdbrMainDlg::qmdbrMainDlg(CDabrinoCtrl* control, CWnd* parent) : CDialog(kTemplateId, parent), m_pControl(control) {
  // The lists pass their remove commands to the dialog through this pointer; as members of the
  // dialog they do not outlive it.
  m_sourceList.SetDialog(this);
  m_targetList.SetDialog(this);
}

// The progress bar is a single global, not a member, so just one such dialog may exist at a time.
// Its window is destroyed before the object, if the parent has not taken it down already.
qmdbrMainDlg::~qmdbrMainDlg() {
  if (g_pDbrProgress) {
    if (g_pDbrProgress->GetSafeHwnd()) g_pDbrProgress->DestroyWindow();
    delete g_pDbrProgress;
    g_pDbrProgress = nullptr;
  }
}

CProgressCtrl* qmdbrMainDlg::GetProgress() const { return g_pDbrProgress; }

// Names the parameters whose rows disappear when the appearance box is cleared: 13 and 21 are in
// the group, 14 and 20 are not. This affects the table; the paint run gets the box's state as a
// separate argument.
bool qmdbrMainDlg::IsAppearanceParam(int id) {
  return id == 11 || id == 12 || id == 13 || id == 15 || id == 16 || id == 17 || (id >= 21 && id <= 30);
}

void qmdbrMainDlg::DoDataExchange(CDataExchange* dx) {
  qmResLoader scope(GetToolResourcePath());
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kSourceList, m_sourceList);
  DDX_Control(dx, kTargetList, m_targetList);
  DDX_Control(dx, kParamList, m_paramList);
  DDX_Check(dx, kIncludeAppearance, m_nIncludeAppearance);
}

BOOL qmdbrMainDlg::OnInitDialog() {
  qmResLoader scope(GetToolResourcePath());
  // The base call runs the first data exchange, which binds the list members to their windows;
  // they cannot be used before it.
  CDialog::OnInitDialog();
  // OnSize measures against this rectangle and returns early while it is still zero, so size
  // messages that arrive before this line change nothing.
  GetWindowRect(&m_initialRect);
  m_nIncludeAppearance = 1;
  UpdateData(FALSE);
  // Painting stays disabled until OnListSelChange finds a source with parameters and at least one
  // target.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
  m_bPainting = 0;
  m_bCloseRequested = 0;
  if (GetDabrinoApp())
    if (HICON icon = LoadIcon(AfxGetResourceHandle(), kIcon)) SetIcon(icon, FALSE);
  // Each list gets an empty row so that there is something to select. A list's row count is
  // therefore not the number of features, and code that needs a real target compares with
  // targetCount.
  for (qmdbrColorListBox* list : {&m_sourceList, &m_targetList}) {
    list->AddString("");
    list->SetItemHeight(0, UINT(std::max(list->GetItemHeight(0) - 2, 1)));
  }
  m_sourceList.SetCurSel(0);
  // A target selection of -1 means that the source is active; RefreshLists, OnIncludeAppearance
  // and RemoveTargetRow rely on this.
  m_targetList.SetCurSel(-1);
  if (m_hint.SubclassDlgItem(kHint, this)) {
    m_hint.SetBkColor(GetSysColor(COLOR_WINDOW));
    m_hint.ShowWindow(SW_HIDE);
  }
  m_toolTip.Create(this);
  m_toolTip.AddTool(&m_sourceList, "");
  m_toolTip.Activate(TRUE);
  delete g_pDbrProgress;
  g_pDbrProgress = new CProgressCtrl;
  // Used when the template has no placeholder. Otherwise the bar takes over the placeholder's
  // rectangle and its control number, which is why the placeholder is destroyed before the bar is
  // created.
  CRect bar(0, 0, 100, 10);
  if (CWnd* place = GetDlgItem(kProgress)) {
    place->GetWindowRect(&bar);
    ScreenToClient(&bar);
    place->DestroyWindow();
  }
  g_pDbrProgress->Create(WS_CHILD, bar, this, kProgress);
  // OnOK steps four times, and 4 x 25 covers the range of 0 to 100.
  g_pDbrProgress->SetStep(25);
  g_pDbrProgress->SetRange(0, 100);
  g_pDbrProgress->SetPos(0);
  g_pDbrProgress->ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL qmdbrMainDlg::PreTranslateMessage(MSG* msg) {
  CString first;
  // The tip repeats the source row's text and is renewed before the message is relayed, so a
  // changed source name needs no separate update.
  if (m_sourceList.GetSafeHwnd() && m_sourceList.GetCount() > 0) m_sourceList.GetText(0, first);
  if (m_toolTip.GetSafeHwnd()) {
    m_toolTip.UpdateTipText(first, &m_sourceList);
    m_toolTip.RelayEvent(msg);
  }
  // The dialog manager would turn Escape into Cancel, and OnCancel asks the control to close.
  // Swallowing the key here prevents that.
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

// ---- Lists ----------------------------------------------------------------------------------------------

void qmdbrMainDlg::RefreshLists() {
  qmResLoader scope(GetToolResourcePath());
  qmdbrCvSet* set = m_pControl ? m_pControl->GetPaintSet() : nullptr;
  // Read before the lists are emptied, because ResetContent drops the selection; -1 records that
  // the source was active.
  const int remembered = m_targetList.GetCurSel();
  sourceText.Empty();
  if (set) set->ShowSourceName();
  m_sourceList.ResetContent();
  m_sourceList.AddString(sourceText);
  targetCount = 0;
  if (set) set->GetTargetCount();
  m_targetList.ResetContent();
  // With targets present no row is added here: the rows have to come from ShowTargetNames, which
  // must therefore run after ResetContent.
  if (targetCount == 0) m_targetList.AddString("");
  if (set) set->ShowTargetNames();
  if (remembered < 0) {
    m_sourceList.SetCurSel(0);
    OnSourceSelChange();
  } else {
    const int rows = int(targetCount);
    // Keeps the row where possible: remembered row 4 with 3 targets left becomes row 2, and with
    // none left the empty row 0 is chosen. SetCurSel sends no change notice, so the handler is
    // called by hand.
    m_targetList.SetCurSel(rows > 0 ? std::min(remembered, rows - 1) : 0);
    OnTargetSelChange();
  }
  UpdateWindow();
}

void qmdbrMainDlg::OnSourceSelChange() { OnListSelChange(true); }

void qmdbrMainDlg::OnTargetSelChange() { OnListSelChange(false); }

// The common reaction to a selection in either list. The other list is cleared first, because
// SelectInHost looks at the source list before the target list. SetFocus may call the focus
// handlers below, but they find a current row and do not come back here.
void qmdbrMainDlg::OnListSelChange(bool source) {
  (source ? m_targetList : m_sourceList).SelectAndRedraw(-1);
  (source ? m_sourceList : m_targetList).SetFocus();
  SelectInHost();
  if (source)
    ShowSourceParams();
  else
    ShowTargetParams();
  // Paint needs a source with parameters and a target.
  sourceParamCount = 0;
  // Both counts are zeroed first so that a missing control or set leaves them at 0 and the button
  // disabled.
  targetCount = 0;
  if (m_pControl) {
    m_pControl->QueryParamCount(qmCvDbrSource, 0);
    if (qmdbrCvSet* set = m_pControl->GetPaintSet()) set->GetTargetCount();
  }
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(sourceParamCount > 0 && targetCount > 0);
}

// Records 0 for the source and 1 for the target list; the remove commands go by this record.
// Entering a list without a selection picks row 0, and OnSourceSelChange then clears the other
// list.
void qmdbrMainDlg::OnSourceSetFocus() {
  m_nFocusedList = 0;
  if (m_sourceList.GetCurSel() < 0 && m_sourceList.GetCount() > 0) {
    m_sourceList.SetCurSel(0);
    OnSourceSelChange();
  }
}

void qmdbrMainDlg::OnTargetSetFocus() {
  m_nFocusedList = 1;
  if (m_targetList.GetCurSel() < 0 && m_targetList.GetCount() > 0) {
    m_targetList.SetCurSel(0);
    OnTargetSelChange();
  }
}

void qmdbrMainDlg::SelectInHost() {
  qmResLoader scope(GetToolResourcePath());
  qmdbrCvSet* set = m_pControl ? m_pControl->GetPaintSet() : nullptr;
  if (!set) return;
  if (m_sourceList.GetCurSel() >= 0) {
    if (moddbrFeature* source = set->GetWrapper(qmCvDbrSource, 0)) source->SelectFeature(false);
    return;
  }
  const int row = m_targetList.GetCurSel();
  targetCount = 0;
  set->GetTargetCount();
  // With no targets the list still has its empty row 0, so the row is checked against the set's
  // count.
  if (row >= 0 && row < targetCount)
    if (moddbrFeature* target = set->GetWrapper(qmCvDbrCurrentTarget, row)) target->SelectFeature(false);
}

// False also when the set, the wrapper or the parameter is missing, so after true the caller may
// use GetParam's result without a null test.
bool qmdbrMainDlg::IsParamVisible(int role, int index, int row) {
  qmdbrCvSet* set = m_pControl ? m_pControl->GetPaintSet() : nullptr;
  moddbrFeature* wrapper = set ? set->GetWrapper(role, row) : nullptr;
  const moddbrParam* p = wrapper ? wrapper->GetParam(index) : nullptr;
  return p && p->state != kDbrStateExcluded && p->listed;
}

// The colour itself is left in paramColour; callers must use it before they ask about another
// parameter.
bool qmdbrMainDlg::IsParamColoured(int role, int index, int row) {
  paramHasColour = 0;
  paramColour = 0;
  if (m_pControl) m_pControl->QueryParamColor(role, index, row);
  return paramHasColour != 0;
}

// Compares names without regard to case and returns the first match, or -1. ShowTargetParams uses
// it to bring two values of one name into the same row.
int qmdbrMainDlg::FindRow(const CString& name) const {
  for (int row = 0; row < m_paramList.GetItemCount(); ++row)
    if (m_paramList.GetItemText(row, 0).CompareNoCase(name) == 0) return row;
  return -1;
}

void qmdbrMainDlg::ShowSourceParams() {
  qmResLoader scope(GetToolResourcePath());
  ClearParamList();
  if (m_hint.GetSafeHwnd()) m_hint.ShowWindow(SW_HIDE);
  qmdbrCvSet* set = m_pControl ? m_pControl->GetPaintSet() : nullptr;
  sourceExists = set && set->HasSource() ? 1 : 0;
  // Without a source there are no values to compare, so the hint takes the place of the table.
  if (!sourceExists) {
    if (m_hint.GetSafeHwnd()) m_hint.ShowWindow(SW_SHOW);
    return;
  }
  sourceParamCount = 0;
  m_pControl->QueryParamCount(qmCvDbrSource, 0);
  if (sourceParamCount == 0) return;
  CRect window;
  m_paramList.GetWindowRect(&window);
  // Slightly more than half each: a 400 pixel list gives two columns of 205, together a little
  // wider than the list.
  const int width = int(window.Width() / 1.95);
  m_paramList.InsertColumn(0, LoadToolString(kDbrStrSourceColumn), LVCFMT_LEFT, width);
  m_paramList.InsertColumn(1, LoadToolString(kDbrStrValueColumn), LVCFMT_LEFT, width);
  moddbrFeature* source = set->GetWrapper(qmCvDbrSource, 0);
  for (int i = 0; i < sourceParamCount; ++i) {
    if (!IsParamVisible(qmCvDbrSource, i, 0)) continue;
    set->ShowParamName(qmCvDbrSource, i, 0);
    set->ShowParamValue(qmCvDbrSource, i, 0);
    const moddbrParam* p = source->GetParam(i);
    if (m_nIncludeAppearance != 1 && IsAppearanceParam(p->id)) continue;
    // Skipped parameters leave no gap, so the row number falls behind i; the cell calls below must
    // use row.
    const int row = m_paramList.InsertItem(m_paramList.GetItemCount(), paramNameText);
    m_paramList.SetItemText(row, 1, paramValueText);
    if (IsParamColoured(qmCvDbrSource, i, 0)) m_paramList.MarkCell(row, 1, COLORREF(paramColour));
  }
}

void qmdbrMainDlg::ShowTargetParams() {
  const int selected = m_targetList.GetCurSel();
  // Returns before the table is cleared, so without a target selection its present contents stay.
  if (selected < 0) return;
  qmResLoader scope(GetToolResourcePath());
  ClearParamList();
  if (m_hint.GetSafeHwnd()) m_hint.ShowWindow(SW_HIDE);
  qmdbrCvSet* set = m_pControl ? m_pControl->GetPaintSet() : nullptr;
  sourceExists = set && set->HasSource() ? 1 : 0;
  if (!sourceExists) {
    if (m_hint.GetSafeHwnd()) m_hint.ShowWindow(SW_SHOW);
    return;
  }
  targetCount = 0;
  set->GetTargetCount();
  if (targetCount == 0) return;
  currentParamCount = 0;
  newParamCount = 0;
  m_pControl->QueryParamCount(qmCvDbrCurrentTarget, selected);
  m_pControl->QueryParamCount(qmCvDbrNewTarget, selected);
  if (currentParamCount == 0 && newParamCount == 0) return;
  CRect window;
  m_paramList.GetWindowRect(&window);
  const int width = window.Width() / 3;
  m_paramList.InsertColumn(0, LoadToolString(kDbrStrTargetColumn), LVCFMT_LEFT, width);
  m_paramList.InsertColumn(1, LoadToolString(kDbrStrPaintedColumn), LVCFMT_LEFT, width);
  m_paramList.InsertColumn(2, LoadToolString(kDbrStrCurrentColumn), LVCFMT_LEFT, width);
  const CString unfilled = LoadToolString(kDbrStrUnfilled);
  moddbrFeature* current = set->GetWrapper(qmCvDbrCurrentTarget, selected);
  moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, selected);
  const long long positions = std::max(currentParamCount, newParamCount);
  // A row per name: column 1 the value painting gives, column 2 the target's value now.
  auto fill = [&](int role, int index, const moddbrParam* shownBy, int valueColumn, int otherColumn) {
    set->ShowParamName(role, index, selected);
    set->ShowParamValue(role, index, selected);
    if (m_nIncludeAppearance != 1 && shownBy && IsAppearanceParam(shownBy->id)) return;
    // The first of the two calls for a name inserts the row and puts the filler text in the other
    // column; the second finds the row and overwrites the filler. If the second call does not
    // come, the filler stays visible.
    int row = FindRow(paramNameText);
    if (row < 0) {
      row = m_paramList.InsertItem(m_paramList.GetItemCount(), paramNameText);
      m_paramList.SetItemText(row, otherColumn, unfilled);
    }
    m_paramList.SetItemText(row, valueColumn, paramValueText);
    // Each call writes its own value but marks the colour of the opposite wrapper, which belongs
    // in the other column; hence the swapped role.
    if (IsParamColoured(role == qmCvDbrNewTarget ? qmCvDbrCurrentTarget : qmCvDbrNewTarget, index, selected))
      m_paramList.MarkCell(row, otherColumn, COLORREF(paramColour));
  };
  for (int i = 0; i < positions; ++i) {
    // The current target alone decides visibility. With 3 current and 5 new parameters the loop
    // runs to 5, but positions 3 and 4 show nothing.
    const bool visible = i < currentParamCount && IsParamVisible(qmCvDbrCurrentTarget, i, selected);
    if (visible) fill(qmCvDbrNewTarget, i, current ? current->GetParam(i) : nullptr, 1, 2);
    if (i < newParamCount && visible) fill(qmCvDbrCurrentTarget, i, painted ? painted->GetParam(i) : nullptr, 2, 1);
  }
  Invalidate();
}

// Frees the colour records that MarkCell allocated, which must happen before DeleteAllItems loses
// the pointers. The columns go too, because the source view has two and the target view three.
void qmdbrMainDlg::ClearParamList() {
  if (!m_paramList.GetSafeHwnd()) return;
  for (int row = 0; row < m_paramList.GetItemCount(); ++row) {
    delete m_paramList.GetRowColours(row);
    m_paramList.SetItemData(row, 0);
  }
  while (m_paramList.GetColumnCount() > 0) m_paramList.DeleteColumn(0);
  m_paramList.DeleteAllItems();
}

// The data exchange must come first: the two table methods read m_nIncludeAppearance, not the
// check box.
void qmdbrMainDlg::OnIncludeAppearance() {
  UpdateData(TRUE);
  if (m_targetList.GetCurSel() < 0)
    ShowSourceParams();
  else
    ShowTargetParams();
}

// ---- Paint and close ----------------------------------------------------------------------------

void qmdbrMainDlg::OnOK() {
  UpdateData(TRUE);
  if (g_pDbrProgress) g_pDbrProgress->ShowWindow(SW_HIDE);
  // A second OK that arrives during a paint run ends here, so runs do not nest.
  if (m_bPainting) return;
  {
    qmResLoader scope(GetToolResourcePath());
    if (g_pDbrProgress) g_pDbrProgress->StepIt();
    // While this is set, OnCancel records a close request instead of closing the dialog under the
    // running paint.
    m_bPainting = 1;
    for (UINT id : {UINT(kHelp), UINT(kSourceList), UINT(kTargetList)})
      if (CWnd* w = GetDlgItem(int(id))) w->EnableWindow(FALSE);
    if (g_pDbrProgress) g_pDbrProgress->StepIt();
    targetCount = 0;
    if (qmdbrCvSet* set = m_pControl ? m_pControl->GetPaintSet() : nullptr) set->Paint(m_nIncludeAppearance != 0);
    if (g_pDbrProgress) g_pDbrProgress->StepIt();
    m_bPainting = 0;
  }
  // Carries out a close that was asked for during the run. The controls are enabled again only
  // when the dialog stays open.
  if (m_bCloseRequested) {
    if (m_pControl) m_pControl->SendMessage(WM_COMMAND, CDabrinoCtrl::kCommandClose, 0);
  } else {
    for (UINT id : {UINT(kHelp), UINT(kSourceList), UINT(kTargetList)})
      if (CWnd* w = GetDlgItem(int(id))) w->EnableWindow(TRUE);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->SetWindowText(LoadToolString(kDbrStrPaintAgain));
  }
  // Works on the global alone and tests it anew: the destructor sets it to null, which covers a
  // dialog destroyed by the close command above.
  if (g_pDbrProgress && g_pDbrProgress->GetSafeHwnd()) {
    g_pDbrProgress->StepIt();
    g_pDbrProgress->SetPos(0);
    g_pDbrProgress->ShowWindow(SW_HIDE);
  }
}

// Closing goes through the control; the base OnCancel, which would end the dialog itself, is not
// called.
void qmdbrMainDlg::OnCancel() {
  if (!m_bPainting) {
    if (m_pControl) m_pControl->SendMessage(WM_COMMAND, CDabrinoCtrl::kCommandClose, 0);
  } else {
    m_bCloseRequested = 1;
  }
}

// ---- Removing rows -----------------------------------------------------------------------------------

void qmdbrMainDlg::RemoveTargetRow(int row) {
  qmResLoader scope(GetToolResourcePath());
  if (row < 0 || row >= m_targetList.GetCount()) return;
  const int remembered = m_targetList.GetCurSel();
  m_targetList.DeleteString(UINT(row));
  m_targetList.RecomputeExtent();
  if (m_targetList.GetCount() == 0) {
    m_targetList.AddString("");
    m_targetList.SetCurSel(0);
    OnTargetSelChange();
  } else if (remembered < 0) {
    m_sourceList.SetCurSel(0);
    OnSourceSelChange();
  } else {
    // Removing one of 3 rows while row 2 is selected leaves 2 rows, so the selection moves to row
    // 1.
    m_targetList.SetCurSel(remembered >= m_targetList.GetCount() ? m_targetList.GetCount() - 1 : remembered);
    OnTargetSelChange();
  }
  UpdateWindow();
}

void qmdbrMainDlg::AfterSourceRemoval() {
  if (m_pControl) m_pControl->RemoveFromPaintSet(true, 0);
}

void qmdbrMainDlg::RemoveAll() {
  if (!m_pControl) return;
  if (m_nFocusedList == 0) {
    AfterSourceRemoval();
    return;
  }
  qmdbrCvSet* set = m_pControl->GetPaintSet();
  targetCount = 0;
  if (set) set->GetTargetCount();
  // The count is copied because removals may change targetCount during the loop. Index 0 is
  // removed each time since the rest move up; a rising index would skip every second target.
  const long long count = targetCount;
  for (long long i = 0; i < count; ++i) m_pControl->RemoveFromPaintSet(false, 0);
}

void qmdbrMainDlg::RemoveSelected() {
  if (!m_pControl) return;
  if (m_nFocusedList == 0) {
    if (m_sourceList.GetCurSel() >= 0) AfterSourceRemoval();
    return;
  }
  const int row = m_targetList.GetCurSel();
  targetCount = 0;
  if (qmdbrCvSet* set = m_pControl->GetPaintSet()) set->GetTargetCount();
  if (row >= 0 && row < targetCount) m_pControl->RemoveFromPaintSet(false, row);
}

int qmdbrMainDlg::OnVKeyToItem(UINT key, CListBox* list, UINT index) {
  if (key == VK_DELETE && m_pControl) {
    if (list == &m_sourceList && m_sourceList.GetCurSel() >= 0) {
      AfterSourceRemoval();
    } else if (list == &m_targetList && m_targetList.GetCurSel() >= 0) {
      m_pControl->RemoveFromPaintSet(false, m_targetList.GetCurSel());
    }
  }
  // The base class still gets the key and supplies the return value that tells the list box
  // whether to act on it.
  return CDialog::OnVKeyToItem(key, list, index);
}

void qmdbrMainDlg::OnContextMenu(CWnd*, CPoint point) {
  qmResLoader scope(GetToolResourcePath());
  qmdbrCvSet* set = m_pControl ? m_pControl->GetPaintSet() : nullptr;
  // The menu key gives (-1, -1): the menu opens at the dialog's client origin.
  CPoint at = point;
  if (point.x == -1 && point.y == -1) {
    CRect client;
    GetClientRect(&client);
    // Context menu points are in screen coordinates, so the client origin has to be converted
    // before it is compared with the window rectangles.
    ClientToScreen(&client);
    at = CPoint(client.left + 5, client.top + 5);
  }
  CRect sourceRect, targetRect;
  m_sourceList.GetWindowRect(&sourceRect);
  m_targetList.GetWindowRect(&targetRect);
  const bool inSource = sourceRect.PtInRect(at) != FALSE;
  const bool inTarget = !inSource && targetRect.PtInRect(at) != FALSE;
  if (inSource) {
    if (!set || !set->HasSource()) return;
    CPoint local = at;
    m_sourceList.ScreenToClient(&local);
    // The row under the pointer is selected and the focus record set before the menu opens,
    // because the remove commands act on the current row of the recorded list.
    m_sourceList.SetCurSel(m_sourceList.RowNearest(local));
    m_sourceList.SetFocus();
    OnSourceSetFocus();
    OnSourceSelChange();
  } else if (inTarget) {
    targetCount = 0;
    if (set) set->GetTargetCount();
    // The empty row alone gets no menu.
    if (targetCount == 0) return;
    CPoint local = at;
    m_targetList.ScreenToClient(&local);
    m_targetList.SetCurSel(m_targetList.RowNearest(local));
    m_targetList.SetFocus();
    OnTargetSetFocus();
    OnTargetSelChange();
  } else {
    return;
  }
  CMenu menu;
  if (!menu.LoadMenu(kContextMenu)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, &m_targetList);
}

// ---- Size and scrolling ---------------------------------------------------------------------------

void qmdbrMainDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_initialRect.Width() && !m_initialRect.Height()) return;
  auto range = [this](int bar, int initial, int client, int& position) {
    // A dialog 600 wide in a client area of 400 gets range 0 to 600 with page 400. At 700 the
    // range is 0 to 0, which leaves nothing to scroll.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, initial > client ? initial : 0, UINT(client), 0, 0};
    SetScrollInfo(bar, &info, TRUE);
    position = std::min(position, info.nMax);
  };
  range(SB_HORZ, m_initialRect.Width(), cx, m_nHScroll);
  range(SB_VERT, m_initialRect.Height(), cy, m_nVScroll);
  // Back to the left edge.
  Scroll(SB_HORZ, SB_THUMBTRACK, 0);
}

// Serves both directions, since the horizontal codes have the same values as the vertical ones.
// Codes outside the cases, such as the end of a scroll, are ignored.
void qmdbrMainDlg::Scroll(int bar, UINT code, UINT thumb) {
  int& position = bar == SB_HORZ ? m_nHScroll : m_nVScroll;
  const int limit = bar == SB_HORZ ? m_initialRect.Width() : m_initialRect.Height();
  int target = position;
  switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
      target -= kDbrScrollLine;
      break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      target += kDbrScrollLine;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      target = int(thumb);
      break;
    default:
      return;
  }
  target = std::clamp(target, 0, std::max(limit, 0));
  // The contents move against the position: going from 10 to 12 shifts them by -2. At a limit the
  // move is 0 and nothing is redrawn.
  const int move = target - position;
  if (move == 0) return;
  if (bar == SB_HORZ)
    ScrollWindow(-move, 0);
  else
    ScrollWindow(0, -move);
  position = target;
  SetScrollPos(bar, position, TRUE);
  UpdateWindow();
}

void qmdbrMainDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  Scroll(SB_HORZ, code, position);
  CDialog::OnHScroll(code, position, bar);
}

void qmdbrMainDlg::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  Scroll(SB_VERT, code, position);
  CDialog::OnVScroll(code, position, bar);
}

void qmdbrMainDlg::OnDestroy() {
  // Must run while the list window still exists, because the colour records are reached through
  // its item data.
  ClearParamList();
  CDialog::OnDestroy();
}

// ---- Help ----------------------------------------------------------------------------------------------

CString qmdbrMainDlg::HelpFileFor(const CString& resourcePath) {
  const int cut = std::max(resourcePath.ReverseFind('/'), resourcePath.ReverseFind('\\'));
  if (cut < 0) return CString();
  const CString folder = resourcePath.Left(cut);
  CString lower = folder;
  lower.MakeLower();
  // The install folder's name in any letter case, after a separator of either kind.
  int at = -1;
  for (const char* name : {"/crvhalvory", "\\crvhalvory"}) {
    const int found = lower.Find(name);
    // The earliest match of either separator wins. The lower-case copy has the same length, so its
    // index also fits the original path.
    if (found >= 0 && (at < 0 || found < at)) at = found;
  }
  if (at < 0) return CString();
  // The 11 is one separator plus the ten letters of the folder name; it must change together with
  // the name.
  const int nameEnd = at + 11;
  // The path before the folder (with its separator), then what follows the folder's own
  // separator, in the path's own letters.
  CString rest = folder.Mid(nameEnd);
  if (!rest.IsEmpty() && (rest[0] == '/' || rest[0] == '\\')) rest = rest.Mid(1);
  const char separator = folder[at];
  if (!rest.IsEmpty() && rest.Right(1) != "/" && rest.Right(1) != "\\") rest += separator;
  return folder.Left(at + 1) + rest + "CVHalvory.chm";
}

void qmdbrMainDlg::OnHelpButton() {
  const CString file = HelpFileFor(GetToolResourcePath());
  // Without a derived help path the button does nothing.
  if (file.IsEmpty()) return;
  CHelpDispatcher::GetInstance()->ShowHelp(kHelpTopic, file, int(kHelpCommand));
}
