/*
 * Turns relayed mouse messages into showing and hiding one tip at a time. RelayEvent sends the
 * message to the window, and DefWindowProc hands it to Relay, which finds the tool under the point
 * and moves three indexes into m_tools: armed, shown and clicked, with -1 for none. Show gets the
 * text, from the tool or by asking its owner, and then reports the tip to the user agent. Since
 * the indexes are positions in the vector, code that removes tools must reset them.
 */
#include "platform/mfc/CToolTipCtrl.h"

#include <cstring>

#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

constexpr UINT kRButtonUp = 0x0205;
constexpr UINT kMButtonDown = 0x0207;
constexpr UINT kMButtonUp = 0x0208;

bool IsMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case kRButtonUp:
    case kMButtonDown:
    case kMButtonUp:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
      return true;
    default:
      return false;
  }
}

// Meaningful only after IsMouseMessage has passed the message: it merely rules out the moves, so a
// key message would count as a button here.
bool IsButtonMessage(UINT message) {
  return message != WM_MOUSEMOVE && message != WM_MOUSEHOVER && message != WM_MOUSELEAVE;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CWnd::Create("tooltips_class32", "", style, CRect(), parent, 0);
}

CToolTipCtrl::Tool* CToolTipCtrl::Find(CWnd* wnd, UINT_PTR toolId) {
  return const_cast<Tool*>(static_cast<const CToolTipCtrl*>(this)->Find(wnd, toolId));
}

const CToolTipCtrl::Tool* CToolTipCtrl::Find(CWnd* wnd, UINT_PTR toolId) const {
  HWND h = wnd ? wnd->m_hWnd : nullptr;
  for (const Tool& t : m_tools)
    if (t.wnd == h && t.id == toolId) return &t;
  return nullptr;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect, UINT_PTR toolId) {
  if (!wnd || !wnd->m_hWnd) return FALSE;
  // The marker is the address -1, so it is compared as a pointer before a CString would read from
  // it.
  const bool callback = text == LPSTR_TEXTCALLBACK;
  CString own = callback || !text ? CString() : CString(text);
  CRect r = rect ? CRect(*rect) : CRect();
  // Replaced in place, so the remembered indexes still point at the same tools; a tip on show
  // keeps its old text in m_shownText.
  if (Tool* t = Find(wnd, toolId)) {
    t->text = own;
    t->rect = r;
    t->callback = callback;
    return TRUE;
  }
  m_tools.push_back(Tool{wnd->m_hWnd, toolId, own, r, callback});
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR toolId) {
  CString text;
  if (!text.LoadString(textId)) return FALSE;
  return AddTool(wnd, text.GetString(), rect, toolId);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId) {
  HWND h = wnd ? wnd->m_hWnd : nullptr;
  // Positions move: whatever was on show or waiting starts over.
  Hide();
  // With tools 0 to 2 and 2 remembered, erasing tool 0 would leave the index past the end.
  m_armed = m_clicked = -1;
  std::erase_if(m_tools, [&](const Tool& t) { return t.wnd == h && t.id == toolId; });
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR toolId) {
  Tool* t = Find(wnd, toolId);
  if (!t) return;
  t->callback = text == LPSTR_TEXTCALLBACK;
  t->text = t->callback || !text ? CString() : CString(text);
}

void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR toolId) {
  CString text;
  if (text.LoadString(textId)) UpdateTipText(text.GetString(), wnd, toolId);
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const {
  const Tool* t = Find(wnd, toolId);
  text = t ? t->text : CString();
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect) {
  if (Tool* t = Find(wnd, toolId); t && rect) t->rect = *rect;
}

void CToolTipCtrl::Activate(BOOL active) {
  m_active = active != FALSE;
  if (!m_active) {
    Hide();
    m_armed = -1;
  }
}

void CToolTipCtrl::RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }

void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }

bool CToolTipCtrl::GetShownTip(HWND& wnd, UINT_PTR& toolId, CString& text) const {
  if (m_shown < 0) return false;
  const Tool& t = m_tools[std::size_t(m_shown)];
  wnd = t.wnd;
  toolId = t.id;
  text = m_shownText;
  return true;
}

int CToolTipCtrl::ToolAt(const MSG& msg) const {
  if (msg.message == WM_MOUSELEAVE) return -1;
  // The halves are signed, as a captured pointer can be left of or above the window: 0xFFFB reads
  // as -5. The first tool added that matches wins.
  const CPoint point(short(LOWORD(UINT_PTR(msg.lParam))), short(HIWORD(UINT_PTR(msg.lParam))));
  for (std::size_t i = 0; i < m_tools.size(); ++i) {
    const Tool& t = m_tools[i];
    if (t.wnd != msg.hwnd) continue;
    // A window tool covers its window; a rectangle tool its rectangle in the window's client
    // coordinates.
    if (t.id == 0 || t.rect.PtInRect(point)) return int(i);
  }
  return -1;
}

