/*
 * Writes the symmetry report of a document: a title block, the options used, the results and
 * pictures of the views. Generate leads the way from the name dialog through the check of the
 * target to the written report, and WriteReportContent puts the sections in order. The options and
 * result sections ask the page whether this is an assembly and pick their rows accordingly. The
 * extra views come from two places, the named views kept in the document and the standard view ids
 * in the settings key, and both the list of contents and the pictures read them.
 */
#include "tools/symmetry/qmmrlReportGenerator.h"

#include <cstdlib>

#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/UserAgent.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlCvAsmDoc.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlReportDialogs.h"
#include "tools/symmetry/qmmrlSettings.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"
#include "ui/qmRepWriter.h"
#include "ui/qmReportElement.h"
#include "ui/qmStrtok.h"

namespace {

// Strings of the tool's language library used by the report.
enum MrlReportString : int {
  kMrlRepSubAsmOn = 138,
  kMrlRepSubAsmOff = 139,
  kMrlRepSubAsmLabel = 140,
  kMrlRepToolName = 323,
  kMrlRepSymmetryLabel = 325,
  kMrlRepHeading = 327,
  kMrlRepSymmetric = 328,
  kMrlRepNotSymmetric = 329,
  kMrlRepNameLabel = 358,
  kMrlRepDocumentLabel = 359,
  kMrlRepDateLabel = 360,
  kMrlRepUserLabel = 361,
  kMrlRepTitleLink = 362,
  kMrlRepIndexSuffix = 363,
  kMrlRepConfigurationLabel = 364,
  kMrlRepResultsSection = 365,
  kMrlRepCurrentView = 366,
  kMrlRepViewsSection = 367,
  kMrlRepBadName = 370,
  kMrlRepReplaceBoth = 371,
  kMrlRepReplaceArchive = 372,
  kMrlRepReplaceFolderStore = 373,
  kMrlRepReplaceFolder = 374,
  kMrlRepFolderFailed = 375,
  kMrlRepOptionsHeader = 447,
  kMrlRepResultsHeader = 448,
  kMrlRepUniqueFaces = 449,
  kMrlRepSymmetricFaces = 450,
  kMrlRepUnsymmetricFaces = 451,
  kMrlRepPairs = 452,
  kMrlRepUnpaired = 453,
  kMrlRepOptionsSection = 497,
  kMrlRepDefinedByPlane = 498,
  kMrlRepDefinedByFaces = 499,
  kMrlRepDefinedByPoints = 500,
  kMrlRepDefinedByLabel = 501,
  kMrlRepUniqueFaceColour = 502,
  kMrlRepSymmetricFaceColour = 503,
  kMrlRepUnsymmetricFaceColour = 504,
  kMrlRepBodyLabel = 505,
  kMrlRepSymmetricComponentColour = 506,
  kMrlRepUnsymmetricComponentColour = 507,
};

CString MrlRepString(int id) { return LoadResString(id); }

// Builds a row as label and value separated by a bar, so a count of 3 becomes the label followed
// by "|3". The value goes in unescaped; text that users can type must be escaped by the caller.
CString MrlRepRow(int label, const CString& value) { return MrlRepString(label) + "|" + value; }

CString MrlRepCount(int n) {
  CString text;
  text.Format("%d", n);
  return text;
}

CSettingsKey* MrlRepSettings() { return g_pToolApp ? g_pToolApp->GetSettingsKey() : nullptr; }

// Gives 0 when there is no settings key. The report treats 0 as the current view only and any
// other value as a request for the additional views.
int MrlRepAdditionalViews() {
  int choice = 0;
  if (CSettingsKey* key = MrlRepSettings()) key->GetValue(kMrlAdditionalViewsOpt, choice);
  return choice;
}

CString MrlRepSetting(const char* name) {
  CString text;
  if (CSettingsKey* key = MrlRepSettings()) key->GetValue(name, text);
  return text;
}

// Splits a stored list into its parts; "1,5,7" with a comma as separator gives "1", "5" and "7".
std::vector<CString> MrlRepPieces(const CString& text, const char* separators) {
  std::vector<CString> pieces;
  qmStrtok split(text, separators);
  for (int i = 0; i < split.GetCount(); ++i) pieces.push_back(split.GetToken(i));
  return pieces;
}

CString MrlRepViewName(const CString& idText) {
  CString name;
  if (g_pToolApp) g_pToolApp->GetViewNameById(idText, name);
  return name;
}

// The body's name in its part; false when there is no body or it does not answer the
// interface that names it.
bool MrlRepBodyName(IBody2* body, CString& name) {
  IBody2Ex* named = nullptr;
  if (body) body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&named));
  if (!named) return false;
  BSTR text = nullptr;
  named->GetName(&text);
  named->Release();
  name = TakeBstr(text);
  return true;
}

}  // namespace

