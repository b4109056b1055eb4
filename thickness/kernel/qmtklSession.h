#pragma once
// The kernel's flat entry: a session owns faceted bodies; a run computes one thickness per
// facet of a body (or of chosen faces of it) with a per-facet method, reporting progress
// through a callback that can cancel. Every function takes the address of the caller's
// handle cell.

#include "framework/QMFpArray.h"
#include "thickness/kernel/qmtklFacetDetails.h" // qmtklGetScaleFactor
#include "thickness/kernel/qmtklList.h"
#include "thickness/kernel/qmtklParameters.h"

#include <cstdio>

class qmtklEdge;
class qmtklLibBody;
class qmtklLibFacet;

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

// ---- session files ---------------------------------------------------------------------------
// A session file is a 72-byte header (the file position of the records, the algorithm's name
// at byte 42) and then the records: the table of record sizes, one group of bodies and each
// body's part. Algorithm names, compared without regard to case: "Weltham" 0, "Section2D" 1,
// "SectionThickness" 2; any other name is 0.
int qmtklAlgorithmCode(const char* name);
// Writes the header at the file's position, naming the records that follow it. 1 when written.
int qmtklWriteSessionHeader(std::FILE* file, const char* algorithmName);
// Writes the records of every body at the file's position, positions divided by the kernel's
// scale factor. 1 when all of it was written; 0 without a file or when a write failed.
int qmtklSaveSession(qmtklSession** handle, std::FILE* file, const char* algorithmName);
// Reads a whole session file from its start into the session: the body with id j of a group
// (or a new one) gets the j-th body part; facets a face already holds under their number are
// not read again. 1 when read; 0 when the file is no sound session file, and then the session
// is as it was.
int qmtklLoadSession(qmtklSession** handle, std::FILE* file);

// ---- session services ------------------------------------------------------------------------
// Deletes every body with the id; the bodies after it move up.
void qmtklRemoveBody(qmtklSession** handle, int id);
// The facet whose centroid lies nearest the point among those filed in the neighbour-grid
// cells at the point, over all bodies (each body's neighbour grid is built); the later one on
// ties; null when no cell there holds a facet.
qmtklLibFacet* qmtklFindNearestFacet(qmtklSession** handle, const double point[3]);
// The same over every facet of every section face, without a grid.
qmtklLibFacet* qmtklFindNearestSectionFacet(qmtklSession** handle, const double point[3]);
// The edge of a section face's loops whose midpoint lies nearest the point; later on ties.
qmtklEdge* qmtklFindNearestSectionEdge(qmtklSession** handle, const double point[3]);
// Facets with an edge longer than limit + 5e-4.
int qmtklCountLongEdgeFacets(qmtklSession** handle, double limit);
const char* qmtklGetVersion();
const char* qmtklGetKernelVersion();

// ---- refinement and corner review --------------------------------------------------------------
// Every facet of every body is replaced by a subdivision of itself with edges of about size
// (split alike on an edge two facets share), each body's topology rebuilt and the facets
// renumbered 0, 1, ... over the session. 1; 0 for a size that is not positive.
int qmtklRefineBySize(qmtklSession** handle, double size);
// The same with size = percent / 100 x each body's box diagonal.
int qmtklRefineByPercent(qmtklSession** handle, double percent);
// After a sphere run: facets on a face border whose opposite facet lies on a face they do not
// touch are measured again with the normal blended across the border; a smaller value is kept,
// passed to the neighbour it came from and recorded as a thickness segment. The body count.
int qmtklReviewCorners(qmtklSession** handle, const qmtklParameters* params);
// Facets with an opposite facet whose value differs from the distance between their centroid
// and the opposite triangle by limit or more.
int qmtklCountInconsistentFacets(qmtklLibBody* body, double limit);
// Each facet as a closed polyline: "4", its three corners and the first again. Nothing is
// written when the file cannot be opened.
void qmtklWriteFacetList(qmtklList<qmtklLibFacet>& facets, const char* path);
// Reads one line into the buffer (at most length - 1 characters, always zero-terminated), up
// to a line feed or carriage return, which is not stored. 0 when the end of the file comes
// before the line ends, else 1 (also when the buffer is full).
int qmtklReadLine(std::FILE* file, char* buffer, int length);
