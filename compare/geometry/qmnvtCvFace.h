// One face of a compared document: its number (from one process-wide counter that starts at
// 21), the host face (one reference, released with the record) and the document's wrapper.
#pragma once

struct IFace2;
class CAddInDoc;

class qmnvtCvFace {
 public:
  // Takes a reference on face.
  qmnvtCvFace(IFace2* face, CAddInDoc* doc);
  ~qmnvtCvFace();
  qmnvtCvFace(const qmnvtCvFace&) = delete;
  qmnvtCvFace& operator=(const qmnvtCvFace&) = delete;

  long GetFaceNumber() const { return m_lNumber; }
  // No reference added; null when the face cannot be reached.
  IFace2* GetFace() const { return m_pFace; }
  CAddInDoc* GetDoc() const { return m_pDoc; }

 private:
  long m_lNumber;
  IFace2* m_pFace;
  CAddInDoc* m_pDoc;
};
