// The definition interfaces of fillets, variable fillets, chamfers, drafts, simple and wizard
// holes, domes and ribs (ISolidFeatureDefinitions.h): small objects over a HostFeatureData that
// read and write its parameters by name and hand out the edges and faces its references name.
#include <algorithm>
#include <iomanip>
#include <sstream>

#include "platform/host/IEdge.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/HostKindDefinition.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::host::definitions {

using platform::NumberList;

// Writes the form NumberList reads back: {0.5, 2} becomes "0.5 2", and an empty list gives empty
// text. Seventeen digits keep each double exact, so rewriting a whole list to change one entry
// does not disturb the others.
std::string NumberListText(const std::vector<double>& values) {
  std::ostringstream out;
  out << std::setprecision(17);
  for (size_t i = 0; i < values.size(); ++i) out << (i ? " " : "") << values[i];
  return out.str();
}

// Gives a definition its pair of access methods, with the interface's name in the request so that
// each kind can be told apart. The model and component arguments are not used. Access and
// EndAccess do the work, and ReleaseSelectionAccess is the counterpart to call after
// AccessSelections.
#define HALVORY_ACCESS(Interface)                                                             \
  HRESULT AccessSelections(IModelDoc2*, IComponent2*, VARIANT_BOOL* granted) override {      \
    HOST_REQUEST(#Interface "::AccessSelections");                                           \
    return Access(granted);                                                                  \
  }                                                                                          \
  HRESULT ReleaseSelectionAccess() override {                                                \
    HOST_REQUEST(#Interface "::ReleaseSelectionAccess");                                     \
    return EndAccess();                                                                      \
  }

// Serves features of type "Fillet", whose "FilletType" decides how the rest is read. Type 1 stores
// two radii for each edge where other types store one, and types 2 and 3 read the face references
// as sets. The edge references are the fillet items, and an item's place among them is also its
// place in "ItemRadii", so the order of the two must stay in step.
class FilletDefinition final : public KindDefinition<IFilletFeatureData, IFilletFeatureData2> {
 public:
  using KindDefinition::KindDefinition;

  HRESULT GetType(long* v) override { return Get("FilletType", v); }
  HRESULT GetOverflowType(long* v) override { return Get("OverflowType", v); }
  HRESULT SetOverflowType(long v) override { return Set("OverflowType", v); }
  HRESULT GetDefaultRadius(double* v) override { return Get("Radius", v); }
  HRESULT SetDefaultRadius(double v) override { return Set("Radius", v); }
  HRESULT GetMultipleRadius(VARIANT_BOOL* v) override { return Get("MultipleRadius", v); }
  HRESULT SetMultipleRadius(VARIANT_BOOL v) override { return SetFlag("MultipleRadius", v); }
  HRESULT GetPropagateToTangentFaces(VARIANT_BOOL* v) override { return Get("PropagateToTangentFaces", v); }
  HRESULT SetPropagateToTangentFaces(VARIANT_BOOL v) override { return SetFlag("PropagateToTangentFaces", v); }
  HRESULT GetRoundCorners(VARIANT_BOOL* v) override { return Get("RoundCorners", v); }
  HRESULT SetRoundCorners(VARIANT_BOOL v) override { return SetFlag("RoundCorners", v); }
  HRESULT GetFilletItemsCount(long* v) override { return Count(v, Entities(1).size()); }
  HRESULT GetFilletItemAtIndex(long index, IUnknown** item) override {
    if (!item) return E_POINTER;
    auto items = Entities(1);
    if (index < 0 || size_t(index) >= items.size()) return E_INVALIDARG;
    // Entities hands out borrowed pointers, so the reference that the caller will release is added
    // here.
    items[size_t(index)]->AddRef();
    *item = items[size_t(index)];
    return S_OK;
  }
  // The radius the item is made with: its own with multiple radii, else the default. A variable
  // fillet (type 1) keeps two radii per item in "ItemRadii", at its start and at its end: its
  // radius here is the one at its start.
  HRESULT GetRadius(IUnknown* item, double* radius) override {
    if (!radius) return E_POINTER;
    // The place is negative when the item is not one of this fillet's edges, and that is refused
    // below before any radius is reported.
    long k = PlaceOf(Entities(1), item);
    ParameterValue* base = m_data->Value("Radius", kParamDouble);
    if (k < 0 || !base) return E_INVALIDARG;
    *radius = base->number;
    ParameterValue* own = m_data->Value("ItemRadii", kParamText);
    ParameterValue* multiple = m_data->Value("MultipleRadius", kParamBool);
    // The number of radii stored for each item, which turns an item's place k into the list
    // position per * k.
    const size_t per = Variable() ? 2 : 1;
    // A variable fillet reads its list whatever the "MultipleRadius" flag says; any other fillet
    // needs the flag set, or the default radius stands.
    if (own && ((multiple && multiple->number != 0) || per == 2)) {
      std::vector<double> radii = NumberList(own->text);
      // A list may be shorter than the items. On a variable fillet with "1 2 3 4", item 1 reads
      // position 2 and gets 3, while item 2 would need position 4 and keeps the default.
      if (per * size_t(k) < radii.size()) *radius = radii[per * size_t(k)];
    }
    return S_OK;
  }
  // Gives the item a radius of its own (earlier items without one take the default); on a
  // variable fillet, at both its ends.
  HRESULT SetRadius(IUnknown* item, double radius) override {
    long k = PlaceOf(Entities(1), item);
    ParameterValue* own = m_data->Value("ItemRadii", kParamText);
    ParameterValue* base = m_data->Value("Radius", kParamDouble);
    // Everything is checked before the text is touched, so a refused call changes nothing. The
    // radius must be finite and above zero.
    if (k < 0 || !own || !base || !std::isfinite(radius) || !(radius > 0)) return E_INVALIDARG;
    const size_t per = Variable() ? 2 : 1;
    std::vector<double> radii = NumberList(own->text);
    // The list only grows. With a default of 5, an empty list and one radius per item, giving item
    // 2 a radius of 8 yields "5 5 8". "MultipleRadius" is not changed here, and a constant
    // fillet's GetRadius reads the list only while that flag is set.
    if (radii.size() < per * (size_t(k) + 1)) radii.resize(per * (size_t(k) + 1), base->number);
    // On a variable fillet item 1 owns positions 2 and 3, and both take the new radius.
    for (size_t end = 0; end < per; ++end) radii[per * size_t(k) + end] = radius;
    own->text = NumberListText(radii);
    return S_OK;
  }
  HALVORY_ACCESS(IFilletFeatureData)

  HRESULT GetKeepFeatures(VARIANT_BOOL* v) override { return Get("KeepFeatures", v); }
  HRESULT SetKeepFeatures(VARIANT_BOOL v) override { return SetFlag("KeepFeatures", v); }
  HRESULT GetCurvatureContinuous(VARIANT_BOOL* v) override { return Get("CurvatureContinuous", v); }
  HRESULT SetCurvatureContinuous(VARIANT_BOOL v) override { return SetFlag("CurvatureContinuous", v); }
  HRESULT GetConstantWidth(VARIANT_BOOL* v) override { return Get("ConstantWidth", v); }
  HRESULT SetConstantWidth(VARIANT_BOOL v) override { return SetFlag("ConstantWidth", v); }
  // The fillets this host makes have no hold lines, loops, named features or help point. The
  // face references of a face fillet are its two face sets (1 and 2), those of a full round its
  // side, centre and other side (3, 4 and 5); other fillets name no faces.
  HRESULT GetHoldLineCount(long* v) override { return Count(v, 0); }
  HRESULT GetEdgeCount(long* v) override { return Count(v, Entities(1).size()); }
  // A face fillet or full round answers 0 here because its faces are counted by set through
  // GetFaceSetCount.
  HRESULT GetFaceCount(long* v) override { return Count(v, FaceSets() ? 0 : Entities(2).size()); }
  HRESULT GetFaceSetCount(long index, long* v) override {
    if (!v) return E_POINTER;
    // Only an index outside 0 to 5 is an error. A set that this type of fillet does not have is a
    // valid question with the answer 0.
    if (index < 0 || index > 5) return E_INVALIDARG;
    const long type = FaceSets();
    if (type == 0 || (type == 2 && index != 1 && index != 2) || (type == 3 && index < 3)) return Count(v, 0);
    const size_t faces = Entities(2).size();
    // A stored count is held to the number of faces still available, and a missing or negative one
    // counts as 0. This keeps the unsigned subtractions below from wrapping round when fewer faces
    // are left than the parameters say.
    auto counted = [&](const char* name, size_t most) {
      ParameterValue* value = m_data->Value(name, kParamLong);
      return value && value->number > 0 ? std::min(size_t(value->number), most) : size_t(0);
    };
    const size_t n = counted("FirstFaceSetCount", faces);
    // The second set has no count of its own: it is whatever the first leaves over.
    if (type == 2) return Count(v, index == 1 ? n : faces - n);
    // For a full round with 5 faces, a first count of 2 and a centre count of 1, sets 3, 4 and 5
    // answer 2, 1 and 5 - 2 - 1 = 2.
    const size_t centre = counted("CentreFaceSetCount", faces - n);
    return Count(v, index == 3 ? n : index == 4 ? centre : faces - n - centre);
  }
  HRESULT GetFeatureCount(long* v) override { return Count(v, 0); }
  HRESULT GetFeaturesWhole(VARIANT_BOOL* v) override { return Answer(v, false); }
  HRESULT GetHoldLines(long count, IUnknown** edges) override { return FillFrom(std::vector<IUnknown*>{}, count, edges); }
  HRESULT GetHelpPoint(IUnknown** vertex) override { return NoEntity(vertex); }

 private:
  // A type that cannot be read counts as not variable, so the one-radius layout is used.
  bool Variable() {
    long type = 0;
    return SUCCEEDED(Get("FilletType", &type)) && type == 1;
  }
  // The fillet type when its face references form sets (2 a face fillet, 3 a full round), else 0.
  long FaceSets() {
    long type = 0;
    return SUCCEEDED(Get("FilletType", &type)) && (type == 2 || type == 3) ? type : 0;
  }
};

// Serves features of type "VarFillet". Radii are asked for and set by end vertex here, not by edge
// as in FilletDefinition. PlacesOf turns a vertex into positions in the "ItemRadii" list, which
// has two entries for each edge, start then end; GetRadius and SetRadius both build on it.
class VariableFilletDefinition final : public KindDefinition<IVariableFilletFeatureData> {
 public:
  using KindDefinition::KindDefinition;

  HRESULT GetOverflowType(long* v) override { return Get("OverflowType", v); }
  HRESULT SetOverflowType(long v) override { return Set("OverflowType", v); }
  HRESULT GetTransitionType(long* v) override { return Get("TransitionType", v); }
  HRESULT SetTransitionType(long v) override { return Set("TransitionType", v); }
  HRESULT GetPropagateToTangentFaces(VARIANT_BOOL* v) override { return Get("PropagateToTangentFaces", v); }
  HRESULT SetPropagateToTangentFaces(VARIANT_BOOL v) override { return SetFlag("PropagateToTangentFaces", v); }
  HRESULT GetControlPointCount(long* v) override { return Count(v, 0); }
  // The control point count is 0, so no index can be valid.
  HRESULT GetControlPoint(long, double*, IUnknown**, double*) override { return E_INVALIDARG; }
  HRESULT GetFilletItemsCount(long* v) override { return Count(v, Entities(1).size()); }
  // An item is handed out as the two end vertices of its edge, which are the entities GetRadius
  // and SetRadius expect.
  HRESULT GetFilletItemAtIndex(long index, IUnknown** first, IUnknown** second) override {
    if (!first || !second) return E_POINTER;
    auto items = Entities(1);
    if (index < 0 || size_t(index) >= items.size()) return E_INVALIDARG;
    com::ComPtr<IEdge> edge;
    items[size_t(index)]->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put()));
    // An item that does not answer as an edge has no ends to give, and the call fails with both
    // outputs untouched.
    if (!edge) return E_FAIL;
    // Plain pointers are used because the references the edge gives pass straight on to the
    // caller, who must release both vertices.
    IVertex* a = nullptr;
    IVertex* b = nullptr;
    edge->IGetStartVertex(&a);
    edge->IGetEndVertex(&b);
    *first = a;
    *second = b;
    return S_OK;
  }
  // The radius at an end vertex of an item: its own from "ItemRadii" (start and end of each
  // item in turn), else "StartRadius" at a start and "EndRadius" at an end. A vertex two items
  // share has one radius: the first place it takes.
  HRESULT GetRadius(IUnknown* entity, double* radius) override {
    if (!radius) return E_POINTER;
    std::vector<double> radii;
    // PlacesOf also fills `radii` for every end of the fillet, with the defaults already applied,
    // so the lookup below needs no fallback.
    const std::vector<long> places = PlacesOf(entity, &radii);
    if (places.empty()) return E_INVALIDARG;
    *radius = radii[size_t(places.front())];
    return S_OK;
  }
  // Gives the vertex its own radius at every place it takes; the other ends keep theirs. Every
  // end then has its own radius, and "StartRadius" and "EndRadius" follow the fillet's ends:
  // the first item's start and the last item's end.
  HRESULT SetRadius(IUnknown* entity, double radius) override {
    if (!std::isfinite(radius) || !(radius > 0)) return E_INVALIDARG;
    std::vector<double> radii;
    const std::vector<long> places = PlacesOf(entity, &radii);
    ParameterValue* own = m_data->Value("ItemRadii", kParamText);
    if (places.empty() || !own) return E_INVALIDARG;
    // Take two edges that meet at a vertex, with radii {1, 2, 1, 2}. The shared vertex has places
    // 1 and 2, so setting it to 5 gives {1, 5, 5, 2} and both edges agree where they meet.
    for (long place : places) radii[size_t(place)] = radius;
    own->text = NumberListText(radii);
    // At least one place was found, so the list is not empty and front() and back() are valid.
    Set("StartRadius", radii.front());
    Set("EndRadius", radii.back());
    return S_OK;
  }
  HALVORY_ACCESS(IVariableFilletFeatureData)

 private:
  // The places (2 k at the start of item k, 2 k + 1 at its end) of a vertex, and every place's
  // radius as the item radii and the two defaults give it.
  std::vector<long> PlacesOf(IUnknown* entity, std::vector<double>* radii) {
    // Each item adds exactly two entries, even when it is no edge and both are null. Skipping such
    // an item would shift all later places and pair vertices with the wrong radii.
    std::vector<com::ComPtr<IUnknown>> ends;
    for (IUnknown* item : Entities(1)) {
      com::ComPtr<IEdge> edge;
      item->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put()));
      com::ComPtr<IVertex> a, b;
      if (edge) {
        edge->IGetStartVertex(a.Put());
        edge->IGetEndVertex(b.Put());
      }
      ends.push_back(com::ComPtr<IUnknown>(a.Get()));
      ends.push_back(com::ComPtr<IUnknown>(b.Get()));
    }
    double start = 0.0, end = 0.0;
    Get("StartRadius", &start);
    Get("EndRadius", &end);
    ParameterValue* own = m_data->Value("ItemRadii", kParamText);
    std::vector<double> given = own ? NumberList(own->text) : std::vector<double>();
    radii->assign(ends.size(), 0.0);
    // Stored radii win, and the defaults fill the rest by parity. For two items with "4 5 6", a
    // start default of 1 and an end default of 2, the result is {4, 5, 6, 2}.
    for (size_t k = 0; k < ends.size(); ++k) (*radii)[k] = k < given.size() ? given[k] : k % 2 == 0 ? start : end;
    std::vector<long> places;
    // PlaceOf is given a list of one, so 0 means the same entity. This leaves the identity test to
    // the routine used for whole lists, and a vertex shared by several items collects every place
    // it has.
    for (size_t k = 0; k < ends.size(); ++k)
      if (ends[k] && PlaceOf({ends[k].Get()}, entity) == 0) places.push_back(long(k));
    return places;
  }
};

