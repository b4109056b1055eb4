// The comparison's HTML report, written by the shared report writer into the repository folder
// of the suite's common settings.
#include <cstdlib>

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvReportHtml.h"
#include "compare/features/qmsrvReportNameDlg.h"
#include "compare/features/qmsrvSettings.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IModelDoc.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"
#include "ui/qmRepWriter.h"
#include "ui/qmReportElement.h"
#include "ui/qmStrtok.h"

namespace {

// The values are string resource ids. The four count texts are formats that SrvRepCounts fills
// with document 1's number and then document 2's; six others go to AskReportLocation by position,
// so their order there matters.
enum SrvReportString : int {
  kSrvRepNewColour = 29,
  kSrvRepChangedColour = 30,
  kSrvRepHeading = 389,
  kSrvRepCountsHeading = 390,
  kSrvRepCountsColumns = 391,
  kSrvRepModifiedCounts = 392,
  kSrvRepUniqueCounts = 393,
  kSrvRepSameCounts = 394,
  kSrvRepUnsupportedCounts = 395,
  kSrvRepUniqueHeading = 396,
  kSrvRepModifiedHeading = 397,
  kSrvRepDetailsHeading = 398,
  kSrvRepCurrentView = 399,
  kSrvRepToolName = 438,
  kSrvRepDateLabel = 485,
  kSrvRepUserLabel = 486,
  kSrvRepDocument1Label = 487,
  kSrvRepNameLabel = 488,
  kSrvRepDocument2Label = 489,
  kSrvRepLegendTitle = 490,
  kSrvRepReplaceFolder = 497,
  kSrvRepTitleLink = 498,
  kSrvRepResultSection = 499,
  kSrvRepViewSection = 500,
  kSrvRepFolderFailed = 502,
  kSrvRepIndexText = 503,
  kSrvRepCaption2 = 1035,
  kSrvRepCaption1 = 1036,
  kSrvRepBadName = 1052,
  kSrvRepConfiguration1Label = 1189,
  kSrvRepConfiguration2Label = 1190,
  kSrvRepReplaceArchive = 1191,
  kSrvRepReplaceBoth = 1192,
  kSrvRepReplaceFolderStore = 1193,
};

// The report writer's section codes.
constexpr int kSrvRepResultCode = 0;
constexpr int kSrvRepViewCode = 4;

CString SrvRepCounts(int format, int count1, int count2) {
  return qmsrvFormatText(LoadResString(format), {long(count1), long(count2)});
}

// A document as the title block names it: the file a temporary copy was made from, else its
// path, else (never saved) its title.
CString SrvRepDocumentText(qmsrvDoc* document) {
  if (document->IsTempCopy()) return document->GetOriginalPath();
  const CString path = document->GetPathName();
  return path.IsEmpty() ? document->GetTitle() : path;
}

CSettingsKey* SrvRepToolSettings() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetSettingsKey() : nullptr;
}

int SrvRepAdditionalViews() {
  int choice = -1;
  if (CSettingsKey* key = SrvRepToolSettings()) key->GetValue(kSrvAdditionalViewsOpt, choice);
  return choice;
}

// The ids keep the order of the stored list, and both the titles and the pictures follow it: "3,5"
// gives "3" and then "5".
std::vector<CString> SrvRepViewIds() {
  CString list;
  if (CSettingsKey* key = SrvRepToolSettings()) key->GetValue(kSrvViewIDList, list);
  std::vector<CString> ids;
  qmStrtok pieces(list, ",");
  for (int i = 0; i < pieces.GetCount(); ++i) ids.push_back(pieces.GetToken(i));
  return ids;
}

CString SrvRepViewName(const CString& id) {
  CString name;
  if (qmsrvApp* app = GetSRVApp()) app->GetViewNameFromViewID(id, name);
  return name;
}

// The picture of a document's current view under `name`; empty when it could not be saved.
CString SrvRepSavePicture(qmsrvDoc* document, const CString& name) {
  CString path;
  return qmCvJpegUtils::SaveModelImage(path, name, document->GetModelDoc()) == 1 ? path : CString();
}

}  // namespace

