#pragma once

// The non-manifold vertex and edge checks: places where separate visited bodies touch. The
// vertex check records each point where an edge end of one body meets an edge end of a later
// one, once per point; the edge check walks the same pairs and records nothing. With the one
// body the tool names at a time, both find nothing.

#include "tools/geometrycheck/checks/DrtCheckRun.h"
#include "tools/geometrycheck/checks/DrtParameters.h"
#include "tools/geometrycheck/checks/DrtResults.h"

class MILBody;

class DrtManifoldVertexAlgorithm : public DrtAlgorithm {
public:
    using DrtAlgorithm::DrtAlgorithm;
    virtual ~DrtManifoldVertexAlgorithm() = default;

    Outcome FindInBodies(DrtResultList<DrtNonManifoldVertex>& results) const;
};

class DrtManifoldEdgeAlgorithm : public DrtAlgorithm {
public:
    using DrtAlgorithm::DrtAlgorithm;
    virtual ~DrtManifoldEdgeAlgorithm() = default;

    Outcome FindInBodies(DrtResultList<DrtNonManifoldEdge>& results) const;
};

// Wrappers: the body argument is not used; any exception becomes "Drt_ERROR_exception".
Outcome DrtFindNonManifoldVertices(const MILBody& body, DrtParameters parameters,
                                   DrtResultList<DrtNonManifoldVertex>& results);
Outcome DrtFindNonManifoldVerticesOfBodies(DrtParameters parameters, DrtResultList<DrtNonManifoldVertex>& results);
Outcome DrtFindNonManifoldEdges(const MILBody& body, DrtParameters parameters,
                                DrtResultList<DrtNonManifoldEdge>& results);
Outcome DrtFindNonManifoldEdgesOfBodies(DrtParameters parameters, DrtResultList<DrtNonManifoldEdge>& results);
// The forms without a result list look at no body.
Outcome DrtFindNonManifoldVertices(const MILBody& body, DrtParameters parameters);
Outcome DrtFindNonManifoldEdges(const MILBody& body, DrtParameters parameters);
