// cvhost's commands for a tree-view control that a page hosts and for what a click on it shows
// in the model: the tree's items, a user's click on one, the selected entities with the notes
// shown at them, the edges drawn in a colour of their own and the notes the model keeps. The
// tree is read through its dispatch interface by member name and clicked through its window,
// as a user's mouse would: the host knows nothing of the control beyond that.
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/com/Dispatch.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/HostCallout.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/mfc/CWnd.h"

namespace halvory::cvhost {

const char* const kTreeHelp =
    "  print tree [<control id>]       the tree of a page's control (the first that has items):\n"
    "                                  items numbered 1, 1.1, ..., bold and selected ones marked\n"
    "  page tree-click <control id> <n[.m]>   click that item of the tree (its parents expand)\n"
    "  print entities                  the selected entities with their measures and notes\n"
    "  print colours                   the edges of the active document drawn in a colour\n"
    "  print notes                     the notes the active part or assembly keeps\n";

namespace {


std::string Measure(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// A tree control read and driven through its dispatch interface.
class TreeView {
 public:
  explicit TreeView(IDispatch* tree) : m_tree(tree) {}

  LONGLONG Root() { return Call("GetRootItem", {}).ToInt64(); }
  LONGLONG Next(LONGLONG item) { return Call("GetNext", {com::Variant::Long64(item)}).ToInt64(); }
  LONGLONG Child(LONGLONG item) {
    if (Call("GetChildren", {com::Variant::Long64(item)}).ToInt() <= 0) return 0;
    return Call("GetChild", {com::Variant::Long64(item)}).ToInt64();
  }
  LONGLONG Selected() { return Call("GetSelectedItem", {}).ToInt64(); }
  std::string Text(LONGLONG item) { return Get("ItemText", item).ToText(); }
  bool Bold(LONGLONG item) { return Get("Bold", item).ToBool(); }
  // The control's window (the stock property every control answers).
  HWND Window() {
    com::Variant result;
    if (FAILED(com::InvokeMember(m_tree, DISPID(-515), DISPATCH_PROPERTYGET, {}, &result))) return nullptr;
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(result.ToInt64()));
  }
  // The item at a path of 1-based positions; 0 when there is none.
  LONGLONG At(const std::vector<long>& path) {
    LONGLONG item = 0;
    for (size_t depth = 0; depth < path.size(); ++depth) {
      item = depth == 0 ? Root() : Child(item);
      for (long n = 1; item && n < path[depth]; ++n) item = Next(item);
      if (!item || path[depth] < 1) return 0;
    }
    return item;
  }
  void Print(std::ostream& out, LONGLONG first, const std::string& prefix, int depth, LONGLONG selected) {
    long n = 1;
    for (LONGLONG item = first; item; item = Next(item), ++n) {
      const std::string number = prefix + std::to_string(n);
      out << std::string(2 + 2 * depth, ' ') << number << " " << Text(item);
      if (Bold(item)) out << " [bold]";
      if (item == selected) out << " [selected]";
      out << "\n";
      if (LONGLONG child = Child(item)) Print(out, child, number + ".", depth + 1, selected);
    }
  }

 private:
  com::Variant Call(std::string_view name, std::initializer_list<com::Variant> args) {
    com::Variant result;
    com::InvokeByName(m_tree, name, DISPATCH_METHOD, args, &result);
    return result;
  }
  com::Variant Get(std::string_view name, LONGLONG item) {
    com::Variant result;
    com::InvokeByName(m_tree, name, DISPATCH_PROPERTYGET, {com::Variant::Long64(item)}, &result);
    return result;
  }
  IDispatch* m_tree;
};

com::ComPtr<IDispatch> ControlDispatch(const host::HostPageControl& control) {
  com::ComPtr<IDispatch> dispatch;
  if (IUnknown* object = control.Control())
    object->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(dispatch.Put()));
  return dispatch;
}

// The window a click on the control's area reaches: the deepest child of the control's window
// under the point (the tree window that fills the control).
HWND WindowAt(HWND control, POINT& point) {
  CWnd* wnd = CWnd::FromHandle(control);
  while (wnd) {
    CWnd* inner = nullptr;
    for (CWnd* child : wnd->GetChildren()) {
      CRect r;
      child->GetWindowRect(&r);
      if (child->IsWindowVisible() && r.PtInRect(point)) inner = child;
    }
    if (!inner) break;
    CRect r;
    inner->GetWindowRect(&r);
    point.x -= r.left;
    point.y -= r.top;
    wnd = inner;
  }
  return wnd ? wnd->GetSafeHwnd() : nullptr;
}

std::string DescribeEntity(IUnknown* object, long type) {
  std::ostringstream text;
  if (type == host::kSelEdge) {
    com::ComPtr<IEdge> edge;
    double length = 0;
    if (object && SUCCEEDED(object->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put()))) &&
        SUCCEEDED(edge->GetLength(&length)))
      text << "edge, length " << Measure(length) << " m";
    else
      text << "edge";
  } else if (type == host::kSelFace) {
    com::ComPtr<IFace2> face;
    double area = 0;
    if (object && SUCCEEDED(object->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put()))) &&
        SUCCEEDED(face->GetArea(&area)))
      text << "face, area " << Measure(area) << " m^2";
    else
      text << "face";
  } else if (type == host::kSelVertex) {
    com::ComPtr<IVertex> vertex;
    double xyz[3] = {};
    if (object && SUCCEEDED(object->QueryInterface(IID_OF(IVertex), reinterpret_cast<void**>(vertex.Put()))) &&
        SUCCEEDED(vertex->IGetPoint(xyz)))
      text << "vertex at (" << Measure(xyz[0]) << ", " << Measure(xyz[1]) << ", " << Measure(xyz[2]) << ")";
    else
      text << "vertex";
  } else {
    text << "type " << type;
  }
  return text.str();
}

}  // namespace

