#pragma once
// The kernel's free geometry helpers on plain double triples. The tolerances are part of
// each helper's contract; the search structures and thickness methods rely on them.
// Unless a helper says otherwise the tolerance is 1e-5. A box is six doubles: min x, y, z,
// max x, y, z. Every helper answers a defined value for degenerate input (zero vectors,
// collinear or coincident points, empty boxes); none lets not-a-number out silently.

#include <cmath>

class qmtklEntity;
class qmtkl3DEdge;

inline constexpr double qmtklTolerance = 1e-5;

// ---- small inline vector helpers used in inner loops ---------------------------------------

inline void qmtklSub(const double a[3], const double b[3], double out[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline void qmtklCross(const double a[3], const double b[3], double out[3])
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

inline double qmtklDot3(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline double qmtklLength(const double v[3])
{
    return std::sqrt(qmtklDot3(v, v));
}

inline double qmtklDistanceSquared(const double a[3], const double b[3])
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// ---- vector and point helpers ------------------------------------------------------------

// Length exactly 0: v unchanged, 0. Otherwise v scaled to unit length, 1.
int qmtklNormalise(double v[3]);
// Unit a x b after components below 1e-5 in size are zeroed; 0 (out unchanged) when none.
int qmtklUnitCross(const double a[3], const double b[3], double out[3]);
// 0 when either argument is absent.
double qmtklDot(const double* a, const double* b);
double qmtklDistance(const double* a, const double* b);
// s is a squared length: 1 when s + 1e-5 > |a - b|^2.
int qmtklWithinDistance(const double a[3], const double b[3], double s);
// Degrees. Both lengths below 1e-5: -180/pi ("no angle"). 0 / 180 when a agrees with b / -b
// within 5e-5 in x and 1e-4 in y, z. One zero-length argument also gives -180/pi.
double qmtklAngleBetween(const double a[3], const double b[3]);
// Rotation of v about axis (normalised in place) by angle radians, right-hand rule. A zero
// axis leaves v as it is.
void qmtklRotateAboutAxis(double out[3], const double v[3], double angle, double axis[3]);
void qmtklTransformRows(double v[3], const double row0[3], const double row1[3], const double row2[3]);
void qmtklProjectOnLine(const double p[3], const double q[3], const double d[3], double out[3]);
double qmtklLineFoot(const double c[3], const double p[3], const double d[3], double out[3]);
int qmtklFacingPoints(const double p1[3], const double n1[3], const double p2[3], const double n2[3]);
int qmtklAreCollinear(const double a[3], const double b[3], const double c[3]);
// Sign of n.q - n.p, 0 within 1e-8.
int qmtklSideOfPlane(const double p[3], const double n[3], const double q[3]);
// Returns the first value; count < 1 gives 0 for all three.
double qmtklMinMax(int count, const double* values, double* maxOut, double* minOut);
double qmtklMaxOf(int count, const double* values);
double qmtklMinOf(int count, const double* values);
void qmtklEdgeMidpoint(const qmtkl3DEdge* edge, double out[3]);

// ---- triangle helpers ----------------------------------------------------------------------

void qmtklTriangleCentroid(const double a[3], const double b[3], const double c[3], double out[3]);
int qmtklCircumcentre(const double a[3], const double b[3], const double c[3], double out[3]);
void qmtklIncentre(const double a[3], const double b[3], const double c[3], double out[3]);
void qmtklTriangleBox(const double a[3], const double b[3], const double c[3], double box[6]);
int qmtklPolygonNormal(const double* points, int count, double out[3]);
// Squared distance from p to the triangle; closest may be null.
double qmtklPointTriangleDistance(const double p[3], const double a[3], const double b[3], const double c[3],
                                  double closest[3]);
int qmtklSphereMeetsTriangle(const double centre[3], double r, const double a[3], const double b[3],
                             const double c[3]);
int qmtklCloserToTriangle(const double p[3], const double a[3], const double b[3], const double c[3], double& best,
                          double margin);
int qmtklPointInTriangle(const double p[3], const double a[3], const double b[3], const double c[3]);
int qmtklPointInTriangleTol(const double p[3], const double a[3], const double b[3], const double c[3], double t);
int qmtklPointInTriangleByNormal(const double p[3], const double a[3], const double b[3], const double c[3],
                                 const double n[3]);

// ---- box, ray, plane and sphere helpers ----------------------------------------------------

inline int qmtklPointInBoxTol(const double p[3], const double box[6], double t)
{
    return box[0] - t < p[0] && p[0] < box[3] + t && box[1] - t < p[1] && p[1] < box[4] + t &&
           box[2] - t < p[2] && p[2] < box[5] + t;
}
inline int qmtklPointInBox(const double p[3], const double box[6])
{
    return qmtklPointInBoxTol(p, box, qmtklTolerance);
}
int qmtklBoxesOverlap(const double box1[6], const double box2[6]);
void qmtklBoxUnion(const double box1[6], const double box2[6], double out[6]);
double qmtklBoxSurfaceArea(const double box[6]);
// The first body's box joined with every further body's box; zeros when count < 1.
void qmtklBoxOfBodies(qmtklEntity* const* bodies, int count, double out[6]);
int qmtklRayPlane(const double p[3], const double d[3], const double n[3], double k, double& t);
int qmtklRayTriangle(const double p[3], const double d[3], const double a[3], const double b[3], const double c[3],
                     const double n[3], double& squaredLength);
// 0 (out unchanged) when the line misses the sphere.
int qmtklRaySphere(const double c[3], double r, const double p[3], const double d[3], double out[3]);
int qmtklRayMeetsBox(const double p[3], const double d[3], const double box[6]);
int qmtklPlaneMeetsBox(const double p[3], const double n[3], const double box[6]);
int qmtklSegmentPlane(const double s0[3], const double s1[3], const double p[3], const double n[3], double out[3],
                      double t);
int qmtklBoxSphereTest(int dimensions, const double* boxMin, const double* boxMax, const double* centre, double r,
                       int mode);
int qmtklSolidBoxSolidSphere(double cx, double cy, double cz, double r, const double box[6]);
int qmtklSolidBoxHollowSphere(double cx, double cy, double cz, double r, const double box[6]);
int qmtklTriangleBoxOverlap(const double box[6], const double a[3], const double b[3], const double c[3]);

// ---- 2D helpers and polygons ---------------------------------------------------------------

int qmtklSegmentIntersect2D(const double p[2], const double q[2], const double r[2], const double s[2],
                            double out1[2], double out2[2]);
int qmtklPointInPolygon2D(const double* xy, int count, const double point[2]);
int qmtklPointInPolygon(const double* xyz, int count, const double point[3]);

// ---- plane frame -----------------------------------------------------------------------------

struct qmtklPlaneAxes {
    double u[3] = {1, 0, 0};
    double v[3] = {0, 1, 0};
    double n[3] = {0, 0, 1};
    double o[3] = {0, 0, 0};

    void Init();
    void Set(const double normal[3], const double origin[3]);
    void Set(const double normal[3], double ox, double oy, double oz);
    void ToWorld(double x, double y, double out[3]) const;
    // The in-plane coordinates of p: the inverse of ToWorld for points of the plane.
    void Project(const double p[3], double& x, double& y) const;
};
