/*
 * Offers the geometry check to macros and other programs through one shared object, reachable by
 * late binding and by a typed interface that both end in the same methods. A caller starts with
 * Init, asks for counts, may then save a report or open the results page, and finishes with Close.
 * Each count runs its check at once, leaves the results in the document's driver and records the
 * check in the application's selection, which the results page call later tests. Outcomes travel
 * as status codes, mostly apart from the HRESULT.
 */
#include "tools/geometrycheck/qmtlvcvInterface.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "tools/geometrycheck/TlvCheckSelection.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/checks/DrtNaming.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "tools/geometrycheck/qmtlvReportGenerator.h"
#include "ui/qmRepWriter.h"

namespace {

using halvory::com::DispatchCall;
using halvory::platform::DispatchMap;

// The one instance, created by GetInstance and set back to null in OnFinalRelease.
qmtlvcvInterface* g_pTlvInterface = nullptr;
bool g_bTlvInitialised = false;
bool g_bOwnReferenceHeld = false;  // the creation reference of g_pTlvInterface

constexpr double kAutoPi = 3.14159265358979;

// Init's and the object's fresh selection: every check off, the five values 0, the two
// discontinuity values -1.
void ResetCheckSelection() {
  qmtlvCvApp* app = GetTlvApp();
  if (TlvCheckSelection* s = app ? app->GetCheckSelection() : nullptr) {
    *s = TlvCheckSelection();
    s->discontinuousEdgeValue = -1.0;
    s->discontinuousFaceValue = -1.0;
  }
}

// The switch and value of one check in the selection.
void SetSelection(int check, int on, double value, bool setValue) {
  qmtlvCvApp* app = GetTlvApp();
  TlvCheckSelection* s = app ? app->GetCheckSelection() : nullptr;
  if (!s) return;
  struct Slot {
    int* on;
    double* value;
  };
  // Indexed by check number, so the rows must stay in the order of the kTlv check constants. The
  // caller must pass a number from 0 to kTlvCheckCount - 1.
  const Slot slots[kTlvCheckCount] = {
      {&s->shortEdgeOn, &s->shortEdgeThreshold},       {&s->smallFaceOn, &s->smallFaceThreshold},
      {&s->sliverFaceOn, &s->sliverFaceThreshold},     {&s->knifeEdgeOn, &s->knifeEdgeAngle},
      {&s->knifeVertexOn, &s->knifeVertexAngle},       {&s->discontinuousEdgeOn, &s->discontinuousEdgeValue},
      {&s->discontinuousFaceOn, &s->discontinuousFaceValue}};
  *slots[check].on = on;
  // With setValue false the earlier value stays; Count uses this to switch a check off after
  // refusing its threshold.
  if (setValue) *slots[check].value = value;
}

bool AnyCheckSelected() {
  qmtlvCvApp* app = GetTlvApp();
  const TlvCheckSelection* s = app ? app->GetCheckSelection() : nullptr;
  return s && (s->shortEdgeOn || s->smallFaceOn || s->sliverFaceOn || s->knifeEdgeOn || s->knifeVertexOn ||
               s->discontinuousEdgeOn || s->discontinuousFaceOn);
}

void ClearCheck(qmtlvLibInterface& driver, int check) {
  switch (check) {
    case kTlvShortEdges: driver.ClearShortEdges(); break;
    case kTlvSmallFaces: driver.ClearSmallFaces(); break;
    case kTlvSliverFaces: driver.ClearSliverFaces(); break;
    case kTlvKnifeEdges: driver.ClearKnifeEdges(); break;
    case kTlvKnifeVertices: driver.ClearKnifeVertices(); break;
    case kTlvDiscontinuousEdges: driver.ClearDiscontinuousEdges(); break;
    // Whatever is not named above counts as discontinuous faces, here and in ViewSize, so a new
    // check needs its own case in both.
    default: driver.ClearDiscontinuousFaces(); break;
  }
}

std::size_t ViewSize(const qmtlvLibInterface& driver, int check) {
  switch (check) {
    case kTlvShortEdges: return driver.GetSortedShortEdges().size();
    case kTlvSmallFaces: return driver.GetSortedSmallFaces().size();
    case kTlvSliverFaces: return driver.GetSortedSliverFaces().size();
    case kTlvKnifeEdges: return driver.GetSortedKnifeEdges().size();
    case kTlvKnifeVertices: return driver.GetSortedKnifeVertices().size();
    case kTlvDiscontinuousEdges: return driver.GetSortedDiscontinuousEdges().size();
    default: return driver.GetSortedDiscontinuousFaces().size();
  }
}

// Drops the references CollectBodies handed out and empties the array, so calling it on an empty
// array does nothing.
void ReleaseBodies(QMFpArray<IBody2*>& bodies) {
  for (int i = 0; i < bodies.GetSize(); ++i)
    if (bodies[i]) bodies[i]->Release();
  bodies.RemoveAll();
}

// The status out-argument of a late-bound call: a long or a variant by reference.
void PutStatus(DispatchCall& call, UINT i, long value) {
  VARIANT* a = call.Arg(i);
  // An omitted status argument is allowed; the caller then only gets the count.
  if (!a || call.IsMissing(i)) return;
  // A caller with a typed long variable passes VT_BYREF | VT_I4, which is 0x4003. The next branch
  // takes a variant variable, 0x400C, and the last a bare VT_BYREF, 0x4000, whose pointer is also
  // treated as a variant. Other types are left unwritten.
  if (a->vt == (VT_BYREF | VT_I4) && a->plVal) {
    *a->plVal = value;
  } else if ((a->vt & VT_BYREF) && (a->vt & ~VT_BYREF) == VT_VARIANT && a->pvarVal) {
    // Frees a string or object the caller's variable may still hold before its type is
    // overwritten.
    VariantClear(a->pvarVal);
    a->pvarVal->vt = VT_I4;
    a->pvarVal->lVal = value;
  } else if (a->vt == VARTYPE(VT_BYREF | VT_EMPTY) && a->pvarVal) {
    VariantClear(a->pvarVal);
    a->pvarVal->vt = VT_I4;
    a->pvarVal->lVal = value;
  }
}

qmtlvcvInterface& Self(CCmdTarget& t) { return static_cast<qmtlvcvInterface&>(t); }

}  // namespace

