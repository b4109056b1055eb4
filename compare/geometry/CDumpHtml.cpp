/*
 * Writes the HTML report of a comparison and also supplies pieces of it as strings. CreateReport
 * settles name and place, creates the report writer, and WriteReportPages then sends title,
 * results, views and options to it in that order. The functions in qmnvtCvAPI build tables for the
 * application's current comparison and return them without using the writer's sections. Both ways
 * share the helpers in the unnamed namespace, so a change to a row shows in both. Texts come from
 * the language file, so the functions that load them first open a CResHandleScope.
 */
#include "compare/geometry/CDumpHtml.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFacePairDetails.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/qmnvtReportNameDlg.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "framework/BstrArg.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "MIL/mil_tolerance.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/ISurface.h"
#include "platform/mfc/CWinApp.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"
#include "ui/qmRepWriter.h"
#include "ui/qmReportElement.h"
#include "ui/qmStrtok.h"

namespace {

// The report's strings in the tool's language file.
enum DumpHtmlString : int {
  kDhNewColour = 29,
  kDhChangedColour = 30,
  kDhCommonColour = 31,
  kDhPart1SubtractColour = 32,
  kDhPart2SubtractColour = 34,
  kDhToolName = 97,
  kDhHeading = 98,
  kDhFaceHeading = 99,
  kDhFaceColumns = 100,
  kDhNewFaces = 101,
  kDhChangedFaces = 102,
  kDhVolumeHeading = 103,
  kDhVolumeColumns = 104,
  kDhAmB = 110,
  kDhBmA = 111,
  kDhCommon = 112,
  kDhMassHeading = 134,
  kDhMassColumns = 135,
  kDhSurfaceArea = 136,
  kDhVolume = 137,
  kDhCentreOfMass = 138,
  kDhNotChecked = 139,
  kDhPassed = 140,
  kDhFailed = 141,
  kDhCheckHeading = 142,
  kDhCheckColumns = 143,
  // This text and the row texts given to the Formatted helpers are format patterns. Their
  // placeholders must fit the arguments in number and type in each language: one int here, and two
  // strings, two ints or six doubles for the rows.
  kDhPairHeading = 144,
  kDhPairColumns = 145,
  kDhFacesNotCompared = 177,
  kDhNoFaces = 178,
  kDhFacesSame = 234,
  kDhNothingInCommon = 235,
  kDhPerimeterRow = 244,
  kDhAreaRow = 245,
  kDhSurfaceRow = 246,
  kDhLoopsRow = 247,
  kDhEdgesRow = 248,
  kDhCurrentView = 249,
  kDhNo = 250,
  kDhYes = 251,
  kDhCheckBodyOption = 252,
  kDhFaceDiffOption = 253,
  kDhVolumeDiffOption = 254,
  kDhPosTolOption = 255,
  kDhAngTolOption = 256,
  kDhDateLabel = 485,
  kDhUserLabel = 486,
  kDhDocument1Label = 487,
  kDhNameLabel = 488,
  kDhDocument2Label = 489,
  kDhColourKeyTitle = 2812,
  kDhReplaceFolder = 2815,
  kDhTitleLink = 2816,
  kDhResultSection = 2817,
  kDhViewSection = 2818,
  kDhOptionSection = 2819,
  kDhFolderFailed = 2820,
  kDhIndexText = 2821,
  kDhFailedOperations = 2828,
  kDhToleranceColumns = 2870,
  kDhPosTolRow = 2871,
  kDhAngTolRow = 2872,
  kDhNormalRow = 2876,
  kDhOriginRow = 2877,
  kDhAxisRow = 2878,
  kDhRadiusRow = 2879,
  kDhHalfAngleRow = 2880,
  kDhCentreRow = 2881,
  kDhMajorRadiusRow = 2882,
  kDhMinorRadiusRow = 2883,
  kDhBadName = 2884,
  kDhCaption1 = 2888,
  kDhCaption2 = 2889,
  kDhCaptionResult = 2890,
  kDhConfiguration1Label = 2897,
  kDhConfiguration2Label = 2898,
  kDhReplaceArchive = 2899,
  kDhReplaceBoth = 2900,
  kDhReplaceFolderStore = 2901,
};

// The report writer's section codes.
constexpr int kDhResultCode = 0;
constexpr int kDhViewCode = 4;
constexpr int kDhOptionCode = 5;
// What the writer writes last: the options section.
constexpr int kDhOptionsLast = 0;
// The failed operations' lines below the failure text.
constexpr const char* kDhFailureIndent = "<br>&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp";
// Decimal places of lengths and angles in the tolerance rows.
constexpr int kDhTolerancePlaces = 8;

HINSTANCE DhResources() { return m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr; }

CString Msg(int id) { return LoadResString(id); }

CString Number(long n) {
  CString text;
  text.Format("%ld", n);
  return text;
}

CSettingsKey* DhSettings() { return m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr; }

// A missing setting gives black.
COLORREF DhColour(const char* name) {
  COLORREF colour = 0;
  if (CSettingsKey* key = DhSettings(); key && key->FindValue(name)) key->GetValue(name, colour);
  return colour;
}

// The standard views of "ViewIDList" in list order: each piece that is a host view id 1 to 9,
// written without blanks or leading zeros; anything else is skipped.
std::vector<CString> DhViewIds() {
  CString list;
  if (CSettingsKey* key = DhSettings(); key && key->FindValue(kNvtViewIDList)) key->GetValue(kNvtViewIDList, list);
  std::vector<CString> ids;
  qmStrtok pieces(list, ",");
  for (int i = 0; i < pieces.GetCount(); ++i) {
    CString piece = pieces.GetToken(i);
    piece.Trim();
    // The length limit keeps atol within range, and the empty test skips what a trailing comma may
    // leave. " 07" becomes "7", while "12", "0" and "7a" are dropped.
    if (piece.IsEmpty() || piece.GetLength() > 3 || piece.SpanIncluding("0123456789") != piece) continue;
    const long id = std::atol(piece.GetString());
    if (id >= 1 && id <= 9) ids.push_back(Number(id));
  }
  return ids;
}

// The name stays empty when there is no application or the id has no name; GetReportViewNames
// tests for that.
CString DhViewName(const CString& id) {
  CString name;
  if (m_pTheApp) m_pTheApp->GetViewNameFromViewID(id, name);
  return name;
}

// A compared document as the report names it: the file a temporary copy was made from, else the
// path the wrapper keeps, else the host's path of the document.
CString DhDisplayName(CAddInDoc* doc) {
  if (!doc) return CString();
  if (const CString source = doc->GetOriginalPath(); !source.IsEmpty()) return source;
  if (const CString path = doc->GetPath(); !path.IsEmpty()) return path;
  return doc->GetPathName();
}

// The decimal places of the application's length and angle options (the common settings' values
// the options are read from) set for the tolerance rows, and put back afterwards, so that later
// texts keep the user's places.
class DhTolerancePlaces {
 public:
  // Without the common settings, or for a value that is not in them, nothing is changed and
  // nothing is put back.
  DhTolerancePlaces() : m_key(m_pTheApp ? m_pTheApp->GetCommonSettings() : nullptr) {
    if (!m_key) return;
    for (int i = 0; i < 2; ++i) {
      m_found[i] = m_key->FindValue(kNames[i]) != nullptr;
      if (!m_found[i]) continue;
      // The user's places are read before they are overwritten, since the destructor has no other
      // source for them.
      m_key->GetValue(kNames[i], m_places[i]);
      m_key->SetValue(kNames[i], kDhTolerancePlaces);
    }
  }
  // Runs at the end of the enclosing scope, also on an early return, so the change lasts only as
  // long as the object. It changes the values in memory; nothing here stores the key.
  ~DhTolerancePlaces() {
    if (!m_key) return;
    for (int i = 0; i < 2; ++i)
      if (m_found[i]) m_key->SetValue(kNames[i], m_places[i]);
  }
  DhTolerancePlaces(const DhTolerancePlaces&) = delete;
  DhTolerancePlaces& operator=(const DhTolerancePlaces&) = delete;

