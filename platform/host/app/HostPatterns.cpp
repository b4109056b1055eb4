// Patterns and mirrors on the application side (HostPatterns.h): rebuild inputs, the context
// of their definition objects and the definition interfaces of IPatternDefinitions.h.
#include "platform/host/app/HostPatterns.h"

#include <functional>
#include <sstream>

#include "platform/host/IFace2.h"
#include "platform/host/IPatternDefinitions.h"
#include "platform/host/app/HostKindDefinition.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
// Named (not anonymous): this file shares a unity batch with the rest of the application.
namespace patterndefs {

// Depth-first search: a feature is compared before its sub-features, and those before its next
// sibling, so the first match in tree order wins when two features share a name. The result points
// into the list and stays valid only while the vectors that hold it are unchanged.
const FeatureRecord* FindByName(const std::vector<FeatureRecord>& list, const std::string& name) {
  // An empty text names no feature (and looking for one would walk the whole tree).
  if (name.empty()) return nullptr;
  for (const FeatureRecord& f : list) {
    if (f.name == name) return &f;
    if (const FeatureRecord* sub = FindByName(f.subFeatures, name)) return sub;
  }
  return nullptr;
}

// A parameter that is missing and one of another kind both give an empty text, so callers test for
// empty and cannot tell the two apart.
std::string Text(const FeatureRecord& f, const char* name) {
  for (const auto& [k, v] : f.parameters)
    if (k == name && v.kind == kParamText) return v.text;
  return {};
}

// "a, b ,c" -> {"a", "b", "c"} (blanks around each name dropped; empty names left out).
std::vector<std::string> SeedNames(const std::string& text) {
  std::vector<std::string> out;
  std::string name;
  std::istringstream in(text);
  while (std::getline(in, name, ',')) {
    // For the piece " b " both searches give 1, so substr(1, 1) is "b". A piece of blanks gives
    // npos, which must be ruled out before the length is computed.
    size_t a = name.find_first_not_of(" \t"), b = name.find_last_not_of(" \t");
    if (a != std::string::npos) out.push_back(name.substr(a, b - a + 1));
  }
  return out;
}

// Reads numbers separated by white space and stops at the first word that is not one: "1 2 x 4"
// gives {1, 2}, and "1,2,3" gives {1}. No error is reported, so callers that need a fixed count
// compare the size.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  std::istringstream in(text);
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

// The texts of a pattern that name reference features, with the kind each must be.
struct NamedReference {
  const char* parameter;
  const char* type;  // "RefAxis", "RefPlane" or "CoordSys"
};
// AddPatternInputs and FillPatternContext both walk this table, so a row added here reaches the
// rebuild inputs and the definition context alike. Its order is also the order of the entries in
// step.geometry.
constexpr NamedReference kNamedReferences[] = {
    {"Direction", "RefAxis"}, {"Direction2", "RefAxis"}, {"Axis", "RefAxis"},
    {"MirrorPlane", "RefPlane"}, {"CoordinateSystem", "CoordSys"},
};

// The geometry of a reference feature: RefAxis origin and direction, RefPlane origin and
// normal, CoordSys origin, x and y axes; empty when it is not of the kind asked for.
std::vector<double> GeometryOf(const FeatureRecord* f, const std::string& type) {
  std::vector<double> out;
  if (!f || f->typeName != type) return out;
  // The third part exists for a CoordSys alone, so an axis or a plane gives 6 numbers and a
  // coordinate system 9.
  const char* parts[3] = {"Origin", type == "RefAxis" ? "Direction" : type == "RefPlane" ? "Normal" : "XAxis",
                          type == "CoordSys" ? "YAxis" : nullptr};
  for (const char* p : parts) {
    if (!p) continue;
    std::vector<double> v = Numbers(Text(*f, p));
    // One part that is not exactly three numbers discards those already read. The result is
    // therefore complete or empty, and callers take empty as "no geometry".
    if (v.size() != 3) return {};
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

// The first line of a feature's sketch; null when it has no sketch or the sketch no line.
const platform::SketchSegmentData* FirstLine(const FeatureRecord* f) {
  if (!f || !f->sketch) return nullptr;
  // The points are a flat list x0, y0, x1, y1, and OtherDirectionGeometry reads indices 0 to 3
  // unchecked; the size test here is what allows that. The pointer refers into the feature's own
  // sketch.
  for (const platform::SketchSegmentData& s : f->sketch->segments)
    if (s.kind == platform::kSegmentLine && s.points.size() >= 4) return &s;
  return nullptr;
}

bool IsDirectionText(const std::string& parameter) { return parameter == "Direction" || parameter == "Direction2"; }

// What a direction or axis text names besides a reference axis: the first line of a sketch
// (its start and the way it runs) or, for a direction, a reference plane (its normal). Point and
// direction as a reference axis gives them; empty for anything else.
std::vector<double> OtherDirectionGeometry(const FeatureRecord* f, const std::string& parameter) {
  // MirrorPlane and CoordinateSystem have no substitute: a name of the wrong kind stays without
  // geometry for them.
  if (!f || (parameter != "Axis" && !IsDirectionText(parameter))) return {};
  // This returns even if the plane's own texts are unreadable. A plane is accepted for a direction
  // but not for Axis, which goes on to the sketch line.
  if (IsDirectionText(parameter) && f->typeName == "RefPlane") return GeometryOf(f, "RefPlane");
  const platform::SketchSegmentData* line = FirstLine(f);
  if (!line) return {};
  // Both ends are taken to model space before they are subtracted, so the direction follows the
  // sketch's placement. It is not normalised: in a sketch that coincides with the model axes, a
  // line from (1, 0) to (1, 2) gives {1, 0, 0, 0, 2, 0}.
  auto a = platform::SketchToModel(*f->sketch, line->points[0], line->points[1]);
  auto b = platform::SketchToModel(*f->sketch, line->points[2], line->points[3]);
  return {a[0], a[1], a[2], b[0] - a[0], b[1] - a[1], b[2] - a[2]};
}

// A reference known by its name (INamedEntity).
class NamedEntity final : public com::ComObject<INamedEntity> {
 public:
  explicit NamedEntity(std::string name) : m_name(std::move(name)) {}
  // A new string is allocated on each call; by COM convention the caller frees it.
  HRESULT GetName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocStringFrom(m_name);
    return S_OK;
  }

 private:
  std::string m_name;
};

// Instance indices from a definition's text ("1 4"); the seed (0) and anything else that is
// not a positive whole number make the text unreadable (false).
bool ReadSkipped(const std::string& text, std::vector<int>& out) {
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    // strtol stops at the first character it cannot use, so "4x" is caught by the end test. A
    // number too large for long comes back as the largest long and fails the upper limit, which
    // also keeps the cast to int in range. On false, out may already hold the numbers before the
    // bad word: "1 0" leaves {1}.
    long v = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || v < 1 || v > 1000000) return false;
    out.push_back(int(v));
  }
  return true;
}

