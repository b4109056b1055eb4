/*
 * Lets automation clients run the bend tool without its page, through late-bound dispatch calls
 * and a typed dual interface that end in the same methods. Init must succeed first: it runs the
 * wrapper of the host's active document and marks the application as ready, and the other methods
 * fetch that wrapper again on each call instead of storing it. A client then reads or reorders a
 * body's bends, names its drawing file and generates. Generation drops the wrapper, so another
 * round needs a new Init. The release of the object ends the application if an initialised
 * document is still there.
 */
#include "tools/bends/qmfqnCvInterface.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "platform/com/Variant.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "tools/bends/FolquinIds.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinCvDoc.h"

using halvory::com::ComPtr;
using halvory::journal::ForwardMethod;
using halvory::journal::MethodAnswer;

namespace {

// The one shared object, held without a reference of its own; both the final release and the
// destructor clear it, so that GetOrCreate can make a new one afterwards.
qmfqnCvInterface* g_pFlqInterface = nullptr;
// 1 only after an Init that returned 0. Each new Init and the final release set it back to 0,
// whereas generating a drawing leaves it alone.
int g_nFlqInitFlag = 0;

// The automation's document: the application's wrapper of the host's active document, once a
// successful Init ran it (a wrapper the host's open events made is not run: it holds no bends).
qmFolquinCvDoc* FolquinAutomationDoc() {
  qmFolquinApp* app = GetFlqApp();
  if (!app || !app->IsAutomationInitDone()) return nullptr;
  // The cast gives null for no active document as well as for a wrapper of another kind, so
  // callers need a single null test.
  return dynamic_cast<qmFolquinCvDoc*>(app->GetActiveDoc());
}

// The variant a by-reference variant stands for (a reference to a variant of any kind not yet
// known travels as VT_BYREF | VT_EMPTY).
VARIANT* FolquinTarget(VARIANT* v) {
  while (v && (v->vt == (VT_BYREF | VT_VARIANT) || v->vt == (VT_BYREF | VT_EMPTY)) && v->pvarVal) v = v->pvarVal;
  return v;
}

// The host body a variant holds (an interface of either kind); null otherwise.
ComPtr<IBody2> FolquinBodyOf(IUnknown* object) {
  ComPtr<IBody2> body;
  // QueryInterface adds a reference, which the smart pointer owns; when the object is not a body
  // the pointer stays null.
  if (object) object->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(body.Put()));
  return body;
}

ComPtr<IBody2> FolquinBodyOf(VARIANT* v) {
  v = FolquinTarget(v);
  if (!v) return {};
  // An IDispatch pointer is an IUnknown pointer too and shares the union's storage, so reading
  // punkVal serves both types.
  if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) return FolquinBodyOf(v->punkVal);
  if (v->vt == (VT_BYREF | VT_UNKNOWN) || v->vt == (VT_BYREF | VT_DISPATCH))
    return v->ppunkVal ? FolquinBodyOf(*v->ppunkVal) : ComPtr<IBody2>();
  return {};
}

// The array a variant holds (directly or by reference); null for anything else.
SAFEARRAY* FolquinArrayOf(VARIANT* v) {
  v = FolquinTarget(v);
  // Only the array bit is tested here, not the element type: SetBendOrder looks at that for
  // itself.
  if (!v || v->vt == VT_EMPTY || v->vt == VT_NULL || !(v->vt & VT_ARRAY)) return nullptr;
  if (v->vt & VT_BYREF) return v->pparray ? *v->pparray : nullptr;
  return v->parray;
}

