// The geometry compare tool's application object: one per process, reached through the
// exported global m_pTheApp. It owns the host pointer, the tool's language resource library,
// one wrapper (CAddInDoc) per open host part or assembly, the comparisons (CDiffSet) with the
// current one, the two settings keys, the unit options, the journal manager and the
// selection manager, and it hears the host's application events.
//
// Everything runs on the host's user-interface thread. Entries that load strings or show
// messages make the language library the current resource source for their duration
// (CResHandleScope with the library of m_pTheApp).
#pragma once

#include <list>

#include "compare/geometry/NuvantaExport.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"
#include "ui/ViewNameMaps.h"

struct ICorvane;
struct IFrame;
struct IModelDoc;
struct IModelDoc2;
class CAddInDoc;
class CBodyDiffSettings;
class CDiffSet;
class CNVTDialogOpenPartFiles;
class CNvtAppEvents;
class CSettingsKey;
class CWnd;
class JournalManager;
class MDLAttribDef;
class qmcvAdminInterface;
class qmnvtCvCommonSettings;
class qmnvtEntitySelectionMgr;
struct qmLengthUnitOpt;
struct qmAngleUnitOpt;

// Result codes of the tool's exports and dialogs that the opening of files gives.
enum qmError_e : int {
  qmErrNone = 0,
  qmErrOpenInOtherConfiguration = 4,
  qmErrSameNameOtherFolder = 7,
  qmErrRestrictedDocument = 8,
  qmErrAlreadyOpen = 28,
};

// The environment record the application keeps for others; the tool neither sets nor reads it.
struct CAppEnv {
  long long value = 0;
};

class CAddInApp {
 public:
  using DocList = std::list<CAddInDoc*>;
  using DiffSetList = std::list<CDiffSet*>;

  // Keeps the host (one reference); everything else comes with Start.
  explicit CAddInApp(ICorvane* host);
  ~CAddInApp();
  CAddInApp(const CAddInApp&) = delete;
  CAddInApp& operator=(const CAddInApp&) = delete;

  // Loads the language library, connects the application sink, loads the settings, wraps
  // the host's open documents. False (nothing created) without m_pTheApp or the library.
  bool Start();
  // Deletes the comparisons, stores the tool key and drops what Start made.
  bool Terminate();
  // Terminate, delete this object and clear m_pTheApp.
  void OnAppExitNotify();

  // --- Comparisons ------------------------------------------------------------------------
  void AddDiffSet(CDiffSet* set);
  void DeleteDiffSet(CDiffSet*& set);
  void DeleteAllDiffSets();
  void CloseCurrentDiffSet();
  CDiffSet* FindDiffSetContaining(CAddInDoc* doc);
  CDiffSet* GetCurrentDiffSet() const { return m_pCurrentDiffSet; }
  CWnd* GetResultDialog();
  // True while the list holds a comparison.
  bool IsDiffListEmpty() const { return !m_diffSets.empty(); }
  const DiffSetList& GetDiffSets() const { return m_diffSets; }
  void Redraw();
  void ApplyColorChanges();

  // --- Documents --------------------------------------------------------------------------
  void iCreateOpenDocs();
  // Takes over the caller's reference on doc (released when no wrapper is made).
  CAddInDoc* iCreateDoc(IModelDoc* doc, CString name);
  CAddInDoc* CreateDoc(IModelDoc* doc);
  void OnDocumentOpenNotify(CString name);
  void OnDocumentNewNotify(CString name);
  CAddInDoc* FindDoc(IModelDoc* doc);
  CAddInDoc* FindDoc(CString path);
  CAddInDoc* FindPartDocCorrespondingToAssemblyDoc(CAddInDoc* doc);
  CAddInDoc* GetActiveDoc();
  void ActivateDoc(CAddInDoc* doc);
  void CloseDoc(CAddInDoc* doc);
  void CloseAllDocs();
  void OnFileClosePreNotify(CAddInDoc* doc);
  DocList* GetAllDoc() { return &m_docs; }
  int GetUnUsedPartDocs(DocList& out);
  void BlockAllOpenDocuments();
  void UnBlockAllOpenDocuments();
  bool IsActiveDocMenuLocked();
  bool IsAnyDocActive();

  // --- Opening files (CAddInAppFiles.cpp) -------------------------------------------------
  CAddInDoc* OpenDoc(CString path, long& errors, qmError_e& error, CString configuration, bool noActivation);
  CAddInDoc* GetOpenDocument(CString path, IModelDoc2* doc);
  CAddInDoc* OpenNewDoc();
  qmError_e iCheckIfDocWithSameNameExists(CString path, CString configuration);
  CAddInDoc* iFindDoc(CString path, CString configuration);
  bool isDocTitleExists(CString title);
  int CopyRenameFile(CString& path, CString& suffix);
  int DeleteTempCopiedFiles();
  void SetCurrentWorkingDirectory(CString path);
  int GetFileSize(CString path);
  void ClosePartDocsCorrespondingToAssemblies();
  // Arranges the host's document windows around the current comparison: its documents shown
  // (the result document's window as showResult says), every other document minimised, the
  // windows tiled.
  void MinOtherThanDiffWindows(bool showResult);
  void ClosePartFile(CAddInDoc* assembly);