// Common layer of the definition classes below. Seeds, bodies and references are answered from the
// KindContext that FillPatternContext built, while counts, spacings, flags and skipped instances
// are read from and written to the parameters behind m_data.
template <class I>
class PatternDefinition : public definitions::KindDefinition<I> {
 public:
  using Base = definitions::KindDefinition<I>;
  using Base::Base;

 protected:
  using Base::m_data;
  // Null when the data's context carries no kind, so users of this pointer test it first and
  // answer as for an empty pattern. The pointer is borrowed, not owned.
  const KindContext* Kind() const { return m_data->GetContext().kind.get(); }

  // Counts the seeds that were found. A name in "SeedFeatures" that matches no feature is left out
  // of the context, although AddPatternInputs keeps a -1 for it in the rebuild step.
  HRESULT SeedFeatureCount(long* v) {
    if (!v) return E_POINTER;
    *v = Kind() ? long(Kind()->seeds.size()) : 0;
    return S_OK;
  }
  static HRESULT Zero(long* v) {
    if (!v) return E_POINTER;
    *v = 0;
    return S_OK;
  }
  // Fills `count` slots from the list (null past its end).
  template <class T, class List>
  static HRESULT Fill(const List& list, long count, T** out) {
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && !out) return E_POINTER;
    // A count beyond the list is no error: with two entries and a count of 4, the caller gets two
    // pointers, then two nulls, and S_OK.
    for (long i = 0; i < count; ++i) {
      out[i] = nullptr;
      if (size_t(i) < list.size() && list[size_t(i)]) {
        // The list keeps its own reference, so the caller's pointer needs one more, which the
        // caller releases.
        out[i] = list[size_t(i)].Get();
        out[i]->AddRef();
      }
    }
    return S_OK;
  }
  // The temporary list holds a reference to each seed while Fill adds the caller's, and drops its
  // own on return.
  HRESULT Seeds(long count, IUnknown** out) {
    std::vector<com::ComPtr<IUnknown>> list;
    if (Kind())
      for (const auto& s : Kind()->seeds) list.push_back(com::ComPtr<IUnknown>(s.Get()));
    return Fill(list, count, out);
  }
  // Going through Fill with an empty list keeps the argument checks and sets the caller's slots to
  // null, so no slot is left unset when there is no context.
  static HRESULT None(long count, IUnknown** out) { return Fill(std::vector<com::ComPtr<IUnknown>>{}, count, out); }
  HRESULT SeedFaceCount(long* v) {
    if (!v) return E_POINTER;
    *v = Kind() ? long(Kind()->seedFaces.size()) : 0;
    return S_OK;
  }
  HRESULT SeedBodyCount(long* v) {
    if (!v) return E_POINTER;
    *v = Kind() ? long(Kind()->seedBodies.size()) : 0;
    return S_OK;
  }
  HRESULT SeedFaces(long count, IUnknown** out) { return Kind() ? Fill(Kind()->seedFaces, count, out) : None(count, out); }
  HRESULT SeedBodies(long count, IBody2** out) {
    return Kind() ? Fill(Kind()->seedBodies, count, out) : NoBodies(count, out);
  }
  static HRESULT NoBodies(long count, IBody2** out) { return Fill(std::vector<com::ComPtr<IBody2>>{}, count, out); }

  // Looks up with find, so asking for a name does not add it to the map. An entry with a negative
  // type counts as absent, the same as no entry.
  const KindContext::Reference* Ref(const char* name) const {
    if (!Kind()) return nullptr;
    auto it = Kind()->references.find(name);
    return it == Kind()->references.end() || it->second.type < 0 ? nullptr : &it->second;
  }
  // A reference's type: S_FALSE (the value left) when there is none.
  HRESULT RefType(const char* name, long* type) {
    if (!type) return E_POINTER;
    const KindContext::Reference* r = Ref(name);
    // S_FALSE is a success code, so SUCCEEDED does not tell this case from an answer; a caller has
    // to compare with S_OK before it uses the type.
    if (!r) return S_FALSE;
    *type = r->type;
    return S_OK;
  }
  // The output is cleared before the lookup, so it is null on S_FALSE. On success Detach passes
  // the temporary pointer's reference to the caller, who releases it.
  HRESULT RefEntity(const char* name, IUnknown** entity) {
    if (!entity) return E_POINTER;
    *entity = nullptr;
    const KindContext::Reference* r = Ref(name);
    // A reference can have a type but no entity, as FillPatternContext stores for a sketch's first
    // point. RefType then answers S_OK while this method gives S_FALSE.
    if (!r || !r->entity) return S_FALSE;
    *entity = com::ComPtr<IUnknown>(r->entity).Detach();
    return S_OK;
  }

  // Skipped instances, kept as the text parameter "SkippedInstances".
  std::vector<int> SkippedList(bool& readable) {
    std::vector<int> out;
    ParameterValue* v = m_data->Value("SkippedInstances", kParamText);
    // The flag is needed besides the list: an empty text is readable and means nothing is skipped,
    // while an unreadable one may leave part of its numbers in the list.
    readable = v && ReadSkipped(v->text, out);
    return out;
  }
  HRESULT SkippedCount(long* count) {
    if (!count) return E_POINTER;
    bool ok = false;
    auto list = SkippedList(ok);
    if (!ok) return E_FAIL;
    *count = long(list.size());
    return S_OK;
  }
  HRESULT Skipped(long count, int* items) {
    bool ok = false;
    auto list = SkippedList(ok);
    if (!ok) return E_FAIL;
    // Unlike Fill, this does not pad. A count below the list's size gives its first entries; a
    // larger one is refused before anything is written.
    if (count < 0 || size_t(count) > list.size()) return E_INVALIDARG;
    if (count > 0 && !items) return E_POINTER;
    for (long i = 0; i < count; ++i) items[i] = list[size_t(i)];
    return S_OK;
  }
  HRESULT SetSkipped(long count, const int* items) {
    ParameterValue* v = m_data->Value("SkippedInstances", kParamText);
    if (!v || count < 0 || (count > 0 && !items)) return E_INVALIDARG;
    // The text is built apart and stored after the loop, so a bad item leaves the old value in
    // place. The items {1, 4} become "1 4", the form ReadSkipped takes; a count of 0 stores an
    // empty text, which reads back as no skipped instances.
    std::string text;
    for (long i = 0; i < count; ++i) {
      if (items[i] < 1) return E_INVALIDARG;  // the seed (0) is never skipped
      text += (i ? " " : "") + std::to_string(items[i]);
    }
    v->text = text;
    return S_OK;
  }
};

