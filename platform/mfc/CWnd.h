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
class CFont;
class CScrollBar;
class CListBox;
namespace halvory::platform {
struct DrawCall;
}

// GetWindow: the first child, the window's siblings in their order (GW_HWNDFIRST ...
// GW_HWNDPREV), the owner of a popup.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;

// Extended window styles.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

// Messages of the reflected notifications: a control's own message map hears its
// notifications under WM_REFLECT_BASE + the message (ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT,
// ON_WM_HSCROLL_REFLECT), before its parent does; a reflected handler takes the message.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// Virtual keys.
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;

// Scroll bars: which, what SCROLLINFO carries, and the codes of WM_HSCROLL/WM_VSCROLL.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_DISABLENOSCROLL = 0x8;
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;

// WM_GETMINMAXINFO.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// Deferred moves (BeginDeferWindowPos ... EndDeferWindowPos).
struct HDWP__;
using HDWP = HDWP__*;
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// The mouse wheel: one notch, and the wheel setting that scrolls a page per notch.
constexpr int WHEEL_DELTA = 120;
constexpr UINT WHEEL_PAGESCROLL = 0xFFFFFFFFu;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_SETWHEELSCROLLLINES = 0x0069;

// WM_CTLCOLOR*: the messages and the kinds OnCtlColor is told.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

class CDC;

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
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

// WM_NOTIFY codes.
constexpr UINT NM_CLICK = UINT(-2);
constexpr UINT NM_DBLCLK = UINT(-3);
constexpr UINT NM_RETURN = UINT(-4);
constexpr UINT NM_RCLICK = UINT(-5);
constexpr UINT NM_KILLFOCUS = UINT(-8);
constexpr UINT NM_CUSTOMDRAW = UINT(-12);
constexpr UINT LVN_ITEMCHANGED = UINT(-101);
constexpr UINT LVN_COLUMNCLICK = UINT(-108);
constexpr UINT LVN_ENDLABELEDIT = UINT(-176);
constexpr UINT LVN_ENDLABELEDITW = LVN_ENDLABELEDIT;
constexpr UINT TVN_SELCHANGING = UINT(-450);
constexpr UINT TVN_SELCHANGED = UINT(-451);
constexpr UINT TVN_ITEMEXPANDING = UINT(-454);
constexpr UINT TVN_ITEMEXPANDED = UINT(-455);
constexpr UINT TVN_BEGINLABELEDITW = UINT(-459);
constexpr UINT TVN_ENDLABELEDITW = UINT(-460);
constexpr UINT TVN_BEGINLABELEDIT = TVN_BEGINLABELEDITW;
constexpr UINT TVN_ENDLABELEDIT = TVN_ENDLABELEDITW;
constexpr UINT TVN_KEYDOWN = UINT(-412);
constexpr UINT TCN_SELCHANGE = UINT(-551);
constexpr UINT TCN_SELCHANGING = UINT(-552);
constexpr UINT UDN_DELTAPOS = UINT(-722);

// Scroll codes (low word of WM_HSCROLL/WM_VSCROLL).
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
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

// WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
constexpr UINT SWP_FRAMECHANGED = 0x0020;

