/*
 * Runs the symmetry check on an assembly. Start readies the document, resolving lightweight
 * components and testing the body count, and hands over to the base Start. RunCheck then turns the
 * chosen reference into a planar sheet face, derives the mirror transform from a corner of it
 * through a temporary 3D sketch, and gives both to the check engine. The sheet, the sketch's name
 * and the replaced appearance are kept in members, because later calls or the destructor must undo
 * them.
 */
#include "tools/symmetry/qmmrlCvAsmDoc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModeler.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISketchManager.h"
#include "platform/host/IEntity.h"
#include "platform/host/IVertex.h"
#include "tools/symmetry/qmmrlMirelleAsm.h"
#include "tools/symmetry/qmmrlProgress.h"
#include "ui/qmMultiProgressDlg.h"
#include "platform/mfc/UserAgent.h"
#include "tools/symmetry/qmmrlApp.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr int kStrTooFewBodies = 411;
constexpr int kStrManyBodies = 409;
// Compared with "greater than": 50 solid bodies start without a question, 51 ask the user first.
constexpr int kManyBodies = 50;
constexpr int kStrAsmNoPlane = 355;
constexpr int kStrAsmNoFaces = 381;
constexpr int kStrAsmNoPoints = 382;
constexpr int kStrAsmPreparing = 400;

void ShowAssemblyMessage(int id) {
  // Without a host application the message is silently dropped; the answer is not used.
  ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr;
  long answer = 4;
  if (app) app->SendMsgToUser2(BstrArg(LoadResString(id)), 2, 2, &answer);
}

// A null vertex or a failed call gives false, and the coordinates must then not be used.
bool PointOf(IVertex* vertex, double xyz[3]) { return vertex && SUCCEEDED(vertex->IGetPoint(xyz)); }

}  // namespace

qmmrlCvAsmDoc::qmmrlCvAsmDoc(IModelDoc* doc) : CCvAssemblyDoc(doc, true) {}

// The values follow the host's material property order, with red, green and blue first as shares
// of 255, so 202 becomes about 0.79.
const double qmmrlCvAsmDoc::kNeutralAppearance[9] = {202.0 / 255, 209.0 / 255, 238.0 / 255, 1.0, 1.0, 0.8, 0.3125,
                                                     0.0, 0.0};

qmmrlCvAsmDoc::~qmmrlCvAsmDoc() {
  // The assembly's own look is put back here, while the base class part of the object still exists
  // and GetModelDoc2 can be called.
  if (m_bAppearanceReplaced) {
    if (IModelDoc2* doc = GetModelDoc2()) {
      IModelDocExtension* extension = nullptr;
      doc->GetExtension(&extension);
      if (extension) {
        extension->SetMaterialPropertyValues(m_savedAppearance, 1, nullptr);
        extension->Release();
      }
      doc->Release();
    }
    m_bAppearanceReplaced = false;
    RefreshDisplay();
  }
  if (m_pTemporarySurface) m_pTemporarySurface->Release();
  m_pTemporarySurface = nullptr;
}

void qmmrlCvAsmDoc::ReleaseReferences() {
  if (m_pTemporarySurface) m_pTemporarySurface->Release();
  // Nulling the pointer keeps the destructor from releasing the same sheet a second time.
  m_pTemporarySurface = nullptr;
  qmmrlDoc::ReleaseReferences();
}

bool qmmrlCvAsmDoc::GetAssemblyBox(double box[6]) {
  IModelDoc* host = GetModelDoc();
  IAssemblyDoc* assembly = nullptr;
  if (host) host->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (!assembly) return false;
  // The box holds one corner in entries 0 to 2 and the opposite one in 3 to 5; on failure callers
  // must not read it.
  const bool ok = SUCCEEDED(assembly->GetBox(0, box));
  assembly->Release();
  return ok;
}

