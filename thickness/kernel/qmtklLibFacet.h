#pragma once
// One triangle of a faceted body: the unit on which the thickness methods work and what the
// search structures store. Neighbour i shares the edge opposite vertex i; edge 0 joins
// V0-V1, edge 1 V1-V2, edge 2 V2-V0.

#include "thickness/kernel/qmtklEntity.h"
#include "thickness/kernel/qmtklList.h"

#include <cstdint>
#include <cstdio>

class qmtkl3DEdge;
class qmtklGrid;
class qmtklLibFace;
class qmtklLibFacet;
class qmtklLibVertex;
struct qmtklFacetDetails;

class qmtklFacet : public qmtklEntity {
public:
    virtual qmtklLibVertex* const* GetVertices() const = 0;
    virtual void GetNormal(double out[3]) const = 0;
    virtual int ComputeNormal() = 0;
    virtual void SetNormal(double n[3]) = 0;
    virtual int GetId() const = 0;
    virtual qmtklLibFace* GetFace() const = 0;
    virtual void SetOppositeFacet(qmtklLibFacet* facet) = 0;
    virtual qmtklLibFacet* GetOppositeFacet() const = 0;
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* data) = 0;
    virtual qmtklFacetDetails* GetDetails() const = 0;
    virtual double GetArea() const = 0;
    virtual void GetCentroid(double out[3]) const = 0;
    virtual void GetAreaVector(double out[3]) const = 0;
    virtual int IsCutByPlane(const double point[3], const double normal[3]) = 0;
    virtual qmtklLibFacet* FindNeighbourAcross(qmtklLibVertex* va, qmtklLibVertex* vb, qmtklLibVertex** third) = 0;
    virtual qmtklLibFacet* FindFacetSharing(qmtklLibVertex* va, qmtklLibVertex* vb) = 0;
    virtual qmtklLibFacet* GetNeighbour(int i) const = 0;
    virtual int IsNeighbour(const qmtklLibFacet* facet) const = 0;
    virtual int IsAdjacentToFace(const qmtklLibFace* face) = 0;
    virtual int GetVisited() const = 0;
    virtual void SetVisited(int visited) = 0;
    virtual int IsOnFaceBorder() = 0;
    virtual void SetValue(double value) = 0;
    virtual void SetStatus(int status) = 0;
    virtual int GetStatus() const = 0;
    virtual qmtkl3DEdge* const* GetEdges() const = 0;
    virtual void SetEdges(qmtkl3DEdge* e0, qmtkl3DEdge* e1, qmtkl3DEdge* e2) = 0;
    virtual double GetValueUnscaled() const = 0;
    virtual qmtkl3DEdge* FindSharedEdge(const qmtklLibFacet* facet) const = 0;
    virtual qmtklLibVertex* FindSharedVertex(const qmtklLibFacet* facet) const = 0;
    virtual int BlendWith(qmtklLibFacet* facet, int atEdge) = 0;
    virtual void SetReference(const double point[3], double normal[3]) = 0;
    virtual int GetSegmentFlag() const = 0;
    virtual void SetSegmentFlag(int flag) = 0;
    virtual int GetCornerFlag() const = 0;
    virtual void SetCornerFlag(int flag) = 0;
};

class qmtklLibFacet final : public qmtklFacet {
public:
    // Facets are made by their face (qmtklLibFace::AddFacet).
    qmtklLibFacet(qmtklLibVertex* v0, qmtklLibVertex* v1, qmtklLibVertex* v2, int id, qmtklLibFace* face,
                  void* userData);
    // Deletes the details record and detaches the facet from its vertices and from the
    // neighbours that link back to it.
    ~qmtklLibFacet() override;
    qmtklLibFacet(const qmtklLibFacet&) = delete;
    qmtklLibFacet& operator=(const qmtklLibFacet&) = delete;

    // This facet, or one whose three vertices each coincide with one of this facet's.
    int IsSame(const qmtklEntity* other) const override;
    // The box grown by 5e-6 against the triangle.
    int OverlapsBox(const double box[6]) const override;
    double GetValue() const override { return m_dValue; }
    void GetBox(double box[6]) const override;

