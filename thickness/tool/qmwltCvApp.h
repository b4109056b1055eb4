// The wall-thickness tool's application object: one per process, reached through GetWltApp.
// It loads the tool's language library, owns the tool and report settings, the live analysis
// parameters and the maps of the standard view names, keeps the busy flag, and makes a
// document only when the tool's command starts on a part.
#pragma once

#include "framework/CCvApp.h"
#include "ui/ViewNameMaps.h"

class qmwltSettings;
class qmwltCvReportSettings;
class qmwltAnalysisParams;
class qmwltCvJournalManager;

class qmwltApp : public CCvApp {
 public:
  qmwltApp();
  ~qmwltApp() override;

  // Asks the host to activate the document of that title, silently; the answer is not used.
  virtual void ActivateDocByTitle(CString title) {}
  virtual void SetBusy(int busy) { m_nBusy = busy ? 1 : 0; }
  virtual bool IsBusy() { return m_nBusy != 0; }
  // "<loader folder>lang/English/<string id>"; string 417 when the language library has no
  // string id.
  virtual CString GetHelpFilePath(int id);

  qmwltSettings* GetSettings() { return m_pSettings; }
  qmwltCvReportSettings* GetReportSettings() { return m_pReportSettings; }
  // The live parameters: the page writes them, documents and runs copy them.
  qmwltAnalysisParams* GetAnalysisParams() { return m_pAnalysisParams; }
  const halvory::ui::ViewNameMaps& GetViewNameMaps() const { return m_viewNames; }

  // Copies the live parameters into the settings key and writes it (only the values of the
  // current analysis type among the type-bound ones); 0 without parameters or settings.
  int SaveSettings();

 protected:
  halvory::ui::ViewNameMaps m_viewNames;
  int m_nBusy = 0;
  qmwltSettings* m_pSettings = nullptr;
  qmwltCvReportSettings* m_pReportSettings = nullptr;
  qmwltAnalysisParams* m_pAnalysisParams = nullptr;
};

class qmwltCvApp : public qmwltApp {
 public:
  qmwltCvApp();
  ~qmwltCvApp() override;

  // Loads the language library, the settings and the view names; false (after a message)
  // when the language library does not load.
  bool Init(ICorvane* host) override;
  // Writes and deletes the settings (once, whoever asks first), then ends as the framework
  // does: every document goes, and this object.
  void Terminate() override;
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc*) const override { return nullptr; }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc*) const override { return nullptr; }
  CString GetModuleBaseName() override { return "Weltham"; }
  // Documents are made by the command only.
  int OnDocOpenNotify(const CString&) override { return 1; }
  int OnDocNewNotify(IDispatch*, long) override { return 1; }
  int OnAppDestroyNotify() override;
  // The current document becomes the wrapper of the host's active document, or none.
  int OnActiveDocChangeNotify() override;
  void ActivateDocByTitle(CString title) override;

  // Made by Init; null before.
  qmwltCvJournalManager* GetJournalManager() { return m_pJournalManager; }
  // Whether Init went through: without it the application has no settings to work with.
  bool IsInitialised() const { return m_bInitialised; }
  // The language library's path as Init loads it.
  CString GetResourceLibraryPath();

 private:
  // Writes the tool settings to the registry and deletes both settings objects; nothing when
  // they are gone already.
  void SaveAndDeleteSettings();

  qmwltCvJournalManager* m_pJournalManager = nullptr;
  bool m_bInitialised = false;
};

// The application object; null before InitUserDLL3 and after the application ended.
qmwltCvApp* GetWltApp();
void SetWltApp(qmwltCvApp* app);
