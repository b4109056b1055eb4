/*
 * Runs the tabbed window that gathers up to four result windows. OnInitDialog builds images,
 * toolbars, tab control and tips, then AddPage puts each available window under the tab control
 * and records it in m_pages and m_kinds at its tab's index, which Layout and OnSelChangeTab rely
 * on. Requests to the tab windows travel as WM_COMMAND messages. ClosePages polls the windows,
 * then deletes them; it has to succeed before the dialog is destroyed, because the destructor
 * frees only the properties page. The message hook and the last size are held once for the module,
 * not per dialog.
 */
#include "compare/documents/qmprxResultDlg.h"

#include <algorithm>
#include <cstdio>

#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/CompOptionsDlg.h"
#include "compare/documents/TextLookup.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxReport.h"
#include "compare/documents/qmprxReportNameDlg.h"
#include "compare/documents/qmprxResultDlgPage.h"
#include "compare/documents/qmprxcvCmdParolex.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CDiffSet.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/Icon.h"
#include "platform/mfc/MessageQueue.h"
#include "ui/ResourceStrings.h"
#include "ui/qmRepWriter.h"

namespace {

// The module's one get-message hook and the last size the dialog received.
HHOOK g_prxMessageHook = nullptr;
UINT g_prxLastSizeType = 0;
int g_prxLastWidth = 0;
int g_prxLastHeight = 0;

// Null while there is no application object or comparison, so callers test the result before using
// it.
qmprxComparison* CurrentComparison() { return g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr; }

// The other tools' result windows as their applications hold them now.
CDialog* FeatureResultWindow() {
  qmsrvApp* app = GetSRVApp();
  qmsrvDiffSet* set = app ? app->GetCurrentDiffSet() : nullptr;
  // The cast gives null for a window that is not a CDialog, and AddPage then makes no tab for it.
  return set ? dynamic_cast<CDialog*>(set->GetResultWindow()) : nullptr;
}

CDialog* GeometryResultWindow() { return m_pTheApp ? dynamic_cast<CDialog*>(m_pTheApp->GetResultDialog()) : nullptr; }

// A window deleted here must not stay known to the tool that made it.
void ForgetNeighbourWindow(CDialog* window) {
  // The stored pointer is compared first, so a tool that has taken another window in the meantime
  // keeps it.
  if (qmsrvApp* app = GetSRVApp())
    if (qmsrvDiffSet* set = app->GetCurrentDiffSet(); set && set->GetResultWindow() == window) set->SetResultWindow(nullptr);
  // The geometry tool keeps a list of sets, so every one that holds the window is cleared, not
  // just a current one.
  if (m_pTheApp)
    for (CDiffSet* set : m_pTheApp->GetDiffSets())
      if (set->GetResultDialog() == window) set->SetResultDialog(nullptr);
  if (qmprxComparison* comparison = CurrentComparison(); comparison && comparison->GetBomWindow() == window)
    comparison->SetBomWindow(nullptr);
}

// Moves a toolbar to (x, 0) at its ideal size, without the extended styles that would frame it.
void PlaceToolBar(CToolBar& bar, int x) {
  // A size message can arrive while the dialog is still being created, before the bars have
  // windows.
  if (!bar.GetSafeHwnd()) return;
  bar.ModifyStyleEx(0x202, 0x40);
  SIZE size{};
  // TB_GETMAXSIZE measures the visible buttons only, so buttons hidden in OnInitDialog take no
  // room and the right bar still ends at the dialog's edge.
  bar.SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  bar.MoveWindow(x, 0, size.cx, size.cy, TRUE);
}

}  // namespace

BEGIN_MESSAGE_MAP(qmprxResultDlg, CResizeDialog)
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_CONTEXTMENU()
  ON_WM_HELPINFO()
  ON_COMMAND(qmprxResultDlg::kCommandSaveReport, &qmprxResultDlg::OnSaveReport)
  ON_COMMAND(qmprxResultDlg::kCommandLauncher, &qmprxResultDlg::OnShowLauncher)
  ON_COMMAND(qmprxResultDlg::kCommandOptions, &qmprxResultDlg::OnOptions)
  ON_COMMAND(qmprxResultDlg::kCommandHelp, &qmprxResultDlg::OnHelp)
