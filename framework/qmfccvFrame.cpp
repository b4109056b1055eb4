/*
 * Adds menus and items to the host's menu bar unless their path is already there. For a named
 * entry, the parent and text are joined into a path, the bar is rebuilt from the host's flat list
 * of paths as a local menu tree, and that tree is searched from the top level down. Only when the
 * search fails does the request go to the host's frame. Nothing is cached between calls, so each
 * lookup reflects what the host reports at that moment.
 */
#include "framework/qmfccvFrame.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvModulePaths.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

namespace {

// The parts of a menu path from the top level down ("item@parent@top" → top, parent, item);
// empty parts are dropped.
std::vector<CString> PathFromTop(const CString& path) {
  std::vector<CString> parts;
  int start = 0;
  // Tokenize sets start to -1 when no token is left, which ends the loop; an empty path gives no
  // parts.
  for (CString part = path.Tokenize("@\n", start); start >= 0; part = path.Tokenize("@\n", start))
    parts.push_back(part);
  return {parts.rbegin(), parts.rend()};
}

// Children are held by pointer, so a node returned by Child stays valid while its siblings' vector
// grows.
struct MenuNode {
  CString text;
  bool popup = false;
  std::vector<std::unique_ptr<MenuNode>> children;

  MenuNode* Child(const CString& name) {
    for (auto& c : children)
      if (c->text == name) return c.get();
    children.push_back(std::make_unique<MenuNode>());
    children.back()->text = name;
    return children.back().get();
  }
};

// nextId is passed by reference so that numbering continues across submenus. A popup without
// children still becomes a submenu.
void FillMenu(const MenuNode& node, CMenu& menu, UINT& nextId) {
  for (const auto& child : node.children) {
    if (child->popup || !child->children.empty()) {
      CMenu sub;
      sub.CreatePopupMenu();
      FillMenu(*child, sub, nextId);
      menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&sub), child->text);
    } else {
      menu.AppendMenu(MF_STRING, nextId++, child->text);
    }
  }
}

}  // namespace

qmfccvFrame::qmfccvFrame(CCvApp* app) : m_pApp(app) {}

qmfccvFrame::~qmfccvFrame() { m_pApp = nullptr; }

bool qmfccvFrame::AddDefaultMenus(bool) { return true; }

bool qmfccvFrame::AddMenusOnce(bool& added, bool atTop) {
  if (added) return false;
  // Set before the menus are added, so a failed attempt is not repeated.
  added = true;
  return AddDefaultMenus(atTop);
}

CString qmfccvFrame::AddMenu(CString parent, CString& name, int position) {
  // Changes the caller's variable: "Tools" under "View" becomes "Tools@View". Reusing that
  // variable with the same parent would give "Tools@View@View".
  if (!parent.IsEmpty()) name = name + "@" + parent;
  if (MenuPathExists(name)) return name;
  if (IFrame* frame = m_pApp ? m_pApp->GetFramePtr() : nullptr) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    frame->AddMenu(BstrArg(name), position, &ok);
    frame->Release();
  }
  return name;
}

CString qmfccvFrame::AddMenuItem(CString parent, CString item, int position, CString hint,
                                 CString function, CString updateFunction) {
  IFrame* frame = m_pApp ? m_pApp->GetFramePtr() : nullptr;
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Separators have no path to look up, so every call adds another.
  if (item.IsEmpty()) {
    if (frame) frame->AddMenuItem(BstrArg(parent), nullptr, position, nullptr, &ok);
  } else {
    const CString full = parent.IsEmpty() ? item : item + "@" + parent;
    if (!MenuPathExists(full) && frame) {
      const CString callback =
          MenuCallbackText(CCvModulePaths(m_pApp).GetModuleName(), function, updateFunction, hint);
      frame->AddMenuItem(BstrArg(parent), BstrArg(item), position, BstrArg(callback), &ok);
    }
  }
  if (frame) frame->Release();
  return parent;
}

bool qmfccvFrame::MenuPathExists(CString path) {
  CMenu bar;
  // Without a frame the bar is empty, and any path with at least one part counts as missing.
  HostMenuBar(m_pApp, bar);
  return MenuPathExistsIn(&bar, path);
}

int qmfccvFrame::FindMenuItem(CMenu* menu, CString text) {
  if (!menu) return -1;
  const int count = menu->GetMenuItemCount();
  int index = -1;
  for (int position = 0; position < count; ++position) {
    CString itemText;
    if (menu->GetMenuString(UINT(position), itemText, MF_BYPOSITION) <= 0) continue;
    // Counts only entries with text: in "Open", separator, "Close", the last has index 1, not
    // position 2.
    ++index;
    if (itemText == text) return index;
  }
  return -1;
}

CString CallbackText(const CString& function, const CString& updateFunction, const CString& hint) {
  CString text = function;
  if (!updateFunction.IsEmpty()) text += "@" + updateFunction;
  if (!hint.IsEmpty()) text += "," + hint;
  return text;
}

CString MenuCallbackText(const CString& module, const CString& function,
                         const CString& updateFunction, const CString& hint) {
  // For example "Abc@Run@CanRun,Hint", or "Abc@Run,Hint" without an update function.
  return module + "@" + CallbackText(function, updateFunction, hint);
}

bool HostMenuBar(CCvApp* app, CMenu& bar) {
  // Done before the frame check, so that a false result still leaves a valid, empty bar.
  bar.DestroyMenu();
  bar.CreateMenu();
  IFrame* frame = app ? app->GetFramePtr() : nullptr;
  if (!frame) return false;
  MenuNode root;
  long count = 0;
  frame->GetMenuItemCount(&count);
  for (long i = 0; i < count; ++i) {
    BSTR path = nullptr, callback = nullptr;
    if (FAILED(frame->GetMenuItem(i, &path, &callback))) continue;
    const CString pathText = TakeBstr(path);
    // An empty callback marks a menu rather than a command.
    const bool popup = TakeBstr(callback).IsEmpty();
    MenuNode* node = &root;
    for (const CString& part : PathFromTop(pathText)) node = node->Child(part);
    // A separator has no path: the walk above stays at the root.
    if (node != &root && popup) node->popup = true;
  }
  frame->Release();
  UINT nextId = 1;
  FillMenu(root, bar, nextId);
  return true;
}

bool MenuPathExistsIn(CMenu* bar, const CString& path) {
  CMenu* menu = bar;
  for (const CString& part : PathFromTop(path)) {
    const int index = qmfccvFrame::FindMenuItem(menu, part);
    if (index < 0) return false;
    // GetSubMenu expects a raw position, which matches index only because HostMenuBar builds no
    // separators. A command has no submenu, so a further part is not found.
    menu = menu->GetSubMenu(index);
  }
  return true;
}

void TileMdiWindows(int flags) {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd) app->m_pMainWnd->SendMessage(WM_MDITILE, WPARAM(flags), 0);
}
