/*
 * Checks how a source fires events to the sinks connected to it. Source offers two event
 * interfaces and fires on the first; the fixture's sinks append to a shared log, so comparing the
 * log shows who was called, in which order and with which arguments. Several tests disconnect, add
 * or delete sinks, or release the source, from inside a handler, and pin down what that does to
 * the event in progress. After each test the fixture releases its source and checks that no source
 * and no BSTR is left over.
 */
#include "platform/com/ConnectionPoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using halvory::com::ComObject;
using halvory::com::ComPtr;
using halvory::com::ConnectionPoints;
using halvory::com::DispatchCall;
using halvory::com::EventSink;
using halvory::com::Variant;

constexpr IID kEvents = halvory::com::Guid("{736ABEB9-0000-4F93-B6A2-81B57AB33BB0}");
constexpr IID kOtherEvents = halvory::com::Guid("{736ABEB9-0001-4F93-B6A2-81B57AB33BB0}");

long g_liveSources = 0;

class Source : public ComObject<IConnectionPointContainer, IProvideClassInfo2> {
 public:
  Source() {
    ++g_liveSources;
    m_points.Add(kEvents);
    m_points.Add(kOtherEvents);
  }
  ~Source() override { --g_liveSources; }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** pp) override { return m_points.EnumConnectionPoints(pp); }
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
    return m_points.FindConnectionPoint(riid, pp);
  }
  HRESULT GetClassInfo(ITypeInfo** pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetGUID(DWORD kind, GUID* guid) override {
    if (!guid) return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = kEvents;
    return S_OK;
  }
  std::size_t Fire(DISPID id, std::initializer_list<Variant> args, std::vector<Variant>* results = nullptr) {
    return m_points.Fire(kEvents, id, args, results);
  }
  // Find can be dereferenced unchecked because the constructor has added kEvents.
  halvory::com::ConnectionPoint& Point() { return *m_points.Find(kEvents); }

 protected:
  // IProvideClassInfo is only a base of the listed IProvideClassInfo2, so a query for it is
  // answered here.
  bool QueryExtraInterface(REFIID riid, void** ppv) override {
    if (riid == IID_OF(IProvideClassInfo)) {
      *ppv = static_cast<IProvideClassInfo*>(this);
      return true;
    }
    return false;
  }

 private:
  ConnectionPoints m_points{this};
};

class ConnectionPointTest : public testing::Test {
 protected:
  void SetUp() override {
    g_liveSources = 0;
    // Counted before the source exists, so strings held by the source or by stored connections
    // count as leaks too if they outlive the teardown.
    m_strings = SysLiveStringCount();
    m_source = ComPtr<Source>::Attach(new Source);
  }
  void TearDown() override {
    m_source.Reset();
    EXPECT_EQ(g_liveSources, 0);
    EXPECT_EQ(SysLiveStringCount(), m_strings);
  }

  // A sink that logs "<name>:<dispid>(<args>)" and then runs `then`.
  ComPtr<IDispatch> Sink(const std::string& name, std::function<void()> then = {}) {
    // The name and the follow-up action are captured by value because the sink outlives this call.
    // The fixture is captured by pointer, so a sink must not be fired after its test has ended.
    return ComPtr<IDispatch>::Attach(new EventSink(kEvents, [this, name, then](DispatchCall& c) {
      std::string entry = name + ":" + std::to_string(c.Id()) + "(";
      for (UINT i = 0; i < c.ArgCount(); ++i) entry += (i ? "," : "") + Variant(*c.Arg(i)).ToText();
      m_log.push_back(entry + ")");
      // Only the sink named "b" answers true, which lets a test match each result to its sink.
      // There is no result slot when the caller did not ask for results.
      if (c.Result()) c.SetResultBool(name == "b");
      // Runs after the entry is logged, so the log is complete even when the action disconnects
      // this sink or drops the source.
      if (then) then();
      return S_OK;
    }));
  }
  DWORD Advise(IDispatch* sink) {
    DWORD cookie = 0;
    EXPECT_EQ(m_source->Point().Advise(sink, &cookie), S_OK);
    return cookie;
  }

  ComPtr<Source> m_source;
  std::vector<std::string> m_log;
  long m_strings = 0;
};

