/*
 * Runs the tool's main window: it hosts one child page, starts searches and changes on the current
 * feature list, and keeps buttons, tree and status in step with the result. SetMode chooses mode
 * and document and has to come before CreateWindowFor, because OnInitDialog makes the find page
 * for modes 0 to 2 and the simplify page for mode 3. A run empties the document's current list,
 * lets the list fill itself and then re-enables the controls; the tree reads and writes that same
 * list through an adapter. Long commands hold a global re-entry guard and may outlive the window,
 * so they compare g_pRVNSheet and a saved handle before touching members again. Closing during a
 * command is put off until the guard is left, and the object deletes itself in PostNcDestroy.
 */
#include "featurefind/windows/CMyPropertySheet.h"

#include <cmath>
#include <cstdio>

#include "controls/DialogHelpers.h"
#include "controls/ResampleBitmap.h"
#include "coordination/qmcvAdminInterface.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/qmrvnAssemblyDoc.h"
#include "featurefind/windows/CFindPage.h"
#include "featurefind/windows/CSimplifyPage.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvFeature.h"
#include "featuremodel/modFeature.h"
#include "framework/CCvModelDoc.h"
#include "framework/CCvPreferenceToggle.h"
#include "framework/CHelpDispatcher.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/Icon.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/SystemMetrics.h"
#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(CMyPropertySheet, CResizeDialog)

CMyPropertySheet* g_pRVNSheet = nullptr;

namespace {

// String ids. Most are shown through RvnMessage; 3042 is handed to the part document's
// ConfirmDocumentOption, and 3075 and 3076 are the toolbar's tool tips.
constexpr UINT kRvnSheetMsgNoDocument = 2706;
constexpr UINT kRvnSheetMsgImportedBodies = 2707;
constexpr UINT kRvnSheetMsgOtherDocument = 2708;
constexpr UINT kRvnSheetMsgLeaveResults = 105;
constexpr UINT kRvnSheetMsgNothingSelected = 198;
constexpr UINT kRvnSheetMsgNoSimplifyChoice = 103;
constexpr UINT kRvnSheetMsgConfirmDisplayData = 3042;
constexpr UINT kRvnSheetStrCloseTip = 3076;
constexpr UINT kRvnSheetStrHelpTip = 3075;
constexpr UINT kRvnIconWindow = 316;
constexpr UINT kRvnBitmapCheck = 489;
constexpr UINT kRvnBitmapUncheck = 490;
constexpr UINT kRvnTreeBitmaps[] = {488, 485, 486, 487};
// Size of the list of feature kinds. The tree's own list holds each kind twice, so it is created
// for 2 * 42 = 84 images.
constexpr int kRvnTreeImageCount = 42;
constexpr int kRvnVirtualKeyEscape = 27;
// Control id of the second tree whose custom drawing OnNotify answers, beside kIdResultTree.
constexpr UINT kRvnSimplifyTree = 721;

// The re-entry guard: the window that holds it and how many guarded commands are nested.
CMyPropertySheet* g_pGuardHolder = nullptr;
// Back to 0 when the holder is let go; nested commands of the holder raise it above 1.
int g_nGuardDepth = 0;
// The Escape hook of the user-interface thread; one window holds it at a time.
HHOOK g_hEscapeHook = nullptr;

// The scope object is a local, so it stays in force for the text lookup and for as long as the box
// is open. The result is the id of the button pressed, which callers compare with IDOK.
int RvnMessage(UINT id, UINT type) {
  qmrvnResourceScope scope;
  return AfxMessageBox(RvnText(id).GetString(), type);
}

// Null without an application object, so callers test the result. A non-null result also implies
// that GetRVNApp() is not null, which is what lets OnInitDialog and EndModifyBlock use the
// application pointer without a test of their own.
qmcvAdminInterface* RvnSheetAdmin() {
  qmrvnApp* app = GetRVNApp();
  return app ? app->GetQMAdmin() : nullptr;
}

// Passes over a control that has no window, so the run code can switch the tree, Run and Stop
// without testing each of them first.
void RvnEnable(CWnd& control, bool enable) {
  if (control.GetSafeHwnd()) control.EnableWindow(enable ? TRUE : FALSE);
}

}  // namespace

// The tree's view of the current list: entries by found index, the selection in both arrays.
class CMyPropertySheet::PartListAdapter : public qmResultTreeList {
 public:
  explicit PartListAdapter(CMyPropertySheet* sheet) : m_pSheet(sheet) {}
  // The list is looked up on each call and not kept, because the current list changes with the
  // feature type and the document. An index outside the found array gives null.
  modFeature* GetEntry(int index) override {
    qmFeatureList* list = m_pSheet->GetCurrentList();
    return list && index >= 0 && index < list->found.GetSize() ? list->found[index] : nullptr;
  }
  void ClearSelection() override {
    if (qmFeatureList* list = m_pSheet->GetCurrentList()) list->ResetSelected();
  }
  // Both arrays grow together: selected[i] and selectedIndex[i] describe the same feature, the
  // second being its place in the found array. Code that changes one has to change the other.
  void AddSelection(modFeature* entry, int index) override {
    if (qmFeatureList* list = m_pSheet->GetCurrentList()) {
      list->selected.Add(entry);
      list->selectedIndex.Add(index);
    }
  }
  // Hands out a copy, so the caller can go through it while the selection changes. Empty when
  // there is no current list.
  std::vector<int> GetSelectedIndices() override {
    std::vector<int> out;
    if (qmFeatureList* list = m_pSheet->GetCurrentList())
      for (int index : list->selectedIndex) out.push_back(index);
    return out;
  }

 private:
  // Not owned. The window owns this adapter through m_pPartList, so the pointer is valid as long
  // as the adapter is.
  CMyPropertySheet* m_pSheet;
};

