// Opening compared files by path: same-name rules, temporary copies, opening, the temporary
// part of an assembly and its removal, and the reload of compared documents.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "framework/BstrArg.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/win/RequestLog.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

// Adds helpers that compare files byte by byte and add up solid volumes, so a test can measure a
// made part against the assembly it came from.
class FilesTest : public NuvantaTest {
 protected:
  // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, not
  // an error.
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Sum of the volumes of the solids the assembly's shown, unsuppressed components place.
  double PlacedSolidVolume(host::HostDocument* assembly, int& bodies) {
    double total = 0;
    bodies = 0;
    long count = 0;
    // The count sizes the array that GetComponents then fills. Each pointer in it carries a
    // reference, which the loop gives back at its end, for hidden components too.
    assembly->GetComponentCount(VARIANT_FALSE, &count);
    std::vector<IComponent2*> components(size_t(count), nullptr);
    assembly->GetComponents(VARIANT_FALSE, count, components.data());
    for (IComponent2* c : components) {
      VARIANT_BOOL hidden = VARIANT_FALSE;
      c->IsHidden(VARIANT_TRUE, &hidden);
      com::ComPtr<IComponentBodies> placed;
      com::ComPtr<IEnumBodies2> e;
      // A component without IComponentBodies or without an enumerator adds nothing to the sum
      // instead of failing the test.
      if (!hidden && SUCCEEDED(c->QueryInterface(IID_OF(IComponentBodies), reinterpret_cast<void**>(placed.Put()))) &&
          SUCCEEDED(placed->EnumBodies(0, e.Put())) && e) {
        IBody2* b = nullptr;
        long got = 0;
        // One body per round, each with a reference to release; any answer other than S_OK with
        // exactly one body ends the loop.
        while (e->Next(1, &b, &got) == S_OK && got == 1) {
          total += BodyVolume(b);
          ++bodies;
          b->Release();
        }
      }
      c->Release();
    }
    return total;
  }
  // The same sum for a part. If no enumerator comes back, both the volume and the body count are
  // 0.
  double PartSolidVolume(IPartDoc* part, int& bodies) {
    double total = 0;
    bodies = 0;
    com::ComPtr<IEnumBodies2> e;
    part->EnumBodies2(0, e.Put());
    IBody2* b = nullptr;
    long got = 0;
    while (e && e->Next(1, &b, &got) == S_OK && got == 1) {
      total += BodyVolume(b);
      ++bodies;
      b->Release();
    }
    return total;
  }
};

// D/bracket, A/bracket and E/bracket are open in that order; the result of each question
// follows the wrappers in list order, a later 7 or 4 replacing an earlier one and 28 ending
// the walk.
TEST_F(FilesTest, SameNameRules) {
  const std::string d = CopySample("bracket.crvprt", "D");
  const std::string a = CopySample("bracket.crvprt", "A");
  const std::string e = CopySample("bracket.crvprt", "E");
  for (const std::string& p : {d, a, e}) Open(p);
  ASSERT_TRUE(StartTool());
  ASSERT_EQ(m_pTheApp->GetAllDoc()->size(), 3u);
  struct Case {
    std::string path;
    const char* configuration;
    qmError_e expected;
  };
  // In the row comments 7 is qmErrSameNameOtherFolder and 4 is qmErrOpenInOtherConfiguration.
  // Asking for A in "PLAIN" ends with 7 because E is looked at after A; asking for E in "Plain"
  // ends with 4 because E is last. The files under C are never created, so the answer comes from
  // the names of open documents, not from the disk.
  const Case cases[] = {
      {a, "", qmErrAlreadyOpen},
      {a, "Default", qmErrAlreadyOpen},
      {a, "PLAIN", qmErrSameNameOtherFolder},  // D: 7, A: 4, E: 7
      {e, "Plain", qmErrOpenInOtherConfiguration},  // D: 7, A: 7, E: 4
      {(fs::path(m_dir.Path()) / "C" / "bracket.crvprt").string(), "", qmErrSameNameOtherFolder},
      {(fs::path(m_dir.Path()) / "C" / "other.crvprt").string(), "", qmErrNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " / " + c.configuration);
    EXPECT_EQ(m_pTheApp->iCheckIfDocWithSameNameExists(CString(c.path), CString(c.configuration)), c.expected);
  }
  // A temporary copy answers for the file it was copied from.
  CAddInDoc* last = m_pTheApp->GetAllDoc()->back();
  // Nothing is written to F/bracket.crvprt, so the "already open" answer below can come only from
  // this recorded path.
  last->SetOriginalPath(CString((fs::path(m_dir.Path()) / "F" / "bracket.crvprt").string()));
  EXPECT_EQ(m_pTheApp->iCheckIfDocWithSameNameExists(last->GetOriginalPath(), CString()), qmErrAlreadyOpen);
  // The lookup needs both path and configuration to match: "default" finds the document although
  // the case differs, while "Plain" is not its active configuration and finds nothing.
  EXPECT_EQ(m_pTheApp->iFindDoc(CString(a), CString("default")), WrapperOf(m_host->FindDocumentByPath(a)));
  EXPECT_EQ(m_pTheApp->iFindDoc(CString(a), CString("Plain")), nullptr);
  EXPECT_TRUE(m_pTheApp->isDocTitleExists("BRACKET.crvprt"));
}

