// The model document wrapper on the stand-in host's documents: identity, features,
// configurations, attachments with the ".hvr" folder archive, preferences, mass properties,
// lights and the further document requests.
#include "framework/CCvModelDoc.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "framework/BstrArg.h"
#include "framework/CPathSplitter.h"
#include "framework/FolderZip.h"
#include "framework/tests/FrameworkFixture.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ITextFormat.h"
#include "platform/host/IModelDocServices.h"
#include "platform/win/RequestLog.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"

namespace halvory::test::fw {
namespace {

namespace fs = std::filesystem;
namespace rl = platform::requestlog;

// Fixture that wraps host documents on demand and keeps scratch folders countable. Many tests
// change the host's model directly and then read it through the wrapper.
class CCvModelDocTest : public FrameworkTest {
 protected:
  // Scratch folders go to a temporary folder of the test's own, so that folders other tests
  // make at the same time are not counted.
  void SetUp() override {
    FrameworkTest::SetUp();
    // The folder has to exist before the setting below points the temporary folder at it.
    fs::create_directories(m_dir.Path() / "tmp");
    m_temp.emplace((m_dir.Path() / "tmp").string());
  }
  void TearDown() override {
    // Ends the temporary folder setting before the base fixture is torn down, the reverse of the
    // order in SetUp.
    m_temp.reset();
    FrameworkTest::TearDown();
  }
  // Optional because it can be built only in SetUp, once its folder exists, and must end at a
  // chosen moment in TearDown.
  std::optional<TempFolderSetting> m_temp;

  // Works whether or not the application is running, so a test may open its document first. The
  // reference added here is handed over to SetCurrentDoc. The wrapper returned belongs to the
  // application, not to the test.
  CCvModelDoc* Wrap(host::HostDocument* doc) {
    if (!m_cvApp) StartApp();
    doc->AsModelDoc()->AddRef();
    return m_cvApp->SetCurrentDoc(doc->AsModelDoc());
  }
  // Builds a bare record with no geometry behind it. Tests append it straight to the model's
  // feature list, which is enough for the rules that look at type names.
  static host::FeatureRecord Feature(long id, const std::string& type, const std::string& name) {
    host::FeatureRecord f;
    f.id = id;
    f.typeName = type;
    f.name = name;
    return f;
  }
  host::HostDocument* NewPart() {
    IModelDoc2* doc = nullptr;
    m_app->NewDocument(1, &doc);
    // The test's reference is given up at once. The application keeps the document open, and the
    // pointer returned is a borrowed one.
    doc->Release();
    return m_app->Active();
  }
  std::set<std::string> ScratchFolders() const {
    std::set<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty set instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(GetTempFolder().str(), ec))
      if (e.path().filename().string().rfind("hvr", 0) == 0) names.insert(e.path().string());
    return names;
  }
};

// Each request on a wrapper without a document must return its own "nothing there" answer and not
// touch the null pointer. These answers differ by method: 3 for the kind, -1 for numeric
// preferences, 0 for counts, an empty string for texts.
TEST_F(CCvModelDocTest, NullDocumentAnswersNoDocumentValues) {
  CCvModelDoc doc(nullptr);
  EXPECT_EQ(doc.GetPathName(), "");
  EXPECT_EQ(doc.GetTitle(), "");
  EXPECT_EQ(doc.GetDocKind(), 3);
  EXPECT_EQ(doc.GetFileSize(), 0u);
  EXPECT_FALSE(doc.HasSolidFeatures());
  EXPECT_EQ(doc.CountUserFeatures(), 0);
  EXPECT_EQ(doc.GetActiveConfigurationName(), "");
  EXPECT_EQ(doc.ActivateConfiguration("x"), 0);
  EXPECT_FALSE(doc.GetUserPreferenceToggle(3));
  EXPECT_EQ(doc.GetUserPreferenceDoubleValue(3), -1.0);
  EXPECT_EQ(doc.GetUserPreferenceIntegerValue(3), -1);
  EXPECT_FALSE(doc.HasAttachment("a.hvr"));
  EXPECT_EQ(doc.AttachFile("/nonexistent"), 0);
  EXPECT_EQ(doc.ComputeMassProperties(), 0);
  EXPECT_EQ(doc.GetMassProperty5(), 0.0);
  EXPECT_EQ(doc.GetHalvedCount(0, 0), 0);
  EXPECT_EQ(doc.GetTextByIndex(0), "");
  EXPECT_EQ(doc.GetObjectByIndex(0), nullptr);
  EXPECT_FALSE(doc.IsSketchActive());
  // These return nothing, so the check is simply that they come back without a document, and for
  // the last one without a toggle saved before.
  doc.RefreshDisplay();
  doc.SavePreferenceToggles();
  doc.RestoreToggle3();
}

TEST_F(CCvModelDocTest, DocumentKindMapsTheHostType) {
  CCvModelDoc* doc = Wrap(OpenSample("bracket.crvprt"));
  // Host types 1, 2 and 3 map to one less. Anything else, such as 4 or 0, becomes 3, the same
  // answer a wrapper without a document gives.
  struct Case {
    long hostType;
    int kind;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, 3}};
  for (const Case& c : cases) {
    // The host's answer is replaced, so that one open part is enough to try each type.
    rl::InjectAnswer("IModelDoc::GetType", c.hostType, 1);
    EXPECT_EQ(doc->GetDocKind(), c.kind) << c.hostType;
  }
  EXPECT_GT(doc->GetFileSize(), 0u);
  EXPECT_EQ(doc->GetFileSize(), fs::file_size(doc->GetPathName().str()));
  EXPECT_TRUE(doc->IsActiveDoc());
  EXPECT_FALSE(doc->IsTempCopy());
}

