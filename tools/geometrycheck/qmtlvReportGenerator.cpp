/*
 * Builds the report of a geometry check run from the driver's result views and from option texts
 * held in this object. The report functions called here are free functions working on one shared
 * writer, so a writer must be created before Write and deleted after the last use of its path.
 * Generate goes through that whole cycle with a dialog in between, while PrepareUnattended does
 * only the first half and leaves writing and deletion to its caller. The option texts are a
 * snapshot: Write prints what ComputeOptionTexts last stored.
 */
#include "tools/geometrycheck/qmtlvReportGenerator.h"

#include "controls/qmBaseUnit.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/host/IModelDoc.h"
#include "tools/geometrycheck/TlvCheckSelection.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "tools/geometrycheck/qmtlvReportNameDlg.h"
#include "tools/geometrycheck/qmtlvReportOptions.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"
#include "ui/qmRepWriter.h"
#include "platform/mfc/UserAgent.h"
#include "ui/qmReportElement.h"

namespace {

// Turns the selection's degrees into the radians handed to the angle unit as its system value.
constexpr double kReportPi = 3.14159265358979;

CString Res(int id) { return LoadResString(id); }

CString CountText(std::size_t count) {
  CString text;
  // The cast matches "%d", which reads an int and not a size_t.
  text.Format("%d", int(count));
  return text;
}

// "%lf" followed by the unit's name, or the unit object's own text of the system value.
CString ThresholdText(double value, const char* suffix, qmBaseUnit* unit, double systemValue) {
  // A unit that returns an empty text is treated like a missing one. The plain form then has six
  // decimals: 0.001 with "m" becomes "0.001000m".
  if (unit) {
    const CString formatted = unit->FormatValue(systemValue, true, false);
    if (!formatted.IsEmpty()) return formatted;
  }
  CString text;
  text.Format("%lf", value);
  return text + suffix;
}

}  // namespace

CString GetTlvCommonSettingsPath() { return HalvoryCommonSettingsPath(); }

// Fills in starting texts that show each check as on, with "-" for the thresholds. They stand
// until ComputeOptionTexts finds a selection.
qmtlvReportGenerator::qmtlvReportGenerator(qmtlvCvDoc* document) : m_pDocument(document) {
  CResHandleScope scope;
  const CString on = Res(kTlvRepCheckOn);
  m_sliverFaceOn = m_shortEdgeOn = m_smallFaceOn = m_knifeVertexOn = m_knifeEdgeOn =
      m_discontinuousEdgeOn = m_discontinuousFaceOn = on;
  m_sliverFaceThreshold = m_smallFaceThreshold = m_knifeVertexThreshold = m_knifeEdgeThreshold =
      m_shortEdgeThreshold = "-";
}

qmtlvReportGenerator::~qmtlvReportGenerator() = default;

void qmtlvReportGenerator::ComputeOptionTexts() {
  qmtlvCvApp* app = GetTlvApp();
  const TlvCheckSelection* selection = app ? app->GetCheckSelection() : nullptr;
  // Without a selection the texts keep their earlier values and are not reset.
  if (!selection) return;
  ComputeOptionTexts(*selection, m_pDocument ? m_pDocument->GetLengthUnit() : nullptr,
                     m_pDocument ? m_pDocument->GetAngleUnit() : nullptr);
}

void qmtlvReportGenerator::ComputeOptionTexts(const TlvCheckSelection& s, qmBaseUnit* lengthUnit,
                                              qmBaseUnit* angleUnit) {
  CResHandleScope scope;
  const CString on = Res(kTlvRepCheckOn);
  const CString off = Res(kTlvRepCheckOff);
  // The value is passed twice because the selection already holds it in the unit system's own
  // measure, so the plain text and the unit's text start from the same number.
  auto length = [&](int enabled, double value, CString& sw, CString& threshold) {
    sw = enabled ? on : off;
    threshold = enabled ? ThresholdText(value, "m", lengthUnit, value) : CString("-");
  };
  auto angle = [&](int enabled, double degrees, CString& sw, CString& threshold) {
    sw = enabled ? on : off;
    // The two forms need different numbers: 90 degrees is printed as "90.000000deg" without a unit
    // object, but goes to the unit as about 1.570796.
    threshold = enabled ? ThresholdText(degrees, "deg", angleUnit, degrees * kReportPi / 180.0)
                        : CString("-");
  };
  length(s.shortEdgeOn, s.shortEdgeThreshold, m_shortEdgeOn, m_shortEdgeThreshold);
  length(s.smallFaceOn, s.smallFaceThreshold, m_smallFaceOn, m_smallFaceThreshold);
  length(s.sliverFaceOn, s.sliverFaceThreshold, m_sliverFaceOn, m_sliverFaceThreshold);
  angle(s.knifeEdgeOn, s.knifeEdgeAngle, m_knifeEdgeOn, m_knifeEdgeThreshold);
  angle(s.knifeVertexOn, s.knifeVertexAngle, m_knifeVertexOn, m_knifeVertexThreshold);
  m_discontinuousEdgeOn = s.discontinuousEdgeOn ? on : off;
  m_discontinuousFaceOn = s.discontinuousFaceOn ? on : off;
}