// ---- the object ---------------------------------------------------------------------------------

qmtlvcvInterface::qmtlvcvInterface() {
  // Needed before GetIDispatch can hand out the object's dispatch interface.
  EnableAutomation();
  ResetCheckSelection();
}

qmtlvcvInterface::~qmtlvcvInterface() = default;

qmtlvcvInterface* qmtlvcvInterface::GetInstance() {
  if (!g_pTlvInterface) {
    // A new CCmdTarget starts with a reference count of 1. The module keeps that reference, so the
    // object survives its callers until ReleaseTlvAutomationObject gives it up.
    g_pTlvInterface = new qmtlvcvInterface;
    g_bOwnReferenceHeld = true;
  }
  return g_pTlvInterface;
}

qmtlvcvInterface* qmtlvcvInterface::Peek() { return g_pTlvInterface; }

bool qmtlvcvInterface::IsInitialised() { return g_bTlvInitialised; }

void qmtlvcvInterface::OnFinalRelease() {
  // Ends the session while the object is still whole. The code is ignored, as nobody is left to
  // receive it.
  Close();
  if (g_pTlvInterface == this) {
    // Cleared before the base call, which deletes the object, so that Peek cannot return a dead
    // pointer and GetInstance makes a new one.
    g_pTlvInterface = nullptr;
    g_bOwnReferenceHeld = false;
  }
  CCmdTarget::OnFinalRelease();
}

bool qmtlvcvInterface::InRange(double value, double low, bool lowInclusive, double high, bool highInclusive) {
  // An inclusive bound is widened by 1e-12 and an exclusive one narrowed by it, to absorb
  // rounding. With an inclusive low of 1e-8, values down to 9.999e-9 pass.
  const bool aboveLow = lowInclusive ? value >= low - 1e-12 : value > low + 1e-12;
  const bool belowHigh = highInclusive ? value <= high + 1e-12 : value < high - 1e-12;
  return aboveLow && belowHigh;
}

// Tests in a fixed order: active document, its check driver, then at least one body. The first
// failure decides the code, and doc is set even when one of the later tests fails.
long qmtlvcvInterface::EntryCheck(qmtlvCvDoc*& doc) {
  doc = GetTlvActiveDoc();
  if (!doc) return kTlvAutoNoDocument;
  if (!doc->GetLibInterface()) return kTlvAutoNotInitialised;
  QMFpArray<IBody2*> bodies;
  // The bodies are collected only to learn whether there are any, so their references go back at
  // once.
  const bool any = doc->CollectBodies(bodies);
  ReleaseBodies(bodies);
  return any ? kTlvAutoOk : kTlvAutoNoBody;
}

