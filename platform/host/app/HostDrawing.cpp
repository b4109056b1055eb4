// Sheets, drawing views, annotations and the drawing requests of the document.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <type_traits>

#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISurface.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace {

namespace fs = std::filesystem;

// "Drawing View<n>": n one more than the views of every sheet.
std::string NextViewName(const DocumentModel& model) {
  // The count spans all sheets, not just the one that gets the view, so names differ across the
  // whole drawing.
  size_t total = 0;
  for (const auto& sh : model.sheets) total += sh.views.size();
  // The count is just a starting point and taken names are passed over: if the two views are
  // "Drawing View1" and "Drawing View3", n starts at 3, finds it in use and gives "Drawing View4".
  for (size_t n = total + 1;; ++n) {
    const std::string name = "Drawing View" + std::to_string(n);
    bool taken = false;
    for (const auto& sh : model.sheets)
      for (const auto& v : sh.views) taken = taken || v.name == name;
    if (!taken) return name;
  }
}

// Adds a view to the active sheet and answers it in `view`. Without an active sheet, or with a
// path whose extension is neither part nor assembly, it answers E_INVALIDARG before anything has
// changed. The model need not be open.
HRESULT AddModelView(HostDocument* doc, const std::string& modelPath, const std::string& orientation, double x, double y,
                     IView** view) {
  SheetRecord* s = doc->FindSheet(doc->Model().activeSheet);
  std::error_code ec;
  // The error_code overload reports a failure without throwing. A relative path is taken from the
  // current directory, and "." and ".." are folded in the text alone, without following links on
  // disk.
  std::string full = fs::absolute(modelPath, ec).lexically_normal().string();
  DocumentType t = DocumentTypeOfExtension(full);
  if (!s || (t != kDocPart && t != kDocAssembly)) return E_INVALIDARG;
  DrawingViewRecord v;
  v.name = NextViewName(doc->Model());
  v.modelPath = full;
  // An empty name leaves the orientation a new record starts with.
  if (!orientation.empty()) v.orientation = orientation;
  v.x = x;
  v.y = y;
  // The active configuration is known only while the model is open; otherwise the record keeps its
  // initial configuration.
  if (HostDocument* model = doc->App()->FindDocumentByPath(full)) v.configuration = model->ActiveConfigurationName();
  // push_back may move the sheet's view records, so pointers to them taken earlier must not be
  // used after it. The new view is handed out by sheet and view name for that reason.
  s->views.push_back(v);
  doc->OnChanged();
  return HandOut<IView>(doc->DrawingViewObject(s->name, v.name), view);
}

// Sets a sheet up from a sheet-format file: paper size and template code 12 only.
bool SetUpSheet(SheetRecord& sheet, long paperSize, long templateCode, double scale1, double scale2, bool firstAngle,
                const std::string& formatPath, double width, double height, bool removeNotes) {
  if (paperSize != 12 || templateCode != 12) return false;
  // Written as a negated test so that NaN, which compares false with everything, is refused
  // together with zero and negative values; isfinite then takes out infinity.
  if (!(scale1 > 0 && scale2 > 0 && std::isfinite(scale1) && std::isfinite(scale2))) return false;
  std::error_code ec;
  // An empty path bypasses fs::absolute and stays empty, so that the next check refuses it.
  const std::string full = formatPath.empty() ? std::string() : fs::absolute(formatPath, ec).lexically_normal().string();
  SheetFormatRecord format;
  if (full.empty() || !ReadSheetFormatFile(full, format).ok) return false;
  double w = format.width, h = format.height;
  // The size is given as a pair or not at all. With 0 and 0 the format's own size stays; with 0.42
  // and 0 the call is refused, because one side alone does not make a sheet.
  if (width > 0 || height > 0) {
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))) return false;
    w = width;
    h = height;
  }
  // Boxes are {left, bottom, right, top}. The right and top edges are held against the final size,
  // so a format whose border ends at 0.41 is refused when the caller asks for a width of 0.297.
  // The 1e-9 absorbs rounding when the edge lies exactly on the paper's.
  auto fits = [&](const std::array<double, 4>& b) { return b[2] <= w + 1e-9 && b[3] <= h + 1e-9; };
  if (!fits(format.border) || (format.titleBlock && !fits(*format.titleBlock))) return false;
  // Nothing is written to `sheet` before this line, so a false result leaves it as it was. Keep
  // new checks above it.
  sheet.format = format.name;
  sheet.formatFile = full;
  sheet.paperSize = paperSize;
  sheet.width = w;
  sheet.height = h;
  sheet.border = format.border;
  sheet.titleBlock = format.titleBlock;
  sheet.firstAngle = firstAngle;
  sheet.scaleNumerator = scale1;
  sheet.scaleDenominator = scale2;
  // Clears the sheet's own annotations; those that belong to its views stay.
  if (removeNotes) sheet.annotations.clear();
  return true;
}

