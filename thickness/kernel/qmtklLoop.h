#pragma once
// Section loops: the chains of points where a plane cuts a body's facets, and the list of the
// loops of one cut, which works out which loop lies inside which. Loops nested at even depth
// are outer boundaries, those at odd depth holes.

#include "framework/QMFpArray.h"

#include <vector>

struct qmtklPlaneAxes;

struct qmtklLoopPoint {
    double x, y, z;
    int marked; // scratch mark of the simplifications
};

class qmtklLoopList;

class qmtklLoop {
public:
    qmtklLoop();
    // Deletes the points and the child list, not the children.
    virtual ~qmtklLoop();
    qmtklLoop(const qmtklLoop&) = delete;
    qmtklLoop& operator=(const qmtklLoop&) = delete;

    void AddPoint(double x, double y, double z);
    void PrependPoint(double x, double y, double z);
    // 0, nothing added, when a point with all three coordinates within 1e-5 is there already.
    int AddPointUnique(double x, double y, double z);
    int HasPoint(const double p[3]) const { return HasPointWithin(p, 1e-5); }
    // Some point lies closer than tol to p.
    int HasPointWithin(const double p[3], double tol) const;
    int SharesPoint(const qmtklLoop& other) const;
    const qmtklLoopPoint& FirstPoint() const { return m_points.front(); }
    const qmtklLoopPoint& LastPoint() const { return m_points.back(); }
    const std::vector<qmtklLoopPoint>& GetPoints() const { return m_points; }
    int GetPointCount() const { return int(m_points.size()); }
    void GetBox(double box[6]) const;

    qmtklLoop* GetParent() const { return m_pParent; }
    void SetParent(qmtklLoop* parent) { m_pParent = parent; }
    qmtklLoopList* GetChildLoops() const { return m_pChildLoops; }
    void AddChildLoop(qmtklLoop* child);

    void AppendPointsOf(const qmtklLoop& other);
    // Other's points, one by one at the front: they end up reversed before this loop's own.
    void PrependPointsOfReversed(const qmtklLoop& other);
    void ReversePoints();
    // Drops the points whose entry in drop is nonzero (one entry per point).
    void RemovePoints(const std::vector<char>& drop);
    // Drops every point (from the second on) closer than tol to the point before it.
    void RemoveClosePoints(double tol);
    // Drops runs of points within tol of the line of their run; loops under 4 points stay.
    void Simplify(double tol);
    // Orders the points clockwise (outer) or counter-clockwise (inner) about n; a loop with
    // no inside point beside its first edge is left as it is.
    void OrientOuter(const double n[3]);
    void OrientInner(const double n[3]);
    // 1 when the other loop's box is not larger and every one of its points lies inside.
    int Contains(const qmtklLoop& other) const;
    // (u, v) per point in the frame, in point order.
    void ProjectPoints(const qmtklPlaneAxes& frame, std::vector<double>& uv) const;
    // Signed area in the plane frame (positive when counter-clockwise about the frame normal).
    double SignedArea(const qmtklPlaneAxes& frame) const;
    // The points as x, y, z triples.
    void GetCoordinates(std::vector<double>& xyz) const;

    double sortKey = 0.0;
    int id = 0;
    int closed = 0;
    int processed = 0;

private:
    // -1: does not orient; otherwise the sign test of the orientation.
    int OrientationSide(const double n[3]) const;
    void Grow(double x, double y, double z);
    void ResetBox();

    std::vector<qmtklLoopPoint> m_points;
    qmtklLoop* m_pParent = nullptr;
    qmtklLoopList* m_pChildLoops;
    double m_min[3];
    double m_max[3];
};

// The loops of one cut. Never owns the loops.
class qmtklLoopList {
public:
    qmtklLoopList() : m_loops(10, 10) {}
    virtual ~qmtklLoopList() = default;
    qmtklLoopList(const qmtklLoopList&) = delete;
    qmtklLoopList& operator=(const qmtklLoopList&) = delete;

    int Add(qmtklLoop* loop) { return m_loops.Add(loop); }
    void RemoveAt(int i) { m_loops.RemoveAt(i); }
    void RemoveAll() { m_loops.RemoveAll(); }
    int Count() const { return m_loops.GetSize(); }
    qmtklLoop* Get(int i) const { return m_loops[i]; }
    qmtklLoop* FindById(int id) const;
    // Removes the loop from the list (not deleting it); 0 when it is not there.
    int Remove(const qmtklLoop* loop);
    void CollectTopLevel(QMFpArray<qmtklLoop*>& out) const;
    void SortByBoxArea();
    void FindParent(int j);
    // Gives every loop its id (position), parent and children, from the loops projected into
    // the plane frame of (normal, origin).
    void BuildNesting(const double normal[3], const double origin[3]);
    // Deletes every loop and empties the list.
    void DeleteAll();

private:
    QMFpArray<qmtklLoop*> m_loops;
};
