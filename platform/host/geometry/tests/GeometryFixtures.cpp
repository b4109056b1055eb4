/*
 * Builds small shapes with known dimensions, loads sample models, and wraps the walks over a
 * body's topology that geometry tests need. Shapes come from the OCCT builders or from data files;
 * BodyOf turns one into a body by way of BREP text, and the remaining helpers work on that body
 * through its interfaces. The topology walks return smart pointers, so callers release nothing by
 * hand. Several helpers report failure through a non-fatal gtest expectation and still return, so
 * a result may be null after a failed expectation.
 */
#include "platform/host/geometry/tests/GeometryFixtures.h"

#include <algorithm>
#include <sstream>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRep_Builder.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {

// Goes through text, so the body is built from a fresh reading and shares no geometry with the
// shape passed in. On failure the test is marked failed and the pointer returned may be null.
ComPtr<IBody2> BodyOf(const TopoDS_Shape& shape) {
  std::ostringstream out;
  BRepTools::Write(shape, out);
  ComPtr<IBody2> body;
  std::string error;
  EXPECT_EQ(platform::BodyFromBrepText(out.str(), body.Put(), &error), S_OK) << error;
  return body;
}

TopoDS_Shape BoxShape(double dx, double dy, double dz) {
  return BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
}
TopoDS_Shape CylinderShape(double r, double h) { return BRepPrimAPI_MakeCylinder(r, h).Shape(); }
// The top radius is 0, so the cone ends in an apex and has a base but no top face.
TopoDS_Shape ConeShape(double r, double h) { return BRepPrimAPI_MakeCone(r, 0.0, h).Shape(); }
TopoDS_Shape SphereShape(double r) { return BRepPrimAPI_MakeSphere(r).Shape(); }
TopoDS_Shape TorusShape(double major, double minor) {
  return BRepPrimAPI_MakeTorus(major, minor).Shape();
}

TopoDS_Shape FilletedBlockShape(double size, double radius) {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(size, size, size).Shape();
  BRepFilletAPI_MakeFillet fillet(box);
  // The explorer reaches each edge from both faces beside it, so a box's 12 edges are visited 24
  // times. The radius must stay below half the size for fillets on opposite edges to fit.
  for (TopExp_Explorer ex(box, TopAbs_EDGE); ex.More(); ex.Next())
    fillet.Add(radius, TopoDS::Edge(ex.Current()));
  return fillet.Shape();
}

TopoDS_Shape ChamferedBlockShape(double size, double distance) {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(size, size, size).Shape();
  BRepFilletAPI_MakeChamfer chamfer(box);
  // Takes just the first edge the explorer meets, so the result is a box with one bevel and seven
  // faces. The one distance is used on both sides of the edge.
  TopExp_Explorer ex(box, TopAbs_EDGE);
  chamfer.Add(distance, TopoDS::Edge(ex.Current()));
  return chamfer.Shape();
}

TopoDS_Shape PlateWithHolesShape() {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(10, 10, 1).Shape();
  // The cylinders run from z = -1 to 2 through a plate from 0 to 1, so no end cap lies in a plate
  // face, which would make the cut harder. With radius 1 around x = 3 and x = 7 the holes stay 2
  // apart.
  TopoDS_Shape h1 = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, 5, -1), gp::DZ()), 1, 3).Shape();
  TopoDS_Shape h2 = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(7, 5, -1), gp::DZ()), 1, 3).Shape();
  TopoDS_Shape cut = BRepAlgoAPI_Cut(plate, h1).Shape();
  return BRepAlgoAPI_Cut(cut, h2).Shape();
}

TopoDS_Shape BSplineSheetShape() {
  TColgp_Array2OfPnt poles(1, 4, 1, 3);
  // Only pole (2, 2) is raised, to height 1. It lies on no border of the 4 by 3 grid, so the sheet
  // bulges while its edges stay in the plane z = 0.
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j)
      poles(i, j) = gp_Pnt(i - 1, j - 1, (i == 2 && j == 2) ? 1.0 : 0.0);
  TColStd_Array1OfReal uk(1, 2), vk(1, 2);
  TColStd_Array1OfInteger um(1, 2), vm(1, 2);
  // End multiplicities are the degree plus one, which makes a single patch that reaches its corner
  // poles. The counts must fit the grid: 4 + 4 - 3 - 1 = 4 poles in u and 3 + 3 - 2 - 1 = 3 in v.
  uk(1) = 0; uk(2) = 1; um(1) = 4; um(2) = 4;
  vk(1) = 0; vk(2) = 1; vm(1) = 3; vm(2) = 3;
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, uk, vk, um, vm, 3, 2);
  return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

