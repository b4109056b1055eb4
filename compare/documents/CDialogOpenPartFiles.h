// The comparison launcher as far as the control uses it: a modeless child dialog (template 102)
// made for one tool type, and the unlocking of the open documents when the tool closes.
#pragma once

#include "platform/mfc/CDialog.h"

class CDialogOpenPartFiles : public CDialog {
 public:
  enum { IDD = 102 };

  CDialogOpenPartFiles(CWnd* parent, long toolType);
  ~CDialogOpenPartFiles() override;

  long GetToolType() const { return m_nToolType; }
  // Every open host document that the host reports locked is unlocked.
  void UnBlockAllOpenDocuments();

 private:
  long m_nToolType;
};
