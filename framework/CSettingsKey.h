// A node of a settings tree: one registry key (its full path below the root key) holding
// typed values (CSettingsValue) and further nodes. A tool derives its settings class from
// CSettingsKey, adds every value with its default in the constructor, loads the tree at start
// and saves it at the end; a value missing from the registry keeps its default.
//
// Children are kept newest first: every walk (find, load, save) meets a child added later
// before one added earlier.
#pragma once

#include <list>

#include "framework/CSettingsValue.h"
#include "platform/win/Registry.h"

class CSettingsKey : public CObject {
  DECLARE_SERIAL(CSettingsKey)

 public:
  using ChildList = std::list<CObject*>;

  CSettingsKey();
  CSettingsKey(const CString& name, const CString& path);
  ~CSettingsKey() override;
  CSettingsKey(const CSettingsKey&) = delete;
  CSettingsKey& operator=(const CSettingsKey&) = delete;

  const CString& GetName() const { return m_strName; }
  const CString& GetPath() const { return m_strPath; }

  // Takes ownership of child (a CSettingsKey or a CSettingsValue).
  void AddChild(CObject* child);
  static void DeleteAll(ChildList& list);
  HKEY SetRootKey(HKEY root);

  void AddStringValue(const CString& name, const CString& value);
  void AddShortValue(const CString& name, short value);
  void AddIntValue(const CString& name, int value);
  void AddColorValue(const CString& name, COLORREF value);
  void AddDoubleValue(const CString& name, double value);
  void AddPointValue(const CString& name, const CPoint& value);
  void AddRectValue(const CString& name, const CRect& value);

  // Depth-first, case-sensitive; null when there is none.
  CSettingsKey* FindKey(const CString& name);
  CSettingsValue* FindValue(const CString& name);

  // In memory only. An unknown name, or a value declared with another type, leaves out
  // unchanged, respectively changes nothing.
  void GetValue(const CString& name, short& out);
  void GetValue(const CString& name, int& out);
  void GetValue(const CString& name, COLORREF& out);
  void GetValue(const CString& name, double& out);
  void GetValue(const CString& name, CString& out);
  void GetValue(const CString& name, CPoint& out);
  void GetValue(const CString& name, CRect& out);
  void SetValue(const CString& name, const CString& value);
  void SetValue(const CString& name, short value);
  void SetValue(const CString& name, int value);
  void SetValue(const CString& name, COLORREF value);
  void SetValue(const CString& name, double value);
  void SetValue(const CString& name, const CPoint& value);
  void SetValue(const CString& name, const CRect& value);

  // Opens the node's key, creating it when missing; 0 on failure. The caller closes it.
  HKEY OpenKey();
  // Read every value of the tree from / write it to the registry; always 1 (a value that
  // cannot be read keeps its current value).
  int LoadFromRegistry();
  int SaveToRegistry();

 private:
  template <class V, class T>
  void Get(const CString& name, T& out);
  template <class V, class T>
  void Set(const CString& name, const T& value);

  CString m_strName;
  CString m_strPath;
  HKEY m_hRoot;
  ChildList m_children;
};

// The registry key below which every tool keeps its settings node.
inline constexpr const char* kHalvorySettingsRoot = "Software\\Corvane\\CORVANE 2020\\Halvory";

// The key "CommonSettings" below it that every tool shares (units, file preview, report folder).
inline CString HalvoryCommonSettingsPath() { return CString(kHalvorySettingsRoot) + "\\CommonSettings"; }
