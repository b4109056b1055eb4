/*
 * Builds the thickness report: the analysis options, a summary, the critical regions in detail,
 * mass properties and pictures of the model. GenerateReport asks for name and place in a dialog,
 * while WriteReportTo takes a path from its caller; both create the shared report writer, call
 * BuildReport and delete the writer afterwards. The section methods write into that one writer and
 * need it to be there. The additional views come from two places, names held by the document and
 * ids held in the report settings, and both the list of contents and the pictures go through them
 * in that order.
 */
#include "thickness/tool/qmwltReportGenerator.h"

#include <algorithm>

#include "controls/qmCvLengthUnit.h"
#include "controls/qmCvMassUnit.h"
#include "framework/BstrArg.h"
#include "framework/CCvPreferenceToggle.h"
#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/UserAgent.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltCvJournalManager.h"
#include "thickness/tool/qmwltPageHolder.h"
#include "thickness/tool/qmwltReportDialogs.h"
#include "thickness/tool/qmwltSettings.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"
#include "ui/qmRepWriter.h"
#include "ui/qmReportElement.h"
#include "ui/qmStrtok.h"

namespace {

// A critical area at or below this counts as none. BuildReport and WriteSummarySection share the
// limit so that the summary and the detail section agree on whether there is anything critical.
constexpr double kWltReportEpsilon = 1e-9;

CString CommonSettingsKey() { return HalvoryCommonSettingsPath(); }

CString Str(int id) { return LoadResString(id); }

// A label and its value as two cells; a label that brings its own cell break keeps it.
CString Cells(const CString& label, const CString& value) {
  // Target and 2 mm give Target|2 mm; a label that already reads Target| gives the same row and
  // not an empty cell in between.
  if (!label.IsEmpty() && label.Right(1) == "|") return label + value;
  return label + "|" + value;
}

// The report settings of the application (null without one).
qmwltCvReportSettings* ReportSettings() {
  qmwltCvApp* app = GetWltApp();
  return app ? app->GetReportSettings() : nullptr;
}

// 0, also the answer without settings, means the current view alone; 1 adds the chosen views.
int AdditionalViewsChoice() {
  int choice = 0;
  if (auto* settings = ReportSettings()) settings->GetValue(kWltAdditionalViewsOpt, choice);
  return choice;
}

CString ReportSettingText(const char* name) {
  CString text;
  if (auto* settings = ReportSettings()) settings->GetValue(name, text);
  return text;
}

CString StandardViewName(const CString& idText) {
  CString name;
  if (qmwltCvApp* app = GetWltApp()) app->GetViewNameMaps().GetNameById(idText, name);
  return name;
}

std::vector<CString> Tokens(const CString& text, const char* delimiters) {
  std::vector<CString> tokens;
  qmStrtok split(text, delimiters);
  for (int i = 0; i < split.GetCount(); ++i) tokens.push_back(split.GetToken(i));
  return tokens;
}

// The document's named views (held by the host document).
std::vector<CString> DocumentViewNames(qmwltCvDoc* doc) {
  std::vector<CString> names;
  doc->GetUserViewNames(names);
  return names;
}

}  // namespace

// The string ids do not follow the order of the kinds (0 gives 611, 1 gives 610), so the id cannot
// be computed from the kind. An unknown kind gives an empty name.
CString qmwltReportGenerator::GetMassUnitName(int massUnitKind) {
  switch (massUnitKind) {
    case 0:
      return Str(611);
    case 1:
      return Str(610);
    case 2:
      return Str(613);
    case 3:
      return Str(612);
    default:
      return CString();
  }
}

// Matches the saved list of names against the views the document has now. The result is stored
// even when it is empty, so names from an earlier report do not linger in the document. It has to
// run before the options dialog opens, because that dialog reads the same list.
void qmwltReportGenerator::LoadUserDefinedViews() {
  std::vector<CString> chosen;
  const std::vector<CString> views = DocumentViewNames(m_pDoc);
  if (!views.empty()) chosen = qmtlvReportOptions::ChosenViewNames(ReportSettingText(kWltUserDefinedViewList), views);
  m_pDoc->SetModelViewNames(chosen);
}

