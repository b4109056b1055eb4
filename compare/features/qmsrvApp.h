// The feature compare tool's application object. One exists per module, reached through
// g_pSRVApp (featuremodel/qmsrvServices.h, exported by the control); the control, the
// automation object or the document compare control creates it. It keeps the tool's two
// settings keys, the open comparisons (diff sets) with the current one, the message map of
// difference texts, the macro-journal manager, the standard view names and the length and
// angle unit options, and wraps every host part document into a qmsrvCvDoc.
#pragma once

#include <list>

#include "controls/qmBaseUnit.h"
#include "framework/CCvApp.h"
#include "framework/CSettingsKey.h"
#include "ui/ViewNameMaps.h"

class CSorvikCtrl;
class CWnd;
class JournalManager;
class qmsrvCvCommonSettings;
class qmsrvCvSettings;
class qmsrvDiffSet;
class qmsrvDoc;
class qmsrvFrame;
class qmMessageMap;
class qmsrvcvMsgMap;

class qmsrvApp : public CCvApp {
 public:
  using DiffSetList = std::list<qmsrvDiffSet*>;

  // Becomes the module's application (g_pSRVApp and the framework's tool application).
  qmsrvApp();
  ~qmsrvApp() override;

  // The framework's start, then the language library, both settings keys, the message map,
  // the value tables, the view names, the open documents, the attribute prefix "TRV_Sorvik"
  // and the journal manager. False only when the framework's start fails.
  bool Init(ICorvane* app) override;
  // Only part documents get wrappers.
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override;
  CString GetModuleBaseName() override { return "Sorvik"; }
  int OnDocOpenNotify(const CString& fileName) override;
  int OnDocNewNotify(IDispatch* document, long type) override;
  // Writes the tool's key (never the common key), deletes both keys, then ends the
  // application as the framework does (which deletes this object).
  int OnAppDestroyNotify() override;
  int OnActiveDocChangeNotify() override;
  // Deletes the first comparison that uses the document, then the framework's handling.
  int OnDocDestroyNotify(CCvModelDoc* doc) override;

  CSettingsKey* GetSettingsKey();
  qmsrvCvCommonSettings* GetCommonSettingsKey() { return m_pCommonSettings; }
  // The tool's table of difference texts (made by Init; null before).
  qmsrvcvMsgMap* GetMessageMap() const { return m_pMsgMap; }
  qmsrvDiffSet* GetCurrentDiffSet() { return m_pCurrentDiffSet; }
  JournalManager* GetJournalManager() { return m_pJournalManager; }
  qmsrvFrame* GetFrame() { return m_pFrame; }
  bool GetIfActive() const { return m_bActive; }
  void SetActive(bool active) { m_bActive = active; }
  CSorvikCtrl* GetCtrlWnd() { return m_pCtrlWnd; }
  void SetCtrlWnd(CSorvikCtrl* control) { m_pCtrlWnd = control; }
  CWnd* GetParentWnd() { return m_pParentWnd; }
  void SetParentWnd(CWnd* parent) { m_pParentWnd = parent; }

  // The list owns its comparisons; the one added becomes current.
  void AddDiffSet(qmsrvDiffSet* diffSet);
  // Deletes the comparison when the list holds it (clearing the current one when it was).
  void DeleteDiffSet(qmsrvDiffSet* diffSet);
  // Deletes the current comparison.
  void DeleteDiffSet();
  void DeleteAllDiffSets();
  qmsrvDiffSet* FindDiffSetContaining(qmsrvDoc* document);
  // True when the list holds at least one comparison (the name says the opposite; callers
  // rely on this answer).
  bool IsDiffListEmpty() const { return !m_diffSets.empty(); }
  const DiffSetList& GetDiffSets() const { return m_diffSets; }
  // Appends every document wrapper that no comparison uses, in the application's order;
  // answers the list's size.
  int GetUnUsedPartDocs(std::list<CCvModelDoc*>& documents);
  // Shows the current comparison's two documents side by side and every other document
  // minimised.
  void MinOtherThanDiffWindows();

  // Null without a common key.
  qmLengthUnitOpt* GetLengthUnitOpt();
  qmAngleUnitOpt* GetAngleUnitOpt();

  // The standard views 1 to 9 by id text ("%ld") and by name; lookups leave the out text
  // unchanged for an unknown key.
  void SetupViewNamesMaps();
  void SetViewMaps(CString name, CString id);
  void GetViewNameFromViewID(CString id, CString& name);
  void GetViewIDFromViewName(CString name, CString& id);

 private:
  qmsrvFrame* m_pFrame = nullptr;
  qmsrvCvSettings* m_pSettings = nullptr;
  qmsrvCvCommonSettings* m_pCommonSettings = nullptr;
  DiffSetList m_diffSets;
  qmsrvDiffSet* m_pCurrentDiffSet = nullptr;
  qmsrvcvMsgMap* m_pMsgMap = nullptr;
  JournalManager* m_pJournalManager = nullptr;
  bool m_bActive = false;
  CSorvikCtrl* m_pCtrlWnd = nullptr;
  CWnd* m_pParentWnd = nullptr;
  halvory::ui::ViewNameMaps m_viewNames;
};

// g_pSRVApp as the tool's own application; null while there is none.
qmsrvApp* GetSRVApp();
// The tool's language library: its application's, also while another tool that runs its
// comparisons (the document compare control) is the framework's tool application; the
// framework's tool application's while the tool has none.
HINSTANCE SrvResources();

// Makes the tool's table of difference texts the shared one (featuremodel's g_pSRVMsgMap)
// while its comparison runs, as another tool that runs its comparisons keeps its own table
// there; the table found is the shared one again afterwards.
class SrvMessageScope {
 public:
  SrvMessageScope();
  ~SrvMessageScope();
  SrvMessageScope(const SrvMessageScope&) = delete;
  SrvMessageScope& operator=(const SrvMessageScope&) = delete;

 private:
  qmMessageMap* m_pPrevious;
};
