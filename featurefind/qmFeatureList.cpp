/*
 * Walks the work document's features with one host cursor, turns those of the list's type into
 * models, keeps the matches in `found`, and writes replacement values back into found or selected
 * features. FindAll and FindBySimilarVolume run through RunFind, FindPass and WalkMatches down to
 * FindStep, which moves the cursor and judges one feature. SeekOfType uses the same cursor and
 * walk total, so it and a find cannot be interleaved on one list. Replace runs share
 * RunReplaceOver, which hands each feature to a callback, and ApplyReplace, which does the write
 * and its undo.
 */
#include "featurefind/qmFeatureList.h"

#include "controls/MyTreeCtrl.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modFeature.h"
#include "featuremodel/modCvFeature.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/UserAgent.h"

namespace {

constexpr UINT kRvnMsgWriteRefused = 2703;
constexpr double kRvnScoreTolerance = 1e-9;

void RvnReport(int code, int value) {
  ReportStatus(code, value);
}

bool RvnIsSuppressed(modFeature* feature) {
  bool suppressed = false;
  // A feature without a reader counts as unsuppressed, because the flag keeps its initial false.
  if (feature && feature->reader) feature->reader->IsSuppressed(&suppressed);
  return suppressed;
}

// Deletes what the array points to and empties it. A pointer listed twice is deleted once:
// later copies go first, the order stays.
template <class T>
void RvnDeleteOnce(QMFpArray<T*>& items) {
  // The inner loop runs from the end, so RemoveAt shifts only entries already compared: {a, b, a}
  // loses index 2 and leaves {a, b}. A copy left in would be deleted a second time below.
  for (int i = 0; i < items.GetSize(); ++i)
    for (int j = items.GetSize() - 1; j > i; --j)
      if (items[j] == items[i]) items.RemoveAt(j);
  for (T*& item : items) {
    delete item;
    item = nullptr;
  }
  items.RemoveAll();
}

}  // namespace

CString RvnFeatureText(IFeature* feature, HRESULT (IFeature::*getter)(BSTR*)) {
  BSTR text = nullptr;
  if (!feature || FAILED((feature->*getter)(&text)) || !text) return CString();
  // The text is copied before the BSTR is freed, since the caller of the getter owns that string.
  CString answer(halvory::com::ToString(text));
  SysFreeString(text);
  return answer;
}

CString RvnFeatureTypeName(IFeature* feature) { return RvnFeatureText(feature, &IFeature::GetTypeName2); }

qmFeatureList::qmFeatureList() = default;

qmFeatureList::~qmFeatureList() { ReleaseCursor(); }

void qmFeatureList::ReleaseCursor() {
  if (m_pCursor) m_pCursor->Release();
  // Nulling the pointer makes a repeated call harmless; walks, SeekOfType and the destructor all
  // call this.
  m_pCursor = nullptr;
}

void qmFeatureList::ResetSelected() {
  selected.RemoveAll();
  selectedIndex.RemoveAll();
}

void qmFeatureList::DeleteFound() { RvnDeleteOnce(found); }

void qmFeatureList::DeleteCandidates() { RvnDeleteOnce(candidates); }

// ---- Find --------------------------------------------------------------------------------------

void qmFeatureList::FindAll(bool includeSuppressed, bool includeUnsuppressed) {
  // Mode 0 makes VolumeAdmits accept every match, so the two zeros after it are never compared
  // with anything.
  RunFind(includeSuppressed, includeUnsuppressed, 0, 0.0, 0.0);
}

void qmFeatureList::FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                        IFeature* reference, double tolerancePercent, double referenceVolume) {
  RunFind(includeSuppressed, includeUnsuppressed, volumeMode, tolerancePercent, referenceVolume);
}

void qmFeatureList::RunFind(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                            double tolerancePercent, double referenceVolume) {
  RvnReport(0, -1);
  if (PumpMessagesAndCheckCancel() == 1) return;
  // Without a document there is nothing to search and no run to end.
  if (!HasWorkDocument()) return;
  int matches = 0;
  FindPass(includeSuppressed, includeUnsuppressed, volumeMode, tolerancePercent, referenceVolume, matches);
  // A stop ended the run with its own code 7 and string 3046, which stay on the status line.
  if (!g_nRVNCancelled) RvnReport(7, matches);
}

bool qmFeatureList::FindPass(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                             double tolerancePercent, double referenceVolume, int& matches) {
  return WalkMatches(includeSuppressed, includeUnsuppressed, [&](modFeature* match) {
    if (!VolumeAdmits(match, volumeMode, tolerancePercent, referenceVolume)) return false;
    // The match joins `found` before its row is made because a state 0 row refers to found[index].
    // `matches` starts at 0 in RunFind, so it equals the match's position only if `found` was
    // empty when the run began.
    found.Add(match);
    RvnReport(6, 0);
    AddResultRow(match, matches, 0);
    ++matches;
    return true;
  });
}

