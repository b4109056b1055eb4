#pragma once
// A space-partitioning tree of kernel entities: a leaf keeps the entities that overlap its
// box and splits at the middle of its longest side when it holds too many of them and is
// still large enough; an entity overlapping both halves is stored in both. The tree owns
// its nodes, never the entities. qmtklKdTreeHash is the vertex index that merges vertices
// coinciding within 1e-5 while a body or face is built.

#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklList.h"

#include <memory>

class qmtklEntity;

class kdTree : public qmtklGrid {
public:
    kdTree() = default;
    kdTree(const kdTree&) = delete;
    kdTree& operator=(const kdTree&) = delete;
    ~kdTree() override;

    int GetKind() const override { return 2; }

    virtual void DeleteChildNodes();
    // Appends every leaf below this node whose box the entity overlaps.
    virtual void CollectLeaves(const qmtklEntity* entity, QMFpArray<kdTree*>& leaves);
    virtual int Overlaps(const qmtklEntity* entity) const = 0;
    virtual int NeedsSplit() const = 0;
    virtual void CreateChildNodes(kdTree* parent) = 0;
    virtual void SplitBox(double low[6], double high[6]) const;
    virtual void SplitBoxX(double low[6], double high[6]) const;
    virtual void SplitBoxY(double low[6], double high[6]) const;
    virtual void SplitBoxZ(double low[6], double high[6]) const;
    // Ties go to the later axis: a cube splits along z.
    virtual int LongestAxis(double ex, double ey, double ez) const;

    // 1 when the entity was stored in at least one leaf.
    int Insert(qmtklEntity* entity);
    void Split();
    void SetBox(const double box[6]);
    const double* GetNodeBox() const { return m_box; }
    int IsLeaf() const { return !m_pLow && !m_pHigh; }
    int IsEmptyLeaf() const { return m_entities.Count() == 0; }
    // The first stored entity whose IsSame answers true for the given one, or null.
    qmtklEntity* FindEqual(const qmtklEntity* entity);
    int GetEntityCount() const { return m_entities.Count(); }
    kdTree* GetLow() const { return m_pLow; }
    kdTree* GetHigh() const { return m_pHigh; }

protected:
    kdTree* m_pLow = nullptr;
    kdTree* m_pHigh = nullptr;
    kdTree* m_pParent = nullptr;
    int m_bSplit = 0;
    double m_box[6] = {0, 0, 0, 0, 0, 0};
    int m_nCapacity = 20;
    qmtklList<qmtklEntity> m_entities;
};

class qmtklKdTreeHash final : public kdTree {
public:
    explicit qmtklKdTreeHash(double size);
    ~qmtklKdTreeHash() override;

    void Finish(void*) override {}
    void AddFacet(qmtklLibFacet*) override {}
    qmtklLibFacet* FindNearestHit(const double[3], const double[3], const qmtklParameters*, double& squaredDistance,
                                  const qmtklLibFacet*) override
    {
        squaredDistance = 1e9;
        return nullptr;
    }
    int IsSphereEmpty(const qmtklLibFacet*, const double[3], const double[3], double) override { return 0; }

    int Overlaps(const qmtklEntity* entity) const override;
    int NeedsSplit() const override;
    void CreateChildNodes(kdTree* parent) override;
    void SplitBoxX(double low[6], double high[6]) const override;
    void SplitBoxY(double low[6], double high[6]) const override;
    void SplitBoxZ(double low[6], double high[6]) const override;

    void SetCapacity(int n) { m_nCapacity = n; }

    // The merging look-up of bodies and faces: the stored entity that IsSame the candidate,
    // or null; leaf receives the first leaf whose box holds the candidate (null when none).
    // A vertex look-up on the root may start at a node below it that the root remembers from
    // an earlier look-up, when the vertex meets the conditions under which a walk from the
    // root leads there and nowhere else: the same leaves, in the same order.
    qmtklEntity* FindMatch(const qmtklEntity* candidate, kdTree*& leaf);
    void DeleteChildNodes() override;

private:
    struct Entry;
    void RememberEntry(const double p[3], const QMFpArray<kdTree*>& leaves);

    double m_size;
    double m_minimumVolume;
    std::unique_ptr<Entry> m_pEntry;
};