TEST_F(ConnectionPointTest, FiresToEverySinkInAdviseOrderWithArgumentsFirstFirst) {
  auto a = Sink("a"), b = Sink("b"), c = Sink("c");
  DWORD ca = Advise(a.Get()), cb = Advise(b.Get()), cc = Advise(c.Get());
  EXPECT_NE(ca, 0u);
  EXPECT_NE(ca, cb);
  EXPECT_NE(cb, cc);
  std::vector<Variant> results;
  // Fire returns the number of sinks called, and results holds one value per sink in the order of
  // the calls.
  EXPECT_EQ(m_source->Fire(18, {Variant::Int(4), Variant::Text("part1")}, &results), 3u);
  EXPECT_EQ(m_log, (std::vector<std::string>{"a:18(4,part1)", "b:18(4,part1)", "c:18(4,part1)"}));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].boolVal, VARIANT_FALSE);
  EXPECT_EQ(results[1].boolVal, VARIANT_TRUE);

  EXPECT_EQ(m_source->Point().Unadvise(cb), S_OK);
  EXPECT_EQ(m_source->Point().Unadvise(cb), CONNECT_E_NOCONNECTION) << "a cookie works once";
  m_log.clear();
  m_source->Fire(3, {});
  EXPECT_EQ(m_log, (std::vector<std::string>{"a:3()", "c:3()"}));
  m_source->Point().Unadvise(ca);
  m_source->Point().Unadvise(cc);
  // The one reference left is the test's own pointer.
  EXPECT_EQ(static_cast<EventSink*>(a.Get())->RefCount(), 1u) << "unadvise gives the reference back";
}

TEST_F(ConnectionPointTest, SinksUnadvisedDuringFiringAreSkippedAndNothingBreaks) {
  // Declared before the sinks because their handlers capture these cookies by reference; the
  // values arrive only with the Advise calls below.
  DWORD cb = 0, cc = 0;
  auto& point = m_source->Point();
  auto a = Sink("a", [&] { point.Unadvise(cb); });  // removes a later sink
  auto b = Sink("b");
  auto c = Sink("c", [&] { point.Unadvise(cc); });  // removes itself
  auto d = Sink("d");
  Advise(a.Get());
  cb = Advise(b.Get());
  cc = Advise(c.Get());
  Advise(d.Get());
  b.Reset();
  c.Reset();  // from now on the point holds the only references to b and c
  // The sinks a, c and d are called, which makes 3; b is skipped because a unadvised it before its
  // turn. Of the four connections, those of a and d remain.
  EXPECT_EQ(m_source->Fire(1, {}), 3u);
  EXPECT_EQ(m_log, (std::vector<std::string>{"a:1()", "c:1()", "d:1()"}));
  EXPECT_EQ(point.ConnectionCount(), 2u);
}

TEST_F(ConnectionPointTest, SinksAdvisedDuringFiringHearOnlyLaterEvents) {
  auto late = Sink("late");
  bool added = false;
  auto first = Sink("first", [&] {
    // Without the flag the second event would connect the same sink once more.
    if (!added) {
      added = true;
      Advise(late.Get());
    }
  });
  Advise(first.Get());
  m_source->Fire(1, {});
  m_source->Fire(2, {});
  // The late sink joins while event 1 is being fired and does not hear it; event 2 reaches both,
  // in the order they were advised.
  EXPECT_EQ(m_log, (std::vector<std::string>{"first:1()", "first:2()", "late:2()"}));
}

// A sink its owner deletes directly, whatever the count says, from inside its own handler:
// the way document wrappers drop their event sinks on a destroy event.
class OwnedSink : public ComObject<IDispatch> {
 public:
  // The sink connects itself, so creating it is enough to make it hear events.
  OwnedSink(IConnectionPoint* point, std::vector<std::string>* log) : m_point(point), m_log(log) {
    m_point->Advise(static_cast<IDispatch*>(this), &m_cookie);
  }
  ~OwnedSink() override { m_point->Unadvise(m_cookie); }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    m_log->push_back("owned:" + std::to_string(id));
    // No member may be touched after the delete: the log entry is written before it, and only a
    // constant is returned. The destructor also unadvises, so the connection disappears while the
    // point is still firing.
    if (id == 2) delete this;  // the owner goes, and its sink with it
    return S_OK;
  }

 protected:
  // Advise refuses a sink that does not support the event interface, so kEvents is answered with
  // the IDispatch pointer.
  bool QueryExtraInterface(REFIID riid, void** ppv) override {
    if (riid == kEvents) {
      *ppv = static_cast<IDispatch*>(this);
      return true;
    }
    return false;
  }
  void OnFinalRelease() override {}  // never freed by its count

 private:
  // A plain pointer without a reference: the point must outlive the sink, whose destructor still
  // calls it.
  IConnectionPoint* m_point;
  std::vector<std::string>* m_log;
  DWORD m_cookie = 0;
};