// The methods of IPatternFeatureData, the same in every pattern.
#define HALVORY_PATTERN_BASE(Name)                                                                          \
  HRESULT GetSeedFeatureCount(long* v) override { return this->SeedFeatureCount(v); }                     \
  HRESULT GetSeedFaceCount(long* v) override { return this->SeedFaceCount(v); }                           \
  HRESULT GetSeedBodyCount(long* v) override { return this->SeedBodyCount(v); }                           \
  HRESULT GetSeedFeatures(long n, IUnknown** out) override { return this->Seeds(n, out); }                \
  HRESULT GetSeedFaces(long n, IUnknown** out) override { return this->SeedFaces(n, out); }               \
  HRESULT GetSeedBodies(long n, IBody2** out) override { return this->SeedBodies(n, out); }               \
  HRESULT AccessSelections(IModelDoc2*, IComponent2*, VARIANT_BOOL* granted) override {                   \
    HOST_REQUEST(Name "::AccessSelections");                                                              \
    return this->Access(granted);                                                                         \
  }                                                                                                       \
  HRESULT ReleaseSelectionAccess() override {                                                             \
    HOST_REQUEST(Name "::ReleaseSelectionAccess");                                                        \
    return this->EndAccess();                                                                             \
  }                                                                                                       \
  HRESULT GetGeometryPattern(VARIANT_BOOL* v) override { return this->Get("GeometryPattern", v); }        \
  HRESULT SetGeometryPattern(VARIANT_BOOL v) override { return this->SetFlag("GeometryPattern", v); }

