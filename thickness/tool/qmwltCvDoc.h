// The thickness tool's state for one host part while the tool runs on it. The document wraps
// the part's views in the tool's views, keeps the tool marked running (and the part blocked)
// in the coordination object for its life, takes the live analysis parameters from the
// stored settings and owns the viewer binder. The analysis itself arrives with the runner.
#pragma once

#include <utility>
#include <vector>

#include "framework/CCvPartDoc.h"

class qmwltViewerBinder;
class qmwltPageHolder;
class qmCvLengthUnit;
class qmCvAngleUnit;

// What the report and the automation object read of the last run. Metres, m², percent.
struct qmwltAnalysisSummary {
  double TotalArea = 0.0;
  double CriticalArea = 0.0;
  double MaxDeviation = 0.0;
  double AvgThicknessOnCriticalArea = 0.0;
  double AvgThicknessOnAnalysedArea = 0.0;
  int CriticalFaceCount = 0;
  int CriticalFeatureCount = 0;
  std::vector<CString> CriticalFeatureNames;
  double MinThickness = 0.0;
  double MaxThickness = 0.0;
  int IntervalCount = 4;
  double Bounds[5] = {};
  int FaceCounts[4] = {};
  double Areas[4] = {};
  double Percentages[4] = {};
};
class qmwltAnalysisRunner;
class qmwltSceneLights;

class qmwltDoc : public CCvPartDoc {
 public:
  using CCvPartDoc::CCvPartDoc;

  // Opens the tool on the part; 0.
  virtual int StartTool() = 0;
  // Ends the tool: puts back what it changed in the host; unless keepDocument, the document
  // goes. False when there was nothing to end.
  virtual bool EndTool(bool keepDocument) = 0;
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
  // Without a solid body the application deletes the document (after message 480). Otherwise
  // records every body's visibility (hiding at once the bodies that are not solids, which
  // would cover the coloured result) and makes the page holder.
  int StartTool() override;
  // Nothing (false) while a macro drives the tool or without a page holder. Otherwise
  // journals the last run, clears the pick, puts back every body's visibility, the toggles
  // the runs switched off and the display mode, deletes the page holder and, unless
  // keepDocument, has the application delete this document.
  bool EndTool(bool keepDocument) override;
  qmwltPageHolder* GetPageHolder() { return m_pPageHolder; }
  // Hides every body the tool recorded at start, other than body, that is visible now.
  void HideOtherBodies(IBody2* body);

  // Records the first view's display mode (2, 5, 4 or 3) and whether edges are drawn over
  // the shading (6); switches the view to mode 2 and the edges off. Once until left.
  void EnterDisplayMode();
  // Puts the recorded mode and edges back.
  void LeaveDisplayMode();

  // The value (metres) in the document's length unit: "%.4f" and the unit's short name for
  // millimetres, centimetres, metres and inches, otherwise the unit's own text.
  CString FormatLength(double value);

  // Writes "<folder>/<title without .crvprt>.zvprt": the coloured facets of the result, a
  // details panel and the colour legend. False when nothing was written.
  bool ExportViewerFile(CString folder);

  // The model view names the report offers, as the add-views dialog left them.
  void GetModelViewNames(std::vector<CString>& names) const { names = m_modelViewNames; }
  void SetModelViewNames(const std::vector<CString>& names) { m_modelViewNames = names; }
  // The labels of the colour bands, as the page's colour bar shows them.
  void SetLegendLabels(const std::vector<CString>& labels) { m_legendLabels = labels; }
  const std::vector<CString>& GetLegendLabels() const { return m_legendLabels; }
  // The body whose faces the tool numbered; the document keeps a reference of its own.
  void SetCurrentBody(IBody2* body);
  IBody2* GetCurrentBody() { return m_pCurrentBody; }
  // The body's name in its part; empty for none.
  static CString GetBodyName(IBody2* body);
  // The body of the last full analysis (no reference added); null before one.
  IBody2* GetAnalysedBody() { return m_pAnalysedBody; }
  // At least one solid body; otherwise message 480 (unless a macro drives the tool) and the
  // status 480.
  bool CanRun() override;