 private:
  // The index ties the three arrays together: 0 is the length places, 1 the angle places.
  static constexpr const char* kNames[2] = {kNvtLenUnitSigDigits, kNvtAngUnitSigDigits};
  CSettingsKey* m_key;
  bool m_found[2] = {};
  int m_places[2] = {};
};

// Makes a new unit for each call, so the places that DhTolerancePlaces has just set can take
// effect. The unique_ptr deletes the unit.
CString LengthText(double value) {
  std::unique_ptr<qmCvLengthUnit> unit(NewNvtLengthUnit());
  return unit->FormatValue(value, true, false);
}

CString AngleText(double value) {
  std::unique_ptr<qmCvAngleUnit> unit(NewNvtAngleUnit());
  return unit->FormatValue(value, true, false);
}

// "<message> |<value>" rows of the tool's own texts.
CString CountRow(int message, long count) { return Msg(message) + " |" + Number(count); }

// The bar parts the cells of a row: counts 3 and 5 follow the message as " |3|5".
CString CountsRow(int message, long count1, long count2) {
  return Msg(message) + " |" + Number(count1) + "|" + Number(count2);
}

CString ValuesRow(int message, const CString& value1, const CString& value2) {
  return Msg(message) + " |" + value1 + " |" + value2 + " ";
}

// A row of a model text (escaped, in a cell of its own) and a text of the tool's.
std::vector<CString> NamedRow(const CString& name, const CString& value) {
  // Returned as separate cells rather than one string with bars, because a file name must not be
  // split or read as markup.
  return {EscapeReportText(name) + " ", value + " "};
}

// The body check's status texts of both documents. Together: both only when both checks ran;
// else each document's own.
void BodyCheckTexts(CDiffSet* set, bool together, CString& s1, CString& s2) {
  // Both texts start as "not checked", so a missing document or a check that never ran needs no
  // case of its own.
  s1 = s2 = Msg(kDhNotChecked);
  CAddInDoc* doc1 = set ? set->GetDoc1() : nullptr;
  CAddInDoc* doc2 = set ? set->GetDoc2() : nullptr;
  const bool ran1 = doc1 && doc1->WereBodiesChecked();
  const bool ran2 = doc2 && doc2->WereBodiesChecked();
  // With together set, one missing check leaves both texts at "not checked", even if the other
  // document was checked.
  if (together && !(ran1 && ran2)) return;
  if (ran1) s1 = Msg(doc1->CheckBodies() ? kDhPassed : kDhFailed);
  if (ran2) s2 = Msg(doc2->CheckBodies() ? kDhPassed : kDhFailed);
}

// Any other value counts as failed, including the -1 that CDiffSet starts with, so an operation
// that never ran is listed among the failed ones.
bool OperationDone(int result) { return result == 0 || result == 6; }

// The failure text with a line per failed operation, when an operation failed; with `all`
// every operation's line.
CString FailedOperationsText(const CDiffSet& set, bool all) {
  const std::pair<int, int> operations[] = {
      {set.m_AmBResult, kDhAmB}, {set.m_BmAResult, kDhBmA}, {set.m_CommonResult, kDhCommon}};
  CString text;
  for (const auto& [result, message] : operations)
    if (all || !OperationDone(result)) text += kDhFailureIndent + Msg(message);
  // No failed operation means no text at all, so callers can append the result without testing it.
  if (text.IsEmpty()) return text;
  return Msg(kDhFailedOperations) + text + "<br><br>";
}

// The rows of the successful volume operations.
std::vector<CString> VolumeRows(CDiffSet& set) {
  // Document 2 holds the B minus A bodies; without it the count is 0.
  const long bma = set.GetDoc2() ? long(set.GetDoc2()->GetSubtractBodies().size()) : 0;
  const std::pair<int, std::pair<int, long>> operations[] = {
      {set.m_AmBResult, {kDhAmB, long(set.GetAmBBodies().size())}},
      {set.m_BmAResult, {kDhBmA, bma}},
      {set.m_CommonResult, {kDhCommon, long(set.GetCommonBodies().size())}}};
  std::vector<CString> rows;
  // Failed operations get no row here; FailedOperationsText names them above the table.
  for (const auto& [result, row] : operations)
    if (OperationDone(result)) rows.push_back(CountRow(row.first, row.second));
  return rows;
}

CString Formatted(int message, const CString& a, const CString& b) {
  CString text;
  text.Format(Msg(message).GetString(), a, b);
  return text;
}

CString FormattedInts(int message, int a, int b) {
  CString text;
  text.Format(Msg(message).GetString(), a, b);
  return text;
}

// Both pointers must lead to at least three doubles. Callers pass an offset of 3 to reach the axis
// that follows the point in a surface block.
CString FormattedTriples(int message, const double* a, const double* b) {
  CString text;
  text.Format(Msg(message).GetString(), a[0], a[1], a[2], b[0], b[1], b[2]);
  return text;
}

// The point and axis a face's surface gives the mixed rows of a surface of revolution and
// another surface: cylinder and cone their origin and axis, a sphere its centre and no axis, a
// torus its centre and axis, a surface of revolution its block's point and axis; zeros else.
void SurfacePointAxis(const CFacePairDetails::Face& face, double point[3], double axis[3], bool& hasAxis) {
  // Stays null for surface types that have no case below, and the loop then fills in zeros.
  const double* block = nullptr;
  hasAxis = true;
  switch (face.surfaceType) {
    case HOST_SURFACE_CYLINDER: block = face.cylinder; break;
    case HOST_SURFACE_CONE: block = face.cone; break;
    case HOST_SURFACE_SPHERE:
      block = face.sphere;
      hasAxis = false;
      break;
    case HOST_SURFACE_TORUS: block = face.torus; break;
    case HOST_SURFACE_REVOLUTION: block = face.revolution; break;
    default: break;
  }
  // In these blocks values 0 to 2 are the point and 3 to 5 the axis. hasAxis keeps a sphere's
  // block from being read beyond its centre.
  for (int i = 0; i < 3; ++i) {
    point[i] = block ? block[i] : 0.0;
    axis[i] = block && hasAxis ? block[3 + i] : 0.0;
  }
}

// The rows of a pair of faces of the same surface type.
void SameTypeRows(const CFacePairDetails::Face& a, const CFacePairDetails::Face& b, bool report,
                  std::vector<CString>& rows) {
  // Looks at the type of a alone; the caller has made sure that b has the same type, so the same
  // block is filled in both.
  switch (a.surfaceType) {
    case HOST_SURFACE_PLANE: rows.push_back(FormattedTriples(kDhNormalRow, a.plane, b.plane)); break;
    case HOST_SURFACE_CYLINDER:
      rows.push_back(FormattedTriples(kDhOriginRow, a.cylinder, b.cylinder));
      rows.push_back(FormattedTriples(kDhAxisRow, a.cylinder + 3, b.cylinder + 3));
      rows.push_back(Formatted(kDhRadiusRow, a.cylinderRadiusText, b.cylinderRadiusText));
      break;
    case HOST_SURFACE_CONE:
      rows.push_back(FormattedTriples(kDhOriginRow, a.cone, b.cone));
      rows.push_back(FormattedTriples(kDhAxisRow, a.cone + 3, b.cone + 3));
      rows.push_back(Formatted(kDhRadiusRow, a.coneRadiusText, b.coneRadiusText));
      rows.push_back(Formatted(kDhHalfAngleRow, a.coneAngleText, b.coneAngleText));
      break;
    case HOST_SURFACE_SPHERE:
      rows.push_back(FormattedTriples(kDhCentreRow, a.sphere, b.sphere));
      rows.push_back(Formatted(kDhRadiusRow, a.sphereRadiusText, b.sphereRadiusText));
      break;
    case HOST_SURFACE_TORUS:
      rows.push_back(FormattedTriples(kDhCentreRow, a.torus, b.torus));
      rows.push_back(FormattedTriples(kDhAxisRow, a.torus + 3, b.torus + 3));
      rows.push_back(Formatted(kDhMajorRadiusRow, a.torusMajorText, b.torusMajorText));
      rows.push_back(Formatted(kDhMinorRadiusRow, a.torusMinorText, b.torusMinorText));
      break;
    case HOST_SURFACE_REVOLUTION:
      // The tables returned as strings leave these rows out; the written report has them.
      if (!report) break;
      rows.push_back(FormattedTriples(kDhCentreRow, a.revolution, b.revolution));
      rows.push_back(FormattedTriples(kDhAxisRow, a.revolution + 3, b.revolution + 3));
      break;
    default: break;
  }
}

// The k-th pair's table: heading, header row with the face ids, the common rows, the rows of
// the surface type both faces share, and (report only) the rows of a surface of revolution
// against another surface.
CString PairTable(int k, qmnvtCvFace* face1, qmnvtCvFace* face2, bool report) {
  // Gathers the values of both faces first; the rows below only choose and format them.
  CFacePairDetails details;
  details.Compute(face1, face2);
  const CFacePairDetails::Face& a = details.face[0];
  const CFacePairDetails::Face& b = details.face[1];
  CString heading;
  heading.Format(Msg(kDhPairHeading).GetString(), k);
  // These five rows appear for each pair, whatever the surface types.
  std::vector<CString> rows = {Formatted(kDhPerimeterRow, a.perimeterText, b.perimeterText),
                               Formatted(kDhAreaRow, a.areaText, b.areaText),
                               FormattedInts(kDhLoopsRow, a.loopCount, b.loopCount),
                               FormattedInts(kDhEdgesRow, a.edgeCount, b.edgeCount),
                               Formatted(kDhSurfaceRow, a.surfaceTypeName, b.surfaceTypeName)};
  if (a.surfaceType == b.surfaceType) {
    SameTypeRows(a, b, report, rows);
  } else if (report && ((a.surfaceType == HOST_SURFACE_REVOLUTION) != (b.surfaceType == HOST_SURFACE_REVOLUTION))) {
    // Exactly one of the two faces is a surface of revolution here, so both must be brought to a
    // common point and axis to share a row.
    double points[2][3];
    double axes[2][3];
    bool hasAxis[2];
    SurfacePointAxis(a, points[0], axes[0], hasAxis[0]);
    SurfacePointAxis(b, points[1], axes[1], hasAxis[1]);
    const auto either = [&](int type) { return a.surfaceType == type || b.surfaceType == type; };
    // The other face decides the wording: a cylinder or cone has an origin, the rest are described
    // by a centre.
    const int pointRow = either(HOST_SURFACE_CYLINDER) || either(HOST_SURFACE_CONE) ? kDhOriginRow : kDhCentreRow;
    rows.push_back(FormattedTriples(pointRow, points[0], points[1]));
    // A sphere has no axis to compare. Revolution against cylinder gives an origin and an axis
    // row, against a sphere just a centre row, and against a plane a centre and an axis row with
    // zeros for the plane.
    if (!either(HOST_SURFACE_SPHERE)) rows.push_back(FormattedTriples(kDhAxisRow, axes[0], axes[1]));
  }
  CString html = MakeReportSubHeading(3, heading) + MakeReportHeaderRow(FormattedInts(kDhPairColumns, a.id, b.id));
  for (const CString& row : rows) html += MakeReportLabelRow(row);
  return html + MakeReportTableEnd();
}

// Guards PairTables, which uses both documents without testing them.
bool HasChangedPairs(CDiffSet* set) {
  return set && set->GetDoc1() && set->GetDoc2() && set->GetDoc1()->GetChangedFaces().GetSize() > 0 &&
         set->GetDoc2()->GetChangedFaces().GetSize() > 0;
}

// The pair tables of the changed faces, k from 1, as long as both documents have a k-th face.
CString PairTables(CDiffSet* set, bool report) {
  QMFpArray<qmnvtCvFace*>& changed1 = set->GetDoc1()->GetChangedFaces();
  QMFpArray<qmnvtCvFace*>& changed2 = set->GetDoc2()->GetChangedFaces();
  CString html;
  // Faces are paired by position, so the two lists must be in matching order. With 4 and 3 changed
  // faces there are three tables and the fourth face gets none.
  for (int k = 1; k <= changed1.GetSize() && k <= changed2.GetSize(); ++k)
    html += PairTable(k, changed1[k - 1], changed2[k - 1], report);
  return html;
}

// The picture of the document's current view under `name` in the report's image folder; empty
// when it was not saved.
CString SaveImage(CAddInDoc* doc, const CString& name) {
  CString path;
  // The call fills path and returns 1 on success; any other result, or a null document, gives an
  // empty string, which callers take as "no picture".
  return doc && qmCvJpegUtils::SaveModelImage(path, name, doc->GetModelDoc()) == 1 ? path : CString();
}

// Called before SaveImage, so that the document is in front and freshly drawn when its picture is
// taken.
void ShowAndRedraw(CAddInDoc* doc) {
  if (!doc || !m_pTheApp) return;
  m_pTheApp->ActivateDoc(doc);
  doc->RedrawGraphics();
}

// A view's orientation, scale and translation, to put back after the standard views.
struct ViewMemory {
  // Null when the document had no active view; then there is no state to put back.
  CCvGraphicsView* view = nullptr;
  CAddInDoc* doc = nullptr;
  double orientation[16] = {};
  double scale = 0;
  double translation[3] = {};
};

}  // namespace

