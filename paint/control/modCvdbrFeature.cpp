/*
 * Binds a paint feature to one host feature and moves its appearance values both ways. ReadValues
 * takes the colour from the wrapped feature and light and texture from its reader;
 * ApplyCommonValues puts them back along with each parameter's state. Values pass through
 * parameters found by id, so BuildParams must have run before either of them. The type-rule
 * helpers further down mark states and enabled flags in two lists at once, this wrapper's and the
 * new target's.
 */
#include "paint/control/modCvdbrFeature.h"

#include "featuremodel/PaintKinds.h"
#include "featuremodel/modFeature.h"
#include "paint/control/qmdbrCvApp.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

// The code starts at -1, so a host call that succeeds without writing a code still counts as a
// failure.
bool DbrFeatureFailsStatus(IFeature* hostFeature) {
  if (!hostFeature) return true;
  long code = -1;
  const HRESULT hr = hostFeature->GetErrorCode(&code);
  return FAILED(hr) || code != 0;
}

// The members are raw pointers, so each given interface gets its own AddRef, while QueryInterface
// adds the reference for the third. A document without IModelDoc leaves that pointer null, which
// is why later methods test it separately.
modCvdbrFeature::modCvdbrFeature(IFeature* hostFeature, IModelDoc2* document)
    : m_pHostFeature(hostFeature), m_pHostDocument(document) {
  if (m_pHostFeature) m_pHostFeature->AddRef();
  if (m_pHostDocument) {
    m_pHostDocument->AddRef();
    m_pHostDocument->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&m_pHostModelDoc));
  }
}

// The wrapped feature was made from these host pointers, so it goes before they are released. When
// a derived destructor has already called DeleteFeature, the second call finds an empty list and a
// null pointer.
modCvdbrFeature::~modCvdbrFeature() {
  DeleteFeature();
  if (m_pHostModelDoc) m_pHostModelDoc->Release();
  if (m_pHostDocument) m_pHostDocument->Release();
  if (m_pHostFeature) m_pHostFeature->Release();
}

// The parameter list is left alone, so its values still come from the earlier object until
// ReadValues runs again.
void modCvdbrFeature::MakeFeature(int kindId) {
  delete feature;
  feature = MakePaintKind(kindId, m_pHostFeature, m_pHostModelDoc);
}

void modCvdbrFeature::DeleteFeature() {
  ClearParams();
  delete feature;
  feature = nullptr;
}

// Compares raw pointers, so the same host object reached through a different interface pointer
// does not match. A null feature never matches, even when the wrapper holds null too.
bool modCvdbrFeature::Wraps(IFeature* hostFeature, IModelDoc2* document) const {
  return hostFeature && hostFeature == m_pHostFeature && document == m_pHostDocument;
}

// Running this twice without ClearParams would list each id twice, and FindParam would reach only
// the first of each pair.
void modCvdbrFeature::BuildParams() {
  AddParam(kDbrParamColour, 550, moddbrKindColour, moddbrRuleDirect);
  AddParam(kDbrParamColourText, 803, moddbrKindText, moddbrRuleDirect);
  // This unlisted record is what ApplyCommonValues writes back; the six numbers below are separate
  // copies of its values.
  AddParam(kDbrParamLight, 551, moddbrKindLightProp, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrParamLight5, 804, moddbrKindDouble, moddbrRuleDirect);
  AddParam(kDbrParamLight1, 805, moddbrKindDouble, moddbrRuleDirect);
  AddParam(kDbrParamLight2, 806, moddbrKindDouble, moddbrRuleDirect);
  AddParam(kDbrParamLight3, 807, moddbrKindDouble, moddbrRuleDirect);
  AddParam(kDbrParamLight4, 808, moddbrKindDouble, moddbrRuleDirect);
  AddParam(kDbrParamLight6, 809, moddbrKindDouble, moddbrRuleDirect);
  AddParam(kDbrParamHasTexture, 0, moddbrKindFlag, moddbrRuleWhenSourceOn, kDbrParamHasTexture)->listed = 0;
  // The five texture rows from here on depend on the flag row: PrepareWrapper excludes them when
  // its byte is 0, as for a feature without a texture.
  AddParam(kDbrParamTexture, 810, moddbrKindTextureProp, moddbrRuleWhenBothOn, kDbrParamHasTexture)->listed = 0;
  AddParam(kDbrParamTextureName, 810, moddbrKindText, moddbrRuleWhenBothOn, kDbrParamHasTexture);
  AddParam(kDbrParamTextureScale, 811, moddbrKindDouble, moddbrRuleWhenBothOn, kDbrParamHasTexture);
  AddParam(kDbrParamTextureAngle, 812, moddbrKindAngle, moddbrRuleWhenBothOn, kDbrParamHasTexture);
  AddParam(kDbrParamTextureBlend, 813, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrParamHasTexture);
}

