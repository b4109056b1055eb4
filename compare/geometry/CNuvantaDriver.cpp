/*
 * Runs one geometry comparison of two documents and decides what survives of it. NuvantaDriver
 * reads the face and volume settings, narrows them to what the documents allow, runs faces before
 * volumes, and collects both statuses in a CDiffSet. Refusals before that set exists leave through
 * DrEndWithoutComparison; later, ShowsVolumeMessage and KeepsDiffSet decide from the statuses what
 * is told and whether the set is kept. A kept set is registered with the application and returned,
 * otherwise the result is null.
 */
#include "compare/geometry/CNuvantaDriver.h"

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFaceComparison.h"
#include "compare/geometry/CNvtProgress.h"
#include "compare/geometry/CVolumeComparison.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/mfc/UserAgent.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

// Message strings of the tool's language file.
constexpr int kDrStrNoSolidEnds = 2825;
constexpr int kDrStrNoSolidFacesOnly = 2826;
constexpr int kDrStrAssemblyEnds = 2893;
constexpr int kDrStrAssemblyVolumeOnly = 2892;
constexpr int kDrStrFacesFailed = 177;
constexpr int kDrStrNoFaces = 178;

// The geometry compare tool's id and block type in the coordination library; the document
// compare tool's id.
constexpr long kDrToolId = 2;
constexpr long kDrDocumentCompareToolId = 0;

void DrMessage(int message) {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  AfxMessageBox(LoadResString(message), MB_OK | MB_ICONWARNING);
}

void DrMessageText(const CString& text) {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

// The answer is taken before the loop, which gives back the references the list holds. A null
// document counts as having no solid.
bool DrHasSolid(CAddInDoc* doc) {
  CAddInDoc::BodyList bodies;
  if (doc) doc->GetBodies(0, bodies);
  const bool any = !bodies.empty();
  for (IBody2* body : bodies) body->Release();
  return any;
}

// Without a progress window there is nobody to cancel, so the answer is false.
bool DrUserStopped() {
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  return window && !window->CanContinue();
}

void DrClosePartsOfAssemblies(CAddInDoc* doc1, CAddInDoc* doc2) {
  if (!m_pTheApp) return;
  for (CAddInDoc* doc : {doc1, doc2})
    if (doc && doc->IsAssembly()) m_pTheApp->ClosePartFile(doc);
}

// The way out before a diff set exists: the tool's temporary parts closed, the tool no longer
// running, the documents free again.
CDiffSet* DrEndWithoutComparison(CAddInDoc* doc1, CAddInDoc* doc2) {
  DrClosePartsOfAssemblies(doc1, doc2);
  qmcvAdminInterface* admin = m_pTheApp ? m_pTheApp->GetQMAdmin() : nullptr;
  if (admin) {
    admin->ReSetToolRunning(kDrToolId);
    // Only a pair with an assembly in it needs the partial unblock. A non-null admin implies a
    // non-null m_pTheApp, so the dereference below holds.
    if ((doc1 && doc1->IsAssembly()) || (doc2 && doc2->IsAssembly()))
      admin->PartialModifyUnBlock(kDrToolId, m_pTheApp->GetCVptr());
  }
  return nullptr;
}

bool DrAnyFailure(const CDiffSet& set) {
  return !IsBooleanSuccess(set.m_AmBResult) || !IsBooleanSuccess(set.m_BmAResult) ||
         !IsBooleanSuccess(set.m_CommonResult);
}

}  // namespace