// An array of interface pointers in a variant: VT_ARRAY | vt, lower bound 0, one reference each.
void FolquinPutArray(VARIANT* out, VARTYPE vt, const std::vector<IUnknown*>& objects) {
  out = FolquinTarget(out);
  if (!out) return;
  SAFEARRAYBOUND bound{ULONG(objects.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(vt, 1, &bound);
  if (!array) return;
  // Putting an interface pointer into the array adds a reference, so the caller still has to
  // release its own.
  for (LONG i = 0; i < LONG(objects.size()); ++i) SafeArrayPutElement(array, &i, objects[size_t(i)]);
  // The old content is freed only once the new array exists; if the creation fails, the client's
  // variant keeps what it had.
  VariantClear(out);
  out->vt = VT_ARRAY | vt;
  out->parray = array;
}

// Drops the document a generation ended (when the application still has it).
void FolquinDropDocument(qmFolquinCvDoc* doc) {
  qmFolquinApp* app = GetFlqApp();
  if (!app) return;
  // Resetting this first makes FolquinAutomationDoc answer null until the next successful Init,
  // even if the host still has the document open.
  app->SetAutomationInitDone(false);
  if (doc && app->FindDoc(doc->GetModelDoc()) == doc) app->OnDocDestroyNotify(doc);
}

}  // namespace

qmfqnCvInterface::qmfqnCvInterface() { EnableAutomation(); }

qmfqnCvInterface::~qmfqnCvInterface() {
  if (g_pFlqInterface == this) g_pFlqInterface = nullptr;
}

qmfqnCvInterface* qmfqnCvInterface::GetOrCreate() {
  if (!g_pFlqInterface) g_pFlqInterface = new qmfqnCvInterface;
  return g_pFlqInterface;
}

qmfqnCvInterface* qmfqnCvInterface::Peek() { return g_pFlqInterface; }

int qmfqnCvInterface::GetInitFlag() { return g_nFlqInitFlag; }

void qmfqnCvInterface::OnFinalRelease() {
  // The end of the object ends the application of a successful Init (its options saved). The
  // running flags of the coordination library stay as they are: the tool never sets one.
  qmFolquinApp* app = GetFlqApp();
  // The document must be asked for before the ready mark is reset, because FolquinAutomationDoc
  // answers null without it.
  if (g_nFlqInitFlag == 1 && app && FolquinAutomationDoc()) {
    app->SetAutomationInitDone(false);
    app->OnAppDestroyNotify();
  }
  g_nFlqInitFlag = 0;
  if (g_pFlqInterface == this) g_pFlqInterface = nullptr;
  // The base class deletes the object here, so this call has to stay last and no member may be
  // used after it.
  CCmdTarget::OnFinalRelease();
}

long qmfqnCvInterface::Init() {
  g_nFlqInitFlag = 0;
  qmFolquinApp* app = GetFlqApp();
  if (!app) return kFlqNoDocumentLeft;
  app->SetAutomationMode(true);
  // This return comes before the previous round is dropped, so a document from an earlier Init
  // stays available to the other methods.
  if (qmcvAdminInterface* admin = app->GetQMAdmin(); admin && admin->GetToolRunning(-1)) return kFlqToolRunning;
  // A repeated Init first drops the wrapper of the previous round, so that bends reordered there
  // do not carry over.
  if (app->IsAutomationInitDone()) {
    app->SetAutomationInitDone(false);
    if (CCvModelDoc* previous = app->GetActiveDoc()) app->OnDocDestroyNotify(previous);
  }
  CCvModelDoc* wrapper = app->GetActiveDoc();
  if (!wrapper) {
    ICorvane* host = app->GetCorvaneApp();
    IModelDoc* active = nullptr;
    if (host) host->GetActiveDoc(&active);
    // SetCurrentDoc takes over the reference.
    if (active) wrapper = app->SetCurrentDoc(active);
  }
  auto* doc = dynamic_cast<qmFolquinCvDoc*>(wrapper);
  if (!doc) return kFlqNoActiveDocument;
  // Read before Run, since the wrapper may be gone afterwards; the later check passes this pointer
  // to FindDoc and compares only the address of doc.
  IModelDoc* model = doc->GetModelDoc();
  const long code = doc->Run(true);
  if (code != 0) return code;
  app->SetAutomationInitDone(true);
  if (app->FindDoc(model) != doc) return kFlqNoDocumentLeft;
  g_nFlqInitFlag = 1;
  return 0;
}

long qmfqnCvInterface::GetBendList(IUnknown* object, VARIANT* bends) {
  ComPtr<IBody2> body = FolquinBodyOf(object);
  if (!body) return kFlqBadArgument;
  qmFolquinCvDoc* doc = FolquinAutomationDoc();
  if (!doc) return kFlqNoDocumentLeft;
  std::vector<IFeature*> features;
  doc->GetBendList(body.Get(), features);
  // A body without bends counts as success, and the client's variant is left unchanged.
  if (features.empty()) return 0;
  std::vector<IUnknown*> objects(features.begin(), features.end());
  FolquinPutArray(bends, VT_UNKNOWN, objects);
  // The list came with one reference for each feature; the array has taken its own by now, so
  // these are given back.
  for (IFeature* f : features) f->Release();
  return 0;
}

long qmfqnCvInterface::SetBendOrder(IUnknown* object, VARIANT* bends) {
  ComPtr<IBody2> body = FolquinBodyOf(object);
  if (!body) return kFlqBadArgument;
  SAFEARRAY* array = FolquinArrayOf(bends);
  if (!array) return kFlqNotAnArray;
  qmFolquinCvDoc* doc = FolquinAutomationDoc();
  if (!doc) return kFlqNoDocumentLeft;
  // These starting values describe an empty range, so the loop does not run if the bounds cannot
  // be read. A client's array may start anywhere: bounds 1 and 3 give three elements, read at 1, 2
  // and 3.
  LONG low = 0, high = -1;
  SafeArrayGetLBound(array, 1, &low);
  SafeArrayGetUBound(array, 1, &high);
  VARTYPE type = VT_EMPTY;
  SafeArrayGetVartype(array, &type);
  std::vector<ComPtr<IFeature>> held;
  for (LONG i = low; i <= high; ++i) {
    // Elements of interfaces, or of variants holding one; anything else names no bend.
    ComPtr<IUnknown> element;
    if (type == VT_UNKNOWN || type == VT_DISPATCH) {
      SafeArrayGetElement(array, &i, element.Put());
    } else if (type == VT_VARIANT) {
      halvory::com::Variant v;
      if (SUCCEEDED(SafeArrayGetElement(array, &i, &v)) && (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) && v.punkVal) {
        // The variant keeps the reference it got with the copied element, so the smart pointer
        // needs one of its own to attach.
        v.punkVal->AddRef();
        element = ComPtr<IUnknown>::Attach(v.punkVal);
      }
    }
    ComPtr<IFeature> feature;
    if (element) element->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
    // A null is stored too, which keeps the count and the positions: three elements with an
    // unusable second one reach the document as feature, null, feature.
    held.push_back(feature);
  }
  // These pointers are borrowed from held, which must live until SetBendOrder of the document
  // returns.
  std::vector<IFeature*> raw;
  for (const auto& f : held) raw.push_back(f.Get());
  return doc->SetBendOrder(body.Get(), long(raw.size()), raw.data());
}

long qmfqnCvInterface::SetDrawingFileName(IUnknown* object, const CString& name) {
  ComPtr<IBody2> body = FolquinBodyOf(object);
  if (!body) return kFlqBadArgument;
  qmFolquinCvDoc* doc = FolquinAutomationDoc();
  if (!doc) return kFlqNoDocumentLeft;
  return doc->SetDrawingFileName(body.Get(), name);
}

long qmfqnCvInterface::GetBendListForBody(VARIANT* body, VARIANT* bends) {
  ComPtr<IBody2> b = FolquinBodyOf(body);
  // A variant without a body gives a null pointer here, which GetBendList answers with
  // kFlqBadArgument.
  return GetBendList(b.Get(), bends);
}

long qmfqnCvInterface::SetResequencedBendListForBody(VARIANT* body, VARIANT* bends) {
  ComPtr<IBody2> b = FolquinBodyOf(body);
  return SetBendOrder(b.Get(), bends);
}

long qmfqnCvInterface::SetDrawingFileNameForBody(VARIANT* body, const CString& name) {
  ComPtr<IBody2> b = FolquinBodyOf(body);
  return SetDrawingFileName(b.Get(), name);
}

long qmfqnCvInterface::GenerateDrawing(const CString& sheetFormat, const CString& folder, bool perBody, const CString& name,
                                       bool overwrite, VARIANT* drawings) {
  qmFolquinCvDoc* doc = FolquinAutomationDoc();
  if (!doc) return kFlqNoDocumentLeft;
  std::vector<IModelDoc*> made;
  const long code = doc->GenerateForAutomation(sheetFormat, folder, perBody ? 1 : 0, name, overwrite ? 1 : 0, made);
  // Done whatever the code says, so a failed generation also needs a new Init before the next
  // call.
  FolquinDropDocument(doc);
  std::vector<IUnknown*> objects;
  for (IModelDoc* d : made) {
    IDispatch* dispatch = nullptr;
    // The query adds a reference for the list, after which the one that came with the model is
    // released; a model without IDispatch is left out of the result.
    if (d && SUCCEEDED(d->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch))) && dispatch)
      objects.push_back(dispatch);
    if (d) d->Release();
  }
  long result = code;
  // Success without a single drawing to hand over is reported as an error of its own; on any
  // non-zero result the client's variant stays as it was.
  if (code == 0 && objects.empty()) result = kFlqNoDrawing;
  if (result == 0) FolquinPutArray(drawings, VT_DISPATCH, objects);
  for (IUnknown* o : objects) o->Release();
  return result;
}

