/*
 * Builds a progress window, lays it out from the size of its text, and keeps it responsive between
 * the steps of a run that holds the thread. Create makes the window and its controls; ShowModal
 * also locks the window above. The range, step and text take effect only while the window exists,
 * so they come after either call. Between steps the run calls PumpMessages and then tests the
 * cancelled flag. DestroyWindow, at the latest from the destructor, unlocks the window above.
 */
#include "ui/CProgressWnd.h"

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/SystemMetrics.h"

namespace {

constexpr int kWidth = 390;
constexpr int kHeight = 130;
constexpr int kMargin = 10;
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION;  // 0x80C00000
constexpr DWORD kModalFrame = 0x00000001;              // WS_EX_DLGMODALFRAME
constexpr DWORD kTextStyle = WS_CHILD | WS_VISIBLE | 0x0080;  // no prefix handling
constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kSmoothBar = 0x0001;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int kTextLimit = 511;  // the text buffer holds 512 characters with its terminator

constexpr const char* kProfileSection = "Settings";

}  // namespace

BEGIN_MESSAGE_MAP(CProgressWnd, CWnd)
  ON_WM_ERASEBKGND()
  ON_BN_CLICKED(CProgressWnd::IDC_CANCEL, &CProgressWnd::OnCancelButton)
END_MESSAGE_MAP()

CProgressWnd::CProgressWnd() {
  m_strTitle.LoadString(IDS_TITLE);
  m_strCancelLabel.LoadString(IDS_CANCEL);
}

CProgressWnd::~CProgressWnd() { DestroyWindow(); }

