#pragma once

// Membership set of a list, keyed by the item pointer as a number. Open addressing with a
// fixed probe step; removed keys stay in their slot, flagged deleted, until the index grows.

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
    // Insertions so far; deletion never lowers it.
    std::uint64_t Count() const { return m_count; }

    // Probe walk used by every operation (exposed for the index's own tests).
    std::uint64_t StartSlot(std::uint64_t key) const { return (key / 10) % m_capacity; }
    std::uint64_t Step() const;

private:
    struct Slot {
        const void* node = nullptr;  // null: empty
        std::uint64_t key = 0;
        bool deleted = false;
    };

    void Grow();
    void Place(const void* node, std::uint64_t key);

    std::uint64_t m_capacity = 0;
    std::uint64_t m_count = 0;
    std::vector<Slot> m_slots;
};
