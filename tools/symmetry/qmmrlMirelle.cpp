/*
 * Runs the mirror test on one body by cutting a copy along the reference plane, reflecting one
 * half onto the other and sorting the compared faces into result records. Check drives the virtual
 * steps in a fixed order, and each step relies on members left by the one before: the pieces, then
 * the upper and lower lists, then the face arrays of the comparison. Faces are tracked by number
 * throughout, so a face of a temporary piece can be reported as the face of the original body.
 * Reflection and scaling are applied in place and undone afterwards, so the calls must stay
 * paired. The finished record arrays pass to the page, which then owns them.
 */
#include "tools/symmetry/qmmrlMirelle.h"

#include <algorithm>
#include <cmath>

#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/engine/BodyDiff.h"
#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/host/HostTypes.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModelDoc.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlProgress.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

constexpr int kStrPlaneMissesBody = 380;
constexpr int kStrCollectingResults = 402;
// Room for pieces of the first cut.
constexpr long kFirstCutRoom = 10;
// How far a piece must reach beyond the plane to lie on a side.
constexpr double kSideTolerance = 1e-4;

// Every face of the bodies, in body order and each body's face order; one reference each.
std::vector<IFace2*> FacesOfPieces(const std::vector<IBody2*>& bodies) {
  // The references obtained while walking the faces move into the list, so the caller must release
  // each entry.
  std::vector<IFace2*> faces;
  for (IBody2* body : bodies) {
    IFace2* face = nullptr;
    if (body) body->IGetFirstFace(&face);
    while (face) {
      faces.push_back(face);
      IFace2* next = nullptr;
      face->IGetNextFace(&next);
      face = next;
    }
  }
  return faces;
}

// Releases the faces and then the array itself. A null array is skipped, so a run that stopped
// before the comparison can be cleaned up the same way.
void ReleaseFaceArray(IFace2**& faces, int count) {
  if (!faces) return;
  for (int i = 0; i < count; ++i)
    if (faces[i]) faces[i]->Release();
  delete[] faces;
  faces = nullptr;
}

// Gives 0 for a null face or one without a number. NumberFaces starts at 1, so 0 can't be mistaken
// for a face of the body.
long FaceNumber(IFace2* face) {
  long id = 0;
  if (face) face->GetFaceId(&id);
  return id;
}

// A record array of n entries (null for none).
FACENODE* NewRecords(int n) { return n > 0 ? new FACENODE[size_t(n)] : nullptr; }

}  // namespace

// The factor brings the box diagonal up to kComparisonSize. A box of 0.003 x 0.004 x 0 has the
// diagonal 0.005 and gives 1.0 / 0.005 = 200, while a diagonal of 2 gives 1. A zero diagonal also
// gives 1, which avoids the division by zero.
double ComparisonScale(IBody2* body) {
  double box[6] = {};
  if (!body || FAILED(body->IGetBodyBox(box))) return 1.0;
  const double diagonal = std::sqrt((box[3] - box[0]) * (box[3] - box[0]) + (box[4] - box[1]) * (box[4] - box[1]) +
                                    (box[5] - box[2]) * (box[5] - box[2]));
  return diagonal > 0 && diagonal < kComparisonSize ? kComparisonSize / diagonal : 1.0;
}

void ScaleBodies(const std::vector<IBody2*>& bodies, double factor) {
  // An exact test is enough here: ComparisonScale returns exactly 1.0 for large bodies, and its
  // reciprocal is then exactly 1.0 too, so scaling and scaling back are both skipped.
  if (factor == 1.0) return;
  const double scale[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, factor, 0, 0, 0};
  for (IBody2* body : bodies) {
    VARIANT_BOOL done = VARIANT_FALSE;
    if (body) body->ISetXform(scale, &done);
  }
}

// The -1 in the third rotation row negates z, so (2, 3, 5) becomes (2, 3, -5). The reflection is
// its own inverse, and RestoreBodies undoes it by applying it a second time.
const double qmmrlMirelle::kMirrorTransform[16] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0};

