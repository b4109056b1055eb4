// One geometry comparison of two documents: document 1 (the reference, A), document 2 (the
// modified one, B) and, for assemblies, the result document that shows the volume results.
// It keeps the settings in force when it was made, the outcomes of the face comparison and of
// the three volume operations, the result bodies, and the result dialog; it owns the display
// of the results (result bodies coloured, compared bodies transparent, views kept in step)
// and undoes all of it when it is deleted. The application keeps the list of comparisons and
// the current one; the documents belong to the application.
#pragma once

#include <vector>

#include "MIL/mil_transform.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

struct IBody2;
struct IUnknown;
class CAddInDoc;
class CCvGraphicsView;
class CWnd;

// Outcome of a face or volume comparison.
enum DiffStatus : int {
  DiffStatusDone = 0,
  DiffStatusNotRun = 1,
  DiffStatusFailed = 2,
  DiffStatusNoFaces = 3,
  DiffStatusNoDifference = 4,
  DiffStatusNothingInCommon = 5,
  DiffStatusOther = 6,
};

class CDiffSet : public CObject {
 public:
  using BodyList = std::vector<IBody2*>;

  // Blocks partial modification for the geometry compare tool and marks it running; copies
  // the alignment when one is given.
  CDiffSet(bool silent, const mil_transform* alignment);
  // A comparison of the two documents (as the driver sets them).
  CDiffSet(CAddInDoc* doc1, CAddInDoc* doc2);
  ~CDiffSet() override;
  CDiffSet(const CDiffSet&) = delete;
  CDiffSet& operator=(const CDiffSet&) = delete;

  CAddInDoc* GetDoc1() const { return m_pDoc1; }
  CAddInDoc* GetDoc2() const { return m_pDoc2; }
  void SetDocs(CAddInDoc* doc1, CAddInDoc* doc2);
  CAddInDoc* GetResultDoc() const { return m_pVolDoc; }
  void SetResultDoc(CAddInDoc* doc) { m_pVolDoc = doc; }
  CWnd* GetResultDialog() const { return m_pResultDlg; }
  void SetResultDialog(CWnd* dialog) { m_pResultDlg = dialog; }

  // Whether the document is document 1, document 2 or the result document.
  bool Uses(const CAddInDoc* doc) const;
  // Clears the comparison's reference to a document that goes (the first that matches).
  void ForgetDocument(const CAddInDoc* doc);

  // --- Display ----------------------------------------------------------------------------
  void ShowIntersectBodies(bool show);
  void ShowPart1SubtractBodies(bool show);
  void ShowPart2SubtractBodies(bool show);
  void Redraw();
  void ApplyColorChanges();
  void SynchronizeViews(CCvGraphicsView* source);
  bool SetupDocumentsForDisplay(const mil_transform& alignment);
  void ShowVolumeResults();
  void MakeBodiesTransparent();
  void RestoreBodyMaterials();
  int CountResultBodies() const;

  // --- Volume comparison texts (CVolumeComparison.cpp) -------------------------------------
  // The failed operations with their host texts, or the text of the volume status.
  CString GetVolumeMessage() const;
  // The title of the result document: the documents' names, then _1 to _101 while an open
  // document has the title.
  CString MakeResultDocumentTitle() const;

