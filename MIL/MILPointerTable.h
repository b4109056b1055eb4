#pragma once

// A table keyed by object address, laid out in one array: linear probing, and on removal the
// entries after the freed slot moved back, so no slot is ever left marked. Emptying it keeps its
// storage: a table filled and emptied again and again allocates only while it grows. Null is no
// key.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class V>
class MILPointerTable {
public:
    // The key's value, or null.
    V* Find(const void* key)
    {
        if (!key || m_slots.empty()) return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & Mask()) {
            if (m_slots[i].key == key) return &m_slots[i].value;
            if (!m_slots[i].key) return nullptr;
        }
    }
    const V* Find(const void* key) const { return const_cast<MILPointerTable*>(this)->Find(key); }

    // Enters the key with the value, or gives a key already there the value; true when the key
    // is new. A null key is not entered.
    bool Set(const void* key, V value)
    {
        if (!key) return false;
        if (V* found = Find(key)) {
            *found = std::move(value);
            return false;
        }
        if (2 * (m_size + 1) > m_slots.size()) Grow(m_size + 1);
        std::size_t i = Home(key);
        while (m_slots[i].key) i = (i + 1) & Mask();
        m_slots[i] = Slot{key, std::move(value)};
        ++m_size;
        return true;
    }

    // False when the key is not there.
    bool Erase(const void* key)
    {
        if (!key || m_slots.empty()) return false;
        std::size_t hole = Home(key);
        while (m_slots[hole].key != key) {
            if (!m_slots[hole].key) return false;
            hole = (hole + 1) & Mask();
        }
        // Each later entry of the run whose home does not lie between the hole and itself
        // moves into the hole.
        for (std::size_t next = (hole + 1) & Mask(); m_slots[next].key; next = (next + 1) & Mask()) {
            const std::size_t home = Home(m_slots[next].key);
            if (((next - home) & Mask()) >= ((next - hole) & Mask())) {
                m_slots[hole] = std::move(m_slots[next]);
                hole = next;
            }
        }
        m_slots[hole] = Slot{};
        --m_size;
        return true;
    }

    // Room for n keys without growing.
    void Reserve(std::size_t n)
    {
        if (2 * n > m_slots.size()) Grow(n);
    }

    // Removes every key; the storage stays.
    void Clear()
    {
        if (m_size == 0) return;
        for (Slot& slot : m_slots) slot = Slot{};
        m_size = 0;
    }

    std::size_t Size() const { return m_size; }

    // f(key, value) for every key, in no particular order; f must not change the table.
    template <class F>
    void ForEach(F&& f) const
    {
        for (const Slot& slot : m_slots)
            if (slot.key) f(slot.key, slot.value);
    }

private:
    struct Slot {
        const void* key = nullptr;
        V value{};
    };

    std::size_t Mask() const { return m_slots.size() - 1; }
    // Fibonacci hashing of the address: its top bits pick the slot.
    std::size_t Home(const void* key) const
    {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    // Lays the entries out again in a power of two of at least twice n slots.
    void Grow(std::size_t n)
    {
        std::size_t capacity = 8;
        int bits = 3;
        while (capacity < 2 * n) {
            capacity *= 2;
            ++bits;
        }
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        m_shift = 64 - bits;
        m_size = 0;
        for (Slot& slot : old)
            if (slot.key) {
                std::size_t i = Home(slot.key);
                while (m_slots[i].key) i = (i + 1) & Mask();
                m_slots[i] = std::move(slot);
                ++m_size;
            }
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
    int m_shift = 64;
};
