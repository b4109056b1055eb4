// The control base through a real control module (tests/TestControl.cpp): its registration,
// creation through the class registry, calls by dispatch id and by name (the table's and the
// type library's), its event heard by a sink, in-place activation in a window, and when its
// module may be unloaded.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "platform/com/ClassRegistry.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/UserAgent.h"
#include "platform/mfc/tests/TestControlIds.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace halvory::test {
namespace {

using com::ComPtr;
using com::Variant;

// Reads a key's default value under HKEY_CLASSES_ROOT. The two markers keep three cases apart:
// "<missing>" when the key cannot be opened, "<no value>" when the read fails, and an empty string
// for a value that is there but empty.
std::string ReadDefault(const std::string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
  char buffer[1024] = {};
  DWORD size = sizeof buffer, type = 0;
  LSTATUS s = RegQueryValueEx(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(h);
  return s == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

// Asks the object itself for a member's id and turns any failure into DISPID_UNKNOWN, so tests can
// compare ids directly.
DISPID IdOf(IDispatch* d, const char* name) {
  // The lookup takes pointers to writable characters, so the name is copied first.
  std::string n = name;
  LPOLESTR names[1] = {n.data()};
  DISPID id = 0;
  return SUCCEEDED(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) ? id : DISPID_UNKNOWN;
}

// Same lookup as IdOf, but put to the type information, which answers from the type library alone.
DISPID TypeLibIdOf(ITypeInfo* info, const char* name) {
  std::string n = name;
  LPOLESTR names[1] = {n.data()};
  MEMBERID id = 0;
  return SUCCEEDED(info->GetIDsOfNames(names, 1, &id)) ? id : DISPID_UNKNOWN;
}

using CanUnload = HRESULT (*)();

// Registers the control module before each test and unregisters it afterwards. The registry member
// is constructed before SetUp runs, so registration goes to the test's own registry file.
class TestControlModule : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(com::RegisterServer(MFC_TEST_CONTROL_PATH), S_OK); }
  void TearDown() override {
    // Expects the module to be registered still, so a test that unregisters it has to register it
    // again before it ends.
    EXPECT_EQ(com::UnregisterServer(MFC_TEST_CONTROL_PATH), S_OK);
    // Runs after the test body, when its local interface pointers have been released and the
    // module can be let go.
    CoFreeUnusedLibraries();
  }
  // Finds the module's DllCanUnloadNow without loading the module, so the answer is null until
  // something such as Make has loaded it.
  CanUnload Unloadable() {
    HMODULE module = GetModuleHandle(MFC_TEST_CONTROL_PATH);
    return module ? reinterpret_cast<CanUnload>(GetProcAddress(module, "DllCanUnloadNow")) : nullptr;
  }
  // Goes from the ProgID to the CLSID and on to a new object, so it needs the registration from
  // SetUp. A failure here does not stop the test and may leave the pointer empty, which is why
  // callers assert on the result.
  ComPtr<IDispatch> Make() {
    ComPtr<IDispatch> control;
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(kTestCtrlProgId, &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_OF(IDispatch),
                               reinterpret_cast<void**>(control.Put())),
              S_OK);
    return control;
  }
  TestFolder m_folder;
  // Must follow m_folder: its path is built from the folder, and reverse destruction ends the
  // registry before the folder.
  ScopedTestRegistry m_registry{m_folder / "registry.sqlite"};
};