bool qmFeatureList::WalkMatches(bool includeSuppressed, bool includeUnsuppressed,
                                const std::function<bool(modFeature*)>& take) {
  // Forces NextFeatureOf to ask this document's feature count again instead of reporting the
  // previous walk's.
  m_nWalkTotal = -1;
  bool stopped = false;
  modFeature* current = nullptr;
  modFeature* match = nullptr;
  for (bool first = true; FindStep(first, includeSuppressed, includeUnsuppressed, &current, &match); first = false) {
    if (!match) {
      // FindStep returned true without a match: the feature was of the type but was refused by the
      // flags or the criteria. Its model belongs to this loop and goes here.
      delete current;
      continue;
    }
    // `match` and `current` point to the same model, so one delete is enough. When `take` answers
    // true, ownership has passed to it.
    if (!take(match)) delete match;
    if (PumpMessagesAndCheckCancel() == 1) {
      stopped = true;
      break;
    }
  }
  ReleaseCursor();
  // The second test catches a stop seen inside NextFeatureOf, where FindStep answers false just as
  // it does at the end of the document.
  return !stopped && !g_nRVNCancelled;
}

bool qmFeatureList::VolumeAdmits(modFeature* match, int volumeMode, double tolerancePercent,
                                 double referenceVolume) {
  // The volume is measured only in mode 1 and only for features that already met the criteria,
  // since each measurement moves the model's roll-back bar.
  return volumeMode == 0 ||
         (volumeMode == 1 && IsVolumeWithinTolerance(match->GetName(), tolerancePercent, referenceVolume));
}

bool qmFeatureList::HasWorkDocument() {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  return doc && doc->GetModelDoc();
}

bool qmFeatureList::InsertFeatureRow(modFeature* feature, int index, int state) {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* active = app ? app->GetActiveDoc() : nullptr;
  if (!feature || !feature->reader || !active || !active->GetModelDoc()) return false;
  return InsertResultItem(feature->GetName(), index, state);
}

bool qmFeatureList::FindStep(bool first, bool includeSuppressed, bool includeUnsuppressed, modFeature** current,
                             modFeature** match) {
  *current = nullptr;
  *match = nullptr;
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  IModelDoc* host = doc ? doc->GetModelDoc() : nullptr;
  if (!host) return false;
  if (first) {
    ReleaseCursor();
    host->FirstFeature(&m_pCursor);
  } else if (m_pCursor) {
    // The cursor still stands on the feature returned last, so it must move on first or that
    // feature would be found again. The successor is fetched before the release, while there is
    // still a feature to ask.
    IFeature* next = nullptr;
    m_pCursor->GetNextFeature(&next);
    ReleaseCursor();
    m_pCursor = next;
  }
  modFeature* feature = NextFeatureOfType();
  if (!feature) return false;
  *current = feature;
  const bool suppressed = RvnIsSuppressed(feature);
  // True without a match tells WalkMatches to go on. With only includeUnsuppressed set, a
  // suppressed feature leaves here with `current` filled and `match` null.
  if ((suppressed && !includeSuppressed) || (!suppressed && !includeUnsuppressed)) return true;
  if (Matches(feature)) *match = feature;
  return true;
}

bool qmFeatureList::Matches(modFeature* feature) {
  // A list without criteria takes every feature it judges.
  return !findModel || ScoreMatches(findModel, feature);
}

bool qmFeatureList::ScoreMatches(modFeature* model, modFeature* feature) {
  const double score = model->GetParamScore(feature);
  // A full match scores 1, and the margin absorbs rounding: 1 - 5e-10 passes, 0.999 does not.
  return score > 1.0 - kRvnScoreTolerance && score < 1.0 + kRvnScoreTolerance;
}

modFeature* qmFeatureList::NextFeatureOfType() {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  // The null type name leaves the choice of types to IsListType.
  return NextFeatureOf(doc ? doc->GetModelDoc() : nullptr, nullptr);
}

modFeature* qmFeatureList::SeekOfType(CCvModelDoc* document, const CString& typeName, bool first) {
  IModelDoc* host = document ? document->GetModelDoc() : nullptr;
  if (!host) return nullptr;
  if (first) {
    ReleaseCursor();
    // This walk does not pass through WalkMatches, so it resets the total itself.
    m_nWalkTotal = -1;
    host->FirstFeature(&m_pCursor);
  } else if (m_pCursor) {
    IFeature* next = nullptr;
    m_pCursor->GetNextFeature(&next);
    ReleaseCursor();
    m_pCursor = next;
  }
  modFeature* feature = NextFeatureOf(host, &typeName);
  // The walk is over: the cursor is let go at once.
  if (!feature) ReleaseCursor();
  return feature;
}