// ---- the dispatch map: dispatch ids are the members' positions ---------------------------------

BEGIN_DISPATCH_MAP(qmfqnCvInterface, CCmdTarget)
DISP_METHOD(1, kFlqDispatchNames[0], &qmfqnCvInterface::Init)
DISP_METHOD(2, kFlqDispatchNames[1], &qmfqnCvInterface::GetBendListForBody)
DISP_METHOD(3, kFlqDispatchNames[2], &qmfqnCvInterface::SetResequencedBendListForBody)
DISP_METHOD(4, kFlqDispatchNames[3], &qmfqnCvInterface::SetDrawingFileNameForBody)
DISP_METHOD(5, kFlqDispatchNames[4], &qmfqnCvInterface::GenerateDrawing)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(qmfqnCvInterface, CCmdTarget)
INTERFACE_PART(qmfqnCvInterface, IID_OF(IFolquinDrawing), Dispatch)
END_INTERFACE_MAP()

QM_IMPLEMENT_DUAL_DISPATCH(qmfqnCvInterface, Dispatch)

// The typed entries: a null result pointer answers S_FALSE and does nothing.
HRESULT qmfqnCvInterface::XDispatch::Init(long* result) {
  METHOD_PROLOGUE(qmfqnCvInterface, Dispatch)
  if (!result) return S_FALSE;
  return ForwardMethod(result, [&] { return pThis->Init(); }, MethodAnswer::FalseWhenNonZero);
}

