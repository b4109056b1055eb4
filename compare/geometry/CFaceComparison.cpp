/*
 * Runs the comparison engine on the faces of two documents and turns its arrays into face records
 * that the documents then hold. A run collects the faces, sets the tolerances, marks the faces,
 * calls the engine, builds records from the marked faces it hands back and moves them into the
 * documents. The marks have to stay until the records are made, because a face without one gets no
 * record. Local holder objects release faces and arrays on each return path. The outcome is
 * classified from the lengths of the documents' lists.
 */
#include "compare/geometry/CFaceComparison.h"

#include <cmath>
#include <unordered_map>

#include "MIL/MDLAttribDef.h"
#include "MIL/MILAttrib.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/engine/BodyDiff.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNvtProgress.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/mfc/UserAgent.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

constexpr const char* kFcLinkAttributeName = "TRV_BODYDIFF_LINK_ATTRIBUTE";
constexpr double kFcDefaultPosTolerance = 0.0001;
constexpr double kFcDefaultAngTolerance = 1e-9;
// Messages of a document whose bodies fail the check ("%s": its title).
constexpr int kFcStrBadBodies1 = 26;
constexpr int kFcStrBadBodies2 = 27;

// The link definition: made on the first comparison, kept for the rest of the process.
MOD_ATTRIB_DEF* g_fcLinkDefinition = nullptr;

// The mark of a compared face for the time of one comparison; it holds the face.
class CLinkAttrib : public MOD_ATTRIB {
 public:
  CLinkAttrib(const MDLEntity& entity, const MDLAttribDef* definition)
      : MOD_ATTRIB(entity, definition), m_face(entity) {}
  ~CLinkAttrib() override = default;

 private:
  MDLEntity m_face;
};

// The face's entity (one reference), or an empty handle.
MDLEntity FcEntityOf(IFace2* face) {
  IEntity* entity = nullptr;
  if (!face || FAILED(face->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity))) || !entity)
    return MDLEntity();
  MDLEntity handle(entity);
  // The handle keeps a reference of its own, so the one from QueryInterface is given back here;
  // without this each call would leak one.
  entity->Release();
  return handle;
}

double FcSetting(const char* name, double fallback) {
  double value = fallback;
  CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  if (settings && settings->FindValue(name)) settings->GetValue(name, value);
  return value;
}

// Releases the entries and frees the array, which therefore must come from new[]. Null entries are
// passed over, and the pointer is cleared through the reference so that a second call does
// nothing.
void FcReleaseArray(IFace2**& faces, int count) {
  if (!faces) return;
  for (int i = 0; i < count; ++i)
    if (faces[i]) faces[i]->Release();
  delete[] faces;
  faces = nullptr;
}

// The engine's six arrays with their counts; freed with the object.
struct FcEngineOutput {
  int nSame = 0, nChanged = 0, nOnly1 = 0, nOnly2 = 0;
  IFace2** same1 = nullptr;
  IFace2** same2 = nullptr;
  IFace2** changed1 = nullptr;
  IFace2** changed2 = nullptr;
  IFace2** only1 = nullptr;
  IFace2** only2 = nullptr;
  ~FcEngineOutput() {
    FcReleaseArray(same1, nSame);
    FcReleaseArray(same2, nSame);
    FcReleaseArray(changed1, nChanged);
    FcReleaseArray(changed2, nChanged);
    FcReleaseArray(only1, nOnly1);
    FcReleaseArray(only2, nOnly2);
  }
};

// Both documents' faces, each with one reference; released with the object.
struct FcInputFaces {
  int count1 = 0, count2 = 0;
  IFace2** faces1 = nullptr;
  IFace2** faces2 = nullptr;
  bool marked = false;
  ~FcInputFaces() {
    // The marks must go first: FcReleaseArray sets the array pointer to null, and
    // RemoveLinkAttributes returns at once on null, so in the other order the marks would stay on
    // the faces.
    if (marked) {
      RemoveLinkAttributes(faces1, count1);
      RemoveLinkAttributes(faces2, count2);
    }
    FcReleaseArray(faces1, count1);
    FcReleaseArray(faces2, count2);
  }
};