BEGIN_MESSAGE_MAP(CMyPropertySheet, CResizeDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_HELPINFO()
  ON_WM_CONTEXTMENU()
  ON_COMMAND(CMyPropertySheet::kCommandClose, &CMyPropertySheet::OnCloseCommand)
  ON_COMMAND(CMyPropertySheet::kCommandHelp, &CMyPropertySheet::OnHelpCommand)
END_MESSAGE_MAP()

CMyPropertySheet::CMyPropertySheet(CWnd* parent) : CResizeDialog(IDD, parent, 1) {
  // Paired with ReSetToolRunning in the destructor, with the same tool id.
  if (qmcvAdminInterface* admin = RvnSheetAdmin()) admin->SetToolRunning(kToolId);
  m_pPartList = std::make_unique<PartListAdapter>(this);
  if (qmrvnApp* app = GetRVNApp())
    if (qmrvnSettings* settings = app->GetSettings()) {
      // Stored values the page cannot show read as its defaults.
      m_dSimplificationFactor = settings->GetSimplifyPageFactor();
      m_nSearchOption = settings->GetSearchOption();
    }
  // Both page objects exist in each mode, but OnInitDialog creates the window of just one of them.
  // Data members of a page can be read at any time; its controls need the HasFindPageWindow or
  // HasSimplifyPageWindow test.
  m_pFindPage = std::make_unique<CFindPage>(this);
  m_pSimplifyPage = std::make_unique<CSimplifyPage>(this);
}

// Has to work whether or not OnDestroy ran, since an object whose window was never made is deleted
// too. The steps shared with OnDestroy therefore test first whether they are still due.
CMyPropertySheet::~CMyPropertySheet() {
  // A guarded command may still be on the stack when its window is deleted. With the holder
  // cleared, the command's BusyScope finds nothing to leave and does not touch this object.
  if (g_pGuardHolder == this) {
    g_pGuardHolder = nullptr;
    g_nGuardDepth = 0;
  }
  RemoveEscapeHook();
  EndModifyBlock();
  if (m_pFindPage && m_pFindPage->GetSafeHwnd()) m_pFindPage->DestroyWindow();
  if (m_pSimplifyPage && m_pSimplifyPage->GetSafeHwnd()) m_pSimplifyPage->DestroyWindow();
  // The shared status state keeps bare pointers to these controls, so they are taken out before
  // the controls are deleted. The comparison leaves the pointers of another window alone.
  RvnStatusState& status = RvnStatus();
  if (status.progressBar == m_pProgress) status.progressBar = nullptr;
  if (status.statusLine == m_pStatusLine) status.statusLine = nullptr;
  if (m_pProgress) {
    if (m_pProgress->GetSafeHwnd()) m_pProgress->DestroyWindow();
    delete m_pProgress;
    m_pProgress = nullptr;
  }
  m_brush.DeleteObject();
  m_menuBitmaps[0].DeleteObject();
  m_menuBitmaps[1].DeleteObject();
  if (m_pStatusLine) {
    delete m_pStatusLine;
    m_pStatusLine = nullptr;
  }
  if (qmcvAdminInterface* admin = RvnSheetAdmin()) admin->ReSetToolRunning(kToolId);
  if (g_pResultTreeHost == this) g_pResultTreeHost = nullptr;
  if (g_pRVNSheet == this) g_pRVNSheet = nullptr;
}

// ---- Mode, creation and layout -----------------------------------------------------------------

void CMyPropertySheet::SetMode(int mode, bool assembly) {
  m_bAssembly = assembly;
  m_nMode = mode;
  // Cleared before anything can return, so a call that finds no application or an unsupported mode
  // leaves the window without a document instead of with an earlier one.
  m_pPartDoc = nullptr;
  m_pAssemblyDoc = nullptr;
  qmrvnApp* app = GetRVNApp();
  if (!app) return;
  qmrvnResourceScope scope;
  // Parts work in modes 0 to 3, assemblies in mode 3 alone. SetMode(1, true), for example, makes
  // both flags false and returns with both document pointers null.
  const bool partMode = !assembly && mode >= 0 && mode <= 3;
  const bool assemblyMode = assembly && mode == 3;
  if (!partMode && !assemblyMode) return;
  IModelDoc* active = nullptr;
  if (ICorvane* host = app->GetCorvaneApp()) host->GetActiveDoc(&active);
  // The host's active document becomes the application's current one. In a part mode the cast that
  // follows gives null when that document is no part, and IsCurrentDocument then answers false.
  CCvModelDoc* doc = app->SetCurrentDoc(active);
  if (partMode)
    m_pPartDoc = dynamic_cast<qmrvnCvPartDoc*>(doc);
  else
    m_pAssemblyDoc = doc;
}

BOOL CMyPropertySheet::CreateWindowFor(CWnd* parent) {
  qmrvnResourceScope scope;
  // OnInitDialog runs inside Create, under the resource scope above. Its result speaks only of the
  // keyboard focus and does not stop the creation, so a toolbar that could not be made has to be
  // looked for here.
  if (!Create(IDD, parent)) return FALSE;
  // The toolbar could not be made: no window (this object has deleted itself then).
  if (!m_toolBar.GetSafeHwnd()) {
    // Ends in PostNcDestroy, which deletes this object; no member may be read between this call
    // and the return.
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

BOOL CMyPropertySheet::OnInitDialog() {
  qmrvnResourceScope scope;
  qmrvnApp* app = GetRVNApp();
  InstallEscapeHook();
  if (qmcvAdminInterface* admin = RvnSheetAdmin()) {
    // The host's documents stay blocked while the tool is open. m_bBlocked records that the block
    // was set, so that EndModifyBlock lifts it once and not when it was never set.
    admin->ModifyBlock(kToolId, app->GetCorvaneApp());
    m_bBlocked = true;
  }
  CResizeDialog::OnInitDialog();
  GetClientRect(&m_rcClient);
  if (app) SetIcon(LoadIcon(AfxGetResourceHandle(), kRvnIconWindow), FALSE);
  m_pStatusLine = new CStatic;
  if (app)
    if (qmrvnSettings* settings = app->GetSettings()) settings->GetValue(kRvnUnsuppressChildren, m_nUnsuppressChildren);
  LoadMenuBitmaps();
  // The result tree's host is a global pointer. OnDestroy and the destructor clear it only if it
  // still names this window, so a newer window keeps its place.
  g_pResultTreeHost = this;

  if (m_nMode >= 0 && m_nMode <= 2) {
    if (m_pFindPage->Create(CFindPage::IDD, this)) {
      // Takes caption, sizing frame and system menu off the page and makes it a child, so that it
      // reads as part of this window and PlacePage can fit it under the toolbar.
      m_pFindPage->ModifyStyle(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, WS_CHILD);
      m_pFindPage->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
    }
  } else if (m_nMode == 3) {
    if (m_pSimplifyPage->Create(CSimplifyPage::IDD, this)) {
      m_pSimplifyPage->ModifyStyle(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, WS_CHILD);
      m_pSimplifyPage->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
    }
  }
  GetWindowRect(&m_rcWindow);
  m_rcInitial = m_rcWindow;

  if (!m_pProgress) {
    // Owned through a raw pointer: the destructor destroys the control's window and deletes the
    // object. Creation happens only when there is no control yet.
    m_pProgress = new CProgressCtrl;
    m_pProgress->Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(0, 0, 0, 0), this, kIdProgress);
  }
  m_pProgress->SetRange(0, 100);
  m_pProgress->SetPos(0);
  RvnStatus().progressBar = m_pProgress;
  if (m_pStatusLine->GetSafeHwnd()) RvnStatus().statusLine = m_pStatusLine;

  PlacePage();
  BuildTreeImages();
  if (HasFindPageWindow()) {
    m_pFindPage->ShowWindow(SW_SHOW);
    m_pFindPage->EnableWindow(TRUE);
    m_pFindPage->SetFocus();
  }
  if (HasSimplifyPageWindow()) {
    m_pSimplifyPage->ShowWindow(SW_SHOW);
    m_pSimplifyPage->EnableWindow(TRUE);
    m_pSimplifyPage->SetFocus();
  }
  ShowProgress(false);

  if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                          WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
      !m_toolBar.LoadToolBar()) {
    // CreateWindowFor ends the window: without its toolbar it cannot be closed.
    if (m_toolBar.GetSafeHwnd()) m_toolBar.DestroyWindow();
    return -1;
  }
  // Placed a second time because the first call came before the toolbar had a window and put the
  // page at y = 5; now it moves below the bar.
  PlacePage();
  return TRUE;
}

// Slot 0 takes the checked picture and slot 1 the unchecked one, scaled to the system's menu check
// size. A picture that cannot be loaded or scaled leaves its slot as it was, and the other one is
// still tried.
void CMyPropertySheet::LoadMenuBitmaps() {
  const int cx = GetSystemMetrics(SM_CXMENUCHECK), cy = GetSystemMetrics(SM_CYMENUCHECK);
  const UINT ids[2] = {kRvnBitmapCheck, kRvnBitmapUncheck};
  for (int i = 0; i < 2; ++i) {
    CBitmap source;
    if (!source.LoadBitmap(ids[i])) continue;
    RecolorBlack(source, GetSysColor(COLOR_MENU));
    if (HBITMAP scaled = ResampleBitmap(source, WORD(cx), WORD(cy))) {
      // Frees a bitmap the slot may still hold, since Attach takes over a new handle.
      m_menuBitmaps[i].DeleteObject();
      m_menuBitmaps[i].Attach(scaled);
    }
  }
}

// Fills the image list that the tree's items index. The order of the four bitmaps fixes the image
// numbers, and the parity of a number carries meaning: OnNotify draws the text of an item with an
// odd image in grey. Kind 5, for example, has image 10 as it is and image 11 when suppressed.
void CMyPropertySheet::BuildTreeImages() {
  if (!m_alphaImages.Create(16, 16, kRvnTreeImageCount)) return;
  for (UINT id : kRvnTreeBitmaps) m_alphaImages.AddBitmap(id);
  CImageList* normal = m_alphaImages.GetImageList(CAlphaImageList::kNormal);
  CImageList* grey = m_alphaImages.GetImageList(CAlphaImageList::kDisabled);
  m_treeImages.DeleteImageList();
  // At a depth of 32 bits the pictures bring their own alpha channel; at any other depth the list
  // is made with 24 bits and a mask.
  m_treeImages.Create(16, 16, m_alphaImages.GetColorDepth() == 32 ? ILC_COLOR32 : (ILC_COLOR24 | ILC_MASK),
                      2 * kRvnTreeImageCount, 0);
  // Image i of the kinds' list becomes the pair 2i (as it is) and 2i + 1 (grey: suppressed).
  for (int i = 0; normal && grey && i < normal->GetImageCount(); ++i)
    for (CImageList* from : {normal, grey})
      if (const halvory::platform::Image* image = from->GetImage(i)) {
        CBitmap bitmap;
        bitmap.SetImage(*image);
        m_treeImages.Add(&bitmap);
      }
  if (m_tree.GetSafeHwnd()) {
    m_tree.SetImageList(&m_treeImages, TVSIL_NORMAL);
    m_tree.SetItemHeight(SHORT(CTreeCtrl::kDefaultItemHeight + 2));
  }
}

// Puts the toolbar at the right edge and the page under it with a gap of 5 pixels. With a client
// area of 400 by 300 and a toolbar of 50 by 28, the bar goes to x = 350 and the page to y = 33
// with a height of 267. It may be called at any stage of creation, as whatever has no window yet
// is passed over.
void CMyPropertySheet::PlacePage() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  int toolbarBottom = 0;
  if (m_toolBar.GetSafeHwnd()) {
    const CSize size = m_toolBar.GetMaxSize();
    m_toolBar.MoveWindow(client.Width() - size.cx, 0, size.cx, size.cy);
    toolbarBottom = size.cy;
  }
  for (CWnd* page : {static_cast<CWnd*>(m_pFindPage.get()), static_cast<CWnd*>(m_pSimplifyPage.get())})
    if (page && page->GetSafeHwnd())
      page->MoveWindow(client.left, toolbarBottom + client.top + 5, client.Width(), client.Height() - toolbarBottom - 5);
}

