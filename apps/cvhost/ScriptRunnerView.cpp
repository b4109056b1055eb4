// cvhost's commands for what a user sees and does in a view and on a page beyond buttons,
// checks and numbers: the picture of the active view (the host's shading and what add-ins
// draw into it), the page's option buttons and sliders.
#include <cstdlib>
#include <ostream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/app/HostPropertyManager.h"

namespace halvory::cvhost {

// RunViewCommand turns a line of words into one action on the active document's view or on the
// open property page, and prints a line when it worked. Words are checked first, then the document
// or page is looked up, then the action runs; a refusal at any step becomes a Fail with the line
// number. Other commands, and `page` with other second words, return true with `handled` false.
const char* const kViewHelp =
    "  picture <file.png|.jpg|.bmp>    save the active view as the screen shows it\n"
    "  page option <id>                choose an option button of the open page\n"
    "  page slide <id> <position>      move a slider of the open page\n";

bool ScriptRunner::RunViewCommand(const std::vector<std::string>& words, int line, bool& handled) {
  handled = false;
  const std::string& cmd = words[0];
  if (cmd == "picture") {
    handled = true;
    if (words.size() != 2) return Fail(line, "usage: picture <file.png|.jpg|.bmp>");
    host::HostDocument* doc = Active(line);
    if (!doc) return false;
    host::HostModelView* view = doc->ActiveView();
    if (!view) return Fail(line, doc->Title() + " shows no view");
    const std::string path = ResolvePath(words[1]);
    BSTR file = SysAllocStringFrom(path);
    // Starts as false, so a SaveImage that returns without setting it counts as a failure. The
    // picture is asked for at 800 by 600, whatever the view's own size.
    VARIANT_BOOL ok = VARIANT_FALSE;
    view->SaveImage(file, 800, 600, &ok);
    SysFreeString(file);
    if (!ok) return Fail(line, "the picture " + path + " could not be written: " + m_app.StatusText());
    m_out << "picture " << path << "\n";
    return true;
  }
  if (cmd != "page" || words.size() < 2 || (words[1] != "option" && words[1] != "slide")) return true;
  handled = true;
  const bool option = words[1] == "option";
  if (words.size() != (option ? 3u : 4u))
    return Fail(line, option ? "usage: page option <id>" : "usage: page slide <id> <position>");
  host::HostPropertyPage* page = OpenPage(m_app);
  if (!page) return Fail(line, "no property-manager page is open");
  long id = 0, position = 0;
  if (!ParseLong(words[2], id)) return Fail(line, "the control id \"" + words[2] + "\" is not a whole number");
  if (option) {
    if (!page->UserChooseOption(id)) return Fail(line, "option " + words[2] + " cannot be chosen");
    m_out << "option " << id << "\n";
    return true;
  }
  // The position is parsed after the page and the id are settled, so a bad id is reported before a
  // bad position.
  if (!ParseLong(words[3], position)) return Fail(line, "\"" + words[3] + "\" is not a whole number");
  if (!page->UserSlide(id, position)) return Fail(line, "slider " + words[2] + " does not take " + words[3]);
  m_out << "slider " << id << " = " << position << "\n";
  return true;
}

}  // namespace halvory::cvhost
