// The feature compare tool's automation object: macros compare two part files by path (or
// open parts by name), write the report and close the comparison. One object per module,
// living on its references; the loader reaches it through the export GetToolObject1. Every
// refusal is a result code (qmsrvAutomation_e or the codes of qmsrvCvAPI.h and of the report
// writer); the automation road shows no message of its own.
#pragma once

#include "compare/features/ISorvik.h"
#include "journal/qmDualInterface.h"
#include "platform/mfc/CCmdTarget.h"

struct ICorvane;
class CCvModelDoc;
class qmsrvApp;

// The result codes of Sorvik, Sorvik2 and Close.
enum qmsrvAutomation_e : long {
  srvAutoDone = 0,
  srvAutoSamePath = 4,            // both paths name one file, both configurations empty
  srvAutoEmptyDocument = 5,
  srvAutoNotFound = 17,           // inner: a document cannot be found or opened
  srvAutoWindowShown = 23,        // Close while the result window is shown
  srvAutoToolRunning = 24,        // a tool of the suite runs (a comparison held among them)
  srvAutoSameConfiguration = 28,  // both paths name one file in the same configuration
  srvAutoConfigurationFailed = 29,  // inner: the configuration cannot be activated
  srvAutoArchiveExists = 30,      // a document holds the archive already and overwrite is off
  srvAutoNoComparison = 6001,     // cancelled, or a document cannot be wrapped
  srvAutoDocument1 = 6002,        // path 1 empty, or document 1 not found or opened
  srvAutoDocument2 = 6003,
  srvAutoBadOptions = 6005,       // options above 3 (0 counts as 2)
  srvAutoNothingToClose = 6008,
  srvAutoConfiguration1 = 6009,
  srvAutoConfiguration2 = 6010,
  srvAutoSameDocument = 6011,     // both paths give one document
  srvAutoNoApplication = -1,      // no tool application could be made from the host
};

// Option bits: 1 shows the result window, 2 writes the report; 0 means 2.
inline constexpr long kSrvAutoShowWindow = 1;
inline constexpr long kSrvAutoWriteReport = 2;

class qmsrvcvInterface : public CCmdTarget {
 public:
  // The module's object, made (for `host`, held) when there is none; no reference added.
  static qmsrvcvInterface* GetOrCreate(ICorvane* host, bool* created);
  static qmsrvcvInterface* Peek();

  long Sorvik(CString path1, CString path2, long options, CString reportPath);
  long Close();
  long Sorvik2(CString path1, CString configuration1, CString path2, CString configuration2, long options,
               CString reportPath, BOOL addArchives, BOOL overwrite);

  // The last reference: a comparison without a result window goes with the object.
  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(Dispatch, ISorvik)
  QM_DECLARE_DUAL_DISPATCH()
  HRESULT Sorvik(BSTR path1, BSTR path2, long options, BSTR reportPath, long* result) override;
  HRESULT Close(long* result) override;
  HRESULT Sorvik2(BSTR path1, BSTR configuration1, BSTR path2, BSTR configuration2, long options, BSTR reportPath,
                  BOOL addArchives, BOOL overwrite, long* result) override;
  END_INTERFACE_PART(Dispatch)

 protected:
  explicit qmsrvcvInterface(ICorvane* host);
  ~qmsrvcvInterface() override;

 private:
  // The module's application; made again for the host when the control's went.
  qmsrvApp* Application();

  ICorvane* m_pHost = nullptr;
};

// Whether two paths name one file: the same file on disk when both exist, else the same path
// once each is made absolute and normal. Texts that differ only in case are other files.
bool SrvSameFile(const CString& a, const CString& b);
// The document of a path (a full path: it must exist) or of a document's name (no separator):
// opened, or found open. `error` 0, 17 (not found or not opened) or 29 (the configuration
// cannot be activated); the document comes back also with 17 when the open reported errors.
CCvModelDoc* SrvResolveDocument(qmsrvApp& app, const CString& path, const CString& configuration, long& error);

// The module's export GetToolObject1: the tool application for `host` (made and started when the
// module has none; E_FAIL when it does not start) and the automation object with a reference
// for the caller.
HRESULT SrvGetToolObject1(ICorvane* host, IDispatch** out);
