#pragma once
// A face of the faceted model: the facets that came from one face of the host model, the
// vertices they use (merged within the face), and a record of the analytic surface.

#include "framework/QMFpArray.h"
#include "thickness/kernel/qmtklEntity.h"

#include <cstdio>
#include <functional>

class qmtklKdTreeHash;
class qmtklLibBody;
class qmtklLibFacet;
class qmtklLibVertex;

// The analytic surface a face came from. type: 0 other, 1 plane, 2 cylinder, sphere or torus.
struct qmtklSurfaceInfo {
    double axis[3] = {-1, -1, -1};
    double origin[3] = {-1, -1, -1}; // point on the axis (cylinder), centre (sphere, torus)
    double radius = -1;              // radius; minor radius of a torus
    double secondRadius = -1;        // major radius of a torus
    int type = 1;
    int number = -1;
    int defined = -1;
    int mark = -1;
};

class qmtklFace : public qmtklEntity {
public:
    virtual qmtklLibVertex* AddVertex(double x, double y, double z, void* userData) = 0;
    virtual qmtklLibFacet* AddFacet(qmtklLibVertex* v0, qmtklLibVertex* v1, qmtklLibVertex* v2, int id,
                                    void* userData) = 0;
    virtual int GetFacetCount() const = 0;
    virtual qmtklLibFacet* GetFacet(int i) const = 0;
    virtual int GetId() const = 0;
    virtual qmtklLibBody* GetBody() const = 0;
    virtual qmtklLibFacet* FindFacet(int id) const = 0;
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* data) = 0;
    virtual int GetSurfaceType() const = 0;
    virtual int GetSurfaceNumber() const = 0;
    virtual double GetSurfaceRadius() const = 0;
    virtual int GetSurfaceDefined() const = 0;
    virtual int IsPlanar() const = 0;
    virtual int GetSurfaceMark() const = 0;
    virtual void SetSurface(const qmtklSurfaceInfo& info) = 0;
    virtual int ProjectOntoSurface(const double point[3], double out[3]) const = 0;
};

class qmtklLibFace : public qmtklFace {
public:
    qmtklLibFace(int id, qmtklLibBody* body, void* userData);
    ~qmtklLibFace() override;
    qmtklLibFace(const qmtklLibFace&) = delete;
    qmtklLibFace& operator=(const qmtklLibFace&) = delete;

    int IsSame(const qmtklEntity*) const override { return 0; }
    int OverlapsBox(const double[6]) const override { return 0; }
    double GetValue() const override { return 0.0; }
    void GetBox(double box[6]) const override;

    // A stored vertex within 1e-5 on every axis is returned instead of a new one. Null when
    // the face cannot number another vertex.
    qmtklLibVertex* AddVertex(double x, double y, double z, void* userData) override;
    // Null when a vertex is missing or two are the same object.
    qmtklLibFacet* AddFacet(qmtklLibVertex* v0, qmtklLibVertex* v1, qmtklLibVertex* v2, int id,
                            void* userData) override;
    int GetFacetCount() const override { return m_facets.GetSize(); }
    qmtklLibFacet* GetFacet(int i) const override { return m_facets[i]; }
    int GetId() const override { return m_nId; }
    qmtklLibBody* GetBody() const override { return m_pBody; }
    qmtklLibFacet* FindFacet(int id) const override;
    void* GetUserData() const override { return m_pUserData; }
    void SetUserData(void* data) override { m_pUserData = data; }
    // Without a surface record a face reads as "other surface" (type 0) with every other
    // field -1.
    int GetSurfaceType() const override { return Surface().type; }
    int GetSurfaceNumber() const override { return Surface().number; }
    double GetSurfaceRadius() const override { return Surface().radius; }
    int GetSurfaceDefined() const override { return Surface().defined; }
    int IsPlanar() const override { return Surface().type == 1; }
    int GetSurfaceMark() const override { return Surface().mark; }
    void SetSurface(const qmtklSurfaceInfo& info) override;
    int ProjectOntoSurface(const double point[3], double out[3]) const override;

    void SetSelected(int flag);
    int GetVertexCount() const { return m_vertices.GetSize(); }
    qmtklLibVertex* GetVertex(int i) const { return m_vertices[i]; }
    void ScaleRadius(double f);
    const qmtklSurfaceInfo* GetSurfaceRecord() const { return m_pSurface; }
    // Removes and deletes exactly this facet of the face (not another at the same
    // positions); 0 when f is null or not a facet of this face.
    int DeleteFacet(qmtklLibFacet* f);
    // Removes and deletes every facet the predicate names, the others keeping their order;
    // the body forgets them all at once, unless the caller has had it forget them already
    // (bodyForgot). The number deleted.
    int DeleteFacetsIf(const std::function<bool(const qmtklLibFacet*)>& doomed, bool bodyForgot = false);
    // Every facet as a closed polygon: "4", then its three corners and the first again.
    void WritePolygons(std::FILE* file) const;

private:
    const qmtklSurfaceInfo& Surface() const;

    QMFpArray<qmtklLibVertex*> m_vertices;
    int m_nId;
    QMFpArray<qmtklLibFacet*> m_facets;
    void* m_pUserData;
    qmtklLibBody* m_pBody;
    qmtklKdTreeHash* m_pHash;
    qmtklSurfaceInfo* m_pSurface = nullptr;
};

// The merging insert shared by bodies and faces: a vertex within 1e-5 of a stored one is
// that stored vertex; otherwise a new one, numbered by the count, stored in the hash and the
// list. Null when the list cannot take another vertex.
qmtklLibVertex* qmtklMergeVertex(qmtklKdTreeHash& hash, QMFpArray<qmtklLibVertex*>& vertices, double x, double y,
                                 double z, void* userData);
