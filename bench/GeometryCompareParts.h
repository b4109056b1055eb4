// Parts for the geometry compare benches: plates with grids of holes (samples/HolePlates.h) and
// part files of any shapes for the stand-in host.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "compare/geometry/CAddInApp.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"
#include "samples/HolePlates.h"

namespace halvory::bench {

using halvory::samples::CellPlate;
using halvory::samples::HoleGrid;
using halvory::samples::HolePlate;
using halvory::samples::PlateHole;

// A part file of the shape's bodies (ShapePartModel) in the folder; answers its path.
inline std::string WritePart(const std::filesystem::path& folder, const std::string& name, const TopoDS_Shape& shape) {
  const std::string path = (folder / name).string();
  const halvory::host::FileResult written = halvory::host::WriteDocumentFile(path, halvory::samples::ShapePartModel(shape));
  if (!written.ok) std::fprintf(stderr, "%s: %s\n", path.c_str(), written.message.c_str());
  return path;
}

// The tool started in a host of its own, with a registry in the bench's folder: the install
// folder's loader and language file must be built. Start's answer says whether it ran.
class BenchTool {
 public:
  bool Start(const std::filesystem::path& folder, const char* installDir) {
    if (!LoadLibrary((std::string(installDir) + "/Ostrelo.dll").c_str())) {
      std::fprintf(stderr, "the install folder's loader is missing: build the suite first\n");
      return false;
    }
    std::filesystem::create_directories(folder);
    setenv("HALVORY_REGISTRY", (folder / "registry.sqlite").c_str(), 1);
    app = halvory::host::CreateHostApplication();
    m_pTheApp = new CAddInApp(app.Get());
    if (!m_pTheApp->Start()) {
      std::fprintf(stderr, "the tool did not start: is its language file installed?\n");
      return false;
    }
    return true;
  }
  void End() {
    if (m_pTheApp) m_pTheApp->OnAppExitNotify();
    if (app) app->Shutdown();
  }

  halvory::com::ComPtr<halvory::host::HostApplication> app;

 private:
  halvory::platform::DefaultUserAgent m_agent;
  halvory::platform::ScopedUserAgent m_scope{m_agent};
};

// Opens both part files in the host and finds the tool's wrappers; false (the reason given)
// when one cannot be opened.
struct OpenedPair {
  halvory::host::HostDocument* docA = nullptr;
  halvory::host::HostDocument* docB = nullptr;
  CAddInDoc* doc1 = nullptr;
  CAddInDoc* doc2 = nullptr;
  std::string reason;
};

inline bool OpenPair(halvory::host::HostApplication& app, const std::string& a, const std::string& b, OpenedPair& out) {
  long errors = 0, warnings = 0;
  out.docA = app.Open(a, 0, halvory::host::kOpenSilent, "", errors, warnings, out.reason);
  out.docB = app.Open(b, 0, halvory::host::kOpenSilent, "", errors, warnings, out.reason);
  out.doc1 = out.docA && m_pTheApp ? m_pTheApp->FindDoc(out.docA->AsModelDoc()) : nullptr;
  out.doc2 = out.docB && m_pTheApp ? m_pTheApp->FindDoc(out.docB->AsModelDoc()) : nullptr;
  return out.doc1 && out.doc2;
}

}  // namespace halvory::bench
