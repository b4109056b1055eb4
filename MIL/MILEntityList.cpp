/*
 * Keeps an ordered list of pointers in a node chain, beside a count of how often each pointer is
 * held and a hash index built on the first membership question. Adds and removals pass through a
 * few uncounted operations that update all three together; the counted ones wrap these and add
 * only AddRef or Release. Sorting and exchanging move items between nodes and leave count and
 * index alone. Items are compared by address, so two interface pointers of one object are two
 * items.
 */
#include "MIL/MILEntityList.h"

#include <cstdint>
#include <utility>

#include "platform/host/IFace2.h"

namespace {

std::uint64_t KeyOf(const void* item) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item)); }

// Counted operations hold host interfaces, whose IUnknown sits at the address stored.
IUnknown* AsUnknown(void* item) { return static_cast<IUnknown*>(item); }

}  // namespace

MILEntityList::MILEntityList(bool reversed) { m_chain.SetReversed(reversed); }

MILEntityList::MILEntityList(const MILEntityList& other)
{
    AssignNoRef(other);
    AddRefAll();
}

// Releases whatever the list still holds, however it was added. A list filled by the NoRef
// operations must therefore be emptied with ClearNoRelease or a similar call before it dies, or
// references it never took are given up.
MILEntityList::~MILEntityList() { ReleaseAll(); }

MILEntityList& MILEntityList::operator=(const MILEntityList& other)
{
    if (this == &other) return *this;
    // Take the new references before giving up the old ones: an item held by both lists
    // must never drop to zero in between.
    MILEntityList old;
    old.AssignNoRef(*this);
    AssignNoRef(other);
    AddRefAll();
    old.ReleaseAll();
    // The destructor of old would release the same items a second time if they were still in it.
    old.ClearNoRelease();
    return *this;
}

MILEntityList& MILEntityList::AssignNoRef(const MILEntityList& other)
{
    if (this == &other) return *this;
    ClearNoRelease();
    // Set before the items are added: positions are read through this flag, so changing it
    // afterwards would turn the copied order round.
    m_chain.SetReversed(other.m_chain.Reversed());
    for (int i = 0; i < other.GetCount(); ++i) AddNoRef(other.GetAt(i));
    return *this;
}

void* MILEntityList::GetAt(int i) const
{
    const MILListNode* node = m_chain.NodeAt(i);
    return node ? node->item : nullptr;
}

void MILEntityList::Add(IUnknown* item)
{
    AddNoRef(item);
    if (item) item->AddRef();
}

MILEntityList& MILEntityList::AddNoRef(void* item)
{
    const MILListNode* node = m_chain.LinkLast(item);
    Counted(item);
    if (m_index) m_index->Insert(node, KeyOf(item));
    return *this;
}

void MILEntityList::Append(const MILEntityList& other)
{
    const int n = other.GetCount();  // stable when other is this list
    for (int i = 0; i < n; ++i) Add(AsUnknown(other.GetAt(i)));
}

MILEntityList& MILEntityList::AppendNoRef(const MILEntityList& other)
{
    const int n = other.GetCount();
    for (int i = 0; i < n; ++i) AddNoRef(other.GetAt(i));
    return *this;
}

bool MILEntityList::AddUnique(IUnknown* item)
{
    if (Find(item)) return false;
    Add(item);
    return true;
}

MILEntityList& MILEntityList::AddUniqueNoRef(void* item)
{
    if (!Find(item)) AddNoRef(item);
    return *this;
}

void MILEntityList::AppendUnique(const MILEntityList& other)
{
    const int n = other.GetCount();
    for (int i = 0; i < n; ++i) AddUnique(AsUnknown(other.GetAt(i)));
}

MILEntityList& MILEntityList::AppendUniqueNoRef(const MILEntityList& other)
{
    const int n = other.GetCount();
    for (int i = 0; i < n; ++i) AddUniqueNoRef(other.GetAt(i));
    return *this;
}

MILEntityList& MILEntityList::InsertAtNoRef(void* item, int i)
{
    const int count = GetCount();
    if (i < 0 || i > count) return *this;
    if (i == count) return AddNoRef(item);
    // Adding always extends the far end as seen through the reversed flag. Flipping the flag makes
    // position 0 that end for one add, and flipping it back restores the order: A, B is seen as B,
    // A, becomes B, A, X and reads X, A, B.
    if (i == 0) {
        m_chain.SetReversed(!m_chain.Reversed());
        AddNoRef(item);
        m_chain.SetReversed(!m_chain.Reversed());
        return *this;
    }
    const MILListNode* node = m_chain.LinkAt(item, i);
    Counted(item);
    if (m_index) m_index->Insert(node, KeyOf(item));
    return *this;
}

