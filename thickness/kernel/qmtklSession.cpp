#include "thickness/kernel/qmtklSession.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklOperation.h"

#include <climits>
#include <vector>

qmtklSession::~qmtklSession()
{
    for (qmtklLibBody* body : bodies)
        delete body;
    bodies.RemoveAll();
}

qmtklSession** qmtklCreateSession(qmtklSession** cell)
{
    if (cell)
        *cell = new qmtklSession;
    return cell;
}

void qmtklSetProgressCallback(qmtklSession** handle, qmtklProgressCallback callback)
{
    if (handle && *handle)
        (*handle)->progressCallback = callback;
}

qmtklLibBody* qmtklAddBody(qmtklSession** handle, int id, void* userData, const char* path, double)
{
    if (!handle || !*handle)
        return nullptr;
    auto* body = new qmtklLibBody(id, userData);
    if ((*handle)->bodies.Add(body) < 0) {
        delete body;
        return nullptr;
    }
    if (path)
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

template <class Method>
int RunOperation(qmtklLibFacet* facet, const qmtklParameters* params)
{
    if (!facet || !facet->GetFace() || !facet->GetFace()->GetBody())
        return -1;
    Method method;
    return method.Compute(params, facet->GetFace()->GetBody()->GetCurrentGrid(), facet);
}

// One run's traversal: the progress reports, the cancel flag and the breadth-first walk.
class Run {
public:
    Run(qmtklSession** handle, const qmtklParameters* params, qmtklFacetCallback method, const double* region)
        : m_handle(handle), m_params(params), m_method(method), m_region(region),
          m_progress((*handle)->progressCallback)
    {
    }

    void Report(int stage, int value)
    {
        if (m_progress && m_progress(stage, value) == 0)
            cancel = 1;
    }

    void ComputeFacet(qmtklLibFacet* facet)
    {
        if (m_region) {
            double box[6];
            facet->GetBox(box);
            if (!qmtklBoxesOverlap(m_region, box))
                return;
        }
        m_method(m_handle, facet, m_params);
    }

    // Walks from start over selected, unvisited neighbours. Returns false when cancelled.
    bool Walk(qmtklLibFacet* start, bool firstPass, int& handled)
    {
        // First in, first out: a contiguous queue read from its head.
        m_queue.clear();
        m_queue.push_back(start);
        start->SetVisited(1);
        for (size_t head = 0; head < m_queue.size(); ++head) {
            qmtklLibFacet* facet = m_queue[head];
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
                if (n && n->GetSelected() && !n->GetVisited()) {
                    n->SetVisited(1);
                    m_queue.push_back(n);
                }
            }
        }
        return true;
    }

    bool FirstPass(const QMFpArray<qmtklLibFace*>& faces)
    {
        int handled = 0;
        for (qmtklLibFace* face : faces) {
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
            if (facet->GetVisited())
                continue;
            if (cancel)
                return false;
            if (!Walk(facet, false, handled))
                return false;
        }
        return true;
    }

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

int qmtklRun(qmtklSession** handle, const qmtklParameters* params, qmtklFacetCallback method, int bodyId,
             int faceCount, const int* faceIds, const double* region)
{
    if (!handle || !*handle || !params || !method)
        return qmtklRunBadArguments;
    qmtklLibBody* body = qmtklFindBody(handle, bodyId);
    if (!body)
        return qmtklRunBadArguments;
    double factor = 1.0;
    if (method == qmtkl1RayThicknessOfFacet)
        factor = 0.45;
    else if (method == qmtkl5RayThicknessOfFacet)
        factor = 0.5;
    const double meanEdge = body->GetMeanFacetSize();

    Run run(handle, params, method, region);
    body->ResetResults();
    body->SetUp(meanEdge * factor, method, (*handle)->progressCallback, &run.cancel);
    if (!body->IsGridValid()) {
        // An unusable structure is not kept for the next run to reuse.
        body->DropCurrentGrid();
        ResetAll(*handle);
        // A cancel while the structure was built is a cancel, not a success.
        return run.cancel ? qmtklRunCancelled : qmtklRunNoSearchStructure;
    }

    QMFpArray<qmtklLibFace*> faces;
    if (!faceIds) {
        for (int i = 0; i < body->GetFaceCount(); ++i)
            faces.Add(body->GetFace(i));
    } else {
        for (int i = 0; i < faceCount; ++i)
            if (qmtklLibFace* face = body->FindFace(faceIds[i]))
                faces.Add(face);
    }
    long long total = 0;
    for (qmtklLibFace* face : faces) {
        face->SetSelected(1);
        total += face->GetFacetCount();
    }
    run.Report(2, total > INT_MAX ? INT_MAX : int(total));

    if (!run.FirstPass(faces) || !run.SecondPass(faces)) {
        ResetAll(*handle);
        return qmtklRunCancelled;
    }
    body->ClearFacetSelection();
    return qmtklRunSucceeded;
}
