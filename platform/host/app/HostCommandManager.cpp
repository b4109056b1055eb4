// The command manager side of the stand-in host: add-ins' command groups and their items,
// pressing items and asking their enable states through the add-in's automation object.
#include <algorithm>

#include "platform/host/app/HostAddInUi.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/win/Shell.h"

namespace halvory::host {
namespace {


}  // namespace

// ---- groups ------------------------------------------------------------------------------

const CommandItemRecord* HostCommandGroup::FindItem(long userId) const {
  // Separators have no caller-given id, so they are skipped rather than matched by a default
  // value. With duplicate ids the first in list order wins. The pointer points into m_items and
  // holds only until the next insert.
  for (const auto& item : m_items)
    if (!item.separator && item.userId == userId) return &item;
  return nullptr;
}

// Puts the item at the asked position, or at the end when that is negative or past the size. With
// three items, position 1 gives index 1 and moves the old items 1 and 2 up, while -1 and 7 both
// give index 3. The index is true only at that moment: a later insert before it shifts the item,
// and the record keeps the position that was asked for.
long HostCommandGroup::Insert(CommandItemRecord item) {
  long at = item.position < 0 || size_t(item.position) > m_items.size() ? long(m_items.size()) : item.position;
  m_items.insert(m_items.begin() + at, std::move(item));
  return at;
}

// Add-ins hold their own references, so a group object can outlive its place in the manager. The
// requests of this class test m_removed first, so such a leftover refuses changes with
// E_UNEXPECTED. Setting an option again overwrites its earlier value.
HRESULT HostCommandGroup::SetOption(long option, long value) {
  HOST_REQUEST("ICommandGroup::SetOption");
  if (m_removed) return E_UNEXPECTED;
  m_options[option] = value;
  return S_OK;
}

HRESULT HostCommandGroup::SetDocumentTypes(long bits) {
  HOST_REQUEST("ICommandGroup::SetDocumentTypes");
  if (m_removed) return E_UNEXPECTED;
  m_documentTypes = bits;
  return S_OK;
}

HRESULT HostCommandGroup::SetHideInMenus(VARIANT_BOOL hide) {
  HOST_REQUEST("ICommandGroup::SetHideInMenus");
  if (m_removed) return E_UNEXPECTED;
  // VARIANT_TRUE is -1, but a caller may pass 1, so anything other than VARIANT_FALSE counts as
  // true.
  m_hideInMenus = hide != VARIANT_FALSE;
  return S_OK;
}

HRESULT HostCommandGroup::SetHideInToolbar(VARIANT_BOOL hide) {
  HOST_REQUEST("ICommandGroup::SetHideInToolbar");
  if (m_removed) return E_UNEXPECTED;
  m_hideInToolbar = hide != VARIANT_FALSE;
  return S_OK;
}

// The method name also forms the request name, so the two cannot drift apart. Str makes a copy of
// the text; the caller keeps its BSTR.
#define HALVORY_GROUP_TEXT_SETTER(Method, member)           \
  HRESULT HostCommandGroup::Method(BSTR path) {             \
    HOST_REQUEST("ICommandGroup::" #Method);                \
    if (m_removed) return E_UNEXPECTED;                     \
    member = Str(path);                                     \
    return S_OK;                                            \
  }
HALVORY_GROUP_TEXT_SETTER(SetSmallIconList, m_smallIconList)
HALVORY_GROUP_TEXT_SETTER(SetLargeIconList, m_largeIconList)
HALVORY_GROUP_TEXT_SETTER(SetSmallMainIcon, m_smallMainIcon)
HALVORY_GROUP_TEXT_SETTER(SetLargeMainIcon, m_largeMainIcon)
#undef HALVORY_GROUP_TEXT_SETTER

HRESULT HostCommandGroup::AddCommandItem2(BSTR name, long position, BSTR hint, BSTR toolTip, long imageIndex,
                                          BSTR callback, BSTR enableCallback, long userId, long menuToolbarOption,
                                          long* index) {
  HOST_REQUEST("ICommandGroup::AddCommandItem2");
  if (m_removed) return E_UNEXPECTED;
  CommandItemRecord item;
  item.name = Str(name);
  item.position = position;
  item.hint = Str(hint);
  item.toolTip = Str(toolTip);
  item.imageIndex = imageIndex;
  item.callback = Str(callback);
  item.enableCallback = Str(enableCallback);
  item.userId = userId;
  item.option = menuToolbarOption;
  // The index counts separators too and is not the user id, which is what Press looks items up by.
  long at = Insert(std::move(item));
  if (index) *index = at;
  return S_OK;
}

HRESULT HostCommandGroup::AddSpacer(long position, long* index) {
  HOST_REQUEST("ICommandGroup::AddSpacer");
  if (m_removed) return E_UNEXPECTED;
  CommandItemRecord item;
  item.separator = true;
  item.position = position;
  long at = Insert(std::move(item));
  if (index) *index = at;
  return S_OK;
}

HRESULT HostCommandGroup::Activate(VARIANT_BOOL* ok) {
  HOST_REQUEST("ICommandGroup::Activate");
  if (m_removed) return E_UNEXPECTED;
  // An empty group stays inactive although the request succeeds: the caller learns it from ok
  // alone, which may be null.
  m_active = !m_items.empty();
  if (ok) *ok = m_active ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ---- managers ----------------------------------------------------------------------------

HostCommandGroup* HostCommandManager::FindGroup(long userId) const {
  for (const auto& g : m_groups)
    if (g->UserId() == userId) return g.Get();
  return nullptr;
}

// Groups are detached before the list lets go of them, since an add-in's own reference may keep
// one alive after the clear.
void HostCommandManager::DetachAll() {
  for (auto& g : m_groups) g->Detach();
  m_groups.clear();
}

// An id already in use gives back the existing group as it stands: the title, tool tip, hint and
// position of the second call are dropped, and nothing in the result tells the caller so.
HRESULT HostCommandManager::CreateCommandGroup(long userId, BSTR title, BSTR toolTip, BSTR hint, long position,
                                               ICommandGroup** group) {
  HOST_REQUEST("ICommandManager::CreateCommandGroup");
  if (!group) return E_POINTER;
  HostCommandGroup* g = FindGroup(userId);
  if (!g) {
    m_groups.push_back(ComPtr<HostCommandGroup>::Attach(
        new HostCommandGroup(userId, Str(title), Str(toolTip), Str(hint), position)));
    g = m_groups.back().Get();
  }
  *group = g;
  // This reference is the caller's; the list keeps its own.
  g->AddRef();
  return S_OK;
}

HRESULT HostCommandManager::RemoveCommandGroup(long userId, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICommandManager::RemoveCommandGroup");
  auto it = std::find_if(m_groups.begin(), m_groups.end(),
                         [&](const ComPtr<HostCommandGroup>& g) { return g->UserId() == userId; });
  bool found = it != m_groups.end();
  if (found) {
    (*it)->Detach();
    m_groups.erase(it);
  }
  // Removing an unknown id is no error: the result is S_OK and ok is false.
  if (ok) *ok = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// An unknown id also answers S_OK, with a null group, so callers must test the pointer and not the
// result.
HRESULT HostCommandManager::GetCommandGroup(long userId, ICommandGroup** group) {
  HOST_REQUEST("ICommandManager::GetCommandGroup");
  if (!group) return E_POINTER;
  *group = FindGroup(userId);
  if (*group) (*group)->AddRef();
  return S_OK;
}

// ---- the add-ins' user interface -------------------------------------------------------------

HostAddInUi::~HostAddInUi() { DropAll(); }

void HostAddInUi::DropAll() {
  for (auto& m : m_managers) m->DetachAll();
  for (auto& p : m_panes) p->Drop();
}

// The predicate detaches the managers it selects; erase_if applies it once to each element, so
// none is detached twice. Panes are left alone here, unlike in DropAll.
void HostAddInUi::Forget(long cookie) {
  std::erase_if(m_managers, [cookie](const ComPtr<HostCommandManager>& m) {
    if (m->Cookie() != cookie) return false;
    m->DetachAll();
    return true;
  });
}

// Makes the manager on the first request for a cookie and finds the same one afterwards, so groups
// added earlier are still there. The pointer is borrowed: m_managers holds the reference, and
// GetCommandManager adds one for its caller.
HostCommandManager* HostAddInUi::ManagerOf(long cookie) {
  for (const auto& m : m_managers)
    if (m->Cookie() == cookie) return m.Get();
  m_managers.push_back(ComPtr<HostCommandManager>::Attach(new HostCommandManager(cookie)));
  return m_managers.back().Get();
}

namespace {

// Calls a method of the add-in's automation object by name, as the host's window does.
HRESULT CallAddInMethod(IDispatch* addIn, const std::string& method, com::Variant& result) {
  if (!addIn) return E_INVALIDARG;
  // GetIDsOfNames takes pointers to writable text, hence the copy of the const name.
  std::string name = method;
  LPOLESTR names[1] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = addIn->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // Held across the call: the method may end the add-in's own hold on the object.
  ComPtr<IDispatch> target(addIn);
  return com::InvokeMember(target.Get(), id, DISPATCH_METHOD, {}, &result);
}

}  // namespace

// Searches m_managers itself, because ManagerOf would create a manager for an unknown cookie. It
// stops at the first thing missing, group, item or working callback, and says which in error; on
// success error is left as it was.
bool HostAddInUi::Press(long cookie, long groupId, long itemUserId, std::string& error) {
  HostCommandManager* manager = nullptr;
  for (const auto& m : m_managers)
    if (m->Cookie() == cookie) manager = m.Get();
  HostCommandGroup* group = manager ? manager->FindGroup(groupId) : nullptr;
  if (!group) {
    error = "the add-in has no command group " + std::to_string(groupId);
    return false;
  }
  const CommandItemRecord* item = group->FindItem(itemUserId);
  if (!item) {
    error = "command group " + std::to_string(groupId) + " has no item " + std::to_string(itemUserId);
    return false;
  }
  // The callback may add items to its own group, which can move the records and leave item
  // dangling. The copy stays good through the call and for the message after it.
  std::string callback = item->callback;
  com::Variant result;
  HRESULT hr = CallAddInMethod(m_app->AddInObjectOf(cookie), callback, result);
  if (FAILED(hr)) {
    error = "the callback \"" + callback + "\" failed";
    return false;
  }
  return true;
}

// Gives 1 for enabled, 0 for disabled and -1 when the add-in could not be asked or its answer is
// not a number. An item without an enable callback is enabled. A nonzero answer becomes 1, so a
// VARIANT_TRUE of -1 is not mistaken for the failure value.
long HostAddInUi::EnableState(long cookie, const CommandItemRecord& item) {
  if (item.separator) return 0;
  if (item.enableCallback.empty()) return 1;
  com::Variant result;
  if (FAILED(CallAddInMethod(m_app->AddInObjectOf(cookie), item.enableCallback, result))) return -1;
  if (FAILED(result.ChangeType(VT_I4))) return -1;
  return result.lVal != 0 ? 1 : 0;
}

// ---- the application's requests -------------------------------------------------------------

HostAddInUi& HostApplication::AddInUi() {
  if (!m_addInUi) m_addInUi = std::make_shared<HostAddInUi>(this);
  return *m_addInUi;
}

// The pointer is borrowed and null for an unknown cookie. GetCommandManager uses that as its test
// for a known add-in, and CallAddInMethod turns it into E_INVALIDARG.
IDispatch* HostApplication::AddInObjectOf(long cookie) const {
  for (const auto& a : m_addInObjects)
    if (a.cookie == cookie) return a.object.Get();
  return nullptr;
}

HRESULT HostApplication::GetCommandManager(long cookie, ICommandManager** manager) {
  HOST_REQUEST("ICorvane::GetCommandManager");
  if (!manager) return E_POINTER;
  if (!AddInObjectOf(cookie)) return S_OK;  // unknown cookie: no manager
  *manager = AddInUi().ManagerOf(cookie);
  (*manager)->AddRef();
  return S_OK;
}

HRESULT HostApplication::GetCommandInProgress(VARIANT_BOOL* value) {
  HOST_REQUEST("ICorvane::GetCommandInProgress");
  if (!value) return E_POINTER;
  HOST_ANSWER(value);
  *value = AddInUi().commandInProgress ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApplication::SetCommandInProgress(VARIANT_BOOL value) {
  HOST_REQUEST("ICorvane::SetCommandInProgress");
  AddInUi().commandInProgress = value != VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApplication::ShowHelp(BSTR helpFile, long topic) {
  HOST_REQUEST("ICorvane::ShowHelp");
  std::string file = Str(helpFile);
  // Recorded before the help window is asked for, so the call is listed whatever HtmlHelp does;
  // its outcome does not change the answer.
  AddInUi().helpCalls.push_back({file, topic});
  HtmlHelp(nullptr, file.c_str(), HH_HELP_CONTEXT, DWORD_PTR(topic));
  return S_OK;
}

}  // namespace halvory::host
