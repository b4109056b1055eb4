/*
 * Checks how a document model becomes text and a file on disk, and how it comes back. The file
 * tests build a sample model, write it into a temporary folder of their own, read it back and
 * compare the two models by their formatted text. The parsing tests skip the disk and hand JSON
 * straight to the parser, mostly broken on purpose, then look at the error code and at words in
 * the message. The remaining tests cover what a save or a read does when the file system gets in
 * the way: special files, huge files, missing folders, a rename that fails.
 */
#include "platform/host/app/DocumentFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/host/app/FeatureTypes.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace halvory::host;

// Builds a part that fills many kinds of record at once, with values that are easy to lose in a
// text format: quotes, non-ASCII letters, a zero byte, a nested feature and a type the feature
// table may not know. The other tests use it as their ordinary valid document, so it must stay
// writable and readable.
DocumentModel SmallPart() {
  DocumentModel m = DocumentModel::MakeNew(kDocPart);
  m.properties = {{"PartNo", "X-1"}, {"Note", "a \"quoted\" text, ünïcode"}};
  ConfigurationRecord c;
  c.name = "Second";
  c.parent = "Default";
  c.properties = {{"Finish", "red"}};
  m.configurations.push_back(c);
  m.preferences.toggles[197] = true;
  m.preferences.integers[6] = 2;
  m.preferences.doubles[40] = 0.25;
  m.preferences.texts[11] = "ISO";
  m.lengthUnit = 3;
  m.fileInfo = {"2026-01-02 03:04:05", "2026-02-03 04:05:06", "ada"};
  m.namedViews.push_back({"Mine", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 2.5, {0.1, 0.2, 0.3}});
  // The length 10 is given because the text holds a zero byte: z, i, p, the zero, b, y, t, e, s
  // and 0xff. Without it the string would end after "zip". When adding bytes, change the count
  // too.
  m.attachments.push_back({"/somewhere/report.hvr", std::string("zip\0bytes\xff", 10)});
  FeatureRecord f;
  f.id = m.NextFeatureId();
  f.typeName = "Fillet";
  f.name = "Fillet7";
  // Every parameter of the type's table (a file gives the missing ones their defaults).
  for (const ParameterSpec& p : *FindFeatureType("Fillet")->parameters) f.parameters.push_back({p.name, {p.kind, p.defaultNumber, p.defaultText}});
  // Overrides are matched by name, so they do not depend on the order of the table. A name that
  // matches no entry changes nothing and leaves the default in place.
  for (auto& [name, value] : f.parameters) {
    if (name == "Radius") value.number = 0.002;
    if (name == "FilletType") value.number = 1;
    if (name == "PropagateToTangentFaces") value.number = 0;
    if (name == "EdgeCount") value.number = 3;
  }
  f.suppressedIn = {"Second"};
  // The feature id sits in the upper 32 bits and a face number in the lower ones: id 5 with face 1
  // gives 21474836481. The cast comes before the shift so that the shift is done in 64 bits.
  f.faceTags = {(std::uint64_t(f.id) << 32) | 1};
  f.display = std::array<double, 9>{1, 0, 0, 1, 1, 0.5, 0.3, 0.1, 0};
  // Textures are keyed by configuration name, and the empty key is an entry of its own beside
  // "Second".
  f.textures[""] = {"oak", "", 2.0, 30.0, false};
  f.textures["Second"] = {"steel", "/tex/brushed \"steel\".png", 0.5, 90.0, true};
  FeatureRecord unknown;
  // The id is counted on by hand, since f has not been added to the model yet. Ids must differ
  // across the whole tree, nested features included, or the reader refuses the file.
  unknown.id = f.id + 1;
  unknown.typeName = "SomeLaterFeature";
  unknown.name = "Later1";
  unknown.parameters = {{"Width", {kParamDouble, 1.5, ""}}, {"Label", {kParamText, 0, "x"}}};
  f.subFeatures.push_back(unknown);
  m.features.push_back(f);
  return m;
}

