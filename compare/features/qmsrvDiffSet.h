// One comparison of two part documents. The application keeps its comparisons in a list; the
// documents belong to the application, not to the comparison.
#pragma once

#include "platform/mfc/CObject.h"

class qmsrvDoc;

class qmsrvDiffSet : public CObject {
 public:
  qmsrvDiffSet(qmsrvDoc* document1, qmsrvDoc* document2);
  ~qmsrvDiffSet() override;
  qmsrvDiffSet(const qmsrvDiffSet&) = delete;
  qmsrvDiffSet& operator=(const qmsrvDiffSet&) = delete;

  qmsrvDoc* GetDocument1() const { return m_pDoc1; }
  qmsrvDoc* GetDocument2() const { return m_pDoc2; }
  // Whether the comparison compares that document (never for null).
  bool Uses(const qmsrvDoc* document) const { return document && (document == m_pDoc1 || document == m_pDoc2); }

 private:
  qmsrvDoc* m_pDoc1;
  qmsrvDoc* m_pDoc2;
};