HRESULT qmfqnCvInterface::XDispatch::GetBendListForBody(IUnknown* body, VARIANT* bends, long* result) {
  METHOD_PROLOGUE(qmfqnCvInterface, Dispatch)
  if (!result) return S_FALSE;
  if (!body) {
    *result = kFlqBadArgument;
    return S_FALSE;
  }
  return ForwardMethod(result, [&] { return pThis->GetBendList(body, bends); });
}

HRESULT qmfqnCvInterface::XDispatch::SetResequencedBendListForBody(IUnknown* body, VARIANT* bends, long* result) {
  METHOD_PROLOGUE(qmfqnCvInterface, Dispatch)
  if (!result) return S_FALSE;
  // A missing array gives kFlqBadArgument here, while the late-bound route reaches SetBendOrder
  // and gets kFlqNotAnArray.
  if (!body || !FolquinArrayOf(bends)) {
    *result = kFlqBadArgument;
    return S_FALSE;
  }
  return ForwardMethod(result, [&] { return pThis->SetBendOrder(body, bends); }, MethodAnswer::FalseWhenNonZero);
}

HRESULT qmfqnCvInterface::XDispatch::SetDrawingFileNameForBody(IUnknown* body, BSTR name, long* result) {
  METHOD_PROLOGUE(qmfqnCvInterface, Dispatch)
  if (!result) return S_FALSE;
  if (!body) {
    *result = kFlqBadArgument;
    return S_FALSE;
  }
  return ForwardMethod(result, [&] { return pThis->SetDrawingFileName(body, CString(halvory::com::ToString(name))); },
                       MethodAnswer::FalseWhenNonZero);
}

HRESULT qmfqnCvInterface::XDispatch::GenerateDrawing(BSTR sheetFormat, BSTR outputFolder, VARIANT_BOOL perBody,
                                                     BSTR drawingName, VARIANT_BOOL overwrite, VARIANT* drawings,
                                                     long* result) {
  METHOD_PROLOGUE(qmfqnCvInterface, Dispatch)
  if (!result) return S_FALSE;
  // Refused before anything is generated, so the document of Init is kept and the client can call
  // again with a valid pointer.
  if (!drawings) {
    *result = kFlqBadArgument;
    return S_FALSE;
  }
  return ForwardMethod(result,
                       [&] {
                         // Comparing with VARIANT_FALSE takes any non-zero flag as true, so a
                         // client may pass 1 as well as the usual -1.
                         return pThis->GenerateDrawing(CString(halvory::com::ToString(sheetFormat)),
                                                       CString(halvory::com::ToString(outputFolder)), perBody != VARIANT_FALSE,
                                                       CString(halvory::com::ToString(drawingName)), overwrite != VARIANT_FALSE,
                                                       drawings);
                       },
                       MethodAnswer::FalseWhenNonZero);
}
