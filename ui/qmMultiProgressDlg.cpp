/*
 * Routes the progress reports of an analysis to one modeless dialog, reached through a global
 * pointer that the outermost indicator sets and clears. A report updates the bar or the text
 * lines, reads the continue flag and then dispatches the dialog's own queued messages, so a Cancel
 * click is handled inside the analysis's call stack. Only the flag is guarded by a mutex; the
 * window pointer, the depth and the spinner phase are plain globals, so indicators have to be
 * nested on one thread. SetStep comes before SetProgress when the bar is to be divided into steps.
 */
#include "ui/qmMultiProgressDlg.h"

#include <algorithm>
#include <mutex>

#include "framework/CCvApp.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UiState.h"
#include "platform/win/Shell.h"

namespace {

// Guards the continue flag: Cancel and the reports meet there.
std::mutex g_continueLock;
int g_spinnerPhase = 0;
// Counts indicators even while the window is switched off, so that each destructor has its
// matching constructor.
int g_depth = 0;
qmMultiProgressDlg* g_window = nullptr;

// The class library's application-exit command: the progress window never lets it through.
constexpr WPARAM kAppExitCommand = 57665;

// A null `wnd` answers false, so a message whose handle maps to no window object goes back to the
// queue instead of being handled here.
bool IsWithin(CWnd* wnd, CWnd* window) {
  for (; wnd; wnd = wnd->GetParent())
    if (wnd == window) return true;
  return false;
}

// The class library's pre-translation: the target window, then its parents up to `top`.
bool PreTranslate(CWnd* target, CWnd* top, MSG& msg) {
  // True means that a window consumed the message and it must not be sent on. `top` gets its own
  // turn before the climb stops, so the dialog can still catch what its controls let pass.
  for (CWnd* w = target; w; w = w->GetParent()) {
    if (w->PreTranslateMessage(&msg)) return true;
    if (w == top) break;
  }
  return false;
}

}  // namespace

// ---- qmMultiProgressDlg --------------------------------------------------------------------

qmMultiProgressDlg::qmMultiProgressDlg(int stepCount, const int* stepWeights, CWnd* parent)
    : CDialog(IDD, parent), m_nStepCount(stepCount) {
  // For a null pointer or a count of 0 the vector stays empty, which SetProgress takes as equal
  // shares.
  if (stepWeights && stepCount > 0) m_pStepWeights.assign(stepWeights, stepWeights + stepCount);
}

qmMultiProgressDlg::~qmMultiProgressDlg() {
  // Covers a window that goes away by another route than its indicator: later reports then find
  // null instead of a dangling pointer.
  if (g_window == this) g_window = nullptr;
}

BOOL qmMultiProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int id : {IDC_STAGE_TEXT1, IDC_STAGE_TEXT2, IDC_NESTED_TEXT1, IDC_NESTED_TEXT2})
    if (CWnd* line = GetDlgItem(id)) line->SetWindowText("");
  if (auto* bar = DYNAMIC_DOWNCAST(CProgressCtrl, GetDlgItem(IDC_PROGRESS_BAR))) {
    // Positions are percentages of the whole run, as SetProgress computes them.
    bar->SetRange(0, 100);
    bar->SetPos(0);
  }
  return TRUE;
}

// The base handler is not called, so the window stays up until the analysis notices the flag and
// returns. Nothing here raises the flag again: one Cancel ends every nested stage run under the
// same window.
void qmMultiProgressDlg::OnCancel() {
  std::lock_guard<std::mutex> lock(g_continueLock);
  m_bContinue = false;
}

// The object frees itself once its window is gone, so it has to come from `new` and must not be
// touched after DestroyWindow.
void qmMultiProgressDlg::PostNcDestroy() { delete this; }

