// The geometry check's application object: one for as long as the library is loaded. It owns
// the language library, the tool and report settings, the check selection every run reads,
// the two maps of the standard view names and the busy flag; through the framework it keeps
// one document wrapper per open host part.
#pragma once

#include "framework/CCvApp.h"
#include "tools/geometrycheck/TlvCheckSelection.h"
#include "ui/ViewNameMaps.h"

class qmtlvCvSettings;
class qmtlvCvReportSettings;
class qmtlvCvJournalManager;

class qmtlvApp : public CCvApp {
 public:
  qmtlvApp();
  ~qmtlvApp() override;

  // Asks the host to activate the open document of that name; the answer is not used.
  virtual void ActivateDocument(CString name);
  virtual void SetBusy(bool busy) { m_bBusy = busy; }
  virtual bool IsBusy() { return m_bBusy; }
  // The help file of string `id`: "<loader folder>lang/English/<text>"; string 417 when the
  // language library has no string `id`.
  virtual CString GetHelpFilePath(int id);

  qmtlvCvSettings* GetSettings() { return m_pSettings; }
  qmtlvCvReportSettings* GetReportSettings() { return m_pReportSettings; }
  TlvCheckSelection* GetCheckSelection() { return m_pCheckSelection; }

  // The check selection's switches and values; 0 without a selection.
  int IsShortEdgeOn();
  int IsSmallFaceOn();
  int IsSliverFaceOn();
  int IsKnifeEdgeOn();
  int IsKnifeVertexOn();
  int IsDiscontinuousEdgeOn();
  int IsDiscontinuousFaceOn();
  double GetShortEdgeThreshold();
  double GetSmallFaceThreshold();
  double GetSliverFaceThreshold();
  double GetKnifeEdgeAngle();
  double GetKnifeVertexAngle();
  // 180 minus the stored angle, degrees.
  double GetKnifeEdgeBound();
  double GetKnifeVertexBound();

  // Writes the selection into the settings and saves them; false, writing nothing, when no
  // check is switched on (or there are no settings).
  bool SaveCheckSelection();

  // The standard views: id text ("1".."9") <-> localised name; empty when not known.
  void AddViewName(const CString& id, const CString& name);
  CString GetViewNameById(const CString& id);
  CString GetViewIdByName(const CString& name);

 protected:
  bool m_bBusy = false;
  qmtlvCvSettings* m_pSettings = nullptr;
  qmtlvCvReportSettings* m_pReportSettings = nullptr;
  halvory::ui::ViewNameMaps m_viewNames;
  TlvCheckSelection* m_pCheckSelection = nullptr;
};

class qmtlvCvApp : public qmtlvApp {
 public:
  qmtlvCvApp();
  ~qmtlvCvApp() override;

  bool Init(ICorvane* host) override;
  void Terminate() override;
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc*) const override { return nullptr; }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc*) const override { return nullptr; }
  CString GetModuleBaseName() override { return "Tolvane"; }
  int OnAppDestroyNotify() override;

  // Null before Init went through.
  qmtlvCvJournalManager* GetJournalManager() { return m_pJournalManager; }
  // Whether Init went through: an application whose Init failed is kept but never worked with.
  bool IsInitialised() const { return m_bInitialised; }

  // Saves the settings to the registry and deletes them.
  void SaveAndDeleteSettings();

 private:
  qmtlvCvJournalManager* m_pJournalManager = nullptr;
  bool m_bInitialised = false;
};

// The application object as InitUserDLL3 made it (null before and after its life).
qmtlvCvApp* GetTlvAppObject();
// The application when its Init succeeded: what every command, enable state and page uses.
qmtlvCvApp* GetTlvApp();

class qmtlvCvDoc;
// The wrapper of the host's active part, made when the part has none yet; null without a
// working application or when the active document is no part.
qmtlvCvDoc* GetTlvActiveDoc();

class qmcvAdminInterface;
// The coordination object as the working application holds it; null without one.
qmcvAdminInterface* GetTlvAdmin();
