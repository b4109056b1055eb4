#include "thickness/kernel/qmtklLoop.h"

#include "thickness/kernel/qmtklGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

double DistanceToLine(const qmtklLoopPoint& p, const qmtklLoopPoint& q, const qmtklLoopPoint& c)
{
    double u[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    qmtklNormalise(u);
    const double w[3] = {c.x - p.x, c.y - p.y, c.z - p.z};
    double x[3];
    qmtklCross(u, w, x);
    return qmtklLength(x);
}

double Distance(const qmtklLoopPoint& a, const qmtklLoopPoint& b)
{
    const double d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    return qmtklLength(d);
}

void EraseMarked(std::vector<qmtklLoopPoint>& points)
{
    points.erase(std::remove_if(points.begin(), points.end(), [](const qmtklLoopPoint& p) { return p.marked; }),
                 points.end());
}

} // namespace

qmtklLoop::qmtklLoop() : m_pChildLoops(new qmtklLoopList)
{
    ResetBox();
}

qmtklLoop::~qmtklLoop()
{
    delete m_pChildLoops;
}

void qmtklLoop::ResetBox()
{
    for (int a = 0; a < 3; ++a) {
        m_min[a] = 1e9;
        m_max[a] = -1e9;
    }
}

void qmtklLoop::Grow(double x, double y, double z)
{
    const double p[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        m_min[a] = std::min(m_min[a], p[a]);
        m_max[a] = std::max(m_max[a], p[a]);
    }
}

void qmtklLoop::AddPoint(double x, double y, double z)
{
    m_points.push_back({x, y, z, 0});
    Grow(x, y, z);
}

void qmtklLoop::PrependPoint(double x, double y, double z)
{
    m_points.insert(m_points.begin(), qmtklLoopPoint{x, y, z, 0});
    Grow(x, y, z);
}

int qmtklLoop::AddPointUnique(double x, double y, double z)
{
    for (const qmtklLoopPoint& p : m_points)
        if (std::fabs(p.x - x) < 1e-5 && std::fabs(p.y - y) < 1e-5 && std::fabs(p.z - z) < 1e-5)
            return 0;
    AddPoint(x, y, z);
    return 1;
}

int qmtklLoop::HasPointWithin(const double p[3], double tol) const
{
    for (const qmtklLoopPoint& q : m_points) {
        const double d[3] = {q.x - p[0], q.y - p[1], q.z - p[2]};
        if (qmtklLength(d) < tol)
            return 1;
    }
    return 0;
}

int qmtklLoop::SharesPoint(const qmtklLoop& other) const
{
    for (const qmtklLoopPoint& q : other.m_points) {
        const double p[3] = {q.x, q.y, q.z};
        if (HasPoint(p))
            return 1;
    }
    return 0;
}

void qmtklLoop::GetBox(double box[6]) const
{
    for (int a = 0; a < 3; ++a) {
        box[a] = m_min[a];
        box[a + 3] = m_max[a];
    }
}

void qmtklLoop::AddChildLoop(qmtklLoop* child)
{
    m_pChildLoops->Add(child);
}

void qmtklLoop::AppendPointsOf(const qmtklLoop& other)
{
    const std::vector<qmtklLoopPoint> copy = other.m_points; // other may be this loop
    for (const qmtklLoopPoint& p : copy)
        AddPoint(p.x, p.y, p.z);
}

void qmtklLoop::PrependPointsOfReversed(const qmtklLoop& other)
{
    const std::vector<qmtklLoopPoint> copy = other.m_points;
    for (const qmtklLoopPoint& p : copy)
        PrependPoint(p.x, p.y, p.z);
}

void qmtklLoop::ReversePoints()
{
    std::reverse(m_points.begin(), m_points.end());
}

void qmtklLoop::RemovePoints(const std::vector<char>& drop)
{
    for (size_t i = 0; i < m_points.size() && i < drop.size(); ++i)
        m_points[i].marked = drop[i] ? 1 : 0;
    EraseMarked(m_points);
}

void qmtklLoop::RemoveClosePoints(double tol)
{
    for (qmtklLoopPoint& p : m_points)
        p.marked = 0;
    for (size_t i = 1; i < m_points.size(); ++i)
        if (Distance(m_points[i], m_points[i - 1]) < tol)
            m_points[i].marked = 1;
    EraseMarked(m_points);
}

void qmtklLoop::Simplify(double tol)
{
    if (m_points.size() < 4)
        return;
    RemoveClosePoints(5e-5);
    const int n = int(m_points.size());
    if (n < 2)
        return;
    const int last = n - 1;
    for (qmtklLoopPoint& p : m_points)
        p.marked = 0;
    int pi = 0, qi = 1, i = 1;
    while (i < n) {
        int k = i + 1;
        int stop = -1;
        for (; k <= last; ++k) {
            const qmtklLoopPoint& c = k == last ? m_points[0] : m_points[k];
            if (DistanceToLine(m_points[pi], m_points[qi], c) >= tol) {
                stop = k;
                break;
            }
        }
        if (stop < 0) {
            for (int j = i; j <= last - 1; ++j)
                m_points[j].marked = 1;
            break;
        }
        if (stop == i + 1) {
            pi = qi;
            qi = qi + 1;
            i += 1;
            continue;
        }
        for (int j = i; j <= stop - 2; ++j)
            m_points[j].marked = 1;
        pi = stop - 1;
        qi = stop;
        i = stop;
    }
    EraseMarked(m_points);
    if (closed && m_points.size() > 4 &&
        DistanceToLine(m_points[0], m_points[1], m_points.back()) < tol)
        m_points.erase(m_points.begin());
}