// Serves features of type "Chamfer". Its references are read by kind: 1 for edges, 2 for faces and
// 3 for the vertex of a vertex chamfer. While "EqualDistance" is set, the getters answer the first
// distance for every side and the separately stored ones stay hidden.
class ChamferDefinition final : public KindDefinition<IChamferFeatureData, IChamferFeatureData2> {
 public:
  using KindDefinition::KindDefinition;

  // Distance 1 is "Distance2", or "Distance" itself while the distances are equal.
  HRESULT GetDistance(long index, double* v) override {
    // With "Distance" 2, "Distance2" 3 and equal distances on, index 1 answers 2; switching the
    // flag off brings the 3 back.
    if (index == 1 && Equal()) return Get("Distance", v);
    return index == 0 ? Get("Distance", v) : index == 1 ? Get("Distance2", v) : E_INVALIDARG;
  }
  HRESULT SetDistance(long index, double v) override {
    // Written as a negated test so that NaN is refused along with negative values. Zero is
    // accepted.
    if (!(v >= 0)) return E_INVALIDARG;
    // Distance 1 goes to "Distance2" even while the distances are equal, so the new value shows in
    // GetDistance only once the flag is off.
    return index == 0 ? Set("Distance", v) : index == 1 ? Set("Distance2", v) : E_INVALIDARG;
  }
  HRESULT GetVertexDistance(long index, double* v) override {
    // The name is checked before equality is considered, so an index outside 0 to 2 is refused in
    // either case.
    const char* name = VertexName(index);
    if (!name) return E_INVALIDARG;
    // With equal distances, indexes 1 and 2 answer the first vertex distance.
    return Get(index > 0 && Equal() ? "VertexDistance" : name, v);
  }
  HRESULT SetVertexDistance(long index, double v) override {
    const char* name = VertexName(index);
    if (!name || !(v >= 0)) return E_INVALIDARG;
    return Set(name, v);
  }
  HRESULT GetType(long* v) override { return Get("ChamferType", v); }
  HRESULT SetType(long v) override { return Set("ChamferType", v); }
  HRESULT GetAngle(double* v) override { return Get("Angle", v); }
  HRESULT SetAngle(double v) override { return Set("Angle", v); }

