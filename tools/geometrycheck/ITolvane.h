// The geometry check's automation interface as a typed (dual) interface. Macros that bind
// late reach the same methods by name through IDispatch, with dispatch ids 1 to 12 in the
// order of kTlvDispatchNames; the typed entries keep their own order below.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct ITolvane : IDispatch {
  HALVORY_IID("{071C3FC5-8509-43BF-A7E5-2A5C523C8BA0}")
  virtual HRESULT Init(long* result) = 0;
  virtual HRESULT GetShortEdgesCount(double threshold, long* status, long* result) = 0;
  virtual HRESULT GetSmallFacesCount(double threshold, long* status, long* result) = 0;
  virtual HRESULT GetSliverFacesCount(double threshold, long* status, long* result) = 0;
  virtual HRESULT GetKnifeEdgesCount(double threshold, long* status, long* result) = 0;
  virtual HRESULT GetKnifeVerticesCount(double threshold, long* status, long* result) = 0;
  virtual HRESULT GetDiscontinuousEdgesCount(long* status, long* result) = 0;
  virtual HRESULT GetDiscontinuousFacesCount(long* status, long* result) = 0;
  virtual HRESULT SaveReport(BSTR path, long* result) = 0;
  virtual HRESULT SaveReport2(BSTR path, VARIANT_BOOL storeModel, VARIANT_BOOL overwrite,
                              long* result) = 0;
  virtual HRESULT ShowResultsDialog(long* result) = 0;
  virtual HRESULT Close(long* result) = 0;
};

// The late-bound names by dispatch id (index + 1).
inline constexpr const char* kTlvDispatchNames[] = {
    "Init",
    "GetShortEdgesCount",
    "GetSmallFacesCount",
    "GetSliverFacesCount",
    "GetKnifeVerticesCount",
    "GetKnifeEdgesCount",
    "GetDiscontinuousFacesCount",
    "GetDiscontinuousEdgesCount",
    "SaveReport",
    "SaveReport2",
    "ShowResultsDialog",
    "Close",
};