qmmrlMirelle::qmmrlMirelle(IBody2* body, IFace2* planarFace, IMathTransform* planeTransform)
    : m_pBody(body), m_pPlanarFace(planarFace) {
  // Null when there is no active document or its wrapper isn't one of this tool's; later steps
  // check for that.
  if (g_pToolApp) m_pDoc = dynamic_cast<qmmrlDoc*>(g_pToolApp->GetActiveDoc());
  if (planeTransform) {
    IMathTransform* inverse = nullptr;
    planeTransform->Inverse(&inverse);
    // m_planeTransform receives the inverse of the argument and leads from the model into the
    // plane's frame, while m_inversePlaneTransform receives the argument itself and leads back.
    // The flag is set only when both arrays were read, so a run never moves pieces that it
    // couldn't move back.
    if (inverse && SUCCEEDED(inverse->GetArrayData(m_planeTransform)) &&
        SUCCEEDED(planeTransform->GetArrayData(m_inversePlaneTransform)))
      m_bHasPlaneTransform = true;
    if (inverse) inverse->Release();
  }
  if (m_pBody) {
    // Numbering comes before the copy, because the pieces cut from the copy are traced back by
    // these numbers.
    NumberFaces(m_pBody);
    m_pBody->ICopy(&m_pBodyCopy);
  }
}

// m_upper and m_lower only borrow pointers from m_pieces, so releasing them here as well would
// release the pieces twice. The paired arrays share one count for both sides.
qmmrlMirelle::~qmmrlMirelle() {
  for (IBody2* piece : m_pieces)
    if (piece) piece->Release();
  for (auto& [id, face] : m_faceMap)
    if (face) face->Release();
  ReleaseFaceArray(m_pIdenticalUpper, m_nIdentical);
  ReleaseFaceArray(m_pIdenticalLower, m_nIdentical);
  ReleaseFaceArray(m_pChangedUpper, m_nChanged);
  ReleaseFaceArray(m_pChangedLower, m_nChanged);
  ReleaseFaceArray(m_pUpperOnly, m_nUpperOnly);
  ReleaseFaceArray(m_pLowerOnly, m_nLowerOnly);
  if (m_pBodyCopy) m_pBodyCopy->Release();
}

void qmmrlMirelle::NumberFaces(IBody2* body) {
  int id = 1;
  IFace2* face = nullptr;
  body->IGetFirstFace(&face);
  while (face) {
    face->SetFaceId(id);
    // The map keeps the reference obtained from the walk until the destructor releases it.
    auto [it, added] = m_faceMap.emplace(id, face);
    if (!added) face->Release();
    ++id;
    IFace2* next = nullptr;
    face->IGetNextFace(&next);
    face = next;
  }
}

// The returned face still belongs to the map and must not be released by the caller. The number is
// written to the face again before it is handed out.
IFace2* qmmrlMirelle::FindFaceById(int id) {
  auto it = m_faceMap.find(id);
  if (it == m_faceMap.end()) return nullptr;
  it->second->SetFaceId(id);
  return it->second;
}

// A false from a preparing step or from a progress report ends the run at once. MirrorUpperSide
// must run exactly once before CompareSides, since RestoreBodies reflects the upper pieces again
// to put them back.
bool qmmrlMirelle::Check() {
  if (!PrepareBodies() || !TransformToPlane() || !SortBySide()) return false;
  if (!ReportCheckProgress(3, 0, CString()) || !ReportCheckProgress(3, 100, CString())) return false;
  MirrorUpperSide();
  CompareSides();
  RestoreBodies();
  if (m_pDoc) m_pDoc->DeleteReferenceFeatures();
  CString collecting;
  {
    CResHandleScope scope;
    collecting = LoadResString(kStrCollectingResults);
  }
  if (!ReportCheckProgress(4, 0, collecting)) return false;
  const bool reported = ReportResults();
  if (!ReportCheckProgress(4, 100, collecting)) return false;
  if (!reported && m_pDoc) {
    m_pDoc->ReleaseReferences();
    return false;
  }
  return true;
}

bool qmmrlMirelle::MirrorUpperSide() {
  for (IBody2* piece : m_upper) {
    VARIANT_BOOL done = VARIANT_FALSE;
    piece->ISetXform(kMirrorTransform, &done);
  }
  return true;
}