CDumpHtml::CDumpHtml(CDiffSet* set, bool attach) : m_pDiffSet(set), m_bAttach(attach) {}

CDumpHtml::~CDumpHtml() = default;

// Mode 0 asks the user for name, archive and opening; any other mode takes them from the
// arguments. False means that no report was written, because documents were missing, the user
// cancelled or the place was not accepted.
bool CDumpHtml::CreateReport(int mode, CString name, CString path, int attach, int open) {
  CWaitCursor wait;
  CResHandleScope scope(DhResources());
  if (!m_pDiffSet) return false;
  CAddInDoc* doc1 = m_pDiffSet->GetDoc1();
  CAddInDoc* doc2 = m_pDiffSet->GetDoc2();
  // Nothing is written without both documents, and the caller is told so.
  if (!doc1 || !doc2) return false;
  // The archive is offered only when neither document is a temporary copy.
  const bool attachOffered = !doc1->IsTempCopy() && !doc2->IsTempCopy();
  // The writer must exist before the location is confirmed and the pages are written. Each early
  // return from here on deletes it again.
  CreateReportWriter(NuvantaCommonSettingsPath(), Msg(kDhToolName));
  CString reportName;
  CString attachPath;
  if (mode != 0) {
    reportName = name + " - " + Msg(kDhToolName);
    attachPath = path + " - " + Msg(kDhToolName);
    m_bAttach = attach != 0;
    // Without a dialog there is no second try: a location that is refused ends the report.
    if (!ConfirmReportLocation(m_bAttach, reportName)) {
      DeleteReportWriter();
      return false;
    }
  } else {
    qmnvtReportNameDlg dialog;
    dialog.m_bAllowSecondOption = attachOffered ? 1 : 0;
    // Asks again until a location is accepted; cancelling the dialog is the other way out.
    for (;;) {
      if (dialog.DoModal() != IDOK) {
        DeleteReportWriter();
        return false;
      }
      if (ConfirmReportLocation(dialog.GetSecondOption() != 0, dialog.GetReportName())) break;
    }
    reportName = dialog.GetReportName();
    attachPath = dialog.GetReportPath();
    m_bAttach = dialog.GetSecondOption() != 0;
    // The user's choice replaces the open argument, which has no effect in mode 0.
    open = dialog.GetFirstOption();
  }
  // The pages come before the attachment, so that the report folder has its content when the
  // archive is made from it.
  WriteReportPages(reportName);
  if (m_bAttach) {
    doc1->AttachFolderArchive(attachPath);
    doc2->AttachFolderArchive(attachPath);
  }
  // Opens for the value 1 alone; other nonzero values do not count.
  if (open == 1) ShowReport();
  return true;
}