// The name dialog, the report writer and the question about the target all use this one settings
// path, so they agree on where the report goes.
CString GetMirelleReportKey() { return HalvoryCommonSettingsPath(); }

qmmrlReportGenerator::qmmrlReportGenerator(qmmrlDoc* doc, int)
    : m_pDoc(doc), m_pModelDoc(dynamic_cast<CCvModelDoc*>(doc)) {}

// Needs a document with an open page and a model wrapper, and does nothing otherwise. Once the
// report writer has been created, both ways out delete it.
void qmmrlReportGenerator::Generate() {
  CResHandleScope scope;
  if (!m_pDoc || !m_pDoc->GetPage() || !m_pModelDoc) return;
  m_pModelDoc->ZoomToFit();
  const CString key = GetMirelleReportKey();
  qmmrlReportNameDlg dialog(key, m_pDoc, 1, nullptr);
  CreateReportWriter(key, MrlRepString(kMrlRepToolName));
  // Runs before the dialog opens, so that the options dialog reached from it already shows the
  // chosen views of this document.
  LoadUserDefinedViews();
  // Shows the same dialog again until the target is accepted; cancelling ends the report before
  // anything of its content is written.
  for (;;) {
    if (dialog.DoModal() != IDOK) {
      DeleteReportWriter();
      return;
    }
    if (CheckReportTarget(dialog.GetSecondOption() == 1, dialog.GetReportName())) break;
  }
  WriteReportContent(dialog.GetReportName());
  // Comes after the content, since the folder to be attached has to hold the finished report.
  if (dialog.GetSecondOption() == 1) m_pModelDoc->AttachFolderArchive(dialog.GetReportPath());
  if (dialog.GetFirstOption() == 1) ShowReport();
  DeleteReportWriter();
}

bool qmmrlReportGenerator::CheckReportTarget(bool attach, const CString& name) {
  CResHandleScope scope;
  // An existing attachment matters only if the user wants to attach. For a report named "Check1"
  // the document is searched for "Check1.hvr".
  const bool attached = attach && m_pModelDoc && m_pModelDoc->HasAttachment(name + ".hvr");
  return AskReportLocation(GetMirelleReportKey(), name, attach, attached,
                           {kMrlRepBadName, kMrlRepReplaceBoth, kMrlRepReplaceArchive, kMrlRepReplaceFolderStore,
                            kMrlRepReplaceFolder, kMrlRepFolderFailed});
}

// Sets the document's report views from the stored list and the named views this document really
// has. A document without named views gets an empty list, so choices made for another document do
// not carry over.
void qmmrlReportGenerator::LoadUserDefinedViews() {
  if (!m_pDoc) return;
  std::vector<CString> names;
  if (m_pModelDoc) m_pModelDoc->GetUserViewNames(names);
  std::vector<CString> chosen;
  if (!names.empty())
    chosen = qmtlvReportOptions::ChosenViewNames(MrlRepSetting(kMrlUserDefinedViewList), names);
  m_pDoc->SetReportViews(chosen);
}

// Lists the current view first, then the document's report views, then the standard views from the
// settings. With two report views and two ids the list has five names. WriteViewsSection adds its
// pictures in the same order, so a change here needs the same change there.
void qmmrlReportGenerator::GetReportViewNames(std::vector<CString>& names) {
  CResHandleScope scope;
  names.clear();
  names.push_back(MrlRepString(kMrlRepCurrentView));
  if (MrlRepAdditionalViews() != 0) {
    std::vector<CString> views;
    if (m_pDoc) m_pDoc->CopyReportViews(views);
    names.insert(names.end(), views.begin(), views.end());
    for (const CString& piece : MrlRepPieces(MrlRepSetting(kMrlViewIDList), ","))
      names.push_back(MrlRepViewName(piece));
  }
  // One nameless entry, such as an id the application cannot name, empties the whole list. The
  // report then goes without contents rather than showing a list with a gap.
  for (const CString& name : names)
    if (name.IsEmpty()) {
      names.clear();
      break;
    }
}

