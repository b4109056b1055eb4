// One geometry comparison of two documents: document 1, document 2 and, for assemblies, the
// result document that shows the volume results, with the comparison's result dialog. The
// application keeps the list of comparisons and the current one.
#pragma once

class CAddInDoc;
class CWnd;

class CDiffSet {
 public:
  CDiffSet(CAddInDoc* doc1, CAddInDoc* doc2) : m_pDoc1(doc1), m_pDoc2(doc2) {}
  ~CDiffSet() = default;
  CDiffSet(const CDiffSet&) = delete;
  CDiffSet& operator=(const CDiffSet&) = delete;

  CAddInDoc* GetDoc1() const { return m_pDoc1; }
  CAddInDoc* GetDoc2() const { return m_pDoc2; }
  CAddInDoc* GetResultDoc() const { return m_pResultDoc; }
  void SetResultDoc(CAddInDoc* doc) { m_pResultDoc = doc; }
  CWnd* GetResultDialog() const { return m_pResultDialog; }
  void SetResultDialog(CWnd* dialog) { m_pResultDialog = dialog; }

  // Whether the document is document 1, document 2 or the result document.
  bool Uses(const CAddInDoc* doc) const;
  // Clears the comparison's reference to a document that goes (the first that matches).
  void ForgetDocument(const CAddInDoc* doc);
  // Redraws the comparison's documents.
  void Redraw();
  // Colours the compared documents' faces again with the colours of the settings.
  void ApplyColorChanges();

 private:
  CAddInDoc* m_pDoc1 = nullptr;
  CAddInDoc* m_pDoc2 = nullptr;
  CAddInDoc* m_pResultDoc = nullptr;
  CWnd* m_pResultDialog = nullptr;
};
