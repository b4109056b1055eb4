/*
 * Runs the small-feature search for automation callers and settles who owns the feature references
 * it yields. Late-bound calls come through the dispatch map and typed calls through the embedded
 * interface part; a search from either goes through ApsSearch, which refills the arrays and flags
 * shared at file scope. A fetch runs no search: it reads what the last one left, so a search has
 * to come first. The global object pointer holds no reference, so the last caller's release ends
 * the object and empties the shared state.
 */
#include "featurefind/qmAutoPartSimpInterface.h"

#include "featurefind/qmSmallFeatureSearch.h"
#include "featurefind/qmrvnApp.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"

using halvory::com::DispatchCall;
using halvory::platform::DispatchMap;

namespace {

// The process-wide state of the object.
qmAutoPartSimpInterface* g_pAutoPartSimp = nullptr;
QMFpArray<IFeature*> g_apsFound;
QMFpArray<qmAPSFeature*> g_apsRecords;
// A count ran a search whose features the array holds.
bool g_bApsResultsHeld = false;
// The array's references went to a caller with a fetch.
bool g_bApsHandedOut = false;

// The references of the last search nobody took go back, the records go with their models.
void ApsReleaseUntaken() {
  // Reads the flags of the previous search and leaves resetting them to the caller. After a fetch
  // the pointers are still in the array but their references belong to whoever fetched them, so a
  // Release here would take away a reference that caller counts on.
  if (g_bApsResultsHeld && !g_bApsHandedOut)
    for (IFeature*& feature : g_apsFound) {
      if (feature) feature->Release();
      feature = nullptr;
    }
  g_apsFound.RemoveAll();
  DeleteCandidateRecords(g_apsRecords, true);
}

// A search on the work document with the array's earlier references settled first.
long ApsSearch(double fillet, double chamfer, double hole, double extrude, int marked, long* error) {
  // Has to run before the flags are reset: with g_bApsHandedOut already false, references a caller
  // took would be released here too.
  ApsReleaseUntaken();
  // Set whatever the outcome of the search, so features collected before a failure are still
  // released later.
  g_bApsResultsHeld = true;
  g_bApsHandedOut = false;
  int code = -1;
  const int count = FindSimplifiableFeatures(fillet, chamfer, hole, extrude, marked, &code, g_apsFound, g_apsRecords);
  if (error) *error = code;
  return count;
}

// An out-argument of a late-bound call: a long or a variant by reference.
void ApsPutOutLong(DispatchCall& call, UINT i, long value) {
  // An argument left out or of another type is skipped silently; the call itself still succeeds.
  VARIANT* a = call.Arg(i);
  if (!a || call.IsMissing(i)) return;
  if (a->vt == (VT_BYREF | VT_I4) && a->plVal) {
    *a->plVal = value;
  } else if ((a->vt == (VT_BYREF | VT_VARIANT) || a->vt == VARTYPE(VT_BYREF | VT_EMPTY)) && a->pvarVal) {
    // A variant by reference (some callers mark an empty one VT_BYREF | VT_EMPTY).
    VariantClear(a->pvarVal);
    // The caller's variant was cleared first because it may own something, a string for example,
    // that overwriting vt would leak.
    a->pvarVal->vt = VT_I4;
    a->pvarVal->lVal = value;
  }
}

qmAutoPartSimpInterface& Self(CCmdTarget& t) { return static_cast<qmAutoPartSimpInterface&>(t); }

// The six arguments of both methods: four factors, the flag (read as a truth value), the error
// code out-argument.
HRESULT ApsReadArguments(DispatchCall& call, double factors[4], bool& marked) {
  // The first argument that cannot be read ends the call before a search starts, so the earlier
  // results stay. Argument 5 is left to ApsPutOutLong.
  for (UINT i = 0; i < 4; ++i)
    if (HRESULT hr = call.GetDouble(i, factors[i]); FAILED(hr)) return hr;
  return call.GetBool(4, marked);
}

}  // namespace

IMPLEMENT_DYNCREATE(qmAutoPartSimpInterface, CCmdTarget)

qmAutoPartSimpInterface::qmAutoPartSimpInterface() {
  EnableAutomation();
  // A new object starts from nothing.
  g_apsFound.RemoveAll();
  DeleteCandidateRecords(g_apsRecords, true);
  g_bApsResultsHeld = false;
  g_bApsHandedOut = false;
}

qmAutoPartSimpInterface::~qmAutoPartSimpInterface() {
  // The comparison keeps another instance, which dynamic creation allows, from clearing the
  // pointer to the object the export hands out.
  if (g_pAutoPartSimp == this) g_pAutoPartSimp = nullptr;
}

qmAutoPartSimpInterface* qmAutoPartSimpInterface::Peek() { return g_pAutoPartSimp; }

