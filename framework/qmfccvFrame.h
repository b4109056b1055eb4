// The base of the deliverables' menu builders. Menus and items go to the host's main window
// through the host's frame object, named by their menu path ("item@parent@top"), and an entry
// whose path the main window's menu bar already shows is never added again.
//
// The host's main window is not a window of this process: its menu bar is read from the
// host's frame (HostMenuBar) whenever a path is looked up.
#pragma once

#include "platform/mfc/CMenu.h"
#include "platform/mfc/CString.h"

class CCvApp;

class qmfccvFrame {
 public:
  explicit qmfccvFrame(CCvApp* app);
  virtual ~qmfccvFrame();

  // Adds a menu item (a separator when item is empty) under parent; returns parent.
  virtual CString AddMenuItem(CString parent, CString item, int position, CString hint,
                              CString function, CString updateFunction);
  // The deriving frames add their menu and its items here.
  virtual bool AddDefaultMenus(bool atTop);

  // Adds a popup menu; name becomes its full path ("name@parent"), which is returned.
  CString AddMenu(CString parent, CString& name, int position);
  bool MenuPathExists(CString path);

  // Position of text among the items of menu that have text (separators do not count);
  // -1 when absent or without a menu. Case-sensitive.
  static int FindMenuItem(CMenu* menu, CString text);

 protected:
  // For AddPartMenus, AddAsslyMenus and AddDrawMenus of the deriving frames: false at once
  // when that document type's menus were added, else marks them added and answers
  // AddDefaultMenus(atTop).
  bool AddMenusOnce(bool& added, bool atTop);

  CCvApp* m_pApp;
  bool m_bPartMenusAdded = false;
  bool m_bAsslyMenusAdded = false;
  bool m_bDrawMenusAdded = false;
};

// The menu bar of the host's main window as the host's frame reports it: one popup or item
// per menu path part, in the order the host added them. False (and an empty bar) without a
// host or a frame.
bool HostMenuBar(CCvApp* app, CMenu& bar);

// Whether every part of a menu path ("item@parent@top", parts also split at line feeds) is
// found, from the top level down, in bar.
bool MenuPathExistsIn(CMenu* bar, const CString& path);

// Callback texts of menu items and toolbar buttons: function, then "@" and the update
// function when there is one, then "," and the hint when there is one; a menu item's text
// starts with the module name and "@".
CString CallbackText(const CString& function, const CString& updateFunction, const CString& hint);
CString MenuCallbackText(const CString& module, const CString& function,
                         const CString& updateFunction, const CString& hint);

// Asks the class library's main window, when there is one, to tile its document windows.
void TileMdiWindows(int flags);