// Compares the models through their formatted text, which needs no comparison operator on the
// records. It sees only what the formatter writes, so a field missing from the text would pass
// here; the round-trip test therefore also checks several fields directly.
bool SameModel(const DocumentModel& a, const DocumentModel& b) {
  return FormatDocumentText(a) == FormatDocumentText(b);
}

// Writes the sample, reads it into an empty model and compares. The direct checks after that cover
// the attachment bytes, the unknown nested feature and the name lookups that ignore case.
TEST(DocumentFile, RoundTripKeepsEverything) {
  DocumentModel m = SmallPart();
  TempDir dir;
  std::string path = dir.File("small.crvprt");
  ASSERT_TRUE(WriteDocumentFile(path, m).ok);
  DocumentModel back;
  FileResult r = ReadDocumentFile(path, back);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(SameModel(m, back));
  // Strings compare by length as well as content, so an attachment cut off at its zero byte would
  // be caught here.
  EXPECT_EQ(back.attachments[0].content, m.attachments[0].content);
  EXPECT_EQ(back.features.back().subFeatures[0].parameters[1].second.text, "x");
  EXPECT_EQ(back.features.back().parameters[0].second.kind, kParamDouble);
  // The model stores "Second"; the lookup by "second" must still find it, as must the texture
  // lookup by "SECOND" below.
  EXPECT_TRUE(back.features.back().IsSuppressedIn("second"));
  const auto& textures = back.features.back().textures;
  ASSERT_EQ(textures.size(), 2u);
  EXPECT_EQ(textures.at("SECOND").file, "/tex/brushed \"steel\".png");
  EXPECT_TRUE(textures.at("Second").blend);
  EXPECT_EQ(textures.at("").degrees, 30.0);
}

TEST(DocumentFile, MissingParametersTakeTheirTableDefaults) {
  const std::string text = R"({"format":"corvane-part","version":1,"configurations":[{"name":"Default"}],
    "activeConfiguration":"Default","features":[{"id":1,"type":"Chamfer","name":"C1","parameters":{"Distance":0.003}}]})";
  DocumentModel m;
  FileResult r = ParseDocumentText(text, "c.crvprt", m);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(m.features[0].parameters.size(), FindFeatureType("Chamfer")->parameters->size());
  EXPECT_EQ(m.features[0].parameters[0].first, "ChamferType");
  EXPECT_EQ(m.features[0].parameters[1].second.number, 0.003);
}

// Each broken text is refused with a message that names the file and the place of the fault.
struct BadFile {
  // Becomes the last part of the test's name, so it must be unique among the cases and made of
  // letters, digits or underscores.
  const char* name;
  std::string text;
  const char* place;
};

class DocumentFileRefuses : public ::testing::TestWithParam<BadFile> {};

// The model starts as a new assembly and its text is kept before parsing. Most of the broken texts
// describe parts, so even a partly applied load would tend to show as a difference afterwards.
TEST_P(DocumentFileRefuses, NamesFileAndPlaceAndLoadsNothing) {
  const BadFile& c = GetParam();
  DocumentModel m = DocumentModel::MakeNew(kDocAssembly);
  const std::string before = FormatDocumentText(m);
  FileResult r = ParseDocumentText(c.text, "broken.crvprt", m);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kFileBadFormat);
  EXPECT_NE(r.message.find("broken.crvprt"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find(c.place), std::string::npos) << r.message;
  EXPECT_EQ(FormatDocumentText(m), before) << "the model was changed by a refused file";
}

// An opened JSON object that ends in a comma: a case appends at least one more member and the
// closing brace, unless the missing end is the very thing it tests.
const std::string kHead =
    R"({"format":"corvane-part","version":1,"configurations":[{"name":"Default"}],"activeConfiguration":"Default",)";
