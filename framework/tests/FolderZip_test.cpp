/*
 * Checks ZipFolder, UnzipToFolder and ListFilesRecursive on real files in temporary folders. The
 * helpers build trees and archives and read them back with std::filesystem and minizip directly,
 * so packing and unpacking are also judged apart from each other. Comparing a whole Tree map with
 * the expected one catches stray files as well as lost ones. The two calls report success
 * differently: ZipFolder answers 1, UnzipToFolder answers 0. Tests of failures also look at the
 * disk, since a refused or broken archive must take back what it wrote.
 */
#include "framework/FolderZip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/TestFolder.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, because std::ofstream creates only the file itself. The stream
// is a temporary, so it is flushed and closed at the end of the statement and the next step sees
// the whole content.
void WriteFile(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Relative path -> content of every file below root; folders as "name/" -> "".
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  // A missing root gives the same empty map as an empty folder, which is why tests that must tell
  // the two apart also ask fs::exists or fs::is_directory.
  if (!fs::exists(root)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    if (e.is_directory())
      tree[rel + "/"] = "";
    else
      tree[rel] = ReadFile(e.path().string());
  }
  return tree;
}

struct EntryInfo {
  std::string name;
  std::string content;
  unz_file_info info;
};

// Entries come in the order of the central directory. An archive that cannot be opened gives an
// empty vector, so callers assert the size before they index into it.
std::vector<EntryInfo> ReadArchive(const std::string& archive) {
  std::vector<EntryInfo> entries;
  unzFile uf = unzOpen(archive.c_str());
  if (!uf) return entries;
  for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
    EntryInfo e{};
    // minizip ends the name with a null only when it fits, so entry names read here have to stay
    // below 1024 bytes.
    char name[1024];
    unzGetCurrentFileInfo(uf, &e.info, name, sizeof name, nullptr, 0, nullptr, 0);
    e.name = name;
    unzOpenCurrentFile(uf);
    char buf[4096];
    for (int n; (n = unzReadCurrentFile(uf, buf, sizeof buf)) > 0;) e.content.append(buf, n);
    unzCloseCurrentFile(uf);
    entries.push_back(e);
  }
  unzClose(uf);
  return entries;
}

