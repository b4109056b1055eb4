// The question the copy command asks when a report's package already exists at the
// destination: overwrite it, overwrite it and every further one, skip it, or stop copying.
#pragma once

#include "platform/mfc/Afx.h"

class COverWriteDlg : public CDialog {
 public:
  // Answers kept in m_nChoice.
  enum { kOverwrite = 0, kOverwriteAll = 1, kSkip = 2, kStop = 3, kNotAsked = 4 };

  explicit COverWriteDlg(CWnd* parent = nullptr);
  ~COverWriteDlg() override;

  void DoDataExchange(CDataExchange* pDX) override {}
  // Esc and the close box stop the copy.
  void OnCancel() override;

  int m_nChoice = kNotAsked;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnOverwrite();
  void OnOverwriteAll();
  void OnSkip();
  void OnStop();
  void Answer(int choice);
};
