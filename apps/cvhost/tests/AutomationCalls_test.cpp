// cvhost's calls on objects an add-in hands out (with out-values) and its play-back of macro
// journals, against an automation object registered with the host in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/com/Dispatch.h"

namespace halvory::test {
namespace {

using com::DispatchCall;

// The tool object: counts with a status out-value, out-values of several kinds, a method that
// takes a value, and a text echo. Every call that runs is counted.
class GaugeTool final : public com::DispatchObject<GaugeTool, IDispatch> {
 public:
  // Each handler raises this before it reads an argument, so a count of 0 after a failed script
  // line shows that the refusal came before any handler was entered.
  int calls = 0;
  // The table is built once, on the first call, and shared by all tools. That is why the handlers
  // capture nothing and reach their object through self.
  static const com::DispatchTable<GaugeTool>& GetDispatchTable() {
    static const auto table = [] {
      com::DispatchTable<GaugeTool> t;
      // The result is a plain number, which the journal tests also use as an answer that cannot be
      // stored with Set.
      t.Method(1, "Init", {}, [](GaugeTool& self, DispatchCall& call) {
        ++self.calls;
        call.SetResult(LONG(0));
        return S_OK;
      });
      // The script supplies the threshold alone; the by-reference status is filled here and
      // printed after "out:". A threshold of 0 takes the refused branch, giving result 0 and
      // status 8008.
      t.Method(2, "GetShortEdgesCount", {VT_R8, VT_BYREF | VT_I4}, [](GaugeTool& self, DispatchCall& call) {
        ++self.calls;
        double threshold = 0;
        call.GetDouble(0, threshold);
        const bool accepted = threshold > 0;
        *call.Arg(1)->plVal = accepted ? 0 : 8008;
        // Rounding matters because 0.0001 has no exact binary form: the product with 1e5 may fall
        // just under 10, and a plain cast to LONG would then give 9.
        call.SetResult(LONG(accepted ? std::lround(threshold * 1e5) : 0));
        return S_OK;
      });
      // One value goes in and three of different types come out. They print in parameter order, so
      // "bolt" gives "edge bolt", 2.5, True after the result 3.
      t.Method(3, "Describe", {VT_BSTR, VT_BYREF | VT_BSTR, VT_BYREF | VT_R8, VT_BYREF | VT_BOOL},
               [](GaugeTool& self, DispatchCall& call) {
                 ++self.calls;
                 std::string name;
                 call.GetText(0, name);
                 *call.Arg(1)->pbstrVal = SysAllocStringFrom("edge " + name);
                 *call.Arg(2)->pdblVal = 2.5;
                 *call.Arg(3)->pboolVal = VARIANT_TRUE;
                 call.SetResult(LONG(3));
                 return S_OK;
               });
      // Multiplying by ten makes the argument visible in the result, so a test can tell which call
      // produced a line: 4 gives 40 and 2 gives 20.
      t.Method(4, "Scale", {VT_I4}, [](GaugeTool& self, DispatchCall& call) {
        ++self.calls;
        LONG n = 0;
        call.GetInt(0, n);
        call.SetResult(LONG(n * 10));
        return S_OK;
      });
      // Returning the length shows how quoting and joining were resolved before the call, since a
      // quote mark left doubled or a lost character changes the number.
      t.Method(5, "Length", {VT_BSTR}, [](GaugeTool& self, DispatchCall& call) {
        ++self.calls;
        std::string text;
        call.GetText(0, text);
        call.SetResult(LONG(text.size()));
        return S_OK;
      });
      // Arrays as results and as out-values: names (one holding a comma), numbers in variants.
      t.Method(6, "Names", {}, [](GaugeTool& self, DispatchCall& call) {
        ++self.calls;
        // Lower bound 0 with two elements, so i has to start at 0 and match the array's own index.
        SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 0, 2);
        LONG i = 0;
        for (const char* name : {"Boss-Extrude1, left", "Cut-Extrude2"}) {
          BSTR text = SysAllocStringFrom(name);
          SafeArrayPutElement(names, &i, text);
          // SafeArrayPutElement stores its own copy of a BSTR, so the local string must be freed
          // on every pass or it leaks.
          SysFreeString(text);
          ++i;
        }
        call.SetResult(com::Variant::Array(names, VT_BSTR));
        return S_OK;
      });
      t.Method(7, "Spans", {VT_I4, VT_BYREF | VT_VARIANT}, [](GaugeTool& self, DispatchCall& call) {
        ++self.calls;
        LONG count = 0;
        call.GetInt(0, count);
        // The lower bound is 1 here, unlike in Names, so the loop counter is used directly as the
        // index. A count of 0 gives a valid empty array and skips the loop, which prints as [].
        SAFEARRAY* spans = SafeArrayCreateVector(VT_VARIANT, 1, ULONG(count));
        for (LONG i = 1; i <= count; ++i) {
          // The second element is an integer among doubles, so the printer has to look at each
          // element's own type. A count of 3 gives 0.5, 7, 1.5.
          com::Variant value = i == 2 ? com::Variant::Int(7) : com::Variant::Double(i * 0.5);
          SafeArrayPutElement(spans, &i, &value);
        }
        VARIANT* out = call.Arg(1)->pvarVal;
        // Whatever the caller left in the out-value is released before the type and pointer are
        // overwritten; afterwards the array belongs to that variant, so it is not destroyed here.
        VariantClear(out);
        out->vt = VT_ARRAY | VT_VARIANT;
        out->parray = spans;
        call.SetResult(LONG(0));
        return S_OK;
      });
      // Any value back as it came: objects and arrays of them print by name.
      t.Method(8, "Echo", {VT_VARIANT}, [](GaugeTool& self, DispatchCall& call) {
        ++self.calls;
        call.SetResult(com::Variant(*call.Arg(0)));
        return S_OK;
      });
      return t;
    }();
    return table;
  }
};

// The add-in's object: the tool as a property.
class GaugeAddIn final : public com::DispatchObject<GaugeAddIn, IDispatch> {
 public:
  com::ComPtr<GaugeTool> tool = com::ComPtr<GaugeTool>::Attach(new GaugeTool);
  static const com::DispatchTable<GaugeAddIn>& GetDispatchTable() {
    static const auto table = [] {
      com::DispatchTable<GaugeAddIn> t;
      t.Property(
          7, "Tolvane",
          [](GaugeAddIn& self, DispatchCall& call) {
            // The tool goes out as a bare IDispatch, so the next part of a path such as
            // Tolvane.Scale has to be looked up by name on it.
            call.SetResult(static_cast<IDispatch*>(self.tool.Get()));
            return S_OK;
          },
          nullptr);
      return t;
    }();
    return table;
  }
};

// What is left of one run, held by value so that tests can examine it after the host has been shut
// down.
struct GaugeRun {
  bool ok;
  std::string out, err;
  int calls;
};

// Plays a script against a new host with a new add-in object, so no open document, journal or call
// count carries over from one run to the next.
GaugeRun RunWithGauges(const std::string& text) {
  auto app = host::CreateHostApplication();
  auto addIn = com::ComPtr<GaugeAddIn>::Attach(new GaugeAddIn);
  // Journals must pass this same name to GetAddInObject to reach the add-in; scripts reach its
  // members directly, as in "call Tolvane.Scale 4".
  BSTR progId = SysAllocStringFrom("Test.Gauges");
  long cookie = 0;
  app->SetAddInCallbackInfo(progId, 0, static_cast<IDispatch*>(addIn.Get()), &cookie);
  SysFreeString(progId);
  std::ostringstream out, err;
  bool ok;
  {
    // The runner is built on references to the host and both streams, so the inner scope ends its
    // life before Shutdown and before the streams are read.
    cvhost::ScriptRunner runner(*app, out, err);
    // The second argument is the name that error messages start with, as in "test.cvs:1:".
    ok = runner.RunText(text, "test.cvs");
  }
  const int calls = addIn->tool->calls;
  app->Shutdown();
  return {ok, out.str(), err.str(), calls};
}

// The scripts give no out-values, yet the methods declare them, so the runner has to provide
// storage for them. Four lines must end in exactly four handler runs, however the runner works out
// the argument list.
TEST(AutomationCalls, MembersOfReturnedObjectsWithOutValues) {
  GaugeRun r = RunWithGauges(
      "call Tolvane.GetShortEdgesCount 0.0001\n"
      "call Tolvane.GetShortEdgesCount 0\n"
      "call Tolvane.Describe bolt\n"
      "call Tolvane.Scale 4\n");
  ASSERT_TRUE(r.ok) << r.err;
  EXPECT_NE(r.out.find("GetShortEdgesCount -> 10 (out: 0)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("GetShortEdgesCount -> 0 (out: 8008)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Describe -> 3 (out: \"edge bolt\", 2.5, True)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Scale -> 40\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.calls, 4) << "each method ran once: refused argument lists run nothing";
}

TEST(AutomationCalls, ArraysPrintTheirElements) {
  GaugeRun r = RunWithGauges(
      "call Tolvane.Names\n"
      "call Tolvane.Spans 3\n"
      "call Tolvane.Spans 0\n");
  ASSERT_TRUE(r.ok) << r.err;
  // The quotes around each name keep the comma inside the first one from looking like a separator
  // between elements.
  EXPECT_NE(r.out.find("Names -> [\"Boss-Extrude1, left\", \"Cut-Extrude2\"]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Spans -> 0 (out: [0.5, 7, 1.5])\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Spans -> 0 (out: [])\n"), std::string::npos) << r.out;
}

TEST(AutomationCalls, ArgumentsNameTheActiveDocumentsObjects) {
  GaugeRun r = RunWithGauges(
      "open " HALVORY_SAMPLES_DIR "/sheetmetal.crvprt\n"
      "call Tolvane.Echo feature:FlatBend2\n"
      "call Tolvane.Echo body:Body1\n"
      "call Tolvane.Echo features:FlatBend3,FlatBend1\n"
      "call Tolvane.Echo flat:text\n");
  ASSERT_TRUE(r.ok) << r.err;
  EXPECT_NE(r.out.find("Echo -> (FlatBend2)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Echo -> (Body1)\n"), std::string::npos) << r.out;
  // The features are asked for as 3 then 1, so this also checks that the array keeps the order of
  // the argument.
  EXPECT_NE(r.out.find("Echo -> [(FlatBend3), (FlatBend1)]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Echo -> flat:text\n"), std::string::npos) << "another prefix is text";
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"call Tolvane.Echo body:Body1\n", "test.cvs:1: \"body:Body1\" names an object of the active document, and there is none\n"},
      {"open " HALVORY_SAMPLES_DIR "/sheetmetal.crvprt\ncall Tolvane.Echo body:Nope\n",
       "test.cvs:2: sheetmetal.crvprt has no body \"Nope\"\n"},
      {"open " HALVORY_SAMPLES_DIR "/sheetmetal.crvprt\ncall Tolvane.Echo features:FlatBend1,Nope\n",
       "test.cvs:2: sheetmetal.crvprt has no feature \"Nope\"\n"},
  };
  // The error's line number is 2 where an open command comes first. The count stays 0 because a
  // name that cannot be resolved stops the line before the method is invoked.
  for (const Case& c : cases) {
    GaugeRun w = RunWithGauges(c.script);
    EXPECT_FALSE(w.ok) << c.script;
    EXPECT_EQ(w.err, c.error) << c.script;
    EXPECT_EQ(w.calls, 0) << c.script;
  }
}

// Covers too few and too many arguments, which share one code, a value of the wrong type, which
// has another, and paths that fail before any method is found.
TEST(AutomationCalls, WrongCallsStopWithoutRunningTheMethod) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"call Tolvane.Scale\n", "test.cvs:1: \"Scale\" failed (0x8002000E)\n"},
      {"call Tolvane.Scale 1 2\n", "test.cvs:1: \"Scale\" failed (0x8002000E)\n"},
      {"call Tolvane.Missing\n", "test.cvs:1: the object has no member \"Missing\"\n"},
      {"call Nothing.Scale 1\n", "test.cvs:1: the object has no member \"Nothing\"\n"},
      {"call Tolvane..Scale 1\n", "test.cvs:1: \"Tolvane..Scale\" is not a member path\n"},
      {"call Tolvane.GetShortEdgesCount text\n", "test.cvs:1: \"GetShortEdgesCount\" failed (0x80020005)\n"},
  };
  for (const Case& c : cases) {
    GaugeRun r = RunWithGauges(c.script);
    EXPECT_FALSE(r.ok) << c.script;
    EXPECT_EQ(r.err, c.error) << c.script;
    EXPECT_EQ(r.calls, 0) << c.script;
  }
}