// `percent` is the share done of the current step and is mapped to that step's slice of the bar.
// With weights {20, 50, 30}, step 1 spans 20 to 70, and 50 percent of it puts the bar at 45.
bool qmMultiProgressDlg::SetProgress(int percent) {
  auto* bar = DYNAMIC_DOWNCAST(CProgressCtrl, GetDlgItem(IDC_PROGRESS_BAR));
  if (m_nStepCount > 0 && m_nCurrentStep >= 0) {
    double start = 0, end = 0;
    if (!m_pStepWeights.empty() && m_nCurrentStep < m_nStepCount) {
      for (int i = 0; i < m_nCurrentStep; ++i) start += m_pStepWeights[size_t(i)];
      end = start + m_pStepWeights[size_t(m_nCurrentStep)];
    } else {
      // Equal slices: step 1 of 4 spans 25 to 50. A step equal to the count also lands here, since
      // it has no weight to read, and starts at 100.
      start = 100.0 * m_nCurrentStep / m_nStepCount;
      end = 100.0 * (m_nCurrentStep + 1) / m_nStepCount;
    }
    // A negative percent means progress without a figure: the bar moves up to the start of the
    // step but never back. With a start of 25, a bar at 10 goes to 25 and one at 40 stays.
    int position = percent >= 0 ? int(start + (end - start) * percent / 100.0)
                                : int(std::max(start, double(bar ? bar->GetPos() : 0)));
    if (bar && position >= 0) bar->SetPos(position);
  } else if (bar) {
    // Without steps the percent is the bar position itself; 0 or less moves the bar on by its step
    // increment rather than resetting it.
    if (percent > 0) bar->SetPos(percent);
    else bar->StepIt();
  }
  AdvanceSpinner();
  return CanContinue();
}

void qmMultiProgressDlg::SetLine(int id, const CString& text) {
  CWnd* line = GetDlgItem(id);
  if (!line) return;
  CString current;
  line->GetWindowText(current);
  // Unchanged text is not set again, so frequent reports do not make the line repaint each time.
  if (current != text) line->SetWindowText(text);
}

bool qmMultiProgressDlg::SetMessages(int level, const CString& text1, const CString& text2) {
  SetLine(level < 2 ? IDC_STAGE_TEXT1 : IDC_NESTED_TEXT1, text1);
  SetLine(level < 2 ? IDC_STAGE_TEXT2 : IDC_NESTED_TEXT2, text2);
  return CanContinue();
}

void qmMultiProgressDlg::AdvanceSpinner() {
  if (!m_bSpinner) return;
  static const char* const kPhases[] = {"---", "\\", "|", "/"};
  if (CWnd* spinner = GetDlgItem(IDC_SPINNER)) spinner->SetWindowText(kPhases[g_spinnerPhase]);
  // Keeps the index within the four phases: 0, 1, 2, 3, then 0 again.
  g_spinnerPhase = g_spinnerPhase == 3 ? 0 : g_spinnerPhase + 1;
}

bool qmMultiProgressDlg::EnableSpinner(bool on) {
  bool previous = m_bSpinner;
  m_bSpinner = on;
  // Blanks the last phase drawn; the phase number is kept, so the spinner resumes from there when
  // switched on again.
  if (!on)
    if (CWnd* spinner = GetDlgItem(IDC_SPINNER)) spinner->SetWindowText("");
  return previous;
}

bool qmMultiProgressDlg::CanContinue() {
  bool go;
  {
    // The lock must end before the pump: OnCancel may run inside PumpMessages on this same thread
    // and takes the same non-recursive mutex. The local copy also gives an answer without reading
    // a member after the pump, which may have destroyed the window.
    std::lock_guard<std::mutex> lock(g_continueLock);
    go = m_bContinue;
  }
  // A Cancel handled by this pump shows at the next report.
  PumpMessages();
  return go;
}

void qmMultiProgressDlg::PumpMessages() {
  // Only the messages of this window and its controls are taken; the others go back to the
  // queue in their order. Messages posted while these are handled are taken in the next round.
  for (int round = 0; round < 100 && m_hWnd; ++round) {
    struct Posted {
      void* handle;
      unsigned message;
      std::uintptr_t wParam;
      std::intptr_t lParam;
    };
    std::vector<Posted> all;
    Posted p{};
    while (halvory_ui_take_posted(&p.handle, &p.message, &p.wParam, &p.lParam)) all.push_back(p);
    std::vector<Posted> mine;
    for (const Posted& m : all) {
      if (IsWithin(CWnd::FromHandle(static_cast<HWND>(m.handle)), this)) mine.push_back(m);
      else halvory_ui_post(m.handle, m.message, m.wParam, m.lParam);
    }
    if (mine.empty()) return;
    // The handle is copied because the dialog deletes itself with its window, after which m_hWnd
    // can no longer be read.
    HWND self = m_hWnd;
    for (const Posted& m : mine) {
      // A handler may have destroyed the window (or a control of it) meanwhile.
      CWnd* target = CWnd::FromHandle(static_cast<HWND>(m.handle));
      if (!target || !::IsWindow(self)) continue;
      MSG msg{static_cast<HWND>(m.handle), m.message, WPARAM(m.wParam), LPARAM(m.lParam), 0, {0, 0}};
      if (PreTranslate(target, this, msg)) continue;
      if (msg.wParam == kAppExitCommand) continue;
      target->SendMessage(msg.message, msg.wParam, msg.lParam);
    }
    // Leaves before the loop condition reads m_hWnd of an object that may be deleted.
    if (!::IsWindow(self)) return;
  }
}