END_MESSAGE_MAP()

qmprxResultDlg::qmprxResultDlg(CWnd* parent) : CResizeDialog(IDD, parent, kResizeFlags) {}

// After a completed ClosePages the page pointer is null and the last block does nothing; it frees
// the page when the dialog goes without that call.
qmprxResultDlg::~qmprxResultDlg() {
  m_pages.clear();
  m_kinds.clear();
  while (m_tabImages.GetImageCount() > 0) m_tabImages.Remove(0);
  m_tabImages.DeleteImageList();
  delete m_pJournal;
  m_pJournal = nullptr;
  // The tab windows are ClosePages' to delete; the properties page is this dialog's own.
  if (m_pPropertiesPage) {
    if (m_pPropertiesPage->GetSafeHwnd()) m_pPropertiesPage->DestroyWindow();
    delete m_pPropertiesPage;
    m_pPropertiesPage = nullptr;
  }
}

bool qmprxResultDlg::HasMessageHook() { return g_prxMessageHook != nullptr; }

// Hands mouse moves to the application's PreTranslateMessage. In MFC that call climbs the parent
// windows, so this dialog's PreTranslateMessage can feed the tab tips even when a message loop
// other than MFC's fetched the move.
LRESULT qmprxResultDlg::MessageHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  // PM_REMOVE matters: a message that is only peeked at stays in the queue and would be handled
  // here again when it is really taken.
  if (code == HC_ACTION && wParam == PM_REMOVE && msg && msg->message == WM_MOUSEMOVE)
    if (CWinApp* app = AfxGetApp()) app->PreTranslateMessage(msg);
  return CallNextHookEx(g_prxMessageHook, code, wParam, lParam);
}

// Null means that no tab of this kind was made, or that ClosePages has already deleted them.
CDialog* qmprxResultDlg::GetKindWindow(Kind kind) const {
  switch (kind) {
    case kProperties: return m_pPropertiesPage;
    case kFeatures: return m_pFeaturesWnd;
    case kGeometry: return m_pGeometryWnd;
    case kBillOfMaterials: return m_pBomWnd;
    default: return nullptr;
  }
}

