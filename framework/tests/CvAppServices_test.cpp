// CCvApp's services against the stand-in host: opening files, temporary copies, same-name
// checks, status bar, working folder, add-ins, command records, enable tests and the
// preference scopes.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "framework/CCvModelDoc.h"
#include "framework/CCvPreferenceToggle.h"
#include "framework/CPathSplitter.h"
#include "framework/tests/AppServicesFixture.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using host::kDocAssembly;
using host::kDocDrawing;
using host::kDocPart;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Recorded() { return platform::requestlog::Names(); }

// Compares the full "Interface::Method" name and tells whether the request was made, not how often
// or with what result.
bool Asked(const std::string& request) {
  for (const auto& n : Recorded())
    if (n == request) return true;
  return false;
}

class ServicesTest : public AppServicesTest {
 protected:
  // Asks the host directly, past the application under test. The comparison is with 0 because
  // VARIANT_TRUE is -1, not 1.
  bool Toggle(long id) {
    VARIANT_BOOL v = 0;
    m_host->GetUserPreferenceToggle(id, &v);
    return v != 0;
  }
};

// ---- Opening files -------------------------------------------------------------------------

TEST_F(ServicesTest, OpenDocTakesTheTypeFromTheExtension) {
  // An extension that OpenDoc does not take ends with warning 3 and no request to the host. A
  // missing .crvprt file has a valid extension, so it gets as far as the host, whose error comes
  // back while the warning stays 0.
  struct Case {
    const char* file;
    long makeAs;    // 0: no file is made
    int kind;       // CCvModelDoc::GetDocKind of the result; -1: no result
    int warning;    // after a preset of 0
    bool hostAsked;
  } cases[] = {
      {"shaft.crvprt", kDocPart, 0, 0, true},
      {"frame.CRVASM", kDocAssembly, 1, 0, true},  // extensions are compared ignoring case
      {"sheet.crvdrw", kDocDrawing, 2, 0, true},
      {"import.STEP", 0, -1, 3, false},
      {"notes.txt", 0, -1, 3, false},
      {"missing.crvprt", 0, -1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = m_folder / c.file;
    if (c.makeAs) MakeModel(c.makeAs, path);
    platform::requestlog::Scope log;
    // The odd starting value shows that a successful open really sets errors to 0 instead of
    // leaving it alone.
    int errors = 12345, warning = 0;
    CCvModelDoc* doc = m_app->OpenDoc(path.c_str(), &errors, &warning, "");
    EXPECT_EQ(warning, c.warning);
    // Has to be read before Toggle further down sends requests to the host on the test's behalf.
    EXPECT_EQ(!Recorded().empty(), c.hostAsked);
    if (c.kind < 0) {
      EXPECT_EQ(doc, nullptr);
      if (c.hostAsked) {
        EXPECT_NE(errors, 0) << "the host's error value comes back";
      }
      continue;
    }
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(doc->GetDocKind(), c.kind);
    EXPECT_EQ(doc->GetPathName().str(), path);
    EXPECT_EQ(m_app->GetCurrentDoc(), doc);
    EXPECT_TRUE(Toggle(97)) << "the prompt toggle is back";
  }
}

TEST_F(ServicesTest, OpeningAWrappedDocumentKeepsTheCurrentOne) {
  // With tracking off, the open calls below are what changes the wrapper list and the current
  // document, so the size taken later can be compared exactly.
  m_app->m_bTrackHost = false;
  const std::string a = MakeModel(kDocPart, m_folder / "a.crvprt");
  const std::string b = MakeModel(kDocPart, m_folder / "b.crvprt");
  int errors = 0, warning = 0;
  CCvModelDoc* docA = m_app->OpenDoc(a.c_str(), &errors, &warning, "");
  ASSERT_NE(docA, nullptr);
  EXPECT_EQ(m_app->GetCurrentDoc(), docA);
  CCvModelDoc* docB = m_app->OpenPartDoc(b.c_str(), &errors, &warning, "", false);
  ASSERT_NE(docB, nullptr);
  EXPECT_EQ(m_app->GetCurrentDoc(), docB);
  const size_t wrappers = m_app->GetDocList().size();
  // Opening a path that already has a wrapper returns that same wrapper through either function.
  // Neither call makes it the current document: docB stays current and the list does not grow.
  EXPECT_EQ(m_app->OpenDoc(a.c_str(), &errors, &warning, ""), docA);
  EXPECT_EQ(m_app->OpenPartDoc(a.c_str(), &errors, &warning, "", true), docA);
  EXPECT_EQ(m_app->GetCurrentDoc(), docB);
  EXPECT_EQ(m_app->GetDocList().size(), wrappers);
}

// Two parts of one file name in two folders: opening either again gives its own wrapper, not
// the first one of that title.
TEST_F(ServicesTest, PartsOfOneNameInTwoFoldersKeepTheirWrappers) {
  m_app->m_bTrackHost = false;
  std::filesystem::create_directories(m_folder / "one");
  std::filesystem::create_directories(m_folder / "two");
  const std::string first = MakeModel(kDocPart, m_folder / "one/same.crvprt");
  const std::string second = MakeModel(kDocPart, m_folder / "two/same.crvprt");
  int errors = 0, warning = 0;
  CCvModelDoc* doc1 = m_app->OpenPartDoc(first.c_str(), &errors, &warning, "", true);
  CCvModelDoc* doc2 = m_app->OpenPartDoc(second.c_str(), &errors, &warning, "", true);
  ASSERT_NE(doc1, nullptr);
  ASSERT_NE(doc2, nullptr);
  EXPECT_NE(doc1, doc2);
  // Both wrappers exist by now, so a search by title alone would find doc1 for the second path as
  // well.
  for (auto [path, doc] : {std::pair{first, doc1}, std::pair{second, doc2}}) {
    CCvModelDoc* again = m_app->OpenPartDoc(path.c_str(), &errors, &warning, "", true);
    EXPECT_EQ(again, doc) << path;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPathName().str(), path);
  }
}

