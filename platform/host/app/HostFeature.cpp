/*
 * Answers calls on the features of a document: walking the tree, suppression, selection, faces,
 * definitions, parents and textures. A feature object holds its document and an id rather than a
 * record, so calls look the record up afresh and fail with E_UNEXPECTED once the document is
 * closed or the feature is gone. Definitions are edited on a detached copy: GetDefinition builds
 * it, its setters change the copy alone, and ModifyDefinition checks it and writes it back.
 * Changes to the model are reported through the document's OnChanged. The feature manager lists
 * records with the same tree walk that suppression and the parent search use.
 */
#include <algorithm>
#include <cmath>

#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IFace2.h"
#include "platform/host/ITexture.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostPatterns.h"
#include "platform/host/app/HostSweepLoft.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace {


// Name and kind must both match. A missing parameter, one of another kind and an empty text look
// the same to the caller.
std::string TextParameter(const FeatureRecord& f, const char* name) {
  for (const auto& [k, v] : f.parameters)
    if (k == name && v.kind == kParamText) return v.text;
  return {};
}

// Lists a feature before its sub-features: A with a1 and a2, followed by B, gives A, a1, a2, B, or
// just A, B with topOnly. The pointers lead into the vectors themselves, so they hold only until a
// list gains or loses a record.
void Walk(std::vector<FeatureRecord>& list, bool topOnly, std::vector<FeatureRecord*>& out) {
  for (auto& f : list) {
    out.push_back(&f);
    if (!topOnly) Walk(f.subFeatures, false, out);
  }
}

}  // namespace

// Declares the variable and returns from the calling method when there is no record. It expands to
// two statements, so it cannot stand as the body of an if without braces, and it belongs after the
// checks of the out pointers.
#define FEATURE_RECORD(rec)             \
  FeatureRecord* rec = Record();        \
  if (!rec) return E_UNEXPECTED

bool HostFeature::QueryExtraInterface(REFIID riid, void** ppv) {
  if (riid != kHostFeatureId) return false;
  *ppv = static_cast<IFeature*>(this);
  return true;
}

// A closed document and a deleted feature both give null. The pointer is for use within the
// current call, as a change to the tree can move the records.
FeatureRecord* HostFeature::Record() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  return m_doc->FindFeature(m_id);
}

HRESULT HostFeature::GetTypeName2(BSTR* typeName) {
  HOST_REQUEST("IFeature::GetTypeName2");
  if (!typeName) return E_POINTER;
  FEATURE_RECORD(f);
  *typeName = SysAllocStringFrom(f->typeName);
  return S_OK;
}

HRESULT HostFeature::GetName(BSTR* name) {
  HOST_REQUEST("IFeature::GetName");
  if (!name) return E_POINTER;
  FEATURE_RECORD(f);
  *name = SysAllocStringFrom(f->name);
  return S_OK;
}

