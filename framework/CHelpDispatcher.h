// Hands a tool's help request to the loader through the host: the host's add-in call-back
// request calls the loader's automation method "HelpErrCallback", and the loader shows its
// own help file. Without the loader nothing is shown; when the loader does not take the
// request the topic is opened here with HTML Help.
//
// One process-wide object per deliverable. The loader's host pointer and add-in cookie are
// bound through the loader's exports GetCorvanePtr and GetHVRAddinCookie on first use and
// kept until ReleaseInstance.
#pragma once

#include "platform/mfc/CString.h"

struct ICorvane;

class CHelpDispatcher {
 public:
  static CHelpDispatcher* GetInstance();
  // Deletes the object and forgets the bound host pointer and cookie, so that the next
  // request binds to the loader again.
  static void ReleaseInstance();

  // The loader presets what it would otherwise bind through its own exports.
  static void SetCorvanePtr(ICorvane* app);
  static void SetAddinCookie(int cookie);

  // 1 when the request was handed on (or shown here), 0 when the loader or its answers were
  // missing.
  int ShowHelp(UINT topic, CString helpFile, int command);
  // HTML Help of helpFile at context number topic; 1.
  int ShowHtmlHelp(int ignored, CString helpFile, int topic);
  int ShowWinHelp(CString keyword, CString helpFile, UINT command);

 private:
  CHelpDispatcher() = default;
  ~CHelpDispatcher() = default;
};