// Ownership moves with the pointers. Emptying the source keeps the later FcDeleteAll from deleting
// records that the document now holds.
void FcAppendAll(QMFpArray<qmnvtCvFace*>& to, QMFpArray<qmnvtCvFace*>& from) {
  for (qmnvtCvFace* face : from) to.Add(face);
  from.RemoveAll();
}

void FcDeleteAll(QMFpArray<qmnvtCvFace*>& list) {
  for (qmnvtCvFace* face : list) delete face;
  list.RemoveAll();
}

bool FcUserStopped() {
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  return window && !window->CanContinue();
}

// False when a progress report says stop, before or after the check, or when the user answers No
// to the warning; a document that passes the check raises no question.
bool FcBodiesAccepted(CAddInDoc* doc, int stage, int message) {
  if (!ReportStage(stage, 0)) return false;
  const bool good = doc->CheckBodies();
  if (!ReportStage(stage, 100)) return false;
  if (good) return true;
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  CString text;
  text.Format(LoadResString(message).str().c_str(), doc->GetTitle());
  return AfxMessageBox(text, MB_YESNO | MB_ICONWARNING) == IDYES;
}

}  // namespace

const MDLAttribDef* GetLinkAttributeDefinition() { return g_fcLinkDefinition; }

// Zero is a valid tolerance. With a fallback of 0.0001 a stored 0.002 stays 0.002, while a NaN
// gives 0.0001, and so does the -1 that RunFaceComparison passes for an absent setting.
double FaceComparisonTolerance(double stored, double fallback) {
  return std::isfinite(stored) && stored >= 0.0 ? stored : fallback;
}

void AttachLinkAttributes(IFace2** faces, int count) {
  if (!faces || !g_fcLinkDefinition) return;
  for (int i = 0; i < count; ++i) {
    // A face that stands twice in the array is marked once, because the second pass finds the
    // first mark.
    const MDLEntity entity = FcEntityOf(faces[i]);
    // The object is reached through the mark; RemoveLinkAttributes deletes it.
    if (!entity.IsNull() && !MILGetAttrib(entity, g_fcLinkDefinition)) new CLinkAttrib(entity, g_fcLinkDefinition);
  }
}

void RemoveLinkAttributes(IFace2** faces, int count) {
  if (!faces || !g_fcLinkDefinition) return;
  for (int i = 0; i < count; ++i) {
    const MDLEntity entity = FcEntityOf(faces[i]);
    // The mark goes with its object, which holds a reference to the face.
    if (!entity.IsNull()) MILDetachAttrib(entity, g_fcLinkDefinition, true);
  }
}

// Gives records only while the marks are on, thus between AttachLinkAttributes and
// RemoveLinkAttributes. For marked faces A, B, A an empty list gets three records: both of A's
// share one number and B has another. Null faces are skipped.
void MakeFaceRecords(QMFpArray<qmnvtCvFace*>& list, IFace2** faces, int count, CAddInDoc* doc) {
  if (!faces) return;
  // Numbers given in this list, by entity: a face that stands again keeps its number.
  std::unordered_map<IEntity*, long> numbers;
  for (qmnvtCvFace* record : list) numbers.emplace(record->GetEntity(), record->GetFaceNumber());
  for (int i = 0; i < count; ++i) {
    const MDLEntity entity = FcEntityOf(faces[i]);
    if (entity.IsNull() || !g_fcLinkDefinition || !MILGetAttrib(entity, g_fcLinkDefinition)) continue;
    IEntity* reference = entity.GetHostPtr();
    auto found = numbers.find(reference);
    const long number = found != numbers.end() ? found->second : qmnvtCvFace::NextFaceNumber();
    if (found == numbers.end()) numbers.emplace(reference, number);
    list.Add(new qmnvtCvFace(reference, number, doc));
  }
}

