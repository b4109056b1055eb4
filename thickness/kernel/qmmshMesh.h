#pragma once
// The connected surface mesh the remesher refines: nodes, edges and faces in append-only block
// lists, each entity numbered in creation order in 22 bits of its entity word, the rest of the
// word holding its kind and marks. Faces are triangles (kind 0) or quadrilaterals (kind 1).

#include "thickness/kernel/qmtklCoord3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

// An append-only list of pointers in zero-filled blocks. Elements never move; a slot may be
// nulled, and every walk skips null slots.
template <class T>
class qmmshBlockList {
public:
    qmmshBlockList(int capacity, int blockSize)
    {
        m_nBlockSize = blockSize < 8 ? 8 : blockSize;
        m_nBlocks = m_nBlockSize < capacity ? capacity / m_nBlockSize : 1;
        m_pTable = new T**[size_t(m_nBlocks)];
        for (int i = 0; i < m_nBlocks; ++i)
            m_pTable[i] = new T*[size_t(m_nBlockSize)]();
    }
    ~qmmshBlockList()
    {
        for (int i = 0; i < m_nBlocks; ++i)
            delete[] m_pTable[i];
        delete[] m_pTable;
    }
    qmmshBlockList(const qmmshBlockList&) = delete;
    qmmshBlockList& operator=(const qmmshBlockList&) = delete;

    int Count() const { return m_nCurrent * m_nBlockSize + m_nFill; }
    int BlockCount() const { return m_nBlocks; }
    int BlockSize() const { return m_nBlockSize; }
    T*& At(int n) { return m_pTable[n / m_nBlockSize][n % m_nBlockSize]; }
    T* At(int n) const { return m_pTable[n / m_nBlockSize][n % m_nBlockSize]; }

    void Append(T* element)
    {
        m_pTable[m_nCurrent][m_nFill] = element;
        if (++m_nFill < m_nBlockSize)
            return;
        m_nFill = 0;
        ++m_nCurrent;
        if (m_nCurrent < m_nBlocks)
            return;
        T*** table = new T**[size_t(m_nBlocks) + 1];
        for (int i = 0; i < m_nBlocks; ++i)
            table[i] = m_pTable[i];
        table[m_nBlocks] = new T*[size_t(m_nBlockSize)]();
        delete[] m_pTable;
        m_pTable = table;
        ++m_nBlocks;
    }
    // The slot that holds element, or -1.
    int IndexOf(const T* element) const
    {
        for (int i = Count() - 1; i >= 0; --i)
            if (At(i) == element)
                return i;
        return -1;
    }

private:
    int m_nBlocks = 0;
    int m_nBlockSize = 8;
    T*** m_pTable = nullptr;
    int m_nCurrent = 0;
    int m_nFill = 0;
};

// Kind in bits 0-1, marks in bits 2-8, the identity number in bits 9-30; bit 31 is left alone
// by every change.
class qmmshEntityWord {
public:
    enum : uint32_t {
        kFlip = 0x04,
        kSplit = 0x08,
        kShort = 0x10,
        kExcluded = 0x20,
        kFeature = 0x80,
        kBoundary = 0x100,
    };
    static constexpr int kLargestNumber = 0x3FFFFF;

    void Init() { word &= 0x80000000u; }
    // The marks stay: a split marks its new edge as a feature before the mesh numbers it.
    void SetKindAndNumber(int kind, int number)
    {
        word = (word & 0x800001FCu) | ((uint32_t(number) << 9) & 0x7FFFFE00u) | (uint32_t(kind) & 3u);
    }
    void CopyWord(const qmmshEntityWord& from) { word = (word & 0x80000000u) | (from.word & 0x7FFFFFFFu); }
    int Kind() const { return int(word & 3u); }
    int Number() const { return int((word >> 9) & 0x3FFFFFu); }
    bool Has(uint32_t mark) const { return (word & mark) != 0; }
    void Mark(uint32_t mark) { word |= mark; }
    void Unmark(uint32_t mark) { word &= ~mark; }

    uint32_t word = 0;
};

class qmmshEdge;
class qmmshFace;

class qmmshNode {
public:
    qmmshNode() = default;
    explicit qmmshNode(const qmtklCoord3& p) : position(p) {}
    explicit qmmshNode(const qmmshNode* other) : position(other->position) {}
    ~qmmshNode() { FreeEdges(); }
    qmmshNode(const qmmshNode&) = delete;
    qmmshNode& operator=(const qmmshNode&) = delete;

    // Listed once; the list is made on first use.
    void AddEdge(qmmshEdge* e);
    bool HasEdge(const qmmshEdge* e) const { return m_pEdges && m_pEdges->IndexOf(e) >= 0; }
    void RemoveEdge(const qmmshEdge* e);
    // The newest listed edge that has other as an end; null when none.
    qmmshEdge* FindEdgeTo(const qmmshNode* other) const;
    void FreeEdges();
    const qmmshBlockList<qmmshEdge>* Edges() const { return m_pEdges; }
    // The unit sum of the unit sums of the normals of the faces at each listed edge.
    void ComputeNormal();