TEST_F(TestControlModule, RegistersTheControlThePageAndTheTypeLibrary) {
  const std::string cls = "CLSID\\" + com::GuidToString(CLSID_TestCtrl);
  // The path is expected in resolved form, so the build's path is made canonical before it is
  // compared.
  const std::string path = std::filesystem::canonical(MFC_TEST_CONTROL_PATH).string();
  // The Control key is expected to exist with an empty value, which ReadDefault tells apart from a
  // missing key.
  const std::pair<std::string, std::string> expected[] = {
      {cls, "Test Control"},
      {cls + "\\ProgID", kTestCtrlProgId},
      {cls + "\\InprocServer32", path},
      {cls + "\\Control", ""},
      {cls + "\\MiscStatus\\1", "131473"},
      {cls + "\\ToolboxBitmap32", path + ", 1"},
      {cls + "\\TypeLib", com::GuidToString(LIBID_TestCtrlLib)},
      {cls + "\\Version", "1.0"},
      {"CLSID\\" + com::GuidToString(CLSID_TestPage), "Test Property Page"},
      {std::string(kTestPageProgId) + "\\CLSID", com::GuidToString(CLSID_TestPage)},
      {"TypeLib\\" + com::GuidToString(LIBID_TestCtrlLib) + "\\1.0", "Test control module"},
      {"TypeLib\\" + com::GuidToString(LIBID_TestCtrlLib) + "\\1.0\\0\\linux64", path},
      {"Interface\\" + com::GuidToString(DIID_DTestCtrl), "_DTestCtrl"},
      {"Interface\\" + com::GuidToString(DIID_DTestCtrlEvents), "_DTestCtrlEvents"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(ReadDefault(key), value) << key;
  // Not insertable: only classes registered so say so.
  EXPECT_EQ(ReadDefault(cls + "\\Insertable"), "<missing>");

  ASSERT_EQ(com::UnregisterServer(MFC_TEST_CONTROL_PATH), S_OK);
  for (const std::string& key : {cls, std::string(kTestCtrlProgId), "TypeLib\\" + com::GuidToString(LIBID_TestCtrlLib),
                                 "Interface\\" + com::GuidToString(DIID_DTestCtrl)})
    EXPECT_EQ(ReadDefault(key), "<missing>") << key;
  // Restores the registration so that the unregistering in TearDown succeeds.
  ASSERT_EQ(com::RegisterServer(MFC_TEST_CONTROL_PATH), S_OK);
}

TEST_F(TestControlModule, CalledByIdByTableNameAndByTypeLibraryName) {
  ComPtr<IDispatch> control = Make();
  ASSERT_TRUE(control);
  // The table's names, and the type library's where the table names a member otherwise.
  EXPECT_EQ(IdOf(control.Get(), "countitems"), kTestCountItems);
  // Two names lead to one id: "CountItems" from the table, matched above in lower case, and
  // "ItemCount" from the type library.
  EXPECT_EQ(IdOf(control.Get(), "ItemCount"), kTestCountItems);
  EXPECT_EQ(IdOf(control.Get(), "TableOnly"), kTestTableOnly);
  EXPECT_EQ(IdOf(control.Get(), "Nothing"), DISPID_UNKNOWN);

  UINT count = 0;
  ASSERT_EQ(control->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(control->GetTypeInfo(0, 0, info.Put()), S_OK);
  // The type library knows its own names only.
  EXPECT_EQ(TypeLibIdOf(info.Get(), "ItemCount"), kTestCountItems);
  EXPECT_EQ(TypeLibIdOf(info.Get(), "CountItems"), DISPID_UNKNOWN);
  EXPECT_EQ(TypeLibIdOf(info.Get(), "TableOnly"), DISPID_UNKNOWN);
  BSTR name = nullptr;
  UINT got = 0;
  ASSERT_EQ(info->GetNames(kTestCountItems, &name, 1, &got), S_OK);
  EXPECT_EQ(com::ToString(name), "ItemCount");
  SysFreeString(name);
  // The id is valid for the control but absent from the type library, so its type information
  // cannot name it.
  EXPECT_EQ(info->GetNames(kTestTableOnly, &name, 1, &got), TYPE_E_ELEMENTNOTFOUND);
  GUID iid{};
  ASSERT_EQ(info->GetGuid(&iid), S_OK);
  EXPECT_EQ(iid, DIID_DTestCtrl);

  Variant result;
  // Calling by id works although the type library does not know this member.
  ASSERT_EQ(com::InvokeMember(control.Get(), kTestTableOnly, DISPATCH_METHOD, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 4);
  ASSERT_EQ(com::InvokeByName(control.Get(), "ItemCount", DISPATCH_METHOD, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 0);  // not started: no panel yet
  // The dispatch interface's own id answers the same object.
  ComPtr<IUnknown> dual;
  EXPECT_EQ(control->QueryInterface(DIID_DTestCtrl, reinterpret_cast<void**>(dual.Put())), S_OK);
}

TEST_F(TestControlModule, ActivatedInAWindowItsEventIsHeardAndItsModuleStaysWhileItLives) {
  ComPtr<IDispatch> control = Make();
  ASSERT_TRUE(control);
  // Has to come after Make, since the module must be loaded before its export can be found.
  CanUnload canUnload = Unloadable();
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_FALSE);

  std::vector<DISPID> heard;
  // Attach takes over the reference that new created, without adding one. The callback holds heard
  // by reference, so heard is declared first and outlives the sink.
  auto sink = ComPtr<com::EventSink>::Attach(new com::EventSink(DIID_DTestCtrlEvents, [&](com::DispatchCall& c) {
    heard.push_back(c.Id());
    return S_OK;
  }));
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  // The cookie identifies this connection and is needed for Unadvise below.
  ASSERT_EQ(com::ConnectSink(control.Get(), DIID_DTestCtrlEvents, sink.Get(), point, cookie), S_OK);

  CWnd container;
  ASSERT_TRUE(container.Create(nullptr, "container", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0));
  ComPtr<IOleObject> ole;
  ASSERT_EQ(control->QueryInterface(IID_OF(IOleObject), reinterpret_cast<void**>(ole.Put())), S_OK);
  CRect bounds(0, 0, 320, 240);
  // Activation creates the control's window inside the container, so the container's window must
  // already exist.
  ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, container.GetSafeHwnd(), &bounds), S_OK);
  ComPtr<IOleInPlaceObject> inPlace;
  ASSERT_EQ(control->QueryInterface(IID_OF(IOleInPlaceObject), reinterpret_cast<void**>(inPlace.Put())), S_OK);
  HWND window = nullptr;
  ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
  CWnd* controlWindow = CWnd::FromHandle(window);
  ASSERT_NE(controlWindow, nullptr);
  EXPECT_EQ(controlWindow->GetParent(), &container);

  Variant started;
  ASSERT_EQ(com::InvokeMember(control.Get(), kTestStart, DISPATCH_METHOD, {}, &started), S_OK);
  EXPECT_EQ(started.vt, VT_BOOL);
  // Compared with VARIANT_FALSE because VARIANT_TRUE is -1, not 1.
  EXPECT_NE(started.boolVal, VARIANT_FALSE);
  // Escape in the panel's edit passes the control's pre-translation, which fires the event.
  CWnd* edit = nullptr;
  // The edit is a grandchild of the control's window, so each child is asked for it in turn.
  for (CWnd* child : controlWindow->GetChildren())
    if (CWnd* e = child->GetDlgItem(kPanelEdit)) edit = e;
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->UserPressKey(VK_ESCAPE));
  // Comparing the whole list proves that the key fired the event exactly once and that no other
  // event came before it.
  EXPECT_EQ(heard, std::vector<DISPID>{kTestEndEvent});

  // Closing destroys the control's window; the control lives on, and so does its module.
  EXPECT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
  // The raw handle was saved before closing, so it can still be tested once the window is gone.
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(canUnload(), S_FALSE);
  // Disconnects the sink while the control still exists. The four pointers reset next each hold a
  // reference, and all must go before the module answers S_OK.
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  point.Reset();
  inPlace.Reset();
  ole.Reset();
  control.Reset();
  EXPECT_EQ(canUnload(), S_OK);

  // A client's lock on the class object keeps the module too.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_TestCtrl, CLSCTX_INPROC_SERVER, nullptr, IID_OF(IClassFactory),
                             reinterpret_cast<void**>(factory.Put())),
            S_OK);
  // The lock is what counts here: after the matching unlock the module answers S_OK although
  // factory is still held.
  factory->LockServer(TRUE);
  EXPECT_EQ(canUnload(), S_FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(canUnload(), S_OK);
  ComPtr<IUnknown> aggregated;
  // The sink serves only as some non-null outer object; the class refuses to be part of another
  // object.
  EXPECT_EQ(factory->CreateInstance(static_cast<IUnknown*>(sink.Get()), IID_OF(IUnknown),
                                    reinterpret_cast<void**>(aggregated.Put())),
            CLASS_E_NOAGGREGATION);
}

