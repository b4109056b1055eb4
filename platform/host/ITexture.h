// The texture of a feature's appearance in a configuration (IFeature::GetTextureIn).
#pragma once

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"

struct ITexture : IUnknown {
  HALVORY_IID("{F634B55C-89F4-48D8-AF25-F19E202D62A8}")
  virtual HRESULT GetName(BSTR* name) = 0;
  // The image file of the texture of this name: status 1 and the file when the texture maps
  // one of its own, else 0 and an empty text; another name: E_INVALIDARG.
  virtual HRESULT GetImageFile(BSTR name, long* status, BSTR* file) = 0;
  virtual HRESULT GetScale(double* scale) = 0;
  virtual HRESULT GetAngle(double* degrees) = 0;
  // -1 when the texture blends with the feature's colour, else 0.
  virtual HRESULT GetBlendColour(short* blend) = 0;
};
