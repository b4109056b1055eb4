// The layer's host application record and the math objects it asks the running host for.

#include <gtest/gtest.h>

#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILHostApplication.h"
#include "MIL/tests/MilHostBodies.h"
#include "platform/com/RunningObjects.h"
#include "platform/host/IMathUtility.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/HostObjects.h"

namespace {

using halvory::com::ComPtr;
namespace requestlog = halvory::platform::requestlog;

TEST(MILHostApplicationTest, MajorVersionFromTheRevisionText)
{
    struct Row {
        const char* text;
        int major;
    };
    // The expected numbers fit a reading of the first two characters: "9." gives 9, "100" gives
    // 10, and "7", which has only one, gives 0 like text that does not start with a digit.
    for (const Row& r : {Row{"28.0", 28}, Row{"9.2", 9}, Row{"31.2.0", 31}, Row{"7", 0}, Row{"", 0}, Row{"x1", 0},
                         Row{"100", 10}}) {
        BSTR text = SysAllocStringFrom(r.text);
        EXPECT_EQ(MILRevisionMajorVersion(text), r.major) << r.text;
        SysFreeString(text);
    }
    EXPECT_EQ(MILRevisionMajorVersion(nullptr), 0);
}

TEST(MILHostApplicationTest, TheFirstRecordIsTheProcessWideApplication)
{
    auto first = halvory::host::CreateHostApplication();
    auto second = halvory::host::CreateHostApplication();
    ICorvane* a = first.Get();
    ICorvane* b = second.Get();
    const ULONG aRefs = halvory::test::RefCount(a), bRefs = halvory::test::RefCount(b);
    // The record is process-wide, so one left over from another test would keep a from becoming
    // the first.
    ASSERT_EQ(MILGetHostApplication(), nullptr);
    a->AddRef();  // handed over with the first record
    const MILHostApplication one(a);
    EXPECT_EQ(one.application, a);
    EXPECT_EQ(one.majorVersion, 31);
    const MILHostApplication two(b);
    EXPECT_EQ(MILGetHostApplication(), a);
    EXPECT_EQ(MILGetHostMajorVersion(), 31);
    EXPECT_EQ(halvory::test::RefCount(b), bRefs);  // a record takes no reference
    // Gives back the reference added for a above, the one handed over with the record; hence the
    // count returns to aRefs.
    MILReleaseHostApplication();
    EXPECT_EQ(MILGetHostApplication(), nullptr);
    EXPECT_EQ(halvory::test::RefCount(a), aRefs);
    MILReleaseHostApplication();  // nothing left: no second release
    EXPECT_EQ(halvory::test::RefCount(a), aRefs);
    // The version outlives the application: releasing clears the pointer but leaves the number.
    EXPECT_EQ(MILGetHostMajorVersion(), 31);

    // A revision request that fails gives version 0.
    requestlog::InjectFailure("ICorvane::RevisionNumber", E_FAIL, 1);
    b->AddRef();
    // The release above left the slot empty, so b now becomes the process-wide application. That
    // is why its version 0 replaces 31 and why b needed the extra reference, which the release
    // below gives back.
    const MILHostApplication failed(b);
    EXPECT_EQ(failed.majorVersion, 0);
    EXPECT_EQ(MILGetHostMajorVersion(), 0);
    requestlog::ClearInjections();
    MILReleaseHostApplication();
    EXPECT_EQ(halvory::test::RefCount(b), bRefs);
}

TEST(MILHostApplicationTest, MathObjectsComeFromTheRunningHost)
{
    EXPECT_EQ(MILToHostMathPoint(1, 2, 3), nullptr);  // no host runs
    {
        auto app = halvory::host::CreateHostApplication();
        // The object comes back with a reference the caller owns. The queried vector holds its
        // own, so the two are given back separately.
        IUnknown* object = MILToHostMathPoint(1, 2, 3);
        ASSERT_NE(object, nullptr);
        ComPtr<IMathVector> vector;
        ASSERT_EQ(object->QueryInterface(IID_OF(IMathVector), reinterpret_cast<void**>(vector.Put())), S_OK);
        double xyz[3] = {};
        vector->GetArrayData(xyz);
        EXPECT_EQ(xyz[0], 1);
        EXPECT_EQ(xyz[1], 2);
        EXPECT_EQ(xyz[2], 3);
        object->Release();
        // The factory request fails: null.
        requestlog::InjectFailure("ICorvane::GetMathUtility", E_FAIL, 1);
        EXPECT_EQ(MILToHostMathPoint(1, 2, 3), nullptr);
        requestlog::ClearInjections();
        app->Shutdown();
        EXPECT_EQ(MILToHostMathPoint(1, 2, 3), nullptr);  // revoked at shut-down
    }
    // An object under the name that is no host application: null.
    auto app = halvory::host::CreateHostApplication();
    // Shut down first, so that the real application no longer answers for the class id and the
    // modeller registered below is what the lookup finds.
    app->Shutdown();
    ComPtr<IModeler> notAnApplication;
    halvory::platform::CreateModeler(notAnApplication.Put());
    DWORD cookie = 0;
    ASSERT_EQ(halvory::com::RegisterActiveObject(notAnApplication.Get(), CLSID_CorvaneApplication,
                                                 kCorvaneApplicationProgId, ACTIVEOBJECT_STRONG, &cookie),
              S_OK);
    EXPECT_EQ(MILToHostMathPoint(1, 2, 3), nullptr);
    // A strong registration holds a reference to the object until it is revoked; left in place, it
    // could also be found by later tests in this process.
    RevokeActiveObject(cookie, nullptr);
}

}  // namespace
