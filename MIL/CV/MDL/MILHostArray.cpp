#include "MIL/CV/MDL/MILHostArray.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

void* g_buffer[MIL_ARRAY_BUFFER_SIZE];
// Entries [0, g_filled) may hold an earlier call's pointers.
long g_filled = 0;
VARIANT g_dispatchArray = {};

constexpr VARTYPE kDispatchArray = VT_ARRAY | VT_DISPATCH;  // 0x2009

SAFEARRAY* ArrayOf(const VARIANT& v)
{
    if ((v.vt & VT_ARRAY) == 0 || (v.vt & VT_BYREF) != 0) return nullptr;
    return v.parray;
}

long LengthOf(SAFEARRAY* array)
{
    if (!array || SafeArrayGetDim(array) != 1) return 0;
    return static_cast<long>(array->rgsabound[0].cElements);
}

// Copies elements [0, n) of the array's data into the buffer, each widened into a
// pointer-sized slot, and clears what an earlier call left past them, so that nothing past the
// copied entries reads as an object. n never exceeds the array's own length.
void CopyElements(SAFEARRAY* array, long n)
{
    n = std::max(0L, std::min(n, LengthOf(array)));
    void* data = nullptr;
    if (n > 0 && (FAILED(SafeArrayAccessData(array, &data)) || !data)) n = 0;
    if (g_filled > n) std::fill(g_buffer + n, g_buffer + g_filled, nullptr);
    g_filled = n;
    if (n == 0) return;
    void** out = g_buffer;
    const std::size_t size = array->cbElements;
    const std::size_t width = std::min(size, sizeof(void*));
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (long k = 0; k < n; ++k) {
        out[k] = nullptr;
        std::memcpy(&out[k], bytes + static_cast<std::size_t>(k) * size, width);
    }
    SafeArrayUnaccessData(array);
}

}  // namespace

void** MILCopyVariantArray(VARIANT& holder, int count)
{
    SAFEARRAY* array = ArrayOf(holder);
    CopyElements(array, std::min(count, MIL_ARRAY_BUFFER_SIZE));
    if (array) MILDestroyVariantArray(holder);
    return g_buffer;
}

void** MILCopySafeArray(SAFEARRAY* array, int count)
{
    CopyElements(array, std::min(count, MIL_ARRAY_BUFFER_SIZE));
    return g_buffer;
}

VARIANT MILMakeDispatchArray(IUnknown* const* objects, int count)
{
    if (count < 0 || !objects) count = 0;
    SAFEARRAY* array = SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<ULONG>(count));
    for (LONG i = 0; array && i < count; ++i) SafeArrayPutElement(array, &i, objects[i]);
    VariantInit(&g_dispatchArray);
    g_dispatchArray.vt = kDispatchArray;
    g_dispatchArray.parray = array;
    return g_dispatchArray;
}

bool MILDestroyVariantArray(VARIANT& variant)
{
    SAFEARRAY* array = ArrayOf(variant);
    HRESULT hr = SafeArrayDestroy(array);
    if (hr == DISP_E_ARRAYISLOCKED) {
        SafeArrayUnlock(array);
        hr = SafeArrayDestroy(array);
        if (FAILED(hr)) return false;
    }
    // The array is gone (or was never there): the variant must not name it any more.
    if (SUCCEEDED(hr)) VariantInit(&variant);
    return true;
}

void** MILVariantToArray(VARIANT& variant, int& count)
{
    count = 0;
    SAFEARRAY* array = ArrayOf(variant);
    if (variant.vt == VT_EMPTY || !array) return nullptr;
    LONG lower = 0;
    LONG upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)) || upper < 0) {
        MILDestroyVariantArray(variant);
        return nullptr;
    }
    if (upper == INT_MAX) upper = INT_MAX - 1;
    const int n = upper + 1;
    void** out = new (std::nothrow) void*[static_cast<std::size_t>(n)]();
    if (!out) {
        MILDestroyVariantArray(variant);
        return nullptr;
    }
    // Elements 0..upper that lie inside the array's bounds; with a lower bound of 0, all.
    if (lower <= upper) {
        void* data = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(array, &data)) && data) {
            const std::size_t size = array->cbElements;
            const std::size_t width = std::min(size, sizeof(void*));
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (LONG k = std::max<LONG>(lower, 0); k <= upper; ++k)
                std::memcpy(&out[k], bytes + static_cast<std::size_t>(k - lower) * size, width);
            SafeArrayUnaccessData(array);
        }
    }
    MILDestroyVariantArray(variant);
    count = n;
    return out;
}
