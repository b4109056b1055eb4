// The vault link against the stand-in vault server: versions and labels listed, logins, the
// fetches into the private data folder (never over a file, a label that cannot leave it), the
// vault's errors caught, and the version entries read back.
#include "compare/documents/qmprxVaultClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compare/documents/tests/DocumentCompareFixture.h"
#include "framework/CPathSplitter.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win/Module.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ListEntries(const CStringList& list) {
  std::vector<std::string> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p).str());
  return out;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  // Stream buffer iterators keep white space, so the content is compared byte for byte; a file
  // that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class VaultClientTest : public DocumentCompareAppTest {
 protected:
  void SetUp() override {
    m_bControlLanguage = true;
    DocumentCompareAppTest::SetUp();
    StartApp();
    m_vault = m_folder / "vault";
    fs::create_directories(m_vault / "store");
    // Each file has its own text, so the content of a fetched copy tells which version was
    // delivered, and "working" would show that the current file was copied instead.
    std::ofstream(m_vault / "store" / "plate-1.crvprt") << "first";
    std::ofstream(m_vault / "store" / "plate-2.crvprt") << "second";
    m_plate = (m_vault / "plate.crvprt").string();
    std::ofstream(m_plate) << "working";
    WriteCatalogue("");
    setenv("HALVORY_VAULT", m_vault.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("HALVORY_VAULT");
    // The log function stays null in a test that never called Register.
    if (m_requests) m_requests(1);
    DocumentCompareAppTest::TearDown();
  }
  // The catalogue with the plate's two versions (the second labelled rev2 and "../x") and the
  // further settings given.
  void WriteCatalogue(const std::string& settings) {
    // The settings are pasted as raw JSON between two members, so they must be empty or end with a
    // comma, as in "loggedIn": false, and so on. Each call replaces the whole file, which drops
    // earlier settings, and the temporary stream closes at the end of the statement, so the next
    // vault call finds it complete.
    std::ofstream(m_vault / "vault.json") << R"({"vault": "Samples", )" << settings << R"(
      "files": {"plate.crvprt": [
        {"number": 1, "text": "First issue", "labels": [], "file": "store/plate-1.crvprt"},
        {"number": 2, "text": "Thicker", "labels": ["rev2", "../x"], "file": "store/plate-2.crvprt"}]}})";
  }
  // Kept out of SetUp because one test needs the server to be absent.
  void Register() {
    ASSERT_EQ(com::RegisterServer(PARO_VAULT_LIBRARY), S_OK);
    HMODULE module = LoadLibrary(PARO_VAULT_LIBRARY);
    ASSERT_TRUE(module);
    m_requests = reinterpret_cast<const char* (*)(int)>(GetProcAddress(module, "CorvaneVaultRequests"));
    ASSERT_TRUE(m_requests);
    // An argument of 1 empties the request log, 0 only reads it.
    m_requests(1);
  }

  fs::path m_vault;
  std::string m_plate;
  const char* (*m_requests)(int) = nullptr;
};

TEST_F(VaultClientTest, WithoutTheServerNothingIsOffered) {
  qmprxVaultClient client;
  EXPECT_EQ(client.Connect(), 0);
  EXPECT_FALSE(client.IsConnected());
  // The answer 1 means that no login stands in the way, not that one took place; being unconnected
  // does not count as a refusal.
  EXPECT_EQ(client.EnsureLoggedIn(m_plate.c_str()), 1);
  CStringList versions;
  client.ListVersions(m_plate.c_str(), versions);
  EXPECT_EQ(versions.GetCount(), 0);
  CString copy;
  EXPECT_EQ(client.FetchVersionByNumber(m_plate.c_str(), 1, copy), 0);
  EXPECT_EQ(client.Disconnect(), 1);
}

TEST_F(VaultClientTest, VersionsWithTheirLabelsAndDocumentsOutsideTheVault) {
  Register();
  qmprxVaultClient client;
  ASSERT_EQ(client.Connect(), 1);
  CStringList versions;
  client.ListVersions(m_plate.c_str(), versions);
  // The first version read shows string 2988 instead of its own text; labels follow their
  // version as plain entries.
  EXPECT_EQ(ListEntries(versions), (std::vector<std::string>{"1. Latest version", "2. Thicker", "rev2", "../x"}));

  // The path lies beside the vault folder, not in it, and is answered with an empty list rather
  // than an error.
  CStringList outside;
  client.ListVersions((m_folder / "elsewhere.crvprt").c_str(), outside);
  EXPECT_EQ(outside.GetCount(), 0);

  // Any error of the vault empties the list.
  WriteCatalogue(R"("fail": ["GetNextLabel"],)");
  // The failure is set for the label step, after a version has been reached, so the list must not
  // keep the part already gathered.
  CStringList failed;
  client.ListVersions(m_plate.c_str(), failed);
  EXPECT_EQ(failed.GetCount(), 0);
  client.Disconnect();
}

