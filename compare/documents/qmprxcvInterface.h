// The document compare tool's automation object: macros compare two documents named by path
// (or by the titles of open documents) without the launcher, end the comparison and save its
// volume results. One object per module: the module keeps its first reference for the life of
// the process and each GetToolObject hands out one more. Every method works on the tool's
// application (g_pPRXApp) and its current comparison and answers a result code; no failure is
// an automation exception.
#pragma once

#include "compare/documents/IParolex.h"
#include "journal/qmDualInterface.h"
#include "platform/mfc/CCmdTarget.h"

struct ICorvane;
class CCvModelDoc;

// The result codes of the methods (the codes of the report writer and of the geometry compare
// tool's save pass through as they are).
enum qmprxAutomation_e : long {
  prxAutoDone = 0,
  prxAutoSameDocument = 4,        // one path twice, no configuration
  prxAutoGeometryBusy = 9,        // the geometry compare tool holds a comparison of its own
  prxAutoReportExists = 13,
  prxAutoReportFolderFailed = 14,
  prxAutoReportName = 15,         // empty or invalid report name (a folder ending in a separator)
  prxAutoNotFound = 17,           // inner: a document cannot be found or opened
  prxAutoResultDialogShown = 23,
  prxAutoToolRunning = 24,
  prxAutoNotComparable = 25,      // comparisons asked of documents that are not both parts or
                                  // assemblies, or of an empty one
  prxAutoSameConfiguration = 28,  // one path in one configuration twice
  prxAutoConfigurationFailed = 29,  // inner: the configuration cannot be activated
  prxAutoArchiveExists = 30,
  prxAutoNoComparison = 5002,
  prxAutoBadFlags = 5003,         // flags above 7
  prxAutoBadMode = 5004,          // mode above 3 (0 counts as 2)
  prxAutoDocument1 = 5005,
  prxAutoDocument2 = 5006,
  prxAutoConfiguration1 = 5007,
  prxAutoConfiguration2 = 5008,
  prxAutoOneDocument = 5009,      // both paths lead to one open document
  prxAutoNoFeatureResult = 6001,
  prxAutoNoFaceResult = 7001,
  prxAutoNoVolumeResult = 7002,
  prxAutoFacesUnchanged = 7003,   // the face status was 4 when the volume step began
  prxAutoFacesDisjoint = 7004,    // the face status was 5 when the volume step began
  prxAutoNoVolumeComparison = 7013,
};

// Comparison flags: 1 faces, 2 volumes, 4 features (the properties are always compared).
inline constexpr unsigned kPrxFlagFaces = 1;
inline constexpr unsigned kPrxFlagVolumes = 2;
inline constexpr unsigned kPrxFlagFeatures = 4;
// Mode bits: 1 the tool's own pane with the result dialog, 2 the report; 0 counts as 2.
inline constexpr int kPrxModeShow = 1;
inline constexpr int kPrxModeReport = 2;

class qmprxcvInterface : public CCmdTarget {
 public:
  // The module's object, made (for `host`, held) when there is none; no reference added.
  static qmprxcvInterface* GetOrCreate(ICorvane* host, bool* created);
  static qmprxcvInterface* Peek();

  long Parolex(CString path1, CString path2, long flags, long mode, CString reportFolder);
  long Close();
  long SaveCompareVolumeResults(CString fileName);
  long Parolex2(CString path1, CString configuration1, CString path2, CString configuration2, long flags, long mode,
                CString reportFolder, BOOL attach, BOOL overwrite);

  // The last reference: a comparison that no result dialog shows ends with the object.
  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(Dispatch, IParolex)
  QM_DECLARE_DUAL_DISPATCH()
  HRESULT Parolex(BSTR path1, BSTR path2, long flags, long mode, BSTR reportFolder, long* result) override;
  HRESULT SaveCompareVolumeResults(BSTR fileName, long* result) override;
  HRESULT Close(long* result) override;
  HRESULT Parolex2(BSTR path1, BSTR configuration1, BSTR path2, BSTR configuration2, long flags, long mode,
                   BSTR reportFolder, VARIANT_BOOL attach, VARIANT_BOOL overwrite, long* result) override;
  END_INTERFACE_PART(Dispatch)

 protected:
  explicit qmprxcvInterface(ICorvane* host);
  ~qmprxcvInterface() override;

 private:
  ICorvane* m_pHost = nullptr;
};

// The checks before anything is opened, in this order: a tool of the suite runs (24), path 1 or
// 2 empty (5005, 5006), one path in one configuration twice, case ignored (28; 4 without a
// configuration), flags above 7 (5003), mode above 3 (5004). The mode is given after 0 became 2.
bool ValidateParolexArguments(const CString& path1, const CString& configuration1, const CString& path2,
                              const CString& configuration2, unsigned flags, unsigned mode, long& result);
// The document a macro names (CCvApp::OpenNamedDocument of the tool's application, any type):
// code 0, 17 or 29.
CCvModelDoc* OpenDocumentByPath(const CString& path, const CString& configuration, long& code);
// The comparison of two documents by path: the properties always, the flags' comparisons, the
// report into reportFolder (parent folder and report name) when the mode asks, and with attach
// 1 the report packed into an archive "<file name>.hvr" attached to each document.
void ParolexSilent(CString path1, CString configuration1, CString path2, CString configuration2, unsigned flags,
                   int mode, CString reportFolder, int attach, int overwrite, long& result);
// The silent comparison steps of the current comparison (flags as above), each failure a code
// in place of the one before; the codes of the steps that succeed leave it as it is.
void RunSilentSteps(unsigned flags, long& result);
// The report of the current comparison into reportFolder; `written` its folder when its pages
// were written. 5002 without an application or a comparison, else the report writer's code.
void SaveReportSilently(const CString& reportFolder, int overwrite, long& result, CString& written);

// The module's exports GetToolObject and HasAutomationObject.
HRESULT PrxGetToolObject(ICorvane* host, IDispatch** out);
int PrxHasAutomationObject();
