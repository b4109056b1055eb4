// The interfaces of the host's document vault server ("CorvaneVault.Server.1"), as a client
// meets them: a vault that answers for a path, a file with its stored versions, lists walked by
// position, versions with their number, text and labels. Every call answers an HRESULT; a
// failure is the interface's error.
//
// The stand-in keeps one vault in a folder (HALVORY_VAULT): "vault.json" there lists, for each
// file (its path relative to that folder), its versions with number, text, labels and the stored
// copy; see docs/outside.md.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

inline constexpr GUID CLSID_CorvaneVault = halvory::com::Guid("{6C1E2A40-5D3B-4F7E-9A21-B4C0D8E7F301}");
inline constexpr const char* kCorvaneVaultProgId = "CorvaneVault.Server.1";

struct IVaultPosition : IUnknown {
  HALVORY_IID("{6C1E2A41-5D3B-4F7E-9A21-B4C0D8E7F301}")
  // Whether the position lies past the end of its list.
  virtual HRESULT IsNull(VARIANT_BOOL* past) = 0;

 protected:
  ~IVaultPosition() = default;
};

struct IVaultLabel : IUnknown {
  HALVORY_IID("{6C1E2A42-5D3B-4F7E-9A21-B4C0D8E7F301}")
  virtual HRESULT GetName(BSTR* name) = 0;

 protected:
  ~IVaultLabel() = default;
};

struct IVaultVersion : IUnknown {
  HALVORY_IID("{6C1E2A43-5D3B-4F7E-9A21-B4C0D8E7F301}")
  virtual HRESULT GetVersionNo(LONG* number) = 0;
  virtual HRESULT GetComment(BSTR* text) = 0;
  virtual HRESULT HasLabels(VARIANT_BOOL* any) = 0;
  virtual HRESULT GetFirstLabelPosition(IVaultPosition** position) = 0;
  // The label at the position; the position moves to the next one.
  virtual HRESULT GetNextLabel(IVaultPosition* position, IVaultLabel** label) = 0;

 protected:
  ~IVaultVersion() = default;
};

struct IVaultVersionList : IUnknown {
  HALVORY_IID("{6C1E2A44-5D3B-4F7E-9A21-B4C0D8E7F301}")
  virtual HRESULT GetHeadPosition(IVaultPosition** position) = 0;
  // The version at the position; the position moves to the next one.
  virtual HRESULT GetNext(IVaultPosition* position, IVaultVersion** version) = 0;

 protected:
  ~IVaultVersionList() = default;
};

struct IVaultFile : IUnknown {
  HALVORY_IID("{6C1E2A45-5D3B-4F7E-9A21-B4C0D8E7F301}")
  virtual HRESULT GetVersions(IVaultVersionList** versions) = 0;
  // Copies a version (a label as VT_BSTR, or a number as VT_INT / VT_I4) into the folder
  // (VT_BSTR) under the new name.
  virtual HRESULT GetFileCopy(LONG window, VARIANT version, VARIANT folder, LONG flags, BSTR newName) = 0;

 protected:
  ~IVaultFile() = default;
};

struct IVault : IUnknown {
  HALVORY_IID("{6C1E2A46-5D3B-4F7E-9A21-B4C0D8E7F301}")
  // The vault's object of the path: an object that answers IVaultFile when the vault holds the
  // file, a plain object otherwise.
  virtual HRESULT GetFileFromPath(BSTR path, LONG flags, IUnknown** file) = 0;
  virtual HRESULT GetVaultNameFromPath(BSTR path, BSTR* vaultName) = 0;
  virtual HRESULT IsLoggedIn(VARIANT_BOOL* loggedIn) = 0;
  virtual HRESULT LoginAuto(BSTR vaultName, LONG window) = 0;

 protected:
  ~IVault() = default;
};