TEST_F(ServicesTest, OpenPartDocActivatesUnlessKeptInBackground) {
  const std::string path = MakeModel(kDocPart, m_folder / "p.crvprt");
  // Nothing closes the document between the rounds, so the second one, which must activate, also
  // covers a file that is already open.
  for (bool background : {true, false}) {
    SCOPED_TRACE(background);
    platform::requestlog::Scope log;
    int errors = 0, warning = 0;
    EXPECT_NE(m_app->OpenPartDoc(path.c_str(), &errors, &warning, "", background), nullptr);
    EXPECT_EQ(Asked("ICorvane::ActivateDoc3"), !background);
  }
}

TEST_F(ServicesTest, LockedDocumentIsNeitherActivatedNorWrapped) {
  const std::string path = MakeModel(kDocPart, m_folder / "locked.crvprt");
  // Without write permission the file opens as a locked document. Both functions then answer null
  // with warning 8 and do not go on to activate it.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
  for (bool partOnly : {true, false}) {
    SCOPED_TRACE(partOnly);
    platform::requestlog::Scope log;
    int errors = 0, warning = 0;
    CCvModelDoc* doc = partOnly ? m_app->OpenPartDoc(path.c_str(), &errors, &warning, "", false)
                                : m_app->OpenDoc(path.c_str(), &errors, &warning, "");
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(warning, 8);
    EXPECT_FALSE(Asked("ICorvane::ActivateDoc3"));
  }
}

