#pragma once
// The kernel's flat entry: a session owns faceted bodies; a run computes one thickness per
// facet of a body (or of chosen faces of it) with a per-facet method, reporting progress
// through a callback that can cancel. Every function takes the address of the caller's
// handle cell.

#include "framework/QMFpArray.h"
#include "thickness/kernel/qmtklFacetDetails.h" // qmtklGetScaleFactor
#include "thickness/kernel/qmtklParameters.h"

class qmtklLibBody;

class qmtklSession {
public:
    qmtklSession() = default;
    ~qmtklSession();
    qmtklSession(const qmtklSession&) = delete;
    qmtklSession& operator=(const qmtklSession&) = delete;

    QMFpArray<qmtklLibBody*> bodies;
    qmtklProgressCallback progressCallback = nullptr;
};

// What qmtklRun answers. The wall-thickness tool reads 0 as success and anything else as a
// failed analysis.
enum qmtklRunResult {
    qmtklRunSucceeded = 0,
    qmtklRunCancelled = 1,      // the progress callback asked to stop; results are reset
    qmtklRunNoSearchStructure = 2, // the search structure could not be built; results are reset
    qmtklRunBadArguments = 3    // no session, no body with that id, no parameters or no method
};

qmtklSession** qmtklCreateSession(qmtklSession** cell);
void qmtklSetProgressCallback(qmtklSession** handle, qmtklProgressCallback callback);
// A new empty body owned by the session. With a path the body then loads that body file (STL or
// the XML form) with the scale; when the load fails the answer is null and the body stays in
// the session, to be deleted with it.
qmtklLibBody* qmtklAddBody(qmtklSession** handle, int id, void* userData, const char* path, double scale);
int qmtklGetBodyCount(qmtklSession** handle);
qmtklLibBody* qmtklGetBody(qmtklSession** handle, int index);
qmtklLibBody* qmtklFindBody(qmtklSession** handle, int id);
// Runs the method over the body with the given id: all faces when faceIds is null, else the
// listed ones (unknown ids are skipped); region null or six doubles (only facets whose box
// overlaps it are computed). Returns a qmtklRunResult.
int qmtklRun(qmtklSession** handle, const qmtklParameters* params, qmtklFacetCallback method, int bodyId,
             int faceCount, const int* faceIds, const double* region);
void qmtklDeleteSession(qmtklSession** handle);

// Per-facet methods. The sphere and section methods seed the neighbours they have not reached
// yet with the facet's new value, their first guess.
int qmtkl1RayThicknessOfFacet(qmtklSession** handle, qmtklLibFacet* facet, const qmtklParameters* params);
int qmtkl5RayThicknessOfFacet(qmtklSession** handle, qmtklLibFacet* facet, const qmtklParameters* params);
int qmtklSphereThicknessOfFacet(qmtklSession** handle, qmtklLibFacet* facet, const qmtklParameters* params);
int qmtklSphereClearanceOfFacet(qmtklSession** handle, qmtklLibFacet* facet, const qmtklParameters* params);
// Works on the facets of the body's section faces (faceIds of qmtklRun are then positions in
// the body's list of section faces) and keeps the previous values as first guesses.
int qmtklSectionThicknessOfFacet(qmtklSession** handle, qmtklLibFacet* facet, const qmtklParameters* params);

// The kernel's process-wide scale factor: bodies are scaled by a power of ten so that their
// smallest extent is at least 9 units and their largest below 1000 where possible. Sets the
// factor (1 when no scaling is needed), scales every body's vertices and cached box and
// recomputes the facet normals.
void qmtklScaleBodies(qmtklSession** handle);
// When the scale factor is not 1: the radius of every face's surface record is scaled by it.
void qmtklScaleSurfaceRadii(qmtklSession** handle);
