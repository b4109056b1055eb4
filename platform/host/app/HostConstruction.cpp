/*
 * Keeps a document's sketches and planes as named items, the sketches with their curves, and adds
 * requests to the application for new documents and for receiving values. Both sides work through
 * small separate objects, made anew for each query, that answer one interface themselves and pass
 * other ids on to the document or application they hold. The items, the sketches now open and the
 * name counters sit in one state per document, which these objects share. Methods test for a
 * closed document before they touch that state, because looking it up creates it when it is
 * absent.
 */
#include "platform/host/app/HostConstruction.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/host/IBody2.h"
#include "platform/host/ICurve.h"
#include "platform/host/IModeler.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::host {

namespace {

// The state is made on first use, so a document that never gets a construction request carries
// none. The reference holds only until DetachConstructionItems resets the state; fetch it again in
// each call instead of storing it.
DocumentConstructionState& ConstructionOf(HostDocument* doc) {
  auto& state = doc->ConstructionState();
  if (!state) state = std::make_shared<DocumentConstructionState>();
  return *state;
}

}  // namespace

// One sketch or plane. The document's state holds a counted reference and clients may hold more,
// so an item can outlive both its deletion and its document; after Detach its methods answer
// E_UNEXPECTED.
class HostConstructionItem final : public com::ComObject<IDocumentItem> {
 public:
  HostConstructionItem(HostDocument* doc, std::string name) : m_doc(doc), m_name(std::move(name)) {}

  void Detach() { m_doc = nullptr; }
  HostDocument* Document() const { return m_doc; }
  std::vector<ComPtr<ICurve>>& Curves() { return m_curves; }

  HRESULT GetName(BSTR* name) override {
    HOST_REQUEST("IDocumentItem::GetName");
    if (!name) return E_POINTER;
    if (!m_doc) return E_UNEXPECTED;
    *name = SysAllocStringFrom(m_name);
    return S_OK;
  }
  HRESULT Select(VARIANT_BOOL append, VARIANT_BOOL* done) override {
    HOST_REQUEST("IDocumentItem::Select");
    return SelectWith(append, 0, done);
  }
  HRESULT Select2(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) override {
    HOST_REQUEST("IDocumentItem::Select2");
    return SelectWith(append, mark, done);
  }
  HRESULT IGetWireBody(IBody2** body) override {
    HOST_REQUEST("IDocumentItem::IGetWireBody");
    if (!body) return E_POINTER;
    if (!m_doc) return E_UNEXPECTED;
    // A plane, or a sketch with nothing drawn yet, has no curves: that is S_FALSE with *body left
    // unwritten, not an error.
    if (m_curves.empty()) return S_FALSE;
    ComPtr<IModeler> modeller;
    if (FAILED(platform::CreateModeler(modeller.Put())) || !modeller) return E_FAIL;
    std::vector<IUnknown*> items;
    // The array borrows the pointers without adding references; m_curves keeps the curves alive
    // during the call.
    for (auto& c : m_curves) items.push_back(c.Get());
    return modeller->ICreateWireBody(long(items.size()), items.data(), 0, body);
  }
  HRESULT GetCurveCount(long* count) override {
    HOST_REQUEST("IDocumentItem::GetCurveCount");
    if (!count) return E_POINTER;
    if (!m_doc) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = long(m_curves.size());
    return S_OK;
  }

 private:
  // Both Select forms end here, Select with mark 0. A refused selection is still S_OK and shows
  // only in *done, which the caller may leave null.
  HRESULT SelectWith(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) {
    if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
    const bool ok = m_doc->AddToSelection(static_cast<IDocumentItem*>(this), kSelFeature, mark, append != 0);
    if (done) *done = ok ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  // Not counted: the document's state owns the items, so a counted pointer back would form a cycle
  // and neither side would ever be released. Detach must therefore run before the document goes
  // away.
  HostDocument* m_doc;
  std::string m_name;
  std::vector<ComPtr<ICurve>> m_curves;
};

namespace {

// What ICreateEllipse returns to its caller. It shares the curve with the sketch item but hands
// out copies made by ICopy, so it works without the item and keeps answering after the item is
// deleted.
class HostCurveSegment final : public com::ComObject<ISketchCurveSegment> {
 public:
  explicit HostCurveSegment(ICurve* curve) : m_curve(curve) {}
  HRESULT IGetCurve(ICurve** curve) override {
    HOST_REQUEST("ISketchCurveSegment::IGetCurve");
    if (!curve) return E_POINTER;
    return m_curve->ICopy(curve);
  }

