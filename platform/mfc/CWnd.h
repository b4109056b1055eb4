// Headless windows. A CWnd keeps what a user would see of a window (text, enabled and
// visible state, position, children) and routes messages to its message map; nothing is
// drawn. Handles (HWND) are tokens of a table of live windows: a handle of a destroyed or
// foreign window turns into null, never into a dangling object.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Icon.h"

class CDataExchange;
class CScrollBar;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;

// Command notification codes.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;

// WM_NOTIFY codes.
constexpr UINT NM_CLICK = UINT(-2);
constexpr UINT NM_DBLCLK = UINT(-3);
constexpr UINT NM_RETURN = UINT(-4);
constexpr UINT NM_RCLICK = UINT(-5);
constexpr UINT NM_CUSTOMDRAW = UINT(-12);
constexpr UINT LVN_ITEMCHANGED = UINT(-101);
constexpr UINT LVN_COLUMNCLICK = UINT(-108);
constexpr UINT LVN_ENDLABELEDIT = UINT(-176);
constexpr UINT LVN_ENDLABELEDITW = LVN_ENDLABELEDIT;
constexpr UINT TVN_SELCHANGING = UINT(-450);
constexpr UINT TVN_SELCHANGED = UINT(-451);
constexpr UINT TVN_ITEMEXPANDING = UINT(-454);
constexpr UINT TVN_ITEMEXPANDED = UINT(-455);
constexpr UINT TCN_SELCHANGE = UINT(-551);
constexpr UINT TCN_SELCHANGING = UINT(-552);
constexpr UINT UDN_DELTAPOS = UINT(-722);

// Scroll codes (low word of WM_HSCROLL/WM_VSCROLL).
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_ENDSCROLL = 8;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_ENDTRACK = 8;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd();
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  // The live window of a handle; null for a handle that is not (or no longer) a window.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

  // Creates the (headless) window as a child of `parent` (may be null for a top level).
  virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id);
  // Destroys the window and its children; the C++ object stays. Children the window created
  // itself (from a template) are deleted with it.
  virtual BOOL DestroyWindow();
  // Makes this object the window of the dialog item `id`, taking over its handle and state.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);

  // Tree.
  int GetDlgCtrlID() const { return m_id; }
  int SetDlgCtrlID(int id);
  CWnd* GetParent() const { return m_parent; }
  CWnd* GetOwner() const { return m_parent; }
  CWnd* GetDlgItem(int id) const;
  void GetDlgItem(int id, HWND* phWnd) const;
  const std::vector<CWnd*>& GetChildren() const { return m_children; }

  // Text.
  void SetWindowText(LPCTSTR text);
  void GetWindowText(CString& text) const { text = m_text; }
  int GetWindowText(LPTSTR buffer, int maxCount) const;
  int GetWindowTextLength() const { return m_text.GetLength(); }
  void SetDlgItemText(int id, LPCTSTR text);
  int GetDlgItemText(int id, CString& text) const;
  int GetDlgItemText(int id, LPTSTR buffer, int maxCount) const;
  void SetDlgItemInt(int id, UINT value, BOOL bSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int firstId, int lastId, int checkId);
  int GetCheckedRadioButton(int firstId, int lastId) const;

  // State.
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const { return m_enabled ? TRUE : FALSE; }
  BOOL ShowWindow(int cmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsWindow() const { return m_hWnd != nullptr; }
  DWORD GetStyle() const { return m_style; }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;
  void Invalidate(BOOL erase = TRUE) { ++m_invalidations; }
  // The icons the window shows (small: its title bar). Setting answers the previous one.
  HICON SetIcon(HICON icon, BOOL bigIcon) {
    HICON& slot = bigIcon ? m_bigIcon : m_smallIcon;
    HICON previous = slot;
    slot = icon;
    return previous;
  }
  HICON GetIcon(BOOL bigIcon) const { return bigIcon ? m_bigIcon : m_smallIcon; }
  void UpdateWindow() {}
  int GetInvalidationCount() const { return m_invalidations; }
  CWnd* SetFocus();
  static CWnd* GetFocus();

  // Messages. SendMessage runs the handler now; PostMessage queues the message until the
  // next halvory::platform::PumpMessages (modal runs pump after every user action).
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }
  // The default handling of the message being handled now.
  LRESULT Default();

  // A message box over this window, answered by the user agent (caption null: the
  // application's name).
  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

  // Dialog data exchange.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* pDX) {}

  // What a user does to a control, as agents do it: each changes the state and sends the
  // notification a real control would send. False when the window does not take the action.
  virtual bool UserSetText(const CString& text);
  virtual bool UserSetCheck(int state) { return false; }
  virtual bool UserSelect(int index) { return false; }
  virtual bool UserClick() { return false; }

  // Default message handlers, reached through ON_WM_ entries.
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) { Default(); }
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) { Default(); }
  void OnSize(UINT type, int cx, int cy) { Default(); }
  void OnClose() { Default(); }
  void OnDestroy() { Default(); }
  void OnShowWindow(BOOL show, UINT status) { Default(); }
  void OnContextMenu(CWnd* wnd, CPoint point) { Default(); }
  BOOL OnHelpInfo(HELPINFO* info) { return BOOL(Default()); }
  void OnTimer(UINT_PTR id) { Default(); }
  void OnMouseMove(UINT flags, CPoint point) { Default(); }
  void OnLButtonDown(UINT flags, CPoint point) { Default(); }
  void OnLButtonUp(UINT flags, CPoint point) { Default(); }
  void OnPaint() { Default(); }

 protected:
  // Sends WM_COMMAND(id, code) to the parent, as a control does.
  void NotifyParent(UINT code);
  // Sends WM_NOTIFY to the parent; hdr.hwndFrom, idFrom are filled in.
  LRESULT NotifyParent(NMHDR& hdr);
  // Kind-specific state back to that of a fresh control (for SubclassDlgItem).
  virtual void ResetControlState() {}
  // Called whenever the window text is set (edits notify EN_CHANGE, as the real ones do).
  virtual void OnWindowTextSet() {}
  // Called after the window is gone (a modeless window may delete itself here).
  virtual void PostNcDestroy() {}
  // Adds a child that this window owns and deletes on destruction.
  CWnd* AdoptChild(std::unique_ptr<CWnd> child);
  // Registers this object as a window (a fresh handle) under `parent`.
  void AttachWindow(CWnd* parent, UINT id, LPCTSTR text, DWORD style, const RECT& rect);

  CString m_text;
  int m_id = 0;
  DWORD m_style = 0;
  bool m_enabled = true;
  bool m_visible = false;
  CRect m_rect;

 private:
  friend class CDialog;  // builds its controls from templates
  void DetachFromParent();

  CWnd* m_parent = nullptr;
  std::vector<CWnd*> m_children;
  std::vector<std::unique_ptr<CWnd>> m_owned;
  int m_invalidations = 0;
  HICON m_smallIcon = nullptr;
  HICON m_bigIcon = nullptr;
  bool m_destroying = false;
};

