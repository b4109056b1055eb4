// A run of the tool on a document: its checks with their codes and messages, what it collects
// and leaves out, the run number of new step configurations, and the operations the automation
// object calls (bend lists and orders, drawing names and paths, generation's early answers).
#include <filesystem>
#include <fstream>

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/com/Variant.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModeler.h"
#include "platform/host/IPartDoc.h"
#include "platform/win/RequestLog.h"
#include "tools/bends/FolquinIds.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinCvDoc.h"
#include "tools/bends/tests/BendsFixture.h"
#include "ui/ResourceStrings.h"

namespace halvory::test {
namespace {

using com::ComPtr;
using FlqDoc = BendsTest;

// The text is copied into a std::string while the scope object still stands: locals are destroyed
// after the return value has been built, so the load and the copy both happen inside the scope.
std::string FlqText(int id) {
  CResHandleScope scope;
  return LoadResString(id).str();
}

// The result stays null when the host hands back no active document. The smart pointer owns the
// reference that the call fills in, so callers release nothing themselves.
ComPtr<IModelDoc> ActiveFlqDoc(host::HostApplication* app) {
  ComPtr<IModelDoc> doc;
  app->GetActiveDoc(doc.Put());
  return doc;
}

// The solid bodies of the active part, in the host's order.
std::vector<ComPtr<IBody2>> FlqBodies(host::HostApplication* app) {
  // An active document that does not offer IPartDoc gives an empty list rather than a failure, so
  // callers must check the size before they index.
  std::vector<ComPtr<IBody2>> out;
  ComPtr<IPartDoc> part = ActiveFlqDoc(app).As<IPartDoc>();
  if (!part) return out;
  VARIANT bodies;
  VariantInit(&bodies);
  part->GetBodies2(0, VARIANT_FALSE, &bodies);
  if (bodies.vt & VT_ARRAY) {
    // Starting at -1 makes the loop run zero times if the bound cannot be read. The bound is the
    // last index, not a count, hence the <= in the loop.
    LONG high = -1;
    SafeArrayGetUBound(bodies.parray, 1, &high);
    for (LONG i = 0; i <= high; ++i) {
      IUnknown* e = nullptr;
      LONG index = i;
      // For an array of interface pointers SafeArrayGetElement adds a reference to the element it
      // copies out. Attach takes over that reference without adding another, so it is released
      // once when the temporary pointer goes.
      SafeArrayGetElement(bodies.parray, &index, &e);
      out.push_back(ComPtr<IUnknown>::Attach(e).As<IBody2>());
    }
  }
  // Clearing the variant destroys the array and releases the references it holds. The bodies in
  // the list have references of their own and outlive it.
  VariantClear(&bodies);
  return out;
}

// The wrapper is compared by address and never dereferenced, so the question can still be put
// after a run has dropped the document.
bool IsListed(qmFolquinApp* app, CCvModelDoc* doc) {
  for (CCvModelDoc* d : app->GetDocList())
    if (d == doc) return true;
  return false;
}

// One row of the run's checks: how the document is made ready, the user's answers, the code
// and the messages (string numbers; those of the host's message call included).
struct RunCase {
  const char* name;
  std::function<qmFolquinCvDoc*(FlqDoc&)> prepare;  // the wrapper to run; listed when the app made it
  std::function<void(platform::ScriptedUserAgent&, FlqDoc&)> answers;
  long code;
  // These are the texts of an interactive run, in order of appearance. For a silent run the test
  // expects none, whatever the row says.
  std::vector<int> messages;
  // True when the run itself takes a listed wrapper out of the application's list. Rows whose
  // wrapper was built by hand have false, as it was not listed to begin with.
  bool dropped;
};

// Each row runs twice, first interactively and then silently, with a newly prepared wrapper each
// time. The code must be the same in both passes; the messages must appear in the first one alone.
TEST_F(FlqDoc, TheRunsCodesAndMessagesAsATable) {
  qmFolquinApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  // The path is shared by the row that saves through the chooser and by the clean-up, which
  // removes the file after each row so that no later run finds it there.
  const std::string saved = m_folder / "saved-screw.crvprt";
  const RunCase cases[] = {
      {"no model document",
       [](FlqDoc&) {
         // Built by hand, the wrapper has no application until SetApp is called and is not entered
         // in its list, so the test has to delete it at the end of the row.
         auto* d = new qmFolquinCvDoc(nullptr);
         d->SetApp(GetFlqApp());
         return d;
       },
       nullptr, kFlqNoModelDoc, {}, false},
      {"opened read-only",
       [](FlqDoc& t) -> qmFolquinCvDoc* {
         long errors = 0, warnings = 0;
         std::string reason;
         static int copies = 0;
         // The counter gives every copy a new name. The row is prepared once per pass, and
         // copy_file without an overwrite option throws when its target already exists.
         const std::string copy = t.m_folder / ("read-only-" + std::to_string(++copies) + ".crvprt");
         std::filesystem::copy_file(std::string(HALVORY_BINARY_DIR) + "/samples/sheetmetal.crvprt", copy);
         host::HostDocument* doc =
             t.m_app->Open(copy, 0, host::kOpenSilent | host::kOpenReadOnly, "", errors, warnings, reason);
         if (!doc) return nullptr;
         // Open returns a plain pointer here, so a reference is added for the wrapper to hold. The
         // drawing and assembly rows reach the same state by detaching the one their smart pointer
         // owns.
         doc->AddRef();
         auto* d = new qmFolquinCvDoc(static_cast<IModelDoc*>(doc));
         d->SetApp(GetFlqApp());
         return d;
       },
       nullptr, kFlqDocumentLocked, {kFlqStrDocumentLocked}, false},
      {"busy",
       [](FlqDoc& t) {
         t.OpenSample("sheetmetal.crvprt");
         // The state is set on the host's document, not on the wrapper, so it would outlast the
         // row; the loop resets it on the active document afterwards.
         ActiveFlqDoc(t.m_app.Get())->SetBlockingState(2);
         return t.WrapActiveForTests();
       },
       nullptr, kFlqDocumentBusy, {kFlqStrDocumentBusy}, true},
      {"never saved, the user says no",
       [](FlqDoc& t) {
         t.OpenFile("/usr/share/opencascade/data/step/screw.step");
         return t.WrapActiveForTests();
       },
       // The imported part stays changed: the run stops after the question.
       [](platform::ScriptedUserAgent& a, FlqDoc&) { a.ExpectMessageBox(IDNO); }, kFlqNoSheetMetal,
       {kFlqStrNeverSaved}, true},
      {"never saved, saved through the chooser",
       [](FlqDoc& t) {
         t.OpenFile("/usr/share/opencascade/data/step/screw.step");
         return t.WrapActiveForTests();
       },
       [saved](platform::ScriptedUserAgent& a, FlqDoc&) {
         // The answers are used in the order in which they are scripted: the question first, then
         // the file chooser. The screw has no sheet metal, so after saving the run goes on to the
         // later message. The code equals that of the "no" row, and the messages tell the two
         // apart.
         a.ExpectMessageBox(IDYES);
         a.ExpectFile(saved);
       },
       kFlqNoSheetMetal, {kFlqStrNeverSaved, kFlqStrNoSheetMetalBody}, true},
      {"a part without bodies",
       [](FlqDoc& t) {
         ComPtr<IModelDoc2> made;
         t.m_app->NewDocument(1, made.Put());
         long errors = 0, warnings = 0;
         VARIANT_BOOL ok = VARIANT_FALSE;
         static int parts = 0;
         const std::string path = t.m_folder / ("empty-" + std::to_string(++parts) + ".crvprt");
         // The part is saved before the run so that the question about never-saved documents does
         // not come up ahead of the check for bodies.
         made->SaveAs4(BstrArg(CString(path.c_str())), 0, &errors, &warnings, &ok);
         return t.WrapActiveForTests();
       },
       nullptr, kFlqEmptyDocument, {kFlqStrEmptyDocument}, true},
      {"a drawing",
       [](FlqDoc& t) -> qmFolquinCvDoc* {
         t.OpenSample("bracket.crvdrw");
         ComPtr<IModelDoc> doc = ActiveFlqDoc(t.m_app.Get());
         auto* d = new qmFolquinCvDoc(doc.Detach());
         d->SetApp(GetFlqApp());
         return d;
       },
       nullptr, kFlqNotPartOrAssembly, {kFlqStrNotPartOrAssembly}, false},
      {"an assembly: nothing collected",
       [](FlqDoc& t) -> qmFolquinCvDoc* {
         t.OpenSample("bracket-pin.crvasm");
         ComPtr<IModelDoc> doc = ActiveFlqDoc(t.m_app.Get());
         auto* d = new qmFolquinCvDoc(doc.Detach());
         d->SetApp(GetFlqApp());
         return d;
       },
       nullptr, kFlqNoSheetMetal, {kFlqStrNoSheetMetalBody}, false},
      // The host leaves a suppressed feature out of its body's features, so the flat pattern is
      // reported suppressed here by the host's own answer.
      {"a suppressed flat pattern",
       [](FlqDoc& t) {
         t.OpenSample("sheetmetal.crvprt");
         platform::requestlog::InjectAnswer("IFeature::IsSuppressed", 1, 1);
         return t.WrapActiveForTests();
       },
       nullptr, kFlqFlatPatternSuppressed, {kFlqStrFlatPatternSuppressed}, true},
      {"no sheet-metal body",
       [](FlqDoc& t) {
         t.OpenSample("crankarm.crvprt");
         return t.WrapActiveForTests();
       },
       nullptr, kFlqNoSheetMetal, {kFlqStrNoSheetMetalBody}, true},
      {"a sheet-metal part",
       [](FlqDoc& t) {
         t.OpenSample("sheetmetal.crvprt");
         return t.WrapActiveForTests();
       },
       nullptr, 0, {}, false},
  };
  for (const bool silent : {false, true}) {
    for (const RunCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (silent ? " (silent)" : ""));
      m_agent.ClearEvents();
      // Silent runs ask nothing: a never-saved part ends at once.
      const bool neverSaved = std::string(c.name).rfind("never saved", 0) == 0;
      // Answers are scripted for interactive runs alone. In a silent run they would stay unused
      // and fail the check below that nothing is pending.
      if (c.answers && !silent) c.answers(m_agent, *this);
      qmFolquinCvDoc* doc = c.prepare(*this);
      ASSERT_NE(doc, nullptr);
      // This must be read before the run, since afterwards a dropped wrapper can no longer be told
      // from one that was never listed.
      const bool listed = IsListed(app, doc);
      const long code = doc->Run(silent);
      EXPECT_EQ(code, c.code);
      std::vector<std::string> expected;
      if (!silent)
        for (int id : c.messages) expected.push_back(FlqText(id));
      EXPECT_EQ(Messages(), expected);
      EXPECT_EQ(m_agent.Pending(), 0u);
      if (neverSaved && silent) {
        EXPECT_EQ(code, kFlqNoSheetMetal);
      }
      EXPECT_EQ(IsListed(app, doc), listed && !c.dropped) << "dropped documents leave the list";
      // Ownership decides the clean-up. A listed wrapper that the run dropped is left alone. One
      // still listed goes through the application's own notification, so that its list stays
      // right, and one that was never listed is deleted here.
      if (!listed || !c.dropped) {
        if (IsListed(app, doc))
          app->OnDocDestroyNotify(doc);
        else
          delete doc;
      }
      // An injected answer that the run did not use up would otherwise reach the next row's
      // document.
      platform::requestlog::ClearInjections();
      ComPtr<IModelDoc> active = ActiveFlqDoc(m_app.Get());
      if (active) active->ResetBlockingState();
      std::filesystem::remove(saved);
    }
  }
  // Boxes with an OK button alone are not scripted (the messages are checked above).
  for (const std::string& p : m_agent.Problems())
    if (p.rfind("unexpected message box", 0) != 0) {
      ADD_FAILURE() << p;
    }
}

TEST_F(FlqDoc, ASuccessfulRunKeepsBothOrdersAndTheFlags) {
  ASSERT_NE(StartTool(), nullptr);
  struct Row {
    const char* sample;
    int bodiesLeftOut, bendsLeftOut;
    // One inner list per body record, with the bend names in the expected order. {{}} therefore
    // means one body without bends, not a part without bodies.
    std::vector<std::vector<std::string>> bends;
  };
  const Row rows[] = {
      {"sheetmetal.crvprt", 0, 0, {{"FlatBend1", "FlatBend2", "FlatBend3", "FlatBend4"}}},
      // The host counts the second sheet as a body of its own, not sheet metal; the flat pattern
      // lists its bends too, which no walk on the first sheet reaches: tree order stays.
      {"bends-two-sheets.crvprt", 1, 0, {{"FlatBend1", "FlatBend2", "FlatBend3"}}},
      // The flat pattern, suppressed, is not among the body's features: no bends.
      {"bends-suppressed-flat.crvprt", 0, 0, {{}}},
      // Its second bend is suppressed in a configuration of the part.
      {"bends-suppressed-bend.crvprt", 0, 1, {{"FlatBend1"}}},
      {"bends-processed.crvprt", 0, 0, {{}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sample);
    ASSERT_NE(OpenSample(r.sample), nullptr);
    qmFolquinCvDoc* doc = WrapActiveForTests();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Run(false), 0);
    EXPECT_EQ(doc->m_bBodiesLeftOut, r.bodiesLeftOut);
    EXPECT_EQ(doc->m_bBendsLeftOut, r.bendsLeftOut);
    EXPECT_NE(doc->GetPage(), nullptr) << "an interactive run shows the page";
    ASSERT_EQ(doc->m_userOrderParts.size(), 1u);
    ASSERT_EQ(doc->m_treeOrderParts.size(), 1u);
    // The count is asserted before the loop because the loop indexes the expected lists by body.
    ASSERT_EQ(doc->GetBodyCount(), int(r.bends.size()));
    size_t i = 0;
    for (const CQMBendBody& body : doc->m_userOrderParts.front().GetBodies()) {
      // For this sample the names are sorted first, so the test fixes which bends are kept but not
      // their order. The other samples are compared in the order the run left them.
      if (r.sample == std::string("sheetmetal.crvprt")) {
        std::vector<std::string> names = BendNames(body.GetBends());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, r.bends[i++]);
      } else {
        EXPECT_EQ(BendNames(body.GetBends()), r.bends[i++]);
      }
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FlqDoc, StepNamesAndTheRunNumber) {
  ASSERT_NE(StartTool(), nullptr);
  ASSERT_NE(OpenSample("bends-suppressed-bend.crvprt"), nullptr);
  qmFolquinCvDoc* doc = WrapActiveForTests();
  ASSERT_EQ(doc->Run(true), 0);
  const CQMBendBody& body = doc->m_userOrderParts.front().GetBodies().front();
  // A name is the step's number, "_Step_", the feature's name and the run number. With run 7 the
  // flat pattern is step 0 and the one bend kept is step 1.
  EXPECT_EQ(doc->StepConfigurationNames(body, 7),
            (std::vector<CString>{"0_Step_Flat-Pattern1_7", "1_Step_FlatBend1_7"}))
      << "the bend left out is not numbered";
  // The first choice on this document gives 1. The second gives 2 although no configuration was
  // made in between, so the number is kept in the document object.
  EXPECT_EQ(doc->ChooseRunNumber(), 1u);
  EXPECT_EQ(doc->ChooseRunNumber(), 2u) << "every choice raises the number";

  // A configuration named as step 1 of run 1, in other letter case.
  ASSERT_NE(OpenSample("bends-step-named.crvprt"), nullptr);
  qmFolquinCvDoc* named = WrapActiveForTests();
  ASSERT_EQ(named->Run(true), 0);
  // Without a template of new drawings the builder stops before any drawing; the run number is
  // chosen all the same.
  EXPECT_EQ(named->Generate(CString(), CString(), 1, 0), 13012);
  // Run 1 would repeat the existing configuration's name, which differs from it in letter case
  // alone, so the choice moves on to 2.
  EXPECT_EQ(named->m_nRunNumber, 2u);
  EXPECT_TRUE(named->m_drawings.empty());

  // Process bends without a flat pattern name step 0.
  ASSERT_NE(OpenSample("bends-processed.crvprt"), nullptr);
  qmFolquinCvDoc* processed = WrapActiveForTests();
  ASSERT_EQ(processed->Run(true), 0);
  EXPECT_EQ(processed->StepConfigurationNames(processed->m_userOrderParts.front().GetBodies().front(), 1),
            std::vector<CString>{"0_Step_Process-Bends1_1"});
}

TEST_F(FlqDoc, BendListsAndTheirOrder) {
  ASSERT_NE(StartTool(), nullptr);
  ASSERT_NE(OpenSample("bends-two-sheets.crvprt"), nullptr);
  qmFolquinCvDoc* doc = WrapActiveForTests();
  ASSERT_EQ(doc->Run(true), 0);
  std::vector<ComPtr<IBody2>> bodies = FlqBodies(m_app.Get());
  ASSERT_EQ(bodies.size(), 3u);
  IBody2* sheet = doc->m_userOrderParts.front().GetBodies().front().GetBody();
  // Takes the second body if the sheet comes first, and otherwise the first, so that it differs
  // from the sheet wherever the host lists that one.
  IBody2* plain = bodies[0].Get() == sheet ? bodies[1].Get() : bodies[0].Get();
  // GetBendList hands out references that the caller must release, so each feature is released
  // once its name has been read. TakeBstr takes over the name's string.
  auto listOf = [&](IBody2* body) {
    std::vector<IFeature*> features;
    doc->GetBendList(body, features);
    std::vector<std::string> names;
    for (IFeature* f : features) {
      BSTR n = nullptr;
      f->GetName(&n);
      names.push_back(TakeBstr(n).str());
      f->Release();
    }
    return names;
  };
  ASSERT_EQ(listOf(sheet), (std::vector<std::string>{"FlatBend1", "FlatBend2", "FlatBend3"}));
  std::vector<IFeature*> features;
  // This second list keeps its references, because the rows below pass these pointers back in. Its
  // indexes follow the original order, so features[0] remains FlatBend1 after reordering; the
  // release comes after the last row.
  ASSERT_EQ(doc->GetBendList(sheet, features), 3);
  EXPECT_TRUE(listOf(plain).empty()) << "a body that is not sheet metal has no record";

  struct Row {
    const char* name;
    std::vector<IFeature*> given;
    long result;
    std::vector<std::string> after;
  };
  ComPtr<IFeature> notABend;
  ComPtr<IPartDoc> part = ActiveFlqDoc(m_app.Get()).As<IPartDoc>();
  // A real feature of the same part that is not a bend, so it has to be turned away for what it is
  // and not for being null.
  part->FeatureByName(BstrArg(CString("Sheet-Metal1")), notABend.Put());
  // The rows build on one another. The second expects the order that the first one set. The third
  // passes three entries, which matches the current count and is accepted; the sheet-metal feature
  // is then left out, and two bends remain.
  const Row rows[] = {
      {"another order", {features[2], features[0], features[1]}, 0, {"FlatBend3", "FlatBend1", "FlatBend2"}},
      {"another count changes nothing", {features[0]}, kFlqBadArgument, {"FlatBend3", "FlatBend1", "FlatBend2"}},
      {"a feature that is no bend of the body", {features[0], notABend.Get(), features[1]}, 0, {"FlatBend1", "FlatBend2"}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(doc->SetBendOrder(sheet, long(r.given.size()), r.given.data()), r.result) << r.name;
    EXPECT_EQ(listOf(sheet), r.after) << r.name;
  }
  EXPECT_EQ(doc->m_treeOrderParts.front().GetBodies().front().GetBends().size(), 3u) << "tree order untouched";
  for (IFeature* f : features) f->Release();

  // A body of no record.
  ComPtr<IModeler> modeler;
  m_app->GetModeler(modeler.Put());
  const double box[9] = {0, 0, 0, 0, 0, 1, 1, 1, 1};
  ComPtr<IBody2> stranger;
  modeler->ICreateBodyFromBox(box, stranger.Put());
  EXPECT_TRUE(listOf(stranger.Get()).empty());
  // For a body without a record both setters report success and change nothing; the loop below
  // confirms that no record received the name.
  EXPECT_EQ(doc->SetBendOrder(stranger.Get(), 0, nullptr), 0);
  EXPECT_EQ(doc->SetDrawingFileName(stranger.Get(), "nobody"), 0);
  for (const CQMBendBody& b : doc->m_userOrderParts.front().GetBodies()) EXPECT_TRUE(b.GetDrawingFile().IsEmpty());
  // The name is given without an extension and is stored with one: "sheet" becomes "sheet.crvdrw".
  EXPECT_EQ(doc->SetDrawingFileName(sheet, "sheet"), 0);
  EXPECT_EQ(doc->m_userOrderParts.front().GetBodies().back().GetDrawingFile(), "sheet.crvdrw");
}

TEST_F(FlqDoc, GenerationStopsBeforeAnyDrawing) {
  ASSERT_NE(StartTool(), nullptr);
  const std::string format = m_folder / "a4.crvdrt";
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before generation looks for it.
  std::ofstream(format) << "sheet format\n";
  const std::string out = m_folder / "out";
  std::filesystem::create_directories(out);

  ASSERT_NE(OpenSample("bentplate.crvprt"), nullptr);
  qmFolquinCvDoc* one = WrapActiveForTests();
  ASSERT_EQ(one->Run(true), 0);
  std::vector<IModelDoc*> drawings;
  struct Row {
    const char* name;
    std::string format, folder;
    int perBody;
    const char* drawing;
    int overwrite;
    long code;
    const char* path;  // the body's drawing file afterwards (null: not looked at)
  };
  // All rows use the same document. The last two must give the same path, which shows that a
  // separator is added when the folder lacks one and is not doubled when it has one.
  const Row rows[] = {
      {"no sheet-format file", m_folder / "missing.crvdrt", out, 0, "plate", 0, kFlqNoSheetFormat, nullptr},
      {"one body is one drawing, and it needs a name", format, out, 1, "", 0, kFlqBadArgument, nullptr},
      {"a folder without its separator", format, out, 1, "plate", 1, 0, "/plate.crvdrw"},
      {"a folder with its separator", format, out + "/", 1, "plate", 1, 0, "/plate.crvdrw"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(one->GenerateForAutomation(CString(r.format.c_str()), CString(r.folder.c_str()), r.perBody, r.drawing,
                                         r.overwrite, drawings),
              r.code)
        << r.name;
    // A result of 0 does not imply a drawing in these rows: the list must be empty after the
    // accepted calls as well as the refused ones.
    EXPECT_TRUE(drawings.empty()) << r.name;
    if (r.path) {
      EXPECT_EQ(one->m_userOrderParts.front().GetBodies().front().GetDrawingFile().str(), out + r.path) << r.name;
    }
  }
  // An existing drawing is not overwritten unless allowed.
  std::ofstream(out + "/plate.crvdrw") << "drawing\n";
  // The refusal comes after the path has been worked out, so the next check finds the file through
  // the body's record and returns 1.
  EXPECT_EQ(one->GenerateForAutomation(format.c_str(), out.c_str(), 0, "plate", 0, drawings), kFlqDrawingExists);
  EXPECT_EQ(one->AnyDrawingFileExists(), 1);

  // Drawings per body: each body's own name, in the folder.
  std::vector<ComPtr<IBody2>> bodies = FlqBodies(m_app.Get());
  one->SetDrawingFileName(bodies[0].Get(), "first");
  // With 0 as first argument the shared name goes unused. The body's own "first.crvdrw" is put
  // behind the folder instead.
  one->AssignDrawingPaths(0, CString((out + "/").c_str()), "ignored");
  EXPECT_EQ(one->m_userOrderParts.front().GetBodies().front().GetDrawingFile().str(), out + "/first.crvdrw");
  // The plate drawing is still in the folder, but the check looks at the paths in the records, and
  // nothing exists under the new one.
  EXPECT_EQ(one->AnyDrawingFileExists(), 0);
}

}  // namespace
}  // namespace halvory::test