// Mouse tracking: a window asks to hear WM_MOUSEHOVER (once, when the mouse rests on it) and
// WM_MOUSELEAVE (once, when the mouse leaves it); each notice ends its own tracking.
struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
// FALSE for a wrong size or a handle that is no window.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
inline BOOL _TrackMouseEvent(TRACKMOUSEEVENT* track) { return TrackMouseEvent(track); }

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
  // A popup's parent is its owner (CreateEx with WS_POPUP and a parent window).
  CWnd* GetParent() const { return m_parent ? m_parent : FromHandle(m_hWndOwner); }
  CWnd* GetOwner() const { return GetParent(); }
  CWnd* GetDlgItem(int id) const;
  void GetDlgItem(int id, HWND* phWnd) const;
  // Moves the window under another parent (null: a top-level window); answers the previous
  // parent. A window cannot become a child of itself or of a window below it.
  CWnd* SetParent(CWnd* newParent);
  const std::vector<CWnd*>& GetChildren() const { return m_children; }
  // A window related to this one (GW_CHILD: the first child; GW_HWNDNEXT, GW_HWNDPREV,
  // GW_HWNDFIRST, GW_HWNDLAST: among its parent's children, in their order); null for none.
  CWnd* GetWindow(UINT relation) const;
  CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const { return GetWindow(relation); }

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
  void ScreenToClient(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const;
  void ClientToScreen(LPRECT rect) const;
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  // Extended styles.
  DWORD GetExStyle() const { return m_exStyle; }
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  // The window class name given to Create, else the class of the control kind ("Button",
  // "Edit", "Static", ... ; "#32770" for dialogs).
  CString GetClassName() const;

  // Scroll bars of the window (SB_HORZ, SB_VERT). Setting a range a page covers hides the bar,
  // or with SIF_DISABLENOSCROLL shows it disabled; the position stays within min and
  // max - page + 1. SetScrollInfo answers the new position.
  int SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
  int GetScrollPos(int bar) const;
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const;
  int GetScrollLimit(int bar) const;
  bool IsScrollBarShown(int bar) const;
  bool IsScrollBarEnabled(int bar) const;
  // Scrolls the client area: the children move by (dx, dy).
  void ScrollWindow(int dx, int dy, LPCRECT rect = nullptr, LPCRECT clip = nullptr);
  // Sum of every ScrollWindow amount so far (tests follow the client scrolling with it).
  POINT GetScrolledAmount() const { return m_scrolled; }
  void Invalidate(BOOL erase = TRUE) { ++m_invalidations; }
  // The window's device context: no pixels, the headless font; freed by ReleaseDC.
  CDC* GetDC();
  int ReleaseDC(CDC* dc);
  // The hover and leave notices the window asked for (TME_HOVER, TME_LEAVE).
  DWORD GetMouseTracking() const { return m_mouseTracking; }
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
  // Every device context of this window (GetDC, CClientDC, CPaintDC) records its drawing calls
  // into `calls` from now on (null stops); the window's own painting shows there.
  void RecordPaintingInto(std::vector<halvory::platform::DrawCall>* calls) { m_paintRecord = calls; }
  std::vector<halvory::platform::DrawCall>* GetPaintRecord() const { return m_paintRecord; }
  // The window's region (Region.h): the window takes `region` and frees the one it had (also
  // when it goes); ERROR from GetWindowRgn when it has none.
  int SetWindowRgn(HRGN region, BOOL redraw);
  int GetWindowRgn(HRGN region) const;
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
  // A container's turn at a message of a window below it, before any window of the chain
  // pre-translates it (the message loop asks the windows from the top down): a task pane hands
  // key messages to its control here. `asked` names the window whose pre-translation ran, so
  // that the walk does not ask it a second time. TRUE when the message was taken.
  virtual BOOL PreTranslateForChildren(MSG* msg, HWND* asked) { return FALSE; }
  // Reflected notifications: runs this control's reflected map entry for a message its
  // parent received from it; true when one took it.
  virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The default handling of the message being handled now.
  LRESULT Default();

  // A message box over this window, answered by the user agent (caption null: the
  // application's name).
  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

  // Windows with an extended style; a popup (WS_POPUP without WS_CHILD) made with a parent is
  // a top-level window owned by it, placed in screen coordinates (CWndTopLevel.cpp).
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                int height, HWND parent, UINT_PTR id, LPVOID param = nullptr);
  // Centres the window on its owner (a child: on its parent's client area), else on the screen,
  // keeping it on the screen.
  void CenterWindow(CWnd* alternateOwner = nullptr);
  // The font of the window (WM_SETFONT / WM_GETFONT; CFont.h); null when it was given none.
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  // Mouse capture and the foreground window (MessageQueue.h).
  CWnd* SetCapture();
  static CWnd* GetCapture();
  BOOL SetForegroundWindow();
  static CWnd* GetForegroundWindow();

  // Dialog data exchange.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* pDX) {}

  // What a user does to a control, as agents do it: each changes the state and sends the
  // notification a real control would send. False when the window does not take the action.
  virtual bool UserSetText(const CString& text);
  virtual bool UserSetCheck(int state) { return false; }
  virtual bool UserSelect(int index) { return false; }
  virtual bool UserClick() { return false; }
  // Takes the focus, as a click or a tab into the window does.
  bool UserFocus();
  // A click of the left button at a point of the client area: WM_LBUTTONDOWN, then WM_LBUTTONUP
  // (each through the pre-translation of the window and its ancestors first).
  bool UserClickAt(CPoint point);
  // A key pressed while this window has the focus: the WM_KEYDOWN goes through
  // PreTranslateMessage of the window and its ancestors (any may take it); otherwise Return
  // presses the dialog's default button (IDOK), Escape its Cancel, and other keys reach the
  // window. False when the window cannot take keys (gone, disabled).
  bool UserPressKey(UINT vk);
  // The mouse moving over the window: WM_MOUSEMOVE; when the window tracks hovering and the
  // mouse then rests (`rest`), WM_MOUSEHOVER follows.
  bool UserMouseMove(CPoint point, bool rest = true);
  // The mouse leaving the window: WM_MOUSELEAVE when the window tracks leaving.
  bool UserMouseLeave();
  // Resizing the window by its frame: the size is kept within what WM_GETMINMAXINFO answers.
  bool UserResize(int width, int height);
  // One turn of the mouse wheel over the window (delta in WHEEL_DELTA steps; positive away
  // from the user). Answers the handler's answer.
  LRESULT UserWheel(int delta);
  // Moving a scroll bar of the window as a user does: code SB_LINEUP ... SB_THUMBTRACK; the
  // thumb codes carry the tracking position.
  bool UserScroll(int bar, UINT code, int trackPos = 0);

  // Default message handlers, reached through ON_WM_ entries.
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) { Default(); }
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) { Default(); }
  void OnSize(UINT type, int cx, int cy) { Default(); }
  void OnClose() { Default(); }
  void OnDestroy() { Default(); }
  void OnShowWindow(BOOL show, UINT status) { Default(); }
  void OnContextMenu(CWnd* wnd, CPoint point) { Default(); }
  // A key in a list box with LBS_WANTKEYBOARDINPUT: -1 lets the list box act on it.
  int OnVKeyToItem(UINT key, CListBox* list, UINT index) { return -1; }
  BOOL OnHelpInfo(HELPINFO* info) { return BOOL(Default()); }
  void OnTimer(UINT_PTR id) { Default(); }
  void OnMouseMove(UINT flags, CPoint point) { Default(); }
  void OnLButtonDown(UINT flags, CPoint point) { Default(); }
  void OnLButtonUp(UINT flags, CPoint point) { Default(); }
  void OnPaint() { Default(); }
  void OnGetMinMaxInfo(MINMAXINFO* info) { Default(); }
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) { return BOOL(Default()); }
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) { return reinterpret_cast<HBRUSH>(Default()); }
  void OnSetFocus(CWnd* oldWnd) { Default(); }
  void OnKillFocus(CWnd* newWnd) { Default(); }
  void OnWindowPosChanged(WINDOWPOS* pos) { Default(); }
  BOOL OnEraseBkgnd(CDC* dc) { return BOOL(Default()); }

 protected:
  // Sends WM_COMMAND(id, code) to the parent, as a control does.
  void NotifyParent(UINT code);
  // Sends WM_NOTIFY to the parent; hdr.hwndFrom, idFrom are filled in.
  LRESULT NotifyParent(NMHDR& hdr);
  // Kind-specific state back to that of a fresh control (for SubclassDlgItem, and for Create
  // on an object whose earlier window is gone).
  virtual void ResetControlState() {}
  // Called whenever the window text is set (edits notify EN_CHANGE, as the real ones do).
  virtual void OnWindowTextSet() {}
  // Called after the window is gone (a modeless window may delete itself here).
  virtual void PostNcDestroy() {}
  // Brings the scroll bars up to date before any scroll-bar call reads or sets them: controls
  // whose bars follow their content (trees, list views) set their ranges here.
  virtual void SyncScrollBars() {}
  // The window class of the kind of window (see GetClassName).
  virtual const char* DefaultClassName() const { return "Window"; }
  // Adds a child that this window owns and deletes on destruction.
  CWnd* AdoptChild(std::unique_ptr<CWnd> child);
  // Registers this object as a window (a fresh handle) under `parent`.
  void AttachWindow(CWnd* parent, UINT id, LPCTSTR text, DWORD style, const RECT& rect);

  CString m_text;
  CString m_className;
  int m_id = 0;
  DWORD m_style = 0;
  DWORD m_exStyle = 0;
  bool m_enabled = true;
  bool m_visible = false;
  CRect m_rect;

 private:
  friend class CDialog;  // builds its controls from templates
  void DetachFromParent();
  void FreeWindowRegion();

  CWnd* m_parent = nullptr;
  HWND m_hWndOwner = nullptr;
  std::vector<CWnd*> m_children;
  std::vector<std::unique_ptr<CWnd>> m_owned;
  int m_invalidations = 0;
  DWORD m_mouseTracking = 0;
  friend BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
  HICON m_smallIcon = nullptr;
  HICON m_bigIcon = nullptr;
  bool m_destroying = false;
  struct ScrollBarState {
    int min = 0, max = 0, pos = 0, trackPos = 0;
    UINT page = 0;
    bool enabled = true;
  };
  ScrollBarState m_scroll[2];
  POINT m_scrolled{0, 0};
  std::vector<halvory::platform::DrawCall>* m_paintRecord = nullptr;
  HRGN m_windowRegion = nullptr;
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
// The pre-translation of a message as the message loop does it: the containers of its window
// from the top down (PreTranslateForChildren), then the window and its ancestors from the
// bottom up (PreTranslateMessage). TRUE when one of them took the message.
BOOL WalkPreTranslate(MSG* msg);
// Delivers posted messages (in order) to the windows still alive; answers how many ran.
int PumpMessages();
// Number of live windows of this module (tests look for leaks).
std::size_t LiveWindowCount();
}  // namespace halvory::platform

