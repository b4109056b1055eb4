// The host's document vault as the suite meets it: a registered COM class whose vault answers
// for the files listed in the catalogue "vault.json" of its folder (HALVORY_VAULT). Each entry
// names a file by its path relative to that folder and lists its versions:
//   {"vault": "<name>", "loggedIn": true, "login": true, "fail": ["<operation>", ...],
//    "files": {"<path>": [{"number": 1, "text": "...", "labels": ["..."], "file": "<copy>"}]}}
// "loggedIn" is the state a new process starts in, "login" whether an automatic login
// succeeds, "fail" the operations that answer E_FAIL (GetFileFromPath, GetVaultNameFromPath,
// IsLoggedIn, LoginAuto, GetVersions, GetFileCopy, GetNext, GetNextLabel). Every call is
// recorded, one line each; CorvaneVaultRequests gives the record.
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/outside/vault/VaultInterfaces.h"
#include "platform/win/Module.h"

#define VAULT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Raised and lowered by Vault's constructor and destructor; DllCanUnloadNow answers S_FALSE while
// it is above zero.
std::atomic<long> g_live{0};
// Guards g_requests and g_loggedIn. It is not recursive, so a method that locks it itself must
// call Record first.
std::mutex g_mutex;
std::string g_requests;
std::optional<bool> g_loggedIn;  // unset until the first question: the catalogue's state

void Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_requests += line + "\n";
}

fs::path Root() {
  // Read at each call, so a changed variable counts from the next one. Unset and empty are treated
  // alike.
  const char* root = std::getenv("HALVORY_VAULT");
  return root && *root ? fs::path(root) : fs::path();
}

// Reads the file anew for each question, so an edited catalogue takes effect without a restart. No
// folder, no file, broken JSON or a top level that is not an object all give an empty object: a
// vault that holds no files and where no operation is set to fail.
json Catalogue() {
  const fs::path root = Root();
  if (root.empty()) return json::object();
  std::ifstream in(root / "vault.json");
  if (!in) return json::object();
  // The false turns parse exceptions off. Broken input gives a discarded value, which the
  // is_object test below sorts out.
  json catalogue = json::parse(in, nullptr, false);
  return catalogue.is_object() ? catalogue : json::object();
}

// A missing list, or one that is not an array, means that nothing fails; entries that are not
// strings are passed over.
bool Fails(const json& catalogue, const char* operation) {
  auto it = catalogue.find("fail");
  if (it == catalogue.end() || !it->is_array()) return false;
  for (const json& name : *it)
    if (name.is_string() && name.get<std::string>() == operation) return true;
  return false;
}

fs::path Normal(const fs::path& p) {
  std::error_code ec;
  // Resolves links and dots as far as the path exists and cleans up the rest as text, so a file
  // need not exist on disk to be compared. "a/../b" and "b" under the same folder come out equal.
  fs::path n = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : n;
}

// One version entry of the catalogue with its defaults filled in: a missing number is 0, and
// missing text or labels are empty.
struct StoredVersion {
  long number = 0;
  std::string text;
  std::vector<std::string> labels;
  fs::path file;
};

// The versions the catalogue lists for the path; nullopt when the vault does not hold it.
std::optional<std::vector<StoredVersion>> VersionsOf(const json& catalogue, const std::string& path) {
  auto files = catalogue.find("files");
  // An empty path is refused before it is normalised and compared.
  if (files == catalogue.end() || !files->is_object() || path.empty()) return std::nullopt;
  const fs::path root = Root();
  const fs::path wanted = Normal(path);
  for (auto it = files->begin(); it != files->end(); ++it) {
    // Both sides are normalised, so the caller's spelling of a path need not match the
    // catalogue's. The first matching entry that holds an array wins.
    if (Normal(root / it.key()) != wanted || !it->is_array()) continue;
    std::vector<StoredVersion> versions;
    for (const json& v : *it) {
      if (!v.is_object()) continue;
      StoredVersion stored;
      stored.number = v.value("number", 0L);
      stored.text = v.value("text", std::string());
      if (auto labels = v.find("labels"); labels != v.end() && labels->is_array())
        for (const json& label : *labels)
          if (label.is_string()) stored.labels.push_back(label.get<std::string>());
      // The copy's path is relative to the vault folder. A version without "file" gets the folder
      // itself, which copy_file cannot copy, so GetFileCopy then answers E_FAIL.
      stored.file = root / v.value("file", std::string());
      versions.push_back(std::move(stored));
    }
    // An empty array gives an empty list, which still counts as held; only nullopt means that the
    // vault does not know the path.
    return versions;
  }
  return std::nullopt;
}