// The current view's caption comes first, then the document's names, then the standard views by
// id, the same order in which WriteViewsSection takes the pictures. A single empty name discards
// the whole list, and the caller then writes no list of contents.
void qmwltReportGenerator::GetReportViewNames(std::vector<CString>& names) {
  names.clear();
  names.push_back(Str(603));
  if (AdditionalViewsChoice() == 1) {
    std::vector<CString> cached;
    m_pDoc->GetModelViewNames(cached);
    names.insert(names.end(), cached.begin(), cached.end());
    for (const CString& token : Tokens(ReportSettingText(kWltViewIDList), ","))
      names.push_back(StandardViewName(token));
  }
  for (const CString& name : names)
    if (name.IsEmpty()) {
      names.clear();
      // Clearing the vector invalidates the loop's iterators, so the loop has to end here at once.
      break;
    }
}

bool qmwltReportGenerator::CheckReportLocation(int attachArchive, CString name) {
  CResHandleScope scope;
  // The attachment is looked up only when an archive is wanted: for a report called Wall the
  // document is asked for Wall.hvr.
  const bool archiveExists = attachArchive && m_pDoc->HasAttachment(name + ".hvr");
  return AskReportLocation(CommonSettingsKey(), name, attachArchive != 0, archiveExists,
                           {501, 615, 614, 616, 493, 498});
}

void qmwltReportGenerator::GenerateReport() {
  CResHandleScope scope;
  if (!m_pDoc || !m_pDoc->HasAnalysisResult()) return;
  qmwltCvApp* app = GetWltApp();
  qmwltReportNameDlg dialog(CommonSettingsKey(), m_pDoc, 1, nullptr);
  // From here on each way out has to delete the writer, the cancelled dialog included.
  CreateReportWriter(CommonSettingsKey(), Str(452));
  LoadUserDefinedViews();
  CString name, reportPath;
  int attach = 0;
  // Asks again until the location is accepted. The dialog object lives outside the loop, and the
  // name, path and archive choice are read anew after each round because the user may have changed
  // them.
  for (;;) {
    if (dialog.DoModal() == IDCANCEL) {
      DeleteReportWriter();
      return;
    }
    name = dialog.GetReportName();
    reportPath = dialog.GetReportPath();
    attach = dialog.GetSecondOption();
    if (CheckReportLocation(attach, name)) break;
  }
  const int exportViewer = dialog.GetExportViewerFile();
  if (exportViewer == 1) m_pDoc->ExportViewerFile(reportPath);
  if (CWinApp* winApp = AfxGetApp()) winApp->DoWaitCursor(1);
  BuildReport(name);
  const int show = dialog.GetFirstOption();
  // The archive is made from the report's folder, so this has to come after BuildReport has
  // written the files.
  if (attach == 1) m_pDoc->AttachFolderArchive(reportPath);
  if (show == 1) ShowReport();
  DeleteReportWriter();
  // Takes back the wait cursor set before the report was built; the two calls have to balance.
  if (CWinApp* winApp = AfxGetApp()) winApp->DoWaitCursor(-1);
  // The journal manager gets both choices before RecordJournal is called, so that they are in
  // place when the run is recorded.
  if (qmwltCvJournalManager* journal = app ? app->GetJournalManager() : nullptr) {
    journal->SetAttachArchive(attach);
    journal->SetExportViewerFile(exportViewer);
  }
  m_pDoc->RecordJournal(reportPath);
  m_pDoc->SetJournalSuppressed(true);
}

void qmwltReportGenerator::BuildReport(CString reportName) {
  CResHandleScope scope;
  qmwltCvApp* app = GetWltApp();
  CString path = m_pDoc->GetPathName();
  // A document without a path is named by its title instead.
  if (path.IsEmpty()) path = m_pDoc->GetTitle();
  // The title escapes the names itself (in the page and in the index).
  SetReportTitle(Str(444), app ? app->GetCurrentLanguage() : CString(), Str(488), reportName, Str(487), path, Str(604),
                 m_pDoc->GetActiveConfigurationName(), Str(485), Str(486), Str(494), Str(499), CString(), CString(),
                 CString(), CString());
  WriteOptionsSection();
  WriteSummarySection();
  qmwltAnalysisRunner* runner = m_pDoc->GetRunner();
  // Without a critical area, or without a runner, the interval, feature and picture parts would
  // have nothing to show, so the mass properties alone follow the summary.
  if (runner && runner->GetCriticalArea() > kWltReportEpsilon) {
    WriteDetailSection();
    WriteMassPropertyTable();
    WriteViewsSection();
  } else {
    WriteMassPropertyTable();
  }
  WriteReport(1);
}

