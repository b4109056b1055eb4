// The application's hole-wizard transfer: the target hole takes the source hole's hole-wizard
// definition (every parameter of the "HoleWzd" table but the count of its placement points) by
// the definition change a user makes, so the target's part is made again with it or keeps what
// it had.
#include <string>

#include "platform/host/IFeature.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

namespace {

constexpr const char* kWizardHoleType = "HoleWzd";
// Where the hole stands stays the target's: its placement sketch, references and point count.
constexpr std::string_view kPlacementCount = "HoleCount";

std::string TypeNameOf(IFeature* feature) {
  BSTR name = nullptr;
  if (!feature || FAILED(feature->GetTypeName2(&name))) return {};
  std::string text = com::ToString(name);
  ::SysFreeString(name);
  return text;
}

com::ComPtr<IFeatureData> DefinitionOf(IFeature* feature) {
  com::ComPtr<IFeatureData> data;
  feature->GetDefinition(data.Put());
  return data;
}

// One parameter of the source's definition into the target's; false when either lacks it.
bool CopyParameter(IFeatureData* from, IFeatureData* to, const ParameterSpec& spec) {
  BSTR name = SysAllocStringFrom(spec.name);
  HRESULT hr = E_INVALIDARG;
  switch (spec.kind) {
    case kParamDouble: {
      double v = 0.0;
      hr = from->GetDouble(name, &v);
      if (SUCCEEDED(hr)) hr = to->SetDouble(name, v);
      break;
    }
    case kParamLong: {
      long v = 0;
      hr = from->GetLong(name, &v);
      if (SUCCEEDED(hr)) hr = to->SetLong(name, v);
      break;
    }
    case kParamBool: {
      VARIANT_BOOL v = VARIANT_FALSE;
      hr = from->GetBool(name, &v);
      if (SUCCEEDED(hr)) hr = to->SetBool(name, v);
      break;
    }
    case kParamText: {
      BSTR v = nullptr;
      hr = from->GetText(name, &v);
      if (SUCCEEDED(hr)) hr = to->SetText(name, v);
      ::SysFreeString(v);
      break;
    }
    default:
      break;
  }
  ::SysFreeString(name);
  return SUCCEEDED(hr);
}

class HostHoleWizardTransfer final : public com::ComObject<IHoleWizardTransfer> {
 public:
  HRESULT TransferDefinition(IFeature* source, IFeature* target, long options, long* status) override {
    HOST_REQUEST("IHoleWizardTransfer::TransferDefinition");
    if (!status) return E_POINTER;
    HOST_ANSWER(status);
    if (options != 0) {
      *status = kHoleTransferBadOptions;
      return S_OK;
    }
    if (TypeNameOf(source) != kWizardHoleType || TypeNameOf(target) != kWizardHoleType) {
      *status = kHoleTransferNotWizardHoles;
      return S_OK;
    }
    com::ComPtr<IFeatureData> from = DefinitionOf(source);
    com::ComPtr<IFeatureData> to = DefinitionOf(target);
    const FeatureTypeSpec* type = FindFeatureType(kWizardHoleType);
    if (!from || !to || !type) {
      *status = kHoleTransferNotWizardHoles;
      return S_OK;
    }
    for (const ParameterSpec& spec : *type->parameters)
      if (spec.name != kPlacementCount && !CopyParameter(from.Get(), to.Get(), spec)) {
        *status = kHoleTransferNotWizardHoles;
        return S_OK;
      }
    // The definition change makes the part again, or is refused and changes nothing.
    VARIANT_BOOL taken = VARIANT_FALSE;
    if (FAILED(target->ModifyDefinition(to.Get(), &taken)) || taken == VARIANT_FALSE) {
      *status = kHoleTransferRefused;
      return S_OK;
    }
    *status = kHoleTransferDone;
    return S_OK;
  }
};

}  // namespace

HRESULT HostApplication::GetHoleWizardTransfer(IHoleWizardTransfer** transfer) {
  HOST_REQUEST("ICorvane::GetHoleWizardTransfer");
  if (!transfer) return E_POINTER;
  *transfer = new HostHoleWizardTransfer;
  return S_OK;
}

}  // namespace halvory::host
