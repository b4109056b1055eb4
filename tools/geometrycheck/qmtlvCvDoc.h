// The geometry check's wrapper of one open host part: the check objects of the current use of
// the tool, the results page, the report views chosen for the part and its length and angle
// units. It opens the results page, counts a body's entities for the progress, collects the
// part's bodies for a run and repaints the part after the host rebuilt it.
#pragma once

#include <vector>

#include "framework/CCvPartDoc.h"
#include "framework/QMFpArray.h"

struct IBody2;
class qmCvLengthUnit;
class qmCvAngleUnit;
class qmtlvCvHighlightMgr;
class qmtlvCvAnnotMgr;
class qmtlvLibInterface;
class qmPMPropPageTlvResults;

class qmtlvDoc : public CCvPartDoc {
 public:
  using CCvPartDoc::CCvPartDoc;

  virtual bool BeginSession() { return false; }
  virtual bool EndSession() { return false; }
  virtual bool OpenResultsPage() = 0;
  virtual CCvGraphicsView* GetFirstView() { return nullptr; }
  virtual void RefreshView() {}
  virtual void PrepareView() {}
  virtual int GetFaceCount(IBody2* body) = 0;
  virtual int GetEdgeCount(IBody2* body) = 0;
  virtual int GetVertexCount(IBody2* body) = 0;
};

class qmtlvCvDoc : public qmtlvDoc {
 public:
  // Takes over the caller's reference on doc.
  explicit qmtlvCvDoc(IModelDoc* doc);
  ~qmtlvCvDoc() override;

  int OnPartEvent5() override;

  // Creates the check objects of a run and marks the tool running.
  bool BeginSession() override;
  // Deletes the check objects and resets the journal of the run.
  bool EndSession() override;
  // Message 480 for a part without bodies; otherwise shows the page and redraws the part.
  bool OpenResultsPage() override;
  CCvGraphicsView* GetFirstView() override;
  // The host's display update of the active view.
  void RefreshView() override;
  // The host's zoom to fit, with which a view is made ready for pictures.
  void PrepareView() override;
  int GetFaceCount(IBody2* body) override;
  // Distinct edges and vertices over the body's faces (a closed edge has no vertex).
  int GetEdgeCount(IBody2* body) override;
  int GetVertexCount(IBody2* body) override;
  virtual CString GetDocumentTitle();

  // Creates the results page, or shows the existing one again (false then).
  bool ShowResultsPage();
  // Appends the part's solid bodies, then its sheet bodies (one reference each); true when
  // the array then holds a body.
  bool CollectBodies(QMFpArray<IBody2*>& bodies);

  // The report's extra views; an empty list leaves `out` as it is.
  void GetReportViews(std::vector<CString>& out) const;
  void SetReportViews(const std::vector<CString>& in) { m_reportViews = in; }

  qmtlvCvHighlightMgr* GetHighlightMgr() { return m_pHighlightMgr; }
  qmtlvCvAnnotMgr* GetAnnotMgr() { return m_pAnnotMgr; }
  qmtlvLibInterface* GetLibInterface() { return m_pLibInterface; }
  qmPMPropPageTlvResults* GetResultsPage() { return m_pResultsPage; }
  void SetResultsPage(qmPMPropPageTlvResults* page) { m_pResultsPage = page; }
  qmCvLengthUnit* GetLengthUnit() { return m_pLengthUnit; }
  qmCvAngleUnit* GetAngleUnit() { return m_pAngleUnit; }

 private:
  // The note manager, the check driver and the highlight manager, in that order.
  void DeleteCheckObjects();

  qmtlvCvHighlightMgr* m_pHighlightMgr = nullptr;
  qmtlvCvAnnotMgr* m_pAnnotMgr = nullptr;
  qmtlvLibInterface* m_pLibInterface = nullptr;
  qmPMPropPageTlvResults* m_pResultsPage = nullptr;
  std::vector<CString> m_reportViews;
  qmCvLengthUnit* m_pLengthUnit = nullptr;
  qmCvAngleUnit* m_pAngleUnit = nullptr;
};
