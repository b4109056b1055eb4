// The bend sequence tool's application object: one per process, made by the library's
// InitUserDLL3 (or, for macros, by GetToolObject). It owns the language library, the registry
// key and the drawing options the page, the document and the drawing builder read, and keeps
// the part-event wrapper of the document the command runs on.
#pragma once

#include "framework/CCvApp.h"

class qmFolquinSettings;
class qmFolquinCvPartDoc;

// The drawing options; all but saveOutputFiles come from the registry at start and go back at
// the end.
struct qmFolquinOptions {
  CString sheetFormat;            // sheet-format file of new drawings
  short drwFileNameOption = 0;    // order of the parts of a proposed drawing name
  int pdf = 0;
  int zvdrw = 0;
  int drawingPerBody = 1;
  int combinedDrawing = 0;        // all bodies in one drawing
  int saveOutputFiles = 0;        // starts at 0 in every run of the host
  int memoryFactor = 10;          // low-memory threshold in percent
};

class qmFolquinApp : public CCvApp {
 public:
  qmFolquinApp();
  ~qmFolquinApp() override;

  bool Init(ICorvane* host) override;
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override { return nullptr; }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override { return nullptr; }
  CString GetModuleBaseName() override { return "Folquin"; }
  int OnAppDestroyNotify() override;
  // The current document does not follow the host's active document.
  int OnActiveDocChangeNotify() override { return 1; }
  int OnDocDestroyNotify(CCvModelDoc* doc) override;

  // A part-event wrapper of the document (replacing the one kept), given this application.
  void CreatePartEvents(IModelDoc* doc);

  qmFolquinOptions* GetOptions() { return m_pOptions; }
  qmFolquinSettings* GetSettings() { return m_pSettings; }
  qmFolquinCvPartDoc* GetPartEvents() { return m_pPartEvents; }
  bool IsAutomationMode() const { return m_bAutomationMode != 0; }
  void SetAutomationMode(bool on) { m_bAutomationMode = on ? 1 : 0; }
  bool IsAutomationInitDone() const { return m_bAutomationInitDone != 0; }
  void SetAutomationInitDone(bool done) { m_bAutomationInitDone = done ? 1 : 0; }

 private:
  qmFolquinSettings* m_pSettings = nullptr;
  unsigned char m_bAutomationInitDone = 0;
  unsigned char m_bAutomationMode = 1;
  qmFolquinOptions* m_pOptions = nullptr;
  qmFolquinCvPartDoc* m_pPartEvents = nullptr;
};

// The application object, null before InitUserDLL3 and after it deleted itself.
qmFolquinApp* GetFlqApp();
