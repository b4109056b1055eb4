/*
 * Checks the base layer of the COM code: GUID text, interface lookup and reference counting,
 * ComPtr ownership and counted strings. FooBar, with two interfaces, serves the object tests; its
 * destructor bumps a global counter, which those tests zero first, to show when the last reference
 * went.
 */
#include "platform/com/ComBase.h"

#include <gtest/gtest.h>

namespace {

struct IFoo : IUnknown {
  HALVORY_IID("{83A33D46-27C5-11CE-BFD4-00400513BB57}")
  virtual int Foo() = 0;
};
struct IBar : IUnknown {
  HALVORY_IID("{B90793FB-EF3D-4B80-A5C4-99959CDB6CEB}")
  virtual int Bar() = 0;
};

int g_destroyed = 0;
class FooBar : public halvory::com::ComObject<IFoo, IBar> {
 public:
  int Foo() override { return 1; }
  int Bar() override { return 2; }
  ~FooBar() override { ++g_destroyed; }
};

TEST(Guid, ParsesAndPrintsRoundTrip) {
  GUID g{};
  ASSERT_TRUE(halvory::com::TryParseGuid("{83a33d46-27c5-11ce-bfd4-00400513bb57}", g));
  EXPECT_EQ(halvory::com::GuidToString(g), "{83A33D46-27C5-11CE-BFD4-00400513BB57}");
  EXPECT_EQ(g, IID_OF(IFoo));
  // Preset to a known GUID, so a failed parse can be shown to leave its output alone.
  GUID untouched = IID_OF(IBar);
  for (const char* bad : {"", "{83A33D46-27C5-11CE-BFD4-00400513BB5}", "83A33D46x27C5-11CE-BFD4-00400513BB57",
                          "{83A33D46-27C5-11CE-BFD4-00400513BB5G}", "(83A33D46-27C5-11CE-BFD4-00400513BB57)"}) {
    EXPECT_FALSE(halvory::com::TryParseGuid(bad, untouched)) << bad;
    EXPECT_EQ(untouched, IID_OF(IBar)) << bad;
  }
}

TEST(ComObject, QueryInterfaceCountsReferencesAndDeletesOnLastRelease) {
  g_destroyed = 0;
  auto* obj = new FooBar;
  IBar* bar = nullptr;
  ASSERT_EQ(obj->QueryInterface(IID_OF(IBar), reinterpret_cast<void**>(&bar)), S_OK);
  EXPECT_EQ(bar->Bar(), 2);
  IUnknown* u1 = nullptr;
  IUnknown* u2 = nullptr;
  // The two queries start from different base interfaces, where a plain cast would give two
  // different IUnknown addresses.
  static_cast<IFoo*>(obj)->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&u1));
  bar->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&u2));
  EXPECT_EQ(u1, u2) << "IUnknown identity must be one pointer";
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(obj->QueryInterface(halvory::com::Guid("{00000000-0000-0000-0000-000000000001}"), &none),
            E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // One reference from new plus bar, u1 and u2 makes 4; the refused query added none.
  EXPECT_EQ(obj->RefCount(), 4u);
  u1->Release();
  u2->Release();
  bar->Release();
  EXPECT_EQ(g_destroyed, 0);
  static_cast<IFoo*>(obj)->Release();
  EXPECT_EQ(g_destroyed, 1);
}

TEST(ComPtr, HoldsExactlyOneReference) {
  g_destroyed = 0;
  {
    // Attach takes over the reference that new created without adding another.
    auto p = halvory::com::ComPtr<IFoo>::Attach(new FooBar);
    auto copy = p;
    auto bar = p.As<IBar>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Bar(), 2);
    auto moved = std::move(copy);
    EXPECT_FALSE(copy);
  }
  EXPECT_EQ(g_destroyed, 1);
}

TEST(Bstr, KeepsLengthAndEmbeddedBytes) {
  long before = SysLiveStringCount();
  // The five bytes are a, zero, b and a two-byte UTF-8 character, so the length counts bytes and
  // does not stop at the zero.
  BSTR s = SysAllocStringLen("a\0b\xC3\xA9", 5);
  EXPECT_EQ(SysStringLen(s), 5u);
  EXPECT_EQ(halvory::com::ToString(s), std::string("a\0b\xC3\xA9", 5));
  EXPECT_EQ(SysLiveStringCount(), before + 1);
  SysFreeString(s);
  SysFreeString(nullptr);
  EXPECT_EQ(SysLiveStringCount(), before);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(halvory::com::ToString(nullptr), "");
}

}  // namespace
