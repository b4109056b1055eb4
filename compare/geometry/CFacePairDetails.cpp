/*
 * Collects the figures and formatted texts of two faces and turns them into rows for a
 * side-by-side table. Compute asks the host for area, perimeter, counts and surface parameters and
 * formats them with units set up from the application's options; BuildCompareRows then works from
 * the stored values. The object owns the rows and Compute clears them, so a new pair needs Compute
 * before BuildCompareRows. Host interfaces are fetched and released within one call; none is kept.
 */
#include "compare/geometry/CFacePairDetails.h"

#include <memory>
#include <vector>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICurve.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISurface.h"
#include "ui/ResourceStrings.h"

namespace {

// The face interface of a record's entity, with one reference; null when it has none.
IFace2* FpdFace(qmnvtCvFace* face) {
  IEntity* entity = face ? face->GetEntity() : nullptr;
  IFace2* result = nullptr;
  if (entity && FAILED(entity->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&result)))) result = nullptr;
  return result;
}

CString FpdText(int message) {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  return LoadResString(message);
}

CString FpdNumbered(int message, int number) {
  CString text;
  text.Format(FpdText(message).GetString(), number);
  return text;
}

CString FpdTriple(const double* v) {
  CString text;
  // Four decimals already need six characters, so the width of 2 never pads: (0, 0, 1) reads
  // (0.0000, 0.0000, 1.0000). The numbers are printed as the host gives them, without unit
  // conversion.
  text.Format("(%2.4f, %2.4f, %2.4f)", v[0], v[1], v[2]);
  return text;
}

CString FpdCount(int n) {
  CString text;
  text.Format("%d", n);
  return text;
}

}  // namespace

// The caller owns the unit. The application's options, where there are any, are applied after
// construction; without them the unit keeps what its constructor set.
qmCvLengthUnit* NewNvtLengthUnit() {
  ICorvane* host = m_pTheApp ? m_pTheApp->GetCVptr() : nullptr;
  auto* unit = host ? new qmCvLengthUnit(*host) : new qmCvLengthUnit();
  if (qmLengthUnitOpt* options = m_pTheApp ? m_pTheApp->GetLengthUnitOpt() : nullptr) unit->ApplyUnitSettings(*options);
  return unit;
}

qmCvAngleUnit* NewNvtAngleUnit() {
  ICorvane* host = m_pTheApp ? m_pTheApp->GetCVptr() : nullptr;
  auto* unit = host ? new qmCvAngleUnit(*host) : new qmCvAngleUnit();
  if (qmAngleUnitOpt* options = m_pTheApp ? m_pTheApp->GetAngleUnitOpt() : nullptr)
    unit->ApplyAngleOptions(options->unitKind, options->decimalPlaces);
  return unit;
}

// 0 stands for a kind without a name; Compute then leaves the name empty.
int FacePairSurfaceTypeMessage(int surfaceType) {
  switch (surfaceType) {
    case HOST_SURFACE_PLANE: return 151;
    case HOST_SURFACE_CYLINDER: return 152;
    case HOST_SURFACE_CONE: return 156;
    case HOST_SURFACE_SPHERE: return 153;
    case HOST_SURFACE_TORUS: return 154;
    case HOST_SURFACE_BSPLINE: return 155;
    case HOST_SURFACE_OTHER: return 164;
    case HOST_SURFACE_OFFSET: return 165;
    case HOST_SURFACE_EXTRUSION: return 163;
    case HOST_SURFACE_REVOLUTION: return 162;
    default: return 0;
  }
}

// Adds up the lengths of the edges' curves between the parameters in params[6] and params[7]. An
// edge without a curve, or whose length call fails, adds nothing: edges of 0.02, 0.01, 0.02 and
// 0.01 give 0.06, or 0.05 if the last one fails.
double ComputeFacePerimeter(qmnvtCvFace* face) {
  IFace2* f = FpdFace(face);
  if (!f) return 0;
  double sum = 0;
  long count = 0;
  f->GetEdgeCount(&count);
  if (count > 0) {
    // The entries start as null, so slots that GetEdges leaves unfilled are skipped; each filled
    // one holds a reference that is released in the loop.
    std::vector<IEdge*> edges(size_t(count), nullptr);
    f->GetEdges(count, edges.data());
    for (IEdge* edge : edges) {
      if (!edge) continue;
      ICurve* curve = nullptr;
      double params[12] = {};
      edge->IGetCurve(&curve);
      edge->IGetCurveParams(params);
      if (curve) {
        double length = 0;
        if (SUCCEEDED(curve->GetLength(params[6], params[7], &length))) sum += length;
        curve->Release();
      }
      edge->Release();
    }
  }
  f->Release();
  return sum;
}

