// The class library's dispatch driver, as the drivers of the page controls use it: it holds a
// control's IDispatch and makes late-bound calls by dispatch id. A failed call raises
// COleDispatchException, as the class library does; callers that cannot bear it catch it.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

class COleDispatchException : public std::runtime_error {
 public:
  COleDispatchException(HRESULT hr, DISPID id, const std::string& description);
  HRESULT m_scError;
  DISPID m_dispid;
};

class COleDispatchDriver {
 public:
  COleDispatchDriver() = default;
  // Takes over the caller's reference when bAutoRelease is true (it is released at the end).
  explicit COleDispatchDriver(IDispatch* dispatch, bool bAutoRelease = true);
  virtual ~COleDispatchDriver();
  COleDispatchDriver(const COleDispatchDriver&) = delete;
  COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;

  void AttachDispatch(IDispatch* dispatch, bool bAutoRelease = true);
  IDispatch* DetachDispatch();
  void ReleaseDispatch();

  // One call by dispatch id (DISPATCH_METHOD, _PROPERTYGET or _PROPERTYPUT); arguments
  // first-first. Answers the result variant; throws COleDispatchException on failure or
  // without a dispatch interface.
  halvory::com::Variant InvokeHelper(DISPID id, WORD flags,
                                     std::initializer_list<halvory::com::Variant> args = {});
  halvory::com::Variant GetProperty(DISPID id, std::initializer_list<halvory::com::Variant> index = {});
  void SetProperty(DISPID id, const halvory::com::Variant& value,
                   std::initializer_list<halvory::com::Variant> index = {});

  IDispatch* m_lpDispatch = nullptr;
  bool m_bAutoRelease = true;
};
