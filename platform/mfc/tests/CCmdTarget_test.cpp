/*
 * Checks how a command target counts references, runs its dispatch map and answers interface
 * queries. One class is driven through IDispatch, by id and by name; the other through a custom
 * interface implemented in a nested part. Their objects come from new with one reference, which
 * the tests give up with ExternalRelease rather than delete. The release records are static
 * because they are read after the object has gone.
 */
#include "platform/mfc/CCmdTarget.h"

#include <gtest/gtest.h>

#include <string>

// An automation object as the suite writes one: a command target with a dispatch map.
class CTestAutomation : public CCmdTarget {
  DECLARE_DYNCREATE(CTestAutomation)

 public:
  // Without this call the object has no IDispatch to hand out, and GetIDispatch gives null as it
  // does for a plain CCmdTarget.
  CTestAutomation() { EnableAutomation(); }
  static int s_finalReleases;
  static CTestAutomation* s_instance;

  long Add(long a, long b) { return a + b; }
  CString Describe(LPCTSTR name, double size) {
    CString s;
    s.Format("%s=%.1f", name, size);
    return s;
  }
  void Reset() { m_count = 0; }
  BOOL IsEmpty() { return m_count == 0 ? TRUE : FALSE; }
  long GetCount() { return m_count; }
  void SetCount(long v) { m_count = v; }

  // Records first and calls the base last, since in MFC the base version deletes the object.
  void OnFinalRelease() override {
    ++s_finalReleases;
    s_instance = nullptr;
    CCmdTarget::OnFinalRelease();
  }

  DECLARE_DISPATCH_MAP()

 private:
  // Starts at a value other than 0, so that reading 3 through Count shows the getter ran on this
  // object.
  long m_count = 3;
};
int CTestAutomation::s_finalReleases = 0;
CTestAutomation* CTestAutomation::s_instance = nullptr;

IMPLEMENT_DYNCREATE(CTestAutomation, CCmdTarget)

BEGIN_DISPATCH_MAP(CTestAutomation, CCmdTarget)
  DISP_METHOD(1, "Add", &CTestAutomation::Add)
  DISP_METHOD(2, "Describe", &CTestAutomation::Describe)
  DISP_METHOD(3, "Reset", &CTestAutomation::Reset)
  DISP_METHOD_AS(4, "IsEmpty", &CTestAutomation::IsEmpty, VT_BOOL)
  DISP_PROPERTY_EX(5, "Count", &CTestAutomation::GetCount, &CTestAutomation::SetCount)
END_DISPATCH_MAP()

// A command target with its own custom interface as a nested part.
struct ITestCustom : IUnknown {
  HALVORY_IID("{6A1F0D38-6E65-4F7B-9C45-2B1B7E5D0C11}")
  virtual HRESULT Ping(long* out) = 0;
};

// The nested part has no reference count of its own. Its three IUnknown methods forward to the
// External functions of the enclosing object, so a reference held through the part keeps the whole
// object alive.
class CTestWithPart : public CCmdTarget {
 public:
  BEGIN_INTERFACE_PART(Custom, ITestCustom)
    HRESULT Ping(long* out) override;
  END_INTERFACE_PART(Custom)
  DECLARE_INTERFACE_MAP()
  long pings = 0;
};

BEGIN_INTERFACE_MAP(CTestWithPart, CCmdTarget)
  INTERFACE_PART(CTestWithPart, IID_OF(ITestCustom), Custom)
END_INTERFACE_MAP()

HRESULT CTestWithPart::XCustom::QueryInterface(REFIID riid, void** ppv) {
  // METHOD_PROLOGUE works out pThis, the enclosing object, from the address of the part; the
  // second argument must name the part this method belongs to.
  METHOD_PROLOGUE(CTestWithPart, Custom)
  return pThis->ExternalQueryInterface(&riid, ppv);
}
ULONG CTestWithPart::XCustom::AddRef() {
  METHOD_PROLOGUE(CTestWithPart, Custom)
  return pThis->ExternalAddRef();
}
ULONG CTestWithPart::XCustom::Release() {
  METHOD_PROLOGUE(CTestWithPart, Custom)
  return pThis->ExternalRelease();
}
// The counter lives in the enclosing object, and the value handed out is the one after counting:
// the first call gives 1, the second 2.
HRESULT CTestWithPart::XCustom::Ping(long* out) {
  METHOD_PROLOGUE(CTestWithPart, Custom)
  *out = ++pThis->pings;
  return S_OK;
}