// Translates the comparison's face arrays into records of the original body's faces. A face cut by
// the plane has pieces with the same number on both sides, which is why equal numbers are treated
// as one face and different numbers as a pair.
bool qmmrlMirelle::ReportResults() {
  auto idsOf = [](IFace2** faces, int count) {
    std::vector<long> ids;
    for (int i = 0; i < count; ++i) ids.push_back(FaceNumber(faces[i]));
    return ids;
  };
  const std::vector<long> upperOnly = idsOf(m_pUpperOnly, m_nUpperOnly);
  const std::vector<long> lowerOnly = idsOf(m_pLowerOnly, m_nLowerOnly);
  auto contains = [](const std::vector<long>& list, long id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };

  // Ids without partner on both sides, and the unique faces of each side.
  std::vector<long> both;
  std::vector<long> uniqueLower, uniqueUpper;
  // With 3 and 5 left over above and 5 and 8 below, face 5 lies on both sides and counts as
  // unsymmetric, 8 is unique to the lower side and 3 to the upper.
  for (long id : lowerOnly) {
    if (contains(upperOnly, id))
      both.push_back(id);
    else
      uniqueLower.push_back(id);
  }
  for (long id : upperOnly)
    if (!contains(both, id)) uniqueUpper.push_back(id);

  auto fill = [this](FACENODE& record, long id, int kind) {
    record.SetFace(FindFaceById(int(id)));
    record.SetKind(kind);
  };

  qmmrlPartResults r;
  r.uniqueUpper = NewRecords(int(uniqueUpper.size()));
  for (long id : uniqueUpper) fill(r.uniqueUpper[r.nUniqueUpper++], id, FACE_UNIQUE);
  r.uniqueLower = NewRecords(int(uniqueLower.size()));
  for (long id : uniqueLower) fill(r.uniqueLower[r.nUniqueLower++], id, FACE_UNIQUE);

  if (m_nIdentical > 0) {
    r.symmetric = NewRecords(m_nIdentical);
    r.symmetricPairsA = NewRecords(m_nIdentical);
    r.symmetricPairsB = NewRecords(m_nIdentical);
    for (int i = 0; i < m_nIdentical; ++i) {
      const long upper = FaceNumber(m_pIdenticalUpper[i]);
      const long lower = FaceNumber(m_pIdenticalLower[i]);
      // A match with an unnumbered face can't be traced back to the body, so it is dropped.
      if (upper == 0 || lower == 0) continue;
      if (upper == lower) {
        fill(r.symmetric[r.nSymmetric++], upper, FACE_SYMMETRIC);
      } else {
        fill(r.symmetricPairsA[r.nSymmetricPairsA++], upper, FACE_SYMMETRIC_PAIR);
        fill(r.symmetricPairsB[r.nSymmetricPairsB++], lower, FACE_SYMMETRIC_PAIR);
      }
    }
  }
  // Each changed pair adds at most one single record and each entry of both adds one, so this size
  // is an upper bound. The counter beside the array holds the number actually filled.
  if (m_nChanged > 0 || !upperOnly.empty()) r.unsymmetric = NewRecords(m_nChanged + int(both.size()));
  if (m_nChanged > 0) {
    r.unsymmetricPairsA = NewRecords(m_nChanged);
    r.unsymmetricPairsB = NewRecords(m_nChanged);
    for (int i = 0; i < m_nChanged; ++i) {
      const long upper = FaceNumber(m_pChangedUpper[i]);
      const long lower = FaceNumber(m_pChangedLower[i]);
      // Numbers 4 and 7 make a pair, 4 and 4 a single unsymmetric face. With 4 and 0 the known
      // face 4 is still reported alone, unlike in the identical case above.
      if (upper != 0 && lower != 0 && upper != lower) {
        fill(r.unsymmetricPairsA[r.nUnsymmetricPairsA++], upper, FACE_UNSYMMETRIC_PAIR);
        fill(r.unsymmetricPairsB[r.nUnsymmetricPairsB++], lower, FACE_UNSYMMETRIC_PAIR);
      } else if (upper != 0 || lower != 0) {
        fill(r.unsymmetric[r.nUnsymmetric++], upper != 0 ? upper : lower, FACE_UNSYMMETRIC);
      }
    }
  }
  for (long id : both) fill(r.unsymmetric[r.nUnsymmetric++], id, FACE_UNSYMMETRIC);

  // A part whose halves mirror each other exactly has no changed pairs, one without any
  // symmetric face no identical pairs: both still get their results.
  qmPMPageMirelle* page = m_pDoc ? m_pDoc->GetPage() : nullptr;
  if (page) {
    page->FillPartResults(r.symmetric, r.nSymmetric, r.unsymmetric, r.nUnsymmetric, r.symmetricPairsA,
                          r.nSymmetricPairsA, r.symmetricPairsB, r.nSymmetricPairsB, r.unsymmetricPairsA,
                          r.nUnsymmetricPairsA, r.unsymmetricPairsB, r.nUnsymmetricPairsB, r.uniqueUpper,
                          r.nUniqueUpper, r.uniqueLower, r.nUniqueLower);
    // Without this the destructor of r would free arrays the page now owns. When there is no page,
    // the destructor does free them.
    r.Disown();
  }
  return true;
}