// A refused name is not a failed call: it answers S_OK with ok false, and ok itself may be null.
// Since the look-up ignores case, changing "boss1" to "Boss1" finds the feature itself, which the
// test against f lets through.
HRESULT HostFeature::SetName(BSTR name, VARIANT_BOOL* ok) {
  HOST_REQUEST("IFeature::SetName");
  FEATURE_RECORD(f);
  std::string n = Str(name);
  // Names are unique within a document (the host compares them without case).
  FeatureRecord* other = n.empty() ? nullptr : m_doc->FindFeatureByName(n);
  bool can = !n.empty() && (!other || other == f);
  if (can) {
    // The freeze and roll-back bars name the feature just below them: they follow its new name.
    DocumentModel& m = m_doc->Model();
    // Both bars are compared with the old name, so this must come before f->name is overwritten.
    if (!m.freezeBefore.empty() && m.freezeBefore == f->name) m.freezeBefore = n;
    if (!m.rollbackBefore.empty() && m.rollbackBefore == f->name) m.rollbackBefore = n;
    f->name = n;
    m_doc->OnChanged();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostFeature::GetID(long* id) {
  HOST_REQUEST("IFeature::GetID");
  if (!id) return E_POINTER;
  FEATURE_RECORD(f);
  HOST_ANSWER(id);
  *id = f->id;
  return S_OK;
}

// The look-up also gives the list that holds the record, and the distance from the start of that
// list is its index. On the last of three, the index is 2 and 2 + 1 reaches the size, so the
// answer is S_FALSE and next is not written.
HRESULT HostFeature::GetNextFeature(IFeature** next) {
  HOST_REQUEST("IFeature::GetNextFeature");
  if (!next) return E_POINTER;
  std::vector<FeatureRecord>* list = nullptr;
  FeatureRecord* parent = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  FeatureRecord* f = m_doc->FindFeature(m_id, &list, &parent);
  if (!f) return E_UNEXPECTED;
  // The walk of the tree stays on its level: top-level features lead to top-level ones.
  size_t i = size_t(f - list->data());
  if (i + 1 >= list->size()) return S_FALSE;
  return HandOut<IFeature>(m_doc->FeatureObject((*list)[i + 1].id), next);
}

HRESULT HostFeature::GetFirstSubFeature(IFeature** sub) {
  HOST_REQUEST("IFeature::GetFirstSubFeature");
  if (!sub) return E_POINTER;
  FEATURE_RECORD(f);
  if (f->subFeatures.empty()) return S_FALSE;
  return HandOut<IFeature>(m_doc->FeatureObject(f->subFeatures.front().id), sub);
}

// Works as GetNextFeature does, except that a top-level feature answers S_FALSE. A loop begun with
// GetFirstSubFeature therefore ends with the last sub-feature of the same owner.
HRESULT HostFeature::GetNextSubFeature(IFeature** next) {
  HOST_REQUEST("IFeature::GetNextSubFeature");
  if (!next) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  std::vector<FeatureRecord>* list = nullptr;
  FeatureRecord* parent = nullptr;
  FeatureRecord* f = m_doc->FindFeature(m_id, &list, &parent);
  if (!f) return E_UNEXPECTED;
  if (!parent) return S_FALSE;  // not a sub-feature
  size_t i = size_t(f - list->data());
  if (i + 1 >= list->size()) return S_FALSE;
  return HandOut<IFeature>(m_doc->FeatureObject((*list)[i + 1].id), next);
}

HRESULT HostFeature::GetOwnerFeature(IFeature** owner) {
  HOST_REQUEST("IFeature::GetOwnerFeature");
  if (!owner) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  FeatureRecord* parent = nullptr;
  if (!m_doc->FindFeature(m_id, nullptr, &parent)) return E_UNEXPECTED;
  // A top-level feature has no owner, which is an ordinary answer and not an error.
  if (!parent) return S_FALSE;
  return HandOut<IFeature>(m_doc->FeatureObject(parent->id), owner);
}

HRESULT HostFeature::IsSuppressed(VARIANT_BOOL* suppressed) {
  HOST_REQUEST("IFeature::IsSuppressed");
  if (!suppressed) return E_POINTER;
  FEATURE_RECORD(f);
  HOST_ANSWER(suppressed);
  *suppressed = f->IsSuppressedIn(m_doc->ActiveConfigurationName()) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostFeature::IsSuppressedIn(BSTR configuration, VARIANT_BOOL* suppressed) {
  HOST_REQUEST("IFeature::IsSuppressedIn");
  if (!suppressed) return E_POINTER;
  FEATURE_RECORD(f);
  HOST_ANSWER(suppressed);
  std::string c = m_doc->ConfigurationOrActive(configuration);
  // An unknown configuration is refused rather than reported as not suppressed.
  if (!m_doc->Model().FindConfiguration(c)) return E_INVALIDARG;
  *suppressed = f->IsSuppressedIn(c) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Option 1 writes one state for the active configuration into states[0] and ignores count and
// names. Option 3 writes one state for each named configuration, so states must have room for
// count values. A state is -1 for suppressed and 0 for not.
HRESULT HostFeature::IsSuppressed2(long option, long count, BSTR* names, short* states) {
  HOST_REQUEST("IFeature::IsSuppressed2");
  if (!states) return E_POINTER;
  FEATURE_RECORD(f);
  if (option == 1) {
    states[0] = f->IsSuppressedIn(m_doc->ActiveConfigurationName()) ? -1 : 0;
    return S_OK;
  }
  if (option != 3 || count < 0 || (count > 0 && !names)) return E_INVALIDARG;
  // The states are gathered here first, so a bad name leaves the caller's array untouched: with
  // three names and the third unknown, the first two states are not written either.
  std::vector<short> out;
  for (long i = 0; i < count; ++i) {
    std::string c = Str(names[i]);
    // An empty name is refused here, with no use of ConfigurationOrActive as in IsSuppressedIn.
    if (c.empty() || !m_doc->Model().FindConfiguration(c)) return E_INVALIDARG;
    out.push_back(f->IsSuppressedIn(c) ? -1 : 0);
  }
  std::copy(out.begin(), out.end(), states);
  return S_OK;
}

// A selection that the document declines still answers S_OK; ok alone tells the outcome.
HRESULT HostFeature::Select2(VARIANT_BOOL append, long mark, VARIANT_BOOL* ok) {
  HOST_REQUEST("IFeature::Select2");
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  FEATURE_RECORD(f);
  if (m_doc->AddToSelection(static_cast<IFeature*>(this), HostDocument::FeatureSelectType(*f), mark, append != 0)) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostFeature::DeSelect(VARIANT_BOOL* ok) {
  HOST_REQUEST("IFeature::DeSelect");
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  // The record is needed only for its check: a closed document or a deleted feature ends the call
  // here.
  FEATURE_RECORD(f);
  (void)f;
  HOST_ANSWER(ok);
  // Deselecting fires no selection event (docs/host.md, events).
  auto& selection = m_doc->Selection();
  // Entries that are not features are passed over. The match goes by id and not by pointer, so it
  // does not depend on which object was selected.
  for (auto it = selection.begin(); it != selection.end(); ++it) {
    ComPtr<IFeature> other;
    if (FAILED(it->object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(other.Put()))) || !other) continue;
    long id = 0;
    other->GetID(&id);
    if (id != m_id) continue;
    // The erase makes the iterator invalid, so the loop must leave right after it. One entry goes
    // per call.
    selection.erase(it);
    *ok = VARIANT_TRUE;
    break;
  }
  return S_OK;
}

HRESULT HostFeature::SetSuppression(long state, BSTR configuration, VARIANT_BOOL* ok) {
  HOST_REQUEST("IFeature::SetSuppression");
  FEATURE_RECORD(f);
  std::string c = m_doc->ConfigurationOrActive(configuration);
  ConfigurationRecord* cfg = m_doc->Model().FindConfiguration(c);
  if (!cfg || (state != 0 && state != 1)) {
    if (ok) *ok = VARIANT_FALSE;
    return E_INVALIDARG;
  }
  // State 0 suppresses and state 1 brings the feature back, so the flag is the reverse of the
  // number.
  bool want = state == 0;
  // When the feature already has the wanted state, the call succeeds without an event, and its
  // sub-features are not touched.
  if (f->IsSuppressedIn(cfg->name) != want) {
    f->SetSuppressedIn(cfg->name, want);
    // Suppressing a feature suppresses its sub-features with it.
    std::vector<FeatureRecord*> subs;
    // This goes through all levels and in both directions: bringing a feature back also brings
    // back sub-features that had been suppressed on their own.
    Walk(f->subFeatures, false, subs);
    for (FeatureRecord* s : subs) s->SetSuppressedIn(cfg->name, want);
    // Lights and their folder make no geometry: the bodies stay as they are.
    const bool scene = IsLightType(f->typeName) || f->typeName == "EnvFolder";
    m_doc->OnChanged(kDocEventSuppressionChange, !scene);
  }
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

// One tag can stand for several faces, so the sum is taken over the faces found and not over the
// tags. A suppressed feature counts 0, where GetFaces answers S_FALSE.
HRESULT HostFeature::GetFaceCount(long* count) {
  HOST_REQUEST("IFeature::GetFaceCount");
  if (!count) return E_POINTER;
  FEATURE_RECORD(f);
  HOST_ANSWER(count);
  long n = 0;
  if (!f->IsSuppressedIn(m_doc->ActiveConfigurationName()))
    for (auto tag : f->faceTags) n += long(m_doc->FacesOfTag(f->bodyIndex, tag).size());
  *count = n;
  return S_OK;
}

// Follows the tags in the same order as GetFaceCount and stops after count faces. With room for 2
// and tags that yield 1 and 3 faces, it gives the one face of the first tag and the first face of
// the second. Slots beyond the faces found are not written, and the answer is still S_OK.
HRESULT HostFeature::GetFaces(long count, IFace2** faces) {
  HOST_REQUEST("IFeature::GetFaces");
  if (!faces) return E_POINTER;
  FEATURE_RECORD(f);
  if (f->IsSuppressedIn(m_doc->ActiveConfigurationName())) return S_FALSE;
  long n = 0;
  for (auto tag : f->faceTags)
    for (auto& face : m_doc->FacesOfTag(f->bodyIndex, tag)) {
      if (n >= count) return S_OK;
      // Detach hands the reference over to the caller, who has to release the face.
      faces[n++] = face.Detach();
    }
  return S_OK;
}

HRESULT HostFeature::GetErrorCode(long* code) {
  HOST_REQUEST("IFeature::GetErrorCode");
  if (!code) return E_POINTER;
  FEATURE_RECORD(f);
  HOST_ANSWER(code);
  *code = f->errorCode;
  return S_OK;
}

// No length is passed, so the caller's buffer must have room for nine doubles.
HRESULT HostFeature::GetMaterialPropertyValues(double* values) {
  HOST_REQUEST("IFeature::GetMaterialPropertyValues");
  if (!values) return E_POINTER;
  FEATURE_RECORD(f);
  // A feature without display values of its own has none to answer: the values stay.
  if (!f->display) return E_FAIL;
  std::copy(f->display->begin(), f->display->end(), values);
  return S_OK;
}

HRESULT HostFeature::SetMaterialPropertyValues(const double* values) {
  HOST_REQUEST("IFeature::SetMaterialPropertyValues");
  if (!values) return E_POINTER;
  FEATURE_RECORD(f);
  std::array<double, 9> v;
  std::copy(values, values + 9, v.begin());
  f->display = v;
  m_doc->OnChanged();
  return S_OK;
}

// The answer tells whether there were values to remove. Without them nothing changes and the
// document is not told of a change.
HRESULT HostFeature::RemoveMaterialProperty(VARIANT_BOOL* done) {
  HOST_REQUEST("IFeature::RemoveMaterialProperty");
  FEATURE_RECORD(f);
  const bool had = f->display.has_value();
  f->display.reset();
  if (had) m_doc->OnChanged();
  if (done) *done = had ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The definition holds copies of the type name and the parameters, together with a context: the
// objects those parameters lead to, found at the time of this call. Later edits of the copy do not
// reach the feature until ModifyDefinition takes them.
HRESULT HostFeature::GetDefinition(IFeatureData** data) {
  HOST_REQUEST("IFeature::GetDefinition");
  if (!data) return E_POINTER;
  FEATURE_RECORD(f);
  auto* d = new HostFeatureData(f->id, f->typeName, f->parameters);
  HostFeatureData::Context context;
  context.openAccesses = m_doc->SelectionAccesses();
  auto sketches = SketchesOf(m_doc->Model(), *f);
  // The first sketch is copied, so the definition keeps the profile of this moment even if the
  // document's sketch changes later.
  if (!sketches.empty()) context.profile = std::make_shared<const platform::SketchData>(*sketches.front());
  // The base extrusion is the part's first feature that makes geometry.
  for (FeatureRecord& g : m_doc->Model().features) {
    // The loop ends at the first top-level feature that makes geometry, whether or not it is this
    // one. With a feature that makes none, then A, then B that both do, base is set for A and
    // stays unset for B.
    const FeatureTypeSpec* spec = FindFeatureType(g.typeName);
    if (spec && spec->makesGeometry) {
      context.base = &g == f;
      break;
    }
  }
  // A revolution's axis: the sketch line its "Axis" names, else the first construction line.
  if (f->typeName.rfind("Rev", 0) == 0) {
    FeatureRecord* sketch = nullptr;
    // The first sub-feature that carries a sketch wins. The "Sketch" parameter is asked only when
    // there is none, and its name counts only if that feature has a sketch.
    for (auto& sub : f->subFeatures)
      if (sub.sketch && !sketch) sketch = &sub;
    for (const auto& [k, v] : f->parameters)
      if (!sketch && k == "Sketch" && !v.text.empty()) {
        FeatureRecord* named = m_doc->FindFeatureByName(v.text);
        if (named && named->sketch) sketch = named;
      }
    // A reference axis of this name goes before a line of the sketch. Otherwise the same text is
    // passed on to choose the line, and a negative id means there is none, which leaves the axis
    // empty.
    FeatureRecord* reference = m_doc->FindFeatureByName(TextParameter(*f, "Axis"));
    if (reference && reference->typeName == "RefAxis") {
      context.axis = com::ComPtr<IUnknown>(static_cast<IFeature*>(m_doc->FeatureObject(reference->id)));
      context.axisType = 5;
    } else if (sketch) {
      long axisId = platform::AxisSegmentId(*sketch->sketch, TextParameter(*f, "Axis"));
      if (axisId >= 0) context.axis = m_doc->FeatureObject(sketch->id)->SketchSegment(axisId);
    }
  }
  // These four run for features of every type and share context.kind; no type is tested here.
  FillPatternContext(*m_doc, *f, context.kind);
  FillSheetMetalContext(*m_doc, *f, context.kind);
  FillSweepLoftContext(*m_doc, *f, context.kind);
  FillSheetCornerContext(*m_doc, *f, context.kind);
  // What the edge and face references name, on the body they were made on (a part opened with
  // its bodies as stored learns the bodies before its features by a regeneration: only a feature
  // with references asks for it).
  if (IBody2* on = f->references.empty() ? nullptr : m_doc->BodyBefore(f->id))
    for (const auto& ref : f->references) {
      com::ComPtr<IUnknown> entity;
      platform::EntityOfReference(on, ref, entity.Put());
      // An entry is added even when no entity was found, so the list keeps the order and the
      // length of f->references. Without a body it stays empty altogether.
      context.references.emplace_back(ref.kind, entity);
    }
  if (f->typeName == "Scale") {
    // The name must lead to a coordinate system; a feature of another type leaves the reference
    // empty.
    FeatureRecord* cs = m_doc->FindFeatureByName(TextParameter(*f, "CoordinateSystem"));
    if (cs && cs->typeName == "CoordSys") context.referenceFeature = com::ComPtr<IUnknown>(static_cast<IFeature*>(m_doc->FeatureObject(cs->id)));
  }
  d->SetContext(std::move(context));
  *data = d;
  return S_OK;
}

// There are three outcomes. An object that is foreign or made for another feature gives
// E_INVALIDARG. A definition that is refused gives S_OK with ok false and a reason in the status
// text. One that is taken, or that equals the present one, gives S_OK with ok true.
HRESULT HostFeature::ModifyDefinition(IFeatureData* data, VARIANT_BOOL* ok) {
  HOST_REQUEST("IFeature::ModifyDefinition");
  if (!ok) return E_POINTER;
  FEATURE_RECORD(f);
  HOST_ANSWER(ok);
  // Only a definition object of this host made for this feature is accepted.
  auto* d = dynamic_cast<HostFeatureData*>(data);
  if (!d || d->FeatureId() != f->id) {
    *ok = VARIANT_FALSE;
    return E_INVALIDARG;
  }
  // Equal parameters skip the checks and the trial, and the document does not count as changed.
  if (f->parameters != d->Parameters()) {
    // A definition the type's table refuses, or one that sets a bend's own angle, radius or
    // allowance (those are its flange's), is not taken.
    const bool inRange = CheckParameters(f->typeName, d->Parameters()) == 0;
    if (!inRange || !BendValuesKept(*f, d->Parameters())) {
      m_doc->App()->SetStatusText("\"" + f->name + "\" keeps its definition: " +
                                  (inRange ? "a bend takes its angle, radius and allowance from its flange"
                                           : "a value is out of the range its type takes"));
      *ok = VARIANT_FALSE;
      return S_OK;
    }
    // Here the values are stored directly, without a trial of the part they make.
    if (!m_doc->IsParametric()) {
      f->parameters = d->Parameters();
      m_doc->OnChanged();
      // New values keep the part what it was.
      m_doc->KeepParametric(false);
    } else {
      // A part made from its definitions takes a definition only when the feature can be made
      // with it and the part it makes passes the body check; a refused one leaves the feature,
      // the body and the document's changed flag as they were.
      const long id = f->id;
      // The name, the id and the new parameters are copied out before the trial. The steps below
      // find the record again by id instead of relying on f while the model is being changed.
      const std::string name = f->name;
      // A feature the modeller keeps without making it takes new values it keeps the same way.
      const bool keptBefore = f->errorCode == platform::kRebuildUnsupported;
      const auto parameters = d->Parameters();
      // Holds the feature's own error from the trial and picks the message after a refusal:
      // nonzero reports that error, while 0 means the feature itself was made and the body check
      // is named instead.
      long code = 0;
      std::string why;
      // The first function makes the change and the second judges the feature that comes out of
      // it.
      const bool taken = m_doc->TryChange(
          [&] {
            FeatureRecord* g = m_doc->FindFeature(id);
            g->parameters = parameters;
            CarrySheetMetalChange(m_doc->Model(), *g);
          },
          [&] {
            code = m_doc->FindFeature(id)->errorCode;
            // The unsupported code is accepted only from a feature that already had it. One that
            // could be made before must come out with 0, so new values cannot turn it into one
            // that is merely kept.
            return code == 0 || (keptBefore && code == platform::kRebuildUnsupported);
          },
          &why);
      if (!taken) {
        m_doc->App()->SetStatusText(
            "\"" + name + "\" keeps its definition: " +
            (code != 0 ? "the feature cannot be made with the new one (error " + std::to_string(code) + ")"
                       : "the part made with the new one fails the body check (error " + std::to_string(platform::kRebuildFailed) +
                             (why.empty() ? std::string(")") : "; " + why + ")")));
        *ok = VARIANT_FALSE;
        return S_OK;
      }
      m_doc->OnChanged();
    }
  }
  *ok = VARIANT_TRUE;
  return S_OK;
}

// ---- HostFeatureData --------------------------------------------------------------------------

ParameterValue* HostFeatureData::Find(BSTR name, ParameterKind kind) {
  // The search ends at the first matching name, and a parameter of another kind then gives null.
  // The getters and setters therefore convert nothing: GetLong on a double parameter answers
  // E_INVALIDARG, just as an unknown name does.
  std::string n = Str(name);
  for (auto& [k, v] : m_parameters)
    if (k == n) return v.kind == kind ? &v : nullptr;
  return nullptr;
}

HRESULT HostFeatureData::GetTypeName(BSTR* typeName) {
  HOST_REQUEST("IFeatureData::GetTypeName");
  if (!typeName) return E_POINTER;
  *typeName = SysAllocStringFrom(m_typeName);
  return S_OK;
}

HRESULT HostFeatureData::GetParameterCount(long* count) {
  HOST_REQUEST("IFeatureData::GetParameterCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count);
  *count = long(m_parameters.size());
  return S_OK;
}

HRESULT HostFeatureData::GetParameterName(long index, BSTR* name) {
  HOST_REQUEST("IFeatureData::GetParameterName");
  if (!name) return E_POINTER;
  // Indexes start at 0, so three parameters take 0 to 2.
  if (index < 0 || size_t(index) >= m_parameters.size()) return E_INVALIDARG;
  *name = SysAllocStringFrom(m_parameters[index].first);
  return S_OK;
}

HRESULT HostFeatureData::GetParameterKind(BSTR name, long* kind) {
  HOST_REQUEST("IFeatureData::GetParameterKind");
  if (!kind) return E_POINTER;
  std::string n = Str(name);
  // Find cannot serve here, as it needs to be told the kind that is being asked for.
  for (auto& [k, v] : m_parameters)
    if (k == n) {
      *kind = v.kind;
      return S_OK;
    }
  return E_INVALIDARG;
}

HRESULT HostFeatureData::GetDouble(BSTR name, double* value) {
  HOST_REQUEST("IFeatureData::GetDouble");
  if (!value) return E_POINTER;
  ParameterValue* p = Find(name, kParamDouble);
  if (!p) return E_INVALIDARG;
  HOST_ANSWER(value);
  *value = p->number;
  return S_OK;
}

// Infinities and NaN are refused at once. The range of the feature type is checked later, in
// ModifyDefinition.
HRESULT HostFeatureData::SetDouble(BSTR name, double value) {
  HOST_REQUEST("IFeatureData::SetDouble");
  ParameterValue* p = Find(name, kParamDouble);
  if (!p || !std::isfinite(value)) return E_INVALIDARG;
  p->number = value;
  return S_OK;
}

// Longs share the double field number. A double holds every 32-bit integer exactly, so a value
// stored by SetLong comes back unchanged.
HRESULT HostFeatureData::GetLong(BSTR name, long* value) {
  HOST_REQUEST("IFeatureData::GetLong");
  if (!value) return E_POINTER;
  ParameterValue* p = Find(name, kParamLong);
  if (!p) return E_INVALIDARG;
  HOST_ANSWER(value);
  *value = long(p->number);
  return S_OK;
}

HRESULT HostFeatureData::SetLong(BSTR name, long value) {
  HOST_REQUEST("IFeatureData::SetLong");
  ParameterValue* p = Find(name, kParamLong);
  // The host's longs are 32 bits: a wider value is refused at once, as a file could not hold it.
  if (!p || !IsHostLong(double(value))) return E_INVALIDARG;
  p->number = double(value);
  return S_OK;
}

HRESULT HostFeatureData::GetBool(BSTR name, VARIANT_BOOL* value) {
  HOST_REQUEST("IFeatureData::GetBool");
  if (!value) return E_POINTER;
  ParameterValue* p = Find(name, kParamBool);
  if (!p) return E_INVALIDARG;
  HOST_ANSWER(value);
  *value = p->number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostFeatureData::SetBool(BSTR name, VARIANT_BOOL value) {
  HOST_REQUEST("IFeatureData::SetBool");
  ParameterValue* p = Find(name, kParamBool);
  if (!p) return E_INVALIDARG;
  // Stored as 1 or 0 whatever nonzero value came in. Otherwise -1 and 1 would both mean true and
  // yet make the parameters look changed in ModifyDefinition.
  p->number = value != 0 ? 1 : 0;
  return S_OK;
}

HRESULT HostFeatureData::GetText(BSTR name, BSTR* value) {
  HOST_REQUEST("IFeatureData::GetText");
  if (!value) return E_POINTER;
  ParameterValue* p = Find(name, kParamText);
  if (!p) return E_INVALIDARG;
  *value = SysAllocStringFrom(p->text);
  return S_OK;
}

HRESULT HostFeatureData::SetText(BSTR name, BSTR value) {
  HOST_REQUEST("IFeatureData::SetText");
  ParameterValue* p = Find(name, kParamText);
  if (!p) return E_INVALIDARG;
  p->text = Str(value);
  return S_OK;
}

// ---- HostFeatureManager -----------------------------------------------------------------------

HRESULT HostFeatureManager::GetFeatureCount(VARIANT_BOOL topLevelOnly, long* count) {
  HOST_REQUEST("IFeatureManager::GetFeatureCount");
  if (!count) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  HOST_ANSWER(count);
  std::vector<FeatureRecord*> all;
  Walk(m_doc->Model().features, topLevelOnly != 0, all);
  *count = long(all.size());
  return S_OK;
}

// Uses the same walk as GetFeatureCount, so with the same flag the count fits and the order is
// parents before their sub-features. Slots beyond the last feature are not written.
HRESULT HostFeatureManager::GetFeatures(VARIANT_BOOL topLevelOnly, long count, IFeature** features) {
  HOST_REQUEST("IFeatureManager::GetFeatures");
  if (!features) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  std::vector<FeatureRecord*> all;
  Walk(m_doc->Model().features, topLevelOnly != 0, all);
  for (long i = 0; i < count && size_t(i) < all.size(); ++i)
    HandOut<IFeature>(m_doc->FeatureObject(all[i]->id), &features[i]);
  return S_OK;
}

// ---- Parents -----------------------------------------------------------------------------------

std::vector<long> HostFeature::ParentIds(const FeatureRecord& f) const {
  // Collects first the features whose sketches this one uses, then those that made the faces it
  // refers to. GetParentCount and GetParents both rely on this list, so they agree on number and
  // order.
  std::vector<long> ids;
  auto add = [&](long id) {
    // Leaves out the feature itself, ids already listed and ids that the document no longer knows.
    if (id != f.id && std::find(ids.begin(), ids.end(), id) == ids.end() && m_doc->FindFeature(id)) ids.push_back(id);
  };
  std::vector<FeatureRecord*> all;
  Walk(m_doc->Model().features, false, all);
  // The sketches come as pointers to data inside the records, so the owner is the record whose
  // sketch has the same address. Comparing contents could confuse two equal sketches.
  for (const platform::SketchData* s : SketchesOf(m_doc->Model(), f))
    for (FeatureRecord* g : all)
      if (g->sketch && &*g->sketch == s) add(g->id);
  // The upper 32 bits of a face tag are the id of the feature that made the face:
  // 0x0000000700000002 gives 7. The lower half plays no part here.
  for (const auto& ref : f.references)
    for (std::uint64_t tag : ref.faces) add(long(std::uint32_t(tag >> 32)));
  return ids;
}

HRESULT HostFeature::GetParentCount(long* count) {
  HOST_REQUEST("IFeature::GetParentCount");
  if (!count) return E_POINTER;
  FEATURE_RECORD(f);
  HOST_ANSWER(count);
  *count = long(ParentIds(*f).size());
  return S_OK;
}

// S_FALSE tells that there were fewer parents than slots. With two parents, a count of 3 fills two
// slots and answers S_FALSE, while a count of 1 fills one and answers S_OK.
HRESULT HostFeature::GetParents(long count, IFeature** parents) {
  HOST_REQUEST("IFeature::GetParents");
  if (!parents) return E_POINTER;
  FEATURE_RECORD(f);
  if (count < 0) return E_INVALIDARG;
  std::vector<long> ids = ParentIds(*f);
  for (long i = 0; i < count && size_t(i) < ids.size(); ++i)
    HandOut<IFeature>(m_doc->FeatureObject(ids[size_t(i)]), &parents[i]);
  return size_t(count) > ids.size() ? S_FALSE : S_OK;
}

namespace {

// A copy of a feature's texture record.
class HostTexture final : public com::ComObject<ITexture> {
 public:
  // Taking the record by value lets GetTextureIn copy one out of a feature and CreateTexture move
  // a new one in. Later changes to the feature do not show in the object.
  explicit HostTexture(TextureRecord r) : m_r(std::move(r)) {}
  HRESULT GetName(BSTR* name) override {
    HOST_REQUEST("ITexture::GetName");
    if (!name) return E_POINTER;
    *name = SysAllocStringFrom(m_r.name);
    return S_OK;
  }
  // The name must equal the texture's own exactly. Status is 1 when the record names an image file
  // and 0 when it does not, in which case the file text is empty.
  HRESULT GetImageFile(BSTR name, long* status, BSTR* file) override {
    HOST_REQUEST("ITexture::GetImageFile");
    if (!status || !file) return E_POINTER;
    if (Str(name) != m_r.name) return E_INVALIDARG;
    *status = m_r.file.empty() ? 0 : 1;
    *file = SysAllocStringFrom(m_r.file);
    return S_OK;
  }
  HRESULT GetScale(double* scale) override {
    HOST_REQUEST("ITexture::GetScale");
    if (!scale) return E_POINTER;
    *scale = m_r.scale;
    return S_OK;
  }
  HRESULT GetAngle(double* degrees) override {
    HOST_REQUEST("ITexture::GetAngle");
    if (!degrees) return E_POINTER;
    *degrees = m_r.degrees;
    return S_OK;
  }
  HRESULT GetBlendColour(short* blend) override {
    HOST_REQUEST("ITexture::GetBlendColour");
    if (!blend) return E_POINTER;
    *blend = m_r.blend ? -1 : 0;
    return S_OK;
  }

  // Not part of ITexture: SetTexture reads the record through it once the cast has shown that the
  // object is the host's own.
  const TextureRecord& Record() const { return m_r; }

 private:
  TextureRecord m_r;
};

}  // namespace

HRESULT HostFeature::GetTextureIn(BSTR configuration, ITexture** texture) {
  HOST_REQUEST("IFeature::GetTextureIn");
  if (!texture) return E_POINTER;
  *texture = nullptr;
  FEATURE_RECORD(f);
  std::string c = m_doc->ConfigurationOrActive(configuration);
  if (!m_doc->Model().FindConfiguration(c)) return E_INVALIDARG;
  auto it = f->textures.find(c);
  // The shared entry is tried only when the configuration has no texture of its own; S_FALSE means
  // that neither exists.
  if (it == f->textures.end()) it = f->textures.find("");
  if (it == f->textures.end()) return S_FALSE;
  *texture = new HostTexture(it->second);
  return S_OK;
}

HRESULT HostFeature::SetTexture(long option, BSTR configuration, ITexture* texture, VARIANT_BOOL* ok) {
  HOST_REQUEST("IFeature::SetTexture");
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  FEATURE_RECORD(f);
  // Only textures the host made carry a record to keep.
  auto* made = dynamic_cast<HostTexture*>(texture);
  if (option != 0 || !made) return E_INVALIDARG;
  ConfigurationRecord* c = m_doc->Model().FindConfiguration(m_doc->ConfigurationOrActive(configuration));
  if (!c) return E_INVALIDARG;
  // A copy is stored, replacing the configuration's former texture, so the feature does not depend
  // on how long the caller keeps the object.
  f->textures[c->name] = made->Record();
  // A texture makes no geometry, so false is passed, as for lights in SetSuppression.
  m_doc->OnChanged(0, false);
  *ok = VARIANT_TRUE;
  return S_OK;
}

// Makes a texture that belongs to no feature yet; the document does not change until SetTexture
// stores it.
HRESULT HostExtension::CreateTexture(BSTR name, double scale, double degrees, VARIANT_BOOL blend,
                                     ITexture** texture) {
  HOST_REQUEST("IModelDocExtension::CreateTexture");
  if (!texture) return E_POINTER;
  *texture = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  TextureRecord r;
  r.name = Str(name);
  // Unusable values give S_FALSE and a null texture rather than an error. The scale must be above
  // zero, whereas the angle may be any finite number, negative ones included.
  if (r.name.empty() || !std::isfinite(scale) || !(scale > 0.0) || !std::isfinite(degrees)) return S_FALSE;
  r.scale = scale;
  r.degrees = degrees;
  r.blend = blend != VARIANT_FALSE;
  *texture = new HostTexture(std::move(r));
  return S_OK;
}

}  // namespace halvory::host