TEST_F(CCvModelDocTest, FeatureCountsFollowTheTypeNameRules) {
  host::HostDocument* part = NewPart();
  CCvModelDoc* doc = Wrap(part);
  EXPECT_EQ(doc->CountUserFeatures(), 0);  // three planes, the origin and system folders
  EXPECT_FALSE(doc->HasSolidFeatures());
  EXPECT_EQ(doc->GetDetailCabinetName(), "Annotations");

  auto& features = part->Model().features;
  // A plane added later counts as a user feature although the three built-in planes do not, so the
  // count goes from 0 to 1.
  features.push_back(Feature(100, "RefPlane", "Plane4"));
  EXPECT_EQ(doc->CountUserFeatures(), 1);
  // "Thin" occurs inside the solid list text, so it counts as a solid feature.
  features.push_back(Feature(101, "Thin", "Odd"));
  EXPECT_TRUE(doc->HasSolidFeatures());
  // Suppression is recorded per configuration, so it has to be set for the active one to have an
  // effect here. The feature still exists, but the unsuppressed check no longer finds a solid one.
  features.back().SetSuppressedIn(part->ActiveConfigurationName(), true);
  EXPECT_FALSE(doc->HasUnsuppressedSolidFeatures());
  EXPECT_EQ(doc->CountSuppressedFeatures(), 1);
  features.push_back(Feature(102, "CoordSys", "CS1"));
  features.push_back(Feature(103, "coordsys", "CS2"));
  std::list<CString> names{"kept"};
  // The result says that names were found, not how many: two are added and the answer is 1. The
  // type name is compared without regard to case.
  EXPECT_EQ(doc->GetCoordinateSystemNames(names), 1);
  // Each name goes to the front of the list, so CS1 is pushed first, CS2 ends up before it, and
  // what the list already held stays at the end.
  EXPECT_EQ(names, (std::list<CString>{"CS2", "CS1", "kept"}));
}

TEST_F(CCvModelDocTest, SolidFeaturesOfARealPart) {
  CCvModelDoc* doc = Wrap(OpenSample("bracket.crvprt"));
  EXPECT_TRUE(doc->HasSolidFeatures());
  EXPECT_TRUE(doc->HasUnsuppressedSolidFeatures());
  EXPECT_GT(doc->CountUserFeatures(), 0);
  // Null answers -1, which keeps "no feature" apart from the 0 of the feature checked below.
  EXPECT_EQ(GetFeatureStatus(nullptr), -1);
  // Returns a counted reference of its own. The interface queried from it is counted separately,
  // so both are released.
  IUnknown* newest = doc->GetObjectByIndex(0);
  ASSERT_NE(newest, nullptr);
  IFeature* feature = nullptr;
  ASSERT_EQ(newest->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(&feature)), S_OK);
  EXPECT_EQ(GetFeatureStatus(feature), 0);
  feature->Release();
  newest->Release();
}

