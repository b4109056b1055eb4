// An application object of the framework on a fresh stand-in host, with its own temporary
// folder (TMPDIR points into the test's folder, so temporary copies land there), and model
// files made by the host itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvPartDoc.h"
#include "framework/CvToolApp.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/HostObjects.h"
#include "platform/testing/TestFolder.h"

namespace halvory::test {

// A deliverable's application: wraps every document type. With tracking off it ignores the
// host's open, new and activation events (as a tool may), so that only explicit calls move
// its current document.
class ServicesTestApp : public CCvApp {
 public:
  bool m_bTrackHost = true;
  CString m_strBaseName = "Abc";

  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override { return new CCvPartDoc(doc); }
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override { return new CCvAssemblyDoc(doc, false); }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override { return new CCvDrawingDoc(doc); }
  CString GetModuleBaseName() override { return m_strBaseName; }
  int OnDocOpenNotify(const CString& name) override { return m_bTrackHost ? CCvApp::OnDocOpenNotify(name) : 1; }
  int OnDocNewNotify(IDispatch* doc, long type) override { return m_bTrackHost ? CCvApp::OnDocNewNotify(doc, type) : 1; }
  int OnActiveDocChangeNotify() override { return m_bTrackHost ? CCvApp::OnActiveDocChangeNotify() : 1; }
  bool HasToolbarBitmaps() const { return !m_bmpSmallToolbar.IsEmpty() && !m_bmpLargeToolbar.IsEmpty(); }
};

class AppServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strings = SysLiveStringCount();
    m_temp = m_folder / "temp";
    std::filesystem::create_directories(m_temp);
    m_tempSetting.emplace(m_temp);
    m_host = host::CreateHostApplication();
    m_app = new ServicesTestApp;
    m_app->Init(m_host.Get());
    SetToolApp(m_app);
  }

  void TearDown() override {
    platform::requestlog::ClearInjections();
    SetToolApp(nullptr);
    if (m_app) m_app->Terminate();
    m_host->Shutdown();
    EXPECT_EQ(m_host->RefCount(), 1u) << "a reference on the host application was not released";
    m_host.Reset();
    m_tempSetting.reset();
    EXPECT_EQ(SysLiveStringCount(), m_strings) << "a BSTR was not freed";
  }

  // A model file of the given type, saved by the host at path and closed again.
  std::string MakeModel(long type, const std::string& path) {
    IModelDoc2* doc = nullptr;
    EXPECT_EQ(m_host->NewDocument(type, &doc), S_OK);
    if (!doc) return path;
    long errors = 0, warnings = 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->SaveAs4(BstrArg(path.c_str()), 0, &errors, &warnings, &ok);
    EXPECT_TRUE(ok) << path << ": errors " << errors;
    doc->Release();
    m_host->CloseDoc(BstrArg(path.c_str()));
    return path;
  }

  TestFolder m_folder;
  std::string m_temp;  // the system's temporary folder for this test
  std::optional<TempFolderSetting> m_tempSetting;
  com::ComPtr<host::HostApplication> m_host;
  ServicesTestApp* m_app = nullptr;

 private:
  long m_strings = 0;
};

}  // namespace halvory::test
