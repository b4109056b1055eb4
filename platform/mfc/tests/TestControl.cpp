// A test control module on the control base: one control class and one empty property page,
// its own self-registration, and a panel of every kind of control that fills the control when
// it starts. Escape and command 32769 fire its close event; a right click on a list row or a
// tree item shows a pop-up menu whose command writes into the panel's status line.
#include <string>

#include "platform/mfc/Afx.h"
#include "platform/mfc/tests/TestControlIds.h"

// C linkage keeps the plain names that a loader looks up, and default visibility exports them even
// when the module is built with hidden symbols.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

using halvory::platform::ControlKind;
using halvory::platform::ControlTemplate;
using halvory::platform::DialogTemplate;

namespace {

// The type library's view of the control. It calls the third method ItemCount while the dispatch
// map below calls the same id CountItems, and it leaves out TableOnly and Draws, which only the
// map has.
const halvory::com::InterfaceDescription kDispatch{
    DIID_DTestCtrl, "_DTestCtrl", {{kTestConnect, "Connect"}, {kTestStart, "Start"}, {kTestCountItems, "ItemCount"}}};
const halvory::com::InterfaceDescription kEvents{DIID_DTestCtrlEvents, "_DTestCtrlEvents", {{kTestEndEvent, "EndTest"}}};

// Leaves rect at its default, so a caller that needs a certain place sets it afterwards, as
// CreatePanel does for the rows' list.
ControlTemplate Control(int id, ControlKind kind, std::string caption, std::vector<std::string> styles = {}) {
  ControlTemplate c;
  c.id = id;
  c.kind = kind;
  c.caption = std::move(caption);
  c.styles = std::move(styles);
  return c;
}

// Rows drawn by their owner, each on a background of its own colour (the row's data).
class CColourList final : public CListCtrl {
 public:
  // Called for one row at a time because the list has the ownerdrawfixed style. The background
  // comes from the item data that OnInitDialog stores, so a row without data would be drawn on
  // black. Selection replaces that colour with blue.
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc) return;
    const COLORREF back = (item->itemState & ODS_SELECTED) ? RGB(0, 120, 215) : COLORREF(item->itemData);
    dc->FillSolidRect(item->rcItem, back);
    for (int col = 0; col < 2; ++col) {
      CRect cell;
      GetSubItemRect(int(item->itemID), col, LVIR_BOUNDS, cell);
      // The bounds of column 0 span the whole row, so they are cut to the column's width.
      // Otherwise a long name would run into the Area text.
      if (col == 0) cell.right = cell.left + GetColumnWidth(0);
      dc->SetTextColor(col == 0 ? RGB(0, 0, 0) : RGB(128, 0, 0));
      dc->DrawText(GetItemText(int(item->itemID), col), cell, DT_SINGLELINE | DT_NOPREFIX);
    }
  }
};

// A modal dialog built from code, with template id 0. Its text and check live in members, so the
// panel can still read them after DoModal has closed the window.
class CTestDialog final : public CDialog {
 public:
  CTestDialog(CWnd* parent) : CDialog(0, parent) {}
  CString m_text;
  int m_check = 0;

 protected:
  // Supplies the window from a template put together here, so no dialog resource is needed.
  bool CreateModalWindow() override {
    DialogTemplate t;
    t.caption = "Test dialog";
    t.controls = {Control(kDialogEdit, ControlKind::Edit, ""), Control(kDialogCheck, ControlKind::CheckBox, "Sharp"),
                  Control(kDialogCombo, ControlKind::ComboBox, ""), Control(IDOK, ControlKind::Button, "OK", {"default"}),
                  Control(IDCANCEL, ControlKind::Button, "Cancel")};
    return CreateFromTemplate(t, m_pParentWnd) != FALSE;
  }
  // Fills the combo box before the base class runs, which then puts m_text and m_check into their
  // controls through DoDataExchange.
  BOOL OnInitDialog() override {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kDialogCombo));
    for (const char* s : {"small", "large"}) combo->AddString(s);
    combo->SetCurSel(0);
    return CDialog::OnInitDialog();
  }
  // One routine for both directions: pDX says whether values go to the controls or come back from
  // them. The combo box is not exchanged, so its choice does not leave the dialog.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kDialogEdit, m_text);
    DDX_Check(pDX, kDialogCheck, m_check);
  }
};

// The child dialog that fills the control. Its handlers mostly end by writing one line into
// kPanelStatus, which lets a test read what a click, menu or edit led to.
class CTestPanel final : public CDialog {
 public:
  explicit CTestPanel(CWnd* control) : CDialog(0, control) {}

