#include "thickness/kernel/qmtklMultiGrid.h"

#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklUniformGrid.h"

#include <algorithm>
#include <cmath>

qmtklMultiGrid::qmtklMultiGrid(qmtklLibBody* body, double size)
{
    if (!body || !(size > 0.0))
        return;
    double box[6];
    body->GetBox(box);
    const double extent = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
    double x = size;
    // The exponent grows by one per member, so the sizes pass any finite extent within a few
    // dozen members; an infinite size ends the loop, and its member is not valid.
    for (int k = 0; extent > x && std::isfinite(x); ++k) {
        x = std::ldexp(x, k);
        auto* grid = new qmtklUniformGrid(body, x);
        if (m_grids.Add(grid) < 0) {
            delete grid;
            break;
        }
    }
}

qmtklMultiGrid::~qmtklMultiGrid()
{
    for (int i = 0; i < m_grids.GetSize(); ++i) {
        qmtklGrid* grid = m_grids[i];
        qmtklDeleteGrid(grid);
    }
    m_grids.RemoveAll();
}

void qmtklMultiGrid::Finish(void*)
{
    // The multi grid reports no counts of its own to the kernel's log hook, which keeps
    // nothing; its members need no finishing.
}

int qmtklMultiGrid::IsValid() const
{
    for (int i = 0; i < m_grids.GetSize(); ++i)
        if (!m_grids[i] || !m_grids[i]->IsValid())
            return 0;
    return 1;
}

void qmtklMultiGrid::AddFacet(qmtklLibFacet* facet)
{
    for (int i = 0; i < m_grids.GetSize(); ++i)
        m_grids[i]->AddFacet(facet);
}

qmtklLibFacet* qmtklMultiGrid::FindNearestHit(const double origin[3], const double direction[3],
                                              const qmtklParameters* params, double& squaredDistance,
                                              const qmtklLibFacet* skip)
{
    if (m_grids.GetSize() == 0) {
        squaredDistance = 1e9;
        return nullptr;
    }
    return m_grids[0]->FindNearestHit(origin, direction, params, squaredDistance, skip);
}

int qmtklMultiGrid::ChooseMember(double radius) const
{
    int chosen = -1;
    double best = 1e9;
    for (int i = 0; i < m_grids.GetSize(); ++i) {
        const double score = std::fabs(radius / m_grids[i]->GetCellSize() - 5);
        if (score < best) {
            best = score;
            chosen = i;
        }
    }
    return chosen;
}

int qmtklMultiGrid::IsSphereEmpty(const qmtklLibFacet* reference, const double start[3], const double centre[3],
                                  double radius)
{
    if (m_grids.GetSize() == 0)
        return 1; // no member: nothing is known to touch the sphere
    // A radius that scores nowhere (not a number) goes to the first member, which refuses it.
    const int member = std::max(ChooseMember(radius), 0);
    return m_grids[member]->IsSphereEmpty(reference, start, centre, radius);
}