    qmtklLibVertex* const* GetVertices() const override { return m_pVertices; }
    void GetNormal(double out[3]) const override
    {
        out[0] = m_normal[0];
        out[1] = m_normal[1];
        out[2] = m_normal[2];
    }
    const double* Normal() const { return m_normal; }
    int ComputeNormal() override;
    void SetNormal(double n[3]) override;
    int GetId() const override { return m_nId; }
    qmtklLibFace* GetFace() const override { return m_pFace; }
    void SetOppositeFacet(qmtklLibFacet* facet) override { m_pOpposite = facet; }
    qmtklLibFacet* GetOppositeFacet() const override { return m_pOpposite; }
    void* GetUserData() const override { return m_pUserData; }
    void SetUserData(void* data) override { m_pUserData = data; }
    qmtklFacetDetails* GetDetails() const override { return m_pDetails; }
    double GetArea() const override;
    void GetCentroid(double out[3]) const override;
    void GetAreaVector(double out[3]) const override;
    int IsCutByPlane(const double point[3], const double normal[3]) override;
    qmtklLibFacet* FindNeighbourAcross(qmtklLibVertex* va, qmtklLibVertex* vb, qmtklLibVertex** third) override;
    qmtklLibFacet* FindFacetSharing(qmtklLibVertex* va, qmtklLibVertex* vb) override;
    qmtklLibFacet* GetNeighbour(int i) const override { return m_pNeighbours[i]; }
    int IsNeighbour(const qmtklLibFacet* facet) const override
    {
        return facet && (m_pNeighbours[0] == facet || m_pNeighbours[1] == facet || m_pNeighbours[2] == facet);
    }
    int IsAdjacentToFace(const qmtklLibFace* face) override;
    int GetVisited() const override { return m_nVisited; }
    void SetVisited(int visited) override { m_nVisited = visited; }
    int IsOnFaceBorder() override;
    void SetValue(double value) override { m_dValue = value; }
    void SetStatus(int status) override { m_status = std::uint8_t(status & 0xff); }
    int GetStatus() const override { return m_status; }
    qmtkl3DEdge* const* GetEdges() const override { return m_pEdges; }
    void SetEdges(qmtkl3DEdge* e0, qmtkl3DEdge* e1, qmtkl3DEdge* e2) override
    {
        m_pEdges[0] = e0;
        m_pEdges[1] = e1;
        m_pEdges[2] = e2;
    }
    double GetValueUnscaled() const override;
    qmtkl3DEdge* FindSharedEdge(const qmtklLibFacet* facet) const override;
    qmtklLibVertex* FindSharedVertex(const qmtklLibFacet* facet) const override;
    // Needs a shared edge (atEdge nonzero) or vertex; 0 and nothing changed without one.
    int BlendWith(qmtklLibFacet* facet, int atEdge) override;
    void SetReference(const double point[3], double normal[3]) override;
    int GetSegmentFlag() const override { return m_nSegmentFlag; }
    void SetSegmentFlag(int flag) override { m_nSegmentFlag = flag; }
    int GetCornerFlag() const override { return m_nCornerFlag; }
    void SetCornerFlag(int flag) override { m_nCornerFlag = flag; }
    void SetId(int id) { m_nId = id; }

    void ComputeNeighbours();
    // 1 when the distance from the centroid to the opposite facet's triangle lies within 1e-5
    // of the value; 0 without an opposite facet.
    int IsConsistent() const;
    int IsSliver() const;
    int CheckQuality() const { return 1; }
    double GetLongestEdge() const;
    double GetVertexAverageValue() const;
    int TouchesFace(const qmtklLibFace* face) const;
    void CollectVertexNeighbours(qmtklList<qmtklLibFacet>& out) const;
    void SetDetails(qmtklFacetDetails* details);
    void SetSelected(int selected) { m_nSelected = selected; }
    int GetSelected() const { return m_nSelected; }
    double GetRayDistance() const { return m_dRayDistance; }
    void SetRayDistance(double distance) { m_dRayDistance = distance; }
    const double* GetReferencePoint() const { return m_referencePoint; }
    // Drops a neighbour link that points at the given facet (used when it is deleted).
    void ForgetNeighbour(const qmtklLibFacet* facet);
    // Appends the facet as a closed polygon of four points.
    void AppendPolygon(std::FILE* file) const;
    // The distance from the centroid to the nearest facet the structure holds (the section
    // thickness operation with the limit as tolerance, no details), starting from the stored
    // value; then marks the facet visited and seeds its unvisited neighbours with the result.
    // Returns the operation's result.
    int MeasureSectionThickness(qmtklGrid* grid, double limit);

private:
    int m_nSelected = 0;
    int m_nId; // kept beside the other int so that no padding is wasted per facet
    double m_dRayDistance = -1.0;
    qmtklLibFace* m_pFace;
    qmtklLibFacet* m_pOpposite = nullptr;
    qmtklLibFacet* m_pNeighbours[3] = {nullptr, nullptr, nullptr};
    qmtklLibVertex* m_pVertices[3];
    qmtkl3DEdge* m_pEdges[3] = {nullptr, nullptr, nullptr};
    double m_normal[3] = {0, 0, 0};
    double m_referencePoint[3] = {0, 0, 0};
    double m_dValue = -1.0;
    void* m_pUserData;
    qmtklFacetDetails* m_pDetails = nullptr;
    int m_nVisited = 0;
    std::uint8_t m_status = 85;
    // IsSliver's answer and the count of shape changes it was worked out at (0: none yet).
    mutable std::uint8_t m_sliver = 0;
    int m_nCornerFlag = 0;
    int m_nSegmentFlag = 0;
    mutable std::uint64_t m_sliverAt = 0;
};
