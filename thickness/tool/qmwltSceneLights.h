// The part's scene lights while a thickness result is shown: the colours are computed for a
// dim key light and a faint ambient light, so the tool switches the scene to that set-up after
// its first result and puts every light back as it was when the result goes.
#pragma once

#include <vector>

#include "framework/QMFpArray.h"
#include "platform/com/ComBase.h"

class qmwltCvDoc;
struct IFeature;

class qmwltSceneLights {
 public:
  explicit qmwltSceneLights(qmwltCvDoc* doc);
  ~qmwltSceneLights();
  qmwltSceneLights(const qmwltSceneLights&) = delete;
  qmwltSceneLights& operator=(const qmwltSceneLights&) = delete;

  // Dims the first directional light, switches the further ones off and turns the ambient
  // light on at a low intensity.
  void ApplyAnalysisLights();
  // Writes back the values read by ApplyAnalysisLights and switches back what it switched.
  void RestoreLights();

  // What ApplyAnalysisLights changed: lights whose values it holds, lights it switched off.
  int GetAdjustedLightCount() const { return int(m_keptLights.size()); }
  int GetSwitchedOffCount() const { return m_switchedOff.GetSize(); }
  bool SwitchedAmbientOn() const { return m_bAmbientSwitchedOn != 0; }

 private:
  // A light's values in the host's order: three intensities, the colour, the switched-on and
  // fixed-to-model flags, and for directional lights the direction.
  struct LightValues {
    double Intensity[3] = {};
    long Colour = 0;
    short Enabled = 0;
    short FixedToModel = 0;
    double Direction[3] = {};
  };
  struct KeptLight {
    BSTR Name = nullptr;
    LightValues Values;
  };

  void AdjustKeptLight(BSTR name);
  void AdjustAmbientLight(BSTR name);
  bool SelectLight(BSTR name);
  void ReleaseAll();

  qmwltCvDoc* m_pDoc;
  int m_bAmbientSwitchedOn = 0;
  BSTR m_bstrAmbientName = nullptr;
  LightValues m_ambient;
  // Values are written back only when they were read.
  bool m_bAmbientRead = false;
  // One record for every adjusted light, so that each one gets its own values back.
  std::vector<KeptLight> m_keptLights;
  QMFpArray<IFeature*> m_switchedOff;
};
