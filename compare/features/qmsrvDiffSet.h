// One comparison of two part documents. The application keeps its comparisons in a list; the
// documents belong to the application, not to the comparison. Making a comparison prepares
// both host documents and collects their features; PerformFeatureDiff matches them kind by
// kind into each document's modified, unique and same lists. Deleting it gives the host back
// every preference, colour and document state the comparison changed.
#pragma once

#include <vector>

#include "featuremodel/modFeature.h"
#include "framework/QMFpArray.h"
#include "platform/mfc/CObject.h"

class CCvGraphicsView;
class qmDiffCollector;
class qmRule;
class qmsrvDoc;

class qmsrvDiffSet : public CObject {
 public:
  qmsrvDiffSet(qmsrvDoc* document1, qmsrvDoc* document2);
  ~qmsrvDiffSet() override;
  qmsrvDiffSet(const qmsrvDiffSet&) = delete;
  qmsrvDiffSet& operator=(const qmsrvDiffSet&) = delete;

  qmsrvDoc* GetDocument1() const { return m_pDoc1; }
  qmsrvDoc* GetDocument2() const { return m_pDoc2; }
  // Whether the comparison compares that document (never for null).
  bool Uses(const qmsrvDoc* document) const { return document && (document == m_pDoc1 || document == m_pDoc2); }
  bool UsesDoc(const qmsrvDoc* document) const { return Uses(document); }

  void SetAddToQuorlinFlag(int flag) { m_nAddToQuorlin = flag; }
  int GetAddToQuorlinFlag() const { return m_nAddToQuorlin; }
  // A set flag keeps the highlight colours in the documents when the comparison ends.
  void SetSaveFeatureColors(int value) { m_bSaveFeatureColors = value != 0; }
  bool GetSaveFeatureColors() const { return m_bSaveFeatureColors; }
  bool GetDoViewSynch() const { return m_bDoViewSynch; }
  void SetDoViewSynch(bool on) { m_bDoViewSynch = on; }
  CObject* GetResultWindow() const { return m_pResultWindow; }
  // The result window of the comparison. An owned window (one no control hosts) is destroyed
  // with the comparison; any window forgets the comparison when it goes.
  void SetResultWindow(CObject* window, bool owned = false) {
    m_pResultWindow = window;
    m_bOwnsResultWindow = window && owned;
  }
  bool OwnsResultWindow() const { return m_bOwnsResultWindow; }

  // Every compared kind in its fixed order; true when it ran to the end, false when the user
  // cancelled (now or during the collection).
  bool PerformFeatureDiff();
  // One kind: 0, or 1 when the user cancelled.
  int PerformDiff(qmsrvFeatType_e kind, QMFpArray<qmRule*>& rules);
  // Saves the appearances of the unique and modified features and of their faces; 1.
  int SaveOrigColors();
  // Gives the host back what the comparison changed; 0.
  int ClearDiffData();
  // The other document's active view follows `view`, unless synchronising is off or a
  // synchronisation is under way.
  void SyncroniseViews(CCvGraphicsView* view);
  // The differences of the matched modified pair the feature belongs to; null for a feature of
  // no modified pair.
  qmDiffCollector* GetDiffCollector(modFeature* feature);
  const QMFpArray<qmDiffCollector*>& GetDiffCollectors() const { return m_collectors; }
  // Writes the test log beside document 1 when the trigger file "test.dbg" lies in the loader's
  // folder.
  void GenerateAutoTLog();

  // The HTML report (qmsrvDiffSetReport.cpp). A silent report is named name + " -" + the
  // tool's name and stored in the repository folder of the common settings; `path` is the
  // report's folder without that suffix, whose archive is attached to both documents when
  // `quorlin` is 1. `show` 1 opens the report. The report writer stays for the caller, which
  // reads the report path from it and deletes it; a cancelled or refused report deletes it.
  void OutputHTMLReport(bool silent, const CString& name, const CString& path, int quorlin, int show);
  // The automation road's report: in the folder of `reportPath`, named by its file name (with
  // extension), replacing a report of that name only with `overwrite`. 0, or the writer's codes
  // 13 (the report exists), 14 (a folder cannot be made) and 15 (a bad name); `written` is the
  // report's folder after a report, empty otherwise. The writer is deleted again.
  long OutputSilentReport(const CString& reportPath, bool overwrite, CString& written);
  // The title block, the counts, the tables by kind, the differences, the legend and the
  // pictures, written as the report's pages; 1.
  long OutputHTMLBody(const CString& name);
  // Empty unless the comparison has both documents.
  CString OutputHTMLUniqueDiffResults();
  CString OutputHTMLModifiedDiffResults();
  CString OutputHTMLDiffDetails();
  void AddColorLegendTable();
  // The pictures of both documents' current views, then of the additional standard views.
  void DumpJPG();
  // The titles of the pictures: the current view, then (additional views on) the names of the
  // listed standard views; empty when one has no name.
  void GetModelViewStringArrayInReport(std::vector<CString>& titles);

 private:
  // A bad name, or a folder or archive the user will not have replaced, answers false; else
  // the report's folders are made.
  bool ReportInit(int quorlin, const CString& name);

  qmsrvDoc* m_pDoc1;
  qmsrvDoc* m_pDoc2;
  QMFpArray<qmDiffCollector*> m_collectors;
  bool m_bSaveFeatureColors = false;
  bool m_bDoViewSynch = true;
  bool m_bSavedHostToggle77 = false;
  long m_lSavedHostValue3 = 0;
  int m_nAddToQuorlin = 0;
  CObject* m_pResultWindow = nullptr;
  bool m_bOwnsResultWindow = false;
  // Per document: its toggle 3 as the comparison found it, whether it had unsaved changes then
  // (such a document is never reloaded), and whether its state was recorded for a reload.
  bool m_bHadToggle3[2] = {false, false};
  bool m_bHadChanges[2] = {false, false};
  bool m_bStateRecorded[2] = {false, false};
};