TEST_F(FilesTest, CopiesClaimFreeNamesInTheTemporaryFolder) {
  const std::string source = CopySample("bracket.crvprt");
  ASSERT_TRUE(StartTool());
  struct Step {
    const char* plant;     // what lies at the next name before the copy, if anything
    const char* expected;  // the copy's file name
  };
  const Step steps[] = {
      {nullptr, "bracket_Plain.crvprt"},
      {nullptr, "bracket_Plain_1.crvprt"},
      {"file", "bracket_Plain_3.crvprt"},  // _2 is somebody else's file
      {"link", "bracket_Plain_5.crvprt"},  // _4 is a link
  };
  // A copy written through the planted link would overwrite this file, so its text is checked
  // again after the loop.
  const std::string target = (fs::path(m_dir.Path()) / "target.txt").string();
  { std::ofstream(target) << "keep"; }
  // The number the tool will try next. The first two copies take the bare name and _1, so the
  // third step plants _2 and its copy moves on to _3; the fourth plants _4 and gets _5. Each
  // planted step thus uses up two numbers.
  int next = 2;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.expected);
    std::string planted;
    if (step.plant) {
      planted = TempFolder() + "bracket_Plain_" + std::to_string(next) + ".crvprt";
      if (std::string(step.plant) == "file") std::ofstream(planted) << "theirs";
      else fs::create_symlink(target, planted);
      next += 2;
    }
    CString path(source.c_str());
    CString suffix("Pl.a/in");
    // Success is 1, and both arguments are rewritten: path becomes the copy's path and suffix
    // loses the dot and slash, which would otherwise act as an extension or a folder in the file
    // name.
    ASSERT_EQ(m_pTheApp->CopyRenameFile(path, suffix), 1);
    EXPECT_EQ(suffix.str(), "Plain");
    EXPECT_EQ(path.str(), TempFolder() + step.expected);
    EXPECT_EQ(ReadFile(path.str()), ReadFile(source));
    struct stat st {};
    ASSERT_EQ(::stat(path.str().c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (step.plant && std::string(step.plant) == "file") {
      EXPECT_EQ(ReadFile(planted), "theirs");
    }
  }
  EXPECT_EQ(ReadFile(target), "keep");
  // The name of an open document is passed over even when no file holds it any more.
  fs::copy_file(source, TempFolder() + "bracket_Plain_6.crvprt");
  // After the steps above _6 is the next number. The document opened from it outlives its file, so
  // the copy below has to go on to _7.
  Open(TempFolder() + "bracket_Plain_6.crvprt");
  fs::remove(TempFolder() + "bracket_Plain_6.crvprt");
  CString path(source.c_str());
  CString suffix("Plain");
  ASSERT_EQ(m_pTheApp->CopyRenameFile(path, suffix), 1);
  EXPECT_EQ(path.str(), TempFolder() + "bracket_Plain_7.crvprt");
  // A file that cannot be copied leaves the path as it was.
  CString missing((fs::path(m_dir.Path()) / "missing.crvprt").string());
  CString suffix2("x");
  // Failure is 0.
  EXPECT_EQ(m_pTheApp->CopyRenameFile(missing, suffix2), 0);
  EXPECT_EQ(missing.str(), (fs::path(m_dir.Path()) / "missing.crvprt").string());
}

