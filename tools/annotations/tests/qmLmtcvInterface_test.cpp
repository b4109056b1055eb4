// The annotation tool's automation object on real host documents: its result codes, the reset
// of a second request, early- and late-bound calls alike, and its properties reaching a page it
// shows (which journals only InitPMPage, FindPrevious and Close).
#include "platform/com/Variant.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/win/Module.h"
#include "tools/annotations/ILumetras.h"
#include "tools/annotations/LumetraExports.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmLmtcvInterface.h"
#include "tools/annotations/qmPMPropPageFindRplAnnot.h"
#include "tools/annotations/qmlmtCvJournalManager.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmlmtCvDoc.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

using Texts = std::vector<std::string>;

// Fixture that hands tests the tool's automation object as a typed pointer. SetUp registers the
// text box control that the page hosts, Object() fetches the object through the library's export,
// and Text() reads string properties back. The object is shared, so each reference a test takes
// has to be released before TearDown, which fails the test if one is left.
class LmtAutomation : public AnnotationsTest {
 protected:
  void SetUp() override {
    AnnotationsTest::SetUp();
    HMODULE library = LoadLibrary(HALVORY_INSTALL_DIR "/Textaro.ocx");
    auto registerServer = library ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer")) : nullptr;
    // A library that fails to load leaves registerServer null, so the condition stops there
    // without a call. A fatal failure in SetUp also makes googletest skip the test body.
    ASSERT_TRUE(registerServer && registerServer() == S_OK);
  }
  void TearDown() override {
    // A non-fatal check, so the base class still tears down when a reference has leaked.
    EXPECT_EQ(qmLmtcvInterface::Peek(), nullptr) << "a test left the object referenced";
    AnnotationsTest::TearDown();
  }
  // The object as the loader gets it, typed.
  ILumetras* Object() {
    IDispatch* dispatch = nullptr;
    // GetToolObject answers 0 even when it has no object to give, so the pointer is what tells
    // success from failure.
    EXPECT_EQ(GetToolObject(m_app.Get(), &dispatch), 0);
    EXPECT_NE(dispatch, nullptr);
    ILumetras* typed = nullptr;
    if (dispatch) {
      // QueryInterface adds its own reference, so the dispatch reference is released only
      // afterwards. The caller ends up owning exactly one, or gets null if the interface is
      // refused.
      dispatch->QueryInterface(IID_OF(ILumetras), reinterpret_cast<void**>(&typed));
      dispatch->Release();
    }
    return typed;
  }
  static std::string Text(HRESULT (ILumetras::*get)(BSTR*), ILumetras* object) {
    BSTR text = nullptr;
    EXPECT_EQ((object->*get)(&text), S_OK);
    // The getter hands over a string that the caller owns, so it is copied before it is freed.
    std::string s = com::ToString(text);
    SysFreeString(text);
    return s;
  }
};

TEST_F(LmtAutomation, ResultCodes) {
  DrawingOfNotes({"ab one", "ab two"});
  StartTool();
  ILumetras* object = Object();
  ASSERT_NE(object, nullptr);
  using Method = HRESULT (ILumetras::*)(long*);
  struct Step {
    const char* what;
    Method method;
    long expected;
  };
  auto put = [&](const char* find, long filter) {
    BSTR text = SysAllocStringFrom(find);
    EXPECT_EQ(object->put_FindText(text), S_OK);
    SysFreeString(text);
    EXPECT_EQ(object->put_AnnotationFilter(filter), S_OK);
  };
  // These rows run before any text or kind is set. They share one object, so their order is part
  // of the test.
  const Step before[] = {
      {"find without a find text", &ILumetras::FindNext, kLmtEmptyFindText},
      {"replace before a find", &ILumetras::Replace, kLmtNoMatch},
      {"find previous before a find", &ILumetras::FindPrevious, kLmtNoMatch},
      {"close without a page", &ILumetras::Close, kLmtNoShownPage},
  };
  for (const Step& s : before) {
    // A start value that no row expects: a method that returned S_OK without writing its result
    // would show up here.
    long result = -99;
    // Two channels: the HRESULT says that the call worked, the long says what the tool made of it.
    // A refused search is still S_OK.
    EXPECT_EQ((object->*s.method)(&result), S_OK) << s.what;
    EXPECT_EQ(result, s.expected) << s.what;
  }
  put("ab", qmLmtNote);
  // Each row builds on the one before. The two finds go to "ab one" and then "ab two"; find
  // previous steps back to "ab one" and answers position 0, which is why that row has a plain
  // number and not a result code.
  const Step after[] = {
      {"find", &ILumetras::FindNext, kLmtOk},
      {"find", &ILumetras::FindNext, kLmtOk},
      {"find previous: the start of the match", &ILumetras::FindPrevious, 0},
      {"show the page", &ILumetras::InitPMPage, kLmtOk},
      {"show it again", &ILumetras::InitPMPage, kLmtPageShown},
      {"close it", &ILumetras::Close, kLmtOk},
      {"close it again", &ILumetras::Close, kLmtNoShownPage},
  };
  for (const Step& s : after) {
    long result = -99;
    EXPECT_EQ((object->*s.method)(&result), S_OK) << s.what;
    EXPECT_EQ(result, s.expected) << s.what;
  }
  // Without a place for the result code, the HRESULT has to carry the error.
  EXPECT_EQ(object->FindNext(nullptr), E_POINTER);
  object->Release();
}

