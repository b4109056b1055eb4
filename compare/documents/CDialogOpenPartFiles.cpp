#include "compare/documents/CDialogOpenPartFiles.h"

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxDoc.h"

CDialogOpenPartFiles::CDialogOpenPartFiles(CWnd* parent, long toolType) : CDialog(IDD, parent), m_nToolType(toolType) {}

CDialogOpenPartFiles::~CDialogOpenPartFiles() = default;

void CDialogOpenPartFiles::UnBlockAllOpenDocuments() {
  if (!g_pPRXApp) return;
  std::list<CCvModelDoc*> wrappers;
  g_pPRXApp->GetDocumentWrappers(wrappers);
  for (CCvModelDoc* wrapper : wrappers)
    if (qmprxDoc* doc = qmprxDoc::FromWrapper(wrapper)) doc->UnlockDocument();
}
