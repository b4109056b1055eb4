/*
 * Checks VARIANT conversion, ownership and memory layout. A table of conversions runs through one
 * parameterized test, which compares results as text made by Describe and expects the destination
 * to be unchanged after a failure. The ownership tests compare live counts of strings and Probe
 * objects before and after clearing, copying, moving and converting. Objects take part through the
 * value property and interfaces of Probe.
 */
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/com/tests/TestObjects.h"

namespace {

using halvory::com::ComPtr;
using halvory::com::Variant;
using halvory::test::g_liveProbes;
using halvory::test::Probe;

// "vt:value", so that a mismatch shows both type and value.
std::string Describe(const VARIANT& v) {
  // Large enough for the longest number written here, a double with 17 significant digits, sign
  // and exponent.
  char buf[96];
  switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I2: std::snprintf(buf, sizeof buf, "I2:%d", v.iVal); break;
    case VT_I4: std::snprintf(buf, sizeof buf, "I4:%d", v.lVal); break;
    case VT_UI4: std::snprintf(buf, sizeof buf, "UI4:%u", v.ulVal); break;
    case VT_I8: std::snprintf(buf, sizeof buf, "I8:%lld", static_cast<long long>(v.llVal)); break;
    case VT_UI8: std::snprintf(buf, sizeof buf, "UI8:%llu", static_cast<unsigned long long>(v.ullVal)); break;
    case VT_UI1: std::snprintf(buf, sizeof buf, "UI1:%u", v.bVal); break;
    // Nine digits for a float and seventeen for a double tell any two different values apart, so a
    // rounding error cannot hide.
    case VT_R4: std::snprintf(buf, sizeof buf, "R4:%.9g", v.fltVal); break;
    case VT_R8: std::snprintf(buf, sizeof buf, "R8:%.17g", v.dblVal); break;
    case VT_BOOL: std::snprintf(buf, sizeof buf, "BOOL:%d", v.boolVal); break;
    case VT_BSTR: return "BSTR:\"" + halvory::com::ToString(v.bstrVal) + "\"";
    // Types without a case of their own, including by-reference ones, show just their number.
    default: std::snprintf(buf, sizeof buf, "vt%u", v.vt); break;
  }
  return buf;
}

// Builds a variant whose tag and union field are set by hand. The by-reference cases use it; such
// a variant does not own what it points to.
Variant Make(VARTYPE vt, auto setter) {
  Variant v;
  v.vt = vt;
  setter(v);
  return v;
}

// One row of the table. The source is a function, so the variant is created while the test runs
// and not during static initialization.
struct Conversion {
  const char* name;
  Variant (*source)();
  VARTYPE to;
  USHORT flags;
  HRESULT hr;
  const char* expected;  // Describe() of the result; unused on failure
};