void qmAutoPartSimpInterface::OnFinalRelease() {
  qmrvnApp* app = GetRVNApp();
  if (auto* doc = dynamic_cast<CCvPartDoc*>(app ? app->GetWorkDoc() : nullptr)) doc->FreeVolumeMaps();
  ApsReleaseUntaken();
  if (g_pAutoPartSimp == this) g_pAutoPartSimp = nullptr;
  g_bApsResultsHeld = false;
  g_bApsHandedOut = false;
  // The base class deletes the object, so this stays the last call. The global pointer is already
  // null by then, and the next export call makes a new object.
  CCmdTarget::OnFinalRelease();
}

long qmAutoPartSimpInterface::GetSimplifiedFeaturesCount(double filletFactor, double chamferFactor, double holeFactor,
                                                         double extrudeFactor, bool markedExtrudes, long* error) {
  if (error) *error = -1;
  // The records stay until the next search or the final release; the other two search methods
  // delete them at once.
  return ApsSearch(filletFactor, chamferFactor, holeFactor, extrudeFactor, markedExtrudes ? 1 : 0, error);
}

halvory::com::Variant qmAutoPartSimpInterface::GetSimplifiedFeatures(double filletFactor, double chamferFactor,
                                                                     double holeFactor, double extrudeFactor,
                                                                     bool markedExtrudes, long* error) {
  halvory::com::Variant result;
  long code = -1;
  const long count = ApsSearch(filletFactor, chamferFactor, holeFactor, extrudeFactor, markedExtrudes ? 1 : 0, &code);
  if (error) *error = code;
  DeleteCandidateRecords(g_apsRecords, true);
  if (count <= 0 || code != 0) return result;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(g_apsFound.GetSize()));
  if (!array) return result;
  for (LONG i = 0; i < LONG(g_apsFound.GetSize()); ++i)
    // The array's element takes a reference of its own.
    SafeArrayPutElement(array, &i, g_apsFound[int(i)]);
  // The references in g_apsFound stay with the object and g_bApsHandedOut is untouched, so a later
  // fetch can still hand them out.
  result.vt = VT_ARRAY | VT_UNKNOWN;
  result.parray = array;
  return result;
}

// VARIANT_TRUE is -1, so a caller that passes 1 gets a search with the flag at 0.
HRESULT qmAutoPartSimpInterface::CountSimplifiedFeatures(double filletFactor, double chamferFactor, double holeFactor,
                                                         double extrudeFactor, VARIANT_BOOL markedExtrudes,
                                                         long* error, long* count) {
  long code = -1;
  // Only VARIANT_TRUE is the flag; another non-zero value is not.
  const long found =
      ApsSearch(filletFactor, chamferFactor, holeFactor, extrudeFactor, markedExtrudes == VARIANT_TRUE ? 1 : 0, &code);
  if (error) *error = code;
  if (count) *count = found;
  DeleteCandidateRecords(g_apsRecords, true);
  // S_FALSE passes a SUCCEEDED test, so a caller has to compare with S_OK or read the error code.
  // The count is stored either way.
  return code == 0 ? S_OK : S_FALSE;
}

HRESULT qmAutoPartSimpInterface::FetchSimplifiedFeatures(long* status, long* count, IFeature** features) {
  if (!status || !count) return E_POINTER;
  *status = -1;
  if (!g_bApsResultsHeld) {
    *status = 1;
    return S_FALSE;
  }
  // On entry *count is the room in the caller's array. With three features and room for two, no
  // pointer is written and g_bApsHandedOut keeps its value, so the caller can try again with a
  // larger array. With nothing found, a null array is accepted.
  if (g_apsFound.GetSize() > *count || (g_apsFound.GetSize() > 0 && !features)) {
    *status = 2;
    *count = 0;
    return S_FALSE;
  }
  for (int i = 0; i < g_apsFound.GetSize(); ++i) {
    IFeature* feature = g_apsFound[i];
    if (!feature) continue;
    // The first fetch passes on the search's own reference, so the feature's count does not
    // change; a second fetch adds one, and the callers then have two to release.
    if (g_bApsHandedOut) feature->AddRef();
    features[i] = feature;
  }
  *count = g_apsFound.GetSize();
  // Set after the loop because the loop tests it: set earlier, the first fetch would add a
  // reference that nobody releases.
  g_bApsHandedOut = true;
  return S_OK;
}

// ---- late binding ---------------------------------------------------------------------------------

const DispatchMap* qmAutoPartSimpInterface::GetDispatchMap() const { return &GetThisDispatchMap(); }

