/*
 * Sorts a body's facets into a binary tree of boxes and answers geometric questions from it: ray
 * hits, the nearest facet, empty and inscribed spheres, and plane cuts. Facets go in through
 * AddFacet, and Finish then tightens the leaves so that queries can skip more of them. Ray and
 * inscribed-sphere queries start in the leaves found for a point and walk outwards over the parent
 * links, while the other queries descend from the node they are called on. The inscribed-sphere
 * search relies on radii cached on the facets themselves and clears them before it returns.
 */
#include "thickness/kernel/qmtklKdTreeGrid.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklSectionBuilder.h"
#include "thickness/kernel/qmtklSphereCalculation.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

// A null body leaves the box and both numbers at their defaults. Otherwise this root is the one
// node given a step: the child constructor leaves m_dStep at zero, so a search has to climb to the
// root to read it.
qmtklKdTreeGrid::qmtklKdTreeGrid(qmtklLibBody* body, double)
{
    if (!body)
        return;
    double box[6];
    body->GetBox(box);
    SetBox(box);
    m_dStep = body->GetMeanFacetSize();
    const double largest = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
    // The volume below which a leaf is not split grows slowly with the body, as the largest extent
    // to the power 3/13: an extent of 8192 is 2 to the 13th, so the root is 2 and the volume 8.
    // Clamping at zero keeps std::pow from a negative base, which would give NaN.
    const double root = std::pow(std::max(largest, 0.0), 1.0 / 13);
    m_dMinimumVolume = root * root * root;
}

// No box is given here, so whoever splits a node has to set the child's box before the child is
// searched.
qmtklKdTreeGrid::qmtklKdTreeGrid(qmtklKdTreeGrid* parent, double minimumVolume) : m_dMinimumVolume(minimumVolume)
{
    m_pParent = parent;
}

qmtklKdTreeGrid::~qmtklKdTreeGrid()
{
    DeleteChildNodes();
}

int qmtklKdTreeGrid::Overlaps(const qmtklEntity* entity) const
{
    return entity->OverlapsBox(m_box);
}

// Both conditions must hold: a box no smaller than the threshold and more than 20 entities, so 20
// facets stay together and 21 are divided. The volume limit ends the splitting where many facets
// crowd around one spot, such as a shared vertex, and the count alone would not come down.
int qmtklKdTreeGrid::NeedsSplit() const
{
    const double volume = std::fabs((m_box[3] - m_box[0]) * (m_box[4] - m_box[1]) * (m_box[5] - m_box[2]));
    if (volume < m_dMinimumVolume)
        return 0;
    return m_entities.Count() > 20;
}

// The argument is ignored and the children are linked to this node. They inherit its threshold, so
// the limit derived from the whole body holds at every depth.
void qmtklKdTreeGrid::CreateChildNodes(kdTree*)
{
    m_pLow = new qmtklKdTreeGrid(this, m_dMinimumVolume);
    m_pHigh = new qmtklKdTreeGrid(this, m_dMinimumVolume);
}

void qmtklKdTreeGrid::AddFacet(qmtklLibFacet* facet)
{
    if (facet)
        Insert(facet);
}

// Meant to run once the facets are in. Inner nodes keep their boxes, and so does an empty leaf,
// which has no facet box to begin the union with.
void qmtklKdTreeGrid::Finish(void*)
{
    std::vector<qmtklKdTreeGrid*> stack{this};
    while (!stack.empty()) {
        qmtklKdTreeGrid* node = stack.back();
        stack.pop_back();
        if (!node->IsLeaf()) {
            if (node->High())
                stack.push_back(node->High());
            if (node->Low())
                stack.push_back(node->Low());
            continue;
        }
        const int count = node->m_entities.Count();
        if (count == 0)
            continue;
        double facets[6];
        node->m_entities.GoTo(0)->GetBox(facets);
        for (int i = 1; i < count; ++i) {
            double b[6];
            node->m_entities.GoTo(i)->GetBox(b);
            qmtklBoxUnion(facets, b, facets);
        }
        // The new box is the overlap of the old one with the facets' union, because a facet may
        // reach past its leaf: a leaf spanning 0 to 10 with facets from 3 to 14 becomes 3 to 10.
        // The union alone could make neighbouring leaves overlap.
        for (int a = 0; a < 3; ++a) {
            node->m_box[a] = std::max(node->m_box[a], facets[a]);
            node->m_box[a + 3] = std::min(node->m_box[a + 3], facets[a + 3]);
        }
    }
}

