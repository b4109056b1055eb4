/*
 * Each scope object saves the current resource handle, installs another and puts the saved one
 * back when destroyed, so nested scopes have to end in reverse order. g_hOutermost is shared by
 * them all and is filled by the first scope that finds a non-null handle.
 */
#include "framework/CResHandleScope.h"

#include "framework/CCvApp.h"
#include "framework/CvToolApp.h"
#include "platform/lang/ResourceLibrary.h"

namespace {

HINSTANCE g_hOutermost = nullptr;

HINSTANCE ToolResources() {
  CCvApp* app = GetToolApp();
  return app ? app->GetResourceHandle() : nullptr;
}

}  // namespace

CResHandleScope::CResHandleScope() : CResHandleScope(ToolResources()) {}

CResHandleScope::CResHandleScope(HINSTANCE library) : m_hPrevious(AfxGetResourceHandle()) {
  if (!g_hOutermost) g_hOutermost = m_hPrevious;
  AfxSetResourceHandle(library);
}

CResHandleScope::~CResHandleScope() {
  // With nothing saved, the remembered outermost handle is put back and then forgotten, so a later
  // scope records it afresh.
  if (m_hPrevious) {
    AfxSetResourceHandle(m_hPrevious);
  } else if (g_hOutermost) {
    AfxSetResourceHandle(g_hOutermost);
    g_hOutermost = nullptr;
  }
}

void CResHandleScope::SwitchToTool() { AfxSetResourceHandle(ToolResources()); }

void CResHandleScope::RestoreOutermost() {
  if (g_hOutermost) AfxSetResourceHandle(g_hOutermost);
}
