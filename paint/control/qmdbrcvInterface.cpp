/*
 * Carries out one paint for a macro, naming both features by text and answering a number instead
 * of showing messages. Both dispatch methods lead to PaintFeatureByName, which finds or starts the
 * application, splits the names, gets the documents and features, and tests selection, freeze and
 * status. The first check that fails decides the result code, so the order of the checks is part
 * of what callers see. Only a pair that passes them reaches DbrPaintPair, which builds and drops
 * its own paint set. One global pointer, which holds no reference, leads to the shared automation
 * object.
 */
#include "paint/control/qmdbrcvInterface.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModelDoc.h"
#include "paint/control/modCvdbrFeature.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "platform/host/HostTypes.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISelectionMgr.h"

namespace {

qmdbrcvInterface* g_pDbrInterface = nullptr;

// Neither side may have this kind code if the common parameters are to be painted.
constexpr int kDbrScaleKindCode = 44;

// "<feature>@<path>" split at its first at sign; false without one. Nothing is trimmed.
bool DbrSplit(const CString& text, CString& feature, CString& path) {
  const int at = text.Find('@');
  if (at < 0) return false;
  feature = text.Left(at);
  path = text.Mid(at + 1);
  return true;
}

// The wrapper of the part at `path`: opened (or handed back when open), else the open document
// of that title. *result is set when the document cannot serve.
CCvModelDoc* DbrDocument(qmdbrCvApp* app, const CString& path, long* result) {
  // -1 marks an error value that was not written. It has every bit set and would match the mask,
  // hence the separate test for it below.
  int errors = -1;
  int warnings = 0;
  CCvModelDoc* doc = app->OpenPartDoc(path, &errors, &warnings, CString(), false);
  if (doc) {
    // An error value of 0x10 shares a bit with 0x12411 and gives 17, while 0x2 shares none and
    // passes. The document is returned either way, so callers must test the result code, not the
    // pointer.
    if (errors != -1 && (long(errors) & kDbrOpenErrorMask) != 0) *result = qmdbrOpenError;
    return doc;
  }
  doc = app->FindDocByTitle(path);
  if (!doc) *result = qmdbrNoDocument;
  return doc;
}

// Selected alone as a feature: true unless the document then lists another kind of object first.
// The feature is deselected again in any case.
bool DbrSelectsAsFeature(IFeature* feature, CCvModelDoc* doc) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The first argument asks for a selection that is not appended, so entry 1 read below stands for
  // this feature.
  feature->Select2(VARIANT_FALSE, 0, &ok);
  // Stays true when the document gives no model or no selection manager: only a differing type
  // refuses the feature.
  bool feature22 = true;
  if (IModelDoc2* model = doc->GetModelDoc2()) {
    ISelectionMgr* selection = nullptr;
    model->GetSelectionManager(&selection);
    if (selection) {
      long type = 0;
      selection->GetSelectedObjectType3(1, -1, &type);
      feature22 = type == halvory::host::kSelFeature;
      selection->Release();
    }
    model->Release();
  }
  VARIANT_BOOL done = VARIANT_FALSE;
  feature->DeSelect(&done);
  return feature22;
}

bool DbrIsFrozen(IFeature* feature) {
  VARIANT_BOOL frozen = VARIANT_FALSE;
  feature->IsFrozen(&frozen);
  return frozen != VARIANT_FALSE;
}

