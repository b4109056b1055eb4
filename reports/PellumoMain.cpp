// The report manager program: its one argument is the language of the user interface.
#include <string>
#include <vector>

#include "reports/CPellumoApp.h"
#include "reports/CPellumoDlg.h"

int main(int argc, char** argv) {
  // Made on entry, once the class library's own objects exist.
  static CPellumoApp theApp;
  PellumoLanguage() = PellumoLanguageFromArguments(std::vector<std::string>(argv, argv + argc));
  theApp.InitInstance();
  return 0;
}