qmmrlMirellePrt::qmmrlMirellePrt(IBody2* body, IFace2* planarFace, IMathTransform* planeTransform)
    : qmmrlMirelle(body, planarFace, planeTransform) {}

// Cuts the body copy with a sheet made from the planar face. It fails without a host part
// document, when the cut fails, or when a single piece comes back.
bool qmmrlMirellePrt::PrepareBodies() {
  if (!m_pBodyCopy || !m_pPlanarFace) return false;
  m_pieces.assign(size_t(kFirstCutRoom), nullptr);
  m_nPieces = 0;
  IBody2* tool = nullptr;
  {
    IBody2* sheet = nullptr;
    if (SUCCEEDED(m_pPlanarFace->ICreateSheetBody(&sheet)) && sheet) sheet->ICopy(&tool);
    if (sheet) sheet->Release();
  }
  IModelDoc* hostDoc = m_pDoc ? m_pDoc->GetHostDoc() : nullptr;
  bool cut = false;
  if (tool && hostDoc && m_pDoc->IsPartDocument()) {
    long count = 0, error = 0;
    HRESULT hr = m_pBodyCopy->IOperations(HOST_BOOLEAN_SUBTRACT, tool, kFirstCutRoom, m_pieces.data(), &count, &error);
    if (SUCCEEDED(hr) && error == HOST_BOOLEAN_OK) {
      m_nPieces = int(count);
      cut = true;
      // With 14 pieces, for example, the room for 10 is too small, so the list grows to 14 and the
      // cut is repeated.
      if (count > kFirstCutRoom) {
        // More pieces than room: cut a fresh copy again with room for all of them.
        for (IBody2*& piece : m_pieces)
          if (piece) piece->Release(), piece = nullptr;
        m_pieces.assign(size_t(count), nullptr);
        m_pBodyCopy->Release();
        m_pBodyCopy = nullptr;
        m_pBody->ICopy(&m_pBodyCopy);
        long again = 0;
        error = 0;
        cut = m_pBodyCopy &&
              SUCCEEDED(m_pBodyCopy->IOperations(HOST_BOOLEAN_SUBTRACT, tool, count, m_pieces.data(), &again, &error)) &&
              error == HOST_BOOLEAN_OK;
        // The smaller count keeps m_nPieces within the size of m_pieces, which later loops index
        // without a check.
        m_nPieces = cut ? int(std::min(again, count)) : 0;
      }
    }
  }
  if (tool) tool->Release();
  if (cut && m_nPieces == 1) {
    CResHandleScope scope;
    ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr;
    long answer = 0;
    if (app) app->SendMsgToUser2(BstrArg(LoadResString(kStrPlaneMissesBody)), 2, 2, &answer);
    cut = false;
  }
  if (m_pBodyCopy && hostDoc) m_pBodyCopy->IHide(hostDoc);
  return cut;
}

bool qmmrlMirellePrt::TransformToPlane() {
  // A cut may succeed with a count of zero; that case is stopped here.
  if (m_nPieces <= 0 || !m_bHasPlaneTransform) return false;
  for (int i = 0; i < m_nPieces; ++i) {
    VARIANT_BOOL done = VARIANT_FALSE;
    if (!m_pieces[size_t(i)] || FAILED(m_pieces[size_t(i)]->ISetXform(m_planeTransform, &done)) || !done) return false;
  }
  return true;
}