// Scroll bars exist as the type handlers of WM_HSCROLL/WM_VSCROLL receive.
class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
};

// Dialog data exchange context.
class CDataExchange {
 public:
  CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // The control `id`, or a failed exchange when the dialog has none.
  CWnd* PrepareCtrl(int id);
  CWnd* PrepareEditCtrl(int id) { return PrepareCtrl(id); }
  // Ends the exchange as failed (UpdateData answers FALSE).
  [[noreturn]] void Fail();
};

void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
void DDX_Slider(CDataExchange* pDX, int id, int& value);

namespace halvory::platform {
// Delivers posted messages (in order) to the windows still alive; answers how many ran.
int PumpMessages();
// Number of live windows of this module (tests look for leaks).
std::size_t LiveWindowCount();
}  // namespace halvory::platform

// Plain window calls on handles; unknown handles do nothing and answer 0.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

#define HALVORY_ON_WM(message, ...) \
  ::halvory::platform::CrackedEntry<ThisClass>(message, [](ThisClass& t, WPARAM w, LPARAM l) -> LRESULT __VA_ARGS__),
#define ON_WM_HSCROLL() \
  HALVORY_ON_WM(WM_HSCROLL, { t.OnHScroll(LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(l)))); return 0; })
#define ON_WM_VSCROLL() \
  HALVORY_ON_WM(WM_VSCROLL, { t.OnVScroll(LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(l)))); return 0; })
#define ON_WM_SIZE() HALVORY_ON_WM(WM_SIZE, { t.OnSize(UINT(w), LOWORD(UINT_PTR(l)), HIWORD(UINT_PTR(l))); return 0; })
#define ON_WM_CLOSE() HALVORY_ON_WM(WM_CLOSE, { (void)w; (void)l; t.OnClose(); return 0; })
#define ON_WM_DESTROY() HALVORY_ON_WM(WM_DESTROY, { (void)w; (void)l; t.OnDestroy(); return 0; })
#define ON_WM_SHOWWINDOW() HALVORY_ON_WM(WM_SHOWWINDOW, { t.OnShowWindow(BOOL(w), UINT(l)); return 0; })
#define ON_WM_CONTEXTMENU() \
  HALVORY_ON_WM(WM_CONTEXTMENU, { t.OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(w)), CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l))))); return 0; })
#define ON_WM_HELPINFO() HALVORY_ON_WM(WM_HELP, { (void)w; return t.OnHelpInfo(reinterpret_cast<HELPINFO*>(l)); })
#define ON_WM_TIMER() HALVORY_ON_WM(WM_TIMER, { (void)l; t.OnTimer(UINT_PTR(w)); return 0; })
#define ON_WM_MOUSEMOVE() \
  HALVORY_ON_WM(WM_MOUSEMOVE, { t.OnMouseMove(UINT(w), CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l))))); return 0; })
#define ON_WM_LBUTTONDOWN() \
  HALVORY_ON_WM(WM_LBUTTONDOWN, { t.OnLButtonDown(UINT(w), CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l))))); return 0; })
#define ON_WM_LBUTTONUP() \
  HALVORY_ON_WM(WM_LBUTTONUP, { t.OnLButtonUp(UINT(w), CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l))))); return 0; })
#define ON_WM_PAINT() HALVORY_ON_WM(WM_PAINT, { (void)w; (void)l; t.OnPaint(); return 0; })