// The path depends on the seed and the test's name, so a second call within one test yields the
// same file. Callers must finish with one journal and remove it before they write the next.
std::string JournalFile(const std::string& text) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("cvhost-journal-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".swp");
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when its path is returned.
  std::ofstream(path) << text;
  return path.string();
}

// The inner #IF 1 sits inside #IF 0 and must stay blocked, and its #END IF must not end the outer
// block; otherwise Scale(5) or Scale(6) would show up in the output and the count.
TEST(AutomationCalls, JournalsPlayBackInTheRecordedLineForms) {
  const std::string journal = JournalFile(
      "Dim cvApp As Object\n"
      "Dim longstatus As Long\n"
      "Dim cvHalvory As Object\n"
      "Dim cvHalvoryTolvane As Object\n"
      "'--------------------Tolvane--------------------\n"
      "Set cvHalvory = cvApp.GetAddInObject(\"Test.Gauges\")\n"
      "Set cvHalvoryTolvane = cvHalvory.Tolvane\n"
      "longstatus = cvHalvoryTolvane.Init()\n"
      "'--------------------Block Recording--------------------\n"
      "#IF 0 THEN\n"
      "longstatus = cvHalvoryTolvane.Scale(5)\n"
      "#IF 1 THEN\n"
      "longstatus = cvHalvoryTolvane.Scale(6)\n"
      "#END IF\n"
      "#END IF\n"
      "'--------------------UnBlock Recording------------------\n"
      "longstatus = cvHalvoryTolvane.Scale(4)\n"
      "longstatus = cvHalvoryTolvane.Length(\"a \"\"b\"\" \" & Chr(9) & \"c\")\n"
      "longstatus = 7\n"
      "longstatus = cvHalvoryTolvane.Scale(longstatus)\n");
  GaugeRun r = RunWithGauges("play-journal " + journal + "\n");
  // Removed ahead of the ASSERT, which leaves the test at once on failure and would otherwise
  // strand the file.
  std::filesystem::remove(journal);
  ASSERT_TRUE(r.ok) << r.err;
  // Six calls are played: two Set lines, Init, Scale(4), Length and the last Scale. The plain
  // assignment of 7 prints nothing and is not counted, but it feeds that last Scale, giving 70.
  // Length is 8: six characters from a "b" with its trailing space, the tab from Chr(9), and c.
  EXPECT_EQ(r.out,
            "longstatus = 0\n"
            "longstatus = 40\n"
            "longstatus = 8\n"
            "longstatus = 70\n"
            "played 6 calls from " +
                journal + "\n");
  // Lower than the six played, because the two Set lines fetch objects without entering one of the
  // tool's handlers.
  EXPECT_EQ(r.calls, 4) << "the blocked lines are not played";
}

