/*
 * Turns the spin control's reflected UDN_DELTAPOS into one Step of its edit.
 */
#include "controls/qmSpinCtrl.h"

#include "controls/qmEdit.h"

IMPLEMENT_DYNAMIC(qmSpinCtrl, CSpinButtonCtrl)

BEGIN_MESSAGE_MAP(qmSpinCtrl, CSpinButtonCtrl)
  ON_NOTIFY_REFLECT(UDN_DELTAPOS, &qmSpinCtrl::OnDeltaPos)
END_MESSAGE_MAP()

void qmSpinCtrl::OnDeltaPos(NMHDR* hdr, LRESULT* result) {
  // A result of 0 lets the position change go ahead.
  if (result) *result = 0;
  if (!m_pEdit || !hdr) return;
  const auto* updown = reinterpret_cast<NMUPDOWN*>(hdr);
  m_pEdit->SetFocus();
  m_pEdit->Step(updown->iDelta <= 0);
}
