// The search and replace engine over real host documents: the searches of one text part, the
// order a forward walk meets the parts of every kind, replace all with the texts read back
// from the saved file, find previous, the messages and result codes, and characters that are
// more than one byte.
#include <filesystem>

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IView.h"
#include "tools/annotations/CAnnotation.h"
#include "tools/annotations/CAnnotationEngine.h"
#include "tools/annotations/CMessageBoxEx.h"
#include "tools/annotations/LumetraIds.h"
#include "platform/win/RequestLog.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

struct SearchCase {
  const char* text;
  const char* find;
  int options;
  int from;
  bool forward;
  int expected;
};

TEST(LmtSearch, OneTextPart) {
  const SearchCase cases[] = {
      {"ab ab", "ab", 0, -1, true, 0},
      {"ab ab", "ab", 0, 2, true, 3},
      {"ab ab", "ab", 0, 5, true, -1},
      {"ab,x", "ab", qmLmtWholeWord, -1, true, 0},
      {"xab", "ab", qmLmtWholeWord, -1, true, -1},
      {"x ab", "ab", qmLmtWholeWord, -1, true, 2},
      {"abc ab", "ab", qmLmtWholeWord, -1, true, 4},
      {"ab", "AB", 0, -1, true, 0},
      {"ab", "AB", qmLmtMatchCase, -1, true, -1},
      {"ab", "AB", 0, 2, false, 0},
      {"ab", "AB", qmLmtMatchCase, 2, false, -1},
      {"ab ab", "ab", 0, 3, false, 0},
      {"ab ab", "ab", 0, 5, false, 3},
      {"aaa", "aa", 0, 3, false, 1},  // overlapping occurrences
      {"ab ab", "ab", 0, -1, false, -1},
      {"xab ab", "ab", qmLmtWholeWord, 6, false, 4},
      {"xab ab", "ab", qmLmtWholeWord, 3, false, -1},
      {"\xC3\x98" "10 \xC2\xB1" "0.1", "\xC2\xB1" "0.1", 0, -1, true, 4},
      {"STRA\xC3\x9F" "E Stra\xC3\x9F" "e", "stra\xC3\x9F" "e", 0, 7, true, 7},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0, -1, true, 0},
  };
  for (const SearchCase& c : cases) {
    CAnnotationSearch search(c.text, c.find, "", c.options & qmLmtMatchCase, c.options & qmLmtWholeWord);
    EXPECT_EQ(c.forward ? search.FindForward(c.from) : search.FindBackward(c.from), c.expected)
        << c.text << " / " << c.find << " from " << c.from;
  }
  EXPECT_EQ(CAnnotationSearch("\xC3\x98" "10 \xC2\xB1" "0.1", "\xC3\x98" "10", "\xC3\x98" "12", 0, 0).ReplaceAt(0),
            "\xC3\x98" "12 \xC2\xB1" "0.1");
}

