// The small object between the thickness document and its property-manager page: the document
// makes it when the tool starts and deletes it when the tool ends; the page's close comes
// back to the document through it.
#pragma once

class qmwltCvDoc;

class qmwltPageHolder {
 public:
  explicit qmwltPageHolder(qmwltCvDoc* doc) : m_pDoc(doc) {}
  qmwltPageHolder(const qmwltPageHolder&) = delete;
  qmwltPageHolder& operator=(const qmwltPageHolder&) = delete;

  qmwltCvDoc* GetDocument() const { return m_pDoc; }
  // The page closed: the document ends the tool (and goes).
  void OnPageClosed();

 private:
  qmwltCvDoc* m_pDoc;  // not owned
};
