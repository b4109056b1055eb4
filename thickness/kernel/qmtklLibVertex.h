#pragma once
// Corner points of the faceted model and the 3D edges between them. A vertex keeps the
// facets around it and the 3D edges at it; together they give the model its adjacency.

#include "thickness/kernel/qmtklEntity.h"
#include "thickness/kernel/qmtklList.h"

#include <atomic>
#include <cstdint>

class qmtklLibFacet;
class qmtklLibVertex;

// A count that every move of a vertex and every new normal of a facet raises: what a facet
// works out from its corners and normal (whether it is a sliver) and keeps together with the
// count it was worked out at holds for as long as the count stays.
inline std::atomic<std::uint64_t> g_qmtklShapeChanges{1};
inline std::uint64_t qmtklShapeChanges() { return g_qmtklShapeChanges.load(std::memory_order_relaxed); }
inline void qmtklShapeChanged() { g_qmtklShapeChanges.fetch_add(1, std::memory_order_relaxed); }

// The link between two vertices, owned by the body's edge list; the vertices only refer to it.
class qmtkl3DEdge {
public:
    qmtkl3DEdge(qmtklLibVertex* first, qmtklLibVertex* second) : a(first), b(second) {}
    virtual ~qmtkl3DEdge() = default;

    qmtklLibVertex* a; // the vertex the edge was created on
    qmtklLibVertex* b;
    double value = -1.0;
};

class qmtklVertex : public qmtklEntity {
public:
    virtual int GetId() const = 0;
    virtual void GetPosition(double out[3]) const = 0;
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* data) = 0;
    virtual int GetFacetCount() const = 0;
    virtual qmtklLibFacet* GetFacet(int i) = 0;
    virtual void GetMeanNormal(double out[3]) = 0;
    virtual double GetWeightedValue() = 0;
    virtual void SetValue(double value) = 0;
    virtual double GetValueUnscaled() const = 0;
    virtual qmtkl3DEdge* FindOrCreateEdge(qmtklLibVertex* other, int* found) = 0;
    virtual int GetFlag() const = 0;
    virtual void SetFlag(int flag) = 0;
};

class qmtklLibVertex final : public qmtklVertex {
public:
    qmtklLibVertex(double x, double y, double z, int id, void* userData)
        : m_nId(id), m_position{x, y, z}, m_pUserData(userData)
    {
    }

    // Same object, or every coordinate strictly within 1e-5. Compares with vertices only.
    int IsSame(const qmtklEntity* other) const override;
    // Strictly inside the box widened by 1e-5.
    int OverlapsBox(const double box[6]) const override { return PointInBox(m_position, box); }
    static int PointInBox(const double p[3], const double box[6])
    {
        const double t = 1e-5;
        return box[0] - t < p[0] && p[0] < box[3] + t && box[1] - t < p[1] && p[1] < box[4] + t && box[2] - t < p[2] &&
               p[2] < box[5] + t;
    }
    double GetValue() const override { return m_dValue; }
    void GetBox(double box[6]) const override;

    int GetId() const override { return m_nId; }
    void GetPosition(double out[3]) const override
    {
        out[0] = m_position[0];
        out[1] = m_position[1];
        out[2] = m_position[2];
    }
    const double* Position() const { return m_position; }
    void* GetUserData() const override { return m_pUserData; }
    void SetUserData(void* data) override { m_pUserData = data; }
    int GetFacetCount() const override { return m_facets.Count(); }
    qmtklLibFacet* GetFacet(int i) override { return m_facets.GoTo(i); }
    // Mean of the facets' normals scaled to unit length; zeros when there is none.
    void GetMeanNormal(double out[3]) override;
    double GetWeightedValue() override;
    void SetValue(double value) override { m_dValue = value; }
    double GetValueUnscaled() const override;
    qmtkl3DEdge* FindOrCreateEdge(qmtklLibVertex* other, int* found) override;
    int GetFlag() const override { return m_nFlag; }
    void SetFlag(int flag) override { m_nFlag = flag; }

    void AddFacet(qmtklLibFacet* facet) { m_facets.InsertAfter(facet); }
    void ClearFacets() { m_facets.Clear(); }
    // Removes exactly this facet object (a different facet at the same three positions stays).
    void RemoveFacet(qmtklLibFacet* facet);
    void AddEdge(qmtkl3DEdge* edge) { m_edges.InsertAfter(edge); }
    int GetEdgeCount() const { return m_edges.Count(); }
    qmtkl3DEdge* GetEdge(int i) { return m_edges.GoTo(i); }
    int IsOnOpenBoundary();
    void SetPosition(const double* p);
    void Translate(const double d[3]);

private:
    int m_nId;
    double m_position[3];
    void* m_pUserData;
    qmtklList<qmtklLibFacet> m_facets;
    qmtklList<qmtkl3DEdge> m_edges;
    double m_dValue = -1.0;
    int m_nFlag = 0;
};
