// The modeller's validity check, with faces that hold many loops checked in time linear in
// their loops. Internal to the geometry side: OCCT types appear here.
#pragma once

#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Shape.hxx>

namespace halvory::platform::geometry {

// What the last check did, for tests and profiles.
struct ValidityWork {
  int manyLoopFaces = 0;    // faces checked loop by loop
  int loopFaceChecks = 0;   // small faces (outer loop with one or two inner loops) checked
  bool fullCheck = false;   // the whole shape went through the analyzer as it stands
};

// Answers exactly what BRepCheck_Analyzer(shape).IsValid() answers. A face with more than
// `kManyLoops` loops is checked as small faces of its outer loop with each inner loop, and with
// each pair of inner loops whose boxes meet, on the same surface; the rest of the shape is
// checked with those faces split into groups of loops. When any part of that finds a fault or
// does not apply, the whole shape goes through the analyzer as it stands.
bool CheckShapeValidity(const TopoDS_Shape& shape, ValidityWork* work = nullptr);

// True when the shape has a many-loop face and the checks in parts find it valid; false
// otherwise (then only the analyzer itself can tell).
bool ValidInParts(const TopoDS_Shape& shape, ValidityWork* work = nullptr);

inline constexpr int kManyLoops = 32;

// CheckShapeValidity for a shape whose faces in `sound` a check found valid before (each as
// placed: a face there, with its loops, edges and vertices in it, answers as it did then): the
// other faces are checked with what they hold, and every shell and solid as a whole. The faces
// a change of a body left alone are not checked again.
bool CheckShapeValidityBeside(const TopoDS_Shape& shape, const TopTools_MapOfShape& sound);

}  // namespace halvory::platform::geometry
