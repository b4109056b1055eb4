// The automatic part simplification's object on the sample of small features: one object per
// process from the export, the late-bound count and array agreeing with the size search, the
// typed count and fetch with their statuses, and the host features' references: the first fetch
// hands the search's over, later ones add one, a new count or the final release lets go of those
// nobody took, so that every count is back where it started.
#include <string>
#include <vector>

#include "featurefind/qmAutoPartSimpInterface.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/tests/SimplifyFixture.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"

namespace halvory::test {
namespace auto_part_simp_test {

ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// A long the late-bound call writes through.
com::Variant LongOut(LONG* value) {
  com::Variant v;
  v.vt = VT_BYREF | VT_I4;
  v.plVal = value;
  return v;
}

class AutoPartSimpTest : public SimplifyTest {
 protected:
  void SetUp() override {
    SimplifyTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(GetAutoPartSimplificationObject(GetRVNApp()->GetCorvaneApp(), m_object.Put()), 0);
    ASSERT_TRUE(m_object);
    m_object->QueryInterface(IID_OF(IAutoPartSimp), reinterpret_cast<void**>(m_typed.Put()));
    ASSERT_TRUE(m_typed);
  }
  void TearDown() override {
    m_typed.Reset();
    m_object.Reset();
    SimplifyTest::TearDown();
  }
  // The late-bound methods: the result and the error code written back.
  long LateCount(double f, bool marked, LONG& error) {
    com::Variant result;
    EXPECT_EQ(com::InvokeByName(m_object.Get(), "GetSimplifiedFeaturesCount", DISPATCH_METHOD,
                                {com::Variant::Double(f), com::Variant::Double(f), com::Variant::Double(f), com::Variant::Double(f),
                                 com::Variant::Bool(marked), LongOut(&error)},
                                &result),
              S_OK);
    return result.vt == VT_I4 ? result.lVal : -99;
  }
  com::Variant LateFeatures(double f, LONG& error) {
    com::Variant result;
    EXPECT_EQ(com::InvokeByName(m_object.Get(), "GetSimplifiedFeatures", DISPATCH_METHOD,
                                {com::Variant::Double(f), com::Variant::Double(f), com::Variant::Double(f), com::Variant::Double(f),
                                 com::Variant::Bool(false), LongOut(&error)},
                                &result),
              S_OK);
    return result;
  }
  // The host features of the names, with their reference counts now.
  std::vector<ULONG> Counts(const std::vector<std::string>& names) {
    std::vector<ULONG> out;
    for (const std::string& n : names) out.push_back(References(FeatureOf(m_doc, n.c_str())));
    return out;
  }