TEST_F(CCvModelDocTest, FeaturesAreFoundByTheirOwnIds) {
  host::HostDocument* part = OpenSample("bracket.crvprt");
  // This reference points into the model's own list, so nothing may add or remove features while
  // it is in use.
  const host::FeatureRecord& last = part->Model().features.back();
  IFeature* found = FindById(part, last.id);
  ASSERT_NE(found, nullptr);
  BSTR name = nullptr;
  found->GetName(&name);
  EXPECT_EQ(Take(name), last.name);
  found->Release();
  // An unknown id and a null document both answer null, so a caller cannot tell them apart.
  EXPECT_EQ(FindById(part, 987654), nullptr);
  EXPECT_EQ(FindById(nullptr, last.id), nullptr);

  VARIANT_BOOL ok = 0;
  // The list searched below is the current selection, so the feature must be selected before it
  // can be found there.
  part->SelectByID2(Bstr(last.name), Bstr("BODYFEATURE"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  ASSERT_NE(ok, 0);
  ISelectionMgr* selection = nullptr;
  part->GetSelectionManager(&selection);
  IFeature* selected = FindInListById(selection, last.id);
  ASSERT_NE(selected, nullptr);
  selected->Release();
  EXPECT_EQ(FindInListById(selection, 987654), nullptr);
  selection->Release();
}

TEST_F(CCvModelDocTest, ConfigurationsByName) {
  CCvModelDoc* doc = Wrap(OpenSample("bracket.crvprt"));
  const CString active = doc->GetActiveConfigurationName();
  ASSERT_FALSE(active.IsEmpty());
  EXPECT_TRUE(doc->IsConfigurationNameUsed(active));
  EXPECT_FALSE(doc->IsConfigurationNameUsed(""));
  // The suffix starts at 1 and goes up to the first free number: "B_1" here, then "B_2" once a
  // configuration "B_1" exists.
  EXPECT_EQ(doc->MakeUniqueConfigurationName("B"), "B_1");
  IConfiguration* made = nullptr;
  EXPECT_EQ(doc->AddConfiguration("B_1", "", "", 0, &made, "", ""), 1);
  ASSERT_NE(made, nullptr);
  made->Release();
  EXPECT_EQ(doc->MakeUniqueConfigurationName("B"), "B_2");
  // The out pointer may be null when the caller does not want the new configuration. This one is
  // derived from "B_1".
  EXPECT_EQ(doc->AddConfiguration("B_1a", "c", "", 0, nullptr, "B_1", "derived"), 1);
  // Names are compared without regard to case, so "b_1A" finds "B_1a".
  EXPECT_TRUE(doc->IsConfigurationNameUsed("b_1A"));
  EXPECT_EQ(doc->ActivateConfiguration(active), 1);
  EXPECT_EQ(doc->GetActiveConfigurationName(), active);
  EXPECT_EQ(doc->ActivateConfiguration("no such"), 0);
  CString lower = active;
  lower.MakeLower();
  EXPECT_EQ(doc->ActivateConfiguration(lower), 1);  // already active, whatever the case
}

TEST_F(CCvModelDocTest, ConfigurationCountCommentAndCustomPropertyNames) {
  CCvModelDoc* doc = Wrap(OpenSample("bracket.crvprt"));
  const int configurations = doc->GetNameListCount();
  ASSERT_GE(configurations, 1);
  EXPECT_EQ(doc->AddConfiguration("Machined", "after milling", "", 0, nullptr, "", ""), 1);
  EXPECT_EQ(doc->GetNameListCount(), configurations + 1);
  const CString before = doc->GetActiveConfigurationName();
  EXPECT_EQ(doc->ActivateConfiguration("Machined"), 1);
  // The text read is the comment given to AddConfiguration, and it belongs to the active
  // configuration, which is why "Machined" is activated first.
  EXPECT_EQ(doc->GetActiveConfigurationText(), "after milling");
  doc->ActivateConfiguration(before);

  // An empty configuration name asks for the properties of the document itself, the same place the
  // empty first argument of AddCustomInfo writes to.
  const int properties = doc->GetCustomPropertyCount(CString());
  ASSERT_GE(properties, 0);
  IModelDoc2* doc2 = doc->GetModelDoc2();
  VARIANT_BOOL ok = 0;
  // A percent sign in the name must come back unchanged. Were the name used as a format string
  // anywhere on the way, "%s" would be replaced or read an argument that is not there.
  doc2->AddCustomInfo(BstrArg(""), BstrArg("Rev %s"), BstrArg("C"), &ok);
  doc2->Release();
  ASSERT_EQ(doc->GetCustomPropertyCount(CString()), properties + 1);
  CString* names = doc->GetCustomPropertyNames(CString());
  ASSERT_NE(names, nullptr);
  bool found = false;
  // The array carries no length of its own, so the loop relies on the count asserted just before.
  for (int i = 0; i < properties + 1; ++i) found = found || names[i] == "Rev %s";
  // The array belongs to the caller and comes from new[], so it needs delete[].
  delete[] names;
  EXPECT_TRUE(found);
}

TEST_F(CCvModelDocTest, StandardViewNamesAreCaseSensitive) {
  // No document is needed, because the name is only compared with the standard names.
  CCvModelDoc doc(nullptr);
  struct Case {
    const char* name;
    int user;
  } cases[] = {{"*Front", 0}, {"*front", 1}, {"*Normal To", 0}, {"*Dimetric", 0}, {"Front", 1}, {"", 1}};
  // 1 means a user view. The comparison is exact, so "*front" and "Front" are both user names, and
  // so is the empty string.
  for (const Case& c : cases) EXPECT_EQ(doc.IsUserViewName(c.name), c.user) << c.name;
}

TEST_F(CCvModelDocTest, UniqueViewNamesAppendTheProcessCounter) {
  host::HostDocument* part = OpenSample("bracket.crvprt");
  CCvModelDoc* doc = Wrap(part);
  VARIANT_BOOL ok = 0;
  part->NameView(Bstr("Mine"), &ok);
  std::vector<CString> names, user;
  doc->GetViewNames(names);
  doc->GetUserViewNames(user);
  // The first list also holds the standard views; the second keeps only those named by the user.
  EXPECT_GT(names.size(), user.size());
  EXPECT_EQ(user, std::vector<CString>{"Mine"});
  CString fresh = "Other";
  // A name that is still free is left as it is.
  doc->MakeUniqueViewName(fresh);
  EXPECT_EQ(fresh, "Other");
  CString name = "Mine";
  doc->MakeUniqueViewName(name);
  EXPECT_NE(name, "Mine");
  // Only the start of the name is checked, because the appended part is not a fixed text the test
  // could rely on.
  EXPECT_EQ(name.Left(4), "Mine");
  // The new name is itself free.
  part->NameView(Bstr(name.str()), &ok);
  CString again = name;
  doc->MakeUniqueViewName(again);
  // Once the new name is taken too, more is appended to the whole of it. The earlier suffix is
  // kept, not replaced.
  EXPECT_EQ(again.Left(name.GetLength()), name);
  EXPECT_GT(again.GetLength(), name.GetLength());
}

TEST_F(CCvModelDocTest, AttachFileReplacesTheAttachmentOfTheSameName) {
  host::HostDocument* part = OpenSample("bracket.crvprt");
  CCvModelDoc* doc = Wrap(part);
  TempDir a, b;
  // Both files have the same name in different folders, so the test shows that attachments are
  // matched by file name and not by full path.
  WriteAll(a.File("notes.txt"), "first");
  WriteAll(b.File("notes.txt"), "second");
  {
    rl::Scope log;
    EXPECT_EQ(doc->AttachFile(a.File("notes.txt").c_str()), 1);
    // Without a matching attachment the removal asks for an empty path.
    auto names = rl::Names();
    auto remove = std::find(names.begin(), names.end(), "IModelDocExtension::RemoveAttachment");
    auto insert = std::find(names.begin(), names.end(), "IModelDocExtension::InsertAttachment");
    // The order matters: inserting first would let the removal take out the new attachment. If no
    // removal had been logged, its iterator would be the end and this comparison would fail.
    EXPECT_LT(remove, insert);
  }
  EXPECT_TRUE(doc->HasAttachment("NOTES.TXT"));
  EXPECT_EQ(doc->GetAttachmentPath("notes.txt"), a.File("notes.txt").c_str());
  EXPECT_EQ(doc->AttachFile(b.File("notes.txt").c_str()), 1);
  // One attachment remains and it has the second file's content, so the old one was replaced and
  // not kept beside it.
  EXPECT_EQ(part->Model().attachments.size(), 1u);
  EXPECT_EQ(part->Model().attachments[0].content, "second");
  EXPECT_EQ(doc->AttachFile(a.File("missing.txt").c_str()), 0);
}

// The folder archive round trip: pack, attach, save, reopen, extract and unpack.
TEST_F(CCvModelDocTest, FolderArchiveRoundTripsThroughTheSavedDocument) {
  // The part is saved further down, so the test works on a copy in its own folder.
  const std::string partPath = CopySample("bracket.crvprt", m_dir);
  CCvModelDoc* doc = Wrap(Open(partPath));
  TempDir work;
  const fs::path folder = work.Path() / "results";
  fs::create_directories(folder / "img");
  WriteAll((folder / "index.html").string(), "<html>report</html>");
  // The length is given because the text contains a zero byte. Without it the string would end
  // after four of its seven bytes, and the test would no longer show that binary content survives.
  WriteAll((folder / "img" / "a.png").string(), std::string("\x89PNG\0\1\2", 7));
  // A file that happens to have the archive's name beside the folder is left as it is.
  WriteAll(work.File("results.hvr"), "not mine");
  const auto scratchBefore = ScratchFolders();

  // The trailing slash must not matter: the archive is still named after the last folder,
  // "results" giving "results.hvr".
  EXPECT_EQ(doc->AttachFolderArchive((folder.string() + "/").c_str()), 1);
  EXPECT_TRUE(doc->HasAttachment("results.hvr"));
  EXPECT_EQ(ReadAll(work.File("results.hvr")), "not mine");
  EXPECT_EQ(ScratchFolders(), scratchBefore) << "the archive's private folder was left behind";
  // The path recorded for the attachment names a file that is already gone. Its content lives in
  // the document, so the path serves as a key and not as something to open.
  EXPECT_FALSE(fs::exists(doc->GetAttachmentPath("results.hvr").str()));

  IModelDoc2* doc2 = doc->GetModelDoc2();
  long errors = 0, warnings = 0;
  VARIANT_BOOL saved = 0;
  doc2->Save3(0, &errors, &warnings, &saved);
  doc2->Release();
  ASSERT_NE(saved, 0);
  ASSERT_EQ(m_app->CloseDoc(Bstr(partPath)), S_OK);
  // Closing the document also removes its wrapper, so doc must not be used from here on.
  EXPECT_EQ(m_cvApp->GetDocList().size(), 0u);

  CCvModelDoc* reopened = Wrap(Open(partPath));
  ASSERT_NE(reopened, nullptr);
  const CString stored = reopened->GetAttachmentPath("results.hvr");
  ASSERT_FALSE(stored.IsEmpty());
  IModelDoc2* reopened2 = reopened->GetModelDoc2();
  IModelDocExtension* extension = nullptr;
  reopened2->GetExtension(&extension);
  reopened2->Release();
  VARIANT_BOOL extracted = 0;
  // The stored path tells the host which attachment is meant; the second path is where its content
  // is written.
  extension->ExtractAttachment(Bstr(stored.str()), Bstr(work.File("back.hvr")), &extracted);
  extension->Release();
  ASSERT_NE(extracted, 0);
  // UnzipToFolder answers 0 on success, unlike the attach calls, where 0 means failure.
  ASSERT_EQ(UnzipToFolder(work.File("back.hvr").c_str(), work.File("back").c_str()), 0);
  EXPECT_EQ(ReadAll(work.File("back/index.html")), "<html>report</html>");
  EXPECT_EQ(ReadAll(work.File("back/img/a.png")), std::string("\x89PNG\0\1\2", 7));
}

TEST_F(CCvModelDocTest, FolderArchiveOfAMissingFolderAttachesNothing) {
  CCvModelDoc* doc = Wrap(OpenSample("bracket.crvprt"));
  // Taken before the calls, so that a private folder left behind by a failed attempt would show as
  // a difference.
  const auto scratchBefore = ScratchFolders();
  EXPECT_EQ(doc->AttachFolderArchive(m_dir.File("nothing-here").c_str()), 0);
  // A path that is only a slash has no last part to name an archive after.
  EXPECT_EQ(doc->AttachFolderArchive("/"), 0);
  EXPECT_FALSE(doc->HasAttachment("nothing-here.hvr"));
  EXPECT_EQ(ScratchFolders(), scratchBefore);
}

TEST_F(CCvModelDocTest, PreferenceTogglesAreSavedClearedAndRestored) {
  CCvModelDoc* doc = Wrap(OpenSample("bracket.crvprt"));
  // All four are switched on first, so that both the clearing and the restoring change something
  // that can be seen.
  for (int id : {197, 32, 33, 3}) ASSERT_TRUE(doc->SetUserPreferenceToggle(id, 1));
  // Saving must come before clearing, or the cleared values would be what is restored. Toggle 3
  // has its own save, clear and restore calls, separate from the other three.
  doc->SavePreferenceToggles();
  doc->SaveToggle3();
  doc->ClearToggle197();
  doc->ClearToggles32And33();
  doc->ClearToggle3();
  for (int id : {197, 32, 33, 3}) EXPECT_FALSE(doc->GetUserPreferenceToggle(id)) << id;
  {
    rl::Scope log;
    doc->RestorePreferenceToggles();
    doc->RestoreToggle3();
    auto names = rl::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "IModelDocServices::RefreshToggleDisplay"), names.end());
  }
  for (int id : {197, 32, 33, 3}) EXPECT_TRUE(doc->GetUserPreferenceToggle(id)) << id;
  // A toggle that was off is restored without the refresh.
  doc->SetUserPreferenceToggle(3, 0);
  doc->SaveToggle3();
  rl::Scope log;
  doc->RestoreToggle3();
  auto names = rl::Names();
  // The saved value was off, so the restore has nothing to show again and skips the refresh.
  EXPECT_EQ(std::find(names.begin(), names.end(), "IModelDocServices::RefreshToggleDisplay"), names.end());
}