const DispatchMap& qmAutoPartSimpInterface::GetThisDispatchMap() {
  static const DispatchMap map = [] {
    DispatchMap m(CCmdTarget::GetThisDispatchMap());
    using halvory::com::DispatchParams;
    // VT_VARIANT for the last argument lets the error code's target arrive as a long or as a
    // variant by reference.
    const DispatchParams params{VT_R8, VT_R8, VT_R8, VT_R8, VT_BOOL, VT_VARIANT};
    m.Method(1, "GetSimplifiedFeaturesCount", params, [](CCmdTarget& t, DispatchCall& call) {
      double f[4] = {};
      bool marked = false;
      if (HRESULT hr = ApsReadArguments(call, f, marked); FAILED(hr)) return hr;
      long error = -1;
      const long count = Self(t).GetSimplifiedFeaturesCount(f[0], f[1], f[2], f[3], marked, &error);
      ApsPutOutLong(call, 5, error);
      call.SetResult(LONG(count));
      return S_OK;
    });
    m.Method(2, "GetSimplifiedFeatures", params, [](CCmdTarget& t, DispatchCall& call) {
      double f[4] = {};
      bool marked = false;
      if (HRESULT hr = ApsReadArguments(call, f, marked); FAILED(hr)) return hr;
      long error = -1;
      halvory::com::Variant features = Self(t).GetSimplifiedFeatures(f[0], f[1], f[2], f[3], marked, &error);
      ApsPutOutLong(call, 5, error);
      call.SetResult(std::move(features));
      return S_OK;
    });
    return m;
  }();
  return map;
}

BEGIN_INTERFACE_MAP(qmAutoPartSimpInterface, CCmdTarget)
INTERFACE_PART(qmAutoPartSimpInterface, IID_OF(IAutoPartSimp), AutoPartSimp)
END_INTERFACE_MAP()

// ---- the typed interface: every entry runs with the tool's resources ------------------------------

HRESULT qmAutoPartSimpInterface::XAutoPartSimp::QueryInterface(REFIID riid, void** ppv) {
  qmrvnResourceScope scope;
  return m_pOuter->ExternalQueryInterface(&riid, ppv);
}
ULONG qmAutoPartSimpInterface::XAutoPartSimp::AddRef() {
  qmrvnResourceScope scope;
  return m_pOuter->ExternalAddRef();
}
ULONG qmAutoPartSimpInterface::XAutoPartSimp::Release() {
  qmrvnResourceScope scope;
  // The last release deletes the object this part is embedded in, so no member may be touched
  // afterwards.
  return m_pOuter->ExternalRelease();
}
HRESULT qmAutoPartSimpInterface::XAutoPartSimp::GetTypeInfoCount(UINT* count) {
  qmrvnResourceScope scope;
  // FALSE asks for the pointer without a new reference, so nothing has to be released after the
  // forwarded call.
  return m_pOuter->GetIDispatch(FALSE)->GetTypeInfoCount(count);
}
HRESULT qmAutoPartSimpInterface::XAutoPartSimp::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
  qmrvnResourceScope scope;
  return m_pOuter->GetIDispatch(FALSE)->GetTypeInfo(index, lcid, info);
}
HRESULT qmAutoPartSimpInterface::XAutoPartSimp::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                                              DISPID* ids) {
  qmrvnResourceScope scope;
  return m_pOuter->GetIDispatch(FALSE)->GetIDsOfNames(riid, names, count, lcid, ids);
}
HRESULT qmAutoPartSimpInterface::XAutoPartSimp::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* p,
                                                       VARIANT* r, EXCEPINFO* e, UINT* a) {
  qmrvnResourceScope scope;
  // Late-bound calls made on the typed interface reach the same dispatch map this way.
  return m_pOuter->GetIDispatch(FALSE)->Invoke(id, riid, lcid, flags, p, r, e, a);
}
HRESULT qmAutoPartSimpInterface::XAutoPartSimp::CountSimplifiedFeatures(double filletFactor, double chamferFactor,
                                                                        double holeFactor, double extrudeFactor,
                                                                        VARIANT_BOOL markedExtrudes, long* error,
                                                                        long* count) {
  METHOD_PROLOGUE(qmAutoPartSimpInterface, AutoPartSimp)
  qmrvnResourceScope scope;
  return pThis->CountSimplifiedFeatures(filletFactor, chamferFactor, holeFactor, extrudeFactor, markedExtrudes, error,
                                        count);
}
HRESULT qmAutoPartSimpInterface::XAutoPartSimp::FetchSimplifiedFeatures(long* status, long* count,
                                                                        IFeature** features) {
  METHOD_PROLOGUE(qmAutoPartSimpInterface, AutoPartSimp)
  qmrvnResourceScope scope;
  return pThis->FetchSimplifiedFeatures(status, count, features);
}

// ---- the export's work --------------------------------------------------------------------------

long GetAutoPartSimplificationObject(ICorvane* host, IDispatch** out) {
  if (!out) return E_POINTER;
  bool created = false;
  if (!g_pAutoPartSimp) {
    // A new CCmdTarget starts with a count of one. The first caller gets that reference, a second
    // raises the count to two, and the object goes when both are released.
    g_pAutoPartSimp = new qmAutoPartSimpInterface;
    created = true;
  }
  // A new object hands its first reference over; an existing one gets one more.
  *out = g_pAutoPartSimp->GetIDispatch(created ? FALSE : TRUE);
  if (!GetRVNApp() && host) {
    qmrvnResourceScope scope;
    ICorvane* corvane = nullptr;
    host->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&corvane));
    auto* app = new qmrvnApp;
    // The application takes its own reference in Init.
    app->Init(corvane);
    // Gives back the reference of the query above; a query that failed left corvane null.
    if (corvane) corvane->Release();
  }
  return 0;
}
