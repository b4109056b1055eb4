// cvhost's user at the windows of a pane's control and of the add-in, and of the next modal
// dialog: it prints a window's controls and acts on them as a person would (chooses, types,
// presses, checks, picks a sheet page, presses keys, clicks, right-clicks, hovers), answers the
// next pop-up menu and the next file chooser, and types into a property-manager page's text box.
#include <functional>
#include <ostream>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/app/HostAddInUi.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/UiState.h"

namespace halvory::cvhost {

// The window commands keep a current target between script lines in WindowState: a window handle,
// or a flag for the next modal dialog. `pane`, `dialog` and `next` choose the target, and later
// lines act on it. Each acting command first checks its words and packs its work into a function
// object, which runs at once on the current window or is queued for the dialog to come. Errors of
// queued actions are gathered and reported through CheckWindowProblems. The answers to menus and
// file choosers are handed to the agent ahead of the step that opens them.
const char* const kWindowHelp =
    "  window pane [n]                 act on the window of the control in the n-th open task pane\n"
    "                                  (the newest without n)\n"
    "  window dialog <caption>         act on the newest visible window with that caption\n"
    "  window size <width> <height>    size the window (a pane's control: the pane) as a user does\n"
    "  window next                     act on the next modal dialog (its actions run when it opens;\n"
    "                                  after its \"dialog\" line, on the window chosen before)\n"
    "  window print                    print the window's controls: id, kind, text, state, entries,\n"
    "                                  list cells with their drawn colours, numbered tree items\n"
    "  window choose <id> <n>|<text>   choose an entry of a combo box, list box or list view\n"
    "  window type <id> <text>         type into an edit or an editable combo box\n"
    "  window press <id>               press a button (or a toolbar's button of that command)\n"
    "  window check <id> 0|1|2         set a check box; window option <id> chooses an option\n"
    "  window page <n>                 choose a page (from 0) of the property sheet\n"
    "  window key <id>|focus escape|return|tab|delete|f1|f2|up|down|left|right|space\n"
    "  window click|right-click|double-click|hover <id> [row <n>|item <n>]\n"
    "                                  on a control, a list row (from 0) or a tree item (its number)\n"
    "  window click <id> cell <row> <column>   a click in the middle of a list view's cell\n"
    "  window focus <id>               move the focus to a control, as a click or tab into it does\n"
    "  window drop <id>|focus          open a combo box's drop-down (choose then picks from it)\n"
    "  menu <command id>|cancel        answer the next pop-up menu\n"
    "  file <path> [configuration]|cancel   answer the next file chooser\n"
    "  page type <id> <text>           type into a text box of the open property-manager page\n";

namespace {

constexpr UINT kVkDelete = 0x2E, kVkF1 = 0x70, kVkF2 = 0x71;

// A window's controls, depth first (a property sheet's active page among them).
void Descendants(CWnd* wnd, std::vector<CWnd*>& out) {
  // A child is listed before its own children, and `wnd` itself is left out. FindControl's choice
  // among equal ids rests on this order.
  for (CWnd* child : wnd->GetChildren()) {
    out.push_back(child);
    Descendants(child, out);
  }
}

// The control `id` below root, preferring a visible one (a sheet's active page).
CWnd* FindControl(CWnd* root, int id) {
  // Pages of one sheet may use the same ids. The first visible match wins; failing that, the first
  // hidden one is returned, so a caller can still reach a control that is not shown. Null means
  // that no control has the id.
  std::vector<CWnd*> all;
  Descendants(root, all);
  CWnd* hidden = nullptr;
  for (CWnd* w : all)
    if (w->GetDlgCtrlID() == id) {
      if (w->IsWindowVisible()) return w;
      if (!hidden) hidden = w;
    }
  return hidden;
}

// The toolbar below root that has a button of command `id`.
CToolBar* FindToolBarButton(CWnd* root, int id) {
  std::vector<CWnd*> all;
  Descendants(root, all);
  for (CWnd* w : all)
    if (w->GetClassName().CompareNoCase("ToolbarWindow32") == 0) {
      auto* bar = static_cast<CToolBar*>(w);
      // Separators are passed over because their id is no command, so asking for that value finds
      // no toolbar.
      for (int i = 0; i < bar->GetCount(); ++i)
        if (int(bar->GetItemID(i)) == id && bar->GetItemID(i) != ID_SEPARATOR) return bar;
    }
  return nullptr;
}

// The words returned here are also what PrintControl relies on to choose a cast, so a new kind or
// a changed word has to be matched there. A class that is not in the table is given by its own
// name.
std::string Kind(CWnd* w) {
  const CString cls = w->GetClassName();
  if (cls.CompareNoCase("Button") == 0) {
    // Button types are numbers in the low bits of the style, not separate flags, so they are
    // masked out and compared whole.
    switch (w->GetStyle() & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: return "check";
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return "option";
      case BS_GROUPBOX: return "group";
      default: return "button";
    }
  }
  static const std::pair<const char*, const char*> kinds[] = {
      {"Edit", "edit"},           {"Static", "label"},        {"ComboBox", "combo"},
      {"ListBox", "list"},        {"SysListView32", "listview"}, {"SysTreeView32", "tree"},
      {"msctls_progress32", "progress"}, {"SysTabControl32", "tabs"}, {"msctls_trackbar32", "slider"},
      {"msctls_updown32", "spin"}, {"#32770", "dialog"}, {"ToolbarWindow32", "toolbar"}, {"SysHeader32", "header"}};
  for (const auto& [name, kind] : kinds)
    if (cls.CompareNoCase(name) == 0) return kind;
  return std::string(cls.GetString());
}

// A COLORREF keeps red in its lowest byte: 0x0000FF is printed as `255 0 0`.
std::string Rgb(COLORREF c) {
  return std::to_string(GetRValue(c)) + " " + std::to_string(GetGValue(c)) + " " + std::to_string(GetBValue(c));
}

// Tree items in order (parents before children), numbered from 1.
void TreeItems(CTreeCtrl* tree, HTREEITEM item, int depth, std::vector<std::pair<HTREEITEM, int>>& out) {
  // The loop walks the siblings and the recursion goes down, so a null item, as in an empty tree,
  // adds nothing.
  for (; item; item = tree->GetNextSiblingItem(item)) {
    out.emplace_back(item, depth);
    TreeItems(tree, tree->GetChildItem(item), depth + 1, out);
  }
}

// An item's place in this list plus one is its number, both where a tree is printed and where
// `item <n>` is clicked. With A holding B, and C beside A, the numbers are 1, 2 and 3 and the
// depths 0, 1 and 0.
std::vector<std::pair<HTREEITEM, int>> TreeItems(CTreeCtrl* tree) {
  std::vector<std::pair<HTREEITEM, int>> out;
  TreeItems(tree, tree->GetRootItem(), 0, out);
  return out;
}

void PrintListView(std::ostream& out, CListCtrl* list, const std::string& indent) {
  const bool ownerDrawn = (list->GetStyle() & LVS_OWNERDRAWFIXED) != 0;
  int columns = 0;
  LVCOLUMN widthOnly{};
  widthOnly.mask = LVCF_WIDTH;
  // Columns are counted by asking for one after another until the call fails. The structure is
  // reset before each question, since the call writes into it.
  for (LVCOLUMN c = widthOnly; list->GetColumn(columns, &c); c = widthOnly) ++columns;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    out << indent << "row " << row << (list->GetItemState(row, LVIS_SELECTED) ? " selected" : "") << ":";
    std::vector<platform::DrawCall> calls;
    if (ownerDrawn) {
      // The row as its owner draws it: the background and each cell's text colour.
      CDC dc;
      // The device context records the calls instead of needing a screen, so the colours below are
      // those the owner's drawing code chose.
      dc.RecordInto(&calls);
      list->PaintItem(&dc, row);
    }
    COLORREF back = 0;
    bool hasBack = false;
    // The last fill wins, as a later one would paint over an earlier one.
    for (const auto& call : calls)
      if (call.what == "FillSolidRect" || call.what == "FillRect") {
        back = call.color;
        hasBack = true;
      }
    if (hasBack) out << " [back " << Rgb(back) << "]";
    // A view without columns still has its item text printed, as column 0.
    for (int col = 0; col < std::max(columns, 1); ++col) {
      const CString text = list->GetItemText(row, col);
      out << " \"" << text.GetString() << "\"";
      // The colour is taken from the first DrawText with exactly the cell's text; a cell drawn
      // with other text is printed without a colour.
      for (const auto& call : calls)
        if (call.what == "DrawText" && call.text == text) {
          out << " [text " << Rgb(call.color) << "]";
          break;
        }
    }
    out << "\n";
  }
}

// One line for the control itself, then its contents two blanks further in, then its child windows
// by recursion. The casts below are chosen by the kind, which comes from the window's class name.
void PrintControl(std::ostream& out, CWnd* w, const std::string& indent) {
  const std::string kind = Kind(w);
  CString text;
  w->GetWindowText(text);
  out << indent << w->GetDlgCtrlID() << " " << kind;
  if (!text.IsEmpty()) out << " \"" << text.GetString() << "\"";
  if (kind == "check" || kind == "option") {
    const int check = static_cast<CButton*>(w)->GetCheck();
    out << (check == 1 ? " on" : check == 2 ? " undecided" : " off");
  }
  if (!w->IsWindowVisible()) out << " hidden";
  if (!w->IsWindowEnabled()) out << " disabled";
  if (kind == "progress") {
    auto* p = static_cast<CProgressCtrl*>(w);
    int lower = 0, upper = 0;
    p->GetRange(lower, upper);
    out << " " << p->GetPos() << " of " << lower << ".." << upper;
  }
  out << "\n";
  const std::string inner = indent + "  ";
  if (kind == "combo") {
    auto* c = static_cast<CComboBox*>(w);
    for (int i = 0; i < c->GetCount(); ++i) {
      CString entry;
      c->GetLBText(i, entry);
      out << inner << (i == c->GetCurSel() ? "* " : "  ") << i << " \"" << entry.GetString() << "\"\n";
    }
  } else if (kind == "list") {
    auto* l = static_cast<CListBox*>(w);
    for (int i = 0; i < l->GetCount(); ++i) {
      CString entry;
      l->GetText(i, entry);
      // A list box with single selection answers through GetCurSel, one with multiple selection
      // through GetSel for each entry. GetSel gives a negative value on error, hence the test for
      // more than 0.
      out << inner << (i == l->GetCurSel() || l->GetSel(i) > 0 ? "* " : "  ") << i << " \"" << entry.GetString()
          << "\"\n";
    }
  } else if (kind == "listview") {
    PrintListView(out, static_cast<CListCtrl*>(w), inner);
  } else if (kind == "tree") {
    auto* tree = static_cast<CTreeCtrl*>(w);
    // The items as the tree's owner draws them: colours it changed are printed.
    const std::vector<CTreeCtrl::ItemColours> colours = tree->PaintColours();
    // The number runs on through the whole tree and does not restart under a parent; the depth
    // shows in the indentation alone.
    int number = 0;
    for (const auto& [item, depth] : TreeItems(tree)) {
      out << inner << std::string(std::size_t(depth) * 2, ' ') << ++number << " \""
          << tree->GetItemText(item).GetString() << "\"";
      if (item == tree->GetSelectedItem()) out << " selected";
      // The state image's index lies in bits 12 to 15. With the standard check boxes 1 is
      // unchecked and 2 is checked, so 0x2000 >> 12 = 2 counts as checked.
      if ((tree->GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2) out << " checked";
      if (tree->GetItemState(item, TVIS_BOLD) & TVIS_BOLD) out << " bold";
      for (const auto& drawn : colours)
        if (drawn.item == item && drawn.changed)
          out << " [text " << Rgb(drawn.text) << ", back " << Rgb(drawn.background) << "]";
      out << "\n";
    }
  } else if (kind == "toolbar") {
    auto* bar = static_cast<CToolBar*>(w);
    for (int i = 0; i < bar->GetCount(); ++i) {
      if (bar->GetItemID(i) == ID_SEPARATOR) continue;
      out << inner << "button " << bar->GetItemID(i) << ((bar->GetButtonStyle(i) & TBBS_DISABLED) ? " disabled" : "")
          << "\n";
    }
  } else if (kind == "tabs") {
    auto* tabs = static_cast<CTabCtrl*>(w);
    for (int i = 0; i < tabs->GetItemCount(); ++i)
      out << inner << (i == tabs->GetCurSel() ? "* " : "  ") << i << " \"" << tabs->GetItemText(i).GetString() << "\"\n";
  }
  // A combo box's inner windows are left out, since its entries are already printed above.
  if (kind == "dialog" || kind == "group" || !w->GetChildren().empty())
    for (CWnd* child : w->GetChildren())
      if (kind != "combo") PrintControl(out, child, inner);
}

bool KeyOf(const std::string& name, UINT& vk) {
  static const std::pair<const char*, UINT> keys[] = {
      {"escape", VK_ESCAPE}, {"return", VK_RETURN}, {"tab", VK_TAB}, {"delete", kVkDelete}, {"f1", kVkF1},
      {"f2", kVkF2},         {"up", VK_UP},         {"down", VK_DOWN}, {"left", VK_LEFT},    {"right", VK_RIGHT},
      {"space", VK_SPACE}};
  for (const auto& [n, k] : keys)
    if (name == n) {
      vk = k;
      return true;
    }
  return false;
}

// Windows of the suite's libraries come from their own copies of the class library: their kinds
// are told by class name.
bool IsKindByName(CWnd* w, const char* className) {
  // Walks from the window's own class up through its bases, so a derived class counts as its base
  // too. A null window gives false.
  for (const CRuntimeClass* c = w ? w->GetRuntimeClass() : nullptr; c; c = c->m_pBaseClass)
    if (std::string(c->m_lpszClassName) == className) return true;
  return false;
}

// The parent's answer is returned, and 0 stands for no parent as well as for a notification nobody
// handled; the right click below depends on that. SendMessage returns after the handler has run,
// so the header can live on the stack.
LRESULT Notify(CWnd* control, UINT code) {
  CWnd* parent = control->GetParent();
  if (!parent) return 0;
  NMHDR header{control->GetSafeHwnd(), UINT_PTR(control->GetDlgCtrlID()), code};
  return parent->SendMessage(WM_NOTIFY, WPARAM(control->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
}

}  // namespace

// What the window commands act on: a live window, or the next modal dialog.
struct ScriptRunner::WindowState {
  // A handle is kept rather than a CWnd pointer because the window may be destroyed between two
  // script lines; it is turned into an object afresh for each action.
  HWND window = nullptr;
  bool next = false;
  // A queued action runs after its own script line has returned, when there is no result left to
  // give, so its error waits here.
  std::vector<std::string> problems;  // of actions that ran inside the next dialog
  static void Delete(WindowState* s) { delete s; }
};

// Reports the first problem gathered, under the line the caller passes; with no window state or no
// problems the result is true.
bool ScriptRunner::CheckWindowProblems(int line) {
  if (!m_windows || m_windows->problems.empty()) return true;
  return Fail(line, m_windows->problems.front());
}

bool ScriptRunner::RunWindowCommand(const std::vector<std::string>& words, int line, bool& handled) {
  const std::string& cmd = words[0];
  // `page` is shared with other commands, so it is claimed here just for `page type`.
  handled = cmd == "window" || cmd == "menu" || cmd == "file" ||
            (cmd == "page" && words.size() >= 2 && words[1] == "type");
  if (!handled) return true;
  if (!m_windows) m_windows = {new WindowState, &WindowState::Delete};
  WindowState& state = *m_windows;

  if (cmd == "menu") {
    // `cancel` leaves the id at 0, which is passed on as the answer, so `menu 0` has the same
    // effect.
    long id = 0;
    if (words.size() != 2 || (words[1] != "cancel" && !ParseLong(words[1], id)))
      return Fail(line, "usage: menu <command id>|cancel");
    m_agent.ExpectMenu(UINT(id));
    return true;
  }
  if (cmd == "file") {
    if (words.size() == 2 && words[1] == "cancel") {
      m_agent.ExpectFile(std::nullopt);
      return true;
    }
    if (words.size() != 2 && words.size() != 3) return Fail(line, "usage: file <path> [configuration]|cancel");
    // Without a third word the configuration is passed as an empty string; cancelling is told
    // apart by the missing value above.
    m_agent.ExpectFile(ResolvePath(words[1]), words.size() == 3 ? words[2] : std::string());
    return true;
  }
  if (cmd == "page") {
    long id = 0;
    if (words.size() != 4 || !ParseLong(words[2], id)) return Fail(line, "usage: page type <id> <text>");
    host::HostPropertyPage* page = OpenPage(m_app);
    if (!page) return Fail(line, "no property-manager page is open");
    if (!page->UserType(id, words[3])) return Fail(line, "text box " + words[2] + " does not take typing");
    m_out << "typed \"" << words[3] << "\" into " << id << "\n";
    return true;
  }

  if (words.size() < 2) return Fail(line, "usage: window pane|dialog|next|print|choose|type|press|check|option|page|key|click ...");
  const std::string& what = words[1];
  if (what == "pane") {
    long n = 0;
    if (words.size() > 3 || (words.size() == 3 && (!ParseLong(words[2], n) || n < 1)))
      return Fail(line, "usage: window pane [n]");
    auto panes = m_app.AddInUi().OpenPanes();
    if (panes.empty()) return Fail(line, "no task pane is open");
    if (n > long(panes.size())) return Fail(line, "only " + std::to_string(panes.size()) + " task panes are open");
    // The script counts from 1: n = 2 takes panes[1]. An n of 0 can come only from leaving the
    // number out, because a written 0 is refused above, and it means the last pane in the list.
    host::HostTaskpaneView* pane = n ? panes[std::size_t(n - 1)] : panes.back();
    // A control may have no window of its own yet; then the pane's window is the target.
    state.window = pane->ControlWindow() ? pane->ControlWindow() : pane->Window();
    state.next = false;
    return true;
  }
  if (what == "dialog") {
    if (words.size() != 3) return Fail(line, "usage: window dialog <caption>");
    // The first call, without a buffer, gives the count; the second fills the buffer, which is
    // then cut to the number returned.
    std::vector<void*> handles(halvory_ui_windows(nullptr, 0));
    handles.resize(halvory_ui_windows(handles.data(), handles.size()));
    // The handles are searched from the back, so the last match in the list is taken when several
    // visible windows share a caption. The caption must match exactly.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
      CWnd* w = CWnd::FromHandle(static_cast<HWND>(*it));
      CString caption;
      if (w) w->GetWindowText(caption);
      if (w && w->IsWindowVisible() && caption == words[2].c_str()) {
        state.window = w->GetSafeHwnd();
        state.next = false;
        return true;
      }
    }
    return Fail(line, "no visible window is called \"" + words[2] + "\"");
  }
  if (what == "size") {
    long width = 0, height = 0;
    if (words.size() != 4 || !ParseLong(words[2], width) || !ParseLong(words[3], height) || width < 1 || height < 1)
      return Fail(line, "usage: window size <width> <height>");
    // A pane's control: the user drags the pane's edge, and the pane sizes and redraws it.
    for (host::HostTaskpaneView* pane : m_app.AddInUi().OpenPanes())
      if (pane->ControlWindow() && pane->ControlWindow() == state.window) {
        if (!pane->UserResize(int(width), int(height))) return Fail(line, "the pane cannot be resized");
        m_out << "sized the pane to " << width << " x " << height << "\n";
        return true;
      }
    CWnd* w = CWnd::FromHandle(state.window);
    if (!w || !w->UserResize(int(width), int(height))) return Fail(line, "no window to size");
    m_out << "sized the window to " << width << " x " << height << "\n";
    return true;
  }
  if (what == "next") {
    if (words.size() != 2) return Fail(line, "usage: window next");
    // `state.window` is left alone, so the script returns to the window chosen before once the
    // dialog's part is over. A dialog script already pending is added to, not replaced.
    state.next = true;
    if (!m_pendingDialog) m_pendingDialog = std::make_unique<platform::DialogScript>();
    return true;
  }

  // An action on the current window: now, or when the next dialog opens.
  using Action = std::function<bool(CWnd& root, std::string& error)>;
  // Every branch below either returns with a usage error or fills this in, so a badly written line
  // fails at once even when its action would wait for a dialog.
  Action action;
  // Finds a control by its written id, or the focused window for `focus`, which is taken wherever
  // it is and not just below `root`. When it returns null, `error` has been set.
  auto control = [](CWnd& root, const std::string& idText, std::string& error) -> CWnd* {
    long id = 0;
    if (idText == "focus") {
      if (CWnd* f = CWnd::GetFocus()) return f;
      error = "no window has the focus";
      return nullptr;
    }
    if (!ParseLong(idText, id)) {
      error = "the control id \"" + idText + "\" is not a whole number";
      return nullptr;
    }
    CWnd* c = FindControl(&root, int(id));
    if (!c) error = "the window has no control " + idText;
    return c;
  };
  std::ostream& out = m_out;
  // The actions hold their own copy of the words, because a queued one runs after the caller's
  // vector may be gone.
  const std::vector<std::string> w = words;

  if (what == "print") {
    if (w.size() != 2) return Fail(line, "usage: window print");
    action = [&out](CWnd& root, std::string&) {
      CString caption;
      root.GetWindowText(caption);
      out << "window \"" << caption.GetString() << "\"\n";
      for (CWnd* child : root.GetChildren()) PrintControl(out, child, "  ");
      return true;
    };
  } else if (what == "choose" || what == "type" || what == "check") {
    if (w.size() != 4) return Fail(line, "usage: window " + what + " <id> <value>");
    action = [control, w, &out](CWnd& root, std::string& error) {
      CWnd* c = control(root, w[2], error);
      if (!c) return false;
      bool ok = false;
      if (w[1] == "type") {
        ok = c->UserSetText(w[3].c_str());
      } else if (w[1] == "check") {
        long state = 0;
        ok = ParseLong(w[3], state) && c->UserSetCheck(int(state));
      } else {
        long index = -1;
        const CString kind = c->GetClassName();
        const bool combo = kind.CompareNoCase("ComboBox") == 0;
        // A whole number is an index from 0, never a text: `choose 5 2` takes the third entry even
        // if another entry reads `2`. Text is searched for when the word is no number, and a text
        // that is not found gives -1, which is refused below.
        if (!ParseLong(w[3], index)) {
          if (combo) index = static_cast<CComboBox*>(c)->FindStringExact(-1, w[3].c_str());
          if (kind.CompareNoCase("ListBox") == 0) index = static_cast<CListBox*>(c)->FindStringExact(-1, w[3].c_str());
        }
        // An open drop-down is chosen from with the mouse, which closes it. (The combo box may
        // come from another copy of the class library: it is asked by messages and its list
        // found by class name.)
        CWnd* dropped = nullptr;
        // The list is looked for while the combo box says it is open; otherwise `dropped` stays
        // null and the selection goes to the combo box itself.
        if (combo && c->SendMessage(CB_GETDROPPEDSTATE))
          for (CWnd* child : c->GetChildren())
            if (child->GetClassName().CompareNoCase("ComboLBox") == 0 && child->IsWindowVisible()) dropped = child;
        ok = index >= 0 && (dropped ? dropped->UserSelect(int(index)) : c->UserSelect(int(index)));
      }
      if (!ok) error = "control " + w[2] + " does not take \"" + w[3] + "\" (" + w[1] + ")";
      else out << w[1] << " " << w[2] << " \"" << w[3] << "\"\n";
      return ok;
    };
  } else if (what == "press" || what == "option") {
    if (w.size() != 3) return Fail(line, "usage: window " + what + " <id>");
    action = [control, w, &out](CWnd& root, std::string& error) {
      long id = 0;
      // A toolbar button is no window and has no control id, so the toolbars are tried when no
      // control carries the number. If neither is found, `control` below supplies the error.
      if (w[1] == "press" && ParseLong(w[2], id) && !FindControl(&root, int(id)))
        if (CToolBar* bar = FindToolBarButton(&root, int(id))) {
          if (!bar->UserPressButton(UINT(id))) {
            error = "toolbar button " + w[2] + " cannot be pressed";
            return false;
          }
          out << "pressed toolbar button " << w[2] << "\n";
          return true;
        }
      CWnd* c = control(root, w[2], error);
      if (!c) return false;
      if (!c->UserClick()) {
        error = "control " + w[2] + " cannot be pressed";
        return false;
      }
      out << (w[1] == "press" ? "pressed " : "chose option ") << w[2] << "\n";
      return true;
    };
  } else if (what == "page") {
    long index = 0;
    if (w.size() != 3 || !ParseLong(w[2], index)) return Fail(line, "usage: window page <n>");
    action = [index, &out](CWnd& root, std::string& error) {
      // The root is included because the window acted on may itself be the sheet.
      std::vector<CWnd*> all{&root};
      Descendants(&root, all);
      for (CWnd* c : all)
        if (IsKindByName(c, "CPropertySheet")) {
          auto* sheet = static_cast<CPropertySheet*>(c);
          if (!sheet->UserSelectPage(int(index))) {
            error = "page " + std::to_string(index) + " cannot be chosen";
            return false;
          }
          out << "page " << index << "\n";
          return true;
        }
      error = "the window holds no property sheet";
      return false;
    };
  } else if (what == "key") {
    UINT vk = 0;
    if (w.size() != 4 || !KeyOf(w[3], vk))
      return Fail(line, "usage: window key <id>|focus escape|return|tab|delete|f1|f2|up|down|left|right|space");
    action = [control, w, vk, &out](CWnd& root, std::string& error) {
      CWnd* c = control(root, w[2], error);
      if (!c) return false;
      // Printed before the key is pressed, so that it stands ahead of whatever the key causes to
      // be printed.
      out << "key " << w[3] << " at " << w[2] << "\n";
      if (!c->UserPressKey(vk)) {
        error = "control " + w[2] + " takes no keys";
        return false;
      }
      return true;
    };
  } else if (what == "focus" || what == "drop") {
    if (w.size() != 3) return Fail(line, "usage: window " + what + " <id>|focus");
    action = [control, w, &out](CWnd& root, std::string& error) {
      CWnd* c = control(root, w[2], error);
      if (!c) return false;
      bool ok = false;
      if (w[1] == "focus") {
        ok = c->UserFocus();
      } else if (c->GetClassName().CompareNoCase("ComboBox") == 0 && c->IsWindowEnabled()) {
        c->SendMessage(CB_SHOWDROPDOWN, TRUE);
        // Whether it worked is read back from the combo box, since the message that opens the list
        // does not report it.
        ok = c->SendMessage(CB_GETDROPPEDSTATE) != 0;
      }
      if (!ok) error = "control " + w[2] + (w[1] == "focus" ? " cannot take the focus" : " has no drop-down to open");
      else out << w[1] << " " << w[2] << "\n";
      return ok;
    };
  } else if (what == "click" && w.size() == 6 && w[3] == "cell") {
    // This form has six words and must be told apart before the general click below, which accepts
    // three or five.
    long row = -1, column = -1;
    if (!ParseLong(w[4], row) || !ParseLong(w[5], column)) return Fail(line, "usage: window click <id> cell <row> <column>");
    action = [control, w, row, column, &out](CWnd& root, std::string& error) {
      CWnd* c = nullptr;
      // The list view of that id (a dialog's OK button may share it).
      std::vector<CWnd*> all;
      Descendants(&root, all);
      long id = 0;
      if (ParseLong(w[2], id))
        for (CWnd* v : all)
          if (v->GetDlgCtrlID() == int(id) && IsKindByName(v, "CListCtrl") && v->IsWindowVisible()) c = v;
      // The usual lookup serves when no visible list view has the id, and also for `focus`, which
      // is no number. The kind is checked again afterwards, so any other control ends in the error
      // below.
      if (!c) c = control(root, w[2], error);
      if (!c) return false;
      auto* list = IsKindByName(c, "CListCtrl") ? static_cast<CListCtrl*>(c) : nullptr;
      if (!list || !list->UserClickCell(int(row), int(column))) {
        error = "control " + w[2] + " shows no cell " + w[4] + " " + w[5];
        return false;
      }
      out << "click " << w[2] << " cell " << w[4] << " " << w[5] << "\n";
      return true;
    };
  } else if (what == "click" || what == "right-click" || what == "double-click" || what == "hover") {
    long index = -1;
    const bool sub = w.size() == 5;
    if (!(w.size() == 3 || (sub && (w[3] == "row" || w[3] == "item") && ParseLong(w[4], index))))
      return Fail(line, "usage: window " + what + " <id> [row <n>|item <n>]");
    action = [control, w, index, sub, &out](CWnd& root, std::string& error) {
      long id = 0;
      // Hovering over a toolbar button shows its tip, which is printed as the result. As with
      // pressing, a control of that id comes first.
      if (w[1] == "hover" && !sub && ParseLong(w[2], id) && !FindControl(&root, int(id)))
        if (CToolBar* bar = FindToolBarButton(&root, int(id))) {
          const CString tip = bar->UserHoverButton(UINT(id));
          out << "hover toolbar button " << w[2] << ": \"" << tip.GetString() << "\"\n";
          return true;
        }
      CWnd* c = control(root, w[2], error);
      if (!c) return false;
      const std::string& how = w[1];
      CRect at;
      // The target area starts as the whole control and is narrowed to a row or an item below; its
      // centre is where the pointer hovers or the context menu is asked for.
      c->GetClientRect(&at);
      if (sub && w[3] == "row") {
        auto* list = IsKindByName(c, "CListCtrl") ? static_cast<CListCtrl*>(c) : nullptr;
        if (!list || index < 0 || index >= list->GetItemCount()) {
          error = "control " + w[2] + " has no row " + w[4];
          return false;
        }
        list->GetItemRect(int(index), &at, LVIR_BOUNDS);
        // A click selects the row before the control's parent is notified, so a handler that reads
        // the selection sees the new one. Hovering leaves the selection as it was.
        if (how != "hover") list->UserSelect(int(index));
      } else if (sub) {
        auto* tree = IsKindByName(c, "CTreeCtrl") ? static_cast<CTreeCtrl*>(c) : nullptr;
        auto items = tree ? TreeItems(tree) : std::vector<std::pair<HTREEITEM, int>>{};
        // A control that is no tree gives an empty list and fails here for every number, so `tree`
        // is not null below. Items count from 1, rows from 0.
        if (index < 1 || index > long(items.size())) {
          error = "control " + w[2] + " has no item " + w[4];
          return false;
        }
        HTREEITEM item = items[std::size_t(index - 1)].first;
        // An item under a collapsed parent has no rectangle, so it is brought into view before its
        // place is asked for.
        tree->EnsureVisible(item);
        tree->GetItemRect(item, &at, TRUE);
        if (how != "hover") tree->UserSelectItem(item);
      }
      out << how << " " << w[2] << (sub ? " " + w[3] + " " + w[4] : std::string()) << "\n";
      if (how == "hover") return c->UserMouseMove(at.CenterPoint(), true);
      if (how == "right-click") {
        // The control tells its parent; unheard, the right click becomes a context menu.
        if (!Notify(c, NM_RCLICK) && ::IsWindow(c->GetSafeHwnd())) {
          // The rectangle is in client coordinates, while WM_CONTEXTMENU carries a screen
          // position.
          c->ClientToScreen(reinterpret_cast<LPRECT>(&at));
          const CPoint screen = at.CenterPoint();
          c->SendMessage(WM_CONTEXTMENU, WPARAM(c->GetSafeHwnd()), MAKELPARAM(WORD(screen.x), WORD(screen.y)));
        }
        // The command of a menu chosen there comes posted: the host's loop takes it before the
        // user's next step.
        MSG waiting{};
        while (PeekMessage(&waiting, nullptr, 0, 0, PM_NOREMOVE) && waiting.message != WM_QUIT) AfxPumpMessage();
        return true;
      }
      // A control that takes a plain click itself is finished here. A row or an item, or a control
      // that refuses the click, gets the focus and has its parent notified instead.
      if (!sub && c->UserClick()) return true;
      c->UserFocus();
      Notify(c, how == "double-click" ? NM_DBLCLK : NM_CLICK);
      return true;
    };
  } else {
    return Fail(line, "window knows pane, dialog, next, print, choose, type, press, check, option, page, key, "
                      "click, right-click, double-click, hover, focus and drop, not \"" + what + "\"");
  }

  // The next dialog's "dialog" line ends its script: actions go to the window chosen before.
  if (state.next && !m_pendingDialog) state.next = false;
  if (state.next) {
    // The WindowState belongs to the runner, so its address still holds when the queued action
    // runs; the action itself is copied into the script.
    WindowState* s = &state;
    m_pendingDialog->Do([action, s](CDialog& dialog) {
      std::string error;
      if (!action(dialog, error)) s->problems.push_back("in the next dialog: " + error);
    });
    return true;
  }
  // Gives null when no window was ever chosen or the chosen one is gone, and both end in the same
  // message.
  CWnd* root = CWnd::FromHandle(state.window);
  if (!root) return Fail(line, "no window to act on (window pane|dialog|next first)");
  std::string error;
  // The action may have closed the window, so `root` is not used after this.
  if (!action(*root, error)) return Fail(line, error);
  // Back in the host's loop after the user's step: what the step posted is taken now.
  MSG waiting{};
  while (PeekMessage(&waiting, nullptr, 0, 0, PM_NOREMOVE) && waiting.message != WM_QUIT) AfxPumpMessage();
  return true;
}

}  // namespace halvory::cvhost