BOOL qmprxResultDlg::OnInitDialog() {
  CWaitCursor wait;
  CResizeDialog::OnInitDialog();
  // One handle serves the module, so a hook still set from an earlier dialog is removed before its
  // handle is overwritten.
  if (g_prxMessageHook) UnhookWindowsHookEx(g_prxMessageHook);
  g_prxMessageHook = SetWindowsHookEx(WH_GETMESSAGE, &qmprxResultDlg::MessageHook, nullptr, GetCurrentThreadId());
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  {
    CResHandleScope resources;
    m_tabImages.Create(16, 16, ILC_COLOR32, 4, 4);
    // Images go in by rising kind, so a kind is also its image index and AddPage can pass it
    // straight on: geometry, kind 2, uses icon 378 as image 2.
    for (int kind = kProperties; kind < kKinds; ++kind) {
      const UINT id = UINT(kFirstIcon + kind);
      m_tabImages.Add(LoadIcon(AfxFindResourceHandle(id, ResourceKind::Icon), id));
    }
    // Without both bars the setup ends here, before the tab control and any page exist; Layout
    // copes because it checks the handles.
    if (!m_leftBar.CreateEx(this) || !m_leftBar.LoadAlphaToolBar(kLeftToolBar) || !m_rightBar.CreateEx(this) ||
        !m_rightBar.LoadAlphaToolBar(kRightToolBar))
      return FALSE;
    qmprxComparison* comparison = CurrentComparison();
    CToolBarCtrl& right = m_rightBar.GetToolBarCtrl();
    right.HideButton(kCommandOptions);
    right.HideButton(kCommandSaveReport);
    if (!HasLauncher()) right.HideButton(kCommandLauncher);
    // A bill of materials does not count here: if it is the sole outcome, the options button on
    // the left bar stays hidden.
    const bool anyRan = comparison && (comparison->m_bPropertiesOutcome || comparison->m_bFeaturesOutcome ||
                                       comparison->m_bGeometryOutcome);
    if (!anyRan) m_leftBar.GetToolBarCtrl().HideButton(kCommandOptions);
    // Tahoma at normal weight on the right toolbar.
    LOGFONT description{};
    // Starting from the bar's present font keeps its height and character set; just the face and
    // the weight are replaced.
    if (CFont* font = m_rightBar.GetFont()) font->GetLogFont(&description);
    halvory::platform::SetFaceName(description, "Tahoma");
    description.lfWeight = FW_NORMAL;
    // The font is a member because the control keeps only its handle; a local font would be
    // destroyed while the bar still draws with it.
    if (m_toolBarFont.CreateFontIndirect(&description)) m_rightBar.SetFont(&m_toolBarFont);

    // Takes over the template's tab control if there is one and otherwise creates it; the 10 by 10
    // start size is replaced by MoveWindow below.
    if (GetDlgItem(IDC_TABS)) m_tabs.SubclassDlgItem(IDC_TABS, this);
    if (!m_tabs.GetSafeHwnd()) m_tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, IDC_TABS);
    // The pages become children of the tab control, and this style lets keyboard navigation go
    // down into them.
    m_tabs.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    m_tabs.SetImageList(&m_tabImages);
    m_tabs.SetItemSize(CSize(18, 18));
    m_tabs.SetMinTabWidth(0);
    m_tabs.SendMessage(TCM_SETPADDING, 0, MAKELPARAM(2, 4));
    CRect area;
    GetClientRect(&area);
    // With FALSE the message turns a window rectangle into its display area. Applied to the
    // dialog's client area it leaves a band as high as a tab row at the top, where the toolbars
    // lie.
    m_tabs.SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    m_tabs.MoveWindow(area.left, area.top, area.Width(), area.Height(), FALSE);
    m_tabTips.Create(this);

    // Images, tab control and tips must be ready by now, since AddPage uses all three.
    if (comparison) {
      if (comparison->m_bPropertiesOutcome) {
        m_pPropertiesPage = new qmprxResultDlgPage;
        AddPage(kProperties, m_pPropertiesPage);
      }
      if (comparison->m_bFeaturesOutcome) AddPage(kFeatures, FeatureResultWindow());
      if (comparison->m_bGeometryOutcome) AddPage(kGeometry, GeometryResultWindow());
      if (comparison->m_bBomOutcome) AddPage(kBillOfMaterials, comparison->GetBomWindow());
    }
    // SetCurSel sends no TCN_SELCHANGE, so the first page is enabled and shown by hand.
    m_tabs.SetCurSel(0);
    m_nCurrentTab = 0;
    if (!m_pages.empty() && m_pages[0]->GetSafeHwnd()) {
      m_pages[0]->EnableWindow(TRUE);
      m_pages[0]->ShowWindow(SW_SHOW);
    }
    m_tabTips.Activate(TRUE);
    // The dialog's journal objects are the ones the file holds from now on.
    delete m_pJournal;
    m_pJournal = new qmprxJournalObjects;
  }
  // FALSE tells the dialog manager to leave the keyboard focus where it is.
  return FALSE;
}

bool qmprxResultDlg::HasLauncher() {
  auto* control = dynamic_cast<CParolexCtrl*>(g_pPRXApp ? g_pPRXApp->GetCtrlWnd() : nullptr);
  return control && control->GetLauncher();
}