std::vector<CString> qmtlvReportGenerator::MatchReportViews(const CString& stored,
                                                            const std::vector<CString>& names) {
  return qmtlvReportOptions::ChosenViewNames(stored, names);
}

// The writer is still open on return, so the caller can set the location, call Write and then
// delete the writer.
int qmtlvReportGenerator::PrepareUnattended() {
  CResHandleScope scope;
  if (m_pDocument) m_pDocument->PrepareView();
  ComputeOptionTexts();
  CreateReportWriter(GetTlvCommonSettingsPath(), Res(kTlvRepToolName));
  return 1;
}

bool qmtlvReportGenerator::CheckLocation(const CString& reportName, int storeModel) {
  CResHandleScope scope;
  // The part is asked for an existing archive only when the model is to be stored. Otherwise this
  // is false, and an archive already in the part plays no role in the questions.
  const bool hasArchive =
      storeModel == 1 && m_pDocument && m_pDocument->HasAttachment(reportName + ".hvr");
  return AskReportLocation(GetTlvCommonSettingsPath(), reportName, storeModel == 1, hasArchive,
                           {kTlvRepBadName, kTlvRepReplaceBoth, kTlvRepReplaceArchive,
                            kTlvRepReplaceFolderStore, kTlvRepReplaceFolder, kTlvRepFolderFailed});
}

void qmtlvReportGenerator::Generate() {
  CResHandleScope scope;
  qmtlvCvApp* app = GetTlvApp();
  if (!m_pDocument || !app) return;
  qmPMPropPageTlvResults* page = m_pDocument->GetResultsPage();
  // Tested before the view is prepared or a writer exists, so leaving here needs no cleanup.
  if (!page || page->CheckActiveDocument() != 0) return;
  m_pDocument->PrepareView();
  ComputeOptionTexts();

  const CString key = GetTlvCommonSettingsPath();
  qmtlvReportNameDlg dialog(m_pDocument, key, 1);
  CreateReportWriter(key, Res(kTlvRepToolName));

  CString stored;
  // Without settings the stored list stays empty. The chosen views are handed to the document
  // before the dialog opens.
  if (app->GetReportSettings()) app->GetReportSettings()->GetValue("UserDefinedViewList", stored);
  std::vector<CString> names;
  m_pDocument->GetViewNames(names);
  m_pDocument->SetReportViews(MatchReportViews(stored, names));

  // A refused location brings the same dialog up again. The only ways out are an accepted location
  // or a cancel, and the cancel has to delete the writer itself because it returns early.
  for (;;) {
    if (dialog.DoModal() != IDOK) {
      DeleteReportWriter();
      return;
    }
    if (CheckLocation(dialog.GetReportName(), dialog.GetSecondOption())) break;
  }
  // The report is written first because the archive is made from its folder and ShowReport needs
  // it finished. The journal reads the report path while the writer still exists, so the deletion
  // has to stay last.
  Write(dialog.GetReportName());
  if (dialog.GetSecondOption() == 1) m_pDocument->AttachFolderArchive(dialog.GetReportPath());
  if (dialog.GetFirstOption() == 1) ShowReport();
  if (qmtlvCvJournalManager* journal = app->GetJournalManager())
    journal->SetSavedReport(GetReportPath(), dialog.GetSecondOption() == 1);
  DeleteReportWriter();
}