// A cursor for both versions and labels: the index of the next item and the number of items when
// it was made. The caller asks IsNull before each step, and GetNext or GetNextLabel moves the
// index on. For an empty list 0 of 0 is past the end at once.
class Position final : public halvory::com::ComObject<IVaultPosition> {
 public:
  Position(size_t index, size_t count) : index(index), count(count) {}
  HRESULT IsNull(VARIANT_BOOL* past) override {
    if (!past) return E_POINTER;
    *past = index >= count ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  size_t index;
  size_t count;
};

// The cast is unchecked, so a position must be one that this module handed out.
Position* PositionOf(IVaultPosition* position) { return static_cast<Position*>(position); }

class Label final : public halvory::com::ComObject<IVaultLabel> {
 public:
  explicit Label(std::string name) : m_name(std::move(name)) {}
  HRESULT GetName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocStringFrom(m_name);
    return S_OK;
  }

 private:
  std::string m_name;
};

// Keeps its own copy of the entry, so later edits to the catalogue do not change a version already
// handed out.
class Version final : public halvory::com::ComObject<IVaultVersion> {
 public:
  explicit Version(StoredVersion stored) : m_stored(std::move(stored)) {}
  HRESULT GetVersionNo(LONG* number) override {
    if (!number) return E_POINTER;
    *number = LONG(m_stored.number);
    return S_OK;
  }
  HRESULT GetComment(BSTR* text) override {
    if (!text) return E_POINTER;
    *text = SysAllocStringFrom(m_stored.text);
    return S_OK;
  }
  HRESULT HasLabels(VARIANT_BOOL* any) override {
    if (!any) return E_POINTER;
    *any = m_stored.labels.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  HRESULT GetFirstLabelPosition(IVaultPosition** position) override {
    if (!position) return E_POINTER;
    *position = new Position(0, m_stored.labels.size());
    return S_OK;
  }
  HRESULT GetNextLabel(IVaultPosition* position, IVaultLabel** label) override {
    if (!position || !label) return E_POINTER;
    *label = nullptr;
    Record("GetNextLabel(" + std::to_string(m_stored.number) + ")");
    Position* p = PositionOf(position);
    // The bound is this version's own label count, not the count kept in the position. The index
    // moves only when a label is given, so after a failure the position still stands at the same
    // label.
    if (Fails(Catalogue(), "GetNextLabel") || p->index >= m_stored.labels.size()) return E_FAIL;
    *label = new Label(m_stored.labels[p->index++]);
    return S_OK;
  }

 private:
  StoredVersion m_stored;
};

// A snapshot of the versions in the order in which the catalogue lists them, which need not be the
// order of their numbers.
class VersionList final : public halvory::com::ComObject<IVaultVersionList> {
 public:
  explicit VersionList(std::vector<StoredVersion> versions) : m_versions(std::move(versions)) {}
  HRESULT GetHeadPosition(IVaultPosition** position) override {
    if (!position) return E_POINTER;
    *position = new Position(0, m_versions.size());
    return S_OK;
  }
  HRESULT GetNext(IVaultPosition* position, IVaultVersion** version) override {
    if (!position || !version) return E_POINTER;
    *version = nullptr;
    Record("GetNext");
    Position* p = PositionOf(position);
    // Going past the end answers E_FAIL, with the version already set to null.
    if (Fails(Catalogue(), "GetNext") || p->index >= m_versions.size()) return E_FAIL;
    *version = new Version(m_versions[p->index++]);
    return S_OK;
  }