TEST_F(ServicesTest, OpenPartDocLoadsOtherFilesAsTheActiveDocument) {
  // Uses a sample file that an OpenCASCADE installation provides. Where it is absent the whole
  // test is skipped, including the failed load at the end.
  const std::string step = "/usr/share/opencascade/data/step/screw.step";
  if (!fs::exists(step)) {
    GTEST_SKIP() << step << " is not installed";
  }
  int errors = 0, warning = 0;
  // OpenDoc refuses this extension, but OpenPartDoc passes it to the host's LoadFile4 and wraps
  // the document that is active afterwards. The result counts as a part, kind 0.
  CCvModelDoc* doc = m_app->OpenPartDoc(step.c_str(), &errors, &warning, "", false);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetDocKind(), 0);
  EXPECT_EQ(m_app->GetCurrentDoc(), doc);
  EXPECT_TRUE(Toggle(97));
  EXPECT_FALSE(Toggle(111)) << "the load toggle is back";

  // Opened only after the successful load, since that load asks for the active document and would
  // blur the check that a failed one does not.
  platform::requestlog::Scope log;
  EXPECT_EQ(m_app->OpenPartDoc((m_folder / "none.step").c_str(), &errors, &warning, "", false), nullptr);
  EXPECT_TRUE(Asked("ICorvane::LoadFile4"));
  EXPECT_FALSE(Asked("ICorvane::GetActiveDoc2")) << "a failed load takes no active document";
  EXPECT_TRUE(Toggle(97));
  EXPECT_FALSE(Toggle(111));
}

// A host request that fails inside an open is the host's error: the user is told once, the
// warning is -1, no wrapper comes back and the switched toggles are back.
TEST_F(ServicesTest, FailedHostRequestsInAnOpenAreReportedAsHostErrors) {
  m_app->m_bTrackHost = false;  // only the open operations themselves wrap documents
  const std::string part = MakeModel(kDocPart, m_folder / "p.crvprt");
  const std::string other = m_folder / "model.step";
  // Each row stops the open at a different step: opening the file, asking whether it is locked,
  // activating it, or loading a foreign format. In the lock and activation rows the host has
  // already opened the file when the failure strikes.
  struct Case {
    const char* request;
    bool partOnly;  // OpenPartDoc, else OpenDoc
    std::string path;
  } cases[] = {
      {"ICorvane::OpenDoc6", false, part},
      {"ICorvane::OpenDoc6", true, part},
      {"IModelDoc::IsLocked", false, part},
      {"ICorvane::ActivateDoc3", true, part},
      {"ICorvane::LoadFile4", true, other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.request) + (c.partOnly ? " in OpenPartDoc" : " in OpenDoc"));
    platform::requestlog::Scope log;
    platform::requestlog::InjectFailure(c.request, E_FAIL, 1);
    // The agent answers the message box in place of a user and keeps its text. It is declared
    // before the scope that installs it, so it outlives that scope.
    platform::ScriptedUserAgent agent;
    agent.ExpectMessageBox(IDOK);
    platform::ScopedUserAgent use(agent);
    int errors = 0, warning = 0;
    CCvModelDoc* doc = c.partOnly ? m_app->OpenPartDoc(c.path.c_str(), &errors, &warning, "", false)
                                  : m_app->OpenDoc(c.path.c_str(), &errors, &warning, "");
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(warning, -1);
    ASSERT_EQ(agent.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(agent.MessageBoxTexts()[0],
              "The operation has failed and may have made the system unstable.\n"
              "It is advisable to save your data and restart the application.");
    EXPECT_TRUE(m_app->GetDocList().empty());
    EXPECT_TRUE(Toggle(97));
    EXPECT_FALSE(Toggle(111));
    // The host may still hold the document although no wrapper came back. Closing it lets the next
    // row, often with the same file, start from an unopened one.
    m_host->CloseDoc(BstrArg(c.path.c_str()));
  }
  // Without a failure the same open succeeds and says nothing.
  platform::ScriptedUserAgent quiet;
  platform::ScopedUserAgent use(quiet);
  int errors = 0, warning = 0;
  EXPECT_NE(m_app->OpenDoc(part.c_str(), &errors, &warning, ""), nullptr);
  EXPECT_EQ(warning, 0);
  EXPECT_TRUE(quiet.MessageBoxTexts().empty());
}