TEST_F(FilesTest, OpeningByPath) {
  ASSERT_TRUE(StartTool());
  const std::string part = CopySample("bracket.crvprt");
  const std::string junk = (fs::path(m_dir.Path()) / "broken.step").string();
  { std::ofstream(junk) << "not a step file"; }
  struct Case {
    std::string path;
    bool restricted;
    bool wrapped;
    qmError_e error;
    long errorBits;  // host error bits that must be set (0: none asked for)
  };
  const Case cases[] = {
      {part, false, true, qmErrNone, 0},
      {(fs::path(m_dir.Path()) / "missing.crvprt").string(), false, false, qmErrNone, 1},
      {junk, false, false, qmErrNone, 0},  // an import without a document: null, no code
      {WriteBoxPart("restricted.crvprt", 0.01, 0.01, 0.01), true, false, qmErrRestrictedDocument, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Makes the host answer "view only" (-1 is VARIANT_TRUE) for this row. The injection is
    // cleared right after the open, so it cannot affect a later call.
    if (c.restricted) platform::requestlog::InjectAnswer("IModelDoc2::IsOpenedViewOnly", -1);
    long errors = 0;
    qmError_e error = qmErrNone;
    // Two separate results: errors takes the host's bits, error the tool's own code. The missing
    // file sets bit 1 in errors while error stays qmErrNone.
    CAddInDoc* doc = m_pTheApp->OpenDoc(CString(c.path), errors, error, CString(), false);
    platform::requestlog::ClearInjections();
    EXPECT_EQ(doc != nullptr, c.wrapped);
    EXPECT_EQ(error, c.error);
    if (c.errorBits) {
      EXPECT_EQ(errors & c.errorBits, c.errorBits);
    }
    if (doc) {
      EXPECT_EQ(doc->GetPathName().str(), c.path);
      // Asking again answers the same wrapper.
      EXPECT_EQ(m_pTheApp->OpenDoc(CString(c.path), errors, error, CString(), true), doc);
    }
  }
  // Only the bracket has a wrapper: the three refused rows leave none behind, and opening the
  // bracket again added no second one.
  EXPECT_EQ(m_pTheApp->GetAllDoc()->size(), 1u);
}

TEST_F(FilesTest, NewDocumentForVolumeResults) {
  ASSERT_TRUE(StartTool());
  CAddInDoc* made = m_pTheApp->OpenNewDoc();
  ASSERT_NE(made, nullptr);
  // The document made for volume results has to be a part, be in the tool's list and be the active
  // one.
  EXPECT_FALSE(made->IsAssembly());
  EXPECT_NE(made->GetPartDoc(), nullptr);
  EXPECT_EQ(m_pTheApp->GetAllDoc()->size(), 1u);
  EXPECT_EQ(m_pTheApp->GetActiveDoc(), made);
}

// The parameter names the configuration to activate before the part is made; an empty string keeps
// the one the sample opens with.
class AssemblyAsPartTest : public FilesTest, public ::testing::WithParamInterface<const char*> {};

// The part made from the assembly holds exactly the placed solids of its shown, unsuppressed
// components: its volume is theirs.
TEST_P(AssemblyAsPartTest, PartHoldsThePlacedSolids) {
  host::HostDocument* assembly = OpenAssemblySample();
  const std::string assemblyPath = assembly->Path();
  ASSERT_TRUE(StartTool());
  CAddInDoc* wrapper = WrapperOf(assembly);
  ASSERT_NE(wrapper, nullptr);
  if (*GetParam()) {
    ASSERT_EQ(wrapper->ActivateConfiguration(GetParam()), 1);
  }
  int placedBodies = 0;
  // Measured before the part exists, so the expected value owes nothing to SaveAssemblyAsPart. The
  // two checks that follow stop an empty assembly from passing as 0 equal to 0.
  const double expected = PlacedSolidVolume(assembly, placedBodies);
  ASSERT_GT(placedBodies, 0);
  ASSERT_GT(expected, 0.0);
  EXPECT_EQ(m_pTheApp->FindPartDocCorrespondingToAssemblyDoc(wrapper), nullptr);

  ASSERT_TRUE(wrapper->SaveAssemblyAsPart());
  const std::string made = wrapper->GetMadePartPath().str();
  // TempFolder ends in a separator, since file names are appended to it directly; parent_path
  // removes just that separator, so both sides name the same folder.
  EXPECT_EQ(fs::path(made).parent_path(), fs::path(TempFolder()).parent_path());
  // A backward search from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(fs::path(made).filename().string().rfind("AssembVolDiff_", 0), 0u);
  EXPECT_EQ(fs::path(made).extension(), ".crvprt");
  struct stat st {};
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The assembly keeps its own file.
  EXPECT_EQ(assembly->Path(), assemblyPath);
  EXPECT_TRUE(wrapper->IsAssembly());

  ASSERT_NE(wrapper->GetPartDoc(), nullptr);
  int partBodies = 0;
  const double volume = PartSolidVolume(wrapper->GetPartDoc(), partBodies);
  EXPECT_EQ(partBodies, placedBodies);
  // The tolerance is relative: for a volume of 0.00002 a difference of 2e-14 is still accepted.
  EXPECT_NEAR(volume, expected, expected * 1e-9);
  CAddInDoc* part = m_pTheApp->FindPartDocCorrespondingToAssemblyDoc(wrapper);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetPathName().str(), made);

  // Closing the comparison's parts closes the made part and deletes its file only.
  CDiffSet* set = new CDiffSet(wrapper, wrapper);
  // The same wrapper stands on both sides, so the closing must also cope with one assembly being
  // both documents.
  m_pTheApp->AddDiffSet(set);
  m_pTheApp->ClosePartDocsCorrespondingToAssemblies();
  EXPECT_EQ(m_pTheApp->FindDoc(CString(made)), nullptr);
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(assemblyPath));
  EXPECT_EQ(WrapperOf(assembly), wrapper);
  // The assembly must forget the made part as well, or it would keep a pointer to a closed
  // document.
  EXPECT_EQ(wrapper->GetPartDoc(), nullptr);
}

