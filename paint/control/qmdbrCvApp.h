// The paint tool's application object and part documents. The application connects the paint
// control to the host through the framework's wrappers, owns the settings, the message table,
// the journal manager and, while the pane is open, the paint set. Its part documents turn the
// host's selection notifications into changes of the set's source and targets; a closing
// document takes its source and targets out of the set. Assemblies and drawings get no wrapper.
#pragma once

#include <functional>

#include "framework/CCvApp.h"
#include "framework/CCvPartDoc.h"
#include "framework/QMFpArray.h"

class JournalManager;
class modFeature;
class qmdbrCvSet;
class qmdbrCvSettings;
class qmdbrcvMsgMap;
class qmdbrPaintView;
struct IFeature;
struct IModelDoc2;

// The path of the current tool application's language resource library (empty without one).
CString GetToolResourcePath();

// Makes the library at a path the current resource module for the scope; an empty path or a
// library that cannot be loaded changes nothing. Scopes nest: a scope of the library an
// enclosing scope holds takes that scope's load (which outlives it) and loads nothing itself.
class qmResLoader {
 public:
  explicit qmResLoader(const CString& path);
  virtual ~qmResLoader();
  qmResLoader(const qmResLoader&) = delete;
  qmResLoader& operator=(const qmResLoader&) = delete;

 private:
  HINSTANCE m_hPrevious = nullptr;
  HINSTANCE m_hLoaded = nullptr;
  bool m_bOwnLoad = false;
  CString m_strPath;
  qmResLoader* m_pOuter = nullptr;
};

// The tool's string `id` from its language library; empty when the library lacks it.
CString LoadToolString(int id);
// Shows the tool's string `id` through the host (an empty text for a missing string).
void ShowToolMessage(int id);
// Shows `text` through the host's message-to-user call (icon 2, buttons 2); the answer and a
// failing call are ignored.
void ShowHostMessage(CString text);
// Selects the feature of that name as "BODYFEATURE" through the document's select-by-name call,
// or (second) its extension's; true when the host selected it.
bool DbrSelectFeatureByName(IModelDoc2* model, const CString& featureName, bool second, bool append);

class qmdbrApp : public CCvApp {
 public:
  CString GetModuleBaseName() override { return CString(); }
  // Empties `features` and fills it with the selected features of the active document, whose
  // host document goes to `document` (null when the active document has no wrapper).
  virtual void GetActiveSelection(QMFpArray<IFeature*>& features, IModelDoc2** document) = 0;
};

class qmdbrCvApp : public qmdbrApp {
 public:
  // Becomes the module's current application.
  qmdbrCvApp();
  // Clears the module's current application, deletes the journal manager.
  ~qmdbrCvApp() override;

