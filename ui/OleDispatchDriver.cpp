/*
 * Holds one IDispatch pointer and sends calls and property reads through InvokeHelper, while
 * property writes go through PutProperty. m_lpDispatch and m_bAutoRelease together record
 * ownership: attaching, releasing and destruction all drop the pointer, but call Release only when
 * the flag is set. Failures become exceptions carrying the HRESULT and the dispatch id.
 */
#include "ui/OleDispatchDriver.h"

COleDispatchException::COleDispatchException(HRESULT hr, DISPID id, const std::string& description)
    : std::runtime_error(description), m_scError(hr), m_dispid(id) {}

COleDispatchDriver::COleDispatchDriver(IDispatch* dispatch, bool bAutoRelease)
    : m_lpDispatch(dispatch), m_bAutoRelease(bAutoRelease) {}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

void COleDispatchDriver::AttachDispatch(IDispatch* dispatch, bool bAutoRelease) {
  ReleaseDispatch();
  m_lpDispatch = dispatch;
  m_bAutoRelease = bAutoRelease;
}

// Gives the pointer up without Release, so a reference the driver owned passes to the caller and
// the destructor finds null.
IDispatch* COleDispatchDriver::DetachDispatch() {
  IDispatch* dispatch = m_lpDispatch;
  m_lpDispatch = nullptr;
  return dispatch;
}

void COleDispatchDriver::ReleaseDispatch() {
  if (m_lpDispatch && m_bAutoRelease) m_lpDispatch->Release();
  m_lpDispatch = nullptr;
}

halvory::com::Variant COleDispatchDriver::InvokeHelper(DISPID id, WORD flags,
                                                       std::initializer_list<halvory::com::Variant> args) {
  if (!m_lpDispatch) throw COleDispatchException(E_UNEXPECTED, id, "no dispatch interface");
  halvory::com::Variant result;
  EXCEPINFO info{};
  HRESULT hr = halvory::com::InvokeMember(m_lpDispatch, id, flags, args, &result, &info);
  if (FAILED(hr)) {
    // The description is copied out before the structure holding it is cleared. It ends up in the
    // message, as in "dispatch call 6 failed: disk full".
    std::string description = info.bstrDescription ? halvory::com::ToString(info.bstrDescription) : std::string();
    halvory::com::ClearExcepInfo(&info);
    throw COleDispatchException(hr, id, "dispatch call " + std::to_string(id) + " failed" +
                                            (description.empty() ? std::string() : ": " + description));
  }
  halvory::com::ClearExcepInfo(&info);
  return result;
}

halvory::com::Variant COleDispatchDriver::GetProperty(DISPID id,
                                                      std::initializer_list<halvory::com::Variant> index) {
  return InvokeHelper(id, DISPATCH_PROPERTYGET, index);
}

void COleDispatchDriver::SetProperty(DISPID id, const halvory::com::Variant& value,
                                     std::initializer_list<halvory::com::Variant> index) {
  if (!m_lpDispatch) throw COleDispatchException(E_UNEXPECTED, id, "no dispatch interface");
  // No EXCEPINFO is passed here, so the exception text names only the id, without the control's
  // own description.
  HRESULT hr = halvory::com::PutProperty(m_lpDispatch, id, value, index);
  if (FAILED(hr)) throw COleDispatchException(hr, id, "property put " + std::to_string(id) + " failed");
}
