// The shared request log and failure injection, seen through geometry requests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/RequestLog.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {

namespace log = platform::requestlog;

// The body is built before the scope opens, so the expected list holds just the three requests
// made after it.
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
  // No face count can be -1, so finding it afterwards shows that the failed request wrote nothing.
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
  // Given without a code or a count, the failure comes back as E_FAIL. It is tied to Next alone,
  // so EnumFaces still succeeds and hands out the enumerator.
  log::InjectFailure("IEnumFaces2::Next");
  ComPtr<IEnumFaces2> en;
  ASSERT_EQ(body->EnumFaces(en.Put()), S_OK);
  IFace2* face = nullptr;
  EXPECT_EQ(en->Next(1, &face, nullptr), E_FAIL);
  EXPECT_EQ(face, nullptr);
}

// Requests take no lock while nothing watches them; whatever watching is switched on or off, or
// runs out, takes effect at the next request.
TEST(GeometryRequestLog, WatchingTakesEffectAtTheNextRequest) {
  ComPtr<IBody2> body = BodyOf(BoxShape());
  // The log is shared, so injections and recording are switched off first; otherwise the first
  // request might already be watched.
  log::ClearInjections();
  log::SetRecording(false);
  long n = 0;
  EXPECT_EQ(body->GetFaceCount(&n), S_OK);
  struct Seen {
    std::vector<std::string> names;
  } seen;
  // The lambda captures nothing and reaches the list through the data pointer. The names are
  // copied into strings, so they stay valid after the call.
  log::SetObserver([](std::string_view name, void* data) { static_cast<Seen*>(data)->names.emplace_back(name); },
                   &seen);
  body->GetFaceCount(&n);
  // Taken off while seen is still alive; the request after it must not add a second name.
  log::SetObserver(nullptr, nullptr);
  body->GetFaceCount(&n);
  EXPECT_EQ(seen.names, std::vector<std::string>{"IBody2::GetFaceCount"});

  log::InjectFailure("IBody2::GetFaceCount", E_FAIL, 2);
  EXPECT_EQ(body->GetFaceCount(&n), E_FAIL);
  EXPECT_EQ(body->GetFaceCount(&n), E_FAIL);
  EXPECT_EQ(body->GetFaceCount(&n), S_OK) << "the injection ran out";
  // Two injections with different lives: the answer 9 serves one call, then the real 6 returns,
  // while the failure on GetType has no count and must survive that.
  log::InjectAnswer("IBody2::GetFaceCount", 9, 1);
  log::InjectFailure("IBody2::GetType", E_FAIL);
  EXPECT_EQ(body->GetFaceCount(&n), S_OK);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(body->GetFaceCount(&n), S_OK);
  EXPECT_EQ(n, 6) << "one run out, the other still set";
  long type = 0;
  EXPECT_EQ(body->GetType(&type), E_FAIL);
  log::ClearInjections();
  EXPECT_EQ(body->GetType(&type), S_OK);

  // Emptied before recording starts, so the list compared below can only hold the one request made
  // between the two switches.
  log::Clear();
  log::SetRecording(true);
  body->GetFaceCount(&n);
  log::SetRecording(false);
  body->GetFaceCount(&n);
  EXPECT_EQ(log::Names(), std::vector<std::string>{"IBody2::GetFaceCount"});
  // Leaves no names behind for tests that run later in the same process.
  log::Clear();
}

}  // namespace
}  // namespace halvory::test