void MILEntityList::InsertAt(IUnknown* item, int i)
{
    const int before = GetCount();
    InsertAtNoRef(item, i);
    // InsertAtNoRef refuses a bad position silently, so the changed count is the only sign that a
    // reference is due.
    if (GetCount() != before && item) item->AddRef();
}

void MILEntityList::BuildIndex() const
{
    const int n = GetCount();
    // Three items get 48 slots and a count starting at 3, which the loop raises to 6, well under
    // the 24 at which the index would be laid out again. An empty list gets no slots until its
    // first insertion.
    m_index = std::make_unique<MILEntityIndex>(static_cast<std::uint64_t>(n));
    for (int i = 0; i < n; ++i) {
        const MILListNode* node = m_chain.NodeAt(i);
        m_index->Insert(node, KeyOf(node->item));
    }
}

bool MILEntityList::Find(const void* item, int* position) const
{
    // With a position the chain is walked and the index is neither used nor built; *position stays
    // as it was when nothing is found.
    if (position) {
        for (int i = *position < 0 ? 0 : *position; i < GetCount(); ++i) {
            if (GetAt(i) == item) {
                *position = i;
                return true;
            }
        }
        return false;
    }
    if (!m_index) BuildIndex();
    return m_index->Contains(KeyOf(item));
}

bool MILEntityList::FindIf(const void* value, int (*test)(const void*, const void*), int* position) const
{
    if (!test) return false;
    int start = position && *position > 0 ? *position : 0;
    for (int i = start; i < GetCount(); ++i) {
        if (test(GetAt(i), value) == 0) {
            if (position) *position = i;
            return true;
        }
    }
    return false;
}

int MILEntityList::Occurrences(const void* item) const
{
    const auto it = m_occurrences.find(item);
    return it == m_occurrences.end() ? 0 : it->second;
}

void MILEntityList::Counted(const void* item) { ++m_occurrences[item]; }

// Called once for each unlinked node. In A, B, A the first removal of A lowers its count to 1 and
// leaves the index alone; the second erases the count and flags the key deleted.
void MILEntityList::Forget(const void* item)
{
    const auto it = m_occurrences.find(item);
    if (it != m_occurrences.end() && --it->second > 0) return;
    if (it != m_occurrences.end()) m_occurrences.erase(it);
    // The index holds a key once; with the item still held at another position it stays.
    if (m_index) m_index->MarkDeleted(KeyOf(item));
}

int MILEntityList::PositionOfSingle(const void* item) const
{
    // Searched from both ends at once: an item near either end is found at once, so emptying
    // a list from its end costs no more than from its front.
    return m_chain.FindFromEnds(item);
}

bool MILEntityList::RemoveNoRelease(const void* item, const int* start)
{
    if (GetCount() == 0) return false;
    const int from = start && *start > 0 ? *start : 0;
    const int held = Occurrences(item);
    if (held == 0) return false;
    // Held once and searched from the front: that occurrence is the first wherever it lies.
    if (held == 1 && from == 0) return RemoveAtNoRelease(PositionOfSingle(item));
    // Repeated items or a later start need the walk: in A, B, A with *start 1, position 2 goes and
    // position 0 stays.
    for (int i = from; i < GetCount(); ++i)
        if (GetAt(i) == item) return RemoveAtNoRelease(i);
    return false;
}

bool MILEntityList::RemoveAtNoRelease(int i)
{
    if (i < 0 || i >= GetCount()) return false;
    void* item = m_chain.Unlink(i);
    Forget(item);
    return true;
}

bool MILEntityList::Remove(IUnknown* item)
{
    if (!RemoveNoRelease(item)) return false;
    if (item) item->Release();
    return true;
}

// In A, B, A a call with i = 2 unlinks position 0 and leaves B, A; a single reference is released
// either way.
bool MILEntityList::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount()) return false;
    void* item = GetAt(i);
    // The first occurrence goes; for an item held once that is the one at i.
    if (Occurrences(item) == 1 ? !RemoveAtNoRelease(i) : !RemoveNoRelease(item)) return false;
    if (item) AsUnknown(item)->Release();
    return true;
}

