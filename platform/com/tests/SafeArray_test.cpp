/*
 * Checks one-dimensional SAFEARRAYs for bounds, element ownership, locking, refused input and deep
 * copies inside a Variant. Elements are copied or referenced when put and again when read, so
 * caller and array each release their own. Live counts of strings and Probe objects show whether
 * both sides did so.
 */
#include <gtest/gtest.h>

#include "platform/com/Variant.h"
#include "platform/com/tests/TestObjects.h"

namespace {

using halvory::com::ComPtr;
using halvory::com::Variant;
using halvory::test::g_liveProbes;
using halvory::test::Probe;

// The shape of a vector: element type, first index and number of elements.
struct Bounds {
  VARTYPE vt;
  LONG lower;
  ULONG count;
};

class SafeArrayBounds : public testing::TestWithParam<Bounds> {};

TEST_P(SafeArrayBounds, IndicesOutsideTheBoundsAreRefusedAndWriteNothing) {
  const Bounds& b = GetParam();
  SAFEARRAY* psa = SafeArrayCreateVector(b.vt, b.lower, b.count);
  ASSERT_NE(psa, nullptr);
  LONG lb = 0, ub = 0;
  ASSERT_EQ(SafeArrayGetLBound(psa, 1, &lb), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(psa, 1, &ub), S_OK);
  EXPECT_EQ(lb, b.lower);
  // The upper bound is inclusive: lower -5 with 4 elements gives -2, and an empty vector starting
  // at 0 gives -1.
  EXPECT_EQ(ub, b.lower + static_cast<LONG>(b.count) - 1);
  // Dimensions are numbered from 1, so a vector refuses both 2 and 0.
  EXPECT_EQ(SafeArrayGetLBound(psa, 2, &lb), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa, 0, &ub), DISP_E_BADINDEX);

  Variant value = Variant::Int(7);
  LONG valueI4 = 7;
  // The buffer must fit the element type, because the array reads or writes a whole VARIANT for
  // VT_VARIANT and four bytes for VT_I4.
  void* pv = b.vt == VT_VARIANT ? static_cast<void*>(&value) : static_cast<void*>(&valueI4);
  // One below the first index, one past the last and one far below. For lower -5 and 4 elements
  // these are -6, -1 and -1000005.
  for (LONG index : {b.lower - 1, b.lower + static_cast<LONG>(b.count), b.lower - 1000000}) {
    EXPECT_EQ(SafeArrayPutElement(psa, &index, pv), DISP_E_BADINDEX) << index;
    EXPECT_EQ(SafeArrayGetElement(psa, &index, pv), DISP_E_BADINDEX) << index;
  }
  // The indices inside the bounds must work; for the empty vector the loop does not run.
  for (LONG index = b.lower; index < b.lower + static_cast<LONG>(b.count); ++index) {
    ASSERT_EQ(SafeArrayPutElement(psa, &index, pv), S_OK) << index;
  }
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SafeArrayBounds,
                         testing::Values(Bounds{VT_I4, 0, 3}, Bounds{VT_I4, 1, 1},
                                         Bounds{VT_I4, -5, 4}, Bounds{VT_VARIANT, 0, 2},
                                         Bounds{VT_I4, 0, 0}));

