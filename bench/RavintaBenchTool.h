// What the find/replace tool's benchmarks start with: the stand-in host and the tool's
// application started on it, as the loader starts them, and the models they measure opened
// silently with the tool told of each.
#pragma once

#include <cstdio>
#include <string>

#include "featurefind/qmrvnApp.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::bench {

struct RavintaBenchTool {
  RavintaBenchTool() : app(host::CreateHostApplication()), tool(new qmrvnApp) { tool->Init(app.Get()); }
  RavintaBenchTool(const RavintaBenchTool&) = delete;
  RavintaBenchTool& operator=(const RavintaBenchTool&) = delete;

  // The file opened silently and the tool told of it; null (the reason said on stderr) when it
  // does not open. The host's error bits of the open go to `errorsOut` when given.
  host::HostDocument* Open(const std::string& path, long* errorsOut = nullptr) {
    long errors = 0, warnings = 0;
    std::string reason;
    host::HostDocument* doc = app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    if (!doc) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
      return nullptr;
    }
    if (errorsOut) *errorsOut = errors;
    tool->OnDocOpenNotify(CString(path));
    return doc;
  }
  // A new part kept open beside the measured ones: the main window goes only with the last
  // document.
  void KeepSecondDocument() { app->NewDocument(1, second.Put()); }

  com::ComPtr<host::HostApplication> app;
  // Deletes itself when the host closes (OnAppDestroyNotify).
  qmrvnApp* tool;
  com::ComPtr<IModelDoc2> second;
};

}  // namespace halvory::bench
