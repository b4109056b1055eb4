#include "compare/geometry/CDiffSet.h"

#include "compare/geometry/CAddInDoc.h"

bool CDiffSet::Uses(const CAddInDoc* doc) const {
  return doc && (m_pDoc1 == doc || m_pDoc2 == doc || m_pResultDoc == doc);
}

void CDiffSet::ForgetDocument(const CAddInDoc* doc) {
  if (!doc) return;
  if (m_pDoc1 == doc) m_pDoc1 = nullptr;
  else if (m_pDoc2 == doc) m_pDoc2 = nullptr;
  else if (m_pResultDoc == doc) m_pResultDoc = nullptr;
}

void CDiffSet::Redraw() {
  for (CAddInDoc* doc : {m_pDoc1, m_pDoc2, m_pResultDoc})
    if (doc) doc->Redraw();
}

void CDiffSet::ApplyColorChanges() {
  for (CAddInDoc* doc : {m_pDoc1, m_pDoc2})
    if (doc) doc->ApplyFaceColours();
}