const std::string kDrawingHead =
    R"({"format":"corvane-drawing","version":1,"configurations":[{"name":"Sheet1"}],"activeConfiguration":"Sheet1",)"
    R"("features":[],"sheets":[{"name":"Sheet1"}],"activeSheet":"Sheet1",)";

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentFileRefuses,
    ::testing::Values(
        BadFile{"Truncated", kHead + R"("features":[{"id":1,"type":"Boss")", "line 1, column"},
        BadFile{"Empty", "", "line 1, column 1"},
        BadFile{"NotJson", "garbage\n", "line 1"},
        BadFile{"SecondLine", "{\n \"format\": ,}", "line 2, column"},
        BadFile{"WrongFormat", R"({"format":"spreadsheet","version":1})", "/format"},
        BadFile{"NewerVersion", R"({"format":"corvane-part","version":9})", "/version"},
        BadFile{"NoConfigurations", R"({"format":"corvane-part","version":1,"configurations":[],"activeConfiguration":"x","features":[]})",
                "/configurations"},
        BadFile{"ActiveMissing", R"({"format":"corvane-part","version":1,"configurations":[{"name":"A"}],"activeConfiguration":"B","features":[]})",
                "/activeConfiguration"},
        BadFile{"MissingFeatures", kHead + R"("bodies":[]})", "member \"features\" is missing"},
        BadFile{"WrongKind", kHead + R"("features":[{"id":1,"type":"Boss","name":"B","parameters":{"Depth":"deep"}}]})",
                "/features/0/parameters/Depth"},
        BadFile{"UnknownParameter", kHead + R"("features":[{"id":1,"type":"Fillet","name":"F","parameters":{"Radus":1}}]})",
                "/features/0/parameters/Radus"},
        BadFile{"DuplicateId", kHead + R"("features":[{"id":4,"type":"Boss","name":"A"},{"id":1,"type":"Cut","name":"B","subFeatures":[{"id":4,"type":"Cut","name":"C"}]}]})",
                "/features/1/subFeatures/0/id"},
        BadFile{"TwoTexturesInOneConfiguration",
                kHead + R"("features":[{"id":1,"type":"Boss","name":"A","textures":[{"configuration":"D","name":"a","scale":1,"degrees":0},{"configuration":"d","name":"b","scale":1,"degrees":0}]}]})",
                "/features/0/textures/1/configuration"},
        BadFile{"TextureWithoutScale", kHead + R"("features":[{"id":1,"type":"Boss","name":"A","textures":[{"configuration":"","name":"a","degrees":0}]}]})",
                "member \"scale\" is missing"},
        BadFile{"BadBodyIndex", kHead + R"("features":[{"id":1,"type":"Boss","name":"A","body":2}]})", "/features/0/body"},
        BadFile{"BadBase64", kHead + R"("features":[],"attachments":[{"path":"a","content":"@@@@"}]})", "/attachments/0/content"},
        BadFile{"NegativeTag", kHead + R"("features":[{"id":1,"type":"Boss","name":"A","faces":[-3]}]})", "/features/0/faces/0"},
        BadFile{"ComponentsInPart", kHead + R"("features":[],"components":[{"name":"a","path":"b.crvprt"}]})", "/components"},
        BadFile{"BadState", R"({"format":"corvane-assembly","version":1,"configurations":[{"name":"D"}],"activeConfiguration":"D","features":[],
                "components":[{"name":"a","path":"b.crvprt","states":{"D":9}}]})", "/components/0/states/D"},
        // Numbers beyond a double, wherever they stand, are named by line, column and excerpt.
        BadFile{"OverflowingNumber", kHead + "\n\"features\":[],\"display\":[1,2,1e400,4,5,6,7,8,9]}",
                "line 2, column 30: the number is out of range at \"1e400,4,5,6,7,8,9]}\""},
        BadFile{"OverflowingUnknownMember", kHead + R"("features":[],"later":{"x":-2e999}})", "at \"-2e999}}\""},
        BadFile{"OverflowingParameter", kHead + R"("features":[{"id":1,"type":"Boss","name":"A","parameters":{"Depth":1E+309}}]})",
                "out of range"},
        // Whole numbers are never wrapped into others.
        BadFile{"UnsignedErrorCode", kHead + R"("features":[{"id":1,"type":"Boss","name":"A","errorCode":18446744073709551615}]})",
                "/features/0/errorCode: the number is out of range"},
        BadFile{"HugeLongParameter", kHead + R"("features":[{"id":1,"type":"Fillet","name":"F","parameters":{"FilletType":4294967296}}]})",
                "/features/0/parameters/FilletType: the number is out of range"},
        BadFile{"HugeFeatureId", kHead + R"("features":[{"id":9223372036854775807,"type":"Boss","name":"A"}]})", "/features/0/id"},
        BadFile{"NegativeFeatureId", kHead + R"("features":[{"id":-1,"type":"Boss","name":"A"}]})", "/features/0/id"},
        BadFile{"HugePreferenceValue", kHead + R"("features":[],"preferences":{"integers":{"7":-9223372036854775808}}})",
                "/preferences/integers/7"},
        BadFile{"HugePreferenceId", kHead + R"("features":[],"preferences":{"integers":{"99999999999999999999":1}}})",
                "/preferences/integers/99999999999999999999"},
        BadFile{"FileInfoNotText", kHead + R"("features":[],"fileInfo":{"saved":7}})", "/fileInfo/saved"},
        BadFile{"LayersInPart", kHead + R"("features":[],"layers":["Dims"]})", "/layers"},
        BadFile{"RepeatedLayer", kDrawingHead + R"("layers":["Dims","DIMS"]})", "/layers/1"},
        BadFile{"EmptyLayer", kDrawingHead + R"("layers":[""]})", "/layers/0"},
        BadFile{"ProjectionNotAFlag", R"({"format":"corvane-drawing","version":1,"configurations":[{"name":"Sheet1"}],
                "activeConfiguration":"Sheet1","features":[],"sheets":[{"name":"Sheet1","firstAngle":"yes"}],
                "activeSheet":"Sheet1"})", "/sheets/0/firstAngle"}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