// An archive holding exactly the given entries, names as given.
void MakeArchive(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& entries) {
  // minizip stores names as given, with no check for parent steps, absolute paths or duplicates,
  // which lets tests build archives that unpacking has to refuse. A failed ASSERT leaves only this
  // helper, not the test that called it.
  zipFile zf = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, content.data(), unsigned(content.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

std::string RandomBytes(size_t n, unsigned seed) {
  // The C++ standard fixes the output of std::mt19937 for a given seed, so each run gets the same
  // bytes. Random data hardly shrinks under deflate: 50000 bytes stay about 50000, which keeps the
  // offsets that tests damage inside the entry's data.
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen() & 0xFF);
  return s;
}

TEST(FolderZip, RoundTripKeepsEveryFileOfTheTree) {
  TestFolder tmp;
  const std::string src = tmp / "report";
  WriteFile(src + "/a.htm", "<html>a</html>");
  WriteFile(src + "/img/b.png", RandomBytes(100000, 1));
  WriteFile(src + "/sub/deeper/deepest/notes.txt", std::string(40000, 'x'));
  WriteFile(src + "/sub/empty.txt", "");
  WriteFile(src + "/Grüße/データ.txt", "non-ASCII names");
  WriteFile(src + "/Grüße/ünter/ö.bin", RandomBytes(16384, 2));  // exactly one buffer
  fs::create_directories(src + "/nothing/inside");

  const std::string archive = tmp / "report.hvr";
  ASSERT_EQ(ZipFolder(CString(archive), CString(src)), 1);
  const std::string dest = tmp / "out";
  ASSERT_EQ(UnzipToFolder(CString(archive), CString(dest)), 0);

  auto expected = Tree(src);
  // Folders travel only as the paths of their files: an empty folder leaves no trace.
  expected.erase("nothing/");
  expected.erase("nothing/inside/");
  EXPECT_EQ(Tree(dest), expected);
}

TEST(FolderZip, EntriesAreFilesNamedRelativeWithBackslashes) {
  TestFolder tmp;
  const std::string src = tmp / "f";
  WriteFile(src + "/a.htm", "A");
  WriteFile(src + "/img/b.png", "B");
  WriteFile(src + "/img/z/c.txt", "C");
  WriteFile(src + "/é.txt", "E");
  const std::string archive = tmp / "f.hvr";
  // A trailing separator on the folder changes nothing.
  ASSERT_EQ(ZipFolder(CString(archive), CString(src + "/")), 1);
  const auto entries = ReadArchive(archive);
  ASSERT_EQ(entries.size(), 4u);
  // The order is by name: in UTF-8 é begins with the byte 0xC3 and so sorts behind the ASCII
  // names.
  const char* names[] = {"a.htm", "img\\b.png", "img\\z\\c.txt", "é.txt"};
  for (size_t i = 0; i < entries.size(); ++i) {
    const EntryInfo& e = entries[i];
    EXPECT_EQ(e.name, names[i]);
    EXPECT_EQ(e.info.compression_method, unsigned(Z_DEFLATED)) << e.name;
    EXPECT_EQ(e.info.size_file_extra, 0u) << e.name;
    EXPECT_EQ(e.info.size_file_comment, 0u) << e.name;
    EXPECT_EQ(e.info.external_fa, 0u) << e.name;
    // Names beyond ASCII are marked as UTF-8.
    const bool ascii = std::string(names[i]) != "é.txt";
    // Bit 11 of the flags, value 0x800, has to be set for é.txt and clear for the three ASCII
    // names, so setting it throughout would fail too.
    EXPECT_EQ((e.info.flag & (1u << 11)) != 0, !ascii) << e.name;
  }
  EXPECT_EQ(entries[2].content, "C");
}

TEST(FolderZip, EmptyFolderPacksIntoAnArchiveWithoutEntries) {
  TestFolder tmp;
  fs::create_directories(tmp / "empty/sub");
  const std::string archive = tmp / "empty.hvr";
  ASSERT_EQ(ZipFolder(CString(archive), CString(tmp / "empty")), 1);
  // Only the end record: no entries, no central directory.
  const std::string bytes = ReadFile(archive);
  // An end record without a comment is 4 signature bytes plus 18 bytes of counts, sizes, offset
  // and comment length, 22 in total. With no entries all 18 are zero.
  ASSERT_EQ(bytes.size(), 22u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\5\6"));
  EXPECT_EQ(bytes.substr(4), std::string(18, '\0'));
  EXPECT_EQ(UnzipToFolder(CString(archive), CString(tmp / "out")), 0);
  // Tree is empty for a missing folder too, so this line is what shows that the destination was
  // made with nothing to put into it.
  EXPECT_TRUE(fs::is_directory(tmp / "out"));
  EXPECT_TRUE(Tree(tmp / "out").empty());
}

TEST(FolderZip, PackingFailures) {
  TestFolder tmp;
  WriteFile(tmp / "src/a.txt", "a");
  EXPECT_EQ(ZipFolder(CString(tmp / "no/such/folder/x.hvr"), CString(tmp / "src")), 0);
  EXPECT_EQ(ZipFolder(CString(tmp / "x.hvr"), CString(tmp / "missing")), 0);
  // An archive written into the folder it packs leaves itself out.
  ASSERT_EQ(ZipFolder(CString(tmp / "src/self.hvr"), CString(tmp / "src")), 1);
  const auto entries = ReadArchive(tmp / "src/self.hvr");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a.txt");
}

TEST(FolderZip, ListFilesRecursiveAppendsInNameOrder) {
  TestFolder tmp;
  WriteFile(tmp / "b.txt", "");
  WriteFile(tmp / "a/y.txt", "");
  WriteFile(tmp / "a/x.txt", "");
  WriteFile(tmp / "c/d/e.txt", "");
  fs::create_directory_symlink(tmp / "a", tmp / "z-link");
  std::vector<CString> files{CString("kept")};
  ListFilesRecursive(CString(tmp.Path()), files);
  // Folders take their place among the files by name, so a/ comes before b.txt and b.txt before
  // c/. If z-link were followed, x.txt and y.txt would appear again at the end.
  const std::vector<CString> expected{CString("kept"), CString(tmp / "a/x.txt"), CString(tmp / "a/y.txt"),
                                      CString(tmp / "b.txt"), CString(tmp / "c/d/e.txt")};
  EXPECT_EQ(files, expected);
}

struct UnpackCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> entries;
  int result;
  std::map<std::string, std::string> tree;  // what the destination holds afterwards
};

TEST(FolderZip, UnpackingStaysInsideTheDestination) {
  // The name has 200 + 1 + 120 + 4 = 325 bytes, while its two parts of 200 and 124 bytes stay
  // within the 255 that common file systems allow for one part.
  const std::string longName = std::string(200, 'd') + "/" + std::string(120, 'f') + ".txt";
  // Clashes are judged on the cleaned name, not the stored one: C:x.txt and D:x.txt both become
  // x.txt, and sub/a.txt and sub\a.txt both become sub/a.txt. C: alone leaves an empty name, and
  // C:\evil.txt is still absolute once the drive is gone, so both are refused.
  const UnpackCase cases[] = {
      {"nested names create their folders", {{"sub/deeper/file.txt", "f"}, {"x\\y.txt", "y"}}, 0,
       {{"sub/", ""}, {"sub/deeper/", ""}, {"sub/deeper/file.txt", "f"}, {"x/", ""}, {"x/y.txt", "y"}}},
      {"a drive prefix is dropped", {{"C:x.txt", "x"}}, 0, {{"x.txt", "x"}}},
      {"folder entries make folders", {{"made/", ""}, {"made/in.txt", "i"}}, 0,
       {{"made/", ""}, {"made/in.txt", "i"}}},
      {"a name longer than 255 bytes is kept whole", {{longName, "L"}}, 0,
       {{std::string(200, 'd') + "/", ""}, {longName, "L"}}},
      // Every name is checked before anything is written: an earlier entry is not left behind.
      {"parent step refused", {{"ok.txt", "1"}, {"../evil.txt", "e"}, {"late.txt", "2"}}, UNZIP_CANNOT_CREATE, {}},
      {"two names that differ only before a drive colon", {{"C:x.txt", "1"}, {"D:x.txt", "2"}},
       UNZIP_CANNOT_CREATE, {}},
      {"the same name twice", {{"sub/a.txt", "1"}, {"b.txt", "b"}, {"sub\\a.txt", "2"}}, UNZIP_CANNOT_CREATE, {}},
      {"a file where a later entry needs a folder", {{"a", "1"}, {"a/b.txt", "2"}}, UNZIP_CANNOT_CREATE, {}},
      {"a folder where a later entry needs a file", {{"a/b.txt", "1"}, {"a", "2"}}, UNZIP_CANNOT_CREATE, {}},
      {"parent step inside a name refused", {{"a/../../evil.txt", "e"}}, UNZIP_CANNOT_CREATE, {}},
      {"backslash parent step refused", {{"..\\evil.txt", "e"}}, UNZIP_CANNOT_CREATE, {}},
      {"absolute name refused", {{"/tmp/evil.txt", "e"}}, UNZIP_CANNOT_CREATE, {}},
      {"absolute backslash name refused", {{"\\evil.txt", "e"}}, UNZIP_CANNOT_CREATE, {}},
      {"absolute name after a drive refused", {{"C:\\evil.txt", "e"}}, UNZIP_CANNOT_CREATE, {}},
      {"name of only a drive refused", {{"C:", "e"}}, UNZIP_CANNOT_CREATE, {}},
  };
  for (const UnpackCase& c : cases) {
    TestFolder tmp;
    const std::string archive = tmp / "in.zip";
    MakeArchive(archive, c.entries);
    // Neither out nor out/dest exists yet, so a good archive has to create both levels and a
    // refused one must leave neither.
    const std::string dest = tmp / "out/dest";
    EXPECT_EQ(UnzipToFolder(CString(archive), CString(dest)), c.result) << c.what;
    EXPECT_EQ(Tree(dest), c.tree) << c.what;
    // Nothing appeared beside the destination; a refused archive leaves not even that.
    std::map<std::string, std::string> around{{"dest/", ""}};
    for (const auto& [k, v] : c.tree) around["dest/" + k] = v;
    if (c.result != 0) around.clear();
    EXPECT_EQ(Tree(tmp / "out"), around) << c.what;
    EXPECT_EQ(fs::exists(tmp / "out"), c.result == 0) << c.what;
  }
}

TEST(FolderZip, UnpackingNeverWritesThroughALink) {
  const struct {
    const char* what;
    const char* entry;
  } cases[] = {
      {"a folder link on the way", "linkdir/evil.txt"},
      {"a link to a folder deeper on the way", "real/linkdir/evil.txt"},
      {"a link in the file's place", "linkfile"},
  };
  for (const auto& c : cases) {
    TestFolder tmp;
    const std::string outside = tmp / "outside";
    WriteFile(outside + "/victim", "precious");
    const std::string dest = tmp / "dest";
    // real is an ordinary folder, so the second case meets its link only at the second step of the
    // path. Checking just the first or just the last part of a name would miss at least one case.
    fs::create_directories(dest + "/real");
    fs::create_directory_symlink(outside, dest + "/linkdir");
    fs::create_directory_symlink(outside, dest + "/real/linkdir");
    fs::create_symlink(outside + "/victim", dest + "/linkfile");
    MakeArchive(tmp / "in.zip", {{c.entry, "evil"}});
    EXPECT_EQ(UnzipToFolder(CString(tmp / "in.zip"), CString(dest)), UNZIP_CANNOT_CREATE) << c.what;
    EXPECT_EQ(Tree(outside), (std::map<std::string, std::string>{{"victim", "precious"}})) << c.what;
    // The link itself must survive too: replacing it with a regular file would spare victim but
    // still destroy what was in the destination.
    EXPECT_TRUE(fs::is_symlink(dest + "/linkfile")) << c.what;
  }
}

TEST(FolderZip, AFailedEntryFailsTheArchive) {
  TestFolder tmp;
  // An archive that cannot be opened.
  EXPECT_EQ(UnzipToFolder(CString(tmp / "missing.zip"), CString(tmp / "d1")), UNZIP_CANNOT_CREATE);
  WriteFile(tmp / "garbage.zip", "this is no archive");
  EXPECT_EQ(UnzipToFolder(CString(tmp / "garbage.zip"), CString(tmp / "d2")), UNZIP_CANNOT_CREATE);
  // An end record that claims entries without a directory for them.
  WriteFile(tmp / "claims.zip", std::string("PK\5\6\0\0\0\0\1\0\1\0", 12) + std::string(10, '\0'));
  // After the signature and two disk numbers, both entry counts are 1, while the size and offset
  // of the central directory are 0. The length 12 is passed because the literal contains null
  // bytes.
  EXPECT_EQ(UnzipToFolder(CString(tmp / "claims.zip"), CString(tmp / "d5")), UNZIP_CANNOT_CREATE);

  // A file whose place is taken by a folder.
  MakeArchive(tmp / "taken.zip", {{"spot", "x"}});
  fs::create_directories(tmp / "d3/spot");
  EXPECT_EQ(UnzipToFolder(CString(tmp / "taken.zip"), CString(tmp / "d3")), UNZIP_CANNOT_CREATE);

  // Damaged data: the entry fails its check and leaves no half file behind.
  const std::string content = RandomBytes(50000, 3);
  MakeArchive(tmp / "bad.zip", {{"data.bin", content}});
  // The name data.bin has 8 bytes, so the data begins at offset 38 and the loop below changes
  // bytes 138 to 237. XOR with a nonzero value changes each byte it touches.
  std::string bytes = ReadFile(tmp / "bad.zip");
  // The entry's data starts after the 30-byte local header and its name.
  for (size_t i = 30 + 8 + 100; i < 30 + 8 + 200; ++i) bytes[i] = char(bytes[i] ^ 0x5A);
  WriteFile(tmp / "bad.zip", bytes);
  EXPECT_NE(UnzipToFolder(CString(tmp / "bad.zip"), CString(tmp / "d4")), 0);
  EXPECT_FALSE(fs::exists(tmp / "d4/data.bin"));

  // A later entry that fails takes back what the earlier ones wrote, folders included; what
  // was there before stays.
  MakeArchive(tmp / "late.zip", {{"made/first.txt", "ok"}, {"data.bin", content}});
  bytes = ReadFile(tmp / "late.zip");
  // The first entry holds two bytes and data.bin about 50000, so the middle of the archive lies
  // well inside the data of data.bin, and made/first.txt is intact when the failure comes.
  for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 100; ++i) bytes[i] = char(bytes[i] ^ 0x5A);
  WriteFile(tmp / "late.zip", bytes);
  WriteFile(tmp / "d6/before.txt", "kept");
  EXPECT_NE(UnzipToFolder(CString(tmp / "late.zip"), CString(tmp / "d6")), 0);
  EXPECT_EQ(Tree(tmp / "d6"), (std::map<std::string, std::string>{{"before.txt", "kept"}}));
  // Neither d7 nor d7/deeper existed before, so both have to go, while d6 above stays because it
  // was there already.
  EXPECT_NE(UnzipToFolder(CString(tmp / "late.zip"), CString(tmp / "d7/deeper")), 0);
  EXPECT_FALSE(fs::exists(tmp / "d7"));

  // Only a regular file is read as an archive: a pipe would never end.
  ASSERT_EQ(::mkfifo((tmp / "pipe.zip").c_str(), 0600), 0);
  // Opening a pipe that has no writer normally blocks, so without a check of the file type this
  // call would hang the test instead of failing it.
  EXPECT_EQ(UnzipToFolder(CString(tmp / "pipe.zip"), CString(tmp / "d8")), UNZIP_CANNOT_CREATE);
  EXPECT_FALSE(fs::exists(tmp / "d8"));
}