void qmtklKdTreeGrid::StartLeaves(const double point[3], QMFpArray<kdTree*>& leaves)
{
    // CollectLeaves takes an entity, so the point is wrapped in a vertex that lives only for this
    // call. Callers must be ready for several leaves or none.
    const qmtklLibVertex probe(point[0], point[1], point[2], -1, nullptr);
    CollectLeaves(&probe, leaves);
}

// Walks the tree without going back over the link it came by: from is null in the leaf where the
// walk starts, the parent on the way down and a child on the way up. Climbing needs no box test,
// but a subtree is entered downwards only if the ray meets its box. Leaves arrive in tree order,
// not sorted along the ray.
void qmtklKdTreeGrid::CollectAlongRay(const double o[3], const double d[3], const qmtklKdTreeGrid* from,
                                      QMFpArray<qmtklKdTreeGrid*>& leaves)
{
    if (IsLeaf() && m_entities.Count() > 0)
        leaves.Add(this);
    // This test must come before the comparison with Parent(): at the root the parent is null too,
    // and a walk starting there would be taken for a descent.
    if (!from) {
        if (Parent())
            Parent()->CollectAlongRay(o, d, this, leaves);
        return;
    }
    if (from == Parent()) {
        if (IsLeaf())
            return;
        if (Low() && qmtklRayMeetsBox(o, d, Low()->m_box))
            Low()->CollectAlongRay(o, d, this, leaves);
        if (High() && qmtklRayMeetsBox(o, d, High()->m_box))
            High()->CollectAlongRay(o, d, this, leaves);
        return;
    }
    if (from == Low()) {
        if (Parent())
            Parent()->CollectAlongRay(o, d, this, leaves);
        if (High() && qmtklRayMeetsBox(o, d, High()->m_box))
            High()->CollectAlongRay(o, d, this, leaves);
        return;
    }
    if (from == High()) {
        if (Parent())
            Parent()->CollectAlongRay(o, d, this, leaves);
        if (Low() && qmtklRayMeetsBox(o, d, Low()->m_box))
            Low()->CollectAlongRay(o, d, this, leaves);
    }
}

// Tests the facets of the collected leaves and keeps the best squared distance. Any squared
// distance beats the start value -1e9, while a nearest hit has to lie below 1e9, a distance of
// about 31,623. Strict comparison keeps the first of equal hits, so a facet met again through
// another leaf changes nothing. Without a hit the result is null and value keeps its start value.
qmtklLibFacet* qmtklKdTreeGrid::Hit(const double o[3], const double d[3], double& value, const qmtklLibFacet* skip,
                                    bool farthest)
{
    value = farthest ? -1e9 : 1e9;
    qmtklLibFacet* result = nullptr;
    QMFpArray<kdTree*> starts;
    StartLeaves(o, starts);
    QMFpArray<qmtklKdTreeGrid*> leaves(32, 32);
    for (kdTree* start : starts) {
        // Each start leaf gives a complete walk of its own; without emptying the list, the leaves
        // of earlier starts would be tested again.
        leaves.RemoveAll();
        static_cast<qmtklKdTreeGrid*>(start)->CollectAlongRay(o, d, nullptr, leaves);
        for (qmtklKdTreeGrid* leaf : leaves)
            for (int i = 0; i < leaf->m_entities.Count(); ++i) {
                auto* facet = static_cast<qmtklLibFacet*>(leaf->m_entities.GoTo(i));
                if (facet == skip)
                    continue;
                qmtklLibVertex* const* v = facet->GetVertices();
                double squared;
                if (!qmtklRayTriangle(o, d, v[0]->Position(), v[1]->Position(), v[2]->Position(), facet->Normal(),
                                      squared))
                    continue;
                if (farthest ? squared > value : squared < value) {
                    value = squared;
                    result = facet;
                }
            }
    }
    return result;
}

qmtklLibFacet* qmtklKdTreeGrid::FindNearestHit(const double origin[3], const double direction[3],
                                               const qmtklParameters*, double& squaredDistance,
                                               const qmtklLibFacet* skip)
{
    return Hit(origin, direction, squaredDistance, skip, false);
}

qmtklLibFacet* qmtklKdTreeGrid::FindFarthestHit(const double origin[3], const double direction[3],
                                                double& squaredDistance)
{
    return Hit(origin, direction, squaredDistance, nullptr, true);
}