// Rounding goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. True is -1 as a number, and
// any nonzero number becomes that same -1. Empty counts as zero or empty text, while null converts
// to nothing but null. Values just past a limit give an overflow: 2^63 is one more than the
// largest signed 64-bit integer.
const Conversion kConversions[] = {
    {"int to text", [] { return Variant::Int(42); }, VT_BSTR, 0, S_OK, "BSTR:\"42\""},
    {"negative int to double", [] { return Variant::Int(-7); }, VT_R8, 0, S_OK, "R8:-7"},
    {"half rounds to even down", [] { return Variant::Double(2.5); }, VT_I4, 0, S_OK, "I4:2"},
    {"half rounds to even up", [] { return Variant::Double(3.5); }, VT_I4, 0, S_OK, "I4:4"},
    {"negative half to even", [] { return Variant::Double(-2.5); }, VT_I4, 0, S_OK, "I4:-2"},
    {"double too big for long", [] { return Variant::Double(1e10); }, VT_I4, 0, DISP_E_OVERFLOW, ""},
    {"double to text", [] { return Variant::Double(1.5); }, VT_BSTR, 0, S_OK, "BSTR:\"1.5\""},
    {"float to text keeps its digits", [] { return Variant::Float(0.1f); }, VT_BSTR, 0, S_OK, "BSTR:\"0.1\""},
    {"padded text to int", [] { return Variant::Text(" 12 "); }, VT_I4, 0, S_OK, "I4:12"},
    {"decimal text to double", [] { return Variant::Text("-1.25e2"); }, VT_R8, 0, S_OK, "R8:-125"},
    {"decimal text to int rounds", [] { return Variant::Text("2.5"); }, VT_I4, 0, S_OK, "I4:2"},
    {"word to int", [] { return Variant::Text("abc"); }, VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
    {"empty text to int", [] { return Variant::Text(""); }, VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
    {"trailing junk", [] { return Variant::Text("12x"); }, VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
    {"huge text", [] { return Variant::Text("1e400"); }, VT_R8, 0, DISP_E_OVERFLOW, ""},
    {"largest int64 text", [] { return Variant::Text("9223372036854775807"); }, VT_I8, 0, S_OK, "I8:9223372036854775807"},
    {"True text", [] { return Variant::Text("True"); }, VT_BOOL, 0, S_OK, "BOOL:-1"},
    {"false text", [] { return Variant::Text("false"); }, VT_BOOL, 0, S_OK, "BOOL:0"},
    {"zero text to bool", [] { return Variant::Text("0"); }, VT_BOOL, 0, S_OK, "BOOL:0"},
    {"number text to bool", [] { return Variant::Text("2"); }, VT_BOOL, 0, S_OK, "BOOL:-1"},
    {"true to long is -1", [] { return Variant::Bool(true); }, VT_I4, 0, S_OK, "I4:-1"},
    {"true to short is -1", [] { return Variant::Bool(true); }, VT_I2, 0, S_OK, "I2:-1"},
    {"true to text", [] { return Variant::Bool(true); }, VT_BSTR, 0, S_OK, "BSTR:\"-1\""},
    {"true to alpha text", [] { return Variant::Bool(true); }, VT_BSTR, VARIANT_ALPHABOOL, S_OK, "BSTR:\"True\""},
    {"false to alpha text", [] { return Variant::Bool(false); }, VT_BSTR, VARIANT_ALPHABOOL, S_OK, "BSTR:\"False\""},
    {"nonzero to bool", [] { return Variant::Int(5); }, VT_BOOL, 0, S_OK, "BOOL:-1"},
    {"zero to bool", [] { return Variant::Int(0); }, VT_BOOL, 0, S_OK, "BOOL:0"},
    {"empty to long", [] { return Variant(); }, VT_I4, 0, S_OK, "I4:0"},
    {"empty to text", [] { return Variant(); }, VT_BSTR, 0, S_OK, "BSTR:\"\""},
    {"empty to bool", [] { return Variant(); }, VT_BOOL, 0, S_OK, "BOOL:0"},
    {"null to long", [] { return Variant::Null(); }, VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
    {"null to null", [] { return Variant::Null(); }, VT_NULL, 0, S_OK, "NULL"},
    {"long to short overflow", [] { return Variant::Int(70000); }, VT_I2, 0, DISP_E_OVERFLOW, ""},
    {"negative to unsigned", [] { return Variant::Int(-1); }, VT_UI4, 0, DISP_E_OVERFLOW, ""},
    {"negative to byte", [] { return Variant::Int(-1); }, VT_UI1, 0, DISP_E_OVERFLOW, ""},
    {"255 to byte", [] { return Variant::Int(255); }, VT_UI1, 0, S_OK, "UI1:255"},
    {"int64 to long overflow", [] { return Variant::Long64(LLONG_MAX); }, VT_I4, 0, DISP_E_OVERFLOW, ""},
    {"unsigned 64 to text", [] { return Variant::ULong64(ULLONG_MAX); }, VT_BSTR, 0, S_OK, "BSTR:\"18446744073709551615\""},
    {"double 2^63 to int64", [] { return Variant::Double(9223372036854775808.0); }, VT_I8, 0, DISP_E_OVERFLOW, ""},
    {"long to unknown", [] { return Variant::Int(1); }, VT_UNKNOWN, 0, DISP_E_TYPEMISMATCH, ""},
    {"error code to long", [] { return Variant::Error(DISP_E_PARAMNOTFOUND); }, VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
    {"short by reference", [] {
       // Static because the returned variant holds just the address, which must stay valid after
       // the lambda returns.
       static SHORT s = -12;
       return Make(VT_I2 | VT_BYREF, [](Variant& v) { v.piVal = &s; });
     }, VT_I4, 0, S_OK, "I4:-12"},
    {"text by reference", [] {
       // The conversion goes through the pointer to the text and then parses it; the source
       // variant does not free this string.
       static BSTR s = SysAllocString("3.25");
       return Make(VT_BSTR | VT_BYREF, [](Variant& v) { v.pbstrVal = &s; });
     }, VT_R8, 0, S_OK, "R8:3.25"},
    {"variant by reference", [] {
       // Two steps are needed here: following the reference to a variant, then converting the text
       // inside it.
       static Variant inner = Variant::Text("9");
       return Make(VT_VARIANT | VT_BYREF, [](Variant& v) { v.pvarVal = &inner; });
     }, VT_I4, 0, S_OK, "I4:9"},
    {"to a by-reference type", [] { return Variant::Int(1); }, VT_I4 | VT_BYREF, 0, DISP_E_TYPEMISMATCH, ""},
    {"unknown target type", [] { return Variant::Int(1); }, VT_DECIMAL, 0, DISP_E_BADVARTYPE, ""},
};

class VariantConversion : public testing::TestWithParam<Conversion> {};

TEST_P(VariantConversion, GivesTheValueOrTheFailure) {
  const Conversion& c = GetParam();
  Variant src = c.source();
  // A text in the destination serves both outcomes: success must replace it, and failure must keep
  // it.
  Variant dest = Variant::Text("untouched");
  HRESULT hr = VariantChangeType(&dest, &src, c.flags, c.to);
  EXPECT_EQ(hr, c.hr) << std::hex << hr;
  // The branch follows the expected code, so a wrong outcome also shows what the destination
  // holds.
  if (SUCCEEDED(c.hr))
    EXPECT_EQ(Describe(dest), c.expected);
  else
    EXPECT_EQ(Describe(dest), "BSTR:\"untouched\"") << "a failed conversion must not touch dest";
}

INSTANTIATE_TEST_SUITE_P(Table, VariantConversion, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<Conversion>& info) {
                           // Test names may hold only letters, digits and underscores, so other
                           // characters are replaced: "double 2^63 to int64" becomes
                           // "double_2_63_to_int64". Names must still differ after that.
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

TEST(VariantOwnership, ClearGivesBackTextsReferencesAndArrays) {
  long strings = SysLiveStringCount();
  g_liveProbes = 0;
  {
    // A plain VARIANT has no destructor, so each value below must be cleared by hand before the
    // next one is stored.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString("owned");
    EXPECT_EQ(SysLiveStringCount(), strings + 1);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(SysLiveStringCount(), strings);

    auto* probe = new Probe;
    v.vt = VT_DISPATCH;
    // No AddRef is needed, and the Release inside VariantClear is therefore the last one and
    // deletes the object.
    v.pdispVal = probe;  // the variant takes the creation reference
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(g_liveProbes, 0) << "VariantClear must release the interface";

    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG i = 1;
    BSTR text = SysAllocString("element");
    ASSERT_EQ(SafeArrayPutElement(psa, &i, text), S_OK);
    // The array has its own copy by now, so this frees just the caller's string.
    SysFreeString(text);
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = psa;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(SysLiveStringCount(), strings) << "the array's texts go with it";

    // A reference owns nothing.
    BSTR kept = SysAllocString("kept");
    v.vt = VT_BSTR | VT_BYREF;
    // Clearing resets the tag but leaves the string alone, so the test still has to free it.
    v.pbstrVal = &kept;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(halvory::com::ToString(kept), "kept");
    SysFreeString(kept);
  }
  EXPECT_EQ(SysLiveStringCount(), strings);
}

TEST(VariantOwnership, CopyDuplicatesAndFreesTheOldDestination) {
  long strings = SysLiveStringCount();
  g_liveProbes = 0;
  {
    auto probe = ComPtr<IDispatch>::Attach(new Probe);
    Variant a = Variant::Dispatch(probe.Get());
    // Starts with a text so that the copy has something to free; the string count at the end would
    // show it if it stayed behind.
    Variant b = Variant::Text("old value");
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    // An interface is shared and not duplicated: both variants hold the same pointer, each with
    // its own reference.
    EXPECT_EQ(b.pdispVal, probe.Get());
    Variant t = Variant::Text("text");
    Variant u;
    ASSERT_EQ(VariantCopy(&u, &t), S_OK);
    EXPECT_NE(u.bstrVal, t.bstrVal) << "a copy owns its own BSTR";
    EXPECT_EQ(Describe(u), "BSTR:\"text\"");
    // Freeing the destination first would destroy the source here, since they are the same
    // variant.
    EXPECT_EQ(VariantCopy(&u, &u), S_OK) << "self copy is harmless";
    EXPECT_EQ(Describe(u), "BSTR:\"text\"");

    BSTR referenced = SysAllocString("by ref");
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &referenced;
    Variant ind;
    // Unlike VariantCopy, this follows the reference, so the result is an ordinary VT_BSTR with a
    // string of its own that outlives referenced.
    ASSERT_EQ(VariantCopyInd(&ind, &ref), S_OK);
    EXPECT_EQ(Describe(ind), "BSTR:\"by ref\"");
    EXPECT_NE(ind.bstrVal, referenced);
    SysFreeString(referenced);

    Variant moved = std::move(a);
    // The move passes the reference on and empties the source, so a's destructor has nothing to
    // release.
    EXPECT_EQ(a.vt, VT_EMPTY);
    Variant copied = moved;
    EXPECT_EQ(copied.pdispVal, probe.Get());
  }
  EXPECT_EQ(g_liveProbes, 0);
  EXPECT_EQ(SysLiveStringCount(), strings);
}

TEST(VariantOwnership, ChangeTypeInPlaceReleasesTheOldValueOnlyOnSuccess) {
  long strings = SysLiveStringCount();
  {
    Variant v = Variant::Text("17");
    // Source and destination are the same variant, so the text must be read before it is freed.
    ASSERT_EQ(v.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(Describe(v), "I4:17");
    // The number holds no string, so the count is back at its start even though v is still alive.
    EXPECT_EQ(SysLiveStringCount(), strings);

    Variant w = Variant::Text("seventeen");
    // The old text must survive a failed conversion, or the caller would lose the value.
    EXPECT_EQ(w.ChangeType(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Describe(w), "BSTR:\"seventeen\"");
  }
  EXPECT_EQ(SysLiveStringCount(), strings);
}

TEST(VariantObjects, ObjectsConvertThroughTheirValueAndInterfaces) {
  g_liveProbes = 0;
  {
    auto probe = ComPtr<IDispatch>::Attach(new Probe(31));
    // The variant adds its own reference, and probe keeps the one from creation.
    Variant v = Variant::Dispatch(probe.Get());
    Variant r;
    // The object's value property returns 31, which is then converted to text.
    ASSERT_EQ(VariantChangeType(&r, &v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Describe(r), "BSTR:\"31\"");
    // With this flag the value property is not read, so the object has no number to offer.
    EXPECT_EQ(VariantChangeType(&r, &v, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);

    Variant unk;
    // Between interface types the object itself is passed on, not its value. Going to IUnknown and
    // back must end at the same pointer.
    ASSERT_EQ(VariantChangeType(&unk, &v, 0, VT_UNKNOWN), S_OK);
    ASSERT_EQ(unk.vt, VT_UNKNOWN);
    Variant back;
    ASSERT_EQ(VariantChangeType(&back, &unk, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(back.pdispVal, probe.Get());
  }
  EXPECT_EQ(g_liveProbes, 0) << "conversions must not leak references";
}

TEST(VariantLayout, ValueFieldIsEightBytesAtOffsetEight) {
  // Callers store raw 64-bit values and read them back whatever the tag says.
  Variant v;
  // An integer type is used because it owns nothing, so copying the bits and changing the tag
  // below cannot leak or free twice.
  v.vt = VT_UI8;
  v.ullVal = 0x1122334455667788ull;
  EXPECT_EQ(offsetof(VARIANT, llVal), 8u);
  // Copies the structure bit by bit; changing the tag afterwards must leave the eight value bytes
  // as they are.
  VARIANT copy = v;
  copy.vt = VT_EMPTY;
  EXPECT_EQ(static_cast<unsigned long long>(copy.llVal), 0x1122334455667788ull);
  // The top bit is clear, so the unsigned value fits a signed 64-bit integer unchanged.
  EXPECT_EQ(v.ToInt64(), 0x1122334455667788ll);
  // Text that is not a number gives the caller's fallback instead of an error.
  EXPECT_EQ(Variant::Text("x").ToInt(-5), -5);
}

}  // namespace
