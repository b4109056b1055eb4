// The shape description of a changed face pair of the geometry comparison: for the face of the
// first document and its counterpart in the second, their numbers, perimeters, areas, edge and
// loop counts, surface kinds and the parameters of their analytic surfaces, read from the host
// and written in the user's units. The record becomes comparison rows (name, face 1's text,
// face 2's text) for the result tree's details list and the report, and fills the face
// details dialog.
#pragma once

#include "featuremodel/qmCompareInfo.h"
#include "platform/mfc/CString.h"

class qmnvtCvFace;
class qmCvAngleUnit;
class qmCvLengthUnit;
struct qmLengthUnitOpt;
struct qmAngleUnitOpt;

// New length and angle formatters on the host application in the tool's unit options (the
// caller deletes them).
qmCvLengthUnit* NewNvtLengthUnit();
qmCvAngleUnit* NewNvtAngleUnit();

// Messages of the surface kinds and the record's rows (the tool's language file).
enum : int {
  kFpdFace1Caption = 257,
  kFpdFace2Caption = 258,
  kFpdRowIds = 2856,
  kFpdRowPerimeter = 2857,
  kFpdRowArea = 2858,
  kFpdRowLoops = 2859,
  kFpdRowEdges = 2860,
  kFpdRowSurface = 2861,
  kFpdRowNormal = 2862,
  kFpdRowOrigin = 2863,
  kFpdRowAxis = 2864,
  kFpdRowRadius = 2865,
  kFpdRowHalfAngle = 2866,
  kFpdRowCentre = 2867,
  kFpdRowMajorRadius = 2868,
  kFpdRowMinorRadius = 2869,
};

// The message of a host surface type code (4001 to 4010); 0 for any other code.
int FacePairSurfaceTypeMessage(int surfaceType);

// The sum of the lengths of the face's edges, each over its curve's own parameters; 0 for a
// face without edges or without a face interface.
double ComputeFacePerimeter(qmnvtCvFace* face);

class CFacePairDetails {
 public:
  // One face's values.
  struct Face {
    int id = 0;
    double perimeter = 0;
    CString perimeterText;
    double area = 0;
    CString areaText;
    int edgeCount = 0;
    int loopCount = 0;
    int surfaceType = 0;
    CString surfaceTypeName;
    double plane[6] = {};
    double cylinder[7] = {};
    CString cylinderRadiusText;
    double cone[8] = {};
    CString coneRadiusText, coneAngleText;
    double sphere[4] = {};
    CString sphereRadiusText;
    double torus[8] = {};
    CString torusMajorText, torusMinorText;
    // Point (3), axis (3) and two further values, which the host leaves 0.
    double revolution[8] = {};
  };

  CFacePairDetails() = default;
  ~CFacePairDetails();
  CFacePairDetails(const CFacePairDetails&) = delete;
  CFacePairDetails& operator=(const CFacePairDetails&) = delete;

  // Fills the record from both faces, under the tool's units; with a face missing the record
  // keeps its zeros and empty texts.
  void Compute(qmnvtCvFace* face1, qmnvtCvFace* face2);
  // Builds the rows once (nothing when they exist) and answers the record.
  CFacePairDetails& BuildCompareRows();
  // Deletes the rows; the array is back to room for 10, step 1.
  void ClearRows();

  Face face[2];
  qmCompareInfoList rows;
  // The application's unit options the texts were made with (not owned).
  qmLengthUnitOpt* lengthOptions = nullptr;
  qmAngleUnitOpt* angleOptions = nullptr;

 private:
  void AddRow(int message, const CString& text1, const CString& text2);
  void AddTripleRow(int message, const double* values1, const double* values2);
  // A point row (`message`) from the first three values of each face's block, and the axis row
  // from the next three.
  void AddPointAxisRows(int message, const double* values1, const double* values2);
};
