#include "platform/host/geometry/ValidityCheck.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace halvory::platform::geometry {
namespace {

TopoDS_Wire CircleLoop(double x, double y, double r) {
  gp_Circ c(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), r);
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c)).Wire();
}

// A rows x cols plate of round holes at a pitch of 10 in the plane z = 0; `extra` adds loops
// (as given: a hole must come reversed) after the regular ones.
TopoDS_Face Plate(int rows, int cols, const std::vector<TopoDS_Wire>& extra = {}) {
  BRepBuilderAPI_MakePolygon outer(gp_Pnt(0, 0, 0), gp_Pnt(10.0 * cols, 0, 0),
                                   gp_Pnt(10.0 * cols, 10.0 * rows, 0), gp_Pnt(0, 10.0 * rows, 0),
                                   true);
  BRepBuilderAPI_MakeFace make(gp_Pln(gp::XOY()), outer.Wire());
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      make.Add(TopoDS::Wire(CircleLoop(10.0 * j + 5, 10.0 * i + 5, 2.0).Reversed()));
  for (const TopoDS_Wire& w : extra) make.Add(w);
  return make.Face();
}

TopoDS_Shape Slab(const TopoDS_Face& face) {
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 3)).Shape();
}

TopoDS_Wire Hole(double x, double y, double r) {
  return TopoDS::Wire(CircleLoop(x, y, r).Reversed());
}

TEST(ValidityCheck, AnswersAsTheAnalyzerOnPlatesAndInjectedFaults) {
  // A figure-eight loop crosses itself.
  BRepBuilderAPI_MakePolygon eight(gp_Pnt(41, 41, 0), gp_Pnt(44, 44, 0), gp_Pnt(44, 41, 0),
                                   gp_Pnt(41, 44, 0), true);
  struct Case {
    std::string name;
    std::vector<TopoDS_Wire> extra;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"plain plate", {}, true},
      // Boxes meet but the circles keep apart: checked as a pair, still valid.
      {"close holes", {Hole(10, 10, 0.9), Hole(11.5, 11.5, 0.9)}, true},
      {"two holes overlap", {Hole(10, 10, 1.0), Hole(11, 10, 1.0)}, false},
      {"hole outside the outer loop", {Hole(-20, -20, 2.0)}, false},
      {"hole in a hole", {Hole(10, 10, 1.2), Hole(10, 10, 0.6)}, false},
      {"hole touches the outer loop", {Hole(0, 10, 1.0)}, false},
      {"hole turned the wrong way", {CircleLoop(10, 10, 1.0)}, false},
      {"loop crosses itself", {TopoDS::Wire(eight.Wire().Reversed())}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Face face = Plate(6, 8, c.extra);
    for (const TopoDS_Shape& shape : {TopoDS_Shape(face), Slab(face)}) {
      const bool analyzer = BRepCheck_Analyzer(shape).IsValid();
      EXPECT_EQ(analyzer, c.valid);
      ValidityWork work;
      EXPECT_EQ(CheckShapeValidity(shape, &work), analyzer);
      EXPECT_GE(work.manyLoopFaces, 1);
      // A valid shape is answered by the parts alone; a fault sends it to the analyzer.
      EXPECT_EQ(work.fullCheck, !c.valid);
    }
  }
}

TEST(ValidityCheck, FaultsOutsideTheManyLoopFacesAreFound) {
  // The plate's faces are sound; a face of few loops elsewhere in the compound is not.
  BRepBuilderAPI_MakePolygon outer(gp_Pnt(0, 0, 5), gp_Pnt(4, 0, 5), gp_Pnt(4, 4, 5),
                                   gp_Pnt(0, 4, 5), true);
  BRepBuilderAPI_MakeFace bad(gp_Pln(gp_Ax3(gp_Pnt(0, 0, 5), gp::DZ())), outer.Wire());
  bad.Add(CircleLoop(2, 2, 1));  // turned as an outer loop, not as a hole
  TopoDS_Compound both;
  BRep_Builder b;
  b.MakeCompound(both);
  b.Add(both, Slab(Plate(6, 8)));
  b.Add(both, bad.Face());
  const bool analyzer = BRepCheck_Analyzer(both).IsValid();
  EXPECT_FALSE(analyzer);
  EXPECT_EQ(CheckShapeValidity(both), analyzer);
  // Shapes without a many-loop face go to the analyzer directly.
  ValidityWork work;
  TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
  EXPECT_TRUE(CheckShapeValidity(box, &work));
  EXPECT_EQ(work.manyLoopFaces, 0);
  EXPECT_TRUE(work.fullCheck);
}

