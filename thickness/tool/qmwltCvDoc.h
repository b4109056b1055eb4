// The thickness tool's state for one host part while the tool runs on it. The document wraps
// the part's views in the tool's views, keeps the tool marked running (and the part blocked)
// in the coordination object for its life, takes the live analysis parameters from the
// stored settings and owns the viewer binder. The analysis itself arrives with the runner.
#pragma once

#include <vector>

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
  // The run command: the first selected body, the selected faces (none: the whole body).
  virtual bool RunAnalysis(const std::vector<IBody2*>& bodies, const std::vector<IFace2*>& faces) = 0;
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

  // What the last run command did.
  enum RunKind { kRunNothing, kRunFull, kRunKernel, kRunRecolour };
  bool RunAnalysis(const std::vector<IBody2*>& bodies, const std::vector<IFace2*>& faces) override;
  RunKind GetLastRunKind() const { return m_lastRun; }
  qmwltAnalysisRunner* GetRunner() { return m_pRunner; }
  // Deletes the result and clears the live face selection.
  bool DiscardResults();
  // The centre of the colour band of [low, high] that holds value; -1 outside the range.
  double SnapToBand(double low, double high, double value) const;

  // Whether a run left a result to show.
  bool HasAnalysisResult() const { return m_pRunner != nullptr; }
  qmwltViewerBinder* GetViewerBinder() { return m_pViewerBinder; }
  int GetStatus() const { return m_nStatus; }
  void SetAutomation(bool on) { m_bAutomation = on; }

 private:
  bool FullAnalysis(IBody2* body);
  void RestoreToggles();
  bool RerunKernel();
  void ApplyColours();
  bool NeedsKernelRun() const;
  bool NeedsRecolour() const;

  qmwltAnalysisRunner* m_pRunner = nullptr;
  IBody2* m_pAnalysedBody = nullptr;
  IBody2* m_pCurrentBody = nullptr;
  RunKind m_lastRun = kRunNothing;
  bool m_bTogglesSaved = false;
  qmwltViewerBinder* m_pViewerBinder = nullptr;
  int m_nStatus = 0;
  bool m_bAutomation = false;
};