// The first text has a raw control character inside a string, which JSON forbids; the second stops
// before the closing quote. In both the faulty token is over 400000 characters long, so the
// 300-character limit fails if the message quotes it whole.
TEST(DocumentFile, SyntaxErrorsQuoteAShortExcerptNotTheWholeToken) {
  // Texts of 400 KB on one line that end in a fault: the message stays short and still names
  // the place.
  const std::string texts[] = {
      kHead + "\"features\": \"" + std::string(400000, 'x') + "\x01 and more\"}",
      kHead + "\"features\": \"" + std::string(400000, 'x'),
  };
  for (const std::string& text : texts) {
    DocumentModel m;
    FileResult r = ParseDocumentText(text, "long.crvprt", m);
    EXPECT_FALSE(r.ok);
    EXPECT_LT(r.message.size(), 300u) << r.message.substr(0, 400);
    EXPECT_NE(r.message.find("long.crvprt: line 1, column"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("malformed JSON (syntax error"), std::string::npos) << r.message;
  }
}

// Trees nested without end are refused before anything walks them, with the place named.
TEST(DocumentFile, NestingIsBounded) {
  // Nests one feature in the next, with ids counting up so that no text is refused for a repeated
  // id. Depth 2 opens feature 1 with a subFeatures list, then feature 2, and closes with "}]}".
  auto features = [](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += "{\"id\":" + std::to_string(i + 1) + ",\"type\":\"Boss\",\"name\":\"B" + std::to_string(i) + "\"" +
              (i + 1 < depth ? ",\"subFeatures\":[" : "");
      // The first piece closes the innermost feature, which has no list; each later one closes a
      // list and then the feature that owns it.
      close += i == 0 ? "}" : "]}";
    }
    return kHead + "\"features\":[" + open + close + "]}";
  };
  // The same construction for components. They all share one name and path, which the reader
  // accepts at different levels.
  auto components = [](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += std::string("{\"name\":\"c\",\"path\":\"p.crvprt\"") + (i + 1 < depth ? ",\"children\":[" : "");
      close += i == 0 ? "}" : "]}";
    }
    std::string text = R"({"format":"corvane-assembly","version":1,"configurations":[{"name":"D"}],)"
                       R"("activeConfiguration":"D","features":[],"components":[)";
    text += open;
    text += close;
    text += "]}";
    return text;
  };
  struct Case {
    std::string text;
    bool ok;
    const char* fault;
  };
  // Two limits are at work. At 101 features the brackets are 203 deep: the document, its list, 101
  // objects and 100 inner lists. That is below the JSON limit of 256, so the tree check answers.
  // At 5000 features the JSON limit comes first, and the message gives a line and column instead.
  // The last case nests inside an unknown member, so the limit covers members the model has no
  // place for.
  const Case cases[] = {
      {features(kMaxTreeNesting), true, ""},
      {features(kMaxTreeNesting + 1), false, "features are nested more than 100 deep"},
      {components(kMaxTreeNesting), true, ""},
      {components(kMaxTreeNesting + 1), false, "components are nested more than 100 deep"},
      {features(5000), false, "line 1, column"},
      {kHead + "\"features\":[],\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}", false,
       "nested more than 256 deep"},
  };
  for (const Case& c : cases) {
    DocumentModel m;
    FileResult r = ParseDocumentText(c.text, "deep.crvasm", m);
    EXPECT_EQ(r.ok, c.ok) << r.message;
    // An empty fault is found in any string, so this check has no effect on the accepted cases.
    EXPECT_NE(r.message.find(c.fault), std::string::npos) << r.message;
  }
}