// One run as the sample opens and one in its NoPin configuration. Each run measures its own
// expected volume, so no fixed number has to be kept in step with the samples.
INSTANTIATE_TEST_SUITE_P(Configurations, AssemblyAsPartTest, ::testing::Values("", "NoPin"));

// Before an assembly has its temporary part, closing "its" part must touch no other document:
// another assembly (which has no part either) stays open and on disk.
TEST_F(FilesTest, ClosePartFileWithoutTemporaryPartHasNoEffect) {
  host::HostDocument* first = OpenAssemblySample();
  // The two parts are copied beside the assembly before it is opened, so that its components can
  // be found there.
  CopySample("bracket.crvprt", "other");
  CopySample("pin.crvprt", "other");
  host::HostDocument* second = Open(CopySample("bracket-pin.crvasm", "other"));
  ASSERT_TRUE(StartTool());
  ASSERT_NE(WrapperOf(second), nullptr);
  CDiffSet* set = new CDiffSet(WrapperOf(first), WrapperOf(second));
  m_pTheApp->AddDiffSet(set);
  m_pTheApp->ClosePartDocsCorrespondingToAssemblies();
  EXPECT_NE(WrapperOf(first), nullptr);
  EXPECT_NE(WrapperOf(second), nullptr);
  EXPECT_TRUE(fs::exists(first->Path()));
  EXPECT_TRUE(fs::exists(second->Path()));
  EXPECT_EQ(m_pTheApp->GetAllDoc()->size(), 2u);
}

TEST_F(FilesTest, DeleteTempCopiedFilesRemovesOnlyTheToolsCopies) {
  const std::string source = CopySample("bracket.crvprt");
  const std::string outside = CopySample("pin.crvprt", "outside");
  const std::string planted = TempFolder() + "planted.crvprt";
  fs::copy_file(CopySample("pin.crvprt", "p"), planted);
  ASSERT_TRUE(StartTool());
  CString copy(source.c_str());
  CString suffix("cfg");
  ASSERT_EQ(m_pTheApp->CopyRenameFile(copy, suffix), 1);
  // All three get an original path and so count as temporary copies, but only the first was
  // written by CopyRenameFile. The second lies outside the temporary folder; the third lies in it
  // but was put there by the test. Neither the mark nor the folder may be enough to delete a file.
  for (const std::string& path : {copy.str(), outside, planted}) {
    long errors = 0;
    qmError_e error = qmErrNone;
    CAddInDoc* doc = m_pTheApp->OpenDoc(CString(path), errors, error, CString(), false);
    ASSERT_NE(doc, nullptr) << path;
    doc->SetOriginalPath(CString(source.c_str()));
  }
  ASSERT_EQ(m_pTheApp->GetAllDoc()->size(), 3u);
  EXPECT_EQ(m_pTheApp->DeleteTempCopiedFiles(), 0);
  // All three documents are closed, though only one of the files is deleted.
  EXPECT_TRUE(m_pTheApp->GetAllDoc()->empty());
  EXPECT_FALSE(fs::exists(copy.str()));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(planted));
}

