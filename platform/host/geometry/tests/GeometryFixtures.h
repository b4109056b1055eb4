// Real bodies for the host geometry tests, built with OCCT and handed to the host through BREP
// text (the same road the application's part files take).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/geometry/OcctHeaders.h"
#include <TopoDS_Shape.hxx>

#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICoEdge.h"
#include "platform/host/ICurve.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/ILoop2.h"
#include "platform/host/ISurface.h"
#include "platform/host/IVertex.h"

namespace halvory::test {

using halvory::com::ComPtr;

inline constexpr double kPi = 3.14159265358979323846;

// A copy of `body` moved by (dx, dy, dz).
ComPtr<IBody2> Moved(IBody2* body, double dx, double dy, double dz);

ComPtr<IBody2> BodyOf(const TopoDS_Shape& shape);

TopoDS_Shape BoxShape(double dx = 1, double dy = 2, double dz = 3);
TopoDS_Shape CylinderShape(double r = 1, double h = 2);
TopoDS_Shape ConeShape(double r = 1, double h = 2);  // apex at the top
TopoDS_Shape SphereShape(double r = 1);
TopoDS_Shape TorusShape(double major = 2, double minor = 0.5);
TopoDS_Shape FilletedBlockShape(double size = 2, double radius = 0.2);
TopoDS_Shape ChamferedBlockShape(double size = 2, double distance = 0.2);
// 10 x 10 x 1 plate with two through holes of radius 1 at (3, 5) and (7, 5).
TopoDS_Shape PlateWithHolesShape();
// A single B-spline face (sheet) over [0, 3] x [0, 2] with a bump.
TopoDS_Shape BSplineSheetShape();
// A planar sheet: the rectangle [0, 4] x [0, 3] at z = 0.
TopoDS_Shape RectangleSheetShape();
// ConeShape(1, 2) with every face on a B-spline surface: the side comes to a point at
// (0, 0, 2).
TopoDS_Shape BSplineConeShape();
// A sheet revolved about the z axis from a B-spline profile that runs from the axis at
// (0, 0, 1) down to (1, 0, 0): it leaves the axis at an angle (pointed) or square to it (a
// dome).
TopoDS_Shape RevolvedProfileShape(bool pointed);

// A model file under /usr/share/opencascade/data (BREP, or STEP or IGES through OCCT's
// translators) as it stands (hammer.brep holds loose faces), and its first solid.
TopoDS_Shape DataShape(const std::string& relative);
TopoDS_Shape DataSolid(const std::string& relative);

std::vector<ComPtr<IFace2>> Faces(IBody2* body);
// The box of the body's faces carrying a tag (low x, y, z, high x, y, z).
std::array<double, 6> TagBox(IBody2* body, std::uint64_t tag);
std::vector<ComPtr<IEdge>> Edges(IBody2* body);
std::vector<ComPtr<IVertex>> Vertices(IBody2* body);
std::vector<ComPtr<ILoop2>> Loops(IFace2* face);
std::vector<ComPtr<ICoEdge>> CoEdges(ILoop2* loop);
ComPtr<ISurface> SurfaceOf(IFace2* face);
long FaceCount(IBody2* body);
double Volume(IBody2* body);

// A face whose surface kind test answers 1.
ComPtr<IFace2> FirstFaceOfKind(IBody2* body, HRESULT (ISurface::*test)(VARIANT_BOOL*));

std::string DataFile(const std::string& relative);  // under /usr/share/opencascade/data

}  // namespace halvory::test