// The paint of one source onto one target with a set of its own (no view): 0 or 11008; 11006
// or 11007 when no wrapper could be made.
long DbrPaintPair(IFeature* sourceFeature, IModelDoc2* sourceDoc, IFeature* targetFeature, IModelDoc2* targetDoc,
                  bool appearance) {
  qmdbrCvSet set(nullptr);
  BuildPaintableIdTable();
  moddbrFeature* source = nullptr;
  set.CreateWrapper(sourceFeature, sourceDoc, &source);
  if (!source) return qmdbrSourceStatus;
  set.TakeSource(source);
  moddbrFeature* current = set.AddTargetPair(targetFeature, targetDoc);
  if (!current) return qmdbrTargetStatus;
  PrepareWrapper(source);
  set.PrepareTarget(0);
  // Fetched again by its row after PrepareTarget; `current` serves only as the test that the pair
  // was added.
  moddbrFeature* target = set.GetWrapper(qmCvDbrNewTarget, 0);
  const int sourceKind = source->GetKindCode();
  const int targetKind = target->GetKindCode();
  // Type values are painted only between equal kinds. Differing kinds skip that step and count as
  // painted, so with appearance off such a pair answers 0 with neither group of values written.
  const bool painted = sourceKind != targetKind || target->PaintTypeParameters();
  if (painted && appearance && sourceKind != kDbrScaleKindCode && targetKind != kDbrScaleKindCode)
    target->PaintCommonParameters();
  // The rebuild belongs to the type values alone: a paint between different kinds goes straight to
  // the redraw.
  if (!source->noParams && sourceKind == targetKind) {
    IPartDoc* part = nullptr;
    targetDoc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
    if (part) {
      part->EditRebuild();
      part->Release();
    }
  }
  IModelDoc* targetModel = nullptr;
  targetDoc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&targetModel));
  if (targetModel) {
    targetModel->WindowRedraw();
    targetModel->Release();
  }
  // The answer comes from `painted`, so `target` is not read once its pair is removed.
  set.RemoveTargetAt(0);
  return painted ? qmdbrPainted : qmdbrNotWritten;
}

}  // namespace

// EnableAutomation has to run before GetIDispatch can hand out an interface. The host reference
// taken here is given back in the destructor.
qmdbrcvInterface::qmdbrcvInterface(ICorvane* host) : m_pHost(host) {
  EnableAutomation();
  if (m_pHost) m_pHost->AddRef();
}

qmdbrcvInterface::~qmdbrcvInterface() {
  if (g_pDbrInterface == this) g_pDbrInterface = nullptr;
  if (m_pHost) m_pHost->Release();
}

// `host` matters only for the call that creates the object; later calls get the existing object
// with its first host.
qmdbrcvInterface* qmdbrcvInterface::GetOrCreate(ICorvane* host, bool* created) {
  if (created) *created = false;
  if (g_pDbrInterface) return g_pDbrInterface;
  if (created) *created = true;
  g_pDbrInterface = new qmdbrcvInterface(host);
  return g_pDbrInterface;
}

qmdbrcvInterface* qmdbrcvInterface::Peek() { return g_pDbrInterface; }

// The global is cleared before the base class deletes the object, so GetOrCreate cannot return one
// that is going away.
void qmdbrcvInterface::OnFinalRelease() {
  if (g_pDbrInterface == this) g_pDbrInterface = nullptr;
  CCmdTarget::OnFinalRelease();
}

long qmdbrcvInterface::Dabrino(CString source, CString target) { return PaintFeatureByName(source, target, true); }

long qmdbrcvInterface::Dabrino2(CString source, CString target, bool appearance) {
  return PaintFeatureByName(source, target, appearance);
}