// Needs a writer that was created beforehand and both documents; otherwise it returns false before
// anything is written.
bool CDumpHtml::WriteReportPages(const CString& reportName) {
  CResHandleScope scope(DhResources());
  if (!GetReportWriter() || !m_pDiffSet || !m_pDiffSet->GetDoc1() || !m_pDiffSet->GetDoc2()) return false;
  WriteTitle(reportName);
  WriteResults();
  WriteViews();
  WriteOptions();
  // Has to come last, since it finishes what the sections before it have collected.
  WriteReport(kDhOptionsLast);
  return true;
}

bool CDumpHtml::ConfirmReportLocation(bool attach, CString name) {
  CResHandleScope scope(DhResources());
  bool archiveExists = false;
  // The documents are asked for an existing archive only when one is wanted and the name can be a
  // file name. A bad name is still passed on, together with the message for it.
  if (attach && IsValidFileName(name) && m_pDiffSet) {
    const CString archive = name + ".hvr";
    // One document that already has the archive is enough for the question about replacing it.
    for (CAddInDoc* doc : {m_pDiffSet->GetDoc1(), m_pDiffSet->GetDoc2()})
      if (doc && doc->HasAttachment(archive)) archiveExists = true;
  }
  return AskReportLocation(NuvantaCommonSettingsPath(), name, attach, archiveExists,
                           {kDhBadName, kDhReplaceBoth, kDhReplaceArchive, kDhReplaceFolderStore, kDhReplaceFolder,
                            kDhFolderFailed});
}

