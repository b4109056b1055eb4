/*
 * Passes the slider's reflected horizontal scroll messages on to its edit through OnSliderMoved.
 */
#include "controls/qmSliderCtrl.h"

#include "controls/qmEdit.h"

IMPLEMENT_DYNAMIC(qmSliderCtrl, CSliderCtrl)

BEGIN_MESSAGE_MAP(qmSliderCtrl, CSliderCtrl)
  ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

void qmSliderCtrl::HScroll(UINT, UINT) {
  if (m_pEdit) m_pEdit->OnSliderMoved();
}
