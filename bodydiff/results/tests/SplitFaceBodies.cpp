/*
 * Makes the test sheets in two ways: separate rectangles are fused so that they share what they
 * have in common, or one rectangle is cut by edges. The case table joins each single sheet with
 * its divided counterpart and the expected kind. LinkCandidates then takes the faces of such
 * bodies through the match, compare and link steps, so that a check can read its related faces
 * from the examined face.
 */
#include "bodydiff/results/tests/SplitFaceBodies.h"

#include <array>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include "bodydiff/BodyDiffOptions.h"

namespace halvory::test {

namespace {

TopoDS_Shape SheetRectangle(double x0, double x1, double y0, double y1)
{
    // The plane's own axes are the world x and y axes, so the parameter bounds are plain
    // coordinates.
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), x0, x1, y0, y1).Face();
}

// The sheets fused into one body: where they touch they share edges and vertices.
TopoDS_Shape Glued(const std::vector<TopoDS_Shape>& sheets)
{
    // The general fuse keeps adjoining faces apart and only makes their common parts shared; a
    // union that merged coplanar faces would remove the split.
    BRepAlgoAPI_BuilderAlgo builder;
    TopTools_ListOfShape arguments;
    for (const TopoDS_Shape& s : sheets) arguments.Append(s);
    builder.SetArguments(arguments);
    builder.Build();
    return builder.Shape();
}

// The sheet cut by straight edges (each from a to b at z = 0).
TopoDS_Shape CutSheet(const TopoDS_Shape& sheet, const std::vector<std::array<double, 4>>& cuts)
{
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(sheet);
    for (const auto& c : cuts) tools.Append(BRepBuilderAPI_MakeEdge(gp_Pnt(c[0], c[1], 0), gp_Pnt(c[2], c[3], 0)).Edge());
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    return splitter.Shape();
}

}  // namespace

TopoDS_Shape SplitSheetHalfMovedAlongCut() { return Glued({SheetRectangle(0, 2, 0, 3), SheetRectangle(2, 4, 1, 4)}); }

// The cutting edge runs from y = -1 to 4, past the sheet's 0 to 3, so that it divides the face
// completely.
TopoDS_Shape SplitSheetHalfStretched() { return CutSheet(SheetRectangle(0, 5, 0, 3), {{2, -1, 2, 4}}); }

TopoDS_Shape SquareSheet() { return SheetRectangle(0, 4, 0, 4); }

// The only common point is (2, 2), so the two faces share a vertex but no edge.
TopoDS_Shape SheetsTouchingAtVertex() { return Glued({SheetRectangle(0, 2, 0, 2), SheetRectangle(2, 4, 2, 4)}); }

TopoDS_Shape RectangleSheetInThreeStrips() { return CutSheet(RectangleSheet(), {{1, -1, 1, 4}, {3, -1, 3, 4}}); }

const std::vector<SplitFaceCase>& SplitFaceCases()
{
    // A local static is built on the first call, so it is ready whenever the test registration
    // asks for it.
    static const std::vector<SplitFaceCase> cases = {
        {"CleanSplit", RectangleSheet, SplitRectangleSheet, 1},
        {"HalfMovedAlongCut", RectangleSheet, SplitSheetHalfMovedAlongCut, 2},
        {"HalfStretched", RectangleSheet, SplitSheetHalfStretched, 2},
        {"TouchingAtVertex", SquareSheet, SheetsTouchingAtVertex, 0},
        {"ThreeStrips", RectangleSheet, RectangleSheetInThreeStrips, 0},
    };
    return cases;
}

std::vector<Candidate> LinkCandidates(const MILFace& face, const std::vector<MILFace>& others, bool faceIsFirst)
{
    std::vector<Candidate> kept;
    for (const MILFace& other : others) {
        // The argument order decides which member of the candidate holds the examined face.
        Candidate c = faceIsFirst ? MakeCandidate(face, other, false) : MakeCandidate(other, face, false);
        if (!c.pair->SurfacesMatch(GetBodyDiffOptions().checkOrientation)) continue;
        c.pair->ComputeRelation();
        c.pair->Compare();
        // A rejected candidate ends with this iteration, so linking has to wait until keep is
        // known.
        if (!c.pair->keep) continue;
        c.pair->LinkToFaces();
        kept.push_back(std::move(c));
    }
    return kept;
}

}  // namespace halvory::test
