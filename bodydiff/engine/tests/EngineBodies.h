#pragma once

// Bodies and a fixture for the engine's tests: OCCT shapes handed to the stand-in host, the
// face groups of the array interface with the references they carry, and the checks that no
// comparison mark is left on a body.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "MIL/Common/KMIL/MILBody.h"
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/facediff/tests/FaceDiffBodies.h"

struct IEdge;

namespace halvory::test {

// A block [0, 10] x [0, 20] x [0, height], and one [0, dx] x [0, dy] x [0, dz].
TopoDS_Shape Block(double height);
TopoDS_Shape BoxShapeOf(double dx, double dy, double dz);
// The plate [0, 20] x [0, 20] x [0, 2] with a through hole of the radius about (x, 10).
TopoDS_Shape PlateWithHoleOfRadius(double radius, double x = 10);
// A cylinder of radius 5 and height 10 on the z axis, analytic or converted to B-splines.
TopoDS_Shape Cylinder(bool bspline);
// A prism 10 deep along y over the profile x in [0, 10], z in [0, 30] whose top is straight or
// an arc bulging up by 2.
TopoDS_Shape ProfilePrism(bool arcTop);
// An L-shaped bracket (80 x 40 base of 6, upright 40 high, two holes of radius 4), with or
// without a fillet of radius 4 in the inner corner.
TopoDS_Shape Bracket(bool fillet);

std::vector<IFace2*> HostFaces(const MILBody& body);

// The groups the array interface hands out; the destructor releases every pointer and deletes
// the arrays as a caller must.
struct FaceGroups {
    int nIdentical = -1, nModified = -1, nOnly1 = -1, nOnly2 = -1;
    IFace2** identical1 = nullptr;
    IFace2** identical2 = nullptr;
    IFace2** modified1 = nullptr;
    IFace2** modified2 = nullptr;
    IFace2** only1 = nullptr;
    IFace2** only2 = nullptr;
    ~FaceGroups();
    // How often the face occurs in the first-side (or second-side) groups.
    int Occurrences(IFace2* face, bool firstSide) const;
    bool AllNull() const;
};

struct EdgeGroups {
    int nIdentical = -1, nModified = -1, nOnly1 = -1, nOnly2 = -1;
    IEdge** identical1 = nullptr;
    IEdge** identical2 = nullptr;
    IEdge** modified1 = nullptr;
    IEdge** modified2 = nullptr;
    IEdge** only1 = nullptr;
    IEdge** only2 = nullptr;
    ~EdgeGroups();
};

bool CompareFaceArrays(const MILBody& first, const MILBody& second, FaceGroups& groups);
bool CompareBodyArrays(const MILBody& first, const MILBody& second, FaceGroups& groups);

// Deletes the pairs and edge pairs of the record.
void FreeResult(BdfResult& result);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    MILBody Make(const TopoDS_Shape& shape);
    // No comparison text under any of the comparison's names, with any of the prefixes used,
    // on a face or an edge of the body.
    static void ExpectNoMarks(const MILBody& body);
    // Whether the four definitions are gone (an attribute can no longer be attached).
    static bool DefinitionsReleased(const MILBody& body);

    BodyDiffOptions saved;
    std::vector<MILBody> bodies;
};

}  // namespace halvory::test
