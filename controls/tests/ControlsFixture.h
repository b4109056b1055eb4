// Shared pieces of the controls tests: the stand-in host with a new part, a tool application
// that answers the host and has a language file of its own, and the dialog resources the
// edits and resizable dialogs are built from (the current resource source).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/CCvApp.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/testing/TestFolder.h"

namespace halvory::test {

inline constexpr double kPi = 3.14159265358979323846;

// Resource ids of the tests.
enum ControlsIds : int {
  kLengthMessage = 2810,
  kAngleMessage = 2809,
  kHostileMessage = 2900,  // a format with conversions besides its two %s
  kEditDialog = 500,
  kLengthEditId = 1001,
  kSpinId = 1002,
  kSliderId = 1003,
  kAngleEditId = 1004,
  kPlainEditId = 1005,
  kOtherEditId = 1006,
  kResizeDialog = 600,
  kNumberMessage = 2811,
  kToolHostileMessage = 2901,
  kGroupDialog = 700,
  kLenEditId = 1201,
  kLenSpinId = 1202,
  kLenButtonId = 1203,
  kLenLabelId = 1204,
  kNumEditId = 1211,
  kNumSpinId = 1212,
  kNumButtonId = 1213,
  kNumLabelId = 1214,
  kGroupOtherId = 1221,
};

// A tool application with the host and a language file; made the deliverable's application.
class ControlsToolApp : public CCvApp {
 public:
  ControlsToolApp(ICorvane* host, const std::string& json);
  ~ControlsToolApp() override;
  // Part documents get the framework's part wrapper (the current document of the tool).
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override;
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc*) const override { return nullptr; }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc*) const override { return nullptr; }
  // The folder of the language file (pictures it names are looked for here).
  const std::string& Folder() const { return m_folder.Path(); }

 private:
  TestFolder m_folder;
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  long Pref(long id) const;
  void SetPref(long id, long value) const;
  IModelDoc* Doc1() const;

  com::ComPtr<host::HostApplication> m_host;
  com::ComPtr<IModelDoc2> m_doc;
  std::unique_ptr<ControlsToolApp> m_app;
  TestFolder m_folder;
  HINSTANCE m_dialogResources = nullptr;
  HINSTANCE m_previousResources = nullptr;
};

}  // namespace halvory::test