void qmmrlReportGenerator::WriteReportContent(const CString& reportName) {
  CResHandleScope scope;
  CString documentName, configuration;
  if (m_pModelDoc) {
    documentName = m_pModelDoc->GetPathName();
    // A document that has not been saved has no path, so its title identifies it instead.
    if (documentName.IsEmpty()) documentName = m_pModelDoc->GetTitle();
    configuration = m_pModelDoc->GetActiveConfigurationName();
  }
  // The title block escapes the report, document and configuration names itself.
  SetReportTitle(MrlRepString(kMrlRepHeading), g_pToolApp ? g_pToolApp->GetCurrentLanguage() : CString(),
                 MrlRepString(kMrlRepNameLabel), reportName, MrlRepString(kMrlRepDocumentLabel), documentName,
                 MrlRepString(kMrlRepConfigurationLabel), configuration, MrlRepString(kMrlRepDateLabel),
                 MrlRepString(kMrlRepUserLabel), MrlRepString(kMrlRepTitleLink), MrlRepString(kMrlRepIndexSuffix),
                 CString(), CString(), CString(), CString());
  WriteOptionsSection();
  qmPMPageMirelle* page = m_pDoc ? m_pDoc->GetPage() : nullptr;
  if (page && page->IsAssembly())
    WriteAssemblyResults();
  else
    WritePartResults();
  WriteViewsSection();
  // Comes last, when the title and the sections have been collected.
  WriteReport(0);
}

void qmmrlReportGenerator::WriteOptionsSection() {
  const qmmrlOptions defaults;
  // Without application settings the report shows the default values. The local defaults object
  // has to stay in scope, because options may refer to it.
  const qmmrlOptions& options = g_pToolApp && g_pToolApp->GetSettings() ? *g_pToolApp->GetSettings() : defaults;
  qmPMPageMirelle* page = m_pDoc ? m_pDoc->GetPage() : nullptr;
  const bool assembly = page && page->IsAssembly();
  BeginReportSection(5, MrlRepString(kMrlRepOptionsSection));
  AddReportSubHeading(2, CString(), false);
  AddReportTableRow(MrlRepString(kMrlRepOptionsHeader));
  // Only values 0 and 1 are tested; 2 and any other value are reported as two points.
  const int definedBy = options.DefinedBy == kReferencePlane      ? kMrlRepDefinedByPlane
                        : options.DefinedBy == kReferenceTwoFaces ? kMrlRepDefinedByFaces
                                                                  : kMrlRepDefinedByPoints;
  AddReportLinkedRow(MrlRepRow(kMrlRepDefinedByLabel, MrlRepString(definedBy)));
  if (assembly) {
    AddReportLinkedRow(MrlRepRow(kMrlRepSubAsmLabel,
                                 MrlRepString(options.TreatSubAsmAsComponent == -1 ? kMrlRepSubAsmOn : kMrlRepSubAsmOff)));
    AddTextColorRow(MrlRepString(kMrlRepSymmetricComponentColour), options.SymmetricComponentColor);
    AddTextColorRow(MrlRepString(kMrlRepUnsymmetricComponentColour), options.UnSymmetricComponentColor);
  } else {
    AddTextColorRow(MrlRepString(kMrlRepUniqueFaceColour), options.UniqueFaceColor);
    AddTextColorRow(MrlRepString(kMrlRepSymmetricFaceColour), options.SymmetricFaceColor);
    AddTextColorRow(MrlRepString(kMrlRepUnsymmetricFaceColour), options.UnSymmetricFaceColor);
    CString body;
    // The body is named only when the part has several, and the row is left out if no name can be
    // obtained. The name is text from the model, so it is escaped before it enters the row.
    if (m_pDoc && m_pDoc->IsMultiBody() && MrlRepBodyName(m_pDoc->GetBody(), body))
      AddReportLinkedRow(MrlRepRow(kMrlRepBodyLabel, EscapeReportText(body)));
  }
  EndReportTable();
}

void qmmrlReportGenerator::WritePartResults() {
  BeginReportSection(0, MrlRepString(kMrlRepResultsSection));
  AddReportSubHeading(2, CString(), false);
  AddReportTableRow(MrlRepString(kMrlRepResultsHeader));
  // Without a document the section is still written, as not symmetric and with counts of 0.
  const bool symmetric = m_pDoc && m_pDoc->IsFullySymmetric();
  AddReportLinkedRow(MrlRepRow(kMrlRepSymmetryLabel, MrlRepString(symmetric ? kMrlRepSymmetric : kMrlRepNotSymmetric)));
  AddReportLinkedRow(MrlRepRow(kMrlRepUniqueFaces, MrlRepCount(m_pDoc ? m_pDoc->GetUniqueFaceCount() : 0)));
  AddReportLinkedRow(MrlRepRow(kMrlRepSymmetricFaces, MrlRepCount(m_pDoc ? m_pDoc->GetSymmetricFaceCount() : 0)));
  AddReportLinkedRow(MrlRepRow(kMrlRepUnsymmetricFaces, MrlRepCount(m_pDoc ? m_pDoc->GetUnsymmetricFaceCount() : 0)));
  EndReportTable();
}

