// The suite's About box (dialog template 8010 of the loader's language resource library).
#pragma once

#include "platform/mfc/CDialog.h"

class qmCvHalvoryAbout : public CDialog {
 public:
  enum { IDD = 8010 };
  explicit qmCvHalvoryAbout(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  BOOL OnInitDialog() override;
};