// The radius goes by reference through the whole recursion, so a change made in one subtree also
// governs the box tests in the next. Once it is below margin the answer is 1 at once, without
// touching found, so a caller has to set found beforehand.
int qmtklKdTreeGrid::FindNearestWithin(const double c[3], double& radius, qmtklLibFacet*& found, double margin)
{
    if (margin > radius)
        return 1;
    if (!qmtklSolidBoxSolidSphere(c[0], c[1], c[2], radius, m_box))
        return 0;
    if (!IsLeaf()) {
        // Both halves are searched before the results are joined: a short-circuit would skip the
        // low side after a success in the high side, though a closer facet may lie there.
        const int high = High() ? High()->FindNearestWithin(c, radius, found, margin) : 0;
        const int low = Low() ? Low()->FindNearestWithin(c, radius, found, margin) : 0;
        return high || low;
    }
    qmtklLibFacet* last = nullptr;
    for (int i = 0; i < m_entities.Count(); ++i) {
        auto* facet = static_cast<qmtklLibFacet*>(m_entities.GoTo(i));
        qmtklLibVertex* const* v = facet->GetVertices();
        if (qmtklCloserToTriangle(c, v[0]->Position(), v[1]->Position(), v[2]->Position(), radius, margin))
            last = facet;
    }
    if (!last)
        return 0;
    found = last;
    return 1;
}

qmtklLibFacet* qmtklKdTreeGrid::FindFacetNear(const double centre[3], double& radius)
{
    qmtklLibFacet* found = nullptr;
    // A radius under 1e-5 gives null: the search answers 1 at once while found is still null.
    return FindNearestWithin(centre, radius, found, 1e-5) ? found : nullptr;
}

// ---- sphere emptiness -------------------------------------------------------------------------

bool qmtklKdTreeGrid::TouchesSphere(const qmtklLibFacet* reference, const double c[3], double r)
{
    const double* refNormal = reference ? reference->Normal() : nullptr;
    // The facet test admits squared distances up to r^2 + 1e-5: the boxes are pruned with
    // that reach and a little more, so no facet the test would count is passed over.
    const double reach = std::sqrt(r * r + 1e-5) + 1e-5;
    std::vector<qmtklKdTreeGrid*> stack{this};
    while (!stack.empty()) {
        qmtklKdTreeGrid* node = stack.back();
        stack.pop_back();
        // Even a sphere of radius 0 has a reach of about 0.00317, so boxes that close to its
        // centre are still opened.
        if (!qmtklSolidBoxSolidSphere(c[0], c[1], c[2], reach, node->m_box))
            continue;
        if (!node->IsLeaf()) {
            if (node->High())
                stack.push_back(node->High());
            if (node->Low())
                stack.push_back(node->Low());
            continue;
        }
        for (int i = 0; i < node->m_entities.Count(); ++i) {
            auto* facet = static_cast<const qmtklLibFacet*>(node->m_entities.GoTo(i));
            const double* n = facet->Normal();
            // Only directions are compared, so the reference itself and other facets facing the
            // same way are passed over wherever they lie. A sphere resting on the reference would
            // otherwise be reported as touching it. Without a reference no facet is excused.
            if (refNormal && std::fabs(n[0] - refNormal[0]) < 1e-5 && std::fabs(n[1] - refNormal[1]) < 1e-5 &&
                std::fabs(n[2] - refNormal[2]) < 1e-5)
                continue;
            qmtklLibVertex* const* v = facet->GetVertices();
            if (qmtklSphereMeetsTriangle(c, r, v[0]->Position(), v[1]->Position(), v[2]->Position()))
                return true;
        }
    }
    return false;
}

int qmtklKdTreeGrid::IsSphereEmpty(const qmtklLibFacet* reference, const double*, const double centre[3],
                                   double radius)
{
    if (!std::isfinite(radius) || !std::isfinite(centre[0]) || !std::isfinite(centre[1]) ||
        !std::isfinite(centre[2]))
        return 0; // nothing can be said about such a sphere: not known to be empty
    // A negative radius is tested as the centre point alone. Passed on as it is, -2 would be
    // squared into a reach of about 2.
    return TouchesSphere(reference, centre, std::max(radius, 0.0)) ? 0 : 1;
}

// ---- plane sections -------------------------------------------------------------------------

void qmtklKdTreeGrid::CollectPlaneLeaves(const double point[3], const double normal[3],
                                         QMFpArray<qmtklKdTreeGrid*>& leaves)
{
    // Recursion handles the low child and the loop moves on to the high one, so only low links
    // deepen the call stack. A subtree whose box the plane misses is dropped whole.
    qmtklKdTreeGrid* node = this;
    while (node && qmtklPlaneMeetsBox(point, normal, node->m_box)) {
        if (node->IsLeaf()) {
            leaves.Add(node);
            return;
        }
        if (node->Low())
            node->Low()->CollectPlaneLeaves(point, normal, leaves);
        node = node->High();
    }
}

