// cvhost's command for the items of a page's combo and list boxes: a user's choice of one item,
// which the page hears about as the host tells it.
#include <ostream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/app/HostPropertyManager.h"

namespace halvory::cvhost {

const char* const kPageItemHelp =
    "  page choose <id> <item>         choose an item (from 0) of a combo or list box of the page\n";

bool ScriptRunner::RunPageItemCommand(const std::vector<std::string>& words, int line, bool& handled) {
  handled = words.size() >= 2 && words[0] == "page" && words[1] == "choose";
  if (!handled) return true;
  if (words.size() != 4) return Fail(line, "usage: page choose <id> <item>");
  host::HostPropertyPage* page = OpenPage(m_app);
  if (!page) return Fail(line, "no property-manager page is open");
  long id = 0, item = 0;
  if (!ParseLong(words[2], id)) return Fail(line, "the control id \"" + words[2] + "\" is not a whole number");
  if (!ParseLong(words[3], item)) return Fail(line, "the item \"" + words[3] + "\" is not a whole number");
  if (!page->UserSelectItem(id, int(item))) return Fail(line, "control " + words[2] + " has no item " + words[3]);
  m_out << "chose item " << item << " of " << id << "\n";
  return true;
}

}  // namespace halvory::cvhost
