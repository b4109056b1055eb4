// The handle pattern shared by the eight modeller-independent classes, as one typed table:
// layout, counted copies, assignment, comparison, host live counts and null forwarders.

#include <gtest/gtest.h>

#include <type_traits>

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/geometry/BodyStore.h"

namespace {

using namespace halvory::test;

// The returned pointer is borrowed: keep holds the reference, so the pointer does not depend on
// the list EdgesOf returned. Callers must let keep outlive their use of the pointer.
IEdge* FirstEdge(IBody2* body, ComPtr<IEdge>& keep)
{
    keep = EdgesOf(body).front();
    return keep.Get();
}

// Per class: a host object of a real block, and one handle forwarder to call on a null object
// (true when it answered the null object or failure value the class gives).
template <class M>
struct Kit;

// The primary template is only declared, so a class in the type list without its own
// specialisation here fails to compile rather than being passed over.
template <>
struct Kit<MILBody> {
    static ComPtr<IBody2> Make(IBody2* body) { return ComPtr<IBody2>(body); }
    static bool NullForwarder(const MILBody& b) { return b.Copy().IsNull(); }
};
template <>
struct Kit<MILFace> {
    static ComPtr<IFace2> Make(IBody2* body) { return FacesOf(body).front(); }
    static bool NullForwarder(const MILFace& f) { return f.GetNext().IsNull(); }
};
template <>
struct Kit<MILEdge> {
    static ComPtr<IEdge> Make(IBody2* body) { return EdgesOf(body).front(); }
    static bool NullForwarder(const MILEdge& e) { return e.Curve().IsNull(); }
};
template <>
struct Kit<MILCoEdge> {
    static ComPtr<ICoEdge> Make(IBody2* body)
    {
        // edge must stay in scope until the return expression is done, because FirstEdge hands out
        // a borrowed pointer. The result goes into a ComPtr before the temporary MDLEdge and its
        // answer are destroyed.
        ComPtr<IEdge> edge;
        return ComPtr<ICoEdge>(MDLEdge(FirstEdge(body, edge)).GetFirstCoEdge().value.GetHostPtr());
    }
    static bool NullForwarder(const MILCoEdge& c) { return c.Next().IsNull(); }
};
template <>
struct Kit<MILLoop> {
    static ComPtr<ILoop2> Make(IBody2* body)
    {
        return ComPtr<ILoop2>(MDLFace(FacesOf(body).front().Get()).GetFirstLoop().value.GetHostPtr());
    }
    static bool NullForwarder(const MILLoop& l) { return l.Next().IsNull(); }
};
template <>
struct Kit<MILVertex> {
    static ComPtr<IVertex> Make(IBody2* body)
    {
        ComPtr<IEdge> edge;
        return ComPtr<IVertex>(MDLEdge(FirstEdge(body, edge)).GetStartVertex().value.GetHostPtr());
    }
    // The point comes back as a result with a status, not as a handle, so the null case shows in
    // the status where the other kits test IsNull.
    static bool NullForwarder(const MILVertex& v) { return v.GetPoint().status == MIL_STATUS_NULL_ENTITY; }
};
template <>
struct Kit<MILSurface> {
    static ComPtr<ISurface> Make(IBody2* body)
    {
        return ComPtr<ISurface>(MDLFace(FacesOf(body).front().Get()).GetSurface().value.GetHostPtr());
    }
    static bool NullForwarder(const MILSurface& s) { return s.Copy().IsNull(); }
};
template <>
struct Kit<MILCurve> {
    static ComPtr<ICurve> Make(IBody2* body)
    {
        ComPtr<IEdge> edge;
        return ComPtr<ICurve>(MDLEdge(FirstEdge(body, edge)).GetCurve().value.GetHostPtr());
    }
    static bool NullForwarder(const MILCurve& c) { return c.Copy().IsNull(); }
};

template <class M>
class MILHandlePattern : public MilWrapperTest {};

using Classes = ::testing::Types<MILBody, MILFace, MILEdge, MILCoEdge, MILLoop, MILVertex, MILSurface, MILCurve>;
// Each typed test below is instantiated once per listed class. A class added to the list needs a
// Kit specialisation and the nested types Wrapper and Host, which the tests name.
TYPED_TEST_SUITE(MILHandlePattern, Classes);

// The wrapper by reference, as any wrapper method takes it.
template <class W>
const void* AddressAsWrapper(const W& wrapper)
{
    // The caller names W explicitly, so an object of a class derived from W binds directly. Were
    // the class merely convertible to W, the reference would bind to a temporary with another
    // address.
    return &wrapper;
}

TYPED_TEST(MILHandlePattern, HoldsExactlyTheWrapper)
{
    using M = TypeParam;
    using W = typename M::Wrapper;
    // The handle may add no data member and no virtual function to its wrapper. Either would make
    // it larger than one pointer or break the standard layout that puts base and object at one
    // address.
    static_assert(sizeof(M) == sizeof(W) && sizeof(W) == sizeof(void*));
    static_assert(std::is_standard_layout_v<M> && std::is_standard_layout_v<W>);
    static_assert(!std::is_polymorphic_v<M>);

    ComPtr<IBody2> body = MakeBlock();
    auto host = Kit<M>::Make(body.Get());
    ASSERT_TRUE(host);
    const M object(host.Get());
    // Handed to a wrapper method, the object is the wrapper itself: no copy, no reference.
    const ULONG refs = RefCount(host.Get());
    EXPECT_EQ(AddressAsWrapper<W>(object), static_cast<const void*>(&object));
    EXPECT_EQ(static_cast<const W&>(object).GetHostPtr(), host.Get());
    EXPECT_EQ(RefCount(host.Get()), refs);
    EXPECT_EQ(this->Reported(), Texts{});
}

TYPED_TEST(MILHandlePattern, CountedCopiesAssignmentAndComparison)
{
    using M = TypeParam;
    using H = typename M::Host;
    // Read outside the inner block, so that the body, the host object and the handles are all
    // destroyed before the count is compared again.
    const long bodiesBefore = halvory::platform::LiveBodyCount();
    {
        ComPtr<IBody2> body = MakeBlock();
        auto host = Kit<M>::Make(body.Get());
        ASSERT_TRUE(host);
        const ULONG base = RefCount(host.Get());
        {
            M a(host.Get());
            EXPECT_EQ(RefCount(host.Get()), base + 1);
            // The handles' share of the count runs 1 for a, 2 with the copy b, 3 once c is
            // assigned, and back to 2 when c is set to null; a and b give up the rest at the end
            // of their block.
            M b = a;
            EXPECT_EQ(RefCount(host.Get()), base + 2);
            EXPECT_TRUE(a == b);
            EXPECT_FALSE(a != b);
            EXPECT_TRUE(a == host.Get());
            EXPECT_TRUE(static_cast<bool>(a));

            M c;
            EXPECT_TRUE(c.IsNull());
            EXPECT_FALSE(static_cast<bool>(c));
            EXPECT_TRUE(c != a);
            EXPECT_TRUE(c == static_cast<H*>(nullptr));
            c = a;
            EXPECT_EQ(RefCount(host.Get()), base + 3);
            M& alias = c;
            c = alias;  // self-assignment keeps the object and its reference
            EXPECT_EQ(RefCount(host.Get()), base + 3);
            c = host.Get();  // the pointer it holds already
            EXPECT_EQ(RefCount(host.Get()), base + 3);
            EXPECT_EQ(c.GetHostPtr(), host.Get());
            c = static_cast<H*>(nullptr);
            EXPECT_EQ(RefCount(host.Get()), base + 2);
            EXPECT_TRUE(c.IsNull());
        }
        EXPECT_EQ(RefCount(host.Get()), base);
    }
    // Every reference taken was given back: the block is gone.
    EXPECT_EQ(halvory::platform::LiveBodyCount(), bodiesBefore);
}

TYPED_TEST(MILHandlePattern, NullObjectForwardersReportTheNullEntity)
{
    using M = TypeParam;
    const M null;
    EXPECT_TRUE(Kit<M>::NullForwarder(null));
    // The list must match exactly, so the forwarder reports once and testing its answer for null
    // adds no second message.
    EXPECT_EQ(this->Reported(), Texts{"Accessing Null Entity"});
}

}  // namespace
