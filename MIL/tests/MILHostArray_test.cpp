/*
 * Checks the helpers that move pointers between COM SAFEARRAYs and plain C arrays, in both
 * directions. Numbers builds an array whose elements equal their positions, so comparing a slot
 * with P tells which element landed there. The copying helpers fill a buffer that successive calls
 * share, while MILVariantToArray hands out an array the caller deletes. On success the variant
 * helpers also consume the array they are given, so the tests look for VT_EMPTY afterwards and
 * destroy only arrays that are still theirs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MIL/CV/MDL/MILHostArray.h"
#include "MIL/tests/MilHostBodies.h"

namespace milhostarray_test_file {
namespace {

using halvory::test::ComPtr;
using halvory::test::RefCount;

// A VT_I8 array of 0, 1, 2, ... (pointer-sized elements).
SAFEARRAY* Numbers(ULONG n, LONG lower = 0)
{
    SAFEARRAY* a = SafeArrayCreateVector(VT_I8, lower, n);
    for (ULONG i = 0; i < n; ++i) {
        // SafeArrayPutElement takes an index within the array's own bounds, so lower shifts the
        // position but not the value.
        LONG at = lower + static_cast<LONG>(i);
        LONGLONG v = static_cast<LONGLONG>(i);
        SafeArrayPutElement(a, &at, &v);
    }
    return a;
}

void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(MILHostArrayTest, CopiesAreBoundedByCountBufferAndArray)
{
    struct Case {
        ULONG length;
        int count;
        int copied;
    };
    // The expected copy is the smallest of length, count and buffer size, and not below zero:
    // 150000 asked of 150000 stops at 100000, a count of -5 copies nothing, and 1000 asked of 10
    // stops at 10.
    const Case cases[] = {
        {150000, 150000, 100000}, {150000, 0, 0}, {150000, -5, 0}, {10, 3, 3}, {10, 1000, 10}, {0, 50, 0},
    };
    SAFEARRAY* full = Numbers(MIL_ARRAY_BUFFER_SIZE);
    for (const Case& c : cases) {
        SAFEARRAY* a = Numbers(c.length);
        // A call before that fills the whole buffer: none of its pointers may show past the
        // entries the next call copies.
        void** buffer = MILCopySafeArray(full, MIL_ARRAY_BUFFER_SIZE);
        ASSERT_EQ(buffer[MIL_ARRAY_BUFFER_SIZE - 1], P(MIL_ARRAY_BUFFER_SIZE - 1));
        buffer = MILCopySafeArray(a, c.count);
        const int last = c.copied - 1;
        if (c.copied > 0) {
            EXPECT_EQ(buffer[last], P(last)) << c.length << " " << c.count;
        }
        int stale = 0;
        // Element i of the full array is i, so a leftover shows as a non-null entry. For length 10
        // and count 3, entries 3 onwards must have been cleared.
        for (int i = c.copied; i < MIL_ARRAY_BUFFER_SIZE; ++i) stale += buffer[i] != nullptr;
        EXPECT_EQ(stale, 0) << c.length << " " << c.count;
        EXPECT_EQ(SafeArrayDestroy(a), S_OK);  // left alone, and not left locked
    }
    MILCopySafeArray(full, 10);
    void** buffer = MILCopySafeArray(nullptr, 10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], nullptr);  // no array: nothing of the call before
    EXPECT_EQ(SafeArrayDestroy(full), S_OK);
}

TEST(MILHostArrayTest, CopyFromAVariantDestroysItsArray)
{
    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_ARRAY | VT_I4;  // narrower elements are widened, never over-read
    holder.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    for (LONG i = 0; i < 3; ++i) {
        LONG v = 7 * (i + 1);
        SafeArrayPutElement(holder.parray, &i, &v);
    }
    void** buffer = MILCopyVariantArray(holder, 100);
    EXPECT_EQ(buffer[0], P(7));
    EXPECT_EQ(buffer[2], P(21));
    EXPECT_EQ(holder.vt, VT_EMPTY);
    VARIANT notArray;
    VariantInit(&notArray);
    notArray.vt = VT_I4;
    notArray.lVal = 3;
    MILCopyVariantArray(notArray, 5);
    EXPECT_EQ(notArray.vt, VT_I4);
}

TEST(MILHostArrayTest, DispatchArraysHoldAndGiveBackTheirReferences)
{
    ComPtr<IBody2> body = halvory::test::MakeBlock();
    ASSERT_TRUE(body);
    auto faces = halvory::test::FacesOf(body.Get());
    const ULONG base = RefCount(body.Get());
    IUnknown* objects[3] = {faces[0].Get(), faces[1].Get(), faces[2].Get()};

    VARIANT v = MILMakeDispatchArray(objects, 3);
    // VT_ARRAY (0x2000) combined with VT_DISPATCH (9).
    EXPECT_EQ(v.vt, 0x2009);
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(RefCount(body.Get()), base + 3);
    EXPECT_TRUE(MILDestroyVariantArray(v));
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(RefCount(body.Get()), base);

    // Locked once: unlocked and destroyed.
    v = MILMakeDispatchArray(objects, 2);
    SafeArrayLock(v.parray);
    EXPECT_TRUE(MILDestroyVariantArray(v));
    EXPECT_EQ(RefCount(body.Get()), base);

    // Locked twice: the second attempt fails too.
    v = MILMakeDispatchArray(objects, 1);
    SAFEARRAY* locked = v.parray;
    SafeArrayLock(locked);
    SafeArrayLock(locked);
    EXPECT_FALSE(MILDestroyVariantArray(v));
    // Two locks were set and the failed destroy released one, so a single unlock here brings the
    // count to zero and the array can be destroyed.
    SafeArrayUnlock(locked);
    EXPECT_EQ(SafeArrayDestroy(locked), S_OK);
    EXPECT_EQ(RefCount(body.Get()), base);

    v = MILMakeDispatchArray(objects, 0);
    EXPECT_EQ(v.vt, 0x2009);
    EXPECT_TRUE(MILDestroyVariantArray(v));
}

TEST(MILHostArrayTest, VariantToArrayReadsUpToTheUpperBound)
{
    struct Case {
        ULONG length;
        LONG lower;
        int count;
        std::vector<std::intptr_t> expected;
    };
    // The count is the upper bound plus one, not the number of elements: three elements from lower
    // bound 1 end at index 3 and give 4 slots. The empty array ends at -1 and gives 0.
    const Case cases[] = {
        {1, 0, 1, {0}},
        {4, 0, 4, {0, 1, 2, 3}},
        {3, 1, 4, {0, 0, 1, 2}},  // index 0 lies outside the array: left zero
        {0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ARRAY | VT_I8;
        v.parray = Numbers(c.length, c.lower);
        int count = -1;
        void** out = MILVariantToArray(v, count);
        EXPECT_EQ(count, c.count);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out[i], P(c.expected[i])) << c.length << " " << i;
        EXPECT_EQ(v.vt, VT_EMPTY);
        // The output array belongs to the caller, while the source array went with the variant.
        delete[] out;
    }
    VARIANT empty;
    VariantInit(&empty);
    int count = 9;
    EXPECT_EQ(MILVariantToArray(empty, count), nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace milhostarray_test_file
