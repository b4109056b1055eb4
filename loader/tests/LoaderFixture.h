// A test's own installation of the loader: a folder with a copy of libOstrelo.so, its language
// files and the chosen stand-in tool libraries and controls, a registry and a temporary folder
// of its own, and the stand-in host that loads the add-in as the host does.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/host/app/HostAddInUi.h"
#include "platform/host/app/HostObjects.h"
#include "platform/testing/TestFolder.h"

namespace halvory::test {

inline constexpr long kGroupId = 59536;

class Bstr {
 public:
  explicit Bstr(const std::string& text) : b(SysAllocStringFrom(text)) {}
  ~Bstr() { SysFreeString(b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR b;
};

class LoaderFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies the stand-ins ("Tolvane", "Parolex", ...) into the install folder.
  void Install(std::initializer_list<const char*> names);
  // The loader's folder, ending with '/'.
  std::string Folder() const { return m_install + "/"; }
  // The folder of help and language files of a language, beside the loader's folder.
  std::string LanguageFolder(const std::string& language) const {
    return *m_root / ("install folder/lang/" + language + "/");
  }
  std::string TempFolder() const { return m_temp + "/"; }
  // Registers the loader (its DllRegisterServer) and lets the host load it by its COM class.
  bool StartAddIn();
  void WithoutLanguageFiles() { m_withLanguage = false; }

  host::HostApplication& Host() { return *m_host; }
  host::HostAddInUi& Ui() { return m_host->AddInUi(); }
  long Cookie();
  host::HostCommandGroup* Group();
  long Enable(long itemId);
  bool Press(long itemId);
  IDispatch* AddInObject();
  // Calls a method of the add-in object by name, with arguments first-first.
  com::Variant Call(const std::string& method, std::initializer_list<com::Variant> args = {});
  // The log of a stand-in in the install folder ("" when it is not loaded).
  std::string FakeLog(const std::string& name);
  // Chooses an answer of a stand-in tool library in the install folder (see FakeTool.cpp).
  void FakeSet(const std::string& name, const char* key, int value);
  bool IsLoaded(const std::string& name);
  // A loader export, looked up in the loaded loader.
  void* LoaderExport(const char* name);
  // The pane view objects still open.
  std::vector<host::HostTaskpaneView*> OpenPanes() { return Ui().OpenPanes(); }
  // Fires the close event of the control in a pane.
  void FireClose(host::HostTaskpaneView* pane);
  std::string ControlLog(host::HostTaskpaneView* pane);

  std::unique_ptr<TestFolder> m_root;
  std::string m_install, m_temp;
  com::ComPtr<host::HostApplication> m_host;
  bool m_withLanguage = true;
  std::string m_savedTmp, m_savedRegistry;
};

}  // namespace halvory::test