// Goes from choosing a location, through OutputHTMLBody, to attaching and showing. In the silent
// case the arguments are used; otherwise the dialog supplies name, path and both options, and the
// arguments are ignored. Either way the writer is created before ReportInit asks for the location,
// and a refused silent report or a cancelled dialog has to delete it before leaving.
void qmsrvDiffSet::OutputHTMLReport(bool silent, const CString& name, const CString& path, int quorlin, int show) {
  CResHandleScope resources(SrvResources());
  if (!m_pDoc1 || !m_pDoc2) return;
  CreateReportWriter(GetSorvikCommonSettingsPath(), LoadResString(kSrvRepToolName));
  CString reportName;
  CString reportPath;
  if (silent) {
    // With the name "Plate" and a tool name T the report is "Plate -T". The path gets the same
    // ending, so that the archive step below is given the report's own folder.
    reportName = name + " -" + LoadResString(kSrvRepToolName);
    reportPath = path + " -" + LoadResString(kSrvRepToolName);
    m_nAddToQuorlin = quorlin;
    if (!ReportInit(quorlin, reportName)) {
      DeleteReportWriter();
      return;
    }
  } else {
    // The archive is offered only when neither document is a temporary copy.
    const int archiveOffered = !m_pDoc1->IsTempCopy() && !m_pDoc2->IsTempCopy() ? 1 : 0;
    qmsrvReportNameDlg dialog(GetSorvikCommonSettingsPath(), archiveOffered);
    dialog.m_strReportName.Empty();
    dialog.m_strReportFolder.Empty();
    dialog.m_bFirstOption = 0;
    dialog.m_bSecondOption = 0;
    // A refused name or location shows the same dialog again; only closing it without OK leaves
    // without a report.
    for (;;) {
      if (dialog.DoModal() != IDOK) {
        DeleteReportWriter();
        return;
      }
      reportName = dialog.GetReportName();
      m_nAddToQuorlin = dialog.GetSecondOption();
      show = dialog.GetFirstOption();
      reportPath = dialog.GetReportPath();
      if (ReportInit(m_nAddToQuorlin, reportName)) break;
    }
  }
  OutputHTMLBody(reportName);
  // The archive is made from the report's folder, so this has to follow OutputHTMLBody, whose last
  // step writes the pages.
  if (m_nAddToQuorlin == 1) {
    m_pDoc1->AttachFolderArchive(reportPath);
    m_pDoc2->AttachFolderArchive(reportPath);
  }
  if (show == 1) ShowReport();
}

long qmsrvDiffSet::OutputSilentReport(const CString& reportPath, bool overwrite, CString& written) {
  CResHandleScope resources(SrvResources());
  // Emptied first, so that a caller whose report is refused does not find an older path here.
  written.Empty();
  CreateReportWriter(GetSorvikCommonSettingsPath(), LoadResString(kSrvRepToolName));
  const CPathSplitter split(reportPath);
  int code = 0;
  if (SetReportLocation(split.GetFolder(), split.GetFileName(), overwrite ? 1 : 0, code) && code == 0) {
    OutputHTMLBody(split.GetFileName());
    // Read while the writer still exists, since the writer holds the path and is deleted below on
    // success and refusal alike.
    written = GetReportPath();
  }
  DeleteReportWriter();
  return code;
}

bool qmsrvDiffSet::ReportInit(int quorlin, const CString& name) {
  CResHandleScope resources(SrvResources());
  bool archiveExists = false;
  // The documents are asked for an archive only under a valid name; a bad one is left to
  // AskReportLocation, which gets the text for it. With the name "Plate" the archive looked for is
  // "Plate.hvr", and finding it in either document is enough.
  if (quorlin != 0 && IsValidFileName(name)) {
    const CString archive = name + ".hvr";
    archiveExists = m_pDoc1->HasAttachment(archive) || m_pDoc2->HasAttachment(archive);
  }
  return AskReportLocation(GetSorvikCommonSettingsPath(), name, quorlin != 0, archiveExists,
                           {kSrvRepBadName, kSrvRepReplaceBoth, kSrvRepReplaceArchive, kSrvRepReplaceFolderStore,
                            kSrvRepReplaceFolder, kSrvRepFolderFailed});
}

