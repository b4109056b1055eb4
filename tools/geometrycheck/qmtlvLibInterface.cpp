/*
 * Takes a list of bodies through seven geometry checks and turns what they find into ordered
 * views, a journal entry and a text summary. Run fills one parameter record, and RunOneCheck
 * passes each enabled check and body to its Check method. RunCheck then lets the finder add to the
 * owning list and brings the view up to date. The views hold bare pointers into the lists, so
 * whatever frees a list's records must also empty its view. The journal is written before the
 * first check, the summary only after a run that was not stopped.
 */
#include "tools/geometrycheck/qmtlvLibInterface.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/MILError.h"
#include "framework/CCvModulePaths.h"
#include "framework/CResHandleScope.h"
#include "journal/qmMacrocvFile.h"
#include "platform/host/IBody2.h"
#include "platform/win/FileWrites.h"
#include "platform/win/Files.h"
#include "platform/win/Path.h"
#include "tools/geometrycheck/TlvExchangeOrder.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtDiscontinuityChecks.h"
#include "tools/geometrycheck/checks/DrtKnifeChecks.h"
#include "tools/geometrycheck/checks/DrtNaming.h"
#include "tools/geometrycheck/checks/DrtProgress.h"
#include "tools/geometrycheck/checks/DrtShortEdgeChecks.h"
#include "tools/geometrycheck/checks/DrtSliverFaceCheck.h"
#include "tools/geometrycheck/qmtlvCheckProgress.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "ui/ResourceStrings.h"

