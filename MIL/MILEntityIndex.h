#pragma once

// Membership set of a list, keyed by the item pointer as a number. Open addressing with a
// fixed probe step; removed keys stay in their slot, flagged deleted, until the index is laid
// out again. When the slots in use reach half the capacity while the live keys fill no more
// than a quarter of it, the index is laid out again at the same capacity without the deleted
// slots instead of growing, so its size follows the live keys, not the adds and removals
// made over its life.

#include <cstdint>
#include <vector>

class MILEntityIndex {
public:
    // Room for n items: 16 n empty slots, and n counted as inserted already.
    explicit MILEntityIndex(std::uint64_t n = 0);

    // A slot whose key equals the new one is taken over, so a key lives in one slot at most.
    void Insert(const void* node, std::uint64_t key);
    bool Contains(std::uint64_t key) const;
    // Flags the key's slot deleted; false when the key is not present.
    bool MarkDeleted(std::uint64_t key);
    // Frees the slots; capacity and count 0.
    void Clear();

    std::uint64_t Capacity() const { return m_capacity; }
    // Insertions since the index was last laid out again; deletion does not lower it.
    std::uint64_t Count() const { return m_count; }
    // Keys present (inserted and not deleted).
    std::uint64_t Live() const { return m_live; }

    // Probe walk used by every operation (exposed for the index's own tests).
    std::uint64_t StartSlot(std::uint64_t key) const { return (key / 10) % m_capacity; }
    std::uint64_t Step() const;

private:
    struct Slot {
        const void* node = nullptr;  // null: empty
        std::uint64_t key = 0;
        bool deleted = false;
    };

    // Lays the live slots out again at the given capacity.
    void Relayout(std::uint64_t capacity);
    // Answers whether the key took a slot it did not hold yet.
    bool Place(const void* node, std::uint64_t key);

    std::uint64_t m_capacity = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_live = 0;
    std::vector<Slot> m_slots;
};
