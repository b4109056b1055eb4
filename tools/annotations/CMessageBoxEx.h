// The tool's question box: made at run time from dialog template 353 with up to five buttons
// (Yes, "yes to all", No, "no to all", Cancel), a system icon and the message. The two extra
// buttons give answers that hold for the questions still to come. The box has no close box;
// Escape answers only where there is a Cancel button.
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/mfc/Controls.h"

class CMessageBoxEx : public CDialog {
 public:
  // Loads both strings from the current resource module (the caller makes the tool's language
  // library current).
  CMessageBoxEx(UINT titleId, UINT messageId, int flags);
  ~CMessageBoxEx() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  void OnOK() override;

  // What the box shows, for whoever looks at it: the buttons' ids in order, the system icon.
  int GetButtonCount() const { return m_nButtons; }
  CWnd* GetButton(int i) const { return i >= 0 && i < m_nButtons ? &m_pButtons[i] : nullptr; }
  UINT GetIconId() const;
  CStatic* GetMessageWindow() const { return m_pMessage; }
  CStatic* GetIconWindow() const { return m_pIcon; }
  const CString& GetMessageText() const { return m_strMessage; }

 private:
  int ButtonType() const { return m_nFlags & 0xF; }

  CButton* m_pButtons = nullptr;
  int m_nButtons = 0;
  CStatic* m_pIcon = nullptr;
  CString m_strMessage;
  CStatic* m_pMessage = nullptr;
  int m_nFlags = 0;
  CString m_strTitle;
};
