// The document compare tool's application object: the one object through which the control
// reaches the host, the coordination object, its language library, its message and bitmap
// tables, its macro journal and the current comparison. One exists per module (g_pPRXApp).
//
// Beside it live the module's tables: the message texts (g_pPRXMsgMap, also published as the
// feature model library's message map so that its comparison helpers speak the control's
// texts), the resource table of picture codes (g_pPRXResMap) and the cache of the pictures the
// details lists show (g_prxBitmaps).
#pragma once

#include <list>
#include <unordered_map>

#include "compare/documents/qmResMap.h"
#include "framework/CCvApp.h"
#include "framework/qmMessageMap.h"
#include "ui/ViewNameMaps.h"

class CBitmap;
class COleDispatchDriver;
class CWnd;
class JournalManager;
class qmprxComparison;
class qmParolexEventSink;
struct ITaskpaneView;
struct qmLengthUnitOpt;
struct qmAngleUnitOpt;

// Message code -> text of the control's language library.
class qmprxCvMsgMap : public qmMessageMap {
 public:
  // Enters every pair of the table with the control's language library current; true only
  // when every string loaded (a missing string leaves its code without a text).
  bool LoadMessages() override;

  // A run of message codes and the consecutive string ids that hold their texts.
  struct Run {
    int firstCode;
    int lastCode;
    int firstString;
  };
  static const Run* Runs(int& count);
};

// Message code -> bitmap resource id of the pictures the result pages show.
class qmprxCvResMap : public qmResMap {
 public:
  bool Fill() override;
};

// The document compare tool's id in the coordination object (its journal play-back and running
// marks) and in the journal library's tool table.
constexpr long kPrxToolId = 0;

class qmprxApp : public CCvApp {
 public:
  // Becomes the module's application (g_pPRXApp and the framework's tool application).
  qmprxApp();
  ~qmprxApp() override;

  // The framework's start, the language library (a missing one was already reported by the
  // framework), both tables, the value-text tables, the bitmap cache, the view names, the
  // journal manager and the host's open documents. False only when the framework's start fails.
  bool Init(ICorvane* app) override;
  // Each a new qmprxDoc of kind 0 (part), 1 (assembly) or 2 (drawing) on the document;
  // the answer is that document's framework wrapper.
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override;
  CString GetModuleBaseName() override { return "Parolex"; }
  // The framework's; when it succeeded, the launcher's document lists are filled again.
  int OnDocOpenNotify(const CString& fileName) override;
  // Deletes the wrapper's qmprxDoc after the framework's handling; a comparison that used the
  // document forgets it, and the launcher's document lists are filled again. 0 for a null
  // wrapper (nothing else happens) or one without a qmprxDoc.
  int OnDocDestroyNotify(CCvModelDoc* doc) override;

  // Appends every document wrapper of the application, in its order; answers the list's size.
  int GetDocumentWrappers(std::list<CCvModelDoc*>& wrappers);
  // The two compared documents' windows tiled beside each other in normal window mode, every
  // other document's window minimised; nothing without a comparison of two documents.
  void ArrangeComparedWindows();
  // Opens the control in a new task pane of the host, follows its close event and connects it
  // to the host; stops silently when the host refuses the pane or the control.
  void OpenInTaskPane();

  qmprxComparison* GetComparison() const { return m_pComparison; }
  // Takes over the comparison; the one held before is the caller's to end first.
  void SetComparison(qmprxComparison* comparison) { m_pComparison = comparison; }
  JournalManager* GetJournalManager() const { return m_pJournalManager; }
  CWnd* GetCtrlWnd() const { return m_pCtrlWnd; }
  void SetCtrlWnd(CWnd* control) { m_pCtrlWnd = control; }
  // Full paths of the documents copied out of the vault into the temporary folder.
  std::list<CString>& GetTempFiles() { return m_tempFiles; }
  ITaskpaneView* GetTaskPaneView() const { return m_pTaskPaneView; }
  COleDispatchDriver* GetPaneControl() const { return m_pPaneControl; }
  qmParolexEventSink* GetPaneSink() const { return m_pPaneSink; }
  // Hands the pane's driver, sink and view (each may be null) to the caller and forgets them.
  void TakePaneObjects(COleDispatchDriver*& driver, qmParolexEventSink*& sink, ITaskpaneView*& view);

  void GetViewNameFromViewID(CString id, CString& name) { m_viewNames.GetNameById(id, name); }
  void GetViewIDFromViewName(CString name, CString& id) { m_viewNames.GetIdByName(name, id); }

 private:
  qmprxCvMsgMap* m_pMsgMap = nullptr;
  qmprxCvResMap* m_pResMap = nullptr;
  qmprxComparison* m_pComparison = nullptr;
  JournalManager* m_pJournalManager = nullptr;
  CWnd* m_pCtrlWnd = nullptr;
  std::list<CString> m_tempFiles;
  COleDispatchDriver* m_pPaneControl = nullptr;
  qmParolexEventSink* m_pPaneSink = nullptr;
  ITaskpaneView* m_pTaskPaneView = nullptr;
  halvory::ui::ViewNameMaps m_viewNames;

  // The host's open document of that path wrapped, when it is not yet.
  void WrapOpenedDocument(const CString& path);
  // The document lists of the launcher that the hosting control shows, filled again.
  void RefreshLauncherLists();
};

extern qmprxApp* g_pPRXApp;
extern qmprxCvMsgMap* g_pPRXMsgMap;
extern qmprxCvResMap* g_pPRXResMap;
// Bitmap id -> its picture at the size the details lists show (owned).
extern std::unordered_map<int, CBitmap*> g_prxBitmaps;

// Empties the bitmap cache and loads it again from the current language library: the wide
// pictures at 50 x 18, the narrow ones at 23 x 18, each kept unscaled where the resampler
// declines.
void ReloadBitmapCache();
// Deletes every cached picture.
void ClearBitmapCache();

// The unit options of the suite's common settings as the feature compare tool holds them;
// -1 where a value is missing, out of its range, or the key does not exist. The caller owns
// the record.
qmLengthUnitOpt* GetLengthUnitOpt();
qmAngleUnitOpt* GetAngleUnitOpt();
