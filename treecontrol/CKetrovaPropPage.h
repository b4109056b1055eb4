// The control's one property page ("General", dialog template 200). It exchanges no data;
// it exists so that a container offering the control's property pages finds its class.
#pragma once

#include "platform/mfc/COleControl.h"

class CKetrovaPropPage final : public COlePropertyPage {
  DECLARE_DYNCREATE(CKetrovaPropPage)

 public:
  static constexpr UINT kTemplateId = 200;
  static constexpr const char* kCaption = "General";

  CKetrovaPropPage() : COlePropertyPage(kTemplateId, 0) {}
  CString GetCaption() const { return kCaption; }
};
