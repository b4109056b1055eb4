// The symmetry tool's application object: one per process, reached through g_pToolApp. It loads
// the tool's language resource library, keeps the settings key and the current options, knows
// the standard views by name and id, and makes the tool's part and assembly wrappers.
#pragma once

#include "framework/CCvApp.h"
#include "tools/symmetry/qmmrlOptions.h"
#include "ui/ViewNameMaps.h"

class qmmrlSettings;

class qmmrlApp : public CCvApp {
 public:
  qmmrlApp();
  ~qmmrlApp() override;

  bool Init(ICorvane* app) override;
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override;
  // Drawings get no wrapper.
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override;
  CString GetModuleBaseName() override { return "Mirelle"; }
  // Saves the options into the settings key and ends the application (deletes this object).
  int OnAppDestroyNotify() override;
  // The current document stays as it is when the user activates another one.
  int OnActiveDocChangeNotify() override { return 1; }

  qmmrlOptions* GetSettings() { return m_pOptions; }
  // The settings key; null before Init loaded it and after the application ended.
  qmmrlSettings* GetSettingsKey() { return m_pSettings; }

  // Lookups of the standard views; the out text stays unchanged for an unknown key.
  void GetViewIdByName(CString name, CString& idText);
  void GetViewNameById(CString idText, CString& name);
  void AddViewName(CString name, CString idText);
  void BuildViewNameMaps();

  // The resource library's path: <loader folder>lang/<language>/MirelleResu.dll. Empty when
  // the language name could lead out of the language folder.
  CString GetResourceLibraryPath();

 private:
  qmmrlSettings* m_pSettings = nullptr;
  halvory::ui::ViewNameMaps m_viewNames;
  qmmrlOptions* m_pOptions = nullptr;
};

// The library's one application object; null before InitUserDLL3 and after it ended.
extern qmmrlApp* g_pToolApp;
