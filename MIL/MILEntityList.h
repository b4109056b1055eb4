#pragma once

// List of host objects. The counted operations take one reference per item they add and release
// one per item they remove; the operations whose names end in NoRef or NoRelease touch no
// reference and may hold any pointer. Reading by position moves a cursor, so walking the list
// in order is cheap; the first membership question builds a hash index that every later add
// and removal keeps up to date.

#include <memory>
#include <unordered_map>

#include "MIL/MILEntityIndex.h"
#include "MIL/MILNodeChain.h"
#include "platform/com/ComBase.h"

struct IFace2;

class MILEntityList {
public:
    // An empty list; reversed lists put each new item at the front of the chain.
    explicit MILEntityList(bool reversed = false);
    // Same items in the same positions, each with a reference of this list's own.
    MILEntityList(const MILEntityList& other);
    // Releases every item.
    ~MILEntityList();
    MILEntityList& operator=(const MILEntityList& other);

    void CopyNoRef(const MILEntityList& other) { AssignNoRef(other); }
    MILEntityList& AssignNoRef(const MILEntityList& other);

    int GetCount() const { return m_chain.Count(); }
    // The item at position i without a reference; null outside [0, count).
    void* GetAt(int i) const;

    void Add(IUnknown* item);
    MILEntityList& AddNoRef(void* item);
    void Append(const MILEntityList& other);
    MILEntityList& AppendNoRef(const MILEntityList& other);
    // false, with no reference taken, when the item is present already.
    bool AddUnique(IUnknown* item);
    MILEntityList& AddUniqueNoRef(void* item);
    void AppendUnique(const MILEntityList& other);
    MILEntityList& AppendUniqueNoRef(const MILEntityList& other);
    // Nothing when i < 0 or i > count.
    MILEntityList& InsertAtNoRef(void* item, int i);
    void InsertAt(IUnknown* item, int i);

    // With a position: searches from *position on and stores where it found the item.
    // Without: asks the index (built on first use).
    bool Find(const void* item, int* position = nullptr) const;
    // The first item from *position (0 when null) for which test(item, value) answers 0.
    bool FindIf(const void* value, int (*test)(const void* item, const void* value), int* position = nullptr) const;

    // Removes the first occurrence found from *start (0 when null).
    bool RemoveNoRelease(const void* item, const int* start = nullptr);
    bool RemoveAtNoRelease(int i);
    bool Remove(IUnknown* item);
    // Removes the first occurrence of the item held at position i and releases it.
    bool RemoveAt(int i);
    // The last item, unlinked; null for an empty list.
    void* PopNoRelease();
    // As PopNoRelease, after which the list's reference is released: the pointer answered
    // carries none.
    void* Pop();

    // Frees nodes and index.
    void ClearNoRelease();
    void ResetNoRelease();
    // Frees nodes and empties the index, keeping it.
    bool EmptyNoRelease();
    // Releases every item, then ResetNoRelease.
    void RemoveAll();

    // Nothing unless both positions lie in [0, count).
    MILEntityList& Exchange(int i, int j);
    MILEntityList& Reverse();
    // Quicksort of positions from..to (to = -1: the last); items for which compare(pivot,
    // item) is negative end up before the pivot.
    MILEntityList& Sort(int (*compare)(const void* a, const void* b), int from = 0, int to = -1);

    // out[k] = item k for k < n, without references; never reads past the list's end.
    bool CopyToArray(int n, void** out) const;
    // out[k] = the face interface of item k (one reference each) for the first n non-null
    // items; true when every one answered and the list has n items.
    bool ToFaceArray(int n, IFace2** out) const;

    bool IsReversed() const { return m_chain.Reversed(); }
    // The membership index, null until the first membership question.
    const MILEntityIndex* GetIndex() const { return m_index.get(); }

private:
    void BuildIndex() const;
    int Occurrences(const void* item) const;
    void Counted(const void* item);
    // Counts one occurrence less; the index forgets the item with its last occurrence.
    void Forget(const void* item);
    // Position of the first occurrence of an item held once, searched from both ends.
    int PositionOfSingle(const void* item) const;
    void ReleaseAll();
    void AddRefAll();
    void SortRange(int (*compare)(const void*, const void*), int from, int to);

    mutable std::unique_ptr<MILEntityIndex> m_index;
    MILNodeChain m_chain;
    // How often each item is held: removing the first occurrence of an item held once needs
    // no search from the front, and the index learns at once whether an item is gone.
    std::unordered_map<const void*, int> m_occurrences;
};