TEST_F(ServicesTest, ActivateDocMakesTheWrappersDocumentActive) {
  // The second open leaves b active, so activating docA is a visible change. The null calls
  // further down must then leave a active.
  const std::string a = MakeModel(kDocPart, m_folder / "a.crvprt");
  const std::string b = MakeModel(kDocPart, m_folder / "b.crvprt");
  int errors = 0, warning = 0;
  CCvModelDoc* docA = m_app->OpenDoc(a.c_str(), &errors, &warning, "");
  m_app->OpenDoc(b.c_str(), &errors, &warning, "");
  EXPECT_EQ(m_app->GetActiveDocName(true).str(), b);
  m_app->ActivateDocAndFocus(docA);
  EXPECT_EQ(m_app->GetActiveDocName(true).str(), a);
  m_app->ActivateDoc(nullptr);
  m_app->ActivateDocAndFocus(nullptr);
  EXPECT_EQ(m_app->GetActiveDocName(true).str(), a);
}

// ---- Temporary copies and names ------------------------------------------------------------

class TempCopyTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    fs::create_directories(m_folder / "models");
    // The inner dot in this name matters to the copy tests: it is dropped from the copy's name.
    m_source = MakeModel(kDocPart, m_folder / "models/Part.1.crvprt");
  }
  std::string m_source;
};

