// The report manager program: its one argument is the language of the user interface.
#include <string>
#include <vector>

#include "reports/CPellumoApp.h"
#include "reports/CPellumoDlg.h"

namespace {
CPellumoApp theApp;
}

int main(int argc, char** argv) {
  PellumoLanguage() = PellumoLanguageFromArguments(std::vector<std::string>(argv, argv + argc));
  theApp.InitInstance();
  return 0;
}
