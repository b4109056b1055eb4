// The shared progress window of long analyses: a bar for the whole run, two text lines for the
// current stage and two for a nested one, a spinner that moves at every report, and Cancel.
// Analyses run on the host's user-interface thread and drive the window through scoped
// indicators; every report pumps the window's pending messages and answers whether the user
// has pressed Cancel. The outermost indicator creates and destroys the one window; nested
// ones only count.
#pragma once

#include <vector>

#include "platform/mfc/CDialog.h"

class qmMultiProgressDlg : public CDialog {
 public:
  enum { IDD = 313 };
  enum ControlId {
    IDC_PROGRESS_BAR = 381,
    IDC_STAGE_TEXT1 = 383,
    IDC_NESTED_TEXT1 = 384,
    IDC_STAGE_TEXT2 = 385,
    IDC_NESTED_TEXT2 = 386,
    IDC_SPINNER = 387,
  };

  // Weights: the share of each step in percent (stepCount entries, copied), or null.
  qmMultiProgressDlg(int stepCount, const int* stepWeights, CWnd* parent = nullptr);
  ~qmMultiProgressDlg() override;

  void SetStep(int step) { m_nCurrentStep = step; }
  bool SetProgress(int percent);
  bool SetMessages(int level, const CString& text1, const CString& text2);
  bool CanContinue();
  bool EnableSpinner(bool on);
  void PumpMessages();
  void AdvanceSpinner();

  int GetStepCount() const { return m_nStepCount; }
  int GetCurrentStep() const { return m_nCurrentStep; }
  bool IsSpinnerOn() const { return m_bSpinner; }

  BOOL OnInitDialog() override;
  void OnCancel() override;

  // The spinner's phase (0 to 3), kept across windows.
  static int SpinnerPhase();
  static void ResetSpinnerPhase();

 protected:
  void PostNcDestroy() override;

 private:
  void SetLine(int id, const CString& text);

  bool m_bContinue = true;
  int m_nStepCount;
  int m_nCurrentStep = -1;
  bool m_bSpinner = false;
  std::vector<int> m_pStepWeights;  // empty: steps share the bar equally
};

// What an analysis holds while it runs (see the top of this file).
class qmMultiProgressIndicator {
 public:
  qmMultiProgressIndicator(int stepCount, int* stepWeights = nullptr);
  ~qmMultiProgressIndicator();
  qmMultiProgressIndicator(const qmMultiProgressIndicator&) = delete;
  qmMultiProgressIndicator& operator=(const qmMultiProgressIndicator&) = delete;

  void SetStep(int step);
  // False once the user has cancelled, and when there is no window.
  bool SetProgress(int percent);
  bool SetMessages(int level, const CString& text1, const CString& text2);
  // text1 is string `text1Id` of the tool's resources (empty for 0).
  bool SetMessages(int level, UINT text1Id, const CString& text2);
  // True until Cancel was pressed (and when there is no window).
  bool CanContinue();
  // Answers the previous setting (false without a window).
  bool EnableSpinner(bool on);
  void SetTitle(const CString& title);
  CString GetTitle();

  // The window of the outermost indicator, null when none; and how many indicators are alive.
  static qmMultiProgressDlg* GetWindow();
  static int GetDepth();
  // The process-wide switch of the window: while it is off, indicators count their levels
  // but no window is made (and the run goes on as without one). On at start.
  static void EnableWindow(bool on);
  static bool IsWindowEnabled();
};