void modCvdbrFeature::ReadValues() {
  if (!feature) return;
  // SetParam hands over only an address, and the parameter's kind decides how many bytes are read
  // there. The type passed must therefore fit the kind given in BuildParams, for example an int
  // for a colour and one byte for a flag.
  auto set = [this](int id, const auto& v) { SetParam(id, v); };
  const int colour = int(feature->colour.value);
  set(kDbrParamColour, colour);
  CString colourText;
  // Red is the lowest byte: 0x000080FF gives " (255,128,0)".
  colourText.Format(" (%d,%d,%d)", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  set(kDbrParamColourText, colourText);
  modCvFeature* reader = feature->reader;
  // Without a reader the colour and its text are already set, and the light and texture rows stay
  // without a value.
  if (!reader) return;
  const modFeatLightProp& light = reader->light.value;
  set(kDbrParamLight, light);
  set(kDbrParamLight1, light.values[0]);
  set(kDbrParamLight2, light.values[1]);
  set(kDbrParamLight3, light.values[2]);
  set(kDbrParamLight4, light.values[3]);
  set(kDbrParamLight5, light.values[4]);
  set(kDbrParamLight6, light.values[5]);
  const modFeatTextureProp& texture = reader->texture.value;
  set(kDbrParamTexture, texture);
  set(kDbrParamHasTexture, DbrByte(texture.present));
  set(kDbrParamTextureName, texture.file);
  set(kDbrParamTextureScale, texture.scale);
  set(kDbrParamTextureAngle, texture.angle);
  set(kDbrParamTextureBlend, DbrByte(texture.flag));
}

void modCvdbrFeature::ApplyCommonValues() {
  if (!feature) return;
  if (moddbrParam* p = FindParam(kDbrParamColour)) {
    const int* colour = p->ValueAs<int>();
    // Going through unsigned int keeps a set top bit from being sign-extended where unsigned long
    // has 64 bits. A parameter without a value writes colour 0.
    feature->colour.value = static_cast<unsigned long>(static_cast<unsigned int>(colour ? *colour : 0));
    feature->colour.op = p->state;
  }
  modCvFeature* reader = feature->reader;
  if (!reader) return;
  // Only the whole record goes back, so a change made to one of the single light numbers alone
  // does not reach the reader.
  if (moddbrParam* p = FindParam(kDbrParamLight)) {
    const modFeatLightProp* light = p->ValueAs<modFeatLightProp>();
    reader->light.value = light ? *light : modFeatLightProp();
    reader->light.op = p->state;
  }
  if (moddbrParam* p = FindParam(kDbrParamTexture)) {
    const modFeatTextureProp* texture = p->ValueAs<modFeatTextureProp>();
    reader->texture.value = texture ? *texture : modFeatTextureProp();
    reader->texture.op = p->state;
  }
}

CString modCvdbrFeature::GetDocumentTitle() {
  if (!feature || !m_pHostModelDoc) return CString();
  BSTR title = nullptr;
  m_pHostModelDoc->GetTitle(&title);
  // ToString's text is copied into a CString before the BSTR, which belongs to the caller, is
  // freed.
  CString text(halvory::com::ToString(title));
  ::SysFreeString(title);
  return text;
}

void modCvdbrFeature::SelectFeature(bool flag) {
  qmResLoader scope(GetToolResourcePath());
  if (!feature || !m_pHostDocument || !m_pHostModelDoc) return;
  qmdbrCvApp* app = GetDabrinoApp();
  const bool notifying = app && app->IsSelNotifyRunning();
  if (!notifying) m_pHostModelDoc->ClearSelection2(VARIANT_TRUE);
  // During a notification, false ends here with nothing changed, while true still makes the call
  // below. Outside one, the call follows the clearing for either flag.
  if (!flag && notifying) return;
  DbrSelectFeatureByName(m_pHostDocument, feature->GetName(), flag, false);
}

void modCvdbrFeature::ClearSelection() {
  qmResLoader scope(GetToolResourcePath());
  if (!feature || !m_pHostModelDoc) return;
  qmdbrCvApp* app = GetDabrinoApp();
  if (app && app->IsSelNotifyRunning()) return;
  m_pHostModelDoc->ClearSelection2(VARIANT_TRUE);
}

bool modCvdbrFeature::CheckFeature() { return DbrFeatureFailsStatus(m_pHostFeature); }

// Each of the two pointers may be null and its part is then skipped; this wrapper's own ids are
// marked in any case.
void modCvdbrFeature::ExcludeTypeParams(moddbrParam* currentParam, moddbrFeature* newTarget,
                                        const QMFpArray<long>& ids) {
  if (currentParam) currentParam->state = kDbrStateExcluded;
  if (newTarget && currentParam)
    if (moddbrParam* painted = newTarget->FindParam(currentParam->id)) painted->state = kDbrStateExcluded;
  if (newTarget) {
    newTarget->DisableParams(ids);
    newTarget->ExcludeParams(ids);
  }
  DisableParams(ids);
  ExcludeParams(ids);
}

void modCvdbrFeature::TakeSourceTypeParams(moddbrParam* currentParam, moddbrFeature* source,
                                           moddbrFeature* newTarget, const QMFpArray<long>& ids) {
  if (!currentParam || !source || !newTarget) return;
  const moddbrParam* from = source->FindParam(currentParam->id);
  if (moddbrParam* painted = newTarget->FindParam(currentParam->id)) {
    // The value is cloned because each parameter owns its own. When the source has none, the new
    // target keeps its value but still becomes active.
    if (from && from->value) painted->value = std::make_unique<moddbrValue>(*from->value);
    painted->state = kDbrStateActive;
  }
  currentParam->state = kDbrStateActive;
  newTarget->CopyParamsFrom(source, ids);
  // This must follow the copying: the copies replace the old rows and bring the source's enabled
  // flag with them, which would undo an earlier disabling.
  newTarget->DisableParams(ids);
  DisableParams(ids);
}

bool InitTypeParamStateActive(moddbrParam* param) {
  if (param) param->state = kDbrStateActive;
  return true;
}

bool InitTypeParamStateExcluded(moddbrParam* param) {
  if (param) param->state = kDbrStateExcluded;
  return true;
}

QMFpArray<long> DbrIdList(std::initializer_list<long> ids) {
  QMFpArray<long> list;
  for (long id : ids) list.Add(id);
  return list;
}

// The variant holds each integer width as its own type, so all three are tried. A double or a text
// gives `none`, and with the default a stored -1 looks the same as a missing value.
int DbrIntValue(const moddbrParam* param, int none) {
  if (!param) return none;
  if (const int* v = param->ValueAs<int>()) return *v;
  if (const short* v = param->ValueAs<short>()) return *v;
  if (const unsigned char* v = param->ValueAs<unsigned char>()) return *v;
  return none;
}

bool DbrFlagValue(const moddbrParam* param) { return param && param->HasValue() && param->FirstByte() != 0; }

// ---- Wrappers decided by their kind --------------------------------------------------------------

bool modCvdbrKindFeature::PaintTypeParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  if (!currentParam || currentParam->id != KindId()) return true;
  // A missing source or a source without the row gives null here, which KindsAgree rejects. When
  // the kinds agree, no state or flag is changed.
  if (!KindsAgree(source ? source->FindParam(KindId()) : nullptr, currentParam))
    ExcludeTypeParams(currentParam, newTarget, TypeIds());
  return true;
}

// Two rows that both lack a value each read as -1 and therefore agree.
bool modCvdbrKindFeature::KindsAgree(const moddbrParam* from, const moddbrParam* current) const {
  return from && DbrIntValue(from) == DbrIntValue(current);
}
