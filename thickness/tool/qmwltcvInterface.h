// The wall-thickness tool's automation object: macros bind it to the active part (Init),
// choose a body, run a thin- or thick-region analysis (with a report, its archive and the
// viewer file when asked), read the numbers of the stored result and close it. Every method
// answers a result code; none raises an error or shows a message.
#pragma once

#include <vector>

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"
#include "thickness/tool/IWeltham.h"

class qmwltCvDoc;
struct IBody2;

// Result codes of the automation methods.
enum qmwltAutomationCode : long {
  kWltOk = 0,
  kWltFailed = -1,
  kWltDocBlocked = 8,
  kWltNoSolidBody = 19,
  kWltToolRunning = 24,
  kWltArchiveExists = 30,
  kWltNoDocument = 12001,
  kWltBadMode = 12002,
  kWltBadLevel = 12003,
  kWltNotInitialised = 12004,
  kWltBodyNotSelected = 12005,
  kWltNoCurrentBody = 12006,
  kWltPageOpen = 12007,
  kWltNoTessellation = 12008,
  kWltThin557 = 12009,
  kWltThin561 = 12010,
  kWltThick555 = 12011,
  kWltThick556 = 12012,
  kWltBadTarget = 12013,
  kWltBadLimit = 12014,
  kWltThickFailed = 12015,
  kWltNoCriticalArea = 12016,
  kWltBadInterval = 12017,
  kWltViewerNeedsOverwrite = 12018,
};

class qmwltcvInterface : public CCmdTarget {
 public:
  // The object, made on the first request.
  static qmwltcvInterface* GetInstance();
  // The object when it exists; makes nothing.
  static qmwltcvInterface* Peek();
  static bool IsInitialised();
  // The application ended: its documents are gone, a macro must start again with Init.
  static void EndSession();

  long Init();
  long RunThinAnalysis2(double target, long level, long mode, const CString& path, int attachArchive,
                        int exportViewerFile, int overwrite);
  long RunThickAnalysis2(double target, double limit, int corners, long level, long mode, const CString& path,
                         int attachArchive, int exportViewerFile, int overwrite);
  // body: a host body, or the body's name.
  long SetWelthamBody(IDispatch* body, const CString& name);
  // The current body with a reference for the caller, or null.
  IDispatch* GetWelthamBody(long* code);
  long Close();

  double GetTotalSurfaceAreaAnalyzed(long* code);
  double GetCriticalSurfaceArea(long* code);
  double GetMaxDeviationfromTargetThickness(long* code);
  double GetAvgWeightedWltOnCritArea(long* code);
  double GetAvgWeightedWltOnAnalArea(long* code);
  long GetNumCriticalFaces(long* code);
  long GetNumCriticalFeatures(long* code);
  // The names of the stored critical features; empty with no features or a code.
  std::vector<CString> GetCriticalFeatureNames(long* code);
  double GetMinWltOnAnalArea(long* code);
  double GetMaxWltOnAnalArea(long* code);
  long GetAnalysisDetails(long interval, double* low, double* high, long* faceCount, double* area,
                          double* percentage);
  long GetIntervalCount(long* code);

  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(Dispatch, IWeltham)
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override;
  HRESULT Init(long* result) override;
  HRESULT RunThinAnalysis(double target, long level, long mode, BSTR path, VARIANT_BOOL attachArchive,
                          VARIANT_BOOL overwrite, long* result) override;
  HRESULT RunThickAnalysis(double target, double limit, VARIANT_BOOL corners, long level, long mode, BSTR path,
                           VARIANT_BOOL attachArchive, VARIANT_BOOL overwrite, long* result) override;
  HRESULT RunThinAnalysis2(double target, long level, long mode, BSTR path, VARIANT_BOOL attachArchive,
                           VARIANT_BOOL exportViewerFile, VARIANT_BOOL overwrite, long* result) override;
  HRESULT RunThickAnalysis2(double target, double limit, VARIANT_BOOL corners, long level, long mode, BSTR path,
                            VARIANT_BOOL attachArchive, VARIANT_BOOL exportViewerFile, VARIANT_BOOL overwrite,
                            long* result) override;
  HRESULT SetWelthamBody(IDispatch* body, long* result) override;
  HRESULT GetWelthamBody(long* code, IDispatch** result) override;
  HRESULT GetTotalSurfaceAreaAnalyzed(long* code, double* result) override;
  HRESULT GetCriticalSurfaceArea(long* code, double* result) override;
  HRESULT GetMaxDeviationfromTargetThickness(long* code, double* result) override;
  HRESULT GetAvgWeightedWltOnCritArea(long* code, double* result) override;
  HRESULT GetAvgWeightedWltOnAnalArea(long* code, double* result) override;
  HRESULT GetNumCriticalFaces(long* code, long* result) override;
  HRESULT GetNumCriticalFeatures(long* code, long* result) override;
  HRESULT GetCriticalFeatureNames(long* code, VARIANT* result) override;
  HRESULT GetMinWltOnAnalArea(long* code, double* result) override;
  HRESULT GetMaxWltOnAnalArea(long* code, double* result) override;
  HRESULT GetAnalysisDetails(long interval, double* low, double* high, long* faceCount, double* area,
                             double* percentage, long* result) override;
  HRESULT GetIntervalCount(long* code, long* result) override;
  HRESULT Close(long* result) override;
  END_INTERFACE_PART(Dispatch)

 protected:
  qmwltcvInterface();
  ~qmwltcvInterface() override;

 private:
  // The document for the run methods and SetWelthamBody (automation flag set), or a code.
  qmwltCvDoc* FindRunDocument(long& code);
  // The document whose summary the getters read; null after setting code 12001.
  qmwltCvDoc* SummaryDocument(long* code);
};

// Runs the page on the document with the live parameters and does the report steps the mode
// and flags ask for. status: the document status of the run, for the caller to map; code: the report steps'
// result (-1 when none ran). Mode 2 closes the page and keeps only the numbers in a new
// document of the part.
void RunAnalysisSilently(qmwltCvDoc* doc, long mode, const CString& path, int attachArchive, int exportViewerFile,
                         int overwrite, long* code, int* status);