  // --- Accessors and services -------------------------------------------------------------
  ICorvane* GetCVptr() const { return m_pHost; }
  CAppEnv* GetAppEnv() { return &m_appEnv; }
  qmcvAdminInterface* GetQMAdmin() const { return m_pQMAdmin; }
  void PopulateQMAdminInterface();
  CSettingsKey* GetAppSettings();
  qmnvtCvCommonSettings* GetCommonSettings() const { return m_pCommonSettings; }
  JournalManager* GetJournalMgr() const { return m_pJournalMgr; }
  qmnvtEntitySelectionMgr* GetSelMgr() const { return m_pSelMgr; }
  CWnd* GetCtrlWnd() const { return m_pCtrlWnd; }
  void SetCtrlWnd(CWnd* wnd) { m_pCtrlWnd = wnd; }
  CWnd* GetParentWnd() const { return m_pParentWnd; }
  void SetParentWnd(CWnd* wnd) { m_pParentWnd = wnd; }
  HINSTANCE GetResourceHandle() const { return m_hResource; }
  CString GetCurrentLanguage();
  CString GetLanguageFolder();
  // The host's frame; the caller releases it.
  IFrame* GetFramePtr();
  int GetUserPreferenceIntegerValue(int id);
  void SetUserPreferenceIntegerValue(int id, int value);
  void GetCVUserPreferenceDoubleValue(int id, double& value);
  int GetUserPreferenceToggle(int id);
  void SetUserPreferenceToggle(int id, int value);
  qmLengthUnitOpt* GetLengthUnitOpt();
  qmAngleUnitOpt* GetAngleUnitOpt();
  void SetupViewNamesMaps();
  const halvory::ui::ViewNameMaps& GetViewNames() const { return m_viewNames; }
  void SetViewMaps(CString name, CString idText);
  void GetViewIDFromViewName(CString name, CString& idText);
  void GetViewNameFromViewID(CString idText, CString& name);
  void LogEventData(CString text);
  void OnActiveDocChangeNotify() {}
  CNVTDialogOpenPartFiles* GetCompareDialog() const { return m_pCompareDlg; }
  void SetCompareDialog(CNVTDialogOpenPartFiles* dialog) { m_pCompareDlg = dialog; }
  // The definition "FaceID" the face comparison makes on first use; released with the object.
  MDLAttribDef*& FaceIdAttribDef() { return m_pFaceIdDef; }

  // The path of the language library: <loader folder>lang/<language>/NuvantaCvResu.dll.
  CString GetResourceLibraryPath();

 private:
  // The host's open document of that path (one reference), or null.
  IModelDoc* FindHostDocument(const CString& path);
  // The first comparison that uses the document as document 1, document 2 or result.
  CDiffSet* FindUser(CAddInDoc* doc);

  ICorvane* m_pHost = nullptr;
  qmnvtEntitySelectionMgr* m_pSelMgr = nullptr;
  CNvtAppEvents* m_pAppEvents = nullptr;
  HINSTANCE m_hResource = nullptr;
  DocList m_docs;
  CDiffSet* m_pCurrentDiffSet = nullptr;
  DiffSetList m_diffSets;
  CBodyDiffSettings* m_pSettings = nullptr;
  qmnvtCvCommonSettings* m_pCommonSettings = nullptr;
  CAppEnv m_appEnv;
  qmLengthUnitOpt* m_pLengthUnitOpt = nullptr;
  qmAngleUnitOpt* m_pAngleUnitOpt = nullptr;
  JournalManager* m_pJournalMgr = nullptr;
  qmcvAdminInterface* m_pQMAdmin = nullptr;
  CWnd* m_pCtrlWnd = nullptr;
  CWnd* m_pParentWnd = nullptr;
  halvory::ui::ViewNameMaps m_viewNames;
  CNVTDialogOpenPartFiles* m_pCompareDlg = nullptr;
  MDLAttribDef* m_pFaceIdDef = nullptr;
};

// The process's one application object; null before it is made and after it ended.
extern NUVANTA_EXPORT CAddInApp* m_pTheApp;

// The frame state (0 shown, 2 minimised) of the document's view wrapper that holds its active
// host view; nothing when it has none.
void NvtSetDocumentFrame(CAddInDoc* doc, long state);

// A value of the tool's settings key, or `missing` when the key has no such value (or there is
// no application).
int NvtToolSetting(const char* name, int missing);
double NvtToolSetting(const char* name, double missing);
