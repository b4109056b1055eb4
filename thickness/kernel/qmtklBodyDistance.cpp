/*
 * Measures the facets of one group of bodies against another and leaves the results in the facets
 * themselves. The entry points check their arguments, then a Direction object builds a tree of the
 * target group's facets and runs the unvisited facets of the measured group through it. The facets
 * carry state between measurements: a value handed on to neighbours, and the partner, value and
 * visited mark that the first pass leaves for the second. So the pass from A to B must be complete
 * before partners are settled and B is measured.
 */
#include "thickness/kernel/qmtklBodyDistance.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklKdTreeGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklOperation.h"
#include "thickness/kernel/qmtklParameters.h"
#include "thickness/kernel/qmtklSession.h"

#include <algorithm>
#include <climits>
#include <cmath>

// The limit becomes the operation's tolerance. The facet is marked visited whatever Compute
// returns, and its value then goes to the neighbours still unvisited as a start for their own
// measurement; visited ones keep their result.
int qmtklLibFacet::MeasureSectionThickness(qmtklGrid* grid, double limit)
{
    qmtklParameters params;
    qmtklInitParameters(&params);
    params.tolerance = limit;
    params.recordDetails = 0;
    qmtklSectionThickness operation;
    const int result = operation.Compute(&params, grid, this);
    SetVisited(1);
    for (qmtklLibFacet* n : m_pNeighbours)
        if (n && !n->GetVisited())
            n->SetValue(m_dValue);
    return result;
}

namespace {

// One pass in one direction. A cancel is kept in m_cancel and never cleared, so each pass takes a
// fresh object.
class Direction {
public:
    explicit Direction(qmtklProgressCallback progress) : m_progress(progress) {}

    // An answer of 0 from the callback cancels; without a callback the pass runs through. Stages 0
    // and 2 announce the facet totals of B and A, stages 1 and 3 count up towards them.
    void Report(int stage, int value)
    {
        if (m_progress && m_progress(stage, value) == 0)
            m_cancel = 1;
    }

    // Measures every unvisited facet of A against a tree of B's facets.
    int Run(qmtklLibBody* const* a, int countA, qmtklLibBody* const* b, int countB, double limit)
    {
        Report(0, FacetTotal(b, countB));
        qmtklKdTreeGrid* tree = Build(b, countB);
        if (m_cancel) {
            delete tree;
            return 1;
        }
        Report(2, FacetTotal(a, countA));
        int k = 0;
        int result = 0;
        for (int i = 0; i < countA && result == 0; ++i) {
            if (m_cancel) {
                result = 1;
                break;
            }
            qmtklLibBody* body = a[i];
            for (int f = 0; f < body->GetFaceCount() && result == 0 && !m_cancel; ++f) {
                qmtklLibFace* face = body->GetFace(f);
                for (int j = 0; j < face->GetFacetCount(); ++j) {
                    // Skipped facets count too, which keeps the count in step with the total
                    // reported at stage 2.
                    k = k < INT_MAX ? k + 1 : k;
                    if (m_cancel)
                        break;
                    qmtklLibFacet* facet = face->GetFacet(j);
                    if (facet->GetVisited())
                        continue;
                    result = facet->MeasureSectionThickness(tree, limit);
                    if (result != 0)
                        break;
                    Report(3, k);
                }
            }
        }
        // A cancel from the report of the last facet leaves the loops with result 0 and must still
        // answer 1.
        if (result == 0 && m_cancel)
            result = 1;
        delete tree;
        return result;
    }

private:
    static int FacetTotal(qmtklLibBody* const* bodies, int count)
    {
        long long total = 0;
        for (int i = 0; i < count; ++i)
            total += bodies[i]->GetFacetCount();
        return total > INT_MAX ? INT_MAX : int(total);
    }