// Only a regular file of a bounded size is read: nothing else is even opened for long.
TEST(DocumentFile, OnlyRegularFilesOfBoundedSizeAreRead) {
  // Links are judged by what they lead to: the one to a good part is read, the one to /dev/zero is
  // refused as a device. The pipe has no writer, so a plain blocking open for reading would hang
  // the test instead of failing it.
  TempDir dir;
  DocumentModel m = SmallPart();
  const std::string good = dir.File("good.crvprt");
  ASSERT_TRUE(WriteDocumentFile(good, m).ok);
  fs::create_symlink(good, dir.File("link.crvprt"));
  fs::create_symlink("/dev/zero", dir.File("zero.crvprt"));
  fs::create_directory(dir.File("folder.crvprt"));
  ASSERT_EQ(::mkfifo(dir.File("fifo.crvprt").c_str(), 0600), 0);
  {
    // Sparse: beyond the limit without taking the disk space.
    std::ofstream big(dir.File("big.crvprt"));
  }
  // The stream above is closed at the end of its block, so the empty file exists by now. One byte
  // over the limit is the smallest size that must be refused.
  fs::resize_file(dir.File("big.crvprt"), kMaxDocumentFileBytes + 1);
  struct Case {
    const char* name;
    bool ok;
    long error;
    const char* fault;
  };
  const Case cases[] = {
      {"link.crvprt", true, kFileErrorNone, ""},
      {"zero.crvprt", false, kFileBadFormat, "not a regular file (a device)"},
      {"folder.crvprt", false, kFileBadFormat, "not a regular file (a folder)"},
      {"fifo.crvprt", false, kFileBadFormat, "not a regular file (a pipe)"},
      {"big.crvprt", false, kFileBadFormat, "larger than 512 MB"},
      {"none.crvprt", false, kFileNotFound, "none.crvprt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentModel back;
    FileResult r = ReadDocumentFile(dir.File(c.name), back);
    EXPECT_EQ(r.ok, c.ok) << r.message;
    EXPECT_EQ(r.error, c.error);
    EXPECT_NE(r.message.find(c.fault), std::string::npos) << r.message;
    // A refusal must carry the full path, not just the file name, so that the user can tell which
    // file was meant.
    if (!c.ok) {
      EXPECT_NE(r.message.find(dir.File(c.name)), std::string::npos) << r.message;
    }
  }
}

TEST(DocumentFile, MissingFileIsNotFound) {
  TempDir dir;
  DocumentModel m;
  FileResult r = ReadDocumentFile(dir.File("nothing.crvprt"), m);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kFileNotFound);
  EXPECT_NE(r.message.find("nothing.crvprt"), std::string::npos);
}

