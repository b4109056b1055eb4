#pragma once

// Planar sheets for the split and merged face tests: one face of one body against the faces of
// another that cover it, made with OCCT's splitter and general fuse so that the faces of one
// body share their edges and vertices as a modeller's would. With the single rectangle of
// FaceDiffBodies.h ([0, 4] x [0, 3] at z = 0) and its split at x = 2 (SplitRectangleSheet).

#include <TopoDS_Shape.hxx>

#include <ostream>
#include <vector>

#include "MIL/Common/KMIL/MILFace.h"
#include "bodydiff/facediff/tests/FaceDiffBodies.h"

namespace halvory::test {

// The split rectangle whose right half was moved by 1 along the cut: the halves [0, 2] x [0, 3]
// and [2, 4] x [1, 4] meet along x = 2 for y in [1, 3].
TopoDS_Shape SplitSheetHalfMovedAlongCut();
// The split rectangle whose right half reaches x = 5: the same corner count, one corner moved.
TopoDS_Shape SplitSheetHalfStretched();
// A square [0, 4] x [0, 4], and the squares [0, 2] x [0, 2] and [2, 4] x [2, 4] of one sheet
// meeting at the vertex (2, 2) only.
TopoDS_Shape SquareSheet();
TopoDS_Shape SheetsTouchingAtVertex();
// The rectangle cut at x = 1 and x = 3 into three strips.
TopoDS_Shape RectangleSheetInThreeStrips();

// One face of one body against the faces of another body that cover it, and the kind a
// split-face check gives (0: no pair).
struct SplitFaceCase {
    const char* name;
    TopoDS_Shape (*single)();
    TopoDS_Shape (*split)();
    int kind;
};
const std::vector<SplitFaceCase>& SplitFaceCases();
inline void PrintTo(const SplitFaceCase& c, std::ostream* out) { *out << c.name; }

// Candidate pairs of face against each of others as the engine makes and keeps them (surfaces
// matched, compared, kept), linked to their faces; face is the first face of each pair when faceIsFirst,
// else the second. The candidates belong to the caller.
std::vector<Candidate> LinkCandidates(const MILFace& face, const std::vector<MILFace>& others, bool faceIsFirst);

}  // namespace halvory::test
