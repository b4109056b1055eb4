// The geometry compare tool's automation object: macros compare two files by path, close the
// current comparison and save its volume results. One object per module, living on its
// references; the loader reaches it through the export GetToolObject2. Every method forwards
// to the programming interface (qmnvtCvAPI.h) and answers its qmError_e code; no failure is an
// automation exception.
#pragma once

#include "compare/geometry/INuvanta.h"
#include "journal/qmDualInterface.h"
#include "platform/mfc/CCmdTarget.h"

struct ICorvane;

class qmnvtcvInterface : public CCmdTarget {
  DECLARE_DYNCREATE(qmnvtcvInterface)

 public:
  qmnvtcvInterface();

  // The module's object (made when there is none; no reference added) and the host its
  // application is made for when the module has none.
  static qmnvtcvInterface* GetOrCreate(ICorvane* host, bool* created);
  static qmnvtcvInterface* Peek();

  long Nuvanta(CString path1, CString path2, long operation, long output, CString reportPath);
  long Nuvanta2(CString path1, CString config1, CString path2, CString config2, long operation, long output,
                CString reportPath, bool attach, bool overwrite);
  long Nuvanta3(CString path1, CString config1, CString path2, CString config2, long operation, long output,
                CString reportPath, bool attach, bool overwrite, long& volumeStatus, long& faceStatus);
  long Close();
  long SaveCompareVolumeResults(CString path);

  // The last reference: a comparison without a result dialog goes with the object.
  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(Dispatch, INuvanta)
  QM_DECLARE_DUAL_DISPATCH()
  HRESULT Nuvanta(BSTR path1, BSTR path2, long operation, long output, BSTR reportPath, long* result) override;
  HRESULT SaveCompareVolumeResults(BSTR path, long* result) override;
  HRESULT Close(long* result) override;
  HRESULT Nuvanta2(BSTR path1, BSTR config1, BSTR path2, BSTR config2, long operation, long output, BSTR reportPath,
                   VARIANT_BOOL attach, VARIANT_BOOL overwrite, long* result) override;
  HRESULT Nuvanta3(BSTR path1, BSTR config1, BSTR path2, BSTR config2, long operation, long output, BSTR reportPath,
                   VARIANT_BOOL attach, VARIANT_BOOL overwrite, long* volumeStatus, long* faceStatus,
                   long* result) override;
  END_INTERFACE_PART(Dispatch)

 protected:
  ~qmnvtcvInterface() override;

 private:
  // The application for the calls: the module's, or one made and started for the host when
  // the control that made the module's has gone since.
  bool EnsureApplication();

  ICorvane* m_pHost = nullptr;
};

// Makes and starts the module's application for the host when there is none; false when it
// does not start (nothing is left then).
bool NvtEnsureApplication(ICorvane* host);

// The module's export GetToolObject2: the application for the host (made and started when the
// module has none; out stays as it is when it does not start) and the automation object with
// a reference for the caller. Always 0.
HRESULT NvtGetToolObject2(ICorvane* host, IDispatch** out);
