// The current comparison of the document compare tool (at most one, held by the application):
// the two compared documents, the records of their property comparison and the result sets of
// the feature and geometry comparisons that ran on them. While it exists the tool is marked
// running (id 0) and the open part documents are partly blocked (type 0); each comparison step
// lifts the block for its own call and puts it back however the step ends.
#pragma once

#include "compare/documents/modPropertySet.h"

enum DiffStatus : int;
class CDialog;
class CDiffSet;
class qmprxDoc;
class qmsrvDiffSet;
class CCvGraphicsView;

class qmprxComparison {
 public:
  // Saves and clears the document toggles 197, 32 and 33 of both documents (and, while tool 0
  // runs, their view-only state), blocks the part documents partly (type 0) and marks tool 0
  // running.
  qmprxComparison(qmprxDoc* first, qmprxDoc* second);
  // Frees the property records and sets, lifts the block, deletes both result sets through
  // their tools and gives the documents their toggles back.
  ~qmprxComparison();
  qmprxComparison(const qmprxComparison&) = delete;
  qmprxComparison& operator=(const qmprxComparison&) = delete;

  qmprxDoc* GetDocument1() const { return m_pDoc1; }
  qmprxDoc* GetDocument2() const { return m_pDoc2; }
  // A document that goes away is no longer one of the compared documents.
  void ForgetDocument(qmprxDoc* doc);

  // Deletes every set record and empties the list.
  void ClearPropertyPairs();
  // The fraction of equal properties of the two documents, from their sets built and read
  // anew; the properties outcome is set when it lies strictly between 0 and 1. 0 (outcome
  // off) when a document is missing.
  double CompareProperties();

  // Both documents are non-empty parts or assemblies.
  bool IsComparable();
  // The feature comparison of the two documents through the feature compare tool.
  void RunFeatureComparison();
  // The face (volume) comparison through the geometry compare tool; status -1 when the
  // documents are not comparable, else the tool's status.
  void RunFaceComparison(DiffStatus& status);
  void RunVolumeComparison(DiffStatus& status);

  // Brings the active views of the other compared documents of the view's kind into line with
  // the view, once: the views' own change events during it do not start another.
  void SyncViews(CCvGraphicsView* view);

  // The result dialog of the comparison (owned: destroyed and deleted with it); null until the
  // results are first shown.
  CDialog* GetResultDialog() const { return m_pResultDlg; }
  void SetResultDialog(CDialog* dialog) { m_pResultDlg = dialog; }
  // The result dialog made (once) as a child of the control's window from template 130.
  void CreateResultDialog();
  // Shows or hides the result dialog, then shows its owner (or parent) again.
  void ShowResultDialog(bool show);
  // The property results into the properties page, set by set; false without property pairs.
  bool AddPropertyResults();
  // The outside bill-of-materials control's result window for its tab (its run sets it).
  CDialog* GetBomWindow() const { return m_pBomWindow; }
  void SetBomWindow(CDialog* window) { m_pBomWindow = window; }

  QMFpArray<modPropertySetDiff*>& GetPropertyPairs() { return m_propertyPairs; }
  qmsrvDiffSet* GetFeatureResults() const { return m_pFeatureResults; }
  CDiffSet* GetGeometryResults() const { return m_pGeometryResults; }

  int m_nReportOption = 0;
  bool m_bViewSynchronisation = false;
  bool m_bVolumesRan = false;
  bool m_bFacesRan = false;
  bool m_bFeaturesOutcome = false;
  bool m_bPropertiesOutcome = false;
  bool m_bGeometryOutcome = false;
  bool m_bBomOutcome = false;

 private:
  void RunGeometryComparison(DiffStatus& status, bool volumes);

  qmprxDoc* m_pDoc1 = nullptr;
  qmprxDoc* m_pDoc2 = nullptr;
  QMFpArray<modPropertySetDiff*> m_propertyPairs{10, 1};
  qmsrvDiffSet* m_pFeatureResults = nullptr;
  CDiffSet* m_pGeometryResults = nullptr;
  CDialog* m_pResultDlg = nullptr;
  CDialog* m_pBomWindow = nullptr;
};

// The mean similarity of the two documents' property sets paired by position, with one set
// record per pair appended to `pairs`: 0 (no records) for different numbers of sets, 1 for
// documents without sets; a missing set counts with nothing added.
double ComparePropertySets(qmprxDoc* first, qmprxDoc* second, QMFpArray<modPropertySetDiff*>& pairs);

// A new comparison of the two documents becomes the application's current one; the caller has
// ended the previous one (EndComparison).
qmprxComparison* CreateComparison(qmprxDoc* first, qmprxDoc* second);
// Deletes the current comparison. With closeDocs also the framework's temporary copies, then
// every document of the application's list of temporary files is closed in the host and its
// file deleted (the list stays as it is), the playback skip of tool 0 ends and tool 0 is no
// longer running.
void EndComparison(bool closeDocs);