// Plain window calls on handles; unknown handles do nothing and answer 0.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);
// Answers the previous parent's handle; null for an unknown window or parent.
HWND SetParent(HWND child, HWND newParent);

// Placement of a top-level window: its normal rectangle (the window's rectangle), its show
// state and its minimised and maximised positions. Reading it fills every field and sets
// length; writing takes the normal rectangle and show state (SW_HIDE hides the window, the
// other states show it) and keeps the two positions when flags has WPF_SETMINPOSITION (the
// minimised one) or always (the maximised one). FALSE for an unknown handle or a null
// placement, or a length that is not the structure's size.
struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
constexpr UINT WPF_SETMINPOSITION = 0x0001;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
constexpr INT SW_SHOWMINIMIZED = 2;
constexpr INT SW_SHOWMAXIMIZED = 3;
constexpr INT SW_RESTORE = 9;
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* placement);
// Brings the window's drawing up to date; headless windows have nothing pending. FALSE for an
// unknown handle.
BOOL UpdateWindow(HWND hWnd);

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
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)

// Reflected notifications, heard by the control that sent them.
#define ON_CONTROL_REFLECT(code, memberFxn) \
  ::halvory::platform::CommandEntry<ThisClass>(code, 0, static_cast<void (ThisClass::*)()>(memberFxn), WM_REFLECT_BASE + WM_COMMAND),
