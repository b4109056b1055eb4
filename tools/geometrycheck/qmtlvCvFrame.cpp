/*
 * Builds the tool's menu in the host's menu bar: it finds the anchor menu's position, adds the
 * menu there and gives it one item, at position 0 or -1 depending on atTop.
 */
#include "tools/geometrycheck/qmtlvCvFrame.h"

#include "framework/CResHandleScope.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "ui/ResourceStrings.h"

bool qmtlvCvFrame::AddDefaultMenus(bool atTop) {
  CResHandleScope scope;
  CMenu bar;
  HostMenuBar(m_pApp, bar);
  int position = FindMenuItem(&bar, LoadResString(kTlvStrMenuAnchor));
  if (position < 0) position = 6;
  CString menu = LoadResString(kTlvStrMenu);
  const CString parent = AddMenu("", menu, position);
  AddMenuItem(parent, LoadResString(kTlvStrMenuItem), atTop ? 0 : -1, LoadResString(kTlvStrMenuHint), "g_OnTolvane",
              "UpdateMenuState");
  return false;
}
