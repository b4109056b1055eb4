#pragma once
// Section loops: the chains of points where a plane cuts a body's facets, and the list of the
// loops of one cut, which works out which loop lies inside which. Loops nested at even depth
// are outer boundaries, those at odd depth holes.

#include "framework/QMFpArray.h"

#include <cstdio>
#include <vector>

struct qmtklPlaneAxes;
class qmtklConcavePointOrEdge;
class qmtklEdge;
class qmtklRectangle;

struct qmtklLoopPoint {
    double x, y, z;
    int marked; // scratch mark of the simplifications
};

class qmtklLoopList;

class qmtklLoop {
public:
    qmtklLoop();
    // Deletes the points, the child list (not the children), the entries and the edges.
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
    // Drops every point equal to the point kept before it (all three coordinates within
    // 1e-5), and the last point when it equals the first; the number of points dropped. A loop
    // of one point repeated keeps that point once.
    int RemoveRepeatedPoints();
    // Every three consecutive points lie on one line (a loop of fewer than three points too).
    int IsStraight() const;
    // Drops runs of points within tol of the line of their run; loops under 4 points stay.
    void Simplify(double tol);
    // Puts points along every segment longer than step (the closing one too when the loop is
    // closed), step apart back from the segment's end; the leftover, between step and twice
    // step, stays at the segment's start. A step that is not positive changes nothing.
    void Resample(double step);
    // The unit normal of the first three consecutive points that make an angle, turned to the
    // side where their centroid lies inside the loop; 0 (out unwritten) when there are none.
    int LoopNormal(double out[3]) const;
    // Orders the points clockwise (outer) or counter-clockwise (inner) about n; a loop with
    // no inside point beside its first edge is left as it is.
    void OrientOuter(const double n[3]);
    void OrientInner(const double n[3]);
    // 1 when the other loop's box is not larger and every one of its points lies inside.
    int Contains(const qmtklLoop& other) const;
    // (u, v) per point in the frame, in point order.
    void ProjectPoints(const qmtklPlaneAxes& frame, std::vector<double>& uv) const;
    // Appends the points projected into the frame to other, as (u, v, 0).
    void ProjectInto(const qmtklPlaneAxes& frame, qmtklLoop& other) const;
    // One edge from each point to the next, the last to the first, with its index: the edges
    // always close the loop. Old edges and the entries on them are deleted first.
    void BuildEdges();
    // One edge entry per edge, then a corner entry (a copy of the point) at every point where
    // the turn from the previous to the next point is clockwise about +z: with the loop
    // oriented as a section face orients it, the corners where the material is concave.
    // 0 (no entries) when the loop has no edges.
    int BuildEntries();
    // Null before BuildEdges / BuildEntries.
    const QMFpArray<qmtklEdge*>* GetEdges() const { return m_pEdges; }
    const QMFpArray<qmtklConcavePointOrEdge*>* GetEntries() const { return m_pEntries; }
    int GetEdgeCount() const { return m_pEdges ? m_pEdges->GetSize() : 0; }
    qmtklEdge* GetEdge(int i) const { return m_pEdges ? (*m_pEdges)[i] : nullptr; }

    // Loop records of the session file, 12-byte header (id, closed, entry count) and then the
    // entries. Mode 1 writes an edge record (40 bytes per entry: index, 4 unused bytes, point,
    // value), any other mode a point record (32 bytes per entry: x, y, z, mark, 4 unused
    // bytes). An open loop's edge record holds its points: the start of every edge but the
    // closing one, then the end of the last with the value -1.
    void WriteRecord(std::FILE* file, int mode) const;
    // Reads an edge record: id and closed from the header; the edges between consecutive
    // entries (and the closing one of a closed loop), with the index and value of the first
    // of the pair, replace the old edges; each created edge's start is appended to the
    // points, so an open loop's final point is not among them. A record of fewer than 2
    // entries builds no edges. 0, and the loop unchanged, when the record is cut short or
    // its count is negative.
    int ReadEdgeRecord(std::FILE* file);
    // Reads a point record: the points are replaced by the record's; id and closed stay.
    // 0, and the loop unchanged, when the record is cut short or its count is negative.
    int ReadPointRecord(std::FILE* file);

    // Debug dumps; nothing is written when the file cannot be opened. WriteText writes the
    // point count and one line per point; WriteEdgeSegments appends per edge its midpoint
    // and that point moved by the edge's value along its in-plane normal; WriteEntries
    // appends the entry count and the ends of each edge entry or the point of each corner.
    void WriteText(const char* path) const;
    void WriteEdgeSegments(const char* path) const;
    void WriteEntries(const char* path) const;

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
    void DeleteEdges();
    void DeleteEntries();

    std::vector<qmtklLoopPoint> m_points;
    qmtklLoop* m_pParent = nullptr;
    qmtklLoopList* m_pChildLoops;
    QMFpArray<qmtklEdge*>* m_pEdges = nullptr;
    QMFpArray<qmtklConcavePointOrEdge*>* m_pEntries = nullptr;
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
    // From the smallest to the largest x and y of all points of all loops (all corners at the
    // origin when there are no points).
    qmtklRectangle GetBoundingRectangle() const;
    // Each loop with WriteText to path followed by "<position>.dbg".
    void WriteText(const char* path) const;
    // Deletes every loop and empties the list.
    void DeleteAll();

private:
    QMFpArray<qmtklLoop*> m_loops;
};
