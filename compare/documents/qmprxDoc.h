// The document compare tool's document object and its comparison record. A qmprxDoc stands
// for one host document the tool wraps: it makes the framework's wrapper of the document's
// kind (owned by the application's document list) and the wrapper points back to it. The
// application deletes the qmprxDoc when the host destroys the document.
#pragma once

#include "platform/mfc/CObject.h"

struct IModelDoc;
class CCvModelDoc;

class qmprxDoc : public CObject {
 public:
  enum Kind { kPart = 0, kAssembly = 1, kDrawing = 2 };

  // Kind 0 a part wrapper, 1 an assembly wrapper, 2 a drawing wrapper on the document (which
  // takes over the caller's reference); any other kind makes no wrapper and releases it.
  qmprxDoc(int kind, IModelDoc* doc);
  ~qmprxDoc() override = default;
  qmprxDoc(const qmprxDoc&) = delete;
  qmprxDoc& operator=(const qmprxDoc&) = delete;

  int GetKind() const { return m_nKind; }
  CCvModelDoc* GetWrapper() const { return m_pWrapper; }

  // The qmprxDoc a wrapper stands for; null for none.
  static qmprxDoc* FromWrapper(CCvModelDoc* wrapper);

 private:
  int m_nKind;
  CCvModelDoc* m_pWrapper = nullptr;  // owned by the application's document list
};

// The current comparison of the application: the two documents compared (not owned).
class qmprxComparison {
 public:
  qmprxComparison(qmprxDoc* first, qmprxDoc* second) : m_pDoc1(first), m_pDoc2(second) {}
  qmprxDoc* GetDocument1() const { return m_pDoc1; }
  qmprxDoc* GetDocument2() const { return m_pDoc2; }
  // A document that goes away is no longer one of the compared documents.
  void ForgetDocument(qmprxDoc* doc)
  {
    if (m_pDoc1 == doc) m_pDoc1 = nullptr;
    if (m_pDoc2 == doc) m_pDoc2 = nullptr;
  }

 private:
  qmprxDoc* m_pDoc1;
  qmprxDoc* m_pDoc2;
};
