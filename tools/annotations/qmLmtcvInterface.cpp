/*
 * Gives macros one automation object for annotation find and replace and passes their calls to a
 * CAnnotationEngine held in a pointer beside it. The dispatch map and the dual-interface entries
 * lead to the same plain members, which call the engine or give a fixed answer when there is none.
 * The engine is bound once, in the constructor, to the document active at that moment; activating
 * another document later does not move it. The object and engine pointers are cleared separately,
 * because DropEngine may take the engine while a macro still holds the object.
 */
#include "tools/annotations/qmLmtcvInterface.h"

#include "tools/annotations/CAnnotationEngine.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmlmtCvDoc.h"

namespace {

// Holds no reference of its own: GetOrCreate and Peek hand it out without adding one, and it is
// cleared when the object goes.
qmLmtcvInterface* g_pLmtInterface = nullptr;
// Owned here: made by the constructor, deleted by DropEngine. It stays null for an object made
// without a tool document.
CAnnotationEngine* g_pLmtEngine = nullptr;

using halvory::journal::ForwardMethod;

// A property entry of the typed interface: the value out, S_OK.
template <class T, class Get>
HRESULT LmtGetProperty(T* out, Get&& get) {
  // Tested before the getter runs, so a text property does not allocate a BSTR that nobody could
  // receive.
  if (!out) return E_POINTER;
  halvory::journal::ModuleStateScope state;
  *out = get();
  return S_OK;
}

// The result is S_OK even when there is no engine and the value is dropped, so a macro cannot tell
// from a put whether it was kept.
template <class Put>
HRESULT LmtPutProperty(Put&& put) {
  halvory::journal::ModuleStateScope state;
  put();
  return S_OK;
}

}  // namespace

qmLmtcvInterface::qmLmtcvInterface() {
  EnableAutomation();
  qmlmtCvApp* app = GetLmtApp();
  qmlmtCvDoc* doc = app ? GetLmtToolDoc(app->GetActiveDoc()) : nullptr;
  if (IModelDoc* document = doc ? doc->GetModelDoc() : nullptr) g_pLmtEngine = new CAnnotationEngine(document);
}

// The engine goes first, page included. The comparison covers the usual path, where OnFinalRelease
// has already cleared the pointer.
qmLmtcvInterface::~qmLmtcvInterface() {
  DropEngine();
  if (g_pLmtInterface == this) g_pLmtInterface = nullptr;
}

// `created` is written only for a new object, so the caller must set it to 0 beforehand. An
// existing object without an engine is returned as it is; no engine is tried for it again.
qmLmtcvInterface* qmLmtcvInterface::GetOrCreate(int* created) {
  if (g_pLmtInterface) {
    if (g_pLmtEngine) g_pLmtEngine->Reset();
    return g_pLmtInterface;
  }
  if (created) *created = 1;
  g_pLmtInterface = new qmLmtcvInterface;
  return g_pLmtInterface;
}

qmLmtcvInterface* qmLmtcvInterface::Peek() { return g_pLmtInterface; }

CAnnotationEngine* qmLmtcvInterface::GetEngine() { return g_pLmtEngine; }

// The pointer is cleared before the page closes, so calls arriving meanwhile find no engine and a
// nested DropEngine returns at once. The delete comes last because the closing page still resets
// the engine it was lent.
void qmLmtcvInterface::DropEngine() {
  if (!g_pLmtEngine) return;
  CAnnotationEngine* engine = g_pLmtEngine;
  g_pLmtEngine = nullptr;
  engine->CloseAndDeletePage();
  delete engine;
}

// The base call comes last: in MFC it deletes the object, and the destructor then drops the
// engine.
void qmLmtcvInterface::OnFinalRelease() {
  if (g_pLmtEngine) g_pLmtEngine->Close();
  if (g_pLmtInterface == this) g_pLmtInterface = nullptr;
  CCmdTarget::OnFinalRelease();
}

// Without an engine (no active document when the object was made) nothing can be shown or
// searched: InitPMPage and Close answer 12022, the searches and replacements 12023, the
// properties read empty and keep nothing.
long qmLmtcvInterface::InitPMPage() { return g_pLmtEngine ? g_pLmtEngine->InitPMPage() : long(kLmtNoShownPage); }
long qmLmtcvInterface::Close() { return g_pLmtEngine ? g_pLmtEngine->Close() : long(kLmtNoShownPage); }
CString qmLmtcvInterface::GetFindText() { return g_pLmtEngine ? g_pLmtEngine->GetFindText() : CString(); }
void qmLmtcvInterface::SetFindText(CString text) {
  if (g_pLmtEngine) g_pLmtEngine->SetFindText(text, 0);
}
CString qmLmtcvInterface::GetReplaceText() { return g_pLmtEngine ? g_pLmtEngine->GetReplaceText() : CString(); }
void qmLmtcvInterface::SetReplaceText(CString text) {
  if (g_pLmtEngine) g_pLmtEngine->SetReplaceText(text);
}
long qmLmtcvInterface::GetAnnotationFilter() { return g_pLmtEngine ? g_pLmtEngine->GetAnnotationFilter() : 0; }
void qmLmtcvInterface::SetAnnotationFilter(long bits) {
  if (g_pLmtEngine) g_pLmtEngine->SetAnnotationFilter(int(bits));
}
long qmLmtcvInterface::GetOptions() { return g_pLmtEngine ? g_pLmtEngine->GetOptions() : 0; }
void qmLmtcvInterface::SetOptions(long bits) {
  if (g_pLmtEngine) g_pLmtEngine->SetOptions(int(bits));
}
// 12023 is also the answer for a search without a hit, so a macro cannot tell a missing document
// from a missing match.
long qmLmtcvInterface::FindNext() { return g_pLmtEngine ? g_pLmtEngine->FindNext() : long(kLmtNoMatch); }
long qmLmtcvInterface::FindPrevious() { return g_pLmtEngine ? g_pLmtEngine->FindPrevious() : long(kLmtNoMatch); }
long qmLmtcvInterface::Replace() { return g_pLmtEngine ? g_pLmtEngine->Replace() : long(kLmtNoMatch); }
long qmLmtcvInterface::ReplaceAll() { return g_pLmtEngine ? g_pLmtEngine->ReplaceAll() : long(kLmtNoMatch); }