  // The framework's start and the language library (false when either fails), the settings read
  // from the registry, the message table and value tables (published), the journal manager,
  // the open part documents.
  bool Init(ICorvane* host) override;
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc*) const override { return nullptr; }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc*) const override { return nullptr; }
  CString GetModuleBaseName() override { return "Dabrino"; }
  // The paint set goes, the settings reach the registry, the message table goes, then the
  // framework ends (deleting this object).
  int OnAppDestroyNotify() override;
  // A closing document's source and targets leave the open set; then the framework's handling.
  int OnDocDestroyNotify(CCvModelDoc* doc) override;
  void GetActiveSelection(QMFpArray<IFeature*>& features, IModelDoc2** document) override;

  bool IsSetOpen() const { return m_bSetOpen != 0; }
  void SetSetOpen(bool open) { m_bSetOpen = open ? 1 : 0; }
  bool IsBusy() const { return m_bBusy != 0; }
  bool IsSelNotifyRunning() const { return m_bSelNotify != 0; }
  qmdbrCvSet* GetPaintSet() const { return m_pSet; }
  // Takes ownership of `set` (an earlier set is deleted).
  void SetPaintSet(qmdbrCvSet* set);
  // Deletes the paint set and clears the open-set flag.
  void DeletePaintSet();
  JournalManager* GetJournalManager() const { return m_pJournal; }
  // Whether the journal manager has written the lines that set the paint tool's variable.
  bool IsJournalToolWritten() const { return m_bJournalToolWritten; }
  void SetJournalToolWritten() { m_bJournalToolWritten = true; }
  qmdbrCvSettings* GetSettings() const { return m_pSettings; }
  qmdbrcvMsgMap* GetMessageTable() const { return m_pMsgMap; }
  // The path of the language library, found once (the loader's folder and the language do not
  // change while the application lives).
  CString GetToolResourcePath();
  // A close asked for while the set is being changed runs when the outermost busy guard ends
  // (at once when nothing is busy): the pane is never deleted under a running change.
  void CloseWhenIdle(std::function<void()> close);
  // Forgets a close not run yet (its requester is going).
  void CancelPendingClose() { m_pendingClose = nullptr; }

 private:
  friend class qmdbrBusy;
  friend class qmdbrSelNotifyRunning;

  unsigned char m_bSetOpen = 0;
  unsigned char m_bBusy = 0;
  unsigned char m_bSelNotify = 0;
  qmdbrCvSet* m_pSet = nullptr;
  JournalManager* m_pJournal = nullptr;
  bool m_bJournalToolWritten = false;
  qmdbrCvSettings* m_pSettings = nullptr;
  qmdbrcvMsgMap* m_pMsgMap = nullptr;
  std::function<void()> m_pendingClose;
  CString m_strResourcePath;
};

// The module's current application (null before the first connect and after teardown).
qmdbrCvApp* GetDabrinoApp();

// Sets the application's busy flag for a scope and restores what it was.
class qmdbrBusy {
 public:
  explicit qmdbrBusy(qmdbrCvApp* app);
  ~qmdbrBusy();
  qmdbrBusy(const qmdbrBusy&) = delete;
  qmdbrBusy& operator=(const qmdbrBusy&) = delete;

 private:
  qmdbrCvApp* m_pApp;
  unsigned char m_previous;
};

// The same for the selection-notification flag.
class qmdbrSelNotifyRunning {
 public:
  explicit qmdbrSelNotifyRunning(qmdbrCvApp* app);
  ~qmdbrSelNotifyRunning();
  qmdbrSelNotifyRunning(const qmdbrSelNotifyRunning&) = delete;
  qmdbrSelNotifyRunning& operator=(const qmdbrSelNotifyRunning&) = delete;

 private:
  qmdbrCvApp* m_pApp;
  unsigned char m_previous;
};

class qmdbrDoc : public CCvPartDoc {
 public:
  explicit qmdbrDoc(IModelDoc* doc) : CCvPartDoc(doc) {}
  virtual void CollectSelectedFeatures(QMFpArray<IFeature*>& features) = 0;
  virtual int SelectFeatureByName(int flag, modFeature* feature) = 0;
  virtual void ClearHostSelection() = 0;
};

class qmdbrCvDoc : public qmdbrDoc {
 public:
  explicit qmdbrCvDoc(IModelDoc* doc) : qmdbrDoc(doc) {}

  // A new host selection: with the set open and idle, the active row of the view decides
  // whether the first selected feature becomes the source or the features become targets.
  int OnPartEvent5() override;
  int OnNewSelection() { return OnPartEvent5(); }

  // The selected features (each with one reference for the caller): features as they are,
  // a face's feature when the host, asked to select that feature alone, lists a feature first;
  // other objects are skipped.
  void CollectSelectedFeatures(QMFpArray<IFeature*>& features) override;
  // Selects the feature of that display name as "BODYFEATURE" (flag 1 appending); 0 without a
  // host document or feature.
  int SelectFeatureByName(int flag, modFeature* feature) override;
  void ClearHostSelection() override;
  virtual void DeselectAll();
};