void qmprxResultDlg::AddPage(Kind kind, CDialog* window) {
  // A comparison that ran without a window gets no tab, so tab index and kind can differ: with
  // properties and geometry but no feature window, geometry is tab 1, still with image 2 and tip
  // 2992.
  if (!window) return;
  const int index = int(m_pages.size());
  m_tabs.InsertItem(index, "", int(kind));
  if (kind == kProperties) {
    // This page has no window yet and is created under the tab control; the other windows exist
    // already and are only given a new parent.
    m_pPropertiesPage->Create(qmprxResultDlgPage::IDD, &m_tabs);
    m_pPropertiesPage->ShowWindow(SW_HIDE);
  } else {
    window->SetParent(&m_tabs);
    window->ShowWindow(SW_HIDE);
    if (kind == kFeatures) m_pFeaturesWnd = window;
    if (kind == kGeometry) m_pGeometryWnd = window;
    if (kind == kBillOfMaterials) m_pBomWnd = window;
  }
  m_pages.push_back(window);
  m_kinds.push_back(kind);
  CRect item;
  // Read after the insertion, so the tip covers exactly the new tab. Tool ids start at 1, as MFC
  // keeps 0 for a tool that covers a whole window.
  m_tabs.SendMessage(TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item));
  m_tabTips.AddTool(&m_tabs, LoadResString(kFirstTip + int(kind)), &item, UINT_PTR(index + 1));
}

void qmprxResultDlg::OnSize(UINT type, int cx, int cy) { Layout(type, cx, cy); }

void qmprxResultDlg::Layout(UINT type, int cx, int cy) {
  if (type == UINT(-1)) {
    type = g_prxLastSizeType;
    cx = g_prxLastWidth;
    cy = g_prxLastHeight;
  } else {
    // Stored before the switching test below, so a size that arrives in the middle of a tab switch
    // is not lost: the replay at the end of the switch uses it.
    g_prxLastSizeType = type;
    g_prxLastWidth = cx;
    g_prxLastHeight = cy;
  }
  // Hiding and showing pages would otherwise lay everything out several times; OnSelChangeTab asks
  // for one layout when it is done.
  if (m_bSwitching) return;
  CWaitCursor wait;
  CResizeDialog::OnSize(type, cx, cy);
  if (m_tabs.GetSafeHwnd()) {
    CRect area;
    GetClientRect(&area);
    m_tabs.SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    area.top += 4;
    m_tabs.MoveWindow(area.left, area.top, area.Width(), area.Height(), TRUE);
    for (int i = 0; i < int(m_pages.size()); ++i) {
      CDialog* page = m_pages[std::size_t(i)];
      if (!page || !page->GetSafeHwnd()) continue;
      CRect client, item;
      m_tabs.GetClientRect(&client);
      if (!m_tabs.SendMessage(TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item))) continue;
      // Pages start below one row of tabs. With a tab client area of 300 by 200 and tabs 18 high,
      // top is 21 and the page is placed at (1, 21) with 297 by 177.
      const int top = client.top + item.bottom - item.top + 3;
      page->MoveWindow(client.left + 1, top, client.right - client.left - 3, client.bottom - top - 2, FALSE);
      if (i == m_tabs.GetCurSel() && !page->IsWindowVisible()) page->ShowWindow(SW_SHOW);
    }
  }
  PlaceToolBar(m_leftBar, 0);
  if (m_rightBar.GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    SIZE size{};
    m_rightBar.SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    // Flush right: a bar 60 wide in a client area of 500 starts at 440.
    PlaceToolBar(m_rightBar, client.Width() - size.cx);
  }
}

// Swaps the visible page. m_nCurrentTab still names the old tab while the control already reports
// the new one, which is how both ends of the switch are known.
void qmprxResultDlg::OnSelChangeTab() {
  const int selected = m_tabs.GetCurSel();
  if (selected == m_nCurrentTab) return;
  // A tab without an entry in m_pages means the parallel lists have come apart, so this throws
  // before anything is hidden.
  if (selected < 0 || selected >= int(m_pages.size())) AfxThrowInvalidArgException();
  CWaitCursor wait;
  m_bSwitching = true;
  if (m_nCurrentTab >= 0 && m_nCurrentTab < int(m_pages.size())) {
    CDialog* current = m_pages[std::size_t(m_nCurrentTab)];
    // Disabled as well as hidden, so that the old page takes no keyboard input; the new page is
    // enabled again before it is shown.
    current->EnableWindow(FALSE);
    current->ShowWindow(SW_HIDE);
  }
  m_nCurrentTab = selected;
  m_pages[std::size_t(selected)]->EnableWindow(TRUE);
  m_pages[std::size_t(selected)]->ShowWindow(SW_SHOW);
  m_bSwitching = false;
  Layout(UINT(-1), 0, 0);
}