CDiffSet* NuvantaDriver(CAddInDoc* doc1, CAddInDoc* doc2, const mil_transform& alignment, bool silent) {
  if (!doc1 || !doc2 || !m_pTheApp) return nullptr;
  // The seven weights add up to 100, one for each step of the indicator below; the count there
  // must change with this list.
  qmnvtProgressWeights weights = {{10, 5, 5, 10, 15, 25, 30}};
  SetupProgressWeights(weights);
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  qmMultiProgressIndicator level(7, weights.step);
  ReportStage(0, 0);

  qmcvAdminInterface* admin = m_pTheApp->GetQMAdmin();
  if (!silent) {
    // States are recorded only when this tool runs by itself, not while the document compare tool
    // is running too.
    const bool record = admin && admin->GetToolRunning(kDrToolId) && !admin->GetToolRunning(kDrDocumentCompareToolId);
    for (CAddInDoc* doc : {doc1, doc2}) {
      doc->SaveToggles();
      doc->ClearToggles32And33();
      doc->ClearToggle31();
      if (record) doc->RecordState();
    }
  }

  bool volume = NvtToolSetting(kNvtDoVolumeDiff, 0) != 0;
  bool face = NvtToolSetting(kNvtDoFaceDiff, 0) != 0;
  // The order of the two checks matters, since this one may clear volume before the assembly check
  // reads it. With both settings on and an assembly without solids, the user is told faces only,
  // then the second check finds no volume left and ends the run.
  if (volume && (!DrHasSolid(doc1) || !DrHasSolid(doc2))) {
    if (!face) {
      DrMessage(kDrStrNoSolidEnds);
      return DrEndWithoutComparison(doc1, doc2);
    }
    DrMessage(kDrStrNoSolidFacesOnly);
    volume = false;
  }
  if (face && (doc1->IsAssembly() || doc2->IsAssembly())) {
    if (!volume) {
      DrMessage(kDrStrAssemblyEnds);
      return DrEndWithoutComparison(doc1, doc2);
    }
    DrMessage(kDrStrAssemblyVolumeOnly);
    face = false;
  }
  if (!CheckDocumentBodies(doc1, doc2)) return DrEndWithoutComparison(doc1, doc2);

  CDiffSet* set = new CDiffSet(silent, &alignment);
  set->SetDocs(doc1, doc2);
  if (face) {
    set->m_FaceDiffStatus = DiffStatus(RunFaceComparison(*set, doc1, doc2));
    // Only these two classes replace the status the run returned; with any other, a failure or a
    // missing face stays visible to the messages below.
    switch (ClassifyFaceResult(*set)) {
      case qmnvtFacesIdentical: set->m_FaceDiffStatus = DiffStatusNoDifference; break;
      case qmnvtFacesNothingInCommon: set->m_FaceDiffStatus = DiffStatusNothingInCommon; break;
      default: break;
    }
  }
  // After a cancel in the face stage the volume status keeps the value the set was made with.
  if (!DrUserStopped()) {
    if (volume) {
      set->m_VolDiffStatus = DiffStatus(RunVolumeComparison(*set, doc1, doc2, alignment));
      if (set->m_VolDiffStatus != DiffStatusDone) DrClosePartsOfAssemblies(doc1, doc2);
    } else {
      set->m_VolDiffStatus = DiffStatusNotRun;
    }
  }

  // What went wrong; failed Boolean operations are the result dialog's to tell.
  const DiffStatus faces = set->m_FaceDiffStatus, volumes = set->m_VolDiffStatus;
  if (faces == DiffStatusNoFaces) DrMessage(kDrStrNoFaces);
  else if (faces == DiffStatusFailed) DrMessage(kDrStrFacesFailed);
  const bool failure = DrAnyFailure(*set);
  // The test of volume is needed because a comparison that was not asked for has DiffStatusNotRun,
  // for which ShowsVolumeMessage answers true.
  if (volume && ShowsVolumeMessage(volumes, failure)) {
    const CString text = set->GetVolumeMessage();
    if (!text.IsEmpty()) DrMessageText(text);
  }
  if (!KeepsDiffSet(faces, volumes, failure)) {
    delete set;
    return nullptr;
  }
  // A silent run skips the display setup and goes straight to registration; until AddDiffSet the
  // set belongs to this function, which deletes it on failure.
  if (silent || set->SetupDocumentsForDisplay(alignment)) {
    m_pTheApp->AddDiffSet(set);
    return set;
  }
  delete set;
  return nullptr;
}

// Not run and failed give a message even with failed operations; DiffStatusDone gives none either
// way.
bool ShowsVolumeMessage(DiffStatus volume, bool anyFailedOperation) {
  if ((volume == DiffStatusDone && !anyFailedOperation) || volume == DiffStatusOther) return false;
  if (volume == DiffStatusNoDifference || volume == DiffStatusNothingInCommon) return false;
  // Failed operations of a finished comparison are the result dialog's to tell.
  return volume == DiffStatusNotRun || volume == DiffStatusFailed || !anyFailedOperation;
}

// A set is dropped only when neither comparison produced a result. Faces done with volumes failed
// is kept; no faces with volumes not run is dropped, whatever the operations say.
bool KeepsDiffSet(DiffStatus face, DiffStatus volume, bool anyFailedOperation) {
  const auto nothing = [](DiffStatus s) {
    return s != DiffStatusDone && s != DiffStatusNoDifference && s != DiffStatusNothingInCommon;
  };
  const bool notRunOrStopped = volume == DiffStatusNotRun || volume == DiffStatusFailed;
  return !(nothing(face) && nothing(volume) && (notRunOrStopped || !anyFailedOperation));
}
