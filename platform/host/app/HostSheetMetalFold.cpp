// The definition interfaces of rips, break and closed corners, folds, unfolds and lofted bends
// (platform/host/ISheetMetalDefinitions.h) and the features and sketches they name.
#include <algorithm>
#include <cmath>

#include "platform/host/IFeature.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/app/HostKindDefinition.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostPatterns.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
// Named (not anonymous): this file shares a unity batch with the rest of the application.
namespace sheetcornerdefs {

// Name must be a string literal, because it is joined to the method suffix at compile time:
// "IRipFeatureData" gives "IRipFeatureData::AccessSelections". The document and component
// arguments are left unnamed and play no part; both methods hand over to Access and EndAccess of
// the base.
#define HALVORY_CORNER_ACCESS(Name)                                                       \
  HRESULT AccessSelections(IModelDoc2*, IComponent2*, VARIANT_BOOL* granted) override { \
    HOST_REQUEST(Name "::AccessSelections");                                            \
    return this->Access(granted);                                                       \
  }                                                                                     \
  HRESULT ReleaseSelectionAccess() override {                                           \
    HOST_REQUEST(Name "::ReleaseSelectionAccess");                                      \
    return this->EndAccess();                                                           \
  }

// Every entity the references name, edges and faces, in the references' order.
std::vector<IUnknown*> AllEntities(const HostFeatureData& d) {
  std::vector<IUnknown*> out;
  // Null references are skipped, so a place in this list can differ from the place in the
  // references. The pointers are borrowed: no reference is added here.
  for (const auto& [k, e] : d.GetContext().references)
    if (e) out.push_back(e.Get());
  return out;
}

// Shared base of the definitions below. It adds access to the kind context that
// FillSheetCornerContext builds, which holds the features a fold or lofted bend names by text.
// Since Base depends on I, inherited members such as m_data need the using declaration to be found
// by their bare name.
template <class I>
class CornerDefinition : public definitions::KindDefinition<I> {
 public:
  using Base = definitions::KindDefinition<I>;
  using Base::Base;

