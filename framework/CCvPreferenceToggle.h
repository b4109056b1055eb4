// Scope objects that change one host preference for the length of an operation and put the
// old value back. The owner calls Restore when the scope ends, on the error paths too.
#pragma once

struct ICorvane;
struct IModelDoc;

// One boolean user preference of the host application.
class CCvPreferenceToggle {
 public:
  CCvPreferenceToggle(ICorvane* app, long toggleId, bool newValue);
  void Restore();

 private:
  ICorvane* m_pApp;  // not owned
  long m_lToggleId;
  long m_lSavedValue = 0;
};

// One integer preference of a host document.
class CCvDocPreferenceValue {
 public:
  CCvDocPreferenceValue(IModelDoc* doc, long preferenceId, int newValue);
  void Restore();

 private:
  IModelDoc* m_pDoc;  // not owned
  long m_lPreferenceId;
  long m_lSavedValue = 0;
};
