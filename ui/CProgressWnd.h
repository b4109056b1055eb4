// The floating progress window of long runs on the user-interface thread (the paint run, the
// bend drawings): a text area, a progress bar and a Cancel button. The run steps the bar, sets
// the text and lets the window take the user's input between its steps (PumpMessages); it stops
// once the user cancelled. Shown modally, the window disables the outermost enabled window above
// it (the host's frame) until it is destroyed. The caption shows the percentage as
// "<title> [<n>%]"; the window's position is kept in the application's profile.
//
// Texts come from the current resource source when the window is constructed: string 161 is
// the title, 162 the Cancel button's label (the caller has the tool's language library current).
#pragma once

#include "platform/mfc/CFont.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Controls.h"

class CProgressWnd : public CWnd {
 public:
  enum ControlId { IDC_CANCEL = 10, IDC_TEXT = 11, IDC_PROGRESS = 12 };
  enum StringId { IDS_TITLE = 161, IDS_CANCEL = 162 };

  CProgressWnd();
  ~CProgressWnd() override;

  // Makes the window and its controls and shows it; parent null: the thread's main window.
  BOOL Create(CWnd* parent, LPCTSTR caption, BOOL smooth = FALSE);
  // Makes the window when there is none (owned by the thread's main window), disables the
  // outermost enabled window of its parent chain and makes the window modal.
  BOOL ShowModal(LPCTSTR caption, BOOL smooth = FALSE);

  // Only while the window exists; SetStep answers the previous step.
  void SetRange(int lower, int upper, int step = 1);
  int SetStep(int step);
  // Shows the window and moves the bar on by the step; answers the bar's previous position (the
  // current position without a window).
  int Step();
  int SetPosition(int position);
  // printf-style text, cut at 511 bytes (never inside a character); only while the window exists.
  template <class... Args>
  void SetText(LPCTSTR format, Args&&... args) {
    SetFormattedText(halvory::platform::FormatText(format ? format : "", halvory::platform::FormatArg(args)...));
  }
  // Lets the window and the host take the input waiting in the queue, until there is none or
  // the user cancelled: Escape (when `cancelOnEscape`) or, while modal, a left-button release
  // over Cancel cancels. A quit message ends the pumping and is posted again.
  void PumpMessages(BOOL cancelOnEscape = TRUE);
  BOOL IsCancelled() const { return m_bCancelled; }
  void Show();
  void Hide();
  void Cancel();

  // Saves the position, enables the window disabled by ShowModal, and destroys the window.
  BOOL DestroyWindow() override;

  // Lays the controls out for `lines` lines of text in a window `width` wide.
  void ArrangeControls(int lines, int width);
  void SavePosition();
  void RestorePosition();

  // What the window holds, for its owner's tests.
  int GetPosition() const { return m_nPosition; }
  int GetPercentage() const { return m_nPercentage; }
  BOOL IsModal() const { return m_bModal; }
  CString GetTitle() const { return m_strTitle; }
  void SetTitle(const CString& title) { m_strTitle = title; }
  void SetPersistentPosition(BOOL persistent) { m_bPersistentPosition = persistent; }
  CStatic& GetTextControl() { return m_Text; }
  CProgressCtrl& GetProgressControl() { return m_wndProgress; }
  CButton& GetCancelButton() { return m_CancelButton; }
  CFont& GetWindowFont() { return m_font; }

  DECLARE_MESSAGE_MAP()

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  void OnCancelButton();

 private:
  void SetFormattedText(std::string text);

  HWND m_hWndDisabled = nullptr;  // the window ShowModal disabled
  BOOL m_bCancelled = FALSE;
  BOOL m_bModal = FALSE;
  BOOL m_bPersistentPosition = TRUE;
  int m_nPosition = 0;
  int m_nPercentage = 0;
  int m_nStep = 1;
  int m_nUpper = 100;
  int m_nLower = 0;
  int m_nTextLines = 4;
  CStatic m_Text;
  CProgressCtrl m_wndProgress;
  CButton m_CancelButton;
  CString m_strTitle;
  CString m_strCancelLabel;
  CFont m_font;
};