  com::ComPtr<IDispatch> m_object;
  com::ComPtr<IAutoPartSimp> m_typed;
};

TEST_F(AutoPartSimpTest, TheExportHandsOutOneObjectWithAReferenceEachTime) {
  com::ComPtr<IDispatch> again;
  ASSERT_EQ(GetAutoPartSimplificationObject(GetRVNApp()->GetCorvaneApp(), again.Put()), 0);
  EXPECT_EQ(again.Get(), m_object.Get());
  EXPECT_EQ(qmAutoPartSimpInterface::Peek()->GetRefCount(), 3);  // two callers and the typed interface
  EXPECT_EQ(GetAutoPartSimplificationObject(nullptr, nullptr), E_POINTER);
  again.Reset();
  m_typed.Reset();
  m_object.Reset();
  // The last reference gone, the object is too; the next call makes a new one.
  EXPECT_EQ(qmAutoPartSimpInterface::Peek(), nullptr);
  ASSERT_EQ(GetAutoPartSimplificationObject(nullptr, m_object.Put()), 0);
  EXPECT_NE(qmAutoPartSimpInterface::Peek(), nullptr);
}

TEST_F(AutoPartSimpTest, TheLateBoundCountAndArrayAgreeWithTheSearch) {
  for (double f : {0.0, 0.3, 1.4}) {
    const SearchOutcome search = SizeSearch(f, f, f, f);
    LONG error = -5;
    const long count = LateCount(f, false, error);
    EXPECT_EQ(count, search.count) << f;
    EXPECT_EQ(error, 0) << f;
    LONG arrayError = -5;
    com::Variant features = LateFeatures(f, arrayError);
    EXPECT_EQ(arrayError, 0) << f;
    if (count == 0) {
      // Nothing found: the result stays empty.
      EXPECT_EQ(features.vt, VT_EMPTY) << f;
      continue;
    }
    ASSERT_EQ(features.vt, VT_ARRAY | VT_UNKNOWN) << f;
    LONG low = -1, high = -1;
    SafeArrayGetLBound(features.parray, 1, &low);
    SafeArrayGetUBound(features.parray, 1, &high);
    EXPECT_EQ(low, 0);
    ASSERT_EQ(high - low + 1, count) << f;
    for (LONG i = 0; i <= high; ++i) {
      com::ComPtr<IUnknown> element;
      SafeArrayGetElement(features.parray, &i, element.Put());
      com::ComPtr<IFeature> feature;
      ASSERT_TRUE(element);
      element->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
      ASSERT_TRUE(feature);
      BSTR name = nullptr;
      feature->GetName(&name);
      EXPECT_EQ(com::ToString(name), search.found[size_t(i)]) << f;
      SysFreeString(name);
    }
  }
  // The flag by late binding runs the marked extrudes' category.
  LONG error = -5;
  EXPECT_EQ(LateCount(0, true, error), long(SizeSearch(0, 0, 0, 0, 1).count));
}

TEST_F(AutoPartSimpTest, FetchStatusesAndTheTypedCount) {
  IFeature* features[64] = {};
  long status = 0, count = 64;
  // No count yet.
  EXPECT_EQ(m_typed->FetchSimplifiedFeatures(&status, &count, features), S_FALSE);
  EXPECT_EQ(status, 1);
  long error = -5, found = -5;
  EXPECT_EQ(m_typed->CountSimplifiedFeatures(0.6, 0.6, 0.6, 0.6, VARIANT_FALSE, &error, &found), S_OK);
  const SearchOutcome search = SizeSearch(0.6, 0.6, 0.6, 0.6);
  EXPECT_EQ(found, search.count);
  EXPECT_EQ(error, 0);
  ASSERT_GT(found, 1);
  // An array one too small: status 2, nothing copied; the results stay for a larger one.
  count = found - 1;
  EXPECT_EQ(m_typed->FetchSimplifiedFeatures(&status, &count, features), S_FALSE);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(features[0], nullptr);
  count = 64;
  EXPECT_EQ(m_typed->FetchSimplifiedFeatures(&status, &count, features), S_OK);
  EXPECT_EQ(status, -1);
  ASSERT_EQ(count, found);
  for (long i = 0; i < count; ++i) {
    BSTR name = nullptr;
    features[i]->GetName(&name);
    EXPECT_EQ(com::ToString(name), search.found[size_t(i)]);
    SysFreeString(name);
    features[i]->Release();
  }
  // Only VARIANT_TRUE is the flag: with no factor it finds the marked extrudes, 1 finds nothing.
  const int marked = SizeSearch(0, 0, 0, 0, 1).count;
  ASSERT_GT(marked, 0);
  EXPECT_EQ(m_typed->CountSimplifiedFeatures(0, 0, 0, 0, VARIANT_TRUE, &error, &found), S_OK);
  EXPECT_EQ(found, marked);
  EXPECT_EQ(m_typed->CountSimplifiedFeatures(0, 0, 0, 0, VARIANT_BOOL(1), &error, &found), S_OK);
  EXPECT_EQ(found, 0);
}

TEST_F(AutoPartSimpTest, TheReferencesGoToTheFirstFetchAndEveryCountEndsBackAtTheStart) {
  const std::vector<std::string> names = SizeSearch(0.6, 0.6, 0.6, 0.6).found;
  ASSERT_GT(names.size(), 1u);
  const std::vector<ULONG> start = Counts(names);
  auto plus = [&](ULONG n) {
    std::vector<ULONG> out;
    for (ULONG c : start) out.push_back(c + n);
    return out;
  };
  long error = 0, found = 0, status = 0;
  ASSERT_EQ(m_typed->CountSimplifiedFeatures(0.6, 0.6, 0.6, 0.6, VARIANT_FALSE, &error, &found), S_OK);
  // The search holds one reference on each.
  EXPECT_EQ(Counts(names), plus(1));
  // A new count lets go of those nobody took before it takes its own.
  ASSERT_EQ(m_typed->CountSimplifiedFeatures(0.6, 0.6, 0.6, 0.6, VARIANT_FALSE, &error, &found), S_OK);
  EXPECT_EQ(Counts(names), plus(1));
  IFeature* first[64] = {};
  IFeature* second[64] = {};
  long count = 64;
  ASSERT_EQ(m_typed->FetchSimplifiedFeatures(&status, &count, first), S_OK);
  // The first fetch hands the search's references over; the second adds one of its own.
  EXPECT_EQ(Counts(names), plus(1));
  count = 64;
  ASSERT_EQ(m_typed->FetchSimplifiedFeatures(&status, &count, second), S_OK);
  EXPECT_EQ(Counts(names), plus(2));
  // The caller's are the caller's: a new count takes nothing from them.
  for (long i = 0; i < count; ++i) second[i]->Release();
  ASSERT_EQ(m_typed->CountSimplifiedFeatures(0.6, 0.6, 0.6, 0.6, VARIANT_FALSE, &error, &found), S_OK);
  EXPECT_EQ(Counts(names), plus(2));
  for (long i = 0; i < count; ++i) first[i]->Release();
  EXPECT_EQ(Counts(names), plus(1));
  // The late-bound array gives each element a reference of its own, released with the array.
  {
    LONG arrayError = 0;
    com::Variant features = LateFeatures(0.6, arrayError);
    ASSERT_EQ(features.vt, VT_ARRAY | VT_UNKNOWN);
    EXPECT_EQ(Counts(names), plus(2));
  }
  EXPECT_EQ(Counts(names), plus(1));
  // The object's final release lets go of what nobody took.
  m_typed.Reset();
  m_object.Reset();
  EXPECT_EQ(qmAutoPartSimpInterface::Peek(), nullptr);
  EXPECT_EQ(Counts(names), start);
}

// Before the control's pane was ever opened the export makes the tool's application itself.
class AutoPartSimpWithoutControlTest : public RavintaTest {};

TEST_F(AutoPartSimpWithoutControlTest, TheExportStartsTheApplicationWhenThereIsNone) {
  ASSERT_EQ(GetRVNApp(), nullptr);
  com::ComPtr<IDispatch> object;
  ASSERT_EQ(GetAutoPartSimplificationObject(nullptr, object.Put()), 0);
  // Without a host nothing is started, and the searches answer 25.
  EXPECT_EQ(GetRVNApp(), nullptr);
  com::ComPtr<IAutoPartSimp> typed;
  object->QueryInterface(IID_OF(IAutoPartSimp), reinterpret_cast<void**>(typed.Put()));
  long error = 0, count = 0;
  EXPECT_EQ(typed->CountSimplifiedFeatures(1, 1, 1, 1, VARIANT_FALSE, &error, &count), S_FALSE);
  EXPECT_EQ(error, 25);
  EXPECT_EQ(count, -1);
  com::ComPtr<IDispatch> again;
  ASSERT_EQ(GetAutoPartSimplificationObject(m_host.Get(), again.Put()), 0);
  ASSERT_NE(GetRVNApp(), nullptr);
  EXPECT_EQ(GetRVNApp()->GetCorvaneApp(), static_cast<ICorvane*>(m_host.Get()));
}

}  // namespace auto_part_simp_test
}  // namespace halvory::test