void qmmrlReportGenerator::WriteAssemblyResults() {
  BeginReportSection(0, MrlRepString(kMrlRepResultsSection));
  AddReportSubHeading(2, CString(), false);
  AddReportTableRow(MrlRepString(kMrlRepResultsHeader));
  const bool symmetric = m_pDoc && m_pDoc->IsFullySymmetric();
  AddReportLinkedRow(MrlRepRow(kMrlRepSymmetryLabel, MrlRepString(symmetric ? kMrlRepSymmetric : kMrlRepNotSymmetric)));
  // Counts pairs, not components: four components that mirror each other two by two appear as 2
  // here.
  AddReportLinkedRow(MrlRepRow(kMrlRepPairs, MrlRepCount(m_pDoc ? m_pDoc->GetSymmetricPairCount() : 0)));
  AddReportLinkedRow(MrlRepRow(kMrlRepUnpaired, MrlRepCount(m_pDoc ? m_pDoc->GetUnsymmetricComponentCount() : 0)));
  EndReportTable();
}

// Writes the picture of the current view and, when the settings ask for them, those of the
// additional views. Taking the latter turns the model on screen, so the user's view is stored
// under a temporary name first and shown again at the end.
void qmmrlReportGenerator::WriteViewsSection() {
  CResHandleScope scope;
  IModelDoc2* model = m_pModelDoc ? m_pModelDoc->GetModelDoc2() : nullptr;
  if (!model) return;
  IModelDoc* doc = m_pModelDoc->GetModelDoc();
  BeginReportSection(4, MrlRepString(kMrlRepViewsSection));
  const CString current = MrlRepString(kMrlRepCurrentView);
  CString image;
  // Only a result of 1 adds the picture, so a view that could not be saved is left out and the
  // report goes on.
  if (qmCvJpegUtils::SaveModelImage(image, "Current", doc) == 1)
    AddReportImages(current, image, CString(), CString(), CString());
  std::vector<CString> contents;
  GetReportViewNames(contents);
  // A list with the current view alone would tell the reader nothing, and an emptied list has
  // nothing to show.
  if (contents.size() > 1) {
    for (CString& entry : contents) entry = EscapeReportText(entry);
    SetSectionItems(contents);
  }
  if (MrlRepAdditionalViews() != 0 && doc) {
    const std::vector<CString> ids = MrlRepPieces(MrlRepSetting(kMrlViewIDList), ",");
    CString temporary = current;
    // The name is made unique so that storing the temporary view does not replace one the user
    // already has, which the deletion below would then remove.
    m_pModelDoc->MakeUniqueViewName(temporary);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->NameView(BstrArg(temporary), &ok);
    std::vector<CString> views;
    // m_pDoc needs no test here: the model wrapper was obtained by casting it, so a non-null
    // wrapper implies a document.
    m_pDoc->CopyReportViews(views);
    for (const CString& view : views) {
      // Named views are shown by name with -1 as the id; the standard views below are shown by id
      // with an empty name.
      doc->ShowNamedView2(BstrArg(view), -1, &ok);
      // The picture is taken from the display, so the new view has to be drawn before it is saved.
      doc->GraphicsRedraw2();
      if (qmCvJpegUtils::SaveModelImage(image, view, doc) == 1)
        AddReportImages(EscapeReportText(view), image, CString(), CString(), CString());
    }
    for (const CString& id : ids) {
      doc->ShowNamedView2(BstrArg(CString()), std::atol(id.GetString()), &ok);
      doc->GraphicsRedraw2();
      // The picture is saved under the id, while the caption uses the view's name, the same name
      // the contents list shows.
      if (qmCvJpegUtils::SaveModelImage(image, id, doc) == 1)
        AddReportImages(MrlRepViewName(id), image, CString(), CString(), CString());
    }
    // The temporary view must be shown before it is deleted, as it is the only record of how the
    // model was turned.
    doc->ShowNamedView2(BstrArg(temporary), -1, &ok);
    doc->DeleteNamedView(BstrArg(temporary), &ok);
  }
  // Gives back the reference obtained at the top; a new early return after that point has to
  // release it too.
  model->Release();
}