// The configuration a flat-pattern view of a sheet-metal part shows: "<configuration>SM-FLAT-
// PATTERN", derived from `configuration` (the active one when empty), with the flat pattern and
// its bends unsuppressed (without a flat pattern: the process-bends sub-features suppressed).
// Made when missing; the part's active configuration stays. False for a part with neither.
bool FlatPatternConfiguration(HostDocument& part, const std::string& configuration, std::string& name) {
  DocumentModel& m = part.Model();
  // `base` points into m.configurations and is valid only until a configuration is added below.
  const ConfigurationRecord* base = m.FindConfiguration(configuration.empty() ? m.activeConfiguration : configuration);
  if (!base) return false;
  FeatureRecord* flat = nullptr;
  FeatureRecord* process = nullptr;
  // Looks at top-level features, not at sub-features. If a type occurs more than once, the last
  // one is used.
  for (FeatureRecord& f : m.features) {
    if (f.typeName == "FlatPattern") flat = &f;
    if (f.typeName == "ProcessBends") process = &f;
  }
  if (!flat && !process) return false;
  // For the base "Default" this gives "DefaultSM-FLAT-PATTERN". The name is how a later call finds
  // the configuration again instead of making a second one.
  name = base->name + "SM-FLAT-PATTERN";
  if (!m.FindConfiguration(name)) {
    // The parent's name is copied first, because push_back may move the records and leave `base`
    // dangling; the copy below still needs the name.
    const std::string parent = base->name;
    ConfigurationRecord made;
    made.name = name;
    made.parent = parent;
    m.configurations.push_back(made);
    // The new configuration starts with its parent's suppression states.
    std::function<void(std::vector<FeatureRecord>&)> copy = [&](std::vector<FeatureRecord>& list) {
      // Goes down through sub-features at any depth. It is a std::function because a plain lambda
      // cannot call itself by name.
      for (FeatureRecord& f : list) {
        f.SetSuppressedIn(name, f.IsSuppressedIn(parent));
        copy(f.subFeatures);
      }
    };
    // This has to run before the flat pattern is unsuppressed below; run afterwards, it would put
    // the parent's states back over those.
    copy(m.features);
    part.OnChanged();
  }
  // Applied to a configuration found by name as well as to a new one, so its flat-pattern states
  // are set again on each call. The flat pattern is preferred when the part has both features.
  if (flat) {
    flat->SetSuppressedIn(name, false);
    for (FeatureRecord& sub : flat->subFeatures) sub.SetSuppressedIn(name, false);
  } else {
    for (FeatureRecord& sub : process->subFeatures) sub.SetSuppressedIn(name, true);
  }
  return true;
}

// A flat pattern seen looking at its fixed face (from its other side when flipped): the face's
// normal towards the viewer, the view's x the model axis least along it, made square to it.
bool FlatPatternRotation(HostDocument& part, bool flip, double rotation9[9]) {
  // A FlatPattern feature replaces whatever was found before it, while a SheetMetal feature is
  // taken only when nothing has been found yet. The order of the two in the feature list therefore
  // makes no difference.
  const FeatureRecord* holder = nullptr;
  for (const FeatureRecord& f : part.Model().features)
    if (f.typeName == "FlatPattern" || (!holder && f.typeName == "SheetMetal")) holder = &f;
  ComPtr<IUnknown> entity = holder ? SheetFixedFace(part, *holder) : ComPtr<IUnknown>();
  ComPtr<IFace2> face;
  // Each step runs only if the one before gave an object, so a part without holder, entity, face
  // or surface ends with a null `surface` and is refused by the single check below.
  if (entity) entity->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put()));
  ComPtr<ISurface> surface;
  if (face) face->IGetSurface(surface.Put());
  VARIANT_BOOL plane = VARIANT_FALSE;
  double params[6] = {};
  // A fixed face that is not flat has no single direction to look along, so it is refused. The
  // first three plane values are used as the normal.
  if (!surface || FAILED(surface->IsPlane(&plane)) || !plane || FAILED(surface->get_IPlaneParams(params))) return false;
  VARIANT_BOOL opposite = VARIANT_FALSE;
  face->FaceInSurfaceSense(&opposite);
  double n[3] = {params[0], params[1], params[2]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 0)) return false;
  // Length and direction are settled in one factor. A face turned against its surface reverses the
  // normal and so does `flip`; with both set they cancel out and the factor is 1/len.
  const double sign = (opposite ? -1.0 : 1.0) * (flip ? -1.0 : 1.0) / len;
  for (double& c : n) c *= sign;
  // The axis least along the normal is the safest start for x: a unit normal has one component of
  // at most about 0.577, so what is left of that axis after projection is at least about 0.816
  // long and the division by xl cannot be by zero. On a tie the lower index stays.
  int least = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(n[i]) < std::fabs(n[least])) least = i;
  double x[3] = {0, 0, 0};
  x[least] = 1;
  // Takes the part along the normal out of x, which leaves it in the plane of the face.
  const double d = x[0] * n[0] + x[1] * n[1] + x[2] * n[2];
  for (int i = 0; i < 3; ++i) x[i] -= d * n[i];
  const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  for (double& c : x) c /= xl;
  // y is n cross x, which makes x, y, n a right-handed set. For n = (0, 0, 1) this gives x = (1,
  // 0, 0) and y = (0, 1, 0); for n = (0, 0, -1) x stays and y becomes (0, -1, 0).
  const double y[3] = {n[1] * x[2] - n[2] * x[1], n[2] * x[0] - n[0] * x[2], n[0] * x[1] - n[1] * x[0]};
  // Stored row by row with the view's axes as columns, the layout ViewRotation hands on and
  // CreateUnfoldedViewAt3 reads back.
  for (int i = 0; i < 3; ++i) {
    rotation9[i * 3 + 0] = x[i];
    rotation9[i * 3 + 1] = y[i];
    rotation9[i * 3 + 2] = n[i];
  }
  return true;
}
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
    // Names are compared without regard to case, so "Notes" is refused once "NOTES" exists. A
    // refusal, like one for an empty name, shows in `ok`; the call itself still answers S_OK.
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
  // The object holds sheet name, view name and index, not a pointer, and looks the record up for
  // each request, since records move when their lists grow. Null means the document closed or the
  // sheet, view or index is no longer there.
  if (!m_doc || m_doc->Closed()) return nullptr;
  SheetRecord* s = m_doc->FindSheet(m_sheet);
  if (!s) return nullptr;
  std::vector<AnnotationRecord>* list = &s->annotations;
  if (!m_view.empty()) {
    // Cleared before the search so that a view name that is not found gives null, not the sheet's
    // own annotations.
    list = nullptr;
    for (auto& v : s->views)
      if (v.name == m_view) list = &v.annotations;
  }
  return list && m_index < list->size() ? &(*list)[m_index] : nullptr;
}