TEST_F(ConnectionPointTest, ASinkDeletedInsideItsOwnHandlerIsNotTouchedAfterwards) {
  // The result of new is not kept, because the object deletes itself on event 2. From event 3 on,
  // only the other sink is heard.
  new OwnedSink(&m_source->Point(), &m_log);
  auto after = Sink("after");
  Advise(after.Get());
  m_source->Fire(1, {});
  m_source->Fire(2, {});
  m_source->Fire(3, {});
  EXPECT_EQ(m_log, (std::vector<std::string>{"owned:1", "after:1()", "owned:2", "after:2()", "after:3()"}));
}

TEST_F(ConnectionPointTest, ReleasingTheSourceInsideAHandlerFinishesTheEvent) {
  // The handler of a resets m_source, so the calls go through a plain pointer. It must not be used
  // once Fire has returned, since the source is destroyed by then.
  Source* raw = m_source.Get();
  auto a = Sink("a", [&] { m_source.Reset(); });
  auto b = Sink("b");
  // The second Advise overwrites the first cookie, which is harmless here: the connections end
  // with the source and not through Unadvise.
  DWORD cookie = 0;
  ASSERT_EQ(raw->Point().Advise(a.Get(), &cookie), S_OK);
  ASSERT_EQ(raw->Point().Advise(b.Get(), &cookie), S_OK);
  // Although the first handler drops the test's reference to the source, the second sink is still
  // called, so the count is 2.
  EXPECT_EQ(raw->Fire(1, {}), 2u);
  EXPECT_EQ(m_log, (std::vector<std::string>{"a:1()", "b:1()"}));
  EXPECT_EQ(g_liveSources, 0);
  EXPECT_EQ(static_cast<EventSink*>(a.Get())->RefCount(), 1u) << "the point's references went with it";
  EXPECT_EQ(static_cast<EventSink*>(b.Get())->RefCount(), 1u);
}

TEST_F(ConnectionPointTest, ConnectsAsAnEventSinkFindsItsInterface) {
  // Ask the source for its default outgoing interface, then for the container and the point.
  ComPtr<IProvideClassInfo2> info = ComPtr<IUnknown>(static_cast<IConnectionPointContainer*>(m_source.Get()))
                                        .As<IProvideClassInfo2>();
  ASSERT_TRUE(info);
  IID outgoing{};
  ASSERT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &outgoing), S_OK);
  EXPECT_EQ(outgoing, kEvents);
  EXPECT_TRUE(ComPtr<IUnknown>(static_cast<IConnectionPointContainer*>(m_source.Get())).As<IProvideClassInfo>());

  auto sink = Sink("s");
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  ASSERT_EQ(halvory::com::ConnectSink(static_cast<IConnectionPointContainer*>(m_source.Get()), outgoing,
                                      sink.Get(), point, cookie),
            S_OK);
  IID iid{};
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, kEvents);
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(point->GetConnectionPointContainer(container.Put()), S_OK);
  EXPECT_EQ(container.Get(), static_cast<IConnectionPointContainer*>(m_source.Get()));
  // The container pointer holds a reference to the source, as info does; both must go before the
  // source can die below.
  container.Reset();

  // The sink outlives the source: its point stays usable for Unadvise.
  info.Reset();
  m_source.Reset();
  EXPECT_EQ(g_liveSources, 0);
  // Once the source is gone, the point reports an error instead of handing out a stale container
  // pointer.
  EXPECT_EQ(point->GetConnectionPointContainer(container.Put()), E_UNEXPECTED);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  EXPECT_EQ(static_cast<EventSink*>(sink.Get())->RefCount(), 1u);
}

TEST_F(ConnectionPointTest, RefusesWhatCannotConnect) {
  auto wrongInterface = ComPtr<IDispatch>::Attach(new EventSink(kOtherEvents, {}));
  // A nonzero start value shows that a refused Advise sets the cookie to 0.
  DWORD cookie = 77;
  EXPECT_EQ(m_source->Point().Advise(wrongInterface.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(m_source->Point().Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(m_source->Point().Unadvise(12345), CONNECT_E_NOCONNECTION);
  IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
  // The source never added this interface; the junk pointer must come back as null.
  EXPECT_EQ(m_source->FindConnectionPoint(halvory::com::Guid("{00000000-0000-0000-0000-00000000000A}"), &none),
            CONNECT_E_NOCONNECTION);
  EXPECT_EQ(none, nullptr);
  // A refused sink must not keep a reference from the attempt.
  EXPECT_EQ(static_cast<EventSink*>(wrongInterface.Get())->RefCount(), 1u);
}

}  // namespace
