#include "thickness/tool/qmwltSceneLights.h"

#include "thickness/tool/qmPMPropPageWeltham.h"
#include "thickness/tool/qmwltPageHolder.h"

#include <string>

#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelDocServices.h"
#include "thickness/tool/qmwltCvDoc.h"

namespace {

// The analysis set-up: the kept light without ambient part and at a small diffuse intensity
// along a fixed direction, and a faint ambient light.
constexpr double kKeptLightDiffuse = 0.002;
constexpr double kKeptLightDirection[3] = {0.28799, -0.71807, -0.298223};
constexpr double kAmbientIntensity = 0.003;

// A feature's name or type name through one of its text requests (empty on failure).
template <class Request>
std::string FeatureText(IFeature* feature, Request request) {
  BSTR text = nullptr;
  (feature->*request)(&text);
  std::string out = halvory::com::ToString(text);
  SysFreeString(text);
  return out;
}

bool IsSuppressedNow(IFeature* feature) {
  VARIANT_BOOL state = VARIANT_FALSE;
  return SUCCEEDED(feature->IsSuppressed(&state)) && state != VARIANT_FALSE;
}

IModelDocServices* LightServices(qmwltCvDoc* doc) {
  IModelDoc* model = doc ? doc->GetModelDoc() : nullptr;
  IModelDocServices* services = nullptr;
  if (!model ||
      FAILED(model->QueryInterface(IID_OF(IModelDocServices), reinterpret_cast<void**>(&services))))
    return nullptr;
  return services;
}

// The host's light name for a scene index (owned by the caller; null when there is none).
BSTR LightName(IModelDocServices* services, long index) {
  BSTR name = nullptr;
  if (services && services->GetLightSourceName(index, &name) != S_OK) {
    SysFreeString(name);
    name = nullptr;
  }
  return name;
}

}  // namespace

qmwltSceneLights::qmwltSceneLights(qmwltCvDoc* doc) : m_pDoc(doc) {}

qmwltSceneLights::~qmwltSceneLights() { ReleaseAll(); }

void qmwltSceneLights::ReleaseAll() {
  SysFreeString(m_bstrAmbientName);
  m_bstrAmbientName = nullptr;
  m_bAmbientRead = false;
  m_bAmbientSwitchedOn = 0;
  for (KeptLight& light : m_keptLights) SysFreeString(light.Name);
  m_keptLights.clear();
  for (int i = 0; i < m_switchedOff.GetSize(); ++i) m_switchedOff[i]->Release();
  m_switchedOff.RemoveAll();
}

bool qmwltSceneLights::SelectLight(BSTR name) {
  IModelDoc2* doc2 = m_pDoc ? m_pDoc->GetModelDoc2() : nullptr;
  if (!doc2) return false;
  BSTR type = SysAllocStringFrom("LIGHTS");
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc2->SelectByID2(name, type, 0.0, 0.0, 0.0, VARIANT_FALSE, 0, &ok);
  SysFreeString(type);
  doc2->Release();
  return ok != VARIANT_FALSE;
}

void qmwltSceneLights::AdjustKeptLight(BSTR name) {
  KeptLight kept;
  LightValues& v = kept.Values;
  // A light whose values cannot be read is left alone: writing the analysis values over
  // unknown ones would lose its colour and switches, and nothing could put them back.
  if (!name || !m_pDoc->GetLightProperties(name, v.Intensity[0], v.Intensity[1], v.Intensity[2],
                                           v.Colour, v.Enabled, v.FixedToModel, v.Direction[0],
                                           v.Direction[1], v.Direction[2])) {
    SysFreeString(name);
    return;
  }
  kept.Name = name;
  m_keptLights.push_back(kept);
  m_pDoc->SetLightProperties(name, 0.0, kKeptLightDiffuse, v.Intensity[2], v.Colour, v.Enabled,
                             v.FixedToModel, kKeptLightDirection[0], kKeptLightDirection[1],
                             kKeptLightDirection[2]);
}

