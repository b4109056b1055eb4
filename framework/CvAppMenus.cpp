// CCvApp: menus and the toolbar the deliverable adds to the host's main window.
#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvModulePaths.h"
#include "framework/LoadMappedBitmap.h"
#include "framework/qmfccvFrame.h"
#include "platform/host/ICorvane.h"
#include "platform/lang/ResourceLibrary.h"

namespace {

// String `id` from the current resource source, else from the deliverable's own library.
CString ToolString(HINSTANCE toolResources, UINT id) {
  std::string text;
  if (!halvory::platform::LoadResourceString(AfxGetResourceHandle(), id, text) && toolResources)
    halvory::platform::LoadResourceString(toolResources, id, text);
  return CString(text);
}

}  // namespace

CString CCvApp::AddMenu(int docType, CString parent, CString& name, int position) {
  if (!parent.IsEmpty()) name = name + "@" + parent;
  if (m_pCorvaneApp && !MenuPathExists(name)) {
    long result = 0;
    m_pCorvaneApp->AddMenu(docType, BstrArg(name), position, &result);
  }
  return name;
}

CString CCvApp::AddMenuItem(int docType, CString parent, CString item, int position, CString hint,
                            CString function, CString updateFunction) {
  if (item.IsEmpty() || !m_pCorvaneApp) return parent;
  const CString full = parent.IsEmpty() ? item : item + "@" + parent;
  if (MenuPathExists(full)) return parent;
  const CString callback =
      MenuCallbackText(CCvModulePaths(this).GetModuleName(), function, updateFunction, hint);
  long result = 0;
  m_pCorvaneApp->AddMenuItem(docType, BstrArg(full), position, BstrArg(callback), &result);
  return parent;
}

int CCvApp::RemoveMenu(int docType, CString text) {
  if (m_pCorvaneApp) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_pCorvaneApp->RemoveMenu(docType, BstrArg(text), BstrArg(CString()), &ok);
  }
  return 1;
}

bool CCvApp::MenuPathExists(CString path) {
  CMenu bar;
  HostMenuBar(this, bar);
  return MenuPathExistsIn(&bar, path);
}

// The host here takes no bitmap handles: a loaded bitmap is named to it by its resource id,
// a missing one by 0.
void CCvApp::AddToolbar(CString first, CString second, UINT smallBitmapId, UINT largeBitmapId,
                        int third, int fourth) {
  const long smallBitmap = LoadMappedBitmap(m_bmpSmallToolbar, smallBitmapId) ? long(smallBitmapId) : 0;
  const long largeBitmap = LoadMappedBitmap(m_bmpLargeToolbar, largeBitmapId) ? long(largeBitmapId) : 0;
  if (m_pCorvaneApp)
    m_pCorvaneApp->AddToolbar(BstrArg(second), BstrArg(first), smallBitmap, largeBitmap, third, fourth,
                              &m_lToolbarId);
}

void CCvApp::AddToolbarItem(int index, CString module, UINT tooltipId, CString function,
                            CString updateFunction) {
  if (!m_pCorvaneApp) return;
  const CString callback = CallbackText(function, updateFunction, ToolString(m_hResource, tooltipId));
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_pCorvaneApp->AddToolbarItem(BstrArg(module), m_lToolbarId, index, BstrArg(callback), &ok);
}

// The host answers for the toolbar itself: there is no control bar of its main window here
// to look at first.
void CCvApp::RemoveToolbar(CString text) {
  if (!m_pCorvaneApp || m_lToolbarId == 0) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_pCorvaneApp->RemoveToolbar(BstrArg(text), m_lToolbarId, &ok);
}
