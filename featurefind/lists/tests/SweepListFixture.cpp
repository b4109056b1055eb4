/*
 * Computes reference volumes for sample revolutions and sweeps from Open CASCADE primitives, so
 * tests can compare the host's rebuilt bodies with them. Each routine builds a planar profile from
 * a sample row, turns or pipes it, and hands the shape to the shared volume check. Sample rows are
 * looked up by name.
 */
#include "featurefind/lists/tests/SweepListFixture.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GC_MakeCircle.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include <stdexcept>

namespace halvory::test {

namespace {

TopoDS_Wire CircleWire(double x, double y, double z, double radius) {
  gp_Circ c(gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)), radius);
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
}

}  // namespace

double OcctRevolvedVolume(const frs::RevolveSample& r, double angle) {
  // The sketch's u runs along x and its v along z, in the plane y = r.y.
  BRepBuilderAPI_MakePolygon rectangle(gp_Pnt(r.u0, r.y, r.v0), gp_Pnt(r.u1, r.y, r.v0), gp_Pnt(r.u1, r.y, r.v1),
                                       gp_Pnt(r.u0, r.y, r.v1), Standard_True);
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(rectangle.Wire(), Standard_True).Face();
  // The axis runs parallel to z through x = r.axis, in the rectangle's own plane; the angle is in
  // radians.
  BRepPrimAPI_MakeRevol revol(face, gp_Ax1(gp_Pnt(r.axis, r.y, 0), gp_Dir(0, 0, 1)), angle);
  revol.Build();
  EXPECT_TRUE(revol.IsDone());
  return CheckedShapeVolume(revol.Shape());
}

// With radius 5 mm and thickness 1 mm, type 0 gives a wall from 5 to 6 mm, type 1 from 4 to 5 and
// type 2 from 4.5 to 5.5. Only the default case reads thickness2, and without thin the circle
// stays solid.
double OcctSweptVolume(const frs::SweepSample& s, bool thin, long wallType, double thickness, double thickness2) {
  double outer = s.radius, inner = 0.0;
  if (thin) {
    switch (wallType) {
      case 0: outer = s.radius + thickness, inner = s.radius; break;
      case 1: outer = s.radius, inner = s.radius - thickness; break;
      case 2: outer = s.radius + thickness / 2, inner = s.radius - thickness / 2; break;
      default: outer = s.radius + thickness, inner = s.radius - thickness2; break;
    }
  }
  BRepBuilderAPI_MakeFace profile(CircleWire(s.x, s.y, s.z, outer), Standard_True);
  // The inner circle is reversed so that it bounds a hole in the face. An inner radius of zero or
  // less leaves a full disc.
  if (inner > 0) profile.Add(TopoDS::Wire(CircleWire(s.x, s.y, s.z, inner).Reversed()));
  // Cuts run towards -z from the profile, other sweeps towards +z.
  const double end = std::string(s.type) == "SweepCut" ? s.z - s.run : s.z + s.run;
  const TopoDS_Wire path =
      BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(s.x, s.y, s.z), gp_Pnt(s.x, s.y, end)).Edge()).Wire();
  BRepOffsetAPI_MakePipe pipe(path, profile.Face());
  pipe.Build();
  EXPECT_TRUE(pipe.IsDone());
  return CheckedShapeVolume(pipe.Shape());
}

// An unknown name throws, so a misspelt one ends the test instead of comparing against the wrong
// row.
const frs::RevolveSample& RevolveNamed(const std::string& name) {
  for (const frs::RevolveSample& r : frs::Revolves())
    if (name == r.name) return r;
  throw std::invalid_argument("no sample revolution " + name);
}

const frs::SweepSample& SweepNamed(const std::string& name) {
  for (const frs::SweepSample& s : frs::Sweeps())
    if (name == s.name) return s;
  throw std::invalid_argument("no sample sweep " + name);
}

}  // namespace halvory::test