// Values of a circular pattern. The total is kept under "Count" and the axis comes from the
// context, so the axis can be read here but not set.
class CircularDefinition final : public PatternDefinition<ICircularPatternFeatureData> {
 public:
  using PatternDefinition::PatternDefinition;
  // The argument must be a string literal, because the macro joins it to "::AccessSelections" and
  // "::ReleaseSelectionAccess" at compile time.
  HALVORY_PATTERN_BASE("ICircularPatternFeatureData")
  HRESULT GetEqualSpacing(VARIANT_BOOL* v) override { return Get("EqualSpacing", v); }
  HRESULT SetEqualSpacing(VARIANT_BOOL v) override { return SetFlag("EqualSpacing", v); }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT GetVarySketch(VARIANT_BOOL* v) override { return Get("VarySketch", v); }
  HRESULT SetVarySketch(VARIANT_BOOL v) override { return SetFlag("VarySketch", v); }
  // FillPatternContext stores 0 for a named reference axis, 1 for an entity taken from the
  // feature's references and 2 for a sketch line, whose entity is a NamedEntity with the sketch's
  // name.
  HRESULT GetAxisType(long* v) override { return RefType("Axis", v); }
  HRESULT GetAxis(IUnknown** v) override { return RefEntity("Axis", v); }
  HRESULT GetTotalInstances(long* v) override { return Get("Count", v); }
  HRESULT SetTotalInstances(long v) override { return Set("Count", v); }
  // The spacing lives in the parameter "Angle", not in "Spacing" as in the linear and curve
  // definitions.
  HRESULT GetSpacing(double* v) override { return Get("Angle", v); }
  HRESULT SetSpacing(double v) override { return Set("Angle", v); }
  HRESULT GetSkippedItemCount(long* v) override { return SkippedCount(v); }
  HRESULT GetSkippedItems(long n, int* v) override { return Skipped(n, v); }
  HRESULT SetSkippedItems(long n, const int* v) override { return SetSkipped(n, v); }
};

// Values that exist once per direction are kept as two parameters, such as "Count" and "Count2".
// The flag d goes to Dir, which picks the name, so getter and setter must pass the same pair in
// the same order to stay on one value.
class LinearDefinition final : public PatternDefinition<ILinearPatternFeatureData> {
 public:
  using PatternDefinition::PatternDefinition;
  HALVORY_PATTERN_BASE("ILinearPatternFeatureData")
  HRESULT GetVarySketch(VARIANT_BOOL* v) override { return Get("VarySketch", v); }
  HRESULT SetVarySketch(VARIANT_BOOL v) override { return SetFlag("VarySketch", v); }
  HRESULT GetReverseDirection(VARIANT_BOOL d, VARIANT_BOOL* v) override { return Get(Dir(d, "ReverseDirection", "ReverseDirection2"), v); }
  HRESULT SetReverseDirection(VARIANT_BOOL d, VARIANT_BOOL v) override { return SetFlag(Dir(d, "ReverseDirection", "ReverseDirection2"), v); }
  HRESULT GetTotalInstances(VARIANT_BOOL d, long* v) override { return Get(Dir(d, "Count", "Count2"), v); }
  HRESULT SetTotalInstances(VARIANT_BOOL d, long v) override { return Set(Dir(d, "Count", "Count2"), v); }
  HRESULT GetSpacing(VARIANT_BOOL d, double* v) override { return Get(Dir(d, "Spacing", "Spacing2"), v); }
  HRESULT SetSpacing(VARIANT_BOOL d, double v) override { return Set(Dir(d, "Spacing", "Spacing2"), v); }
  // The types come from FillPatternContext: 0 a named reference axis, 1 an entity from the
  // feature's references, 2 a reference plane, 3 a sketch line.
  HRESULT GetDirectionType(VARIANT_BOOL d, long* v) override { return RefType(Dir(d, "Direction", "Direction2"), v); }
  HRESULT GetDirection(VARIANT_BOOL d, IUnknown** v) override { return RefEntity(Dir(d, "Direction", "Direction2"), v); }
  HRESULT GetTwoDirections(VARIANT_BOOL* v) override { return Get("TwoDirections", v); }
  HRESULT SetTwoDirections(VARIANT_BOOL v) override { return SetFlag("TwoDirections", v); }
  HRESULT GetPatternSeedOnly(VARIANT_BOOL* v) override { return Get("PatternSeedOnly", v); }
  HRESULT SetPatternSeedOnly(VARIANT_BOOL v) override { return SetFlag("PatternSeedOnly", v); }
  HRESULT GetSkippedItemCount(long* v) override { return SkippedCount(v); }
  HRESULT GetSkippedItems(long n, int* v) override { return Skipped(n, v); }
  HRESULT SetSkippedItems(long n, const int* v) override { return SetSkipped(n, v); }
};

// The sketch and the reference point are read from the context, so they are as of the last
// FillPatternContext; the flags are read from the parameters.
class SketchPatternDefinition final : public PatternDefinition<ISketchPatternFeatureData> {
 public:
  using PatternDefinition::PatternDefinition;
  HALVORY_PATTERN_BASE("ISketchPatternFeatureData")
  HRESULT GetSketch(IUnknown** v) override {
    if (!v) return E_POINTER;
    *v = nullptr;
    if (!Kind() || !Kind()->sketch) return S_FALSE;
    *v = com::ComPtr<IUnknown>(Kind()->sketch).Detach();
    return S_OK;
  }
  HRESULT GetUseCentroid(VARIANT_BOOL* v) override { return Get("UseCentroid", v); }
  HRESULT SetUseCentroid(VARIANT_BOOL v) override { return SetFlag("UseCentroid", v); }
  HRESULT GetReferenceType(long* v) override { return RefType("Reference", v); }
  HRESULT GetReference(IUnknown** v) override { return RefEntity("Reference", v); }
  HRESULT GetReferencePoint(double* xyz) override { return Point(xyz); }

