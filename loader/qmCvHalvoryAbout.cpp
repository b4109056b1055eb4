/*
 * Initializes the About box through the base dialog, keeping default focus.
 */
#include "loader/qmCvHalvoryAbout.h"

BOOL qmCvHalvoryAbout::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}