#define ON_NOTIFY_REFLECT(code, memberFxn) \
  ::halvory::platform::NotifyEntry<ThisClass>(code, 0, static_cast<void (ThisClass::*)(NMHDR*, LRESULT*)>(memberFxn), WM_REFLECT_BASE + WM_NOTIFY),
#define ON_WM_HSCROLL_REFLECT() \
  HALVORY_ON_WM(WM_REFLECT_BASE + WM_HSCROLL, { (void)l; t.HScroll(LOWORD(w), HIWORD(w)); return 0; })
#define ON_WM_VSCROLL_REFLECT() \
  HALVORY_ON_WM(WM_REFLECT_BASE + WM_VSCROLL, { (void)l; t.VScroll(LOWORD(w), HIWORD(w)); return 0; })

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
#define ON_WM_VKEYTOITEM()                                                                              \
  HALVORY_ON_WM(WM_VKEYTOITEM, {                                                                        \
    return LRESULT(t.OnVKeyToItem(LOWORD(w), reinterpret_cast<CListBox*>(CWnd::FromHandle(reinterpret_cast<HWND>(l))), \
                                  HIWORD(w)));                                                          \
  })
#define ON_WM_HELPINFO() HALVORY_ON_WM(WM_HELP, { (void)w; return t.OnHelpInfo(reinterpret_cast<HELPINFO*>(l)); })
#define ON_WM_TIMER() HALVORY_ON_WM(WM_TIMER, { (void)l; t.OnTimer(UINT_PTR(w)); return 0; })
#define ON_WM_MOUSEMOVE() \
  HALVORY_ON_WM(WM_MOUSEMOVE, { t.OnMouseMove(UINT(w), CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l))))); return 0; })