 private:
  ComPtr<ICurve> m_curve;
};

// A curve through the points, made by the modeller's interpolation on a scratch body.
HRESULT SplineThroughPoints(long count, const double* points, ICurve** curve) {
  ComPtr<IModeler> modeller;
  if (FAILED(platform::CreateModeler(modeller.Put())) || !modeller) return E_FAIL;
  // The points have no part in this cylinder. It is there only because the interpolation is a
  // method of a body, and it is released on return.
  const double cylinder[8] = {0, 0, 0, 0, 0, 1, 1, 1};
  ComPtr<IBody2> scratch;
  if (FAILED(modeller->ICreateBodyFromCyl(cylinder, scratch.Put())) || !scratch) return E_FAIL;
  return scratch->ICreateCurveThroughPoints(count, points, curve);
}

// Holds a counted reference, so the document object stays in memory as long as a client keeps this
// one. It may still be closed meanwhile, hence the Closed() test in each request.
class HostDocumentConstruction final : public com::ComObject<IDocumentConstruction> {
 public:
  explicit HostDocumentConstruction(HostDocument* doc) : m_doc(doc) {}

  // The document's identity stays the document's: other ids are its own.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_OF(IDocumentConstruction)) {
      *ppv = static_cast<IDocumentConstruction*>(this);
      AddRef();
      return S_OK;
    }
    // A query for IUnknown ends here too and yields the document's own pointer, so COM identity
    // comparisons treat this object and the document as one.
    return m_doc->QueryInterface(riid, ppv);
  }

