// The thickness tool's menu builder: the tool's menu with its one item in the host's main
// window. The loader's command group is how the command normally reaches the user; the
// application makes no frame of its own.
#pragma once

#include "framework/qmfccvFrame.h"

class qmwltFrame : public qmfccvFrame {
 public:
  using qmfccvFrame::qmfccvFrame;
  virtual bool AddPartMenus(bool atTop) { return true; }
  virtual bool AddAsslyMenus(bool atTop) { return true; }
  virtual bool AddDrawMenus(bool atTop) { return true; }
};

class qmwltCvFrame : public qmwltFrame {
 public:
  using qmwltFrame::qmwltFrame;
  // The menu of string 4 where the menu of string 3 stands (position 6 without it), with the
  // item of string 5 calling g_OnWeltham (at the top when atTop); answers false.
  bool AddDefaultMenus(bool atTop) override;
  // The default menus the first time, nothing (false) afterwards.
  bool AddPartMenus(bool atTop) override { return AddMenusOnce(m_bPartMenusAdded, atTop); }
  bool AddAsslyMenus(bool) override { return true; }
  bool AddDrawMenus(bool) override { return true; }
};