// ---- the dispatch map: dispatch ids are the members' positions ---------------------------------

BEGIN_DISPATCH_MAP(qmLmtcvInterface, CCmdTarget)
DISP_METHOD(1, kLmtDispatchNames[0], &qmLmtcvInterface::InitPMPage)
DISP_METHOD(2, kLmtDispatchNames[1], &qmLmtcvInterface::Close)
DISP_PROPERTY_EX(3, kLmtDispatchNames[2], &qmLmtcvInterface::GetFindText, &qmLmtcvInterface::SetFindText)
DISP_PROPERTY_EX(4, kLmtDispatchNames[3], &qmLmtcvInterface::GetReplaceText, &qmLmtcvInterface::SetReplaceText)
DISP_PROPERTY_EX(5, kLmtDispatchNames[4], &qmLmtcvInterface::GetAnnotationFilter,
                 &qmLmtcvInterface::SetAnnotationFilter)
DISP_PROPERTY_EX(6, kLmtDispatchNames[5], &qmLmtcvInterface::GetOptions, &qmLmtcvInterface::SetOptions)
DISP_METHOD(7, kLmtDispatchNames[6], &qmLmtcvInterface::FindNext)
DISP_METHOD(8, kLmtDispatchNames[7], &qmLmtcvInterface::FindPrevious)
DISP_METHOD(9, kLmtDispatchNames[8], &qmLmtcvInterface::Replace)
DISP_METHOD(10, kLmtDispatchNames[9], &qmLmtcvInterface::ReplaceAll)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(qmLmtcvInterface, CCmdTarget)
INTERFACE_PART(qmLmtcvInterface, IID_OF(ILumetras), Dispatch)
END_INTERFACE_MAP()

QM_IMPLEMENT_DUAL_DISPATCH(qmLmtcvInterface, Dispatch)

#define LMT_METHOD_ENTRY(Name)                                           \
  HRESULT qmLmtcvInterface::XDispatch::Name(long* result) {              \
    METHOD_PROLOGUE(qmLmtcvInterface, Dispatch)                          \
    return ForwardMethod(result, [&] { return pThis->Name(); });         \
  }
LMT_METHOD_ENTRY(InitPMPage)
LMT_METHOD_ENTRY(Close)
LMT_METHOD_ENTRY(FindNext)
LMT_METHOD_ENTRY(FindPrevious)
LMT_METHOD_ENTRY(Replace)
LMT_METHOD_ENTRY(ReplaceAll)
#undef LMT_METHOD_ENTRY

HRESULT qmLmtcvInterface::XDispatch::get_FindText(BSTR* text) {
  // By COM convention the returned string belongs to the caller, who frees it.
  METHOD_PROLOGUE(qmLmtcvInterface, Dispatch)
  return LmtGetProperty(text, [&] { return SysAllocStringFrom(pThis->GetFindText().view()); });
}
HRESULT qmLmtcvInterface::XDispatch::put_FindText(BSTR text) {
  METHOD_PROLOGUE(qmLmtcvInterface, Dispatch)
  return LmtPutProperty([&] { pThis->SetFindText(CString(halvory::com::ToString(text))); });
}
HRESULT qmLmtcvInterface::XDispatch::get_ReplaceText(BSTR* text) {
  METHOD_PROLOGUE(qmLmtcvInterface, Dispatch)
  return LmtGetProperty(text, [&] { return SysAllocStringFrom(pThis->GetReplaceText().view()); });
}
HRESULT qmLmtcvInterface::XDispatch::put_ReplaceText(BSTR text) {
  METHOD_PROLOGUE(qmLmtcvInterface, Dispatch)
  return LmtPutProperty([&] { pThis->SetReplaceText(CString(halvory::com::ToString(text))); });
}
HRESULT qmLmtcvInterface::XDispatch::get_AnnotationFilter(long* bits) {
  METHOD_PROLOGUE(qmLmtcvInterface, Dispatch)
  return LmtGetProperty(bits, [&] { return pThis->GetAnnotationFilter(); });
}
// The kinds are added up as bits: notes and dimensions are 1 + 128 = 129. The value is passed on
// unchecked.
HRESULT qmLmtcvInterface::XDispatch::put_AnnotationFilter(long bits) {
  METHOD_PROLOGUE(qmLmtcvInterface, Dispatch)
  return LmtPutProperty([&] { pThis->SetAnnotationFilter(bits); });
}
HRESULT qmLmtcvInterface::XDispatch::get_options(long* bits) {
  METHOD_PROLOGUE(qmLmtcvInterface, Dispatch)
  return LmtGetProperty(bits, [&] { return pThis->GetOptions(); });
}
// Match case with whole word is 2 + 4 = 6; hidden annotations add 1.
HRESULT qmLmtcvInterface::XDispatch::put_options(long bits) {
  METHOD_PROLOGUE(qmLmtcvInterface, Dispatch)
  return LmtPutProperty([&] { pThis->SetOptions(bits); });
}