void qmmrlCvAsmDoc::ShowNeutralAppearance() {
  // Saved once: a later check would otherwise save the neutral look as the assembly's own.
  if (m_bAppearanceReplaced) return;
  IModelDoc2* doc = GetModelDoc2();
  if (!doc) return;
  IModelDocExtension* extension = nullptr;
  doc->GetExtension(&extension);
  doc->Release();
  if (!extension) return;
  double values[9];
  // The array is filled with -1 first, so a call that writes nothing looks the same as an assembly
  // without an appearance of its own: all nine stay -1 and nothing is replaced.
  std::fill(values, values + 9, -1.0);
  extension->GetMaterialPropertyValues(1, nullptr, values);
  const bool own = std::any_of(values, values + 9, [](double v) { return v != -1.0; });
  if (own && SUCCEEDED(extension->SetMaterialPropertyValues(kNeutralAppearance, 1, nullptr))) {
    // The old values are saved only once the neutral look is set, so a true flag means that
    // m_savedAppearance holds values to restore.
    std::copy(values, values + 9, m_savedAppearance);
    m_bAppearanceReplaced = true;
  }
  extension->Release();
}

void qmmrlCvAsmDoc::Start() {
  CResHandleScope scope;
  ResetComponentInfo();
  IModelDoc* host = GetModelDoc();
  IAssemblyDoc* assembly = nullptr;
  if (host) host->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (assembly) {
    long lightweight = 0;
    assembly->GetLightWeightComponentCount(&lightweight);
    if (lightweight > 0) {
      // Resolving puts the selection the user made aside; it is selected again afterwards.
      m_selections.Refresh();
      std::vector<IUnknown*> objects;
      for (const qmmrlSelectionItem& item : m_selections.GetItems()) {
        // Each object gets its own reference, so it outlives changes to m_selections during
        // resolving; all are released below whether or not resolving succeeded.
        item.object->AddRef();
        objects.push_back(item.object);
      }
      long status = 0;
      assembly->ResolveAllLightWeightComponents(VARIANT_TRUE, &status);
      if (!objects.empty()) {
        IModelDoc2* doc2 = GetModelDoc2();
        IModelDocExtension* extension = nullptr;
        if (doc2) doc2->GetExtension(&extension);
        long selected = 0;
        if (extension) extension->MultiSelect2(long(objects.size()), objects.data(), VARIANT_FALSE, nullptr, &selected);
        if (extension) extension->Release();
        if (doc2) doc2->Release();
      }
      for (IUnknown* object : objects) object->Release();
      if (status != 0) {
        assembly->Release();
        // The wrapper goes with the document's entry: nothing of this object is touched after.
        if (g_pToolApp) g_pToolApp->OnDocDestroyNotify(this);
        return;
      }
    }
    assembly->Release();
    // Bodies in state 0 and flagged ones don't count: with 5 bodies, 3 in state 0 and 1 flagged,
    // one is left, so the message appears and the check doesn't start. The wrapper stays in this
    // case.
    if (GetBodyCount() - GetState0Count() - GetFlaggedCount() < 2) {
      if (ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr) {
        long answer = 0;
        app->SendMsgToUser2(BstrArg(LoadResString(kStrTooFewBodies)), 2, 2, &answer);
      }
      return;
    }
  }
  if (CCvAssemblyDoc::GetSolidBodyCount() > kManyBodies &&
      AfxMessageBox(LoadResString(kStrManyBodies), MB_YESNO | MB_ICONQUESTION) == IDNO) {
    // Answering No removes this wrapper as a failed resolve does, so the method must return at
    // once without using a member.
    if (g_pToolApp) g_pToolApp->OnDocDestroyNotify(this);
    return;
  }
  qmmrlDoc::Start();
}