// Sorts by the highest and lowest z of each piece. One from z = 0 to 0.005 is upper, one from
// -0.02 to 0 is lower, and one that stays within 0.0001 of the plane joins neither list. The upper
// test comes first, so it decides for a piece reaching beyond both limits.
bool qmmrlMirellePrt::SortBySide() {
  if (m_pieces.empty()) return false;
  m_upper.clear();
  m_lower.clear();
  for (int i = 0; i < m_nPieces; ++i) {
    IBody2* piece = m_pieces[size_t(i)];
    if (!piece) continue;
    double x = 0, y = 0, z = 0;
    long flag = 0;
    piece->GetExtremePoint(0, 0, 1, &x, &y, &z, &flag);
    if (z > kSideTolerance) {
      m_upper.push_back(piece);
      continue;
    }
    piece->GetExtremePoint(0, 0, -1, &x, &y, &z, &flag);
    if (z < -kSideTolerance) m_lower.push_back(piece);
  }
  return true;
}

bool qmmrlMirellePrt::CompareSides() {
  int weights[kCheckProgressSteps];
  std::copy(kCheckProgressWeights, kCheckProgressWeights + kCheckProgressSteps, weights);
  qmMultiProgressIndicator progress(kCheckProgressSteps, weights);
  BodyDiffSetProgressCallback(BodyDiffProgressCallback);
  // The factor comes from the whole body, so both halves grow equally and matching faces still
  // coincide.
  const double scale = ComparisonScale(m_pBody);
  ScaleBodies(m_upper, scale);
  ScaleBodies(m_lower, scale);
  std::vector<IFace2*> upper = FacesOfPieces(m_upper);
  std::vector<IFace2*> lower = FacesOfPieces(m_lower);
  BodyDiffFaces(int(upper.size()), upper.data(), int(lower.size()), lower.data(), &m_nIdentical, &m_pIdenticalUpper,
                &m_pIdenticalLower, &m_nChanged, &m_pChangedUpper, &m_pChangedLower, &m_nUpperOnly, &m_pUpperOnly,
                &m_nLowerOnly, &m_pLowerOnly);
  BodyDiffSetProgressCallback(nullptr);
  // These are the references taken by FacesOfPieces. The faces in the result arrays are released
  // separately by the destructor.
  for (IFace2* face : upper) face->Release();
  for (IFace2* face : lower) face->Release();
  ScaleBodies(m_upper, 1.0 / scale);
  ScaleBodies(m_lower, 1.0 / scale);
  return true;
}

bool qmmrlMirellePrt::RestoreBodies() {
  if (!m_bHasPlaneTransform) return false;
  // The reflection must be undone while the pieces are still in the plane's frame, because it
  // mirrors in z = 0. Only then may they move back into the model.
  MirrorUpperSide();
  for (auto* side : {&m_upper, &m_lower})
    for (IBody2* piece : *side) {
      VARIANT_BOOL done = VARIANT_FALSE;
      piece->ISetXform(m_inversePlaneTransform, &done);
    }
  return true;
}

qmmrlPartResults::~qmmrlPartResults() {
  delete[] symmetric;
  delete[] unsymmetric;
  delete[] symmetricPairsA;
  delete[] symmetricPairsB;
  delete[] unsymmetricPairsA;
  delete[] unsymmetricPairsB;
  delete[] uniqueUpper;
  delete[] uniqueLower;
}

// Deleting a null pointer does nothing, so the destructor has no effect after this.
void qmmrlPartResults::Disown() {
  symmetric = unsymmetric = symmetricPairsA = symmetricPairsB = nullptr;
  unsymmetricPairsA = unsymmetricPairsB = uniqueUpper = uniqueLower = nullptr;
  nSymmetric = nUnsymmetric = nSymmetricPairsA = nSymmetricPairsB = 0;
  nUnsymmetricPairsA = nUnsymmetricPairsB = nUniqueUpper = nUniqueLower = 0;
}