// Reloading discards changes: it happens only for a document recorded without unsaved
// changes into which the tool put nothing, never for one whose state was never recorded.
TEST_F(FilesTest, ReloadOnlyUnchangedDocuments) {
  struct Case {
    const char* name;
    bool record;
    bool dirtyBeforeRecord;
    bool attach;
    bool reloads;
  };
  const Case cases[] = {
      {"never recorded", false, false, false, false},
      {"recorded clean", true, false, false, true},
      {"recorded with changes", true, true, false, false},
      {"attachment added", true, false, true, false},
  };
  const std::string source = CopySample("bracket.crvprt");
  ASSERT_TRUE(StartTool());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer difference is the row's index, so the rows use r0 to r3 and none meets a
    // document changed by another.
    const std::string path = (fs::path(m_dir.Path()) / (std::string("r") + std::to_string(&c - cases) + ".crvprt")).string();
    fs::copy_file(source, path);
    host::HostDocument* doc = Open(path);
    CAddInDoc* wrapper = WrapperOf(doc);
    ASSERT_NE(wrapper, nullptr);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The order matters: this property is there before RecordState runs, so the state is recorded
    // as changed. The ByTool property below comes after the record and does not prevent a reload.
    if (c.dirtyBeforeRecord) doc->AddCustomInfo(BstrArg(CString()), BstrArg(CString("Mine")), BstrArg(CString("1")), &ok);
    if (c.record) wrapper->RecordState();
    if (c.attach) {
      const std::string note = (fs::path(m_dir.Path()) / "note.txt").string();
      std::ofstream(note) << "note";
      ASSERT_EQ(wrapper->AttachFile(CString(note)), 1);
    }
    // The comparison's own change, which a reload takes away.
    doc->AddCustomInfo(BstrArg(CString()), BstrArg(CString("ByTool")), BstrArg(CString("1")), &ok);
    EXPECT_EQ(wrapper->ReloadIfUnchanged(), c.reloads);
    BSTR value = nullptr;
    doc->GetCustomInfoValue(BstrArg(CString()), BstrArg(CString("ByTool")), &value);
    // Reading the property back shows what really happened: a reload from the file leaves it
    // empty, a refusal leaves the "1".
    EXPECT_EQ(TakeText(value).empty(), c.reloads);
  }
}

TEST_F(FilesTest, SaveAsMovesTheWrappersPathWhileNoComparisonIsCurrent) {
  host::HostDocument* doc = Open(CopySample("bracket.crvprt"));
  ASSERT_TRUE(StartTool());
  CAddInDoc* wrapper = WrapperOf(doc);
  const std::string first = (fs::path(m_dir.Path()) / "saved-as.crvprt").string();
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(doc->SaveAs4(BstrArg(CString(first.c_str())), 1, &errors, &warnings, &ok), S_OK);
  ASSERT_TRUE(ok);
  EXPECT_EQ(wrapper->GetPath().str(), first);
  // One document is enough for a comparison here. Once it is added, the wrapper's path stays put.
  m_pTheApp->AddDiffSet(new CDiffSet(wrapper, nullptr));
  const std::string second = (fs::path(m_dir.Path()) / "saved-again.crvprt").string();
  ASSERT_EQ(doc->SaveAs4(BstrArg(CString(second.c_str())), 1, &errors, &warnings, &ok), S_OK);
  ASSERT_TRUE(ok);
  // The second save succeeded, yet the wrapper still answers with the first path, because a
  // comparison is now current.
  EXPECT_EQ(wrapper->GetPath().str(), first);
}

}  // namespace
}  // namespace halvory::test
