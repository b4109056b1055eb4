#pragma once

// The operations face pairs and edge pairs share on the counted list of one side.

#include "MIL/Outcome.h"
#include "bodydiff/BodyDiffOptions.h"

// The item when the side holds exactly one (no reference added); otherwise the general error
// and item unchanged.
template <class List, class T>
Outcome BdfSingleItem(const List& side, T& item)
{
    if (side.GetCount() != 1) return Outcome(BDF_ERROR_general_error);
    item = side.GetAt(0);
    return Outcome();
}

// Every item of the side, in order, into list through its counted add; the general error, list
// untouched, when the side is empty.
template <class List>
Outcome BdfCopyItems(const List& side, List& list)
{
    const int n = side.GetCount();
    if (n == 0) return Outcome(BDF_ERROR_general_error);
    for (int i = 0; i < n; ++i) list.AddCounted(side.GetAt(i));
    return Outcome();
}

// Adds the item with one reference; a null item is refused with the general error.
template <class List, class T>
Outcome BdfAddItem(List& side, T item)
{
    if (!item) return Outcome(BDF_ERROR_general_error);
    side.AddCounted(item);
    return Outcome();
}
