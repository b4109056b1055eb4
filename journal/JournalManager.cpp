/*
 * Builds the shared journal objects, publishes each through its module-wide pointer, and withdraws
 * those pointers again on destruction. The variables are made before the add-in line, which is
 * constructed from two of them. Writing a line uses none of these objects, only the host source.
 */
#include "journal/JournalManager.h"

#include <utility>

#include "journal/qmMacrocvCmdObject.h"
#include "journal/qmMacrocvFile.h"
#include "platform/host/ICorvane.h"

qmMacrocvFile* g_pMacroFile = nullptr;
qmMacrocvDimObject* g_pMacroAppVariable = nullptr;
qmMacrocvDimObject* g_pMacroStatusVariable = nullptr;
qmMacrocvDimObject* g_pMacroAddinVariable = nullptr;
qmMacrocvCmdGetAddinObject* g_pMacroAddinLine = nullptr;

namespace {
template <class T>
void Forget(T*& global, const std::unique_ptr<T>& own) {
  // With managers A and then B, the pointers refer to B: destroying A leaves them alone, while
  // destroying B sets them to null, not back to A.
  if (global == own.get()) global = nullptr;
}
}  // namespace

JournalManager::JournalManager(HostSource host) : m_host(std::move(host)) {
  m_pFile = std::make_unique<qmMacrocvFile>(this);
  g_pMacroFile = m_pFile.get();
  m_pFile->Reset();
  m_pAppVar = std::make_unique<qmMacrocvDimObject>(qmcvMacroVarObject, "cvApp");
  g_pMacroAppVariable = m_pAppVar.get();
  m_pStatusVar = std::make_unique<qmMacrocvDimObject>(qmcvMacroVarLong, "longstatus");
  g_pMacroStatusVariable = m_pStatusVar.get();
  m_pAddinVar = std::make_unique<qmMacrocvDimObject>(qmcvMacroVarObject, "cvHalvory");
  g_pMacroAddinVariable = m_pAddinVar.get();
  m_pAddinLine = std::make_unique<qmMacrocvCmdGetAddinObject>(m_pAddinVar.get(), m_pAppVar.get());
  g_pMacroAddinLine = m_pAddinLine.get();
}

JournalManager::~JournalManager() {
  Forget(g_pMacroFile, m_pFile);
  m_pFile.reset();
  Forget(g_pMacroAppVariable, m_pAppVar);
  m_pAppVar.reset();
  Forget(g_pMacroAddinVariable, m_pAddinVar);
  m_pAddinVar.reset();
  Forget(g_pMacroAddinLine, m_pAddinLine);
  m_pAddinLine.reset();
  Forget(g_pMacroStatusVariable, m_pStatusVar);
  m_pStatusVar.reset();
}

VARIANT_BOOL JournalManager::WriteLine(CString line) {
  ICorvane* host = m_host ? m_host() : nullptr;
  if (!host) return VARIANT_FALSE;
  BSTR text = line.AllocSysString();
  // Starts as false so that a call which leaves it unset reads as a failure.
  VARIANT_BOOL ok = VARIANT_FALSE;
  host->RecordLine(text, &ok);
  // The string allocated above still belongs to this method after the call.
  SysFreeString(text);
  return ok;
}
