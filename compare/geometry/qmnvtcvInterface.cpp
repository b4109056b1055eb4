/*
 * Lets macros run a geometry comparison through one shared object, either by late binding (the
 * dispatch map) or through the typed COM interface. Both routes convert their arguments to
 * CString, long and bool and end in the same methods, which hand the work to qmnvtCvAPI and return
 * a qmError_e code as a plain long. The comparison itself belongs to the application in m_pTheApp,
 * not to this object, so the result of one call is still there for a later save or Close. The
 * comparing calls first start that application if there is none; Close does not.
 */
#include "compare/geometry/qmnvtcvInterface.h"

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "platform/host/ICorvane.h"

using halvory::com::DispatchCall;
using halvory::com::DispatchParams;
using halvory::platform::DispatchMap;

namespace {

// Holds no reference. OnFinalRelease and the destructor both clear it, so it cannot point to an
// object that has gone.
qmnvtcvInterface* g_pNvtInterface = nullptr;

// The current comparison's result dialog, or null.
CWnd* AutoResultDialog() {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  return set ? set->GetResultDialog() : nullptr;
}

}  // namespace

IMPLEMENT_DYNCREATE(qmnvtcvInterface, CCmdTarget)

bool NvtEnsureApplication(ICorvane* host) {
  // A running application is used as it is, and the host passed in is then ignored.
  if (m_pTheApp) return true;
  if (!host) return false;
  m_pTheApp = new CAddInApp(host);
  // The global is already set while Start runs. If the start fails it is cleared again, so the
  // next call makes a new attempt instead of finding a half-started application.
  if (m_pTheApp->Start()) return true;
  m_pTheApp->Terminate();
  delete m_pTheApp;
  m_pTheApp = nullptr;
  return false;
}

// MFC gives out an IDispatch only for an object with automation enabled, and NvtGetToolObject2
// depends on that.
qmnvtcvInterface::qmnvtcvInterface() { EnableAutomation(); }

qmnvtcvInterface::~qmnvtcvInterface() {
  if (g_pNvtInterface == this) g_pNvtInterface = nullptr;
  // Gives back the reference GetOrCreate took on the host.
  if (m_pHost) m_pHost->Release();
}

// The host is stored only when the object is made; a later call with another host gets the
// existing object, still tied to its first one. The created flag tells the caller whether the
// reference that comes with construction is still to be handed on.
qmnvtcvInterface* qmnvtcvInterface::GetOrCreate(ICorvane* host, bool* created) {
  if (created) *created = false;
  if (g_pNvtInterface) return g_pNvtInterface;
  if (created) *created = true;
  g_pNvtInterface = new qmnvtcvInterface;
  g_pNvtInterface->m_pHost = host;
  if (host) host->AddRef();
  return g_pNvtInterface;
}

qmnvtcvInterface* qmnvtcvInterface::Peek() { return g_pNvtInterface; }

bool qmnvtcvInterface::EnsureApplication() { return NvtEnsureApplication(m_pHost); }

// A comparison with an open result dialog is left alone, because that dialog still shows it.
void qmnvtcvInterface::OnFinalRelease() {
  if (m_pTheApp) {
    CDiffSet* current = m_pTheApp->GetCurrentDiffSet();
    if (current && !current->GetResultDialog()) m_pTheApp->DeleteDiffSet(current);
  }
  if (g_pNvtInterface == this) g_pNvtInterface = nullptr;
  // In MFC the base call deletes the object, so no member may be touched after it.
  CCmdTarget::OnFinalRelease();
}

// The short form: Nuvanta(a, b, op, out, r) becomes Nuvanta2(a, "", b, "", op, out, r, true,
// true), with empty configuration names and both switches on.
long qmnvtcvInterface::Nuvanta(CString path1, CString path2, long operation, long output, CString reportPath) {
  return Nuvanta2(path1, CString(), path2, CString(), operation, output, reportPath, true, true);
}

long qmnvtcvInterface::Nuvanta2(CString path1, CString config1, CString path2, CString config2, long operation,
                                long output, CString reportPath, bool attach, bool overwrite) {
  qmError_e code = qmErrNone;
  // A failed start is answered with the same code that Close gives when there is nothing to close.
  if (!EnsureApplication()) return qmErrNoComparison;
  qmnvtCvAPI::Nuvanta2(path1, config1, path2, config2, qmNvtOperationOption_e(operation), output, reportPath,
                       attach ? 1 : 0, overwrite ? 1 : 0, code);
  return code;
}