CFacePairDetails::~CFacePairDetails() { ClearRows(); }

void CFacePairDetails::ClearRows() {
  for (int i = 0; i < rows.GetSize(); ++i) delete rows[i];
  rows = qmCompareInfoList(10, 1);
}

void CFacePairDetails::Compute(qmnvtCvFace* face1, qmnvtCvFace* face2) {
  ClearRows();
  // Reset ahead of the null test: with either face null both sides stay at their defaults, even if
  // the other face exists.
  face[0] = Face();
  face[1] = Face();
  lengthOptions = nullptr;
  angleOptions = nullptr;
  if (!face1 || !face2) return;

  std::unique_ptr<qmCvLengthUnit> length(NewNvtLengthUnit());
  std::unique_ptr<qmCvAngleUnit> angle(NewNvtAngleUnit());
  if (m_pTheApp) {
    lengthOptions = m_pTheApp->GetLengthUnitOpt();
    angleOptions = m_pTheApp->GetAngleUnitOpt();
  }

  qmnvtCvFace* records[2] = {face1, face2};
  for (int k = 0; k < 2; ++k) {
    Face& d = face[k];
    // Stored before the interface is asked for, so a record whose face cannot be reached still has
    // its number.
    d.id = int(records[k]->GetFaceNumber());
    IFace2* f = FpdFace(records[k]);
    if (!f) {
      d.surfaceType = -1;
      continue;
    }
    f->GetArea(&d.area);
    d.areaText = length->FormatArea(d.area);
    long edges = 0, loops = 0;
    f->GetEdgeCount(&edges);
    f->GetLoopCount(&loops);
    d.edgeCount = int(edges);
    d.loopCount = int(loops);
    d.perimeter = ComputeFacePerimeter(records[k]);
    d.perimeterText = length->FormatValue(d.perimeter, true, false);
    VARIANT_BOOL opposite = 0;
    f->FaceInSurfaceSense(&opposite);

    ISurface* surface = nullptr;
    f->IGetSurface(&surface);
    // Stays -1 when the face gives no surface; the name and the parameter texts are then left
    // empty.
    d.surfaceType = -1;
    if (surface) {
      long code = -1;
      surface->Identity(&code);
      d.surfaceType = int(code);
      if (const int message = FacePairSurfaceTypeMessage(d.surfaceType)) d.surfaceTypeName = FpdText(message);
      switch (d.surfaceType) {
        case HOST_SURFACE_PLANE:
          surface->get_IPlaneParams(d.plane);
          // The normal is turned round when the host reports the face as opposite to its surface:
          // (0, 0, 1) becomes (0, 0, -1). The values after the first three are left as they are.
          if (opposite)
            for (int i = 0; i < 3; ++i) d.plane[i] = -d.plane[i];
          break;
        case HOST_SURFACE_CYLINDER:
          surface->get_ICylinderParams(d.cylinder);
          // Index 6 follows three values for the origin and three for the axis. The cone adds its
          // half angle at 7, the torus has its major and minor radius at 6 and 7, and the sphere,
          // having no axis, has its radius at 3.
          d.cylinderRadiusText = length->FormatValue(d.cylinder[6], true, false);
          break;
        case HOST_SURFACE_CONE:
          surface->get_IConeParams(d.cone);
          d.coneRadiusText = length->FormatValue(d.cone[6], true, false);
          d.coneAngleText = angle->FormatValue(d.cone[7], true, false);
          break;
        case HOST_SURFACE_SPHERE:
          surface->get_ISphereParams(d.sphere);
          d.sphereRadiusText = length->FormatValue(d.sphere[3], true, false);
          break;
        case HOST_SURFACE_TORUS:
          surface->get_ITorusParams(d.torus);
          d.torusMajorText = length->FormatValue(d.torus[6], true, false);
          d.torusMinorText = length->FormatValue(d.torus[7], true, false);
          break;
        case HOST_SURFACE_REVOLUTION:
          // The host answers point and axis; the two further values stay 0.
          surface->get_IRevolutionParams(d.revolution);
          break;
        default:
          break;
      }
      surface->Release();
    }
    f->Release();
  }
}

