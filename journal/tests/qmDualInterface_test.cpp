#include <gtest/gtest.h>

#include <stdexcept>

#include "journal/qmDualInterface.h"
#include "platform/com/Dispatch.h"

// A small tool automation object with a dual interface, shaped as the tools' objects are: a
// command target with a dispatch map, the nested interface part, one process-wide pointer set
// by its accessor and cleared by its final release.
struct ITestTool : IDispatch {
  HALVORY_IID("{5B1D4A0E-7C2F-4E8A-9D31-6A0B2C4E8F10}")
  virtual HRESULT Init(long* status) = 0;
  virtual HRESULT Scale(long factor, long* status) = 0;
  virtual HRESULT Explode(long* status) = 0;

 protected:
  ~ITestTool() = default;
};

namespace {

constexpr DISPID kInit = 1;
constexpr DISPID kScale = 2;

int g_closeCalls = 0;
HINSTANCE g_resourcesSeen = nullptr;
HINSTANCE const kToolResources = reinterpret_cast<HINSTANCE>(0x7001);
HINSTANCE const kCallerResources = reinterpret_cast<HINSTANCE>(0x7002);

class TestToolObject;
TestToolObject* g_pTool = nullptr;

class TestToolObject : public CCmdTarget {
 public:
  // The tool's accessor: one object, created on first request.
  static TestToolObject* Get() {
    if (!g_pTool) g_pTool = new TestToolObject;
    return g_pTool;
  }

  long Init() {
    g_resourcesSeen = AfxGetResourceHandle();
    ++m_initCalls;
    return m_initResult;
  }
  long Scale(long factor) { return factor * 10; }
  long Close() {
    ++g_closeCalls;
    return 0;
  }
  void OnFinalRelease() override {
    Close();
    g_pTool = nullptr;
    CCmdTarget::OnFinalRelease();
  }

  long m_initResult = 0;
  int m_initCalls = 0;

  BEGIN_INTERFACE_PART(Dispatch, ITestTool)
    QM_DECLARE_DUAL_DISPATCH()
    HRESULT Init(long* status) override;
    HRESULT Scale(long factor, long* status) override;
    HRESULT Explode(long* status) override;
  END_INTERFACE_PART(Dispatch)

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

 private:
  TestToolObject() { EnableAutomation(); }
};

BEGIN_DISPATCH_MAP(TestToolObject, CCmdTarget)
  DISP_METHOD(kInit, "Init", &TestToolObject::Init)
  DISP_METHOD(kScale, "Scale", &TestToolObject::Scale)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(TestToolObject, CCmdTarget)
  INTERFACE_PART(TestToolObject, IID_OF(ITestTool), Dispatch)
END_INTERFACE_MAP()

QM_IMPLEMENT_DUAL_DISPATCH(TestToolObject, Dispatch)

// The first entry answers S_FALSE when the tool reports a failure, as the geometry check's does.
HRESULT TestToolObject::XDispatch::Init(long* status) {
  METHOD_PROLOGUE(TestToolObject, Dispatch)
  return halvory::journal::ForwardMethod(status, [&] { return pThis->Init(); },
                                         halvory::journal::MethodAnswer::FalseWhenNonZero);
}
HRESULT TestToolObject::XDispatch::Scale(long factor, long* status) {
  METHOD_PROLOGUE(TestToolObject, Dispatch)
  return halvory::journal::ForwardMethod(status, [&] { return pThis->Scale(factor); });
}
HRESULT TestToolObject::XDispatch::Explode(long* status) {
  return halvory::journal::ForwardMethod(status, []() -> long { throw std::runtime_error("tool failed"); });
}

class DualInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_closeCalls = 0;
    g_resourcesSeen = nullptr;
    halvory::journal::ThisModuleState().resources = kToolResources;
    AfxSetResourceHandle(kCallerResources);
  }
  void TearDown() override {
    // Whatever a failed case left referenced goes now.
    while (g_pTool) g_pTool->ExternalRelease();
    halvory::journal::ThisModuleState().resources = nullptr;
    AfxSetResourceHandle(nullptr);
  }
  // What a macro holds: the dual interface, one reference.
  static ITestTool* Request() {
    ITestTool* tool = nullptr;
    TestToolObject* object = TestToolObject::Get();
    EXPECT_EQ(object->ExternalQueryInterface(&IID_OF(ITestTool), reinterpret_cast<void**>(&tool)), S_OK);
    return tool;
  }
};

