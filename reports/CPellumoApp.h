// The report manager program's application object: loads the language file named by the
// command line and runs the report folder dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/Afx.h"

class CPellumoApp : public CWinApp {
 public:
  CPellumoApp();
  // Always FALSE: the program ends when the dialog has closed (or the language file is missing).
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

// The language folder name from the program's arguments (everything after the program name,
// joined by blanks as one command line tail).
CString PellumoLanguageFromArguments(const std::vector<std::string>& arguments);