// The two statuses are read as well as written: their incoming values are passed on as starting
// values. If the application does not start, they stay untouched.
long qmnvtcvInterface::Nuvanta3(CString path1, CString config1, CString path2, CString config2, long operation,
                                long output, CString reportPath, bool attach, bool overwrite, long& volumeStatus,
                                long& faceStatus) {
  qmError_e code = qmErrNone;
  if (!EnsureApplication()) return qmErrNoComparison;
  DiffStatus volume = DiffStatus(volumeStatus), face = DiffStatus(faceStatus);
  qmnvtCvAPI::Nuvanta3(path1, config1, path2, config2, qmNvtOperationOption_e(operation), output, reportPath,
                       attach ? 1 : 0, overwrite ? 1 : 0, volume, face, code);
  volumeStatus = volume;
  faceStatus = face;
  return code;
}

// The progress bar is set visible first, so this happens even when the call ends in an error. No
// application or an empty list gives qmErrNoComparison, while a list without a current comparison
// counts as success.
long qmnvtcvInterface::Close() {
  qmnvtCvAPI::SetPrgBarVisibility(true);
  if (!m_pTheApp || m_pTheApp->GetDiffSets().empty()) return qmErrNoComparison;
  CDiffSet* current = m_pTheApp->GetCurrentDiffSet();
  if (!current) return qmErrNone;
  if (current->GetResultDialog()) return qmErrResultDialogOpen;
  m_pTheApp->DeleteDiffSet(current);
  return qmErrNone;
}

long qmnvtcvInterface::SaveCompareVolumeResults(CString path) {
  if (AutoResultDialog()) return qmErrResultDialogOpen;
  // Any code but qmErrNone ends the call here, before the save is tried.
  const qmError_e code = qmnvtCvAPI::CorrectVolDiffFileName(path);
  if (code != qmErrNone) return code;
  return qmnvtCvAPI::SilentSaveVolDiff(true, path);
}

HRESULT NvtGetToolObject2(ICorvane* host, IDispatch** out) {
  // The result is S_OK even when no object is handed over, so a caller has to look at *out. The
  // application is started before out is tested, so a null out still starts it.
  if (!NvtEnsureApplication(host) || !out) return S_OK;
  bool created = false;
  qmnvtcvInterface* object = qmnvtcvInterface::GetOrCreate(host, &created);
  // A new object hands over its first reference; an existing one gets one more.
  *out = object->GetIDispatch(created ? FALSE : TRUE);
  return S_OK;
}

// ---- Late binding: dispatch ids are the methods' positions --------------------------------------

namespace {

qmnvtcvInterface& Self(CCmdTarget& t) { return static_cast<qmnvtcvInterface&>(t); }

// The texts, numbers and switches a method reads, in the order given; the first that does not
// convert refuses the call.
struct AutoArgs {
  DispatchCall& call;
  // The first failure sticks: later reads are skipped and give an empty text, 0 or false. A
  // handler can therefore read all its arguments and test hr once before it acts.
  HRESULT hr = S_OK;
  CString Text(UINT i) {
    std::string text;
    if (SUCCEEDED(hr)) hr = call.GetText(i, text);
    return CString(text);
  }
  long Number(UINT i) {
    LONG value = 0;
    if (SUCCEEDED(hr)) hr = call.GetInt(i, value);
    return value;
  }
  bool Switch(UINT i) {
    bool value = false;
    if (SUCCEEDED(hr)) hr = call.GetBool(i, value);
    return value;
  }
};

// A status passed by reference: the caller's long itself, or a variant (of any kind so far)
// that is given one.
class AutoStatus {
 public:
  // A missing argument leaves m_arg null, so the value stays "not run" and Store does nothing. A
  // variant holding a text also starts as "not run", but Store still replaces its content.
  AutoStatus(DispatchCall& call, UINT i) : m_arg(call.IsMissing(i) ? nullptr : call.Arg(i)) {
    if (IsLong()) m_value = *m_arg->plVal;
    else if (IsVariant() && m_arg->pvarVal->vt == VT_I4) m_value = m_arg->pvarVal->lVal;
  }
  long& Value() { return m_value; }
  void Store() {
    if (IsLong()) {
      *m_arg->plVal = m_value;
    } else if (IsVariant()) {
      // Clearing first frees a string or object the variant may hold; overwriting the type alone
      // would leak it.
      VariantClear(m_arg->pvarVal);
      m_arg->pvarVal->vt = VT_I4;
      m_arg->pvarVal->lVal = m_value;
    }
  }