long qmtlvcvInterface::Init() {
  // Cleared first and set last, so an Init that fails at any step leaves the other methods
  // refusing to work, even after an earlier success.
  g_bTlvInitialised = false;
  qmtlvCvApp* app = GetTlvApp();
  if (qmcvAdminInterface* admin = GetTlvAdmin(); admin && admin->GetToolRunning(-1)) return kTlvAutoToolRunning;
  if (app && app->IsBusy()) return kTlvAutoBusy;
  // Without an application there is no document either, so past the next test app can be used
  // unchecked.
  qmtlvCvDoc* doc = app ? GetTlvActiveDoc() : nullptr;
  if (!doc) return kTlvAutoNoDocument;
  QMFpArray<IBody2*> bodies;
  const bool any = doc->CollectBodies(bodies);
  ReleaseBodies(bodies);
  if (!any) return kTlvAutoNoBody;
  doc->BeginSession();
  ResetCheckSelection();
  app->SetBusy(true);
  // Asked again because the document may have changed while the session was being started.
  if (!GetTlvActiveDoc()) return kTlvAutoNoDocument;
  g_bTlvInitialised = true;
  return kTlvAutoOk;
}

long qmtlvcvInterface::Count(int check, double threshold, long* status) {
  long code = kTlvAutoOk;
  // Relies on the numbering: checks up to kTlvKnifeVertices take a threshold, and the two
  // discontinuity checks come after them.
  const bool withValue = check <= kTlvKnifeVertices;
  if (withValue) {
    const bool angle = check == kTlvKnifeEdges || check == kTlvKnifeVertices;
    // Angles arrive in degrees and are compared in radians: 5 becomes about 0.0873. The accepted
    // range is 0.0001 to 180 degrees for angles, and 1e-8 to 20000 for lengths and areas.
    const bool inRange = angle ? InRange(threshold * kAutoPi / 180.0, 1e-4 * kAutoPi / 180.0, true, kAutoPi, true)
                               : InRange(threshold, 1e-8, true, 20000.0, true);
    if (!inRange) {
      // A refused threshold switches the check off but keeps its last value. It is tested before
      // the document, so kTlvAutoOutOfRange wins over a missing document or body.
      SetSelection(check, 0, 0.0, false);
      if (status) *status = kTlvAutoOutOfRange;
      return 0;
    }
  }
  qmtlvCvDoc* doc = nullptr;
  if ((code = EntryCheck(doc)) != kTlvAutoOk) {
    if (status) *status = code;
    return 0;
  }
  // Switched on before the check runs, so it counts as selected even if a body fails later. The
  // discontinuity checks store -1, the value a fresh selection has.
  SetSelection(check, 1, withValue ? threshold : -1.0, true);

  DrtParameters params;
  switch (check) {
    // The driver works with the supplement of the caller's angle, matching the conversion back in
    // the result tree. A threshold of 5 becomes 175 for vertices and 175.00000000001 for edges,
    // raised by the size of the angle tolerance set below.
    case kTlvKnifeEdges: params.SetAngle(180.0 - threshold + 1e-11); break;
    case kTlvKnifeVertices: params.SetAngle(180.0 - threshold); break;
    // The discontinuity checks also come here, with the 0 that their callers pass.
    default: params.SetThreshold(threshold); break;
  }
  params.SetAbsolute(1);
  params.SetLengthTolerance(1e-8);
  params.SetAreaTolerance(1e-16);
  params.SetAngleTolerance(1e-11);
  params.SetAngleLimit(181);
  params.SetMode(0);

  qmtlvLibInterface& driver = *doc->GetLibInterface();
  // Clears this check only: repeated calls do not add up, and the results of the other checks
  // remain for the report.
  ClearCheck(driver, check);
  QMFpArray<IBody2*> bodies;
  doc->CollectBodies(bodies);
  // A body that fails sets the status but does not stop the loop. The returned count may therefore
  // come with kTlvAutoBodyFailed and cover only part of the model.
  for (int b = 0; b < bodies.GetSize(); ++b) {
    // Names must be in place before the check runs on the body, and the same wrapper removes them
    // afterwards.
    const MILBody named(bodies[b]);
    if (DrtNameBody(named).code != 0) {
      code = kTlvAutoBodyFailed;
    } else if (driver.RunOneCheck(check, bodies[b], params).code != 0) {
      code = kTlvAutoBodyFailed;
    }
    // Names go on every path: a body left named would be met, stale, by the next check.
    if (DrtUnnameBody(named).code != 0) code = kTlvAutoBodyFailed;
  }
  ReleaseBodies(bodies);
  if (status) *status = code;
  return long(ViewSize(driver, check));
}

