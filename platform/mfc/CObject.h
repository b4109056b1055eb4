// The root of the class library's object tree, with run-time class information: each class
// that declares itself dynamic carries a CRuntimeClass naming it and its base, so that
// IsKindOf works without C++ RTTI and dynamically creatable classes can be created by name.
#pragma once

#include "platform/mfc/UiTypes.h"

// Markers and checks of the class library's sources. Checks are those of a release build:
// ASSERT compiles its condition without running it, VERIFY runs it.
#ifndef afx_msg
#define afx_msg
#endif
#ifndef AFX_EXT_CLASS
#define AFX_EXT_CLASS
#endif
#ifndef ASSERT
#define ASSERT(f) ((void)sizeof(!(f)))
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)sizeof(p))
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif
#ifndef UNUSED_ALWAYS
#define UNUSED_ALWAYS(x) ((void)(x))
#endif

class CObject;
class CArchive;
class CDumpContext;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serializable
  CObject* (*m_pfnCreateObject)();  // null: not dynamically creatable
  CRuntimeClass* m_pBaseClass;
  CRuntimeClass* m_pNextClass;  // registration list, kept by the library

  // A new object of the class, or null when the class is not dynamically creatable.
  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;

  // Registered classes by name (exact case). Null when no such class is registered.
  static CRuntimeClass* FromName(LPCSTR className);
  static CObject* CreateObject(LPCSTR className);
};

namespace halvory::platform {
// Adds a class to the by-name list (the IMPLEMENT_ macros do it at start-up).
struct RuntimeClassRegistrar {
  explicit RuntimeClassRegistrar(CRuntimeClass* cls);
};
}  // namespace halvory::platform

class CObject {
 public:
  static CRuntimeClass classCObject;

  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  virtual void Serialize(CArchive&) {}
  virtual void AssertValid() const {}
  virtual void Dump(CDumpContext&) const {}

  BOOL IsKindOf(const CRuntimeClass* cls) const;
  BOOL IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

 protected:
  CObject() = default;
  // Objects of the library are identities, not values.
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name) \
 public:                            \
  static CRuntimeClass class##class_name; \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define HALVORY_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, pfnNew)           \
  CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)), schema, \
                                                 pfnNew, RUNTIME_CLASS(base_class_name),       \
                                                 nullptr};                                     \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }     \
  static const ::halvory::platform::RuntimeClassRegistrar halvory_register_##class_name(        \
      RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  HALVORY_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                      \
  CObject* class_name::CreateObject() { return new class_name; }             \
  HALVORY_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, \
                                 &class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                 \
  CObject* class_name::CreateObject() { return new class_name; }             \
  HALVORY_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, UINT(schema), \
                                 &class_name::CreateObject)

// The checked downcast of the class library: null when the object is not of the class.
inline CObject* HalvoryDynamicDownCast(CRuntimeClass* cls, CObject* object) {
  return object && object->IsKindOf(cls) ? object : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(HalvoryDynamicDownCast(RUNTIME_CLASS(class_name), (object))))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
