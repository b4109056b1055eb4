#pragma once

// Single-face bodies of the stand-in host built from OCCT surfaces for the recognition tests,
// handed over through BREP text as a part file's faces are. Only the tests include this header.

#include <Geom_Surface.hxx>
#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>

#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"

namespace halvory::test {

// The surface over the box, made a B-spline surface.
Handle(Geom_Surface) AsBSpline(const Handle(Geom_Surface)& surface, double u1, double u2, double v1, double v2);
// The face of the whole surface (over its own bounds) as a one-face body.
com::ComPtr<IBody2> FaceBody(const Handle(Geom_Surface)& surface);
com::ComPtr<IBody2> ShapeBody(const TopoDS_Shape& shape);
com::ComPtr<IFace2> FirstFace(IBody2* body);

// A surface of revolution about the z axis of a profile in the xz plane, interpolated through
// 61 points x(s), z(s) at the parameters s of [s0, s1], so that the profile parameter is s at
// every interpolation point.
Handle(Geom_Surface) RevolvedProfile(double (*x)(double, const double*), double (*z)(double, const double*),
                                     const double* data, double s0, double s1, double angle);

}  // namespace halvory::test