  HRESULT Unused7() override { return E_NOTIMPL; }
  HRESULT Unused8() override { return E_NOTIMPL; }
  HRESULT Unused9() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT Unused11() override { return E_NOTIMPL; }
  HRESULT Unused12() override { return E_NOTIMPL; }
  HRESULT Unused13() override { return E_NOTIMPL; }
  HRESULT Unused14() override { return E_NOTIMPL; }
  HRESULT Unused15() override { return E_NOTIMPL; }
  HALVORY_ACCESS(IChamferFeatureData2)
  HRESULT GetLoopCount(long* v) override { return Count(v, 0); }
  // The chamfer reports no loops, so the fill works from an empty list, in line with the count of
  // 0.
  HRESULT GetLoops(long count, IUnknown** loops) override { return FillFrom(std::vector<IUnknown*>{}, count, loops); }
  HRESULT Unused20() override { return E_NOTIMPL; }
  HRESULT Unused21() override { return E_NOTIMPL; }
  HRESULT Unused22() override { return E_NOTIMPL; }
  HRESULT GetEdgeCount(long* v) override { return Count(v, Entities(1).size()); }
  HRESULT GetEdges(long count, IUnknown** edges) override { return FillFrom(Entities(1), count, edges); }
  HRESULT Unused25() override { return E_NOTIMPL; }
  HRESULT Unused26() override { return E_NOTIMPL; }
  HRESULT Unused27() override { return E_NOTIMPL; }
  HRESULT Unused28() override { return E_NOTIMPL; }
  HRESULT Unused29() override { return E_NOTIMPL; }
  HRESULT GetFaceCount(long* v) override { return Count(v, Entities(2).size()); }
  HRESULT GetFaces(long count, IUnknown** faces) override { return FillFrom(Entities(2), count, faces); }
  HRESULT Unused32() override { return E_NOTIMPL; }
  HRESULT Unused33() override { return E_NOTIMPL; }
  HRESULT Unused34() override { return E_NOTIMPL; }
  HRESULT GetEqualDistance(VARIANT_BOOL* v) override { return Get("EqualDistance", v); }
  HRESULT SetEqualDistance(VARIANT_BOOL v) override { return SetFlag("EqualDistance", v); }
  // The vertex of a vertex chamfer (its vertex reference).
  HRESULT GetVertex(IUnknown** vertex) override {
    if (!vertex) return E_POINTER;
    auto vertices = Entities(3);
    // Chamfers along edges have no vertex reference and answer with no entity.
    if (vertices.empty()) return NoEntity(vertex);
    vertices[0]->AddRef();
    *vertex = vertices[0];
    return S_OK;
  }
  HRESULT Unused38() override { return E_NOTIMPL; }
  HRESULT GetKeepFeatures(VARIANT_BOOL* v) override { return Get("KeepFeatures", v); }
  HRESULT SetKeepFeatures(VARIANT_BOOL v) override { return SetFlag("KeepFeatures", v); }
  // Whether the edge's first distance runs on the other face its reference names.
  HRESULT GetFlipDirection(IUnknown* edge, VARIANT_BOOL* flipped) override {
    if (!flipped) return E_POINTER;
    // An edge's place among the edge references is its position in "FlippedEdges", so the flags
    // must stay in the order of the edges.
    const long k = PlaceOf(Entities(1), edge);
    if (k < 0) return E_INVALIDARG;
    ParameterValue* flips = m_data->Value("FlippedEdges", kParamText);
    const std::vector<double> values = flips ? NumberList(flips->text) : std::vector<double>{};
    // A list that is missing or too short means not flipped. With "0 1", edge 1 is flipped and
    // edge 2 is not.
    return Answer(flipped, size_t(k) < values.size() && values[size_t(k)] != 0);
  }
  HRESULT Unused42() override { return E_NOTIMPL; }
  HRESULT GetPropagateToTangentFaces(VARIANT_BOOL* v) override { return Get("PropagateToTangentFaces", v); }
  HRESULT SetPropagateToTangentFaces(VARIANT_BOOL v) override { return SetFlag("PropagateToTangentFaces", v); }

