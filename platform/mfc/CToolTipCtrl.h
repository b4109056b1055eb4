// Tool tips. A tool is a window (its whole area: tool id 0) or a rectangle of a window (a tool
// id of its own), with a text or, with LPSTR_TEXTCALLBACK, a text its owner gives each time
// the tip shows. The tool tip hears the mouse through RelayEvent (TTM_RELAYEVENT), which the
// tools' dialogs call from PreTranslateMessage: the pointer resting over a tool shows the
// tool's tip, a click, the pointer leaving the tool or its window, or moving onto another
// tool hides it. Headless, the pointer rests when a WM_MOUSEHOVER is relayed: every
// UserMouseMove(point, rest) relays one through the pre-translation after its move.
//
// Every tip shown is told to the user agent (UserAgent::TipShown), which records it.
#pragma once

#include <vector>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CWnd.h"

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_POP = WM_USER + 28;

// The tool is a whole window (tool id 0): its notifications carry the window's handle as id.
constexpr UINT TTF_IDISHWND = 0x0001;

// The tip's text request, sent to the tool's owner: the window of a rectangle tool, the parent
// of a window tool. The owner answers by pointing lpszText at its text, by copying the text
// into szText, or with hinst and lpszText = MAKEINTRESOURCE(string id).
constexpr UINT TTN_FIRST = UINT(-520);
constexpr UINT TTN_NEEDTEXTA = TTN_FIRST;
constexpr UINT TTN_NEEDTEXTW = TTN_FIRST - 10;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTW;
constexpr UINT TTN_GETDISPINFO = TTN_NEEDTEXT;
struct NMTTDISPINFO {
  NMHDR hdr;
  LPTSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using LPNMTTDISPINFO = NMTTDISPINFO*;
using TOOLTIPTEXT = NMTTDISPINFO;
using TOOLTIPTEXTW = NMTTDISPINFO;

inline const LPTSTR LPSTR_TEXTCALLBACK = reinterpret_cast<LPTSTR>(static_cast<std::intptr_t>(-1));

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)

 public:
  const char* DefaultClassName() const override { return "tooltips_class32"; }
  BOOL Create(CWnd* parent, DWORD style = 0);
  // A tool of window `wnd`: its whole area with tool id 0, else the rectangle (given, or set
  // later with SetToolRect). The text may be LPSTR_TEXTCALLBACK, or a string id of the current
  // resource source (missing: FALSE). Adding a tool again replaces its text and rectangle.
  BOOL AddTool(CWnd* wnd, LPCTSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
  BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
  void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
  void UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR toolId = 0);
  void UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR toolId = 0);
  // The tool's own text (empty for a callback tool).
  void GetText(CString& text, CWnd* wnd, UINT_PTR toolId = 0) const;
  void SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect);
  int GetToolCount() const { return int(m_tools.size()); }
  // An inactive tool tip shows nothing (deactivating hides the tip).
  void Activate(BOOL active);
  bool IsActive() const { return m_active; }
  int SetMaxTipWidth(int width) {
    int old = m_maxWidth;
    m_maxWidth = width;
    return old;
  }
  int GetMaxTipWidth() const { return m_maxWidth; }
  void SetDelayTime(UINT) {}
  // Hands a message of a tool's window to the tool tip (mouse messages count, others not).
  void RelayEvent(MSG* msg);
  // Hides the tip (TTM_POP).
  void Pop();

  // The tip on show: its tool and text; false when none is shown.
  bool IsTipShown() const { return m_shown >= 0; }
  bool GetShownTip(HWND& wnd, UINT_PTR& toolId, CString& text) const;

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Tool {
    HWND wnd;
    UINT_PTR id;
    CString text;
    CRect rect;
    bool callback;
  };
  Tool* Find(CWnd* wnd, UINT_PTR toolId);
  const Tool* Find(CWnd* wnd, UINT_PTR toolId) const;
  // The tool under a mouse message's point; -1 for none.
  int ToolAt(const MSG& msg) const;
  void Relay(const MSG& msg);
  void Show(int tool);
  void Hide();
  CString TextOf(const Tool& tool);

  std::vector<Tool> m_tools;
  bool m_active = true;
  int m_maxWidth = -1;
  int m_armed = -1;    // the tool the pointer is over, waiting for it to rest
  int m_shown = -1;    // the tool whose tip is shown
  int m_clicked = -1;  // a tool clicked on: no tip until the pointer leaves it
  CString m_shownText;
};