int qmMultiProgressDlg::SpinnerPhase() { return g_spinnerPhase; }

void qmMultiProgressDlg::ResetSpinnerPhase() { g_spinnerPhase = 0; }

// ---- qmMultiProgressIndicator --------------------------------------------------------------

namespace {
// Whether an outermost indicator makes its window; runs that must not show one switch it off.
bool g_windowEnabled = true;
}  // namespace

// Read only when an outermost indicator is constructed, so a window already open is not affected.
void qmMultiProgressIndicator::EnableWindow(bool on) { g_windowEnabled = on; }

bool qmMultiProgressIndicator::IsWindowEnabled() { return g_windowEnabled; }

qmMultiProgressIndicator::qmMultiProgressIndicator(int stepCount, int* stepWeights) {
  // The depth rises before any early return. A nested indicator's step count and weights are
  // ignored: its SetStep and SetProgress act on the steps of the outermost one.
  if (++g_depth != 1 || !g_windowEnabled) return;
  auto* window = new qmMultiProgressDlg(stepCount, stepWeights, nullptr);
  g_window = window;
  {
    // The framework's tool application names the resources; a deliverable without one
    // (its application object is its own) has made its library current already.
    CResHandleScope resources(GetToolApp() ? GetToolApp()->GetResourceHandle() : AfxGetResourceHandle());
    window->Create(qmMultiProgressDlg::IDD, nullptr);
  }
  // g_window stays set here: the destructor still has to free the object, and CanContinue answers
  // from the flag while the pump ends at once.
  if (!window->GetSafeHwnd()) return;  // no template: the run goes on without a window
  // The host's window stays usable while the analysis runs.
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  if (main && main->GetSafeHwnd()) {
    main->EnableWindow(TRUE);
    main->SetFocus();
    CRect mainRect, own;
    main->GetWindowRect(&mainRect);
    window->GetWindowRect(&own);
    const int width = own.Width(), height = own.Height();
    // Centres the dialog on the main window before it is shown: for a main window from 100 to 900
    // and a width of 300, the left edge is 500 - 150 = 350.
    const double centreX = (mainRect.left + mainRect.right) / 2.0;
    const double centreY = (mainRect.top + mainRect.bottom) / 2.0;
    window->MoveWindow(int(centreX - width / 2.0), int(centreY - height / 2.0), width, height);
  }
  window->ShowWindow(SW_SHOW);
}

qmMultiProgressIndicator::~qmMultiProgressIndicator() {
  if (g_window && g_depth == 1) {
    qmMultiProgressDlg* window = g_window;
    // Cleared first, so that code run during the destruction finds no window to report to.
    g_window = nullptr;
    if (window->GetSafeHwnd()) window->DestroyWindow();  // deletes itself
    else delete window;
  }
  if (g_depth > 0) --g_depth;
}

// Neither redraws nor pumps; the bar moves at the next SetProgress.
void qmMultiProgressIndicator::SetStep(int step) {
  if (g_window) g_window->SetStep(step);
}

// False stands for a cancel and for a missing window alike, so a loop that must also run without
// one has to ask CanContinue.
bool qmMultiProgressIndicator::SetProgress(int percent) {
  return g_window ? g_window->SetProgress(percent) : false;
}

bool qmMultiProgressIndicator::SetMessages(int level, const CString& text1, const CString& text2) {
  return g_window ? g_window->SetMessages(level, text1, text2) : false;
}

bool qmMultiProgressIndicator::SetMessages(int level, UINT text1Id, const CString& text2) {
  if (!g_window) return false;
  CString text1;
  if (text1Id != 0) {
    // The scope closes before SetMessages pumps, so message handlers do not run under it.
    CResHandleScope resources;
    text1.LoadString(text1Id);
  }
  return g_window->SetMessages(level, text1, text2);
}

bool qmMultiProgressIndicator::CanContinue() { return g_window ? g_window->CanContinue() : true; }

bool qmMultiProgressIndicator::EnableSpinner(bool on) {
  return g_window ? g_window->EnableSpinner(on) : false;
}

void qmMultiProgressIndicator::SetTitle(const CString& title) {
  if (g_window) g_window->SetWindowText(title);
}

CString qmMultiProgressIndicator::GetTitle() {
  CString title;
  if (g_window) g_window->GetWindowText(title);
  return title;
}

qmMultiProgressDlg* qmMultiProgressIndicator::GetWindow() { return g_window; }

int qmMultiProgressIndicator::GetDepth() { return g_depth; }
