/*
 * The tree holds keys and values in one child list per node and tells them apart by run-time
 * class. The typed Add methods create the values, Get and Set look them up by name and work on
 * memory alone, and LoadFromRegistry and SaveToRegistry walk the tree, each value reading or
 * writing itself through the node that holds it. A node owns its children and deletes them with
 * itself.
 */
#include "framework/CSettingsKey.h"

IMPLEMENT_SERIAL(CSettingsKey, CObject, kSettingsSchema)

namespace {
// Children tell their kind by run-time class: every value reports CSettingsValue's.
CSettingsKey* AsKey(CObject* child) {
  return child && child->IsKindOf(RUNTIME_CLASS(CSettingsKey)) ? static_cast<CSettingsKey*>(child) : nullptr;
}
CSettingsValue* AsValue(CObject* child) {
  return child && child->IsKindOf(RUNTIME_CLASS(CSettingsValue)) ? static_cast<CSettingsValue*>(child) : nullptr;
}
}  // namespace

// The path stays empty here, so OpenKey on such a node addresses the root key itself.
CSettingsKey::CSettingsKey() : m_hRoot(HKEY_CURRENT_USER) {}

CSettingsKey::CSettingsKey(const CString& name, const CString& path)
    : m_strName(name), m_strPath(path), m_hRoot(HKEY_CURRENT_USER) {}

CSettingsKey::~CSettingsKey() {
  m_hRoot = nullptr;
  DeleteAll(m_children);
}

// The child must come from new and belong to one node only, because DeleteAll deletes it. Null is
// ignored. Names are not checked for duplicates: the newer child of the same name is met first and
// hides the older one from lookups.
void CSettingsKey::AddChild(CObject* child) {
  if (child) m_children.push_front(child);
}

void CSettingsKey::DeleteAll(ChildList& list) {
  for (CObject* child : list) delete child;
  list.clear();
}

// Changes this node only: child nodes keep their own root, which starts as HKEY_CURRENT_USER. The
// previous root is returned so that a caller can put it back.
HKEY CSettingsKey::SetRootKey(HKEY root) {
  HKEY previous = m_hRoot;
  m_hRoot = root;
  return previous;
}

void CSettingsKey::AddStringValue(const CString& name, const CString& value) {
  AddChild(new CStringValue(name, value));
}
void CSettingsKey::AddShortValue(const CString& name, short value) { AddChild(new CShortValue(name, value)); }
void CSettingsKey::AddIntValue(const CString& name, int value) { AddChild(new CIntValue(name, value)); }
void CSettingsKey::AddColorValue(const CString& name, COLORREF value) {
  AddChild(new CColorValue(name, value));
}
void CSettingsKey::AddDoubleValue(const CString& name, double value) {
  AddChild(new CDoubleValue(name, value));
}
void CSettingsKey::AddPointValue(const CString& name, const CPoint& value) {
  AddChild(new CPointValue(name, value));
}
void CSettingsKey::AddRectValue(const CString& name, const CRect& value) {
  AddChild(new CRectValue(name, value));
}

// Tests the nodes below this one, not this one itself. Each child is compared before its own
// subtree is searched, and that subtree is finished before the next child.
CSettingsKey* CSettingsKey::FindKey(const CString& name) {
  for (CObject* child : m_children) {
    auto* key = AsKey(child);
    if (!key) continue;
    if (key->m_strName == name) return key;
    if (CSettingsKey* found = key->FindKey(name)) return found;
  }
  return nullptr;
}

// List order decides between equal names, not depth: if "Width" is added here first and then a
// child key that also holds "Width", the one inside the child key is returned.
CSettingsValue* CSettingsKey::FindValue(const CString& name) {
  for (CObject* child : m_children) {
    if (auto* value = AsValue(child)) {
      if (value->GetName() == name) return value;
    } else if (auto* key = AsKey(child)) {
      if (CSettingsValue* found = key->FindValue(name)) return found;
    }
  }
  return nullptr;
}

// The value found under a name is used only through the class it was declared with: a
// request of another type would read or overwrite a member of a different size.
template <class V, class T>
void CSettingsKey::Get(const CString& name, T& out) {
  // The cast yields null both for a missing name and for another class, so `out` keeps what the
  // caller put in, which can serve as the default. The search does not go on to a second value of
  // the same name when the first has the wrong type.
  if (auto* value = dynamic_cast<V*>(FindValue(name))) value->GetValue(out);
}

template <class V, class T>
void CSettingsKey::Set(const CString& name, const T& in) {
  if (auto* value = dynamic_cast<V*>(FindValue(name))) value->SetValue(in);
}

void CSettingsKey::GetValue(const CString& name, short& out) { Get<CShortValue>(name, out); }
void CSettingsKey::GetValue(const CString& name, int& out) { Get<CIntValue>(name, out); }
void CSettingsKey::GetValue(const CString& name, COLORREF& out) { Get<CColorValue>(name, out); }
void CSettingsKey::GetValue(const CString& name, double& out) { Get<CDoubleValue>(name, out); }
void CSettingsKey::GetValue(const CString& name, CString& out) { Get<CStringValue>(name, out); }
void CSettingsKey::GetValue(const CString& name, CPoint& out) { Get<CPointValue>(name, out); }
void CSettingsKey::GetValue(const CString& name, CRect& out) { Get<CRectValue>(name, out); }
void CSettingsKey::SetValue(const CString& name, const CString& value) { Set<CStringValue>(name, value); }
void CSettingsKey::SetValue(const CString& name, short value) { Set<CShortValue>(name, value); }
void CSettingsKey::SetValue(const CString& name, int value) { Set<CIntValue>(name, value); }
// COLORREF is unsigned, so the argument's type picks the overload: SetValue(name, 255) passes an
// int, looks for a CIntValue and leaves a colour value unchanged. Pass a COLORREF to reach this
// one.
void CSettingsKey::SetValue(const CString& name, COLORREF value) { Set<CColorValue>(name, value); }
void CSettingsKey::SetValue(const CString& name, double value) { Set<CDoubleValue>(name, value); }
void CSettingsKey::SetValue(const CString& name, const CPoint& value) { Set<CPointValue>(name, value); }
void CSettingsKey::SetValue(const CString& name, const CRect& value) { Set<CRectValue>(name, value); }

HKEY CSettingsKey::OpenKey() {
  HKEY key = nullptr;
  // RegCreateKeyExW opens an existing key or creates it along with missing parents, so loading
  // creates the key too when the node holds a value. Full access is requested because the same
  // handle serves reading and writing.
  if (RegCreateKeyExW(m_hRoot, m_strPath, 0, "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

// Values read from this node's key, whereas child keys use their own full path and root. Results
// of single reads are dropped, so one bad value does not stop the rest.
int CSettingsKey::LoadFromRegistry() {
  for (CObject* child : m_children) {
    if (auto* value = AsValue(child))
      value->Read(this);
    else if (auto* key = AsKey(child))
      key->LoadFromRegistry();
  }
  return 1;
}

int CSettingsKey::SaveToRegistry() {
  for (CObject* child : m_children) {
    if (auto* value = AsValue(child))
      value->Write(this);
    else if (auto* key = AsKey(child))
      key->SaveToRegistry();
  }
  return 1;
}