 private:
  bool IsLong() const { return m_arg && m_arg->vt == (VT_BYREF | VT_I4) && m_arg->plVal; }
  // A bare VT_BYREF, whose base is VT_EMPTY, is accepted like VT_BYREF | VT_VARIANT. VT_BYREF |
  // VT_BSTR has the base VT_BSTR and is refused, so nothing is written through a pointer of
  // another type.
  bool IsVariant() const {
    const VARTYPE base = m_arg ? VARTYPE(m_arg->vt & ~VT_BYREF) : VARTYPE(VT_EMPTY);
    return m_arg && (m_arg->vt & VT_BYREF) && (base == VT_VARIANT || base == VT_EMPTY) && m_arg->pvarVal;
  }

  VARIANT* m_arg;
  long m_value = DiffStatusNotRun;
};

}  // namespace

const DispatchMap* qmnvtcvInterface::GetDispatchMap() const { return &GetThisDispatchMap(); }

const DispatchMap& qmnvtcvInterface::GetThisDispatchMap() {
  // Built once, on the first call, starting from a copy of the base class's map. Clients may keep
  // an id they have looked up, so a number must stay with its method.
  static const DispatchMap map = [] {
    DispatchMap m(CCmdTarget::GetThisDispatchMap());
    m.Method(1, "Nuvanta", DispatchParams{VT_BSTR, VT_BSTR, VT_I4, VT_I4, VT_BSTR},
             [](CCmdTarget& t, DispatchCall& call) {
               AutoArgs a{call};
               const CString path1 = a.Text(0), path2 = a.Text(1);
               const long operation = a.Number(2), output = a.Number(3);
               const CString report = a.Text(4);
               if (FAILED(a.hr)) return a.hr;
               call.SetResult(LONG(Self(t).Nuvanta(path1, path2, operation, output, report)));
               return S_OK;
             });
    // Reads the nine arguments that Nuvanta2 and Nuvanta3 share. The report path is argument 6 but
    // lands in texts[4], after the four paths and configurations. The handlers capture this helper
    // by value because they outlive the function that builds the map.
    auto nine = [](AutoArgs& a, CString (&texts)[5], long (&numbers)[2], bool (&switches)[2]) {
      texts[0] = a.Text(0);
      texts[1] = a.Text(1);
      texts[2] = a.Text(2);
      texts[3] = a.Text(3);
      numbers[0] = a.Number(4);
      numbers[1] = a.Number(5);
      texts[4] = a.Text(6);
      switches[0] = a.Switch(7);
      switches[1] = a.Switch(8);
    };
    m.Method(2, "Nuvanta2", DispatchParams{VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_I4, VT_I4, VT_BSTR, VT_BOOL, VT_BOOL},
             [nine](CCmdTarget& t, DispatchCall& call) {
               AutoArgs a{call};
               CString s[5];
               long n[2] = {};
               bool b[2] = {};
               nine(a, s, n, b);
               if (FAILED(a.hr)) return a.hr;
               call.SetResult(LONG(Self(t).Nuvanta2(s[0], s[1], s[2], s[3], n[0], n[1], s[4], b[0], b[1])));
               return S_OK;
             });
    m.Method(3, "Nuvanta3",
             DispatchParams{VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_I4, VT_I4, VT_BSTR, VT_BOOL, VT_BOOL, VT_VARIANT,
                            VT_VARIANT},
             [nine](CCmdTarget& t, DispatchCall& call) {
               AutoArgs a{call};
               CString s[5];
               long n[2] = {};
               bool b[2] = {};
               nine(a, s, n, b);
               if (FAILED(a.hr)) return a.hr;
               // Made only after the other arguments have converted, so a refused call leaves the
               // caller's statuses alone.
               AutoStatus volume(call, 9), face(call, 10);
               const long code =
                   Self(t).Nuvanta3(s[0], s[1], s[2], s[3], n[0], n[1], s[4], b[0], b[1], volume.Value(), face.Value());
               // Stored whatever the code is: after a failed start the caller gets its own
               // starting number back, or "not run" if it held none.
               volume.Store();
               face.Store();
               call.SetResult(LONG(code));
               return S_OK;
             });
    m.Method(4, "Close", DispatchParams{}, [](CCmdTarget& t, DispatchCall& call) {
      call.SetResult(LONG(Self(t).Close()));
      return S_OK;
    });
    m.Method(5, "SaveCompareVolumeResults", DispatchParams{VT_BSTR}, [](CCmdTarget& t, DispatchCall& call) {
      AutoArgs a{call};
      const CString path = a.Text(0);
      if (FAILED(a.hr)) return a.hr;
      call.SetResult(LONG(Self(t).SaveCompareVolumeResults(path)));
      return S_OK;
    });
    return m;
  }();
  return map;
}

