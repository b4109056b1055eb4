// The question asked before the result document of an assembly volume comparison is closed:
// keep the result bodies (OK), discard them (No, result 7) or go back (Cancel). Template 159 of
// the tool's language file; Help (command 9) and F1 open the tool's help at topic 1069.
#pragma once

#include "compare/geometry/CNvtToolTexts.h"
#include "platform/mfc/CDialog.h"

class CSaveVolDiffResults : public CDialog {
 public:
  enum { IDD = 159 };
  enum { IDC_NO = 7, IDC_HELP_BUTTON = 9 };
  static constexpr unsigned long kHelpTopic = 1069;

  CSaveVolDiffResults() : CDialog(IDD, nullptr) {}
  DECLARE_MESSAGE_MAP()

 protected:
  void OnNo();
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};