void CMyPropertySheet::OnSize(UINT type, int cx, int cy) {
  CResizeDialog::OnSize(type, cx, cy);
  PlacePage();
  // A feature selected in the host when the page opened becomes the pick with the first size.
  if (!m_bPickHandedOn && HasFindPageWindow() && m_pFindPage->GetStartupPick()) {
    // Set before the hand-over, so that a size message arriving while the page takes the feature
    // does not start a second one.
    m_bPickHandedOn = true;
    // The page gives its reference away here, so this method releases it after the page has taken
    // what it needs.
    IFeature* pick = m_pFindPage->TakeStartupPick();
    m_pFindPage->TakePickedFeature(pick);
    pick->Release();
  }
}

// True only while the page has a window, which depends on the mode. Code that is shared by the
// modes asks this before it reaches for a control.
bool CMyPropertySheet::HasFindPageWindow() const { return m_pFindPage && m_pFindPage->GetSafeHwnd(); }
bool CMyPropertySheet::HasSimplifyPageWindow() const { return m_pSimplifyPage && m_pSimplifyPage->GetSafeHwnd(); }

// The list belongs to the document, and the window asks for it anew each time it is needed. Null
// when the document is missing or, for an assembly, of another type, so callers test the result.
qmFeatureList* CMyPropertySheet::GetCurrentList() const {
  if (m_bAssembly) {
    auto* assembly = dynamic_cast<qmrvnCvAssemblyDoc*>(m_pAssemblyDoc);
    return assembly ? assembly->GetCurrentList() : nullptr;
  }
  return m_pPartDoc ? m_pPartDoc->GetCurrentList() : nullptr;
}

// Switches the simplify page alone. The find page is governed by its own EnableCriteria, which
// keeps the page window itself enabled.
void CMyPropertySheet::EnablePages(bool enable) {
  if (HasSimplifyPageWindow()) m_pSimplifyPage->EnableWindow(enable ? TRUE : FALSE);
}

double CMyPropertySheet::GetVolumeTolerance() const {
  return m_pFindPage ? m_pFindPage->GetVolumeTolerance() : 0.0;
}

void CMyPropertySheet::ShowProgress(bool show) {
  if (m_pStatusLine && m_pStatusLine->GetSafeHwnd()) m_pStatusLine->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (m_pProgress && m_pProgress->GetSafeHwnd()) m_pProgress->ShowWindow(show ? SW_SHOW : SW_HIDE);
  m_bProgressVisible = show;
}

// The document the application works on now. It can differ from the one this window searched,
// since the user may change documents while the results are shown.
CCvModelDoc* CMyPropertySheet::ApplicationDocument() {
  qmrvnApp* app = GetRVNApp();
  return app ? app->GetCurrentDoc() : nullptr;
}

// Compares the document kept here with the application's current one. The application's assembly
// mode decides which of the two pointers counts, and a null pointer does not match. Commands ask
// this before they touch a list, because the results belong to the document that was searched.
bool CMyPropertySheet::IsCurrentDocument() {
  qmrvnApp* app = GetRVNApp();
  if (!app) return false;
  CCvModelDoc* current = app->GetCurrentDoc();
  if (app->GetAssemblyMode() != 0) return m_pAssemblyDoc && m_pAssemblyDoc == current;
  return m_pPartDoc && static_cast<CCvModelDoc*>(m_pPartDoc) == current;
}

bool CMyPropertySheet::IsAssemblyApp() {
  qmrvnApp* app = GetRVNApp();
  return app && app->GetAssemblyMode() != 0;
}

// ---- The guard ---------------------------------------------------------------------------------

void CMyPropertySheet::EnterBusy() {
  // The first command takes the guard with depth 1, and a command nested in it raises the depth to
  // 2 and so on. A window that is not the holder changes nothing here. While m_bBusy is set,
  // OnCancel and the Escape hook do nothing.
  if (!g_pGuardHolder) {
    g_pGuardHolder = this;
    m_bBusy = true;
    g_nGuardDepth = 1;
  } else if (g_pGuardHolder == this) {
    m_bBusy = true;
    ++g_nGuardDepth;
  }
}

void CMyPropertySheet::LeaveBusy() {
  // Works through the global holder and not through an object, because the window that entered may
  // have been deleted by now; its destructor has then cleared the holder.
  CMyPropertySheet* holder = g_pGuardHolder;
  if (!holder) return;
  // Holds the depth before the decrement: from 2 the method returns with 1 left, from 1 it goes on
  // and frees the guard.
  const int depth = g_nGuardDepth--;
  if (depth > 1) return;
  g_nGuardDepth = 0;
  holder->m_bBusy = false;
  g_pGuardHolder = nullptr;
  // The page's Parameters button waits while a command runs; it follows its rule again now.
  if (holder->HasFindPageWindow()) holder->m_pFindPage->UpdateParametersButton();
  // A close asked for during the command was only noted. It is posted and not sent, so the
  // functions still on the stack return before the window goes.
  if (holder->m_bClosePending && holder->GetSafeHwnd()) ::PostMessage(holder->m_hWnd, WM_CLOSE, 0, 0);
}

