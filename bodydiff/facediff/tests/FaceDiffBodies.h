#pragma once

// OCCT bodies handed to the stand-in host for the face comparison tests, and a fixture that
// defines the comparison's attributes, makes candidate pairs as the engine makes them and
// frees every record and attribute the tests leave behind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "bodydiff/BDiffSurfParams.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/facediff/FaceDiff.h"
#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"

namespace halvory::test {

MILBody BodyOfShape(const TopoDS_Shape& shape);
TopoDS_Shape Moved(const TopoDS_Shape& shape, double dx, double dy, double dz);

// A block [0, 10] x [0, 20] x [0, 30].
TopoDS_Shape BoxShape();
// A plate [0, 20] x [0, 20] x [0, 2] with a through hole of radius 3 about (10, 10).
TopoDS_Shape PlateWithHole();
// A cylinder of radius 3 about (10, 10) standing on z = 2, 4 high.
TopoDS_Shape BossOnPlateAxis();
// A rectangle sheet [0, 4] x [0, 3] at z = 0, and the same sheet split by the line x = 2.
TopoDS_Shape RectangleSheet();
TopoDS_Shape SplitRectangleSheet();
// A bumped B-spline sheet over [0, 4] x [0, 3].
TopoDS_Shape BSplineSheet();
// The same surface with an extra knot in u: other spline data, the same shape.
TopoDS_Shape BSplineSheetRefined();
// A plate [0, n] x [0, n] x [0, 0.5] with n x n holes of radius 0.3 at the cell centres.
TopoDS_Shape PerforatedPlate(int n);

// The face of the body nearest to the point.
MILFace FaceNear(const MILBody& body, double x, double y, double z);
std::vector<MILFace> FacesOfBody(const MILBody& body);

// A pair as the engine makes it: kind, host boxes and parameter records filled in.
struct Candidate {
    std::unique_ptr<BDiffSurfParams> params1;
    std::unique_ptr<BDiffSurfParams> params2;
    std::unique_ptr<FaceDiff> pair;
};
Candidate MakeCandidate(const MILFace& first, const MILFace& second, bool tolerant);

// The number of records on the face's edges and their statuses, in edge order.
std::vector<int> RecordStatuses(const MILFace& face);

class FaceDiffTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Keeps the body so that its records and attributes are freed at the end.
    MILBody Track(const MILBody& body);
    MILBody Track(const TopoDS_Shape& shape) { return Track(BodyOfShape(shape)); }

    // SurfacesMatch with the orientation option, then ComputeRelation, Compare and, for kept
    // pairs, RecordEdgePairs; false when the surfaces do not match.
    static bool Drive(FaceDiff& pair);

    BodyDiffOptions saved;
    std::string prefix;
    std::vector<MILBody> bodies;
};

}  // namespace halvory::test