TopoDS_Shape RectangleSheetShape() {
  return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 4, 0, 3).Face();
}

TopoDS_Shape BSplineConeShape() {
  return BRepBuilderAPI_NurbsConvert(ConeShape(1, 2), true).Shape();
}

TopoDS_Shape RevolvedProfileShape(bool pointed) {
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = gp_Pnt(0, 0, 1);
  // The second pole sets the direction in which the profile leaves the axis. From (0, 0, 1) to
  // (0.3, 0, 0.6) it slopes down, giving a sharp tip; to (0.6, 0, 1) it is level, giving a smooth
  // top.
  poles(2) = pointed ? gp_Pnt(0.3, 0, 0.6) : gp_Pnt(0.6, 0, 1);
  poles(3) = gp_Pnt(1, 0, 0.5);
  poles(4) = gp_Pnt(1, 0, 0);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  mults(1) = mults(2) = 4;
  Handle(Geom_BSplineCurve) profile = new Geom_BSplineCurve(poles, knots, mults, 3);
  TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(profile).Edge();
  // Turning an edge yields a surface, not a solid: the result is open at its lower rim.
  return BRepPrimAPI_MakeRevol(edge, gp::OZ()).Shape();
}

// Chooses the reader by extension and treats other names as BREP. A failed read is not reported
// here, so callers must allow for a null shape.
TopoDS_Shape DataShape(const std::string& relative) {
  const std::string path = DataFile(relative);
  TopoDS_Shape shape;
  auto endsWith = [&](const char* tail) {
    const std::string t(tail);
    return relative.size() > t.size() && relative.compare(relative.size() - t.size(), t.size(), t) == 0;
  };
  // Takes the reader by its common base class, so one body serves both the STEP and the IGES
  // temporaries.
  auto translate = [&](XSControl_Reader&& reader) {
    platform::PrepareTranslators();
    if (reader.ReadFile(path.c_str()) == IFSelect_RetDone) {
      reader.TransferRoots();
      shape = reader.OneShape();
    }
  };
  if (endsWith(".step"))
    translate(STEPControl_Reader());
  else if (endsWith(".iges"))
    translate(IGESControl_Reader());
  else {
    BRep_Builder builder;
    BRepTools::Read(shape, path.c_str(), builder);
  }
  return shape;
}

TopoDS_Shape DataSolid(const std::string& relative) {
  const std::string path = DataFile(relative);
  const TopoDS_Shape shape = DataShape(relative);
  TopExp_Explorer ex(shape, TopAbs_SOLID);
  // With no solid in the file the test is marked failed and the whole shape is returned, so the
  // caller still gets something to work on.
  EXPECT_TRUE(ex.More()) << path;
  return ex.More() ? ex.Current() : shape;
}

std::vector<ComPtr<IFace2>> Faces(IBody2* body) {
  std::vector<ComPtr<IFace2>> out;
  ComPtr<IFace2> f;
  body->IGetFirstFace(f.Put());
  // The list ends when IGetNextFace leaves the fresh pointer null. The order returned is the
  // body's own, which tests rely on when they compare faces by index.
  while (f) {
    out.push_back(f);
    ComPtr<IFace2> next;
    f->IGetNextFace(next.Put());
    f = next;
  }
  return out;
}

std::array<double, 6> TagBox(IBody2* body, std::uint64_t tag) {
  // Lowest corner first, then the highest. It starts inside out so that the first matching face
  // sets each value; if no face has the tag, it is returned that way, with minimum above maximum.
  std::array<double, 6> box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  for (auto& f : Faces(body)) {
    if (platform::GetFaceTag(f.Get()) != tag) continue;
    double b[6] = {};
    f->IGetBox(b);
    for (int i = 0; i < 3; ++i) {
      box[size_t(i)] = std::min(box[size_t(i)], b[i]);
      box[size_t(i) + 3] = std::max(box[size_t(i) + 3], b[i + 3]);
    }
  }
  return box;
}