  HRESULT SetAddToDB(long on) override {
    HOST_REQUEST("IDocumentConstruction::SetAddToDB");
    if (m_doc->Closed()) return E_UNEXPECTED;
    State().addToDatabase = on != 0;
    return S_OK;
  }
  HRESULT Insert3DSketch(long) override {
    HOST_REQUEST("IDocumentConstruction::Insert3DSketch");
    if (m_doc->Closed()) return E_UNEXPECTED;
    DocumentConstructionState& s = State();
    // The same call opens and closes: with a sketch open it closes that one and starts no other,
    // so a second call is needed to begin the next.
    if (s.open3DSketch) {
      HostConstructionItem* closing = s.open3DSketch;
      s.open3DSketch = nullptr;
      // A sketch closed without curves leaves no item, but its number is not given back: open and
      // close an empty "3DSketch1" and the next one is "3DSketch2".
      if (closing->Curves().empty()) Remove(closing);
      return S_OK;
    }
    s.open3DSketch = Add("3DSketch" + std::to_string(++s.sketchNumber));
    return S_OK;
  }
  HRESULT ICreateSplineThroughPoints(long count, const double* points) override {
    HOST_REQUEST("IDocumentConstruction::ICreateSplineThroughPoints");
    if (!points) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    DocumentConstructionState& s = State();
    if (!s.open3DSketch) return E_UNEXPECTED;
    // An interpolated curve needs two points at least. This test and the one for an open sketch
    // come before any modeller work.
    if (count < 2) return E_INVALIDARG;
    ComPtr<ICurve> curve;
    const HRESULT hr = SplineThroughPoints(count, points, curve.Put());
    // Success without a curve is turned into E_FAIL, so a null curve never enters the sketch.
    if (FAILED(hr) || !curve) return FAILED(hr) ? hr : E_FAIL;
    s.open3DSketch->Curves().push_back(curve);
    return S_OK;
  }
  HRESULT ICreateEllipse(const double* centre3, const double* major3, const double* minor3,
                         IUnknown** segment) override {
    HOST_REQUEST("IDocumentConstruction::ICreateEllipse");
    if (!centre3 || !major3 || !minor3 || !segment) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    ComPtr<ICurve> curve;
    // The curve is made before any item is added, so a failure leaves the item list and the
    // counters as they were.
    const HRESULT hr = platform::CreateEllipseCurve(centre3, major3, minor3, curve.Put());
    if (FAILED(hr) || !curve) return FAILED(hr) ? hr : E_FAIL;
    DocumentConstructionState& s = State();
    // The plane goes in before its sketch, so counting from the newest the sketch is at position 0
    // and the plane at 1. Sketch numbers are shared with 3D sketches: after "3DSketch1" the first
    // ellipse gives "Plane1" and "Sketch2".
    Add("Plane" + std::to_string(++s.planeNumber));
    HostConstructionItem* sketch = Add("Sketch" + std::to_string(++s.sketchNumber));
    sketch->Curves().push_back(curve);
    s.openSketch = sketch;
    *segment = static_cast<ISketchCurveSegment*>(new HostCurveSegment(curve.Get()));
    return S_OK;
  }
  HRESULT InsertSketch(long) override {
    HOST_REQUEST("IDocumentConstruction::InsertSketch");
    if (m_doc->Closed()) return E_UNEXPECTED;
    // Only ends the open sketch; its item and curves stay in the list. Unlike Insert3DSketch, this
    // never opens one.
    State().openSketch = nullptr;
    return S_OK;
  }
  HRESULT IGetItemByPositionReverse(long position, IUnknown** item) override {
    HOST_REQUEST("IDocumentConstruction::IGetItemByPositionReverse");
    if (!item) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    auto& items = State().items;
    // The negative test comes first because the cast would turn -1 into a huge index. With three
    // items, position 0 gives index 2, position 2 gives index 0, and position 3 is S_FALSE.
    if (position < 0 || size_t(position) >= items.size()) return S_FALSE;
    *item = static_cast<IDocumentItem*>(items[items.size() - 1 - size_t(position)].Get());
    (*item)->AddRef();
    return S_OK;
  }
  HRESULT GetItemCount(long* count) override {
    HOST_REQUEST("IDocumentConstruction::GetItemCount");
    if (!count) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = long(State().items.size());
    return S_OK;
  }
  HRESULT DeleteSelection(long, VARIANT_BOOL* done) override {
    HOST_REQUEST("IDocumentConstruction::DeleteSelection");
    if (m_doc->Closed()) return E_UNEXPECTED;
    bool deleted = false;
    auto& selection = m_doc->Selection();
    // The index advances only past entries that stay, since erasing moves the next entry into the
    // same place. From item, face, item the loop erases at 0, skips the face, then erases at 1,
    // and the face remains selected.
    for (size_t i = 0; i < selection.size();) {
      HostConstructionItem* item = ItemOf(selection[i].object.Get());
      if (!item) {
        ++i;
        continue;
      }
      selection.erase(selection.begin() + long(i));
      Remove(item);
      deleted = true;
    }
    if (done) *done = deleted ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  DocumentConstructionState& State() { return ConstructionOf(m_doc.Get()); }
  HostConstructionItem* Add(const std::string& name) {
    // A new object starts with one reference. Attach takes it over without adding another, so
    // after the return the list is the sole owner and the returned pointer is borrowed.
    auto item = ComPtr<HostConstructionItem>::Attach(new HostConstructionItem(m_doc.Get(), name));
    State().items.push_back(item);
    return item.Get();
  }
  void Remove(HostConstructionItem* item) {
    DocumentConstructionState& s = State();
    // The open-sketch pointers are not counted, so they are cleared before the item can be
    // destroyed.
    if (s.open3DSketch == item) s.open3DSketch = nullptr;
    if (s.openSketch == item) s.openSketch = nullptr;
    // Detach comes before the erase, which may drop the last reference. Callers must not use the
    // item after Remove.
    item->Detach();
    auto it = std::find_if(s.items.begin(), s.items.end(), [&](const auto& p) { return p.Get() == item; });
    if (it != s.items.end()) s.items.erase(it);
  }
  // The item of this document that the selected object is, or null.
  HostConstructionItem* ItemOf(IUnknown* object) {
    if (!object) return nullptr;
    for (auto& item : State().items) {
      // One COM object can have a different address for each interface, so the raw pointers cannot
      // be compared. Only the IUnknown pointers are sure to be equal for the same object.
      ComPtr<IUnknown> a, b;
      object->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(a.Put()));
      item->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(b.Put()));
      if (a.Get() == b.Get()) return item.Get();
    }
    return nullptr;
  }

  ComPtr<HostDocument> m_doc;
};

