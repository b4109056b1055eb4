// STL meshes as bodies: the file's triangles become planar faces joined at shared corners, in
// time linear in the triangles. Internal to the geometry side: OCCT types appear here.
#pragma once

#include <string>

#include <TopoDS_Shape.hxx>

namespace halvory::platform::geometry {

// Reads an ASCII or binary STL file into one shape of planar triangle faces. Corners closer
// than `tolerance` are one vertex; a side shared by two triangles is one edge; triangles whose
// corners coincide or lie on a line are dropped. The faces of each connected piece are turned
// one way where the piece allows it and form a shell (closed when every edge has two faces); a
// lone triangle stays a face. One piece gives its shell, several a compound of them. Answers a
// null shape for a file that holds no triangle or a point that is not a finite number.
TopoDS_Shape ReadStlShape(const std::string& path, double tolerance);

}  // namespace halvory::platform::geometry
