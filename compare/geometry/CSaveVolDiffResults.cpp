#include "compare/geometry/CSaveVolDiffResults.h"

#include "compare/geometry/CAddInApp.h"
#include "framework/CResHandleScope.h"
#include "platform/win/Shell.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr int kSvStrHelpFile = 211;

}  // namespace

CString GetHelpFilePath() {
  if (!m_pTheApp) return CString();
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  const CString folder = m_pTheApp->GetLanguageFolder();
  return folder.IsEmpty() ? CString() : folder + LoadResString(kSvStrHelpFile);
}

BEGIN_MESSAGE_MAP(CSaveVolDiffResults, CDialog)
  ON_COMMAND(CSaveVolDiffResults::IDC_NO, &CSaveVolDiffResults::OnNo)
  ON_COMMAND(CSaveVolDiffResults::IDC_HELP_BUTTON, &CSaveVolDiffResults::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

void CSaveVolDiffResults::OnNo() { EndDialog(IDNO); }

void CSaveVolDiffResults::OnHelp() {
  HtmlHelp(nullptr, GetHelpFilePath().str().c_str(), HH_HELP_CONTEXT, kHelpTopic);
}

BOOL CSaveVolDiffResults::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
