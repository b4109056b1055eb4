// Open CASCADE's side of the geometry compare benches: the
// modeller's sample models as the host imports them and copies drilled through them, the bodies
// a document holds, and OCCT's own Cut and Common of the same solids with their volumes.
#pragma once

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/tests/VolumeOracle.h"
#include "platform/host/IBody2.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::bench {

// Where the modeller's sample models are installed.
inline const char* const kOcctSamples = "/usr/share/opencascade/data/occ/";

// GProp's volume to a relative error of 1e-9, as the tests' oracle integrates it.
inline double Volume(const TopoDS_Shape& shape) { return test::PreciseVolume(shape); }

inline std::vector<TopoDS_Shape> Solids(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> out;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) out.push_back(ex.Current());
  return out;
}

inline int FaceCount(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  return faces.Extent();
}

inline TopoDS_Shape Scaled(const TopoDS_Shape& shape, double factor) {
  if (factor == 1.0) return shape;
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), factor);
  return BRepBuilderAPI_Transform(shape, scale, true).Shape();
}

// The factor that brings the shape's box diagonal to the host modeller's working size (100).
inline double WorkSize(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  return 100.0 / gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1));
}

// OCCT's operation as the tool makes it: each solid of the first against all of the second at
// once (a part's solids may overlap one another, which one compound of them would not allow).
// The volume of the result, solid by solid (GProp's error bound holds for each solid, not for
// a compound of them); done is cleared when an operation fails.
inline double OcctOperation(const TopoDS_Shape& first, const TopoDS_Shape& second, bool subtract, double factor = 1.0,
                            bool* done = nullptr) {
  double volume = 0;
  TopTools_ListOfShape tools;
  for (const TopoDS_Shape& s : Solids(second)) tools.Append(Scaled(s, factor));
  for (const TopoDS_Shape& f : Solids(first)) {
    TopTools_ListOfShape args;
    args.Append(Scaled(f, factor));
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (subtract) op = std::make_unique<BRepAlgoAPI_Cut>();
    else op = std::make_unique<BRepAlgoAPI_Common>();
    op->SetArguments(args);
    op->SetTools(tools);
    op->SetRunParallel(false);
    op->Build();
    if (op->IsDone())
      for (const TopoDS_Shape& piece : Solids(op->Shape())) volume += Volume(piece);
    else if (done)
      *done = false;
  }
  return volume / (factor * factor * factor);
}

// A model of the modeller's samples in metres (its numbers are millimetres), mended when it
// fails the modeller's check, as the host imports it; null when it is not installed.
inline TopoDS_Shape SampleModel(const std::string& name) {
  TopoDS_Shape shape;
  BRep_Builder builder;
  if (!BRepTools::Read(shape, (std::string(kOcctSamples) + name).c_str(), builder)) return shape;
  gp_Trsf toMetres;
  toMetres.SetScale(gp_Pnt(0, 0, 0), 0.001);
  shape = BRepBuilderAPI_Transform(shape, toMetres, true).Shape();
  if (!BRepCheck_Analyzer(shape).IsValid()) {
    ShapeFix_Shape fix(shape);
    fix.Perform();
    shape = fix.Shape();
  }
  return shape;
}

// The model drilled through the middle of its box along its longest side, a fifth of the box's
// smaller width across.
inline TopoDS_Shape Drilled(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  double lo[3], hi[3];
  box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  const double e[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  const int axis = e[0] >= e[1] && e[0] >= e[2] ? 0 : e[1] >= e[2] ? 1 : 2;
  double width = 1e300;
  for (int i = 0; i < 3; ++i)
    if (i != axis) width = std::min(width, e[i]);
  gp_Pnt base((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
  double start[3] = {base.X(), base.Y(), base.Z()};
  start[axis] = lo[axis] - 0.1 * e[axis];
  const gp_Dir direction(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0);
  const TopoDS_Shape drill =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(start[0], start[1], start[2]), direction), width / 10, 1.2 * e[axis]).Shape();
  // Each solid on its own: the solids of a part may overlap one another.
  BRep_Builder builder;
  TopoDS_Compound drilled;
  builder.MakeCompound(drilled);
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next())
    for (TopExp_Explorer piece(BRepAlgoAPI_Cut(ex.Current(), drill).Shape(), TopAbs_SOLID); piece.More(); piece.Next())
      builder.Add(drilled, piece.Current());
  return drilled;
}

// A document's bodies as OCCT reads them back, as the tests' oracle has them.
using test::HeldBodies;
using test::ShapeOf;

}  // namespace halvory::bench