    qmmshEntityWord word;
    qmtklCoord3 position;
    qmtklCoord3 normal;

private:
    qmmshBlockList<qmmshEdge>* m_pEdges = nullptr;
};

class qmmshEdge {
public:
    qmmshEdge() = default;
    qmmshEdge(qmmshNode* a, qmmshNode* b) : nodes{a, b} {}
    double Length() const { return nodes[0]->position.Distance(nodes[1]->position); }
    qmmshNode* Other(const qmmshNode* n) const { return nodes[0] == n ? nodes[1] : nodes[0]; }
    bool Touches(const qmmshNode* n) const { return nodes[0] == n || nodes[1] == n; }
    void ReplaceFace(const qmmshFace* old, qmmshFace* replacement)
    {
        for (qmmshFace*& f : faces)
            if (f == old) {
                f = replacement;
                return;
            }
    }

    qmmshEntityWord word;
    qmmshNode* nodes[2] = {nullptr, nullptr};
    qmmshFace* faces[2] = {nullptr, nullptr};
};

class qmmshFace {
public:
    // Corners and successors of each kind: 0 triangle, 1 quadrilateral.
    static int CornerCount(int kind) { return kind == 1 ? 4 : 3; }
    static double IdealAngle(int kind) { return kind == 1 ? 90.0 : 60.0; }

    qmmshFace(qmmshNode* const* corners, int kind);
    explicit qmmshFace(int kind);
    qmmshFace(const qmmshFace& other);
    qmmshFace& operator=(const qmmshFace&) = delete;

    int Kind() const { return word.Kind(); }
    int Count() const { return CornerCount(Kind()); }
    int Successor(int i) const { return (i + 1) % Count(); }
    int Predecessor(int i) const { return (i + Count() - 1) % Count(); }
    int CornerIndex(const qmmshNode* n) const;
    int EdgeIndex(const qmmshEdge* e) const;
    void ComputeNormal();
    double Area() const;
    qmtklCoord3 AreaVector() const;
    qmtklCoord3 Centroid() const;
    void Box(qmtklCoord3& minimum, qmtklCoord3& maximum) const;
    // The face's two edges beside e: first the one at e's first node, then the one at its
    // second node; both null when e is not an edge of the face.
    void AdjacentEdges(const qmmshEdge* e, qmmshEdge*& atFirst, qmmshEdge*& atSecond) const;
    // 0 for an ideal shape, towards 1 for a degenerate one.
    double Quality() const;
    // The longest of the first three edges squared exceeds 60 times the area.
    bool IsSliver(int& longest) const;
    bool IsSliver() const
    {
        int longest;
        return IsSliver(longest);
    }

    qmmshEntityWord word;
    qmmshNode* nodes[4] = {nullptr, nullptr, nullptr, nullptr};
    qmmshEdge* edges[4] = {nullptr, nullptr, nullptr, nullptr};
    qmtklCoord3 normal;
};

class qmmshMesh {
public:
    qmmshMesh();
    ~qmmshMesh();
    qmmshMesh(const qmmshMesh&) = delete;
    qmmshMesh& operator=(const qmmshMesh&) = delete;

    qmmshNode* AddNode(const qmtklCoord3& p);
    // The oldest node within the tolerance on every axis (bounds included), else a new one.
    // Found through a hash of the nodes by cells a few tolerances wide: the same node a scan
    // of the list would find.
    qmmshNode* FindOrAddNode(const qmtklCoord3& p);
    void AddEdge(qmmshEdge* e);
    int AddFace(qmmshFace* f);

    // Numbers have 22 bits: beyond 4,194,304 entities of one kind they would repeat.
    bool NumbersExhausted() const
    {
        return m_nNextNode > qmmshEntityWord::kLargestNumber + 1 || m_nNextEdge > qmmshEntityWord::kLargestNumber + 1 ||
               m_nNextFace > qmmshEntityWord::kLargestNumber + 1;
    }

    void ComputeAllNormals();
    void ReplaceNode(const qmmshNode* old, qmmshNode* replacement);
    void ClearFlipMarks();
    int QualityStatistics(double& smallest, double& largest, double& mean) const;
    void Dump(std::ostream& out) const;

    qmmshBlockList<qmmshNode>& Nodes() { return m_nodes; }
    qmmshBlockList<qmmshEdge>& Edges() { return m_edges; }
    qmmshBlockList<qmmshFace>& Faces() { return m_faces; }
    int TriangleCount() const { return m_nTriangles; }
    int QuadrilateralCount() const { return m_nQuadrilaterals; }
    double GetTolerance() const { return m_dTolerance; }
    void SetTolerance(double t) { m_dTolerance = t; }

private:
    struct NodeIndex;

    qmmshBlockList<qmmshNode> m_nodes;
    qmmshBlockList<qmmshEdge> m_edges;
    qmmshBlockList<qmmshFace> m_faces;
    int m_nNextFace = 0, m_nNextEdge = 0, m_nNextNode = 0;
    int m_nTriangles = 0, m_nQuadrilaterals = 0;
    double m_dTolerance = 1e-6;
    std::unique_ptr<NodeIndex> m_pIndex;
};
