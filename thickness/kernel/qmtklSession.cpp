/*
 * Owns the bodies of a session and drives a thickness run over one of them. A run finds the body
 * by id, readies its search structure unless the section method is used, collects the faces, and
 * lets Run walk their facets breadth first, calling the per-facet method on the way. The walk, the
 * seeding of neighbours and the choice of faces share the visited and selected marks kept on the
 * facets, and one cancel flag links the progress callback to every stage. Scaling comes as a pair:
 * the bodies first, which sets the process-wide factor, then the surface radii, which read it.
 */
#include "thickness/kernel/qmtklSession.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklOperation.h"
#include "thickness/kernel/qmtklSectionFace.h"

#include <cmath>

#include <algorithm>
#include <climits>
#include <vector>

// The array holds plain pointers, so the bodies have to be deleted one by one before it is
// emptied. Pointers handed out by qmtklAddBody, qmtklGetBody or qmtklFindBody end here too.
qmtklSession::~qmtklSession()
{
    for (qmtklLibBody* body : bodies)
        delete body;
    bodies.RemoveAll();
}

qmtklSession** qmtklCreateSession(qmtklSession** cell)
{
    // Whatever the cell held before is overwritten, not deleted, so a live session must be deleted
    // first. A null cell comes straight back as null.
    if (cell)
        *cell = new qmtklSession;
    return cell;
}

void qmtklSetProgressCallback(qmtklSession** handle, qmtklProgressCallback callback)
{
    // A run copies the callback when it starts, so one set during the facet walk is not used for
    // reports until the next run.
    if (handle && *handle)
        (*handle)->progressCallback = callback;
}

qmtklLibBody* qmtklAddBody(qmtklSession** handle, int id, void* userData, const char* path, double scale)
{
    if (!handle || !*handle)
        return nullptr;
    auto* body = new qmtklLibBody(id, userData);
    // Until Add succeeds the session does not own the body, so a refused one is deleted here.
    if ((*handle)->bodies.Add(body) < 0) {
        delete body;
        return nullptr;
    }
    if (path && !body->LoadFile(path, scale))
        return nullptr;
    return body;
}

int qmtklGetBodyCount(qmtklSession** handle)
{
    return handle && *handle ? (*handle)->bodies.GetSize() : 0;
}

qmtklLibBody* qmtklGetBody(qmtklSession** handle, int index)
{
    if (!handle || !*handle || index < 0 || index >= (*handle)->bodies.GetSize())
        return nullptr;
    return (*handle)->bodies[index];
}

// Ids are not checked for duplicates when a body is added; with two bodies of the same id the
// earlier one in the list is found, and qmtklRun works on that one.
qmtklLibBody* qmtklFindBody(qmtklSession** handle, int id)
{
    if (!handle || !*handle)
        return nullptr;
    for (qmtklLibBody* body : (*handle)->bodies)
        if (body->GetId() == id)
            return body;
    return nullptr;
}

void qmtklDeleteSession(qmtklSession** handle)
{
    if (!handle || !*handle)
        return;
    delete *handle;
    *handle = nullptr;
}

namespace {

// Builds a fresh Method for each facet, so nothing held in the object carries over from one facet
// to the next. The answer is -1 when the facet has no face or the face has no body, otherwise
// whatever Compute returns.
template <class Method>
int RunOperation(qmtklLibFacet* facet, const qmtklParameters* params)
{
    if (!facet || !facet->GetFace() || !facet->GetFace()->GetBody())
        return -1;
    Method method;
    return method.Compute(params, facet->GetFace()->GetBody()->GetCurrentGrid(), facet);
}

// The seed of the methods that start from a stored value: neighbours not reached yet take this
// facet's value (only selected ones when selectedOnly).
void SeedNeighbours(qmtklLibFacet* facet, bool selectedOnly)
{
    for (int i = 0; i < 3; ++i) {
        qmtklLibFacet* n = facet->GetNeighbour(i);
        // Walk computes a facet before it marks its neighbours, so those it is about to queue
        // still count as not reached here. With value 2.5 and one of three neighbours already
        // visited, the other two can take 2.5.
        if (n && !n->GetVisited() && (!selectedOnly || n->GetSelected()))
            n->SetValue(facet->GetValue());
    }
}

// One run's traversal: the progress reports, the cancel flag and the breadth-first walk.
class Run {
public:
    // Only borrows its arguments, which must outlive the object. The handle is dereferenced at
    // once, so qmtklRun checks it beforehand.
    Run(qmtklSession** handle, const qmtklParameters* params, qmtklFacetCallback method, const double* region)
        : m_handle(handle), m_params(params), m_method(method), m_region(region),
          m_progress((*handle)->progressCallback)
    {
    }