TEST_F(LmtAutomation, ASecondRequestIsTheSameObjectWithKindsAndOptionsReset) {
  DrawingOfNotes({"ab"});
  StartTool();
  ILumetras* first = Object();
  ASSERT_NE(first, nullptr);
  BSTR text = SysAllocStringFrom("ab");
  first->put_FindText(text);
  first->put_ReplaceText(text);
  // Freed before the texts are read back below, so the object has to keep copies of its own.
  SysFreeString(text);
  first->put_AnnotationFilter(qmLmtNote | qmLmtDimension);
  first->put_options(qmLmtMatchCase);
  long bits = -1;
  // Read back first to prove that the kinds were stored; otherwise the 0 after the second request
  // would prove nothing.
  first->get_AnnotationFilter(&bits);
  EXPECT_EQ(bits, qmLmtNote | qmLmtDimension);
  ILumetras* second = Object();
  EXPECT_EQ(second, first);
  second->get_AnnotationFilter(&bits);
  EXPECT_EQ(bits, 0);
  second->get_options(&bits);
  EXPECT_EQ(bits, 0);
  EXPECT_EQ(Text(&ILumetras::get_FindText, second), "ab") << "the texts stay";
  EXPECT_EQ(Text(&ILumetras::get_ReplaceText, second), "ab");
  // Two requests made two references to one object, so the counts go to 1 and then 0.
  EXPECT_EQ(second->Release(), 1u);
  EXPECT_EQ(first->Release(), 0u);
}

// The same macro, early-bound on one drawing and late-bound on another: the same results and
// texts.
TEST_F(LmtAutomation, EarlyAndLateBoundCallsAgree) {
  // "x AB" differs from the find text only in case, so it shows whether the match case option
  // arrived.
  const Texts notes = {"ab one ab", "x AB", "ab"};
  struct Run {
    std::vector<long> results;
    Texts texts;
  };
  // Plays the macro on a fresh drawing and returns the result codes with the final texts.
  // Requesting the object resets kinds and options and the macro sets both texts again, so the
  // second run takes nothing over from the first.
  auto run = [&](const std::string& name, bool late) {
    DrawingOfNotes(notes, name);
    if (!GetLmtApp()) StartTool();
    ILumetras* object = Object();
    Run r;
    if (!object) return r;
    // On "ab one ab" the finds select 0 and then 7, Replace turns the second match into "cd", and
    // FindPrevious answers 0, the start of the first. ReplaceAll then changes what is left.
    const char* const methods[] = {"FindNext", "FindNext", "Replace", "FindPrevious", "ReplaceAll"};
    if (late) {
      auto put = [&](const char* name, const com::Variant& value) {
        // GetIDsOfNames takes pointers to writable characters, so the name goes into a buffer.
        std::string buffer = name;
        LPOLESTR names[1] = {buffer.data()};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
        EXPECT_EQ(com::PutProperty(object, id, value), S_OK) << name;
      };
      put("FindText", com::Variant::Text("ab"));
      put("ReplaceText", com::Variant::Text("cd"));
      put("AnnotationFilter", com::Variant::Int(qmLmtNote));
      put("options", com::Variant::Int(qmLmtMatchCase));
      for (const char* m : methods) {
        com::Variant result;
        EXPECT_EQ(com::InvokeByName(object, m, DISPATCH_METHOD, {}, &result), S_OK) << m;
        // A result of another type becomes -99, which cannot agree with the early-bound run.
        r.results.push_back(result.vt == VT_I4 ? result.lVal : -99);
      }
    } else {
      BSTR find = SysAllocStringFrom("ab"), replace = SysAllocStringFrom("cd");
      object->put_FindText(find);
      object->put_ReplaceText(replace);
      SysFreeString(find);
      SysFreeString(replace);
      object->put_AnnotationFilter(qmLmtNote);
      object->put_options(qmLmtMatchCase);
      // Keep the same order as the names in methods, because the results are compared position by
      // position.
      HRESULT (ILumetras::*const typed[])(long*) = {&ILumetras::FindNext, &ILumetras::FindNext, &ILumetras::Replace,
                                                    &ILumetras::FindPrevious, &ILumetras::ReplaceAll};
      for (auto m : typed) {
        long result = -99;
        EXPECT_EQ((object->*m)(&result), S_OK);
        r.results.push_back(result);
      }
    }
    object->Release();
    // The searches have moved through the document, so the walk is reset to list the notes from
    // the first one.
    ActiveToolDoc()->Reset();
    r.texts = WalkTexts(ActiveToolDoc());
    return r;
  };
  const Run early = run("early.crvdrw", false);
  const Run late = run("late.crvdrw", true);
  // Checked against fixed values first: two runs that both got no object would also agree with
  // each other.
  EXPECT_EQ(early.results, (std::vector<long>{0, 0, 0, 0, 0}));
  EXPECT_EQ(early.results, late.results);
  EXPECT_EQ(early.texts, (Texts{"cd one cd", "x AB", "cd"})) << "match case keeps AB";
  EXPECT_EQ(early.texts, late.texts);
}

