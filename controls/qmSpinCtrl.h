// The spin buttons of a unit-aware edit: each click steps the edit's value.
#pragma once

#include "platform/mfc/Controls.h"

class qmEdit;

class qmSpinCtrl : public CSpinButtonCtrl {
  DECLARE_DYNAMIC(qmSpinCtrl)

 public:
  void SetEdit(qmEdit* edit) { m_pEdit = edit; }
  qmEdit* GetEdit() const { return m_pEdit; }

  DECLARE_MESSAGE_MAP()

 protected:
  void OnDeltaPos(NMHDR* hdr, LRESULT* result);

  qmEdit* m_pEdit = nullptr;
};