void qmwltReportGenerator::WriteOptionsSection() {
  qmwltCvApp* app = GetWltApp();
  const qmwltAnalysisParams* params = app ? app->GetAnalysisParams() : nullptr;
  if (!params) return;
  // Any type other than 0 is labelled as thick here, whereas the limit and corner rows below ask
  // for exactly 1.
  const bool thick = params->AnalysisType != 0;
  BeginReportSection(5, Str(497));
  AddReportSubHeading(2, CString(), false);
  AddReportTableRow(Str(447));
  AddReportLinkedRow(Cells(Str(572), Str(thick ? 583 : 582)));
  AddReportLinkedRow(Cells(Str(586), m_pDoc->FormatLength(params->TargetThickness)));
  if (params->AnalysisType == 1) {
    AddReportLinkedRow(Cells(Str(573), m_pDoc->FormatLength(params->ThickRegionLimit)));
    AddReportLinkedRow(Cells(Str(574), Str(params->CornersZeroThickness ? 584 : 585)));
  }
  AddTextColorRow(Str(575), COLORREF(params->TargetThicknessColor));
  AddReportLinkedRow(Cells(Str(576), Str(params->FullColorRange == 1 ? 584 : 585)));
  // With the full colour range off, the scale runs between two colours: the target's above and the
  // one for the far end, which depends on the kind of analysis.
  if (params->FullColorRange == 0) {
    if (thick)
      AddTextColorRow(Str(578), COLORREF(params->ThickRegionThicknessColor));
    else
      AddTextColorRow(Str(577), COLORREF(params->MinimumThicknessColor));
  }
  // The body is named only when there are at least two to choose from. The name is escaped because
  // it goes into the page's markup.
  if (m_pDoc->GetSolidBodyCount() >= 2) AddReportLinkedRow(Cells(Str(579), EscapeReportText(qmwltCvDoc::GetBodyName(m_pDoc->GetAnalysedBody()))));
  CString faces;
  if (params->SelectedFaceCount > 0)
    faces.Format("%d %s", params->SelectedFaceCount, Str(588).GetString());
  else
    faces = Str(587);
  AddReportLinkedRow(Cells(Str(580), faces));
  // 40 and 60 have names of their own; every other value takes the third text.
  const int resolution = params->Resolution == 40 ? 567 : params->Resolution == 60 ? 568 : 569;
  AddReportLinkedRow(Cells(Str(581), Str(resolution)));
  EndReportTable();
}

void qmwltReportGenerator::WriteSummarySection() {
  qmwltAnalysisRunner* runner = m_pDoc->GetRunner();
  BeginReportSection(3, Str(598));
  const int status = m_pDoc->GetStatus();
  // 1 is the status without a message. Other values are used as string ids, and the message is
  // written even when there is no runner for the table.
  if (status != 1) {
    const CString message = EscapeReportText(Str(status));
    AppendReportText("<p><FONT face=\"Arial\" color=saddlebrown style=\"COLOR: rgb(128,0,0)\" size=3><a name =\"" +
                     message + "\">" + message + "</a></FONT></p>");
  }
  if (!runner) return;
  qmCvLengthUnit* unit = m_pDoc->GetLengthUnit();
  auto area = [unit](double value) { return unit ? unit->FormatArea(value) : CString(); };
  AddReportSubHeading(2, CString(), false);
  const double total = runner->GetTotalArea();
  const double critical = runner->GetCriticalArea();
  AddReportLinkedRow(Cells(Str(589), area(total)));
  CString percent;
  // The doubled percent sign prints one. A critical area of 25 in a total of 200 gives (12.50%),
  // and a total of 0 gives 0.00 without a division.
  percent.Format(" (%.2f%%)", total > 0.0 ? critical / total * 100.0 : 0.0);
  AddReportLinkedRow(Str(590) + "|" + area(critical) + percent);
  if (critical > kWltReportEpsilon) {
    AddReportLinkedRow(Cells(Str(591), m_pDoc->FormatLength(runner->GetMaxDeviation())));
    AddReportLinkedRow(Cells(Str(592), m_pDoc->FormatLength(runner->GetAvgThicknessOnCriticalArea())));
    AddReportLinkedRow(Cells(Str(593), m_pDoc->FormatLength(runner->GetAvgThicknessOnAnalysedArea())));
    CString faces;
    faces.Format("%d %s", runner->GetCriticalFaceCount(), Str(588).GetString());
    AddReportLinkedRow(Cells(Str(594), faces));
    CString features;
    features.Format("%d", m_pDoc->CountCriticalFeatures());
    AddReportLinkedRow(Cells(Str(595), features));
  }
  double minimum = 0.0, maximum = 0.0;
  runner->GetRange(minimum, maximum);
  // GetRange answers in millimetres and FormatLength expects metres, so 2.5 is passed on as
  // 0.0025. The lengths in the rows above are handed over without this division.
  AddReportLinkedRow(Cells(Str(596), m_pDoc->FormatLength(minimum / 1000.0)));
  AddReportLinkedRow(Cells(Str(597), m_pDoc->FormatLength(maximum / 1000.0)));
  EndReportTable();
}