 private:
  HRESULT Point(double* xyz) {
    if (!xyz) return E_POINTER;
    // E_FAIL keeps a missing point apart from a real one at the origin, and xyz is left as it was.
    if (!Kind() || !Kind()->hasReferencePoint) return E_FAIL;
    for (int i = 0; i < 3; ++i) xyz[i] = Kind()->referencePoint[i];
    return S_OK;
  }
};

// Unlike the sketch pattern, this class parses its reference point and coordinates from the
// parameter texts on each call, so a changed text shows at once without a new context.
class TablePatternDefinition final : public PatternDefinition<ITablePatternFeatureData> {
 public:
  using PatternDefinition::PatternDefinition;
  HALVORY_PATTERN_BASE("ITablePatternFeatureData")
  HRESULT GetUseCentroid(VARIANT_BOOL* v) override { return Get("UseCentroid", v); }
  HRESULT SetUseCentroid(VARIANT_BOOL v) override { return SetFlag("UseCentroid", v); }
  HRESULT GetReferenceType(long* v) override { return RefType("Reference", v); }
  HRESULT GetReference(IUnknown** v) override { return RefEntity("Reference", v); }
  HRESULT GetReferencePoint(double* xyz) override {
    if (!xyz) return E_POINTER;
    std::vector<double> p = Values("ReferencePoint");
    // Exactly three numbers are required; with fewer or more, nothing is written to xyz.
    if (p.size() != 3) return E_FAIL;
    for (int i = 0; i < 3; ++i) xyz[i] = p[size_t(i)];
    return S_OK;
  }
  // Counts single numbers, not points: the text "10 0 20 5" gives 4. GetCoordinates takes its n in
  // the same unit.
  HRESULT GetCoordinateCount(long* v) override {
    HOST_REQUEST("ITablePatternFeatureData::GetCoordinateCount");
    if (!v) return E_POINTER;
    HOST_ANSWER(v);
    *v = long(Values("Points").size());
    return S_OK;
  }
  HRESULT GetCoordinates(long n, double* out) override {
    std::vector<double> p = Values("Points");
    // A smaller n gives the first n numbers; a larger one is refused rather than padded.
    if (n < 0 || size_t(n) > p.size()) return E_INVALIDARG;
    if (n > 0 && !out) return E_POINTER;
    for (long i = 0; i < n; ++i) out[i] = p[size_t(i)];
    return S_OK;
  }
  HRESULT GetCoordinateSystem(IUnknown** v) override { return RefEntity("CoordinateSystem", v); }

 private:
  // A missing parameter and a text that starts with no number both give an empty list. A text with
  // a bad word in it gives the numbers before that word.
  std::vector<double> Values(const char* name) {
    ParameterValue* v = m_data->Value(name, kParamText);
    return v ? Numbers(v->text) : std::vector<double>{};
  }
};

// The plane's type is 1 for a named reference plane and 0 for an entity taken from the feature's
// first reference.
class MirrorPatternDefinition final : public PatternDefinition<IMirrorPatternFeatureData> {
 public:
  using PatternDefinition::PatternDefinition;
  HALVORY_PATTERN_BASE("IMirrorPatternFeatureData")
  HRESULT GetMirrorPlaneType(long* v) override { return RefType("MirrorPlane", v); }
  HRESULT GetMirrorPlane(IUnknown** v) override { return RefEntity("MirrorPlane", v); }
};

// Does not use the shared macro: this class answers for mirrored bodies in place of seeds, and so
// spells out its own selection access methods.
class MirrorSolidDefinition final : public PatternDefinition<IMirrorSolidFeatureData> {
 public:
  using PatternDefinition::PatternDefinition;
  // FillPatternContext stores at most one body, the document's first, so the answer is 0 or 1.
  HRESULT GetBodyCount(long* v) override {
    HOST_REQUEST("IMirrorSolidFeatureData::GetBodyCount");
    if (!v) return E_POINTER;
    HOST_ANSWER(v);
    *v = Kind() ? long(Kind()->bodies.size()) : 0;
    return S_OK;
  }
  HRESULT GetBodies(long n, IBody2** out) override {
    return Kind() ? Fill(Kind()->bodies, n, out) : NoBodies(n, out);
  }
  HRESULT GetMergeSolids(VARIANT_BOOL* v) override { return Get("MergeSolids", v); }
  HRESULT SetMergeSolids(VARIANT_BOOL v) override { return SetFlag("MergeSolids", v); }
  HRESULT GetKnitSurfaces(VARIANT_BOOL* v) override { return Get("KnitSurfaces", v); }
  HRESULT SetKnitSurfaces(VARIANT_BOOL v) override { return SetFlag("KnitSurfaces", v); }
  HRESULT AccessSelections(IModelDoc2*, IComponent2*, VARIANT_BOOL* granted) override {
    HOST_REQUEST("IMirrorSolidFeatureData::AccessSelections");
    return Access(granted);
  }
  HRESULT ReleaseSelectionAccess() override {
    HOST_REQUEST("IMirrorSolidFeatureData::ReleaseSelectionAccess");
    return EndAccess();
  }
  HRESULT GetMirrorPlane(IUnknown** v) override { return RefEntity("MirrorPlane", v); }
};

