// The annotation tool's automation interface as a typed (dual) interface. Late-bound callers
// reach the same members by name: dispatch ids 1 to 10 in the order of kLmtDispatchNames.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct ILumetras : IDispatch {
  HALVORY_IID("{E6B4A0B4-31C9-471B-BDAF-CD68CC80128C}")
  virtual HRESULT InitPMPage(long* result) = 0;
  virtual HRESULT Close(long* result) = 0;
  virtual HRESULT FindNext(long* result) = 0;
  virtual HRESULT FindPrevious(long* result) = 0;
  virtual HRESULT Replace(long* result) = 0;
  virtual HRESULT ReplaceAll(long* result) = 0;
  virtual HRESULT get_FindText(BSTR* text) = 0;
  virtual HRESULT put_FindText(BSTR text) = 0;
  virtual HRESULT get_ReplaceText(BSTR* text) = 0;
  virtual HRESULT put_ReplaceText(BSTR text) = 0;
  virtual HRESULT get_AnnotationFilter(long* bits) = 0;
  virtual HRESULT put_AnnotationFilter(long bits) = 0;
  virtual HRESULT get_options(long* bits) = 0;
  virtual HRESULT put_options(long bits) = 0;

 protected:
  ~ILumetras() = default;
};

// The late-bound names by dispatch id (index + 1).
inline constexpr const char* kLmtDispatchNames[] = {
    "InitPMPage", "Close", "FindText", "ReplaceText", "AnnotationFilter",
    "options",    "FindNext", "FindPrevious", "Replace", "ReplaceAll",
};
