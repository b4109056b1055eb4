// Model views, the selection manager and the document extension (attachments, mass).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/app/HostCallout.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Image.h"

namespace halvory::host {
namespace {

namespace fs = std::filesystem;

// The key state a button-down message carries: the left button.
constexpr WPARAM kLeftButtonDown = 0x0001;


}  // namespace

// ---- Model views ------------------------------------------------------------------------------

HostModelView::HostModelView(HostDocument* doc)
    : DocumentChild(doc), m_wnd(std::make_unique<CWnd>()), m_points(static_cast<IConnectionPointContainer*>(this)) {
  // Fire, HasListeners and GetGUID name this same interface id, so it has to be registered here
  // before a client can connect to the view's events.
  m_points.Add(kModelViewEventsIID);
  // Redraw sizes its frame by this window's client rectangle, so 800 by 600 is the picture size a
  // view starts with.
  m_wnd->Create(nullptr, "Graphics view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
  // The handle as the view interface answers it: a window token fits a long.
  m_window = long(reinterpret_cast<std::intptr_t>(m_wnd->GetSafeHwnd()));
}

HostModelView::~HostModelView() { DestroyWindow(); }

// May run more than once: the handle check turns the destructor's call into a no-op when the
// window has already been destroyed.
void HostModelView::DestroyWindow() {
  if (m_wnd && m_wnd->GetSafeHwnd()) m_wnd->DestroyWindow();
}

// Plays a left click at a client point. SendMessage returns after the window has handled the
// message, so both the press and the release are dealt with when Click returns.
void HostModelView::Click(int x, int y) {
  const HWND window = m_wnd->GetSafeHwnd();
  if (!window) return;
  // x goes into the low 16 bits and y into the high 16: the point (100, 50) travels as 50 * 65536
  // + 100 = 3276900.
  const LPARAM where = MAKELPARAM(WORD(x), WORD(y));
  ::SendMessage(window, WM_LBUTTONDOWN, kLeftButtonDown, where);
  ::SendMessage(window, WM_LBUTTONUP, 0, where);
}

void HostModelView::Hover(int x, int y) {
  if (m_wnd->GetSafeHwnd()) m_wnd->UserMouseMove(CPoint(x, y), true);
}

void HostModelView::Fire(DISPID id, std::initializer_list<com::Variant> args) {
  m_points.Fire(kModelViewEventsIID, id, args);
}

// Tells listeners the view's state as 13 doubles in GetViewState's layout. The payload is read
// back from the members, so a setter has to store its new value before calling this.
void HostModelView::FireChange() {
  double values[13];
  GetViewState(values);
  SAFEARRAY* psa = SafeArrayCreateVector(VT_R8, 0, 13);
  for (LONG i = 0; i < 13; ++i) SafeArrayPutElement(psa, &i, &values[i]);
  Fire(kViewEventChange, {com::Variant::Array(psa, VT_R8)});
}

// Sets all three parts before firing once, so a listener gets the finished view. Going through the
// three setters would fire three times, twice with a mix of the old and new views.
void HostModelView::ApplyNamedView(const NamedViewRecord& v) {
  m_orientation = v.orientation;
  m_scale = v.scale;
  m_translation = v.translation;
  FireChange();
}

// The counterpart of ApplyNamedView: it fills the three fields that method reads and leaves the
// rest of the record at its defaults. Display mode, perspective and section state are not part of
// it.
NamedViewRecord HostModelView::Snapshot() const {
  NamedViewRecord r;
  r.orientation = m_orientation;
  r.scale = m_scale;
  r.translation = m_translation;
  return r;
}

// Returns from the method that uses it, so what follows may dereference m_doc. The getters test
// their out pointer first: a null pointer answers E_POINTER even when the document is closed.
#define VIEW_OPEN() \
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED

// The caller provides room for 16 doubles: a 4 by 4 matrix stored in fours, whose first three
// entries of the first three groups are the rotation that DrawView and GetViewState pick out.
HRESULT HostModelView::GetOrientation(double* values16) {
  HOST_REQUEST("IModelView::GetOrientation");
  if (!values16) return E_POINTER;
  VIEW_OPEN();
  std::copy(m_orientation.begin(), m_orientation.end(), values16);
  return S_OK;
}

HRESULT HostModelView::SetOrientation(const double* values16) {
  HOST_REQUEST("IModelView::SetOrientation");
  if (!values16) return E_POINTER;
  VIEW_OPEN();
  // All 16 numbers are checked before the first is copied, so a refused matrix leaves the old
  // orientation whole and fires nothing.
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(values16[i])) return E_INVALIDARG;
  std::copy(values16, values16 + 16, m_orientation.begin());
  FireChange();
  return S_OK;
}

HRESULT HostModelView::GetScale(double* scale) {
  HOST_REQUEST("IModelView::GetScale");
  if (!scale) return E_POINTER;
  VIEW_OPEN();
  HOST_ANSWER(scale);
  *scale = m_scale;
  return S_OK;
}

HRESULT HostModelView::SetScale(double scale) {
  HOST_REQUEST("IModelView::SetScale");
  VIEW_OPEN();
  // Written as !(scale > 0) so that NaN, which fails every comparison, is refused along with zero
  // and negatives; isfinite then catches infinity.
  if (!(scale > 0) || !std::isfinite(scale)) return E_INVALIDARG;
  m_scale = scale;
  FireChange();
  return S_OK;
}

HRESULT HostModelView::GetTranslation(double* values3) {
  HOST_REQUEST("IModelView::GetTranslation");
  if (!values3) return E_POINTER;
  VIEW_OPEN();
  std::copy(m_translation.begin(), m_translation.end(), values3);
  return S_OK;
}

HRESULT HostModelView::SetTranslation(const double* values3) {
  HOST_REQUEST("IModelView::SetTranslation");
  if (!values3) return E_POINTER;
  VIEW_OPEN();
  // As in SetOrientation, the check is finished before the copy starts: one bad coordinate keeps
  // the whole old translation.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(values3[i])) return E_INVALIDARG;
  std::copy(values3, values3 + 3, m_translation.begin());
  FireChange();
  return S_OK;
}

// Packs the view into 13 doubles: 0..8 the rotation, 9..11 the translation, 12 the scale.
// FireChange sends the same layout to listeners, so a change here changes the event too.
HRESULT HostModelView::GetViewState(double* values13) {
  HOST_REQUEST("IModelView::GetViewState");
  if (!values13) return E_POINTER;
  VIEW_OPEN();
  // Skips the fourth entry of each group of the 4 by 4 matrix: for i = 1, j = 2, value 5 comes
  // from orientation entry 6, and for i = 2, j = 0, value 6 comes from entry 8.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) values13[i * 3 + j] = m_orientation[i * 4 + j];
  for (int i = 0; i < 3; ++i) values13[9 + i] = m_translation[i];
  values13[12] = m_scale;
  return S_OK;
}

// Answers the number stored by the constructor; the window itself is not asked again.
HRESULT HostModelView::GetViewHWnd(long* window) {
  HOST_REQUEST("IModelView::GetViewHWnd");
  if (!window) return E_POINTER;
  VIEW_OPEN();
  HOST_ANSWER(window);
  *window = m_window;
  return S_OK;
}

HRESULT HostModelView::GetDisplayState(long state, VARIANT_BOOL* set) {
  HOST_REQUEST("IModelView::GetDisplayState");
  if (!set) return E_POINTER;
  VIEW_OPEN();
  if (state < 0 || state > 6) return E_INVALIDARG;
  HOST_ANSWER(set);
  // States 0, 1 and 6 are independent flags and may be on together. States 2..5 exclude one
  // another, being compared with the single display mode: with mode 3, state 3 is set while 2, 4
  // and 5 are not.
  bool on = state == 0   ? m_sectionView
            : state == 1 ? m_perspective
            : state == 6 ? m_shadedEdges
                         : state == m_displayMode;
  *set = on ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Mode 1 is a switch, not a mode: each call flips perspective, leaves the display mode alone and
// fires no event. Modes 2..5 replace the display mode, and asking for the one already in force
// succeeds without an event.
HRESULT HostModelView::SetDisplayMode(long mode, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelView::SetDisplayMode");
  VIEW_OPEN();
  bool good = mode >= 1 && mode <= 5;
  if (mode == 1) m_perspective = !m_perspective;
  else if (good && mode != m_displayMode) {
    m_displayMode = mode;
    Fire(kViewEventDisplayModeChange);
  }
  // A refused mode is reported twice, through the optional flag and through the HRESULT.
  if (ok) *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return good ? S_OK : E_INVALIDARG;
}

// Flips the two flags that have no place among the display modes, section view (0) and shaded
// edges (6). Perspective is flipped through SetDisplayMode(1); here state 1 is refused like any
// other number.
HRESULT HostModelView::ToggleDisplayState(long state, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelView::ToggleDisplayState");
  VIEW_OPEN();
  const bool good = state == 0 || state == 6;
  if (state == 0) m_sectionView = !m_sectionView;
  if (state == 6) m_shadedEdges = !m_shadedEdges;
  // Fired after the flip, so a listener that calls GetDisplayState from its handler reads the new
  // value.
  if (good) Fire(kViewEventDisplayModeChange);
  if (ok) *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return good ? S_OK : E_INVALIDARG;
}

HRESULT HostModelView::GetDynamicHighlight(VARIANT_BOOL* on) {
  HOST_REQUEST("IModelView::GetDynamicHighlight");
  if (!on) return E_POINTER;
  VIEW_OPEN();
  HOST_ANSWER(on);
  *on = m_dynamicHighlight ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostModelView::SetDynamicHighlight(VARIANT_BOOL on) {
  HOST_REQUEST("IModelView::SetDynamicHighlight");
  VIEW_OPEN();
  // Any nonzero value counts as on, so a caller passing 1 instead of VARIANT_TRUE (-1) is
  // understood; the getter answers VARIANT_TRUE either way.
  m_dynamicHighlight = on != 0;
  return S_OK;
}

HRESULT HostModelView::GetRenderMode(long* mode) {
  HOST_REQUEST("IModelView::GetRenderMode");
  if (!mode) return E_POINTER;
  VIEW_OPEN();
  HOST_ANSWER(mode);
  *mode = m_renderMode;
  return S_OK;
}

HRESULT HostModelView::SetRenderMode(long mode) {
  HOST_REQUEST("IModelView::SetRenderMode");
  VIEW_OPEN();
  // A mode outside 0..15 is refused before anything is stored, so the previous one stays in force.
  if (mode < 0 || mode > 15) return E_INVALIDARG;
  m_renderMode = mode;
  return S_OK;
}

HRESULT HostModelView::GetEnableGraphicsUpdate(VARIANT_BOOL* on) {
  HOST_REQUEST("IModelView::GetEnableGraphicsUpdate");
  if (!on) return E_POINTER;
  VIEW_OPEN();
  HOST_ANSWER(on);
  *on = m_graphicsUpdate ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostModelView::SetEnableGraphicsUpdate(VARIANT_BOOL on) {
  HOST_REQUEST("IModelView::SetEnableGraphicsUpdate");
  VIEW_OPEN();
  m_graphicsUpdate = on != VARIANT_FALSE;
  return S_OK;
}

// Takes any number as it is and hands it back through GetFrameState; the window is not resized or
// moved here.
HRESULT HostModelView::SetFrameState(long state, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelView::SetFrameState");
  VIEW_OPEN();
  m_frameState = state;
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostModelView::GetFrameState(long* state) {
  HOST_REQUEST("IModelView::GetFrameState");
  if (!state) return E_POINTER;
  VIEW_OPEN();
  HOST_ANSWER(state);
  *state = m_frameState;
  return S_OK;
}

// Answers the same object as GetDocument, typed as IUnknown. The reference added belongs to the
// caller, who has to release it.
HRESULT HostModelView::GetViewObject(IUnknown** object) {
  HOST_REQUEST("IModelView::GetViewObject");
  if (!object) return E_POINTER;
  VIEW_OPEN();
  *object = m_doc->AsModelDoc();
  (*object)->AddRef();
  return S_OK;
}

HRESULT HostModelView::GetDocument(IModelDoc** document) {
  HOST_REQUEST("IModelView::GetDocument");
  if (!document) return E_POINTER;
  VIEW_OPEN();
  *document = m_doc->AsModelDoc();
  (*document)->AddRef();
  return S_OK;
}

#undef VIEW_OPEN

HRESULT HostModelView::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  return m_points.EnumConnectionPoints(ppEnum);
}
HRESULT HostModelView::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  return m_points.FindConnectionPoint(riid, ppCP);
}
// There is no type information to give; the out pointer is cleared so that the caller is not left
// with a stray one. Clients find the event interface through GetGUID instead.
HRESULT HostModelView::GetClassInfo(ITypeInfo** ppTI) {
  if (ppTI) *ppTI = nullptr;
  return E_NOTIMPL;
}
HRESULT HostModelView::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // The default source interface is the one kind answered. Its id is the one registered in the
  // constructor, so a client can pass it straight to FindConnectionPoint.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = kModelViewEventsIID;
  return S_OK;
}
bool HostModelView::QueryExtraInterface(REFIID riid, void** ppv) {
  // The cast goes by way of IProvideClassInfo2, which derives from IProvideClassInfo, to name
  // which base of the view the pointer refers to.
  if (riid == IID_OF(IProvideClassInfo)) {
    *ppv = static_cast<IProvideClassInfo*>(static_cast<IProvideClassInfo2*>(this));
    return true;
  }
  return false;
}

// ---- Selection --------------------------------------------------------------------------------

namespace {
// Entries with the mark (-1: any), in selection order.
std::vector<SelectionEntry*> Marked(std::vector<SelectionEntry>& all, long mark) {
  // The pointers lead into the selection's own vector, so they hold until an entry is added or
  // removed; callers build the list afresh on each request. With marks 1, 0, 1, asking for mark 1
  // gives the first and third entries, so index 2 there means the third entry of the whole
  // selection.
  std::vector<SelectionEntry*> r;
  for (auto& e : all)
    if (mark == -1 || e.mark == mark) r.push_back(&e);
  return r;
}
}  // namespace

#define SELECTION_OPEN() \
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED

HRESULT HostSelectionMgr::GetSelectedObjectCount2(long mark, long* count) {
  HOST_REQUEST("ISelectionMgr::GetSelectedObjectCount2");
  if (!count) return E_POINTER;
  SELECTION_OPEN();
  HOST_ANSWER(count);
  *count = long(Marked(m_doc->Selection(), mark).size());
  return S_OK;
}

HRESULT HostSelectionMgr::GetSelectedObject6(long index, long mark, IUnknown** object) {
  HOST_REQUEST("ISelectionMgr::GetSelectedObject6");
  if (!object) return E_POINTER;
  SELECTION_OPEN();
  auto list = Marked(m_doc->Selection(), mark);
  // Indexes count from 1 within the entries of that mark. Testing index < 1 first keeps a negative
  // number from becoming a huge size_t in the second test.
  if (index < 1 || size_t(index) > list.size()) return E_INVALIDARG;
  *object = list[index - 1]->object.Get();
  (*object)->AddRef();
  return S_OK;
}

HRESULT HostSelectionMgr::GetSelectedObjectType3(long index, long mark, long* type) {
  HOST_REQUEST("ISelectionMgr::GetSelectedObjectType3");
  if (!type) return E_POINTER;
  SELECTION_OPEN();
  auto list = Marked(m_doc->Selection(), mark);
  if (index < 1 || size_t(index) > list.size()) return E_INVALIDARG;
  HOST_ANSWER(type);
  *type = list[index - 1]->type;
  return S_OK;
}

// Here the index counts the whole selection, not the entries of one mark. With marks 1, 0, 1, the
// object GetSelectedObject6 finds at index 2 for mark 1 has index 3 here.
HRESULT HostSelectionMgr::GetSelectedObjectMark(long index, long* mark) {
  HOST_REQUEST("ISelectionMgr::GetSelectedObjectMark");
  if (!mark) return E_POINTER;
  SELECTION_OPEN();
  auto& all = m_doc->Selection();
  if (index < 1 || size_t(index) > all.size()) return E_INVALIDARG;
  HOST_ANSWER(mark);
  *mark = all[index - 1].mark;
  return S_OK;
}

// Works out the selection type by asking the object for one interface after another; the first
// match wins, so the order of the tests matters. An object that matches none is still passed on,
// as kSelNothing, and AddToSelection decides whether to take it.
HRESULT HostSelectionMgr::AddSelection(IUnknown* object, long mark, VARIANT_BOOL* ok) {
  HOST_REQUEST("ISelectionMgr::AddSelection");
  SELECTION_OPEN();
  if (!object) return E_INVALIDARG;
  long type = kSelNothing;
  void* p = nullptr;
  // Asks whether the object has an interface and gives the reference back at once, so a probe
  // leaves the reference count as it was.
  auto is = [&](REFIID iid) {
    p = nullptr;
    bool r = SUCCEEDED(object->QueryInterface(iid, &p)) && p;
    if (p) static_cast<IUnknown*>(p)->Release();
    return r;
  };
  if (is(IID_OF(IFeature))) {
    ComPtr<IFeature> feature;
    object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
    auto* host = static_cast<HostFeature*>(feature.Get());
    // Ids are looked up in this document's features, so a feature of another document is not
    // looked up at all: its id could match an unrelated record here. It is selected as a plain
    // feature.
    FeatureRecord* record = host->Document() == m_doc ? m_doc->FindFeature(host->Id()) : nullptr;
    type = record ? HostDocument::FeatureSelectType(*record) : kSelFeature;
  }
  else if (is(IID_OF(IComponent2))) type = kSelComponent;
  else if (is(IID_OF(IBody2))) type = kSelBody;
  else if (is(IID_OF(IView))) type = kSelDrawingView;
  else if (is(IID_OF(ISheet))) type = kSelSheet;
  else if (is(IID_OF(IAnnotation))) type = kSelNote;
  else if (is(com::Guid("{83A33D65-27C5-11CE-BFD4-00400513BB57}"))) type = kSelFace;
  // A refusal shows in the optional flag; the HRESULT stays S_OK.
  bool done = m_doc->AddToSelection(object, type, mark, true);
  if (ok) *ok = done ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The index counts the whole selection, whatever the marks, and later entries move down by one. To
// drop entries 2 and 3 of four, remove 3 first: after removing 2, index 3 would be the former
// fourth. An index out of range answers S_OK with a false flag, unlike the getters.
HRESULT HostSelectionMgr::DeSelect(long index, VARIANT_BOOL* ok) {
  HOST_REQUEST("ISelectionMgr::DeSelect");
  SELECTION_OPEN();
  auto& all = m_doc->Selection();
  bool good = index >= 1 && size_t(index) <= all.size();
  if (good) all.erase(all.begin() + (index - 1));
  if (ok) *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostSelectionMgr::ClearSelection() {
  HOST_REQUEST("ISelectionMgr::ClearSelection");
  SELECTION_OPEN();
  m_doc->Selection().clear();
  return S_OK;
}

HRESULT HostSelectionMgr::CreateCallout(ICallout** callout) {
  HOST_REQUEST("ISelectionMgr::CreateCallout");
  if (!callout) return E_POINTER;
  *callout = nullptr;
  // The out pointer is cleared before this check, so a closed document leaves the caller a null
  // callout.
  SELECTION_OPEN();
  *callout = new HostCallout(0, nullptr);
  return S_OK;
}

HRESULT HostSelectionMgr::CreateCalloutWithHandler(long rows, IDispatch* handler, ICallout** callout) {
  HOST_REQUEST("ISelectionMgr::CreateCalloutWithHandler");
  if (!callout) return E_POINTER;
  *callout = nullptr;
  SELECTION_OPEN();
  if (rows < 1 || !handler) return E_INVALIDARG;
  // The handler arrives as a plain IDispatch. One that does not offer ICvCalloutHandler is treated
  // as a bad argument, just like a missing handler or a row count below 1.
  ComPtr<ICvCalloutHandler> answering;
  handler->QueryInterface(IID_OF(ICvCalloutHandler), reinterpret_cast<void**>(answering.Put()));
  if (!answering) return E_INVALIDARG;
  *callout = new HostCallout(rows, answering.Get());
  return S_OK;
}

// ---- Extension --------------------------------------------------------------------------------

#define EXTENSION_OPEN() \
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED

HRESULT HostExtension::GetAttachmentCount(long* count) {
  HOST_REQUEST("IModelDocExtension::GetAttachmentCount");
  if (!count) return E_POINTER;
  EXTENSION_OPEN();
  HOST_ANSWER(count);
  *count = long(m_doc->Model().attachments.size());
  return S_OK;
}

// count is the room in the caller's arrays, so ask GetAttachmentCount first: with room for 5 and 3
// stored, slots 0..2 are filled and the other two stay untouched. The strings are newly allocated
// and the caller frees them.
HRESULT HostExtension::GetAttachments(long count, BSTR* paths, VARIANT_BOOL* embedded) {
  HOST_REQUEST("IModelDocExtension::GetAttachments");
  if (!paths) return E_POINTER;
  EXTENSION_OPEN();
  const auto& list = m_doc->Model().attachments;
  for (long i = 0; i < count && size_t(i) < list.size(); ++i) {
    paths[i] = SysAllocStringFrom(list[i].path);
    // The model holds each attachment's content itself, hence the fixed answer.
    if (embedded) embedded[i] = VARIANT_TRUE;
  }
  return S_OK;
}

// Reads the file into the model, with status 1 when stored and 0 when it could not be read; both
// return S_OK. The file is read before the list is touched, so a failed read keeps an earlier
// attachment of that path.
HRESULT HostExtension::InsertAttachment(BSTR path, long, long* status) {
  HOST_REQUEST("IModelDocExtension::InsertAttachment");
  if (!status) return E_POINTER;
  EXTENSION_OPEN();
  HOST_ANSWER(status);
  std::string p = Str(path);
  std::string content;
  // Only a regular file of a bounded size: a device or a pipe would never end.
  if (p.empty() || !ReadRegularFile(p, kMaxAttachmentBytes, content).ok) {
    *status = 0;
    return S_OK;
  }
  auto& list = m_doc->Model().attachments;
  // The same stored path replaces its earlier content.
  auto it = std::find_if(list.begin(), list.end(), [&](const AttachmentRecord& a) { return a.path == p; });
  // Replacing in place keeps the attachment's position in the list that GetAttachments reports.
  if (it != list.end()) it->content = std::move(content);
  else list.push_back({p, std::move(content)});
  m_doc->OnChanged();
  *status = 1;
  return S_OK;
}

HRESULT HostExtension::RemoveAttachment(BSTR path, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDocExtension::RemoveAttachment");
  EXTENSION_OPEN();
  std::string p = Str(path);
  auto& list = m_doc->Model().attachments;
  // Paths are compared as exact strings, so the path has to be spelled as it was when inserted.
  auto it = std::find_if(list.begin(), list.end(), [&](const AttachmentRecord& a) { return a.path == p; });
  bool found = it != list.end();
  // The document is told of a change when something was really removed, so an unknown path does
  // not mark it changed.
  if (found) {
    list.erase(it);
    m_doc->OnChanged();
  }
  if (ok) *ok = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostExtension::ExtractAttachment(BSTR storedPath, BSTR toPath, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDocExtension::ExtractAttachment");
  EXTENSION_OPEN();
  std::string p = Str(storedPath), to = Str(toPath);
  const auto& list = m_doc->Model().attachments;
  auto it = std::find_if(list.begin(), list.end(), [&](const AttachmentRecord& a) { return a.path == p; });
  bool done = false;
  if (it != list.end() && !to.empty()) {
    // Binary mode keeps the bytes as stored, and a file already at the target is overwritten.
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out.write(it->content.data(), std::streamsize(it->content.size()));
    // A failed open leaves the stream in its failed state, where the write does nothing, so this
    // one test covers both.
    done = bool(out);
  }
  if (ok) *ok = done ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Status is 0 when measured, 1 when a body could not be, and 2 when there is no solid; values is
// written just for 0 and needs room for 12 doubles. A part is weighed at its model's density, an
// assembly's bodies all at 1000.
HRESULT HostExtension::GetMassProperties(long, long* status, double* values) {
  HOST_REQUEST("IModelDocExtension::GetMassProperties");
  if (!values || !status) return E_POINTER;
  EXTENSION_OPEN();
  HostDocument* doc = m_doc;
  // Solid bodies of the part, or of every unsuppressed component of an assembly.
  std::vector<ComPtr<IBody2>> solids;
  if (doc->Type() == kDocPart) {
    for (const auto& b : doc->Bodies()) {
      long type = HOST_BODY_EMPTY;
      b->GetType(&type);
      if (type == HOST_BODY_SOLID) solids.push_back(b);
    }
  } else if (doc->Type() == kDocAssembly) {
    long n = 0;
    doc->GetComponentCount(VARIANT_FALSE, &n);
    // Slots start as null so that the loop can skip those GetComponents leaves unfilled; max keeps
    // a negative count from turning into an enormous size.
    std::vector<IComponent2*> comps(size_t(std::max(0L, n)), nullptr);
    if (n > 0) doc->GetComponents(VARIANT_FALSE, n, comps.data());
    for (IComponent2* c : comps) {
      if (!c) continue;
      // A component that does not offer IComponentBodies adds no bodies but is still released
      // below.
      ComPtr<IComponentBodies> cb;
      c->QueryInterface(IID_OF(IComponentBodies), reinterpret_cast<void**>(cb.Put()));
      ComPtr<IEnumBodies2> e;
      if (cb && SUCCEEDED(cb->EnumBodies(HOST_BODY_SOLID, e.Put())) && e) {
        // Next hands over a reference with each body; Attach takes it over without adding another,
        // so the list's release is the last one owed.
        IBody2* b = nullptr;
        long got = 0;
        while (e->Next(1, &b, &got) == S_OK && got == 1) solids.push_back(ComPtr<IBody2>::Attach(b));
      }
      c->Release();
    }
  }
  if (solids.empty()) {
    *status = 2;  // nothing to measure
    return S_OK;
  }
  // Sums per body: volume, area and mass add; the centre is mass-weighted; inertia about the
  // common centre by the parallel-axis rule.
  double density = doc->Type() == kDocPart ? doc->Model().density : 1000.0;
  double total[12] = {0};
  struct Part {
    double v[12];
  };
  // The bodies' own results are kept for a second pass: inertia has to be moved to the common
  // centre, which is not known until all masses are summed.
  std::vector<Part> parts;
  double mass = 0, cx = 0, cy = 0, cz = 0;
  for (auto& b : solids) {
    Part p{};
    if (FAILED(b->IGetMassProperties(density, p.v))) {
      *status = 1;
      return S_OK;
    }
    parts.push_back(p);
    mass += p.v[5];
    // Weighted by mass: bodies of mass 1 at x = 0 and mass 3 at x = 4 sum to 12, and 12 / 4 puts
    // the common centre at x = 3.
    cx += p.v[0] * p.v[5];
    cy += p.v[1] * p.v[5];
    cz += p.v[2] * p.v[5];
    total[3] += p.v[3];
    total[4] += p.v[4];
  }
  // With no mass the centre stays at the origin instead of becoming NaN through 0 / 0.
  if (mass > 0) {
    total[0] = cx / mass;
    total[1] = cy / mass;
    total[2] = cz / mass;
  }
  total[5] = mass;
  for (const auto& p : parts) {
    // Offset of the body's centre from the common one. For masses 1 and 3 at x = 0 and 4, dx is -3
    // and 1, so 1 * 9 + 3 * 1 = 12 is added to the moments about y and z and nothing to the one
    // about x.
    double dx = p.v[0] - total[0], dy = p.v[1] - total[1], dz = p.v[2] - total[2], m = p.v[5];
    // 6..8: moments, 9..11: products (the integrals themselves, not negated) about the centre
    // (docs/host.md, "Geometry").
    total[6] += p.v[6] + m * (dy * dy + dz * dz);
    total[7] += p.v[7] + m * (dx * dx + dz * dz);
    total[8] += p.v[8] + m * (dx * dx + dy * dy);
    // The products pair x with y, y with z, then z with x. The shift is added, not subtracted,
    // because the bodies' products are not negated either.
    total[9] += p.v[9] + m * dx * dy;
    total[10] += p.v[10] + m * dy * dz;
    total[11] += p.v[11] + m * dz * dx;
  }
  // The caller's array is written in one step at the end, so a body that fails midway leaves it as
  // it was.
  std::copy(total, total + 12, values);
  *status = 0;
  return S_OK;
}

HRESULT HostExtension::GetDisplayDecals(VARIANT_BOOL* on) {
  HOST_REQUEST("IModelDocExtension::GetDisplayDecals");
  if (!on) return E_POINTER;
  EXTENSION_OPEN();
  HOST_ANSWER(on);
  *on = m_displayDecals ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostExtension::SetDisplayDecals(VARIANT_BOOL on) {
  HOST_REQUEST("IModelDocExtension::SetDisplayDecals");
  EXTENSION_OPEN();
  m_displayDecals = on != 0;
  return S_OK;
}

// Mode 1 is taken without looking at the feature; mode 4 needs the name of a feature in this
// document. Any other mode, or an unknown name, answers S_OK with done false.
HRESULT HostExtension::SetFeatureMode(long mode, BSTR feature, VARIANT_BOOL* done) {
  HOST_REQUEST("IModelDocExtension::SetFeatureMode");
  if (!done) return E_POINTER;
  *done = VARIANT_FALSE;
  EXTENSION_OPEN();
  // This host lists a feature's faces the same in both modes: taking the mode changes nothing.
  if (mode == 1 || (mode == 4 && m_doc->FindFeatureByName(Str(feature)))) *done = VARIANT_TRUE;
  return S_OK;
}

}  // namespace halvory::host