void qmwltReportGenerator::WriteDetailSection() {
  BeginReportSection(2, Str(599));
  // Both tables are written between the making of this preference holder and its Restore. A table
  // that needs the same setting belongs between the two.
  CCvDocPreferenceValue detail(m_pDoc->GetModelDoc(), 48, 1);
  WriteIntervalTable();
  WriteCriticalFeatureTable();
  detail.Restore();
}

void qmwltReportGenerator::WriteIntervalTable() {
  qmwltAnalysisRunner* runner = m_pDoc->GetRunner();
  qmwltCvApp* app = GetWltApp();
  const qmwltAnalysisParams* params = app ? app->GetAnalysisParams() : nullptr;
  if (!runner || !params) return;
  qmCvLengthUnit* unit = m_pDoc->GetLengthUnit();
  AddReportSubHeading(4, CString(), false);
  AddReportTableRow(Str(601));
  // Five bounds enclose four intervals: interval i lies between bounds i and i + 1.
  double bounds[5] = {};
  int counts[4] = {};
  double areas[4] = {};
  runner->GetIntervals(bounds, counts, areas);
  CString texts[5];
  for (int i = 0; i < 5; ++i) texts[i] = unit ? unit->FormatValue(bounds[i], true, false) : CString();
  const double total = runner->GetTotalArea();
  const CString format = Str(600);
  for (int i = 0; i < 4; ++i) {
    // A thin-region analysis lists its intervals from the highest down.
    const bool thick = params->AnalysisType != 0;
    // With bounds 0, 0.5, 1, 1.5 and 2 a thin analysis starts with interval 3, written as 2 and
    // 1.5, and ends with interval 0, written as 0.5 and 0. Counts and areas have to be read with
    // k, not i, to stay beside their bounds.
    const int k = thick ? i : 3 - i;
    const CString& first = thick ? texts[i] : texts[4 - i];
    const CString& second = thick ? texts[i + 1] : texts[3 - i];
    CString range, count, percent;
    // The format comes from the string table and has to hold exactly two text placeholders in
    // every language.
    range.Format(format.GetString(), first.GetString(), second.GetString());
    count.Format("%d", counts[k]);
    // The share is taken of the whole analysed area, not of the critical part, so the four rows
    // need not add up to 100.
    percent.Format("%.2f%%", total > 0.0 ? areas[k] / total * 100.0 : 0.0);
    AddReportLinkedRow(range + "|" + count + "|" + (unit ? unit->FormatArea(areas[k]) : CString()) + "|" + percent);
  }
  EndReportTable();
}

void qmwltReportGenerator::WriteCriticalFeatureTable() {
  AddReportSubHeading(1, CString(), false);
  AddReportTableRow(Str(602));
  std::vector<CString> names;
  m_pDoc->GetCriticalFaceFeatures(names);
  // Feature names are free text and would otherwise be read as markup.
  for (const CString& name : names) AddReportLinkedRow(EscapeReportText(name));
  EndReportTable();
}

void qmwltReportGenerator::WriteMassPropertyTable() {
  IBody2* body = m_pDoc->GetAnalysedBody();
  if (!body) return;
  const double density = m_pDoc->GetUserPreferenceDoubleValue(7);
  // Of the twelve values the table uses 3 as the volume, 4 as the area and 5 as the mass. They
  // start at zero, so entries the call does not fill print as zero.
  double values[12] = {};
  body->IGetMassProperties(density, values);
  qmCvLengthUnit* unit = m_pDoc->GetLengthUnit();
  AddReportSubHeading(2, Str(605), true);
  AddReportTableRow(Str(606));
  CString row;
  // The formatted text is a temporary that lives until the Format call is complete, so its pointer
  // may be used here but must not be kept for a later line.
  row.Format("%s |%s ", Str(607).GetString(), unit ? unit->FormatArea(values[4]).GetString() : "");
  AddReportLinkedRow(row);
  row.Format("%s |%s ", Str(608).GetString(), unit ? unit->FormatVolume(values[3]).GetString() : "");
  AddReportLinkedRow(row);
  // Grams, kilograms or pounds as the document's length unit has it.
  IModelDoc2* model = m_pDoc->GetModelDoc2();
  CString mass;
  {
    // The inner block ends the mass unit object before the model it was given is released below;
    // only the finished text leaves the block.
    qmCvMassUnit massUnit(model);
    mass = massUnit.FormatMass(values[5], true, GetMassUnitName(massUnit.GetMassUnitKind()));
  }
  if (model) model->Release();
  row.Format("%s |%s ", Str(609).GetString(), mass.GetString());
  AddReportLinkedRow(row);
  EndReportTable();
}

