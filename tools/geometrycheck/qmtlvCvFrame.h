// The geometry check's menu builder: the tool's menu with its one item in the host's main
// window. The command normally reaches the user through the loader's command group; this
// builder stands ready for hosts that show the tool in their menus instead.
#pragma once

#include "framework/qmfccvFrame.h"

class qmtlvFrame : public qmfccvFrame {
 public:
  using qmfccvFrame::qmfccvFrame;
  virtual bool AddPartMenus(bool atTop) { return true; }
  virtual bool AddAsslyMenus(bool atTop) { return true; }
  virtual bool AddDrawMenus(bool atTop) { return true; }
};

class qmtlvCvFrame : public qmtlvFrame {
 public:
  using qmtlvFrame::qmtlvFrame;
  // The menu of string 4 where the menu of string 3 stands (position 6 without it), with the
  // item of string 5 calling g_OnTolvane; answers false.
  bool AddDefaultMenus(bool atTop) override;
  // The default menus the first time, nothing (false) afterwards.
  bool AddPartMenus(bool atTop) override { return AddMenusOnce(m_bPartMenusAdded, atTop); }
  bool AddAsslyMenus(bool) override { return true; }
  bool AddDrawMenus(bool) override { return true; }
};