#define ON_WM_LBUTTONDOWN() \
  HALVORY_ON_WM(WM_LBUTTONDOWN, { t.OnLButtonDown(UINT(w), CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l))))); return 0; })
#define ON_WM_LBUTTONUP() \
  HALVORY_ON_WM(WM_LBUTTONUP, { t.OnLButtonUp(UINT(w), CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l))))); return 0; })
#define ON_WM_PAINT() HALVORY_ON_WM(WM_PAINT, { (void)w; (void)l; t.OnPaint(); return 0; })
#define ON_WM_GETMINMAXINFO() \
  HALVORY_ON_WM(WM_GETMINMAXINFO, { (void)w; t.OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(l)); return 0; })
#define ON_WM_MOUSEWHEEL() \
  HALVORY_ON_WM(WM_MOUSEWHEEL, { return t.OnMouseWheel(LOWORD(w), short(HIWORD(w)), CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l))))); })
// One entry per WM_CTLCOLOR* message; OnCtlColor hears the kind (CTLCOLOR_*).
#define HALVORY_CTLCOLOR_ENTRY(message)                                                          \
  HALVORY_ON_WM(message, {                                                                      \
    return reinterpret_cast<LRESULT>(t.OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w)),    \
                                                  CWnd::FromHandle(reinterpret_cast<HWND>(l)), \
                                                  UINT(message - WM_CTLCOLORMSGBOX)));         \
  })
#define ON_WM_CTLCOLOR()                                                                  \
  HALVORY_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX) HALVORY_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT)       \
  HALVORY_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX) HALVORY_CTLCOLOR_ENTRY(WM_CTLCOLORBTN)       \
  HALVORY_CTLCOLOR_ENTRY(WM_CTLCOLORDLG) HALVORY_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR)     \
  HALVORY_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC)

#define ON_WM_SETFOCUS() \
  HALVORY_ON_WM(WM_SETFOCUS, { (void)l; t.OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))); return 0; })
#define ON_WM_KILLFOCUS() \
  HALVORY_ON_WM(WM_KILLFOCUS, { (void)l; t.OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))); return 0; })
#define ON_WM_ERASEBKGND() \
  HALVORY_ON_WM(WM_ERASEBKGND, { (void)l; return t.OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w))); })
#define ON_WM_WINDOWPOSCHANGED() \
  HALVORY_ON_WM(WM_WINDOWPOSCHANGED, { (void)w; t.OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(l)); return 0; })
// The colour message a control's parent received for it, heard by the control:
// HBRUSH CtlColor(CDC*, UINT kind). A null brush leaves the message to the parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                          \
  HALVORY_ON_WM(WM_REFLECT_BASE + WM_CTLCOLOR, {                                           \
    return reinterpret_cast<LRESULT>(t.CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w)), UINT(l))); \
  })

// Deferred moves: collected, then applied together by EndDeferWindowPos. A move of a window
// that is gone fails, answers null and drops the whole batch (nothing of it is applied).
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP batch, HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP batch);

// The window class name of a window (at most count - 1 characters); 0 for no window.
int GetClassName(HWND wnd, LPTSTR name, int count);

// System settings: the wheel's lines per notch (3 at start; WHEEL_PAGESCROLL for a page).
// SPI_SETWHEELSCROLLLINES takes the number in `uiParam`.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);