 protected:
  using Base::m_data;
  // Null when the context carries no kind, so callers must test it. The raw pointer does not keep
  // the kind context alive.
  const KindContext* Kind() const { return m_data->GetContext().kind.get(); }
  // The named features in stored order, as borrowed pointers, or an empty list without a kind
  // context. Count and fill methods both read this list, so a count fetched first matches the
  // array to be filled.
  std::vector<IUnknown*> Listed() const {
    std::vector<IUnknown*> out;
    if (Kind())
      for (const auto& f : Kind()->features) out.push_back(f.Get());
    return out;
  }
};

class RipDefinition final : public CornerDefinition<IRipFeatureData> {
 public:
  using CornerDefinition::CornerDefinition;
  HRESULT GetGap(double* v) override { return Get("Gap", v); }
  // Exactly -1.0 is accepted besides zero and positive gaps, so -0.5 is refused. NaN fails both
  // comparisons and is refused too.
  HRESULT SetGap(double v) override { return v == -1.0 || v >= 0 ? Set("Gap", v) : E_INVALIDARG; }
  HRESULT GetEdgeCount(long* v) override { return Count(v, Entities(1).size()); }
  HRESULT GetEdges(long count, IUnknown** v) override { return definitions::FillFrom(Entities(1), count, v); }
  // Options are matched to edges by position: the place of the edge among the ripped edges indexes
  // the number list in EdgeOptions. An edge that is not part of the rip gives E_INVALIDARG.
  HRESULT GetEdgeOption(IUnknown* edge, long* v) override {
    if (!v) return E_POINTER;
    const long place = PlaceOf(Entities(1), edge);
    if (place < 0) return E_INVALIDARG;
    ParameterValue* text = m_data->Value("EdgeOptions", kParamText);
    // A missing parameter, or a list shorter than the edges, is not an error: the edge reads as
    // option 2. With two numbers stored, the edges at places 0 and 1 get theirs and the edge at
    // place 2 gets the default.
    std::vector<double> options = text ? platform::NumberList(text->text) : std::vector<double>{};
    *v = size_t(place) < options.size() ? long(options[size_t(place)]) : 2;
    return S_OK;
  }
  HALVORY_CORNER_ACCESS("IRipFeatureData")
};

// Unlike the rip, which lists Entities(1), and the closed corner, which lists Entities(2), this
// one reports edges and faces together through AllEntities.
class BreakCornerDefinition final : public CornerDefinition<IBreakCornerFeatureData> {
 public:
  using CornerDefinition::CornerDefinition;
  HRESULT GetBreakType(long* v) override { return Get("BreakType", v); }
  HRESULT GetSizeOption(long* v) override { return Get("SizeOption", v); }
  HRESULT GetSize(double* v) override { return Get("Size", v); }
  HRESULT SetBreakType(long v) override { return v == 1 || v == 2 ? Set("BreakType", v) : E_INVALIDARG; }
  // Zero is refused here, while the gap setters of the rip and the closed corner accept it.
  HRESULT SetSize(double v) override { return v > 0 ? Set("Size", v) : E_INVALIDARG; }
  HRESULT GetEntityCount(long* v) override { return Count(v, AllEntities(*m_data.Get()).size()); }
  HRESULT GetEntities(long count, IUnknown** v) override { return definitions::FillFrom(AllEntities(*m_data.Get()), count, v); }
  HALVORY_CORNER_ACCESS("IBreakCornerFeatureData")
};

class ClosedCornerDefinition final : public CornerDefinition<IClosedCornerFeatureData> {
 public:
  using CornerDefinition::CornerDefinition;
  HRESULT GetCornerType(long* v) override { return Get("CornerType", v); }
  HRESULT SetCornerType(long v) override { return v >= 1 && v <= 3 ? Set("CornerType", v) : E_INVALIDARG; }
  HRESULT GetGap(double* v) override { return Get("Gap", v); }
  HRESULT SetGap(double v) override { return v >= 0 ? Set("Gap", v) : E_INVALIDARG; }
  HRESULT GetOverlapRatio(double* v) override { return Get("OverlapRatio", v); }
  // Both ends of the range are allowed, so 0 and 1 are valid ratios.
  HRESULT SetOverlapRatio(double v) override { return v >= 0 && v <= 1 ? Set("OverlapRatio", v) : E_INVALIDARG; }
  HRESULT GetOpenBendRegion(VARIANT_BOOL* v) override { return Get("OpenBendRegion", v); }
  HRESULT SetOpenBendRegion(VARIANT_BOOL v) override { return SetFlag("OpenBendRegion", v); }
  HRESULT GetEntityCount(long* v) override { return Count(v, Entities(2).size()); }
  HRESULT GetEntities(long count, IUnknown** v) override { return definitions::FillFrom(Entities(2), count, v); }
  HALVORY_CORNER_ACCESS("IClosedCornerFeatureData")
};

// Serves both Fold and UnFold features. The bends come from the kind context, by name, while the
// fixed face comes from the references.
class FoldDefinition final : public CornerDefinition<IFoldFeatureData> {
 public:
  using CornerDefinition::CornerDefinition;
  HRESULT GetFeatureCount(long* v) override { return Count(v, Listed().size()); }
  HRESULT GetFeatures(long count, IUnknown** v) override { return definitions::FillFrom(Listed(), count, v); }
  // Returns the first face among the references. An empty list is left to NoEntity, which decides
  // the result before v is tested here.
  HRESULT GetFixedEntity(IUnknown** v) override {
    std::vector<IUnknown*> faces = Entities(2);
    if (faces.empty()) return definitions::NoEntity(v);
    if (!v) return E_POINTER;
    // The caller receives its own reference and must release it, since the pointer in the list is
    // borrowed.
    faces[0]->AddRef();
    *v = faces[0];
    return S_OK;
  }
  HALVORY_CORNER_ACCESS("IFoldFeatureData")
};

// The two profiles are listed through the kind context, resolved from the Sketch and Sketch2
// parameters, not from the references.
class LoftedBendDefinition final : public CornerDefinition<ILoftedBendFeatureData> {
 public:
  using CornerDefinition::CornerDefinition;
  HRESULT GetReverseThickness(VARIANT_BOOL* v) override { return Get("ReverseThickness", v); }
  HRESULT SetReverseThickness(VARIANT_BOOL v) override { return SetFlag("ReverseThickness", v); }
  HRESULT GetThickness(double* v) override { return Get("Thickness", v); }
  HRESULT SetThickness(double v) override { return v > 0 ? Set("Thickness", v) : E_INVALIDARG; }
  HRESULT GetFaceted(VARIANT_BOOL* v) override { return Get("Faceted", v); }
  HRESULT SetFaceted(VARIANT_BOOL v) override { return SetFlag("Faceted", v); }
  HRESULT GetFacetType(long* v) override { return Get("FacetType", v); }
  HRESULT SetFacetType(long v) override { return v == 0 || v == 1 ? Set("FacetType", v) : E_INVALIDARG; }
  HRESULT GetBendCount(long* v) override { return Get("BendCount", v); }
  HRESULT SetBendCount(long v) override { return v >= 1 ? Set("BendCount", v) : E_INVALIDARG; }
  HRESULT GetChordTolerance(double* v) override { return Get("ChordTolerance", v); }
  HRESULT SetChordTolerance(double v) override { return v > 0 ? Set("ChordTolerance", v) : E_INVALIDARG; }
  HRESULT GetReferenceCount(long* v) override { return Count(v, Listed().size()); }
  HRESULT GetReferences(long count, IUnknown** v) override { return definitions::FillFrom(Listed(), count, v); }
  HALVORY_CORNER_ACCESS("ILoftedBendFeatureData")
};

#undef HALVORY_CORNER_ACCESS

// Returns the first parameter with this name that holds text; one of another kind is passed over.
// A missing parameter and an empty text both give an empty string.
std::string CornerText(const FeatureRecord& f, const char* name) {
  for (const auto& [k, v] : f.parameters)
    if (k == name && v.kind == kParamText) return v.text;
  return {};
}

// The names of a list separated by ",", blanks around each trimmed; empty entries dropped.
std::vector<std::string> NamesOf(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // The bound includes text.size() so that the last entry, which has no comma after it, goes
  // through the same steps. Its end is set to the size, start then becomes size + 1 and the loop
  // stops. " A, ,B" gives "A" and "B".
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    // For an entry of blanks alone the search returns npos and the whole name is erased. The next
    // search then also returns npos, and adding 1 wraps to 0, a valid position in the empty
    // string.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) out.push_back(name);
    start = end + 1;
  }
  return out;
}

}  // namespace sheetcornerdefs