    // The tree spans the box of every body of B, and its leaves shrink to their facets once,
    // after the last body: over the first body's box, or with leaves shrunk before later
    // bodies come in, the facets of later bodies lying outside would miss every child box at
    // a split and fall out of the tree.
    qmtklKdTreeGrid* Build(qmtklLibBody* const* b, int countB)
    {
        double size = 0.0;
        bool haveSize = false;
        double box[6] = {0, 0, 0, 0, 0, 0};
        bool haveBox = false;
        for (int i = 0; i < countB; ++i) {
            const double mean = b[i]->GetMeanFacetSize();
            // The smallest mean wins: means of 2.0 and 0.5 give 0.5, and the tree gets 1.1 * 0.5 =
            // 0.55. The flag, not a size of 0, tells the first body.
            size = haveSize ? std::min(size, mean) : mean;
            haveSize = true;
            if (b[i]->GetFacetCount() == 0)
                continue; // a body without facets has no box
            double bodyBox[6];
            b[i]->GetBox(bodyBox);
            if (haveBox)
                qmtklBoxUnion(box, bodyBox, box);
            else
                std::copy(bodyBox, bodyBox + 6, box);
            haveBox = true;
        }
        auto* tree = new qmtklKdTreeGrid(b[0], 1.1 * size);
        if (haveBox)
            tree->SetBox(box);
        int added = 0;
        // A cancel is tested per face, so the facets left in the current face still go in; Run
        // then deletes the tree unused.
        for (int i = 0; i < countB && !m_cancel; ++i) {
            qmtklLibBody* body = b[i];
            for (int f = 0; f < body->GetFaceCount() && !m_cancel; ++f) {
                qmtklLibFace* face = body->GetFace(f);
                for (int j = 0; j < face->GetFacetCount(); ++j) {
                    tree->AddFacet(face->GetFacet(j));
                    added = added < INT_MAX ? added + 1 : added;
                    Report(1, added);
                }
            }
        }
        tree->Finish(nullptr);
        return tree;
    }

    qmtklProgressCallback m_progress;
    int m_cancel = 0;
};

bool ValidGroup(qmtklLibBody* const* bodies, int count)
{
    // An empty group may come with a null array.
    if (count < 0 || (count > 0 && !bodies))
        return false;
    for (int i = 0; i < count; ++i)
        if (!bodies[i])
            return false;
    return true;
}

bool ValidArguments(qmtklSession** handle, qmtklLibBody* const* a, int countA, qmtklLibBody* const* b, int countB,
                    double limit)
{
    // A limit that is not a number fails the >= test, an infinite one fails isfinite.
    return handle && *handle && ValidGroup(a, countA) && ValidGroup(b, countB) && countB > 0 && limit >= 0.0 &&
           std::isfinite(limit);
}

} // namespace

int qmtklBodyDistanceOneWay(qmtklSession** handle, qmtklLibBody* const* groupA, int countA,
                            qmtklLibBody* const* groupB, int countB, double limit)
{
    if (!ValidArguments(handle, groupA, countA, groupB, countB, limit))
        return -1;
    Direction direction((*handle)->progressCallback);
    return direction.Run(groupA, countA, groupB, countB, limit);
}

int qmtklBodyDistance(qmtklSession** handle, qmtklLibBody* const* groupA, int countA, qmtklLibBody* const* groupB,
                      int countB, double limit)
{
    if (!ValidArguments(handle, groupA, countA, groupB, countB, limit))
        return -1;
    const int result = qmtklBodyDistanceOneWay(handle, groupA, countA, groupB, countB, limit);
    // Without bodies in A there is nothing to measure B against.
    if (result != 0 || countA == 0)
        return result;
    for (int i = 0; i < countA; ++i) {
        qmtklLibBody* body = groupA[i];
        for (int f = 0; f < body->GetFaceCount(); ++f) {
            qmtklLibFace* face = body->GetFace(f);
            for (int j = 0; j < face->GetFacetCount(); ++j) {
                qmtklLibFacet* facet = face->GetFacet(j);
                qmtklLibFacet* partner = facet->GetOppositeFacet();
                // A value below 0 says the facet was not measured, not that it lies close.
                if (!partner || !(facet->GetValue() >= 0.0 && facet->GetValue() < limit))
                    continue;
                // The visited mark makes the second pass skip this facet, so the 0 and the partner
                // stand. When several facets of A share a partner, the last one walked becomes its
                // opposite. With a limit of 0 no value lies below it and no partner is settled.
                partner->SetValue(0.0);
                partner->SetOppositeFacet(facet);
                partner->SetVisited(1);
            }
        }
    }
    // The groups change places, so A is now the one that must not be empty; the early return above
    // sees to that.
    return qmtklBodyDistanceOneWay(handle, groupB, countB, groupA, countA, limit);
}
