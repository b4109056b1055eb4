// The shared request log and failure injection, seen through geometry requests.
#include <gtest/gtest.h>

#include "platform/win/RequestLog.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {

namespace log = platform::requestlog;

TEST(GeometryRequestLog, RecordsRequestNamesInOrder) {
  ComPtr<IBody2> body = BodyOf(BoxShape());
  log::Scope scope;
  long n = 0;
  body->GetFaceCount(&n);
  ComPtr<IFace2> f;
  body->IGetFirstFace(f.Put());
  double a = 0;
  f->GetArea(&a);
  std::vector<std::string> want = {"IBody2::GetFaceCount", "IBody2::IGetFirstFace",
                                   "IFace2::GetArea"};
  EXPECT_EQ(log::Names(), want);
  log::Clear();
  EXPECT_TRUE(log::Names().empty());
}

TEST(GeometryRequestLog, InjectedFailuresLeaveOutputsAndInjectedAnswersReplaceThem) {
  ComPtr<IBody2> body = BodyOf(BoxShape());
  log::Scope scope;
  log::InjectFailure("IBody2::GetFaceCount", E_FAIL, 1);
  long n = -1;
  EXPECT_EQ(body->GetFaceCount(&n), E_FAIL);
  EXPECT_EQ(n, -1) << "a failed request leaves the preset";
  EXPECT_EQ(body->GetFaceCount(&n), S_OK) << "the injection was for one call";
  EXPECT_EQ(n, 6);
  log::InjectAnswer("IBody2::GetType", 5);
  long type = 0;
  EXPECT_EQ(body->GetType(&type), S_OK);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(body->GetType(&type), S_OK);
  EXPECT_EQ(type, 5) << "without a count the answer stays";
  log::ClearInjections();
  body->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_SOLID);
  log::InjectFailure("IEnumFaces2::Next");
  ComPtr<IEnumFaces2> en;
  ASSERT_EQ(body->EnumFaces(en.Put()), S_OK);
  IFace2* face = nullptr;
  EXPECT_EQ(en->Next(1, &face, nullptr), E_FAIL);
  EXPECT_EQ(face, nullptr);
}

}  // namespace
}  // namespace halvory::test