 private:
  // A feature without the parameter counts as having separate distances.
  bool Equal() {
    ParameterValue* e = m_data->Value("EqualDistance", kParamBool);
    return e && e->number != 0;
  }
  static const char* VertexName(long index) {
    return index == 0 ? "VertexDistance" : index == 1 ? "VertexDistance2" : index == 2 ? "VertexDistance3" : nullptr;
  }
};

// Serves features of type "Draft". The first reference has a role of its own, the neutral plane or
// the direction of pull, and those after it are what the draft works on. "DraftType" decides which
// reading applies: 0 gives faces to draft, and any other value gives parting lines.
class DraftDefinition final : public KindDefinition<IDraftFeatureData> {
 public:
  using KindDefinition::KindDefinition;

  HRESULT GetType(long* v) override { return Get("DraftType", v); }
  HRESULT Unused8() override { return E_NOTIMPL; }
  HRESULT GetAngle(double* v) override { return Get("Angle", v); }
  HRESULT SetAngle(double v) override { return Set("Angle", v); }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HALVORY_ACCESS(IDraftFeatureData)
  HRESULT Unused15() override { return E_NOTIMPL; }
  // The draft faces are counted only for a neutral-plane draft. Other types answer 0 here and give
  // their edges through GetPartingLines.
  HRESULT GetFaceCount(short* v) override { return Count(v, Drafted().size()); }
  HRESULT GetFaces(long count, IUnknown** faces) override { return FillFrom(Drafted(), count, faces); }
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT Unused19() override { return E_NOTIMPL; }
  HRESULT Unused20() override { return E_NOTIMPL; }
  HRESULT GetPartingLineCount(short* v) override { return Count(v, PartingLines().size()); }
  HRESULT GetPartingLines(long count, IUnknown** edges) override { return FillFrom(PartingLines(), count, edges); }
  HRESULT Unused23() override { return E_NOTIMPL; }
  HRESULT Unused24() override { return E_NOTIMPL; }
  HRESULT Unused25() override { return E_NOTIMPL; }
  // A neutral-plane draft's first reference is its neutral plane (a face).
  HRESULT GetNeutralPlane(IUnknown** entity, long* type) override {
    if (!entity || !type) return E_POINTER;
    // Only type 0 has a neutral plane. GetPartingLineReference makes the opposite test on the same
    // first reference, so for one draft at most one of the two gives an entity.
    if (DraftType() != 0) return NoEntity(entity);
    return First(entity, type);
  }
  HRESULT Unused27() override { return E_NOTIMPL; }
  // A parting-line or step draft's first reference gives its direction of pull (a face or an
  // edge).
  HRESULT GetPartingLineReference(IUnknown** entity, long* type) override {
    if (!entity || !type) return E_POINTER;
    if (DraftType() == 0) return NoEntity(entity);
    return First(entity, type);
  }
  HRESULT Unused29() override { return E_NOTIMPL; }
  HRESULT GetPropagation(short* v) override { return GetShort("Propagation", v); }
  HRESULT SetPropagation(short v) override { return Set("Propagation", v); }
  HRESULT GetPartingLineFlip(long index, short* v) override {
    if (!v) return E_POINTER;
    // The index is checked against the parting lines and not against the flips, so a line without
    // a stored flip is still valid.
    if (index < 0 || size_t(index) >= PartingLines().size()) return E_INVALIDARG;
    ParameterValue* flips = m_data->Value("EdgeFlips", kParamText);
    const std::vector<double> values = flips ? NumberList(flips->text) : std::vector<double>{};
    *v = size_t(index) < values.size() && values[size_t(index)] != 0 ? -1 : 0;
    return S_OK;
  }
  HRESULT Unused33() override { return E_NOTIMPL; }
  HRESULT Unused34() override { return E_NOTIMPL; }
  HRESULT Unused35() override { return E_NOTIMPL; }
  HRESULT Unused36() override { return E_NOTIMPL; }
  HRESULT GetStepKind(short* v) override { return GetShort("StepKind", v); }
  HRESULT SetStepKind(short v) override { return Set("StepKind", v); }
  HRESULT GetOtherFaces(VARIANT_BOOL* v) override { return Get("OtherFaces", v); }