  // Creates the child window, then sends WM_INITDIALOG by hand so that OnInitDialog fills the
  // controls before the panel is shown.
  BOOL CreatePanel() {
    DialogTemplate t;
    t.caption = "Test panel";
    t.styles = {"child"};
    t.controls = {Control(kPanelEdit, ControlKind::Edit, "first"),
                  Control(kPanelCombo, ControlKind::ComboBox, ""),
                  Control(kPanelList, ControlKind::ListBox, ""),
                  Control(kPanelCheck, ControlKind::CheckBox, "Bold rows"),
                  Control(kPanelRadioA, ControlKind::Radio, "Faces", {"group"}),
                  Control(kPanelRadioB, ControlKind::Radio, "Edges"),
                  Control(kPanelClose, ControlKind::Button, "Close"),
                  Control(kPanelListView, ControlKind::ListView, "", {"ownerdrawfixed", "showselalways", "editlabels"}),
                  Control(kPanelTree, ControlKind::TreeView, ""),
                  Control(kPanelProgress, ControlKind::Progress, ""),
                  Control(kPanelOpenDialog, ControlKind::Button, "Options..."),
                  Control(kPanelStatus, ControlKind::Static, "ready"),
                  Control(kPanelBrowse, ControlKind::Button, "Browse...")};
    // The rows' list has room for its two rows, so that a user can click its cells.
    for (ControlTemplate& c : t.controls)
      if (c.id == kPanelListView) c.rect = {10, 150, 130, 230};
    if (!CreateFromTemplate(t, m_pParentWnd, true)) return FALSE;
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_SHOW);
    return TRUE;
  }

  BOOL OnInitDialog() override {
    // Must come first: m_rows has no window until it is attached, and the columns and rows below
    // go in through it. Attaching also routes row drawing to CColourList::DrawItem.
    m_rows.SubclassDlgItem(kPanelListView, this);
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kPanelCombo));
    for (const char* s : {"Red", "Green", "Blue"}) combo->AddString(s);
    // Index 1 starts on "Green", so picking either other colour is a real change of selection.
    combo->SetCurSel(1);
    auto* list = static_cast<CListBox*>(GetDlgItem(kPanelList));
    for (const char* s : {"alpha", "beta", "gamma"}) list->AddString(s);
    m_rows.InsertColumn(0, "Face", LVCFMT_LEFT, 60);
    m_rows.InsertColumn(1, "Area", LVCFMT_LEFT, 50);
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0)};
    const char* names[] = {"Face1", "Face2"};
    const char* areas[] = {"12.5", "3.25"};
    for (int i = 0; i < 2; ++i) {
      // InsertItem sets the text of column 0. The second column and the row's colour need the two
      // calls after it.
      m_rows.InsertItem(i, names[i]);
      m_rows.SetItemText(i, 1, areas[i]);
      m_rows.SetItemData(i, colours[i]);
    }
    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(kPanelTree));
    HTREEITEM root = tree->InsertItem("Bodies");
    HTREEITEM body = tree->InsertItem("Body 1", root);
    tree->InsertItem("Body 2", root);
    // The last argument is the mask of the states to change, so only the bold state is touched.
    tree->SetItemState(body, TVIS_BOLD, TVIS_BOLD);
    tree->SetCheck(body, TRUE);
    // Expanding comes after both bodies are inserted, since an item without children has nothing
    // to expand.
    tree->Expand(root, TVE_EXPAND);
    auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(kPanelProgress));
    progress->SetRange32(0, 10);
    progress->SetPos(4);
    CheckRadioButton(kPanelRadioA, kPanelRadioB, kPanelRadioA);
    return CDialog::OnInitDialog();
  }

  int CountItems() { return static_cast<CListBox*>(GetDlgItem(kPanelList))->GetCount(); }

  // Tells commands apart by the id in the low word and, for controls, the notification in the high
  // word. A handled command returns TRUE and goes no further; the rest goes to the base class.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const UINT id = LOWORD(wParam);
    if (id == kPanelClose && HIWORD(wParam) == BN_CLICKED) {
      // The tool is to close: the control hears command 32769.
      if (CWnd* control = GetParent()) control->SendMessage(WM_COMMAND, 32769, 0);
      return TRUE;
    }
    if (id == kPanelOpenDialog && HIWORD(wParam) == BN_CLICKED) {
      CTestDialog dialog(this);
      // Returns once the dialog has closed. After OK with "abc" typed and the box ticked, the
      // status reads "dialog OK: abc (sharp)". Cancel copies nothing back, so the text stays
      // empty.
      const INT_PTR result = dialog.DoModal();
      CString status;
      status.Format("dialog %s: %s%s", result == IDOK ? "OK" : "cancelled", dialog.m_text.GetString(),
                    dialog.m_check ? " (sharp)" : "");
      SetDlgItemText(kPanelStatus, status);
      return TRUE;
    }
    if (id == kPanelBrowse && HIWORD(wParam) == BN_CLICKED) {
      // The filter holds pairs of description and pattern parted by bars, and a double bar ends
      // the list.
      CFileDialog chooser(TRUE, ".crvprt", nullptr, OFN_FILEMUSTEXIST, "Parts (*.crvprt)|*.crvprt||", this);
      SetDlgItemText(kPanelStatus, chooser.DoModal() == IDOK ? "file " + chooser.GetFileName() : CString("no file"));
      return TRUE;
    }
    // Arrives from the pop-up menu in OnNotify, which sends the bare id, so there is no
    // notification code to test.
    if (id == kMenuMark || id == kMenuClear) {
      SetDlgItemText(kPanelStatus, id == kMenuMark ? "marked" : "cleared");
      return TRUE;
    }
    // No return here: the status is written and the base class still hears of the change.
    if (id == kPanelCombo && HIWORD(wParam) == CBN_SELCHANGE) {
      CString text;
      GetDlgItem(kPanelCombo)->GetWindowText(text);
      SetDlgItemText(kPanelStatus, "colour " + text);
    }
    return CDialog::OnCommand(wParam, lParam);
  }

  // The return value says whether the notification was handled, and *result carries the answer to
  // the control that sent it. result may be null, so it is tested before each write.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == NM_RCLICK && (header->idFrom == kPanelListView || header->idFrom == kPanelTree)) {
      CMenu menu;
      menu.CreatePopupMenu();
      menu.AppendMenu(MF_STRING, kMenuMark, "Mark");
      menu.AppendMenu(MF_STRING, kMenuClear, "Clear");
      // TPM_RETURNCMD makes the call return the chosen id instead of sending a command, so the
      // next line sends it to OnCommand. 0 means the menu was dismissed and nothing is sent.
      const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, this);
      if (chosen) SendMessage(WM_COMMAND, chosen, 0);
      if (result) *result = 1;
      return TRUE;
    }
    if (header && header->code == LVN_ENDLABELEDITW && header->idFrom == kPanelListView) {
      // A row renamed in place keeps its new name; a cancelled edit keeps the old one.
      auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
      // A null text means the edit was cancelled. Rows count from 0, so renaming the second row to
      // "Top" gives "renamed row 1 to Top".
      SetDlgItemText(kPanelStatus, info->item.pszText ? CString("renamed row ") + std::to_string(info->item.iItem).c_str() +
                                                             " to " + info->item.pszText
                                                       : CString("rename cancelled"));
      // 1 accepts the new label and 0 rejects it.
      if (result) *result = info->item.pszText ? 1 : 0;
      return TRUE;
    }
    if (header && header->code == NM_DBLCLK && header->idFrom == kPanelListView) {
      // A search from -1 begins before the first row, so it finds the first selected one. The base
      // class still gets the notification.
      SetDlgItemText(kPanelStatus, ("opened row " + std::to_string(m_rows.GetNextItem(-1, LVNI_SELECTED))).c_str());
    }
    return CDialog::OnNotify(wParam, lParam, result);
  }

 private:
  CColourList m_rows;
};

