#pragma once

// Modeller-independent loop: the host loop wrapper's forwarders, which loops of a face count
// (skippable point loops, inner loops that run round a cylinder's or cone's axis, degenerate
// loops), the apex of a cone loop, the walks along the loop's co-edges and its extrusion.

#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/Common/KMIL/MILHandle.h"

class MILBody;
class MILCoEdge;
class MILEntityList;
class MILFace;

class MILLoop : public MILHandle<MDLLoop> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILLoop() = default;

    MILResult<MDLEntity> GetEntity() const;
    // The host's edge count, without a test for a degenerate loop.
    MILResult<int> GetHostNumEdges() const;

    MILFace Face() const;
    MILCoEdge FirstCoEdge() const;
    // The host's next loop of the face, none skipped.
    MILLoop Next() const;
    MILBody RevolvePlanarLoop(const mil_position& point, const mil_vector& axis, double angle) const;
    MDLEntity Entity() const;

    // A loop without co-edges (a point loop) on a face that is no cylinder or cone. A null loop
    // is reported and answers status 2; a loop without a face is not skippable.
    MILResult<bool> IsSkippable() const;
    // The host's outer loop, or on a cylinder or cone an inner loop that runs once round the
    // axis (or is degenerate).
    MILResult<bool> IsExternal() const;
    // Whether the loop, projected onto a plane across the face's axis, turns once round it
    // (within the linear tolerance of a full turn); true for a degenerate loop.
    MILResult<bool> WindsRoundAxis() const;
    // No co-edges, or one co-edge that is its own partner, next and previous and whose edge has
    // no curve. False without a report for a null loop.
    MILResult<bool> IsDegenerate() const;
    // The apex of the loop's cone on the side the cone narrows to; false for a cylinder, for a
    // face whose parameters cannot be read or for a loop without a face. Status always 0.
    MILResult<bool> GetConeApex(mil_position& apex) const;
    // The next loop of the face that is not skippable, or null (also when the walk comes back to
    // this loop).
    MILLoop NextLoop() const;
    // 0 for a degenerate loop, else the host's count (0 when the host cannot answer).
    MILResult<int> GetNumEdges() const;
    // Adds GetNumEdges co-edges walking from the first (each once; the walk ends early at a
    // co-edge it cannot step past) and answers that count.
    MILResult<int> GetCoEdges(MILEntityList& list) const;
    int CoEdgeCount(MILEntityList& list) const;
    // Adds the faces across the co-edges of the same walk, each once (a sheet's boundary adds
    // none). Value true.
    MILResult<bool> GetAdjacentFaces(MILEntityList& list) const;
    // Whether each co-edge ends within tol (per coordinate) of where the next one starts.
    MILResult<bool> IsClosedWithin(double tol) const;
    // A solid swept from the loop's planar region along direction by distance; null when the
    // host makes none. faces (two, may be null) receives the host's two cap faces.
    MILBody Extrude(const mil_vector& direction, double distance, MILFace* faces = nullptr) const;

    // The height of the step, boss or pocket whose floor or top holds this loop: every side face
    // across the loop must lead, two co-edges on, to one far face, and both faces must be
    // planar; the distance between them along this loop's face normal.
    bool StepDistance(double& distance) const;
};