namespace halvory::test {
namespace {

using halvory::com::Variant;

TEST(CCmdTarget, ReferenceCountEndsInOnFinalRelease) {
  CTestAutomation::s_finalReleases = 0;
  auto* obj = new CTestAutomation;
  CTestAutomation::s_instance = obj;
  EXPECT_EQ(obj->GetRefCount(), 1);
  EXPECT_EQ(obj->ExternalAddRef(), 2u);
  // TRUE adds a reference for the caller, taking the count from 2 to 3, which the Release below
  // gives back. With FALSE, as in the other tests, the pointer is borrowed and must not be
  // released.
  IDispatch* disp = obj->GetIDispatch(TRUE);
  ASSERT_NE(disp, nullptr);
  EXPECT_EQ(obj->GetRefCount(), 3);
  EXPECT_EQ(CCmdTarget::FromIDispatch(disp), obj);
  EXPECT_EQ(disp->Release(), 2u);
  EXPECT_EQ(obj->ExternalRelease(), 1u);
  EXPECT_EQ(CTestAutomation::s_finalReleases, 0);
  EXPECT_EQ(obj->ExternalRelease(), 0u);
  EXPECT_EQ(CTestAutomation::s_finalReleases, 1);
  EXPECT_EQ(CTestAutomation::s_instance, nullptr);
}

TEST(CCmdTarget, ForeignDispatchIsNotACommandTarget) {
  CCmdTarget plain;
  EXPECT_EQ(plain.GetIDispatch(FALSE), nullptr);  // no automation enabled
  EXPECT_EQ(CCmdTarget::FromIDispatch(nullptr), nullptr);
  CTestAutomation* obj = new CTestAutomation;
  IDispatch* disp = obj->GetIDispatch(FALSE);
  // The borrowed pointer added no reference, so this release is the last one. From here disp
  // serves as a value to look up; no call may go through it.
  obj->ExternalRelease();  // gone: its IDispatch must no longer map to anything
  EXPECT_EQ(CCmdTarget::FromIDispatch(disp), nullptr);
}

TEST(CCmdTarget, DispatchMapRunsMembersByIdAndByName) {
  auto* obj = new CTestAutomation;
  IDispatch* disp = obj->GetIDispatch(FALSE);
  struct Case {
    const char* name;
    DISPID id;
  };
  // "describe" and "RESET" differ in case from the map's entries and must still find ids 2 and 3.
  const Case names[] = {{"Add", 1}, {"describe", 2}, {"RESET", 3}, {"IsEmpty", 4}, {"Count", 5}};
  for (const auto& c : names) {
    std::string n = c.name;
    LPOLESTR p = n.data();
    // No entry has this id, so a lookup that leaves it unwritten fails the comparison.
    DISPID id = -99;
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, &p, 1, 0, &id), S_OK) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  std::string unknown = "Nope";
  LPOLESTR p = unknown.data();
  DISPID id = 0;
  EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, &p, 1, 0, &id), DISP_E_UNKNOWNNAME);

  Variant result;
  // The text "2" is converted to the long that Add takes: 40 + 2 = 42.
  ASSERT_EQ(halvory::com::InvokeMember(disp, 1, DISPATCH_METHOD, {Variant::Int(40), Variant::Text("2")}, &result), S_OK);
  EXPECT_EQ(result.ToInt(), 42);
  // Arguments are listed in the member's own order, name before size. 2.25 is exact in binary, so
  // "%.1f" meets a tie and rounds to the even digit, giving 2.2.
  ASSERT_EQ(halvory::com::InvokeMember(disp, 2, DISPATCH_METHOD, {Variant::Text("wall"), Variant::Double(2.25)}, &result), S_OK);
  EXPECT_EQ(result.ToText(), "wall=2.2");
  ASSERT_EQ(halvory::com::InvokeByName(disp, "count", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.ToInt(), 3);
  ASSERT_EQ(halvory::com::PutProperty(disp, 5, Variant::Int(9)), S_OK);
  ASSERT_EQ(halvory::com::InvokeMember(disp, 5, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.ToInt(), 9);
  ASSERT_EQ(halvory::com::InvokeMember(disp, 3, DISPATCH_METHOD, {}, nullptr), S_OK);
  ASSERT_EQ(halvory::com::InvokeMember(disp, 4, DISPATCH_METHOD, {}, &result), S_OK);
  // BOOL is a plain int, so the map entry names VT_BOOL to get this type. VARIANT_TRUE is -1, not
  // 1.
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_TRUE);

  // Wrong argument count, unconvertible argument, unknown id: failures, not crashes.
  EXPECT_TRUE(FAILED(halvory::com::InvokeMember(disp, 1, DISPATCH_METHOD, {Variant::Int(1)}, &result)));
  EXPECT_TRUE(FAILED(halvory::com::InvokeMember(disp, 1, DISPATCH_METHOD, {Variant::Text("x"), Variant::Int(1)}, &result)));
  EXPECT_TRUE(FAILED(halvory::com::InvokeMember(disp, 77, DISPATCH_METHOD, {}, &result)));
  obj->ExternalRelease();
}

TEST(CCmdTarget, InterfaceMapAnswersNestedPartsWithSharedCount) {
  auto* obj = new CTestWithPart;
  halvory::com::ComPtr<ITestCustom> custom;
  ASSERT_EQ(obj->ExternalQueryInterface(&IID_OF(ITestCustom), reinterpret_cast<void**>(custom.Put())), S_OK);
  EXPECT_EQ(obj->GetRefCount(), 2);
  long n = 0;
  custom->Ping(&n);
  custom->Ping(&n);
  EXPECT_EQ(n, 2);
  halvory::com::ComPtr<IUnknown> unknown;
  ASSERT_EQ(custom->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(unknown.Put())), S_OK);
  // The part itself answers for IUnknown, so both pointers hold the same address.
  EXPECT_EQ(unknown.Get(), static_cast<IUnknown*>(custom.Get()));
  void* none = nullptr;
  EXPECT_EQ(obj->ExternalQueryInterface(&IID_OF(IDispatch), &none), E_NOINTERFACE);  // automation off
  EXPECT_EQ(none, nullptr);
  // Both pointers let go before the object's last release; otherwise their destructors would
  // release an object already destroyed. The count falls from 3 to 1 here.
  unknown.Reset();
  custom.Reset();
  EXPECT_EQ(obj->GetRefCount(), 1);
  obj->ExternalRelease();
}

}  // namespace
}  // namespace halvory::test
