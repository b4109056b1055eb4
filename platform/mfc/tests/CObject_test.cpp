/*
 * Checks the run-time class information that the DECLARE and IMPLEMENT macros set up, on a small
 * tree: a shape, with a circle and a square derived from it. One test asks a circle about its
 * bases and casts it down; the other creates objects from a class and from a class name.
 */
#include "platform/mfc/CObject.h"

#include <gtest/gtest.h>

#include <memory>

// Classes as the suite declares them: at global scope, with the library's macros.
class CTestShape : public CObject {
  // Declared DYNAMIC, not DYNCREATE, so the class has type information but cannot be created
  // through it.
  DECLARE_DYNAMIC(CTestShape)
};
IMPLEMENT_DYNAMIC(CTestShape, CObject)

class CTestCircle : public CTestShape {
  DECLARE_DYNCREATE(CTestCircle)

 public:
  // The initial value shows, when read back after CreateObject, that the constructor ran.
  int radius = 7;
};
IMPLEMENT_DYNCREATE(CTestCircle, CTestShape)

class CTestSquare : public CTestShape {
  DECLARE_DYNCREATE(CTestSquare)
};
IMPLEMENT_DYNCREATE(CTestSquare, CTestShape)

namespace halvory::test {
namespace {

TEST(RuntimeClass, IsKindOfFollowsTheDeclaredBases) {
  CTestCircle circle;
  struct Case {
    CRuntimeClass* cls;
    bool expected;
  };
  const Case cases[] = {
      {RUNTIME_CLASS(CObject), true},
      {RUNTIME_CLASS(CTestShape), true},
      {RUNTIME_CLASS(CTestCircle), true},
      {RUNTIME_CLASS(CTestSquare), false},
      {nullptr, false},
  };
  // The last row has a null class, so the failure message must test c.cls before reading its name.
  for (const auto& c : cases) EXPECT_EQ(circle.IsKindOf(c.cls) != FALSE, c.expected) << (c.cls ? c.cls->m_lpszClassName : "null");
  EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CTestCircle");
  EXPECT_EQ(circle.GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CTestShape));

  CObject* asObject = &circle;
  EXPECT_EQ(DYNAMIC_DOWNCAST(CTestCircle, asObject), &circle);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CTestSquare, asObject), nullptr);
}

TEST(RuntimeClass, DynamicCreationByClassAndByName) {
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CTestCircle)->CreateObject());
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestCircle)));
  EXPECT_EQ(static_cast<CTestCircle*>(made.get())->radius, 7);

  // The caller owns the object that CreateObject returns, so it goes straight into a unique_ptr.
  std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject("CTestSquare"));
  ASSERT_NE(byName, nullptr);
  EXPECT_TRUE(byName->IsKindOf(RUNTIME_CLASS(CTestSquare)));

  // Only dynamically creatable, registered classes can be made.
  EXPECT_EQ(RUNTIME_CLASS(CTestShape)->CreateObject(), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject("CTestShape"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject(nullptr), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CTestCircle"), RUNTIME_CLASS(CTestCircle));
}

}  // namespace
}  // namespace halvory::test
