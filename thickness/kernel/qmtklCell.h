#pragma once
// A cubic cell of a search grid: its index triple, a visit mark for walks that must test a
// cell once, and the facets filed in it. The list is made on the first insertion, so empty
// cells cost no allocation; the cell never owns the facets.

#include "framework/QMFpArray.h"

class qmtklEntity;

class qmtklCell {
public:
    qmtklCell(int ix, int iy, int iz) : m_i(ix), m_j(iy), m_k(iz) {}
    qmtklCell(const qmtklCell&) = delete;
    qmtklCell& operator=(const qmtklCell&) = delete;
    qmtklCell(qmtklCell&& other) noexcept
        : m_i(other.m_i), m_j(other.m_j), m_k(other.m_k), m_nMark(other.m_nMark), m_pItems(other.m_pItems)
    {
        other.m_pItems = nullptr;
    }
    ~qmtklCell() { delete m_pItems; }

    // Returns the new count; -1 when the list cannot take another entity.
    virtual int Add(qmtklEntity* entity)
    {
        if (!m_pItems)
            m_pItems = new QMFpArray<qmtklEntity*>(10, 5);
        return m_pItems->Add(entity);
    }
    virtual int GetCount() const { return m_pItems ? m_pItems->GetSize() : 0; }
    // The caller keeps the index below the count.
    virtual qmtklEntity* GetAt(int i) const { return (*m_pItems)[i]; }
    virtual void Clear()
    {
        delete m_pItems;
        m_pItems = nullptr;
    }
    virtual bool IsEmpty() const { return !m_pItems || m_pItems->GetSize() == 0; }

    // 8 bytes times the larger of the count and 10; 0 without a list.
    long GetSizeEstimate() const
    {
        if (!m_pItems)
            return 0;
        return 8L * (m_pItems->GetSize() > 10 ? m_pItems->GetSize() : 10);
    }

    int GetI() const { return m_i; }
    int GetJ() const { return m_j; }
    int GetK() const { return m_k; }
    int GetMark() const { return m_nMark; }
    void SetMark(int mark) { m_nMark = mark; }
    // The filed entities for walks that read them in bulk; null without a list.
    const QMFpArray<qmtklEntity*>* Items() const { return m_pItems; }

private:
    int m_i, m_j, m_k;
    int m_nMark = 0;
    QMFpArray<qmtklEntity*>* m_pItems = nullptr;
};