BOOL CProgressWnd::Create(CWnd* parent, LPCTSTR caption, BOOL smooth) {
  if (!parent) parent = AfxGetMainWnd();
  // The window's font is the system's message font, read in the record the system knows.
  OSVERSIONINFO version{};
  version.dwOSVersionInfoSize = sizeof(version);
  const bool older = GetVersionEx(&version) && version.dwMajorVersion < 6;
  NONCLIENTMETRICS metrics{};
  // The record's last int came with Windows version 6, and older systems refuse the longer size,
  // so major version 5 is given the size without it.
  metrics.cbSize = older ? sizeof(NONCLIENTMETRICS) - sizeof(int) : sizeof(NONCLIENTMETRICS);
  if (!m_font.GetSafeHandle() && SystemParametersInfo(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
    m_font.CreateFontIndirect(&metrics.lfMessageFont);

  if (!CreateEx(kModalFrame, "ProgressWnd", caption, kWindowStyle, 0, 0, kWidth, kHeight,
                parent ? parent->GetSafeHwnd() : nullptr, 0))
    return FALSE;
  const CRect place(0, 0, 10, 10);
  if (!m_Text.Create("", kTextStyle, place, this, IDC_TEXT) ||
      !m_wndProgress.Create(kBarStyle | (smooth ? kSmoothBar : 0), place, this, IDC_PROGRESS) ||
      !m_CancelButton.Create(m_strCancelLabel, kButtonStyle, place, this, IDC_CANCEL))
    return FALSE;
  m_CancelButton.SetFont(&m_font);
  m_Text.SetFont(&m_font);
  ArrangeControls(m_nTextLines, kWidth);
  if (m_bPersistentPosition)
    RestorePosition();
  else
    CenterWindow();
  Show();
  return TRUE;
}

BOOL CProgressWnd::ShowModal(LPCTSTR caption, BOOL smooth) {
  if (!m_hWnd && !Create(AfxGetMainWnd(), caption, smooth)) return FALSE;
  // The outermost window of the enabled parent chain is the one the user must not reach.
  CWnd* outermost = this;
  for (CWnd* parent = GetParent(); parent && parent->IsWindowEnabled(); parent = parent->GetParent())
    outermost = parent;
  m_hWndDisabled = outermost->GetSafeHwnd();
  outermost->EnableWindow(FALSE);
  // With no enabled parent the loop leaves this window itself as the outermost, and the line above
  // has just disabled it.
  EnableWindow(TRUE);
  m_bModal = TRUE;
  return TRUE;
}

void CProgressWnd::ArrangeControls(int lines, int width) {
  const CSize edge(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  CRect text(kMargin, kMargin, width - 2 * kMargin, 2 * kMargin + 100);
  CSize button(0, 0);
  if (CDC* dc = GetDC()) {
    CFont* previous = dc->SelectObject(&m_font);
    CString sample = "M";
    for (int i = 1; i < lines; ++i) sample += "\nM";
    dc->DrawText(sample, &text, DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX);
    // The width is that of the text area: 390 puts the text from 10 to 400, and the client area
    // comes out 410 wide with its margins.
    text.right = text.left + width;
    const CSize label = dc->GetTextExtent(m_strCancelLabel + "  ");
    button = CSize(label.cx + 4 * edge.cx, label.cy + 3 * edge.cy);
    dc->SelectObject(previous);
    ReleaseDC(dc);
  }
  const CRect cancel(text.right - button.cx, text.bottom + kMargin, text.right, text.bottom + kMargin + button.cy);
  const CRect bar(text.left, cancel.top + edge.cy, cancel.left - kMargin, cancel.bottom - edge.cy);
  const CSize client(kMargin + text.Width() + kMargin, kMargin + text.Height() + kMargin + cancel.Height() + kMargin);
  // The client area is the whole headless window: the window takes the client's size.
  SetWindowPos(nullptr, 0, 0, client.cx, client.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_wndProgress.MoveWindow(&bar);
  m_CancelButton.MoveWindow(&cancel);
  m_Text.MoveWindow(&text);
}

// Without a window the values are dropped, not kept for later. The caption's percentage waits for
// the next SetPosition.
void CProgressWnd::SetRange(int lower, int upper, int step) {
  if (!m_hWnd) return;
  m_wndProgress.SetRange32(lower, upper);
  m_wndProgress.SetStep(step);
  m_nLower = lower;
  m_nUpper = upper;
  m_nStep = step;
}

int CProgressWnd::SetStep(int step) {
  const int previous = m_nStep;
  if (!m_hWnd) return previous;
  m_wndProgress.SetStep(step);
  m_nStep = step;
  return previous;
}

int CProgressWnd::Step() {
  if (!m_hWnd) return m_nPosition;
  Show();
  return SetPosition(m_nPosition + m_nStep);
}

int CProgressWnd::SetPosition(int position) {
  if (!m_hWnd) return m_nPosition;
  // A hidden window comes back here, also after a cancel, so the run must test IsCancelled before
  // it moves the bar again.
  Show();
  m_nPosition = position;
  // Rounds to the nearest whole: position 3 in a range of 0 to 8 is 37.5 and shows 38. An empty
  // range shows 0 instead of dividing by zero.
  const int percentage = m_nLower < m_nUpper
                             ? int(double(position - m_nLower) * 100.0 / double(m_nUpper - m_nLower) + 0.5)
                             : 0;
  // The caption is written only on a change, so the one given to Create stays until the percentage
  // first leaves 0.
  if (percentage != m_nPercentage) {
    m_nPercentage = percentage;
    CString caption;
    caption.Format("%s [%d%%]", m_strTitle, percentage);
    SetWindowText(caption);
  }
  return m_wndProgress.SetPos(position);
}

void CProgressWnd::SetFormattedText(std::string text) {
  if (!m_hWnd) return;
  if (text.size() > std::size_t(kTextLimit)) {
    text.resize(std::size_t(kTextLimit));
    // A character cut in two is left out whole.
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    // Now start - 1 is the last character's first byte. With 511 bytes and a three-byte lead at
    // 509 only two bytes are left, so the text is cut to 509; with the lead at 508 the character
    // is whole and stays.
    if (start > 0) {
      const auto lead = static_cast<unsigned char>(text[start - 1]);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (text.size() - (start - 1) < length) text.resize(start - 1);
    }
  }
  m_Text.SetWindowText(CString(std::move(text)));
}

void CProgressWnd::PumpMessages(BOOL cancelOnEscape) {
  if (m_bModal && m_hWnd && CWnd::GetFocus() != this) SetFocus();
  MSG msg{};
  // The message is only looked at here; PumpMessage takes it off the queue and dispatches it.
  // After a cancel the current message still goes through before the loop ends.
  while (!m_bCancelled && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (cancelOnEscape && msg.message == WM_CHAR && msg.wParam == VK_ESCAPE) Cancel();
    if (m_bModal && msg.message == WM_LBUTTONUP && m_CancelButton.GetSafeHwnd()) {
      CRect cancel;
      m_CancelButton.GetWindowRect(&cancel);
      if (cancel.PtInRect(msg.pt)) Cancel();
    }
    CWinApp* app = AfxGetApp();
    if (!(app ? app->PumpMessage() : AfxPumpMessage())) {
      ::PostQuitMessage(0);
      return;
    }
  }
}

void CProgressWnd::Cancel() {
  if (m_bPersistentPosition) SavePosition();
  m_bCancelled = TRUE;
  Hide();
  if (m_bModal) PostMessage(WM_CLOSE);
  if (CWnd* main = AfxGetMainWnd()) main->SetForegroundWindow();
}

void CProgressWnd::OnCancelButton() { Cancel(); }

void CProgressWnd::Show() {
  if (!m_hWnd || IsWindowVisible()) return;
  ModifyStyle(0, WS_VISIBLE);
  // Shown without being activated, and painted at once below because the run may not handle
  // messages for a while.
  ShowWindow(SW_SHOWNA);
  Invalidate(TRUE);
  UpdateWindow();
}

void CProgressWnd::Hide() {
  if (!m_hWnd || !IsWindowVisible()) return;
  ShowWindow(SW_HIDE);
  ModifyStyle(WS_VISIBLE, 0);
}

BOOL CProgressWnd::DestroyWindow() {
  // The position is read while the window still exists, and the window above is enabled before
  // this one goes, so that Windows can hand the activation back to it.
  if (m_bPersistentPosition) SavePosition();
  if (m_bModal) {
    m_bModal = FALSE;
    // The window may have gone meanwhile: it is looked up by its handle.
    if (CWnd* disabled = CWnd::FromHandle(m_hWndDisabled)) disabled->EnableWindow(TRUE);
    m_hWndDisabled = nullptr;
  }
  return CWnd::DestroyWindow();
}

void CProgressWnd::SavePosition() {
  CWinApp* app = AfxGetApp();
  if (!m_hWnd || !app) return;
  CRect rect;
  GetWindowRect(&rect);
  app->WriteProfileInt(kProfileSection, "X", rect.left);
  app->WriteProfileInt(kProfileSection, "Y", rect.top);
}

void CProgressWnd::RestorePosition() {
  CWinApp* app = AfxGetApp();
  const int x = app ? int(app->GetProfileInt(kProfileSection, "X", -1)) : -1;
  const int y = app ? int(app->GetProfileInt(kProfileSection, "Y", -1)) : -1;
  // The default of -1 stands for no saved place. Places off the primary screen count the same: an
  // x of 1920 on a screen 1920 wide, or -200 on a monitor to its left, centres the window.
  if (x < 0 || x >= GetSystemMetrics(SM_CXSCREEN) || y < 0 || y >= GetSystemMetrics(SM_CYSCREEN))
    CenterWindow();
  else
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CProgressWnd::OnEraseBkgnd(CDC* dc) {
  if (!dc) return FALSE;
  CBrush face(GetSysColor(COLOR_BTNFACE));
  CBrush* previous = dc->SelectObject(&face);
  CRect box;
  dc->GetClipBox(&box);
  dc->PatBlt(box.left, box.top, box.Width(), box.Height(), PATCOPY);
  // The old brush goes back in before face is destroyed, as a brush must not be deleted while
  // selected.
  dc->SelectObject(previous);
  return TRUE;
}
