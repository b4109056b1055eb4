// The annotation find/replace tool's application object: one per process, made by the
// library's InitUserDLL3 or by GetToolObject. It owns the language library and the settings
// key, keeps one tool document per host document it wraps, and remembers the search settings
// from one opening of the page to the next (only the filter and the options reach the
// registry).
#pragma once

#include "framework/CCvApp.h"

class qmlmtCvDoc;
class qmlmtCvJournalManager;
class qmlmtCvSettings;
class qmPMPropPageFindRplAnnot;

class qmlmtApp : public CCvApp {
 public:
  // The file named by string `id`, in the language folder; string 1103 when `id` has no text.
  virtual CString GetLanguageFilePath(int id);
};

class qmlmtCvApp : public qmlmtApp {
 public:
  static constexpr int kHistorySize = 5;

  qmlmtCvApp();
  ~qmlmtCvApp() override;

  bool Init(ICorvane* host) override;
  void Terminate() override;
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override;
  CString GetModuleBaseName() override { return "Lumetra"; }
  int OnAppDestroyNotify() override;
  int OnDocDestroyNotify(CCvModelDoc* doc) override;

  // Whether Init went through; an application whose Init failed does no work.
  bool IsInitialised() const { return m_bInitialised; }

  // The search settings of the page.
  void StoreSearchSettings(const CString& findText, int options, int filter, const CString findHistory[kHistorySize],
                           const CString replaceHistory[kHistorySize]);
  // Hands the remembered search settings to the page (nothing for null).
  void ApplySearchSettings(qmPMPropPageFindRplAnnot* page);
  // 1 when the find text (case kept), the options and the filter are the ones stored.
  int IsSameSearch(const CString& findText, int options, int filter) const;
  // Resets the annotation walk of every wrapped document, in list order, up to the first wrapper
  // that has no tool document.
  void ResetAllDocuments();

  const CString& GetLastFindText() const { return m_strLastFind; }
  int GetOptions() const { return m_nOptions; }
  int GetFilter() const { return m_nFilter; }
  const CString& GetFindHistory(int i) const { return m_findHistory[i]; }
  const CString& GetReplaceHistory(int i) const { return m_replaceHistory[i]; }
  qmlmtCvSettings* GetSettings() { return m_pSettings; }
  // Made by Init once the language library has loaded; null before and after.
  qmlmtCvJournalManager* GetJournalManager() const { return m_pJournalManager; }

  // Set by the page the first time it records the tool command; once per application object.
  bool m_bCommandRecorded = false;
  // The last answer to the table question (a dialog result); 6 after each reset of the engine.
  intptr_t m_nTableAnswer = 6;

 private:
  CString m_strLastFind;
  int m_nOptions = 0;
  int m_nFilter = 0;
  CString m_findHistory[kHistorySize];
  CString m_replaceHistory[kHistorySize];
  qmlmtCvSettings* m_pSettings = nullptr;
  qmlmtCvJournalManager* m_pJournalManager = nullptr;
  bool m_bInitialised = false;
};

// The application object as it was made (null before and after its life).
qmlmtCvApp* GetLmtAppObject();
// The application when its Init went through: what the command, the enable states and the
// walks use.
qmlmtCvApp* GetLmtApp();
// The tool document of a wrapper the application made; null for any other wrapper.
qmlmtCvDoc* GetLmtToolDoc(CCvModelDoc* wrapper);