bool qmmrlCvAsmDoc::RunCheck() {
  CResHandleScope scope;
  m_selections.ResolveReference();
  IFeature* reference = m_selections.GetReferenceFeature();
  // The new reference is counted before the old one is released, since both may be the same
  // feature.
  if (reference) reference->AddRef();
  if (m_pReferenceEntity) m_pReferenceEntity->Release();
  m_pReferenceEntity = reference;
  if (!m_pReferenceEntity) {
    // The chosen way of defining the reference picks the message; without an application or
    // options it counts as 0.
    const int definedBy = g_pToolApp && g_pToolApp->GetSettings() ? g_pToolApp->GetSettings()->DefinedBy : 0;
    ShowAssemblyMessage(definedBy == kReferencePlane      ? kStrAsmNoPlane
                        : definedBy == kReferenceTwoFaces ? kStrAsmNoFaces
                                                          : kStrAsmNoPoints);
    return false;
  }
  int weights[kCheckProgressSteps];
  std::copy(kCheckProgressWeights, kCheckProgressWeights + kCheckProgressSteps, weights);
  qmMultiProgressIndicator progress(kCheckProgressSteps, weights);
  // A false return from ReportCheckProgress ends the check at that step, here and below.
  if (!ReportCheckProgress(0, 0, LoadResString(kStrAsmPreparing)) || !ReportCheckProgress(1, 0, CString()))
    return false;
  if (!PrepareReferenceSurface()) {
    m_bHasResults = false;
    return false;
  }
  if (!ReportCheckProgress(1, 100, CString()) || !ReportCheckProgress(2, 0, CString())) return false;
  BuildMirrorTransform();
  if (!ReportCheckProgress(2, 100, CString())) return false;
  if (!m_pReferenceFace || !m_pMirrorTransform) return false;
  // The look changes only once the face and the transform exist, so a check that stops earlier
  // leaves the assembly's colours alone.
  ShowNeutralAppearance();
  bool result = false;
  {
    // The engine lives only in this block, so its pair and unpaired counts are copied into the
    // document before it goes.
    qmmrlMirelleAsm engine(m_pReferenceFace, m_pMirrorTransform);
    result = engine.Check();
    // The counts are the document's own, also when no page takes the records.
    if (result) {
      SetSymmetricPairCount(int(engine.GetPairs().size()));
      SetUnsymmetricComponentCount(int(engine.GetUnpaired().size()));
    }
    if (m_pHostDoc) m_pHostDoc->GraphicsRedraw2();
  }
  m_bHasResults = result;
  return result;
}

bool qmmrlCvAsmDoc::PrepareReferenceSurface() {
  IRefPlane* plane = m_selections.GetReferencePlane();
  if (!m_pReferenceEntity || !plane) return false;
  double box[6];
  if (!GetAssemblyBox(box)) return false;
  // The sheet is sized from the longest side of the assembly's box: sides of 0.2, 0.1 and 0.05
  // give 0.2 for both size entries.
  const double extent = MaxAbsComponent(std::fabs(box[3] - box[0]), std::fabs(box[4] - box[1]), std::fabs(box[5] - box[2]));
  double values[9] = {0, 0, 0, 0, 0, 0, extent, extent, 0};
  // GetPlaneGeometry fills entries 0 to 2 and 3 to 5, leaving the sizes in 6 and 7 as set. The
  // negated test refuses a zero extent and also a NaN, which "extent <= 0" would let through.
  if (FAILED(plane->GetPlaneGeometry(values, values + 3)) || !(extent > 0)) return false;
  ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr;
  IModeler* modeller = nullptr;
  if (app) app->GetModeler(&modeller);
  if (!modeller) return false;
  // A sheet from an earlier check is released first, because the create call overwrites the
  // pointer.
  if (m_pTemporarySurface) m_pTemporarySurface->Release();
  m_pTemporarySurface = nullptr;
  modeller->ICreatePlanarSheet(values, &m_pTemporarySurface);
  modeller->Release();
  if (!m_pTemporarySurface) return false;
  IFace2* face = nullptr;
  m_pTemporarySurface->IGetFirstFace(&face);
  SetReferenceFace(face);
  return face != nullptr;
}

