// What the feature compare control offers other programs besides its classes: the result codes
// of a comparison, and the flat programming interface through which the document compare
// control runs a comparison of two open host documents without any dialog, reads its counts and
// uses the tool's settings keys. Every function works on the module's application (g_pSRVApp)
// and its current comparison, and answers as without a comparison when there is no application.
#pragma once

#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

class CSettingsKey;
class qmsrvDiffSet;
struct IModelDoc;

// The result codes of the open-files dialog, the comparison run and the programming interface.
enum qmsrvError_e : int {
  srvOK = 0,
  srvNoDocumentWrapper = -1,  // a host document cannot be wrapped (PerformDiff)
  srvPartNameEmpty = 2,       // message 152
  srvSameDocument = 4,        // message 181; also: the path is open in another configuration
  srvDocumentEmpty = 5,       // message 212
  srvNotResolved = 6,         // message 182
  srvSameNameElsewhere = 7,   // message 665; also: the host's open reported 0x10000
  srvOpenCode8 = 8,           // message 974: the framework's open answered 8 (the file is locked)
  srvInComparison = 10,       // message 183
  srvSketchActive = 12,       // message 1100
  srvAlreadyOpen = 28,        // the path is open in that configuration: the open document is used
};

// How one run ended.
enum qmsrvDiffStatus_e : int {
  srvDiffNotRun = 1,
  srvDiffStopped = 3,       // the user cancelled
  srvDiffNoDifference = 4,  // the same features, all of them in the same lists
  srvDiffFound = 5,         // differences: the comparison stays with the application
};

class qmsrvCvAPI {
 public:
  static void Init(qmsrvError_e& error);
  static bool IsLoaded();
  // True when the application holds at least one comparison.
  static bool IsSorvikRunning();
  // A comparison without a dialog. Out null and error -1 when a document cannot be wrapped; out
  // null when the comparison was cancelled; else the comparison, now the current one, and the
  // error left as the caller set it.
  static void PerformDiff(IModelDoc* document1, IModelDoc* document2, qmsrvDiffSet*& out, bool viewSynchronisation,
                          bool minimiseOthers, qmsrvError_e& error);
  // Deletes the comparison given when the application holds it (or, given none, the current
  // one); the pointer becomes null. The error is not touched.
  static void Clean(qmsrvDiffSet*& diffSet, qmsrvError_e& error);
  static void SetSaveFeatureColors(bool keep);
  // False when there is no current comparison.
  static bool SetDiffSetDoViewSynch(bool on);
  static bool GetDiffSetDoViewSynch();
  static int GetDoc1NumUniqueFeats();
  static int GetDoc2NumUniqueFeats();
  static int GetDoc1NumModifiedFeats();
  static int GetDoc2NumModifiedFeats();
  static void RefreshDiffset(qmsrvDiffSet* diffSet);
  static void ResetBlockingStateForAllDocs();
  // Whether the progress window shows (on at load; the automation road switches it off).
  static void SetPrgBarVisibility(bool visible);
  static bool GetPrgBarVisibility();

  static CSettingsKey* GetsrvSettingsKey();
  // The "CommonSettings" key of the application (units, report folder); null while no
  // feature compare application exists or it holds no such key.
  static CSettingsKey* GetsrvCommonSettingsKey();
  static void RestoreValFromRegistry(CSettingsKey* key);
  static void SaveValuesToRegistry(CSettingsKey* key);
  // A name the key lacks leaves the value unchanged; a null key changes nothing.
  static void GetValue(const CString& name, int& value, CSettingsKey* key);
  static void GetValue(const CString& name, unsigned long& value, CSettingsKey* key);
  static void GetValue(const CString& name, double& value, CSettingsKey* key);
  static void GetValue(const CString& name, CString& value, CSettingsKey* key);
  static void GetValue(const CString& name, CPoint& value, CSettingsKey* key);
  static void GetValue(const CString& name, CRect& value, CSettingsKey* key);
  static void SetValue(const CString& name, int value, CSettingsKey* key);
  static void SetValue(const CString& name, unsigned long value, CSettingsKey* key);
  static void SetValue(const CString& name, double value, CSettingsKey* key);
  static void SetValue(const CString& name, const CString& value, CSettingsKey* key);
  static void SetValue(const CString& name, const CPoint& value, CSettingsKey* key);
  static void SetValue(const CString& name, const CRect& value, CSettingsKey* key);
};
