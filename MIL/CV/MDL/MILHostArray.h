#pragma once

// Conversions between arrays of host object pointers and the host's automation arrays. The
// copy helpers answer one shared buffer and the dispatch array lives in one shared variant:
// each call replaces what the previous one left, so callers copy out what they keep.

#include "platform/com/Variant.h"

// Entries of the shared pointer buffer.
constexpr int MIL_ARRAY_BUFFER_SIZE = 100000;

// Copies min(count, buffer size, the array's length) elements of the holder's array into the
// shared buffer, then destroys the array and empties the holder. Elements narrower than a
// pointer are widened; the pointers copied carry no reference. Entries past the copied ones
// are null: nothing of an earlier call is left behind them.
void** MILCopyVariantArray(VARIANT& holder, int count);
// The same from an array given directly, which is left alone.
void** MILCopySafeArray(SAFEARRAY* array, int count);
// A VT_ARRAY | VT_DISPATCH variant of the count objects, bounds 0..count - 1, each element
// holding its own reference. Destroy it with MILDestroyVariantArray after the host call.
VARIANT MILMakeDispatchArray(IUnknown* const* objects, int count);
// Destroys the variant's array, unlocking it once when it is locked; false only when that
// second attempt fails. The variant is emptied once its array is gone.
bool MILDestroyVariantArray(VARIANT& variant);
// A new array (delete[] it) of the elements 0..b of the variant's array, b its upper bound;
// count b + 1. Null with count 0 for an empty variant or one that holds no array. The array is
// destroyed and the variant emptied.
void** MILVariantToArray(VARIANT& variant, int& count);
