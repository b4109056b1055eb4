// Small electronic parts a few millimetres across, built in millimetres as their makers' STEP
// files hold them: a 0603 chip jumper whose body and terminals meet in coplanar faces and whose
// top carries the marking "000", a two-pin header with tapered pin tips, a SOT-23 package with
// gull-wing leads bent on cylinders, and a flanged eyelet whose flat faces are narrow annuli.
// Each stands on the Front Plane (z = 0) and is symmetric about the Right Plane (x = 0); all but
// the SOT-23 also about the Top Plane (y = 0). Shared by the sample generator and the tests.
#pragma once

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace halvory::samples {

// Fuses the shapes in turn; coplanar faces that meet stay the faces they were.
inline TopoDS_Shape FuseAll(const std::vector<TopoDS_Shape>& shapes) {
  TopoDS_Shape result = shapes.front();
  for (size_t i = 1; i < shapes.size(); ++i) {
    BRepAlgoAPI_Fuse fuse(result, shapes[i]);
    if (!fuse.IsDone() || fuse.HasErrors()) throw std::runtime_error("a small part could not be fused");
    result = fuse.Shape();
  }
  return result;
}

// A regular polygon of n corners about (x, y) at height z, counter-clockwise seen from +z.
inline TopoDS_Wire PolygonWire(double x, double y, double z, double rx, double ry, int n) {
  BRepBuilderAPI_MakePolygon polygon;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + 0.5) / n;
    polygon.Add(gp_Pnt(x + rx * std::cos(a), y + ry * std::sin(a), z));
  }
  polygon.Close();
  return polygon.Wire();
}

// A 0603 chip jumper (1.6 x 0.8 x 0.45 mm): a ceramic body between two terminals of the same
// height, fused so that the body's and the terminals' top, bottom and side faces stay apart, and
// the marking "000" on the top: three octagonal rings imprinted into the body's top face.
inline TopoDS_Shape ChipJumper() {
  const double h = 0.45;
  const TopoDS_Shape body = BRepPrimAPI_MakeBox(gp_Pnt(-0.5, -0.4, 0), gp_Pnt(0.5, 0.4, h)).Shape();
  const TopoDS_Shape left = BRepPrimAPI_MakeBox(gp_Pnt(-0.8, -0.4, 0), gp_Pnt(-0.5, 0.4, h)).Shape();
  const TopoDS_Shape right = BRepPrimAPI_MakeBox(gp_Pnt(0.5, -0.4, 0), gp_Pnt(0.8, 0.4, h)).Shape();
  const TopoDS_Shape chip = FuseAll({body, left, right});
  TopTools_ListOfShape marks;
  for (double x : {-0.25, 0.0, 0.25}) {
    BRepBuilderAPI_MakeFace ring(PolygonWire(x, 0, h, 0.09, 0.16, 8));
    TopoDS_Wire inner = PolygonWire(x, 0, h, 0.05, 0.12, 8);
    inner.Reverse();
    ring.Add(inner);
    marks.Append(ring.Face());
  }
  TopTools_ListOfShape arguments;
  arguments.Append(chip);
  BRepAlgoAPI_Splitter imprint;
  imprint.SetArguments(arguments);
  imprint.SetTools(marks);
  imprint.Build();
  if (!imprint.IsDone() || imprint.HasErrors()) throw std::runtime_error("the chip's marking could not be imprinted");
  for (TopExp_Explorer solid(imprint.Shape(), TopAbs_SOLID); solid.More(); solid.Next()) return solid.Current();
  throw std::runtime_error("the chip has no solid");
}

// A pin of the header: a square-ended cylinder of 0.64 mm from z0 to z1 whose two ends taper to
// 0.3 mm over 0.5 mm.
inline TopoDS_Shape HeaderPin(double x, double z0, double z1) {
  const double r = 0.32, tip = 0.15, taper = 0.5;
  const TopoDS_Shape shaft =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0, z0 + taper), gp::DZ()), r, z1 - z0 - 2 * taper).Shape();
  const TopoDS_Shape lower = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(x, 0, z0), gp::DZ()), tip, r, taper).Shape();
  const TopoDS_Shape upper = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(x, 0, z1 - taper), gp::DZ()), r, tip, taper).Shape();
  return FuseAll({shaft, lower, upper});
}

// A two-pin header of 2.54 mm pitch: a plastic body of 5.08 x 2.54 x 2.5 mm with the two pins
// through it, 3 mm below and 6 mm above.
inline TopoDS_Shape PinHeader() {
  const TopoDS_Shape body = BRepPrimAPI_MakeBox(gp_Pnt(-2.54, -1.27, 0), gp_Pnt(2.54, 1.27, 2.5)).Shape();
  return FuseAll({body, HeaderPin(-1.27, -3.0, 8.5), HeaderPin(1.27, -3.0, 8.5)});
}