CMyPropertySheet::BusyScope::BusyScope(CMyPropertySheet* sheet) : m_pSheet(sheet) { m_pSheet->EnterBusy(); }

// The guard is left through its holder: the window may be gone when a guarded command ends.
CMyPropertySheet::BusyScope::~BusyScope() { LeaveBusy(); }

// ---- Close, destruction, the Escape hook ---------------------------------------------------------

void CMyPropertySheet::StoreSettings() {
  qmrvnApp* app = GetRVNApp();
  qmrvnSettings* settings = app ? app->GetSettings() : nullptr;
  if (!settings) return;
  // Takes the values as the members hold them. OnCloseCommand calls UpdateData on the window and
  // the find page first; without that, the last entries in the controls would not be stored.
  settings->SetValue(kRvnCategoryToFind, m_nCategory);
  settings->SetValue(kRvnFeatureToFind, m_nFeature);
  settings->SetValue(kRvnUnsuppressChildren, m_nUnsuppressChildren);
  settings->SetValue(kRvnVolumeTolerance, GetVolumeTolerance());
}

void CMyPropertySheet::EndModifyBlock() {
  // Called by the close command, OnDestroy and the destructor. The flag falls before the host is
  // called, so whichever comes first lifts the block and the others do nothing.
  if (!m_bBlocked) return;
  m_bBlocked = false;
  qmrvnApp* app = GetRVNApp();
  if (qmcvAdminInterface* admin = RvnSheetAdmin()) admin->ModifyUnBlock(kToolId, app->GetCorvaneApp());
}

// Also reached while a command runs, since the toolbar's button does not pass through OnCancel. In
// that case it requests the cancel, stores the settings and leaves the window standing; LeaveBusy
// later posts WM_CLOSE, which leads back here with the guard free.
void CMyPropertySheet::OnCloseCommand() {
  if (GetSafeHwnd()) UpdateData(TRUE);
  if (HasFindPageWindow()) m_pFindPage->UpdateData(TRUE);
  m_bClosePending = true;
  // Asks a running search or change to stop. RunFeatureCommand sets the request back to 0 before
  // the next run.
  g_nRVNCancelRequested = 1;
  g_nRVNCancelled = 0;
  StoreSettings();
  // The hook goes first: the control destroys this window while it hears command 32769.
  RemoveEscapeHook();
  if (!m_bBusy) {
    EndModifyBlock();
    // The parent ends the tool and destroys this window while the message is being handled, so
    // nothing may use the object after this call.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, WPARAM(kCommandEndTool), 0);
  }
}

void CMyPropertySheet::OnCancel() {
  // Escape and WM_CLOSE are ignored while the window is hidden or a command runs.
  if (GetSafeHwnd() && IsWindowVisible() && !m_bBusy) OnCloseCommand();
}

void CMyPropertySheet::OnClose() { OnCancel(); }

void CMyPropertySheet::OnDestroy() {
  g_nRVNCancelRequested = 1;
  g_nRVNCancelled = 0;
  // The list is emptied only while its document is still the current one. The marks are cleared
  // first, while the found entries still exist.
  if (IsCurrentDocument())
    if (qmFeatureList* list = GetCurrentList()) {
      list->ClearFoundMarks(0);
      list->DeleteFound();
      list->DeleteCandidates();
      list->ResetSelected();
    }
  // However the window goes (its close, the control going first, the last document closing),
  // the host's documents are not left blocked and the thread keeps no hook of a window that
  // is gone.
  EndModifyBlock();
  RemoveEscapeHook();
  RvnStatusState& status = RvnStatus();
  if (status.progressBar == m_pProgress) status.progressBar = nullptr;
  if (status.statusLine == m_pStatusLine) status.statusLine = nullptr;
  if (g_pResultTreeHost == this) g_pResultTreeHost = nullptr;
  CResizeDialog::OnDestroy();
}

// The last call for the window. The object frees itself, so it has to be made with new and must
// not be deleted by anyone else once it has a window. Clearing g_pRVNSheet tells commands still on
// the stack that their window is gone.
void CMyPropertySheet::PostNcDestroy() {
  if (g_pRVNSheet == this) g_pRVNSheet = nullptr;
  delete this;
}

bool CMyPropertySheet::HasEscapeHook() { return g_hEscapeHook != nullptr; }

void CMyPropertySheet::InstallEscapeHook() {
  // One window, one hook: a window made again takes the place of the earlier one's.
  RemoveEscapeHook();
  // The hook covers just the current thread, and its procedure lies in this process, so no module
  // handle is passed.
  g_hEscapeHook = SetWindowsHookEx(WH_KEYBOARD, &CMyPropertySheet::EscapeHook, nullptr, GetCurrentThreadId());
}

// Does nothing without a hook, so the close command, OnDestroy and the destructor can each call
// it.
void CMyPropertySheet::RemoveEscapeHook() {
  if (!g_hEscapeHook) return;
  UnhookWindowsHookEx(g_hEscapeHook);
  g_hEscapeHook = nullptr;
}

LRESULT CMyPropertySheet::EscapeHook(int code, WPARAM wParam, LPARAM lParam) {
  // Bit 31 is 0 when a key goes down and 1 when it is released, so the release of Escape does not
  // count.
  const bool down = (lParam & (LPARAM(1) << 31)) == 0;
  const bool plain = (lParam & ((LPARAM(1) << 27) | (LPARAM(1) << 28))) == 0;
  // A hook procedure gets no object, so the window comes from the global pointer, which is null
  // once the window is gone.
  CMyPropertySheet* sheet = g_pRVNSheet;
  // Escape while a configuration's name is edited on the simplify page ends that edit instead.
  const bool editing = sheet && sheet->HasSimplifyPageWindow() && sheet->GetSimplifyPage()->IsEditing();
  // HC_ACTION leaves out calls for messages that were merely peeked at and will come again. A
  // captured mouse means that a drag or a similar action is going on, and Escape then belongs to
  // it.
  if (code == HC_ACTION && wParam == WPARAM(kRvnVirtualKeyEscape) && down && plain && sheet && sheet->GetSafeHwnd() &&
      sheet->IsWindowVisible() && !sheet->m_bBusy && !editing && !::GetCapture()) {
    qmrvnApp* app = GetRVNApp();
    if (IFrame* frame = app ? app->GetFramePtr() : nullptr) {
      long handle = 0;
      frame->GetHWnd(&handle);
      frame->Release();
      // Escape closes the tool only while the host's main frame is in front. In another program or
      // in a dialog box of its own the key is passed on.
      if (HWND(std::intptr_t(handle)) == ::GetForegroundWindow()) {
        // The window may be deleted by this call, so sheet is not used afterwards. The 1 returned
        // swallows the key, and the host does not act on it as well.
        sheet->OnCancel();
        return 1;
      }
    }
  }
  return CallNextHookEx(g_hEscapeHook, code, wParam, lParam);
}

// ---- Help, tool tips, drawing ----------------------------------------------------------------------

void CMyPropertySheet::OnHelpCommand() {
  const CString file = GetHelpFilePath();
  if (CHelpDispatcher* help = CHelpDispatcher::GetInstance())
    help->ShowHelp(m_nMode == 3 ? kHelpTopicSimplify : kHelpTopicFind, file, 15);
}