void CDumpHtml::WriteTitle(CString reportName) {
  CResHandleScope scope(DhResources());
  if (!m_pDiffSet) return;
  CAddInDoc* doc1 = m_pDiffSet->GetDoc1();
  CAddInDoc* doc2 = m_pDiffSet->GetDoc2();
  if (!doc1 || !doc2) return;
  // The writer escapes the names and keeps each in a cell of its own.
  SetReportTitle(Msg(kDhHeading), m_pTheApp ? m_pTheApp->GetCurrentLanguage() : CString(), Msg(kDhNameLabel),
                 reportName, Msg(kDhDocument1Label), DhDisplayName(doc1), Msg(kDhConfiguration1Label),
                 doc1->GetActiveConfigurationName(), Msg(kDhDateLabel), Msg(kDhUserLabel), Msg(kDhTitleLink),
                 Msg(kDhIndexText), Msg(kDhDocument2Label), DhDisplayName(doc2), Msg(kDhConfiguration2Label),
                 doc2->GetActiveConfigurationName());
}

// Writes five blocks in fixed order. A comparison that did not run leaves its block out, one that
// ended without a result gets a heading and a message, and a finished one gets a table.
void CDumpHtml::WriteResults() {
  CResHandleScope scope(DhResources());
  if (!m_pDiffSet || !m_pDiffSet->GetDoc1() || !m_pDiffSet->GetDoc2()) return;
  CDiffSet& set = *m_pDiffSet;
  CAddInDoc* doc1 = set.GetDoc1();
  CAddInDoc* doc2 = set.GetDoc2();
  BeginReportSection(kDhResultCode, Msg(kDhResultSection));

  // 1. The face comparison.
  if (set.m_FaceDiffStatus == DiffStatusDone) {
    AddReportSubHeading(3, Msg(kDhFaceHeading), true);
    AddReportTableRow(Msg(kDhFaceColumns));
    AddReportLinkedRow(CountsRow(kDhNewFaces, doc1->GetNewFaces().GetSize(), doc2->GetNewFaces().GetSize()));
    AddReportLinkedRow(
        CountsRow(kDhChangedFaces, doc1->GetChangedFaces().GetSize(), doc2->GetChangedFaces().GetSize()));
    EndReportTable();
  } else if (set.m_FaceDiffStatus != DiffStatusNotRun) {
    AddReportHeading(Msg(kDhFaceHeading), true);
    CString message;
    // Done and NotRun were handled above, so the cases cover what remains; a status without a case
    // leaves the message empty.
    switch (set.m_FaceDiffStatus) {
      case DiffStatusNoFaces: message = Msg(kDhNoFaces); break;
      case DiffStatusFailed: message = Msg(kDhFacesNotCompared); break;
      case DiffStatusNoDifference: message = Msg(kDhFacesSame); break;
      case DiffStatusNothingInCommon: message = Msg(kDhNothingInCommon); break;
      default: break;
    }
    AppendReportText("<p>" + message + "</p>\r\n");
  }

  // 2. The volume comparison.
  if (set.m_VolDiffStatus == DiffStatusDone) {
    AddReportSubHeading(2, Msg(kDhVolumeHeading), true);
    // The comparison can be done although single operations failed. Those are named here, and the
    // text is empty when there are none.
    AppendReportText(FailedOperationsText(set, false));
    AddReportTableRow(Msg(kDhVolumeColumns));
    for (const CString& row : VolumeRows(set)) AddReportLinkedRow(row);
    EndReportTable();
  } else if (set.m_VolDiffStatus == DiffStatusNoFaces) {
    AddReportHeading(Msg(kDhVolumeHeading), true);
    // Names all three operations, because without faces none of them could give a result.
    AppendReportText(FailedOperationsText(set, true));
  } else if (set.m_VolDiffStatus != DiffStatusNotRun) {
    AddReportHeading(Msg(kDhVolumeHeading), true);
    AppendReportText("<p>" + set.GetVolumeMessage() + "</p>\r\n");
  }

  // 3. Mass properties of two parts.
  if (!doc1->IsAssembly() && !doc2->IsAssembly()) {
    // Start at zero, so that a document which supplies no values leads to a dropped row or a dash
    // instead of random numbers.
    double centre[2][3] = {};
    double volume[2] = {};
    double area[2] = {};
    double mass[2] = {};
    doc1->GetMassProperties(centre[0], volume[0], area[0], mass[0]);
    doc2->GetMassProperties(centre[1], volume[1], area[1], mass[1]);
    std::unique_ptr<qmCvLengthUnit> length(NewNvtLengthUnit());
    AddReportSubHeading(3, Msg(kDhMassHeading), true);
    AddReportTableRow(Msg(kDhMassColumns));
    AddReportLinkedRow(ValuesRow(kDhSurfaceArea, length->FormatArea(area[0]), length->FormatArea(area[1])));
    // The row is dropped when both volumes are zero, as for two surface models; volumes of 0 and 5
    // keep it.
    if (volume[0] != 0 || volume[1] != 0)
      AddReportLinkedRow(ValuesRow(kDhVolume, length->FormatVolume(volume[0]), length->FormatVolume(volume[1])));
    CString centres[2];
    // A centre of mass means nothing without mass, so a mass at or below the tolerance shows a
    // dash.
    for (int i = 0; i < 2; ++i)
      centres[i] = mass[i] > mil_linear_tolerance ? length->FormatPoint(centre[i][0], centre[i][1], centre[i][2])
                                                  : CString("-");
    // Two dashes would say nothing, so that row is left out; one real centre is enough to keep it.
    if (centres[0] != "-" || centres[1] != "-") AddReportLinkedRow(ValuesRow(kDhCentreOfMass, centres[0], centres[1]));
    EndReportTable();
  }

  // 4. The body check.
  CString status1;
  CString status2;
  // The report shows check results only if both documents were checked, hence the true.
  BodyCheckTexts(m_pDiffSet, true, status1, status2);
  AddReportSubHeading(2, Msg(kDhCheckHeading), true);
  AddReportTableRow(Msg(kDhCheckColumns));
  AddReportLinkedRow(NamedRow(DhDisplayName(doc1), status1));
  AddReportLinkedRow(NamedRow(DhDisplayName(doc2), status2));
  EndReportTable();

  // 5. The changed face pairs.
  if (HasChangedPairs(m_pDiffSet)) {
    // The heading needs changed faces on both sides; the tables also need a finished face
    // comparison.
    AddReportHeading(Msg(kDhChangedFaces), true);
    if (set.m_FaceDiffStatus == DiffStatusDone) AppendReportText(PairTables(m_pDiffSet, true));
  }
}

