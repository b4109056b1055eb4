/*
 * Runs the symmetry check on a part: it secures a body and a reference, builds a planar surface on
 * the reference, derives a transform from it and hands body, face and transform to the checking
 * engine. RunCheck sets the order, and each step relies on a member filled before it: m_pBody,
 * m_pReferenceEntity, m_pReferenceFace, then m_pMirrorTransform. The sketch and the surface stay
 * in the model when the check ends; their names are kept so that DeleteReferenceFeatures can find
 * them.
 */
#include "tools/symmetry/qmmrlCvPrtDoc.h"

#include <algorithm>
#include <cmath>

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/host/HostTypes.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISketch.h"
#include "platform/mfc/UserAgent.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlMirelle.h"
#include "tools/symmetry/qmmrlProgress.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IPartDoc.h"

qmmrlCvPrtDoc::qmmrlCvPrtDoc(IModelDoc* doc) : CCvPartDoc(doc) {}

qmmrlCvPrtDoc::~qmmrlCvPrtDoc() = default;

namespace {

constexpr int kStrBodyLost = 129;
constexpr int kStrNoPlane = 355;
constexpr int kStrNoBody = 356;
constexpr int kStrNoFaces = 381;
constexpr int kStrNoPoints = 382;
constexpr int kStrChooseBody = 397;
constexpr int kStrPreparing = 400;

void ShowHostMessage(int id) {
  ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr;
  long answer = 4;
  if (app) app->SendMsgToUser2(BstrArg(LoadResString(id)), 2, 2, &answer);
}

// Selects a feature for the tool, not for the user.
void SelectForTool(IFeature* feature, bool append, long mark) {
  if (!feature) return;
  // RefreshSelection skips one refresh while this is 0 and then sets it back to 1, so it has to be
  // cleared anew before each selection.
  g_followSelection = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  feature->Select2(append ? VARIANT_TRUE : VARIANT_FALSE, mark, &ok);
}

CString FeatureName(IFeature* feature) {
  BSTR name = nullptr;
  if (feature) feature->GetName(&name);
  return TakeBstr(name);
}

}  // namespace

bool qmmrlCvPrtDoc::RunCheck() {
  CResHandleScope scope;
  if (!EnsureBody()) {
    ShowHostMessage(m_bMultiBody ? kStrChooseBody : kStrNoBody);
    return false;
  }
  m_selections.ResolveReference();
  IFeature* reference = m_selections.GetReferenceFeature();
  // The new reference is counted before the old one is released, because both may be the same
  // object.
  if (reference) reference->AddRef();
  if (m_pReferenceEntity) m_pReferenceEntity->Release();
  m_pReferenceEntity = reference;
  if (!m_pReferenceEntity) {
    const int definedBy = g_pToolApp && g_pToolApp->GetSettings() ? g_pToolApp->GetSettings()->DefinedBy : 0;
    ShowHostMessage(definedBy == kReferencePlane ? kStrNoPlane : definedBy == kReferenceTwoFaces ? kStrNoFaces : kStrNoPoints);
    return false;
  }
  int weights[kCheckProgressSteps];
  std::copy(kCheckProgressWeights, kCheckProgressWeights + kCheckProgressSteps, weights);
  qmMultiProgressIndicator progress(kCheckProgressSteps, weights);
  if (!ReportCheckProgress(0, 0, LoadResString(kStrPreparing)) || !ReportCheckProgress(1, 0, CString())) return false;
  if (!PrepareReferenceSurface()) {
    m_bHasResults = false;
    return false;
  }
  if (!ReportCheckProgress(1, 100, CString()) || !ReportCheckProgress(2, 0, CString())) return false;
  BuildMirrorTransform();
  if (!ReportCheckProgress(2, 100, CString())) return false;
  // A surface may have been found without a face, and BuildMirrorTransform returns nothing, so
  // both pointers are tested before the engine gets them.
  if (!m_pReferenceFace || !m_pMirrorTransform) return false;
  bool result = false;
  {
    qmmrlMirellePrt engine(m_pBody, m_pReferenceFace, m_pMirrorTransform);
    result = engine.Check();
    if (m_pHostDoc) m_pHostDoc->GraphicsRedraw2();
  }
  m_bHasResults = result;
  return result;
}