// Works as the linear definition does, with the flag d choosing between paired parameters through
// Dir. Here equal spacing is also kept per direction, and the paths are curves instead of
// directions.
class CurveDefinition final : public PatternDefinition<ICurveDrivenPatternFeatureData> {
 public:
  using PatternDefinition::PatternDefinition;
  HALVORY_PATTERN_BASE("ICurveDrivenPatternFeatureData")
  HRESULT GetVarySketch(VARIANT_BOOL* v) override { return Get("VarySketch", v); }
  HRESULT SetVarySketch(VARIANT_BOOL v) override { return SetFlag("VarySketch", v); }
  HRESULT GetReverseDirection(VARIANT_BOOL d, VARIANT_BOOL* v) override { return Get(Dir(d, "ReverseDirection", "ReverseDirection2"), v); }
  HRESULT SetReverseDirection(VARIANT_BOOL d, VARIANT_BOOL v) override { return SetFlag(Dir(d, "ReverseDirection", "ReverseDirection2"), v); }
  HRESULT GetTotalInstances(VARIANT_BOOL d, long* v) override { return Get(Dir(d, "Count", "Count2"), v); }
  HRESULT SetTotalInstances(VARIANT_BOOL d, long v) override { return Set(Dir(d, "Count", "Count2"), v); }
  HRESULT GetEqualSpacing(VARIANT_BOOL d, VARIANT_BOOL* v) override { return Get(Dir(d, "EqualSpacing", "EqualSpacing2"), v); }
  HRESULT SetEqualSpacing(VARIANT_BOOL d, VARIANT_BOOL v) override { return SetFlag(Dir(d, "EqualSpacing", "EqualSpacing2"), v); }
  HRESULT GetSpacing(VARIANT_BOOL d, double* v) override { return Get(Dir(d, "Spacing", "Spacing2"), v); }
  HRESULT SetSpacing(VARIANT_BOOL d, double v) override { return Set(Dir(d, "Spacing", "Spacing2"), v); }
  HRESULT GetCurveMethod(long* v) override { return Get("CurveMethod", v); }
  HRESULT SetCurveMethod(long v) override { return Set("CurveMethod", v); }
  HRESULT GetAlignment(long* v) override { return Get("Alignment", v); }
  HRESULT SetAlignment(long v) override { return Set("Alignment", v); }
  HRESULT GetTwoDirections(VARIANT_BOOL* v) override { return Get("TwoDirections", v); }
  HRESULT SetTwoDirections(VARIANT_BOOL v) override { return SetFlag("TwoDirections", v); }
  HRESULT GetPatternSeedOnly(VARIANT_BOOL* v) override { return Get("PatternSeedOnly", v); }
  HRESULT SetPatternSeedOnly(VARIANT_BOOL v) override { return SetFlag("PatternSeedOnly", v); }
  // The entity is the first segment of the named sketch that is not construction geometry; it
  // stands for the whole chain.
  HRESULT GetCurve(VARIANT_BOOL d, IUnknown** v) override { return RefEntity(Dir(d, "Curve", "Curve2"), v); }
  HRESULT GetSkippedItemCount(long* v) override { return SkippedCount(v); }
  HRESULT GetSkippedItems(long n, int* v) override { return Skipped(n, v); }
  HRESULT SetSkippedItems(long n, const int* v) override { return SetSkipped(n, v); }
};

#undef HALVORY_PATTERN_BASE

}  // namespace patterndefs

using namespace patterndefs;

// Gate for AddPatternInputs and FillPatternContext. The list has the same seven names as
// QueryPatternDefinition; a type added in one place only would get a context without a definition,
// or a definition without seeds and references.
bool IsPatternType(const std::string& t) {
  return t == "LPattern" || t == "CirPattern" || t == "MirrorPattern" || t == "MirrorSolid" || t == "TablePattern" ||
         t == "SketchPattern" || t == "CurvePattern";
}

// Turns the names in a pattern's texts into what the rebuild step works on: seed ids, reference
// geometry and, for a curve pattern, sketches. Other feature types leave the step unchanged.
void AddPatternInputs(const DocumentModel& model, const FeatureRecord& f, platform::RebuildStep& step) {
  if (!IsPatternType(f.typeName)) return;
  for (const std::string& name : SeedNames(Text(f, "SeedFeatures"))) {
    const FeatureRecord* seed = FindByName(model.features, name);
    // An unknown seed still takes its place as -1, so the seeds keep the order and number of the
    // names.
    step.seeds.push_back(seed ? seed->id : -1);
  }
  for (const NamedReference& r : kNamedReferences) {
    std::string name = Text(f, r.parameter);
    // A text that is not set adds no entry at all, which differs from a name that cannot be
    // resolved: that one adds an entry with empty geometry.
    if (name.empty()) continue;
    // A name that is no reference feature of the kind gives no geometry: the step fails with a
    // missing reference.
    const FeatureRecord* named = FindByName(model.features, name);
    std::vector<double> geometry = GeometryOf(named, r.type);
    // When "Direction" names a sketch, GeometryOf finds no RefAxis and gives nothing, and the
    // sketch's first line then supplies point and direction.
    if (geometry.empty()) geometry = OtherDirectionGeometry(named, r.parameter);
    step.geometry.emplace_back(r.parameter, geometry);
  }
  // Sketches already in the step are kept; the curves are looked up only when there are none.
  if (f.typeName == "CurvePattern" && step.sketches.empty()) {
    const FeatureRecord* curve = FindByName(model.features, Text(f, "Curve"));
    // The step stores a pointer to the sketch inside the model, not a copy, so the model must
    // outlive the step and must not be changed while it is in use.
    if (curve && curve->sketch) step.sketches.push_back(&*curve->sketch);
    // Direction 2 follows the second curve's sketch.
    const FeatureRecord* curve2 = FindByName(model.features, Text(f, "Curve2"));
    // The second curve is added only after the first, so that index 0 is the first curve. Without
    // that test a lone "Curve2" would be taken for direction 1.
    if (!step.sketches.empty() && curve2 && curve2->sketch) step.sketches.push_back(&*curve2->sketch);
  }
}

