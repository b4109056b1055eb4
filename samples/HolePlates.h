// Plates with grids of round holes, made as a holed face swept up or as a grid of holed cells
// (no Boolean), and part documents of any shape's bodies written as they stand: the geometry
// compare samples of 10,000 faces and the geometry compare benches' parts.
#pragma once

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "platform/host/app/DocumentModel.h"
#include "samples/MirrorAssembly.h"

namespace halvory::samples {

struct PlateHole {
  double x, y, radius;
};

// Holes of 6 mm on a grid of cols x rows at a 10 mm pitch, 10 mm from the plate's edges.
inline std::vector<PlateHole> HoleGrid(int cols, int rows) {
  std::vector<PlateHole> holes;
  for (int i = 0; i < cols * rows; ++i) holes.push_back({0.01 + 0.01 * (i % cols), 0.01 + 0.01 * (i / cols), 0.003});
  return holes;
}

// A plate 5 mm thick reaching 10 mm past the grid on every side, with the holes: six faces and
// one more a hole.
inline TopoDS_Shape HolePlate(int cols, int rows, const std::vector<PlateHole>& holes) {
  const double width = 0.02 + 0.01 * (cols - 1), depth = 0.02 + 0.01 * (rows - 1);
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, depth, 0),
                                     gp_Pnt(0, depth, 0), true);
  BRepBuilderAPI_MakeFace face(outline.Wire(), true);
  for (const PlateHole& hole : holes) {
    // Clockwise seen from above: a hole of the face.
    const gp_Circ circle(gp_Ax2(gp_Pnt(hole.x, hole.y, 0), gp_Dir(0, 0, -1)), hole.radius);
    face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
  }
  return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 0.005)).Shape();
}

// The face, turned when its normal at the middle of its bounds points away from what `out`
// gives for that point.
inline TopoDS_Face FacingOut(TopoDS_Face face, const std::function<gp_Vec(const gp_Pnt&)>& out) {
  BRepGProp_Face props(face);
  double u0, u1, v0, v1;
  props.Bounds(u0, u1, v0, v1);
  gp_Pnt point;
  gp_Vec normal;
  props.Normal((u0 + u1) / 2, (v0 + v1) / 2, point, normal);
  if (normal.Dot(out(point)) < 0) face.Reverse();
  return face;
}

// The same plate of holes (HoleGrid's, one per cell, in the cell's middle) as cols x rows cells of
// 10 mm, 5 mm thick, without the margin: each cell's top and bottom are faces of their own with
// one hole, and the outline has a side face per cell, so no face has more than two loops (a
// Boolean of two such plates meets each face a few times, not thousands). The cells' edges
// and corners are shared; 3 x cols x rows + 2 x (cols + rows) faces.
inline TopoDS_Shape CellPlate(int cols, int rows, const std::vector<PlateHole>& holes) {
  const double pitch = 0.01, thick = 0.005, x0 = 0.005, y0 = 0.005, tolerance = 1e-7;
  BRep_Builder builder;
  std::vector<TopoDS_Vertex> corners[2];  // below and above, row by row
  for (int z = 0; z < 2; ++z)
    for (int j = 0; j <= rows; ++j)
      for (int i = 0; i <= cols; ++i)
        builder.MakeVertex(corners[z].emplace_back(), gp_Pnt(x0 + pitch * i, y0 + pitch * j, thick * z), tolerance);
  auto corner = [&](int z, int i, int j) { return corners[z][size_t(j * (cols + 1) + i)]; };
  // A cell's side from corner (i, j) along x (0) or y (1), below or above; and the outline's
  // upright edges at its corners.
  std::map<std::tuple<int, int, int, int>, TopoDS_Edge> sides;
  auto side = [&](int z, int i, int j, int alongY) {
    TopoDS_Edge& e = sides[{z, i, j, alongY}];
    if (e.IsNull()) e = BRepBuilderAPI_MakeEdge(corner(z, i, j), alongY ? corner(z, i, j + 1) : corner(z, i + 1, j)).Edge();
    return e;
  };
  std::map<int, TopoDS_Edge> uprights;
  auto upright = [&](int i, int j) {
    TopoDS_Edge& e = uprights[j * (cols + 1) + i];
    if (e.IsNull()) e = BRepBuilderAPI_MakeEdge(corner(0, i, j), corner(1, i, j)).Edge();
    return e;
  };
  TopoDS_Shell shell;
  builder.MakeShell(shell);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      const PlateHole& hole = holes[size_t(j * cols + i)];
      const TopoDS_Edge circle =
          BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(hole.x, hole.y, 0), gp_Dir(0, 0, 1)), hole.radius)).Edge();
      BRepPrimAPI_MakePrism wall(circle, gp_Vec(0, 0, thick));
      const TopoDS_Edge circles[2] = {circle, TopoDS::Edge(wall.LastShape())};
      // The hole's wall faces its axis.
      builder.Add(shell, FacingOut(TopoDS::Face(wall.Shape()),
                                   [&](const gp_Pnt& p) { return gp_Vec(p, gp_Pnt(hole.x, hole.y, p.Z())); }));
      for (int z = 0; z < 2; ++z) {
        BRepBuilderAPI_MakeWire outline;
        outline.Add(side(z, i, j, 0));
        outline.Add(side(z, i + 1, j, 1));
        outline.Add(side(z, i, j + 1, 0));
        outline.Add(side(z, i, j, 1));
        const gp_Dir out = z ? gp_Dir(0, 0, 1) : gp_Dir(0, 0, -1);
        BRepBuilderAPI_MakeFace face(gp_Pln(gp_Pnt(0, 0, thick * z), out), outline.Wire());
        // The hole's loop runs clockwise about the face's normal.
        face.Add(BRepBuilderAPI_MakeWire(z ? TopoDS::Edge(circles[z].Reversed()) : circles[z]).Wire());
        builder.Add(shell, FacingOut(face.Face(), [&](const gp_Pnt&) { return gp_Vec(out); }));
      }
    }
  auto outside = [&](int i, int j, int alongY, const gp_Vec& out) {
    BRepBuilderAPI_MakeWire w;
    w.Add(side(0, i, j, alongY));
    w.Add(upright(i + (alongY ? 0 : 1), j + (alongY ? 1 : 0)));
    w.Add(side(1, i, j, alongY));
    w.Add(upright(i, j));
    builder.Add(shell, FacingOut(BRepBuilderAPI_MakeFace(w.Wire(), true).Face(), [&](const gp_Pnt&) { return out; }));
  };
  for (int i = 0; i < cols; ++i) {
    outside(i, 0, 0, gp_Vec(0, -1, 0));
    outside(i, rows, 0, gp_Vec(0, 1, 0));
  }
  for (int j = 0; j < rows; ++j) {
    outside(0, j, 1, gp_Vec(-1, 0, 0));
    outside(cols, j, 1, gp_Vec(1, 0, 0));
  }
  shell.Closed(true);
  TopoDS_Solid solid;
  builder.MakeSolid(solid);
  builder.Add(solid, shell);
  return solid;
}

// A part of one body per solid of the shape (or of the shape itself when it holds none), each
// with a feature owning its faces (MirrorPart). The bodies are written as they are, without the
// host's reading and check of them, which for a face of 10,000 loops takes a minute.
inline halvory::host::DocumentModel ShapePartModel(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> bodies;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) bodies.push_back(ex.Current());
  if (bodies.empty()) bodies.push_back(shape);
  return MirrorPart(bodies);
}

}  // namespace halvory::samples