// Reads the colours from the settings at the time of writing. If they were changed without
// ApplyColorChanges, the key and the pictures would no longer agree.
void CDumpHtml::WriteColorKey() {
  CResHandleScope scope(DhResources());
  BeginColorKeyTable(Msg(kDhColourKeyTitle));
  const std::pair<int, const char*> rows[] = {{kDhNewColour, kNvtNewFacesColor},
                                              {kDhChangedColour, kNvtChangedFacesColor},
                                              {kDhCommonColour, kNvtIntersectBodyColor},
                                              {kDhPart1SubtractColour, kNvtPart1SubtractColor},
                                              {kDhPart2SubtractColour, kNvtPart2SubtractColor}};
  for (const auto& [message, name] : rows) AddColorKeyRow(Msg(message), DhColour(name));
  EndReportTable();
}

void CDumpHtml::GetReportViewNames(std::vector<CString>& names) {
  CResHandleScope scope(DhResources());
  // The list may already hold names from the caller; the loop below tests just the ones added
  // here.
  const size_t first = names.size();
  names.push_back(Msg(kDhCurrentView));
  // The fallback of -1 is not 0, so a missing setting lists the standard views too.
  if (NvtToolSetting(kNvtDetails, -1) != 0)
    for (const CString& id : DhViewIds()) names.push_back(DhViewName(id));
  for (size_t i = first; i < names.size(); ++i)
    if (names[i].IsEmpty()) {
      // One view without a name empties the whole list, the caller's entries included, because a
      // gap would shift the names against the views. WriteViews then sets no section items.
      names.clear();
      break;
    }
}

