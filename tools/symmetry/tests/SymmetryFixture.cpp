/*
 * Builds the surroundings a symmetry test runs in and reads back what the tool left in the
 * registry and in its reports. SetUp fills an install folder, loads the loader from it, deletes
 * the tool's settings key and creates the host, but does not start the tool: a test calls
 * StartTool for that, and TearDown ends it. Sample and generated documents are written to the
 * test's own folder, and those to be opened go through Open, which records a failure and still
 * returns. The registry helpers all work on one key under the current user.
 */
#include "tools/symmetry/tests/SymmetryFixture.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pln.hxx>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "framework/CSettingsKey.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/ICorvane.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/IModelDoc.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "samples/MirrorAssembly.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "treecontrol/KetrovaIds.h"
#include "ui/HtmlText.h"

namespace fs = std::filesystem;

namespace halvory::test {

namespace {

const std::string kToolKey = std::string(kHalvorySettingsRoot) + "\\Mirelle";

}  // namespace

std::vector<std::string> ReportTableRows(const std::string& pagePath) {
  std::ifstream in(pagePath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> rows;
  // A file that could not be opened leaves the bytes empty, so it ends here too, with no rows.
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return rows;
  const std::string html = halvory::ui::FromUtf16LE(std::string_view(bytes).substr(2));
  // The lazy match stops at the nearest closing tag, so two rows are not taken as one, and [\s\S]
  // also crosses line breaks, which a dot would not. Only a bare tr tag opens a row, while td may
  // carry attributes.
  static const std::regex row("<tr>([\\s\\S]*?)</tr>", std::regex::icase);
  static const std::regex cell("<td[^>]*>([\\s\\S]*?)</td>", std::regex::icase);
  static const std::regex tag("<[^>]*>");
  const std::sregex_iterator end;
  for (std::sregex_iterator r(html.begin(), html.end(), row); r != end; ++r) {
    // The cell iterator keeps positions inside this string, so it must be a named copy that
    // outlives the inner loop.
    const std::string inside = (*r)[1];
    std::string joined;
    bool first = true;
    for (std::sregex_iterator c(inside.begin(), inside.end(), cell); c != end; ++c) {
      std::string text = std::regex_replace(std::string((*c)[1]), tag, "");
      text.erase(0, text.find_first_not_of(" \r\n\t"));
      // For blank text the search gives npos, and npos + 1 wraps to 0, so the erase leaves an
      // empty string.
      text.erase(text.find_last_not_of(" \r\n\t") + 1);
      // Cells "Unique faces" and " 1 " give "Unique faces|1". The flag, not an empty joined text,
      // decides on the bar, so an empty first cell still gives "|1".
      joined += (first ? "" : "|") + text;
      first = false;
    }
    // A row without td cells is kept as an empty string.
    rows.push_back(joined);
  }
  return rows;
}

// The caller gives up the BSTR and must not use it afterwards; the text is copied out before the
// free.
std::string TakeText(BSTR text) {
  std::string s = com::ToString(text);
  SysFreeString(text);
  return s;
}

void DeleteToolKey() { RegDeleteKey(HKEY_CURRENT_USER, kToolKey.c_str()); }

// The value is written only on success, so the caller's own default survives a missing key or
// entry.
bool ReadRegistryInt(const char* name, int& value) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kToolKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, data = 0, size = sizeof(data);
  const bool ok = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (ok) value = int(data);
  return ok;
}

bool ReadRegistryString(const char* name, std::string& value) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kToolKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // Zero filling ends the text even when the stored bytes are shorter than the buffer and carry no
  // terminator.
  char data[512] = {};
  DWORD type = 0, size = sizeof(data);
  const bool ok = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (ok) value = data;
  return ok;
}

// Both a missing key and an empty one answer 0; keyExists tells them apart.
int RegistryValueCount(bool& keyExists) {
  HKEY key = nullptr;
  keyExists = RegOpenKeyEx(HKEY_CURRENT_USER, kToolKey.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (!keyExists) return 0;
  DWORD values = 0;
  RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                  nullptr);
  RegCloseKey(key);
  return int(values);
}

void SymmetryTest::SetUp() {
  // The install folder: the stand-in loader, and the tool's language file in lang/english.
  const fs::path install = InstallFolder();
  // The folders come first because copy_file does not create them.
  fs::create_directories(install / "lang" / "english" / "images" / "mirelle");
  fs::copy_file(HALVORY_TEST_LOADER, install / "libOstrelo.so", fs::copy_options::overwrite_existing);
  const fs::path lang = fs::path(HALVORY_SOURCE_DIR) / "lang" / "english";
  fs::copy_file(lang / "MirelleResu.json", install / "lang" / "english" / "MirelleResu.json");
  for (const auto& entry : fs::directory_iterator(lang / "images" / "mirelle"))
    fs::copy_file(entry.path(), install / "lang" / "english" / "images" / "mirelle" / entry.path().filename());
  m_loader = LoadLibrary((install / "libOstrelo.so").c_str());
  ASSERT_NE(m_loader, nullptr) << platform::ModuleLastError();
  DeleteToolKey();
  m_agentScope = new platform::ScopedUserAgent(m_agent);
  m_host = host::CreateHostApplication();
}