  // What the last run command did.
  enum RunKind { kRunNothing, kRunFull, kRunKernel, kRunRecolour };
  bool RunAnalysis(const std::vector<IBody2*>& bodies, const std::vector<IFace2*>& faces) override;
  RunKind GetLastRunKind() const { return m_lastRun; }
  qmwltAnalysisRunner* GetRunner() { return m_pRunner; }
  // The scene lights switched for the result (made at the first result, null without one).
  qmwltSceneLights* GetSceneLights() { return m_pSceneLights; }
  // Deletes the result and clears the live face selection.
  bool DiscardResults();
  // The centre of the colour band of [low, high] that holds value; -1 outside the range.
  double SnapToBand(double low, double high, double value) const;

  // The summary of the runner's result; a thin-region analysis lists its intervals from the
  // target downward. Nothing without a result.
  bool FillSummary(qmwltAnalysisSummary& summary);
  void StoreSummary(const qmwltAnalysisSummary& summary) { m_summary = summary; }
  const qmwltAnalysisSummary& GetSummary() const { return m_summary; }
  // Names of the features owning critical faces, each once, in the analysed body's face order.
  void GetCriticalFaceFeatures(std::vector<CString>& names);
  int CountCriticalFeatures();

  // Journals the last run (body line with two or more solid bodies, then the thin or thick
  // line); an empty path is the model's folder and title. Nothing while suppressed.
  void RecordJournal(CString reportPath);
  void SetJournalSuppressed(bool on) { m_bJournalSuppressed = on; }

  // Whether a run left a result to show.
  bool HasAnalysisResult() const { return m_pRunner != nullptr; }
  qmwltViewerBinder* GetViewerBinder() { return m_pViewerBinder; }
  int GetStatus() const { return m_nStatus; }
  void SetStatus(int status) { m_nStatus = status; }
  void SetAutomation(bool on) { m_bAutomation = on; }
  // Whether a macro drives the tool (its messages are not shown then).
  bool IsAutomation() const { return m_bAutomation; }
  qmCvLengthUnit* GetLengthUnit() { return m_pLengthUnit; }
  // Shows (show) or hides a body of the part; true when its visibility changed.
  bool SetBodyShown(IBody2* body, bool show) { return SetBodyVisible(body, show); }
  // The live parameters into the runner's copy, the settings saved, the colours of the first
  // view recomputed and the document redrawn.
  void ApplyColours();

 private:
  bool FullAnalysis(IBody2* body);
  void RestoreToggles();
  bool RerunKernel();
  bool NeedsKernelRun() const;
  bool NeedsRecolour() const;
  // The pick requests of the tool's views are cleared.
  void ResetPick();
  // Visibility of the recorded bodies back as at start; the records are released.
  void RestoreVisibility();
  // Shows (show) or hides a body of the part; true when its visibility changed.
  bool SetBodyVisible(IBody2* body, bool show);
  bool IsBodyVisible(IBody2* body);
  // The scene of the viewer file, its details panel and colour legend.
  bool BuildViewerScene();
  void AddViewerDetails();
  void AddViewerLegend();

  qmwltPageHolder* m_pPageHolder = nullptr;
  qmwltAnalysisRunner* m_pRunner = nullptr;
  qmwltSceneLights* m_pSceneLights = nullptr;
  IBody2* m_pAnalysedBody = nullptr;
  int m_nSavedDecimalPlaces = -1;  // document integer preference 49
  // Each body of the part and whether it was visible when the tool started (one reference
  // each).
  std::vector<std::pair<IBody2*, bool>> m_bodyVisibility;
  std::vector<CString> m_modelViewNames;
  int m_nDisplayMode = 0;  // 2..5; 0 while not entered
  bool m_bEdgesShown = false;
  bool m_bDisplayEntered = false;
  std::vector<CString> m_legendLabels;
  qmCvLengthUnit* m_pLengthUnit = nullptr;
  qmCvAngleUnit* m_pAngleUnit = nullptr;
  IBody2* m_pCurrentBody = nullptr;
  RunKind m_lastRun = kRunNothing;
  bool m_bTogglesSaved = false;
  qmwltAnalysisSummary m_summary;
  bool m_bJournalSuppressed = true;
  bool m_bSavedToggle136 = false;
  qmwltViewerBinder* m_pViewerBinder = nullptr;
  int m_nStatus = 0;
  bool m_bAutomation = false;
};