 private:
  std::vector<StoredVersion> m_versions;
};

// Keeps only the path and looks it up again in each call. A file that has left the catalogue since
// GetFileFromPath therefore answers E_FAIL here.
class File final : public halvory::com::ComObject<IVaultFile> {
 public:
  explicit File(std::string path) : m_path(std::move(path)) {}
  HRESULT GetVersions(IVaultVersionList** versions) override {
    if (!versions) return E_POINTER;
    *versions = nullptr;
    Record("GetVersions(" + m_path + ")");
    const json catalogue = Catalogue();
    auto stored = VersionsOf(catalogue, m_path);
    if (Fails(catalogue, "GetVersions") || !stored) return E_FAIL;
    *versions = new VersionList(std::move(*stored));
    return S_OK;
  }
  // Copies one stored version into the given folder under the new name. The version is chosen by
  // label when the variant holds a string and by number when it holds an integer; the unnamed
  // first argument has no effect.
  HRESULT GetFileCopy(LONG, VARIANT version, VARIANT folder, LONG flags, BSTR newName) override {
    halvory::com::Variant which(version);
    std::string line = "GetFileCopy(" + m_path + "," + which.ToText("?") + "," +
                       halvory::com::Variant(folder).ToText("?") + "," + std::to_string(flags) + "," +
                       halvory::com::ToString(newName) + ")";
    // Recorded before the checks, so refused calls show in the record too.
    Record(line);
    const json catalogue = Catalogue();
    auto stored = VersionsOf(catalogue, m_path);
    // An unknown file or a folder that is not a string answers E_FAIL; a version that is not found
    // or an unusable name answers E_INVALIDARG further down.
    if (Fails(catalogue, "GetFileCopy") || !stored || folder.vt != VT_BSTR) return E_FAIL;
    const StoredVersion* chosen = nullptr;
    for (const StoredVersion& v : *stored) {
      // A string is compared with labels only: "2" finds a version labelled "2", not version
      // number 2. VT_INT and VT_I4 are each read from their own member, and other types match
      // nothing.
      if (which.vt == VT_BSTR) {
        for (const std::string& label : v.labels)
          if (label == halvory::com::ToString(which.bstrVal)) chosen = &v;
      } else if ((which.vt == VT_INT && v.number == which.intVal) || (which.vt == VT_I4 && v.number == which.lVal)) {
        chosen = &v;
      }
      // The first match in catalogue order wins when a label or number occurs twice.
      if (chosen) break;
    }
    if (!chosen) return E_INVALIDARG;
    const std::string name = halvory::com::ToString(newName);
    // The name must have no folder part: "sub/a.txt" has the file name "a.txt", which differs from
    // the whole, and is refused.
    if (name.empty() || fs::path(name).filename() != fs::path(name)) return E_INVALIDARG;
    std::error_code ec;
    // Replaces a file of that name already in the folder. The error code form reports a failed
    // copy as a value, so no filesystem exception for it crosses the COM call.
    fs::copy_file(chosen->file, fs::path(halvory::com::ToString(folder.bstrVal)) / name,
                  fs::copy_options::overwrite_existing, ec);
    return ec ? E_FAIL : S_OK;
  }

 private:
  std::string m_path;
};

// What the vault gives for a path it does not hold: an object without the file interface.
class Nothing final : public halvory::com::ComObject<IUnknown> {};

// The object a client starts from. GetFileFromPath leads to a file, the file to its versions and a
// version to its labels, while the login calls work on state shared by the whole process.
class Vault final : public halvory::com::ComObject<IVault> {
 public:
  Vault() { ++g_live; }
  ~Vault() override { --g_live; }