void qmwltReportGenerator::WriteViewsSection() {
  CResHandleScope scope;
  qmwltCvApp* app = GetWltApp();
  long background = -1;
  if (ICorvane* host = app ? app->GetCorvaneApp() : nullptr) host->GetUserPreferenceIntegerValue(99, &background);
  IModelDoc2* model = m_pDoc->GetModelDoc2();
  // Leaves before the section is begun, so no empty heading appears. Past this point the model
  // reference has to be released on every way out.
  if (!model) return;
  IModelDoc* doc = m_pDoc->GetModelDoc();
  CString legend = GetReportImagePath("ColorBand");
  // Swaps the last four characters, a dot and a three-letter extension, for .bmp: ColorBand.jpg
  // would become ColorBand.bmp. The image is saved once and stands beside every picture.
  if (legend.GetLength() >= 4) legend = legend.Left(legend.GetLength() - 4) + ".bmp";
  if (qmwltPageHolder* holder = m_pDoc->GetPageHolder()) holder->SaveColorBarImage(legend);
  BeginReportSection(4, Str(496));
  std::vector<CString> contents;
  GetReportViewNames(contents);
  // The current view alone needs no list of contents, and a list emptied because of a missing name
  // is left out the same way.
  if (contents.size() > 1) {
    for (CString& entry : contents) entry = EscapeReportText(entry);
    SetSectionItems(contents);
  }
  const CString current = Str(603);
  // Saves the model as it is shown at that moment, so the wanted view has to be on screen before
  // the call. A picture that cannot be saved is left out and the others still follow.
  auto picture = [&](const CString& name, const CString& caption) {
    CString path;
    if (qmCvJpegUtils::SaveModelImage(path, name, doc) == 1)
      AddColoredImagePair(caption, legend, path, COLORREF(background));
  };
  // The current view has to be taken first, before the loops below turn the model.
  picture(current, current);
  if (AdditionalViewsChoice() == 1) {
    std::vector<CString> cached;
    m_pDoc->GetModelViewNames(cached);
    // The user's present view is stored under a name that is not yet in use, because the loops
    // change what is shown. It is brought back and its name deleted at the end.
    const CString temporary = m_pDoc->MakeUniqueConfigurationName(current);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->NameView(BstrArg(temporary), &ok);
    for (const CString& name : cached) {
      doc->ShowNamedView2(BstrArg(name), -1, &ok);
      // The redraw puts the new view on screen before its picture is taken.
      doc->GraphicsRedraw2();
      picture(name, EscapeReportText(name));
    }
    for (const CString& token : Tokens(ReportSettingText(kWltViewIDList), ",")) {
      // Standard views are called by id with an empty name, while the document's own views above
      // are called by name with -1 as the id.
      doc->ShowNamedView2(BstrArg(CString()), atol(token.GetString()), &ok);
      doc->GraphicsRedraw2();
      picture(token, StandardViewName(token));
    }
    // The view has to be shown before it is deleted, or the user would be left looking at the last
    // picture's view.
    doc->ShowNamedView2(BstrArg(temporary), -1, &ok);
    doc->DeleteNamedView(BstrArg(temporary), &ok);
  }
  model->Release();
}

// Writes the report to a given path without the name dialog. The text for the written path is
// emptied at the start, so it stays empty unless the location was accepted; the code is 0 when it
// was.
void WriteReportTo(qmwltCvDoc* doc, CString path, int overwrite, int* code, CString* written) {
  CResHandleScope scope;
  int location = 15;
  if (written) written->Empty();
  CreateReportWriter(CommonSettingsKey(), LoadResString(357));
  // The folder keeps its trailing separator; the last component is the report's name.
  const int cut = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  const CString folder = cut >= 0 ? path.Left(cut + 1) : CString();
  const CString name = cut >= 0 ? path.Mid(cut + 1) : path;
  SetReportLocation(folder, name, overwrite, location);
  if (location == 0 && doc) {
    // The location step trims the name: the folder made is not always the path given.
    if (written) *written = GetReportPath();
    qmwltReportGenerator(doc).BuildReport(path);
  }
  DeleteReportWriter();
  if (code) *code = location;
}
