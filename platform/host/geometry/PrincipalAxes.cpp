// Principal axes of inertia of a set of solid bodies.
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <array>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/HostGeometry.h"

namespace halvory::platform {

// Sums the volume properties of the bodies, so the result is that of one combined solid, and
// answers its centre, three unit axes (one row of axes9 each) and, if moments3 is given, their
// moments in rising order. The caller's arrays are written last, after every check, so a failure
// leaves them as they were.
HRESULT PrincipalAxes(IBody2* const* bodies, long count, double* centre3, double* axes9, double* moments3) {
  if (!centre3 || !axes9 || (count > 0 && !bodies)) return E_POINTER;
  if (count <= 0) return E_FAIL;
  std::vector<const TopoDS_Shape*> shapes;
  for (long i = 0; i < count; ++i) {
    geometry::BodyObj* b = geometry::AsBody(bodies[i]);
    if (!b || b->Kind() != HOST_BODY_SOLID || b->shape().IsNull()) return E_INVALIDARG;
    shapes.push_back(&b->shape());
  }
  struct Axis {
    gp_Vec direction;
    double moment;
  };
  std::array<Axis, 3> axes;
  gp_Pnt centre;
  const bool ok = geometry::Guarded([&] {
    GProp_GProps total;
    for (const TopoDS_Shape* s : shapes) {
      GProp_GProps one;
      BRepGProp::VolumeProperties(*s, one, 1e-10);
      total.Add(one);
    }
    // With no density given, mass is plain volume. A zero or negative total has no usable centre
    // and ends as E_FAIL.
    if (total.Mass() <= 0.0) return false;
    centre = total.CentreOfMass();
    const GProp_PrincipalProps principal = total.PrincipalProperties();
    double m1 = 0, m2 = 0, m3 = 0;
    principal.Moments(m1, m2, m3);
    axes = {Axis{principal.FirstAxisOfInertia(), m1}, Axis{principal.SecondAxisOfInertia(), m2},
            Axis{principal.ThirdAxisOfInertia(), m3}};
    return true;
  });
  if (!ok) return E_FAIL;
  // Each direction travels with its moment: 5, 2, 9 becomes 2, 5, 9. The reordering can flip the
  // frame's handedness, so the cross product has to come after it.
  std::stable_sort(axes.begin(), axes.end(), [](const Axis& a, const Axis& b) { return a.moment < b.moment; });
  // The third axis completes a right-handed frame.
  axes[2].direction = axes[0].direction.Crossed(axes[1].direction);
  for (int k = 0; k < 3; ++k) {
    gp_Vec d = axes[size_t(k)].direction;
    if (d.Magnitude() > 0) d.Normalize();
    axes9[3 * k] = d.X();
    axes9[3 * k + 1] = d.Y();
    axes9[3 * k + 2] = d.Z();
    if (moments3) moments3[k] = axes[size_t(k)].moment;
  }
  centre3[0] = centre.X();
  centre3[1] = centre.Y();
  centre3[2] = centre.Z();
  return S_OK;
}

}  // namespace halvory::platform