// Declares `rec` in the calling method and returns from that method when the record is gone. It
// expands to several statements, so it must not stand as the body of an if without braces.
#define ANNOTATION_RECORD(rec)         \
  AnnotationRecord* rec = Record();    \
  if (!rec) return E_UNEXPECTED

HRESULT HostAnnotation::GetNext(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNext");
  if (!next) return E_POINTER;
  ANNOTATION_RECORD(a);
  // The annotations of a document in order: per sheet, the sheet's own, then each view's.
  const auto& sheets = m_doc->Model().sheets;
  // Walks all lists in order until it meets this annotation, then answers the next one it comes
  // to. If the sheet has one note, its first view none and its second view two, the sheet's note
  // leads to index 0 of the second view: empty lists are passed over and the walk goes on into
  // later sheets.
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
  // This was the last annotation of the document.
  return S_FALSE;
}

HRESULT HostAnnotation::GetOwnerView(IView** view) {
  HOST_REQUEST("IAnnotation::GetOwnerView");
  if (!view) return E_POINTER;
  ANNOTATION_RECORD(a);
  (void)a;
  // For an annotation on the sheet itself m_view is empty, which asks for the sheet's own view,
  // the same object GetFirstView starts from.
  return HandOut<IView>(m_doc->DrawingViewObject(m_sheet, m_view), view);
}

HRESULT HostAnnotation::GetNextInOwner(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNextInOwner");
  if (!next) return E_POINTER;
  ANNOTATION_RECORD(a);
  (void)a;
  // The record still exists, so its sheet (and view) does.
  SheetRecord* s = m_doc->FindSheet(m_sheet);
  // Starts with the sheet's list and is replaced by the view's count when a view owns the
  // annotation.
  size_t count = s->annotations.size();
  if (!m_view.empty())
    for (const auto& v : s->views)
      if (v.name == m_view) count = v.annotations.size();
  // Unlike GetNext this stops at the end of the owner's list: with two annotations, index 0 leads
  // to index 1, and index 1 answers S_FALSE.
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
  // The owner comes back as a plain IUnknown; GetOwnerType tells whether to ask it for ISheet or
  // IView.
  if (m_view.empty()) return HandOut<IUnknown>(static_cast<ISheet*>(m_doc->SheetObject(m_sheet)), owner);
  return HandOut<IUnknown>(static_cast<IView*>(m_doc->DrawingViewObject(m_sheet, m_view)), owner);
}

// ---- Sheets -----------------------------------------------------------------------------------

SheetRecord* HostSheet::Record() const {
  // Found by name on each request. RenameSheet gives the new name to the objects already handed
  // out, without which this lookup would fail after a rename.
  if (!m_doc || m_doc->Closed()) return nullptr;
  return m_doc->FindSheet(m_name);
}