TEST_F(DualInterfaceTest, MethodEntriesStoreTheResultAndAnswerSuccess) {
  ITestTool* tool = Request();
  ASSERT_NE(tool, nullptr);
  long status = -1;
  EXPECT_EQ(tool->Scale(4, &status), S_OK);
  EXPECT_EQ(status, 40);
  // A failure code of the method is the out value; the call itself succeeded.
  EXPECT_EQ(tool->Scale(-3, &status), S_OK);
  EXPECT_EQ(status, -30);
  EXPECT_EQ(tool->Scale(1, nullptr), E_POINTER);

  // The first entry's exception: a non-zero result answers S_FALSE.
  g_pTool->m_initResult = 5;
  EXPECT_EQ(tool->Init(&status), S_FALSE);
  EXPECT_EQ(status, 5);
  g_pTool->m_initResult = 0;
  EXPECT_EQ(tool->Init(&status), S_OK);
  EXPECT_EQ(status, 0);

  // An exception does not cross the interface and the caller's state comes back.
  status = 77;
  EXPECT_EQ(tool->Explode(&status), E_UNEXPECTED);
  EXPECT_EQ(status, 77);
  EXPECT_EQ(AfxGetResourceHandle(), kCallerResources);
  tool->Release();
}

TEST_F(DualInterfaceTest, CallsRunInTheToolModuleStateAndRestoreTheCallers) {
  ITestTool* tool = Request();
  long status = 0;
  tool->Init(&status);
  EXPECT_EQ(g_resourcesSeen, kToolResources);
  EXPECT_EQ(AfxGetResourceHandle(), kCallerResources);

  g_resourcesSeen = nullptr;
  halvory::com::Variant result;
  EXPECT_EQ(halvory::com::InvokeMember(tool, kInit, DISPATCH_METHOD, {}, &result), S_OK);
  EXPECT_EQ(g_resourcesSeen, kToolResources);
  EXPECT_EQ(AfxGetResourceHandle(), kCallerResources);
  tool->Release();
}

TEST_F(DualInterfaceTest, InvokeAndMethodEntryReachTheSameMethod) {
  ITestTool* tool = Request();
  long status = 0;
  ASSERT_EQ(tool->Init(&status), S_OK);
  EXPECT_EQ(g_pTool->m_initCalls, 1);
  halvory::com::Variant result;
  ASSERT_EQ(halvory::com::InvokeMember(tool, kInit, DISPATCH_METHOD, {}, &result), S_OK);
  EXPECT_EQ(g_pTool->m_initCalls, 2);

  ASSERT_EQ(halvory::com::InvokeByName(tool, "scale", DISPATCH_METHOD, {halvory::com::Variant::Int(6)}, &result), S_OK);
  EXPECT_EQ(result.ToInt(), 60);
  ASSERT_EQ(tool->Scale(6, &status), S_OK);
  EXPECT_EQ(status, result.ToInt());

  UINT count = 9;
  EXPECT_EQ(tool->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  tool->Release();
}

TEST_F(DualInterfaceTest, LastReleaseClosesTheToolOnceAndForgetsTheObject) {
  ITestTool* tool = Request();
  // The accessor's own reference goes to the macro: drop it, the macro's stays.
  g_pTool->ExternalRelease();
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(tool->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch)), S_OK);
  EXPECT_EQ(tool->Release(), 1u);
  EXPECT_EQ(g_closeCalls, 0);
  EXPECT_NE(g_pTool, nullptr);
  EXPECT_EQ(dispatch->Release(), 0u);
  EXPECT_EQ(g_closeCalls, 1);
  EXPECT_EQ(g_pTool, nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), kCallerResources);

  // The next request makes a fresh object.
  ITestTool* again = Request();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(g_pTool->m_initCalls, 0);
  g_pTool->ExternalRelease();
  again->Release();
  EXPECT_EQ(g_closeCalls, 2);
  EXPECT_EQ(g_pTool, nullptr);
}

}  // namespace