void qmtklLoop::GetCoordinates(std::vector<double>& xyz) const
{
    xyz.clear();
    xyz.reserve(m_points.size() * 3);
    for (const qmtklLoopPoint& p : m_points) {
        xyz.push_back(p.x);
        xyz.push_back(p.y);
        xyz.push_back(p.z);
    }
}

int qmtklLoop::OrientationSide(const double n[3]) const
{
    if (m_points.size() < 3)
        return -1;
    const qmtklLoopPoint& a = m_points[0];
    const qmtklLoopPoint& b = m_points[1];
    const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z};
    double e[3], off[3];
    qmtklSub(p0, p1, e);
    qmtklCross(e, n, off);
    std::vector<double> xyz;
    GetCoordinates(xyz);
    for (double sign : {1.0, -1.0}) {
        double c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = (p0[k] + p1[k]) / 2 + sign * 0.001 * off[k];
        if (!qmtklPointInPolygon(xyz.data(), int(m_points.size()), c))
            continue;
        double u[3], w[3], x[3];
        qmtklSub(p0, c, u);
        qmtklSub(p1, c, w);
        qmtklCross(u, w, x);
        return qmtklDot3(x, n) < 0 ? 0 : 1;
    }
    return -1;
}

void qmtklLoop::OrientInner(const double n[3])
{
    if (OrientationSide(n) == 0)
        ReversePoints();
}

void qmtklLoop::OrientOuter(const double n[3])
{
    if (OrientationSide(n) == 1)
        ReversePoints();
}

int qmtklLoop::Contains(const qmtklLoop& other) const
{
    double mine[6], theirs[6];
    GetBox(mine);
    other.GetBox(theirs);
    if (qmtklBoxSurfaceArea(mine) < qmtklBoxSurfaceArea(theirs))
        return 0;
    std::vector<double> xyz;
    GetCoordinates(xyz);
    for (const qmtklLoopPoint& q : other.m_points) {
        const double p[3] = {q.x, q.y, q.z};
        if (!qmtklPointInPolygon(xyz.data(), int(m_points.size()), p))
            return 0;
    }
    return 1;
}

void qmtklLoop::ProjectPoints(const qmtklPlaneAxes& frame, std::vector<double>& uv) const
{
    uv.clear();
    uv.reserve(m_points.size() * 2);
    for (const qmtklLoopPoint& q : m_points) {
        const double p[3] = {q.x, q.y, q.z};
        double x, y;
        frame.Project(p, x, y);
        uv.push_back(x);
        uv.push_back(y);
    }
}

double qmtklLoop::SignedArea(const qmtklPlaneAxes& frame) const
{
    std::vector<double> uv;
    ProjectPoints(frame, uv);
    const size_t n = m_points.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        sum += uv[2 * i] * uv[2 * j + 1] - uv[2 * j] * uv[2 * i + 1];
    }
    return sum / 2;
}

// ---- loop list ------------------------------------------------------------------------------

qmtklLoop* qmtklLoopList::FindById(int id) const
{
    for (qmtklLoop* loop : m_loops)
        if (loop->id == id)
            return loop;
    return nullptr;
}

int qmtklLoopList::Remove(const qmtklLoop* loop)
{
    for (int i = 0; i < m_loops.GetSize(); ++i)
        if (m_loops[i] == loop) {
            m_loops.RemoveAt(i);
            return 1;
        }
    return 0;
}

void qmtklLoopList::CollectTopLevel(QMFpArray<qmtklLoop*>& out) const
{
    for (qmtklLoop* loop : m_loops)
        if (!loop->GetParent())
            out.Add(loop);
}

void qmtklLoopList::SortByBoxArea()
{
    for (qmtklLoop* loop : m_loops) {
        double b[6];
        loop->GetBox(b);
        loop->sortKey = std::fabs((b[3] - b[0]) * (b[4] - b[1]));
    }
    const int n = m_loops.GetSize();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (m_loops[i]->sortKey > m_loops[j]->sortKey)
                std::swap(m_loops[i], m_loops[j]);
}

void qmtklLoopList::FindParent(int j)
{
    qmtklLoop* loop = m_loops[j];
    for (int k = j + 1; k < m_loops.GetSize(); ++k)
        if (m_loops[k]->Contains(*loop)) {
            loop->SetParent(m_loops[k]);
            m_loops[k]->AddChildLoop(loop);
            return;
        }
}

void qmtklLoopList::BuildNesting(const double normal[3], const double origin[3])
{
    qmtklPlaneAxes frame;
    frame.Set(normal, origin);
    qmtklLoopList flat;
    for (int i = 0; i < m_loops.GetSize(); ++i) {
        qmtklLoop* loop = m_loops[i];
        loop->RemoveClosePoints(5e-5);
        loop->id = i;
        auto* copy = new qmtklLoop;
        copy->id = i;
        std::vector<double> uv;
        loop->ProjectPoints(frame, uv);
        for (size_t k = 0; k + 1 < uv.size(); k += 2)
            copy->AddPoint(uv[k], uv[k + 1], 0.0);
        flat.Add(copy);
    }
    flat.SortByBoxArea();
    for (int j = 0; j < flat.Count(); ++j)
        flat.FindParent(j);
    for (qmtklLoop* loop : m_loops) {
        const qmtklLoop* copy = flat.FindById(loop->id);
        loop->SetParent(copy->GetParent() ? FindById(copy->GetParent()->id) : nullptr);
        loop->GetChildLoops()->RemoveAll();
        const qmtklLoopList* children = copy->GetChildLoops();
        for (int c = 0; c < children->Count(); ++c)
            loop->AddChildLoop(FindById(children->Get(c)->id));
    }
    flat.DeleteAll();
}

void qmtklLoopList::DeleteAll()
{
    for (qmtklLoop* loop : m_loops)
        delete loop;
    m_loops.RemoveAll();
}