TEST_F(CCvModelDocTest, TextFormatsByKind) {
  CCvModelDoc none(nullptr);
  EXPECT_EQ(none.GetUserPreferenceTextFormat(0), nullptr);
  CCvModelDoc* doc = Wrap(OpenSample("bracket.crvprt"));
  // -1 and 9 lie outside the accepted kinds, while 8, used next, is still valid.
  for (int kind : {-1, 9}) EXPECT_EQ(doc->GetUserPreferenceTextFormat(kind), nullptr) << kind;
  ITextFormat* notes = doc->GetUserPreferenceTextFormat(8);
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(notes->SetCharHeightInPts(14), S_OK);
  com::ComPtr<IModelDocTextFormats> formats;
  doc->GetModelDoc()->QueryInterface(IID_OF(IModelDocTextFormats), reinterpret_cast<void**>(formats.Put()));
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The changed format is handed back to the document explicitly, and the later read is expected
  // to return its height of 14.
  formats->SetUserPreferenceTextFormat(8, notes, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  notes->Release();
  // Each call hands out a reference of its own on what the document keeps now.
  ITextFormat* again = doc->GetUserPreferenceTextFormat(8);
  ASSERT_NE(again, nullptr);
  long points = 0;
  again->GetCharHeightInPts(&points);
  EXPECT_EQ(points, 14);
  // Release returning 0 means this was the last reference, so the object handed out was not shared
  // with anyone else.
  EXPECT_EQ(again->Release(), 0u);
}

TEST_F(CCvModelDocTest, MassPropertiesAreTheHostsOrZerosAfterAFailure) {
  host::HostDocument* part = OpenSample("bracket.crvprt");
  CCvModelDoc* doc = Wrap(part);
  double expected[12] = {};
  long status = -1;
  IModelDocExtension* extension = nullptr;
  part->GetExtension(&extension);
  // The expected values come straight from the host, so the getters are compared with its numbers
  // and not with constants.
  extension->GetMassProperties(1, &status, expected);
  extension->Release();
  ASSERT_EQ(status, 0);
  // The getters return what this call stored, so it has to run before them.
  ASSERT_EQ(doc->ComputeMassProperties(), 1);
  EXPECT_EQ(doc->GetMassProperty0(), expected[0]);
  EXPECT_EQ(doc->GetMassProperty3(), expected[3]);
  EXPECT_EQ(doc->GetMassProperty5(), expected[5]);
  // A value above 0 makes the zero after the failure below a real change.
  EXPECT_GT(doc->GetMassProperty3(), 0.0);
  rl::InjectFailure("IModelDocExtension::GetMassProperties", E_FAIL, 1);
  EXPECT_EQ(doc->ComputeMassProperties(), 0);
  // A failed computation clears the stored numbers, so results of an earlier success cannot be
  // mistaken for current ones.
  EXPECT_EQ(doc->GetMassProperty3(), 0.0);
}

TEST_F(CCvModelDocTest, LightsDependenciesSummaryAndSelection) {
  host::HostDocument* assembly = OpenSample("bracket-pin.crvasm");
  CCvModelDoc* doc = Wrap(assembly);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetHalvedCount(0, 0), 2);  // the bracket and the pin, each once
  // The answer here is the same with -1 as the first argument as with 0.
  EXPECT_EQ(doc->GetHalvedCount(-1, 0), 2);

  double ambient = 0, diffuse = 0, specular = 0, x = 0, y = 0, z = 0;
  long colour = 0;
  short enabled = 0, fixed = 0;
  ASSERT_TRUE(doc->GetDirectionLightProperties(1, ambient, diffuse, specular, colour, enabled, fixed, x, y, z));
  EXPECT_TRUE(doc->SetDirectionLightProperties(1, 0.1, 0.2, 0.3, 0x00FF00, 0, -1, 1, 0, 0));
  ASSERT_TRUE(doc->GetDirectionLightProperties(1, ambient, diffuse, specular, colour, enabled, fixed, x, y, z));
  EXPECT_EQ(std::vector<double>({ambient, diffuse, specular, x, y, z}), std::vector<double>({0.1, 0.2, 0.3, 1, 0, 0}));
  EXPECT_EQ(colour, 0x00FF00);
  EXPECT_EQ(enabled, 0);
  // The flag was set with -1 and is only checked for being non-zero, so the test does not demand a
  // particular value for true.
  EXPECT_NE(fixed, 0);
  // The scene has no light at index 9. Reading and writing both answer false.
  EXPECT_FALSE(doc->GetDirectionLightProperties(9, ambient, diffuse, specular, colour, enabled, fixed, x, y, z));
  EXPECT_FALSE(doc->SetDirectionLightProperties(9, 0, 0, 0, 0, 0, 0, 0, 0, 1));
  // By name: light 1 is the second directional light of the scene; an ambient light or an
  // unknown name answers false and leaves the values.
  double byName[6] = {};
  long nameColour = 0;
  // Starts at 5 so that the 0 expected below can only come from the call.
  short nameEnabled = 5, nameFixed = 0;
  ASSERT_TRUE(doc->GetLightProperties(Bstr("Directional2"), byName[0], byName[1], byName[2], nameColour, nameEnabled,
                                      nameFixed, byName[3], byName[4], byName[5]));
  EXPECT_EQ(std::vector<double>(byName, byName + 6), std::vector<double>({0.1, 0.2, 0.3, 1, 0, 0}));
  EXPECT_EQ(nameColour, 0x00FF00);
  EXPECT_EQ(nameEnabled, 0);
  for (const char* other : {"Ambient", "Nothing"}) {
    // One variable stands in for all six numbers, so a write to any of them would change the 7.
    double v = 7;
    EXPECT_FALSE(doc->GetLightProperties(Bstr(other), v, v, v, nameColour, nameEnabled, nameFixed, v, v, v)) << other;
    EXPECT_EQ(v, 7) << other;
    EXPECT_FALSE(doc->SetLightProperties(Bstr(other), 0, 0, 0, 0, 0, 0, 0, 0, 1)) << other;
  }
  // The light is found although the name is written in lower case. The next read goes by index and
  // shows that both ways reach the same light.
  EXPECT_TRUE(doc->SetLightProperties(Bstr("directional2"), 0, 0.002, 0.3, 0x00FF00, 0, -1, 0, 0, 1));
  ASSERT_TRUE(doc->GetDirectionLightProperties(1, ambient, diffuse, specular, colour, enabled, fixed, x, y, z));
  // The value 0.002 checks that a small number comes back exactly and is not rounded to 0.
  EXPECT_EQ(std::vector<double>({ambient, diffuse, z}), std::vector<double>({0, 0.002, 1}));

  VARIANT_BOOL ok = 0;
  IModelDoc2* doc2 = doc->GetModelDoc2();
  // The summary text is set as a custom property of the document, then read back by its summary
  // index.
  doc2->AddCustomInfo(Bstr(""), Bstr("Author"), Bstr("Ada"), &ok);
  doc2->Release();
  EXPECT_EQ(doc->GetTextByIndex(kSummaryAuthor), "Ada");
  EXPECT_EQ(doc->GetTextByIndex(kSummaryTitle), "");
  // An index that stands for no summary text gives an empty string, just like a text that was
  // never set.
  EXPECT_EQ(doc->GetTextByIndex(99), "");

  EXPECT_FALSE(doc->SuppressSelection());  // nothing selected
}