int qmtklKdTreeGrid::CutSection(const double point[3], const double normal[3], qmtklLoopList* loops)
{
    if (!loops)
        return -1;
    // A copy is normalised, which leaves the caller's normal as it was. The box tests, the facet
    // tests, the builder and the nesting share this one vector.
    double n[3] = {normal[0], normal[1], normal[2]};
    qmtklNormalise(n);
    QMFpArray<qmtklKdTreeGrid*> leaves(32, 32);
    CollectPlaneLeaves(point, n, leaves);
    // A facet held by several leaves is examined once. The facets' visited flags are not used
    // for that: a thickness run leaves them set, and a cut after a run would find nothing.
    std::unordered_set<const qmtklLibFacet*> examined;
    QMFpArray<qmtklLibFacet*> cut(64, 64);
    for (qmtklKdTreeGrid* leaf : leaves)
        for (int i = 0; i < leaf->m_entities.Count(); ++i) {
            auto* facet = static_cast<qmtklLibFacet*>(leaf->m_entities.GoTo(i));
            // The insertion stands first so that facets the plane misses are remembered too and
            // not tested again from another leaf.
            if (examined.insert(facet).second && facet->IsCutByPlane(point, n))
                cut.Add(facet);
        }
    const int answer = qmtklBuildSectionLoops(point, n, cut, *loops);
    // Nesting is built whatever the builder answered, and that answer is what the caller gets.
    loops->BuildNesting(n, point);
    return answer;
}

// ---- inscribed sphere -------------------------------------------------------------------------

struct qmtklKdTreeGrid::SphereSearch {
    // The facet being measured: it is skipped as an obstacle and receives the opposite facet.
    const qmtklLibFacet* facet;
    double a[3];
    double d[3];
    // Grows between passes and shrinks within one. The sphere keeps passing through a, with its
    // centre r along the unit vector d, so a smaller sphere lies wholly inside a larger one and a
    // box the larger one missed cannot matter after a shrink.
    double r;
    // Facets whose cached values must be cleared at the end. One may be entered twice, which only
    // repeats the clearing.
    std::vector<qmtklLibFacet*> touched;

    void Centre(double c[3]) const
    {
        for (int i = 0; i < 3; ++i)
            c[i] = a[i] + r * d[i];
    }
};

// Lowers the radius to the smallest one found among this leaf's facets and stores the facet that
// gave it, so radius and opposite facet change together. Returns whether anything was lowered.
bool qmtklKdTreeGrid::SphereLeaf(SphereSearch& s)
{
    bool shrank = false;
    auto* self = const_cast<qmtklLibFacet*>(s.facet);
    const qmtklLibFace* ownFace = s.facet->GetFace();
    for (int i = 0; i < m_entities.Count(); ++i) {
        auto* g = static_cast<qmtklLibFacet*>(m_entities.GoTo(i));
        if (g == s.facet || g->IsSliver())
            continue;
        // A ray distance of -1 marks a facet not yet worked out in this search. Any other value is
        // reused, as a facet can sit in several leaves and come up in several passes; -2 gives no
        // radius and is only skipped.
        if (g->GetRayDistance() != -1.0) {
            const double cached = g->GetRayDistance();
            if (cached != -2.0 && cached < s.r) {
                s.r = cached;
                self->SetOppositeFacet(g);
                shrank = true;
            }
            continue;
        }
        double candidate = -1.0;
        bool have = false;
        const qmtklLibFace* otherFace = g->GetFace();
        // Two type-2 faces with the same surface number need no calculation: the face's own radius
        // is the candidate, unless a nonzero surface mark rules the pair out.
        if (ownFace && otherFace && ownFace->GetSurfaceType() == 2 && otherFace->GetSurfaceType() == 2 &&
            ownFace->GetSurfaceNumber() == otherFace->GetSurfaceNumber()) {
            s.touched.push_back(g);
            if (ownFace->GetSurfaceMark() != 0)
                continue;
            candidate = ownFace->GetSurfaceRadius();
            have = true;
        } else {
            if (s.facet->GetCornerFlag()) {
                if (s.facet->FindSharedEdge(g))
                    continue;
                if (qmtklLibVertex* shared = s.facet->FindSharedVertex(g)) {
                    double c[3];
                    s.facet->GetCentroid(c);
                    const double* p = shared->Position();
                    if (p[0] == c[0] && p[1] == c[1] && p[2] == c[2])
                        continue;
                }
            }
            // Recorded before the calculation, so that values it leaves on the facet are cleared
            // when the search ends.
            s.touched.push_back(g);
            qmtklSphereCalculation calculation(self, g);
            have = calculation.Calculate(candidate);
        }
        if (have && candidate < s.r) {
            s.r = candidate;
            self->SetOppositeFacet(g);
            shrank = true;
        }
    }
    return shrank;
}

