/*
 * Runs the whole program inside InitInstance: it loads the language library found below the
 * program's folder, makes it the source of resources, shows the dialog modally and then puts the
 * previous resource handle back. PellumoLanguage must be filled in by then, because the library
 * path and the dialog's help path are both built from it. Without the library no window appears.
 */
#include "reports/CPellumoApp.h"

#include "framework/CCvApp.h"
#include "framework/CPathSplitter.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "reports/CPellumoDlg.h"
#include "reports/PellumoResource.h"

namespace {

// A language names one folder below "lang": no separator may lead elsewhere, nor a dot name.
bool IsLanguageFolderName(const CString& language) {
  if (language.IsEmpty() || language == "." || language == "..") return false;
  for (char c : language.view())
    if (halvory::platform::IsPathSeparator(c)) return false;
  return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPellumoApp, CWinApp)
END_MESSAGE_MAP()

CPellumoApp::CPellumoApp() : CWinApp("Pellumo") {}

CString PellumoLanguageFromArguments(const std::vector<std::string>& arguments) {
  CString tail;
  // Starts at 1 to pass over the program name: {"Pellumo.exe", "a", "b"} gives "a b". No arguments
  // give an empty string, which IsLanguageFolderName refuses.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (i > 1) tail += " ";
    tail += CString(arguments[i]);
  }
  return tail;
}

BOOL CPellumoApp::InitInstance() {
  const CString folder = CPellumoDlg::GetProgramFolder();
  const CString library = folder + "lang/" + PellumoLanguage() + "/PellumoRes.dll";
  // A refused language name loads nothing and still names the library asked for.
  HINSTANCE resources = LoadResourceLibraryOrSay(IsLanguageFolderName(PellumoLanguage()) ? library : CString(), library);
  if (!resources) return FALSE;
  HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(resources);
  {
    // The inner block ends the dialog's life before its resource library is freed.
    // ShowListingProgress reaches the dialog through m_pMainWnd, so that is set before DoModal.
    CPellumoDlg dialog(IDD_PELLUMO_DIALOG, nullptr, 0);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  halvory::platform::FreeResourceLibrary(resources);
  AfxSetResourceHandle(previous);
  return FALSE;
}