// F1 opens the same topic as the toolbar's help button. TRUE ends the handling, so the request
// goes no further.
BOOL CMyPropertySheet::OnHelpInfo(HELPINFO*) {
  OnHelpCommand();
  return TRUE;
}

// Answers two notifications itself, the toolbar's tool tips and the custom drawing of the two
// trees, and leaves the rest to the base class. The find page forwards its notifications here,
// which is how its result tree gets drawn.
BOOL CMyPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return CResizeDialog::OnNotify(wParam, lParam, result);
  if (header->code == TTN_NEEDTEXT && (header->idFrom == kCommandClose || header->idFrom == kCommandHelp)) {
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    const CString text = RvnText(header->idFrom == kCommandClose ? kRvnSheetStrCloseTip : kRvnSheetStrHelpTip);
    // The text goes into the buffer inside the structure, because the local string is gone when
    // the tool tip reads it. The size limit cuts a long text and keeps its closing zero.
    std::snprintf(info->szText, sizeof info->szText, "%s", text.GetString());
    info->lpszText = info->szText;
    if (result) *result = 0;
    return TRUE;
  }
  if (header->code == NM_CUSTOMDRAW && (header->idFrom == kIdResultTree || header->idFrom == kRvnSimplifyTree)) {
    CWnd* tree = CWnd::FromHandle(header->hwndFrom);
    // A disabled tree falls through to the base class and keeps its usual look.
    if (tree && tree->GetSafeHwnd() && tree->IsWindowEnabled()) {
      auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
      LRESULT answer = CDRF_DODEFAULT;
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        // Asks the control for a further notification for each item; without this answer the
        // branch below would not be reached.
        answer = CDRF_NOTIFYITEMDRAW;
      } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        auto* treeCtrl = static_cast<CTreeCtrl*>(tree);
        auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
        int image = 0, selected = 0;
        // Selection comes before suppression, so a selected suppressed item is drawn in the
        // highlight colours. Otherwise an odd image number gives grey text: image 11 is grey,
        // image 10 keeps its colour.
        if (treeCtrl->GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) {
          draw->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
          draw->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
        } else if (treeCtrl->GetItemImage(item, image, selected) && image % 2 != 0) {
          draw->clrText = RGB(128, 128, 128);
        }
      }
      if (result) *result = answer;
      return TRUE;
    }
  }
  return CResizeDialog::OnNotify(wParam, lParam, result);
}

// ---- Status ------------------------------------------------------------------------------------

void CMyPropertySheet::ReportStatus(int code, int value) { ::ReportStatus(code, value); }

// The text is kept in the shared status state even when the line has no window, and
// GetStatusLineText reads it from there.
void CMyPropertySheet::SetStatusText(const CString& text) {
  RvnStatus().text = text;
  if (m_pStatusLine && m_pStatusLine->GetSafeHwnd()) m_pStatusLine->SetWindowText(text.GetString());
}

CString CMyPropertySheet::GetStatusLineText() const { return RvnStatus().text; }

// The counters live in the shared status state, where the reporting code writes them; the window
// keeps no copies.
int CMyPropertySheet::GetProgressTotal() const { return RvnStatus().total; }
int CMyPropertySheet::GetProgressPosition() const { return RvnStatus().processed; }
int CMyPropertySheet::GetFoundCount() const { return RvnStatus().found; }

// ---- The run -------------------------------------------------------------------------------------

CString CMyPropertySheet::UsageLine(int mode, const CString& category, const CString& feature) {
  // Mode 0 with category A and feature B gives "CMD:FindFeat OPTION:Category=A OPTION:Feature=B".
  // Mode 3 leaves the feature out, as its category text already holds the chosen features. A mode
  // outside 0 to 3 is written as a find.
  static const char* const commands[] = {"CMD:FindFeat", "CMD:ModifyFeat", "CMD:SuppressFeat", "CMD:SimplifyFeat"};
  CString line = commands[mode >= 0 && mode <= 3 ? mode : 0];
  line += " OPTION:Category=";
  line += category;
  if (mode != 3) {
    line += " OPTION:Feature=";
    line += feature;
  }
  return line;
}

void CMyPropertySheet::RunFeatureCommand() {
  BusyScope guard(this);
  if (GetSafeHwnd()) UpdateData(TRUE);
  // Clears what an earlier stop or close has left behind; otherwise a new run would begin with its
  // cancel already requested.
  g_nRVNCancelRequested = 0;
  g_nRVNCancelled = 0;
  qmrvnApp* app = GetRVNApp();
  if (m_nMode == 3) {
    // UpdateTreeDependentButtons keeps the Apply button off until this is set.
    m_bSimplifyRunMade = true;
    if (HasSimplifyPageWindow()) m_pSimplifyPage->UpdateData(TRUE);
    const CString chosen = HasSimplifyPageWindow() ? m_pSimplifyPage->GetFeaturesText() : CString();
    // The features to find are chosen on the simplify page; without one there is no choice.
    if (chosen.IsEmpty()) {
      RvnMessage(kRvnSheetMsgNoSimplifyChoice, MB_OK);
      if (HasSimplifyPageWindow()) m_pSimplifyPage->GetFeaturesCombo().SetFocus();
      return;
    }
    // In mode 3 the text of the chosen features takes the place of the category, so the recorded
    // command line names them.
    m_strCategory = chosen;
  } else {
    m_bSimplifyRunMade = false;
  }
  if (app) app->RecordToolCommand(UsageLine(m_nMode, m_strCategory, m_strFeature));
  if (m_bAssembly)
    AssemblySimplifyRun();
  else
    PartRun();
  if (m_nMode == 3 && g_pRVNSheet == this && HasSimplifyPageWindow()) {
    qmFeatureList* list = GetCurrentList();
    m_pSimplifyPage->GetDlgItem(CSimplifyPage::kIdAllFound)->EnableWindow(list && list->found.GetSize() > 0);
  }
}

void CMyPropertySheet::AssemblySimplifyRun() {
  auto* assembly = dynamic_cast<qmrvnCvAssemblyDoc*>(m_pAssemblyDoc);
  if (!assembly) return;
  if (HasSimplifyPageWindow()) m_pSimplifyPage->UpdateData(TRUE);
  // Kept in a local, because members cannot be read after the run if the window was deleted
  // meanwhile.
  const HWND self = m_hWnd;
  ShowProgress(true);
  RvnEnable(m_tree, false);
  m_bRunning = true;
  if (m_tree.GetSafeHwnd()) m_tree.ResetTree();
  RvnEnable(m_btnStop, true);
  RvnEnable(m_btnRun, false);
  // The choices are locked while the search uses them, and Stop is the control left open to the
  // user.
  if (HasSimplifyPageWindow()) m_pSimplifyPage->EnableControls(false);
  EnablePages(false);
  assembly->RunSimplification();
  // The global pointer is compared first, which needs no member of this object. IsWindow then
  // covers a window that is destroyed although the object is still the registered one.
  if (g_pRVNSheet != this || (self && !::IsWindow(self))) return;
  m_bRunning = false;
  RvnEnable(m_tree, true);
  if (HasSimplifyPageWindow()) {
    // The choices are the user's again: another search may follow with others.
    m_pSimplifyPage->EnableControls(true);
    m_pSimplifyPage->RestoreControls();
  }
  RvnEnable(m_btnRun, true);
  RvnEnable(m_btnStop, false);
  EnablePages(true);
  if (GetSafeHwnd()) {
    UpdateWindow();
    Invalidate(TRUE);
  }
}

