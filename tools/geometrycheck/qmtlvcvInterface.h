// The geometry check's automation object: macros prepare the active part (Init), run single
// checks with their own thresholds and read the number of findings, write the HTML report,
// show the results page and release the part again (Close). Every method answers a result
// code (kTlvAuto*); the counting methods return the count and put the code in their status.
// One object per process, living on its reference count.
#pragma once

#include "platform/mfc/CCmdTarget.h"
#include "tools/geometrycheck/ITolvane.h"
#include "tools/geometrycheck/TolvaneExports.h"

class qmtlvCvDoc;

// Result codes.
enum TlvAutomationCode : long {
  kTlvAutoOk = 0,
  kTlvAutoNoBody = 5,
  kTlvAutoFolderExists = 13,
  kTlvAutoFolderFailed = 14,
  kTlvAutoBadName = 15,
  kTlvAutoToolRunning = 24,
  kTlvAutoArchiveExists = 30,
  kTlvAutoBusy = 8001,
  kTlvAutoNoDocument = 8002,
  kTlvAutoBodyFailed = 8003,
  kTlvAutoPageOpen = 8004,
  kTlvAutoNothingEnabled = 8005,
  kTlvAutoNotInitialised = 8007,
  kTlvAutoOutOfRange = 8008,
};

class qmtlvcvInterface : public CCmdTarget {
 public:
  // The object, created (count 1) when missing; creating it resets the check selection.
  static qmtlvcvInterface* GetInstance();
  // The object when it exists; creates nothing.
  static qmtlvcvInterface* Peek();
  // Whether the last Init succeeded (only Init changes it).
  static bool IsInitialised();

  long Init();
  // Thresholds in metres (lengths) and degrees (angles).
  long GetShortEdgesCount(double threshold, long* status);
  long GetSmallFacesCount(double threshold, long* status);
  long GetSliverFacesCount(double threshold, long* status);
  long GetKnifeEdgesCount(double threshold, long* status);
  long GetKnifeVerticesCount(double threshold, long* status);
  long GetDiscontinuousEdgesCount(long* status);
  long GetDiscontinuousFacesCount(long* status);
  long SaveReport(const CString& path);
  // The flags count as set only when they are 1.
  long SaveReport2(const CString& path, int storeModel, int overwrite);
  long ShowResultsDialog();
  long Close();

  // The final release closes as a macro's Close would, then the object goes.
  void OnFinalRelease() override;

  // The range test of the thresholds: inclusive bounds widened, exclusive ones narrowed, by
  // 1e-12. An inclusive bound itself always passes (20000 + 1e-12 is 20000 in a double).
  static bool InRange(double value, double low, bool lowInclusive, double high, bool highInclusive);

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(Dispatch, ITolvane)
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override;
  HRESULT Init(long* result) override;
  HRESULT GetShortEdgesCount(double threshold, long* status, long* result) override;
  HRESULT GetSmallFacesCount(double threshold, long* status, long* result) override;
  HRESULT GetSliverFacesCount(double threshold, long* status, long* result) override;
  HRESULT GetKnifeEdgesCount(double threshold, long* status, long* result) override;
  HRESULT GetKnifeVerticesCount(double threshold, long* status, long* result) override;
  HRESULT GetDiscontinuousEdgesCount(long* status, long* result) override;
  HRESULT GetDiscontinuousFacesCount(long* status, long* result) override;
  HRESULT SaveReport(BSTR path, long* result) override;
  HRESULT SaveReport2(BSTR path, VARIANT_BOOL storeModel, VARIANT_BOOL overwrite, long* result) override;
  HRESULT ShowResultsDialog(long* result) override;
  HRESULT Close(long* result) override;
  END_INTERFACE_PART(Dispatch)

 protected:
  qmtlvcvInterface();
  ~qmtlvcvInterface() override;

 private:
  // The initialised and document tests of the counting methods, then the count.
  long Counted(int check, double threshold, long* status);
  // A check of the threshold family (TlvCheckKind 0 to 4) or a discontinuity check (5, 6).
  long Count(int check, double threshold, long* status);
  // 0, or the code of the entry check; the document in `doc`.
  long EntryCheck(qmtlvCvDoc*& doc);
};

// Gives back the library's own reference on the automation object (held since it was
// created); called when the application goes. A macro that still holds the object keeps it.
void ReleaseTlvAutomationObject();

extern "C" {
// The automation object for the loader: creates and initialises the application when there is
// none (E_FAIL, with the application gone again, when that fails), then hands out the object
// with a reference added.
TOLVANE_EXPORT HRESULT GetToolObject(ICorvane* host, IDispatch** object);
// 1 while a macro holds the automation object (a reference beyond the object's own).
TOLVANE_EXPORT int HasAutomationObject();
}
