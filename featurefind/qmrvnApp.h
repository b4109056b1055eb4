// The find/replace tool's application object. One exists per module: the feature model
// library's g_pSRVApp holds it (GetRVNApp), and its message table is the library's
// g_pSRVMsgMap. It owns the tool's settings and message table, wraps every host part (and
// assembly) into the tool's documents, names the document the lists work on, and closes or
// resets the main window when its document goes away.
#pragma once

#include "framework/CCvApp.h"
#include "framework/CResHandleScope.h"

class qmrvnCvPartDoc;
class qmrvnSettings;
class qmrvncvMsgMap;

// Every routine that loads a string, a template or a bitmap, or shows a message box, runs with
// the tool's language library current; scopes nest and the outermost restores what it found.
using qmrvnResourceScope = CResHandleScope;
// A string of the tool's language library, loaded in such a scope (empty when it has none).
CString RvnText(UINT id);

class qmrvnApp : public CCvApp {
 public:
  // Becomes the module's application (g_pSRVApp and the framework's tool application).
  qmrvnApp();
  ~qmrvnApp() override;

  // The framework's start, the language library (a missing one is reported and the tool goes
  // on without it), the settings read from the registry, the message table, the value tables.
  bool Init(ICorvane* host) override;
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override;
  // The tool keeps no drawings.
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override;
  CString GetModuleBaseName() override { return "Ravinta"; }
  // Writes the settings to the registry and deletes them, then ends as the framework does
  // (which deletes this object).
  int OnAppDestroyNotify() override;
  // With the main window open: the last document going destroys the window, the window's part
  // or assembly going resets it. Then the framework's handling.
  int OnDocDestroyNotify(CCvModelDoc* doc) override;

  // The document the lists work on: the component document in assembly mode (null outside a
  // component search), else the current document.
  CCvModelDoc* GetWorkDoc();
  qmrvnSettings* GetSettings() { return m_pSettings; }
  qmrvncvMsgMap* GetMessageTable() { return m_pMsgMap; }
  int GetAssemblyMode() const { return m_nAssemblyMode; }
  void SetAssemblyMode(int mode) { m_nAssemblyMode = mode; }
  qmrvnCvPartDoc* GetComponentDoc() { return m_pComponentDoc; }
  void SetComponentDoc(qmrvnCvPartDoc* doc) { m_pComponentDoc = doc; }

 private:
  qmrvnSettings* m_pSettings = nullptr;
  qmrvncvMsgMap* m_pMsgMap = nullptr;
  int m_nAssemblyMode = 0;
  qmrvnCvPartDoc* m_pComponentDoc = nullptr;
};

// The module's application (null before the first connect and after teardown).
qmrvnApp* GetRVNApp();

// Cancellation: the run handler clears both when an operation starts, the stop command sets
// both, closing or destroying the main window sets the request and clears cancelled.
extern int g_nRVNCancelRequested;
extern int g_nRVNCancelled;

// Dispatches the main window's pending messages (every window's when there is none), then
// answers 1 when a cancel request is pending: the request turns into cancelled, the status
// shows string 3046 and the progress phase ends. 0 otherwise.
int PumpMessagesAndCheckCancel();