TEST(AutomationCalls, JournalLinesThatCannotBePlayedNameTheirLine) {
  struct Case {
    const char* journal;
    const char* error;  // after "<file>:"
    // Handler runs expected before the stop. It is 1 for "Set t = t.Init()", where the method has
    // already run by the time its numeric answer is found to be no object.
    int calls;
  } cases[] = {
      {"longstatus = cvHalvoryTolvane.Init()\n", "1: \"cvHalvoryTolvane\" is not declared", 0},
      {"Dim t As Object\nSet t = cvApp.GetAddInObject(\"No.Such\")\n",
       "2: no add-in object is registered as \"No.Such\"", 0},
      {"Dim t As Object\nSet t = cvApp.GetAddInObject(\"Test.Gauges\")\nlongstatus = t.Frob()\n",
       "3: the object has no member \"Frob\"", 0},
      {"Dim n As Long\nn = 3\nDim t As Object\nSet t = n.Scale(1)\n", "4: \"n\" holds no object", 0},
      {"Dim t As Object\nSet t = cvApp.GetAddInObject(\"Test.Gauges\")\nSet t = t.Tolvane\n"
       "Dim n As Long\nn = t.Length(\"open)\n",
       "5: cannot read \"\"open\"", 0},
      {"Dim t As Object\nSet t = cvApp.GetAddInObject(\"Test.Gauges\")\nSet t = t.Tolvane\nSet t = t.Init()\n",
       "4: \"t.Init()\" answered no object", 1},
      {"Sub main()\n", "1: cannot read \"Sub main()\"", 0},
      {"#IF x THEN\n", "1: cannot read the condition of \"#IF x THEN\"", 0},
  };
  for (const Case& c : cases) {
    const std::string journal = JournalFile(c.journal);
    GaugeRun r = RunWithGauges("play-journal " + journal + "\n");
    std::filesystem::remove(journal);
    EXPECT_FALSE(r.ok) << c.journal;
    // Two positions are chained: the script line holding play-journal, then the journal's path
    // with the line inside it that failed.
    EXPECT_EQ(r.err, "test.cvs:1: " + journal + ":" + c.error + "\n") << c.journal;
    EXPECT_EQ(r.calls, c.calls) << c.journal;
  }
}

// With no path, play-journal reads the host's own journal and reports its source as "journal". The
// chained Tolvane.Scale(2) counts as one call, so together with GetAddInObject the total is 2.
TEST(AutomationCalls, TheRecordedJournalPlaysBack) {
  // Lines the host recorded in this run are played from its own journal.
  GaugeRun r = RunWithGauges(
      "record \"Dim cvHalvory As Object\"\n"
      "record \"Set cvHalvory = cvApp.GetAddInObject(\\\"Test.Gauges\\\")\"\n"
      "record \"longstatus = cvHalvory.Tolvane.Scale(2)\"\n"
      "play-journal\n");
  ASSERT_TRUE(r.ok) << r.err;
  EXPECT_NE(r.out.find("longstatus = 20\nplayed 2 calls from journal\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace halvory::test
