/*
 * Exercises the registry calls on an SQLite file named by HALVORY_REGISTRY. The fixture gives a
 * test a database path and resets the layer, so that the next call opens that file; keys are then
 * created, filled, enumerated and deleted through handles. Later tests go beyond one connection: a
 * handle from another library, a switch of database, several writing processes, a forked child.
 * The last ones put damaged, foreign or unopenable files in the database's place and check the
 * error code, the path in the error text and, where a file existed, its unchanged bytes.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/win/Module.h"
#include "platform/win/tests/WinTestSupport.h"

using halvory::test::ReadFileBytes;
using halvory::test::TempDir;
using halvory::test::WriteFileBytes;

namespace {

// Four levels deep, so creating it in an empty database also creates the parents.
const char* const kSuiteKey = "Software\\Corvane\\CORVANE 2020\\Halvory";

// GoogleTest builds a new fixture for each test, so each starts with its own dir_ and database
// path. TearDown drops the connection while dir_ still exists, since members are destroyed after
// it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { UseDatabase(dir_ / "registry.sqlite"); }
  void TearDown() override {
    halvory::platform::ResetRegistryForTests();
    unsetenv("HALVORY_REGISTRY");
  }

  // The variable is set before the reset, because a changed path takes effect with the first
  // registry call after it. The path is also kept in db_, for tests that open or read the file
  // directly.
  void UseDatabase(const std::string& path) {
    db_ = path;
    setenv("HALVORY_REGISTRY", path.c_str(), 1);
    halvory::platform::ResetRegistryForTests();
  }

  // Uses EXPECT rather than ASSERT, which cannot be used in a function that returns a value; on
  // failure the test goes on with whatever key holds, initially null. The caller closes the
  // returned key.
  HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }

  // The size includes the terminating zero, as REG_SZ data does on Windows: "some text" is stored
  // as 10 bytes.
  static LSTATUS SetString(HKEY key, const char* name, const std::string& text) {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
  }

  static LSTATUS SetDword(HKEY key, const char* name, DWORD v) {
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }

  TempDir dir_;
  std::string db_;
};

TEST_F(RegistryTest, StringQueryFollowsSizeThenDataProtocol) {
  HKEY key = Create(HKEY_CURRENT_USER, kSuiteKey);
  const std::string text = "/tmp/reports/R1";
  ASSERT_EQ(SetString(key, "ReportRepositoryPath", text), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // A null data pointer asks for the type and size alone; for the 15 characters of /tmp/reports/R1
  // the size is 16.
  ASSERT_EQ(RegQueryValueExW(key, "ReportRepositoryPath", nullptr, &type, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, text.size() + 1);  // the terminating zero counts

  // A buffer one byte short fails, reports the size and is left alone.
  std::vector<BYTE> small(size - 1, 'x');
  DWORD smallSize = size - 1;
  EXPECT_EQ(RegQueryValueEx(key, "ReportRepositoryPath", nullptr, &type, small.data(),
                            &smallSize),
            ERROR_MORE_DATA);
  EXPECT_EQ(smallSize, size);
  // The fill of x shows that not even a partial copy of the 15 bytes that would fit was made.
  EXPECT_EQ(std::string(small.begin(), small.end()), std::string(size - 1, 'x'));

  std::vector<BYTE> buf(size);
  DWORD got = size;
  ASSERT_EQ(RegQueryValueEx(key, "ReportRepositoryPath", nullptr, nullptr, buf.data(), &got),
            ERROR_SUCCESS);
  EXPECT_EQ(got, size);
  EXPECT_STREQ(reinterpret_cast<const char*>(buf.data()), text.c_str());

  // A data pointer without a size is refused rather than written blindly.
  EXPECT_EQ(RegQueryValueEx(key, "ReportRepositoryPath", nullptr, nullptr, buf.data(), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, nullptr, nullptr, &got),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, TypedValuesKeepTheirTypeAndBytes) {
  const double tolerance = 1e-5;
  const DWORD colour = 0x80FFFF;
  const std::int32_t negative = -20;
  // The bytes are given with explicit lengths so that zeros count: "10 -20" is 6 characters and a
  // zero, hence 7. The name with an umlaut is also 7, since the umlaut takes two bytes in UTF-8.
  // EmptyText holds one zero byte, while Nothing holds no bytes at all.
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {"NewFacesColor", REG_DWORD, std::string(reinterpret_cast<const char*>(&colour), 4)},
      {"Offset", REG_DWORD, std::string(reinterpret_cast<const char*>(&negative), 4)},
      {"PosTolerance", REG_BINARY, std::string(reinterpret_cast<const char*>(&tolerance), 8)},
      {"EmptyText", REG_SZ, std::string(1, '\0')},
      {"Point", REG_SZ, std::string("10 -20", 7)},
      {"Nothing", REG_BINARY, std::string()},
      {"Utf8", REG_SZ, std::string("Bj\xC3\xB6rk", 7)},
  };
  HKEY key = Create(HKEY_CURRENT_USER, kSuiteKey);
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueEx(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.bytes.data()),
                            static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS)
        << c.name;
  RegCloseKey(key);
  halvory::platform::ResetRegistryForTests();  // read back through a new connection

  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kSuiteKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const auto& c : cases) {
    std::vector<BYTE> buf(64, 0xEE);
    // size is set anew for each value, because the previous call left that value's length in it.
    DWORD type = 0, size = static_cast<DWORD>(buf.size());
    ASSERT_EQ(RegQueryValueEx(key, c.name, nullptr, &type, buf.data(), &size), ERROR_SUCCESS)
        << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + size), c.bytes) << c.name;
  }
  // An 8-byte value does not fit the 4-byte buffer of a number read.
  DWORD dword = 0, size = sizeof dword;
  EXPECT_EQ(RegQueryValueEx(key, "PosTolerance", nullptr, nullptr,
                            reinterpret_cast<BYTE*>(&dword), &size),
            ERROR_MORE_DATA);
  // The number stays 0: data that does not fit is not cut to the buffer's size.
  EXPECT_EQ(dword, 0u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepFirstSpelling) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Corvane\\CORVANE 2020", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(SetDword(key, "LenUnit", 3), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "LENUNIT", 4), ERROR_SUCCESS);  // same value
  RegCloseKey(key);

  // Differs in case and has a trailing separator, yet it must open the key made above, not create
  // a second one.
  key = Create(HKEY_CURRENT_USER, "SOFTWARE\\corvane\\Corvane 2020\\", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  DWORD v = 0, size = sizeof v;
  ASSERT_EQ(RegQueryValueEx(key, "lenunit", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(v, 4u);
  char name[64];
  DWORD cch = sizeof name;
  ASSERT_EQ(RegEnumValue(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // The second write changed the number to 4 but not the stored name, and index 1 finds nothing,
  // so there is one value rather than two.
  EXPECT_STREQ(name, "LenUnit");
  EXPECT_EQ(RegEnumValue(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);

  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "software\\CORVANE", &parent), ERROR_SUCCESS);
  cch = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(parent, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_STREQ(name, "CORVANE 2020");
  EXPECT_EQ(cch, std::strlen("CORVANE 2020"));
  RegCloseKey(parent);

  // Roots are separate trees.
  HKEY other = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Corvane", 0, KEY_READ, &other),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(other, nullptr);
}

TEST_F(RegistryTest, DefaultValueIsTheNullOrEmptyName) {
  HKEY key = Create(HKEY_CLASSES_ROOT,
                    "CLSID\\{F80FA0F1-B13D-11d4-944A-000629992CFE}\\InProcServer32");
  ASSERT_EQ(SetString(key, nullptr, ".\\crvHalvory\\Ostrelo.dll"), ERROR_SUCCESS);
  char buf[64];
  DWORD size = sizeof buf;
  ASSERT_EQ(RegQueryValueEx(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(buf, ".\\crvHalvory\\Ostrelo.dll");  // stored text keeps its Windows form
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingFollowsWindowsRules) {
  HKEY tool = Create(HKEY_CURRENT_USER, "Software\\Halvory\\Tool");
  HKEY sub = Create(tool, "Sub");
  ASSERT_EQ(SetDword(tool, "A", 1), ERROR_SUCCESS);

  // A key with subkeys stays, with everything in it.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Halvory\\Tool"), ERROR_ACCESS_DENIED);
  DWORD v = 0, size = sizeof v;
  EXPECT_EQ(RegQueryValueEx(tool, "A", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
            ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteKey(tool, "Sub"), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(sub, "B", 2), ERROR_KEY_DELETED);  // handle outlives its key
  EXPECT_EQ(RegCloseKey(sub), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(tool, "Sub"), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(RegDeleteValue(tool, "a"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(tool, "A"), ERROR_FILE_NOT_FOUND);
  // Succeeds now that the subkey is gone, although the handle tool is still open on it.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Halvory\\Tool"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Halvory\\Tool", &gone),
            ERROR_FILE_NOT_FOUND);
  // Re-creating brings back an empty key, not the old values.
  HKEY again = Create(HKEY_CURRENT_USER, "Software\\Halvory\\Tool");
  EXPECT_EQ(RegQueryValueEx(again, "A", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(again);
  RegCloseKey(tool);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);  // never a root
}

TEST_F(RegistryTest, EnumerationAndKeyInfo) {
  HKEY key = Create(HKEY_CURRENT_USER, kSuiteKey);
  // Created out of order to show the sorting: subkeys come back by name without regard to case, so
  // mirelle lands between CommonSettings and Nuvanta. By byte value, the lower-case m would put it
  // last.
  for (const char* sub : {"Tolvane", "CommonSettings", "mirelle", "Nuvanta"})
    RegCloseKey(Create(key, sub));
  ASSERT_EQ(SetDword(key, "Zeta", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "Alpha", "some text"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "Zeta", 2), ERROR_SUCCESS);  // rewriting keeps its place

  std::vector<std::string> keys;
  char name[32];
  for (DWORD i = 0;; ++i) {
    DWORD cch = sizeof name;
    LSTATUS r = RegEnumKeyEx(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    keys.push_back(name);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"CommonSettings", "mirelle", "Nuvanta", "Tolvane"}));

  DWORD cch = 4;  // too small for "Zeta" and its zero
  EXPECT_EQ(RegEnumValue(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  std::vector<std::string> values;
  for (DWORD i = 0;; ++i) {
    DWORD type = 0, cb = 0;
    cch = sizeof name;
    LSTATUS r = RegEnumValue(key, i, name, &cch, nullptr, &type, nullptr, &cb);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    // Name, type and size in one string: Zeta:4:4 is a REG_DWORD of 4 bytes, and Alpha:1:10 a
    // REG_SZ whose 9 characters take 10 bytes with the zero. Values keep the order of their
    // creation, unlike subkeys.
    values.push_back(std::string(name) + ":" + std::to_string(type) + ":" + std::to_string(cb));
  }
  EXPECT_EQ(values, (std::vector<std::string>{"Zeta:4:4", "Alpha:1:10"}));

  DWORD subKeys = 0, maxSub = 0, count = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &count,
                            &maxName, &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 4u);
  // Name lengths leave out the terminating zero, giving 14 here and 5 for Alpha; the data length
  // of 10 includes it.
  EXPECT_EQ(maxSub, std::strlen("CommonSettings"));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 10u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesRightsAndPathsAreChecked) {
  HKEY key = Create(HKEY_CURRENT_USER, kSuiteKey);
  RegCloseKey(key);
  // A second close, like the write after it, must answer an error code instead of acting on the
  // old key.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(key, "X", 1), ERROR_INVALID_HANDLE);
  int notAKey = 0;
  EXPECT_EQ(SetDword(reinterpret_cast<HKEY>(&notAKey), "X", 1), ERROR_INVALID_HANDLE);

  HKEY readOnly = nullptr;
  // Rights belong to the handle: the key itself is writable, as Create opened it above, but this
  // handle allows reading alone.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kSuiteKey, 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(readOnly, "X", 1), ERROR_ACCESS_DENIED);
  // The value X does not exist, so the rights are checked before the lookup.
  EXPECT_EQ(RegDeleteValue(readOnly, "X"), ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyEx(readOnly, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child,
                           nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(readOnly);

  struct PathCase {
    const char* path;
    LSTATUS expected;
  } paths[] = {
      {"\\Leading", ERROR_BAD_PATHNAME},
      {"Double\\\\Separator", ERROR_BAD_PATHNAME},
      {"Trailing\\", ERROR_SUCCESS},
  };
  for (const auto& p : paths) {
    HKEY h = nullptr;
    EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, p.path, &h), p.expected) << p.path;
    if (h) RegCloseKey(h);
  }
  HKEY h = nullptr;
  // Windows limits a key name to 255 characters; this one has 256.
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, std::string(256, 'k').c_str(), &h),
            ERROR_INVALID_PARAMETER);
}

// A deliverable with its own copy of this layer hands out a key; another uses and closes it.
TEST_F(RegistryTest, KeyHandlesAreValidInEveryDeliverable) {
  HKEY key = Create(HKEY_CURRENT_USER, kSuiteKey);
  ASSERT_EQ(SetDword(key, "Definedby", 5), ERROR_SUCCESS);
  RegCloseKey(key);
  HMODULE lib = LoadLibrary(WIN_TEST_MODULE_DIR "/WinTestModule.dll");
  ASSERT_NE(lib, nullptr);
  auto open = reinterpret_cast<HKEY (*)(const char*)>(GetProcAddress(lib, "WinTestModuleOpenKey"));
  ASSERT_NE(open, nullptr);
  HKEY foreign = open(kSuiteKey);
  ASSERT_NE(foreign, nullptr);
  DWORD v = 0, size = sizeof v;
  EXPECT_EQ(RegQueryValueEx(foreign, "Definedby", nullptr, nullptr, reinterpret_cast<BYTE*>(&v),
                            &size),
            ERROR_SUCCESS);
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(SetDword(foreign, "Definedby", 6), ERROR_ACCESS_DENIED);  // opened for reading
  EXPECT_EQ(RegCloseKey(foreign), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(foreign), ERROR_INVALID_HANDLE);
  FreeLibrary(lib);
}

TEST_F(RegistryTest, DatabaseFollowsTheEnvironmentAfterReset) {
  // Kept open across the change of database: the handle survives the reset and is looked up again
  // in whichever file is current.
  HKEY key = Create(HKEY_CURRENT_USER, kSuiteKey);
  ASSERT_EQ(SetDword(key, "Definedby", 7), ERROR_SUCCESS);
  EXPECT_EQ(halvory::platform::RegistryPath(), db_);

  UseDatabase((dir_.path() / "nested" / "folder" / "other.sqlite").string());  // folders are created
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Definedby", nullptr, nullptr, nullptr, &size),
            ERROR_KEY_DELETED);  // that key does not exist in the other database
  EXPECT_TRUE(std::filesystem::exists(db_));
  RegCloseKey(key);
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, kSuiteKey, &missing), ERROR_FILE_NOT_FOUND);

  // Back in the first file, the 7 written before the change must still be there, so a reset drops
  // the connection and not the data.
  UseDatabase(dir_ / "registry.sqlite");
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, kSuiteKey, &key), ERROR_SUCCESS);
  DWORD v = 0;
  size = sizeof v;
  EXPECT_EQ(RegQueryValueEx(key, "Definedby", nullptr, nullptr, reinterpret_cast<BYTE*>(&v),
                            &size),
            ERROR_SUCCESS);
  EXPECT_EQ(v, 7u);
  RegCloseKey(key);
}

// Two processes write into the same keys at the same time; every write must arrive.
TEST_F(RegistryTest, ConcurrentProcessesLoseNoWrites) {
  constexpr int kWriters = 3;
  constexpr int kWrites = 60;
  HKEY key = Create(HKEY_CURRENT_USER, kSuiteKey);
  halvory::platform::ResetRegistryForTests();  // no connection may cross the fork
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Failures are counted and passed on as the exit code, because a GoogleTest check failing in
      // the child would not reach the parent's results.
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        HKEY k = nullptr;
        // All writers create the same subkeys; each writes its own values into them.
        std::string path = kSuiteKey;
        // The 60 rounds share 7 subkeys, so the writers race to create the same keys as well as to
        // add values.
        path += "\\Shared" + std::to_string(i % 7);
        if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &k, nullptr) != ERROR_SUCCESS) {
          ++failures;
          continue;
        }
        DWORD v = static_cast<DWORD>(w * 1000 + i);
        // Names differ by writer and round, such as w2_59, so a lost write shows as a missing
        // name.
        std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
        if (RegSetValueEx(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) !=
            ERROR_SUCCESS)
          ++failures;
        RegCloseKey(k);
      }
      // _exit leaves without running TearDown, destructors or exit handlers, which are the
      // parent's to run on the shared folder.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  // The parent keeps writing through its own connection meanwhile.
  for (int i = 0; i < kWrites; ++i) EXPECT_EQ(SetDword(key, "parent", i), ERROR_SUCCESS);
  // The children are waited for before anything is counted, so the check below sees their finished
  // work.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed";
  }

  // Collects the value names from the 7 subkeys; 3 writers with 60 writes each must leave 180. The
  // parent's own value sits in the key above them and is not counted.
  std::set<std::string> seen;
  DWORD subKeys = 0;
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 7u);
  for (int s = 0; s < 7; ++s) {
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKey(key, ("Shared" + std::to_string(s)).c_str(), &k), ERROR_SUCCESS);
    char name[32];
    for (DWORD i = 0;; ++i) {
      DWORD cch = sizeof name;
      if (RegEnumValue(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      seen.insert(name);
    }
    RegCloseKey(k);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kWrites));
  RegCloseKey(key);
}

// A child forked while the registry is open would share SQLite's lock state with its parent:
// it is refused the registry instead of risking the database.
TEST_F(RegistryTest, ForkedChildDoesNotUseAnInheritedConnection) {
  HKEY key = Create(HKEY_CURRENT_USER, kSuiteKey);
  ASSERT_EQ(SetDword(key, "Parent", 1), ERROR_SUCCESS);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child reports through its exit code. Its write must fail, and with the fork as the
    // stated reason rather than some other open error.
    bool refused = SetDword(key, "Child", 2) == ERROR_CANTOPEN &&
                   halvory::platform::RegistryLastError().find("forked") != std::string::npos;
    // A reset does not lift the refusal: the child stays shut out even after dropping the
    // inherited state.
    halvory::platform::ResetRegistryForTests();
    bool stillRefused = SetDword(key, "Fresh", 3) == ERROR_CANTOPEN;
    _exit(refused && stillRefused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Child", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueEx(key, "Fresh", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SetDword(key, "Parent", 4), ERROR_SUCCESS);
  RegCloseKey(key);
}

// A file that is not a registry database is an error naming it, and it is never rewritten.
TEST_F(RegistryTest, DamagedDatabaseFailsAndStaysUntouched) {
  // The header case gives its length of 20 explicitly, because the literal holds zero bytes and
  // would otherwise end at the first: 16 bytes of SQLite's file signature and 4 more, followed by
  // filler.
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"text", std::string(5000, 'g')},
      {"truncated header", std::string("SQLite format 3\0\x10\x00\x01\x01", 20) +
                               std::string(200, '\x7f')},
      {"binary noise", [] {
         std::string s(8192, '\0');
         // A fixed formula gives bytes that look random but are the same in each run: index 0
         // gives 0 and index 1 gives 7919 % 251 = 138.
         for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7919) % 251);
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = dir_ / (std::string("damaged-") + std::to_string(&c - cases) + ".sqlite");
    WriteFileBytes(path, c.bytes);
    UseDatabase(path);
    HKEY key = nullptr;
    LSTATUS r = RegCreateKey(HKEY_CURRENT_USER, kSuiteKey, &key);
    EXPECT_EQ(r, ERROR_BADDB);
    EXPECT_EQ(key, nullptr);
    EXPECT_NE(halvory::platform::RegistryLastError().find(path), std::string::npos)
        << halvory::platform::RegistryLastError();
    DWORD size = 0;
    // A predefined root needs no opening, so this shows that the bad file is also reported by a
    // plain query.
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "x", nullptr, nullptr, nullptr, &size),
              ERROR_BADDB);
    EXPECT_EQ(ReadFileBytes(path), c.bytes);
    // SQLite puts a -wal file beside a database in write-ahead mode; none may appear for a refused
    // file.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  }
}

TEST_F(RegistryTest, ForeignOrNewerSqliteDatabaseIsRefused) {
  // Someone else's SQLite file: left as it is, not filled with registry tables.
  std::string foreign = dir_ / "foreign.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
  // A valid SQLite database with one table, so the refusal must rest on its content and not on a
  // failed open.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(t TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::string before = ReadFileBytes(foreign);
  UseDatabase(foreign);
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, kSuiteKey, &key), ERROR_BADDB);
  EXPECT_NE(halvory::platform::RegistryLastError().find(foreign), std::string::npos);
  EXPECT_EQ(ReadFileBytes(foreign), before);

  // A registry of a schema this build does not know.
  UseDatabase(dir_ / "registry.sqlite");
  key = Create(HKEY_CURRENT_USER, kSuiteKey);
  RegCloseKey(key);
  // Drops the layer's connection before the test opens the same file itself; the RegOpenKey below
  // then opens it anew and reads the changed version.
  halvory::platform::ResetRegistryForTests();
  ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=9", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  before = ReadFileBytes(db_);
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, kSuiteKey, &key), ERROR_BADDB);
  EXPECT_NE(halvory::platform::RegistryLastError().find("schema version 9"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(db_), before);
}

// A page of values damaged on disk: the keys still read, but the quick check at open refuses
// the whole database (and names it) instead of letting lookups meet the damage one by one.
TEST_F(RegistryTest, DamagedPagesAreFoundWhenTheDatabaseOpens) {
  HKEY key = Create(HKEY_CURRENT_USER, kSuiteKey);
  ASSERT_EQ(SetString(key, "Reports", "/home/user/reports"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(halvory::platform::RegistryOpenError(), "");
  // The connection is closed before the file is changed behind its back; an open one could go on
  // answering from cached pages.
  halvory::platform::ResetRegistryForTests();
  // Overwrite the root page of the values table (nothing a key lookup reads).
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name='key_values'", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const int page = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const int pageSize = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::string bytes = ReadFileBytes(db_);
  // SQLite numbers pages from 1, so page N starts at byte (N - 1) * page size; with 4096-byte
  // pages, page 3 would start at 8192. The size check ensures that the whole page is within the
  // file before it is overwritten.
  ASSERT_GE(bytes.size(), std::size_t(page) * pageSize);
  std::memset(bytes.data() + std::size_t(page - 1) * pageSize, 0xA5, std::size_t(pageSize));
  WriteFileBytes(db_, bytes);

  halvory::platform::ResetRegistryForTests();
  key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kSuiteKey, 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(key, nullptr);
  // RegistryOpenError was empty after the good open above; now it must name the file and the
  // failed check.
  const std::string error = halvory::platform::RegistryOpenError();
  EXPECT_NE(error.find(db_), std::string::npos) << error;
  EXPECT_NE(error.find("damaged (quick check"), std::string::npos) << error;
  EXPECT_EQ(ReadFileBytes(db_), bytes) << "a damaged registry is never written to";
}

TEST_F(RegistryTest, UnopenableDatabaseIsAnError) {
  // A folder where the file should be.
  std::string folder = dir_ / "registry-folder";
  std::filesystem::create_directory(folder);
  UseDatabase(folder);
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, kSuiteKey, &key), ERROR_CANTOPEN);
  EXPECT_NE(halvory::platform::RegistryLastError().find(folder), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  if (geteuid() == 0) return;  // file permissions do not bind the super-user
  std::string locked = dir_ / "locked";
  std::filesystem::create_directory(locked);
  UseDatabase(locked + "/registry.sqlite");
  // UseDatabase has only recorded the path, so the lock comes before the first attempt to open.
  // Mode 0500 lets the owner list and enter the folder but not create a file in it.
  chmod(locked.c_str(), 0500);
  EXPECT_NE(RegCreateKey(HKEY_CURRENT_USER, kSuiteKey, &key), ERROR_SUCCESS);
  EXPECT_NE(halvory::platform::RegistryLastError().find(locked), std::string::npos);
  // Gives write permission back, without which the folder's contents could not be removed.
  chmod(locked.c_str(), 0700);
}

}  // namespace
