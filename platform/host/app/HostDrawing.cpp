// Sheets, drawing views, annotations and the drawing requests of the document.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/host/HostInterfaceIds.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace {

namespace fs = std::filesystem;

// The layers of a drawing. It keeps the document alive and answers E_UNEXPECTED once the
// document closed.
class HostLayerManager final : public com::ComObject<ILayerMgr> {
 public:
  explicit HostLayerManager(HostDocument* doc) : m_doc(doc) {}
  HRESULT GetCount(long* count) override {
    HOST_REQUEST("ILayerMgr::GetCount");
    if (!count) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = long(m_doc->Model().layers.size());
    return S_OK;
  }
  HRESULT AddLayer(BSTR name, VARIANT_BOOL* ok) override {
    HOST_REQUEST("ILayerMgr::AddLayer");
    if (m_doc->Closed()) return E_UNEXPECTED;
    const std::string n = Str(name);
    std::vector<std::string>& layers = m_doc->Model().layers;
    const bool can = !n.empty() && std::none_of(layers.begin(), layers.end(),
                                                [&](const std::string& known) { return EqualNoCase(known, n); });
    if (can) {
      layers.push_back(n);
      m_doc->MarkDirty();
    }
    if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  ComPtr<HostDocument> m_doc;
};

}  // namespace

// ---- Annotations ------------------------------------------------------------------------------

AnnotationRecord* HostAnnotation::Record() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  SheetRecord* s = m_doc->FindSheet(m_sheet);
  if (!s) return nullptr;
  std::vector<AnnotationRecord>* list = &s->annotations;
  if (!m_view.empty()) {
    list = nullptr;
    for (auto& v : s->views)
      if (v.name == m_view) list = &v.annotations;
  }
  return list && m_index < list->size() ? &(*list)[m_index] : nullptr;
}

#define ANNOTATION_RECORD(rec)         \
  AnnotationRecord* rec = Record();    \
  if (!rec) return E_UNEXPECTED

HRESULT HostAnnotation::GetNext(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNext");
  if (!next) return E_POINTER;
  ANNOTATION_RECORD(a);
  // The annotations of a document in order: per sheet, the sheet's own, then each view's.
  const auto& sheets = m_doc->Model().sheets;
  bool passed = false;
  for (const auto& s : sheets) {
    auto visit = [&](const std::string& view, const std::vector<AnnotationRecord>& list) -> HostAnnotation* {
      for (size_t i = 0; i < list.size(); ++i) {
        if (passed) return m_doc->AnnotationObject(s.name, view, i);
        if (s.name == m_sheet && view == m_view && i == m_index) passed = true;
      }
      return nullptr;
    };
    if (HostAnnotation* n = visit("", s.annotations)) return HandOut<IAnnotation>(n, next);
    for (const auto& v : s.views)
      if (HostAnnotation* n = visit(v.name, v.annotations)) return HandOut<IAnnotation>(n, next);
  }
  (void)a;
  return S_FALSE;
}

HRESULT HostAnnotation::GetOwnerView(IView** view) {
  HOST_REQUEST("IAnnotation::GetOwnerView");
  if (!view) return E_POINTER;
  ANNOTATION_RECORD(a);
  (void)a;
  return HandOut<IView>(m_doc->DrawingViewObject(m_sheet, m_view), view);
}

HRESULT HostAnnotation::GetNextInOwner(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNextInOwner");
  if (!next) return E_POINTER;
  ANNOTATION_RECORD(a);
  (void)a;
  // The record still exists, so its sheet (and view) does.
  SheetRecord* s = m_doc->FindSheet(m_sheet);
  size_t count = s->annotations.size();
  if (!m_view.empty())
    for (const auto& v : s->views)
      if (v.name == m_view) count = v.annotations.size();
  if (m_index + 1 >= count) return S_FALSE;
  return HandOut<IAnnotation>(m_doc->AnnotationObject(m_sheet, m_view, m_index + 1), next);
}

HRESULT HostAnnotation::GetOwnerType(long* type) {
  HOST_REQUEST("IAnnotation::GetOwnerType");
  if (!type) return E_POINTER;
  ANNOTATION_RECORD(a);
  (void)a;
  HOST_ANSWER(type);
  *type = m_view.empty() ? kAnnotationOwnerSheet : kAnnotationOwnerView;
  return S_OK;
}

HRESULT HostAnnotation::GetOwner(IUnknown** owner) {
  HOST_REQUEST("IAnnotation::GetOwner");
  if (!owner) return E_POINTER;
  ANNOTATION_RECORD(a);
  (void)a;
  if (m_view.empty()) return HandOut<IUnknown>(static_cast<ISheet*>(m_doc->SheetObject(m_sheet)), owner);
  return HandOut<IUnknown>(static_cast<IView*>(m_doc->DrawingViewObject(m_sheet, m_view)), owner);
}

