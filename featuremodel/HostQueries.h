// Small helpers for the library's host queries: interface queries, counts the host reports and
// arrays of objects it fills. Every out value is preset; a call that fills nothing reads as the
// preset.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/com/ComBase.h"

namespace qmhost {

// The most elements the library reads of one host list. A larger count is not believed (the
// host answered nonsense): the list is treated as unreadable.
inline constexpr long long kMaxElements = 1LL << 20;
// The most values (elements times their width) read of one host list.
inline constexpr long long kMaxValues = 1LL << 22;

// The object asked for an interface by id; null when it is null or does not answer it.
template <class I>
halvory::com::ComPtr<I> Query(IUnknown* object, const GUID& iid)
{
    halvory::com::ComPtr<I> out;
    if (object)
        object->QueryInterface(iid, reinterpret_cast<void**>(out.Put()));
    return out;
}

template <class I>
halvory::com::ComPtr<I> Query(IUnknown* object)
{
    return Query<I>(object, IID_OF(I));
}

// A count as the host reported it: below 0 is 0.
inline long long Count(long reported)
{
    return reported < 0 ? 0 : reported;
}

// Whether count elements of width values each can be read: the product is formed in 64 bits
// and kept below the limit.
inline bool Readable(long long count, long long width = 1)
{
    return count >= 0 && width > 0 && count <= kMaxElements && count * width <= kMaxValues;
}

// The objects of a host list: `fill` is called with the count and a zeroed array of that many
// pointers; every pointer it leaves set is taken over (one reference each). Elements it left
// null stay null. False (nothing taken) when the count is not readable.
template <class I, class Fill>
bool TakeObjects(long long count, std::vector<halvory::com::ComPtr<I>>& out, Fill fill)
{
    out.clear();
    if (!Readable(count))
        return false;
    std::vector<I*> raw(std::size_t(count), nullptr);
    if (count > 0)
        fill(long(count), raw.data());
    out.reserve(raw.size());
    for (I* p : raw)
        out.push_back(halvory::com::ComPtr<I>::Attach(p));
    return true;
}

}  // namespace qmhost
