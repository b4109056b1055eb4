#pragma once
// A faceted body: faces of triangle facets, the vertices they use and the 3D edges between
// them, with the topology (vertex-facet lists, neighbour links, shared edges) built once all
// faces are in. The body owns its faces, edges, grids and body-level vertices.

#include "framework/QMFpArray.h"
#include "thickness/kernel/qmtklEntity.h"
#include "thickness/kernel/qmtklList.h"
#include "thickness/kernel/qmtklParameters.h"

#include <cstdio>
#include <functional>

class qmtkl3DEdge;
class qmtklGrid;
class qmtklKdTreeHash;
class qmtklLibFace;
class qmtklLibFacet;
class qmtklLibVertex;
class qmtklSectionFace;

// A thickness segment found for a facet: the body owns it once added.
struct qmtklSegmentRecord {
    double a[3];
    double b[3];
    int facetId;
};

class qmtklBody : public qmtklEntity {
public:
    virtual qmtklLibFace* AddFace(int id, void* userData) = 0;
    virtual qmtklLibVertex* AddVertex(double x, double y, double z, void* userData) = 0;
    virtual int GetFaceCount() const = 0;
    virtual qmtklLibFace* GetFace(int i) const = 0;
    virtual int GetId() const = 0;
    virtual qmtklLibFace* FindFace(int id) const = 0;
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* data) = 0;
    virtual void BuildTopology() = 0;
    virtual void AlignTo(qmtklBody* other) = 0;
    virtual void AddEdge(qmtkl3DEdge* edge) = 0;
    virtual int GetVertexCount() const = 0;
    virtual qmtklLibVertex* GetVertex(int i) const = 0;
    virtual void AddSegmentRecord(qmtklSegmentRecord* record) = 0;
    virtual void GetSegmentRecord(int facetId, double a[3], double b[3]) = 0;
    virtual void BuildRayGrid() = 0;
    virtual int CastRay(const double origin[3], double direction[3], double hit[3]) = 0;
    virtual qmtklLibFacet* FindFacetNear(const double centre[3], double& radius) = 0;
    virtual void BuildNeighbourGrid() = 0;
    virtual void CollectFacetsAt(const double point[3], QMFpArray<qmtklLibFacet*>& out) = 0;
    virtual int Section(const double point[3], double normal[3]) = 0;
    virtual qmtklSectionFace* AddSectionFace() = 0;
    virtual int Export(const char* path) = 0;
};

class qmtklLibBody : public qmtklBody {
public:
    qmtklLibBody(int id, void* userData);
    ~qmtklLibBody() override;
    qmtklLibBody(const qmtklLibBody&) = delete;
    qmtklLibBody& operator=(const qmtklLibBody&) = delete;

    int IsSame(const qmtklEntity*) const override { return 0; }
    int OverlapsBox(const double[6]) const override { return 0; }
    double GetValue() const override { return 0.0; }
    // Cached after the first call on a body with faces; zeros (not cached) without faces.
    void GetBox(double box[6]) const override;

    // Null when the body cannot number another face.
    qmtklLibFace* AddFace(int id, void* userData) override;
    qmtklLibVertex* AddVertex(double x, double y, double z, void* userData) override;
    int GetFaceCount() const override { return m_faces.GetSize(); }
    qmtklLibFace* GetFace(int i) const override { return m_faces[i]; }
    int GetId() const override { return m_nId; }
    qmtklLibFace* FindFace(int id) const override;
    void* GetUserData() const override { return m_pUserData; }
    void SetUserData(void* data) override { m_pUserData = data; }
    void BuildTopology() override;
    void AlignTo(qmtklBody* other) override;
    void AddEdge(qmtkl3DEdge* edge) override;
    int GetVertexCount() const override { return m_vertices.GetSize(); }
    qmtklLibVertex* GetVertex(int i) const override { return m_vertices[i]; }
    void AddSegmentRecord(qmtklSegmentRecord* record) override;
    void GetSegmentRecord(int facetId, double a[3], double b[3]) override;

    // Facets of all faces; saturates at INT_MAX rather than wrapping.
    int GetFacetCount() const;
    // Mean longest facet edge; 0 for a body without facets.
    double GetMeanFacetSize() const;
    double GetTotalArea() const;
    // Mean of the body-level vertex positions; the origin when there are none.
    void GetVertexCentroid(double out[3]) const;
    void Translate(const double d[3]);
    void ScaleBounds(double f);
    // Multiplies every vertex the facets use (body-level and face-level) by f and recomputes
    // the facet normals; the cached box is left to ScaleBounds.
    void ScaleVertices(double f);
    void ResetResults();
    void ClearFacetSelection();
    int GetEdgeCount() const { return m_edges.GetSize(); }
    qmtkl3DEdge* GetEdge(int i) const { return m_edges[i]; }
    int GetSegmentRecordCount() const { return m_segments.Count(); }

