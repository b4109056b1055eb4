/*
 * Loads strings from the tool's language file and builds the help path and the result messages
 * from them. The string loads here run while a scope object keeps the tool's resource module
 * current, so callers need not switch modules first. A result code goes through the table to a
 * message id, then to the loaded text, and last to the formatter that puts in the arguments.
 */
#include "compare/geometry/CNvtToolTexts.h"

#include "compare/geometry/CAddInApp.h"
#include "framework/CResHandleScope.h"
#include "platform/win/Shell.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr int kTtStrHelpFile = 211;

struct TtErrorText {
  int code, message;
};

// The result codes that have a message, and their messages.
constexpr TtErrorText kTtErrorTexts[] = {{1, 186}, {2, 3},    {3, 184}, {4, 181},   {5, 212},  {6, 182},
                                         {7, 2827}, {8, 2834}, {9, 183}, {12, 2886}, {26, 2896}};

int TtErrorMessage(int code) {
  for (const TtErrorText& t : kTtErrorTexts)
    if (t.code == code) return t.message;
  // 0 stands for "no message", so no entry in the table may use 0 as its message id.
  return 0;
}

}  // namespace

CString LoadToolString(int id) {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  return LoadResString(id);
}

CString GetNuvantaHelpFilePath() {
  if (!m_pTheApp) return CString();
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  const CString folder = m_pTheApp->GetLanguageFolder();
  // Folder and file name are joined as they stand, so the folder has to bring its own closing
  // separator. An empty folder gives an empty path instead of a bare file name.
  return folder.IsEmpty() ? CString() : folder + LoadResString(kTtStrHelpFile);
}

void ShowNuvantaHelp(unsigned topic) { HtmlHelp(nullptr, GetNuvantaHelpFilePath().str().c_str(), HH_HELP_CONTEXT, topic); }

CString FormatErrorMessage(int code, std::initializer_list<qmsrvFormatArg> args) {
  const int message = TtErrorMessage(code);
  if (message == 0) return CString();
  return qmsrvFormatText(LoadToolString(message), args);
}