long qmtlvcvInterface::Counted(int check, double threshold, long* status) {
  long ignored = 0;
  // Binding to a local lets the code below write the status without testing for null each time.
  long& out = status ? *status : ignored;
  out = kTlvAutoOk;
  if (!g_bTlvInitialised) {
    out = kTlvAutoNotInitialised;
    // A count of -1 means that the check was never tried; Count itself returns 0 for a refused
    // threshold or a failed entry check. The status tells the cases apart.
    return -1;
  }
  if (!GetTlvActiveDoc()) {
    out = kTlvAutoNoDocument;
    return -1;
  }
  return Count(check, threshold, &out);
}

long qmtlvcvInterface::GetShortEdgesCount(double t, long* status) { return Counted(kTlvShortEdges, t, status); }
long qmtlvcvInterface::GetSmallFacesCount(double t, long* status) { return Counted(kTlvSmallFaces, t, status); }
long qmtlvcvInterface::GetSliverFacesCount(double t, long* status) { return Counted(kTlvSliverFaces, t, status); }
long qmtlvcvInterface::GetKnifeEdgesCount(double t, long* status) { return Counted(kTlvKnifeEdges, t, status); }
long qmtlvcvInterface::GetKnifeVerticesCount(double t, long* status) { return Counted(kTlvKnifeVertices, t, status); }
long qmtlvcvInterface::GetDiscontinuousEdgesCount(long* status) {
  return Counted(kTlvDiscontinuousEdges, 0.0, status);
}
long qmtlvcvInterface::GetDiscontinuousFacesCount(long* status) {
  return Counted(kTlvDiscontinuousFaces, 0.0, status);
}

long qmtlvcvInterface::SaveReport(const CString& path) { return SaveReport2(path, 0, 0); }

long qmtlvcvInterface::SaveReport2(const CString& path, int storeModel, int overwrite) {
  if (!g_bTlvInitialised) return kTlvAutoNotInitialised;
  if (!GetTlvActiveDoc()) return kTlvAutoNoDocument;
  qmtlvCvDoc* doc = nullptr;
  // Goes beyond the active document test above, since a report also needs the driver and a body.
  if (long code = EntryCheck(doc); code != kTlvAutoOk) return code;
  const CPathSplitter parts(path);
  const CString folder = parts.GetFolder();
  const CString name = parts.GetFileName();
  int code = kTlvAutoOk;
  // The folder the report went to: the location step trims the name and puts a bare name into
  // the report folder in use, so the given path need not lead there.
  CString written;
  {
    qmtlvReportGenerator report(doc);
    // Comes before the location step so that the whole save runs without asking the user.
    report.PrepareUnattended();
    // Reports failure through code; the report is written only when this leaves kTlvAutoOk.
    SetReportLocation(folder, name, overwrite == 1 ? 1 : 0, code);
    if (code == kTlvAutoOk) {
      written = GetReportPath();
      report.Write(name);
    }
    // Runs whether or not the report was written, and only after GetReportPath has been read into
    // written.
    DeleteReportWriter();
  }
  if (storeModel == 1 && code == kTlvAutoOk) {
    // The archive is named after the folder the report really went to, so that is also the name
    // tested for an existing attachment. With overwrite 0 an existing one is kept and
    // kTlvAutoArchiveExists returned, although the report itself has been written.
    const CString archive = CCvModelDoc::FolderArchiveName(written);
    if (!doc->HasAttachment(archive) || overwrite == 1)
      doc->AttachFolderArchive(written);
    else
      code = kTlvAutoArchiveExists;
  }
  return code;
}