void CMyPropertySheet::PartRun() {
  qmrvnApp* app = GetRVNApp();
  // Replace values were entered for the previous result, so a new search asks for them again
  // before the replace buttons come on.
  if (m_pFindPage) m_pFindPage->SetReplaceParametersSet(false);
  CCvModelDoc* current = ApplicationDocument();
  if (!current) {
    RvnMessage(kRvnSheetMsgNoDocument, MB_OK | MB_ICONWARNING);
    return;
  }
  // Imported and base bodies: said once, and the run goes on.
  IFeature* feature = nullptr;
  // Walks the host's feature chain with one reference in hand at a time: the next feature is
  // fetched before the current one is released. The walk ends at the first imported or base body,
  // after releasing it.
  if (IModelDoc* host = current->GetModelDoc()) host->FirstFeature(&feature);
  while (feature) {
    const CString type = RvnFeatureTypeName(feature);
    if (type == "Imported" || type == "BaseBody") {
      feature->Release();
      RvnMessage(kRvnSheetMsgImportedBodies, MB_OK | MB_ICONWARNING);
      break;
    }
    IFeature* next = nullptr;
    feature->GetNextFeature(&next);
    feature->Release();
    feature = next;
  }
  if (!IsCurrentDocument()) {
    // The user has moved to another document since the window was opened. OK goes on with the
    // current one, and Cancel leaves the shown results as they are.
    if (RvnMessage(kRvnSheetMsgOtherDocument, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    // Null when the current document is no part; the run then ends at the test below, before any
    // list is emptied.
    m_pPartDoc = dynamic_cast<qmrvnCvPartDoc*>(app->GetCurrentDoc());
    // The new document has lists of its own, so the one matching the feature combo has to be
    // selected there.
    if (HasFindPageWindow()) m_pFindPage->SelectCurrentListFromCombo();
  }
  if (!m_pPartDoc) return;

  const HWND self = m_hWnd;
  // What refers to the entries is emptied before the entries: the tree shows them by index and the
  // selection holds pointers to them.
  if (m_tree.GetSafeHwnd()) m_tree.ResetTree();
  qmFeatureList* list = GetCurrentList();
  if (list) {
    list->ResetSelected();
    list->DeleteFound();
    list->DeleteCandidates();
  }
  RvnEnable(m_btnRun, false);
  RvnEnable(m_btnStop, true);
  if (HasFindPageWindow()) {
    m_pFindPage->EnableCriteria(false);
    m_pFindPage->GetDlgItem(CFindPage::kIdReplaceParameters)->EnableWindow(FALSE);
  }
  if (HasSimplifyPageWindow()) m_pSimplifyPage->EnableControls(false);
  ShowProgress(true);
  RvnEnable(m_tree, false);
  m_bRunning = true;

  if (list && m_nMode == 3) {
    if (HasSimplifyPageWindow()) m_pSimplifyPage->UpdateData(TRUE);
    list->FindCandidates(0, 1, m_nSearchOption);
    if (list->candidates.GetSize() > 0 && HasFindPageWindow()) m_pFindPage->EnableWindow(FALSE);
  } else if (list) {
    // Scope 1 searches by the criteria of the type's dialog. Any other scope compares volumes with
    // the picked feature, and without a pick no search is made.
    const int scope = m_pFindPage ? m_pFindPage->GetSearchScope() : 1;
    IFeature* picked = m_pFindPage ? m_pFindPage->GetPickedFeature() : nullptr;
    if (scope == 1) {
      list->FindAll(m_nFlagA != 0, m_nFlagB != 0);
    } else if (picked) {
      // The search lets messages through, and the page could drop its pick meanwhile. This
      // reference keeps the feature alive until the matching Release.
      picked->AddRef();
      BSTR raw = nullptr;
      picked->GetName(&raw);
      const CString name(raw ? halvory::com::ToString(raw) : std::string());
      SysFreeString(raw);
      // The pick's volume by the roll-back bar: a suppressed pick stays suppressed.
      double volume = 0.0;
      if (qmFeatureList::MeasureFeatureVolume(name, volume))
        list->FindBySimilarVolume(m_nFlagA != 0, m_nFlagB != 0, 1, picked, GetVolumeTolerance(), volume);
      VARIANT_BOOL ok = VARIANT_FALSE;
      // Done whether or not the volume could be measured, so the pick is selected again in the
      // host after the roll-back.
      picked->Select2(VARIANT_FALSE, 0, &ok);
      picked->Release();
    }
    EnablePages(false);
  }
  // The run pumped messages: the window may be gone.
  if (g_pRVNSheet != this || (self && !::IsWindow(self))) return;
  m_bRunning = false;
  if (GetSafeHwnd()) {
    RvnEnable(m_tree, true);
    RvnEnable(m_btnRun, true);
    RvnEnable(m_btnStop, false);
    if (HasSimplifyPageWindow()) {
      m_pSimplifyPage->EnableControls(true);
      m_pSimplifyPage->RestoreControls();
    }
    EnablePages(true);
    if (HasFindPageWindow()) {
      m_pFindPage->EnableCriteria(true);
      // Fetched anew, as the messages handled during the run may have changed the current list.
      list = GetCurrentList();
      m_pFindPage->GetDlgItem(CFindPage::kIdReplaceParameters)
          ->EnableWindow(!m_pFindPage->IsFindOnlyType() && list && list->selected.GetSize() > 0);
    }
  }
  // Comes after the general rule above and overrides it: while candidates remain, the replace
  // dialog stays closed even with features selected.
  list = GetCurrentList();
  if (list && list->candidates.GetSize() > 0 && HasFindPageWindow() && !m_pFindPage->IsFindOnlyType())
    m_pFindPage->GetDlgItem(CFindPage::kIdReplaceParameters)->EnableWindow(FALSE);
  if (GetSafeHwnd()) {
    UpdateWindow();
    Invalidate(TRUE);
  }
}

// Takes the window back to its state before a search: an empty tree, no progress, change buttons
// off and Run on, with the focus on Run.
void CMyPropertySheet::ResetResults() {
  if (m_tree.GetSafeHwnd()) {
    m_tree.ResetTree();
    m_tree.EnableWindow(FALSE);
  }
  ShowProgress(false);
  if (!m_bAssembly && HasFindPageWindow()) {
    for (UINT id : {CFindPage::kIdReplaceSelected, CFindPage::kIdReplaceAll, CFindPage::kIdUnsuppressChildren})
      m_pFindPage->GetDlgItem(id)->EnableWindow(FALSE);
    m_pFindPage->SetReplaceParametersSet(false);
  }
  if (HasSimplifyPageWindow()) {
    m_pSimplifyPage->GetFeaturesCombo().EnableWindow(TRUE);
    for (UINT id : {CSimplifyPage::kIdApply, CSimplifyPage::kIdUnsuppressChildren, CSimplifyPage::kIdNewConfiguration,
                    CSimplifyPage::kIdConfigurationNameLabel, CSimplifyPage::kIdConfigurationName,
                    CSimplifyPage::kIdConfigurations})
      if (CWnd* control = m_pSimplifyPage->GetDlgItem(int(id))) control->EnableWindow(FALSE);
    for (UINT id : {653u, 654u, 655u, 656u, 684u, 686u, 658u})
      if (CWnd* control = m_pSimplifyPage->GetDlgItem(int(id))) control->EnableWindow(TRUE);
  }
  // The lists of a document that is no longer current stay untouched, although the controls above
  // were reset; the message further down then tells the user.
  if (IsCurrentDocument())
    if (qmFeatureList* list = GetCurrentList()) {
      list->ResetSelected();
      // An assembly clears its simplification as a whole through the document, while a part
      // empties the found and candidate arrays of its list.
      if (auto* assembly = m_bAssembly ? dynamic_cast<qmrvnCvAssemblyDoc*>(m_pAssemblyDoc) : nullptr) {
        assembly->ClearSimplification();
      } else {
        list->DeleteFound();
        list->DeleteCandidates();
        if (HasFindPageWindow()) m_pFindPage->EnableWindow(TRUE);
      }
      EnablePages(true);
    }
  RvnEnable(m_btnRun, true);
  g_nRVNCancelled = 0;
  if (!IsCurrentDocument() && ApplicationDocument()) RvnMessage(kRvnSheetMsgNoDocument, MB_OK | MB_ICONWARNING);
  if (m_btnRun.GetSafeHwnd()) m_btnRun.SetFocus();
}

void CMyPropertySheet::ResetAfterDocumentClose(CCvModelDoc* doc) {
  if (m_tree.GetSafeHwnd()) {
    m_tree.ResetTree();
    m_tree.EnableWindow(FALSE);
  }
  ShowProgress(false);
  if (HasFindPageWindow()) {
    m_pFindPage->EnableCriteria(false);
    for (UINT id : {CFindPage::kIdReplaceParameters, CFindPage::kIdReplaceSelected, CFindPage::kIdReplaceAll})
      m_pFindPage->GetDlgItem(id)->EnableWindow(FALSE);
  }
  // The list is reached through the document, so this method has to be called while the closing
  // document still exists. Another document's closing leaves the lists alone.
  if (m_pPartDoc && m_pPartDoc == doc)
    if (qmFeatureList* list = m_pPartDoc->GetCurrentList()) {
      list->ResetSelected();
      list->DeleteFound();
      list->DeleteCandidates();
    }
  // The window never works on a document that is gone.
  if (doc == m_pPartDoc) m_pPartDoc = nullptr;
  if (doc == m_pAssemblyDoc) m_pAssemblyDoc = nullptr;
  qmrvnApp* app = GetRVNApp();
  if (app && app->GetCurrentDoc() != doc) RvnMessage(kRvnSheetMsgNoDocument, MB_OK | MB_ICONINFORMATION);
}

// ---- Buttons that follow the tree ------------------------------------------------------------------

void CMyPropertySheet::UpdateTreeDependentButtons(int which) {
  qmFeatureList* list = GetCurrentList();
  if (!list) return;
  const bool page = HasFindPageWindow();
  bool qualified = false;
  // One selected entry that is not flagged is enough to open the buttons, so the loop stops at the
  // first. Replace Selected also needs replace values that were set before.
  for (modFeature* feature : list->selected)
    if (feature && !feature->ReaderIsFlagged()) {
      if (page) {
        if (!m_pFindPage->IsFindOnlyType()) m_pFindPage->GetDlgItem(CFindPage::kIdReplaceParameters)->EnableWindow(TRUE);
        if (m_pFindPage->IsReplaceParametersSet())
          m_pFindPage->GetDlgItem(CFindPage::kIdReplaceSelected)->EnableWindow(TRUE);
      }
      qualified = true;
      break;
    }
  if (!qualified) {
    // Status 13 is reported when something is selected but each selected entry is flagged; an
    // empty selection passes silently.
    if (list->selected.GetSize() > 0) ReportStatus(13, 0);
    if (page) {
      m_pFindPage->GetDlgItem(CFindPage::kIdReplaceParameters)->EnableWindow(FALSE);
      m_pFindPage->GetDlgItem(CFindPage::kIdReplaceSelected)->EnableWindow(FALSE);
    }
  }
  // The check counts steer only the simplify page's buttons.
  int checked = 0, unchecked = 0;
  // A value of 2 for which is passed on as it is, and any other counts as 1.
  list->CountShownSuppressed(which == 2 ? 2 : 1, checked, unchecked);
  if (!HasSimplifyPageWindow()) return;
  CSimplifyPage& simplify = *m_pSimplifyPage;
  CWnd* apply = simplify.GetDlgItem(CSimplifyPage::kIdApply);
  CWnd* all = simplify.GetDlgItem(CSimplifyPage::kIdAllFound);
  CWnd* children = simplify.GetDlgItem(CSimplifyPage::kIdUnsuppressChildren);
  const bool allChecked = simplify.IsDlgButtonChecked(CSimplifyPage::kIdAllFound) == BST_CHECKED;
  // Four cases follow. Without a simplify run Apply stays off. With both kinds, say 3 checked and
  // 2 unchecked, Apply follows the All Found box when which is 1 and is otherwise left alone. With
  // one kind the buttons come on, and SetApplyState gets true for 0 checked and 4 unchecked, false
  // for the reverse. With no entries counted, Apply needs the All Found box and more than one tree
  // item.
  if (!m_bSimplifyRunMade) {
    apply->EnableWindow(FALSE);
  } else if (unchecked > 0 && checked > 0) {
    if (which == 1) apply->EnableWindow(allChecked ? TRUE : FALSE);
  } else if (unchecked > 0 || checked > 0) {
    apply->EnableWindow(TRUE);
    all->EnableWindow(TRUE);
    children->EnableWindow(TRUE);
    simplify.SetApplyState(checked == 0);
  } else {
    const bool enable = allChecked && m_tree.GetSafeHwnd() && m_tree.GetCount() > 1;
    apply->EnableWindow(enable ? TRUE : FALSE);
    children->EnableWindow(enable ? TRUE : FALSE);
  }
}

void CMyPropertySheet::SimplifyPageApplyCheck(bool, bool uncheck, int) {
  // Of the three arguments only the second one counts; the other two are ignored.
  if (HasSimplifyPageWindow()) m_pSimplifyPage->Apply(m_bAssembly, uncheck, false);
}

// Sets the three replace buttons from scratch after a change. Replace All needs replace values but
// no selection, Replace Selected needs both, and the button for entering the values needs a
// selection. A type that only finds keeps the three of them off.
void CMyPropertySheet::ApplyReplaceButtonRule() {
  if (!HasFindPageWindow()) return;
  qmFeatureList* list = GetCurrentList();
  const bool any = list && list->selected.GetSize() > 0;
  const bool set = m_pFindPage->IsReplaceParametersSet();
  const bool replaceable = !m_pFindPage->IsFindOnlyType();
  m_pFindPage->GetDlgItem(CFindPage::kIdReplaceAll)->EnableWindow(set && replaceable);
  m_pFindPage->GetDlgItem(CFindPage::kIdReplaceSelected)->EnableWindow(any && set && replaceable);
  m_pFindPage->GetDlgItem(CFindPage::kIdReplaceParameters)->EnableWindow(any && replaceable);
}

// ---- Replace and suppress ----------------------------------------------------------------------

void CMyPropertySheet::EditReplaceParameters() {
  if (!m_pPartDoc || !HasFindPageWindow()) return;
  CWnd* parameters = m_pFindPage->GetDlgItem(CFindPage::kIdParameters);
  CWnd* replace = m_pFindPage->GetDlgItem(CFindPage::kIdReplaceParameters);
  // Both dialog buttons are off while the dialog is open, so neither dialog can be started on top
  // of it.
  parameters->EnableWindow(FALSE);
  replace->EnableWindow(FALSE);
  if (!IsCurrentDocument()) {
    if (RvnMessage(kRvnSheetMsgLeaveResults, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) ResetResults();
    return;
  }
  qmFeatureList* list = GetCurrentList();
  // Copies the tree's selection into the list through the adapter, because the dialog and the
  // later replacement work on the list's selected array. False leads to the message that nothing
  // is selected.
  const bool collected = list && m_tree.GetSafeHwnd() && m_tree.CopySelectionToList(*m_pPartList);
  if (collected) {
    qmrvnResourceScope scope;
    if (list->EditReplaceValues(1, list)) {
      m_pFindPage->GetDlgItem(CFindPage::kIdReplaceSelected)->SetFocus();
      m_pFindPage->SetReplaceParametersSet(true);
      m_pFindPage->GetDlgItem(CFindPage::kIdReplaceSelected)->EnableWindow(TRUE);
      m_pFindPage->GetDlgItem(CFindPage::kIdReplaceAll)->EnableWindow(TRUE);
    } else {
      // Cancelled: the flag for the replace values keeps its earlier state, so values accepted
      // before still count.
      replace->SetFocus();
    }
    Activate();
  } else {
    RvnMessage(kRvnSheetMsgNothingSelected, MB_OK | MB_ICONINFORMATION);
  }
  m_pFindPage->UpdateParametersButton();
  // A type that only finds keeps its replace button off.
  replace->EnableWindow(!m_pFindPage->IsFindOnlyType());
}

// Host preference 77 off for a change to the features; back when the scope ends, also when an
// exception leaves it.
class CMyPropertySheet::PreferenceOff {
 public:
  PreferenceOff() : m_toggle(GetRVNApp() ? GetRVNApp()->GetCorvaneApp() : nullptr, kPreferenceDuringChange, false) {}
  ~PreferenceOff() { m_toggle.Restore(); }
  PreferenceOff(const PreferenceOff&) = delete;
  PreferenceOff& operator=(const PreferenceOff&) = delete;

 private:
  CCvPreferenceToggle m_toggle;
};

// Leaves Stop as the one way to act while features are being changed. The callers bring the other
// controls back themselves when the change is over.
void CMyPropertySheet::DisableForChange() {
  if (HasFindPageWindow()) {
    m_pFindPage->EnableCriteria(false);
    for (UINT id : {CFindPage::kIdReplaceSelected, CFindPage::kIdReplaceAll, CFindPage::kIdReplaceParameters,
                    CFindPage::kIdParameters})
      m_pFindPage->GetDlgItem(id)->EnableWindow(FALSE);
  }
  RvnEnable(m_tree, false);
  RvnEnable(m_btnStop, true);
  RvnEnable(m_btnRun, false);
}

void CMyPropertySheet::Replace(bool selectedOnly) {
  BusyScope guard(this);
  g_nRVNCancelled = 0;
  // Declared after the guard and so destroyed before it: the preference is back while the window
  // still counts as busy, on the early returns too.
  PreferenceOff preference;
  const HWND self = m_hWnd;
  if (IsCurrentDocument()) {
    qmFeatureList* list = GetCurrentList();
    DisableForChange();
    if (list) {
      list->ClearFoundMarks(0);
      // Marks from an earlier replacement are removed, so those present afterwards come from this
      // one.
      list->ClearReplacedMarks();
      if (selectedOnly)
        list->ReplaceInSelected();
      else
        list->ReplaceInFound();
    }
    // Leaves without the refresh at the end, which would read members of a window that is gone.
    if (g_pRVNSheet != this || (self && !::IsWindow(self))) return;
    RvnEnable(m_btnStop, false);
    RvnEnable(m_btnRun, true);
    ApplyReplaceButtonRule();
    if (HasFindPageWindow()) m_pFindPage->EnableCriteria(true);
    RvnEnable(m_tree, true);
    if (HasFindPageWindow()) m_pFindPage->GetDlgItem(CFindPage::kIdReplaceSelected)->SetFocus();
  } else if (RvnMessage(kRvnSheetMsgLeaveResults, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
    ResetResults();
  }
  RefreshResultTree();
}

void CMyPropertySheet::SuppressSelected(bool suppress) {
  BusyScope guard(this);
  g_nRVNCancelled = 0;
  PreferenceOff preference;
  const HWND self = m_hWnd;
  // The answer does not stop the command.
  if (m_pPartDoc) m_pPartDoc->ConfirmDocumentOption(RvnText(kRvnSheetMsgConfirmDisplayData));
  if (IsCurrentDocument()) {
    qmFeatureList* list = GetCurrentList();
    DisableForChange();
    if (list) {
      list->ClearFoundMarks(0);
      list->SelectFeatures(false, suppress);
    }
    // The window is tested after each of the two list calls, since it can be closed during either.
    // Between them the list pointer is used again, which relies on this first test.
    if (g_pRVNSheet != this || (self && !::IsWindow(self))) return;
    RvnEnable(m_btnRun, true);
    RvnEnable(m_btnStop, false);
    if (list) list->SetSuppression(suppress, false);
    if (g_pRVNSheet != this || (self && !::IsWindow(self))) return;
    if (HasFindPageWindow()) m_pFindPage->EnableCriteria(true);
    ApplyReplaceButtonRule();
    RvnEnable(m_tree, true);
    if (m_tree.GetSafeHwnd()) m_tree.SetFocus();
  } else if (RvnMessage(kRvnSheetMsgLeaveResults, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
    ResetResults();
  }
  RefreshResultTree();
}

// Acts on the list's found entries and not on the tree control. Replace and SuppressSelected end
// with it, also after the user declined to leave the results.
void CMyPropertySheet::RefreshResultTree() {
  if (qmFeatureList* list = GetCurrentList()) list->RebindFound();
}

// ---- The pick ----------------------------------------------------------------------------------

CString CMyPropertySheet::GetPickedName() const {
  IFeature* picked = m_pFindPage ? m_pFindPage->GetPickedFeature() : nullptr;
  return RvnFeatureText(picked, &IFeature::GetName);
}

void CMyPropertySheet::TakePickedFeature(IFeature* feature) {
  // In mode 3 there is no find page window, so a feature picked in the host is ignored.
  if (feature && HasFindPageWindow()) m_pFindPage->TakePickedFeature(feature);
}

// ---- The result tree's interface -------------------------------------------------------------

qmResultTreeList* CMyPropertySheet::GetPartList() { return m_pPartDoc ? m_pPartList.get() : nullptr; }

// Parts and assemblies share one adapter. It asks GetCurrentList for its data, and that method
// already chooses between the two documents.
qmResultTreeList* CMyPropertySheet::GetAssemblyList() { return m_bAssembly && m_pAssemblyDoc ? m_pPartList.get() : nullptr; }

// False for a null feature as well as for a selection that the host refused.
bool CMyPropertySheet::SelectInAssembly(IFeature* feature) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (feature) feature->Select2(VARIANT_TRUE, 0, &ok);
  return ok != VARIANT_FALSE;
}

void CMyPropertySheet::SelectInPart(bool selected, modFeature* entry) {
  if (m_pPartDoc && entry) m_pPartDoc->SelectFeature(selected, entry);
}

CString CMyPropertySheet::GetEntryName(modFeature* entry) { return entry ? entry->GetName() : CString(); }

// An entry that belongs to a component is looked up inside that component by its toolText1, and
// the name argument is not used. Any other entry is looked up by name in the part document;
// without one the result is null.
IFeature* CMyPropertySheet::FindHostFeature(modFeature* entry, const CString& name) {
  if (!entry) return nullptr;
  if (entry->component) return entry->FindInComponent(entry->toolText1);
  return m_pPartDoc ? m_pPartDoc->FindFeature(name) : nullptr;
}
