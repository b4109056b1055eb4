/*
 * Follows two objects of one class through the running object table, from registration and lookup
 * to revocation. A strong registration holds a reference and a weak one does not, and lookup gives
 * the earliest entry still present. Each registration returns its own cookie, which must be used
 * to revoke it while the objects are alive.
 */
#include "platform/com/RunningObjects.h"

#include <gtest/gtest.h>

#include "platform/com/ClassRegistry.h"
#include "platform/com/tests/TestObjects.h"

namespace {

using halvory::com::ComPtr;
using namespace halvory::test;

constexpr CLSID kClass = {0x5d1c2a10, 0x1111, 0x4a4a, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(RunningObjectsTest, RegisterFindAndRevoke)
{
    // Compared with the count at the end, so objects left by other tests do not matter.
    const long live = g_liveProbes;
    {
        ComPtr<Probe> strong = ComPtr<Probe>::Attach(new Probe(1));
        ComPtr<Probe> weak = ComPtr<Probe>::Attach(new Probe(2));
        IUnknown* found = nullptr;
        EXPECT_EQ(GetActiveObject(kClass, nullptr, &found), MK_E_UNAVAILABLE);
        EXPECT_EQ(found, nullptr);

        DWORD first = 0, second = 0;
        ASSERT_EQ(halvory::com::RegisterActiveObject(strong.Get(), kClass, "Halvory.RotTest", ACTIVEOBJECT_STRONG,
                                                     &first),
                  S_OK);
        ASSERT_EQ(RegisterActiveObject(weak.Get(), kClass, ACTIVEOBJECT_WEAK, &second), S_OK);
        EXPECT_NE(first, second);
        EXPECT_EQ(strong->RefCount(), 2u);  // the table's own reference
        EXPECT_EQ(weak->RefCount(), 1u);

        // The name resolves while the object runs, without a registry entry.
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID("Halvory.RotTest", &clsid), S_OK);
        EXPECT_TRUE(clsid == kClass);
        ASSERT_EQ(GetActiveObject(clsid, nullptr, &found), S_OK);
        EXPECT_EQ(found, static_cast<IUnknown*>(strong.Get()));  // the first registered
        // GetActiveObject hands out a counted reference; keeping it would spoil the count checked
        // after the revoke.
        found->Release();

        EXPECT_EQ(RevokeActiveObject(first, nullptr), S_OK);
        EXPECT_EQ(strong->RefCount(), 1u);
        // A cookie works once; a second revoke is refused.
        EXPECT_EQ(RevokeActiveObject(first, nullptr), E_INVALIDARG);
        // The name belonged to the first registration and goes with it, though the class still has
        // a running object.
        EXPECT_NE(CLSIDFromProgID("Halvory.RotTest", &clsid), S_OK);
        ASSERT_EQ(GetActiveObject(kClass, nullptr, &found), S_OK);
        EXPECT_EQ(found, static_cast<IUnknown*>(weak.Get()));
        found->Release();
        // The weak entry holds no reference, so it has to go before the object does, or the table
        // would keep a dangling pointer.
        EXPECT_EQ(RevokeActiveObject(second, nullptr), S_OK);
        EXPECT_EQ(GetActiveObject(kClass, nullptr, &found), MK_E_UNAVAILABLE);
    }
    EXPECT_EQ(g_liveProbes, live);
    DWORD cookie = 0;
    EXPECT_EQ(RegisterActiveObject(nullptr, kClass, 0, &cookie), E_INVALIDARG);
}

}  // namespace