TEST_F(LmtAutomation, PropertiesReachTheShownPageWhichJournalsLittle) {
  DrawingOfNotes({"ab one", "ab two"});
  StartTool();
  // The header a recording wrote earlier in the session.
  GetLmtApp()->GetJournalManager()->WriteHeader();
  ILumetras* object = Object();
  ASSERT_NE(object, nullptr);
  long result = -1;
  BSTR find = SysAllocStringFrom("ab");
  object->put_FindText(find);
  SysFreeString(find);
  ASSERT_EQ(object->InitPMPage(&result), S_OK);
  ASSERT_EQ(result, kLmtOk);
  host::HostPropertyPage* page = m_app->PropertyPages().Find("Find/Replace Annotations");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FindControl(kLmtFindBox)->Text(), "ab") << "the text set before the page was shown";
  BSTR replace = SysAllocStringFrom("cd");
  object->put_ReplaceText(replace);
  SysFreeString(replace);
  object->put_AnnotationFilter(qmLmtAllTypes);
  // The two options travel as bits of one value. The hidden box checked below was not asked for
  // and has to stay clear.
  object->put_options(qmLmtMatchCase | qmLmtWholeWord);
  EXPECT_EQ(page->FindControl(kLmtReplaceBox)->Text(), "cd");
  for (long id : {kLmtNoteCheck, kLmtTableCheck, kLmtAllKindsCheck, kLmtMatchCaseCheck, kLmtWholeWordCheck})
    EXPECT_EQ(page->FindControl(id)->State(), 1) << id;
  EXPECT_EQ(page->FindControl(kLmtHiddenCheck)->State(), 0);
  EXPECT_TRUE(page->FindControl(kLmtReplaceAllButton)->Enabled());
  // The page takes the finds over: the match is selected in its text box.
  const size_t journalBefore = m_app->Journal().size();
  // The finds go to "ab one" and "ab two", and find previous returns to "ab one" at 0. Replace
  // therefore changes the first note and leaves the second alone.
  ASSERT_EQ(object->FindNext(&result), S_OK);
  ASSERT_EQ(object->FindNext(&result), S_OK);
  ASSERT_EQ(object->FindPrevious(&result), S_OK);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(object->Replace(&result), S_OK);
  qmPMPropPageFindRplAnnot* toolPage = qmLmtcvInterface::GetEngine()->GetPage();
  ASSERT_NE(toolPage, nullptr);
  EXPECT_EQ(toolPage->GetCurrentText(), "cd one");
  ASSERT_EQ(object->Close(&result), S_OK);
  Texts calls;
  // Keeps only lines that begin with a tool call or its status, since rfind from position 0
  // matches just the start. The two FindNext calls and the Replace must leave no such line.
  for (size_t i = journalBefore; i < m_app->Journal().size(); ++i)
    if (m_app->Journal()[i].rfind("longstatus", 0) == 0 || m_app->Journal()[i].rfind("cvHalvoryLumetras.", 0) == 0)
      calls.push_back(m_app->Journal()[i]);
  EXPECT_EQ(calls, (Texts{"longstatus = cvHalvoryLumetras.FindPrevious()", "longstatus = cvHalvoryLumetras.Close()"}));
  object->Release();
  ActiveToolDoc()->Reset();
  EXPECT_EQ(WalkTexts(ActiveToolDoc()), (Texts{"cd one", "ab two"}));
}

}  // namespace
}  // namespace halvory::test