TEST_F(TempCopyTest, CopiesGetTheNextFreeName) {
  // The copy's name is the source's name without its inner dot, then "_" and the suffix without
  // characters such as the colon: "Part.1" and "x:y" give "Part1_xy". When that name is taken,
  // "_1" is added, then "_2".
  struct Case {
    std::vector<std::string> taken;  // files already in the temporary folder
    const char* expected;
  } cases[] = {
      {{}, "Part1_xy.crvprt"},
      {{"Part1_xy.crvprt"}, "Part1_xy_1.crvprt"},
      {{"Part1_xy.crvprt", "Part1_xy_1.crvprt"}, "Part1_xy_2.crvprt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Empties the temporary folder, so the copies of an earlier row do not count as taken names in
    // this one.
    fs::remove_all(m_temp);
    fs::create_directories(m_temp);
    for (const auto& t : c.taken) std::ofstream(m_temp + "/" + t) << "someone else's";
    CString path = m_source.c_str();
    CString suffix = "x:y";
    // Both arguments are changed: the suffix loses its unusable characters and the path becomes
    // that of the copy.
    ASSERT_EQ(m_app->MakeUniqueFileName(path, suffix), 1);
    EXPECT_EQ(suffix.str(), "xy") << "the suffix is cleaned in place";
    EXPECT_EQ(path.str(), m_temp + "/" + c.expected);
    EXPECT_EQ(ReadWholeFile(path.str()), ReadWholeFile(m_source));
    for (const auto& t : c.taken) EXPECT_EQ(ReadWholeFile(m_temp + "/" + t), "someone else's");
  }
}

TEST_F(TempCopyTest, NamesOpenInTheHostAndLinksArePassedOver) {
  // A document of that file name is open from another folder, and a link someone placed
  // under the next name points at a file of its own.
  fs::create_directories(m_folder / "elsewhere");
  // The open document rules out "Part1_xy" although no such file is in the temporary folder, and
  // the link rules out "Part1_xy_1", which leaves "Part1_xy_2".
  const std::string open = MakeModel(kDocPart, m_folder / "elsewhere/Part1_xy.crvprt");
  int errors = 0, warning = 0;
  ASSERT_NE(m_app->OpenDoc(open.c_str(), &errors, &warning, ""), nullptr);
  const std::string victim = m_folder / "victim.txt";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, m_temp + "/Part1_xy_1.crvprt");

  CString path = m_source.c_str();
  CString suffix = "xy";
  ASSERT_EQ(m_app->MakeUniqueFileName(path, suffix), 1);
  EXPECT_EQ(path.str(), m_temp + "/Part1_xy_2.crvprt");
  EXPECT_EQ(ReadWholeFile(victim), "keep me");
  struct stat st {};
  // lstat looks at the name itself; stat would follow a link and report the regular file behind
  // it.
  ASSERT_EQ(::lstat(path, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the copy is writable by its owner alone";
}

TEST_F(TempCopyTest, FailedCopyLeavesThePath) {
  CString path = (m_folder / "models/absent.crvprt").c_str();
  CString suffix = "a";
  // On failure the answer is 0 and the path keeps its old text, so the caller still has the name
  // of the source.
  EXPECT_EQ(m_app->MakeUniqueFileName(path, suffix), 0);
  EXPECT_EQ(path.str(), m_folder / "models/absent.crvprt");
}

TEST_F(TempCopyTest, ReadOnlySourceGivesAWritableCopy) {
  // The source may only be read, so a copy that took over its permissions could not be written.
  fs::permissions(m_source, fs::perms::owner_read, fs::perm_options::replace);
  CString path = m_source.c_str();
  CString suffix = "ro";
  ASSERT_EQ(m_app->MakeUniqueFileName(path, suffix), 1);
  EXPECT_EQ(::access(path, W_OK), 0);
}

TEST_F(TempCopyTest, SameNameCodesFollowPathAndConfiguration) {
  int errors = 0, warning = 0;
  CCvModelDoc* doc = m_app->OpenDoc(m_source.c_str(), &errors, &warning, "");
  ASSERT_NE(doc, nullptr);
  CString configuration = doc->GetActiveConfigurationName();
  ASSERT_FALSE(configuration.IsEmpty());
  CString lower = configuration;
  lower.MakeLower();
  // The code is 28 when the path matches an open document and the configuration matches too,
  // ignoring case, or is empty. The same path with another configuration gives 4, the same file
  // name in another folder gives 7, and a different file name gives 0.
  struct Case {
    std::string path;
    CString configuration;
    int code;
  } cases[] = {
      {m_source, lower, 28},
      {m_source, "Other", 4},
      {m_source, "", 28},
      {m_folder / "elsewhere/Part.1.crvprt", "", 7},
      {m_folder / "models/Part.2.crvprt", "", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(m_app->CheckIfDocWithSameNameExists(c.path.c_str(), c.configuration), c.code)
        << c.path << " / " << c.configuration.str();

  // A temporary copy stands for the file it was copied from.
  doc->SetOriginalPath((m_folder / "origin/Part.9.crvprt").c_str());
  // Once an original path is set, the comparison uses it instead of the document's own path. The
  // name that matched before, "Part.1", therefore now gives 0.
  EXPECT_EQ(m_app->CheckIfDocWithSameNameExists((m_folder / "origin/Part.9.crvprt").c_str(), ""), 28);
  EXPECT_EQ(m_app->CheckIfDocWithSameNameExists(m_source.c_str(), ""), 0);
}

TEST_F(TempCopyTest, DeleteTempCopiesRemovesOnlyTheCopiesItMade) {
  // What counts is that MakeUniqueFileName made the file; lying in the temporary folder is not
  // enough. The documents of all three rows are closed, but only the first row's file is deleted.
  struct Case {
    const char* name;
    bool madeHere;     // made by MakeUniqueFileName
    const char* sub;   // folder below the temporary folder ("" for the folder itself)
    bool deleted;
  } cases[] = {
      {"copy made here", true, "", true},
      {"copy in a sub-folder", false, "sub", false},
      {"someone else's file in the temporary folder", false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file;
    if (c.madeHere) {
      CString path = m_source.c_str();
      CString suffix = "cmp";
      ASSERT_EQ(m_app->MakeUniqueFileName(path, suffix), 1);
      file = path.str();
    } else {
      fs::create_directories(m_temp + "/" + c.sub);
      // The second slash is added only for a sub-folder, giving "sub/other.crvprt" in one row and
      // plain "other.crvprt" in the other.
      file = MakeModel(kDocPart, m_temp + "/" + c.sub + (*c.sub ? "/" : "") + "other.crvprt");
    }
    int errors = 0, warning = 0;
    CCvModelDoc* doc = m_app->OpenDoc(file.c_str(), &errors, &warning, "");
    ASSERT_NE(doc, nullptr);
    // The original path is set in every row, so it cannot be what decides between deleting a file
    // and keeping it.
    doc->SetOriginalPath(m_source.c_str());
    EXPECT_EQ(m_app->DeleteTempCopiedFiles(), 0);
    EXPECT_EQ(m_app->FindDocByPath(file.c_str(), ""), nullptr) << "the document is closed";
    EXPECT_EQ(m_host->FindDocument(file), nullptr);
    EXPECT_EQ(fs::exists(file), !c.deleted);
    EXPECT_TRUE(fs::exists(m_source));
  }
}

TEST_F(ServicesTest, FileSizeIsInWholeKilobytes) {
  // The size is divided by 1024 and the rest dropped: 1023 bytes give 0 and 3000 give 2. A result
  // of 0 therefore covers a small file as well as a missing one.
  struct Case {
    size_t bytes;
    int kilobytes;
  } cases[] = {{0, 0}, {1023, 0}, {1024, 1}, {3000, 2}, {1 << 20, 1024}};
  for (const auto& c : cases) {
    const std::string path = m_folder / "size.bin";
    std::ofstream(path, std::ios::binary) << std::string(c.bytes, 'x');
    EXPECT_EQ(m_app->GetFileSize(path.c_str()), c.kilobytes) << c.bytes;
  }
  EXPECT_EQ(m_app->GetFileSize((m_folder / "absent.bin").c_str()), 0);
  // A file that cannot be opened has no size, whatever the reason.
  platform::requestlog::Scope scope;
  // Adding the Win32 error code to 0x80070000 gives its HRESULT form. The file itself exists, left
  // by the last row above, so the 0 below comes from the refused open.
  platform::requestlog::InjectFailure("CreateFile", static_cast<HRESULT>(0x80070000u | ERROR_ACCESS_DENIED));
  EXPECT_EQ(m_app->GetFileSize((m_folder / "size.bin").c_str()), 0);
  // The refused open is the single request made: nothing is tried after it.
  EXPECT_EQ(platform::requestlog::Names(), std::vector<std::string>{"CreateFile"});
}

// ---- Host state and other requests ---------------------------------------------------------

TEST_F(ServicesTest, StatusBarTextAndItsResult) {
  // The result says little about the text: without a frame the answer is still 1 although nothing
  // is shown. Only a failing GetStatusBar gives 0.
  struct Case {
    const char* failing;  // request made to fail
    int result;
    bool shown;
  } cases[] = {{"", 1, true}, {"ICorvane::GetFrame", 1, false}, {"IFrame::GetStatusBar", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    // Both the text and the injected failure of the previous row are cleared first, otherwise the
    // next row would inherit them.
    m_host->SetStatusText("");
    platform::requestlog::ClearInjections();
    if (*c.failing) platform::requestlog::InjectFailure(c.failing);
    IStatusBar* bar = nullptr;
    EXPECT_EQ(m_app->SetStatusBarText(bar, "Checking faces"), c.result);
    EXPECT_EQ(m_host->StatusText(), c.shown ? "Checking faces" : "");
    EXPECT_EQ(bar != nullptr, c.shown) << "the caller keeps the status bar";
    // The pointer handed out carries a reference that belongs to the caller, who has to release
    // it.
    if (bar) bar->Release();
  }
}

// A page keeps one holder for the status bar and fills it at every step: each call lets go
// of the reference the holder had, so the bar's count stays where one reference leaves it.
TEST_F(ServicesTest, StatusBarHolderUsedRepeatedlyKeepsOneReference) {
  IStatusBar* bar = nullptr;
  ASSERT_EQ(m_app->SetStatusBarText(bar, "step 1"), 1);
  ASSERT_NE(bar, nullptr);
  // COM offers no way to read the count directly, so it is taken from the result of Release after
  // a matching AddRef, which leaves the count as it was.
  auto count = [](IStatusBar* b) {
    b->AddRef();
    return b->Release();
  };
  // Others may hold references too, so later steps are compared with this first count and not with
  // 1. A call that overwrote the holder without releasing it would raise the count by one per
  // step.
  const ULONG once = count(bar);
  for (int step = 2; step <= 5; ++step) {
    ASSERT_EQ(m_app->SetStatusBarText(bar, CString("step ") + CString(std::to_string(step))), 1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(count(bar), once) << "step " << step;
  }
  EXPECT_EQ(m_host->StatusText(), "step 5");
  bar->Release();
}

TEST_F(ServicesTest, WorkingFolderIsTheFolderOfThePath) {
  m_app->SetCurrentWorkingDirectory("/models/parts/shaft.crvprt");
  BSTR folder = nullptr;
  m_host->GetCurrentWorkingDirectory(&folder);
  // The file name is cut off and the closing slash stays.
  EXPECT_EQ(TakeBstr(folder).str(), "/models/parts/");
}

TEST_F(ServicesTest, CommandRecordsAreBracketed) {
  // The host's journal receives the command between a pair of CVHALVORY marks, with the command
  // text itself unchanged.
  m_app->RecordToolCommand("Tolvane.Check 1");
  ASSERT_FALSE(m_host->Journal().empty());
  EXPECT_EQ(m_host->Journal().back(), "<CVHALVORY>Tolvane.Check 1</CVHALVORY>");
}

TEST_F(ServicesTest, AddInRequestsAnswerTheHostOrMinusOne) {
  // The host answers 1 here even though the file does not exist, and that answer is passed on as
  // it is. Only a request that fails, or an application without a host, gives -1.
  EXPECT_EQ(m_app->LoadAddIn((m_folder / "absent.so").c_str()), 1);
  EXPECT_EQ(m_app->UnloadAddIn((m_folder / "absent.so").c_str()), 1);
  platform::requestlog::InjectFailure("ICorvane::LoadAddIn");
  EXPECT_EQ(m_app->LoadAddIn((m_folder / "absent.so").c_str()), -1) << "an unanswered request is no success";
  ServicesTestApp detached;
  EXPECT_EQ(detached.LoadAddIn("x.so"), -1);
  EXPECT_EQ(detached.UnloadAddIn("x.so"), -1);
  // Without a host the other requests do nothing.
  detached.RecordToolCommand("x");
  IStatusBar* bar = nullptr;
  EXPECT_EQ(detached.SetStatusBarText(bar, "x"), 1);
  EXPECT_EQ(detached.GetFramePtr(), nullptr);
  CString name = "M";
  // With no host there is no menu to add, and the name comes back as it was given.
  EXPECT_EQ(detached.AddMenu(1, "", name, 0).str(), "M");
}

TEST_F(ServicesTest, IntegerPreferenceIsForwarded) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Set in the host directly and read through the application. The start value -7 shows that the 3
  // really came from the host.
  m_host->SetUserPreferenceIntegerValue(6, 3, &ok);
  long value = -7;
  m_app->GetUserPreferenceIntegerValue(6, &value);
  EXPECT_EQ(value, 3);
}

// ---- Enable tests ----------------------------------------------------------------------------

TEST_F(ServicesTest, EnableTestsFollowTheActiveDocument) {
  // The type counts from 1, with -1 for no document, so a part is 1 here while GetDocKind calls it
  // 0. The field locked covers any reason a document cannot be changed now, lockFlag a narrower
  // one that a blocking state does not set.
  struct Expect {
    int type;
    int anyActive;
    bool locked;
    bool lockFlag;
    int emptyAssembly;
  };
  auto check = [&](const char* state, Expect e) {
    SCOPED_TRACE(state);
    EXPECT_EQ(m_app->GetActiveDocType(), e.type);
    EXPECT_EQ(m_app->IsAnyDocActive(), e.anyActive);
    EXPECT_EQ(m_app->IsActiveDocLocked(), e.locked);
    EXPECT_EQ(m_app->HasActiveDocLockFlag(), e.lockFlag);
    EXPECT_EQ(m_app->IsActiveAssemblyEmpty(), e.emptyAssembly);
    EXPECT_EQ(m_app->IsSketchActive(), 0);
  };
  // With nothing open both lock tests answer true, so a caller that asks only them treats this
  // state like a locked document.
  check("nothing open", {-1, 0, true, true, 0});
  EXPECT_TRUE(m_app->GetActiveDocName(true).IsEmpty());

  const std::string part = MakeModel(kDocPart, m_folder / "p.crvprt");
  int errors = 0, warning = 0;
  CCvModelDoc* doc = m_app->OpenDoc(part.c_str(), &errors, &warning, "");
  ASSERT_NE(doc, nullptr);
  check("a part", {1, 1, false, false, 0});
  EXPECT_EQ(m_app->GetActiveDocName(true).str(), part);
  EXPECT_EQ(m_app->GetActiveDocName(false).str(), doc->GetTitle().str());

  doc->GetModelDoc()->SetBlockingState(2);
  check("a blocked part", {1, 1, true, false, 0});
  // The blocking state is lifted again so that the part is not left blocked while the following
  // states are checked.
  doc->GetModelDoc()->ResetBlockingState();

  const std::string assembly = MakeModel(kDocAssembly, m_folder / "a.crvasm");
  m_app->OpenDoc(assembly.c_str(), &errors, &warning, "");
  check("an empty assembly", {2, 1, false, false, 1});

  const std::string locked = MakeModel(kDocPart, m_folder / "locked.crvprt");
  fs::permissions(locked, fs::perms::owner_read, fs::perm_options::replace);
  // OpenDoc gives no wrapper for a locked file, but the host has opened it and made it active, and
  // these tests look at the active document.
  m_app->OpenDoc(locked.c_str(), &errors, &warning, "");
  check("a locked part", {1, 1, true, true, 0});
}

// ---- Preference scopes -----------------------------------------------------------------------

TEST_F(ServicesTest, PreferenceScopesPutTheOldValueBack) {
  // Both starting values are needed: a scope that simply set the toggle to true at the end would
  // pass with one of them.
  for (bool start : {true, false}) {
    m_host->SetUserPreferenceToggle(97, start ? VARIANT_TRUE : VARIANT_FALSE);
    CCvPreferenceToggle toggle(m_host.Get(), 97, !start);
    EXPECT_EQ(Toggle(97), !start);
    toggle.Restore();
    EXPECT_EQ(Toggle(97), start);
  }
  // Without a host the scope has nothing to switch, and neither making it nor restoring it may
  // fail.
  CCvPreferenceToggle none(nullptr, 97, false);
  none.Restore();

  const std::string part = MakeModel(kDocPart, m_folder / "p.crvprt");
  int errors = 0, warning = 0;
  CCvModelDoc* doc = m_app->OpenDoc(part.c_str(), &errors, &warning, "");
  ASSERT_NE(doc, nullptr);
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->GetModelDoc()->SetUserPreferenceIntegerValue(41, 5, &ok);
  // The same idea for a value kept in a document instead of the host: the scope finds 5, sets 9,
  // and Restore brings back 5. A null document is accepted like the null host above.
  CCvDocPreferenceValue value(doc->GetModelDoc(), 41, 9);
  long now = 0;
  doc->GetModelDoc()->GetUserPreferenceIntegerValue(41, &now);
  EXPECT_EQ(now, 9);
  value.Restore();
  doc->GetModelDoc()->GetUserPreferenceIntegerValue(41, &now);
  EXPECT_EQ(now, 5);
  CCvDocPreferenceValue noDoc(nullptr, 41, 9);
  noDoc.Restore();
}

}  // namespace
}  // namespace halvory::test