TEST(SafeArray, ElementsAreCopiesTheArrayOwns) {
  long strings = SysLiveStringCount();
  g_liveProbes = 0;
  {
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 2);
    BSTR in = SysAllocString("first");
    LONG i = 0;
    // Put takes the BSTR itself, while get takes the address of a BSTR variable to fill.
    ASSERT_EQ(SafeArrayPutElement(texts, &i, in), S_OK);
    SysFreeString(in);  // the array keeps its own copy
    BSTR replaced = SysAllocString("second");
    ASSERT_EQ(SafeArrayPutElement(texts, &i, replaced), S_OK);  // the old copy is freed
    SysFreeString(replaced);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(texts, &i, &out), S_OK);
    EXPECT_EQ(halvory::com::ToString(out), "second");
    // Reading gives the caller a copy of its own to free.
    SysFreeString(out);
    i = 1;
    ASSERT_EQ(SafeArrayGetElement(texts, &i, &out), S_OK);
    EXPECT_EQ(out, nullptr) << "a new text element is null";

    SAFEARRAY* objects = SafeArrayCreateVector(VT_DISPATCH, 0, 3);
    auto probe = ComPtr<IDispatch>::Attach(new Probe);
    for (LONG k = 0; k < 3; ++k) ASSERT_EQ(SafeArrayPutElement(objects, &k, probe.Get()), S_OK);
    // One reference held by probe and one by each of the three elements.
    EXPECT_EQ(static_cast<Probe*>(probe.Get())->RefCount(), 4u);
    IDispatch* got = nullptr;
    LONG k = 2;
    ASSERT_EQ(SafeArrayGetElement(objects, &k, &got), S_OK);
    EXPECT_EQ(got, probe.Get());
    got->Release();

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(objects, &copy), S_OK);
    // The copy adds a reference for each of its three elements, 4 + 3 = 7; destroying both arrays
    // brings the count back to 1.
    EXPECT_EQ(static_cast<Probe*>(probe.Get())->RefCount(), 7u);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(objects), S_OK);
    EXPECT_EQ(static_cast<Probe*>(probe.Get())->RefCount(), 1u);
    EXPECT_EQ(SafeArrayDestroy(texts), S_OK);
  }
  EXPECT_EQ(g_liveProbes, 0);
  EXPECT_EQ(SysLiveStringCount(), strings);
}

TEST(SafeArray, LockedArraysCannotBeDestroyedUntilUnlocked) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_R8, 0, 4);
  double* data = nullptr;
  // Gives direct access to the elements and locks the array until SafeArrayUnaccessData.
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  for (int i = 0; i < 4; ++i) data[i] = i * 1.5;
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  // The variant takes over psa, so the test must not destroy the array itself after this.
  Variant holder = Variant::Array(psa, VT_R8);
  EXPECT_EQ(VariantClear(&holder), DISP_E_ARRAYISLOCKED) << "the variant keeps a locked array";
  EXPECT_EQ(holder.vt, VT_ARRAY | VT_R8);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED) << "unbalanced unlock";
  double third = 0;
  // Indices start at 0, so 3 is the last element, written as 3 * 1.5 = 4.5.
  LONG i = 3;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &third), S_OK);
  EXPECT_EQ(third, 4.5);
  VARTYPE vt = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
  EXPECT_EQ(vt, VT_R8);
  EXPECT_EQ(SafeArrayGetElemsize(psa), 8u);
  EXPECT_EQ(SafeArrayGetDim(psa), 1u);
  // holder now destroys it.
}

TEST(SafeArray, RefusesWhatItCannotHold) {
  // Two dimensions of two elements each, both starting at 0.
  SAFEARRAYBOUND two[2] = {{2, 0}, {2, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 2, two), nullptr) << "one dimension only";
  EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_DECIMAL, 0, 1), nullptr);
  // Destroying null succeeds, whereas putting an element into null is an error.
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
  LONG i = 0;
  EXPECT_EQ(SafeArrayPutElement(nullptr, &i, &i), E_INVALIDARG);
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 1);
  EXPECT_EQ(SafeArrayPutElement(psa, nullptr, &i), E_INVALIDARG);
  SafeArrayDestroy(psa);
}

TEST(SafeArray, VariantCopiesItsArrayDeeply) {
  long strings = SysLiveStringCount();
  {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    Variant text = Variant::Text("inside");
    LONG i = 1;
    // For VT_VARIANT elements the array copies the variant along with its text, so text still owns
    // its string.
    ASSERT_EQ(SafeArrayPutElement(psa, &i, &text), S_OK);
    Variant a = Variant::Array(psa, VT_VARIANT);
    Variant b(a);
    // Both variants destroy their array at the end of the block, so a shared pointer would be
    // freed twice.
    ASSERT_NE(b.parray, a.parray);
    Variant out;
    ASSERT_EQ(SafeArrayGetElement(b.parray, &i, &out), S_OK);
    EXPECT_EQ(out.ToText(), "inside");
  }
  EXPECT_EQ(SysLiveStringCount(), strings);
}

}  // namespace