// Writes the colour key, then pictures of the current view, then with details on a set of pictures
// per standard view. The current view has to come first, as the standard views turn the models.
void CDumpHtml::WriteViews() {
  CResHandleScope scope(DhResources());
  if (!m_pDiffSet || !m_pDiffSet->GetDoc1() || !m_pDiffSet->GetDoc2() || !m_pTheApp) return;
  CDiffSet& set = *m_pDiffSet;
  CAddInDoc* docs[2] = {set.GetDoc1(), set.GetDoc2()};
  CAddInDoc* result = set.GetResultDoc();
  const std::vector<CString> ids = DhViewIds();
  const int details = NvtToolSetting(kNvtDetails, -1);
  // The display names are escaped here because the captions go into the page as markup, unlike the
  // cells of NamedRow, which escapes by itself.
  const CString captions[2] = {Msg(kDhCaption1) + " (" + EscapeReportText(DhDisplayName(docs[0])) + ")",
                               Msg(kDhCaption2) + " (" + EscapeReportText(DhDisplayName(docs[1])) + ")"};
  const CString resultCaption = Msg(kDhCaptionResult);

  BeginReportSection(kDhViewCode, Msg(kDhViewSection));
  WriteColorKey();
  CString images[2];
  for (int i = 0; i < 2; ++i) {
    ShowAndRedraw(docs[i]);
    images[i] = SaveImage(docs[i], i == 0 ? "Current1" : "Current2");
  }
  std::vector<CString> names;
  GetReportViewNames(names);
  // A single name is just the current view, which needs no list of its own.
  if (names.size() > 1) SetSectionItems(names);
  // Pictures are added in pairs; if one of the two was not saved, neither is shown.
  if (!images[0].IsEmpty() && !images[1].IsEmpty())
    AddReportImages(Msg(kDhCurrentView), images[0], images[1], captions[0], captions[1]);
  if (result) {
    ShowAndRedraw(result);
    if (const CString image = SaveImage(result, "Current"); !image.IsEmpty())
      AddReportImages(Msg(kDhCurrentView), image, CString(), resultCaption, CString());
  }
  // The standard views are written only when the setting is exactly 1.
  if (details != 1) return;

  std::vector<ViewMemory> memory;
  // Records the state before the loop below turns the views. A document without an active view is
  // kept as well and is then just redrawn at the end.
  const auto remember = [&memory](CAddInDoc* doc) {
    ViewMemory m;
    m.doc = doc;
    m.view = doc->GetActiveView();
    if (m.view) m.view->GetViewState(m.orientation, &m.scale, m.translation);
    memory.push_back(m);
  };
  if (set.m_FaceDiffStatus == DiffStatusDone)
    for (CAddInDoc* doc : docs) remember(doc);
  if (result && set.m_VolDiffStatus == DiffStatusDone) remember(result);

  for (const CString& id : ids) {
    if (CAddInDoc* active = m_pTheApp->GetActiveDoc()) {
      if (IModelDoc* host = active->GetModelDoc()) {
        VARIANT_BOOL shown = VARIANT_FALSE;
        // Chooses the view by its id; the name is left empty, so the report does not depend on the
        // host's language.
        host->ShowNamedView2(BstrArg(CString()), std::atol(id.GetString()), &shown);
      }
      // Carries the turned view over to the other documents. SynchronizeViews does nothing while
      // m_bDoViewSynch is off.
      for (int pass = 0; pass < 2; ++pass)
        if (CCvGraphicsView* moved = active->GetActiveView()) set.SynchronizeViews(moved);
    }
    const CString viewName = DhViewName(id);
    CString saved[2];
    for (int i = 0; i < 2; ++i) {
      ShowAndRedraw(docs[i]);
      // The id makes the picture names unique: view 7 gives "71" and "72" for the two documents
      // and "7" for the result document.
      saved[i] = SaveImage(docs[i], id + (i == 0 ? "1" : "2"));
    }
    if (!saved[0].IsEmpty() && !saved[1].IsEmpty())
      AddReportImages(viewName, saved[0], saved[1], captions[0], captions[1]);
    if (result) {
      ShowAndRedraw(result);
      if (const CString image = SaveImage(result, id); !image.IsEmpty())
        AddReportImages(viewName, image, CString(), resultCaption, CString());
    }
  }
  // Puts the views back as the user had them, then redraws, so that the last standard view does
  // not stay on the screen.
  for (ViewMemory& m : memory) {
    if (m.view) m.view->SetViewState(m.orientation, m.scale, m.translation);
    m.doc->RedrawGraphics();
  }
}

