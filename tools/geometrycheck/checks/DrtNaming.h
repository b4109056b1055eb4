#pragma once

// Naming of the body under examination: while a body is named, each of its edges carries an
// object that caches the edge's length and each face one that caches its area and perimeter,
// so every measure is asked of the host once per naming however often the checks need it.
// The registered bodies, the attribute prefix and the definitions are process-wide and
// unguarded: one check run at a time.

#include <cstddef>

#include "MIL/MILAttrib.h"
#include "MIL/MILEntityList.h"
#include "MIL/Outcome.h"

class MILBody;
class MILEdge;
class MILFace;

class DrtEdgeNameAttrib : public MOD_ATTRIB {
public:
    DrtEdgeNameAttrib(IEntity* entity, MILAttribTextWriter& writer, double length);
    ~DrtEdgeNameAttrib() override = default;
    // Every check names each edge again and its unnaming deletes every object: the storage of
    // deleted objects is kept for the next naming's.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size);

    double GetLength() const { return length; }
    void SetLength(double value) { length = value; }
    unsigned char GetFlag() const { return flag; }
    void SetFlag(unsigned char value) { flag = value; }

    double length;           // -1: not measured yet
    unsigned char flag = 0;  // nothing in the tool sets it
    bool failed = false;     // the host could not measure the length
};

class DrtFaceNameAttrib : public MOD_ATTRIB {
public:
    DrtFaceNameAttrib(IEntity* entity, MILAttribTextWriter& writer, double area, double perimeter);
    ~DrtFaceNameAttrib() override = default;
    // As the edges' objects.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size);

    double GetArea() const { return area; }
    void SetArea(double value) { area = value; }
    double GetPerimeter() const { return perimeter; }
    void SetPerimeter(double value) { perimeter = value; }

    double area;       // -1: not measured yet
    double perimeter;  // -1: not measured yet
    bool areaFailed = false;
    bool perimeterFailed = false;
};

// Registers the body as the one the checks visit (a body left named before is unnamed first)
// and attaches the caching objects to its edges and faces.
Outcome DrtNameBody(const MILBody& body);
// Removes the objects, definitions and prefix of every visited body and empties the list; the
// checks visit nothing afterwards. The argument is not used.
Outcome DrtUnnameBody(const MILBody& body);

// The bodies the checks visit: the first DrtVisitedBodyCount() of the registered list.
int DrtVisitedBodyCount();
// Registers one more body, unnamed, and visits every registered body. The tool names one body at
// a time; only the tests of the checks between bodies visit more.
void DrtVisitFurtherBody(const MILBody& body);
const MILEntityList& DrtRegisteredBodies();

// The definitions; null while none exists.
const MOD_ATTRIB_DEF* DrtEdgeNameDefinition();
const MOD_ATTRIB_DEF* DrtFaceNameDefinition();

DrtEdgeNameAttrib* DrtGetEdgeNameAttrib(const MILEdge& edge);
// Null when the edge has no host entity or no definition can be made (no prefix).
DrtEdgeNameAttrib* DrtAddEdgeNameAttrib(const MILEdge& edge, double length);
DrtEdgeNameAttrib* DrtGetOrAddEdgeNameAttrib(const MILEdge& edge, double length);
void DrtRemoveEdgeNameAttrib(const MILEdge& edge);

DrtFaceNameAttrib* DrtGetFaceNameAttrib(const MILFace& face);
DrtFaceNameAttrib* DrtAddFaceNameAttrib(const MILFace& face, double area, double perimeter);
DrtFaceNameAttrib* DrtGetOrAddFaceNameAttrib(const MILFace& face, double area, double perimeter);
void DrtRemoveFaceNameAttrib(const MILFace& face);

// What a cached measure gave.
enum DrtMeasure {
    DrtMeasured = 0,      // out holds the measure
    DrtMeasureFailed = 1, // the host failed (now or earlier in this naming); out is 0
    DrtNotNamed = 2,      // the entity carries no object; out is unchanged
};

DrtMeasure DrtEdgeLength(const MILEdge& edge, double& out);
DrtMeasure DrtFaceArea(const MILFace& face, double& out);
// The sum of the lengths of the face's edges; failed when any of them failed.
DrtMeasure DrtFacePerimeter(const MILFace& face, double& out);
void DrtEdgeFlag(const MILEdge& edge, unsigned char& out);

// The checks' measures: the cached one, or the host's own for an entity that is not named.
// True when out holds a measure.
bool DrtMeasureEdgeLength(const MILEdge& edge, double& out);
bool DrtMeasureFaceArea(const MILFace& face, double& out);
bool DrtMeasureFacePerimeter(const MILFace& face, double& out);