    void Report(int stage, int value)
    {
        // A callback answer of 0 means stop. The flag is only ever set, so later reports cannot
        // take a cancel back; without a callback no report cancels.
        if (m_progress && m_progress(stage, value) == 0)
            cancel = 1;
    }

    void ComputeFacet(qmtklLibFacet* facet)
    {
        // A facet outside the region keeps its value, yet Walk still counts it and goes on through
        // its neighbours, so the walk can cross gaps to reach facets inside.
        if (m_region) {
            double box[6];
            facet->GetBox(box);
            if (!qmtklBoxesOverlap(m_region, box))
                return;
        }
        // The method's result is not looked at: a facet that could not be measured does not end
        // the run.
        m_method(m_handle, facet, m_params);
    }

    // Walks from start over selected, unvisited neighbours. Returns false when cancelled.
    bool Walk(qmtklLibFacet* start, bool firstPass, int& handled)
    {
        // First in, first out: a contiguous queue read from its head.
        m_queue.clear();
        m_queue.push_back(start);
        // Marked when queued, not when taken out, so a facet that borders two queued facets enters
        // the queue only once.
        start->SetVisited(1);
        // The queue grows inside the loop, and push_back may move its storage, hence an index and
        // not an iterator.
        for (size_t head = 0; head < m_queue.size(); ++head) {
            qmtklLibFacet* facet = m_queue[head];
            // In the first pass a sliver gets -3.0 in place of a measurement and is neither
            // counted nor reported, but its neighbours are still queued. The second pass measures
            // slivers like other facets.
            if (firstPass && facet->IsSliver()) {
                facet->SetValue(-3.0);
            } else {
                ComputeFacet(facet);
                handled = handled < INT_MAX ? handled + 1 : handled;
                if (firstPass) {
                    Report(3, handled);
                    if (cancel)
                        return false;
                } else {
                    // The second pass looks at the flag before reporting, so a cancel given
                    // at this report is seen after the next facet.
                    if (cancel)
                        return false;
                    Report(3, handled);
                }
            }
            for (int i = 0; i < 3; ++i) {
                qmtklLibFacet* n = facet->GetNeighbour(i);
                // The face is not compared, so a walk continues into a neighbouring face when its
                // facets are selected too.
                if (n && n->GetSelected() && !n->GetVisited()) {
                    n->SetVisited(1);
                    m_queue.push_back(n);
                }
            }
        }
        return true;
    }

    // Starts at most one walk per face, from its first unvisited facet. A face already covered by
    // an earlier walk starts none, and parts not connected to the start wait for the second pass.
    bool FirstPass(const QMFpArray<qmtklLibFace*>& faces)
    {
        int handled = 0;
        for (qmtklLibFace* face : faces) {
            // Walk returns false for a cancel of its own, so this catches one given at the report
            // qmtklRun makes before the passes.
            if (cancel)
                return false;
            if (face->GetFacetCount() == 0)
                return true; // the remaining faces are left to the second pass
            qmtklLibFacet* start = nullptr;
            for (int i = 0; i < face->GetFacetCount() && !start; ++i)
                if (!face->GetFacet(i)->GetVisited())
                    start = face->GetFacet(i);
            if (start && !Walk(start, true, handled))
                return false;
        }
        return true;
    }

    bool SecondPass(const QMFpArray<qmtklLibFace*>& faces)
    {
        // The leftovers are gathered before any walk so that their number can be reported as stage
        // 2, the total for the stage 3 counts, which start again from 0.
        QMFpArray<qmtklLibFacet*> left;
        for (qmtklLibFace* face : faces)
            for (int i = 0; i < face->GetFacetCount(); ++i)
                if (!face->GetFacet(i)->GetVisited())
                    left.Add(face->GetFacet(i));
        Report(2, left.GetSize());
        if (cancel)
            return false;
        int handled = 0;
        for (qmtklLibFacet* facet : left) {
            // An earlier walk of this pass may have reached the facet since the list was made.
            if (facet->GetVisited())
                continue;
            // Needed for a cancel given at the last report of the previous walk, which that walk
            // no longer looked at.
            if (cancel)
                return false;
            if (!Walk(facet, false, handled))
                return false;
        }
        return true;
    }