using namespace sheetcornerdefs;

// Resolves the names stored in a fold, unfold or lofted bend to feature objects for Listed. Other
// types return early and leave out as it was.
void FillSheetCornerContext(HostDocument& doc, const FeatureRecord& f, std::shared_ptr<const KindContext>& out) {
  const std::string& t = f.typeName;
  std::vector<std::string> names;
  if (t == "Fold" || t == "UnFold") names = NamesOf(CornerText(f, "Features"));
  else if (t == "LoftedBend") names = {CornerText(f, "Sketch"), CornerText(f, "Sketch2")};
  else return;
  auto kind = std::make_shared<KindContext>();
  // Empty and unknown names are dropped, so the list may be shorter than the names, and a lofted
  // bend whose first sketch is not found lists the second at place 0.
  for (const std::string& name : names)
    if (FeatureRecord* named = name.empty() ? nullptr : doc.FindFeatureByName(name))
      kind->features.push_back(com::ComPtr<IFeature>(doc.FeatureObject(named->id)));
  // Assigned once complete, because the context is const to its readers. A fold whose names all
  // fail still gets a context, with an empty list.
  out = kind;
}

// Passes the same named inputs to the rebuild step, looked up in the model instead of the
// document: ids as seeds for folds, a second sketch for lofted bends.
void AddFoldInputs(const DocumentModel& model, const FeatureRecord& f, platform::RebuildStep& step) {
  if (f.typeName == "Fold" || f.typeName == "UnFold") {
    for (const std::string& name : NamesOf(CornerText(f, "Features"))) {
      const FeatureRecord* named = patterndefs::FindByName(model.features, name);
      // An unknown name becomes -1 instead of being dropped, so the seeds stay in step with the
      // names: "A,X,B" with X unknown gives the id of A, -1, the id of B.
      step.seeds.push_back(named ? named->id : -1);
    }
  } else if (f.typeName == "LoftedBend" && step.sketches.size() == 1) {
    // Reached when the step already holds exactly one sketch, so the second profile always lands
    // at place 1.
    const FeatureRecord* second = patterndefs::FindByName(model.features, CornerText(f, "Sketch2"));
    // The step stores an address, not a copy, so the sketch must outlive the step.
    if (second && second->sketch) step.sketches.push_back(&*second->sketch);
  }
}

// Picks the definition class by exact, case-sensitive type name. A null ppv or a type not listed
// gives false, with ppv unwritten, so the caller can tell that this function did not answer.
bool QuerySheetCornerDefinition(HostFeatureData* data, REFIID riid, void** ppv) {
  if (!ppv) return false;
  const std::string& t = data->TypeName();
  if (t == "Rip") return definitions::MakeDefinition<RipDefinition, IRipFeatureData>(data, riid, ppv);
  if (t == "BreakCornerFeat") return definitions::MakeDefinition<BreakCornerDefinition, IBreakCornerFeatureData>(data, riid, ppv);
  if (t == "CornerFeat") return definitions::MakeDefinition<ClosedCornerDefinition, IClosedCornerFeatureData>(data, riid, ppv);
  if (t == "Fold" || t == "UnFold") return definitions::MakeDefinition<FoldDefinition, IFoldFeatureData>(data, riid, ppv);
  if (t == "LoftedBend") return definitions::MakeDefinition<LoftedBendDefinition, ILoftedBendFeatureData>(data, riid, ppv);
  return false;
}

}  // namespace halvory::host