// A gull-wing lead of 0.15 mm sheet bent twice on an inner radius of 0.1 mm, leaving the body at
// y0 (inside it) and height zh, going out to the side of `side` (+1 or -1) and down to the board
// (z = 0); `width` along x about the centre x.
inline TopoDS_Shape GullWingLead(double x, double side, double width) {
  const double t = 0.15, r = 0.1, y0 = 0.45, y1 = 0.75, zh = 0.5, y2 = 1.3;
  const double rc = r + t / 2;      // the bends' centre line
  const double zl = t / 2;          // the foot's centre line
  const double ya = y1, za = zh - rc;           // the upper bend's centre
  const double yb = y1 + 2 * rc, zb = zl + rc;  // the lower bend's centre
  auto p = [&](double y, double z) { return gp_Pnt(x - width / 2, side * y, z); };
  auto line = [&](double ya_, double za_, double yb_, double zb_) {
    return BRepBuilderAPI_MakeEdge(p(ya_, za_), p(yb_, zb_)).Edge();
  };
  auto arc = [&](double cy, double cz, double radius, double a0, double am, double a1) {
    return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(p(cy + radius * std::cos(a0), cz + radius * std::sin(a0)),
                                                      p(cy + radius * std::cos(am), cz + radius * std::sin(am)),
                                                      p(cy + radius * std::cos(a1), cz + radius * std::sin(a1)))
                                       .Value())
        .Edge();
  };
  const double ro = rc + t / 2, ri = rc - t / 2;
  BRepBuilderAPI_MakeWire outline;
  outline.Add(line(y0, zh + t / 2, ya, zh + t / 2));
  outline.Add(arc(ya, za, ro, M_PI / 2, M_PI / 4, 0));
  outline.Add(line(ya + ro, za, ya + ro, zb));
  outline.Add(arc(yb, zb, ri, M_PI, 5 * M_PI / 4, 3 * M_PI / 2));
  outline.Add(line(yb, zl + t / 2, y2, zl + t / 2));
  outline.Add(line(y2, zl + t / 2, y2, zl - t / 2));
  outline.Add(line(y2, zl - t / 2, yb, zl - t / 2));
  outline.Add(arc(yb, zb, ro, 3 * M_PI / 2, 5 * M_PI / 4, M_PI));
  outline.Add(line(yb - ro, zb, yb - ro, za));
  outline.Add(arc(ya, za, ri, 0, M_PI / 4, M_PI / 2));
  outline.Add(line(ya, zh - t / 2, y0, zh - t / 2));
  outline.Add(line(y0, zh - t / 2, y0, zh + t / 2));
  if (!outline.IsDone()) throw std::runtime_error("a lead's outline could not be made");
  const TopoDS_Face profile = BRepBuilderAPI_MakeFace(outline.Wire(), true).Face();
  return BRepPrimAPI_MakePrism(profile, gp_Vec(width, 0, 0)).Shape();
}

// A SOT-23 package: a body of 2.9 x 1.3 x 0.9 mm on a 0.1 mm stand-off, two leads at x = -0.95
// and 0.95 on the -y side and one at x = 0 on the +y side, 0.4 mm wide.
inline TopoDS_Shape Sot23() {
  const TopoDS_Shape body = BRepPrimAPI_MakeBox(gp_Pnt(-1.45, -0.65, 0.1), gp_Pnt(1.45, 0.65, 1.0)).Shape();
  return FuseAll({body, GullWingLead(-0.95, -1, 0.4), GullWingLead(0.95, -1, 0.4), GullWingLead(0.0, 1, 0.4)});
}

// A flanged eyelet: a flange of 1 mm across and 0.2 mm high under a barrel of 0.9 mm across and
// 1 mm high, bored through at 0.8 mm. Its underside, its shoulder and its top are annuli, 0.1 and
// 0.05 mm wide.
inline TopoDS_Shape FlangedEyelet() {
  const TopoDS_Shape flange = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 0.5, 0.2).Shape();
  const TopoDS_Shape barrel = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0.2), gp::DZ()), 0.45, 1.0).Shape();
  const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp::DZ()), 0.4, 3.2).Shape();
  BRepAlgoAPI_Cut cut(FuseAll({flange, barrel}), bore);
  if (!cut.IsDone() || cut.HasErrors()) throw std::runtime_error("the eyelet could not be bored");
  return cut.Shape();
}

// The parts by file name.
inline std::vector<std::pair<std::string, TopoDS_Shape>> SmallParts() {
  return {{"chip-jumper.step", ChipJumper()},
          {"pin-header.step", PinHeader()},
          {"sot23.step", Sot23()},
          {"flanged-eyelet.step", FlangedEyelet()}};
}

}  // namespace halvory::samples