std::vector<ComPtr<IEdge>> Edges(IBody2* body) {
  ComPtr<IBody2Ex> ex = ComPtr<IBody2>(body).As<IBody2Ex>();
  long n = 0;
  ex->GetEdgeCount(&n);
  std::vector<IEdge*> raw(n, nullptr);
  if (n) ex->IGetEdges(n, raw.data());
  std::vector<ComPtr<IEdge>> out;
  // The pointers in the array already carry a reference, so Attach takes them over; wrapping them
  // the usual way would leak one each.
  for (IEdge* e : raw) out.push_back(ComPtr<IEdge>::Attach(e));
  return out;
}

std::vector<ComPtr<IVertex>> Vertices(IBody2* body) {
  ComPtr<IBody2Ex> ex = ComPtr<IBody2>(body).As<IBody2Ex>();
  long n = 0;
  ex->GetVertexCount(&n);
  std::vector<IVertex*> raw(n, nullptr);
  // Same pattern as in Edges: count first, fetch that many, and skip the fetch when there are
  // none.
  if (n) ex->IGetVertices(n, raw.data());
  std::vector<ComPtr<IVertex>> out;
  for (IVertex* v : raw) out.push_back(ComPtr<IVertex>::Attach(v));
  return out;
}

std::vector<ComPtr<ILoop2>> Loops(IFace2* face) {
  std::vector<ComPtr<ILoop2>> out;
  ComPtr<ILoop2> l;
  face->IGetFirstLoop(l.Put());
  while (l) {
    out.push_back(l);
    ComPtr<ILoop2> next;
    l->IGetNext(next.Put());
    l = next;
  }
  return out;
}

std::vector<ComPtr<ICoEdge>> CoEdges(ILoop2* loop) {
  std::vector<ComPtr<ICoEdge>> out;
  ComPtr<ICoEdge> first;
  loop->IGetFirstCoEdge(first.Put());
  ComPtr<ICoEdge> c = first;
  while (c) {
    out.push_back(c);
    ComPtr<ICoEdge> next;
    c->IGetNext(next.Put());
    // Coedges form a ring, so the walk stops on meeting the first one again, unlike the face and
    // loop lists, which end in null. The limit of 10000 ends a ring that never comes back to its
    // start.
    if (next == first || out.size() > 10000) break;
    c = next;
  }
  return out;
}

ComPtr<ISurface> SurfaceOf(IFace2* face) {
  ComPtr<ISurface> s;
  EXPECT_EQ(face->IGetSurface(s.Put()), S_OK);
  return s;
}

long FaceCount(IBody2* body) {
  // Starts at -1, so a call that writes nothing is not mistaken for a body with no faces.
  long n = -1;
  body->GetFaceCount(&n);
  return n;
}

double Volume(IBody2* body) {
  double m[12] = {};
  body->IGetMassProperties(1.0, m);
  // The volume follows the three centre coordinates. The array starts zeroed, so a call that
  // writes nothing gives 0.
  return m[3];
}

ComPtr<IFace2> FirstFaceOfKind(IBody2* body, HRESULT (ISurface::*test)(VARIANT_BOOL*)) {
  for (auto& f : Faces(body)) {
    VARIANT_BOOL yes = 0;
    ComPtr<ISurface> s = SurfaceOf(f.Get());
    // The member pointer picks which surface question to ask. A yes is exactly 1 here, so an
    // answer of -1 would not count.
    if (s && SUCCEEDED(((*s).*test)(&yes)) && yes == 1) return f;
  }
  return nullptr;
}

std::string DataFile(const std::string& relative) {
  return "/usr/share/opencascade/data/" + relative;
}

ComPtr<IBody2> Moved(IBody2* body, double dx, double dy, double dz) {
  // An identity rotation followed by the shift, in the twelve-value form. The body passed in is
  // not moved.
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, dx, dy, dz};
  ComPtr<IBody2> out;
  EXPECT_EQ(platform::TransformedCopy(body, t, 12, out.Put()), S_OK);
  return out;
}

}  // namespace halvory::test
