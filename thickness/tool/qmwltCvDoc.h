// The thickness tool's state for one host part while the tool runs on it. The document wraps
// the part's views in the tool's views, keeps the tool marked running (and the part blocked)
// in the coordination object for its life, takes the live analysis parameters from the
// stored settings and owns the viewer binder. The analysis itself arrives with the runner.
#pragma once

#include "framework/CCvPartDoc.h"

class qmwltViewerBinder;
class qmwltAnalysisRunner;

class qmwltDoc : public CCvPartDoc {
 public:
  using CCvPartDoc::CCvPartDoc;

  // Opens the tool on the part; 0.
  virtual int StartTool() = 0;
  // True when the part can be analysed.
  virtual bool CanRun() = 0;
};

class qmwltCvDoc : public qmwltDoc {
 public:
  // Takes over the caller's reference on doc.
  explicit qmwltCvDoc(IModelDoc* doc);
  ~qmwltCvDoc() override;

  CCvGraphicsView* CreateNewView() override;
  // Without a solid body the application deletes the document (after message 480).
  int StartTool() override;
  // At least one solid body; otherwise message 480 (unless a macro drives the tool) and the
  // status 480.
  bool CanRun() override;

  // Whether a run left a result to show.
  bool HasAnalysisResult() const { return m_pRunner != nullptr; }
  qmwltViewerBinder* GetViewerBinder() { return m_pViewerBinder; }
  int GetStatus() const { return m_nStatus; }
  void SetAutomation(bool on) { m_bAutomation = on; }

 private:
  qmwltAnalysisRunner* m_pRunner = nullptr;
  qmwltViewerBinder* m_pViewerBinder = nullptr;
  int m_nStatus = 0;
  bool m_bAutomation = false;
};