long qmdbrcvInterface::PaintFeatureByName(const CString& sourceText, const CString& targetText, bool appearance) {
  qmdbrCvApp* app = GetDabrinoApp();
  // The pane that made the application may have closed since: a new one follows the host.
  if (!app && m_pHost) {
    app = new qmdbrCvApp;
    // A failed start is taken down through OnAppDestroyNotify, and the call then answers -1.
    if (!app->Init(m_pHost)) {
      app->OnAppDestroyNotify();
      app = nullptr;
    }
  }
  if (!app) return qmdbrNoApplication;
  // Asked before any document is opened, so a refused call opens nothing. Without an admin object
  // the check is passed over.
  if (qmcvAdminInterface* admin = app->GetQMAdmin())
    if (admin->GetToolRunning(-1)) return qmdbrToolRunning;

  CString sourceName, sourcePath, targetName, targetPath;
  // Both texts are split before the first document is opened; when both lack the at sign, the
  // source's code 11001 wins.
  if (!DbrSplit(sourceText, sourceName, sourcePath)) return qmdbrNoSourceSeparator;
  if (!DbrSplit(targetText, targetName, targetPath)) return qmdbrNoTargetSeparator;

  long result = qmdbrPainted;
  CCvModelDoc* sourceDoc = DbrDocument(app, sourcePath, &result);
  if (result != qmdbrPainted) return result;
  CCvModelDoc* targetDoc = sourceDoc;
  // Equal path texts share one wrapper and spare the second open.
  if (targetPath != sourcePath) {
    targetDoc = DbrDocument(app, targetPath, &result);
    if (result != qmdbrPainted) return result;
  }

  // FindFeature's result carries a reference that this method must release on every way out.
  IFeature* sourceFeature = sourceDoc->FindFeature(sourceName);
  if (!sourceFeature) return qmdbrNoSourceFeature;
  IFeature* targetFeature = targetDoc->FindFeature(targetName);
  if (!targetFeature) {
    sourceFeature->Release();
    return qmdbrNoTargetFeature;
  }
  // From here on each return goes through this helper, which releases both features and passes the
  // code on.
  auto answer = [&](long code) {
    sourceFeature->Release();
    targetFeature->Release();
    return code;
  };
  // Reached only when both features exist: a missing feature named twice answers 11003, not 11005.
  if (sourceText == targetText) return answer(qmdbrSameFeature);
  if (!DbrSelectsAsFeature(sourceFeature, sourceDoc)) return answer(qmdbrSourceNotSelectable);
  if (!DbrSelectsAsFeature(targetFeature, targetDoc)) return answer(qmdbrTargetNotSelectable);
  if (DbrIsFrozen(sourceFeature)) return answer(qmdbrSourceFrozen);
  if (DbrIsFrozen(targetFeature)) return answer(qmdbrTargetFrozen);
  const bool sourceFails = DbrFeatureFailsStatus(sourceFeature);
  const bool targetFails = DbrFeatureFailsStatus(targetFeature);
  if (sourceFails) return answer(qmdbrSourceStatus);
  if (targetFails) return answer(qmdbrTargetStatus);

  // Both model pointers are released below whether or not the paint ran; if either is null the
  // answer is 1.
  IModelDoc2* sourceModel = sourceDoc->GetModelDoc2();
  IModelDoc2* targetModel = targetDoc->GetModelDoc2();
  const long painted = sourceModel && targetModel
                           ? DbrPaintPair(sourceFeature, sourceModel, targetFeature, targetModel, appearance)
                           : long(qmdbrNoDocument);
  if (sourceModel) sourceModel->Release();
  if (targetModel) targetModel->Release();
  return answer(painted);
}

// ---- The dispatch map: dispatch ids are the methods' positions ------------------------------------

BEGIN_DISPATCH_MAP(qmdbrcvInterface, CCmdTarget)
DISP_METHOD(1, "Dabrino", &qmdbrcvInterface::Dabrino)
DISP_METHOD(2, "Dabrino2", &qmdbrcvInterface::Dabrino2)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(qmdbrcvInterface, CCmdTarget)
INTERFACE_PART(qmdbrcvInterface, IID_OF(IDabrino), Dispatch)
END_INTERFACE_MAP()

QM_IMPLEMENT_DUAL_DISPATCH(qmdbrcvInterface, Dispatch)

HRESULT qmdbrcvInterface::XDispatch::Dabrino(BSTR source, BSTR target, long* result) {
  METHOD_PROLOGUE(qmdbrcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] {
    return pThis->Dabrino(CString(halvory::com::ToString(source)), CString(halvory::com::ToString(target)));
  });
}

HRESULT qmdbrcvInterface::XDispatch::Dabrino2(BSTR source, BSTR target, VARIANT_BOOL appearance, long* result) {
  METHOD_PROLOGUE(qmdbrcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] {
    // VARIANT_TRUE is -1, so comparing with VARIANT_FALSE takes any nonzero value as true.
    return pThis->Dabrino2(CString(halvory::com::ToString(source)), CString(halvory::com::ToString(target)),
                           appearance != VARIANT_FALSE);
  });
}

HRESULT DbrGetToolObject(ICorvane* host, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An application that already runs is used as it is, without another Init for this host.
  if (!GetDabrinoApp()) {
    auto* app = new qmdbrCvApp;
    if (!app->Init(host)) {
      app->OnAppDestroyNotify();
      return E_FAIL;
    }
  }
  bool created = false;
  qmdbrcvInterface* object = qmdbrcvInterface::GetOrCreate(host, &created);
  // A new object hands over its first reference; an existing one gets one more.
  *out = object->GetIDispatch(created ? FALSE : TRUE);
  return S_OK;
}