// Feeds the report writer in page order, so a writer must exist before the call: title block,
// result section, then view section. The unique and modified tables and the details come back as
// text and are appended here, while the legend and the pictures go to the writer themselves.
// WriteReport comes last, after both sections are filled.
long qmsrvDiffSet::OutputHTMLBody(const CString& name) {
  CResHandleScope resources(SrvResources());
  if (!m_pDoc1 || !m_pDoc2) return 1;
  qmsrvApp* app = GetSRVApp();
  // The writer escapes the report, document and configuration names of the title block.
  SetReportTitle(LoadResString(kSrvRepHeading), app ? app->GetCurrentLanguage() : CString(),
                 LoadResString(kSrvRepNameLabel), name, LoadResString(kSrvRepDocument1Label),
                 SrvRepDocumentText(m_pDoc1), LoadResString(kSrvRepConfiguration1Label),
                 m_pDoc1->GetActiveConfigurationName(), LoadResString(kSrvRepDateLabel),
                 LoadResString(kSrvRepUserLabel), LoadResString(kSrvRepTitleLink), LoadResString(kSrvRepIndexText),
                 LoadResString(kSrvRepDocument2Label), SrvRepDocumentText(m_pDoc2),
                 LoadResString(kSrvRepConfiguration2Label), m_pDoc2->GetActiveConfigurationName());
  BeginReportSection(kSrvRepResultCode, LoadResString(kSrvRepResultSection));
  AddReportSubHeading(3, LoadResString(kSrvRepCountsHeading), true);
  AddReportTableRow(LoadResString(kSrvRepCountsColumns));
  // The four count rows are written even when the numbers are 0, while the tables further down are
  // left out when neither document has such features.
  AddReportLinkedRow(SrvRepCounts(kSrvRepUniqueCounts, m_pDoc1->GetUniqueCount(), m_pDoc2->GetUniqueCount()));
  AddReportLinkedRow(SrvRepCounts(kSrvRepModifiedCounts, m_pDoc1->GetModifiedCount(), m_pDoc2->GetModifiedCount()));
  AddReportLinkedRow(SrvRepCounts(kSrvRepSameCounts, m_pDoc1->GetSameFeatures().GetSize(),
                                  m_pDoc2->GetSameFeatures().GetSize()));
  AddReportLinkedRow(SrvRepCounts(kSrvRepUnsupportedCounts, m_pDoc1->GetUnsupportedFeatures().GetSize(),
                                  m_pDoc2->GetUnsupportedFeatures().GetSize()));
  EndReportTable();
  if (m_pDoc1->GetUniqueCount() > 0 || m_pDoc2->GetUniqueCount() > 0) {
    AddReportHeading(LoadResString(kSrvRepUniqueHeading), true);
    AppendReportText(OutputHTMLUniqueDiffResults());
  }
  if (m_pDoc1->GetModifiedCount() > 0 || m_pDoc2->GetModifiedCount() > 0) {
    AddReportHeading(LoadResString(kSrvRepModifiedHeading), true);
    AppendReportText(OutputHTMLModifiedDiffResults());
    AddReportHeading(LoadResString(kSrvRepDetailsHeading), true);
    AppendReportText(OutputHTMLDiffDetails());
  }
  BeginReportSection(kSrvRepViewCode, LoadResString(kSrvRepViewSection));
  AddColorLegendTable();
  DumpJPG();
  WriteReport(0);
  return 1;
}

CString qmsrvDiffSet::OutputHTMLUniqueDiffResults() {
  if (!m_pDoc1 || !m_pDoc2) return CString();
  return MakeKindTable(m_pDoc1->GetUniqueFeatures(), m_pDoc2->GetUniqueFeatures(), false);
}

CString qmsrvDiffSet::OutputHTMLModifiedDiffResults() {
  if (!m_pDoc1 || !m_pDoc2) return CString();
  return MakeKindTable(m_pDoc1->GetModifiedFeatures(), m_pDoc2->GetModifiedFeatures(), true);
}

// Walking document 1's list is enough, because each pair has its entry there as well. A feature
// without a collector is left out. GetDiffCollector searches the lists anew for each feature, so
// the work grows faster than the number of pairs.
CString qmsrvDiffSet::OutputHTMLDiffDetails() {
  if (!m_pDoc1 || !m_pDoc2) return CString();
  CString html;
  for (modFeature* feature : m_pDoc1->GetModifiedFeatures())
    if (qmDiffCollector* collector = GetDiffCollector(feature)) html += MakePairDetails(collector);
  return html;
}

void qmsrvDiffSet::AddColorLegendTable() {
  CResHandleScope resources(SrvResources());
  // Without settings both stay 0, which as a COLORREF is black.
  COLORREF added = 0;
  COLORREF changed = 0;
  if (CSettingsKey* key = SrvRepToolSettings()) {
    key->GetValue(kSrvNewFeatureColor, added);
    key->GetValue(kSrvChangedFeatureColor, changed);
  }
  BeginColorKeyTable(LoadResString(kSrvRepLegendTitle));
  AddColorKeyRow(LoadResString(kSrvRepNewColour), added);
  AddColorKeyRow(LoadResString(kSrvRepChangedColour), changed);
  EndReportTable();
}

