// The check driver of one part: runs the enabled checks over the part's bodies in a fixed
// order, keeps the records they find (the result lists own them) and a sorted view of each
// check's records for the page, the tree, the report and the automation object, records the
// run in the macro journal, shows the run's progress and writes the summary file.
#pragma once

#include <vector>

#include "framework/QMFpArray.h"
#include "platform/mfc/CString.h"
#include "tools/geometrycheck/checks/DrtParameters.h"
#include "tools/geometrycheck/checks/DrtResults.h"

struct IBody2;
class qmtlvCvDoc;

// A view of a check's records: each record once, in the order shown; it owns none of them.
template <class T>
using TlvResultView = std::vector<T*>;

class qmtlvLibInterface {
 public:
  explicit qmtlvLibInterface(qmtlvCvDoc* document);
  virtual ~qmtlvLibInterface();
  qmtlvLibInterface(const qmtlvLibInterface&) = delete;
  qmtlvLibInterface& operator=(const qmtlvLibInterface&) = delete;

  // 0 when the run went through, 2 when it was stopped.
  int Run(const QMFpArray<IBody2*>& bodies);

  // The record a run starts from: absolute thresholds and the run's tolerances.
  static DrtParameters RunParameters();
  // Sets the fields check `check` (TlvCheckKind) reads from the application's selection; the
  // other fields keep what they hold.
  static void SetCheckParameters(int check, DrtParameters& params);

  // One check on one body; its records join the list and the sorted view.
  Outcome CheckShortEdges(IBody2* body, DrtParameters params);
  Outcome CheckSmallFaces(IBody2* body, DrtParameters params);
  Outcome CheckSliverFaces(IBody2* body, DrtParameters params);
  Outcome CheckKnifeEdges(IBody2* body, DrtParameters params);
  Outcome CheckKnifeVertices(IBody2* body, DrtParameters params);
  // Refused ("Drt_ERROR_invalid_part") for a body whose host check finds faults 26 or 35.
  Outcome CheckDiscontinuousEdges(IBody2* body);
  Outcome CheckDiscontinuousFaces(IBody2* body);

  void ClearShortEdges();
  void ClearSmallFaces();
  void ClearSliverFaces();
  void ClearKnifeEdges();
  void ClearKnifeVertices();
  void ClearDiscontinuousEdges();
  void ClearDiscontinuousFaces();

  TlvResultView<DrtShortEdge> GetSortedShortEdges() const { return sortedShortEdges; }
  TlvResultView<DrtSmallFace> GetSortedSmallFaces() const { return sortedSmallFaces; }
  TlvResultView<DrtSliverFace> GetSortedSliverFaces() const { return sortedSliverFaces; }
  TlvResultView<DrtSkewEdgeAngle> GetSortedKnifeEdges() const { return sortedKnifeEdges; }
  TlvResultView<DrtSkewVertexAngle> GetSortedKnifeVertices() const { return sortedKnifeVertices; }
  TlvResultView<DrtDiscontinuousEdge> GetSortedDiscontinuousEdges() const { return sortedDiscontinuousEdges; }
  TlvResultView<DrtDiscontinuousFace> GetSortedDiscontinuousFaces() const { return sortedDiscontinuousFaces; }

  // The count commands of the enabled checks, with their comments, join the journal file.
  void RecordJournal();
  // The counts and thresholds of the run in a text file beside the part, when the marker file
  // lies beside the loader.
  void WriteSummaryFile();
  // The summary file's path for a part's path: the part's name without its extension and the
  // ending of string 422; empty for a part that has no path.
  static CString SummaryFilePath(const CString& partPath, const CString& ending);
  // The summary text: the header, eight counts and five thresholds, no final line break.
  CString SummaryText(const CString& header);
  void FreeResults();
  void ClearResultViews();

  const QMFpArray<IBody2*>& GetBodies() const { return bodies; }

 // One check (TlvCheckKind) on one named body.
  Outcome RunOneCheck(int check, IBody2* body, const DrtParameters& params);

 private:

  DrtResultList<DrtSliverFace> sliverFaces;
  DrtResultList<DrtSmallFace> smallFaces;
  DrtResultList<DrtShortEdge> shortEdges;
  DrtResultList<DrtSkewEdgeAngle> knifeEdges;
  DrtResultList<DrtSkewVertexAngle> knifeVertices;
  DrtResultList<DrtDiscontinuousEdge> discontinuousEdges;
  DrtResultList<DrtDiscontinuousFace> discontinuousFaces;
  qmtlvCvDoc* document;
  QMFpArray<IBody2*> bodies;  // the last run's bodies; no references held
  TlvResultView<DrtSliverFace> sortedSliverFaces;
  TlvResultView<DrtSmallFace> sortedSmallFaces;
  TlvResultView<DrtShortEdge> sortedShortEdges;
  TlvResultView<DrtSkewEdgeAngle> sortedKnifeEdges;
  TlvResultView<DrtSkewVertexAngle> sortedKnifeVertices;
  TlvResultView<DrtDiscontinuousEdge> sortedDiscontinuousEdges;
  TlvResultView<DrtDiscontinuousFace> sortedDiscontinuousFaces;
};
