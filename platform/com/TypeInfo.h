// The type information a type library gives of one dispatch interface: its id and its
// members' names by dispatch id. Controls answer it from IDispatch::GetTypeInfo, so a client
// that resolves names through the type library sees the library's names, which may differ from
// the names of the object's own dispatch table.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

namespace halvory::com {

struct TypeMember {
  DISPID id;
  std::string name;
};

// What a type library declares of one dispatch interface (one description per class, shared).
struct InterfaceDescription {
  GUID iid{};
  std::string name;
  std::vector<TypeMember> members;
  // DISPID_UNKNOWN when the interface declares no member of that name (case ignored).
  DISPID IdOfName(std::string_view memberName) const;
  const TypeMember* Find(DISPID id) const;
};

class TypeInfo final : public ComObject<ITypeInfo> {
 public:
  explicit TypeInfo(const InterfaceDescription& description) : m_description(description) {}
  HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override;
  HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
  HRESULT GetGuid(GUID* guid) override;

 private:
  const InterfaceDescription& m_description;
};

}  // namespace halvory::com
