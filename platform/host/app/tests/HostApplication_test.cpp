/*
 * Drives the host application through its COM interfaces and compares return codes,
 * out-parameters, fired events and logged requests with exact expectations. The tests work on the
 * fixture's m_app and put their files into its m_dir, so the order of the calls within a test
 * matters: many expectations depend on which document is active or already loaded. EventLog
 * connects a sink to one event source and hands out what arrived since it was last asked. Two
 * parameterised suites cover failure, one with files that must be refused and one with requests
 * made to fail by injection through the request log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/win/Registry.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestRegistry.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace halvory::host;
using com::ComPtr;

// Events of one source in arrival order, as "id" or "id:argument".
class EventLog {
 public:
  // The handler writes to this object through the captured this, so the log has to stay at its
  // address for as long as the sink is connected. A failed connection is recorded by EXPECT,
  // because ASSERT cannot return from a constructor; m_point is therefore tested again in the
  // destructor.
  EventLog(IUnknown* source, REFIID outgoing) {
    m_sink = ComPtr<com::EventSink>::Attach(new com::EventSink(outgoing, [this](com::DispatchCall& call) {
      std::string e = std::to_string(call.Id());
      // A path is cut down to its file name, so expectations do not depend on the temporary
      // folder: event 1 with a path ending in bracket.crvprt becomes "1:bracket.crvprt". An event
      // without arguments, or whose first argument is not a BSTR, leaves just its id, as with the
      // "2" for a new document, which carries an object.
      if (call.ArgCount() > 0 && call.Arg(0)->vt == VT_BSTR) e += ":" + fs::path(com::ToString(call.Arg(0)->bstrVal)).filename().string();
      m_events.push_back(e);
      return S_OK;
    }));
    EXPECT_EQ(com::ConnectSink(source, outgoing, static_cast<IDispatch*>(m_sink.Get()), m_point, m_cookie), S_OK);
  }
  // Disconnects before the members go, since an event arriving later would reach a handler whose
  // m_events no longer exists.
  ~EventLog() {
    if (m_point) m_point->Unadvise(m_cookie);
  }
  // Empties the log while returning it, so consecutive calls split the events into steps and an
  // expectation covers what happened since the previous Take.
  std::vector<std::string> Take() { return std::exchange(m_events, {}); }

 private:
  ComPtr<com::EventSink> m_sink;
  ComPtr<IConnectionPoint> m_point;
  DWORD m_cookie = 0;
  std::vector<std::string> m_events;
};

using Events = std::vector<std::string>;

// Opening and creating each fire their own event followed by 4, because the new document also
// becomes the active one. The Take after each step keeps the steps apart.
TEST_F(HostTest, OpenNewCloseFireApplicationEventsInOrder) {
  EventLog app(static_cast<ICorvane*>(m_app.Get()), kAppEventsIID);
  HostDocument* part = OpenSample("bracket.crvprt");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(app.Take(), (Events{"1:bracket.crvprt", "4"}));

  IModelDoc2* fresh = nullptr;
  ASSERT_EQ(m_app->NewDocument(kDocDrawing, &fresh), S_OK);
  EXPECT_EQ(app.Take(), (Events{"2", "4"}));

  // This log outlives the document it listens to. It keeps its own pointer to the connection
  // point, and its destructor calls Unadvise after CloseDocument has run.
  EventLog doc(static_cast<IModelDoc*>(part), kPartEventsIID);
  // The drawing made above is active at this point, so going back to the part is a real change and
  // fires 4.
  m_app->Activate(part);
  EXPECT_EQ(app.Take(), (Events{"4"}));
  m_app->CloseDocument(part);
  EXPECT_EQ(doc.Take(), (Events{"2"}));  // the document's destroy event
  EXPECT_EQ(app.Take(), (Events{"4"}));  // the drawing became active
  fresh->Release();

  m_app->Shutdown();
  // Just the first event is compared, so whatever follows the 3 during shutdown is left open.
  EXPECT_EQ(app.Take().front(), "3");
}

// The new-document event hands the new document over; opening a model that an assembly opened
// invisibly is an open like any other.
TEST_F(HostTest, NewAndOpenEventsOfDocumentsMadeOrShown) {
  // Holds the document beyond the callback, so it can be compared with the result of NewDocument
  // once that call has returned.
  ComPtr<IModelDoc> handedOver;
  std::vector<std::string> opened;
  // The handler fills these locals by reference, so the connection is cut at the end of the test
  // while they still exist.
  auto sink = ComPtr<com::EventSink>::Attach(new com::EventSink(kAppEventsIID, [&](com::DispatchCall& call) {
    if (call.Id() == kAppEventFileOpen) {
      std::string path;
      call.GetText(0, path);
      opened.push_back(fs::path(path).filename().string());
    } else if (call.Id() == kAppEventFileNew) {
      ComPtr<IDispatch> object;
      EXPECT_EQ(call.GetDispatch(0, object), S_OK);
      if (object) object->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(handedOver.Put()));
    }
    return S_OK;
  }));
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  ASSERT_EQ(com::ConnectSink(static_cast<ICorvane*>(m_app.Get()), kAppEventsIID, static_cast<IDispatch*>(sink.Get()),
                             point, cookie),
            S_OK);
  ComPtr<IModelDoc2> fresh;
  ASSERT_EQ(m_app->NewDocument(kDocPart, fresh.Put()), S_OK);
  // The event handler asked for IModelDoc while NewDocument answers IModelDoc2. The same interface
  // has to be queried on both sides before the pointers can be compared.
  ComPtr<IModelDoc> freshModel;
  fresh->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(freshModel.Put()));
  ASSERT_NE(handedOver, nullptr);
  EXPECT_EQ(handedOver.Get(), freshModel.Get());

  // Both parts are put beside the assembly before it is opened. Opening it loads them invisibly,
  // and that alone must not add their names to the list.
  CopySample("bracket.crvprt", m_dir);
  CopySample("pin.crvprt", m_dir);
  Open(CopySample("bracket-pin.crvasm", m_dir));
  EXPECT_EQ(opened, (std::vector<std::string>{"bracket-pin.crvasm"}));
  HostDocument* pin = Open(m_dir.File("pin.crvprt"));
  ASSERT_NE(pin, nullptr);
  EXPECT_TRUE(pin->Visible());
  EXPECT_EQ(opened, (std::vector<std::string>{"bracket-pin.crvasm", "pin.crvprt"}));
  // Open and visible already: no second event.
  Open(m_dir.File("pin.crvprt"));
  EXPECT_EQ(opened.size(), 2u);
  point->Unadvise(cookie);
}

// The five calls produce seven events, so there is no one-to-one match between a call and an id.
// The list is compared as a whole to pin down the order across calls.
TEST_F(HostTest, DocumentEventsFollowChangesInOrder) {
  HostDocument* part = OpenSample("bracket.crvprt");
  EventLog doc(static_cast<IModelDoc*>(part), kPartEventsIID);
  Bstr plain("Plain"), none("");
  VARIANT_BOOL ok = 0;
  part->ShowConfiguration2(plain, &ok);
  part->FeatureObject(part->FindFeatureByName("Holes")->id)->SetSuppression(0, none, &ok);
  part->ForceRebuild3(VARIANT_FALSE, &ok);
  long errors = 0, warnings = 0;
  part->Save3(0, &errors, &warnings, &ok);
  ComPtr<IModelView> view;
  part->CreateModelView(view.Put());
  EXPECT_EQ(doc.Take(), (Events{"27", "29", "1", "6", "3", "14", "4"}));
  // Nothing changes, nothing is fired.
  part->ShowConfiguration2(plain, &ok);
  // The configuration and the suppression state already have the requested values from the calls
  // above, which is what makes these two repeats silent.
  part->FeatureObject(part->FindFeatureByName("Holes")->id)->SetSuppression(0, none, &ok);
  EXPECT_TRUE(doc.Take().empty());
  // Every selection request fires 5, the same selection again too; clearing fires nothing.
  Bstr face("FACE"), name("Base");
  part->SelectByID2(name, face, 0, 0, 0, VARIANT_FALSE, 0, &ok);
  part->SelectByID2(name, face, 0, 0, 0, VARIANT_TRUE, 0, &ok);
  part->ClearSelection2(VARIANT_TRUE);
  EXPECT_EQ(doc.Take(), (Events{"5", "5"}));
}

// A client that knows nothing but the object asks IProvideClassInfo2 for the default event
// interface and then needs IConnectionPointContainer to connect to it. Application, assembly
// document and view must each support both steps, and each must name its own event interface.
TEST_F(HostTest, SinksAnswerTheDefaultSourceThroughClassInfo) {
  OpenSample("bracket-pin.crvasm");
  struct Case {
    IUnknown* object;
    GUID expected;
  };
  IModelView* view = nullptr;
  ASSERT_EQ(m_app->Active()->GetActiveView(&view), S_OK);
  // The cases hold plain pointers without references of their own, so the view may be released
  // only after the loop.
  std::vector<Case> cases = {{static_cast<ICorvane*>(m_app.Get()), kAppEventsIID},
                             {static_cast<IModelDoc*>(m_app->Active()), kAssemblyEventsIID},
                             {view, kModelViewEventsIID}};
  for (const Case& c : cases) {
    ComPtr<IProvideClassInfo2> info;
    ASSERT_EQ(c.object->QueryInterface(IID_OF(IProvideClassInfo2), reinterpret_cast<void**>(info.Put())), S_OK);
    GUID g{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &g), S_OK);
    EXPECT_EQ(g, c.expected);
    ComPtr<IConnectionPointContainer> cpc;
    EXPECT_EQ(c.object->QueryInterface(IID_OF(IConnectionPointContainer), reinterpret_cast<void**>(cpc.Put())), S_OK);
  }
  view->Release();
}

TEST_F(HostTest, OpenTheSameFileTwiceAnswersTheSameDocument) {
  std::string path = CopySample("bracket.crvprt", m_dir);
  Bstr p(path), none("");
  IModelDoc2 *a = nullptr, *b = nullptr;
  // Starting at -1 makes the zeros below proof that the host wrote both values.
  long errors = -1, warnings = -1;
  ASSERT_EQ(m_app->OpenDoc6(p, kDocPart, kOpenSilent, none, &errors, &warnings, &a), S_OK);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(warnings, 0);
  // The second open succeeds with no new document. The caller learns of it through the warning,
  // which goes from 0 to kFileAlreadyOpen, and receives a reference of its own, hence the two
  // releases at the end.
  ASSERT_EQ(m_app->OpenDoc6(p, kDocPart, kOpenSilent, none, &errors, &warnings, &b), S_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(warnings, kFileAlreadyOpen);
  // Interfaces of one object may sit at different addresses, so identity is checked by comparing
  // IModelDoc with IModelDoc and not with the IModelDoc2 that OpenDoc6 returned.
  ComPtr<IModelDoc> viaQuery, active;
  a->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(viaQuery.Put()));
  m_app->GetActiveDoc(active.Put());
  EXPECT_EQ(viaQuery.Get(), active.Get()) << "the same document must answer the same IModelDoc";
  EXPECT_NE(static_cast<void*>(viaQuery.Get()), static_cast<void*>(a)) << "IModelDoc2 is another pointer";
  a->Release();
  b->Release();
}

// A document is recognised by its full path and not by its file name, so the second file must give
// neither the first document nor the already-open warning.
TEST_F(HostTest, AFileOfTheSameNameElsewhereIsAnotherDocument) {
  HostDocument* first = OpenSample("pin.crvprt");
  // The folder has to exist first, because copy_file does not create the directories of its
  // target.
  std::filesystem::create_directories(m_dir.File("other"));
  std::filesystem::copy_file(SamplePath("pin.crvprt"), m_dir.File("other/pin.crvprt"));
  long warnings = -1;
  HostDocument* second = Open(m_dir.File("other/pin.crvprt"), nullptr, &warnings);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(m_app->Documents().size(), 2u);
}

// One file that must be refused. The name becomes part of the test's name, the type is passed to
// OpenDoc6 as the requested document type, and the error is the bit that must be set in the
// result.
struct OpenFailure {
  const char* name;
  // Called inside the test body, since the temporary folder belongs to a running test and does not
  // exist yet when the parameters are listed.
  std::function<std::string(const TempDir&)> make;  // the path to open
  long type;
  long error;
};

// Takes the parameter through WithParamInterface because HostTest already brings in the test base
// class; TestWithParam would add a second one.
class HostOpenFails : public HostTest, public ::testing::WithParamInterface<OpenFailure> {};

// A refused file is not a failed call: OpenDoc6 still answers S_OK and the reason is in errors.
// Besides that, no document may stay open, the message must name the file and the file's bytes
// must be unchanged.
TEST_P(HostOpenFails, ReportsAndLeavesTheDocumentPreset) {
  const OpenFailure& c = GetParam();
  std::string path = c.make(m_dir);
  // Only regular files are read back (a device or a pipe would never end).
  const std::string before = fs::is_regular_file(path) ? ReadAll(path) : "";
  Bstr p(path), none("");
  // A recognisable value rather than null, since with null a host that clears the pointer could
  // not be told from one that leaves it alone. It is compared and not dereferenced.
  IModelDoc2* doc = reinterpret_cast<IModelDoc2*>(0x1);  // preset: must stay untouched
  long errors = 0, warnings = 0;
  EXPECT_EQ(m_app->OpenDoc6(p, c.type, kOpenSilent, none, &errors, &warnings, &doc), S_OK);
  EXPECT_EQ(doc, reinterpret_cast<IModelDoc2*>(0x1));
  // Tests the expected bit alone, so further error bits may be set alongside it.
  EXPECT_EQ(errors & c.error, c.error) << errors;
  EXPECT_TRUE(m_app->Documents().empty()) << "a refused file left a document open";
  EXPECT_NE(m_app->LastError().find(fs::path(path).filename().string()), std::string::npos) << m_app->LastError();
  if (fs::is_regular_file(path)) {
    EXPECT_EQ(ReadAll(path), before) << "opening changed the file";
  }
}

// Apart from WrongType, which asks for an assembly but supplies a part, the cases pass 0 as the
// type, so they fail because of the file and not because of a type that differs.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostOpenFails,
    ::testing::Values(
        OpenFailure{"Missing", [](const TempDir& d) { return d.File("absent.crvprt"); }, 0, kFileNotFound},
        OpenFailure{"UnknownExtension", [](const TempDir& d) { WriteAll(d.File("x.txt"), "hello"); return d.File("x.txt"); }, 0,
                    kFileUnknownExtension},
        OpenFailure{"WrongType", [](const TempDir& d) { return CopySample("bracket.crvprt", d); }, kDocAssembly, kFileTypeMismatch},
        OpenFailure{"Truncated",
                    [](const TempDir& d) {
                      // Keeps the first half of a valid part, so the file starts correctly and
                      // breaks off in the middle.
                      std::string text = ReadAll(SamplePath("bracket.crvprt"));
                      WriteAll(d.File("cut.crvprt"), text.substr(0, text.size() / 2));
                      return d.File("cut.crvprt");
                    },
                    0, kFileBadFormat},
        OpenFailure{"BadBrep",
                    [](const TempDir& d) {
                      std::string text = ReadAll(SamplePath("pin.crvprt"));
                      // The searched text is 9 characters long, so pos + 9 is the first character
                      // after the opening quote of the value. The 40 characters from there are
                      // overwritten, which puts the damage into the shape data and leaves the text
                      // before it intact.
                      auto pos = text.find("\"brep\": \"");
                      text.replace(pos + 9, 40, "this is not a shape at all, not at all.");
                      WriteAll(d.File("badbody.crvprt"), text);
                      return d.File("badbody.crvprt");
                    },
                    0, kFileBadFormat},
        OpenFailure{"BadStep", [](const TempDir& d) { WriteAll(d.File("junk.step"), "ISO-10303-21;\nrubbish\n"); return d.File("junk.step"); },
                    0, kFileBadFormat},
        OpenFailure{"OverflowingNumber",
                    [](const TempDir& d) {
                      std::string text = ReadAll(SamplePath("pin.crvprt"));
                      // The key with its colon and space is 11 characters long, so the number
                      // starts at pos + 11. Inserting the 5 characters of 1e400 moves the old
                      // number to pos + 16, from where it is erased up to the next comma, brace or
                      // line end: "density": 7.8, becomes "density": 1e400, in two steps. The
                      // result is well-formed text, but 1e400 is beyond the range of a double,
                      // which ends near 1.8e308.
                      auto pos = text.find("\"density\": ");
                      text.insert(pos + 11, "1e400");
                      text.erase(pos + 16, text.find_first_of(",}\n", pos + 16) - (pos + 16));
                      WriteAll(d.File("overflow.crvprt"), text);
                      return d.File("overflow.crvprt");
                    },
                    0, kFileBadFormat},
        // Anything but a regular file is refused before it is read: nothing hangs or grows.
        OpenFailure{"DeviceLink", [](const TempDir& d) { fs::create_symlink("/dev/zero", d.File("zero.crvprt")); return d.File("zero.crvprt"); },
                    0, kFileBadFormat},
        OpenFailure{"DeviceLinkImport", [](const TempDir& d) { fs::create_symlink("/dev/zero", d.File("zero.stl")); return d.File("zero.stl"); },
                    0, kFileBadFormat},
        OpenFailure{"Fifo", [](const TempDir& d) { ::mkfifo(d.File("pipe.crvasm").c_str(), 0600); return d.File("pipe.crvasm"); },
                    0, kFileBadFormat},
        OpenFailure{"FifoImport", [](const TempDir& d) { ::mkfifo(d.File("pipe.step").c_str(), 0600); return d.File("pipe.step"); },
                    0, kFileBadFormat},
        OpenFailure{"Folder", [](const TempDir& d) { fs::create_directory(d.File("dir.crvdrw")); return d.File("dir.crvdrw"); },
                    0, kFileBadFormat}),
    [](const ::testing::TestParamInfo<OpenFailure>& i) { return std::string(i.param.name); });

// Leaving out kOpenSilent makes the host report the refusal in a message box as well. The script
// answers it with OK and requires the file name in its text.
TEST_F(HostTest, OpenWithoutSilentShowsTheReason) {
  platform::ScriptedUserAgent agent;
  agent.ExpectMessageBox(IDOK, "absent.crvprt");
  // Declared after the agent, so it is destroyed first, while the agent it was given still exists.
  platform::ScopedUserAgent scope(agent);
  Bstr p(m_dir.File("absent.crvprt")), none("");
  IModelDoc2* doc = nullptr;
  long errors = 0, warnings = 0;
  m_app->OpenDoc6(p, 0, 0, none, &errors, &warnings, &doc);
  EXPECT_EQ(doc, nullptr);
  // The script has one entry; none pending means that the box really came up.
  EXPECT_EQ(agent.Pending(), 0u);
  EXPECT_TRUE(agent.Problems().empty());
}

// Every request below must fail as injected and leave the caller's preset as it was.
struct PresetCase {
  // The request as the log spells it, interface and method joined by two colons. The injection is
  // matched by this text, so it has to name the request that the call below makes.
  const char* request;
  std::function<bool(HostApplication&)> callKeepsPreset;
};

class HostPresetOnFailure : public HostTest, public ::testing::WithParamInterface<PresetCase> {};

// The injection is set after the sample has been opened, so opening cannot use it up. The count of
// 1 limits it to a single request.
TEST_P(HostPresetOnFailure, FailedRequestLeavesPreset) {
  ASSERT_NE(OpenSample("bracket.crvprt"), nullptr);
  platform::requestlog::InjectFailure(GetParam().request, E_FAIL, 1);
  EXPECT_TRUE(GetParam().callKeepsPreset(*m_app));
}

// Both conditions are needed: a request that succeeds fails the case even if the value equals the
// preset. T is deduced from value and preset alike, so the callers write the preset in the exact
// type, such as -1L for a long or a cast null pointer.
template <class T>
bool Keeps(HRESULT hr, T value, T preset) {
  return FAILED(hr) && value == preset;
}

// Presets are chosen per type. The 7 in the toggle case, for instance, is neither VARIANT_TRUE
// (-1) nor VARIANT_FALSE (0), so it cannot be mistaken for a regular answer.
INSTANTIATE_TEST_SUITE_P(
    Requests, HostPresetOnFailure,
    ::testing::Values(
        PresetCase{"ICorvane::GetActiveDoc",
                   [](HostApplication& a) { IModelDoc* d = nullptr; return Keeps(a.GetActiveDoc(&d), d, (IModelDoc*)nullptr); }},
        PresetCase{"ICorvane::GetUserPreferenceToggle",
                   [](HostApplication& a) { VARIANT_BOOL v = 7; return Keeps(a.GetUserPreferenceToggle(97, &v), v, VARIANT_BOOL(7)); }},
        PresetCase{"ICorvane::GetUserPreferenceIntegerValue",
                   [](HostApplication& a) { long v = -1; return Keeps(a.GetUserPreferenceIntegerValue(6, &v), v, -1L); }},
        PresetCase{"ICorvane::GetCurrentLanguage",
                   [](HostApplication& a) { BSTR s = nullptr; return Keeps(a.GetCurrentLanguage(&s), s, (BSTR) nullptr); }},
        PresetCase{"IModelDoc::GetType",
                   [](HostApplication& a) { long t = 0; return Keeps(a.Active()->GetType(&t), t, 0L); }},
        PresetCase{"IModelDoc::GetVisible",
                   [](HostApplication& a) { VARIANT_BOOL v = 0; return Keeps(a.Active()->GetVisible(&v), v, VARIANT_BOOL(0)); }},
        PresetCase{"IModelDoc::IsLocked",
                   [](HostApplication& a) { VARIANT_BOOL v = 0; return Keeps(a.Active()->IsLocked(&v), v, VARIANT_BOOL(0)); }},
        PresetCase{"IModelDoc::GetBlockingState",
                   [](HostApplication& a) { long v = -1; return Keeps(a.Active()->GetBlockingState(&v), v, -1L); }},
        PresetCase{"IModelDoc::FirstFeature",
                   [](HostApplication& a) { IFeature* f = nullptr; return Keeps(a.Active()->FirstFeature(&f), f, (IFeature*)nullptr); }},
        PresetCase{"IModelDoc::GetActiveConfiguration",
                   [](HostApplication& a) { IConfiguration* c = nullptr; return Keeps(a.Active()->GetActiveConfiguration(&c), c, (IConfiguration*)nullptr); }},
        PresetCase{"IModelDoc::GetUserPreferenceDoubleValue",
                   [](HostApplication& a) { double v = -1.0; return Keeps(a.Active()->GetUserPreferenceDoubleValue(1, &v), v, -1.0); }},
        PresetCase{"IModelDoc2::GetExtension",
                   [](HostApplication& a) { IModelDocExtension* e = nullptr; return Keeps(a.Active()->GetExtension(&e), e, (IModelDocExtension*)nullptr); }},
        PresetCase{"IPartDoc::GetBodyCount",
                   [](HostApplication& a) { long n = -1; return Keeps(a.Active()->GetBodyCount(0, &n), n, -1L); }},
        PresetCase{"IFeature::IsSuppressed",
                   [](HostApplication& a) {
                     VARIANT_BOOL v = 0;
                     // The feature is looked up first and the request made on the object found.
                     // The injected failure is bound to the name of that last request, so the
                     // lookup itself still works.
                     return Keeps(a.Active()->FeatureObject(a.Active()->FindFeatureByName("Holes")->id)->IsSuppressed(&v), v, VARIANT_BOOL(0));
                   }},
        PresetCase{"IFeature::GetTypeName2",
                   [](HostApplication& a) {
                     BSTR s = nullptr;
                     return Keeps(a.Active()->FeatureObject(a.Active()->FindFeatureByName("Holes")->id)->GetTypeName2(&s), s, (BSTR) nullptr);
                   }}),
    [](const ::testing::TestParamInfo<PresetCase>& i) {
      // Test names may not contain colons. The part before the first colon and the part after the
      // last one are joined by an underscore: IModelDoc::GetType becomes IModelDoc_GetType.
      std::string n = i.param.request;
      return n.substr(0, n.find(':')) + "_" + n.substr(n.rfind(':') + 1);
    });

// An injected answer arrives with S_OK, like a real one. Its count of 1 is used up by the first
// call, so the second call gets the host's own value again.
TEST_F(HostTest, InjectedAnswersStandForTheHostsOwn) {
  ASSERT_NE(OpenSample("bracket.crvprt"), nullptr);
  platform::requestlog::InjectAnswer("IModelDoc::GetType", 4, 1);
  long type = 0;
  EXPECT_EQ(m_app->Active()->GetType(&type), S_OK);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(m_app->Active()->GetType(&type), S_OK);
  EXPECT_EQ(type, kDocPart);
}

TEST_F(HostTest, RequestsAreLoggedInOrder) {
  ASSERT_NE(OpenSample("bracket.crvprt"), nullptr);
  // Opened after the document, so the requests made while opening the sample stay out of the list.
  // The list is compared exactly, which also shows that releasing the document is not logged as a
  // request.
  platform::requestlog::Scope scope;
  IModelDoc* doc = nullptr;
  m_app->GetActiveDoc(&doc);
  long type = 0;
  doc->GetType(&type);
  BSTR title = nullptr;
  doc->GetTitle(&title);
  SysFreeString(title);
  doc->Release();
  EXPECT_EQ(platform::requestlog::Names(),
            (std::vector<std::string>{"ICorvane::GetActiveDoc", "IModelDoc::GetType", "IModelDoc::GetTitle"}));
}

TEST_F(HostTest, EnumeratorListsEveryOpenDocumentOnce) {
  OpenSample("bracket-pin.crvasm");  // opens the bracket and the pin invisibly
  IModelDoc2* draw = nullptr;
  m_app->NewDocument(kDocDrawing, &draw);
  // Gives back just the caller's reference; the host keeps the drawing open, and it is still
  // listed below as Draw1.
  draw->Release();
  ComPtr<IEnumDocuments2> e;
  ASSERT_EQ(m_app->EnumDocuments2(e.Put()), S_OK);
  e->Reset();
  std::vector<std::string> titles;
  std::vector<VARIANT_BOOL> visible;
  for (;;) {
    IModelDoc* d = nullptr;
    ULONG fetched = 0;
    // Documents are fetched one at a time. At the end Next answers something other than S_OK, and
    // the check of the fetched count stops the loop as well if nothing was delivered.
    if (e->Next(1, &d, &fetched) != S_OK || fetched == 0) break;
    titles.push_back(Take([&] { BSTR t = nullptr; d->GetTitle(&t); return t; }()));
    VARIANT_BOOL v = 0;
    d->GetVisible(&v);
    visible.push_back(v);
    d->Release();
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"bracket-pin.crvasm", "bracket.crvprt", "pin.crvprt", "Draw1"}));
  // The values are VARIANT_BOOL, so -1 is true: the assembly and the drawing are visible, while
  // the two parts loaded by the assembly are not.
  EXPECT_EQ(visible, (std::vector<VARIANT_BOOL>{-1, 0, 0, -1}));
}

TEST_F(HostTest, ActivateByTitlePathOrStem) {
  HostDocument* part = OpenSample("bracket.crvprt");
  HostDocument* pin = OpenSample("pin.crvprt");
  ASSERT_EQ(m_app->Active(), pin);
  // The three accepted forms are the title, the title without extension in another letter case,
  // and the full path.
  for (const std::string& name : {std::string("bracket.crvprt"), std::string("BRACKET"), part->Path()}) {
    // Makes the other document active before each round; otherwise the second and third name would
    // pass without activating anything.
    m_app->Activate(pin);
    Bstr n(name);
    long errors = -1;
    IModelDoc2* doc = nullptr;
    ASSERT_EQ(m_app->ActivateDoc3(n, VARIANT_TRUE, &errors, &doc), S_OK) << name;
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(doc, part->AsModelDoc2()) << name;
    EXPECT_EQ(m_app->Active(), part);
    if (doc) doc->Release();
  }
  Bstr missing("nothing.crvprt");
  long errors = 0;
  IModelDoc2* doc = nullptr;
  // An unknown name is reported through errors, and the document pointer stays null. The active
  // document is not checked here.
  m_app->ActivateDoc3(missing, VARIANT_TRUE, &errors, &doc);
  EXPECT_EQ(errors, kFileNotFound);
  EXPECT_EQ(doc, nullptr);
}

TEST_F(HostTest, PreferencesAnswerDefaultsUntilSet) {
  VARIANT_BOOL t = 0;
  m_app->GetUserPreferenceToggle(97, &t);
  EXPECT_EQ(t, VARIANT_TRUE);
  // t still holds VARIANT_TRUE from the call before, so reading false here shows that a toggle
  // without a known default is really answered and not skipped.
  m_app->GetUserPreferenceToggle(12345, &t);
  EXPECT_EQ(t, VARIANT_FALSE);
  m_app->SetUserPreferenceToggle(97, VARIANT_FALSE);
  m_app->GetUserPreferenceToggle(97, &t);
  EXPECT_EQ(t, VARIANT_FALSE);
  long v = -1;
  // Reads the default of 2 before anything is set; the later 4 then shows that the stored value
  // replaces it.
  m_app->GetUserPreferenceIntegerValue(8, &v);
  EXPECT_EQ(v, 2);
  VARIANT_BOOL ok = 0;
  m_app->SetUserPreferenceIntegerValue(8, 4, &ok);
  m_app->GetUserPreferenceIntegerValue(8, &v);
  EXPECT_EQ(v, 4);
  double d = -1;
  m_app->SetUserPreferenceDoubleValue(3, 0.5, &ok);
  m_app->GetUserPreferenceDoubleValue(3, &d);
  EXPECT_EQ(d, 0.5);
  Bstr s("metric");
  m_app->SetUserPreferenceStringValue(1, s, &ok);
  BSTR out = nullptr;
  m_app->GetUserPreferenceStringValue(1, &out);
  EXPECT_EQ(Take(out), "metric");
}

TEST_F(HostTest, JournalLanguageVersionStatusBar) {
  Bstr a("first line"), b("<CVHALVORY>tool</CVHALVORY>");
  VARIANT_BOOL ok = 0;
  m_app->RecordLine(a, &ok);
  // A second way into the same journal: the line recorded through ICommandRecord is counted
  // together with the one from RecordLine.
  ComPtr<ICommandRecord> record;
  ASSERT_EQ(m_app->QueryInterface(IID_OF(ICommandRecord), reinterpret_cast<void**>(record.Put())), S_OK);
  record->RecordCommand(b);
  long count = 0;
  m_app->GetRecordedLineCount(&count);
  ASSERT_EQ(count, 2);
  BSTR line = nullptr;
  // Lines are counted from 0, so 1 is the second line. Its tags must come back exactly as
  // recorded.
  m_app->GetRecordedLine(1, &line);
  EXPECT_EQ(Take(line), "<CVHALVORY>tool</CVHALVORY>");
  EXPECT_EQ(m_app->Journal().front(), "first line");

  BSTR lang = nullptr;
  m_app->GetCurrentLanguage(&lang);
  EXPECT_FALSE(Take(lang).empty());
  long major = 0, minor = -1, sp = -1;
  m_app->GetVersion(&major, &minor, &sp);
  EXPECT_GT(major, 0);

  ComPtr<IFrame> frame;
  ASSERT_EQ(m_app->GetFrame(frame.Put()), S_OK);
  ComPtr<IStatusBar> bar, bar2;
  ASSERT_EQ(frame->GetStatusBar(bar.Put()), S_OK);
  frame->GetStatusBar(bar2.Put());
  // Repeated requests must answer the same status bar object, and text set through it must show up
  // in the host's own StatusText.
  EXPECT_EQ(bar.Get(), bar2.Get());
  Bstr text("Checking geometry...");
  bar->SetText(text);
  EXPECT_EQ(m_app->StatusText(), "Checking geometry...");
}

TEST_F(HostTest, MessageBoxesAreAnsweredByTheUserAgent) {
  platform::ScriptedUserAgent agent;
  agent.ExpectMessageBox(IDNO, "Continue");
  platform::ScopedUserAgent scope(agent);
  Bstr text("Continue with the check?");
  long answer = 0;
  ASSERT_EQ(m_app->SendMsgToUser2(text, kMsgQuestion, kMsgYesNo, &answer), S_OK);
  EXPECT_EQ(answer, kAnswerNo);
  ASSERT_EQ(agent.Events().size(), 1u);
  // The type combines buttons and icon in one number, and the masks separate them: MB_YESNO (0x4)
  // with MB_ICONQUESTION (0x20) gives 0x24, of which 0xF keeps the buttons and 0xF0 the icon.
  EXPECT_EQ(agent.Events()[0].type & MB_TYPEMASK, MB_YESNO);
  EXPECT_EQ(agent.Events()[0].type & MB_ICONMASK, MB_ICONQUESTION);
  // Without a script the default button answers.
  long second = 0;
  m_app->SendMsgToUser2(text, kMsgInfo, kMsgOkCancel, &second);
  EXPECT_EQ(second, kAnswerOk);
}

TEST_F(HostTest, MenusAndToolbarsAreKept) {
  Bstr menu("Halvory@Tools"), item("Check@Halvory@Tools"), cb("Ostrelou@OnCheck@UpdateMenuState,Checks");
  long r = 0;
  m_app->AddMenu(kDocPart, menu, 5, &r);
  m_app->AddMenuItem(kDocPart, item, -1, cb, &r);
  ASSERT_EQ(m_app->Menus().size(), 2u);
  // The callback is kept as one string, including the part after the comma, and is not split when
  // the item is added.
  EXPECT_EQ(m_app->Menus()[1].callback, "Ostrelou@OnCheck@UpdateMenuState,Checks");
  VARIANT_BOOL ok = 0;
  m_app->RemoveMenu(kDocPart, item, cb, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // The first removal took the entry away, so the same request now finds nothing and reports it
  // through ok.
  m_app->RemoveMenu(kDocPart, item, cb, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  long id = 0;
  Bstr mod("Ostrelo"), title("Halvory");
  m_app->AddToolbar(mod, title, 0, 0, 0, 7, &id);
  EXPECT_GT(id, 0);
  m_app->AddToolbarItem(mod, id, 0, cb, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  m_app->RemoveToolbar(mod, id, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
}

// Covers the life of an add-in from loading to unloading. The outcome is in result, with 0 for
// done and 1 for refused or failed, and the add-in's own lines in the journal show what reached
// it.
TEST_F(HostTest, AddInIsLoadedStartedAndStopped) {
  Bstr path(HALVORY_TEST_ADDIN);
  long result = -1;
  ASSERT_EQ(m_app->LoadAddIn(path, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m_app->Journal(), (std::vector<std::string>{"test add-in started", "cookie 1"}));
  Bstr progId("test.addin");
  ComPtr<IDispatch> object;
  ASSERT_EQ(m_app->GetAddInObject(progId, object.Put()), S_OK);
  ASSERT_TRUE(object);

  // The call-back request reaches the add-in that owns the cookie, by method name.
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 6);
  // The host picks the add-in by the cookie at index 4 and the method by the name at index 5. The
  // "1234" at index 2 comes back in the journal as "help 1234", which shows that the arguments
  // were passed on.
  const char* texts[] = {"1", "help.chm", "1234", "", "1", "HelpErrCallback"};
  for (LONG i = 0; i < 6; ++i) {
    BSTR b = SysAllocString(texts[i]);
    // SafeArrayPutElement stores a copy of the string, so the local one has to be freed in each
    // round.
    SafeArrayPutElement(psa, &i, b);
    SysFreeString(b);
  }
  com::Variant args = com::Variant::Array(psa, VT_BSTR);
  // Preset to false, so the true below can only come from the add-in's answer.
  com::Variant answer = com::Variant::Bool(false);
  ASSERT_EQ(m_app->CallBack(99995, &args, &answer), S_OK);
  EXPECT_EQ(answer.vt, VT_BOOL);
  EXPECT_EQ(answer.boolVal, VARIANT_TRUE);
  EXPECT_EQ(m_app->Journal().back(), "help 1234");
  // An unknown cookie fails and leaves the result.
  LONG four = 4;
  BSTR other = SysAllocString("9");
  // Replaces just the cookie in the same array. No add-in has cookie 9, while method name and
  // arguments are still valid, so the cookie alone causes the failure.
  SafeArrayPutElement(args.parray, &four, other);
  SysFreeString(other);
  com::Variant untouched = com::Variant::Bool(false);
  EXPECT_EQ(m_app->CallBack(99995, &args, &untouched), E_INVALIDARG);
  EXPECT_EQ(untouched.boolVal, VARIANT_FALSE);

  // While a macro holds the add-in's object the add-in stays, and stays reachable: the host
  // keeps its own reference through the refusal.
  m_app->UnloadAddIn(path, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m_app->Journal().back(), "test add-in stays");
  EXPECT_EQ(m_app->AddIns(), (std::vector<std::string>{HALVORY_TEST_ADDIN}));
  BSTR cookieOne = SysAllocString("1");
  // Puts the valid cookie back before calling again; with the 9 still in place the call would fail
  // for the wrong reason.
  SafeArrayPutElement(args.parray, &four, cookieOne);
  SysFreeString(cookieOne);
  answer = com::Variant::Bool(false);
  ASSERT_EQ(m_app->CallBack(99995, &args, &answer), S_OK);
  EXPECT_EQ(answer.boolVal, VARIANT_TRUE);
  EXPECT_EQ(m_app->Journal().back(), "help 1234");
  // Drops the outside reference that made the add-in refuse, so the same unload request now goes
  // through.
  object.Reset();

  m_app->UnloadAddIn(path, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m_app->Journal().back(), "test add-in stopped");
  Bstr missing(m_dir.File("nothing.so"));
  m_app->LoadAddIn(missing, &result);
  EXPECT_EQ(result, 1);
  EXPECT_NE(m_app->LastError().find("nothing.so"), std::string::npos);
}

TEST_F(HostTest, RegisteredAddInsStartAsTheHostStartsThem) {
  ScopedTestRegistry registry(m_dir.File("registry.sqlite"));
  const CLSID clsid = com::Guid("{5B0C4E7A-2D51-4A0B-9C1E-7D3F6A1B2C3D}");
  // Two entries are needed: the class registration leads from the CLSID to the library, and the
  // key below the host's Applications branch puts that CLSID on the list of add-ins to start.
  ASSERT_EQ(com::RegisterInprocServer(clsid, "Test.AddIn", "test add-in", HALVORY_TEST_ADDIN), S_OK);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Applications\\Test AddIn", &key), ERROR_SUCCESS);
  const std::string text = com::GuidToString(clsid);
  // The size of a REG_SZ value includes the terminating zero, hence the + 1.
  RegSetValueEx(key, "CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
  RegCloseKey(key);
  EXPECT_EQ(m_app->LoadRegisteredAddIns(), 1);
  EXPECT_EQ(m_app->Journal().front(), "test add-in started");
  EXPECT_EQ(m_app->AddIns(), (std::vector<std::string>{HALVORY_TEST_ADDIN}));
  EXPECT_FALSE(m_app->LoadAddInByClass("No.Such.Class"));
  EXPECT_NE(m_app->LastError().find("No.Such.Class"), std::string::npos);
}

// A registry that cannot be read says so in the host's message, instead of reading as one
// without the add-in.
TEST_F(HostTest, AnUnreadableRegistryIsNamedInTheHostsMessage) {
  const std::string path = m_dir.File("registry.sqlite");
  // A page of plain letters lacks the header of a SQLite database, so the file exists but cannot
  // be read as one. It has to be in place before the test registry is pointed at it.
  WriteAll(path, std::string(4096, 'g'));
  ScopedTestRegistry registry(path);
  EXPECT_FALSE(m_app->LoadAddInByClass("Halvory.HalvoryApp"));
  EXPECT_NE(m_app->LastError().find("Halvory.HalvoryApp: the registry cannot be read: registry database '" + path),
            std::string::npos)
      << m_app->LastError();
  EXPECT_EQ(m_app->LastError().find("no such add-in class"), std::string::npos) << m_app->LastError();
  // The count is 0, just as with a registry that lists no add-ins, so the message is what tells
  // the two apart.
  EXPECT_EQ(m_app->LoadRegisteredAddIns(), 0);
  EXPECT_NE(m_app->LastError().find("the registered add-ins cannot be read: registry database '" + path),
            std::string::npos)
      << m_app->LastError();
}

TEST_F(HostTest, ClosingAnAssemblyClosesTheModelsItOpened) {
  OpenSample("bracket-pin.crvasm");
  // The assembly and the two parts it loaded make three documents.
  EXPECT_EQ(m_app->Documents().size(), 3u);
  HostDocument* visiblePart = OpenSample("pin.crvprt");  // already open: becomes visible
  EXPECT_EQ(m_app->Documents().size(), 3u);
  EXPECT_TRUE(visiblePart->Visible());
  Bstr title("bracket-pin.crvasm");
  // The bracket was open only on behalf of the assembly and closes with it. The pin was opened by
  // name in between and is visible, so it stays as the one remaining document.
  EXPECT_EQ(m_app->CloseDoc(title), S_OK);
  ASSERT_EQ(m_app->Documents().size(), 1u);
  EXPECT_EQ(m_app->Documents()[0]->Title(), "pin.crvprt");
}

TEST_F(HostTest, ObjectsOfAClosedDocumentFailCleanly) {
  HostDocument* part = OpenSample("bracket.crvprt");
  ComPtr<IFeature> feature;
  ASSERT_EQ(part->FirstFeature(feature.Put()), S_OK);
  // Feature and document are held across the close, as a client with old pointers would do. Calls
  // on them must answer E_UNEXPECTED, and the name pointer must stay null.
  ComPtr<IModelDoc2> keep(part->AsModelDoc2());
  m_app->CloseDocument(part);
  BSTR name = nullptr;
  EXPECT_EQ(feature->GetName(&name), E_UNEXPECTED);
  EXPECT_EQ(name, nullptr);
  IFeature* next = nullptr;
  EXPECT_EQ(keep->GetFeatureManager(reinterpret_cast<IFeatureManager**>(&next)), E_UNEXPECTED);
}

}  // namespace
}  // namespace halvory::test