void* MILEntityList::PopNoRelease()
{
    // A null item in last place gives the same answer as an empty list, so only GetCount tells
    // them apart.
    if (GetCount() == 0) return nullptr;
    void* item = m_chain.Unlink(GetCount() - 1);
    Forget(item);
    return item;
}

void* MILEntityList::Pop()
{
    void* item = PopNoRelease();
    if (item) AsUnknown(item)->Release();
    return item;
}

void MILEntityList::ClearNoRelease()
{
    m_chain.FreeAll();
    m_occurrences.clear();
    m_index.reset();
}

void MILEntityList::ResetNoRelease() { ClearNoRelease(); }

bool MILEntityList::EmptyNoRelease()
{
    m_chain.FreeAll();
    m_occurrences.clear();
    // The kept index drops to capacity 0 and takes in later adds, while after ClearNoRelease it is
    // built anew on the next membership question.
    if (m_index) m_index->Clear();
    return true;
}

void MILEntityList::RemoveAll()
{
    ReleaseAll();
    ResetNoRelease();
}

// The released pointers stay in the chain, so the caller must empty the list next or be destroying
// it. An item held twice is released twice.
void MILEntityList::ReleaseAll()
{
    for (int i = 0; i < GetCount(); ++i)
        if (void* item = GetAt(i)) AsUnknown(item)->Release();
}

void MILEntityList::AddRefAll()
{
    for (int i = 0; i < GetCount(); ++i)
        if (void* item = GetAt(i)) AsUnknown(item)->AddRef();
}

MILEntityList& MILEntityList::Exchange(int i, int j)
{
    MILListNode* a = m_chain.NodeAt(i);
    MILListNode* b = m_chain.NodeAt(j);
    // Nodes stay in place and only the items change over, so the index and the counts, which go by
    // item, remain right.
    if (a && b) std::swap(a->item, b->item);
    return *this;
}

MILEntityList& MILEntityList::Reverse()
{
    m_chain.SetReversed(!m_chain.Reversed());
    return *this;
}

// A comparison that is negative when its first argument is smaller gives descending order: 1, 3, 2
// becomes 3, 2, 1. Equal items may change their relative order.
MILEntityList& MILEntityList::Sort(int (*compare)(const void*, const void*), int from, int to)
{
    if (!compare) return *this;
    if (to == -1) to = GetCount() - 1;
    if (from < 0) from = 0;
    if (to >= GetCount()) to = GetCount() - 1;
    SortRange(compare, from, to);
    return *this;
}

void MILEntityList::SortRange(int (*compare)(const void*, const void*), int from, int to)
{
    // Recurse into the smaller part and loop over the larger, so that the depth stays
    // logarithmic whatever the order of the items.
    while (from < to) {
        Exchange(from, (from + to) / 2);
        const void* pivot = GetAt(from);
        int last = from;
        // Throughout the loop, positions from + 1 to last hold items that go before the pivot, and
        // those after last up to i - 1 hold the rest. The exchange after it puts the pivot at its
        // final position.
        for (int i = from + 1; i <= to; ++i) {
            if (compare(pivot, GetAt(i)) < 0) {
                ++last;
                Exchange(last, i);
            }
        }
        Exchange(from, last);
        if (last - from < to - last) {
            SortRange(compare, from, last - 1);
            from = last + 1;
        } else {
            SortRange(compare, last + 1, to);
            to = last - 1;
        }
    }
}

bool MILEntityList::CopyToArray(int n, void** out) const
{
    if (!out) return true;
    const int limit = n < GetCount() ? n : GetCount();
    for (int k = 0; k < limit; ++k) out[k] = GetAt(k);
    return true;
}

bool MILEntityList::ToFaceArray(int n, IFace2** out) const
{
    if (!out || n < 0) return false;
    bool all = n <= GetCount();
    const int limit = all ? n : GetCount();
    for (int k = 0; k < limit; ++k) {
        void* item = GetAt(k);
        // Entries for null items and for items without the interface are not written, so the
        // caller must preset the array to recognise them. A null item does not make the answer
        // false.
        if (!item) continue;
        void* face = nullptr;
        if (FAILED(AsUnknown(item)->QueryInterface(IID_OF(IFace2), &face)) || !face) {
            all = false;
            continue;
        }
        out[k] = static_cast<IFace2*>(face);
    }
    return all;
}
