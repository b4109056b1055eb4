#pragma once

// Modeller-independent face: the host face wrapper's forwarders, the co-edge and neighbour walks
// over the face's loops and the face normal at a point. Record forwarders return the wrapper's
// result unchanged; handle forwarders answer a null object when the host call fails.

#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/Common/KMIL/MILHandle.h"

class CSimGeomSurface;

// The largest number of grid steps per direction a sampled measure accepts: each refinement
// level evaluates (n + 1) squared surface points.
constexpr int MIL_MEASURE_MAX_STEPS = 1024;
class MILBody;
class MILCoEdge;
class MILEdge;
class MILLoop;
class MILSurface;

class MILFace : public MILHandle<MDLFace> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILFace() = default;

    // Handle forwarders.
    MDLEntity GetEntity() const;
    MILSurface GetSurface() const;
    MILFace GetNext() const;
    MILBody GetBody() const;
    MILLoop GetFirstLoop() const;
    MILBody CreateSheetBody() const;

    // Record forwarders.
    MILResult<bool> GetSense() const;
    MILResult<mil_box> GetBox() const;
    MILResult<bool> GetUVBounds(double uv[4]) const;
    MILResult<mil_position> GetClosestPointOn(const mil_position& point) const;
    MILResult<bool> IsOnFace(const mil_position& point, bool excludeEdges) const;
    MILResult<double> GetArea() const;
    MILResult<bool> PassToCallback() const;
    MILResult<int> GetAllLoops(MILEntityList& list) const;
    MILResult<int> GetNumEdges() const;
    MILResult<int> GetEdges(MILEntityList& list) const;
    MILResult<bool> RemoveRedundantTopology() const;

    // Adds the co-edges of every loop, each loop walked from its first co-edge until the walk
    // comes back to it or ends; the list's count afterwards. A failing loop query's status is
    // passed on.
    MILResult<int> GetAllCoEdges(MILEntityList& list) const;
    // Adds to faces, once each, the faces across the co-edges of the given loops, never this
    // face; the list's count afterwards, status 0.
    MILResult<int> GetAdjacentFacesOfLoops(const MILEntityList& loops, MILEntityList& faces) const;

    // The unit normal of the face at p, the face's sense applied. A point whose surface
    // parameters cannot be had is taken to the nearest face point first.
    MILResult<mil_unit_vector> GetNormalAt(const mil_position& p) const;
    // The unit normal of the face at the surface parameters (u, v), the face's sense applied.
    MILResult<mil_unit_vector> GetNormalAtParam(double u, double v) const;

    // The parameters of a recognised surface (null: none) read from its text by the reader of
    // the face kind: 0 root and normal (in axis); 1 root, axis, radius, half-angle (in second);
    // 2 centre (in root), radius; 3 centre, axis, both radii; 5 direction (in axis) and its
    // further value; 6 point on the axis (in root) and axis. The value tells whether the text
    // was read; outputs it does not read keep their values. Status always 0.
    MILResult<bool> GetParamsFromSimGeom(const CSimGeomSurface* surface, int kind, mil_position& root,
                                         mil_vector& axis, double& radius, double& second) const;

    // Surface kind of the face: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other,
    // 5 extrusion, 6 revolution, 7 not determined (kind stays 7 when the host kind cannot be
    // read, whose status is answered). Host planes, cylinders, cones, spheres and tori answer
    // their kind; other, extrusion and revolution surfaces are recognised once by fitting and
    // the recognised surface's text is cached on the face, and recognised is set for them.
    // A cached text that does not parse counts as none.
    MILResult<bool> GetSurfaceKind(int& kind, bool& recognised) const;
    // GetSurfaceKind's contract with the grid classifier, which also finds extrusions (5) and
    // surfaces of revolution (6). Its cached texts are trusted unless they read as kind 4: a
    // text of no use, which is removed and the face classified anew.
    MILResult<bool> GetExtendedSurfaceKind(int& kind, bool& recognised) const;
    // Value true when GetSurfaceKind gives a plane; its status passed on.
    MILResult<bool> IsPlanar() const;
    // Kind and parameters (as GetParamsFromSimGeom lays them out) of a fresh fitting, no cache
    // involved; kind 4 and value false when nothing fits.
    MILResult<bool> RecogniseSurfaceParams(int& kind, mil_position& root, mil_vector& axis, double& radius,
                                           double& second) const;
    // Kind and parameters of a fresh grid classification, no cache involved; kind 4 when nothing
    // holds. Always status 0 and value true.
    MILResult<bool> ClassifySurfaceParams(int& kind, mil_position& root, mil_vector& axis, double& radius,
                                          double& second) const;
    // Kind and parameters from the host surface alone, no recognition; value false for host
    // kinds 4 to 6.
    MILResult<bool> GetHostSurfaceParams(int& kind, mil_position& root, mil_vector& axis, double& radius,
                                         double& second) const;

    // Analytic parameters of a face of the kind each names (status 3 for another kind): from
    // the cached text of a recognised face (from a fresh recognition when no readable text can
    // be had), else from the host surface. GetPlane's normal is reversed when the face runs
    // against its surface; a failing sense request's status is answered.
    MILResult<bool> GetPlane(mil_position& root, mil_unit_vector& normal) const;
    // A cylinder gives half-angle 0.
    MILResult<bool> GetConeParams(mil_position& root, double& radius, double& halfAngle, mil_vector& axis) const;
    MILResult<bool> GetSphereParams(mil_position& centre, double& radius) const;
    MILResult<bool> GetTorusParams(mil_position& centre, double& firstRadius, double& secondRadius,
                                   mil_vector& axis) const;
    // The direction and further value of an extrusion (GetExtendedSurfaceKind 5), the axis and a
    // point on it of a surface of revolution (6), from the cached text (from a fresh
    // classification when no readable text can be had); status 3 for another kind and when no
    // parameters can be had at all.
    MILResult<bool> GetExtrusionParams(mil_vector& direction, double& value) const;
    MILResult<bool> GetRevolutionParams(mil_vector& axis, mil_position& point) const;
    // Kind, recognised flag and the parameters of that kind (zero for kinds without any): root
    // (plane root, cone root, centre), axis (normal, axis), radius, second (half-angle, second
    // radius). The value is false for kind 7.
    MILResult<bool> GetSurfaceParams(int& kind, bool& recognised, mil_position& root, mil_vector& axis,
                                     double& radius, double& second) const;
    // GetSurfaceParams by GetExtendedSurfaceKind; extrusions give direction (in axis) and value
    // (in second), revolutions axis and the point on it (in root).
    MILResult<bool> GetExtendedSurfaceParams(int& kind, bool& recognised, mil_position& root, mil_vector& axis,
                                             double& radius, double& second) const;
    // The unit normal of a planar face, the zero vector for any other kind (status 0).
    MILResult<mil_unit_vector> GetPlaneNormal() const;

    // A new handle on the host face (one reference more while it lives).
    MDLFace GetMDLFace() const;

    // Loops of the face with the skippable ones (MILLoop::IsSkippable) left out; external loops
    // are those MILLoop::IsExternal accepts. Counts are the sizes of the lists after filling.
    // The first loop, or the next valid loop after it when it is skippable.
    MILLoop GetFirstValidLoop() const;
    MILResult<int> GetLoops(MILEntityList& list) const;
    // Either list may be null; the count is the sum of the sizes of the lists given.
    MILResult<int> GetOuterAndInnerLoops(MILEntityList* outer, MILEntityList* inner) const;
    MILResult<int> GetNumLoops() const;
    MILResult<int> GetNumOuterLoops() const;
    MILResult<int> GetNumInnerLoops() const;
    // The first external loop from GetFirstValidLoop on, or null.
    MILResult<MILLoop> GetOuterLoop() const;
    MILLoop GetOuterLoopHandle() const;
    // The edges of the outer loop in co-edge order (no duplicate test). Status 0.
    MILResult<int> GetOuterLoopEdges(MILEntityList& list) const;
    MILResult<int> GetOuterAndInnerCoEdges(MILEntityList* outer, MILEntityList* inner) const;
    // Co-edges of all loops, the outer loops' first.
    MILResult<int> GetCoEdges(MILEntityList& list) const;
    // Faces across the co-edges of all loops, or of the outer and of the inner loops.
    MILResult<int> GetAdjacentFaces(MILEntityList& list) const;
    MILResult<int> GetAdjacentFacesByLoopKind(MILEntityList* outer, MILEntityList* inner) const;
    // The start and end vertex of every edge of the face, each once.
    MILResult<int> GetVertices(MILEntityList& list) const;

    // The co-edges of this face whose partner face is face, walked loop by loop from the first
    // co-edge. False for a null face or a walk that breaks off (a co-edge without a next one).
    bool GetCoEdgesSharedWith(const MILFace& face, MILEntityList& list) const;
    // The first such co-edge (and its loop when loop is not null), or null.
    MILCoEdge FindCoEdgeSharedWith(const MILFace& face, MILLoop* loop) const;
    // Its position in the walk over all co-edges, -1 when there is none.
    int GetCoEdgeIndexSharedWith(const MILFace& face) const;
    // The co-edge of edge that lies in this face, or null.
    MILCoEdge GetCoEdgeOfEdge(const MILEdge& edge) const;
    bool IsAdjacentTo(const MILFace& face) const;
    // On a cylinder or cone face with two outer loops one of which is degenerate: the apex (the
    // origin until found) and, on success only, the apex loop and the other loop.
    MILResult<bool> GetConeApexLoops(mil_position& apex, MILLoop* apexLoop, MILLoop* baseLoop) const;
    // Whether every joint of the outer loop turns the same way about the face normal (true for
    // a cone's apex loops and for loops of fewer than three edges).
    bool IsOuterLoopConvex() const;
    // A point inside the face, off its edges: first the surface points at the averaged
    // parameters of two edges' mid points, then rings of the parameter box from its centre
    // out. Status 3 when none of them lies on the face.
    MILResult<mil_position> GetInteriorPoint() const;

    // Convexity towards a neighbour across the first shared co-edge: kinds 1 and 3 set convex
    // false, 0 and 2 true, others leave it. False (convex untouched) for a face not adjacent.
    bool ConvexityTowards(const MILFace& face, bool& convex) const;
    // Adds, once each, the inner loops whose first co-edge is concave in the middle.
    void GetConcaveInnerLoops(MILEntityList& list) const;

    // Short forms: the status dropped, kinds mapped by MILSurfaceKind. On failure SurfaceKind
    // and SurfaceParams answer false (kind 5), SurfaceType 5, the counts 0, handles null.
    bool SurfaceKind(int& kind, bool& recognised) const;
    bool SurfaceParams(int& kind, bool& recognised, mil_position& root, mil_vector& axis, double& radius,
                       double& second) const;
    int SurfaceType() const;
    MDLEntity Entity() const;
    MILSurface Surface() const;
    MILBody Body() const;
    MILBody SheetBody() const;
    MILLoop FirstValidLoop() const;
    void Loops(MILEntityList& list) const;
    void OuterAndInnerLoops(MILEntityList* outer, MILEntityList* inner) const;
    void OuterAndInnerCoEdges(MILEntityList* outer, MILEntityList* inner) const;
    int NumVertices(MILEntityList& list) const;
    int NumEdges(MILEntityList& list) const;
    // The co-edges' count; a list given is emptied and receives them.
    int CoEdges(MILEntityList* list) const;
    MILEntityList CoEdgesSharedWith(const MILFace& face) const;
    int CoEdgeIndexSharedWith(const MILFace& face) const;
    // The faces across the outer loops (into outer, when given) and the inner loops (into inner),
    // and both into all; the query's count.
    int AdjacentFacesByLoopKind(MILEntityList& all, MILEntityList* outer, MILEntityList* inner) const;
    bool UVBounds(double uv[4]) const;

    // The parameters of the centre of the face's parameter box, and the surface point and unit
    // normal there; false when the box or the evaluation cannot be had.
    bool EvalAtUVCentre(double& u, double& v, mil_position& point, mil_unit_vector& normal) const;
    // The co-edge whose edge comes nearest to the point; a later co-edge replaces an earlier one
    // only when nearer by more than the linear tolerance. Null for a face without co-edges.
    MILCoEdge ClosestCoEdge(const mil_position& point) const;
    // Whether the surface point at (u, v) lies on the face (its edges included).
    bool IsUVPointOnFace(double u, double v) const;
    // Every loop of the face in host order, skippable ones included, in an array the caller
    // deletes with delete[]; empty with count 0 when the loops cannot be listed.
    MILLoop* LoopArray(int& count) const;
    // Adds the faces across the loop (viaVertices: every face at the start vertex of each
    // co-edge's edge, this face left out); the list's count.
    int FacesAroundLoop(const MILLoop& loop, MILEntityList& list, bool viaVertices) const;
    // Shares a co-edge with face, or (viaVertices) a vertex.
    bool IsNeighbour(const MILFace& face, bool viaVertices) const;
    // Both faces planar, their planes parallel (either way) and through each other's interior
    // point, within the linear tolerance plus 1e-6.
    bool IsCoplanarWith(const MILFace& face) const;
    // A solid of a planar face swept along direction by distance, its inner loops' sweeps
    // subtracted; false (body null) for a face that is not planar, a zero direction, a face
    // without loops or a failing step.
    bool ExtrudeFace(const mil_vector& direction, double distance, MILBody& body) const;
    // The B-spline form of the face's surface over the face's parameter box: orders, control
    // point counts, periodic flags, dimension (3, or 4 with weights), knot vectors (count + order
    // values, count + 1 when periodic), control points u major, and weights for dimension 4
    // (null otherwise). The arrays are new and belong to the caller (delete[]). False when the
    // box or the data cannot be had, or the data's header does not fit its size; outputs are
    // then left as they were, the arrays null.
    bool GetBSurfParamsInFace(int& uOrder, int& vOrder, int& uCount, int& vCount, int& uPeriodic, int& vPeriodic,
                              int& dimension, double*& uKnots, double*& vKnots, mil_position*& points,
                              double*& weights) const;
    // The same data as the host packs it, knots and control values in place (MDLBSurfData):
    // false, data empty, where the above is false.
    bool GetBSurfDataInFace(MDLBSurfData& data) const;
    // The host's trim-curve array (docs/host.md, "Trim curves"). Each member asks the host for
    // it and lets it go again; a header whose counts do not fit the array's length is refused.
    // TrimDataTail: a copy of the whole array (new[], the caller's) and the low integer of the
    // value after the curve records (1 when the face runs against its surface); 0, values null,
    // for an array of fewer than two values, a refused header or a failed query.
    int TrimDataTail(double*& values) const;
    // The form with the surface record: a copy of the array up to its last value (new[], the
    // caller's) and that value's low integer (the array's length); 0, values null, as above.
    int TrimDataLastValue(double*& values) const;
    // Asks for the array and releases it at once: the result of the release.
    long TouchTrimData() const;

    // Axial ends and radial measures about the axis of the face's own surface. The end members
    // give, for the end reached along +axis and along -axis, its point on the axis and its
    // distance from the axis. A failing query passes its status on; a face of another kind
    // gives status 0 with value false. Outputs are written only when the value is true.
    // Kind 1: the face's extreme points along the axis; radii below 1e-6 are 0.
    MILResult<bool> GetConeEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint,
                                double& minusRadius) const;
    // Kind 2: the face points nearest to the centre moved by twice the radius along +-direction;
    // axis points on the line through the centre along direction; radii below 1e-6 are 0.
    MILResult<bool> GetSphereCaps(const mil_vector& direction, mil_position& plusPoint, double& plusRadius,
                                  mil_position& minusPoint, double& minusRadius) const;
    // Kind 3: the face points nearest to the centre moved by twice the second radius along
    // +-axis and by the first radius out towards the face.
    MILResult<bool> GetTorusEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint,
                                 double& minusRadius) const;
    // Surfaces of revolution (extended kind 6): the face points nearest to the axis point of the
    // face moved along +-axis by twice the face box's diagonal.
    MILResult<bool> GetRevolutionEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint,
                                      double& minusRadius) const;
    // The distance from the point to the nearest point of the face.
    MILResult<double> GetDistanceTo(const mil_position& point) const;
    // The face's extreme point along direction (the other two directions are not used); value
    // false, point untouched, when it cannot be had.
    MILResult<bool> GetFaceExtreme(const mil_vector& direction, const mil_vector& second, const mil_vector& third,
                                   mil_position& point) const;
    // Nearest and farthest sampled point from the axis, improving the caller's seeds: a sample
    // farther than farthest + 1e-8 replaces it, else one nearer than nearest + 1e-8 replaces
    // that. nu and nv of at least 2; the revolution samples nu points along u at the middle v
    // and nv along v at the middle u, the torus the whole nu x nv grid.
    MILResult<bool> GetRevolutionRadiusRange(int nu, int nv, mil_position& nearestPoint, double& nearest,
                                             mil_position& farthestPoint, double& farthest) const;
    MILResult<bool> GetTorusRadiusRange(int nu, int nv, mil_position& nearestPoint, double& nearest,
                                        mil_position& farthestPoint, double& farthest) const;
    // Kind 2: the smallest and largest circle of the face about direction through the centre
    // (the equator when the face reaches it, else a cap), with a face point on each.
    MILResult<bool> GetSphereRadiusRange(const mil_vector& direction, mil_position& smallPoint, double& smallRadius,
                                         mil_position& largePoint, double& largeRadius) const;
    // Kind 1: the radius and a face point at the larger and at the smaller end.
    MILResult<bool> GetConeRadiusRange(mil_position& largePoint, double& largeRadius, mil_position& smallPoint,
                                       double& smallRadius) const;

    // Sampled measures about a given axis (root and direction). Each answers false for a null
    // face, a zero direction, a parameter box that cannot be read or is not finite, or when no
    // sample counts; outputs are written only on success. Results lie between the exact value
    // and that plus 1e-4 and the sampling error of the last refinement level.
    // The largest distance of the face from the axis; range gets the z coordinates of the
    // face's extreme points along -axis and +axis, the smaller first.
    bool GetMaxDistanceFromAxis(const mil_position& root, const mil_vector& direction, double& distance,
                                double range[2]) const;
    // The largest distance from the axis of face points whose axis point lies between a and b,
    // on an (n + 1) x (n + 1) grid (n below 32 counts as 32, above MIL_MEASURE_MAX_STEPS is
    // refused); with useBoundary only parameters inside the outer loops' polygon count.
    bool GetMaxDistanceInSlab(const mil_position& root, const mil_vector& direction, const mil_position& a,
                              const mil_position& b, bool useBoundary, int n, double& distance) const;
    // The same grid and refinement; the smaller of the grid's minimum and the refined maximum.
    bool GetMinDistanceInSlab(const mil_position& root, const mil_vector& direction, const mil_position& a,
                              const mil_position& b, bool useBoundary, int n, double& distance) const;
    // Per bin of the slab from a to b (bins equal lengths, at least 2): the largest distance from
    // the axis and the axial distance from a of the last sample in it; -1 in bins no sample
    // reached. True when every bin received a sample. Nothing is written past bins values.
    bool GetRadiusProfile(const mil_position& root, const mil_vector& direction, const mil_position& a,
                          const mil_position& b, bool useBoundary, int n, int bins, double* radii,
                          double* positions) const;
    // The outer loops' boundary in parameter space: per co-edge, in its own direction, the end
    // point of a line or ten points along any other curve, and after each loop the arrays' first
    // point again. The arrays are new (delete[]) and hold count + 1 values; none for count 1.
    void FaceBoundaryPolygon(double*& us, double*& vs, int& count) const;

    // Short forms of the end and extreme queries: false on any failure or another kind.
    bool ConeEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint, double& minusRadius) const;
    bool SphereCaps(const mil_vector& direction, mil_position& plusPoint, double& plusRadius,
                    mil_position& minusPoint, double& minusRadius) const;
    bool TorusEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint, double& minusRadius) const;
    bool FaceExtreme(const mil_vector& direction, const mil_vector& second, const mil_vector& third,
                     mil_position& point) const;

    // How far the neighbour reaches from the edge it shares with this planar face, along this
    // face's normal: the smallest (nearest) or largest offset of the neighbour's other edges.
    // mode 0 needs a concave shared edge, mode 1 a convex one; 0 when the faces do not qualify.
    double HeightOfNeighbour(MILFace neighbour, int mode, bool nearest) const;

private:
    MILResult<mil_unit_vector> NormalAtParam(const MILSurface& surface, double u, double v) const;
};

// The null face that handle forwarders answer on failure.
MILFace MILNullFace();
