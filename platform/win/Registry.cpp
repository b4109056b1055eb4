/*
 * Answers the registry calls from a SQLite database in which a key is a row pointing at its parent
 * and a value is a row pointing at its key. A call that needs the database makes a Session, which
 * holds this copy's mutex and connects on first use, then opens a transaction, checks that the key
 * row is still there and runs its statements. Handles are kept in the store shared by the whole
 * process, so another copy of the layer can use or close them. Where both locks are needed, the
 * registry mutex is taken before the handle mutex, never the other way round.
 */
#include "platform/win/Registry.h"

#include <pthread.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win/ProcessShared.h"

// A key handle: the key's row id and the rights it was opened with. The key's row may go away
// while the handle is open (another handle or process deletes it); calls then answer
// ERROR_KEY_DELETED, as Windows does.
struct HKEY__ {
  sqlite3_int64 id;
  REGSAM access;
};

namespace {

// Marks the database as ours, so that some other SQLite file named by mistake is refused
// instead of being filled with our tables.
constexpr int kApplicationId = 0x48565247;  // "HVRG"
// CheckVersion accepts exactly this number and converts nothing, so a change of kSchema needs a
// new number here and a way to bring existing files up to it.
constexpr int kSchemaVersion = 1;
// Both name limits count bytes, not characters, because they are compared with the size of the
// text.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;
// SQLite keeps retrying for this long when another connection holds a lock, before a call ends
// with ERROR_BUSY. The registry mutex stays held meanwhile, so other threads using this copy wait
// too.
constexpr int kBusyTimeoutMs = 15000;
constexpr std::uintptr_t kPredefinedBase = 0x80000000u;
// Must equal the number of root rows that kSchema inserts, with ids from 1 up without a gap:
// ResolveHandle computes root ids from it and RegDeleteKey protects ids up to it.
constexpr sqlite3_int64 kRootCount = 4;
constexpr LONG ERROR_NOACCESS = 998;

// NOCASE on the name columns makes lookups and the UNIQUE rules ignore the case of ASCII letters,
// so "Soft" and "SOFT" cannot both exist under one parent. Roots have a NULL parent, which "parent
// = ?" never matches, so they are reached only through the predefined handles.
const char* const kSchema =
    "CREATE TABLE keys("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER REFERENCES keys(id),"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE(parent, name));"
    "CREATE TABLE key_values("
    "  key_id INTEGER NOT NULL REFERENCES keys(id),"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key_id, name));"
    "INSERT INTO keys(id, parent, name) VALUES"
    "  (1, NULL, 'HKEY_CLASSES_ROOT'), (2, NULL, 'HKEY_CURRENT_USER'),"
    "  (3, NULL, 'HKEY_LOCAL_MACHINE'), (4, NULL, 'HKEY_USERS');";

// The mutex guards every other field. The path is empty until first needed and then stays fixed,
// so a later change of the environment has no effect before ResetRegistryForTests.
// ResetRegistryForTests also casts pointers from other copies of the layer to this type, so all
// copies loaded together must agree on its layout.
struct RegistryState {
  std::mutex mutex;
  sqlite3* db = nullptr;
  std::optional<std::string> path;
  std::string lastError;
  bool inherited = false;  // forked while the database was open
};

RegistryState& State() {
  static RegistryState* state = [] {
    auto* s = new RegistryState;  // never destroyed: handles may be closed during exit
    {
      auto& shared = halvory::platform::detail::Shared();
      std::lock_guard<std::mutex> lock(shared.handleMutex);
      shared.keptStates.push_back(s);
    }
    // SQLite's per-process lock bookkeeping does not survive fork(): a child that used the
    // connection it inherited, or opened another one to the same file, could corrupt the
    // database or lose writes. Such a child is refused the registry (the connection is
    // forgotten, not closed, so the parent's locks and log stay as they are). A process that
    // forks without exec closes the registry first (ResetRegistryForTests).
    // The refusal lasts for the child's life: SQLite's state from the parent stays in it.
    pthread_atfork([] { State().mutex.lock(); }, [] { State().mutex.unlock(); },
                   [] {
                     // The prepare handler took the mutex before the fork, so no call was halfway
                     // through in another thread. A child forked while no connection was open is
                     // not marked and may open its own.
                     if (State().db) State().inherited = true;
                     State().db = nullptr;
                     State().mutex.unlock();
                   });
    return s;
  }();
  return *state;
}

