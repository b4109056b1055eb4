#include "thickness/kernel/qmtklSectionFace.h"

#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"

#include <algorithm>
#include <climits>

qmtklSectionFace::qmtklSectionFace(int id, qmtklLibBody* body, const double normal[3], void* userData)
    : qmtklLibFace(id, body, userData), m_pInnerLoops(new qmtklLoopList)
{
    std::copy(normal, normal + 3, m_normal);
}

qmtklSectionFace::~qmtklSectionFace()
{
    delete m_pOuterLoop;
    m_pInnerLoops->DeleteAll();
    delete m_pInnerLoops;
}

void qmtklSectionFace::GetPlaneNormal(double out[3]) const
{
    std::copy(m_normal, m_normal + 3, out);
}

void qmtklSectionFace::SetOuterLoop(qmtklLoop* loop)
{
    if (loop == m_pOuterLoop)
        return;
    // A loop set twice would otherwise leak the first one.
    delete m_pOuterLoop;
    m_pOuterLoop = loop;
}

void qmtklSectionFace::AddInnerLoop(qmtklLoop* loop)
{
    if (loop)
        m_pInnerLoops->Add(loop);
}

namespace {

void CopyPoints(const qmtklLoop* loop, double* out)
{
    if (!loop || !out)
        return;
    for (const qmtklLoopPoint& p : loop->GetPoints()) {
        *out++ = p.x;
        *out++ = p.y;
        *out++ = p.z;
    }
}

} // namespace

void qmtklSectionFace::GetOuterLoopPoints(double* out) const
{
    CopyPoints(m_pOuterLoop, out);
}

qmtklLoop* qmtklSectionFace::GetInnerLoop(int i) const
{
    return i >= 0 && i < m_pInnerLoops->Count() ? m_pInnerLoops->Get(i) : nullptr;
}

void qmtklSectionFace::GetInnerLoopPoints(double* out, int i) const
{
    CopyPoints(GetInnerLoop(i), out);
}

int qmtklSectionFace::GetOuterLoopPointCount() const
{
    return m_pOuterLoop ? m_pOuterLoop->GetPointCount() : 0;
}

int qmtklSectionFace::GetInnerLoopCount() const
{
    return m_pInnerLoops->Count();
}

int qmtklSectionFace::GetInnerLoopPointCount(int i) const
{
    const qmtklLoop* loop = GetInnerLoop(i);
    return loop ? loop->GetPointCount() : 0;
}

void qmtklSectionFace::LinkVertexFacets()
{
    for (int i = 0; i < GetFacetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            GetFacet(i)->GetVertices()[k]->ClearFacets();
    for (int i = 0; i < GetFacetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            GetFacet(i)->GetVertices()[k]->AddFacet(GetFacet(i));
}

int qmtklSectionFace::IsFinerThan(double factor) const
{
    if (GetFacetCount() == 0)
        return 0;
    double box[6];
    GetBox(box);
    const double side = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
    double sum = 0;
    for (int i = 0; i < GetFacetCount(); ++i)
        sum += GetFacet(i)->GetLongestEdge();
    return factor * side > sum / GetFacetCount();
}

int qmtklSectionFace::CountBodyFacets() const
{
    return GetBody() ? GetBody()->GetFacetCount() : 0;
}

int qmtklSectionFace::CountSectionFacets() const
{
    const qmtklLibBody* body = GetBody();
    if (!body)
        return 0;
    long long n = 0;
    for (int i = 0; i < body->GetSectionFaceCount(); ++i)
        n += body->GetSectionFace(i)->GetFacetCount();
    return n > INT_MAX ? INT_MAX : int(n);
}