// A login is tried only when the vault says that nobody is logged in, and its outcome becomes the
// answer. If the question itself fails, the answer is 0 and no login is tried.
TEST_F(VaultClientTest, LoginsAsTheVaultAnswers) {
  Register();
  struct Case {
    const char* settings;
    int answer;
    bool loginAsked;
  } cases[] = {
      {R"("loggedIn": true,)", 1, false},
      {R"("loggedIn": false,)", 1, true},
      {R"("loggedIn": false, "login": false,)", 0, true},
      {R"("fail": ["IsLoggedIn"],)", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteCatalogue(c.settings);
    // Without this the LoginAuto of an earlier case would still be in the log and the last case,
    // which expects none, would fail.
    m_requests(1);
    qmprxVaultClient client;
    ASSERT_EQ(client.Connect(), 1);
    EXPECT_EQ(client.EnsureLoggedIn(m_plate.c_str()), c.answer);
    // The name comes from the catalogue and is known even in the case where IsLoggedIn fails.
    EXPECT_EQ(client.GetVaultName(), "Samples");
    const std::string asked = m_requests(0);
    EXPECT_EQ(asked.find("LoginAuto(Samples,0)") != std::string::npos, c.loginAsked) << asked;
    client.Disconnect();
  }
}

TEST_F(VaultClientTest, FetchesLandInThePrivateDataFolderUnderFreeNames) {
  Register();
  qmprxVaultClient client;
  ASSERT_EQ(client.Connect(), 1);
  const fs::path data = GetDataFolder().str();
  CString byLabel, again, byNumber, escaped;
  ASSERT_EQ(client.FetchVersionByLabel(m_plate.c_str(), "rev2", byLabel), 1);
  // The name is built from the document's stem, an underscore, the label or number, and the
  // extension.
  EXPECT_EQ(fs::path(byLabel.str()), data / "plate_rev2.crvprt");
  EXPECT_EQ(Read(byLabel.str()), "second");
  // A second fetch never writes over the first copy.
  std::ofstream(byLabel.str()) << "kept";
  // With plate_rev2.crvprt taken, a counter goes in before the extension, giving
  // plate_rev2_1.crvprt.
  ASSERT_EQ(client.FetchVersionByLabel(m_plate.c_str(), "rev2", again), 1);
  EXPECT_EQ(fs::path(again.str()), data / "plate_rev2_1.crvprt");
  EXPECT_EQ(Read(byLabel.str()), "kept");
  ASSERT_EQ(client.FetchVersionByNumber(m_plate.c_str(), 1, byNumber), 1);
  EXPECT_EQ(fs::path(byNumber.str()), data / "plate_1.crvprt");
  EXPECT_EQ(Read(byNumber.str()), "first");
  // The label asks for the version; its name part loses the separators and dots.
  ASSERT_EQ(client.FetchVersionByLabel(m_plate.c_str(), "../x", escaped), 1);
  EXPECT_EQ(fs::path(escaped.str()), data / "plate_x.crvprt");
  EXPECT_EQ(Read(escaped.str()), "second");
  const std::string asked = m_requests(0);
  // The vault receives the label unchanged, since it would not find the version under the
  // shortened form; only the file name argument is reduced to plate_x.crvprt.
  EXPECT_NE(asked.find("GetFileCopy(" + m_plate + ",../x," + data.string() + ",0,plate_x.crvprt)"), std::string::npos)
      << asked;

  // A text that is not empty shows that a failed fetch neither fills nor clears the caller's path,
  // whether the number, the label or the document is unknown or the copy itself fails.
  CString missing = "unchanged";
  EXPECT_EQ(client.FetchVersionByNumber(m_plate.c_str(), 9, missing), 0);
  EXPECT_EQ(client.FetchVersionByLabel(m_plate.c_str(), "rev9", missing), 0);
  EXPECT_EQ(client.FetchVersionByLabel((m_folder / "elsewhere.crvprt").c_str(), "rev2", missing), 0);
  WriteCatalogue(R"("fail": ["GetFileCopy"],)");
  EXPECT_EQ(client.FetchVersionByNumber(m_plate.c_str(), 2, missing), 0);
  EXPECT_EQ(missing, "unchanged");
  // A copy left in the data folder would occupy its name, and a later fetch would get the _1 form
  // instead of the expected one.
  for (const CString& made : {byLabel, again, byNumber, escaped}) fs::remove(made.str());
  client.Disconnect();
}

// This form is what separates versions from labels in the list: "2. Thicker" gives 2, while "rev2"
// has no leading digits, "12" no dot and "3.x" no blank. Numbers stop at 2147483647 even where
// long is wider, so 2147483648 is refused rather than wrapped.
TEST(VaultEntryTest, VersionEntriesAreDigitsADotAndABlank) {
  struct Case {
    const char* entry;
    bool number;
    long value;
  } cases[] = {
      {"2. Thicker", true, 2}, {"12. x", true, 12}, {"0. first", true, 0}, {"rev1.2", false, 0},
      {"rev2", false, 0},      {"3.x", false, 0},   {". x", false, 0},     {"12", false, 0},
      {"99999999999. x", false, 0}, {"2147483647. top", true, 2147483647}, {"2147483648. over", false, 0},
  };
  for (const Case& c : cases) {
    long value = -1;
    EXPECT_EQ(qmprxVaultClient::ParseVersionEntry(c.entry, value), c.number) << c.entry;
    // The value is checked only for accepted entries; what it holds after a refusal is left open.
    if (c.number) {
      EXPECT_EQ(value, c.value) << c.entry;
    }
  }
}

}  // namespace
}  // namespace halvory::test
