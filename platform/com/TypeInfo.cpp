/*
 * Answers name, id and GUID queries from an InterfaceDescription that TypeInfo holds by reference,
 * so the description must outlive it. Searches run in declaration order, and the first match wins.
 */
#include "platform/com/TypeInfo.h"

namespace halvory::com {

DISPID InterfaceDescription::IdOfName(std::string_view memberName) const {
  for (const TypeMember& m : members)
    if (NamesEqual(m.name, memberName)) return m.id;
  return DISPID_UNKNOWN;
}

const TypeMember* InterfaceDescription::Find(DISPID id) const {
  for (const TypeMember& m : members)
    if (m.id == id) return &m;
  return nullptr;
}

HRESULT TypeInfo::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) {
  if (!rgszNames || !pMemId) return E_POINTER;
  if (cNames == 0) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < cNames; ++i) {
    // Entries after the first are parameter names, which the description does not hold. They get
    // DISPID_UNKNOWN and make the call return DISP_E_UNKNOWNNAME, though pMemId[0] may still hold
    // a valid id.
    pMemId[i] = i == 0 && rgszNames[0] ? m_description.IdOfName(rgszNames[0]) : DISPID_UNKNOWN;
    if (pMemId[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT TypeInfo::GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) {
  if (!rgBstrNames || !pcNames) return E_POINTER;
  *pcNames = 0;
  const TypeMember* member = m_description.Find(memid);
  if (!member) return TYPE_E_ELEMENTNOTFOUND;
  if (cMaxNames == 0) return S_OK;
  // The caller owns this string and frees it.
  rgBstrNames[0] = SysAllocStringFrom(member->name);
  *pcNames = 1;
  return S_OK;
}

HRESULT TypeInfo::GetGuid(GUID* guid) {
  if (!guid) return E_POINTER;
  *guid = m_description.iid;
  return S_OK;
}

}  // namespace halvory::com