class LmtEngine : public AnnotationsTest {
 protected:
  std::unique_ptr<CAnnotationEngine> Engine() {
    if (!GetLmtApp()) StartTool();
    IModelDoc* active = nullptr;
    m_app->GetActiveDoc(&active);
    auto engine = std::make_unique<CAnnotationEngine>(active);
    if (active) active->Release();
    return engine;
  }
  // Saves the active document and reads its annotation records back from the file.
  std::vector<host::AnnotationRecord> SavedRecords() {
    host::HostDocument* doc = m_app->Active();
    const std::string path = doc->Path();
    long errors = 0, warnings = 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->Save3(0, &errors, &warnings, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    host::DocumentModel model;
    EXPECT_TRUE(host::ReadDocumentFile(path, model).ok);
    std::vector<host::AnnotationRecord> all = model.annotations;
    for (const auto& s : model.sheets) {
      all.insert(all.end(), s.annotations.begin(), s.annotations.end());
      for (const auto& v : s.views) all.insert(all.end(), v.annotations.begin(), v.annotations.end());
    }
    return all;
  }
  // The notes of the saved file's annotation groups as "tag=text": each group's members, then
  // its placements' notes.
  Texts SavedGroupTexts() {
    host::DocumentModel model;
    EXPECT_TRUE(host::ReadDocumentFile(m_app->Active()->Path(), model).ok);
    Texts out;
    for (const auto& g : model.annotationGroups) {
      for (const auto& a : g.members) out.push_back(a.tagName + "=" + a.text);
      for (const auto& notes : g.instances)
        for (const auto& a : notes) out.push_back(a.tagName + "=" + a.text);
    }
    return out;
  }
  static const host::AnnotationRecord* Named(const std::vector<host::AnnotationRecord>& all, const std::string& name) {
    for (const auto& a : all)
      if (a.name == name) return &a;
    return nullptr;
  }
};

// Every find of 'ab' over the drawing of every kind, as (annotation, part, match start).
TEST_F(LmtEngine, AForwardWalkMeetsThePartsOfEveryKindInOrder) {
  OpenCopy("every-kind.crvdrw");
  auto engine = Engine();
  engine->SetFindText("ab", 0);
  engine->SetAnnotationFilter(qmLmtAllTypes);
  m_agent.ExpectDialog(platform::DialogScript(353).Click(6));
  Texts seen;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(engine->FindNext(), kLmtOk);
    if (engine->IsFinished()) break;
    seen.push_back(engine->GetCurrentAnnotation()->GetName().str() + ":" + engine->GetCurrentText().str() + "@" +
                   std::to_string(engine->GetMatchStart()));
  }
  const Texts expected = {
      "Note1:DEBURR ab EDGES@7", "Note2:red ab blue ab@4", "Note2:red ab blue ab@12", "Note3:MASS ab @5",
      // Note4 is hidden.
      "Balloon1:ab 1@0", "D1:ab 20@0", "D2:\xC3\x98" "8 ab@3", "Gtol1:f1a ab@4", "Gtol1:f2b ab@4", "Gtol1:t0 ab@3",
      "SF1:Ra ab@3", "Weld1:w1 ab@3", "Weld1:w5 ab@3", "Weld1:w9 ab@3", "A1:ab@0", "T1:ab 1@0",
      // The table: row 0 without a question, then the cells the user is asked about.
      "Table1:ITEM ab@5", "Table1:ab-1@0", "Table1:ab 3@0",
      // After the document's annotations, the members of its annotation groups.
      "PARTNO:ab-100@0"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Messages(), Texts{"The search has reached the end of the document."});
  // Once at the end, each find next says so again.
  EXPECT_EQ(engine->FindNext(), kLmtOk);
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(LmtEngine, HiddenAnnotationsAndKindsFollowTheFilterAndOptions) {
  struct Case {
    int filter, options;
    Texts names;
  };
  const Case cases[] = {
      {qmLmtNote, 0, {"Note1", "Note2", "Note3", "PARTNO"}},
      {qmLmtNote, qmLmtIncludeHiddenAnnotation, {"Note1", "Note2", "Note3", "Note4", "PARTNO"}},
      {qmLmtBalloon | qmLmtHoleCallOut, 0, {"Balloon1", "D2"}},
      {qmLmtDimension | qmLmtDatumFeatureSymbol, 0, {"D1", "A1"}},
      {qmLmtGtol | qmLmtSFSymbol | qmLmtWeldSymbol | qmLmtDatumTarget, 0, {"Gtol1", "SF1", "Weld1", "T1"}},
      {kLmtTableBit, 0, {"Table1"}},
  };
  OpenCopy("every-kind.crvdrw");
  for (const Case& c : cases) {
    auto engine = Engine();
    engine->SetFindText("ab", 0);
    engine->SetAnnotationFilter(c.filter);
    engine->SetOptions(c.options);
    m_agent.ExpectDialog(platform::DialogScript(353).Click(30));
    Texts names;
    for (int i = 0; i < 100; ++i) {
      engine->FindNext();
      if (engine->IsFinished()) break;
      const std::string name = engine->GetCurrentAnnotation()->GetName().str();
      if (names.empty() || names.back() != name) names.push_back(name);
    }
    EXPECT_EQ(names, c.names) << c.filter << "/" << c.options;
  }
}

TEST_F(LmtEngine, ReplaceAllWritesEveryKindAndTheFileKeepsIt) {
  OpenCopy("every-kind.crvdrw");
  auto engine = Engine();
  engine->SetFindText("ab", 0);
  engine->SetReplaceText("XY");
  engine->SetAnnotationFilter(qmLmtAllTypes);
  // The computed column's cell: "no to all".
  m_agent.ExpectDialog(platform::DialogScript(353).Click(31));
  EXPECT_EQ(engine->ReplaceAll(), kLmtOk);
  const auto all = SavedRecords();
  auto text = [&](const char* name) { return Named(all, name) ? Named(all, name)->text : std::string("?"); };
  auto texts = [&](const char* name) { return Named(all, name) ? Named(all, name)->texts : Texts{}; };
  EXPECT_EQ(text("Note1"), "DEBURR XY EDGES");
  EXPECT_EQ(Named(all, "Note2")->formatted, "<FONT color=0xFF0000>red XY <FONT size=3.5mm style=B>blue XY");
  EXPECT_EQ(text("Note2"), "red XY blue XY");
  EXPECT_EQ(Named(all, "Note3")->formatted, "MASS XY $PRP:{Mass}");
  EXPECT_EQ(text("Note4"), "HIDDEN ab") << "hidden";
  EXPECT_EQ(text("Balloon1"), "XY 1");
  EXPECT_EQ(texts("D1"), (Texts{"", "", "XY 20", ""}));
  EXPECT_EQ(texts("D2"), (Texts{"2 x ", "\xC3\x98" "8 XY", "THRU", ""}));
  EXPECT_EQ(texts("Gtol1"), (Texts{"f1a XY", "f1b", "f1c", "f1d", "f1e", "f2a", "f2b XY", "f2c", "f2d", "f2e", "t0 XY", "t1"}));
  EXPECT_EQ(texts("SF1")[0], "Ra XY");
  // The weld: texts 2 and 6 are never searched and written back as they were, with the
  // sides' and the symbol's attributes.
  EXPECT_EQ(texts("Weld1"), (Texts{"w1 XY", "w2 ab", "w3", "w4", "w5 XY", "w6 ab", "w7", "w8", "w9 XY"}));
  EXPECT_EQ(Named(all, "Weld1")->attributes, (std::vector<long>{11, 22, 33, 44}));
  EXPECT_EQ(text("A1"), "XY");
  EXPECT_EQ(texts("T1"), (Texts{"\xC3\x98" "5", "XY 1"}));
  EXPECT_EQ(texts("Table1"), (Texts{"ITEM XY", "QTY", "XY-1", "2", "cd", "ab 3"}));
  // The group's member is written through the group: the value of its first placement that
  // shows the member's name; the member itself and the other placement keep theirs.
  EXPECT_EQ(SavedGroupTexts(), (Texts{"PARTNO=ab-100", "REV=B", "PARTNO=XY-100", "REV=B", "PARTNO=ab-200", "REV=C"}));
  EXPECT_EQ(Messages(), Texts{"The search has reached the end of the document."});
  EXPECT_EQ(m_agent.Pending(), 0u) << "the table question was asked once";
}

TEST_F(LmtEngine, ReplacingAWithAaStops) {
  DrawingOfNotes({"a a"});
  auto engine = Engine();
  engine->SetFindText("a", 0);
  engine->SetReplaceText("aa");
  engine->SetAnnotationFilter(qmLmtNote);
  EXPECT_EQ(engine->ReplaceAll(), kLmtOk);
  EXPECT_EQ(SavedRecords().at(0).text, "aa aa");
}

// A part's own notes and those its features carry are each written once by replace all: a
// replacement that keeps the find text ("E" by "EE") would grow a note met twice.
TEST_F(LmtEngine, ReplaceAllWritesEachNoteOfAPartOnce) {
  OpenCopy("annotated.crvprt");
  auto engine = Engine();
  engine->SetFindText("E", 0);
  engine->SetReplaceText("EE");
  engine->SetOptions(qmLmtMatchCase);
  engine->SetAnnotationFilter(qmLmtNote);
  EXPECT_EQ(engine->ReplaceAll(), kLmtOk);
  std::vector<host::AnnotationRecord> all = SavedRecords();
  host::DocumentModel model;
  ASSERT_TRUE(host::ReadDocumentFile(m_app->Active()->Path(), model).ok);
  for (const auto& f : model.features)
    for (const auto& sub : f.subFeatures)
      if (sub.annotation) all.push_back(*sub.annotation);
  Texts texts;
  for (const auto& a : all)
    if (a.kind == host::AnnotationRecord::kAnnotationNoteKind) texts.push_back(a.text);
  EXPECT_EQ(texts, (Texts{"MATEERIAL: STEEEEL", "DEEBURR ALL EEDGEES", "HARDEEN TIP"}));
  EXPECT_EQ(Messages(), Texts{"The search has reached the end of the document."});
}

TEST_F(LmtEngine, CharactersOfMoreThanOneByteAreReplacedWhole) {
  DrawingOfNotes({"\xC3\x98" "10 \xC2\xB1" "0.1 Ma\xC3\x9F", "Ma\xC3\x9F" "band \xC3\x98" "10"});
  struct Case {
    const char* find;
    const char* replace;
    Texts expected;
  };
  const Case cases[] = {
      {"\xC3\x98" "10 \xC2\xB1" "0.1", "\xC3\x98" "12 \xC2\xB1" "0.2",
       {"\xC3\x98" "12 \xC2\xB1" "0.2 Ma\xC3\x9F", "Ma\xC3\x9F" "band \xC3\x98" "10"}},
      {"Ma\xC3\x9F", "Gr\xC3\xB6\xC3\x9F" "e", {"\xC3\x98" "12 \xC2\xB1" "0.2 Gr\xC3\xB6\xC3\x9F" "e", "Gr\xC3\xB6\xC3\x9F" "eband \xC3\x98" "10"}},
  };
  for (const Case& c : cases) {
    auto engine = Engine();
    engine->SetFindText(c.find, 0);
    engine->SetReplaceText(c.replace);
    engine->SetAnnotationFilter(qmLmtNote);
    engine->ReplaceAll();
    const auto all = SavedRecords();
    EXPECT_EQ((Texts{all.at(0).text, all.at(1).text}), c.expected) << c.find;
  }
}

TEST_F(LmtEngine, FindPreviousAndTheResultCodes) {
  DrawingOfNotes({"ab ab", "x ab"});
  auto engine = Engine();
  EXPECT_EQ(engine->FindPrevious(), kLmtNoMatch) << "no find next before";
  EXPECT_EQ(engine->Replace(), kLmtNoMatch);
  engine->SetAnnotationFilter(qmLmtNote);
  EXPECT_EQ(engine->FindNext(), kLmtEmptyFindText);
  engine->SetFindText("ab", 0);
  engine->SetAnnotationFilter(0);
  EXPECT_EQ(engine->FindNext(), kLmtOk);
  EXPECT_EQ(engine->ReplaceAll(), kLmtOk);
  EXPECT_EQ(Messages(), (Texts{"Choose at least one kind of annotation to search.",
                               "Choose at least one kind of annotation to search."}));
  engine->SetAnnotationFilter(qmLmtNote);
  engine->FindNext();
  engine->FindNext();
  EXPECT_EQ(engine->GetMatchStart(), 3);
  EXPECT_EQ(engine->FindPrevious(), 0);
  // On into the next note and back again.
  engine->FindNext();
  engine->FindNext();
  EXPECT_EQ(engine->GetCurrentText(), "x ab");
  EXPECT_EQ(engine->FindPrevious(), 3);
  EXPECT_EQ(engine->GetCurrentText(), "ab ab");
  EXPECT_EQ(engine->FindPrevious(), 0);
  // Nothing before the first: the start of the document.
  EXPECT_EQ(engine->FindPrevious(), -1);
  EXPECT_EQ(Messages().back(), "The search has reached the start of the document.");
  EXPECT_EQ(engine->GetFindText(), "ab");
  EXPECT_EQ(engine->Close(), kLmtNoShownPage);
}

TEST_F(LmtEngine, APartsAndAnAssemblysOwnAnnotationsOfEveryKind) {
  for (const char* sample : {"every-kind.crvprt", "every-kind.crvasm"}) {
    for (const char* f : {"annotated.crvprt", sample})
      fs::copy_file(std::string(HALVORY_BINARY_DIR) + "/samples/" + f, m_folder / f, fs::copy_options::overwrite_existing);
    OpenFile(m_folder / sample);
    auto engine = Engine();
    engine->SetFindText("ab", 0);
    engine->SetReplaceText("Z");
    engine->SetAnnotationFilter(qmLmtAllTypes);
    m_agent.ExpectDialog(platform::DialogScript(353).Click(30));
    engine->ReplaceAll();
    const auto all = SavedRecords();
    ASSERT_NE(Named(all, "Note1"), nullptr) << sample;
    EXPECT_EQ(Named(all, "Note1")->text, "DEBURR Z EDGES") << sample;
    EXPECT_EQ(Named(all, "Note4")->text, "HIDDEN ab") << sample << ": hidden";
    EXPECT_EQ(Named(all, "Note3")->formatted, "MASS Z $PRP:{Mass}") << sample;
    EXPECT_EQ(Named(all, "Weld1")->texts, (Texts{"w1 Z", "w2 ab", "w3", "w4", "w5 Z", "w6 ab", "w7", "w8", "w9 Z"})) << sample;
    EXPECT_EQ(Named(all, "Table1")->texts, (Texts{"ITEM Z", "QTY", "Z-1", "2", "cd", "Z 3"})) << sample << ": yes to all";
    EXPECT_EQ(SavedGroupTexts(), (Texts{"PARTNO=ab-100", "REV=B", "PARTNO=Z-100", "REV=B", "PARTNO=ab-200", "REV=C"}))
        << sample;
    EXPECT_EQ(Messages().back(), "The search has reached the end of the document.") << sample;
  }
}

// The wrappers one by one, forwards and backwards.
class LmtWrappers : public LmtEngine {
 protected:
  // The wrapper of the drawing's annotation of that name, made for the direction.
  std::unique_ptr<CAnnotation> Wrapper(CAnnotationEngine& engine, const std::string& name, int direction) {
    host::HostDocument* doc = m_app->Active();
    com::ComPtr<IAnnotation> a;
    doc->GetFirstAnnotation(a.Put());
    while (a) {
      BSTR n = nullptr;
      a->GetName(&n);
      if (TakeBstr(n) == CString(name)) return std::unique_ptr<CAnnotation>(CreateAnnotationWrapper(a.Get(), &engine, direction));
      com::ComPtr<IAnnotation> next;
      a->GetNext(next.Put());
      a = next;
    }
    return nullptr;
  }
};

TEST_F(LmtWrappers, PartsForwardsAndBackwards) {
  for (const char* f : {"every-kind.crvprt"})
    fs::copy_file(std::string(HALVORY_BINARY_DIR) + "/samples/" + f, m_folder / f, fs::copy_options::overwrite_existing);
  OpenFile(m_folder / "every-kind.crvprt");
  auto engine = Engine();
  engine->SetFindText("ab", 0);
  struct Case {
    const char* name;
    int direction;
    Texts parts;  // until the wrapper says it has no more in that direction
  };
  const Case cases[] = {
      // A dimension with only text 3: that text, then nothing.
      {"D1", 1, {"ab 20", ""}},
      {"Gtol1", 1, {"f1a ab", "f1b", "f1c", "f1d", "f1e", "f2a", "f2b ab", "f2c", "f2d", "f2e", "t0 ab", "t1"}},
      {"Gtol1", 0, {"t1", "t0 ab", "f2e", "f2d", "f2c", "f2b ab", "f2a", "f1e", "f1d", "f1c", "f1b", "f1a ab"}},
      {"SF1", 0, {"n10", "", "", "", "", "", "", "", "", "Ra ab"}},
      {"Weld1", 1, {"w1 ab", "w3", "w4", "w5 ab", "w7", "w8", "w9 ab", ""}},
      {"Weld1", 0, {"w9 ab", "w8", "w7", "w5 ab", "w4", "w3", "w1 ab", ""}},
      {"T1", 1, {"\xC3\x98" "5", "ab 1", ""}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CAnnotation> w = Wrapper(*engine, c.name, c.direction);
    ASSERT_TRUE(w) << c.name;
    engine->SetDone(0);
    engine->SetAtStart(0);
    Texts parts;
    for (int i = 0; i < 30; ++i) {
      parts.push_back((c.direction ? w->NextPart() : w->PreviousPart()).str());
      if (!c.direction && engine->IsAtStart()) break;
      if (c.direction && engine->IsDone()) break;
    }
    EXPECT_EQ(parts, c.parts) << c.name << " direction " << c.direction;
  }

  // A write after a backward step changes the text that step returned.
  struct WriteCase {
    const char* name;
    int steps;
    size_t text;  // the index of the written text among the record's texts
  };
  const WriteCase writes[] = {{"SF1", 1, 9}, {"SF1", 10, 0}, {"Gtol1", 2, 10}, {"D1", 1, 2}};
  for (const WriteCase& c : writes) {
    std::unique_ptr<CAnnotation> w = Wrapper(*engine, c.name, 0);
    ASSERT_TRUE(w) << c.name;
    engine->SetAtStart(0);
    CString returned;
    for (int i = 0; i < c.steps; ++i) returned = w->PreviousPart();
    w->WriteText(returned + "!");
    const auto all = SavedRecords();
    ASSERT_NE(Named(all, c.name), nullptr);
    EXPECT_EQ(Named(all, c.name)->texts.at(c.text), (returned + "!").str()) << c.name << " after " << c.steps;
  }
}

// Selecting: the first time through the host, a second time without data not at all; a
// table's cell anew each time, with the cell's selection data.
TEST_F(LmtWrappers, ASecondSelectWithoutDataMakesNoHostCall) {
  OpenCopy("every-kind.crvdrw");
  auto engine = Engine();
  std::unique_ptr<CAnnotation> note = Wrapper(*engine, "Note1", 1);
  ASSERT_TRUE(note);
  namespace log = platform::requestlog;
  log::SetRecording(true);
  log::Clear();
  EXPECT_EQ(note->Select(nullptr), 1);
  const auto first = log::Names();
  EXPECT_NE(std::find(first.begin(), first.end(), "IAnnotation::Select3"), first.end());
  log::Clear();
  EXPECT_EQ(note->Select(nullptr), 1);
  EXPECT_TRUE(log::Names().empty());
  log::SetRecording(false);

  engine->SetFindText("ab", 0);
  std::unique_ptr<CAnnotation> table = Wrapper(*engine, "Table1", 1);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->NextPart(), "ITEM ab");
  EXPECT_EQ(table->NextPart(), "QTY");
  EXPECT_EQ(table->Select(nullptr), 1);
  EXPECT_EQ(static_cast<host::HostAnnotationBase*>(table->GetAnnotation())->SelectedCells(), (std::array<long, 4>{0, 0, 1, 1}));
  EXPECT_EQ(table->IsSelected(), 0) << "a table is selected cell by cell";
}

// The table question: not for row 0, asked for a computed column's cell, and an answer for all
// remembered until the engine resets.
TEST_F(LmtWrappers, TheTableQuestionAndTheRememberedAnswer) {
  OpenCopy("every-kind.crvdrw");
  auto engine = Engine();
  engine->SetFindText("ab", 0);
  struct Case {
    int press;
    Texts parts;
    bool asked;
  };
  const Case cases[] = {
      {6, {"ITEM ab", "QTY", "ab-1", "2", "cd", "ab 3"}, true},
      {7, {"ITEM ab", "QTY", "ab-1", "2", "cd", ""}, true},
      {30, {"ITEM ab", "QTY", "ab-1", "2", "cd", "ab 3"}, true},
      {31, {"ITEM ab", "QTY", "ab-1", "2", "cd", ""}, true},
  };
  for (const Case& c : cases) {
    engine->Reset();
    engine->SetFindText("ab", 0);
    m_agent.ExpectDialog(platform::DialogScript(353).Click(c.press));
    std::unique_ptr<CAnnotation> table = Wrapper(*engine, "Table1", 1);
    Texts parts;
    for (int i = 0; i < 6; ++i) parts.push_back(table->NextPart().str());
    EXPECT_EQ(parts, c.parts) << c.press;
    EXPECT_EQ(m_agent.Pending(), 0u) << c.press;
    EXPECT_EQ(GetLmtApp()->m_nTableAnswer, c.press);
  }
  // A remembered "no to all" refuses without asking; a reset asks again.
  std::unique_ptr<CAnnotation> again = Wrapper(*engine, "Table1", 1);
  Texts parts;
  for (int i = 0; i < 6; ++i) parts.push_back(again->NextPart().str());
  EXPECT_EQ(parts.back(), "");
  EXPECT_TRUE(m_agent.Problems().empty());
  engine->Reset();
  EXPECT_EQ(GetLmtApp()->m_nTableAnswer, 6);
}

}  // namespace
}  // namespace halvory::test