// Expects a writer that is already created and placed, and leaves it open for the caller.
void qmtlvReportGenerator::Write(const CString& reportName) {
  CResHandleScope scope;
  qmtlvCvApp* app = GetTlvApp();
  CString documentText, configuration;
  if (m_pDocument) {
    documentText = m_pDocument->GetPathName();
    // A part that was never saved has no path, so its title stands in the report instead.
    if (documentText.IsEmpty()) documentText = m_pDocument->GetDocumentTitle();
    configuration = m_pDocument->GetActiveConfigurationName();
  }
  SetReportTitle(Res(kTlvRepHeading), app ? app->GetCurrentLanguage() : CString(),
                 Res(kTlvRepNameLabel), reportName, Res(kTlvRepDocumentLabel), documentText,
                 Res(kTlvRepConfigurationLabel), configuration, Res(kTlvRepDateLabel),
                 Res(kTlvRepUserLabel), Res(kTlvRepTitleSection), Res(kTlvRepIndexSuffix),
                 CString(), CString(), CString(), CString());

  // Results: every check has its row, enabled or not.
  qmtlvLibInterface* driver = m_pDocument ? m_pDocument->GetLibInterface() : nullptr;
  BeginReportSection(0, Res(kTlvRepResultsSection));
  AddReportSubHeading(2, CString(), false);
  AddReportTableRow(Res(kTlvRepResultsHeader));
  // The counts are the sizes of the sorted views, and a missing driver gives zeros. A zero
  // therefore does not tell whether a check found nothing or did not run; the switch in the
  // options table does that. Discontinuous faces come before edges here and in that table.
  const std::pair<int, std::size_t> rows[] = {
      {kTlvRepShortEdges, driver ? driver->GetSortedShortEdges().size() : 0},
      {kTlvRepSmallFaces, driver ? driver->GetSortedSmallFaces().size() : 0},
      {kTlvRepSliverFaces, driver ? driver->GetSortedSliverFaces().size() : 0},
      {kTlvRepKnifeEdges, driver ? driver->GetSortedKnifeEdges().size() : 0},
      {kTlvRepKnifeVertices, driver ? driver->GetSortedKnifeVertices().size() : 0},
      {kTlvRepDiscontinuousFaces, driver ? driver->GetSortedDiscontinuousFaces().size() : 0},
      {kTlvRepDiscontinuousEdges, driver ? driver->GetSortedDiscontinuousEdges().size() : 0},
  };
  // The bar separates the cells of a row, so a check with 3 findings gives its name, "|" and "3".
  for (const auto& [name, count] : rows) AddReportLinkedRow(Res(name) + "|" + CountText(count));
  EndReportTable();

  // The view of the model, when the host document offers its full interface.
  if (IModelDoc2* model = m_pDocument ? m_pDocument->GetModelDoc2() : nullptr) {
    BeginReportSection(4, Res(kTlvRepViewSection));
    CString image;
    // If the picture cannot be made, the section stays without an image and the report goes on.
    // The model interface is released in both cases.
    if (qmCvJpegUtils::SaveModelImage(image, "Current", m_pDocument->GetModelDoc()) == 1)
      AddReportImages(Res(kTlvRepViewCaption), image, CString(), CString(), CString());
    model->Release();
  }

  // The options the checks ran with.
  BeginReportSection(5, Res(kTlvRepOptionsSection));
  AddReportSubHeading(4, CString(), false);
  AddReportTableRow(Res(kTlvRepOptionsHeader));
  // The criterion text is placed between the switch and the threshold. It is printed for a check
  // that is off as well, with "-" as the threshold.
  AddReportLinkedRow(Res(kTlvRepShortEdges) + "|" + m_shortEdgeOn + Res(kTlvRepShortCriterion) +
                     m_shortEdgeThreshold);
  AddReportLinkedRow(Res(kTlvRepSmallFaces) + "|" + m_smallFaceOn + Res(kTlvRepSmallCriterion) +
                     m_smallFaceThreshold);
  AddReportLinkedRow(Res(kTlvRepSliverFaces) + "|" + m_sliverFaceOn +
                     Res(kTlvRepSliverCriterion) + m_sliverFaceThreshold);
  AddReportLinkedRow(Res(kTlvRepKnifeEdges) + "|" + m_knifeEdgeOn + Res(kTlvRepAngleCriterion) +
                     m_knifeEdgeThreshold);
  AddReportLinkedRow(Res(kTlvRepKnifeVertices) + "|" + m_knifeVertexOn +
                     Res(kTlvRepAngleCriterion) + m_knifeVertexThreshold);
  // The discontinuity checks have no threshold, so two dashes fill the cells after the switch.
  AddReportLinkedRow(Res(kTlvRepDiscontinuousFaces) + "|" + m_discontinuousFaceOn + "|-|-");
  AddReportLinkedRow(Res(kTlvRepDiscontinuousEdges) + "|" + m_discontinuousEdgeOn + "|-|-");
  EndReportTable();

  // Has to come after the last section, since everything above only adds content to the writer.
  WriteReport(0);
}
