/*
 * Ends the question with IDNO on No, and sends both the Help button and F1 to one help handler.
 */
#include "compare/geometry/CSaveVolDiffResults.h"

#include "compare/geometry/CNvtToolTexts.h"
#include "platform/win/Shell.h"

BEGIN_MESSAGE_MAP(CSaveVolDiffResults, CDialog)
  ON_COMMAND(CSaveVolDiffResults::IDC_NO, &CSaveVolDiffResults::OnNo)
  ON_COMMAND(CSaveVolDiffResults::IDC_HELP_BUTTON, &CSaveVolDiffResults::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

void CSaveVolDiffResults::OnNo() { EndDialog(IDNO); }

void CSaveVolDiffResults::OnHelp() {
  ShowNuvantaHelp(kHelpTopic);
}

BOOL CSaveVolDiffResults::OnHelpInfo(HELPINFO*) {
  OnHelp();
  // TRUE marks the F1 request as handled.
  return TRUE;
}