long qmtlvcvInterface::ShowResultsDialog() {
  if (!g_bTlvInitialised) return kTlvAutoNotInitialised;
  if (!GetTlvActiveDoc()) return kTlvAutoNoDocument;
  qmtlvCvDoc* doc = nullptr;
  if (long code = EntryCheck(doc); code != kTlvAutoOk) return code;
  // An open page is never reused; the caller gets kTlvAutoPageOpen and has to close it first.
  if (doc->GetResultsPage()) return kTlvAutoPageOpen;
  // Init switches every check off and only counting switches them on, so at least one accepted
  // count must come before this call.
  if (!AnyCheckSelected()) return kTlvAutoNothingEnabled;
  qmtlvCvApp* app = GetTlvApp();
  app->SaveCheckSelection();
  if (!doc->ShowResultsPage()) return kTlvAutoPageOpen;
  qmPMPropPageTlvResults* page = doc->GetResultsPage();
  if (!page) return kTlvAutoPageOpen;
  // The settings rows are hidden before the results are filled in, since the thresholds were
  // already given with the counts.
  page->HideSettingsRows();
  doc->ClearSelection();
  // The stand-in host has no main window of its own to redraw: the part's graphics are.
  doc->RedrawGraphics();
  page->ShowResults();
  return kTlvAutoOk;
}

long qmtlvcvInterface::Close() {
  if (!g_bTlvInitialised) return kTlvAutoNotInitialised;
  qmtlvCvDoc* doc = GetTlvActiveDoc();
  if (!doc) return kTlvAutoNoDocument;
  long code = kTlvAutoOk;
  qmtlvCvApp* app = GetTlvApp();
  // While the results page is open, the session and the busy mark stay in place and
  // kTlvAutoPageOpen is returned. The caller can try again once the page is gone.
  if (!doc->GetResultsPage()) {
    doc->EndSession();
    app->SetBusy(false);
    if (qmcvAdminInterface* admin = GetTlvAdmin()) admin->ReSetToolRunning(kTlvToolId);
  } else {
    code = kTlvAutoPageOpen;
  }
  // The selection is saved in both cases, also when the open page prevented the session from
  // ending.
  app->SaveCheckSelection();
  return code;
}

// ---- late binding -------------------------------------------------------------------------------

const DispatchMap* qmtlvcvInterface::GetDispatchMap() const { return &GetThisDispatchMap(); }

const DispatchMap& qmtlvcvInterface::GetThisDispatchMap() {
  // Built once, on the first call, starting from the base class map so that its entries stay
  // reachable.
  static const DispatchMap map = [] {
    DispatchMap m(CCmdTarget::GetThisDispatchMap());
    using halvory::com::DispatchParams;
    auto plain = [&m](DISPID id, long (qmtlvcvInterface::*fn)()) {
      // Names are taken by id, so id 1 uses entry 0 and the table must follow the id order. The
      // inner lambda copies fn because it outlives this helper.
      m.Method(id, kTlvDispatchNames[id - 1], DispatchParams{}, [fn](CCmdTarget& t, DispatchCall& call) {
        call.SetResult(LONG((Self(t).*fn)()));
        return S_OK;
      });
    };
    auto counted = [&m](DISPID id, long (qmtlvcvInterface::*fn)(double, long*)) {
      m.Method(id, kTlvDispatchNames[id - 1], DispatchParams{VT_R8, VT_VARIANT},
               [fn](CCmdTarget& t, DispatchCall& call) {
                 double threshold = 0;
                 // An argument that cannot be converted ends the call with its HRESULT before any
                 // check runs.
                 if (HRESULT hr = call.GetDouble(0, threshold); FAILED(hr)) return hr;
                 long status = 0;
                 const long count = (Self(t).*fn)(threshold, &status);
                 // Written for refused calls too, where the count alone would not say why.
                 PutStatus(call, 1, status);
                 call.SetResult(LONG(count));
                 return S_OK;
               });
    };
    auto unvalued = [&m](DISPID id, long (qmtlvcvInterface::*fn)(long*)) {
      m.Method(id, kTlvDispatchNames[id - 1], DispatchParams{VT_VARIANT}, [fn](CCmdTarget& t, DispatchCall& call) {
        long status = 0;
        const long count = (Self(t).*fn)(&status);
        PutStatus(call, 0, status);
        call.SetResult(LONG(count));
        return S_OK;
      });
    };
    plain(1, &qmtlvcvInterface::Init);
    counted(2, &qmtlvcvInterface::GetShortEdgesCount);
    counted(3, &qmtlvcvInterface::GetSmallFacesCount);
    counted(4, &qmtlvcvInterface::GetSliverFacesCount);
    // Vertices come before edges here, and faces before edges below, unlike the order of the typed
    // methods. Callers may have bound to these ids, so they must not be rearranged.
    counted(5, &qmtlvcvInterface::GetKnifeVerticesCount);
    counted(6, &qmtlvcvInterface::GetKnifeEdgesCount);
    unvalued(7, &qmtlvcvInterface::GetDiscontinuousFacesCount);
    unvalued(8, &qmtlvcvInterface::GetDiscontinuousEdgesCount);
    m.Method(9, kTlvDispatchNames[8], DispatchParams{VT_BSTR}, [](CCmdTarget& t, DispatchCall& call) {
      std::string path;
      if (HRESULT hr = call.GetText(0, path); FAILED(hr)) return hr;
      call.SetResult(LONG(Self(t).SaveReport(CString(path))));
      return S_OK;
    });
    m.Method(10, kTlvDispatchNames[9], DispatchParams{VT_BSTR, VT_BOOL, VT_BOOL},
             [](CCmdTarget& t, DispatchCall& call) {
               std::string path;
               bool store = false, overwrite = false;
               if (HRESULT hr = call.GetText(0, path); FAILED(hr)) return hr;
               if (HRESULT hr = call.GetBool(1, store); FAILED(hr)) return hr;
               if (HRESULT hr = call.GetBool(2, overwrite); FAILED(hr)) return hr;
               // Passes plain 1 or 0, because SaveReport2 compares its switches with 1 exactly.
               call.SetResult(LONG(Self(t).SaveReport2(CString(path), store ? 1 : 0, overwrite ? 1 : 0)));
               return S_OK;
             });
    plain(11, &qmtlvcvInterface::ShowResultsDialog);
    plain(12, &qmtlvcvInterface::Close);
    return m;
  }();
  return map;
}