bool ScriptRunner::RunTreeCommand(const std::vector<std::string>& words, int line, bool& handled) {
  handled = false;
  const std::string& cmd = words[0];
  const bool print = cmd == "print" && words.size() == 2;
  const bool printTree = cmd == "print" && words.size() >= 2 && words[1] == "tree";
  const bool click = cmd == "page" && words.size() >= 2 && words[1] == "tree-click";
  if (print && (words[1] == "entities" || words[1] == "colours" || words[1] == "notes")) {
    handled = true;
    host::HostDocument* doc = Active(line);
    if (!doc) return false;
    if (words[1] == "entities") {
      m_out << "selected entities: " << doc->Selection().size() << "\n";
      for (const auto& e : doc->Selection()) {
        m_out << "  " << DescribeEntity(e.object.Get(), e.type) << ", mark " << e.mark;
        if (e.callout) m_out << ", note \"" << static_cast<host::HostCallout*>(e.callout.Get())->Describe() << "\"";
        m_out << "\n";
      }
    } else if (words[1] == "colours") {
      m_out << "coloured edges: " << doc->ColouredEdges().size() << "\n";
      for (const auto& c : doc->ColouredEdges())
        m_out << "  " << DescribeEntity(c.edge.Get(), host::kSelEdge) << ", colour (" << Measure(c.colour[0]) << ", "
              << Measure(c.colour[1]) << ", " << Measure(c.colour[2]) << ")\n";
    } else {
      const auto& notes = doc->Model().annotations;
      m_out << "notes: " << notes.size() << "\n";
      for (const auto& a : notes)
        m_out << "  " << a.name << " \"" << a.text << "\" at (" << Measure(a.position[0]) << ", "
              << Measure(a.position[1]) << ", " << Measure(a.position[2]) << ")\n";
    }
    return true;
  }
  if (!printTree && !click) return true;
  handled = true;
  if (printTree ? words.size() > 3 : words.size() != 4)
    return Fail(line, printTree ? "usage: print tree [<control id>]" : "usage: page tree-click <control id> <n[.m]>");
  host::HostPropertyPage* page = OpenPage(m_app);
  if (!page) return Fail(line, "no property-manager page is open");
  long id = 0;
  if (words.size() > 2 && !ParseLong(words[2], id))
    return Fail(line, "the control id \"" + words[2] + "\" is not a whole number");
  // The control asked for, or the first hosted control whose tree has items.
  com::ComPtr<IDispatch> dispatch;
  for (const auto& c : page->Controls()) {
    if (c->Type() != 10 || (id != 0 && c->Id() != id)) continue;
    com::ComPtr<IDispatch> candidate = ControlDispatch(*c);
    if (!candidate) continue;
    if (id != 0 || TreeView(candidate.Get()).Root()) {
      dispatch = candidate;
      id = c->Id();
      break;
    }
  }
  if (!dispatch) return Fail(line, id ? "control " + words[2] + " holds no control object" : "the page shows no tree");
  TreeView tree(dispatch.Get());
  if (printTree) {
    m_out << "tree " << id << "\n";
    tree.Print(m_out, tree.Root(), "", 0, tree.Selected());
    return true;
  }

  std::vector<long> path;
  std::istringstream parts(words[3]);
  for (std::string part; std::getline(parts, part, '.');) {
    long n = 0;
    if (!ParseLong(part, n) || n < 1) return Fail(line, "\"" + words[3] + "\" is not an item number such as 2 or 2.1");
    path.push_back(n);
  }
  const LONGLONG item = path.empty() ? 0 : tree.At(path);
  if (!item) return Fail(line, "the tree has no item " + words[3]);
  const HWND control = tree.Window();
  if (!control || !::IsWindow(control)) return Fail(line, "control " + std::to_string(id) + " shows no window");
  // The tree window fills the control: its parents are expanded and the item's label is
  // clicked where the tree shows it.
  POINT origin{0, 0};
  const HWND treeWindow = WindowAt(control, origin);
  ::SendMessage(treeWindow, TVM_ENSUREVISIBLE, 0, LPARAM(item));
  RECT label{};
  std::memcpy(&label, &item, sizeof item);
  if (!::SendMessage(treeWindow, TVM_GETITEMRECT, TRUE, LPARAM(&label)))
    return Fail(line, "item " + words[3] + " is not shown by the tree");
  const std::string text = tree.Text(item);
  const LPARAM at = MAKELPARAM(WORD(label.left + 1), WORD(label.top + 1));
  // The left button is down while it is pressed (the message's key state).
  ::SendMessage(treeWindow, WM_LBUTTONDOWN, WPARAM(0x0001), at);
  if (::IsWindow(treeWindow)) ::SendMessage(treeWindow, WM_LBUTTONUP, 0, at);
  m_out << "clicked " << words[3] << " \"" << text << "\"\n";
  return true;
}

}  // namespace halvory::cvhost
