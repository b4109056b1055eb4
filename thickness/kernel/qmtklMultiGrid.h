#pragma once
// Several uniform grids over one body, their cells growing faster than by doubling, so that a
// sphere test runs on the member whose cells suit the sphere: the one in which the radius is
// nearest to five cells. Ray queries go to the finest member.

#include "framework/QMFpArray.h"
#include "thickness/kernel/qmtklGrid.h"

class qmtklUniformGrid;

class qmtklMultiGrid final : public qmtklGrid {
public:
    // Members of requested sizes s, 2s, 8s, 64s, ... (each s times 2^(k(k+1)/2)) up to the first
    // not below the body's largest extent. A null body, a size not above 0 or a body whose
    // largest extent is not above the size gives no members.
    qmtklMultiGrid(qmtklLibBody* body, double size);
    ~qmtklMultiGrid() override;
    qmtklMultiGrid(const qmtklMultiGrid&) = delete;
    qmtklMultiGrid& operator=(const qmtklMultiGrid&) = delete;

    int GetKind() const override { return 3; }
    void Finish(void* logHandle) override;
    // 1 without members; otherwise 0 as soon as a member is missing or not valid.
    int IsValid() const override;
    void AddFacet(qmtklLibFacet* facet) override;
    // The finest member's answer; no hit without members.
    qmtklLibFacet* FindNearestHit(const double origin[3], const double direction[3], const qmtklParameters* params,
                                  double& squaredDistance, const qmtklLibFacet* skip) override;
    // The answer of the member chosen for the radius; empty without members.
    int IsSphereEmpty(const qmtklLibFacet* reference, const double start[3], const double centre[3],
                      double radius) override;

    int GetMemberCount() const { return m_grids.GetSize(); }
    qmtklUniformGrid* GetMember(int i) const { return m_grids[i]; }
    // The member whose cell size c gives the smallest |r / c - 5| (the first of equal ones);
    // -1 when no member has a usable cell size.
    int ChooseMember(double radius) const;

private:
    QMFpArray<qmtklUniformGrid*> m_grids;
};
