/*
 * Builds OCCT surfaces and turns them into host bodies and faces. FaceBody makes a face and passes
 * it to ShapeBody, which writes it as BREP text and has the host read it back, and FirstFace then
 * takes a face from the body. Host failures along this path come back as empty pointers, which
 * callers have to check.
 */
#include "bodydiff/recognition/tests/RecognitionFaces.h"

#include <sstream>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools.hxx>
#include <TopoDS_Face.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Ax1.hxx>

#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {

Handle(Geom_Surface) AsBSpline(const Handle(Geom_Surface)& surface, double u1, double u2, double v1, double v2)
{
    Handle(Geom_RectangularTrimmedSurface) trimmed = new Geom_RectangularTrimmedSurface(surface, u1, u2, v1, v2);
    return GeomConvert::SurfaceToBSplineSurface(trimmed);
}

com::ComPtr<IBody2> ShapeBody(const TopoDS_Shape& shape)
{
    std::ostringstream text;
    BRepTools::Write(shape, text);
    com::ComPtr<IBody2> body;
    if (FAILED(platform::BodyFromBrepText(text.str(), body.Put()))) return {};
    return body;
}

com::ComPtr<IBody2> FaceBody(const Handle(Geom_Surface)& surface)
{
    return ShapeBody(BRepBuilderAPI_MakeFace(surface, 1e-7).Face());
}

com::ComPtr<IFace2> FirstFace(IBody2* body)
{
    if (!body) return {};
    com::ComPtr<IEnumFaces2> faces;
    if (FAILED(body->EnumFaces(faces.Put())) || !faces) return {};
    IFace2* face = nullptr;
    long got = 0;
    // The result of Next is judged by the count alone: a body without faces leaves got at 0 and
    // gives an empty pointer.
    faces->Next(1, &face, &got);
    return got == 1 ? com::ComPtr<IFace2>::Attach(face) : com::ComPtr<IFace2>();
}

Handle(Geom_Surface) RevolvedProfile(double (*x)(double, const double*), double (*z)(double, const double*),
                                     const double* data, double s0, double s1, double angle)
{
    const int n = 61;
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n);
    Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, n);
    for (int i = 1; i <= n; ++i) {
        // The 61 points leave 60 equal steps with both ends included; from 0 to 3 the step is
        // 0.05. s1 must be greater than s0, since the interpolation needs increasing parameters.
        const double s = s0 + (s1 - s0) * (i - 1) / (n - 1);
        points->SetValue(i, gp_Pnt(x(s, data), 0, z(s, data)));
        params->SetValue(i, s);
    }
    GeomAPI_Interpolate interpolate(points, params, Standard_False, 1e-9);
    interpolate.Perform();
    Handle(Geom_SurfaceOfRevolution) revolved =
        new Geom_SurfaceOfRevolution(interpolate.Curve(), gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    // In a surface of revolution u is the angle and v the profile's parameter, so s0 and s1 can
    // serve as v bounds only because the parameters were given to the interpolation.
    return new Geom_RectangularTrimmedSurface(revolved, 0.0, angle, s0, s1);
}

}  // namespace halvory::test
