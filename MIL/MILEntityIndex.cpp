#include "MIL/MILEntityIndex.h"

MILEntityIndex::MILEntityIndex(std::uint64_t n) : m_capacity(16 * n), m_count(n), m_slots(m_capacity) {}

std::uint64_t MILEntityIndex::Step() const
{
    // Prime to every capacity the index reaches (0 or 8 times an earlier one, or 16 n), so a
    // walk of `capacity` probes visits every slot.
    if (m_capacity >= 8 && m_capacity <= 15) return m_capacity - 1;
    return m_capacity / 8 - 1;
}

void MILEntityIndex::Relayout(std::uint64_t capacity)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_capacity = capacity;
    m_slots.assign(m_capacity, Slot{});
    m_live = 0;
    for (const Slot& s : old)
        if (s.node && !s.deleted && Place(s.node, s.key)) ++m_live;
}

bool MILEntityIndex::Place(const void* node, std::uint64_t key)
{
    if (m_capacity == 0) return false;
    // A live slot of the same key is taken over, wherever it lies on the walk; otherwise the
    // first free or deleted slot. Either way the key ends up in one live slot only.
    const std::uint64_t step = Step();
    std::uint64_t slot = StartSlot(key);
    Slot* free = nullptr;
    for (std::uint64_t probe = 0; probe < m_capacity; ++probe) {
        Slot& s = m_slots[slot];
        if (!s.node) {
            if (!free) free = &s;
            break;
        }
        if (!s.deleted && s.key == key) {
            s.node = node;
            return false;
        }
        if (s.deleted && !free) free = &s;
        slot = (slot + step) % m_capacity;
    }
    if (!free) return false;
    *free = Slot{node, key, false};
    return true;
}

void MILEntityIndex::Insert(const void* node, std::uint64_t key)
{
    if (!(0.5 * static_cast<double>(m_capacity) > static_cast<double>(m_count))) {
        if (m_capacity > 0 && 4 * m_live <= m_capacity) {
            // Mostly deleted slots: dropping them makes room enough.
            Relayout(m_capacity);
            m_count = m_live;
        } else {
            Relayout(m_capacity == 0 ? 8 : 8 * m_capacity);
        }
    }
    if (m_count < m_capacity) {
        if (Place(node, key)) ++m_live;
        ++m_count;
    }
}

bool MILEntityIndex::Contains(std::uint64_t key) const
{
    if (m_capacity == 0) return false;
    const std::uint64_t step = Step();
    std::uint64_t slot = StartSlot(key);
    for (std::uint64_t probe = 0; probe < m_capacity; ++probe) {
        const Slot& s = m_slots[slot];
        if (!s.node) return false;
        if (!s.deleted && s.key == key) return true;
        slot = (slot + step) % m_capacity;
    }
    return false;
}

bool MILEntityIndex::MarkDeleted(std::uint64_t key)
{
    if (m_capacity == 0) return false;
    const std::uint64_t step = Step();
    std::uint64_t slot = StartSlot(key);
    bool found = false;
    for (std::uint64_t probe = 0; probe < m_capacity; ++probe) {
        Slot& s = m_slots[slot];
        if (!s.node) break;
        if (!s.deleted && s.key == key) {
            s.deleted = true;
            found = true;
            --m_live;
        }
        slot = (slot + step) % m_capacity;
    }
    return found;
}

void MILEntityIndex::Clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_capacity = 0;
    m_count = 0;
    m_live = 0;
}
