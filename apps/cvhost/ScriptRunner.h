// The script language of cvhost: one command per line, words separated by blanks, "double
// quotes" around words with blanks, '#' starts a comment. ${samples} and ${script} stand for
// the samples folder and the script's folder. Commands are listed by `help`.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/WinTypes.h"

namespace halvory::host {
class HostPropertyPage;
}

namespace halvory::cvhost {

// A whole number written out in full (no sign of anything after it); false otherwise.
bool ParseLong(const std::string& s, long& out);
// A number written out in full; false otherwise.
bool ParseDouble(const std::string& s, double& out);
// The newest property-manager page the host shows; null when none is open.
host::HostPropertyPage* OpenPage(host::HostApplication& app);
// Text from a model (a name, a parameter, a title) as cvhost prints it: control characters
// escaped (\n, \r, \t, else \xHH), so that one item stays on one line.
std::string Printable(const std::string& text);

class ScriptRunner {
 public:
  ScriptRunner(host::HostApplication& app, std::ostream& out, std::ostream& err);
  ~ScriptRunner();

  void SetVariable(const std::string& name, const std::string& value);
  // Loads an add-in the way the host does (InitUserDLL3 with the application): by library
  // path, or by COM class ("{CLSID}" or ProgID) through the class registry.
  bool LoadAddIn(const std::string& pathOrClass);
  // Runs a whole script; stops at the first failing line. True when every line succeeded.
  bool RunFile(const std::string& path);
  bool RunText(const std::string& text, const std::string& name);
  // One line (for tests); `lineNumber` is used in messages.
  bool RunLine(const std::string& line, int lineNumber);
  // One line already split into words with its variables replaced.
  bool RunWords(const std::vector<std::string>& words, int lineNumber);

 private:
  struct Command;
  bool Fail(int line, const std::string& message);
  // The view's picture and the page's options and slider (ScriptRunnerView.cpp); `handled`
  // false for any other command.
  bool RunViewCommand(const std::vector<std::string>& words, int line, bool& handled);
  // A page's tree control, the selection with its notes, coloured edges and the model's notes
  // (ScriptRunnerTree.cpp); `handled` false for any other command.
  bool RunTreeCommand(const std::vector<std::string>& words, int line, bool& handled);
  // Check boxes of the next dialog and the next folder chooser (ScriptRunnerDialogs.cpp).
  bool RunDialogCommand(const std::vector<std::string>& words, int line, bool& handled);
  // A choice in a page's combo or list box (ScriptRunnerPageItems.cpp).
  bool RunPageItemCommand(const std::vector<std::string>& words, int line, bool& handled);
  bool RunPagePick(const std::vector<std::string>& words, int line);
  // The user's Escape or click at a chosen message pump of the commands that follow
  // (ScriptRunnerInput.cpp); CheckPlannedInput fails for input whose pump never came.
  bool RunInputCommand(const std::vector<std::string>& words, int line, bool& handled);
  bool CheckPlannedInput(int line);
  // The windows of panes, the add-in and the next dialog, pop-up menus, file choosers and
  // typing into a page (ScriptRunnerWindows.cpp); CheckWindowProblems fails for actions that
  // could not be done inside the next dialog.
  bool RunWindowCommand(const std::vector<std::string>& words, int line, bool& handled);
  bool CheckWindowProblems(int line);
  // The application's text preferences, the sheets of drawings and the configurations of
  // documents (ScriptRunnerDrawings.cpp).
  bool RunDrawingCommand(const std::vector<std::string>& words, int line, bool& handled);
  std::string Expand(const std::string& word) const;
  std::string ResolvePath(const std::string& path) const;
  host::HostDocument* Active(int line);
  void PrintState();
  void PrintFeatures(host::HostDocument* doc);
  void PrintMass(host::HostDocument* doc);

  host::HostApplication& m_app;
  std::ostream& m_out;
  std::ostream& m_err;
  std::string m_scriptName = "script";
  std::vector<std::pair<std::string, std::string>> m_variables;
  platform::ScriptedUserAgent m_agent;
  std::unique_ptr<platform::ScopedUserAgent> m_agentScope;
  std::unique_ptr<platform::DialogScript> m_pendingDialog;
  HMODULE m_addIn = nullptr;
  std::string m_addInPath;
  std::size_t m_journalPlayed = 0;  // host journal lines up to here were played by "play-journal new"
  // While a refusal is expected (expect-refusal), the failure messages go here.
  std::ostream* m_refusal = nullptr;
  struct InputPlan;
  std::unique_ptr<InputPlan, void (*)(InputPlan*)> m_inputPlan{nullptr, nullptr};
  struct WindowState;
  std::unique_ptr<WindowState, void (*)(WindowState*)> m_windows{nullptr, nullptr};
  // Task panes the script made itself and pages drawn by a browser (ScriptRunnerPanes.cpp).
  bool RunPaneCommand(const std::vector<std::string>& words, int line, bool& handled);
  // Last: its panes go before anything else of the runner.
  struct PaneState;
  std::unique_ptr<PaneState, void (*)(PaneState*)> m_panes{nullptr, nullptr};
};

// Help lines of the commands RunViewCommand takes.
extern const char* const kViewHelp;
extern const char* const kTreeHelp;
// Help lines of the commands RunDialogCommand takes.
extern const char* const kDialogHelp;
extern const char* const kPageItemHelp;
extern const char* const kInputHelp;
extern const char* const kWindowHelp;
extern const char* const kDrawingHelp;
extern const char* const kPaneHelp;

// The program: parses the command line, runs the script, answers the exit code (0 success,
// 1 the script failed, 2 bad command line).
int RunCvhost(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace halvory::cvhost
