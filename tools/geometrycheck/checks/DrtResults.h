#pragma once

// Result records of the geometry checks and the counted entity references they hold. A record
// keeps one reference on every host entity it names, so the entities stay valid for the
// result tree, highlights, report and automation after the check's own handles are gone.

#include "MIL/AFRList.h"
#include "MIL/Outcome.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IVertex.h"

// One counted host pointer; empty (null) when constructed.
template <class T>
class FRENTITYBASEREF {
public:
    FRENTITYBASEREF() = default;
    // Takes a reference of its own on the entity.
    explicit FRENTITYBASEREF(T entity) : m_entity(entity)
    {
        if (m_entity) m_entity->AddRef();
    }
    FRENTITYBASEREF(const FRENTITYBASEREF& other) : FRENTITYBASEREF(other.GetEntityPtr()) {}

    virtual FRENTITYBASEREF& operator=(const FRENTITYBASEREF& other)
    {
        if (this == &other) return *this;
        if (m_entity) m_entity->Release();
        m_entity = other.GetEntityPtr();
        if (m_entity) m_entity->AddRef();
        return *this;
    }
    virtual bool operator==(const FRENTITYBASEREF& other) const { return other.GetEntityPtr() == m_entity; }
    virtual bool operator!=(const FRENTITYBASEREF& other) const { return !(*this == other); }
    // The held pointer, no reference added.
    virtual T GetEntityPtr() const { return m_entity; }
    virtual T GetEntity() const { return m_entity; }
    virtual T Entity() const { return m_entity; }
    virtual ~FRENTITYBASEREF()
    {
        if (m_entity) m_entity->Release();
        m_entity = nullptr;
    }

    // Releases the old entity and holds the new one with exactly one reference of its own.
    void Set(T entity)
    {
        const FRENTITYBASEREF held(entity);
        *this = held;
    }

private:
    T m_entity = nullptr;
};

class FRFACEREF : public FRENTITYBASEREF<IFace2*> {
public:
    using FRENTITYBASEREF::FRENTITYBASEREF;
    using FRENTITYBASEREF::operator=;
    ~FRFACEREF() override = default;
};

class FREDGEREF : public FRENTITYBASEREF<IEdge*> {
public:
    using FRENTITYBASEREF::FRENTITYBASEREF;
    using FRENTITYBASEREF::operator=;
    ~FREDGEREF() override = default;
};

class FRVERTEXREF : public FRENTITYBASEREF<IVertex*> {
public:
    using FRENTITYBASEREF::FRENTITYBASEREF;
    using FRENTITYBASEREF::operator=;
    ~FRVERTEXREF() override = default;
};

// Base of every record; only the sliver removal pass sets the flag.
class DrtFeature {
public:
    Outcome SetRemoved(unsigned char removed)
    {
        m_removed = removed;
        return Outcome(0);
    }
    Outcome GetRemoved(unsigned char& out) const
    {
        out = m_removed;
        return Outcome(0);
    }

private:
    unsigned char m_removed = 0;
};

// Accessor pairs; the reference setters take a raw host pointer, the getters hand it out
// borrowed.
#define DRT_REF_FIELD(Name, Ref, Ptr)                                 \
public:                                                              \
    Outcome Get##Name(Ptr& out) const                                \
    {                                                                \
        out = m_##Name.GetEntity();                                  \
        return Outcome(0);                                           \
    }                                                                \
    Outcome Set##Name(Ptr value)                                     \
    {                                                                \
        m_##Name.Set(value);                                         \
        return Outcome(0);                                           \
    }                                                                \
                                                                     \
private:                                                             \
    Ref m_##Name;

#define DRT_VALUE_FIELD(Name)                                        \
public:                                                              \
    Outcome Get##Name(double& out) const                             \
    {                                                                \
        out = m_##Name;                                              \
        return Outcome(0);                                           \
    }                                                                \
    Outcome Set##Name(double value)                                  \
    {                                                                \
        m_##Name = value;                                            \
        return Outcome(0);                                           \
    }                                                                \
                                                                     \
private:                                                             \
    double m_##Name = 0.0;

class DrtShortEdge : public DrtFeature {
    DRT_REF_FIELD(Face, FRFACEREF, IFace2*)
    DRT_REF_FIELD(Edge, FREDGEREF, IEdge*)
    DRT_VALUE_FIELD(Length)
    DRT_VALUE_FIELD(ReferencePerimeter)
};

class DrtSmallFace : public DrtFeature {
    DRT_REF_FIELD(Face, FRFACEREF, IFace2*)
    DRT_VALUE_FIELD(Area)
};

class DrtSliverFace : public DrtFeature {
    DRT_REF_FIELD(Face, FRFACEREF, IFace2*)
    DRT_VALUE_FIELD(Area)
    DRT_VALUE_FIELD(Perimeter)
};

class DrtSkewEdgeAngle : public DrtFeature {
    DRT_REF_FIELD(Face, FRFACEREF, IFace2*)
    DRT_REF_FIELD(OtherFace, FRFACEREF, IFace2*)
    DRT_REF_FIELD(Edge, FREDGEREF, IEdge*)
    DRT_VALUE_FIELD(Angle)
};

class DrtSkewVertexAngle : public DrtFeature {
    DRT_REF_FIELD(Face, FRFACEREF, IFace2*)
    DRT_REF_FIELD(Vertex, FRVERTEXREF, IVertex*)
    DRT_VALUE_FIELD(Angle)
};

class DrtDiscontinuousEdge : public DrtFeature {
    DRT_REF_FIELD(Edge, FREDGEREF, IEdge*)
};

class DrtDiscontinuousFace : public DrtFeature {
    DRT_REF_FIELD(Face, FRFACEREF, IFace2*)
};

class DrtNonManifoldVertex : public DrtFeature {
public:
    virtual ~DrtNonManifoldVertex() = default;
    DRT_REF_FIELD(Vertex, FRVERTEXREF, IVertex*)
    DRT_REF_FIELD(Edge, FREDGEREF, IEdge*)
    DRT_VALUE_FIELD(X)
    DRT_VALUE_FIELD(Y)
    DRT_VALUE_FIELD(Z)
};

class DrtNonManifoldEdge : public DrtFeature {
public:
    virtual ~DrtNonManifoldEdge() = default;
};

#undef DRT_REF_FIELD
#undef DRT_VALUE_FIELD

// A check's result list: records in the order the check made them, keyed by their address.
template <class T>
using DrtResultList = AFRList<T*, 0, 1, voidkey<T*>>;

// Appends a record unless the list holds it already.
template <class T>
void DrtAppendResult(DrtResultList<T>& list, T* record)
{
    if (!list.Find(record)) list.Add(record);
}

// Deletes every record of the list, first to last, and empties the list.
template <class T>
Outcome DrtClearResults(DrtResultList<T>& list)
{
    const int n = list.GetCount();
    for (int i = 0; i < n; ++i) delete list.GetAt(i);
    list.RemoveAll();
    return Outcome(0);
}
