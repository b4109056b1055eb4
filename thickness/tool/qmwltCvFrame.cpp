/*
 * Builds the tool's menu in the host's menu bar: the insert position is settled first, then the
 * string AddMenu returns serves as the parent of the single item.
 */
#include "thickness/tool/qmwltCvFrame.h"

#include "framework/CResHandleScope.h"
#include "thickness/tool/WelthamIds.h"
#include "ui/ResourceStrings.h"

bool qmwltCvFrame::AddDefaultMenus(bool atTop) {
  CResHandleScope scope;
  CMenu bar;
  HostMenuBar(m_pApp, bar);
  int position = FindMenuItem(&bar, LoadResString(kWltStrMenuAnchor));
  if (position < 0) position = 6;
  CString menu = LoadResString(kWltStrMenu);
  const CString parent = AddMenu("", menu, position);
  AddMenuItem(parent, LoadResString(kWltStrMenuItem), atTop ? 0 : -1, LoadResString(kWltStrMenuHint), "g_OnWeltham",
              "UpdateMenuState");
  return false;
}
