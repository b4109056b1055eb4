// The mass-property object of a document's extension: the bodies it was given, measured
// together.
#include <vector>

#include "platform/host/IBody2.h"
#include "platform/host/IMassProperty.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::host {
namespace {

// Measures a set of bodies once, in AddBodies, and keeps the centre, axes and moments for the
// getters to copy out. Until a call to AddBodies has been accepted the getters answer E_FAIL.
// HostExtension::CreateMassProperty makes the object empty, so its caller must add bodies first.
class HostMassProperty final : public com::ComObject<IMassProperty> {
 public:
  HRESULT AddBodies(long count, IBody2* const* bodies, VARIANT_BOOL* accepted) override {
    HOST_REQUEST("IMassProperty::AddBodies");
    if (!accepted || (count > 0 && !bodies)) return E_POINTER;
    // The former set is dropped before the new one is tried, so an empty or refused set leaves
    // nothing measured.
    m_bodies.clear();
    m_measured = false;
    *accepted = VARIANT_FALSE;
    if (count <= 0) return S_OK;
    double centre[3], axes[9], moments[3];
    // Bodies that can't be measured are reported through accepted, not the HRESULT. Any result but
    // S_OK counts as refusal, even another success code.
    if (platform::PrincipalAxes(bodies, count, centre, axes, moments) != S_OK) return S_OK;
    for (long i = 0; i < count; ++i) m_bodies.emplace_back(bodies[i]);
    std::copy(centre, centre + 3, m_centre);
    std::copy(axes, axes + 9, m_axes);
    std::copy(moments, moments + 3, m_moments);
    m_measured = true;
    *accepted = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT GetCenterOfMass(double* xyz) override {
    HOST_REQUEST("IMassProperty::GetCenterOfMass");
    if (!xyz) return E_POINTER;
    if (!m_measured) return E_FAIL;
    std::copy(m_centre, m_centre + 3, xyz);
    return S_OK;
  }
  HRESULT GetPrincipalAxesOfInertia(long index, double* xyz) override {
    HOST_REQUEST("IMassProperty::GetPrincipalAxesOfInertia");
    if (!xyz) return E_POINTER;
    // Tested before m_measured, so a bad index answers E_INVALIDARG even when nothing has been
    // measured.
    if (index < 0 || index > 2) return E_INVALIDARG;
    if (!m_measured) return E_FAIL;
    // The axes lie one after another, three numbers each: index 1 copies m_axes[3] to m_axes[5].
    std::copy(m_axes + 3 * index, m_axes + 3 * index + 3, xyz);
    return S_OK;
  }
  HRESULT GetPrincipalMomentOfInertia(long index, double* moment) override {
    HOST_REQUEST("IMassProperty::GetPrincipalMomentOfInertia");
    if (!moment) return E_POINTER;
    if (index < 0 || index > 2) return E_INVALIDARG;
    if (!m_measured) return E_FAIL;
    *moment = m_moments[index];
    return S_OK;
  }

 private:
  std::vector<ComPtr<IBody2>> m_bodies;
  bool m_measured = false;
  double m_centre[3] = {};
  double m_axes[9] = {};
  double m_moments[3] = {};
};

}  // namespace

HRESULT HostExtension::CreateMassProperty(IMassProperty** properties) {
  HOST_REQUEST("IModelDocExtension::CreateMassProperty");
  if (!properties) return E_POINTER;
  *properties = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  *properties = new HostMassProperty();
  return S_OK;
}

}  // namespace halvory::host