// Uses from as CollectAlongRay does, but examines leaves during the walk instead of collecting
// them. The |= operator evaluates its right side even when shrank is already true, so an early
// shrink does not cut the walk short.
bool qmtklKdTreeGrid::SphereWalk(SphereSearch& s, const qmtklKdTreeGrid* from)
{
    bool shrank = false;
    if (IsLeaf())
        shrank = SphereLeaf(s);
    // Centre and radius are worked out afresh for each test, because a leaf visited a moment ago
    // may have shrunk the sphere, and boxes it no longer meets can then be left out.
    auto meets = [&](const qmtklKdTreeGrid* node) {
        double c[3];
        s.Centre(c);
        return node && qmtklSolidBoxSolidSphere(c[0], c[1], c[2], s.r, node->m_box);
    };
    if (!from) {
        if (Parent())
            shrank |= Parent()->SphereWalk(s, this);
    } else if (from == Parent()) {
        if (!IsLeaf()) {
            if (meets(Low()))
                shrank |= Low()->SphereWalk(s, this);
            if (meets(High()))
                shrank |= High()->SphereWalk(s, this);
        }
    } else if (from == Low()) {
        if (Parent())
            shrank |= Parent()->SphereWalk(s, this);
        if (meets(High()))
            shrank |= High()->SphereWalk(s, this);
    } else if (from == High()) {
        if (Parent())
            shrank |= Parent()->SphereWalk(s, this);
        if (meets(Low()))
            shrank |= Low()->SphereWalk(s, this);
    }
    return shrank;
}

// The radius starts at half the distance from start to end, and each pass adds the step before
// walking the tree. With a distance of 10 and a step of 1 the passes try 6, 7, 8 and so on up to
// 11; a facet allowing 7.5 is not below 6 or 7 and first limits the sphere in the third pass.
// Growing ends with the first pass that shrinks the sphere.
double qmtklKdTreeGrid::GetSphereRadius(const qmtklParameters*, const qmtklLibFacet* facet, const double start[3],
                                        double end[3])
{
    if (!facet)
        return -1.0;
    // The facets a search touches are kept in a buffer of the thread's that outlives the
    // search, so that the searches of a run, one a facet, do not grow a new list each.
    static thread_local std::vector<qmtklLibFacet*> touchedBuffer;
    SphereSearch s;
    s.touched.swap(touchedBuffer);
    s.touched.clear();
    // Hands the buffer back on each way out, including the early return when start and end
    // coincide and give no direction. It is declared after s, so it runs while s still exists.
    struct GiveBack {
        std::vector<qmtklLibFacet*>& from;
        ~GiveBack() { touchedBuffer.swap(from); }
    } giveBack{s.touched};
    s.facet = facet;
    std::copy(start, start + 3, s.a);
    qmtklSub(end, start, s.d);
    const double length = qmtklLength(s.d);
    if (!qmtklNormalise(s.d))
        return -1.0;
    s.r = length / 2;
    // The step is the root's: the mean longest facet edge of the body.
    const qmtklKdTreeGrid* root = this;
    while (root->Parent())
        root = root->Parent();
    const double step = root->m_dStep;
    QMFpArray<kdTree*> starts;
    StartLeaves(start, starts);
    bool shrank = false;
    for (int pass = 0; pass < 6 && !shrank; ++pass) {
        s.r += step;
        for (kdTree* leaf : starts)
            if (static_cast<qmtklKdTreeGrid*>(leaf)->SphereWalk(s, nullptr)) {
                // One walk is enough, since it reaches the entire tree through the parent links.
                shrank = true;
                break;
            }
    }
    // Cached radii hold for this measured facet only. Left in place, they would be taken as ready
    // answers by the next search, so the facets, their vertices and their edges go back to -1.
    for (qmtklLibFacet* g : s.touched) {
        g->SetRayDistance(-1.0);
        qmtklLibVertex* const* v = g->GetVertices();
        qmtkl3DEdge* const* e = g->GetEdges();
        for (int k = 0; k < 3; ++k) {
            v[k]->SetValue(-1.0);
            if (e[k])
                e[k]->value = -1.0;
        }
    }
    return shrank ? s.r : -1.0;
}
