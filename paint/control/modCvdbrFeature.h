// The paint feature bound to one host feature: the base of every paint wrapper. It holds counted
// references to the host feature and its document for its whole life (a closed document's
// feature stays reachable and answers the host's failure), lists the fifteen appearance
// parameters every feature has (colour, light values, texture), reads them and writes them
// back, and gives the wrappers the host's title, selection and status of the feature.
#pragma once

#include <initializer_list>
#include <type_traits>

#include "featuremodel/modFeature.h"
#include "paint/control/moddbrParam.h"
#include "platform/host/IFeature.h"

struct IModelDoc;
struct IModelDoc2;

// Ids of the appearance parameters.
enum modCvdbrCommonId_e {
  kDbrParamTexture = 11,
  kDbrParamHasTexture = 12,
  kDbrParamTextureName = 13,
  kDbrParamTextureScale = 15,
  kDbrParamTextureAngle = 16,
  kDbrParamTextureBlend = 17,
  kDbrParamColour = 22,
  kDbrParamColourText = 23,
  kDbrParamLight = 24,
  kDbrParamLight5 = 25,
  kDbrParamLight1 = 26,
  kDbrParamLight2 = 27,
  kDbrParamLight3 = 28,
  kDbrParamLight4 = 29,
  kDbrParamLight6 = 30,
};

// A paint parameter's value (converted to the field's type) and its state into a reader field;
// a parameter without a value gives its state only, and with `zeroWithoutValue` the field's
// zero (false, an empty list or text) too; a missing parameter changes nothing.
template <class F>
void DbrApplyParam(const moddbrParam* p, modParam<F>& field, bool zeroWithoutValue) {
  if (!p) return;
  if (!p->value && zeroWithoutValue) field.value = F{};
  if (p->value)
    std::visit(
        [&field](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_arithmetic_v<V> && std::is_arithmetic_v<F>) {
            if constexpr (std::is_same_v<F, bool>)
              field.value = v != 0;
            else
              field.value = static_cast<F>(v);
          } else if constexpr (std::is_same_v<V, F>) {
            field.value = v;
          }
        },
        *p->value);
  field.op = p->state;
}

class modCvdbrFeature : public moddbrFeature {
 public:
  // Takes one reference on each; the concrete wrapper then makes the wrapped feature.
  modCvdbrFeature(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrFeature() override;

  // Appends the fifteen appearance parameters (the list is not cleared).
  void BuildParams() override;
  void ReadValues() override;
  void ApplyCommonValues() override;
  CString GetDocumentTitle() override;
  // Outside a host selection notification: clears the document's selection, then (flag false)
  // selects the feature by name as "BODYFEATURE". With the flag the second select-by-name
  // call is made in any case.
  void SelectFeature(bool flag) override;
  // Clears the document's selection unless a selection notification is handled.
  void ClearSelection() override;
  bool CheckFeature() override;

  IFeature* GetHostFeature() const { return m_pHostFeature; }
  IModelDoc2* GetHostDocument() const { return m_pHostDocument; }
  // The same document as the host's IModelDoc (for the feature-model kinds).
  IModelDoc* GetHostModelDoc() const { return m_pHostModelDoc; }
  // True when this wraps `hostFeature` of `document`.
  bool Wraps(IFeature* hostFeature, IModelDoc2* document) const;

 protected:
  // Makes the wrapped feature-model kind of that id (with its reader) on the host feature.
  void MakeFeature(int kindId);
  // What a wrapper's destructor does first: its parameters, then its wrapped feature, go.
  void DeleteFeature();
  // The type rule's answer when the source's type values cannot go onto this target: the type
  // parameter (`currentParam`, this wrapper's) and the new target's of its id excluded, the ids
  // disabled and excluded in the new target, then in this wrapper.
  void ExcludeTypeParams(moddbrParam* currentParam, moddbrFeature* newTarget, const QMFpArray<long>& ids);
  // The type rule's answer when the target takes the source's whole set: the new target's type
  // parameter takes the source's value (when it has one), both type parameters become active,
  // the new target takes copies of the source's parameters of the ids in place of its own, and
  // the ids are disabled in the new target and in this wrapper, so the rule passes leave them.
  void TakeSourceTypeParams(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget,
                            const QMFpArray<long>& ids);
  // The wrapped feature's reader as R, or null.
  template <class R>
  R* ReaderAs() const {
    return feature ? dynamic_cast<R*>(feature->reader) : nullptr;
  }
  // The parameter of the id (when listed) takes a copy of `v`.
  template <class T>
  void SetParam(int id, const T& v) {
    if (moddbrParam* p = FindParam(id)) p->SetValue(&v);
  }
  // As ApplyParam, but a parameter without a value writes the field's zero (false, an empty
  // list or text) with its state.
  template <class F>
  void ApplyParamOrZero(int id, modParam<F>& field) const {
    DbrApplyParam(FindParam(id), field, true);
  }
  // The parameter's value (converted to the field's type) and its state into a reader field;
  // a parameter without a value gives its state only, a missing one nothing.
  template <class F>
  void ApplyParam(int id, modParam<F>& field) const {
    DbrApplyParam(FindParam(id), field, false);
  }

 private:
  IFeature* m_pHostFeature = nullptr;
  IModelDoc2* m_pHostDocument = nullptr;
  IModelDoc* m_pHostModelDoc = nullptr;
};

// The host status of a feature: true when it cannot be painted (a failed call or a code not 0).
bool DbrFeatureFailsStatus(IFeature* hostFeature);

// The two shared forms of a wrapper's InitTypeParamState: the type parameter active (listed with
// its type text and painted by the type rule), or excluded (never listed, only compared).
bool InitTypeParamStateActive(moddbrParam* param);
bool InitTypeParamStateExcluded(moddbrParam* param);

// The feature's definition asked for T (one reference for the caller), or null.
template <class T>
T* DbrDefinitionAs(IFeature* feature) {
  IFeatureData* data = nullptr;
  if (feature) feature->GetDefinition(&data);
  if (!data) return nullptr;
  T* out = nullptr;
  data->QueryInterface(IID_OF(T), reinterpret_cast<void**>(&out));
  data->Release();
  return out;
}

// An id list as the type rules take it.
QMFpArray<long> DbrIdList(std::initializer_list<long> ids);
// An integer parameter's value (a type code, an enumeration); `none` without a parameter or value.
int DbrIntValue(const moddbrParam* param, int none = -1);
// A flag parameter's first byte; false without a parameter or value.
bool DbrFlagValue(const moddbrParam* param);
// A flag's value as a flag parameter holds it.
inline unsigned char DbrByte(bool on) { return on ? 1 : 0; }

// A wrapper whose kind (its row KindId(), the type rule's row) decides which of its values can go
// onto a target: from a source without that row, or whose kind does not agree, the target keeps
// its values of TypeIds() (ExcludeTypeParams). The type rows start excluded.
class modCvdbrKindFeature : public modCvdbrFeature {
 public:
  using modCvdbrFeature::modCvdbrFeature;
  bool PaintTypeParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitTypeParamState(moddbrParam* param) override { return InitTypeParamStateExcluded(param); }

 protected:
  virtual int KindId() const = 0;
  // The values that go only between wrappers of one kind.
  virtual QMFpArray<long> TypeIds() const = 0;
  // Whether the source's kind row `from` agrees with this wrapper's `current`: the same code.
  virtual bool KindsAgree(const moddbrParam* from, const moddbrParam* current) const;
};
