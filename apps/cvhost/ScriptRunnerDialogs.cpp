// cvhost's answers to the dialogs of a tool beyond texts and the closing button: the check
// boxes and further buttons of the next dialog, the folder the next folder chooser picks and
// the colour the next colour dialog picks.
#include <cstdlib>

#include "apps/cvhost/ScriptRunner.h"

namespace halvory::cvhost {

// Stores the answers for dialogs that later commands will open; nothing here opens or waits for
// one. Check boxes and button presses collect in one pending dialog script, while folder and
// colour answers go straight to the scripted user agent, so the lines must come before the command
// that needs them.
const char* const kDialogHelp =
    "  check <id> 0|1                  set a check box of the next dialog (before its dialog line)\n"
    "  button <id>                     press a button of the next dialog, which stays open\n"
    "  folder <path>|cancel            answer the next folder chooser\n"
    "  colour <r> <g> <b>|cancel       pick a colour (0-255 each) in the next colour dialog\n";

// A return of true with `handled` false means the line belongs to another command group, so the
// caller must look at `handled` before trusting the result. `words` must not be empty.
bool ScriptRunner::RunDialogCommand(const std::vector<std::string>& words, int line, bool& handled) {
  handled = false;
  const std::string& cmd = words[0];
  if (cmd == "check") {
    handled = true;
    if (words.size() != 3 || (words[2] != "0" && words[2] != "1")) return Fail(line, "usage: check <id> 0|1");
    long id = 0;
    if (!ParseLong(words[1], id)) return Fail(line, "the control id \"" + words[1] + "\" is not a whole number");
    // The first check or button line creates the script and later ones add to it, so several lines
    // describe the same dialog.
    if (!m_pendingDialog) m_pendingDialog = std::make_unique<platform::DialogScript>();
    m_pendingDialog->Check(int(id), words[2] == "1" ? 1 : 0);
    return true;
  }
  if (cmd == "button") {
    handled = true;
    long id = 0;
    if (words.size() != 2 || !ParseLong(words[1], id)) return Fail(line, "usage: button <id>");
    if (!m_pendingDialog) m_pendingDialog = std::make_unique<platform::DialogScript>();
    m_pendingDialog->Click(int(id));
    return true;
  }
  if (cmd == "folder") {
    handled = true;
    if (words.size() != 2) return Fail(line, "usage: folder <path>|cancel");
    if (words[1] == "cancel")
      m_agent.ExpectFolder(std::nullopt);
    else
      m_agent.ExpectFolder(ResolvePath(words[1]));
    return true;
  }
  if (cmd == "colour") {
    handled = true;
    if (words.size() == 2 && words[1] == "cancel") {
      m_agent.ExpectColour(std::nullopt);
      return true;
    }
    if (words.size() != 4) return Fail(line, "usage: colour <r> <g> <b>|cancel");
    long rgb[3];
    // The range is tested before the casts to BYTE below, which would otherwise wrap: 256 would
    // become 0.
    for (int i = 0; i < 3; ++i)
      if (!ParseLong(words[size_t(i) + 1], rgb[i]) || rgb[i] < 0 || rgb[i] > 255)
        return Fail(line, "the colour part \"" + words[size_t(i) + 1] + "\" is not a whole number from 0 to 255");
    m_agent.ExpectColour(RGB(BYTE(rgb[0]), BYTE(rgb[1]), BYTE(rgb[2])));
    return true;
  }
  return true;
}

}  // namespace halvory::cvhost