BEGIN_INTERFACE_MAP(qmtlvcvInterface, CCmdTarget)
INTERFACE_PART(qmtlvcvInterface, IID_OF(ITolvane), Dispatch)
END_INTERFACE_MAP()

// ---- the typed interface ------------------------------------------------------------------------

HRESULT qmtlvcvInterface::XDispatch::QueryInterface(REFIID riid, void** ppv) {
  // Identity and reference count belong to the outer object, so this part never lives or dies
  // separately from it.
  return m_pOuter->ExternalQueryInterface(&riid, ppv);
}
ULONG qmtlvcvInterface::XDispatch::AddRef() { return m_pOuter->ExternalAddRef(); }
ULONG qmtlvcvInterface::XDispatch::Release() { return m_pOuter->ExternalRelease(); }
HRESULT qmtlvcvInterface::XDispatch::GetTypeInfoCount(UINT* count) {
  // FALSE asks for the dispatch interface without adding a reference, so none of these forwards
  // has to release it.
  return m_pOuter->GetIDispatch(FALSE)->GetTypeInfoCount(count);
}
HRESULT qmtlvcvInterface::XDispatch::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
  return m_pOuter->GetIDispatch(FALSE)->GetTypeInfo(index, lcid, info);
}
HRESULT qmtlvcvInterface::XDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                                   DISPID* ids) {
  return m_pOuter->GetIDispatch(FALSE)->GetIDsOfNames(riid, names, count, lcid, ids);
}
HRESULT qmtlvcvInterface::XDispatch::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* p,
                                            VARIANT* r, EXCEPINFO* e, UINT* a) {
  return m_pOuter->GetIDispatch(FALSE)->Invoke(id, riid, lcid, flags, p, r, e, a);
}

HRESULT qmtlvcvInterface::XDispatch::Init(long* result) {
  METHOD_PROLOGUE(qmtlvcvInterface, Dispatch)
  const long code = pThis->Init();
  if (result) *result = code;
  // S_FALSE still passes a SUCCEEDED test, so a caller must look at it or at result to notice a
  // refused Init. The other typed methods return S_OK whatever their code.
  return code == kTlvAutoOk ? S_OK : S_FALSE;
}