// Appends each value it is given to the application's list, in order of arrival. Every
// GetValueReceiver call makes a new receiver, but those of one application fill the same list.
class HostValueReceiver final : public com::ComObject<IValueReceiver> {
 public:
  explicit HostValueReceiver(HostApplication* app) : m_app(app) {}
  HRESULT TakeValue(VARIANT value) override {
    HOST_REQUEST("IValueReceiver::TakeValue");
    m_app->ReceivedValues().emplace_back(value);
    return S_OK;
  }

 private:
  ComPtr<HostApplication> m_app;
};

// Built like HostDocumentConstruction, with the application in the document's place: it answers
// its own interface and leaves identity and other ids to the application.
class HostApplicationConstruction final : public com::ComObject<IApplicationConstruction> {
 public:
  explicit HostApplicationConstruction(HostApplication* app) : m_app(app) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_OF(IApplicationConstruction)) {
      *ppv = static_cast<IApplicationConstruction*>(this);
      AddRef();
      return S_OK;
    }
    return m_app->QueryInterface(riid, ppv);
  }
  HRESULT INewDocument(long type, BSTR templateName, long, double, double, IUnknown** document) override {
    HOST_REQUEST("IApplicationConstruction::INewDocument");
    if (!document) return E_POINTER;
    // Only the default template is known.
    if (!Str(templateName).empty()) return E_INVALIDARG;
    // The local pointer gives up its reference on return, so the caller's pointer needs the AddRef
    // below.
    ComPtr<IModelDoc2> doc;
    const HRESULT hr = m_app->NewDocument(type, doc.Put());
    if (FAILED(hr)) return hr;
    *document = doc.Get();
    (*document)->AddRef();
    return S_OK;
  }
  HRESULT IGetModelDocOf(IUnknown* object, long kind, double, double, IModelDoc2** document) override {
    HOST_REQUEST("IApplicationConstruction::IGetModelDocOf");
    if (!document) return E_POINTER;
    if (!object || kind != 12) return E_INVALIDARG;
    ComPtr<IModelDoc2> doc;
    object->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc.Put()));
    // The pointer decides, not the result code: an object that does not answer as a document is an
    // invalid argument.
    if (!doc) return E_INVALIDARG;
    *document = doc.Get();
    (*document)->AddRef();
    return S_OK;
  }
  HRESULT GetValueReceiver(IValueReceiver** receiver) override {
    HOST_REQUEST("IApplicationConstruction::GetValueReceiver");
    if (!receiver) return E_POINTER;
    *receiver = new HostValueReceiver(m_app.Get());
    return S_OK;
  }

 private:
  ComPtr<HostApplication> m_app;
};

}  // namespace

bool QueryDocumentConstruction(HostDocument* doc, REFIID riid, void** ppv) {
  if (riid != IID_OF(IDocumentConstruction)) return false;
  // A closed document no longer offers the interface, though objects obtained earlier live on and
  // refuse by their own Closed() tests.
  if (doc->Closed()) return false;
  *ppv = static_cast<IDocumentConstruction*>(new HostDocumentConstruction(doc));
  return true;
}

void DetachConstructionItems(HostDocument* doc) {
  auto& state = doc->ConstructionState();
  if (!state) return;
  // Items that clients still hold survive the reset below, so each must lose its document pointer
  // first or it would point at a document that may be gone.
  for (auto& item : state->items) item->Detach();
  state.reset();
}

HRESULT HostApplication::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // The new object's first reference goes straight to the caller. It answers this id itself and
  // forwards only others, so the two QueryInterface methods cannot call each other endlessly.
  if (riid == IID_OF(IApplicationConstruction)) {
    *ppv = static_cast<IApplicationConstruction*>(new HostApplicationConstruction(this));
    return S_OK;
  }
  return ComObject::QueryInterface(riid, ppv);
}

}  // namespace halvory::host
