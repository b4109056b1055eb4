#pragma once

// OCCT shapes for the wrapper tests, handed to the stand-in host through BREP text (the road a
// part file takes), and the OCCT answers the tests hold the wrappers' values against. Only the
// tests include this header.

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>

#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"

namespace halvory::test {

com::ComPtr<IBody2> BodyOfShape(const TopoDS_Shape& shape);

TopoDS_Shape OcctBox(double dx = 10, double dy = 20, double dz = 30);
TopoDS_Shape OcctCylinder(double r = 2, double h = 5);
TopoDS_Shape OcctCone(double r1 = 3, double r2 = 1, double h = 4);
TopoDS_Shape OcctSphere(double r = 2);
TopoDS_Shape OcctTorus(double major = 5, double minor = 1);
TopoDS_Shape OcctFilletedBlock();
// An elliptic prism (ellipse radii 4 and 2, height 3).
TopoDS_Shape OcctEllipticPrism();
// A single B-spline sheet with a bump, non-rational, 5 x 4 poles.
TopoDS_Shape OcctBSplineSheet();
// A rectangle sheet [0, 4] x [0, 3] at z = 0 with a point (x, y) offset to the side.
TopoDS_Shape OcctRectangleSheet(double x0 = 0, double y0 = 0);
// The first solid (or the whole shape) of a model under /usr/share/opencascade/data; null when
// the file cannot be read.
TopoDS_Shape OcctModel(const char* relative);

// The sub-shape nearest to a point, and its distance.
TopoDS_Edge NearestEdge(const TopoDS_Shape& shape, double x, double y, double z, double* distance = nullptr);
TopoDS_Face NearestFace(const TopoDS_Shape& shape, double x, double y, double z, double* distance = nullptr);
TopoDS_Vertex NearestVertex(const TopoDS_Shape& shape, double x, double y, double z, double* distance = nullptr);

double VolumeOf(IBody2* body);
// The surface area of the body's faces (every face of a sheet once).
double AreaOf(IBody2* body);

}  // namespace halvory::test