// Each use defines one typed method that forwards to the object's method of the same name. A null
// status is fine, because Counted substitutes a local.
#define TLV_TYPED_COUNT(Name)                                                               \
  HRESULT qmtlvcvInterface::XDispatch::Name(double threshold, long* status, long* result) { \
    METHOD_PROLOGUE(qmtlvcvInterface, Dispatch)                                             \
    const long count = pThis->Name(threshold, status);                                      \
    if (result) *result = count;                                                            \
    return S_OK;                                                                            \
  }
TLV_TYPED_COUNT(GetShortEdgesCount)
TLV_TYPED_COUNT(GetSmallFacesCount)
TLV_TYPED_COUNT(GetSliverFacesCount)
TLV_TYPED_COUNT(GetKnifeEdgesCount)
TLV_TYPED_COUNT(GetKnifeVerticesCount)
#undef TLV_TYPED_COUNT

HRESULT qmtlvcvInterface::XDispatch::GetDiscontinuousEdgesCount(long* status, long* result) {
  // Recovers the outer object from this nested part and names it pThis, which the next line uses.
  METHOD_PROLOGUE(qmtlvcvInterface, Dispatch)
  const long count = pThis->GetDiscontinuousEdgesCount(status);
  if (result) *result = count;
  return S_OK;
}

HRESULT qmtlvcvInterface::XDispatch::GetDiscontinuousFacesCount(long* status, long* result) {
  METHOD_PROLOGUE(qmtlvcvInterface, Dispatch)
  const long count = pThis->GetDiscontinuousFacesCount(status);
  if (result) *result = count;
  return S_OK;
}

HRESULT qmtlvcvInterface::XDispatch::SaveReport(BSTR path, long* result) {
  METHOD_PROLOGUE(qmtlvcvInterface, Dispatch)
  const long code = pThis->SaveReport(CString(halvory::com::ToString(path)));
  if (result) *result = code;
  return S_OK;
}

HRESULT qmtlvcvInterface::XDispatch::SaveReport2(BSTR path, VARIANT_BOOL storeModel, VARIANT_BOOL overwrite,
                                                 long* result) {
  // VARIANT_TRUE is -1, so the switches are turned into 1 or 0 below; passed on raw, they would
  // fail the comparisons with 1 in SaveReport2.
  METHOD_PROLOGUE(qmtlvcvInterface, Dispatch)
  const long code = pThis->SaveReport2(CString(halvory::com::ToString(path)), storeModel != 0 ? 1 : 0,
                                       overwrite != 0 ? 1 : 0);
  if (result) *result = code;
  return S_OK;
}

HRESULT qmtlvcvInterface::XDispatch::ShowResultsDialog(long* result) {
  METHOD_PROLOGUE(qmtlvcvInterface, Dispatch)
  const long code = pThis->ShowResultsDialog();
  if (result) *result = code;
  return S_OK;
}

HRESULT qmtlvcvInterface::XDispatch::Close(long* result) {
  METHOD_PROLOGUE(qmtlvcvInterface, Dispatch)
  const long code = pThis->Close();
  if (result) *result = code;
  return S_OK;
}

void ReleaseTlvAutomationObject() {
  // Once only: a second call must not take a reference a macro holds.
  if (!g_bOwnReferenceHeld) return;
  // Cleared before the release, which may destroy the object at once. If a caller still holds a
  // reference, the object lives on until that one is released.
  g_bOwnReferenceHeld = false;
  if (qmtlvcvInterface* object = qmtlvcvInterface::Peek()) object->ExternalRelease();
}

// ---- exports ------------------------------------------------------------------------------------

extern "C" {

// The entry point through which a program gets the object. The pointer returned carries a
// reference for the caller, on top of the module's own. An application object is made only if none
// exists yet, so later calls do not initialise it again.
TOLVANE_EXPORT HRESULT GetToolObject(ICorvane* host, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!GetTlvAppObject()) {
    auto* app = new qmtlvCvApp;
    // A failed start removes the application object and leaves the output null.
    if (!app->Init(host)) {
      delete app;
      return E_FAIL;
    }
  }
  *object = qmtlvcvInterface::GetInstance()->GetIDispatch(TRUE);
  return S_OK;
}

TOLVANE_EXPORT int HasAutomationObject() {
  qmtlvcvInterface* object = qmtlvcvInterface::Peek();
  // While the module holds its creation reference, a count of 1 means nobody else uses the object,
  // and 2 or more that a caller does.
  return object && object->GetRefCount() > 1 ? 1 : 0;
}

}  // extern "C"