    // Public because qmtklRun hands its address to SetUp, so a cancel during the build and one
    // during the walk end up in the same flag.
    int cancel = 0;

private:
    qmtklSession** m_handle;
    const qmtklParameters* m_params;
    qmtklFacetCallback m_method;
    const double* m_region;
    qmtklProgressCallback m_progress;
    std::vector<qmtklLibFacet*> m_queue;
};

void ResetAll(qmtklSession* session)
{
    for (qmtklLibBody* body : session->bodies)
        body->ResetResults();
}

} // namespace

int qmtkl1RayThicknessOfFacet(qmtklSession**, qmtklLibFacet* facet, const qmtklParameters* params)
{
    return RunOperation<qmtkl1RayThickness>(facet, params);
}

int qmtkl5RayThicknessOfFacet(qmtklSession**, qmtklLibFacet* facet, const qmtklParameters* params)
{
    return RunOperation<qmtkl5RayThickness>(facet, params);
}

int qmtklSphereThicknessOfFacet(qmtklSession**, qmtklLibFacet* facet, const qmtklParameters* params)
{
    const int result = RunOperation<qmtklSphereThickness>(facet, params);
    // Only a facet measured successfully passes its value on; the selected filter keeps the guess
    // from facets the run does not cover.
    if (result == 0)
        SeedNeighbours(facet, true);
    return result;
}

int qmtklSphereClearanceOfFacet(qmtklSession**, qmtklLibFacet* facet, const qmtklParameters* params)
{
    return RunOperation<qmtklSphereClearance>(facet, params);
}

int qmtklSectionThicknessOfFacet(qmtklSession**, qmtklLibFacet* facet, const qmtklParameters* params)
{
    const int result = RunOperation<qmtklSectionThickness>(facet, params);
    // Facets of section faces are not selected, so a selected-only filter would seed none of them.
    if (result == 0)
        SeedNeighbours(facet, false);
    return result;
}

int qmtklRun(qmtklSession** handle, const qmtklParameters* params, qmtklFacetCallback method, int bodyId,
             int faceCount, const int* faceIds, const double* region)
{
    if (!handle || !*handle || !params || !method)
        return qmtklRunBadArguments;
    qmtklLibBody* body = qmtklFindBody(handle, bodyId);
    if (!body)
        return qmtklRunBadArguments;
    // Methods are recognised by function address. Any other callback is treated as a non-section
    // method with factor 1.0.
    const bool section = method == qmtklSectionThicknessOfFacet;
    double factor = 1.0;
    if (method == qmtkl1RayThicknessOfFacet)
        factor = 0.45;
    else if (method == qmtkl5RayThicknessOfFacet)
        factor = 0.5;
    else if (method == qmtklSphereThicknessOfFacet || method == qmtklSphereClearanceOfFacet || section)
        factor = 1.1;
    // The size given to SetUp is the mean facet size times the factor: for a mean of 2.0 that is
    // 0.9 for one ray, 1.0 for five rays and 2.2 for the spheres.
    const double meanEdge = body->GetMeanFacetSize();

    Run run(handle, params, method, region);
    if (!section) {
        body->ResetResults();
        body->SetUp(meanEdge * factor, method, (*handle)->progressCallback, &run.cancel);
        if (!body->IsGridValid()) {
            // An unusable structure is not kept for the next run to reuse.
            body->DropCurrentGrid();
            ResetAll(*handle);
            // A cancel while the structure was built is a cancel, not a success.
            return run.cancel ? qmtklRunCancelled : qmtklRunNoSearchStructure;
        }
    } else if (!body->GetCurrentGrid()) {
        // The section method measures against the body's current structure; without one
        // nothing can be measured.
        return qmtklRunNoSearchStructure;
    }

    QMFpArray<qmtklLibFace*> faces;
    if (section) {
        // Positions in the body's list of section faces; none of their facets is selected,
        // so every walk stays on its own facet.
        if (!faceIds) {
            for (int i = 0; i < body->GetSectionFaceCount(); ++i)
                faces.Add(body->GetSectionFace(i));
        } else {
            for (int i = 0; i < faceCount; ++i)
                if (faceIds[i] >= 0 && faceIds[i] < body->GetSectionFaceCount())
                    faces.Add(body->GetSectionFace(faceIds[i]));
        }
    } else if (!faceIds) {
        for (int i = 0; i < body->GetFaceCount(); ++i)
            faces.Add(body->GetFace(i));
    } else {
        // An id listed twice adds its face twice: 10 facets then count as 20 in the reported
        // total, but the visited marks let each be computed once.
        for (int i = 0; i < faceCount; ++i)
            if (qmtklLibFace* face = body->FindFace(faceIds[i]))
                faces.Add(face);
    }
    long long total = 0;
    for (qmtklLibFace* face : faces) {
        if (!section)
            face->SetSelected(1);
        else
            // The values survive as first guesses, but the walk marks of an earlier run
            // would keep every facet from being computed again.
            for (int i = 0; i < face->GetFacetCount(); ++i)
                face->GetFacet(i)->SetVisited(0);
        total += face->GetFacetCount();
    }
    run.Report(2, total > INT_MAX ? INT_MAX : int(total));

    // The second pass is skipped when the first was cancelled. A cancel discards the results of
    // every body in the session, not just this one.
    if (!run.FirstPass(faces) || !run.SecondPass(faces)) {
        ResetAll(*handle);
        return qmtklRunCancelled;
    }
    // Facets left selected could draw a later run over fewer faces into faces it was not asked
    // for.
    if (!section)
        body->ClearFacetSelection();
    return qmtklRunSucceeded;
}