void CToolTipCtrl::Relay(const MSG& msg) {
  if (!m_active || !IsMouseMessage(msg.message)) return;
  const int tool = ToolAt(msg);
  if (IsButtonMessage(msg.message)) {
    // A click hides the tip; it comes back only after the pointer has left the tool.
    Hide();
    m_armed = -1;
    m_clicked = tool;
    return;
  }
  // Trace for tool 0: a move arms it, a hover shows it, a click hides it and sets m_clicked to 0,
  // and further hovers do nothing. A move onto tool 1 then clears m_clicked and arms 1.
  if (tool != m_clicked) m_clicked = -1;
  if (tool != m_shown) Hide();
  if (tool < 0 || tool == m_clicked) {
    m_armed = -1;
    return;
  }
  if (msg.message == WM_MOUSEHOVER) {
    if (tool != m_shown) Show(tool);
    m_armed = -1;
  } else if (tool != m_shown) {
    m_armed = tool;
  }
}

CString CToolTipCtrl::TextOf(const Tool& tool) {
  if (!tool.callback) return tool.text;
  // Each showing asks the owner: the window of a rectangle tool, the parent of a window tool.
  CWnd* wnd = CWnd::FromHandle(tool.wnd);
  CWnd* owner = wnd && tool.id == 0 ? wnd->GetParent() : wnd;
  if (!owner || !owner->m_hWnd) return CString();
  NMTTDISPINFO info{};
  info.hdr.hwndFrom = m_hWnd;
  info.hdr.idFrom = tool.id == 0 ? reinterpret_cast<UINT_PTR>(tool.wnd) : tool.id;
  info.hdr.code = TTN_NEEDTEXT;
  info.uFlags = tool.id == 0 ? TTF_IDISHWND : 0;
  // Points at the buffer from the start, so an owner that only fills szText is understood; if it
  // writes nothing, the text is empty and no tip shows.
  info.lpszText = info.szText;
  // The handler may change m_tools, so `tool` may be gone after this call and the rest reads
  // `info` alone.
  owner->SendMessage(WM_NOTIFY, WPARAM(info.hdr.idFrom), reinterpret_cast<LPARAM>(&info));
  const auto raw = reinterpret_cast<std::uintptr_t>(info.lpszText);
  if (!info.lpszText || info.lpszText == LPSTR_TEXTCALLBACK) return CString();
  // With hinst set, a value up to 0xFFFF is a string id, not an address: 101 means string 101. It
  // must be sorted out before anything reads through the pointer.
  if (info.hinst && raw <= 0xFFFF) {
    std::string text;
    return halvory::platform::LoadResourceString(info.hinst, UINT(raw), text) ? CString(text.c_str()) : CString();
  }
  // The owner may fill all 80 bytes without a terminator, so the length is capped.
  if (info.lpszText == info.szText) return CString(std::string(info.szText, strnlen(info.szText, sizeof info.szText)).c_str());
  return CString(info.lpszText);
}

void CToolTipCtrl::Show(int tool) {
  if (tool < 0 || tool >= int(m_tools.size())) return;
  // Copied, because the owner's answer can change m_tools; the copies tell afterwards whether the
  // index still names the same tool.
  HWND toolWnd = m_tools[std::size_t(tool)].wnd;
  const UINT_PTR toolId = m_tools[std::size_t(tool)].id;
  CString text = TextOf(m_tools[std::size_t(tool)]);
  // The owner may have changed the tools while answering.
  if (tool >= int(m_tools.size()) || m_tools[std::size_t(tool)].wnd != toolWnd || m_tools[std::size_t(tool)].id != toolId)
    return;
  // A tool without a text shows no tip.
  if (text.IsEmpty()) return;
  m_shown = tool;
  m_shownText = text;
  halvory::platform::ToolTipNotice notice;
  notice.window = toolWnd;
  CWnd* wnd = CWnd::FromHandle(toolWnd);
  notice.controlId = wnd ? wnd->GetDlgCtrlID() : 0;
  notice.toolId = toolId;
  notice.text = text.str();
  halvory::platform::CurrentUserAgent().TipShown(notice);
}

// Leaves m_armed and m_clicked to the callers, which need different values there.
void CToolTipCtrl::Hide() {
  m_shown = -1;
  m_shownText.Empty();
}

LRESULT CToolTipCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TTM_RELAYEVENT:
      if (const MSG* msg = reinterpret_cast<const MSG*>(lParam)) Relay(*msg);
      return 0;
    case TTM_POP:
      Hide();
      m_armed = -1;
      return 0;
    case TTM_ACTIVATE:
      Activate(BOOL(wParam));
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}
