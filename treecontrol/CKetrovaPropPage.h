// The control's one property page ("General", dialog template 200). It exchanges no data;
// it exists so that a container offering the control's property pages finds its class.
#pragma once

#include <atomic>

#include "platform/com/ClassFactory.h"
#include "platform/mfc/CString.h"

class CKetrovaPropPage final : public halvory::com::ComObject<IUnknown> {
 public:
  static constexpr UINT kTemplateId = 200;
  static constexpr const char* kCaption = "General";

  CKetrovaPropPage() { ++s_live; }
  UINT GetTemplateId() const { return kTemplateId; }
  CString GetCaption() const { return kCaption; }
  static long LiveCount() { return s_live.load(); }

  class CKetrovaPropPageFactory final : public halvory::com::ComObject<IClassFactory> {
   public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(BOOL lock) override;
    static long LockCount() { return s_locks.load(); }

   private:
    static std::atomic<long> s_locks;
  };

 private:
  ~CKetrovaPropPage() override { --s_live; }
  static std::atomic<long> s_live;
};