void CFacePairDetails::AddRow(int message, const CString& text1, const CString& text2) {
  auto* row = new qmTplCompareStringInfo(text1, text2);
  row->name = FpdText(message);
  row->kind = 0;
  // A negative answer means the list did not take the row, which then still has to be deleted
  // here.
  if (rows.Add(row) < 0) delete row;
}

void CFacePairDetails::AddTripleRow(int message, const double* values1, const double* values2) {
  AddRow(message, FpdTriple(values1), FpdTriple(values2));
}

// Both arrays must hold at least six values: the point in 0 to 2 and the axis in 3 to 5.
void CFacePairDetails::AddPointAxisRows(int message, const double* values1, const double* values2) {
  AddTripleRow(message, values1, values2);
  AddTripleRow(kFpdRowAxis, values1 + 3, values2 + 3);
}

CFacePairDetails& CFacePairDetails::BuildCompareRows() {
  // A second call returns the rows already made; they are built anew after Compute has cleared
  // them.
  if (rows.GetSize() > 0) return *this;
  const Face& a = face[0];
  const Face& b = face[1];
  AddRow(kFpdRowIds, FpdNumbered(kFpdFace1Caption, a.id), FpdNumbered(kFpdFace2Caption, b.id));
  AddRow(kFpdRowPerimeter, a.perimeterText, b.perimeterText);
  AddRow(kFpdRowArea, a.areaText, b.areaText);
  AddRow(kFpdRowLoops, FpdCount(a.loopCount), FpdCount(b.loopCount));
  AddRow(kFpdRowEdges, FpdCount(a.edgeCount), FpdCount(b.edgeCount));
  AddRow(kFpdRowSurface, a.surfaceTypeName, b.surfaceTypeName);
  // The parameter rows follow face 1's kind; face 2's values come from the same kind's block,
  // which holds zeros and empty texts when face 2 is of another kind.
  switch (a.surfaceType) {
    // Six rows are common to all kinds. A plane adds one for 7, a sphere or revolution two for 8,
    // a cylinder three for 9, a cone or torus four for 10; a kind without a case stays at six.
    case HOST_SURFACE_PLANE:
      AddTripleRow(kFpdRowNormal, a.plane, b.plane);
      break;
    case HOST_SURFACE_CYLINDER:
      AddPointAxisRows(kFpdRowOrigin, a.cylinder, b.cylinder);
      AddRow(kFpdRowRadius, a.cylinderRadiusText, b.cylinderRadiusText);
      break;
    case HOST_SURFACE_CONE:
      AddPointAxisRows(kFpdRowOrigin, a.cone, b.cone);
      AddRow(kFpdRowRadius, a.coneRadiusText, b.coneRadiusText);
      AddRow(kFpdRowHalfAngle, a.coneAngleText, b.coneAngleText);
      break;
    case HOST_SURFACE_SPHERE:
      AddTripleRow(kFpdRowCentre, a.sphere, b.sphere);
      AddRow(kFpdRowRadius, a.sphereRadiusText, b.sphereRadiusText);
      break;
    case HOST_SURFACE_TORUS:
      AddPointAxisRows(kFpdRowCentre, a.torus, b.torus);
      AddRow(kFpdRowMajorRadius, a.torusMajorText, b.torusMajorText);
      AddRow(kFpdRowMinorRadius, a.torusMinorText, b.torusMinorText);
      break;
    case HOST_SURFACE_REVOLUTION:
      AddPointAxisRows(kFpdRowCentre, a.revolution, b.revolution);
      break;
    default:
      break;
  }
  return *this;
}