modFeature* qmFeatureList::NextFeatureOf(IModelDoc* host, const CString* typeName) {
  // The document's feature count, asked once a walk (the host counts by walking its tree).
  if (m_nWalkTotal < 0) {
    long total = 0;
    if (host) host->GetFeatureCount(&total);
    // Without a host the total becomes 0 rather than staying -1, so the count is not asked again
    // in this walk.
    m_nWalkTotal = int(total);
  }
  RvnReport(3, m_nWalkTotal);
  // The loop tests the feature under the cursor before moving. On a hit or a stop the cursor stays
  // where it is; the callers step past it or release it.
  while (m_pCursor && !g_nRVNCancelled) {
    RvnReport(5, 0);
    if (PumpMessagesAndCheckCancel() == 1) break;
    const CString type = RvnFeatureTypeName(m_pCursor);
    if (typeName ? type == *typeName : IsListType(type)) {
      // A feature of the list's type without error that gives a definition is taken.
      long status = -1;
      // The status starts at -1, so a call that leaves it untouched does not let the feature
      // through.
      m_pCursor->GetErrorCode(&status);
      if (status == 0) {
        IFeatureData* definition = nullptr;
        m_pCursor->GetDefinition(&definition);
        if (definition) {
          // The definition was fetched only to see that there is one; CreateModel receives the
          // feature itself.
          definition->Release();
          return CreateModel(m_pCursor, host, type);
        }
      }
    }
    IFeature* next = nullptr;
    m_pCursor->GetNextFeature(&next);
    ReleaseCursor();
    m_pCursor = next;
  }
  return nullptr;
}

// ---- Replace -----------------------------------------------------------------------------------

void qmFeatureList::ReplaceInSelected() { RunReplace(true); }

void qmFeatureList::ReplaceInFound() { RunReplace(false); }

modFeature* qmFeatureList::PrepareReplaceModel(modFeature* feature) {
  modFeature* work = CreateModel(nullptr, nullptr, RvnFeatureTypeName(feature->hostFeature));
  if (!work) return nullptr;
  work->CopyValues(feature);
  // The replacement values must come second: in the other order the feature's own values would
  // overwrite them.
  if (replaceModel) work->CopyValues(replaceModel);
  return work;
}

void qmFeatureList::RunReplace(bool onSelected) {
  RunReplaceOver(onSelected, [&](modFeature* feature, int line) {
    modFeature* work = PrepareReplaceModel(feature);
    if (work && ApplyReplace(work, feature)) {
      // State 1 renews the text of the existing row, and only after the host took the write.
      AddResultRow(feature, line, 1);
      RvnReport(6, 0);
    }
    // The work model is only a source of values, so it goes whether or not the write succeeded.
    delete work;
  });
}

modFeature* qmFeatureList::FoundOfLine(int line) {
  MyTreeCtrl* tree = g_pRVNSheet ? g_pRVNSheet->GetResultTree() : nullptr;
  if (tree && !tree->GetSafeHwnd()) tree = nullptr;
  const LPARAM position = tree ? tree->GetItemDataAt(line) : LPARAM(line);
  return position >= 0 && position < found.GetSize() ? found[int(position)] : nullptr;
}

void qmFeatureList::RunReplaceOver(bool onSelected, const std::function<void(modFeature*, int)>& each) {
  RvnReport(1, -1);
  const int which = onSelected ? 1 : 2;
  // The counts are taken before the first write, so they describe the features as the run finds
  // them.
  ShowReplaceSummary(CountSuppressed(which, true), CountFlagged(which));
  const int n = onSelected ? selectedIndex.GetSize() : found.GetSize();
  RvnReport(3, n);
  for (int i = 0; i < n; ++i) {
    // The selected run is counted by selectedIndex, so an index beyond a shorter `selected` gives
    // null and is passed over.
    modFeature* feature = onSelected ? (i < selected.GetSize() ? selected[i] : nullptr) : FoundOfLine(i);
    if (feature) {
      RvnReport(5, -1);
      each(feature, onSelected ? selectedIndex[i] : i);
    }
    if (PumpMessagesAndCheckCancel() == 1) break;
  }
  // A stop ended the run with its own code 7 and string 3046, which stay on the status line.
  if (!g_nRVNCancelled) RvnReport(7, -1);
}

bool qmFeatureList::ApplyReplace(modFeature* model, modFeature* feature) {
  if (!model || !feature || feature->GetHostStatus() != 0) return false;
  modFeature* backup = CreateModel(nullptr, nullptr, RvnFeatureTypeName(feature->hostFeature));
  if (!backup) return false;
  // Taken before the feature changes, since CopyValues below overwrites the only other copy of its
  // values.
  backup->CopyValues(feature);
  bool done = false;
  if (!RvnIsSuppressed(feature) && !feature->ReaderIsFlagged()) {
    feature->CopyValues(model);
    done = feature->WriteDefinition();
    if (!done) {
      {
        qmrvnResourceScope scope;
        CString text;
        text.LoadString(kRvnMsgWriteRefused);
        AfxMessageBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
      }
      feature->CopyValues(backup);
      // Writes the old values to the host again; `done` stays false whatever this second write
      // answers, so the caller does not renew the row.
      feature->WriteDefinition();
    }
  }
  delete backup;
  return done;
}