bool qmmrlCvPrtDoc::PrepareReferenceSurface() {
  if (!m_pReferenceEntity || !qmmrlDoc::m_pModelDoc) return false;
  IModelDoc2* doc = qmmrlDoc::m_pModelDoc->GetModelDoc2();
  if (!doc) return false;
  SelectForTool(m_pReferenceEntity, false, 0);
  // closeSketch puts both switches back, so each return below has to call it first.
  doc->SetAddToDB(VARIANT_TRUE);
  doc->SetDisplayWhenAdded(VARIANT_FALSE);
  VARIANT_BOOL opened = VARIANT_FALSE;
  doc->InsertSketch2(VARIANT_TRUE, &opened);
  auto closeSketch = [&] {
    if (opened) {
      VARIANT_BOOL closed = VARIANT_FALSE;
      // The call that opened the sketch also closes it, so it is made only when this method opened
      // one.
      doc->InsertSketch2(VARIANT_TRUE, &closed);
    }
    doc->SetDisplayWhenAdded(VARIANT_TRUE);
    doc->SetAddToDB(VARIANT_FALSE);
  };
  // Only a sketch this call opened is drawn in and deleted later; the newest sketch may be the
  // user's when the host opened none.
  ISketch* sketch = nullptr;
  if (opened) {
    if (IFeature* feature = FindFeatureByType(doc, "PROFILEFEATURE")) {
      m_strMadeSketch = FeatureName(feature);
      IUnknown* specific = nullptr;
      feature->GetSpecificFeature2(&specific);
      if (specific) {
        specific->QueryInterface(IID_OF(ISketch), reinterpret_cast<void**>(&sketch));
        specific->Release();
      }
      feature->Release();
    }
  }
  if (!sketch) {
    closeSketch();
    doc->Release();
    return false;
  }
  IMathTransform* toSketch = nullptr;
  sketch->ModelToSketchTransform(&toSketch);
  sketch->Release();
  IMathUtility* maths = nullptr;
  if (ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr) app->GetMathUtility(&maths);
  double box[6] = {0, 0, 0, 0, 0, 0};
  if (m_pBody) m_pBody->IGetBodyBox(box);
  // The lowest corner of the body's box is moved into sketch coordinates, where the rectangle is
  // drawn. If a step fails, corner keeps its model coordinates.
  double corner[3] = {box[0], box[1], box[2]};
  if (maths && toSketch) {
    IMathPoint* point = nullptr;
    maths->CreatePoint(corner, &point);
    IMathPoint* moved = nullptr;
    if (point) point->MultiplyTransform(toSketch, &moved);
    if (moved) {
      moved->GetArrayData(corner);
      moved->Release();
    }
    if (point) point->Release();
  }
  if (toSketch) toSketch->Release();
  if (maths) maths->Release();
  const double x0 = std::fabs(corner[0]);
  const double y0 = std::fabs(corner[1]);
  // The rectangle is centred on the sketch origin and grows with the body's distance and its
  // longest side. With corner (0.01, 0.02) and box sides 0.04, 0.02 and 0.03, e is 0.04 and the
  // rectangle runs from (-0.05, -0.06) to (0.05, 0.06).
  const double e = MaxAbsComponent(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  g_followSelection = 0;
  VARIANT_BOOL drawn = VARIANT_FALSE;
  doc->SketchRectangle(-(x0 + e), -(y0 + e), 0, x0 + e, y0 + e, 0, VARIANT_FALSE, &drawn);
  VARIANT_BOOL surfaced = VARIANT_FALSE;
  doc->InsertPlanarRefSurface(&surfaced);
  bool bodyLost = false;
  long type = 0;
  // GetType probes whether the body pointer still answers after the surface was inserted. On
  // failure the surface is still looked up and its name recorded below, so that it can be deleted,
  // but the method returns false.
  if (!m_pBody || FAILED(m_pBody->GetType(&type))) {
    AfxMessageBox(LoadResString(kStrBodyLost), MB_OK);
    bodyLost = true;
  }
  closeSketch();
  bool found = false;
  if (surfaced) {
    if (IFeature* surface = FindFeatureByType(doc, "PLANARSURFACE")) {
      found = true;
      m_strMadeSurface = FeatureName(surface);
      IFace2* face = nullptr;
      surface->GetFaces(1, &face);
      // SetReferenceFace takes over the reference from GetFaces, so face is not released here.
      SetReferenceFace(face);
      surface->Release();
    }
  }
  doc->Release();
  return found && !bodyLost;
}

int qmmrlCvPrtDoc::RecordBodyStates() {
  if (!m_pHostDoc) return 0;
  // The old entries go and the solid count is zeroed first, since EnterBodyState only appends and
  // counts up.
  ReleaseBodyStates();
  m_nSolidCount = 0;
  IPartDoc* part = nullptr;
  m_pHostDoc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  if (part) {
    IEnumBodies2* bodies = nullptr;
    part->EnumBodies3(halvory::host::kBodyAll, VARIANT_FALSE, &bodies);
    if (bodies) {
      IBody2* body = nullptr;
      long fetched = 0;
      while (bodies->Next(1, &body, &fetched) == S_OK && body) {
        EnterBodyState(body);
        body->Release();
        body = nullptr;
      }
      bodies->Release();
    }
    part->Release();
  }
  // The count covers the recorded bodies of all types: one solid and one surface body already make
  // this true.
  m_bMultiBody = m_bodyStates.size() >= 2;
  return 0;
}

int qmmrlCvPrtDoc::GetBodies(QMFpArray<IBody2*>& list) { return CCvPartDoc::GetBodies(list) ? 1 : 0; }