BOOL qmprxResultDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->code == TCN_SELCHANGE && header->idFrom == IDC_TABS) {
    OnSelChangeTab();
    if (result) *result = 0;
    return TRUE;
  }
  if (header && header->code == TTN_NEEDTEXTW && OnToolTipText(header)) {
    if (result) *result = 0;
    return TRUE;
  }
  return CResizeDialog::OnNotify(wParam, lParam, result);
}

bool qmprxResultDlg::OnToolTipText(NMHDR* header) {
  const UINT_PTR id = header->idFrom;
  // The four toolbar commands use their own id as string id, for instance 446; id 2 is mapped to
  // string 8. For any other id the answer is false and the base class gets the notification.
  int string = 0;
  if (id == 2) string = 8;
  else if (id == kCommandHelp || id == kCommandLauncher || id == kCommandSaveReport || id == kCommandOptions)
    string = int(id);
  if (!string) return false;
  CResHandleScope resources;
  auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
  std::snprintf(info->szText, sizeof info->szText, "%s", LoadResString(string).GetString());
  info->lpszText = info->szText;
  info->hinst = AfxGetResourceHandle();
  return true;
}

BOOL qmprxResultDlg::PreTranslateMessage(MSG* msg) {
  if (m_tabTips.GetSafeHwnd()) m_tabTips.RelayEvent(msg);
  return CResizeDialog::PreTranslateMessage(msg);
}

BOOL qmprxResultDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A yes here is more than consent: by then ClosePages has deleted the tab windows. It is handled
  // in OnCommand because a void ON_COMMAND handler could not return the answer.
  if (LOWORD(wParam) == kCommandMayClose && HIWORD(wParam) == 0) return ClosePages() ? TRUE : FALSE;
  return CResizeDialog::OnCommand(wParam, lParam);
}

bool qmprxResultDlg::ClosePages() {
  CDialog* windows[] = {m_pPropertiesPage, m_pFeaturesWnd, m_pGeometryWnd, m_pBomWnd};
  // Every window is asked before one is touched, so a refusal leaves all tabs working. A window
  // that does not handle the question and returns 0 counts as a refusal too.
  for (CDialog* window : windows)
    if (window && window->GetSafeHwnd() && window->SendMessage(WM_COMMAND, kCommandMayClose, 0) == 0) return false;
  m_tabs.DeleteAllItems();
  // The properties page writes the comparison's record. Without it the feature and geometry
  // tabs' own records are the ones a macro can play: each of those windows writes its record
  // outside this tool's skipped block, which is opened again after it.
  qmcvAdminInterface* admin = g_pPRXApp ? g_pPRXApp->GetQMAdmin() : nullptr;
  ICorvane* host = g_pPRXApp ? g_pPRXApp->GetCorvaneApp() : nullptr;
  const bool letRecordsOut = !m_pPropertiesPage && admin && admin->GetSkipPlayBackTool() == kPrxToolId;
  for (CDialog* window : windows) {
    if (!window) continue;
    // A window its own tool ends on the close (one a silent run made frees itself) is gone
    // once its handle is: it is not touched again.
    const HWND handle = window->GetSafeHwnd();
    // Decided before the close is sent, because afterwards the window may be gone. SendMessage
    // returns once the window has done its closing work, so the record falls between the two
    // calls.
    const bool out = letRecordsOut && (window == m_pFeaturesWnd || window == m_pGeometryWnd) && handle;
    if (out) admin->UnSkipPlayBack(kPrxToolId, host);
    if (handle) window->SendMessage(WM_COMMAND, kCommandClose, 0);
    if (out) admin->SkipPlayBack(kPrxToolId, host);
    // The handle saved before the close is looked up, since asking the window itself would touch a
    // freed object. A window that had no handle from the start goes on and is deleted.
    if (handle && CWnd::FromHandle(handle) != window) continue;
    if (window != m_pPropertiesPage) ForgetNeighbourWindow(window);
    if (window->GetSafeHwnd()) window->DestroyWindow();
    delete window;
  }
  // Cleared so that the destructor does not delete the page again and GetKindWindow answers null.
  m_pPropertiesPage = nullptr;
  m_pFeaturesWnd = nullptr;
  m_pGeometryWnd = nullptr;
  m_pBomWnd = nullptr;
  m_pages.clear();
  m_kinds.clear();
  if (g_prxMessageHook) UnhookWindowsHookEx(g_prxMessageHook);
  g_prxMessageHook = nullptr;
  return true;
}