  // S_OK does not mean that the vault holds the path. The caller finds out by asking the returned
  // object for IVaultFile, which only a held file answers.
  HRESULT GetFileFromPath(BSTR path, LONG flags, IUnknown** file) override {
    if (!file) return E_POINTER;
    *file = nullptr;
    const std::string text = halvory::com::ToString(path);
    Record("GetFileFromPath(" + text + "," + std::to_string(flags) + ")");
    const json catalogue = Catalogue();
    if (Fails(catalogue, "GetFileFromPath")) return E_FAIL;
    if (VersionsOf(catalogue, text))
      *file = static_cast<IVaultFile*>(new File(text));
    else
      *file = new Nothing;
    return S_OK;
  }
  // The path is recorded but does not affect the answer: every path gets the catalogue's one vault
  // name, empty if none is given.
  HRESULT GetVaultNameFromPath(BSTR path, BSTR* vaultName) override {
    if (!vaultName) return E_POINTER;
    Record("GetVaultNameFromPath(" + halvory::com::ToString(path) + ")");
    const json catalogue = Catalogue();
    if (Fails(catalogue, "GetVaultNameFromPath")) return E_FAIL;
    *vaultName = SysAllocStringFrom(catalogue.value("vault", std::string()));
    return S_OK;
  }
  HRESULT IsLoggedIn(VARIANT_BOOL* loggedIn) override {
    if (!loggedIn) return E_POINTER;
    Record("IsLoggedIn");
    const json catalogue = Catalogue();
    if (Fails(catalogue, "IsLoggedIn")) return E_FAIL;
    // Taken only after Record, which locks the same mutex; the other order would deadlock.
    std::lock_guard<std::mutex> lock(g_mutex);
    // The catalogue decides only while the state is unset, with logged in as the default. After
    // that its "loggedIn" is ignored until a reset.
    if (!g_loggedIn) g_loggedIn = catalogue.value("loggedIn", true);
    *loggedIn = *g_loggedIn ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT LoginAuto(BSTR vaultName, LONG window) override {
    Record("LoginAuto(" + halvory::com::ToString(vaultName) + "," + std::to_string(window) + ")");
    const json catalogue = Catalogue();
    // A refused login returns before the state is touched, so a user already logged in stays so. A
    // missing "login" counts as true.
    if (Fails(catalogue, "LoginAuto") || !catalogue.value("login", true)) return E_FAIL;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_loggedIn = true;
    return S_OK;
  }
};

std::string ModulePath() {
  // Finds this library's own file through an address inside it, not the file of the host program.
  return halvory::platform::ModuleFileName(
      halvory::platform::ModuleOfAddress(reinterpret_cast<const void*>(&ModulePath)));
}

}  // namespace

VAULT_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != CLSID_CorvaneVault) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory* factory = halvory::com::ClassFactory::Of<Vault>();
  HRESULT hr = factory->QueryInterface(riid, ppv);
  // Gives up the local reference, so a factory handed out belongs to the caller alone.
  factory->Release();
  return hr;
}

VAULT_EXPORT HRESULT DllCanUnloadNow() { return g_live.load() > 0 ? S_FALSE : S_OK; }

VAULT_EXPORT HRESULT DllRegisterServer() {
  const std::string path = ModulePath();
  // Stops before the registry is written when the module's path is unknown; a failed registration
  // is reported with the same code.
  if (path.empty()) return SELFREG_E_CLASS;
  return FAILED(halvory::com::RegisterInprocServer(CLSID_CorvaneVault, kCorvaneVaultProgId, "Corvane vault", path))
             ? SELFREG_E_CLASS
             : S_OK;
}

VAULT_EXPORT HRESULT DllUnregisterServer() {
  return FAILED(halvory::com::UnregisterInprocServer(CLSID_CorvaneVault, kCorvaneVaultProgId)) ? SELFREG_E_CLASS
                                                                                                : S_OK;
}

// The calls answered so far, one a line; the record and the login state start again when
// `reset` is non-zero.
VAULT_EXPORT const char* CorvaneVaultRequests(int reset) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Static so that the returned pointer outlives the call. The next call overwrites the text, so a
  // caller must copy it before then.
  static std::string copy;
  copy = g_requests;
  if (reset) {
    g_requests.clear();
    // Back to unset, so the next IsLoggedIn takes the state from the catalogue again.
    g_loggedIn.reset();
  }
  return copy.c_str();
}