  // --- Saving the volume results as body features (CVolumeResultSave.cpp) ----------------
  // Into the result document: 0 done, 2 stopped, 3 no result document or a host call failed,
  // 7 saved before.
  int SaveResultsToVolDoc();
  // Into document 1 (the sets whose flag is set); with the same-file flag and saveIntoSecond
  // the set of document 2's configuration goes into document 1 too. 0, 2 or 3.
  int SaveResultsToDoc1(bool& saveBmA, bool& saveAmB, bool& saveCommon, bool saveIntoSecond);
  // Into document 2; 0, 2 or 3.
  int SaveResultsToDoc2(bool& saveBmA, bool& saveAmB, bool& saveCommon);
  // One body feature per body, named name + n (result document) or name + folder number + "-"
  // + n (the document given).
  int CreateBodyFeatures(const BodyList& bodies, std::vector<IUnknown*>& features, CString name);
  int CreateNumberedBodyFeatures(CAddInDoc* doc, const BodyList& bodies, std::vector<IUnknown*>& features,
                                 CString name);
  // One feature-tree folder holding the features.
  int FolderBodyFeatures(const std::vector<IUnknown*>& features, CString name);
  int FolderBodyFeaturesNumbered(CAddInDoc* doc, const std::vector<IUnknown*>& features, CString name,
                                 IUnknown*& folder);
  // Gives each feature the colour (the result document's display values otherwise).
  int ColorBodyFeatures(const std::vector<IUnknown*>& features, COLORREF colour);
  // The folder that holds the result folders (message string 87).
  void GroupFeaturesInFolder(CAddInDoc* doc, const std::vector<IUnknown*>& folders, CString configuration);

  // --- Result dumps (CResultDumps.cpp) ------------------------------------------------------
  // Plain-text dumps for regression runs: face counts, volumes (only with "DoVolumeDiff" 1) and
  // the face report with the faces' "FaceID" attributes. Nothing is written when the file
  // cannot be made.
  void WriteFaceCountDump(CString path) const;
  void WriteVolumeDump(CString path) const;
  void WriteFaceReport(CString path) const;

  // --- Results ----------------------------------------------------------------------------
  BodyList& GetCommonBodies() { return m_CommonBodies; }
  BodyList& GetAmBBodies() { return m_AmBBodies; }
  const BodyList& GetCommonBodies() const { return m_CommonBodies; }
  const BodyList& GetAmBBodies() const { return m_AmBBodies; }
  BodyList& GetAmBBodyCopies() { return m_AmBBodyCopies; }
  std::vector<IUnknown*>& GetCommonFeatures() { return m_CommonFeatures; }
  std::vector<IUnknown*>& GetAmBFeatures() { return m_AmBFeatures; }

  bool m_bResultsSaved = false;
  bool m_bShowIntersect = true;
  bool m_bShowSubtract = true;
  bool m_bAutoSync = true;
  bool m_bSyncing = false;
  bool m_bSaveFaceColors = false;
  bool m_bDoViewSynch = false;
  double m_VolDiffTime = 0.0;
  int m_NextFolderNumber = -1;
  // 1: at least one document is a part; 2: both are assemblies; 0 otherwise.
  int m_DocType = 0;
  double m_PosTolerance = -1.0;
  double m_AngTolerance = -1.0;
  int m_bSilent;
  mil_transform m_Alignment;
  std::vector<double> m_Doc1Material;
  std::vector<double> m_Doc2Material;
  int m_DoNuvanta = 1;
  int m_DoVolumeDiff = 1;
  int m_Details = 0;
  CString m_Name;
  DiffStatus m_FaceDiffStatus = DiffStatusNotRun;
  DiffStatus m_VolDiffStatus = DiffStatusNotRun;
  int m_AmBResult = -1;
  int m_BmAResult = -1;
  int m_CommonResult = -1;
  bool m_bCloseVolDoc = false;

 private:
  // Shows or erases the bodies in the document in the colour of the named setting.
  void ShowBodies(CAddInDoc* doc, const BodyList& bodies, const char* colourName, bool show);
  void ShowResultDocumentAgain();
  void EraseResultBodies(CAddInDoc* doc);

  CAddInDoc* m_pDoc1 = nullptr;
  CAddInDoc* m_pDoc2 = nullptr;
  CAddInDoc* m_pVolDoc = nullptr;
  BodyList m_CommonBodies;
  BodyList m_AmBBodies;
  BodyList m_AmBBodyCopies;
  std::vector<IUnknown*> m_CommonFeatures;
  std::vector<IUnknown*> m_AmBFeatures;
  CWnd* m_pResultDlg = nullptr;
};
