/*
 * Gives the host tests a throwaway folder, copies of the samples in it, and an application whose
 * shutdown is checked too. SetUp counts the live BSTRs before it creates the application; TearDown
 * shuts it down, expects one reference left, drops it and compares the count again. A string left
 * unfreed, or a reference still held on the application, thus fails the test in TearDown.
 * OpenSample works on copies, so the samples stay as they are.
 */
#include "platform/host/app/tests/HostFixture.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/win/RequestLog.h"

namespace halvory::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("HALVORY_TEST_TMP");
  fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
  fs::create_directories(root);
  std::string tmpl = (root / "host-XXXXXX").string();
  // mkdtemp writes the folder's final name over the X's in tmpl itself, so m_path is set only
  // after it succeeds.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed under " + root.string());
  m_path = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner rights come back first: a folder that a test made read-only could not be emptied.
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto& e : fs::recursive_directory_iterator(m_path, ec))
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(m_path, ec);
}

std::string SamplePath(const std::string& name) { return (fs::path(HALVORY_SAMPLES_DIR) / name).string(); }

std::string CopySample(const std::string& name, const TempDir& dir) {
  std::string to = dir.File(name);
  fs::copy_file(SamplePath(name), to, fs::copy_options::overwrite_existing);
  return to;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string Take(BSTR text) {
  std::string s = com::ToString(text);
  SysFreeString(text);
  return s;
}

com::ComPtr<IComponent2> Root(host::HostDocument* doc) {
  com::ComPtr<IConfiguration> cfg;
  doc->GetActiveConfiguration(cfg.Put());
  com::ComPtr<IComponent2> root;
  if (cfg) cfg->GetRootComponent3(VARIANT_TRUE, root.Put());
  return root;
}

std::vector<com::ComPtr<IComponent2>> Children(IComponent2* c) {
  long n = 0;
  c->GetChildrenCount(&n);
  std::vector<IComponent2*> raw(size_t(std::max(0L, n)), nullptr);
  if (n > 0) c->GetChildren(n, raw.data());
  std::vector<com::ComPtr<IComponent2>> out;
  // Attach takes over the reference that came with the pointer, without adding one.
  for (IComponent2* x : raw) out.push_back(com::ComPtr<IComponent2>::Attach(x));
  return out;
}

void HostTest::SetUp() {
  m_strings = SysLiveStringCount();
  m_app = host::CreateHostApplication();
}

void HostTest::TearDown() {
  platform::requestlog::ClearInjections();
  m_app->Shutdown();
  // The one reference expected is m_app's own.
  EXPECT_EQ(m_app->RefCount(), 1u) << "a reference on the application was not released";
  m_app.Reset();
  EXPECT_EQ(SysLiveStringCount(), m_strings) << "a BSTR was not freed";
}

host::HostDocument* HostTest::Open(const std::string& path, long* errors, long* warnings) {
  long e = 0, w = 0;
  std::string reason;
  host::HostDocument* d = m_app->Open(path, 0, host::kOpenSilent, "", e, w, reason);
  if (errors) *errors = e;
  if (warnings) *warnings = w;
  return d;
}

// Models already in the folder are kept, so a test can change a pin first and then open the
// assembly on it.
host::HostDocument* HostTest::OpenSample(const std::string& name) {
  // The assembly and the drawing find their models beside them.
  for (const char* model : {"bracket.crvprt", "pin.crvprt"})
    if (!fs::exists(m_dir.File(model))) CopySample(model, m_dir);
  return Open(CopySample(name, m_dir));
}

}  // namespace halvory::test
