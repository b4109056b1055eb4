#pragma once
// A search entry of a section loop: one of the loop's edges, or a concave corner point of it.
// The entry owns its point, never its edge (the loop owns the edges).

#include "thickness/kernel/qmtklVector.h"

class qmtklEdge;

class qmtklConcavePointOrEdge {
public:
    qmtklConcavePointOrEdge() = default;
    explicit qmtklConcavePointOrEdge(qmtklEdge* e) : edge(e), isEdge(1) {}
    // Takes the point over.
    explicit qmtklConcavePointOrEdge(qmtklVector* p) : point(p), isEdge(0) {}
    virtual ~qmtklConcavePointOrEdge() { delete point; }
    qmtklConcavePointOrEdge(const qmtklConcavePointOrEdge&) = delete;
    qmtklConcavePointOrEdge& operator=(const qmtklConcavePointOrEdge&) = delete;

    qmtklEdge* edge = nullptr;
    qmtklVector* point = nullptr;
    int isEdge = 0;
    // Scratch mark of a search over the entries: set while an entry has been looked at.
    unsigned char visited = 0;
};