// Like ANNOTATION_RECORD, returns E_UNEXPECTED from the calling method when the record is gone, so
// it belongs after the pointer checks and before any use of the sheet.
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
  // The objects handed out for the sheet, its views and annotations follow the new name.
  const bool can = m_doc->RenameSheet(s->name, Str(name));
  // An empty name or one another sheet holds is refused through `ok`, with S_OK as the result; the
  // sheet's present name counts as success.
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostSheet::SetScale(double numerator, double denominator, VARIANT_BOOL firstAngle, VARIANT_BOOL keepViewScales,
                            VARIANT_BOOL* ok) {
  HOST_REQUEST("ISheet::SetScale");
  SHEET_RECORD(s);
  // Checked as a whole before anything is stored, so a refused scale changes neither the sheet nor
  // its views.
  const bool can = numerator > 0 && denominator > 0 && std::isfinite(numerator) && std::isfinite(denominator);
  if (can) {
    s->scaleNumerator = numerator;
    s->scaleDenominator = denominator;
    s->firstAngle = firstAngle != VARIANT_FALSE;
    // Without keepViewScales the views on the sheet lose their individual scales: SetScale(1, 2)
    // sets them all to 0.5.
    if (!keepViewScales)
      for (auto& v : s->views) v.scale = numerator / denominator;
    m_doc->OnChanged();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostSheet::GetTitleBlockMeasures(double* measures4, VARIANT_BOOL* has) {
  HOST_REQUEST("ISheet::GetTitleBlockMeasures");
  if (!measures4 || !has) return E_POINTER;
  SHEET_RECORD(s);
  *has = s->titleBlock ? VARIANT_TRUE : VARIANT_FALSE;
  // Without a title block the answer is still S_OK; `has` is false and measures4 is left
  // unwritten, so callers must look at `has` first.
  if (!s->titleBlock) return S_OK;
  const auto& b = *s->titleBlock;
  // Turns the stored {left, bottom, right, top} into left, top, right, bottom, times 1000: {0.23,
  // 0.01, 0.41, 0.06} comes out as 230, 60, 410, 10.
  measures4[0] = b[0] * 1000;
  measures4[1] = b[3] * 1000;
  measures4[2] = b[2] * 1000;
  measures4[3] = b[1] * 1000;
  return S_OK;
}

HRESULT HostSheet::GetBorder(double* box4) {
  HOST_REQUEST("ISheet::GetBorder");
  if (!box4) return E_POINTER;
  SHEET_RECORD(s);
  // A sheet without a border answers its full area, from 0, 0 to its width and height.
  const std::array<double, 4> b = s->border ? *s->border : std::array<double, 4>{0, 0, s->width, s->height};
  std::copy(b.begin(), b.end(), box4);
  return S_OK;
}

HRESULT HostSheet::GetFormatFile(BSTR* path) {
  HOST_REQUEST("ISheet::GetFormatFile");
  if (!path) return E_POINTER;
  // A sheet without a format file answers an empty string; its path does not go through
  // ResolveStoredPath.
  SHEET_RECORD(s);
  *path = SysAllocStringFrom(s->formatFile.empty() ? std::string() : m_doc->ResolveStoredPath(s->formatFile));
  return S_OK;
}

HRESULT HostSheet::GetFirstAngle(VARIANT_BOOL* firstAngle) {
  HOST_REQUEST("ISheet::GetFirstAngle");
  if (!firstAngle) return E_POINTER;
  SHEET_RECORD(s);
  *firstAngle = s->firstAngle ? VARIANT_TRUE : VARIANT_FALSE;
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
  // Either pointer may be null when the caller wants just one of the values; GetScale works the
  // same way.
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
  // Fills as many slots as both `count` and the sheet's views allow: a count of 5 with three views
  // writes views[0] to views[2] and leaves the other two as the caller set them. The sheet's own
  // view is not among them.
  for (long i = 0; i < count && size_t(i) < s->views.size(); ++i)
    HandOut<IView>(m_doc->DrawingViewObject(s->name, s->views[i].name), &views[i]);
  return S_OK;
}

HRESULT HostSheet::GetProperties(double* values7) {
  HOST_REQUEST("ISheet::GetProperties");
  if (!values7) return E_POINTER;
  SHEET_RECORD(s);
  // A sheet set up from a sheet-format file reports its paper size and template codes (12).
  const double values[7] = {double(s->paperSize), s->formatFile.empty() ? 0.0 : 12.0, s->scaleNumerator,
                            s->scaleDenominator, s->firstAngle ? 1.0 : 0.0, s->width, s->height};
  // The order matches what SetProperties reads, so a caller can fetch the seven values, change
  // some and pass the array back.
  std::copy(values, values + 7, values7);
  return S_OK;
}

HRESULT HostSheet::SetProperties(const double* values7, VARIANT_BOOL* ok) {
  HOST_REQUEST("ISheet::SetProperties");
  if (!values7) return E_POINTER;
  SHEET_RECORD(s);
  auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  // Values 0 and 1, the paper size and template code, are not read. {12, 12, 1, 2, 0, 0.42, 0.297}
  // sets scale 1:2, first angle off and a size of 0.42 by 0.297. One bad number refuses the whole
  // set. Unlike SetScale this leaves the scales of the views alone.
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
  // Null has two meanings: the view is gone, or this object is the sheet's own view, whose m_view
  // is empty. VIEW_OPEN tells them apart.
  SheetRecord* s = Sheet();
  if (!s) return nullptr;
  for (auto& v : s->views)
    if (v.name == m_view) return &v;
  return nullptr;
}

std::vector<AnnotationRecord>* HostDrawingView::Annotations() const {
  // The sheet's own view works on the annotations of the sheet record; a placed view has its own
  // list.
  if (m_view.empty()) {
    SheetRecord* s = Sheet();
    return s ? &s->annotations : nullptr;
  }
  DrawingViewRecord* v = Record();
  return v ? &v->annotations : nullptr;
}

// After this `sheet` is valid, and `rec` is null only for the sheet's own view, so methods must
// test `rec` before reading from it. It returns from the calling method when the sheet or a named
// view is gone.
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
  // The sheet's own view stands before the placed ones. With two views the walk from GetFirstView
  // goes sheet, views[0], views[1], then S_FALSE; it does not go on to another sheet.
  size_t i = 0;
  // `rec` points into the sheet's vector, so its distance from data() is its index.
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
  // S_FALSE covers both the sheet's own view, which shows no model, and a view whose model
  // ReferencedModel does not give.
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
  // The sheet's own view answers the sheet's scale as one number, 0.5 for 1:2.
  HOST_ANSWER(scale);
  *scale = rec ? rec->scale : sheet->scaleNumerator / sheet->scaleDenominator;
  return S_OK;
}

HRESULT HostDrawingView::SetScaleDecimal(double scale, VARIANT_BOOL* ok) {
  HOST_REQUEST("IView::SetScaleDecimal");
  VIEW_OPEN();
  // The sheet's own view has no record to scale and is refused; the sheet's scale is set through
  // ISheet::SetScale.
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
  // The sheet's own view reports the middle of the sheet, so a sheet 0.42 wide gives x = 0.21.
  // Either pointer may be null.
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
  // Once this has passed, Annotations() cannot be null, which is why its result is used here and
  // in the next two methods without a check.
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
  // Starts the walk at index 0; GetNextInOwner continues it within this list, GetNext through the
  // document.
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
  // Annotations of any kind are counted, on sheets and in views. With two on a sheet and one in a
  // view the new note is "Note4".
  for (const auto& s : m_doc->Model().sheets) {
    total += s.annotations.size();
    for (const auto& v : s.views) total += v.annotations.size();
  }
  a.name = "Note" + std::to_string(total + 1);
  a.text = Str(text);
  a.position = {x, y, 0};
  list->push_back(a);
  m_doc->OnChanged();
  // The new note is the last in its list. `list` points to the vector itself, not to an element,
  // so it stays usable after push_back has moved the records.
  if (annotation) return HandOut<IAnnotation>(m_doc->AnnotationObject(m_sheet, m_view, list->size() - 1), annotation);
  return S_OK;
}

HRESULT HostDrawingView::GetOutline(double* box4) {
  HOST_REQUEST("IView::GetOutline");
  if (!box4) return E_POINTER;
  VIEW_OPEN();
  if (!rec) {
    const double b[4] = {0, 0, sheet->width, sheet->height};
    std::copy(b, b + 4, box4);
    return S_OK;
  }
  double b[4];
  // Fails when the model, its orientation or the box of its bodies cannot be had. The result goes
  // through a local array, so box4 keeps the caller's values then.
  if (!m_doc->ViewOutline(*rec, b)) return E_FAIL;
  std::copy(b, b + 4, box4);
  return S_OK;
}

HRESULT HostDrawingView::GetViewKind(BSTR* kind) {
  HOST_REQUEST("IView::GetViewKind");
  if (!kind) return E_POINTER;
  VIEW_OPEN();
  *kind = SysAllocStringFrom(rec ? rec->kind : std::string("sheet"));
  return S_OK;
}

HRESULT HostDrawingView::GetParentViewName(BSTR* name) {
  HOST_REQUEST("IView::GetParentViewName");
  if (!name) return E_POINTER;
  VIEW_OPEN();
  *name = SysAllocStringFrom(rec ? rec->parent : std::string());
  return S_OK;
}

HRESULT HostDrawingView::SetShowBendNotes(VARIANT_BOOL show, VARIANT_BOOL* ok) {
  HOST_REQUEST("IView::SetShowBendNotes");
  VIEW_OPEN();
  // Bend notes exist for views of kind "flat", which CreateFlatPatternViewFromModelView3 sets; the
  // others are refused.
  const bool can = rec && rec->kind == "flat";
  // Asking for the state the view already has succeeds without reporting a change.
  if (can && rec->bendNotes != (show != VARIANT_FALSE)) {
    rec->bendNotes = show != VARIANT_FALSE;
    m_doc->OnChanged();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDrawingView::GetShowBendNotes(VARIANT_BOOL* show) {
  HOST_REQUEST("IView::GetShowBendNotes");
  if (!show) return E_POINTER;
  VIEW_OPEN();
  *show = rec && rec->bendNotes ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

#undef VIEW_OPEN

bool HostDrawingView::QueryExtraInterface(REFIID riid, void** ppv) {
  // Answers one more id with the same IView pointer. No reference is taken in this method.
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
  // Writes no more than `count` names and no more than there are sheets. Each is a newly allocated
  // string that the caller frees.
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
  // Activating the sheet that is already active succeeds but fires no event, so listeners hear of
  // real changes only.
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
  // The empty view name asks for the sheet's own view; GetNextView leads from there to the placed
  // ones.
  return HandOut<IView>(DrawingViewObject(m_model.activeSheet, ""), view);
}

HRESULT HostDocument::NewSheet(BSTR name, BSTR format, double width, double height, VARIANT_BOOL* ok) {
  HOST_REQUEST("IDrawingDoc::NewSheet");
  if (m_closed) return E_UNEXPECTED;
  std::string n = Str(name);
  // A name already in use is refused here, whereas NewSheet4 picks a free one.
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
  // Other document types have no layers: they answer S_FALSE with a null pointer.
  if (m_model.type != kDocDrawing) return S_FALSE;
  *layers = new HostLayerManager(this);
  return S_OK;
}

HRESULT HostDocument::CreateDrawViewFromModelView(BSTR modelPath, BSTR orientation, double x, double y,
                                                  IView** view) {
  HOST_REQUEST("IDrawingDoc::CreateDrawViewFromModelView");
  if (!view) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  return AddModelView(this, Str(modelPath), Str(orientation), x, y, view);
}

HRESULT HostDocument::CreateDrawViewFromModelView3(BSTR modelPath, BSTR viewName, double x, double y, double z,
                                                   IView** view) {
  HOST_REQUEST("IDrawingDoc::CreateDrawViewFromModelView3");
  if (!view) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  (void)z;
  return AddModelView(this, Str(modelPath), Str(viewName), x, y, view);
}

HRESULT HostDocument::GetViewCount(long* count) {
  HOST_REQUEST("IDrawingDoc::GetViewCount");
  if (!count) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  HOST_ANSWER(count);
  long n = 0;
  // The 1 is the sheet's own view, which ISheet::GetViewCount leaves out. Two sheets with three
  // views and none give 4 + 1 = 5.
  for (const auto& sh : m_model.sheets) n += 1 + long(sh.views.size());
  *count = n;
  return S_OK;
}

HRESULT HostDocument::NewSheet4(BSTR name, long paperSize, long templateCode, double scale1, double scale2,
                                VARIANT_BOOL firstAngle, BSTR formatPath, double width, double height,
                                BSTR propertyViewName, VARIANT_BOOL* ok) {
  HOST_REQUEST("IDrawingDoc::NewSheet4");
  if (m_closed) return E_UNEXPECTED;
  (void)propertyViewName;
  // A name another sheet holds gets the first free " (<k>)" after it.
  std::string n = Str(name);
  // The suffix is put on the name as asked for, not on the last attempt, so suffixes do not pile
  // up: with "Plan" and "Plan (2)" taken the result is "Plan (3)". An empty name skips the loop
  // and is refused below.
  for (long k = 2; !n.empty() && FindSheet(n); ++k) n = Str(name) + " (" + std::to_string(k) + ")";
  SheetRecord sheet;
  sheet.name = n;
  bool can = m_model.type == kDocDrawing && !n.empty() &&
             SetUpSheet(sheet, paperSize, templateCode, scale1, scale2, firstAngle != VARIANT_FALSE, Str(formatPath),
                        width, height, false);
  if (can) {
    // The record is moved from here, so the active sheet is set from `n`, not from sheet.name.
    m_model.sheets.push_back(std::move(sheet));
    m_model.activeSheet = n;
    OnChanged();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::SetupSheet5(BSTR name, long paperSize, long templateCode, double scale1, double scale2,
                                  VARIANT_BOOL firstAngle, BSTR formatPath, double width, double height,
                                  BSTR propertyViewName, VARIANT_BOOL removeModifiedNotes, VARIANT_BOOL* ok) {
  HOST_REQUEST("IDrawingDoc::SetupSheet5");
  if (m_closed) return E_UNEXPECTED;
  (void)propertyViewName;
  SheetRecord* current = FindSheet(m_model.activeSheet);
  const std::string n = Str(name);
  // The active sheet is the one set up; `name` is what it shall be called afterwards. Its present
  // name is fine, another sheet's is refused.
  bool can = current && !n.empty() && (n == current->name || !FindSheet(n));
  if (can) {
    // Works on a copy that brings the views and annotations along and replaces the record in one
    // go once the setup has succeeded.
    SheetRecord changed = *current;
    can = SetUpSheet(changed, paperSize, templateCode, scale1, scale2, firstAngle != VARIANT_FALSE, Str(formatPath), width,
                     height, removeModifiedNotes != VARIANT_FALSE);
    if (can) {
      const std::string old = current->name;
      *current = std::move(changed);
      current->name = old;
      // The name has to change through RenameSheet: writing it into the record directly would
      // leave the active sheet's name and the objects handed out under the old one.
      if (n != old) RenameSheet(old, n);
      OnChanged();
    }
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::CreateFlatPatternViewFromModelView3(BSTR modelPath, BSTR configuration, double x, double y,
                                                          double z, VARIANT_BOOL hideBendLines, VARIANT_BOOL flip,
                                                          IView** view) {
  HOST_REQUEST("IDrawingDoc::CreateFlatPatternViewFromModelView3");
  if (!view) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  (void)z;
  (void)hideBendLines;
  SheetRecord* s = FindSheet(m_model.activeSheet);
  std::error_code ec;
  const std::string full = fs::absolute(Str(modelPath), ec).lexically_normal().string();
  // The part must be open, since its configurations and fixed face are read from the live
  // document; otherwise the answer is S_FALSE.
  HostDocument* model = m_app->FindDocumentByPath(full);
  if (!s || !model || model->Type() != kDocPart) return S_FALSE;
  DrawingViewRecord v;
  if (!FlatPatternConfiguration(*model, Str(configuration), v.configuration)) return S_FALSE;
  double rotation[9];
  if (!FlatPatternRotation(*model, flip != VARIANT_FALSE, rotation)) return S_FALSE;
  // The rotation is stored in the view, so ViewRotation uses it and does not look up a named
  // orientation.
  v.rotation.emplace();
  std::copy(rotation, rotation + 9, v.rotation->begin());
  v.kind = "flat";
  v.name = NextViewName(m_model);
  v.modelPath = full;
  v.x = x;
  v.y = y;
  s->views.push_back(v);
  OnChanged();
  return HandOut<IView>(DrawingViewObject(s->name, v.name), view);
}

HRESULT HostDocument::CreateUnfoldedViewAt3(double x, double y, double z, VARIANT_BOOL notAligned, IView** view) {
  HOST_REQUEST("IDrawingDoc::CreateUnfoldedViewAt3");
  if (!view) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  (void)z;
  (void)notAligned;
  // The drawing view selected last.
  const DrawingViewRecord* parent = nullptr;
  std::string parentSheet;
  // Goes backwards through the selection. Selected items hold objects, not records, so each view's
  // object is compared with the selected one to find its record. The sheets' own views are not
  // compared, and selecting one does not give a parent.
  for (auto it = m_selection.rbegin(); it != m_selection.rend() && !parent; ++it) {
    if (it->type != kSelDrawingView) continue;
    for (auto& sh : m_model.sheets)
      for (auto& v : sh.views)
        if (static_cast<IView*>(DrawingViewObject(sh.name, v.name)) == it->object.Get()) {
          parent = &v;
          parentSheet = sh.name;
        }
  }
  SheetRecord* s = FindSheet(m_model.activeSheet);
  HostDocument* model = parent ? ReferencedModel(parent->modelPath) : nullptr;
  // The new view is placed relative to its parent and goes on the active sheet, so the parent has
  // to be on that sheet too.
  if (!s || !parent || !model || parentSheet != s->name) return S_FALSE;
  double base[9];
  if (!ViewRotation(*parent, *model, base)) return S_FALSE;
  // The parent's view axes in model space (columns of its rotation), and the projection's.
  auto axis = [&](int j) { return std::array<double, 3>{base[j], base[3 + j], base[6 + j]}; };
  auto neg = [](std::array<double, 3> a) { return std::array<double, 3>{-a[0], -a[1], -a[2]}; };
  const std::array<double, 3> X = axis(0), Y = axis(1), Z = axis(2);
  const double dx = x - parent->x, dy = y - parent->y;
  // The larger offset decides the direction and a tie counts as horizontal: 0.15 across and 0.02
  // up gives a view beside the parent.
  const bool horizontal = std::fabs(dx) >= std::fabs(dy);
  // First angle: the view beside the parent shows the side facing away from it; third angle
  // the side facing it.
  const bool away = s->firstAngle;
  std::array<double, 3> nx, ny, nz;
  if (horizontal) {
    // To the right in third angle, dx > 0 and `away` is false, so the part is seen from its right:
    // nz = X and nx = -Z. In first angle the same place shows it from the left, with nz = -X and
    // nx = Z. Y stays up in both, and nx cross ny gives nz.
    const bool seenFromLeft = (dx > 0) == away;
    nz = seenFromLeft ? neg(X) : X;
    ny = Y;
    nx = seenFromLeft ? Z : neg(Z);
  } else {
    // Above the parent in third angle, dy < 0 and `away` are both false, so the part is seen from
    // above: nz = Y and ny = -Z. In first angle that place shows it from below. X is kept, so the
    // view lines up with the parent's width.
    const bool seenFromAbove = (dy < 0) == away;
    nz = seenFromAbove ? Y : neg(Y);
    nx = X;
    ny = seenFromAbove ? neg(Z) : Z;
  }
  DrawingViewRecord v;
  v.rotation.emplace();
  for (int i = 0; i < 3; ++i) {
    (*v.rotation)[size_t(i * 3 + 0)] = nx[size_t(i)];
    (*v.rotation)[size_t(i * 3 + 1)] = ny[size_t(i)];
    (*v.rotation)[size_t(i * 3 + 2)] = nz[size_t(i)];
  }
  v.kind = "projected";
  v.parent = parent->name;
  // Model, configuration, orientation and scale come from the parent, so that both views show the
  // same state at the same size.
  v.modelPath = parent->modelPath;
  v.configuration = parent->configuration;
  v.orientation = parent->orientation;
  v.scale = parent->scale;
  v.name = NextViewName(m_model);
  v.x = x;
  v.y = y;
  // `parent` points into this same vector, and push_back may move its records, so everything
  // needed from the parent is copied before this line.
  s->views.push_back(v);
  OnChanged();
  return HandOut<IView>(DrawingViewObject(s->name, v.name), view);
}

bool HostDocument::RenameSheet(const std::string& oldName, const std::string& to) {
  // A copy: the caller may pass the record's own name.
  const std::string from = oldName;
  SheetRecord* s = FindSheet(from);
  if (!s || to.empty()) return false;
  // Keeping the name is a success without a change; this must come before the next check, which
  // would find the sheet itself and refuse.
  if (to == from) return true;
  if (FindSheet(to)) return false;
  s->name = to;
  // The active sheet is kept by name, so it has to follow the rename or FindSheet would no longer
  // find it.
  if (m_model.activeSheet == from) m_model.activeSheet = to;
  for (auto& object : m_sheets)
    if (object->Name() == from) object->Renamed(to);
  // The caches are keyed by the sheet's name first.
  auto rekey = [&](auto& cache) {
    using Cache = std::remove_reference_t<decltype(cache)>;
    // Entries with new keys are gathered here and put back after the walk, because inserting into
    // the cache while going through it could bring them up again or upset the iteration.
    Cache moved;
    for (auto it = cache.begin(); it != cache.end();) {
      // A prefix test. The line break belongs to it: it keeps "Sheet1" from matching the keys of
      // "Sheet10".
      if (it->first.rfind(from + "\n", 0) == 0) {
        it->second->SheetRenamed(to);
        // Replaces the name and keeps the rest, line break included: "Sheet1\nDrawing View2"
        // becomes "Plan\nDrawing View2" when the new name is "Plan". The object itself moves over,
        // so pointers callers hold stay good.
        moved.emplace(to + it->first.substr(from.size()), std::move(it->second));
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [key, object] : moved) cache.emplace(key, std::move(object));
  };
  rekey(m_drawingViews);
  rekey(m_annotations);
  OnChanged();
  return true;
}

bool HostDocument::ViewRotation(const DrawingViewRecord& view, HostDocument& model, double rotation9[9]) {
  // A rotation stored in the view, as flat and projected views have, takes precedence over the
  // orientation name.
  if (view.rotation) {
    std::copy(view.rotation->begin(), view.rotation->end(), rotation9);
    return true;
  }
  std::array<double, 16> orientation{};
  // An orientation the model does not know falls back to "*Front"; false is left for a model that
  // lacks this one too.
  if (!model.ViewOrientationNamed(view.orientation, orientation) && !model.ViewOrientationNamed("*Front", orientation))
    return false;
  // Takes the upper-left 3 by 3 of a 4 by 4 matrix, both row by row: rotation9[5], row 1 and
  // column 2, comes from orientation[6].
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rotation9[i * 3 + j] = orientation[size_t(i * 4 + j)];
  return true;
}

bool HostDocument::ViewOutline(const DrawingViewRecord& view, double box4[4]) {
  HostDocument* model = ReferencedModel(view.modelPath);
  double rotation[9];
  if (!model || !ViewRotation(view, *model, rotation)) return false;
  std::vector<ComPtr<IBody2>> bodies = DrawingViewBodies(*model, view.configuration);
  // These are borrowed pointers; `bodies` holds the references and must live until SeenBox has
  // returned.
  std::vector<IBody2*> raw;
  for (const auto& b : bodies) raw.push_back(b.Get());
  double lo[2], hi[2];
  // Anything but S_OK is refused, success codes such as S_FALSE included, so lo and hi are not
  // read without a box.
  if (platform::SeenBox(raw, rotation, lo, hi) != S_OK) return false;
  // Only the size of the seen box counts, and the outline is centred on the view's position. A box
  // of 0.2 by 0.1 at scale 0.5 placed at (0.3, 0.2) gives 0.25, 0.175, 0.35, 0.225.
  const double w = (hi[0] - lo[0]) * view.scale, h = (hi[1] - lo[1]) * view.scale;
  box4[0] = view.x - w / 2;
  box4[1] = view.y - h / 2;
  box4[2] = view.x + w / 2;
  box4[3] = view.y + h / 2;
  return true;
}

}  // namespace halvory::host

#undef ANNOTATION_RECORD