namespace patterndefs {

// A circular pattern's sketch-line axis is a named entity (the sketch's name); a linear
// pattern's direction is the sketch's line itself (type 3) or a named reference plane (type 2).
void AddOtherDirection(HostDocument& doc, const FeatureRecord& pattern, const FeatureRecord& named,
                       const std::string& parameter, KindContext& kind) {
  // FillPatternContext calls this after OtherDirectionGeometry gave a result, so named is a usable
  // plane or has a usable line. Combinations not handled here, such as a direction of another
  // pattern type, get no entry.
  if (!IsDirectionText(parameter) || pattern.typeName != "LPattern") {
    if (pattern.typeName == "CirPattern" && parameter == "Axis")
      kind.references[parameter] = {2, com::ComPtr<IUnknown>::Attach(new NamedEntity(named.name))};
    return;
  }
  // The plane is handled before the line search, in the same order as in OtherDirectionGeometry,
  // so the entity shown and the geometry used for the rebuild agree.
  if (named.typeName == "RefPlane") {
    kind.references[parameter] = {2, com::ComPtr<IUnknown>::Attach(new NamedEntity(named.name))};
    return;
  }
  const platform::SketchSegmentData* line = FirstLine(&named);
  if (!line) return;
  // Without a segment object no entry is made, which leaves the parameter open for the edge or
  // face lookup that follows in FillPatternContext.
  if (com::ComPtr<IUnknown> segment = doc.FeatureObject(named.id)->SketchSegment(line->id))
    kind.references[parameter] = {3, segment};
}

}  // namespace patterndefs