// ---- Sheets -----------------------------------------------------------------------------------

SheetRecord* HostSheet::Record() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  return m_doc->FindSheet(m_name);
}

#define SHEET_RECORD(rec)           \
  SheetRecord* rec = Record();      \
  if (!rec) return E_UNEXPECTED

HRESULT HostSheet::GetName(BSTR* name) {
  HOST_REQUEST("ISheet::GetName");
  if (!name) return E_POINTER;
  SHEET_RECORD(s);
  *name = SysAllocStringFrom(s->name);
  return S_OK;
}

HRESULT HostSheet::SetName(BSTR name, VARIANT_BOOL* ok) {
  HOST_REQUEST("ISheet::SetName");
  SHEET_RECORD(s);
  std::string n = Str(name);
  bool can = !n.empty() && (n == s->name || !m_doc->FindSheet(n));
  // Renaming would orphan the objects handed out for the old name; only a new sheet may be
  // named, by NewSheet.
  can = can && n == s->name;
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostSheet::GetTemplateName(BSTR* format) {
  HOST_REQUEST("ISheet::GetTemplateName");
  if (!format) return E_POINTER;
  SHEET_RECORD(s);
  *format = SysAllocStringFrom(s->format);
  return S_OK;
}

HRESULT HostSheet::GetSize(double* width, double* height) {
  HOST_REQUEST("ISheet::GetSize");
  SHEET_RECORD(s);
  HOST_ANSWER(width);
  if (width) *width = s->width;
  if (height) *height = s->height;
  return S_OK;
}

HRESULT HostSheet::GetScale(double* numerator, double* denominator) {
  HOST_REQUEST("ISheet::GetScale");
  SHEET_RECORD(s);
  if (numerator) *numerator = s->scaleNumerator;
  if (denominator) *denominator = s->scaleDenominator;
  return S_OK;
}

HRESULT HostSheet::GetViewCount(long* count) {
  HOST_REQUEST("ISheet::GetViewCount");
  if (!count) return E_POINTER;
  SHEET_RECORD(s);
  HOST_ANSWER(count);
  *count = long(s->views.size());
  return S_OK;
}

HRESULT HostSheet::GetViews(long count, IView** views) {
  HOST_REQUEST("ISheet::GetViews");
  if (!views) return E_POINTER;
  SHEET_RECORD(s);
  for (long i = 0; i < count && size_t(i) < s->views.size(); ++i)
    HandOut<IView>(m_doc->DrawingViewObject(s->name, s->views[i].name), &views[i]);
  return S_OK;
}

HRESULT HostSheet::GetProperties(double* values7) {
  HOST_REQUEST("ISheet::GetProperties");
  if (!values7) return E_POINTER;
  SHEET_RECORD(s);
  const double values[7] = {0, 0, s->scaleNumerator, s->scaleDenominator, s->firstAngle ? 1.0 : 0.0,
                            s->width, s->height};
  std::copy(values, values + 7, values7);
  return S_OK;
}

HRESULT HostSheet::SetProperties(const double* values7, VARIANT_BOOL* ok) {
  HOST_REQUEST("ISheet::SetProperties");
  if (!values7) return E_POINTER;
  SHEET_RECORD(s);
  auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  const bool can = positive(values7[2]) && positive(values7[3]) && positive(values7[5]) && positive(values7[6]);
  if (can) {
    s->scaleNumerator = values7[2];
    s->scaleDenominator = values7[3];
    s->firstAngle = values7[4] != 0;
    s->width = values7[5];
    s->height = values7[6];
    m_doc->MarkDirty();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ---- Drawing views ----------------------------------------------------------------------------

SheetRecord* HostDrawingView::Sheet() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  return m_doc->FindSheet(m_sheet);
}

DrawingViewRecord* HostDrawingView::Record() const {
  SheetRecord* s = Sheet();
  if (!s) return nullptr;
  for (auto& v : s->views)
    if (v.name == m_view) return &v;
  return nullptr;
}

std::vector<AnnotationRecord>* HostDrawingView::Annotations() const {
  if (m_view.empty()) {
    SheetRecord* s = Sheet();
    return s ? &s->annotations : nullptr;
  }
  DrawingViewRecord* v = Record();
  return v ? &v->annotations : nullptr;
}

#define VIEW_OPEN()                             \
  SheetRecord* sheet = Sheet();                 \
  if (!sheet) return E_UNEXPECTED;              \
  DrawingViewRecord* rec = Record();            \
  if (!m_view.empty() && !rec) return E_UNEXPECTED

HRESULT HostDrawingView::GetName2(BSTR* name) {
  HOST_REQUEST("IView::GetName2");
  if (!name) return E_POINTER;
  VIEW_OPEN();
  *name = SysAllocStringFrom(rec ? rec->name : sheet->name);
  return S_OK;
}

HRESULT HostDrawingView::GetNextView(IView** next) {
  HOST_REQUEST("IView::GetNextView");
  if (!next) return E_POINTER;
  VIEW_OPEN();
  size_t i = 0;
  if (rec) i = size_t(rec - sheet->views.data()) + 1;
  if (i >= sheet->views.size()) return S_FALSE;
  return HandOut<IView>(m_doc->DrawingViewObject(sheet->name, sheet->views[i].name), next);
}

HRESULT HostDrawingView::GetReferencedModelName(BSTR* path) {
  HOST_REQUEST("IView::GetReferencedModelName");
  if (!path) return E_POINTER;
  VIEW_OPEN();
  *path = SysAllocStringFrom(rec ? m_doc->ResolveStoredPath(rec->modelPath) : std::string());
  return S_OK;
}

HRESULT HostDrawingView::GetReferencedConfiguration(BSTR* configuration) {
  HOST_REQUEST("IView::GetReferencedConfiguration");
  if (!configuration) return E_POINTER;
  VIEW_OPEN();
  *configuration = SysAllocStringFrom(rec ? rec->configuration : std::string());
  return S_OK;
}

HRESULT HostDrawingView::GetReferencedDocument(IModelDoc2** document) {
  HOST_REQUEST("IView::GetReferencedDocument");
  if (!document) return E_POINTER;
  VIEW_OPEN();
  if (!rec) return S_FALSE;
  HostDocument* model = m_doc->ReferencedModel(rec->modelPath);
  if (!model) return S_FALSE;
  return HandOut<IModelDoc2>(model->AsModelDoc2(), document);
}

HRESULT HostDrawingView::GetOrientationName(BSTR* name) {
  HOST_REQUEST("IView::GetOrientationName");
  if (!name) return E_POINTER;
  VIEW_OPEN();
  *name = SysAllocStringFrom(rec ? rec->orientation : std::string());
  return S_OK;
}

HRESULT HostDrawingView::GetScaleDecimal(double* scale) {
  HOST_REQUEST("IView::GetScaleDecimal");
  if (!scale) return E_POINTER;
  VIEW_OPEN();
  HOST_ANSWER(scale);
  *scale = rec ? rec->scale : sheet->scaleNumerator / sheet->scaleDenominator;
  return S_OK;
}

HRESULT HostDrawingView::SetScaleDecimal(double scale, VARIANT_BOOL* ok) {
  HOST_REQUEST("IView::SetScaleDecimal");
  VIEW_OPEN();
  bool can = rec && scale > 0;
  if (can) {
    rec->scale = scale;
    m_doc->OnChanged();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDrawingView::GetPosition(double* x, double* y) {
  HOST_REQUEST("IView::GetPosition");
  VIEW_OPEN();
  if (x) *x = rec ? rec->x : sheet->width / 2;
  if (y) *y = rec ? rec->y : sheet->height / 2;
  return S_OK;
}

HRESULT HostDrawingView::GetSheet(ISheet** sheetOut) {
  HOST_REQUEST("IView::GetSheet");
  if (!sheetOut) return E_POINTER;
  VIEW_OPEN();
  (void)rec;
  return HandOut<ISheet>(m_doc->SheetObject(sheet->name), sheetOut);
}

HRESULT HostDrawingView::GetAnnotationCount(long* count) {
  HOST_REQUEST("IView::GetAnnotationCount");
  if (!count) return E_POINTER;
  VIEW_OPEN();
  (void)rec;
  HOST_ANSWER(count);
  *count = long(Annotations()->size());
  return S_OK;
}

HRESULT HostDrawingView::GetFirstAnnotation(IAnnotation** annotation) {
  HOST_REQUEST("IView::GetFirstAnnotation");
  if (!annotation) return E_POINTER;
  VIEW_OPEN();
  (void)rec;
  if (Annotations()->empty()) return S_FALSE;
  return HandOut<IAnnotation>(m_doc->AnnotationObject(m_sheet, m_view, 0), annotation);
}

HRESULT HostDrawingView::InsertNote(BSTR text, double x, double y, IAnnotation** annotation) {
  HOST_REQUEST("IView::InsertNote");
  VIEW_OPEN();
  (void)rec;
  auto* list = Annotations();
  AnnotationRecord a;
  a.kind = kAnnotationNote;
  // Note names count up over the whole drawing ("Note1", "Note2", ...).
  size_t total = 0;
  for (const auto& s : m_doc->Model().sheets) {
    total += s.annotations.size();
    for (const auto& v : s.views) total += v.annotations.size();
  }
  a.name = "Note" + std::to_string(total + 1);
  a.text = Str(text);
  a.position = {x, y, 0};
  list->push_back(a);
  m_doc->OnChanged();
  if (annotation) return HandOut<IAnnotation>(m_doc->AnnotationObject(m_sheet, m_view, list->size() - 1), annotation);
  return S_OK;
}

bool HostDrawingView::QueryExtraInterface(REFIID riid, void** ppv) {
  if (riid != kHostViewId) return false;
  *ppv = static_cast<IView*>(this);
  return true;
}

// ---- IDrawingDoc ------------------------------------------------------------------------------

HRESULT HostDocument::GetSheetCount(long* count) {
  HOST_REQUEST("IDrawingDoc::GetSheetCount");
  if (!count) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  HOST_ANSWER(count);
  *count = long(m_model.sheets.size());
  return S_OK;
}

HRESULT HostDocument::GetSheetNames(long count, BSTR* names) {
  HOST_REQUEST("IDrawingDoc::GetSheetNames");
  if (!names) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  for (long i = 0; i < count && size_t(i) < m_model.sheets.size(); ++i) names[i] = SysAllocStringFrom(m_model.sheets[i].name);
  return S_OK;
}

HRESULT HostDocument::GetCurrentSheet(ISheet** sheet) {
  HOST_REQUEST("IDrawingDoc::GetCurrentSheet");
  if (!sheet) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  return HandOut<ISheet>(SheetObject(m_model.activeSheet), sheet);
}

HRESULT HostDocument::ActivateSheet(BSTR name, VARIANT_BOOL* ok) {
  HOST_REQUEST("IDrawingDoc::ActivateSheet");
  if (m_closed) return E_UNEXPECTED;
  SheetRecord* s = FindSheet(Str(name));
  if (s && s->name != m_model.activeSheet) {
    m_model.activeSheet = s->name;
    Fire(kDocEventConfigurationChange);
  }
  if (ok) *ok = s ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::GetSheet(BSTR name, ISheet** sheet) {
  HOST_REQUEST("IDrawingDoc::GetSheet");
  if (!sheet) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  return HandOut<ISheet>(SheetObject(Str(name)), sheet);
}

HRESULT HostDocument::GetFirstView(IView** view) {
  HOST_REQUEST("IDrawingDoc::GetFirstView");
  if (!view) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  return HandOut<IView>(DrawingViewObject(m_model.activeSheet, ""), view);
}

HRESULT HostDocument::NewSheet(BSTR name, BSTR format, double width, double height, VARIANT_BOOL* ok) {
  HOST_REQUEST("IDrawingDoc::NewSheet");
  if (m_closed) return E_UNEXPECTED;
  std::string n = Str(name);
  bool can = !n.empty() && !FindSheet(n) && width > 0 && height > 0;
  if (can) {
    SheetRecord s;
    s.name = n;
    std::string f = Str(format);
    if (!f.empty()) s.format = f;
    s.width = width;
    s.height = height;
    m_model.sheets.push_back(s);
    m_model.activeSheet = n;
    OnChanged();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::GetLayerManager(ILayerMgr** layers) {
  HOST_REQUEST("IDrawingDoc::GetLayerManager");
  if (!layers) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  *layers = nullptr;
  if (m_model.type != kDocDrawing) return S_FALSE;
  *layers = new HostLayerManager(this);
  return S_OK;
}

HRESULT HostDocument::CreateDrawViewFromModelView(BSTR modelPath, BSTR orientation, double x, double y,
                                                  IView** view) {
  HOST_REQUEST("IDrawingDoc::CreateDrawViewFromModelView");
  if (!view) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  SheetRecord* s = FindSheet(m_model.activeSheet);
  std::error_code ec;
  std::string full = fs::absolute(Str(modelPath), ec).lexically_normal().string();
  DocumentType t = DocumentTypeOfExtension(full);
  if (!s || (t != kDocPart && t != kDocAssembly)) return E_INVALIDARG;
  DrawingViewRecord v;
  size_t total = 0;
  for (const auto& sh : m_model.sheets) total += sh.views.size();
  v.name = "Drawing View" + std::to_string(total + 1);
  v.modelPath = full;
  std::string o = Str(orientation);
  if (!o.empty()) v.orientation = o;
  v.x = x;
  v.y = y;
  if (HostDocument* model = m_app->FindDocumentByPath(full)) v.configuration = model->ActiveConfigurationName();
  s->views.push_back(v);
  OnChanged();
  return HandOut<IView>(DrawingViewObject(s->name, v.name), view);
}

}  // namespace halvory::host