// Faces found sound before are taken as sound, every other face and every shell and solid is
// checked as the analyzer checks it: faults in new faces, in how the faces close (a missing
// face, a face turned over) are found whatever faces were sound.
TEST(ValidityCheck, BesideSoundFacesTheRestIsCheckedAsTheAnalyzerDoes) {
  const TopoDS_Shape slab = Slab(Plate(6, 8));
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
  TopTools_MapOfShape slabFaces, boxFaces;
  for (TopExp_Explorer ex(slab, TopAbs_FACE); ex.More(); ex.Next()) slabFaces.Add(ex.Current());
  for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next()) boxFaces.Add(ex.Current());
  BRep_Builder b;
  auto withFace = [&](const TopoDS_Face& face) {
    TopoDS_Compound both;
    b.MakeCompound(both);
    b.Add(both, slab);
    b.Add(both, face);
    return TopoDS_Shape(both);
  };
  BRepBuilderAPI_MakePolygon square(gp_Pnt(0, 0, 5), gp_Pnt(4, 0, 5), gp_Pnt(4, 4, 5), gp_Pnt(0, 4, 5), true);
  BRepBuilderAPI_MakeFace bad(gp_Pln(gp_Ax3(gp_Pnt(0, 0, 5), gp::DZ())), square.Wire());
  bad.Add(CircleLoop(2, 2, 1));  // turned as an outer loop, not as a hole
  BRepBuilderAPI_MakeFace good(gp_Pln(gp_Ax3(gp_Pnt(0, 0, 5), gp::DZ())), square.Wire());
  // The box's faces in a solid of their own, one left out or one turned over.
  auto boxWith = [&](bool leaveOut, bool turn) {
    TopoDS_Shell shell;
    b.MakeShell(shell);
    int n = 0;
    for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next(), ++n) {
      if (n == 0 && leaveOut) continue;
      b.Add(shell, n == 0 && turn ? ex.Current().Reversed() : ex.Current());
    }
    TopoDS_Solid solid;
    b.MakeSolid(solid);
    b.Add(solid, shell);
    return TopoDS_Shape(solid);
  };
  struct Case {
    const char* name;
    TopoDS_Shape shape;
    const TopTools_MapOfShape* sound;
  } const cases[] = {
      {"a sound slab, every face known", slab, &slabFaces},
      {"a new sound face beside known ones", withFace(good.Face()), &slabFaces},
      {"a new faulty face beside known ones", withFace(bad.Face()), &slabFaces},
      {"a face missing from a solid of known faces", boxWith(true, false), &boxFaces},
      {"a face of a solid turned over", boxWith(false, true), &boxFaces},
      {"the box, every face known", box, &boxFaces},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckShapeValidityBeside(c.shape, *c.sound), BRepCheck_Analyzer(c.shape).IsValid());
    EXPECT_EQ(CheckShapeValidityBeside(c.shape, TopTools_MapOfShape()), BRepCheck_Analyzer(c.shape).IsValid());
  }
}

TEST(ValidityCheck, WorkGrowsLinearlyWithTheHoles) {
  // Each hole of each many-loop face is one small face; twice the holes, twice the checks.
  ValidityWork small, large;
  ASSERT_TRUE(CheckShapeValidity(Slab(Plate(10, 10)), &small));
  ASSERT_TRUE(CheckShapeValidity(Slab(Plate(10, 20)), &large));
  EXPECT_FALSE(small.fullCheck);
  EXPECT_FALSE(large.fullCheck);
  EXPECT_EQ(small.manyLoopFaces, 2);
  EXPECT_EQ(small.loopFaceChecks, 2 * 100);
  EXPECT_EQ(large.loopFaceChecks, 2 * 200);
}

}  // namespace
}  // namespace halvory::platform::geometry