void SymmetryTest::TearDown() {
  platform::requestlog::ClearInjections();
  // The tool ends while the host is still alive; the loader is freed only after the host is
  // released.
  EndTool();
  m_host->Shutdown();
  m_host.Reset();
  delete m_agentScope;
  if (m_loader) FreeLibrary(static_cast<HMODULE>(m_loader));
  DeleteToolKey();
  // The variable belongs to the process, so a language set by one test would otherwise reach the
  // next.
  unsetenv("HALVORY_HOST_LANGUAGE");
}

// A failed ASSERT leaves only this method; the calling test goes on.
void SymmetryTest::RegisterPageControls() {
  // Written by the test's own registry layer: the libraries keep the registry of the first
  // test that loaded them.
  ASSERT_EQ(com::RegisterInprocServer(CLSID_Ketrova, kKetrovaProgId, "Ketrova Control",
                                      HALVORY_INSTALL_DIR "/libKetrova.ocx.so"),
            S_OK);
  ASSERT_EQ(com::RegisterInprocServer(com::Guid("{5B0E2F31-7A44-4C8B-9D1E-3C6A2B7F9E01}"), "SPECTROL1.Spectrol1Ctrl.28",
                                      "Spectrol colour chooser", MIRELLE_SPECTROL),
            S_OK);
}

int SymmetryTest::StartTool() { return MirelleStart(m_host.Get()); }

void SymmetryTest::EndTool() {
  // The check lets TearDown call this for a test that never started the tool.
  if (g_pToolApp) g_pToolApp->OnAppDestroyNotify();
}

host::HostDocument* SymmetryTest::Open(const std::string& path) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value; callers
  // must handle null.
  EXPECT_NE(doc, nullptr) << path << ": " << reason;
  return doc;
}

host::HostDocument* SymmetryTest::OpenSample(const std::string& name) { return Open(CopySample(name)); }

std::string SymmetryTest::CopySample(const std::string& name) {
  const std::string copy = m_dir / name;
  fs::copy_file(fs::path(HALVORY_BINARY_DIR) / "samples" / name, copy, fs::copy_options::overwrite_existing);
  return copy;
}

host::HostDocument* SymmetryTest::OpenAssemblySample() {
  // The parts are put beside the assembly before it is opened.
  CopySample("bracket.crvprt");
  CopySample("pin.crvprt");
  return OpenSample("bracket-pin.crvasm");
}

host::HostDocument* SymmetryTest::OpenMirrorAssemblySample() {
  std::string assembly;
  for (const auto& [name, model] : samples::MirrorAssemblyFiles()) {
    const std::string path = m_dir / name;
    const host::FileResult written = host::WriteDocumentFile(path, model);
    EXPECT_TRUE(written.ok) << path << ": " << written.message;
    // The last path written is the one opened, so the list must end with the assembly.
    assembly = path;
  }
  return Open(assembly);
}

std::string SymmetryTest::WritePart(const std::string& name, int solids, int sheets, int hiddenSolids) {
  PartFile part;
  for (int i = 0; i < solids; ++i) {
    // Boxes are 0.04 wide and start 0.1 apart, so neighbours never touch.
    const int b = part.AddBody(BRepPrimAPI_MakeBox(gp_Pnt(0.1 * i, 0, 0), 0.04, 0.03, 0.02).Shape(), "Box" + std::to_string(i));
    part.AddBodyFeature("Boss", "Boss" + std::to_string(i), b);
    // Hiding counts from the end: with three solids and one hidden, only i = 2 passes.
    if (i >= solids - hiddenSolids) part.Model().bodies[size_t(b)].hidden = true;
  }
  for (int i = 0; i < sheets; ++i) {
    // Sheets start at height 0.1, above the boxes' top at 0.02, and lie 0.05 apart.
    gp_Pln plane(gp_Pnt(0, 0, 0.1 + 0.05 * i), gp::DZ());
    const int b = part.AddBody(BRepBuilderAPI_MakeFace(plane, 0, 0.04, 0, 0.03).Shape(), "Sheet" + std::to_string(i));
    part.AddBodyFeature("Imported", "Sheet" + std::to_string(i), b);
  }
  const std::string path = m_dir / name;
  part.Write(path);
  return path;
}

qmmrlDoc* SymmetryTest::ActiveToolDoc() {
  if (!g_pToolApp) return nullptr;
  // The tool's own active document is tried first; only when that is no qmmrlDoc is the host's
  // active document handed to SetCurrentDoc. Null means the tool is not started or no such
  // document was found.
  if (auto* doc = dynamic_cast<qmmrlDoc*>(g_pToolApp->GetActiveDoc())) return doc;
  IModelDoc* active = nullptr;
  m_host->GetActiveDoc(&active);
  return active ? dynamic_cast<qmmrlDoc*>(g_pToolApp->SetCurrentDoc(active)) : nullptr;
}

}  // namespace halvory::test