// Puts a plain text file where the registry database should be, so that writes fail, and checks
// how the module and the registration helpers report it.
TEST(ControlRegistration, FailingStepsAnswerTheirSelfRegistrationCodes) {
  TestFolder folder;
  const std::string bad = folder / "not-a-registry.sqlite";
  {
    // The enclosing block closes the stream, so the text is in the file before the registry is
    // pointed at it.
    std::ofstream out(bad, std::ios::binary);
    out << "no database";
  }
  ScopedTestRegistry registry(bad);
  // The type library's entries are written first; they fail first.
  EXPECT_EQ(com::RegisterServer(MFC_TEST_CONTROL_PATH), SELFREG_E_TYPELIB);
  EXPECT_FALSE(AfxOleRegisterControlClass(CLSID_TestCtrl, kTestCtrlProgId, "x", 1, 0, 0, LIBID_TestCtrlLib, 1, 0,
                                          "/opt/halvory/libTest.so"));
  EXPECT_FALSE(AfxOleRegisterPropertyPageClass(CLSID_TestPage, kTestPageProgId, "x", "/opt/halvory/libTest.so"));
  // No module file: nothing is written.
  EXPECT_FALSE(AfxOleRegisterTypeLib(LIBID_TestCtrlLib, 1, 0, "x", {}, ""));
}