void qmprxResultDlg::OnClose() {
  if (!IsWindowVisible()) return;
  bool closed = false;
  {
    CWaitCursor wait;
    closed = ClosePages();
  }
  // Comes last and touches no member afterwards, because the parent may destroy this dialog while
  // it handles the command. After a refusal the parent hears nothing.
  if (closed)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, kCommandToolEnd, 0);
}

// Escape takes the same road as the close box, so the tab windows are asked here as well.
void qmprxResultDlg::OnCancel() { OnClose(); }

void qmprxResultDlg::OnSaveReport() {
  CWaitCursor wait;
  CResHandleScope resources;
  qmprxComparison* comparison = CurrentComparison();
  if (!comparison) return;
  CString name, folder;
  int attach = 0, show = 0;
  // Without the properties page only the name is asked: the other tools' windows write theirs.
  if (SaveReportFromDialog(comparison, m_pPropertiesPage == nullptr, name, folder, attach, show)) {
    int option1 = show, option2 = attach;
    if (m_pPropertiesPage && m_pJournal) {
      // The path goes into the journal before DeleteReportWriter, as it is taken only while a
      // writer exists. Folder "Out" and name "Cmp" give "Out\Cmp"; without a writer or a valid
      // location it is empty.
      const qmReportLocation& location = ReportLocation();
      m_pJournal->compare->reportPath =
          GetReportWriter() && location.valid ? location.folder + "\\" + location.reportName : CString();
      m_pJournal->compare->secondBool = comparison->m_nReportOption != 0;
    }
    // The shared writer goes before the tab windows are told, so that they do not meet the one
    // used for this report.
    DeleteReportWriter();
    // The receivers read the entries by position: name, folder, show, attach. They are pointers to
    // locals, valid only while SendMessage runs, so a receiver must copy what it keeps.
    CPtrArray list;
    list.Add(&name);
    list.Add(&folder);
    list.Add(&option1);
    list.Add(&option2);
    for (CDialog* window : {m_pFeaturesWnd, m_pGeometryWnd, m_pBomWnd})
      if (window && window->GetSafeHwnd())
        window->SendMessage(WM_COMMAND, kCommandReport, reinterpret_cast<LPARAM>(&list));
    list.RemoveAll();
  }
  RepaintGeometryChildren();
  // Needed again after a cancelled dialog, and for a writer that a tab window may have left
  // behind.
  DeleteReportWriter();
}

void qmprxResultDlg::RepaintGeometryChildren() {
  if (!m_pGeometryWnd || !m_pGeometryWnd->GetSafeHwnd()) return;
  // Visits the direct children only; UpdateWindow paints each at once instead of waiting for the
  // queue to empty.
  for (CWnd* child = m_pGeometryWnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    child->Invalidate(TRUE);
    child->UpdateWindow();
  }
}

void qmprxResultDlg::OnOptions() {
  CResHandleScope resources;
  // Sent before the options dialog opens, and therefore also when the user then cancels it.
  if (m_pGeometryWnd && m_pGeometryWnd->GetSafeHwnd()) m_pGeometryWnd->SendMessage(WM_COMMAND, kCommandBeforeOptions, 0);
  CompOptionsDlg options;
  options.DoModal();
  RepaintGeometryChildren();
}

void qmprxResultDlg::OnShowLauncher() {
  // The low word carries the switch command, and the high word, where a control's notification
  // code would be, says where to switch to.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(kCommandSwitch, kCommandLauncher), 0);
}

void qmprxResultDlg::OnHelp() { ShowPrxHelp(kHelpTopic); }

BOOL qmprxResultDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// Swallows the request; without a handler DefWindowProc would pass it to the parent window.
void qmprxResultDlg::OnContextMenu(CWnd*, CPoint) {}
