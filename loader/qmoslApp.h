// The loader's application object: one per process, created by InitUserDLL3. It owns what the
// add-in shows (the command group, the task panes with their controls) and the tool-module map,
// and runs the add-in's shut-down when the host destroys its application.
#pragma once

#include <memory>

#include "framework/CCvApp.h"
#include "loader/OstreloExport.h"
#include "loader/qmoslToolModules.h"
#include "platform/mfc/CString.h"

struct ITaskpaneView;
struct ICommandManager;
struct IUnknown;
// Loader string naming the suite's help file.
constexpr int kStrHelpFile = 121;

class COleDispatchDriver;
class qmControlEventSink;

// The mode of a pane: the feature find/replace control's four modes, 5 for every other control.
enum event : int { kModeFind = 0, kModeReplace = 1, kModeSuppress = 2, kModeSimplify = 3, kModeNone = 5 };

class qmoslApp : public CCvApp {
 public:
  qmoslApp();
  ~qmoslApp() override;

  bool Init(ICorvane* host) override;
  CCvModelDoc* CreateNewDoc(IModelDoc*) const override { return nullptr; }
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc*) const override { return nullptr; }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc*) const override { return nullptr; }
  CString GetModuleBaseName() override { return CString("Ostrelo"); }
  int OnDocOpenNotify(const CString&) override { return 1; }
  int OnDocNewNotify(IDispatch*, long) override { return 1; }
  int OnActiveDocChangeNotify() override { return 1; }
  int OnAppDestroyNotify() override;

  // The command group (identifier 59536) and its bitmap files.
  void SetupCommandManager();
  void CleanupCommandManager();

  // Task panes. CreateTaskPaneView is exported for the suite's controls.
  OSTRELO_EXPORT void CreateTaskPaneView(CString bitmapPath, CString toolTip, CString progId, int toolIndex,
                                         event mode, bool viaDocumentCompare);
  void ClosePane(int toolIndex);
  void CloseAllTools();

  // Removes the "PKG…" report packages of the temporary folder.
  void CleanReportPackages();

  void SetResourceHandle(HMODULE handle) { m_hResource = handle; }

  // The control kinds that open in a pane, in their declaration order.
  enum Slot { kSlotSorvik, kSlotNuvanta, kSlotTabrino, kSlotParolex, kSlotRavinta, kSlotSelvora, kSlotDabrino,
              kSlotCount };
  struct ControlSlot {
    COleDispatchDriver* driver = nullptr;
    qmControlEventSink* sink = nullptr;
    // The pane this kind's control lives in, while it is open (one reference).
    ITaskpaneView* view = nullptr;
  };
  const ControlSlot& GetSlot(Slot slot) const { return m_slots[slot]; }

  CString m_strLoaderFolder;
  qmoslToolModuleMap* m_pToolModules = nullptr;
  ITaskpaneView* m_pTaskPaneView = nullptr;

 private:
  void ReleaseSlotControl(Slot slot);
  // Deletes the kind's pane; true when there was one.
  bool DeleteSlotView(Slot slot);
  bool AnyPaneOpen() const;
  // Gives the host back the setting saved when the first of the suite's panes opened.
  void RestoreHostSetting();
  void OpenInSlot(Slot slot, IDispatch* control, IUnknown* controlUnknown, IUnknown* hostUnknown, int tab,
                  event mode);

  ControlSlot m_slots[kSlotCount];
  // The host setting as it was before the first of the suite's open panes was made.
  short m_bSavedHostSetting = 0;
};

// The process-wide application object (null before InitUserDLL3 and after the teardown).
qmoslApp* GetOslApp();
void SetOslApp(qmoslApp* app);

// The host's command manager, held from the command group set-up until ExitUserDLL.
ICommandManager*& OslCommandManager();