void CDumpHtml::WriteOptions() {
  CResHandleScope scope(DhResources());
  // Lives until the function returns, so both tolerance rows below are formatted with eight
  // places; the user's usual two could round a small tolerance to zero.
  DhTolerancePlaces places;
  BeginReportSection(kDhOptionCode, Msg(kDhOptionSection));
  AddReportSubHeading(2, CString(), false);
  // Anything but 0 reads as yes, and so does a missing setting, because the fallback is -1.
  const auto yesNo = [](const char* name) { return Msg(NvtToolSetting(name, -1) != 0 ? kDhYes : kDhNo); };
  AddReportLinkedRow(Msg(kDhCheckBodyOption) + " |" + yesNo(kNvtCheckBody) + " ");
  AddReportLinkedRow(Msg(kDhFaceDiffOption) + " |" + yesNo(kNvtDoFaceDiff) + " ");
  AddReportLinkedRow(Msg(kDhVolumeDiffOption) + " |" + yesNo(kNvtDoVolumeDiff) + " ");
  // The fallback is written as -1.0 so that the tolerance is read as a double and not as an int.
  AddReportLinkedRow(Msg(kDhPosTolOption) + " |" + LengthText(NvtToolSetting(kNvtPosTolerance, -1.0)) + " ");
  AddReportLinkedRow(Msg(kDhAngTolOption) + " |" + AngleText(NvtToolSetting(kNvtAngleTolerance, -1.0)) + " ");
  EndReportTable();
}

namespace qmnvtCvAPI {

CString ModelCheckHTMLReport(CString name1, CString name2, bool withHeading) {
  CResHandleScope scope(DhResources());
  CString s1;
  CString s2;
  // Passing false lets each document show its own status, even if only one of them was checked.
  // Without a current comparison both read "not checked".
  BodyCheckTexts(m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr, false, s1, s2);
  return MakeReportSubHeading(2, withHeading ? Msg(kDhCheckHeading) : CString()) +
         MakeReportHeaderRow(Msg(kDhCheckColumns)) + MakeReportLabelRow(NamedRow(name1, s1)) +
         MakeReportLabelRow(NamedRow(name2, s2)) + MakeReportTableEnd();
}

CString VolDiffHTMLReport(bool withHeading) {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  // An empty string tells the caller that there is no finished volume comparison to show.
  if (!set || set->m_VolDiffStatus != DiffStatusDone) return CString();
  CResHandleScope scope(DhResources());
  CString html = MakeReportSubHeading(2, withHeading ? Msg(kDhVolumeHeading) : CString()) +
                 FailedOperationsText(*set, false) + MakeReportHeaderRow(Msg(kDhVolumeColumns));
  // The same rows as in the written report, but built as label rows without links.
  for (const CString& row : VolumeRows(*set)) html += MakeReportLabelRow(row);
  return html + MakeReportTableEnd();
}

CString FaceDiffSummaryHTMLReport(bool withHeading) {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  // Both documents are tested here because the face counts below are read from them directly.
  if (!set || set->m_FaceDiffStatus != DiffStatusDone || !set->GetDoc1() || !set->GetDoc2()) return CString();
  CResHandleScope scope(DhResources());
  CString html;
  {
    // The inner block ends the use of eight places as soon as the tolerance table is built, before
    // the rest is put together.
    DhTolerancePlaces places;
    // Shows the tolerances kept in the comparison, not the current settings, so the table fits the
    // results even if the user has changed the settings since.
    html = MakeReportSubHeading(2, CString()) + MakeReportHeaderRow(Msg(kDhToleranceColumns)) +
           MakeReportLabelRow(Msg(kDhPosTolRow) + " |" + LengthText(set->m_PosTolerance) + " ") +
           MakeReportLabelRow(Msg(kDhAngTolRow) + " |" + AngleText(set->m_AngTolerance) + " ") + MakeReportTableEnd();
  }
  CAddInDoc* doc1 = set->GetDoc1();
  CAddInDoc* doc2 = set->GetDoc2();
  return html + MakeReportSubHeading(3, withHeading ? Msg(kDhFaceHeading) : CString()) +
         MakeReportHeaderRow(Msg(kDhFaceColumns)) +
         MakeReportLabelRow(CountsRow(kDhNewFaces, doc1->GetNewFaces().GetSize(), doc2->GetNewFaces().GetSize())) +
         MakeReportLabelRow(
             CountsRow(kDhChangedFaces, doc1->GetChangedFaces().GetSize(), doc2->GetChangedFaces().GetSize())) +
         MakeReportTableEnd();
}

CString FaceDiffPairsHTMLReport(bool withHeading) {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  // HasChangedPairs also makes sure that both documents exist, which PairTables needs.
  if (!set || set->m_FaceDiffStatus != DiffStatusDone || !HasChangedPairs(set)) return CString();
  CResHandleScope scope(DhResources());
  // Passing false leaves out the rows for surfaces of revolution, so these tables can be shorter
  // than those in the written report.
  return (withHeading ? MakeReportHeading(Msg(kDhChangedFaces)) : CString()) + PairTables(set, false);
}

}  // namespace qmnvtCvAPI
