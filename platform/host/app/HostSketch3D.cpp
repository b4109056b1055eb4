// Sketches in space: the sketch manager's 3D-sketch toggle and the points and lines of the open
// 3D sketch. A 3D sketch is a "3DProfileFeature" feature whose texts "Points" (x y z each) and
// "Lines" (start and end each) hold its entities in model coordinates, in the order made.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/host/ISketch.h"
#include "platform/host/ISketchManager.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace {

// Sketch3DPoint and Sketch3DLine write into a feature of this type, and SpaceEntity refuses to
// read any other. Changing the string would therefore cut points and lines off from features
// already stored under it.
constexpr const char* kSpaceSketchType = "3DProfileFeature";

// Seventeen significant digits are enough for a double to read back as the same value, so storing
// coordinates as text loses nothing. The longest such number takes 24 characters, which leaves the
// 40-byte buffer room for the leading space and the terminator.
std::string SpaceNumbers(const double* values, int count) {
  std::string text;
  char number[40];
  for (int i = 0; i < count; ++i) {
    std::snprintf(number, sizeof number, "%s%.17g", text.empty() ? "" : " ", values[i]);
    text += number;
  }
  return text;
}

// Reading stops at the first piece that is not a number, and empty text gives an empty list. A
// stored "nan" or "inf" would hide every value after it, so coordinates must pass SpaceFinite
// before they are written.
std::vector<double> SpaceParse(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// Finds the text by name and adds an empty one when it is missing, so the result is never null.
// The pointer leads into f.parameters and must not be kept across a later addition to that list.
ParameterValue* SpaceText(FeatureRecord& f, const std::string& name) {
  for (auto& [n, v] : f.parameters)
    if (n == name) return &v;
  f.parameters.push_back({name, {kParamText, 0, ""}});
  return &f.parameters.back().second;
}

// The values of entity `index` of the sketch's group ("Points" 3 each, "Lines" 6 each); false
// when the sketch or the entity is gone.
bool SpaceEntity(HostDocument* doc, long sketchId, const char* group, long index, int width, double* out) {
  // The sketch is looked up by id on each call, so an entity held after its sketch was deleted
  // gets false here and not a dangling record.
  FeatureRecord* f = doc ? doc->FindFeature(sketchId) : nullptr;
  if (!f || f->typeName != kSpaceSketchType) return false;
  const std::vector<double> values = SpaceParse(SpaceText(*f, group)->text);
  // The negative test comes first because the cast to size_t would turn -1 into a huge number.
  // With width 3, index 1 needs 6 values: a text holding only 4 or 5 has no such entity, and `out`
  // stays untouched.
  if (index < 0 || size_t(index + 1) * size_t(width) > values.size()) return false;
  std::copy(values.begin() + index * width, values.begin() + (index + 1) * width, out);
  return true;
}

// What the point and the line of a 3D sketch share: their sketch and their selection.
class SpaceEntityBase {
 public:
  // Keeps a counted reference to the document but only the id and index of the entity. Its
  // coordinates are parsed from the sketch's text at each request, so no copy can go stale.
  SpaceEntityBase(HostDocument* doc, long sketchId, long index) : m_doc(doc), m_sketchId(sketchId), m_index(index) {
    m_doc->AddRef();
  }
  ~SpaceEntityBase() { m_doc->Release(); }
  // A copy would release the document a second time for a single AddRef.
  SpaceEntityBase(const SpaceEntityBase&) = delete;
  SpaceEntityBase& operator=(const SpaceEntityBase&) = delete;

 protected:
  HRESULT SketchName(BSTR* name) const {
    if (!name) return E_POINTER;
    *name = nullptr;
    const FeatureRecord* f = m_doc->FindFeature(m_sketchId);
    if (!f) return E_UNEXPECTED;
    *name = SysAllocStringFrom(f->name);
    return S_OK;
  }
  // The derived class passes itself as `self`, since this base is not a COM object. S_OK only says
  // the request was carried out; whether the selection took the entity is in `done`.
  HRESULT SelectAs(IUnknown* self, long type, VARIANT_BOOL append, long mark, VARIANT_BOOL* done) const {
    if (!done) return E_POINTER;
    *done = VARIANT_FALSE;
    if (!m_doc->FindFeature(m_sketchId)) return E_UNEXPECTED;
    *done = m_doc->AddToSelection(self, type, mark, append != 0) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HostDocument* m_doc;
  long m_sketchId;
  // Counts from zero within the entity's own text; GetID reports it plus one.
  long m_index;
};

// These overrides belong to IEntity, which SpaceEntityBase does not derive from, so they are
// repeated in both classes by macro. Both short selection forms go through Select4: Select with
// mark 0, SelectWithNote with append off and its two unnamed arguments ignored.
#define SPACE_ENTITY_ATTRIBUTES                                                              \
  HRESULT IDefineStringAttribute(BSTR, long*) override { return E_NOTIMPL; }                 \
  HRESULT ISetStringAttribute(long, BSTR) override { return E_NOTIMPL; }                     \
  HRESULT IGetStringAttribute(long, BSTR*) override { return E_NOTIMPL; }                    \
  HRESULT IRemoveAttribute(long, VARIANT_BOOL*) override { return E_NOTIMPL; }               \
  HRESULT IGetOwner(IEntityOwner**) override { return E_NOTIMPL; }                           \
  HRESULT Select(VARIANT_BOOL append, VARIANT_BOOL* done) override { return Select4(append, 0, done); } \
  HRESULT SelectWithNote(long mark, long, IUnknown*, VARIANT_BOOL* done) override {          \
    return Select4(VARIANT_FALSE, mark, done);                                               \
  }

class SpacePoint final : public com::ComObject<ISketchPoint, IEntity>, public SpaceEntityBase {
 public:
  using SpaceEntityBase::SpaceEntityBase;
  HRESULT GetID(long* sketchId, long* pointId) override {
    HOST_REQUEST("ISketchPoint::GetID");
    if (!sketchId || !pointId) return E_POINTER;
    *sketchId = m_sketchId;
    *pointId = m_index + 1;
    return S_OK;
  }
  HRESULT GetSketchName(BSTR* name) override {
    HOST_REQUEST("ISketchPoint::GetSketchName");
    return SketchName(name);
  }
  // A 3D sketch's coordinates are the model's.
  HRESULT GetCoordinates(double* xyz) override {
    HOST_REQUEST("ISketchPoint::GetCoordinates");
    return Position(xyz);
  }
  HRESULT GetModelPosition(double* xyz) override {
    HOST_REQUEST("ISketchPoint::GetModelPosition");
    return Position(xyz);
  }
  HRESULT GetSketch(ISketch** sketch) override {
    if (sketch) *sketch = nullptr;
    return E_NOTIMPL;  // a 3D sketch has no plane sketch view
  }
  SPACE_ENTITY_ATTRIBUTES
  HRESULT Select4(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) override {
    HOST_REQUEST("IEntity::Select4");
    // The cast picks one of the two interface bases, because the object reaches IUnknown through
    // both and a plain conversion would be ambiguous.
    return SelectAs(static_cast<ISketchPoint*>(this), kSelSketchPoint, append, mark, done);
  }
  HRESULT GetSelectionType(long* type) override {
    if (!type) return E_POINTER;
    *type = kSelSketchPoint;
    return S_OK;
  }

 private:
  HRESULT Position(double* xyz) const {
    if (!xyz) return E_POINTER;
    return SpaceEntity(m_doc, m_sketchId, "Points", m_index, 3, xyz) ? S_OK : E_UNEXPECTED;
  }
};

class SpaceLine final : public com::ComObject<ISketchSegment, IEntity>, public SpaceEntityBase {
 public:
  using SpaceEntityBase::SpaceEntityBase;
  HRESULT GetType(long* kind) override {
    if (!kind) return E_POINTER;
    *kind = 0;
    return S_OK;
  }
  HRESULT GetID(long* sketchId, long* segmentId) override {
    HOST_REQUEST("ISketchSegment::GetID");
    if (!sketchId || !segmentId) return E_POINTER;
    *sketchId = m_sketchId;
    *segmentId = m_index + 1;
    return S_OK;
  }
  HRESULT GetSketchName(BSTR* name) override {
    HOST_REQUEST("ISketchSegment::GetSketchName");
    return SketchName(name);
  }
  HRESULT GetSketch(ISketch** sketch) override {
    if (sketch) *sketch = nullptr;
    return E_NOTIMPL;
  }
  HRESULT IsConstruction(VARIANT_BOOL* construction) override {
    if (!construction) return E_POINTER;
    *construction = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT GetPointCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 2;
    return S_OK;
  }
  HRESULT GetPoints(long count, double* xyz) override {
    HOST_REQUEST("ISketchSegment::GetPoints");
    return Ends(count, xyz);
  }
  HRESULT GetModelPoints(long count, double* xyz) override {
    HOST_REQUEST("ISketchSegment::GetModelPoints");
    return Ends(count, xyz);
  }
  HRESULT GetRadius(double*) override { return E_NOTIMPL; }
  // S_FALSE is a success code, so a caller must look at the null text to learn that a line has
  // none.
  HRESULT GetText(BSTR* text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    return S_FALSE;
  }
  SPACE_ENTITY_ATTRIBUTES
  HRESULT Select4(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) override {
    HOST_REQUEST("IEntity::Select4");
    return SelectAs(static_cast<ISketchSegment*>(this), kSelSketchSegment, append, mark, done);
  }
  HRESULT GetSelectionType(long* type) override {
    if (!type) return E_POINTER;
    *type = kSelSketchSegment;
    return S_OK;
  }

 private:
  HRESULT Ends(long count, double* xyz) const {
    if (!xyz) return E_POINTER;
    // SpaceEntity writes all six values, so they go to a local array first; the caller's buffer
    // may have room for one point only.
    double ends[6];
    if (!SpaceEntity(m_doc, m_sketchId, "Lines", m_index, 6, ends)) return E_UNEXPECTED;
    // The count is clamped to 0 through 2. A count of 1 copies three values, the start alone; 5
    // copies six; a negative count copies nothing and still succeeds.
    std::copy(ends, ends + 3 * std::min<long>(std::max<long>(count, 0), 2), xyz);
    return S_OK;
  }
};

#undef SPACE_ENTITY_ATTRIBUTES

// Holds no sketch state of its own. The open sketch's id lives in the document, so every manager
// made for one document works on the same open sketch.
class HostSketchManager final : public com::ComObject<ISketchManager> {
 public:
  explicit HostSketchManager(HostDocument* doc) : m_doc(doc) { m_doc->AddRef(); }
  ~HostSketchManager() override { m_doc->Release(); }
  HRESULT Insert3DSketch(VARIANT_BOOL, VARIANT_BOOL* ok) override {
    HOST_REQUEST("ISketchManager::Insert3DSketch");
    return m_doc->Toggle3DSketch(ok);
  }
  HRESULT CreatePoint(double x, double y, double z, ISketchPoint** point) override {
    HOST_REQUEST("ISketchManager::CreatePoint");
    const double xyz[3] = {x, y, z};
    return m_doc->Sketch3DPoint(xyz, point);
  }
  HRESULT CreateLine(double x1, double y1, double z1, double x2, double y2, double z2,
                     ISketchSegment** line) override {
    HOST_REQUEST("ISketchManager::CreateLine");
    const double ends[6] = {x1, y1, z1, x2, y2, z2};
    return m_doc->Sketch3DLine(ends, line);
  }

 private:
  HostDocument* m_doc;
};

bool SpaceFinite(const double* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

}  // namespace

bool HostDocument::QuerySketchManager(REFIID riid, void** ppv) {
  if (riid != IID_OF(ISketchManager) || m_closed || m_model.type == kDocDrawing) return false;
  *ppv = static_cast<ISketchManager*>(new HostSketchManager(this));
  return true;
}

// With a sketch open, this closes it and leaves its feature in the model; with none open, it adds
// a new empty sketch and opens it.
HRESULT HostDocument::Toggle3DSketch(VARIANT_BOOL* ok) {
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  if (m_closed) return E_UNEXPECTED;
  if (m_edited3DSketch) {
    // If the open sketch's feature was deleted meanwhile, there is nothing to close: the stale id
    // is cleared and the call goes on to open a new sketch.
    const bool open = FindFeature(m_edited3DSketch) != nullptr;
    m_edited3DSketch = 0;
    *ok = open ? VARIANT_TRUE : VARIANT_FALSE;
    if (open) return S_OK;
  }
  // Refusal is reported through `ok` staying false while the call itself returns S_OK.
  if (m_model.type == kDocDrawing || EditedSketch()) return S_OK;
  // Takes the lowest free number: with "3DSketch1" and "3DSketch3" present, the new sketch becomes
  // "3DSketch2".
  int number = 1;
  std::string name;
  do name = "3DSketch" + std::to_string(number++);
  while (FindFeatureByName(name));
  FeatureRecord f;
  f.id = m_model.NextFeatureId();
  f.typeName = kSpaceSketchType;
  f.name = name;
  f.parameters = {{"Points", {kParamText, 0, ""}}, {"Lines", {kParamText, 0, ""}}};
  // The id is taken before the record is moved into the model.
  m_edited3DSketch = f.id;
  m_model.features.push_back(std::move(f));
  MarkDirty();
  *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::Sketch3DPoint(const double xyz[3], ISketchPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (m_closed) return E_UNEXPECTED;
  FeatureRecord* f = m_edited3DSketch ? FindFeature(m_edited3DSketch) : nullptr;
  // No open sketch, or a coordinate that is not finite, gives S_FALSE with a null point and leaves
  // the model unchanged.
  if (!f || !SpaceFinite(xyz, 3)) return S_FALSE;
  ParameterValue* points = SpaceText(*f, "Points");
  // Must be worked out before the new values are appended. With two points stored there are 6
  // values, so the new point gets index 2 and GetID will report 3.
  const long index = long(SpaceParse(points->text).size() / 3);
  points->text += (points->text.empty() ? "" : " ") + SpaceNumbers(xyz, 3);
  MarkDirty();
  *point = new SpacePoint(this, f->id, index);
  return S_OK;
}

HRESULT HostDocument::Sketch3DLine(const double ends[6], ISketchSegment** line) {
  if (!line) return E_POINTER;
  *line = nullptr;
  if (m_closed) return E_UNEXPECTED;
  FeatureRecord* f = m_edited3DSketch ? FindFeature(m_edited3DSketch) : nullptr;
  if (!f || !SpaceFinite(ends, 6)) return S_FALSE;
  const double length = std::hypot(ends[3] - ends[0], ends[4] - ends[1], ends[5] - ends[2]);
  // A line needs two distinct ends: from (0,0,0) to (1e-13,0,0) nothing is made, while a length of
  // 1e-11 is accepted.
  if (!(length > 1e-12)) return S_FALSE;
  ParameterValue* lines = SpaceText(*f, "Lines");
  // Six values make one line, so a text of 12 values gives the next line index 2. As with points,
  // this comes before the append.
  const long index = long(SpaceParse(lines->text).size() / 6);
  lines->text += (lines->text.empty() ? "" : " ") + SpaceNumbers(ends, 6);
  MarkDirty();
  *line = new SpaceLine(this, f->id, index);
  return S_OK;
}

}  // namespace halvory::host