int RunFaceComparison(CDiffSet& set, CAddInDoc* doc1, CAddInDoc* doc2) {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  qmnvtProgressWeights weights = {{10, 5, 5, 10, 15, 25, 30}};
  SetupProgressWeights(weights);
  qmMultiProgressIndicator level(7, weights.step);
  ReportStage(5, 0);
  set.SetDocs(doc1, doc2);

  FcInputFaces input;
  if (doc1) input.faces1 = doc1->GetAllFaces(input.count1);
  if (doc2) input.faces2 = doc2->GetAllFaces(input.count2);
  // A null document leaves its count at 0 and ends here too, which is why the code below uses
  // doc1, doc2 and faces1[0] without testing them.
  if (input.count1 <= 0 || input.count2 <= 0) return qmnvtFaceRunNoFaces;

  BodyDiffSetProgressCallback(&BodyDiffProgress);
  // Values that no tolerance can be reach the engine as the settings' defaults; the stored
  // values stay as they are.
  set.m_PosTolerance = FaceComparisonTolerance(FcSetting(kNvtPosTolerance, -1.0), kFcDefaultPosTolerance);
  set.m_AngTolerance = FaceComparisonTolerance(FcSetting(kNvtAngleTolerance, -1.0), kFcDefaultAngTolerance);
  BodyDiffSetOptions(set.m_PosTolerance, set.m_AngTolerance, true, false, false, false, false, 0.5);

  // Needs a face that exists, hence its place after the count test. Later runs reuse the
  // definition whatever documents they compare.
  if (!g_fcLinkDefinition) g_fcLinkDefinition = MOD_ATTRIB_DEF::Create(kFcLinkAttributeName, FcEntityOf(input.faces1[0]));
  // Set before the first mark is attached, so a return from here on has the destructor take the
  // marks off.
  input.marked = true;
  AttachLinkAttributes(input.faces1, input.count1);
  AttachLinkAttributes(input.faces2, input.count2);

  FcEngineOutput out;
  const bool compared = BodyDiffFaces(input.count1, input.faces1, input.count2, input.faces2, &out.nSame, &out.same1,
                                      &out.same2, &out.nChanged, &out.changed1, &out.changed2, &out.nOnly1, &out.only1,
                                      &out.nOnly2, &out.only2);
  BodyDiffSetProgressCallback(nullptr);
  // The stop is asked for separately, so a run the user stopped counts as failed even when the
  // engine reports success; no records exist yet at this point.
  if (!compared || FcUserStopped()) return qmnvtFaceRunFailed;

  QMFpArray<qmnvtCvFace*> changed1, changed2, new1, new2, same1, same2;
  MakeFaceRecords(changed1, out.changed1, out.nChanged, doc1);
  MakeFaceRecords(changed2, out.changed2, out.nChanged, doc2);
  MakeFaceRecords(new1, out.only1, out.nOnly1, doc1);
  MakeFaceRecords(new2, out.only2, out.nOnly2, doc2);
  MakeFaceRecords(same1, out.same1, out.nSame, doc1);
  MakeFaceRecords(same2, out.same2, out.nSame, doc2);
  input.marked = false;
  RemoveLinkAttributes(input.faces1, input.count1);
  RemoveLinkAttributes(input.faces2, input.count2);

  // Records are added behind those the documents already hold, and ClassifyFaceResult counts the
  // whole lists.
  FcAppendAll(doc1->GetNewFaces(), new1);
  FcAppendAll(doc1->GetChangedFaces(), changed1);
  FcAppendAll(doc1->GetSameFaces(), same1);
  FcAppendAll(doc2->GetNewFaces(), new2);
  FcAppendAll(doc2->GetChangedFaces(), changed2);
  FcAppendAll(doc2->GetSameFaces(), same2);
  for (auto* list : {&changed1, &changed2, &new1, &new2, &same1, &same2}) FcDeleteAll(*list);
  return qmnvtFaceRunDone;
}