// A registry that takes the type library's entries but refuses the control class's key: each
// direction of the module's self-registration names the class step, after the type library's
// step went through.
TEST(ControlRegistration, ARefusedClassKeyAnswersTheClassCode) {
  struct Case {
    const char* name;
    // A format with one %s, which receives the control's class GUID.
    const char* trigger;  // refuses writes to the control class's key
    // Unregistering needs an existing class key for its delete to hit; registering needs the key
    // absent so that an insert takes place.
    bool registerFirst;
    HRESULT (*step)(const std::string&);
  };
  const Case cases[] = {
      {"register", "BEFORE INSERT ON keys WHEN NEW.name = '%s' COLLATE NOCASE", false,
       [](const std::string& m) { return com::RegisterServer(m); }},
      {"unregister", "BEFORE DELETE ON keys WHEN OLD.name = '%s' COLLATE NOCASE", true,
       [](const std::string& m) { return com::UnregisterServer(m); }},
  };
  const std::string clsid = com::GuidToString(CLSID_TestCtrl);
  const std::string lib = "TypeLib\\" + com::GuidToString(LIBID_TestCtrlLib) + "\\1.0";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    const std::string path = folder / "registry.sqlite";
    ScopedTestRegistry registry(path);
    // Done in both cases, because the trigger can only be created once the keys table exists.
    ASSERT_EQ(com::RegisterServer(MFC_TEST_CONTROL_PATH), S_OK);  // makes the database
    if (!c.registerFirst) {
      // Takes the entries out again but leaves the table, so the later registration has to insert
      // the class key anew.
      ASSERT_EQ(com::UnregisterServer(MFC_TEST_CONTROL_PATH), S_OK);
    }
    // Comes before the test opens the database file itself, so that the step under test starts
    // again on a file that already holds the trigger.
    platform::ResetRegistryForTests();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char trigger[512];
    std::snprintf(trigger, sizeof trigger, c.trigger, clsid.c_str());
    // The trigger is stored in the database file, so it also applies to the module's later writes.
    // RAISE(ABORT) makes the matching insert or delete fail, while keys with other names pass.
    const std::string sql =
        std::string("CREATE TRIGGER refuse_class ") + trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    // Does not end the test on failure, so the handle is closed in either case.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    EXPECT_EQ(c.step(MFC_TEST_CONTROL_PATH), SELFREG_E_CLASS);
    // The type library's step ran first: written when registering, removed when unregistering.
    EXPECT_EQ(ReadDefault(lib), c.registerFirst ? "<missing>" : "Test control module");
  }
}

// A control's About box built in code: its caption and text name the control, Enter ends it
// with OK, and Esc (nobody answering) with Cancel.
TEST(ControlAboutBox, NamesTheControlAndEndsAsTheUserAnswers) {
  struct Case {
    const char* name;
    bool pressOk;
    INT_PTR result;
  };
  // The third name holds "&", "<" and ">", which must come through unchanged in both the caption
  // and the text.
  for (const Case& c : {Case{"Ketrova", true, IDOK}, Case{"Ravinta", false, IDCANCEL}, Case{"A & <b>", true, IDOK}}) {
    SCOPED_TRACE(c.name);
    platform::ScriptedUserAgent agent;
    platform::ScopedUserAgent scope(agent);
    std::vector<std::string> texts;
    bool defaultOk = false;
    platform::DialogScript script(1);
    // Runs while the box is open and walks its child windows in order, gathering their texts and
    // noting whether OK is the default button.
    script.Do([&](CDialog& dialog) {
      for (CWnd* w = dialog.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
        CString text;
        w->GetWindowText(text);
        texts.push_back(text.str());
        if (w->GetDlgCtrlID() == IDOK) defaultOk = (w->GetStyle() & BS_DEFPUSHBUTTON) != 0;
      }
    });
    // Without this click the script leaves the box unanswered, and the expected result is
    // IDCANCEL.
    if (c.pressOk) script.Click(IDOK);
    agent.ExpectDialog(script);
    EXPECT_EQ(RunControlAboutBox(c.name), c.result);
    EXPECT_TRUE(agent.Problems().empty());
    // Comparing the whole list also fixes the number of child windows at two: the text, then the
    // OK button.
    EXPECT_EQ(texts, (std::vector<std::string>{std::string(c.name) + " Control, Version 1.0", "OK"}));
    EXPECT_TRUE(defaultOk);
    ASSERT_EQ(agent.Events().size(), 1u);
    EXPECT_EQ(agent.Events()[0].text, std::string("About ") + c.name + " Control");
  }
}

}  // namespace
}  // namespace halvory::test