 private:
  // A draft without the parameter is treated as a neutral-plane draft.
  long DraftType() {
    ParameterValue* t = m_data->Value("DraftType", kParamLong);
    return t ? long(t->number) : 0;
  }
  // The references after the first of one kind: the faces to draft of a neutral-plane draft
  // (faces), the parting lines of the others (edges).
  std::vector<IUnknown*> After(long kind) const {
    std::vector<IUnknown*> out;
    const auto& refs = m_data->GetContext().references;
    // Starts at 1 to pass over the first reference. References that name nothing now are left out,
    // so later ones move up: a plane, face A, a lost face and face B give A and B at places 0 and
    // 1. The pointers are borrowed from the context.
    for (size_t i = 1; i < refs.size(); ++i)
      if (refs[i].first == kind && refs[i].second) out.push_back(refs[i].second.Get());
    return out;
  }
  // The faces and the lines exclude each other by draft type, so a stray reference of the wrong
  // kind is not reported.
  std::vector<IUnknown*> Drafted() { return DraftType() == 0 ? After(2) : std::vector<IUnknown*>{}; }
  std::vector<IUnknown*> PartingLines() { return DraftType() != 0 ? After(1) : std::vector<IUnknown*>{}; }
  // The first reference and its selection type (1 an edge, 2 a face).
  HRESULT First(IUnknown** entity, long* type) {
    const auto& refs = m_data->GetContext().references;
    // The first reference must still name something and be an edge or a face; otherwise no entity
    // is given and `type` is left as the caller had it. The copy detached below carries its own
    // reference for the caller to release.
    if (refs.empty() || !refs[0].second || (refs[0].first != 1 && refs[0].first != 2)) return NoEntity(entity);
    *entity = com::ComPtr<IUnknown>(refs[0].second).Detach();
    *type = refs[0].first;
    return S_OK;
  }
};

// Serves features of type "SketchHole". Each property maps straight to one parameter of the same
// name, with no range checks in this class. The two draft flags are separate parameters: "Draft"
// and "DraftOutward" can be set independently of each other.
class SimpleHoleDefinition final : public KindDefinition<ISimpleHoleFeatureData, ISimpleHoleFeatureData2> {
 public:
  using KindDefinition::KindDefinition;

  HRESULT GetDepth(double* v) override { return Get("Depth", v); }
  HRESULT SetDepth(double v) override { return Set("Depth", v); }
  HRESULT GetDiameter(double* v) override { return Get("Diameter", v); }
  HRESULT SetDiameter(double v) override { return Set("Diameter", v); }
  HRESULT GetDraftAngle(double* v) override { return Get("DraftAngle", v); }
  HRESULT SetDraftAngle(double v) override { return Set("DraftAngle", v); }
  HRESULT GetDraftOutward(VARIANT_BOOL* v) override { return Get("DraftOutward", v); }
  HRESULT SetDraftOutward(VARIANT_BOOL v) override { return SetFlag("DraftOutward", v); }
  HRESULT GetDraft(VARIANT_BOOL* v) override { return Get("Draft", v); }
  HRESULT SetDraft(VARIANT_BOOL v) override { return SetFlag("Draft", v); }
  HRESULT GetEndCondition(long* v) override { return Get("EndCondition", v); }
  HRESULT SetEndCondition(long v) override { return Set("EndCondition", v); }
  HRESULT GetOffsetFlagA(VARIANT_BOOL* v) override { return Get("OffsetFlagA", v); }
  HRESULT SetOffsetFlagA(VARIANT_BOOL v) override { return SetFlag("OffsetFlagA", v); }
  HRESULT GetOffsetFlagB(VARIANT_BOOL* v) override { return Get("OffsetFlagB", v); }
  HRESULT SetOffsetFlagB(VARIANT_BOOL v) override { return SetFlag("OffsetFlagB", v); }
};

