// Shared pieces of the page tests: the stand-in host with a real part open, texts for host
// calls, a tool page that records every callback it hears, and a tool application whose
// language resources are a file the test writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/CCvApp.h"
#include "platform/host/app/HostObjects.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/host/app/tests/HostFixture.h"  // Bstr
#include "platform/testing/TestFolder.h"
#include "ui/qmPMPageCtrl.h"
#include "ui/qmPMPropPage.h"

namespace halvory::test {

// Ids of the recording page's controls.
enum PageIds : int {
  kGroupOptions = 100,
  kGroupResults = 101,
  kCheck = 110,
  kCombo = 111,
  kNumber = 112,
  kSelection = 113,
  kButton = 114,
  kOptionA = 115,
  kOptionB = 116,
  kText = 117,
  kList = 118,
  kSlider = 119,
  kLabel = 120,
  kTree = 121,
};

// A tool page with one control of most kinds; every callback appends a line to the log (which
// outlives the page, so a page deleted from a callback can still be followed).
class RecordingPage : public qmPMPropPage {
 public:
  RecordingPage(ICorvane* app, const CString& title, std::vector<std::string>& log,
                ISelectionMgr* selection = nullptr, bool build = true);
  ~RecordingPage() override;

  void Create(ICorvane* app) override;
  void OnAfterClose() override;
  int OnCloseReason1() override;
  void OnCloseReason2() override { Log("close 2"); }
  void OnCloseReason4() override { Log("close 4"); }
  void OnCloseReason5() override { Log("close 5"); }
  void OnHelpTopic() override { Log("help topic"); }
  void OnHelp(short* handled) override;
  void OnGroupExpand(int id, short expanded) override { Log("group expand", id, expanded); }
  void OnGroupCheck(int id, short checked) override;
  void OnCheckBoxChanged(int id, short checked) override;
  void OnOptionChanged(int id) override { Log("option", id); }
  void OnButtonPressed(int id) override;
  void OnTextChanged(int id, BSTR text) override { Log("text " + com::ToString(text), id); }
  void OnNumberChanged(int id, double value) override;
  void OnComboSelectionChanged(int id, int index) override;
  void OnListSelectionChanged(int id, int index) override { Log("list", id, index); }
  void OnSelectionListChanged(int id, int count) override;
  void OnSliderChanged(int id, double value) override;
  void OnControlEvent(int id) override { Log("control event", id); }
  void OnComboEditChanged(int id, BSTR text) override { Log("combo edit " + com::ToString(text), id); }
  void OnPageEvent() override { Log("page event"); }

  // What the page answers to close reason 1, and whether it deletes itself after closing.
  int m_nReason1Answer = 0;
  bool m_bDeleteOnClose = false;

  qmPMPageGroupCtrl m_options, m_results;
  qmPMPageCheckCtrl m_check;
  qmPMPageComboCtrl m_combo;
  qmPMPageLinNumCtrl m_number;
  qmPMPageSelectionBoxCtrl m_selection;
  qmPMPageBtnCtrl m_button;
  qmPMPageRadioBtnCtrl m_optionA, m_optionB;
  qmPMPageTextBoxCtrl m_text;
  qmPMPageListBoxCtrl m_list;
  qmPMPageSliderControl m_slider;
  qmPMPageLabelCtrl m_label;

 private:
  void Log(const std::string& what, int id = -1, double value = -1e300);
  std::vector<std::string>& m_log;
  bool m_bBuild;
};

// The host with a real part open (OCCT's crank arm, imported).
class PageHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  host::HostPropertyPage* HostPage(const std::string& title = {}) const;
  // The first `count` faces of the open part, as the host's entity interface.
  std::vector<com::ComPtr<IEntity>> Faces(size_t count) const;
  com::ComPtr<ISelectionMgr> Selection() const;

  com::ComPtr<host::HostApplication> m_app;
  host::HostDocument* m_doc = nullptr;
  long m_strings = 0;
  // Controls loaded from their own libraries count their texts in their own copy of the COM
  // layer, so a test that talks to them cannot balance this module's count.
  bool m_countStrings = true;
};

// Registers a control library (its class, ProgID and type library) as an installer would, and
// keeps the library loaded for the rest of the process, as a host that shows the control does.
// Registering alone would unload it again, and with it the state it made while registering.
HRESULT RegisterControlLibrary(const std::string& path);

// A tool application with nothing but a resource source: the resource file `json`, written to
// a folder of the test's own.
class ResourceApp : public CCvApp {
 public:
  explicit ResourceApp(const std::string& json, ICorvane* host = nullptr);
  ~ResourceApp() override;
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc*) const override { return nullptr; }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc*) const override { return nullptr; }

 private:
  TestFolder m_folder;
};

}  // namespace halvory::test