int ClassifyFaceResult(const CDiffSet& set) {
  if (set.m_FaceDiffStatus != DiffStatusDone) return qmnvtFacesNotRun;
  CAddInDoc* doc1 = set.GetDoc1();
  CAddInDoc* doc2 = set.GetDoc2();
  const int n1 = doc1 ? doc1->GetNewFaces().GetSize() : 0;
  const int s1 = doc1 ? doc1->GetSameFaces().GetSize() : 0;
  const int c1 = doc1 ? doc1->GetChangedFaces().GetSize() : 0;
  const int n2 = doc2 ? doc2->GetNewFaces().GetSize() : 0;
  // Worked cases as new1/new2/same1/changed1: 4/6/0/0 is nothing in common, 4/6/0/1 differs,
  // 0/0/9/0 is identical and 0/2/9/0 differs. Same and changed faces are counted in the first
  // document alone, since the engine gives them in pairs. Empty lists throughout count as
  // differing.
  if (n1 > 0 && n2 > 0 && s1 == 0) return c1 > 0 ? qmnvtFacesDiffer : qmnvtFacesNothingInCommon;
  return s1 > 0 && n1 == 0 && n2 == 0 && c1 == 0 ? qmnvtFacesIdentical : qmnvtFacesDiffer;
}

// The face status a finished run gives: identical and nothing-in-common are statuses of their
// own, anything else is the run's result.
static DiffStatus FcFaceStatus(const CDiffSet& set) {
  switch (ClassifyFaceResult(set)) {
    case qmnvtFacesIdentical: return DiffStatusNoDifference;
    case qmnvtFacesNothingInCommon: return DiffStatusNothingInCommon;
    default: return set.m_FaceDiffStatus;
  }
}

bool CheckDocumentBodies(CAddInDoc* doc1, CAddInDoc* doc2) {
  CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  int check = 0;
  if (settings && settings->FindValue(kNvtCheckBody)) settings->GetValue(kNvtCheckBody, check);
  if (check != 1) return true;
  // The second document is not checked once the first has been turned down.
  return FcBodiesAccepted(doc1, 3, kFcStrBadBodies1) && FcBodiesAccepted(doc2, 4, kFcStrBadBodies2);
}

void RunFaceComparisonOnly(CAddInDoc* doc1, CAddInDoc* doc2, CDiffSet*& set, int& faceStatus, int& displayed) {
  faceStatus = DiffStatusNotRun;
  displayed = -1;
  if (!set || !doc1 || !doc2) return;
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  if (!CheckDocumentBodies(doc1, doc2)) return;
  qmnvtProgressWeights weights = {{10, 5, 5, 10, 15, 25, 30}};
  SetupProgressWeights(weights);
  qmMultiProgressIndicator level(7, weights.step);
  ReportStage(0, 0);
  // The run's result becomes a status by its number, so the qmnvtFaceRun values have to agree with
  // DiffStatus. FcFaceStatus needs it stored first, because ClassifyFaceResult reads it from the
  // set and answers not-run unless it is done.
  set->m_FaceDiffStatus = DiffStatus(RunFaceComparison(*set, doc1, doc2));
  set->m_FaceDiffStatus = FcFaceStatus(*set);
  faceStatus = set->m_FaceDiffStatus;
  // Identical documents and documents with nothing in common have left the done status by now, so
  // they are not shown and displayed stays -1.
  if (set->m_FaceDiffStatus == DiffStatusDone) {
    set->SetupDocumentsForDisplay(mil_transform::identity());
    displayed = 0;
    if (m_pTheApp && !m_pTheApp->GetCurrentDiffSet()) m_pTheApp->AddDiffSet(set);
  }
}
