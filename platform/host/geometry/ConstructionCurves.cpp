// Curves the application draws into documents (the ellipse of an ellipse sketch).
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Elips.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <Geom_Ellipse.hxx>

#include <cmath>

#include "platform/host/ICurve.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/HostGeometry.h"

namespace halvory::platform {

// The lengths of the two vectors become the radii and their directions the axes, so the full
// ellipse starts at centre + major; `curve` is written only on success.
HRESULT CreateEllipseCurve(const double* centre3, const double* major3, const double* minor3, ICurve** curve) {
  if (!centre3 || !major3 || !minor3 || !curve) return E_POINTER;
  const gp_Vec major(major3[0], major3[1], major3[2]), minor(minor3[0], minor3[1], minor3[2]);
  const double a = major.Magnitude(), b = minor.Magnitude();
  // Equal lengths pass, giving a circle held as an ellipse; gp_Elips needs the major radius to be
  // no less than the minor.
  if (a < 1e-12 || b < 1e-12 || b > a) return E_INVALIDARG;
  // Dividing out a * b leaves the cosine of the angle, so the limit is the same at any size: radii
  // 2 and 1 allow a dot product up to 2e-9.
  if (std::fabs(major.Dot(minor)) > 1e-9 * a * b) return E_INVALIDARG;
  Handle(Geom_Ellipse) ellipse;
  const bool made = geometry::Guarded([&] {
    // With this normal the frame's Y direction falls along `minor`, so parameter pi/2 is at centre
    // + minor.
    const gp_Dir x(major), normal(major.Crossed(minor));
    ellipse = new Geom_Ellipse(gp_Elips(gp_Ax2(gp_Pnt(centre3[0], centre3[1], centre3[2]), normal, x), a, b));
    return true;
  });
  if (!made || ellipse.IsNull()) return E_INVALIDARG;
  *curve = geometry::NewCurve(ellipse, ellipse->FirstParameter(), ellipse->LastParameter(), false);
  return S_OK;
}

}  // namespace halvory::platform