void qmwltSceneLights::AdjustAmbientLight(BSTR name) {
  SysFreeString(m_bstrAmbientName);
  m_bstrAmbientName = name;
  m_bAmbientRead = false;
  IModelDocServices* services = LightServices(m_pDoc);
  if (!services || !name) {
    if (services) services->Release();
    return;
  }
  LightValues& v = m_ambient;
  VARIANT_BOOL enabled = VARIANT_FALSE, fixed = VARIANT_FALSE;
  long result = 0;
  services->GetAmbientLightProperties(name, &v.Intensity[0], &v.Intensity[1], &v.Intensity[2],
                                      &v.Colour, &enabled, &fixed, &result);
  if (result == 1) {
    v.Enabled = enabled;
    v.FixedToModel = fixed;
    m_bAmbientRead = true;
    services->SetAmbientLightProperties(name, kAmbientIntensity, v.Intensity[1], v.Intensity[2],
                                        v.Colour, enabled, fixed, &result);
  }
  services->Release();
}

void qmwltSceneLights::ApplyAnalysisLights() {
  IModelDoc* model = m_pDoc ? m_pDoc->GetModelDoc() : nullptr;
  if (!model) return;
  IFeature* feature = nullptr;
  model->FirstFeature(&feature);
  while (feature && FeatureText(feature, &IFeature::GetTypeName2) != "EnvFolder") {
    IFeature* next = nullptr;
    feature->GetNextFeature(&next);
    feature->Release();
    feature = next;
  }
  if (!feature) return;

  IModelDocServices* services = LightServices(m_pDoc);
  bool selectionChanged = false;
  IFeature* light = nullptr;
  feature->GetFirstSubFeature(&light);
  for (long i = 0; light; ++i) {
    const std::string type = FeatureText(light, &IFeature::GetTypeName2);
    if (type == "DirectionLight" || type == "SpotLight" || type == "PointLight") {
      if (i < 2) {
        AdjustKeptLight(LightName(services, i));
      } else if (!IsSuppressedNow(light)) {
        // A light that was already off stays off afterwards: only the ones switched off here
        // are switched on again.
        BSTR name = nullptr;
        light->GetName(&name);
        // Only a light that is selected is switched: the selection is the host's.
        if (SelectLight(name) && m_pDoc->SuppressSelected()) {
          selectionChanged = true;
          light->AddRef();
          if (m_switchedOff.Add(light) < 0) light->Release();
        }
        SysFreeString(name);
      }
    } else if (type == "AmbientLight") {
      if (IsSuppressedNow(light)) {
        m_bAmbientSwitchedOn = 1;
        BSTR name = nullptr;
        light->GetName(&name);
        if (SelectLight(name)) m_pDoc->UnsuppressSelected();
        SysFreeString(name);
      }
      AdjustAmbientLight(LightName(services, i));
    }
    IFeature* next = nullptr;
    light->GetNextSubFeature(&next);
    light->Release();
    light = next;
  }
  if (services) services->Release();
  feature->Release();
  // Selecting the lights took the page's selection away.
  if (selectionChanged)
    if (qmwltPageHolder* holder = m_pDoc->GetPageHolder())
      if (qmPMPropPageWeltham* page = holder->GetPage()) page->RestoreSelection();
}

void qmwltSceneLights::RestoreLights() {
  if (!m_pDoc) return;
  if (m_bAmbientRead && m_bstrAmbientName) {
    if (IModelDocServices* services = LightServices(m_pDoc)) {
      const LightValues& v = m_ambient;
      long result = 0;
      services->SetAmbientLightProperties(m_bstrAmbientName, v.Intensity[0], v.Intensity[1],
                                          v.Intensity[2], v.Colour, v.Enabled, v.FixedToModel,
                                          &result);
      services->Release();
    }
  }
  for (const KeptLight& light : m_keptLights) {
    const LightValues& v = light.Values;
    m_pDoc->SetLightProperties(light.Name, v.Intensity[0], v.Intensity[1], v.Intensity[2],
                               v.Colour, v.Enabled, v.FixedToModel, v.Direction[0],
                               v.Direction[1], v.Direction[2]);
  }
  for (int i = 0; i < m_switchedOff.GetSize(); ++i) {
    BSTR name = nullptr;
    m_switchedOff[i]->GetName(&name);
    if (SelectLight(name)) m_pDoc->UnsuppressSelected();
    SysFreeString(name);
  }
  if (m_bAmbientSwitchedOn && m_bstrAmbientName && SelectLight(m_bstrAmbientName))
    m_pDoc->SuppressSelected();
  // Put back once: a second call finds nothing to restore.
  ReleaseAll();
}