    // Search structures of the body (one per kind), of which one is current.
    // 1 when a grid of the kind existed and became current; 0 when one was created (empty)
    // or none could be made (then no grid is current).
    int SelectGrid(double size, int kind);
    // Chooses the method's kind (uniform grid for the ray methods, k-d tree grid otherwise),
    // reuses the body's grid of that kind or creates and fills one, reporting stages 0 and 1.
    // A cancel while filling drops the half-built grid.
    void SetUp(double size, qmtklFacetCallback method, qmtklProgressCallback progress, int* cancelFlag);
    void DropCurrentGrid();
    void DeleteGrids();
    int IsGridValid() const;
    int GetGridCount() const { return m_grids.GetSize(); }
    qmtklGrid* GetGrid(int i) const { return m_grids[i]; }
    qmtklGrid* GetCurrentGrid() const { return m_pCurrentGrid; }
    void BuildRayGrid() override;
    // Along the normalised direction to the farthest hit of the current grid; 0 without one.
    int CastRay(const double origin[3], double direction[3], double hit[3]) override;
    qmtklLibFacet* FindFacetNear(const double centre[3], double& radius) override;
    void BuildNeighbourGrid() override;
    // Every facet of every neighbour-grid cell holding the point (a facet in two such cells
    // twice); nothing without a neighbour grid.
    void CollectFacetsAt(const double point[3], QMFpArray<qmtklLibFacet*>& out) override;

    // Cuts the body by the plane through point with the normal (normalised in place) and
    // appends one section face per connected region. 0 on success; -1, with nothing added,
    // when the current grid cannot cut (only the k-d tree grid can), there is none, or the
    // normal is zero.
    int Section(const double point[3], double normal[3]) override;
    // An empty section face numbered by the count, with normal (1, 0, 0).
    qmtklSectionFace* AddSectionFace() override;
    int GetSectionFaceCount() const { return m_sectionFaces.GetSize(); }
    qmtklSectionFace* GetSectionFace(int i) const { return m_sectionFaces[i]; }
    void DeleteSectionFaces();

    // Body files. LoadFile reads a path ending in ".stl"/".STL" as STL (ASCII or binary,
    // coordinates multiplied by scale) or one ending in ".xml" as the XML form, and answers as
    // the reader does; any other ending answers 0. What was read stays in the body either way.
    int LoadFile(const char* path, double scale);
    // An ASCII file is refined as it is read, towards 0.0126 x its box diagonal: 1 when the
    // refinement took its triangles, 0 when it refused them (open, non-manifold; the triangles
    // are then taken as read) or there were none. A binary file is taken as read and answers
    // 0, as does a file that cannot be opened.
    int ReadStl(const char* path, double scale);
    int ReadXmlSession(const char* path);
    // The writers do nothing when the file cannot be opened. STL and the XML form are written
    // with reversed vertex order and normals, as the readers reverse them back.
    void WriteStl(const char* path) const;
    void WriteXmlSession(const char* path) const;
    void WritePoints(const char* path) const;
    void WriteValues(const char* path) const;
    // Writes the body file the path's ending names (compared with case): ".stl" STL, ".xml"
    // the XML form, ".pt" the corner points, ".val" the values; any other path nothing.
    // Always 0.
    int Export(const char* path) override;

    // Called by a face before it deletes one of its facets: the search structures that index
    // it are dropped and no facet keeps it as its opposite.
    void ForgetFacet(const qmtklLibFacet* facet);
    // The same for every facet the predicate names, in one pass.
    void ForgetFacets(const std::function<bool(const qmtklLibFacet*)>& doomed);
    // The search structures and the neighbour grid are deleted: the next search builds them
    // over the facets the body holds then.
    void DropSearchStructures();

    // The body's part of the session file: its header (counts, cached box, the first section
    // face's plane) with every vertex a facet uses, body-level ones first in list order, then
    // one record per face (facets, surface record), then the section faces in the mode.
    // Positions and the box are divided by *scale. The facets are numbered in file order from
    // firstFacetNumber, and an opposite facet is written as the reader will know it: by that
    // number and its face's position in the body, which the reader makes the face's id. An
    // opposite facet outside the body's faces is written as none.
    void WriteBinary(std::FILE* file, const double* scale, int mode, int firstFacetNumber = 0) const;
    // Reads a body part into this body: the box, the vertices, the facets the faces do not
    // hold yet (numbered on from *facetCounter), the opposite links, the section faces
    // (their facets numbered from *sectionCounter); then the topology. Every count, id and
    // read is checked before anything changes: 0, with the body and both counters as they
    // were, when the part is cut short or not sound.
    int ReadBinary(std::FILE* file, int mode, int* facetCounter, int* sectionCounter);
    // The reader's steps: the cached box set as given, a body-level vertex appended without
    // merging, a section face appended (the body owns it from then on).
    void SetCachedBox(const double box[6]);
    qmtklLibVertex* AppendVertex(double x, double y, double z, int id);
    void AppendSectionFace(qmtklSectionFace* face);

protected:
    QMFpArray<qmtklGrid*> m_grids;
    int m_nId;
    void* m_pUserData;
    qmtklGrid* m_pCurrentGrid = nullptr;
    QMFpArray<qmtklLibFace*> m_faces;
    qmtklKdTreeHash* m_pHash;
    QMFpArray<qmtklLibVertex*> m_vertices;
    QMFpArray<qmtkl3DEdge*> m_edges;
    mutable double* m_pBox = nullptr;
    qmtklGrid* m_pNeighbourGrid = nullptr;
    int m_bNeighbourGridBuilt = 0;
    qmtklList<qmtklSegmentRecord> m_segments;
    QMFpArray<qmtklSectionFace*> m_sectionFaces;
};