// Ties the INuvanta identifier to the nested XDispatch part, which is how QueryInterface reaches
// the typed methods.
BEGIN_INTERFACE_MAP(qmnvtcvInterface, CCmdTarget)
INTERFACE_PART(qmnvtcvInterface, IID_OF(INuvanta), Dispatch)
END_INTERFACE_MAP()

QM_IMPLEMENT_DUAL_DISPATCH(qmnvtcvInterface, Dispatch)

// ---- The typed interface ---------------------------------------------------------------------------

namespace {

CString AutoText(BSTR text) { return CString(halvory::com::ToString(text)); }

}  // namespace

HRESULT qmnvtcvInterface::XDispatch::Nuvanta(BSTR path1, BSTR path2, long operation, long output, BSTR reportPath,
                                             long* result) {
  // In MFC this works out pThis, the outer object, from the address of the nested part, so it has
  // to come before any use of pThis.
  METHOD_PROLOGUE(qmnvtcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] {
    return pThis->Nuvanta(AutoText(path1), AutoText(path2), operation, output, AutoText(reportPath));
  });
}

HRESULT qmnvtcvInterface::XDispatch::SaveCompareVolumeResults(BSTR path, long* result) {
  METHOD_PROLOGUE(qmnvtcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] { return pThis->SaveCompareVolumeResults(AutoText(path)); });
}

HRESULT qmnvtcvInterface::XDispatch::Close(long* result) {
  METHOD_PROLOGUE(qmnvtcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] { return pThis->Close(); });
}

HRESULT qmnvtcvInterface::XDispatch::Nuvanta2(BSTR path1, BSTR config1, BSTR path2, BSTR config2, long operation,
                                              long output, BSTR reportPath, VARIANT_BOOL attach,
                                              VARIANT_BOOL overwrite, long* result) {
  METHOD_PROLOGUE(qmnvtcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] {
    // VARIANT_BOOL true is -1, but some callers pass 1; comparing with 0 accepts both.
    return pThis->Nuvanta2(AutoText(path1), AutoText(config1), AutoText(path2), AutoText(config2), operation, output,
                           AutoText(reportPath), attach != 0, overwrite != 0);
  });
}

HRESULT qmnvtcvInterface::XDispatch::Nuvanta3(BSTR path1, BSTR config1, BSTR path2, BSTR config2, long operation,
                                              long output, BSTR reportPath, VARIANT_BOOL attach,
                                              VARIANT_BOOL overwrite, long* volumeStatus, long* faceStatus,
                                              long* result) {
  METHOD_PROLOGUE(qmnvtcvInterface, Dispatch)
  // The statuses start at 1 (not run) and are copied out afterwards.
  long volume = DiffStatusNotRun, face = DiffStatusNotRun;
  const HRESULT hr = halvory::journal::ForwardMethod(result, [&] {
    return pThis->Nuvanta3(AutoText(path1), AutoText(config1), AutoText(path2), AutoText(config2), operation, output,
                           AutoText(reportPath), attach != 0, overwrite != 0, volume, face);
  });
  // Either pointer may be null. Unlike the late-bound route, the caller's old values are not read,
  // and the statuses are written even when hr is a failure.
  if (volumeStatus) *volumeStatus = volume;
  if (faceStatus) *faceStatus = face;
  return hr;
}