// A save writes a temporary file and then renames it over the target. Making the rename fail
// stands for a crash between the two steps: the target must still hold its old bytes and still be
// readable.
TEST(DocumentFile, CrashBetweenWriteAndRenameLeavesTheOldFile) {
  TempDir dir;
  std::string path = dir.File("part.crvprt");
  DocumentModel m = SmallPart();
  ASSERT_TRUE(WriteDocumentFile(path, m).ok);
  const std::string old = ReadAll(path);
  m.properties.push_back({"Extra", "value"});
  // Set only after the first save, which has to succeed, and used up by the next one: the last
  // save of this test goes through without anything being reset.
  platform::requestlog::InjectFailure("DocumentFile::Rename", E_FAIL, 1);
  FileResult r = WriteDocumentFile(path, m);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kFileWriteFailed);
  EXPECT_EQ(ReadAll(path), old) << "the old file was changed";
  DocumentModel back;
  EXPECT_TRUE(ReadDocumentFile(path, back).ok);
  // The half-done save left its complete temporary file beside the target, never in it.
  int files = 0;
  // Adds 1 for each regular file; the two expected are the old document and the temporary file
  // left behind.
  for (auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
  // The next save replaces the file completely.
  ASSERT_TRUE(WriteDocumentFile(path, m).ok);
  ASSERT_TRUE(ReadDocumentFile(path, back).ok);
  EXPECT_EQ(back.properties.back().first, "Extra");
}

// A save does not create missing folders. It reports a write failure whose message names the file.
TEST(DocumentFile, SaveIntoMissingFolderFailsAndKeepsNothing) {
  TempDir dir;
  FileResult r = WriteDocumentFile(dir.File("no/such/folder/p.crvprt"), SmallPart());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kFileWriteFailed);
  EXPECT_NE(r.message.find("p.crvprt"), std::string::npos);
}

// Because a save puts a new file in the place of the old one, the permissions do not carry over by
// themselves. The first save creates the file, the mode is changed, and the second save must bring
// 0640 across.
TEST(DocumentFile, SaveKeepsTheFileMode) {
  TempDir dir;
  std::string path = dir.File("mode.crvprt");
  ASSERT_TRUE(WriteDocumentFile(path, SmallPart()).ok);
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteDocumentFile(path, SmallPart()).ok);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file-type bits and keeps the nine permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Case is ignored and folders before the name do not matter. An import format such as STEP is not
// a document kind of its own, so it gives kDocNone.
TEST(DocumentFile, ExtensionsByKind) {
  EXPECT_EQ(DocumentTypeOfExtension("/a/b.CRVPRT"), kDocPart);
  EXPECT_EQ(DocumentTypeOfExtension("b.crvasm"), kDocAssembly);
  EXPECT_EQ(DocumentTypeOfExtension("b.Drw"), kDocDrawing);
  EXPECT_EQ(DocumentTypeOfExtension("b.step"), kDocNone);
  EXPECT_TRUE(IsImportExtension("x.STP"));
  EXPECT_TRUE(IsImportExtension("x.igs"));
  EXPECT_TRUE(IsImportExtension("x.STL"));
  EXPECT_FALSE(IsImportExtension("x.obj"));
}

}  // namespace
}  // namespace halvory::test
