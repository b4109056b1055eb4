// The slider of a unit-aware edit: positions 0 to 100 on a logarithmic scale of its range.
#pragma once

#include "platform/mfc/Controls.h"

class qmEdit;

class qmSliderCtrl : public CSliderCtrl {
  DECLARE_DYNAMIC(qmSliderCtrl)

 public:
  void SetEdit(qmEdit* edit) { m_pEdit = edit; }
  qmEdit* GetEdit() const { return m_pEdit; }
  void HScroll(UINT code, UINT pos);

  DECLARE_MESSAGE_MAP()

 protected:
  qmEdit* m_pEdit = nullptr;
};
