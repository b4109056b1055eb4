// The suite's automation objects as macros and the host reach them.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "loader/IHalvory.h"
#include "loader/tests/LoaderFixture.h"
#include "platform/host/ICorvane.h"
#include "platform/win/Shell.h"

namespace halvory::test {
namespace {

using Automation = LoaderFixture;

struct ToolInterfaceCase {
  long toolId;
  const char* library;  // null: no object
  const char* entry;
};

TEST_F(Automation, GetToolInterfaceAsksTheRightEntryOfTheRightLibrary) {
  Install({"Parolex", "Sorvik", "Nuvanta", "Tabrino", "Tolvane", "Selvora", "Dabrino", "Weltham", "Folquin",
           "Lumetra", "Mirelle", "Ravinta"});
  ASSERT_TRUE(StartAddIn());
  const ToolInterfaceCase cases[] = {
      {0, "Parolex", "GetToolObject"}, {1, "Sorvik", "GetToolObject1"}, {2, "Nuvanta", "GetToolObject2"},
      {3, "Tolvane", "GetToolObject"}, {4, "Selvora", "GetToolObject"}, {5, nullptr, nullptr},
      {6, "Dabrino", "GetToolObject"}, {7, "Weltham", "GetToolObject"}, {8, nullptr, nullptr},
      {9, "Folquin", "GetToolObject"}, {10, "Lumetra", "GetToolObject"}, {11, nullptr, nullptr},
      {-1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Controls already logged their registration at start-up, so only the growth of the log
    // counts: Parolex goes from "DllRegisterServer;" to "DllRegisterServer;GetToolObject;", while
    // Tolvane starts from an empty log.
    std::string before = c.library ? FakeLog(c.library) : "";
    // Neither 0 nor 21, so either expected code proves that the loader wrote through the
    // by-reference argument.
    LONG error = -99;
    com::Variant errorArg;
    errorArg.vt = VT_BYREF | VT_I4;
    errorArg.plVal = &error;
    com::Variant result = Call("GetToolInterface", {com::Variant::Int(c.toolId), errorArg});
    SCOPED_TRACE(c.toolId);
    if (!c.library) {
      EXPECT_EQ(error, 21);
      // An id without a tool may leave the result empty or give a null object; both mean "nothing"
      // to a macro.
      EXPECT_TRUE(result.vt == VT_EMPTY || (result.vt == VT_DISPATCH && !result.pdispVal));
      continue;
    }
    EXPECT_EQ(error, 0);
    EXPECT_EQ(result.vt, VT_DISPATCH);
    EXPECT_NE(result.pdispVal, nullptr);
    EXPECT_EQ(FakeLog(c.library), before + c.entry + ";");
  }
  // The document compare control came with the controls it links against.
  for (const char* name : {"Sorvik", "Nuvanta", "Tabrino", "Parolex"}) EXPECT_TRUE(IsLoaded(name)) << name;
  // Tool libraries reached this way start themselves: no InitUserDLL3 from the loader.
  EXPECT_EQ(FakeLog("Tolvane"), "GetToolObject;");
}

// The installation has to follow the start here. The start-up registration loads these four in the
// same relative order, so with the files present earlier, loads.txt would show that order whether
// or not the request for tool 0 respected it.
TEST_F(Automation, TheDocumentCompareControlComesAfterTheControlsItLinksAgainst) {
  ASSERT_TRUE(StartAddIn());
  // Installed after the start: nothing of them was loaded for the registration.
  Install({"Parolex", "Sorvik", "Nuvanta", "Tabrino"});
  EXPECT_FALSE(std::filesystem::exists(Folder() + "loads.txt"));
  com::Variant object = Call("GetToolInterface", {com::Variant::Int(0)});
  ASSERT_EQ(object.vt, VT_DISPATCH);
  EXPECT_NE(object.pdispVal, nullptr);
  std::ifstream in(Folder() + "loads.txt");
  std::string loads((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(loads, "libSorvik.ocx.so\nlibNuvanta.ocx.so\nlibTabrino.ocx.so\nlibParolex.ocx.so\n");
}

TEST_F(Automation, TypedGettersAnswerSFalseWithoutTheToolAndTheTypedInterfaceWithIt) {
  Install({"Tolvane"});
  ASSERT_TRUE(StartAddIn());
  com::ComPtr<IHalvory> halvory;
  ASSERT_EQ(AddInObject()->QueryInterface(IID_OF(IHalvory), reinterpret_cast<void**>(halvory.Put())), S_OK);
  // A non-null marker that must never be dereferenced: S_FALSE counts as success in COM, so a
  // caller may go on to use the pointer, and the getter has to overwrite it with null.
  IDispatch* parolex = reinterpret_cast<IDispatch*>(0x1);
  EXPECT_EQ(halvory->Parolex(&parolex), S_FALSE);
  EXPECT_EQ(parolex, nullptr);
  com::ComPtr<IDispatch> tolvane;
  EXPECT_EQ(halvory->Tolvane(tolvane.Put()), S_OK);
  EXPECT_TRUE(tolvane);
  IDispatch* folquin = reinterpret_cast<IDispatch*>(0x1);
  EXPECT_EQ(halvory->FolquinDrawing(&folquin), S_FALSE);  // not installed either
  EXPECT_EQ(folquin, nullptr);
  long error = -1;
  com::ComPtr<IDispatch> none;
  EXPECT_EQ(halvory->GetToolInterface(8, &error, none.Put()), S_FALSE);
  EXPECT_EQ(error, 21);
  // The tool properties are read-only.
  for (DISPID property : {3, 6, 12})
    EXPECT_EQ(com::PutProperty(AddInObject(), property, com::Variant::Dispatch(nullptr), {}), DISP_E_EXCEPTION)
        << property;
  long state = -1;
  EXPECT_EQ(halvory->OnUpdateParolex(&state), S_OK);
  EXPECT_EQ(state, 1);  // no document
}

// One setter call and its answer: 0 for a value taken, 22 for one out of range. Angles are given
// in radians.
struct ToleranceCase {
  const char* method;
  double value;
  long expected;
};

TEST_F(Automation, TolerancesOutsideTheirRangeAreRefusedAndTheOthersForwarded) {
  Install({"Nuvanta"});
  ASSERT_TRUE(StartAddIn());
  // The angular limit lies on a degree scale while the setter takes radians: 1e-4 degree is passed
  // as about 1.75e-6 and accepted, 2e-4 degree as about 3.49e-6 and refused.
  const double degree = M_PI / 180.0;
  const ToleranceCase cases[] = {
      {"SetPositionTolerance", 0.01, 0},          {"SetPositionTolerance", 1e-8, 0},
      {"SetPositionTolerance", 0.011, 22},        {"SetPositionTolerance", 0.0, 22},
      {"SetPositionTolerance", std::nan(""), 22}, {"SetAngularTolerance", 1e-4 * degree, 0},
      {"SetAngularTolerance", 2e-4 * degree, 22}, {"SetAngularTolerance", 1e-8 * degree, 0},
  };
  com::Variant options = Call("GetOptions");
  ASSERT_EQ(options.vt, VT_DISPATCH);
  // Counts the accepted rows, four of the eight in this table; the library's log must show exactly
  // as many setter calls, so a refused value never reached it.
  int forwarded = 0;
  for (const auto& c : cases) {
    com::Variant answer;
    ASSERT_EQ(com::InvokeByName(options.pdispVal, c.method, DISPATCH_METHOD, {com::Variant::Double(c.value)}, &answer),
              S_OK);
    EXPECT_EQ(answer.lVal, c.expected) << c.method << " " << c.value;
    forwarded += c.expected == 0;
  }
  std::string log = FakeLog("Nuvanta");
  int calls = 0;
  // Stepping one character past each match keeps find from returning the same one forever.
  for (size_t pos = 0; (pos = log.find("APISet", pos)) != std::string::npos; ++pos) ++calls;
  EXPECT_EQ(calls, forwarded);
  com::Variant position;
  ASSERT_EQ(com::InvokeByName(options.pdispVal, "GetPositionTolerance", DISPATCH_METHOD, {}, &position), S_OK);
  // The last accepted position was 1e-8; the 0.011, 0.0 and NaN tried after it must not have
  // replaced it, so the order of the rows matters.
  EXPECT_DOUBLE_EQ(position.dblVal, 1e-8);
}

TEST_F(Automation, WithoutTheGeometryCompareControlTheOptionsAnswerMinusOne) {
  ASSERT_TRUE(StartAddIn());
  com::Variant options = Call("GetOptions");
  ASSERT_EQ(options.vt, VT_DISPATCH);
  com::Variant answer;
  ASSERT_EQ(com::InvokeByName(options.pdispVal, "SetPositionTolerance", DISPATCH_METHOD, {com::Variant::Double(0.001)},
                              &answer),
            S_OK);
  EXPECT_EQ(answer.lVal, -1);
  // The options object held by the macro keeps the host from unloading the add-in; read
  // twice, it stays usable while one of the two references is kept.
  com::Variant again = Call("GetOptions");
  ASSERT_EQ(again.vt, VT_DISPATCH);
  // Both reads give the same object, so the two variants are two references on one count, and
  // clearing the first still leaves the exit refused.
  EXPECT_EQ(again.pdispVal, options.pdispVal);
  auto exitDll = reinterpret_cast<int (*)()>(LoaderExport("ExitUserDLL"));
  EXPECT_EQ(exitDll(), 0);
  options.Clear();
  EXPECT_EQ(exitDll(), 0);
  LONG error = 0;
  com::Variant errorArg;
  errorArg.vt = VT_BYREF | VT_I4;
  errorArg.plVal = &error;
  ASSERT_EQ(com::InvokeByName(again.pdispVal, "GetPositionTolerance", DISPATCH_METHOD, {errorArg}, &answer), S_OK);
  // The getter has no separate status in its return value, so -1 arrives both as the tolerance and
  // in the by-reference error.
  EXPECT_EQ(answer.dblVal, -1);
  EXPECT_EQ(error, -1);
  again.Clear();
  EXPECT_EQ(exitDll(), 1);
}

// With 1 as first argument the second one decides: -1 gives true, 0 gives false. For 2 and 3 the
// answer is true with a second argument of 0.
TEST_F(Automation, AppCallbackAnswersByItsFirstArgument) {
  ASSERT_TRUE(StartAddIn());
  struct Case {
    short a, b;
    bool expected;
  } cases[] = {{1, -1, true}, {1, 0, false}, {3, 0, true}, {2, 0, true}};
  for (const auto& c : cases) {
    com::Variant answer = Call("appCallbackFunction", {com::Variant::Short(c.a), com::Variant::Short(c.b),
                                                       com::Variant::Dispatch(nullptr)});
    EXPECT_EQ(answer.vt, VT_BOOL);
    // VARIANT_TRUE is -1, not 1, so the value is compared with VARIANT_FALSE rather than with a
    // C++ true.
    EXPECT_EQ(answer.boolVal != VARIANT_FALSE, c.expected) << c.a << "," << c.b;
  }
  // One help call in total over the four callbacks, made through the host's own help and not
  // through the platform's request list.
  ASSERT_EQ(Ui().helpCalls.size(), 1u);
  EXPECT_EQ(Ui().helpCalls[0].topic, 1077);
  // The "lang" folder beside the loader's folder.
  EXPECT_EQ(Ui().helpCalls[0].file, LanguageFolder("english") + "HalvoryTools.chm");
}

TEST_F(Automation, AToolsHelpRequestReachesTheLoaderThroughTheHost) {
  ASSERT_TRUE(StartAddIn());
  // The list outlives a single call, so it is emptied first to make the count of one below mean
  // this request alone.
  platform::ClearHelpRequests();
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 6);
  std::string values[6] = {"1", "help.chm", "4242", "", std::to_string(Cookie()), "HelpErrCallback"};
  for (LONG i = 0; i < 6; ++i) {
    BSTR b = SysAllocStringFrom(values[i]);
    SafeArrayPutElement(texts, &i, b);
    // SafeArrayPutElement stores its own copy of a BSTR, so the local string is freed on each
    // turn.
    SysFreeString(b);
  }
  com::Variant arguments = com::Variant::Array(texts, VT_BSTR);
  com::Variant result = com::Variant::Bool(false);
  ASSERT_EQ(m_host->CallBack(99995, &arguments, &result), S_OK);
  EXPECT_NE(result.boolVal, VARIANT_FALSE);
  auto requests = platform::HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  // The third text, "4242", comes back as the numeric context. The file is the suite's
  // Halvory.chm, although the second text named "help.chm".
  EXPECT_EQ(requests[0].context, 4242u);
  EXPECT_NE(requests[0].file.find("Halvory.chm"), std::string::npos);
}

}  // namespace
}  // namespace halvory::test
