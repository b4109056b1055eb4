/*
 * Keeps a linked list of class descriptors and answers type questions from them. Registrars run
 * during static initialization and push descriptors onto the list under a mutex, which name
 * lookups also take. Kinship tests follow the base pointers instead, so they need neither the list
 * nor the lock.
 */
#include "platform/mfc/CObject.h"

#include <cstring>
#include <mutex>

namespace {

// A function-local static, so the mutex exists even when a registrar in another source file runs
// before this file's statics are set up.
std::mutex& ListMutex() {
  static std::mutex m;
  return m;
}
CRuntimeClass* g_firstClass = nullptr;

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr,
                                       nullptr};
static const halvory::platform::RuntimeClassRegistrar halvory_register_CObject(
    RUNTIME_CLASS(CObject));

halvory::platform::RuntimeClassRegistrar::RuntimeClassRegistrar(CRuntimeClass* cls) {
  std::lock_guard lock(ListMutex());
  for (CRuntimeClass* c = g_firstClass; c; c = c->m_pNextClass)
    if (c == cls) return;
  // The link lives in the descriptor itself, so linking one twice would turn the list into a loop.
  cls->m_pNextClass = g_firstClass;
  g_firstClass = cls;
}

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// A class counts as derived from itself.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (!base) return false;
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className) {
  if (!className) return nullptr;
  std::lock_guard lock(ListMutex());
  for (CRuntimeClass* c = g_firstClass; c; c = c->m_pNextClass)
    if (std::strcmp(c->m_lpszClassName, className) == 0) return c;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className) {
  CRuntimeClass* cls = FromName(className);
  return cls ? cls->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls) ? TRUE : FALSE;
}