TEST_F(CCvModelDocTest, ComponentFilesAreCountedThroughTheTree) {
  host::HostDocument* assembly = OpenSample("bracket-pin.crvasm");
  CCvModelDoc* doc = Wrap(assembly);
  IConfiguration* configuration = nullptr;
  assembly->GetActiveConfiguration(&configuration);
  ASSERT_NE(configuration, nullptr);
  IComponent2* root = nullptr;
  configuration->GetRootComponent3(VARIANT_TRUE, &root);
  configuration->Release();
  ASSERT_NE(root, nullptr);
  int count = 0;
  doc->CountComponentFiles(count, root);
  // The root is the assembly itself and does not count as a file of its own.
  EXPECT_EQ(count, 2);  // the bracket and the pin
  long children = 0;
  root->GetChildrenCount(&children);
  // The list is sized from the count asked for just before. GetChildren fills it with counted
  // references, each released in the loop.
  std::vector<IComponent2*> list(std::size_t(children), nullptr);
  root->GetChildren(children, list.data());
  for (IComponent2* child : list) {
    EXPECT_TRUE(doc->IsPartFile(child));
    EXPECT_FALSE(doc->IsAssemblyFile(child));
    child->Release();
  }
  EXPECT_FALSE(doc->IsPartFile(nullptr));
  root->Release();
  count = 0;
  // A null component must leave the count as it was, here 0.
  doc->CountComponentFiles(count, nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(CCvModelDocTest, ConfirmDocumentOptionAsksOnlyWhileTheOptionIsOff) {
  CCvModelDoc* doc = Wrap(OpenSample("bracket.crvprt"));
  platform::ScriptedUserAgent agent;
  // The answers are used in this order: No, then Yes. No more boxes are scripted, because the
  // third call must not ask.
  agent.ExpectMessageBox(IDNO, "Keep display data?").ExpectMessageBox(IDYES, "Keep display data?");
  platform::ScopedUserAgent scope(agent);
  // After No the answer is 0 and the option stays off, which is why the next call asks again. Yes
  // turns it on and answers 1.
  EXPECT_EQ(doc->ConfirmDocumentOption("Keep display data?"), 0);
  EXPECT_EQ(doc->ConfirmDocumentOption("Keep display data?"), 1);
  EXPECT_EQ(doc->ConfirmDocumentOption("Keep display data?"), 1);  // on now: nobody is asked
  // Nothing may be left over: a waiting answer would mean that one of the first two calls did not
  // ask.
  EXPECT_EQ(agent.Pending(), 0u);
  EXPECT_TRUE(agent.Problems().empty());
}

TEST_F(CCvModelDocTest, ReloadIsSkippedForAttachedDocuments) {
  host::HostDocument* part = OpenSample("bracket.crvprt");
  CCvModelDoc* doc = Wrap(part);
  doc->ReadViewOnlyFlag();
  {
    rl::Scope log;
    // With no attachment in the document the reload request reaches the host.
    doc->ReloadFromFile();
    auto names = rl::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "IModelDoc2::ReloadOrReplace"), names.end());
  }
  TempDir extra;
  WriteAll(extra.File("x.txt"), "x");
  // A single attachment is enough to change the outcome: from here on the reload sends no request.
  ASSERT_EQ(doc->AttachFile(extra.File("x.txt").c_str()), 1);
  rl::Scope log;
  doc->ReloadFromFile();
  auto names = rl::Names();
  EXPECT_EQ(std::find(names.begin(), names.end(), "IModelDoc2::ReloadOrReplace"), names.end());
}

TEST_F(CCvModelDocTest, AddViewWrapsEachHostViewOnce) {
  host::HostDocument* part = OpenSample("bracket.crvprt");
  CCvModelDoc* doc = Wrap(part);
  IModelView* view = nullptr;
  part->CreateModelView(&view);
  ASSERT_EQ(doc->GetViewList().size(), 1u);  // the host's events added it already
  const ULONG refs = static_cast<host::HostModelView*>(view)->RefCount();
  // AddView takes over this reference. The view is wrapped already, so the reference has to be
  // given back, and the count must return to the number noted before.
  view->AddRef();
  doc->AddView(view);
  EXPECT_EQ(doc->GetViewList().size(), 1u);
  EXPECT_EQ(static_cast<host::HostModelView*>(view)->RefCount(), refs);
  EXPECT_EQ(doc->GetActiveView(), doc->FindView(view));
  doc->UpdateActiveViewDisplay();
  doc->RemoveView(doc->FindView(view));
  EXPECT_TRUE(doc->GetViewList().empty());
  // Null is accepted and changes nothing.
  doc->RemoveView(nullptr);
  // The test's own reference outlives the wrapper, so the view is still valid here and is released
  // last.
  view->Release();
}

}  // namespace
}  // namespace halvory::test::fw