// ---- scaling ---------------------------------------------------------------------------------

namespace {

// The power of ten that brings |x| to [1, 10]: multiplications for |x| < 1, minus the
// divisions otherwise.
int Digits(double x)
{
    x = std::fabs(x);
    int k = 0;
    if (x < 1) {
        // For example 0.05 becomes 0.5, then 5, giving 2. Zero never reaches 1, so the limit of
        // 400 ends the loop.
        while (x < 1 && k < 400) {
            x *= 10;
            ++k;
        }
        return k;
    }
    // For example 25000 takes four divisions to reach 2.5, giving -4. Exactly 10 is not divided,
    // and the limit stops an infinite value.
    while (x > 10 && k < 400) {
        x /= 10;
        ++k;
    }
    return -k;
}

} // namespace

void qmtklScaleBodies(qmtklSession** handle)
{
    if (!handle || !*handle)
        return;
    qmtklSession* session = *handle;
    if (session->bodies.GetSize() == 0) {
        qmtklSetScaleFactor(1.0);
        return;
    }
    std::vector<qmtklEntity*> entities(session->bodies.begin(), session->bodies.end());
    double box[6];
    // One box around all bodies gives one common factor, so their sizes and positions relative to
    // each other are kept.
    qmtklBoxOfBodies(entities.data(), int(entities.size()), box);
    const double e[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
    const double dmax = std::max({e[0], e[1], e[2]});
    const double dmin = std::min({e[0], e[1], e[2]});
    int k;
    // The smallest extent is tested first: 0.5 gives 1 + 2 = 3, a factor of 1000 and an extent of
    // 500. A flat box with extent 0 falls through to the largest extent, where 25000 gives -4 + 2
    // = -2 and becomes 250.
    if (dmin > 1e-5 && dmin < 8.99999)
        k = std::max(Digits(dmin) + 2, 2);
    else if (dmax >= 1000)
        k = Digits(dmax) + 2;
    else {
        qmtklSetScaleFactor(1.0);
        return;
    }
    const double s = std::pow(10.0, k);
    for (qmtklLibBody* body : session->bodies) {
        double cached[6];
        body->GetBox(cached); // the box is cached before it is scaled with the vertices
        body->ScaleBounds(s);
        body->ScaleVertices(s);
    }
    qmtklSetScaleFactor(s);
}

void qmtklScaleSurfaceRadii(qmtklSession** handle)
{
    // Relies on the factor left by qmtklScaleBodies, so it has to come after it, and once per
    // scaling, since each call applies the factor to the radii again.
    if (!handle || !*handle || qmtklGetScaleFactor() == 1.0)
        return;
    for (qmtklLibBody* body : (*handle)->bodies)
        for (int i = 0; i < body->GetFaceCount(); ++i) {
            qmtklLibFace* face = body->GetFace(i);
            if (face->GetSurfaceRecord())
                face->ScaleRadius(qmtklGetScaleFactor());
        }
}
