/*
 * Each button handler passes its own code to Answer, which stores it in m_nChoice and closes the
 * dialog through OnOK, so the caller reads the answer from that field once DoModal has returned.
 */
#include "reports/COverWriteDlg.h"

#include "reports/PellumoResource.h"

BEGIN_MESSAGE_MAP(COverWriteDlg, CDialog)
  ON_BN_CLICKED(IDC_OVERWRITE_THIS, &COverWriteDlg::OnOverwrite)
  ON_BN_CLICKED(IDC_OVERWRITE_ALL, &COverWriteDlg::OnOverwriteAll)
  ON_BN_CLICKED(IDC_OVERWRITE_SKIP, &COverWriteDlg::OnSkip)
  ON_BN_CLICKED(IDC_OVERWRITE_STOP, &COverWriteDlg::OnStop)
END_MESSAGE_MAP()

COverWriteDlg::COverWriteDlg(CWnd* parent) : CDialog(IDD_PELLUMO_OVERWRITE, parent) {}

COverWriteDlg::~COverWriteDlg() = default;

void COverWriteDlg::Answer(int choice) {
  m_nChoice = choice;
  OnOK();
}

void COverWriteDlg::OnOverwrite() { Answer(kOverwrite); }
void COverWriteDlg::OnOverwriteAll() { Answer(kOverwriteAll); }
void COverWriteDlg::OnSkip() { Answer(kSkip); }
void COverWriteDlg::OnStop() { Answer(kStop); }

void COverWriteDlg::OnCancel() {
  // Replaces whatever an earlier DoModal left here, since the copy command asks repeatedly with
  // one dialog object.
  m_nChoice = kStop;
  CDialog::OnCancel();
}
