// The link to the host's document vault (an outside COM server): the versions and labels of a
// stored document, and one version fetched into the suite's private data folder as a file of
// its own, which the comparison then opens like any other document. Every vault call that
// fails is caught here: the operations answer 0 or an empty list, and the launcher decides what
// to tell the user.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/CStringList.h"

struct IVault;
struct IVaultFile;
struct VARIANT;

class qmprxVaultClient {
 public:
  qmprxVaultClient() = default;
  ~qmprxVaultClient();
  qmprxVaultClient(const qmprxVaultClient&) = delete;
  qmprxVaultClient& operator=(const qmprxVaultClient&) = delete;

  // Initialises COM for the thread and makes the vault server's object; 1 connected, 0 not
  // (the server is not installed or refused).
  int Connect();
  // 1 when the user is logged in to the vault of the path or an automatic login succeeded,
  // also without a vault; 0 when the login failed or the vault answered an error.
  int EnsureLoggedIn(const CString& path);
  // The path's versions, each "<number>. <text>" (the first one read with string 2988 as its
  // text) followed by its labels as plain entries; empty for a file outside the vault and
  // after any error of the vault.
  void ListVersions(const CString& path, CStringList& out);
  // Fetches the version with the label, or with the number, of the path into the private data
  // folder as <title>_<label or number><extension> (a free name, never over a file; the label
  // loses the characters a copy's name leaves out). 1 with the copy's path, 0 otherwise.
  int FetchVersionByLabel(const CString& path, const CString& label, CString& outPath);
  int FetchVersionByNumber(const CString& path, long number, CString& outPath);
  // Lets the vault go and ends the thread's COM use; always 1.
  int Disconnect();

  bool IsConnected() const { return m_pVault != nullptr; }
  const CString& GetVaultName() const { return m_vaultName; }

  // A version entry "<digits>. <text>" gives its number; anything else (a label such as
  // "rev1.2", digits too many for a number) is not one.
  static bool ParseVersionEntry(const CString& entry, long& number);

 private:
  // The vault's file interface of the path; null when the vault does not hold it or failed.
  IVaultFile* FileOf(const CString& path);
  int Fetch(const CString& path, const CString& suffix, const VARIANT& version, CString& outPath);
  void Release();

  IVault* m_pVault = nullptr;
  CString m_vaultName;
};