// The control itself is a shell around CTestPanel: Start creates the panel, OnDraw keeps it
// fitted, and closing by Escape or by command ends in the same event. Hosts call it by the ids in
// the dispatch map.
class CTestCtrl final : public COleControl {
  DECLARE_DYNCREATE(CTestCtrl)

 public:
  CTestCtrl() { InitializeIIDs(&DIID_DTestCtrl, &DIID_DTestCtrlEvents); }
  // The control owns the panel. Its window is destroyed before the delete, while the panel object
  // is still whole and can take the messages this causes. The handle is null if the window was not
  // created or has already gone.
  ~CTestCtrl() override {
    if (m_panel) {
      if (m_panel->GetSafeHwnd()) m_panel->DestroyWindow();
      delete m_panel;
    }
  }
  const halvory::com::InterfaceDescription* GetTypeLibDescription() const override { return &kDispatch; }

  // Reports whether a host was passed, and keeps no reference to it.
  BOOL Connect(IUnknown* host) { return host ? TRUE : FALSE; }
  // Fails until the control has a window, since the panel is its child. The first success creates
  // the panel; a later call reuses it and just fits it to the client area again.
  BOOL Start() {
    if (!m_hWnd) return FALSE;
    if (!m_panel) {
      m_panel = new CTestPanel(this);
      if (!m_panel->CreatePanel()) return FALSE;
    }
    CRect client;
    GetClientRect(&client);
    m_panel->MoveWindow(client.left, client.top, client.Width(), client.Height(), TRUE);
    return TRUE;
  }
  // Before Start there is no list to count, so the answer is 0; afterwards it is 3 with the rows
  // filled in by OnInitDialog.
  long CountItems() { return m_panel ? m_panel->CountItems() : 0; }
  long TableOnly() { return 4; }
  long Draws() { return m_draws; }

