// Plates with grids of round holes, made as a holed face swept up (no Boolean), and part
// documents of any shape's bodies written as they stand: the geometry compare samples of 10,000
// faces and the geometry compare benches' parts.
#pragma once

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Circ.hxx>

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
