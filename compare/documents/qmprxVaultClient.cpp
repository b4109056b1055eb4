/*
 * Lists the versions and labels of a vault file and copies a chosen one into the data folder, over
 * COM. Connect must succeed before files can be reached, and Disconnect ends the session;
 * EnsureLoggedIn logs in to the vault that holds a path. ListVersions produces text entries,
 * ParseVersionEntry recovers the number from a version entry, and the two fetch methods pass a
 * label or a number on to Fetch.
 */
#include "compare/documents/qmprxVaultClient.h"

#include <climits>

#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/TempFiles.h"
#include "platform/com/ClassRegistry.h"
#include "platform/outside/vault/VaultInterfaces.h"
#include "platform/win/Files.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr int kFirstVersionText = 2988;
// After this many taken names a fetch is given up.
constexpr int kMaxNames = 1000;

// Nulls the caller's pointer as well, so a second call on the same pointer does nothing.
template <class T>
void ReleaseOf(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

class Bstr {
 public:
  explicit Bstr(const CString& text) : m_text(SysAllocStringFrom(text.str())) {}
  Bstr() = default;
  ~Bstr() { SysFreeString(m_text); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  // Use only on an empty Bstr: the callee overwrites the pointer without freeing a string already
  // held.
  BSTR* Out() { return &m_text; }
  operator BSTR() const { return m_text; }
  CString Text() const { return CString(halvory::com::ToString(m_text).c_str()); }

 private:
  BSTR m_text = nullptr;
};

// A null position or a failed IsNull counts as the end, so the loops over versions and labels stop
// instead of spinning.
bool PastEnd(IVaultPosition* position) {
  VARIANT_BOOL past = VARIANT_TRUE;
  return !position || FAILED(position->IsNull(&past)) || past != VARIANT_FALSE;
}

}  // namespace

qmprxVaultClient::~qmprxVaultClient() { Release(); }

void qmprxVaultClient::Release() { ReleaseOf(m_pVault); }

int qmprxVaultClient::Connect() {
  // Stays in effect even when 0 is returned below; Disconnect holds the matching CoUninitialize.
  CoInitialize(nullptr);
  Release();
  IUnknown* unknown = nullptr;
  if (FAILED(CoCreateInstance(CLSID_CorvaneVault, nullptr, CLSCTX_ALL, IID_OF(IUnknown),
                              reinterpret_cast<void**>(&unknown))) ||
      !unknown)
    return 0;
  if (FAILED(OleRun(unknown)) ||
      FAILED(unknown->QueryInterface(IID_OF(IVault), reinterpret_cast<void**>(&m_pVault))))
    m_pVault = nullptr;
  unknown->Release();
  return m_pVault ? 1 : 0;
}

int qmprxVaultClient::Disconnect() {
  // The vault pointer has to go before CoUninitialize, which may unload the server behind it.
  Release();
  CoUninitialize();
  return 1;
}

int qmprxVaultClient::EnsureLoggedIn(const CString& path) {
  // Without a connection there is nothing to log in to and the answer is 1; FileOf then returns
  // null, so a later fetch still answers 0.
  if (!m_pVault) return 1;
  Bstr name;
  if (FAILED(m_pVault->GetVaultNameFromPath(Bstr(path), name.Out()))) return 0;
  m_vaultName = name.Text();
  VARIANT_BOOL loggedIn = VARIANT_FALSE;
  if (FAILED(m_pVault->IsLoggedIn(&loggedIn))) return 0;
  if (loggedIn != VARIANT_FALSE) return 1;
  return SUCCEEDED(m_pVault->LoginAuto(Bstr(m_vaultName), 0)) ? 1 : 0;
}

// The caller owns the returned reference and must release it; null when not connected or the path
// yields no vault file.
IVaultFile* qmprxVaultClient::FileOf(const CString& path) {
  if (!m_pVault) return nullptr;
  IUnknown* object = nullptr;
  if (FAILED(m_pVault->GetFileFromPath(Bstr(path), 0, &object)) || !object) return nullptr;
  IVaultFile* file = nullptr;
  if (FAILED(object->QueryInterface(IID_OF(IVaultFile), reinterpret_cast<void**>(&file)))) file = nullptr;
  object->Release();
  return file;
}

void qmprxVaultClient::ListVersions(const CString& path, CStringList& out) {
  CResHandleScope resources;
  IVaultFile* file = FileOf(path);
  if (!file) return;
  IVaultVersionList* versions = nullptr;
  IVaultPosition* position = nullptr;
  bool failed = FAILED(file->GetVersions(&versions)) || !versions || FAILED(versions->GetHeadPosition(&position));
  bool first = true;
  while (!failed && !PastEnd(position)) {
    IVaultVersion* version = nullptr;
    if (FAILED(versions->GetNext(position, &version)) || !version) {
      failed = true;
      break;
    }
    LONG number = 0;
    Bstr text;
    VARIANT_BOOL labelled = VARIANT_FALSE;
    failed = FAILED(version->GetVersionNo(&number)) || FAILED(version->GetComment(text.Out())) ||
             FAILED(version->HasLabels(&labelled));
    if (!failed) {
      // The first version listed shows a fixed resource string in place of its comment, for
      // example "7. " followed by string 2988.
      const CString shown = first ? LoadResString(kFirstVersionText) : text.Text();
      first = false;
      CString entry;
      entry.Format("%d. %s", int(number), shown.GetString());
      out.AddTail(entry);
    }
    if (!failed && labelled != VARIANT_FALSE) {
      IVaultPosition* labelPosition = nullptr;
      failed = FAILED(version->GetFirstLabelPosition(&labelPosition));
      while (!failed && !PastEnd(labelPosition)) {
        IVaultLabel* label = nullptr;
        Bstr name;
        failed = FAILED(version->GetNextLabel(labelPosition, &label)) || !label || FAILED(label->GetName(name.Out()));
        // Labels follow their version as bare names without a number, and such a name is what
        // FetchVersionByLabel takes.
        if (!failed) out.AddTail(name.Text());
        ReleaseOf(label);
      }
      ReleaseOf(labelPosition);
    }
    ReleaseOf(version);
  }
  // All or nothing: an error in any version or label empties the list, including entries the
  // caller had in it before.
  if (failed) out.RemoveAll();
  ReleaseOf(position);
  ReleaseOf(versions);
  file->Release();
}

int qmprxVaultClient::Fetch(const CString& path, const CString& suffix, const VARIANT& version, CString& outPath) {
  IVaultFile* file = FileOf(path);
  if (!file) return 0;
  const CPathSplitter split(path);
  // The private data folder, and a name nothing holds yet there: the vault never writes over a
  // file.
  const CString folder = GetDataFolder();
  const CString stem = split.GetFileTitle() + "_" + suffix;
  CString name = stem + split.GetExtension();
  // Taken names get a counter: with stem "gear_3" the tries are gear_3, gear_3_1, gear_3_2 and so
  // on up to gear_3_1000.
  for (int counter = 1; PathFileExists(folder + "/" + name) && counter <= kMaxNames; ++counter) {
    CString numbered;
    numbered.Format("_%d", counter);
    name = stem + numbered + split.GetExtension();
  }
  int answer = 0;
  // Checked again because the loop also ends when the counter runs out, with the last name still
  // untested.
  if (!PathFileExists(folder + "/" + name)) {
    VARIANT where;
    VariantInit(&where);
    where.vt = VT_BSTR;
    where.bstrVal = SysAllocStringFrom(folder.str());
    // Success needs the file on disk as well as a good result code; outPath is left unchanged
    // otherwise.
    if (SUCCEEDED(file->GetFileCopy(0, version, where, 0, Bstr(name))) && PathFileExists(folder + "/" + name)) {
      outPath = folder + "/" + name;
      answer = 1;
    }
    VariantClear(&where);
  }
  file->Release();
  return answer;
}

int qmprxVaultClient::FetchVersionByLabel(const CString& path, const CString& label, CString& outPath) {
  // Only the file name uses the stripped label; the vault is asked for the label as given.
  CString suffix = label;
  halvory::framework::StripNameCharacters(suffix);
  VARIANT version;
  VariantInit(&version);
  version.vt = VT_BSTR;
  version.bstrVal = SysAllocStringFrom(label.str());
  const int answer = Fetch(path, suffix, version, outPath);
  VariantClear(&version);
  return answer;
}

int qmprxVaultClient::FetchVersionByNumber(const CString& path, long number, CString& outPath) {
  CString suffix;
  suffix.Format("%ld", number);
  VARIANT version;
  VariantInit(&version);
  // A VT_INT variant owns no memory, so unlike the label's string it needs no VariantClear.
  version.vt = VT_INT;
  version.intVal = INT(number);
  return Fetch(path, suffix, version, outPath);
}

bool qmprxVaultClient::ParseVersionEntry(const CString& entry, long& number) {
  const std::string& text = entry.str();
  size_t i = 0;
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    const int digit = text[i] - '0';
    // Tests before multiplying, so value cannot pass INT_MAX: after 214748364 a digit 7 is
    // accepted and an 8 is refused.
    if (value > (INT_MAX - digit) / 10) return false;
    value = value * 10 + digit;
    ++i;
  }
  // At least one digit and then ". " are required: "12. text" gives 12, while "12.5" or a plain
  // label name fails and leaves number untouched.
  if (i == 0 || text.compare(i, 2, ". ") != 0) return false;
  number = value;
  return true;
}
