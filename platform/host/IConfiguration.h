// A configuration of a document: a named set of suppression states and, for assemblies,
// its own component tree.
#pragma once

#include "platform/com/ComBase.h"

struct IComponent2;

struct IConfiguration : IUnknown {
  HALVORY_IID("{6D29D955-2E8E-424E-A203-A454511ECF40}")
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetName(BSTR name, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetComment(BSTR* comment) = 0;
  virtual HRESULT GetAlternateName(BSTR* name) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT IsDerived(VARIANT_BOOL* derived) = 0;
  virtual HRESULT GetParent(IConfiguration** parent) = 0;
  // The assembly's root component in this configuration (null for parts and drawings).
  virtual HRESULT GetRootComponent3(VARIANT_BOOL resolve, IComponent2** root) = 0;
  // The configurations derived from this one (their parent is this one), in the document's
  // order; GetChildren fills up to `count` of them, each with a reference for the caller.
  virtual HRESULT GetChildrenCount(long* count) = 0;
  virtual HRESULT GetChildren(long count, IConfiguration** children) = 0;
};