// Each get is a named request, so that a test can make any of them fail.
class WizardHoleDefinition final : public KindDefinition<IWizardHoleFeatureData, IWizardHoleFeatureData2> {
 public:
  using KindDefinition::KindDefinition;

// The request carries the method's name and not the parameter's. GetType and GetHoleType therefore
// stay distinct requests although both read "HoleType", and so do GetEndCondition and
// GetHoleEndCondition.
#define HALVORY_WIZARD_HOLE_GET(method, name, Out)                  \
  HRESULT method(Out* v) override {                                 \
    HOST_REQUEST("IWizardHoleFeatureData::" #method);               \
    return Get(name, v);                                            \
  }
  HALVORY_WIZARD_HOLE_GET(GetType, "HoleType", long)
  // The wizard has hole types 0 to 55.
  HRESULT SetType(long v) override { return v >= 0 && v <= 55 ? Set("HoleType", v) : E_INVALIDARG; }
  HALVORY_WIZARD_HOLE_GET(GetEndCondition, "EndCondition", long)
  HRESULT SetEndCondition(long v) override { return Set("EndCondition", v); }
  HALVORY_WIZARD_HOLE_GET(GetStandard, "Standard", BSTR)
  HRESULT SetStandard(BSTR v) override { return Set("Standard", v); }
  HALVORY_WIZARD_HOLE_GET(GetFastenerType, "FastenerType", BSTR)
  HRESULT SetFastenerType(BSTR v) override { return Set("FastenerType", v); }
  HALVORY_WIZARD_HOLE_GET(GetFastenerSize, "Size", BSTR)
  HRESULT SetFastenerSize(BSTR v) override { return Set("Size", v); }
// One name makes the getter, the setter and the parameter's key: Diameter gives GetDiameter,
// SetDiameter and "Diameter". Renaming an entry therefore also changes which stored parameter is
// read. Only the getter is a named request.
#define HALVORY_WIZARD_HOLE_VALUE(name)                                  \
  HALVORY_WIZARD_HOLE_GET(Get##name, #name, double)                      \
  HRESULT Set##name(double v) override { return Set(#name, v); }
  // Expands the shared list of values with the macro above, so a name added to that list gets both
  // of its accessors here.
  HALVORY_WIZARD_HOLE_VALUES(HALVORY_WIZARD_HOLE_VALUE)
#undef HALVORY_WIZARD_HOLE_VALUE
  HALVORY_WIZARD_HOLE_GET(GetCountersinkChoice, "CountersinkChoice", long)
  HALVORY_WIZARD_HOLE_GET(GetTapChoice, "TapChoice", long)
  HALVORY_WIZARD_HOLE_GET(GetHoleType, "HoleType", long)
  HALVORY_WIZARD_HOLE_GET(GetHoleEndCondition, "EndCondition", long)
#undef HALVORY_WIZARD_HOLE_GET
  HRESULT GetValueNamed(BSTR name, double* value, long* status) override {
    HOST_REQUEST("IWizardHoleFeatureData::GetValueNamed");
    if (!value || !status) return E_POINTER;
    // The shown name must match an entry of the table exactly, including case and punctuation;
    // anything else is refused before `status` is written.
    const char* parameter = WizardValueOfName(Str(name));
    if (!parameter) return E_INVALIDARG;
    *status = 0;
    // Starts at -1, which is no hole type, so a type that cannot be read takes the ordinary path.
    long type = -1;
    Get("HoleType", &type);
    const std::string asked = Str(name);
    // The countersunk types 44 and 45 keep their bore as the through one: their diameter and
    // depth, by either name, are the through values.
    const bool diameter = asked == "Hole Dia." || asked == "Thru Hole Dia.";
    // For type 44, "Hole Dia." first maps to "HoleDiameter" and is then replaced by
    // "ThruHoleDiameter", with status 1. For type 10 the same name reads "HoleDiameter" with
    // status 0. Asking for "Thru Hole Dia." on type 44 keeps its parameter but also sets status 1.
    if ((type == 44 || type == 45) && (diameter || asked == "Hole Depth" || asked == "Thru Hole Depth")) {
      parameter = diameter ? "ThruHoleDiameter" : "ThruHoleDepth";
      *status = 1;
    }
    // `status` tells only whether the through values were used; whether the value could be read is
    // in the result code.
    return Get(parameter, value);
  }

 private:
  // The hole wizard's names of the values, with the parameter each shows.
  static const char* WizardValueOfName(const std::string& name) {
    // Several shown names may lead to one parameter, as "C-Bore Depth" and "C'Bore Depth" do. The
    // second name of each pair must be spelled as the stored parameter is, since it is passed to
    // Get unchanged.
    static const std::pair<const char*, const char*> kNames[] = {
        {"Diameter", "Diameter"},
        {"Depth", "Depth"},
        {"Minor Diameter", "MinorDiameter"},
        {"Major Diameter", "MajorDiameter"},
        {"C-Bore Diameter", "CounterboreDiameter"},
        {"C'Bore Dia.", "CounterboreDiameter"},
        {"C-Bore Depth", "CounterboreDepth"},
        {"C'Bore Depth", "CounterboreDepth"},
        {"C-Sink Angle", "CountersinkAngle"},
        {"C'Sink Angle", "CountersinkAngle"},
        {"C-Sink Diameter", "CountersinkDiameter"},
        {"C'Sink Dia.", "CountersinkDiameter"},
        {"C-Drill Diameter", "CounterdrillDiameter"},
        {"C-Drill Depth", "CounterdrillDepth"},
        {"C-Drill Angle", "CounterdrillAngle"},
        {"Drill Angle", "DrillAngle"},
        {"Hole Dia.", "HoleDiameter"},
        {"Hole Depth", "HoleDepth"},
        {"Mid C'Sink Dia.", "MidCountersinkDiameter"},
        {"Mid C'Sink Angle", "MidCountersinkAngle"},
        {"Near C'Sink Dia.", "NearCountersinkDiameter"},
        {"Near C'Sink Angle", "NearCountersinkAngle"},
        {"Thru Hole Dia.", "ThruHoleDiameter"},
        {"Thru Hole Depth", "ThruHoleDepth"},
        {"Far C'Sink Dia.", "FarCountersinkDiameter"},
        {"Far C'Sink Angle", "FarCountersinkAngle"},
        {"Head Clearance", "HeadClearance"},
        {"Tap Drill Dia.", "TapDrillDiameter"},
        {"Tap Drill Depth", "TapDrillDepth"},
        {"Thread Dia.", "ThreadDiameter"},
        {"Thread Depth", "ThreadDepth"},
        {"Thru Tap Drill Dia.", "ThruTapDrillDiameter"},
        {"Thru Tap Drill Depth", "ThruTapDrillDepth"},
        {"Thread Angle", "ThreadAngle"},
    };
    // The first match wins. The result is a string literal, so it stays valid after the call, and
    // null means the name is not known.
    for (const auto& [shown, parameter] : kNames)
      if (name == shown) return parameter;
    return nullptr;
  }
};

// Serves features of type "Dome". The references are told apart by kind and not by order: faces
// (2) are the ones domed, and the first edge (1), if there is one, gives the direction.
class DomeDefinition final : public KindDefinition<IDomeFeatureData, IDomeFeatureData2> {
 public:
  using KindDefinition::KindDefinition;

  HRESULT GetElliptical(VARIANT_BOOL* v) override { return Get("Elliptical", v); }
  HRESULT SetElliptical(VARIANT_BOOL v) override { return SetFlag("Elliptical", v); }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT GetHeight(double* v) override { return Get("Height", v); }
  HRESULT SetHeight(double v) override { return Set("Height", v); }
  HALVORY_ACCESS(IDomeFeatureData)
  // Domes rise along the faces' normals, or along the edge their references name; they follow
  // no sketch.
  HRESULT GetDirection(IUnknown** entity) override {
    if (!entity) return E_POINTER;
    // Without an edge there is no direction entity to give, and the caller gets the no-entity
    // answer. Edges after the first are ignored.
    auto edges = Entities(1);
    if (edges.empty()) return NoEntity(entity);
    edges[0]->AddRef();
    *entity = edges[0];
    return S_OK;
  }
  HRESULT GetSketch(IUnknown** entity) override { return NoEntity(entity); }
  HRESULT GetFaceCount(long* v) override { return Count(v, Entities(2).size()); }
  HRESULT GetFaces(long count, IUnknown** faces) override { return FillFrom(Entities(2), count, faces); }
};

// Serves features of type "Rib". It only passes values between the interface and parameters of the
// same names: nothing here checks ranges or ties one setting to another, so changing the
// thickness, for example, leaves the side flags alone.
class RibDefinition final : public KindDefinition<IRibFeatureData, IRibFeatureData2> {
 public:
  using KindDefinition::KindDefinition;

  HRESULT GetDraft(VARIANT_BOOL* v) override { return Get("Draft", v); }
  HRESULT SetDraft(VARIANT_BOOL v) override { return SetFlag("Draft", v); }
  HRESULT GetDraftOutward(VARIANT_BOOL* v) override { return Get("DraftOutward", v); }
  HRESULT SetDraftOutward(VARIANT_BOOL v) override { return SetFlag("DraftOutward", v); }
  HRESULT GetFlipMaterial(VARIANT_BOOL* v) override { return Get("FlipMaterial", v); }
  HRESULT SetFlipMaterial(VARIANT_BOOL v) override { return SetFlag("FlipMaterial", v); }
  HRESULT GetBothSides(VARIANT_BOOL* v) override { return Get("BothSides", v); }
  HRESULT SetBothSides(VARIANT_BOOL v) override { return SetFlag("BothSides", v); }
  HRESULT GetSecondSide(VARIANT_BOOL* v) override { return Get("SecondSide", v); }
  HRESULT SetSecondSide(VARIANT_BOOL v) override { return SetFlag("SecondSide", v); }
  HRESULT GetDraftAngle(double* v) override { return Get("DraftAngle", v); }
  HRESULT SetDraftAngle(double v) override { return Set("DraftAngle", v); }
  HRESULT GetThickness(double* v) override { return Get("Thickness", v); }
  HRESULT SetThickness(double v) override { return Set("Thickness", v); }
  HRESULT GetExtrusionDirection(long* v) override { return Get("ExtrusionDirection", v); }
  HRESULT SetExtrusionDirection(long v) override { return Set("ExtrusionDirection", v); }
  HRESULT GetExtensionType(long* v) override { return Get("ExtensionType", v); }
  HRESULT SetExtensionType(long v) override { return Set("ExtensionType", v); }
};

// Serves features of type "Scale". Three factors are stored together with a flag, and while
// "Uniform" is set the first factor speaks for all three axes, both when read and when written.
class ScaleDefinition final : public KindDefinition<IScaleFeatureData> {
 public:
  using KindDefinition::KindDefinition;

  HRESULT GetScaleFactors(double* x, double* y, double* z, VARIANT_BOOL* uniform) override {
    if (!x || !y || !z || !uniform) return E_POINTER;
    double f[3];
    VARIANT_BOOL u = 0;
    // All four values are read into locals first, so a failure leaves every output untouched. When
    // uniform, stored factors of 2, 3 and 4 are reported as 2, 2 and 2.
    if (FAILED(Get("Factor", &f[0])) || FAILED(Get("FactorY", &f[1])) || FAILED(Get("FactorZ", &f[2])) || FAILED(Get("Uniform", &u)))
      return E_INVALIDARG;
    *x = f[0];
    *y = u ? f[0] : f[1];
    *z = u ? f[0] : f[2];
    *uniform = u;
    return S_OK;
  }
  HRESULT SetScaleFactors(double x, double y, double z, VARIANT_BOOL uniform) override {
    // With `uniform` set, y and z are not looked at: (2, 0, 0, true) is accepted and (2, 0, 0,
    // false) is refused. The negated tests also turn NaN away.
    if (!(x > 0) || (!uniform && (!(y > 0) || !(z > 0)))) return E_INVALIDARG;
    if (FAILED(Set("Factor", x)) || FAILED(SetFlag("Uniform", uniform))) return E_INVALIDARG;
    // The Y and Z factors are written in both cases, so a uniform scale of 2 stores 2 three times
    // and no older factor is left to reappear when the flag is cleared.
    Set("FactorY", uniform ? x : y);
    Set("FactorZ", uniform ? x : z);
    return S_OK;
  }
  HRESULT GetScaleType(long* v) override { return Get("ScaleType", v); }
  HRESULT SetScaleType(long v) override { return Set("ScaleType", v); }
  HRESULT GetReferenceFeature(IUnknown** feature) override {
    if (!feature) return E_POINTER;
    *feature = nullptr;
    const auto& ref = m_data->GetContext().referenceFeature;
    // A scale without a reference feature answers S_FALSE with a null pointer, which still passes
    // a SUCCEEDED test.
    if (!ref) return S_FALSE;
    *feature = com::ComPtr<IUnknown>(ref).Detach();
    return S_OK;
  }
};

// The shell's references: the faces removed, then one multi-thickness face for each value of
// "FaceThicknesses".
class ShellDefinition final : public KindDefinition<IShellFeatureData> {
 public:
  using KindDefinition::KindDefinition;
  HRESULT GetThickness(double* v) override { return Get("Thickness", v); }
  // The comparison is false for NaN, so that is refused together with zero and negative values.
  HRESULT SetThickness(double v) override { return v > 0 ? Set("Thickness", v) : E_INVALIDARG; }
  HRESULT GetOutward(long* v) override {
    if (!v) return E_POINTER;
    // The parameter is a flag while the interface speaks of a long, so it goes through a local and
    // comes out as 1 or 0. `v` is written only when the read succeeds.
    VARIANT_BOOL b = 0;
    HRESULT hr = Get("Outward", &b);
    if (SUCCEEDED(hr)) *v = b != 0 ? 1 : 0;
    return hr;
  }
  HRESULT SetOutward(long v) override { return SetFlag("Outward", v != 0 ? VARIANT_TRUE : VARIANT_FALSE); }
  // The removed faces are the first half of Split and the multi-thickness ones the second. Both
  // are worked out afresh on each call, so a count and a later fill agree only if the references
  // do not change in between.
  HRESULT GetFaceCount(long* v) override { return Count(v, Split().first.size()); }
  HRESULT GetFaces(long count, IUnknown** v) override { return FillFrom(Split().first, count, v); }
  HRESULT GetMultiThicknessFaceCount(long* v) override { return Count(v, Split().second.size()); }
  HRESULT GetMultiThicknessFaces(long count, IUnknown** v) override { return FillFrom(Split().second, count, v); }
  HRESULT GetMultiThickness(long index, double* v) override {
    if (!v) return E_POINTER;
    std::vector<double> values = Thicknesses();
    // The index is checked against the stored thicknesses, not against the faces that can still be
    // found.
    if (index < 0 || size_t(index) >= values.size()) return E_INVALIDARG;
    *v = values[size_t(index)];
    return S_OK;
  }
  HRESULT SetMultiThickness(long index, double v) override {
    ParameterValue* own = m_data->Value("FaceThicknesses", kParamText);
    std::vector<double> values = Thicknesses();
    // Only an existing entry can be changed: with "2 3", index 1 set to 5 gives "2 5", and index 2
    // is refused. The whole list is then written back as text.
    if (!own || index < 0 || size_t(index) >= values.size() || !std::isfinite(v) || !(v > 0)) return E_INVALIDARG;
    values[size_t(index)] = v;
    own->text = NumberListText(values);
    return S_OK;
  }
  HALVORY_ACCESS(IShellFeatureData)

 private:
  std::vector<double> Thicknesses() {
    ParameterValue* own = m_data->Value("FaceThicknesses", kParamText);
    return own ? NumberList(own->text) : std::vector<double>{};
  }
  // The face references in order, split into those removed and the multi-thickness ones (the
  // last as many as there are values); references naming nothing now are left out.
  std::pair<std::vector<IUnknown*>, std::vector<IUnknown*>> Split() {
    // Lost references are kept as nulls until the split is done, because the boundary goes by
    // position. Take five faces with two thicknesses and the fourth face lost: dropping it early
    // would leave four, and the third, a removed face, would be taken for a multi-thickness one.
    std::vector<IUnknown*> all;
    for (const auto& [kind, e] : m_data->GetContext().references)
      if (kind == 2) all.push_back(e.Get());
    // Held to the number of faces so that the subtraction below cannot wrap round. With more
    // thicknesses than faces, every face is a multi-thickness one.
    const size_t own = std::min(all.size(), Thicknesses().size());
    std::pair<std::vector<IUnknown*>, std::vector<IUnknown*>> out;
    // With five faces and two thicknesses the boundary is 3: places 0 to 2 are removed faces, and
    // 3 and 4 have thicknesses of their own.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i]) (i < all.size() - own ? out.first : out.second).push_back(all[i]);
    return out;
  }
};

#undef HALVORY_ACCESS

// T is the definition class and Is are the interfaces it may be asked for. The list passed here
// must be kept in step with the interfaces the class implements.
template <class T, class... Is>
bool Make(HostFeatureData* data, REFIID riid, void** ppv) {
  // An interface outside the list is refused before anything is created, and `ppv` is left as it
  // was.
  if (!((riid == IID_OF(Is)) || ...)) return false;
  T* object = new T(data);
  // QueryInterface takes a reference for the caller, and the Release after it drops the one from
  // creation. If the query fails, that Release destroys the object, so nothing leaks.
  HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return SUCCEEDED(hr);
}

// Chooses the definition class by the feature's type name, matched exactly. False means either
// that the type has no definition here or that it does not offer the requested interface. A new
// kind needs its class and a line in this list.
bool QuerySolidDefinition(HostFeatureData* data, REFIID riid, void** ppv) {
  const std::string& t = data->TypeName();
  if (t == "Fillet") return Make<FilletDefinition, IFilletFeatureData, IFilletFeatureData2>(data, riid, ppv);
  // A fillet with varying radii can be stored in two ways: as "VarFillet", served here by vertex,
  // or as a "Fillet" of type 1, served above by edge. The two classes offer different interfaces.
  if (t == "VarFillet") return Make<VariableFilletDefinition, IVariableFilletFeatureData>(data, riid, ppv);
  if (t == "Chamfer") return Make<ChamferDefinition, IChamferFeatureData, IChamferFeatureData2>(data, riid, ppv);
  if (t == "Draft") return Make<DraftDefinition, IDraftFeatureData>(data, riid, ppv);
  if (t == "SketchHole") return Make<SimpleHoleDefinition, ISimpleHoleFeatureData, ISimpleHoleFeatureData2>(data, riid, ppv);
  if (t == "HoleWzd") return Make<WizardHoleDefinition, IWizardHoleFeatureData, IWizardHoleFeatureData2>(data, riid, ppv);
  if (t == "Dome") return Make<DomeDefinition, IDomeFeatureData, IDomeFeatureData2>(data, riid, ppv);
  if (t == "Rib") return Make<RibDefinition, IRibFeatureData, IRibFeatureData2>(data, riid, ppv);
  if (t == "Scale") return Make<ScaleDefinition, IScaleFeatureData>(data, riid, ppv);
  if (t == "Shell") return Make<ShellDefinition, IShellFeatureData>(data, riid, ppv);
  return false;
}

}  // namespace halvory::host::definitions
