// The base of every tool's journal manager: owns the journal file and the line objects that
// every tool's macro text shares (the host application variable, the status variable, the
// add-in variable and the line that obtains the add-in object), and hands lines to the host's
// macro journal. A derived manager adds its own objects, fills the file in the order its lines
// are to appear and calls WriteToJournal, bracketed by the coordination library's skip markers.
#pragma once

#include <functional>
#include <memory>

#include "platform/com/ComBase.h"
#include "platform/mfc/CString.h"

struct ICorvane;
class qmMacrocvFile;
class qmMacrocvDimObject;
class qmMacrocvCmdGetAddinObject;

class JournalManager {
 public:
  // Answers the host application the lines go to (may answer null while there is none).
  using HostSource = std::function<ICorvane*()>;

  // `app` is the tool's application object; its GetCorvaneApp() is asked at every line, so
  // the manager follows the application's host for its whole life.
  template <class App>
  explicit JournalManager(App* app)
      : JournalManager(HostSource([app]() -> ICorvane* { return app ? app->GetCorvaneApp() : nullptr; })) {}
  explicit JournalManager(HostSource host);
  virtual ~JournalManager();
  JournalManager(const JournalManager&) = delete;
  JournalManager& operator=(const JournalManager&) = delete;

  // Appends one line to the host's macro journal; the host's answer (VARIANT_FALSE when
  // there is no host).
  VARIANT_BOOL WriteLine(CString line);

  qmMacrocvFile* GetFile() const { return m_pFile.get(); }
  qmMacrocvDimObject* GetAppVariable() const { return m_pAppVar.get(); }
  qmMacrocvDimObject* GetStatusVariable() const { return m_pStatusVar.get(); }
  qmMacrocvDimObject* GetAddinVariable() const { return m_pAddinVar.get(); }
  qmMacrocvCmdGetAddinObject* GetAddinLine() const { return m_pAddinLine.get(); }

 private:
  HostSource m_host;
  // Each manager owns its shared objects; the module-wide pointers below refer to those of
  // the newest manager, and a manager clears only the pointers that still refer to its own.
  std::unique_ptr<qmMacrocvFile> m_pFile;
  std::unique_ptr<qmMacrocvDimObject> m_pAppVar;
  std::unique_ptr<qmMacrocvDimObject> m_pStatusVar;
  std::unique_ptr<qmMacrocvDimObject> m_pAddinVar;
  std::unique_ptr<qmMacrocvCmdGetAddinObject> m_pAddinLine;
};

// The shared objects of this module's journal manager; null while none exists. Every
// deliverable that links the journal library has its own set.
extern qmMacrocvFile* g_pMacroFile;
extern qmMacrocvDimObject* g_pMacroAppVariable;     // Dim cvApp As Object
extern qmMacrocvDimObject* g_pMacroStatusVariable;  // Dim longstatus As Long
extern qmMacrocvDimObject* g_pMacroAddinVariable;   // Dim cvHalvory As Object
extern qmMacrocvCmdGetAddinObject* g_pMacroAddinLine;
