// The geometry check's HTML report: a title block, the number of findings of each check, a
// picture of the model and the options the checks ran with. The results page's report button
// runs it interactively (name dialog, location questions, optional archive in the part); the
// automation object writes it unattended under the path a macro gives.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class qmtlvCvDoc;
class qmBaseUnit;
struct TlvCheckSelection;

// The suite's common settings key (report folder and the like), below HKEY_CURRENT_USER.
CString GetTlvCommonSettingsPath();

// Resource strings of the report.
enum TlvReportStringId : int {
  kTlvRepSliverFaces = 383,
  kTlvRepSmallFaces = 384,
  kTlvRepShortEdges = 385,
  kTlvRepKnifeEdges = 386,
  kTlvRepKnifeVertices = 387,
  kTlvRepDiscontinuousEdges = 388,
  kTlvRepDiscontinuousFaces = 389,
  kTlvRepCheckOn = 442,
  kTlvRepCheckOff = 443,
  kTlvRepHeading = 444,
  kTlvRepResultsHeader = 445,
  kTlvRepViewCaption = 446,
  kTlvRepOptionsHeader = 447,
  kTlvRepSliverCriterion = 448,
  kTlvRepSmallCriterion = 449,
  kTlvRepShortCriterion = 450,
  kTlvRepAngleCriterion = 451,
  kTlvRepToolName = 452,
  kTlvRepDateLabel = 485,
  kTlvRepUserLabel = 486,
  kTlvRepDocumentLabel = 487,
  kTlvRepNameLabel = 488,
  kTlvRepReplaceFolder = 493,
  kTlvRepTitleSection = 494,
  kTlvRepResultsSection = 495,
  kTlvRepViewSection = 496,
  kTlvRepOptionsSection = 497,
  kTlvRepFolderFailed = 498,
  kTlvRepIndexSuffix = 499,
  kTlvRepBadName = 501,
  kTlvRepConfigurationLabel = 534,
  kTlvRepReplaceArchive = 535,
  kTlvRepReplaceBoth = 536,
  kTlvRepReplaceFolderStore = 537,
};

class qmtlvReportGenerator {
 public:
  explicit qmtlvReportGenerator(qmtlvCvDoc* document);
  virtual ~qmtlvReportGenerator();
  qmtlvReportGenerator(const qmtlvReportGenerator&) = delete;
  qmtlvReportGenerator& operator=(const qmtlvReportGenerator&) = delete;

  // The report from the results page: only while the page's part is the active document.
  void Generate();
  // Makes the view ready, computes the option texts and creates the report writer; 1.
  int PrepareUnattended();
  // Writes the report into the writer's current location.
  void Write(const CString& reportName);

  // The option texts from the application's check selection and the document's units.
  void ComputeOptionTexts();
  // The same from a given selection and units (either may be null: "%lf" with "m" or "deg").
  void ComputeOptionTexts(const TlvCheckSelection& selection, qmBaseUnit* lengthUnit,
                          qmBaseUnit* angleUnit);
  // The interactive location check of a name from the name dialog and its store-model
  // option: forbidden characters, the overwrite questions, the folders. True when the report
  // may be written there.
  bool CheckLocation(const CString& reportName, int storeModel);
  // The parts of a stored "UserDefinedViewList" ("A@B@") that equal (with letter case) one of
  // `names`, in stored order.
  static std::vector<CString> MatchReportViews(const CString& stored,
                                               const std::vector<CString>& names);

  // Switch texts (string 442 or 443) and threshold texts ("-" for a check that is off).
  CString m_sliverFaceOn, m_shortEdgeOn, m_smallFaceOn, m_knifeVertexOn, m_knifeEdgeOn,
      m_discontinuousEdgeOn, m_discontinuousFaceOn;
  CString m_sliverFaceThreshold, m_smallFaceThreshold, m_knifeVertexThreshold,
      m_knifeEdgeThreshold, m_shortEdgeThreshold;

 private:
  qmtlvCvDoc* m_pDocument;
};