namespace {

// The host check's faults that refuse the discontinuous edge check.
constexpr long kTlvShellImbricationFault = 26;
constexpr long kTlvEnclosedRegionFault = 35;

// The value each kind of record is shown in order of: lengths and areas ascending, angles
// descending.
double SortValue(const DrtShortEdge& r) {
  // The value starts at zero, so a record whose getter writes nothing sorts as length 0 instead of
  // by an undefined number. The other overloads do the same.
  double v = 0.0;
  r.GetLength(v);
  return v;
}
double SortValue(const DrtSmallFace& r) {
  double v = 0.0;
  r.GetArea(v);
  return v;
}
double SortValue(const DrtSliverFace& r) {
  double v = 0.0;
  r.GetArea(v);
  return v;
}
double SortValue(const DrtSkewEdgeAngle& r) {
  double v = 0.0;
  r.GetAngle(v);
  // The keys are sorted ascending, so the sign is turned: angles of 10 and 30 give keys -10 and
  // -30, and 30 comes first.
  return -v;  // the largest angle first
}
double SortValue(const DrtSkewVertexAngle& r) {
  double v = 0.0;
  r.GetAngle(v);
  return -v;
}

template <class T>
void SortView(TlvResultView<T>& view) {
  // A null record never changes place: the records around it are sorted as they stand.
  for (T* record : view)
    if (!record) return;
  // Each record is measured once, and the sort works on these keys alone. The order that comes
  // back holds positions in the view: for lengths 3, 1, 2 it is 1, 2, 0, which puts the records in
  // the sequence 1, 2, 3.
  std::vector<double> keys;
  keys.reserve(view.size());
  for (T* record : view) keys.push_back(SortValue(*record));
  const std::vector<int> order = TlvExchangeOrder(keys);
  TlvResultView<T> sorted;
  sorted.reserve(view.size());
  for (int i : order) sorted.push_back(view[std::size_t(i)]);
  // The view is replaced only when the new sequence is complete, and the swap moves pointers, not
  // records.
  view.swap(sorted);
}

// The records of the list that the view does not hold yet join it, in list order.
template <class T>
void JoinView(const DrtResultList<T>& list, TlvResultView<T>& view) {
  // Records are told apart by address, not by content: two separate records with equal values both
  // join. Starting the set from the view lets this run again after each body, while the list still
  // holds the records of earlier bodies, without showing one twice.
  std::unordered_set<const T*> held(view.begin(), view.end());
  const int n = list.GetCount();
  for (int i = 0; i < n; ++i) {
    T* record = list.GetAt(i);
    if (held.insert(record).second) view.push_back(record);
  }
}

// The discontinuity views keep the order the checks found their records in.
template <bool kSorted, class T, class Find>
Outcome RunCheck(Find find, DrtResultList<T>& list, TlvResultView<T>& view) {
  // The outcome is kept but not tested here, so records that a check added before it failed still
  // reach the view.
  const Outcome outcome = find(list);
  JoinView(list, view);
  // This has to be a compile-time test: SortValue has no overload for the discontinuity records,
  // so SortView could not be instantiated for them. Where it applies, the whole view is sorted
  // again, which merges this body's records with those of the bodies before it.
  if constexpr (kSorted) {
    if (list.GetCount() > 0) SortView(view);
  }
  return outcome;
}

// Frees one check's records and empties its view in the same step, because the view's pointers
// mean nothing once the records are gone.
template <class T>
void ClearCheck(DrtResultList<T>& list, TlvResultView<T>& view) {
  DrtClearResults(list);
  view.clear();
}

// A check that failed or was refused on a body is told to the modelling layer's error
// callback with its code's module and text; the user's stop is no failure.
void ReportCheckFailure(const Outcome& outcome) {
  if (outcome.code == 0 || outcome.code == DrtErrorCode(Drt_ERROR_user_abort)) return;
  // Either text can be null: a missing module becomes an empty string, and a missing error text is
  // replaced by the bare code number.
  const MILErrorEntry entry = MILErrorText(outcome.code);
  const char* module = CallBackModuleName(outcome.code);
  CString message;
  if (entry.text) message.Format("%s : %s\n", module ? module : "", entry.text);
  else message.Format("%s : error %d\n", module ? module : "", outcome.code);
  MILReportError(0, message.GetString());
}

// The caller must pass a body that is not null. A body for which no fault list comes back counts
// as having no refusing fault.
bool HasRefusingFault(IBody2* body) {
  IFaultList* faults = nullptr;
  body->ICheckFaults(&faults);
  if (!faults) return false;
  bool refused = false;
  long count = 0;
  faults->GetCount(&count);
  for (long i = 0; i < count && !refused; ++i) {
    long code = 0;
    // A fault whose code cannot be read is passed over. The loop ends at the first refusing code,
    // and the list is still released below because there is no early return.
    if (SUCCEEDED(faults->GetErrorCode(i, &code)))
      refused = code == kTlvShellImbricationFault || code == kTlvEnclosedRegionFault;
  }
  faults->Release();
  return refused;
}

std::string SixDecimals(double value) {
  // The longest finite double in fixed form needs a sign, 309 digits, a point and 6 decimals, 317
  // characters in all, so 400 are enough. Unlike printf, to_chars ignores the locale: 0.0001 gives
  // "0.000100" with a point everywhere.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

qmtlvLibInterface::qmtlvLibInterface(qmtlvCvDoc* doc) : document(doc) { bodies.RemoveAll(); }

// The document is not deleted here, since the driver only points to it. Clearing the views after
// the records are freed is fine because it drops pointers without following them.
qmtlvLibInterface::~qmtlvLibInterface() {
  FreeResults();
  ClearResultViews();
}

DrtParameters qmtlvLibInterface::RunParameters() {
  DrtParameters params;
  params.SetAbsolute(1);
  // The area tolerance below is the square of this length tolerance: 1e-8 times 1e-8 is 1e-16.
  params.SetLengthTolerance(1e-8);
  params.SetAreaTolerance(1e-16);
  params.SetAngleTolerance(1e-11);
  params.SetMode(0);
  return params;
}

void qmtlvLibInterface::SetCheckParameters(int check, DrtParameters& params) {
  qmtlvCvApp* app = GetTlvApp();
  // Without an application there is no selection to read, and the record stays as the caller
  // passed it.
  if (!app) return;
  switch (check) {
    case kTlvShortEdges: params.SetThreshold(app->GetShortEdgeThreshold()); break;
    case kTlvSmallFaces: params.SetThreshold(app->GetSmallFaceThreshold()); break;
    case kTlvSliverFaces: params.SetThreshold(app->GetSliverFaceThreshold()); break;
    case kTlvKnifeEdges:
      // The bound is raised by 1e-11, the same amount RunParameters sets as the angle tolerance.
      // The limit of 181 set next stays in the record, so a knife vertex check later in the same
      // run sees it too, but only if the knife edge check was on.
      params.SetAngle(app->GetKnifeEdgeBound() + 1e-11);
      params.SetAngleLimit(181);
      break;
    case kTlvKnifeVertices: params.SetAngle(app->GetKnifeVertexBound()); break;
    default: break;  // the discontinuity checks take no value
  }
}

// Runs check by check, and within each check body by body, so one check is through with all bodies
// before the next begins. Neither lists nor views are emptied here: records left from earlier
// calls stay and are shown with the new ones unless the caller clears them first.
int qmtlvLibInterface::Run(const QMFpArray<IBody2*>& given) {
  CResHandleScope scope;
  // One record for the whole run: a field set for one check keeps its value for the later ones.
  DrtParameters params = RunParameters();
  bodies = given;

  qmtlvCheckProgress::Forget();
  qmtlvCheckProgress::Open();
  int faces = 0, edges = 0, vertices = 0;
  // The totals cover each body once, whichever checks are on. Without a document they stay zero
  // and the checks still run.
  for (int b = 0; b < bodies.GetSize() && document; ++b) {
    faces += document->GetFaceCount(bodies[b]);
    edges += document->GetEdgeCount(bodies[b]);
    vertices += document->GetVertexCount(bodies[b]);
  }
  qmtlvCheckProgress::SetTotals(faces, edges, vertices);

  // Recorded before any check starts, so a run that the user stops is in the journal as well.
  RecordJournal();

  qmtlvCvApp* app = GetTlvApp();
  // The positions must follow the check numbers, because the loop below uses the same index for
  // this array, SetCheckParameters and RunOneCheck. Without an application every check is off.
  const int on[kTlvCheckCount] = {
      app ? app->IsShortEdgeOn() : 0,         app ? app->IsSmallFaceOn() : 0,   app ? app->IsSliverFaceOn() : 0,
      app ? app->IsKnifeEdgeOn() : 0,         app ? app->IsKnifeVertexOn() : 0, app ? app->IsDiscontinuousEdgeOn() : 0,
      app ? app->IsDiscontinuousFaceOn() : 0};
  for (int check = 0; check < kTlvCheckCount; ++check) {
    for (int b = 0; b < bodies.GetSize(); ++b) {
      // The stop is looked at before each body. After it the loops only count through to the end,
      // so no further body is named or checked.
      if (on[check] != 1 || qmtlvCheckProgress::IsStopped()) continue;
      IBody2* body = bodies[b];
      const MILBody named(body);
      // The name is set before the check and taken off after its failure has been reported, so
      // both happen while the body is named. Keep the two calls paired around anything added here.
      DrtNameBody(named);
      SetCheckParameters(check, params);
      // A check that fails on one body leaves its lists as they are; the run goes on.
      ReportCheckFailure(RunOneCheck(check, body, params));
      DrtUnnameBody(named);
    }
  }

  // Read before the progress display is closed, so that closing it cannot affect the answer. The
  // result is then fixed: writing the summary does not change it.
  const int result = qmtlvCheckProgress::IsStopped() ? 2 : 0;
  qmtlvCheckProgress::Close();
  if (result == 0) WriteSummaryFile();
  return result;
}

// Every number without a case of its own ends in the discontinuous face check, so callers must
// keep to valid check numbers.
Outcome qmtlvLibInterface::RunOneCheck(int check, IBody2* body, const DrtParameters& params) {
  switch (check) {
    case kTlvShortEdges: return CheckShortEdges(body, params);
    case kTlvSmallFaces: return CheckSmallFaces(body, params);
    case kTlvSliverFaces: return CheckSliverFaces(body, params);
    case kTlvKnifeEdges: return CheckKnifeEdges(body, params);
    case kTlvKnifeVertices: return CheckKnifeVertices(body, params);
    case kTlvDiscontinuousEdges: return CheckDiscontinuousEdges(body);
    default: return CheckDiscontinuousFaces(body);
  }
}

// The parameters arrive as a copy, so nothing this check does to them reaches the record that Run
// carries on to the next check. The other checks with parameters work the same way.
Outcome qmtlvLibInterface::CheckShortEdges(IBody2* body, DrtParameters params) {
  return RunCheck<true>([&](auto& list) { return DrtFindShortEdges(MILBody(body), params, list); }, shortEdges,
                  sortedShortEdges);
}

Outcome qmtlvLibInterface::CheckSmallFaces(IBody2* body, DrtParameters params) {
  return RunCheck<true>([&](auto& list) { return DrtFindSmallFaces(MILBody(body), params, list); }, smallFaces,
                  sortedSmallFaces);
}

Outcome qmtlvLibInterface::CheckSliverFaces(IBody2* body, DrtParameters params) {
  return RunCheck<true>([&](auto& list) { return DrtFindSliverFaces(MILBody(body), params, list); }, sliverFaces,
                  sortedSliverFaces);
}

Outcome qmtlvLibInterface::CheckKnifeEdges(IBody2* body, DrtParameters params) {
  return RunCheck<true>([&](auto& list) { return DrtFindKnifeEdges(MILBody(body), params, list); }, knifeEdges,
                  sortedKnifeEdges);
}

Outcome qmtlvLibInterface::CheckKnifeVertices(IBody2* body, DrtParameters params) {
  return RunCheck<true>([&](auto& list) { return DrtFindKnifeVertices(MILBody(body), params, list); }, knifeVertices,
                  sortedKnifeVertices);
}

Outcome qmtlvLibInterface::CheckDiscontinuousEdges(IBody2* body) {
  // A refusal returns before RunCheck, leaving the list and the view untouched. Run passes the
  // code to ReportCheckFailure like any other failure. The fault query is skipped for a null body.
  if (body && HasRefusingFault(body)) return Outcome(DrtErrorCode(Drt_ERROR_invalid_part));
  return RunCheck<false>([&](auto& list) { return DrtFindDiscontinuousEdges(MILBody(body), list); }, discontinuousEdges,
                  sortedDiscontinuousEdges);
}

Outcome qmtlvLibInterface::CheckDiscontinuousFaces(IBody2* body) {
  return RunCheck<false>([&](auto& list) { return DrtFindDiscontinuousFaces(MILBody(body), list); }, discontinuousFaces,
                  sortedDiscontinuousFaces);
}

void qmtlvLibInterface::ClearShortEdges() { ClearCheck(shortEdges, sortedShortEdges); }
void qmtlvLibInterface::ClearSmallFaces() { ClearCheck(smallFaces, sortedSmallFaces); }
void qmtlvLibInterface::ClearSliverFaces() { ClearCheck(sliverFaces, sortedSliverFaces); }
void qmtlvLibInterface::ClearKnifeEdges() { ClearCheck(knifeEdges, sortedKnifeEdges); }
void qmtlvLibInterface::ClearKnifeVertices() { ClearCheck(knifeVertices, sortedKnifeVertices); }
void qmtlvLibInterface::ClearDiscontinuousEdges() { ClearCheck(discontinuousEdges, sortedDiscontinuousEdges); }
void qmtlvLibInterface::ClearDiscontinuousFaces() { ClearCheck(discontinuousFaces, sortedDiscontinuousFaces); }

void qmtlvLibInterface::RecordJournal() {
  qmtlvCvApp* app = GetTlvApp();
  qmtlvCvJournalManager* journal = app ? app->GetJournalManager() : nullptr;
  if (!journal || !journal->GetFile()) return;
  const int on[kTlvCheckCount] = {app->IsShortEdgeOn(),   app->IsSmallFaceOn(),         app->IsSliverFaceOn(),
                                  app->IsKnifeEdgeOn(),   app->IsKnifeVertexOn(),       app->IsDiscontinuousEdgeOn(),
                                  app->IsDiscontinuousFaceOn()};
  // Indexed by check number like the switches above. The knife angles come from GetKnifeEdgeAngle
  // and GetKnifeVertexAngle, while SetCheckParameters gives the checks the values of the Bound
  // getters. The last two checks have no threshold and carry 0.0.
  const double values[kTlvCheckCount] = {app->GetShortEdgeThreshold(), app->GetSmallFaceThreshold(),
                                         app->GetSliverFaceThreshold(), app->GetKnifeEdgeAngle(),
                                         app->GetKnifeVertexAngle(),    0.0,
                                         0.0};
  for (int check = 0; check < kTlvCheckCount; ++check) {
    if (on[check] != 1) continue;
    // The threshold is set before the count command joins the file, and the comment goes in ahead
    // of the command it belongs to.
    if (qmtlvcvCmdThresholdCount* count = journal->GetThresholdCommand(check)) count->SetThreshold(values[check]);
    journal->GetFile()->AddObject(journal->GetCheckComment(check));
    journal->GetFile()->AddObject(journal->GetCountCommand(check));
  }
}

CString qmtlvLibInterface::SummaryFilePath(const CString& partPath, const CString& ending) {
  const std::string& path = partPath.str();
  if (path.empty()) return CString();
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (nameStart >= path.size()) return CString();  // a folder, not a part's file
  // Only a dot inside the file name starts an extension. For "/parts/a.b/box" the name starts at
  // 11 and the last dot is at 8, so nothing is cut. "/parts/a.b/box.prt" loses ".prt" before the
  // ending is added. Only '/' counts as a separator, so the path must already use it.
  const std::size_t dot = path.find_last_of('.');
  const std::size_t end = dot != std::string::npos && dot >= nameStart ? dot : path.size();
  return CString(path.substr(0, end)) + ending;
}

CString qmtlvLibInterface::SummaryText(const CString& header) {
  qmtlvCvApp* app = GetTlvApp();
  // The order of lines in the file is sliver faces, small faces, short edges and so on, which is
  // not the order of the check numbers. The thresholds further down follow the same order, so
  // change both together.
  const std::size_t counts[7] = {sortedSliverFaces.size(),   sortedSmallFaces.size(),
                                 sortedShortEdges.size(),    sortedKnifeEdges.size(),
                                 sortedKnifeVertices.size(), sortedDiscontinuousEdges.size(),
                                 sortedDiscontinuousFaces.size()};
  std::string text = header.str();
  long long total = 0;
  for (std::size_t count : counts) {
    text += "\n" + std::to_string(count);
    total += (long long)count;
  }
  // The eighth count is the sum: counts of 1, 0, 2, 0, 0, 0 and 3 are followed by 6.
  text += "\n" + std::to_string(total);
  const double thresholds[5] = {app ? app->GetSliverFaceThreshold() : 0.0, app ? app->GetSmallFaceThreshold() : 0.0,
                                app ? app->GetShortEdgeThreshold() : 0.0, app ? app->GetKnifeEdgeAngle() : 0.0,
                                app ? app->GetKnifeVertexAngle() : 0.0};
  for (double value : thresholds) text += "\n" + SixDecimals(value);
  return CString(std::move(text));
}

void qmtlvLibInterface::WriteSummaryFile() {
  CResHandleScope scope;
  qmtlvCvApp* app = GetTlvApp();
  if (!app || !document) return;
  const CString marker = CCvModulePaths(app).GetLoaderFolder() + LoadResString(kTlvStrSummaryMarker);
  // Only the marker's existence matters; its content is never read. Without it no summary is
  // written.
  if (!PathFileExists(marker)) return;
  // A part that was never saved has no folder to hold the file.
  const CString part(halvory::platform::NativePath(document->GetPathName().view()));
  const CString target = SummaryFilePath(part, LoadResString(kTlvStrSummaryEnding));
  if (target.IsEmpty()) return;
  // Written beside the target and renamed over it: a reader never sees half a summary, and a
  // link standing at the target is replaced, not followed.
  const std::string text = SummaryText(LoadResString(kTlvStrSummaryHeader)).str();
  halvory::platform::ReplaceFileContents(target.str().c_str(), text.data(), text.size());
}

// Leaves the views pointing at freed records, so ClearResultViews has to follow before anyone
// reads a view, as in the destructor.
void qmtlvLibInterface::FreeResults() {
  // Records made through the single-check operations belong to the lists as much as those of
  // a run: they are freed whether or not a run kept bodies.
  DrtClearResults(sliverFaces);
  DrtClearResults(shortEdges);
  DrtClearResults(knifeVertices);
  DrtClearResults(knifeEdges);
  DrtClearResults(smallFaces);
  DrtClearResults(discontinuousEdges);
  DrtClearResults(discontinuousFaces);
}

// Drops pointers only. Records still in a list come back into its view the next time that check
// runs, because JoinView adds everything the view lacks.
void qmtlvLibInterface::ClearResultViews() {
  sortedSliverFaces.clear();
  sortedSmallFaces.clear();
  sortedShortEdges.clear();
  sortedKnifeEdges.clear();
  sortedKnifeVertices.clear();
  sortedDiscontinuousEdges.clear();
  sortedDiscontinuousFaces.clear();
}
