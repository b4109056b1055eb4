// The standard views of a tool's report by id and by name: the id text ("%ld" of the host's
// view id 1 to 9) to the view's localised name, and back. The tools that offer the standard
// views in their reports fill the maps once, from the strings of their language library.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

namespace halvory::ui {

class ViewNameMaps {
 public:
  void Add(const CString& name, const CString& idText);
  // The out text stays unchanged for an unknown key.
  void GetIdByName(const CString& name, CString& idText) const;
  void GetNameById(const CString& idText, CString& name) const;
  // Fills both maps from the view-name strings of the tool's language library (made current
  // for the time of the call).
  void Build();
  // The same from the strings of `library`, for a deliverable whose application object is
  // not the framework's.
  void Build(HINSTANCE library);
  bool IsEmpty() const { return m_nameById.empty(); }

 private:
  void Fill();
  std::unordered_map<std::string, std::string> m_idByName;
  std::unordered_map<std::string, std::string> m_nameById;
};

}  // namespace halvory::ui
