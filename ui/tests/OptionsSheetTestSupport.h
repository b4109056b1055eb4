// Shared pieces of the tools' options-sheet tests: the modal sheet run with a script inside
// it, the dialog another tool's sheet is embedded in, and the views dialog's usual choice.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/UserAgent.h"
#include "ui/CAddViewInRep.h"

namespace halvory::test {

// The modal sheet made as its tool makes it (no parent, not embedded), opened on page `page`:
// `action` inside it, then `button`; `more` queues what the user is asked inside the sheet.
// Answers DoModal's result; what the script did not meet is a failure.
template <class Sheet>
INT_PTR RunOptionsSheet(int page, const std::function<void(Sheet&)>& action, int button,
                        const std::function<void(platform::ScriptedUserAgent&)>& more) {
  platform::ScriptedUserAgent used;
  used.ExpectDialog(platform::DialogScript().Do([&](CDialog& d) { action(static_cast<Sheet&>(d)); }).Click(button));
  if (more) more(used);
  platform::ScopedUserAgent scope(used);
  Sheet sheet(nullptr, false);
  sheet.SetActivePage(page);
  const INT_PTR result = sheet.DoModal();
  for (const std::string& p : used.Problems()) ADD_FAILURE() << p;
  return result;
}

// The options dialog of the document compare control as far as an embedded sheet sees it: a
// tab control (AFX_IDC_TAB_CONTROL) and a disabled Apply button (ID_APPLY_NOW).
inline bool CreateSheetHost(CDialog& outer) {
  platform::DialogTemplate t;
  t.caption = "Options";
  t.controls.push_back({AFX_IDC_TAB_CONTROL, platform::ControlKind::Tab, "", {}, {}, {}});
  t.controls.push_back({ID_APPLY_NOW, platform::ControlKind::Button, "Apply", {}, {"disabled"}, {}});
  return outer.CreateFromTemplate(t, nullptr);
}

// The report page's views dialog (template 145) emptied, Top and Left chosen (rows 6 and 8),
// then OK: "7,9,".
inline platform::DialogScript ChooseTopAndLeftViews() {
  return platform::DialogScript(145)
      .Do([](CDialog& dialog) {
        auto& d = static_cast<CAddViewInRep&>(dialog);
        d.SendMessage(WM_COMMAND, CAddViewInRep::IDC_REMOVE_ALL, 0);
        for (int i : {6, 8}) d.m_availableList.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        d.SendMessage(WM_COMMAND, CAddViewInRep::IDC_ADD, 0);
      })
      .Click(IDOK);
}

}  // namespace halvory::test