// A zip bomb: more entries or more unpacked bytes than the bounds is refused with its own
// answer, and nothing is written.
TEST(FolderZip, ArchivesPastTheBoundsAreRefused) {
  struct Bounds {
    // The bounds are set by a free function and would outlast this test, so the destructor calls
    // it again with zeros on each way out of the scope.
    Bounds(unsigned long entries, unsigned long long bytes) { framework::SetUnzipBoundsForTests(entries, bytes); }
    ~Bounds() { framework::SetUnzipBoundsForTests(0, 0); }
  } bounds(3, 1 << 20);
  TestFolder tmp;
  // The byte bound is exact: 1 + 1048575 is 1048576 and passes, while 1048577 in one entry, or
  // 1048566 + 11 over two, is one byte too many.
  const std::string zeros(1 << 20, '\0');
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    int result;
  } cases[] = {
      {"within the bounds", {{"a", "1"}, {"b", zeros.substr(1)}}, 0},
      {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, UNZIP_TOO_LARGE},
      {"one entry too large", {{"a", zeros + "x"}}, UNZIP_TOO_LARGE},
      {"too large together", {{"a", zeros.substr(10)}, {"b", "12345678901"}}, UNZIP_TOO_LARGE},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string archive = tmp / ("bomb" + std::to_string(n) + ".zip");
    const std::string dest = tmp / ("out" + std::to_string(n++));
    MakeArchive(archive, c.entries);
    // Deflate packs a long run of zeros about a thousand to one, so a megabyte takes around a
    // kilobyte.
    EXPECT_LT(ReadFile(archive).size(), 10000u) << c.what;  // a small archive, a large unpacking
    EXPECT_EQ(UnzipToFolder(CString(archive), CString(dest)), c.result) << c.what;
    EXPECT_EQ(fs::exists(dest), c.result == 0) << c.what;
  }
  // These constants are separate from the small bounds set above, so changing the limits of 65535
  // entries or 1 GiB means changing this test too.
  EXPECT_EQ(UNZIP_MAX_ENTRIES, 65535u);
  EXPECT_EQ(UNZIP_MAX_BYTES, 1ull << 30);
}