// Builds a new context and hands it over at the end. Named references are resolved first and the
// feature's stored references then fill the gaps, so a name takes precedence. What cannot be
// resolved is mostly left out and not reported as an error. For other feature types out is not
// touched.
void FillPatternContext(HostDocument& doc, const FeatureRecord& f, std::shared_ptr<const KindContext>& out) {
  if (!IsPatternType(f.typeName)) return;
  auto kind = std::make_shared<KindContext>();
  for (const std::string& name : SeedNames(Text(f, "SeedFeatures")))
    if (FeatureRecord* seed = doc.FindFeatureByName(name))
      kind->seeds.push_back(com::ComPtr<IFeature>(doc.FeatureObject(seed->id)));
  // The first body alone is used below for edges, faces and body lists. With no body the pointer
  // is null, and the steps that need it are skipped.
  IBody2* body = doc.Bodies().empty() ? nullptr : doc.Bodies()[0].Get();
  // Named reference features: an axis (type 0) or a plane (type 1) as their features.
  for (const NamedReference& r : kNamedReferences) {
    std::string name = Text(f, r.parameter);
    FeatureRecord* named = name.empty() ? nullptr : doc.FindFeatureByName(name);
    if (!named) continue;
    if (named->typeName == r.type) {
      // A coordinate system gets 0 as an axis does; the two cannot be confused, since they are
      // stored under different parameter names.
      long type = r.type == std::string("RefPlane") ? 1 : 0;
      kind->references[r.parameter] = {type, com::ComPtr<IUnknown>(doc.FeatureObject(named->id))};
    } else if (!OtherDirectionGeometry(named, r.parameter).empty()) {
      // The geometry test above uses the same function as AddPatternInputs, so a name that gives
      // the rebuild no direction gives no entry here either.
      AddOtherDirection(doc, f, *named, r.parameter, *kind);
    }
  }
  // Edges and faces of the references in order, for the directions, axis or plane not named.
  auto edgeOrFace = [&](const char* parameter, size_t slot, long type) {
    // The slot is a fixed position, not the next free one. If "Direction" is named and
    // "Direction2" is an edge, the edge must still be at index 1, because index 0 belongs to the
    // first direction.
    if (kind->references.count(parameter) || slot >= f.references.size() || !body) return;
    com::ComPtr<IUnknown> entity;
    if (platform::EntityOfReference(body, f.references[slot], entity.Put()) == S_OK)
      kind->references[parameter] = {type, entity};
  };
  const std::string& t = f.typeName;
  if (t == "LPattern") {
    edgeOrFace("Direction", 0, 1);
    edgeOrFace("Direction2", 1, 1);
  } else if (t == "CirPattern") {
    edgeOrFace("Axis", 0, 1);
  } else if (t == "MirrorPattern" || t == "MirrorSolid") {
    // Type 0 keeps this apart from a named plane, which was stored above with type 1.
    edgeOrFace("MirrorPlane", 0, 0);
  }
  if (t == "MirrorSolid" && body) kind->bodies.push_back(com::ComPtr<IBody2>(body));
  // A face name that finds no face is dropped, so the seed face count can be lower than the number
  // of names. The types not listed here report no seed faces.
  if (t == "LPattern" || t == "CirPattern" || t == "SketchPattern" || t == "TablePattern")
    for (const std::string& name : SeedNames(Text(f, "SeedFaces")))
      if (com::ComPtr<IFace2> face = doc.FaceByName(name)) kind->seedFaces.push_back(com::ComPtr<IUnknown>(face.Get()));
  if (t == "LPattern" || t == "CirPattern") {
    const ParameterValue* bodies = nullptr;
    for (const auto& [k, v] : f.parameters)
      if (k == "SeedBodies") bodies = &v;
    // "SeedBodies" works as a flag: any number other than 0 makes the first body the seed, and the
    // value itself is not used as a count.
    if (bodies && bodies->number != 0 && body) kind->seedBodies.push_back(com::ComPtr<IBody2>(body));
  }
  if (t == "CurvePattern")
    for (const char* c : {"Curve", "Curve2"}) {
      FeatureRecord* sketch = doc.FindFeatureByName(Text(f, c));
      if (!sketch || !sketch->sketch) continue;
      // The curve is handed out as the chain's first segment (its sketch names the chain).
      for (const auto& segment : sketch->sketch->segments)
        if (!segment.construction) {
          // The loop ends at the first segment that is not construction geometry, even if no
          // object is had for it; a later segment is not tried, since it would not be the start of
          // the chain.
          if (com::ComPtr<IUnknown> first = doc.FeatureObject(sketch->id)->SketchSegment(segment.id))
            kind->references[c] = {0, first};
          break;
        }
    }
  if (t == "SketchPattern") {
    // Two lookups serve two answers: the sketch data from SketchesOf gives the reference point,
    // and the feature found by name gives the object that GetSketch hands out. One can succeed
    // without the other.
    auto sketches = SketchesOf(doc.Model(), f);
    FeatureRecord* sketch = doc.FindFeatureByName(Text(f, "Sketch"));
    if (sketch && sketch->sketch) doc.FeatureObject(sketch->id)->GetSpecificFeature2(kind->sketch.Put());
    // Without the centroid the sketch's first point is the reference (a sketch point).
    if (!sketches.empty() && !sketches[0]->points.empty()) {
      const auto& p = sketches[0]->points[0];
      // The point is stored in sketch coordinates, while the context holds model coordinates, so
      // it is converted here.
      auto m = platform::SketchToModel(*sketches[0], p.x, p.y);
      kind->hasReferencePoint = true;
      for (int i = 0; i < 3; ++i) kind->referencePoint[i] = m[size_t(i)];
      // The type is set without an entity, so GetReferenceType can answer 1 while GetReference
      // gives S_FALSE, unless the call to AddSketchTableReference below changes the entry.
      kind->references["Reference"] = {1, nullptr};
    }
  }
  if (t == "TablePattern") {
    std::vector<double> p = Numbers(Text(f, "ReferencePoint"));
    // The three numbers are taken as they stand, with no conversion from sketch to model. Fewer or
    // more leave hasReferencePoint as it was.
    if (p.size() == 3) {
      kind->hasReferencePoint = true;
      for (int i = 0; i < 3; ++i) kind->referencePoint[i] = p[size_t(i)];
    }
  }
  // This must come before the assignment to out: the context can still be changed here, but is
  // shared as const afterwards.
  AddSketchTableReference(doc, f, *kind);
  // Replaces the pointer and does not alter the old context, so whoever still shares that one
  // keeps a consistent state.
  out = kind;
}

// The feature's type name selects the definition class, and each class is paired with the
// interface it implements. False comes back for a null ppv, for a type that is no pattern, or when
// MakeDefinition itself returns it; in the first two cases nothing is written to ppv.
bool QueryPatternDefinition(HostFeatureData* data, REFIID riid, void** ppv) {
  if (!ppv) return false;
  const std::string& t = data->TypeName();
  if (t == "CirPattern") return definitions::MakeDefinition<CircularDefinition, ICircularPatternFeatureData>(data, riid, ppv);
  if (t == "LPattern") return definitions::MakeDefinition<LinearDefinition, ILinearPatternFeatureData>(data, riid, ppv);
  if (t == "SketchPattern") return definitions::MakeDefinition<SketchPatternDefinition, ISketchPatternFeatureData>(data, riid, ppv);
  if (t == "TablePattern") return definitions::MakeDefinition<TablePatternDefinition, ITablePatternFeatureData>(data, riid, ppv);
  if (t == "MirrorPattern") return definitions::MakeDefinition<MirrorPatternDefinition, IMirrorPatternFeatureData>(data, riid, ppv);
  if (t == "MirrorSolid") return definitions::MakeDefinition<MirrorSolidDefinition, IMirrorSolidFeatureData>(data, riid, ppv);
  if (t == "CurvePattern") return definitions::MakeDefinition<CurveDefinition, ICurveDrivenPatternFeatureData>(data, riid, ppv);
  return false;
}

}  // namespace halvory::host
