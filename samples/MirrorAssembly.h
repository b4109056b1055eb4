// The assembly the symmetry check is shown on, as file name and model pairs (parts first): across
// the Right Plane (x = 0) a wedge and its mirror image, two blocks, a two-body part and a
// two-body part whose second body is taller (no partner), a wedge without partner, a block across
// the plane, a hidden block, and a sub-assembly holding a block whose partner is a top-level
// block. Shared by the sample generator and the symmetry tests.
#pragma once

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/app/DocumentModel.h"

namespace halvory::samples {

// A part of the shapes, one body each, every face tagged and owned by one feature per body.
inline host::DocumentModel MirrorPart(const std::vector<TopoDS_Shape>& shapes) {
  host::DocumentModel m = host::DocumentModel::MakeNew(host::kDocPart);
  for (size_t i = 0; i < shapes.size(); ++i) {
    host::BodyRecord b;
    b.name = "Body" + std::to_string(i + 1);
    std::ostringstream os;
    BRepTools::Write(shapes[i], os);
    b.brep = os.str();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shapes[i], TopAbs_FACE, faces);
    host::FeatureRecord f;
    f.id = m.NextFeatureId();
    f.typeName = "Imported";
    f.name = "Imported" + std::to_string(i + 1);
    f.bodyIndex = long(i);
    for (int k = 0; k < faces.Extent(); ++k) {
      const std::uint64_t tag = (std::uint64_t(i + 1) << 32) | std::uint64_t(k + 1);
      b.faceTags.push_back(tag);
      f.faceTags.push_back(tag);
    }
    m.bodies.push_back(b);
    m.features.push_back(f);
  }
  return m;
}

inline host::ComponentRecord MirrorComponent(const std::string& name, const std::string& path, double x, double y,
                                             double z = 0) {
  host::ComponentRecord c;
  c.name = name;
  c.path = path;
  c.configuration = "Default";
  c.transform[9] = x;
  c.transform[10] = y;
  c.transform[11] = z;
  return c;
}

inline std::vector<std::pair<std::string, host::DocumentModel>> MirrorAssemblyFiles() {
  // An L of two boxes, not symmetric in itself, and its mirror image in x = 0.
  const TopoDS_Shape wedge = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(0.04, 0.01, 0.01).Shape(),
                                              BRepPrimAPI_MakeBox(0.01, 0.03, 0.01).Shape())
                                 .Shape();
  gp_Trsf mirror;
  mirror.SetMirror(gp_Ax2(gp::Origin(), gp::DX()));
  const TopoDS_Shape wedgeLeft = BRepBuilderAPI_Transform(wedge, mirror, true).Shape();
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-0.01, -0.01, -0.01), 0.02, 0.02, 0.02).Shape();
  const TopoDS_Shape small = BRepPrimAPI_MakeBox(gp_Pnt(-0.005, 0.03, 0), 0.01, 0.01, 0.01).Shape();
  const TopoDS_Shape tall = BRepPrimAPI_MakeBox(gp_Pnt(-0.005, 0.03, 0), 0.01, 0.01, 0.02).Shape();

  std::vector<std::pair<std::string, host::DocumentModel>> files;
  files.emplace_back("mirror-wedge.crvprt", MirrorPart({wedge}));
  files.emplace_back("mirror-wedge-left.crvprt", MirrorPart({wedgeLeft}));
  files.emplace_back("mirror-block.crvprt", MirrorPart({block}));
  files.emplace_back("mirror-duo.crvprt", MirrorPart({block, small}));
  files.emplace_back("mirror-duo-odd.crvprt", MirrorPart({block, tall}));

  host::DocumentModel sub = host::DocumentModel::MakeNew(host::kDocAssembly);
  sub.components = {MirrorComponent("mirror-block-6", "mirror-block.crvprt", 0.25, 0)};
  files.emplace_back("mirror-sub.crvasm", sub);

  host::DocumentModel top = host::DocumentModel::MakeNew(host::kDocAssembly);
  top.components = {
      MirrorComponent("mirror-wedge-1", "mirror-wedge.crvprt", 0.1, 0),
      MirrorComponent("mirror-wedge-left-1", "mirror-wedge-left.crvprt", -0.1, 0),
      MirrorComponent("mirror-block-1", "mirror-block.crvprt", 0.2, 0),
      MirrorComponent("mirror-block-2", "mirror-block.crvprt", -0.2, 0),
      MirrorComponent("mirror-duo-1", "mirror-duo.crvprt", 0.4, 0),
      MirrorComponent("mirror-duo-odd-1", "mirror-duo-odd.crvprt", -0.4, 0),
      MirrorComponent("mirror-wedge-2", "mirror-wedge.crvprt", 0.1, 0.3),
      MirrorComponent("mirror-block-3", "mirror-block.crvprt", 0, 0.5),
      MirrorComponent("mirror-block-4", "mirror-block.crvprt", -0.3, 0.2),
      MirrorComponent("mirror-sub-1", "mirror-sub.crvasm", 0, -0.3),
      MirrorComponent("mirror-block-5", "mirror-block.crvprt", -0.25, -0.3),
  };
  top.components[8].hidden = true;
  top.components[9].children = sub.components;
  files.emplace_back("mirror-assembly.crvasm", top);
  return files;
}

}  // namespace halvory::samples