// HALVORY_REGISTRY names the database file itself, while the other two variables only give a base
// folder: HOME=/h leads to /h/.config/halvory/registry.sqlite. A variable set to an empty text
// counts as unset, and with none of them the path is relative to the current folder.
std::string ResolvePath() {
  if (const char* env = std::getenv("HALVORY_REGISTRY"); env && *env) return env;
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = ".config";
  }
  return (base / "halvory" / "registry.sqlite").string();
}

// Connections report extended result codes, whose low byte is the primary code. The mask folds
// them together: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
LSTATUS CodeFor(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT:
      return ERROR_BADDB;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// A prepared statement that carries its first error along: after a failed prepare or bind the
// later binds do nothing and Step returns that error, so callers chain the binds and check only
// the result of Step. Parameters count from 1, columns from 0.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  int PrepareResult() const { return rc_; }
  Stmt& Bind(int i, sqlite3_int64 v) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Stmt& Bind(int i, std::string_view text) {
    if (rc_ == SQLITE_OK)
      // A null pointer would bind SQL NULL; the empty name is a text like any other.
      rc_ = sqlite3_bind_text(stmt_, i, text.data() ? text.data() : "",
                              static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& BindBlob(int i, const BYTE* data, DWORD size) {
    if (rc_ != SQLITE_OK) return *this;
    // A null pointer given to sqlite3_bind_blob would bind SQL NULL, which the NOT NULL data
    // column refuses. An empty value is therefore bound as a blob of length zero.
    rc_ = size == 0 ? sqlite3_bind_zeroblob(stmt_, i, 0)
                    : sqlite3_bind_blob(stmt_, i, data, static_cast<int>(size), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() {
    if (rc_ != SQLITE_OK && rc_ != SQLITE_ROW && rc_ != SQLITE_DONE) return rc_;
    rc_ = sqlite3_step(stmt_);
    return rc_;
  }
  sqlite3_int64 Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    // The text is fetched before its byte count, because fetching may convert the column and the
    // count must be that of the converted text. The result is a copy and outlives the statement.
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  std::vector<BYTE> Blob(int col) const {
    const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, col));
    int n = sqlite3_column_bytes(stmt_, col);
    // SQLite gives a null pointer for a blob of length zero, so an empty value comes back as an
    // empty vector.
    return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Holds the registry lock and the open connection for one call.
class Session {
 public:
  // The mutex is not recursive, so a thread must not make a second Session, or call RegistryPath
  // or RegistryLastError, while it holds one. Clearing the text here ties lastError to the latest
  // call that made a Session.
  Session() : lock_(State().mutex) { State().lastError.clear(); }

  // Opens the database on first use; ERROR_SUCCESS or the failure's code.
  LSTATUS Connect() {
    auto& s = State();
    if (s.db) return ERROR_SUCCESS;
    if (!s.path) s.path = ResolvePath();
    if (s.inherited) {
      s.lastError = "registry database '" + *s.path +
                    "': this process was forked while its parent had the database open";
      return ERROR_CANTOPEN;
    }
    std::error_code ec;
    auto folder = std::filesystem::path(*s.path).parent_path();
    // A failure to make the folder is not reported here; the open that follows then fails and
    // gives the reason.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(s.path->c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    // SQLite usually hands back a connection even when opening fails. It holds the error text, so
    // Fail reads it first, and it still has to be closed.
    if (rc != SQLITE_OK) {
      LSTATUS code = Fail(rc, "cannot open", db);
      sqlite3_close(db);
      return code;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    LSTATUS code = Prepare(db);
    if (code != ERROR_SUCCESS) {
      sqlite3_close(db);
      return code;
    }
    // The connection is stored only once Prepare has accepted the file. After any failure db stays
    // null, so the next call tries again from the start.
    s.db = db;
    return ERROR_SUCCESS;
  }

  sqlite3* Db() const { return State().db; }

  // Stores the readable reason in lastError and returns the matching Windows code. The message
  // belongs to the connection's latest failure, so call this before any other statement runs on
  // it. While connecting, s.db is still null, so the connection must be passed in.
  LSTATUS Fail(int rc, const char* what, sqlite3* db = nullptr) {
    auto& s = State();
    if (!db) db = s.db;
    std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    s.lastError = "registry database '" + s.path.value_or("") + "': " + what + ": " + detail;
    return CodeFor(rc);
  }

  LSTATUS Exec(const char* sql, const char* what) {
    int rc = sqlite3_exec(Db(), sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? ERROR_SUCCESS : Fail(rc, what);
  }

 private:
  // Checks that the file is a registry database (creating the tables in a new, empty one)
  // before anything writes to it: a foreign or damaged file must stay as it is.
  LSTATUS Prepare(sqlite3* db) {
    int tables = 0;
    int appId = 0;
    {
      // Opening does not yet read the file. This query is the first to do so, and is where a file
      // that is not SQLite at all gets noticed.
      Stmt st(db, "SELECT count(*) FROM sqlite_master");
      int rc = st.Step();
      if (rc != SQLITE_ROW) return Fail(rc, "not a readable database", db);
      tables = static_cast<int>(st.Int(0));
    }
    {
      Stmt st(db, "PRAGMA application_id");
      int rc = st.Step();
      if (rc != SQLITE_ROW) return Fail(rc, "not a readable database", db);
      appId = static_cast<int>(st.Int(0));
    }
    if (tables > 0 && appId != kApplicationId) {
      State().lastError =
          "registry database '" + *State().path + "': not a registry database (foreign tables)";
      return ERROR_BADDB;
    }
    if (tables > 0) {
      // A damaged page would otherwise show only when a lookup happens to touch it, and then
      // read as a missing key or value.
      Stmt st(db, "PRAGMA quick_check(1)");
      int rc = st.Step();
      if (rc != SQLITE_ROW) return Fail(rc, "the quick check cannot run", db);
      if (st.Text(0) != "ok") {
        State().lastError =
            "registry database '" + *State().path + "': damaged (quick check: " + st.Text(0) + ")";
        return ERROR_BADDB;
      }
    }
    // SQLite cannot change into write-ahead logging inside a transaction, so this comes before
    // BEGIN. In this mode readers go on while another process writes.
    int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "cannot switch to write-ahead logging", db);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (tables > 0) return CheckVersion(db);

    // A new file: another process may be creating the tables at this very moment.
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "cannot lock the new database", db);
    // The first count was taken without a lock. Now that the write lock is held the count is
    // final: if another process made the tables in between, nothing is created and CheckVersion
    // judges its work.
    Stmt count(db, "SELECT count(*) FROM sqlite_master");
    rc = count.Step();
    if (rc == SQLITE_ROW && count.Int(0) == 0) {
      // The tables, the root rows and both marks are written in one transaction, so no other
      // process can see tables without the application id and take the file for a foreign one.
      std::string sql = std::string(kSchema) + "PRAGMA application_id=" +
                        std::to_string(kApplicationId) +
                        "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
      rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    } else if (rc == SQLITE_ROW) {
      rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
      // The message is read before ROLLBACK, which would replace it.
      LSTATUS code = Fail(rc, "cannot create the registry tables", db);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return code;
    }
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      LSTATUS code = Fail(rc, "cannot create the registry tables", db);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return code;
    }
    return CheckVersion(db);
  }

  LSTATUS CheckVersion(sqlite3* db) {
    Stmt st(db, "PRAGMA user_version");
    int rc = st.Step();
    if (rc != SQLITE_ROW) return Fail(rc, "cannot read the schema version", db);
    if (st.Int(0) != kSchemaVersion) {
      State().lastError = "registry database '" + *State().path +
                          "': unknown schema version " + std::to_string(st.Int(0));
      return ERROR_BADDB;
    }
    return ERROR_SUCCESS;
  }

  std::lock_guard<std::mutex> lock_;
};

// One write transaction; rolled back unless committed.
class WriteTxn {
 public:
  // Declare it after the Session and before the statements. Destruction runs in reverse, so the
  // statements are finalized first, then the rollback runs, and the mutex is released last. Every
  // early return of a writing call relies on this to undo its work.
  explicit WriteTxn(Session& s) : s_(s) {}
  ~WriteTxn() {
    if (active_) sqlite3_exec(s_.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  LSTATUS Begin() {
    // IMMEDIATE takes the write lock at the start, where the busy timeout applies. A plain BEGIN
    // that reads first and writes later could fail at once if another process wrote in between.
    LSTATUS r = s_.Exec("BEGIN IMMEDIATE", "cannot begin a write");
    active_ = r == ERROR_SUCCESS;
    return r;
  }
  LSTATUS Commit() {
    LSTATUS r = s_.Exec("COMMIT", "cannot commit a write");
    // After a failed commit the transaction still counts as active, so the destructor rolls it
    // back.
    if (r == ERROR_SUCCESS) active_ = false;
    return r;
  }

 private:
  Session& s_;
  bool active_ = false;
};

// A read that spans several statements sees one state of the database.
class ReadTxn {
 public:
  explicit ReadTxn(Session& s) : s_(s) {}
  ~ReadTxn() {
    // Nothing was written, so COMMIT merely ends the snapshot.
    if (active_) sqlite3_exec(s_.Db(), "COMMIT", nullptr, nullptr, nullptr);
  }
  LSTATUS Begin() {
    LSTATUS r = s_.Exec("BEGIN", "cannot begin a read");
    active_ = r == ERROR_SUCCESS;
    return r;
  }

 private:
  Session& s_;
  bool active_ = false;
};

struct Resolved {
  sqlite3_int64 id = 0;
  REGSAM access = 0;
};

// Handle to key id and rights; the caller holds the session lock.
std::optional<Resolved> ResolveHandle(HKEY h) {
  // Predefined handles are plain numbers, not pointers: 0x80000002 gives 2 + 1 = 3, the
  // HKEY_LOCAL_MACHINE row, with full rights. Any other handle is dereferenced only after it is
  // found in the shared set, so a closed or invented one is never read. The id and rights are
  // copied out under the handle mutex, so a later RegCloseKey from another thread does no harm to
  // the running call.
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v >= kPredefinedBase && v < kPredefinedBase + kRootCount)
    return Resolved{static_cast<sqlite3_int64>(v - kPredefinedBase + 1), KEY_ALL_ACCESS};
  if (!h) return std::nullopt;
  auto& shared = halvory::platform::detail::Shared();
  std::lock_guard<std::mutex> lock(shared.handleMutex);
  if (shared.registryHandles.count(h)) return Resolved{h->id, h->access};
  return std::nullopt;
}

// Splits "a\b\c"; a single trailing backslash is allowed, any other empty part is not.
LSTATUS SplitPath(LPCSTR subKey, std::vector<std::string_view>& parts) {
  parts.clear();
  if (!subKey || !*subKey) return ERROR_SUCCESS;
  // The parts are views into subKey, which must stay alive while they are used. "a\b\" gives "a"
  // and "b"; "a\\b" and "\a" are bad paths. A null or empty text gives no parts and so means the
  // key itself.
  std::string_view path(subKey);
  if (path.front() == '\\') return ERROR_BAD_PATHNAME;
  if (path.back() == '\\') path.remove_suffix(1);
  while (true) {
    auto pos = path.find('\\');
    auto part = path.substr(0, pos);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    parts.push_back(part);
    if (pos == std::string_view::npos) break;
    path.remove_prefix(pos + 1);
  }
  return ERROR_SUCCESS;
}

// A null name and an empty one lead to the same row, since Bind stores both as the empty text.
std::string_view ValueName(LPCSTR name) { return name ? std::string_view(name) : std::string_view(); }

// ERROR_SUCCESS when the key row exists, ERROR_KEY_DELETED when it is gone.
LSTATUS KeyExists(Session& s, sqlite3_int64 id) {
  Stmt st(s.Db(), "SELECT 1 FROM keys WHERE id = ?");
  int rc = st.Bind(1, id).Step();
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
  return s.Fail(rc, "cannot read a key");
}

// Finds the child of `parent` named `name`: ERROR_SUCCESS with *child, ERROR_FILE_NOT_FOUND,
// or a database failure.
// The common start of every call on an open key: the key behind the handle with the rights
// the call needs, the session, and the call's transaction, with the key still there.
template <class Txn>
LSTATUS EnterKey(HKEY hKey, REGSAM needed, Session& s, Txn& txn, Resolved& key) {
  // The caller's Session and transaction are passed in so that they outlive this function and
  // cover the caller's own statements. The handle and its rights are checked first, so a bad
  // handle never opens or creates the database. The key is looked up inside the transaction, so it
  // cannot vanish before the caller's statements run.
  auto resolved = ResolveHandle(hKey);
  if (!resolved) return ERROR_INVALID_HANDLE;
  if (!(resolved->access & needed)) return ERROR_ACCESS_DENIED;
  if (LSTATUS r = s.Connect(); r != ERROR_SUCCESS) return r;
  if (LSTATUS r = txn.Begin(); r != ERROR_SUCCESS) return r;
  if (LSTATUS r = KeyExists(s, resolved->id); r != ERROR_SUCCESS) return r;
  key = *resolved;
  return ERROR_SUCCESS;
}

// Not finding the name is an ordinary answer and leaves *child and lastError as they were; only a
// real database failure goes through Fail.
LSTATUS FindChild(Session& s, sqlite3_int64 parent, std::string_view name, sqlite3_int64* child) {
  Stmt st(s.Db(), "SELECT id FROM keys WHERE parent = ? AND name = ?");
  int rc = st.Bind(1, parent).Bind(2, name).Step();
  if (rc == SQLITE_ROW) {
    *child = st.Int(0);
    return ERROR_SUCCESS;
  }
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  return s.Fail(rc, "cannot read a key");
}

LSTATUS Walk(Session& s, sqlite3_int64 start, const std::vector<std::string_view>& parts,
             sqlite3_int64* result) {
  // Checked even when there are no parts, so that a deleted start key answers ERROR_KEY_DELETED
  // and not ERROR_FILE_NOT_FOUND.
  LSTATUS r = KeyExists(s, start);
  if (r != ERROR_SUCCESS) return r;
  sqlite3_int64 id = start;
  for (auto part : parts) {
    // The parent id is passed by value, so id can serve as both the input and the output of a
    // step.
    r = FindChild(s, id, part, &id);
    if (r != ERROR_SUCCESS) return r;
  }
  *result = id;
  return ERROR_SUCCESS;
}

// The handle is owned by the shared set until RegCloseKey erases and deletes it. It stores the
// key's id, not its path, and the rights exactly as the caller asked for them.
HKEY NewHandle(sqlite3_int64 id, REGSAM access) {
  auto* h = new HKEY__{id, access};
  auto& shared = halvory::platform::detail::Shared();
  std::lock_guard<std::mutex> lock(shared.handleMutex);
  shared.registryHandles.insert(h);
  return h;
}

// Copies a name into a caller's buffer of *cch characters (terminator included).
LSTATUS CopyName(const std::string& name, LPSTR buffer, LPDWORD cch) {
  if (!buffer || !cch) return ERROR_INVALID_PARAMETER;
  // "abc" needs *cch of at least 4, and afterwards *cch is 3, without the terminator. When the
  // buffer is too small neither the buffer nor *cch is touched.
  if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// The size-then-data protocol shared by value queries and enumeration.
LSTATUS CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD cb) {
  auto size = static_cast<DWORD>(data.size());
  // A null buffer asks for the size only. With 10 bytes stored and *cb at 4, nothing is copied,
  // *cb becomes 10 and the result is ERROR_MORE_DATA. The callers make sure that cb is not null
  // when there is a buffer.
  if (!buffer) {
    if (cb) *cb = size;
    return ERROR_SUCCESS;
  }
  if (size > *cb) {
    *cb = size;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(buffer, data.data(), size);
  *cb = size;
  return ERROR_SUCCESS;
}

}  // namespace

// Walks the path and adds each missing part. With only "a" present, "a\b\c" inserts b under a and
// c under b in one transaction, so a failure halfway leaves none of them. The class, options and
// security arguments are ignored.
LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPCSTR, DWORD, REGSAM samDesired,
                       const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::vector<std::string_view> parts;
  if (LSTATUS r = SplitPath(lpSubKey, parts); r != ERROR_SUCCESS) return r;
  Session s;
  auto key = ResolveHandle(hKey);
  if (!key) return ERROR_INVALID_HANDLE;
  if (LSTATUS r = s.Connect(); r != ERROR_SUCCESS) return r;

  WriteTxn txn(s);
  if (LSTATUS r = txn.Begin(); r != ERROR_SUCCESS) return r;
  if (LSTATUS r = KeyExists(s, key->id); r != ERROR_SUCCESS) return r;
  sqlite3_int64 id = key->id;
  bool created = false;
  for (auto part : parts) {
    sqlite3_int64 child = 0;
    LSTATUS r = FindChild(s, id, part, &child);
    if (r == ERROR_FILE_NOT_FOUND) {
      // The right is needed only for the first missing part; what follows lies under a key made by
      // this same call. Opening existing keys needs no right here.
      if (!created && !(key->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      Stmt ins(s.Db(), "INSERT INTO keys(parent, name) VALUES(?, ?)");
      int rc = ins.Bind(1, id).Bind(2, part).Step();
      if (rc != SQLITE_DONE) return s.Fail(rc, "cannot create a key");
      child = sqlite3_last_insert_rowid(s.Db());
      created = true;
    } else if (r != ERROR_SUCCESS) {
      return r;
    }
    id = child;
  }
  // When every part existed there is nothing to keep, and the destructor ends the transaction. The
  // handle is made only after the commit, so no handle refers to a key that was rolled back.
  if (created) {
    if (LSTATUS r = txn.Commit(); r != ERROR_SUCCESS) return r;
  }
  *phkResult = NewHandle(id, samDesired);
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, phkResult, nullptr);
}

LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::vector<std::string_view> parts;
  if (LSTATUS r = SplitPath(lpSubKey, parts); r != ERROR_SUCCESS) return r;
  Session s;
  auto key = ResolveHandle(hKey);
  if (!key) return ERROR_INVALID_HANDLE;
  if (LSTATUS r = s.Connect(); r != ERROR_SUCCESS) return r;
  ReadTxn txn(s);
  if (LSTATUS r = txn.Begin(); r != ERROR_SUCCESS) return r;
  sqlite3_int64 id = 0;
  // An empty path is allowed and gives a second, independent handle to the same key, possibly with
  // other rights.
  if (LSTATUS r = Walk(s, key->id, parts, &id); r != ERROR_SUCCESS) return r;
  *phkResult = NewHandle(id, samDesired);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

// Works on the handle set alone, so it needs neither the database nor the registry mutex.
// Predefined handles are accepted and left as they are.
LSTATUS RegCloseKey(HKEY hKey) {
  auto v = reinterpret_cast<std::uintptr_t>(hKey);
  if (v >= kPredefinedBase && v < kPredefinedBase + kRootCount) return ERROR_SUCCESS;
  auto& shared = halvory::platform::detail::Shared();
  std::lock_guard<std::mutex> lock(shared.handleMutex);
  // Erasing first means that of two closes of one handle only one reaches the delete; the other
  // answers ERROR_INVALID_HANDLE.
  if (!hKey || !shared.registryHandles.erase(hKey)) return ERROR_INVALID_HANDLE;
  delete hKey;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                      DWORD cbData) {
  auto name = ValueName(lpValueName);
  if (name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  // A null pointer with size 0 is valid and stores an empty value.
  if (!lpData && cbData) return ERROR_NOACCESS;
  Session s;
  WriteTxn txn(s);
  Resolved key;
  if (LSTATUS r = EnterKey(hKey, KEY_SET_VALUE, s, txn, key); r != ERROR_SUCCESS) return r;
  // An update keeps the row (and so the enumeration place and the first-written spelling).
  Stmt st(s.Db(),
          "INSERT INTO key_values(key_id, name, type, data) VALUES(?, ?, ?, ?) "
          "ON CONFLICT(key_id, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  int rc = st.Bind(1, key.id).Bind(2, name).Bind(3, dwType).BindBlob(4, lpData, cbData).Step();
  if (rc != SQLITE_DONE) return s.Fail(rc, "cannot write a value");
  return txn.Commit();
}

LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData) {
  // Both pointers may be null, which merely tests whether the value exists or fetches its type.
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  Session s;
  ReadTxn txn(s);
  Resolved key;
  if (LSTATUS r = EnterKey(hKey, KEY_QUERY_VALUE, s, txn, key); r != ERROR_SUCCESS) return r;
  Stmt st(s.Db(), "SELECT type, data FROM key_values WHERE key_id = ? AND name = ?");
  int rc = st.Bind(1, key.id).Bind(2, ValueName(lpValueName)).Step();
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return s.Fail(rc, "cannot read a value");
  // The type is set before the data is copied, so a caller also gets it along with
  // ERROR_MORE_DATA.
  if (lpType) *lpType = static_cast<DWORD>(st.Int(0));
  return CopyData(st.Blob(1), lpData, lpcbData);
}

LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName) {
  Session s;
  WriteTxn txn(s);
  Resolved key;
  if (LSTATUS r = EnterKey(hKey, KEY_SET_VALUE, s, txn, key); r != ERROR_SUCCESS) return r;
  Stmt st(s.Db(), "DELETE FROM key_values WHERE key_id = ? AND name = ?");
  int rc = st.Bind(1, key.id).Bind(2, ValueName(lpValueName)).Step();
  if (rc != SQLITE_DONE) return s.Fail(rc, "cannot delete a value");
  // A DELETE that matches nothing still succeeds in SQL, so the count of changed rows tells
  // whether the value was there.
  if (sqlite3_changes(s.Db()) == 0) return ERROR_FILE_NOT_FOUND;
  return txn.Commit();
}

// Deletes one key together with its values, but never a key that has subkeys: a tree must be
// removed from its leaves up. A null path is refused, while an empty one names the key behind the
// handle itself.
LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  std::vector<std::string_view> parts;
  if (LSTATUS r = SplitPath(lpSubKey, parts); r != ERROR_SUCCESS) return r;
  Session s;
  auto key = ResolveHandle(hKey);
  if (!key) return ERROR_INVALID_HANDLE;
  if (LSTATUS r = s.Connect(); r != ERROR_SUCCESS) return r;
  WriteTxn txn(s);
  if (LSTATUS r = txn.Begin(); r != ERROR_SUCCESS) return r;
  sqlite3_int64 id = 0;
  if (LSTATUS r = Walk(s, key->id, parts, &id); r != ERROR_SUCCESS) return r;
  // Ids 1 to 4 are the roots, which an empty path on a predefined handle would reach.
  if (id <= kRootCount) return ERROR_ACCESS_DENIED;
  {
    Stmt st(s.Db(), "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
    int rc = st.Bind(1, id).Step();
    if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
    if (rc != SQLITE_DONE) return s.Fail(rc, "cannot read a key");
  }
  {
    // The values refer to the key row, so they go first. Both deletes share the transaction, so no
    // values are left without their key.
    Stmt st(s.Db(), "DELETE FROM key_values WHERE key_id = ?");
    int rc = st.Bind(1, id).Step();
    if (rc != SQLITE_DONE) return s.Fail(rc, "cannot delete a key");
  }
  {
    Stmt st(s.Db(), "DELETE FROM keys WHERE id = ?");
    int rc = st.Bind(1, id).Step();
    if (rc != SQLITE_DONE) return s.Fail(rc, "cannot delete a key");
  }
  return txn.Commit();
}

LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD,
                     LPSTR lpClass, LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  Session s;
  ReadTxn txn(s);
  Resolved key;
  if (LSTATUS r = EnterKey(hKey, KEY_ENUMERATE_SUB_KEYS, s, txn, key); r != ERROR_SUCCESS) return r;
  // The index is a position in the sorted names, not a fixed number. Creating or deleting a subkey
  // between two calls shifts the later ones, so a loop that deletes as it goes should keep asking
  // for index 0 or count down.
  Stmt st(s.Db(), "SELECT name FROM keys WHERE parent = ? ORDER BY name LIMIT 1 OFFSET ?");
  int rc = st.Bind(1, key.id).Bind(2, dwIndex).Step();
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return s.Fail(rc, "cannot read a key");
  if (LSTATUS r = CopyName(st.Text(0), lpName, lpcchName); r != ERROR_SUCCESS) return r;
  // No class is stored for a key, so it reads as empty, and the write time below as zero.
  if (lpClass && lpcchClass && *lpcchClass > 0) {
    lpClass[0] = '\0';
    *lpcchClass = 0;
  }
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                     LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName) return ERROR_INVALID_PARAMETER;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  Session s;
  ReadTxn txn(s);
  Resolved key;
  if (LSTATUS r = EnterKey(hKey, KEY_QUERY_VALUE, s, txn, key); r != ERROR_SUCCESS) return r;
  // A new value gets a row id above the highest present, so values come in the order they were
  // first written, and overwriting one does not move it.
  Stmt st(s.Db(),
          "SELECT name, type, data FROM key_values WHERE key_id = ? ORDER BY rowid "
          "LIMIT 1 OFFSET ?");
  int rc = st.Bind(1, key.id).Bind(2, dwIndex).Step();
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return s.Fail(rc, "cannot read a value");
  // The name is written before the data is checked. If the data then answers ERROR_MORE_DATA,
  // *lpcchValueName already holds the name's length, so a caller must set it to the buffer's
  // capacity again before retrying.
  if (LSTATUS r = CopyName(st.Text(0), lpValueName, lpcchValueName); r != ERROR_SUCCESS)
    return r;
  if (lpType) *lpType = static_cast<DWORD>(st.Int(1));
  return CopyData(st.Blob(2), lpData, lpcbData);
}

LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD,
                        LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                        LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                        LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime) {
  Session s;
  ReadTxn txn(s);
  Resolved key;
  if (LSTATUS r = EnterKey(hKey, KEY_QUERY_VALUE, s, txn, key); r != ERROR_SUCCESS) return r;
  // The cast makes length() count bytes where it would count characters of a text: an "é" in UTF-8
  // counts as 2. The terminator is not included, so a caller adds 1 for its buffer. Without rows
  // max() is NULL, which coalesce turns into 0.
  Stmt keys(s.Db(),
            "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM keys "
            "WHERE parent = ?");
  int rc = keys.Bind(1, key.id).Step();
  // A query of aggregates alone gives one row even for an empty key, so anything but a row is a
  // failure.
  if (rc != SQLITE_ROW) return s.Fail(rc, "cannot read a key");
  Stmt values(s.Db(),
              "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), "
              "coalesce(max(length(data)), 0) FROM key_values WHERE key_id = ?");
  rc = values.Bind(1, key.id).Step();
  if (rc != SQLITE_ROW) return s.Fail(rc, "cannot read a value");
  // The outputs are filled only after both queries have succeeded, so a failure leaves them all
  // unchanged.
  if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = '\0';
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(keys.Int(0));
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = static_cast<DWORD>(keys.Int(1));
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = static_cast<DWORD>(values.Int(0));
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = static_cast<DWORD>(values.Int(1));
  if (lpcbMaxValueLen) *lpcbMaxValueLen = static_cast<DWORD>(values.Int(2));
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

namespace halvory::platform {

void ResetRegistryForTests() {
  // Every loaded copy of this layer (a deliverable loaded earlier in the process keeps its own
  // connection and path) is reset, not only the caller's: otherwise a library still loaded from
  // an earlier registry would go on writing there.
  State();
  std::vector<const void*> states;
  {
    auto& shared = halvory::platform::detail::Shared();
    std::lock_guard<std::mutex> lock(shared.handleMutex);
    // The list is copied so that the handle mutex is free again before any registry mutex is
    // taken. Holding both in this order could deadlock with a call that resolves a handle under
    // its Session.
    states = shared.keptStates;
  }
  for (const void* kept : states) {
    auto& s = *const_cast<RegistryState*>(static_cast<const RegistryState*>(kept));
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
    // The next use works out the path again from the environment as it is then.
    s.path.reset();
    s.lastError.clear();
  }
}

std::string RegistryPath() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Fixes the path as a first connection would, but neither opens nor creates the file.
  if (!s.path) s.path = ResolvePath();
  return *s.path;
}

// Makes no Session, which would clear the very text that is asked for. The text is empty when the
// latest call that made a Session met no database failure, even if it failed for another reason
// such as a missing key.
std::string RegistryLastError() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.lastError;
}

// Tries to connect, which may create the folder and the database, and returns the reason if that
// fails. The text is copied while the Session still holds the mutex; RegistryLastError would lock
// that mutex a second time here.
std::string RegistryOpenError() {
  Session session;
  if (session.Connect() == ERROR_SUCCESS) return "";
  return State().lastError;
}

}  // namespace halvory::platform