  // Paints nothing itself. Drawing is the moment to fit the panel to the current bounds, and the
  // counter lets a test see through Draws that a draw took place.
  void OnDraw(CDC*, const CRect& bounds, const CRect&) override {
    ++m_draws;
    if (m_panel && m_panel->GetSafeHwnd())
      m_panel->MoveWindow(bounds.left, bounds.top, bounds.Width(), bounds.Height(), TRUE);
  }
  // Sees the key before it is dispatched, so Escape works while a control in the panel has the
  // focus. Returning TRUE keeps the key from going further.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
      FireEvent(kTestEndEvent);
      return TRUE;
    }
    return COleControl::PreTranslateMessage(msg);
  }
  // The panel's Close button ends here too, by sending 32769. The event does not use up the
  // command, which goes on to the base class.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == 32769) FireEvent(kTestEndEvent);
    return COleControl::OnCommand(wParam, lParam);
  }

  DECLARE_DISPATCH_MAP()

 private:
  CTestPanel* m_panel = nullptr;
  long m_draws = 0;
};

// Lets the factory create the control through its runtime class. BOOL is a plain int, so the map
// below states VT_BOOL for Connect and Start.
IMPLEMENT_DYNCREATE(CTestCtrl, COleControl)

BEGIN_DISPATCH_MAP(CTestCtrl, COleControl)
  DISP_METHOD_AS(kTestConnect, "Connect", &CTestCtrl::Connect, VT_BOOL)
  DISP_METHOD_AS(kTestStart, "Start", &CTestCtrl::Start, VT_BOOL)
  DISP_METHOD(kTestCountItems, "CountItems", &CTestCtrl::CountItems)
  DISP_METHOD(kTestTableOnly, "TableOnly", &CTestCtrl::TableOnly)
  DISP_METHOD(kTestDraws, "Draws", &CTestCtrl::Draws)
END_DISPATCH_MAP()

class CTestPage final : public COlePropertyPage {
  DECLARE_DYNCREATE(CTestPage)

 public:
  CTestPage() : COlePropertyPage(200, 200) {}
};
IMPLEMENT_DYNCREATE(CTestPage, COlePropertyPage)

const COleControlFactory::Registration kRegistration{
    "Test Control", 1, afxRegApartmentThreading, OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST |
                                                     OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE,
    LIBID_TestCtrlLib, 1, 0};
// Both factories are built when the module loads, before an export can be called. kRegistration
// stands above them because objects in one file are initialised in the order they are defined.
COleControlFactory g_controlFactory(CLSID_TestCtrl, RUNTIME_CLASS(CTestCtrl), kTestCtrlProgId, kRegistration);
COlePropertyPageFactory g_pageFactory(CLSID_TestPage, RUNTIME_CLASS(CTestPage), kTestPageProgId, "Test Property Page");

}  // namespace

TEST_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return AfxDllGetClassObject(clsid, riid, ppv);
}
TEST_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }
// Registers the type library with both interface descriptions, then the classes of the module's
// factories. Each step has its own error code, so the caller can tell which one failed.
TEST_EXPORT HRESULT DllRegisterServer() {
  if (!AfxOleRegisterTypeLib(LIBID_TestCtrlLib, 1, 0, "Test control module", {&kDispatch, &kEvents}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}
// Takes the same two steps in the same order, with FALSE to remove the classes. The library id,
// version and descriptions must match those used to register.
TEST_EXPORT HRESULT DllUnregisterServer() {
  if (!AfxOleUnregisterTypeLib(LIBID_TestCtrlLib, 1, 0, {&kDispatch, &kEvents})) return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}