// Packing follows no link: neither a linked file nor a linked folder brings in what it leads to.
TEST(FolderZip, PackingPassesOverLinks) {
  TestFolder tmp;
  WriteFile(tmp / "outside/secret.txt", "secret");
  WriteFile(tmp / "report/page.htm", "page");
  fs::create_symlink(tmp / "outside/secret.txt", tmp / "report/linked.txt");
  fs::create_directory_symlink(tmp / "outside", tmp / "report/linkdir");
  ASSERT_EQ(ZipFolder(CString(tmp / "r.zip"), CString(tmp / "report")), 1);
  const std::vector<EntryInfo> entries = ReadArchive(tmp / "r.zip");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "page.htm");
  std::vector<CString> files;
  ListFilesRecursive(CString(tmp / "report"), files);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].str(), tmp / "report/page.htm");
}


// Packing and unpacking make their file requests through the platform, so a failing request
// is seen and taken back like any other failure.
TEST(FolderZip, FileRequestsGoThroughThePlatform) {
  namespace log = platform::requestlog;
  TestFolder tmp;
  WriteFile(tmp / "src/a.txt", "A");
  WriteFile(tmp / "src/sub/b.txt", std::string(40000, 'b'));
  {
    log::Scope scope;
    ASSERT_EQ(ZipFolder(CString(tmp / "packed.zip"), CString(tmp / "src")), 1);
    const std::vector<std::string> names = log::Names();
    // Only presence is checked, so neither the order nor the number of requests is fixed here.
    for (const char* request : {"FindFirstFile", "CreateFile", "GetFileType", "ReadFile", "WriteFile",
                                "SetFilePointerEx", "CloseHandle"})
      EXPECT_NE(std::find(names.begin(), names.end(), request), names.end()) << request;
  }
  const auto packed = ReadArchive(tmp / "packed.zip");
  ASSERT_EQ(packed.size(), 2u);
  EXPECT_EQ(packed[1].content, std::string(40000, 'b'));

  struct Case {
    const char* failing;
    int times;
  } cases[] = {{"CreateDirectory", 1}, {"WriteFile", -1}, {"ReadFile", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    const std::string dest = tmp / (std::string("out-") + c.failing);
    // This is the helper above, which writes through std::ofstream and not the platform's request
    // of the same name, and it runs before the failure is injected.
    WriteFile(dest + "/before.txt", "kept");
    log::Scope scope;
    log::InjectFailure(c.failing, E_FAIL, c.times);
    EXPECT_NE(UnzipToFolder(CString(tmp / "packed.zip"), CString(dest)), UNZ_OK);
    log::ClearInjections();
    EXPECT_EQ(Tree(dest), (std::map<std::string, std::string>{{"before.txt", "kept"}}));
  }
  {
    log::Scope scope;
    // A file that cannot be read fails the packing.
    log::InjectFailure("ReadFile", E_FAIL);
    EXPECT_EQ(ZipFolder(CString(tmp / "unread.zip"), CString(tmp / "src")), 0);
  }
}

}  // namespace
}  // namespace halvory::test
