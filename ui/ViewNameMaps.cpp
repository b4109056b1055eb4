/*
 * Fills a two-way lookup between the localised names of the standard views and their ids, kept as
 * decimal text. Both Build forms hold a resource scope while Fill runs, because LoadResString
 * reads from the current resource module.
 */
#include "ui/ViewNameMaps.h"

#include "framework/CResHandleScope.h"
#include "ui/ResourceStrings.h"

namespace halvory::ui {

namespace {

// The standard views: the host's view id and the string that names it.
struct StandardView {
  long id;
  int stringId;
};
constexpr StandardView kStandardViews[] = {{1, 171}, {2, 168}, {3, 173}, {4, 174}, {5, 175},
                                           {6, 169}, {7, 172}, {8, 176}, {9, 170}};

}  // namespace

void ViewNameMaps::Add(const CString& name, const CString& idText) {
  // A repeated name keeps only its last id here, while the other map still has an entry for each
  // id.
  m_idByName[name.str()] = idText.str();
  m_nameById[idText.str()] = name.str();
}

void ViewNameMaps::GetIdByName(const CString& name, CString& idText) const {
  auto it = m_idByName.find(name.str());
  // An unknown name leaves idText as the caller set it.
  if (it != m_idByName.end()) idText = it->second.c_str();
}

void ViewNameMaps::GetNameById(const CString& idText, CString& name) const {
  auto it = m_nameById.find(idText.str());
  if (it != m_nameById.end()) name = it->second.c_str();
}

void ViewNameMaps::Build() {
  CResHandleScope scope;
  Fill();
}

void ViewNameMaps::Build(HINSTANCE library) {
  CResHandleScope scope(library);
  Fill();
}

void ViewNameMaps::Fill() {
  for (const StandardView& view : kStandardViews) {
    CString idText;
    idText.Format("%ld", view.id);
    Add(LoadResString(view.stringId), idText);
  }
}

}  // namespace halvory::ui