void qmsrvDiffSet::GetModelViewStringArrayInReport(std::vector<CString>& titles) {
  CResHandleScope resources(SrvResources());
  // The new titles go behind whatever the vector holds, and only they are tested. One empty title
  // still clears the whole vector, earlier entries included: the current view and two listed
  // views, the second without a name, give three entries and then none, and DumpJPG sets no
  // section items.
  const size_t first = titles.size();
  titles.push_back(LoadResString(kSrvRepCurrentView));
  if (SrvRepAdditionalViews() != 0)
    for (const CString& id : SrvRepViewIds()) titles.push_back(SrvRepViewName(id));
  for (size_t i = first; i < titles.size(); ++i)
    if (titles[i].IsEmpty()) {
      titles.clear();
      break;
    }
}

// Works in two rounds: first each document's current view, then the listed views, with the view
// states read before that round and put back after it. Pictures go in only as pairs, so if one of
// the two cannot be saved the other is left out of the report as well.
void qmsrvDiffSet::DumpJPG() {
  qmsrvApp* app = GetSRVApp();
  if (!app || !m_pDoc1 || !m_pDoc2) return;
  CResHandleScope resources(SrvResources());
  // Fetched before ActivateDoc changes which document is active; the listed views are shown in
  // this one.
  CCvModelDoc* active = app->GetActiveDoc();
  // The documents' titles are model texts; the rest of the captions and the view names are the
  // tool's own.
  const CString caption1 = LoadResString(kSrvRepCaption1) + " (" + EscapeReportText(m_pDoc1->GetTitle()) + ")";
  const CString caption2 = LoadResString(kSrvRepCaption2) + " (" + EscapeReportText(m_pDoc2->GetTitle()) + ")";
  qmsrvDoc* documents[2] = {m_pDoc1, m_pDoc2};
  CString pictures[2];
  for (int i = 0; i < 2; ++i) {
    if (i == 1) {
      std::vector<CString> titles;
      GetModelViewStringArrayInReport(titles);
      if (titles.size() > 1) SetSectionItems(titles);
    }
    CCvGraphicsView* view = documents[i]->GetActiveView();
    app->ActivateDoc(documents[i]);
    documents[i]->RedrawGraphics();
    if (view) view->SetViewModeB();
    pictures[i] = SrvRepSavePicture(documents[i], i == 0 ? "Current1" : "Current2");
  }
  if (!pictures[0].IsEmpty() && !pictures[1].IsEmpty())
    AddReportImages(LoadResString(kSrvRepCurrentView), pictures[0], pictures[1], caption1, caption2);

  const int counted = m_pDoc1->GetModifiedCount() + m_pDoc1->GetUniqueCount() + m_pDoc2->GetModifiedCount() +
                      m_pDoc2->GetUniqueCount();
  // Leaves before a listed view is shown, so no view state has to be put back. One unique or
  // modified feature in either document is enough to go on.
  if (SrvRepAdditionalViews() != 1 || counted <= 0 || !active) return;
  CCvGraphicsView* views[2] = {m_pDoc1->GetActiveView(), m_pDoc2->GetActiveView()};
  double orientation[2][16] = {};
  double scale[2] = {};
  double translation[2][3] = {};
  for (int i = 0; i < 2; ++i)
    if (views[i]) views[i]->GetViewState(orientation[i], &scale[i], translation[i]);
  for (const CString& id : SrvRepViewIds()) {
    if (IModelDoc* host = active->GetModelDoc()) {
      VARIANT_BOOL shown = VARIANT_FALSE;
      // The view is chosen by number, with an empty name; atol turns the id "7" into 7 and gives 0
      // for text that does not start with a number.
      host->ShowNamedView2(BstrArg(CString()), std::atol(id.GetString()), &shown);
    }
    // Brings the other document to the same view, or both when the active one is neither of them.
    // With synchronising switched off nothing follows, and a document that was not turned is
    // pictured as it stands.
    if (CCvGraphicsView* moved = active->GetActiveView()) SyncroniseViews(moved);
    CString saved[2];
    for (int i = 0; i < 2; ++i) {
      app->ActivateDoc(documents[i]);
      if (IModelDoc* host = documents[i]->GetModelDoc()) host->GraphicsRedraw2();
      // The document's number is put behind the id, so that the two pictures of a view get
      // different names: "7" gives "71" and "72".
      saved[i] = SrvRepSavePicture(documents[i], id + (i == 0 ? "1" : "2"));
    }
    if (!saved[0].IsEmpty() && !saved[1].IsEmpty())
      AddReportImages(SrvRepViewName(id), saved[0], saved[1], caption1, caption2);
  }
  for (int i = 0; i < 2; ++i) {
    // Uses the view pointers kept from before the loop, so each state goes back to the view it was
    // read from.
    if (views[i]) views[i]->SetViewState(orientation[i], scale[i], translation[i]);
    documents[i]->RedrawGraphics();
  }
}