void qmmrlCvAsmDoc::BuildMirrorTransform() {
  if (!m_pHostDoc) return;
  double points[5][3];
  {
    // The corner record ends with this block; only the copied coordinates are needed for the
    // sketch.
    ReferenceCorner found;
    if (!FindReferenceCorner(found)) return;
    // The shared vertex, then the start and end of the first edge and of the adjacent one.
    auto ends = [&](IEdge* edge, double* start, double* end) {
      IVertex* a = nullptr;
      IVertex* b = nullptr;
      edge->IGetStartVertex(&a);
      edge->IGetEndVertex(&b);
      // The result is kept until both vertices are released, so a failed point read does not leak
      // them.
      const bool ok = PointOf(a, start) && PointOf(b, end);
      if (a) a->Release();
      if (b) b->Release();
      return ok;
    };
    if (!PointOf(found.corner, points[0]) || !ends(found.edges[0], points[1], points[2]) ||
        !ends(found.adjacent, points[3], points[4]))
      return;
  }

  IModelDoc2* doc2 = GetModelDoc2();
  if (!doc2) return;
  ISketchManager* sketches = nullptr;
  doc2->QueryInterface(IID_OF(ISketchManager), reinterpret_cast<void**>(&sketches));
  if (!sketches) {
    doc2->Release();
    return;
  }
  // The corner traced in a 3D sketch: a point at the shared vertex and a line along each edge.
  ISketchPoint* point = nullptr;
  ISketchSegment* lines[2] = {nullptr, nullptr};
  VARIANT_BOOL opened = VARIANT_FALSE;
  sketches->Insert3DSketch(VARIANT_TRUE, &opened);
  if (opened) {
    // Only the sketch this call opened is deleted afterwards: the newest one may be the user's.
    if (IFeature* made = FindFeatureByType(doc2, "3DProfileFeature")) {
      BSTR name = nullptr;
      made->GetName(&name);
      // DeleteReferenceFeatures later finds the sketch by this name.
      m_strMadeSketch = TakeBstr(name);
      made->Release();
    }
    sketches->CreatePoint(points[0][0], points[0][1], points[0][2], &point);
    sketches->CreateLine(points[1][0], points[1][1], points[1][2], points[2][0], points[2][1], points[2][2], &lines[0]);
    sketches->CreateLine(points[3][0], points[3][1], points[3][2], points[4][0], points[4][1], points[4][2], &lines[1]);
    VARIANT_BOOL closed = VARIANT_FALSE;
    // The same call that opened the 3D sketch closes it again.
    sketches->Insert3DSketch(VARIANT_TRUE, &closed);
  }
  sketches->Release();
  // The transform needs the point and both lines; if one was not created, this step is skipped and
  // whatever was created is still released.
  if (point && lines[0] && lines[1]) TransformFromCornerFrame(doc2, lines[0], lines[1], point);
  for (IUnknown* made : {static_cast<IUnknown*>(point), static_cast<IUnknown*>(lines[0]), static_cast<IUnknown*>(lines[1])})
    if (made) made->Release();
  doc2->Release();
}

// Deletes the 3D sketch this check made, and with it the coordinate system built on its lines;
// a 3D sketch of the user's stays, the newest one too.
void qmmrlCvAsmDoc::DeleteReferenceFeatures() {
  if (!m_pHostDoc || m_strMadeSketch.IsEmpty()) return;
  IModelDoc2* doc = GetModelDoc2();
  if (!doc) return;
  // The lookup only confirms that the sketch still exists, as the user may have deleted it; its
  // reference is dropped after the deletion.
  if (IFeature* sketch = FindFeatureByName(doc, m_strMadeSketch)) {
    DeleteFeatureByName(doc, m_strMadeSketch, "SKETCH");
    sketch->Release();
  }
  // With the name cleared, a second call returns early.
  m_strMadeSketch.Empty();
  g_followSelection = 1;
  doc->Release();
}

int qmmrlCvAsmDoc::RecordBodyStates() {
  if (!m_pHostDoc) return 0;
  ReleaseBodyStates();
  m_nSolidCount = 0;
  IAssemblyDoc* assembly = nullptr;
  m_pHostDoc->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (assembly) {
    // The interface is asked for only to confirm that the document is an assembly, so it is
    // released before the collected bodies are entered.
    assembly->Release();
    QMFpArray<IBody2*>* bodies = GetCollectedBodies();
    for (int i = 0; i < bodies->GetSize(); ++i) EnterBodyState((*bodies)[i]);
  }
  // Judged by the states actually recorded, not by the number of bodies collected.
  m_bMultiBody = m_bodyStates.size() >= 2;
  return 0;
}

int qmmrlCvAsmDoc::GetBodies(QMFpArray<IBody2*>& list) {
  QMFpArray<IBody2*>* solids = GetCollectedSolidBodies();
  for (int i = 0; i < solids->GetSize(); ++i) {
    (*solids)[i]->AddRef();
    list.Add((*solids)[i]);
  }
  // Counts the bodies added by this call, not what the list already held; the caller owns one
  // reference to each added body.
  return solids->GetSize();
}
