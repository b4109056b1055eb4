// A stand-in host with one part for the report-image tests: a block made by the host's
// modeller (x [-20, 20], y [-10, 10], z [-10, 0]) in a colour of the test's choice, and a
// report to picture it in.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/host/IModeler.h"
#include "platform/host/app/HostObjects.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {

class ModelPart {
 public:
  ModelPart(const std::string& folder, const double colour[3]) : m_app(host::CreateHostApplication()) {
    com::ComPtr<IModeler> modeler;
    EXPECT_EQ(platform::CreateModeler(modeler.Put()), S_OK);
    const double values[9] = {0, 0, 0, 0, 0, 1, 40, 20, 10};
    com::ComPtr<IBody2> block;
    EXPECT_EQ(modeler->ICreateBodyFromBox(values, block.Put()), S_OK);
    std::string brep;
    EXPECT_EQ(platform::BodyToBrepText(block.Get(), &brep), S_OK);
    const std::string file = folder + "/block.brep";
    std::ofstream(file, std::ios::binary) << brep;
    long errors = 0, warnings = 0;
    std::string reason;
    m_doc = m_app->Open(file, host::kDocPart, 0, "", errors, warnings, reason);
    EXPECT_NE(m_doc, nullptr) << reason;
    if (!m_doc) return;
    const double display[9] = {colour[0], colour[1], colour[2], 1, 1, 0.5, 0.3, 0, 0};
    m_doc->SetMaterialPropertyValues(display);
    VARIANT_BOOL ok = VARIANT_FALSE;
    BSTR view = SysAllocStringFrom("*Isometric");
    m_doc->ShowNamedView2(view, -1, &ok);
    SysFreeString(view);
  }
  ~ModelPart() {
    if (m_app) m_app->Shutdown();
  }
  ModelPart(const ModelPart&) = delete;
  ModelPart& operator=(const ModelPart&) = delete;

  IModelDoc* Document() const { return m_doc ? m_doc->AsModelDoc() : nullptr; }

 private:
  com::ComPtr<host::HostApplication> m_app;
  host::HostDocument* m_doc = nullptr;
};

// The block part and a report repository of the test's own (its folder, stored under a
// settings key of its own); the deliverable's report state is reset before and after.
class ModelReport {
 public:
  explicit ModelReport(const double colour[3]) : m_part(m_folder.Path(), colour) {
    m_key.SetFolder(m_folder.Path());
  }

  // Starts the report `name` in the repository: writer, location and folders.
  ::testing::AssertionResult Start(const char* name) {
    CreateReportWriter(m_key.Key(), "Geometry Check");
    if (InitReportLocation(m_key.Key(), name) != 1)
      return ::testing::AssertionFailure() << "report " << name << " exists already";
    if (!CreateReportFolders("fail %s")) return ::testing::AssertionFailure() << "no report folders";
    return ::testing::AssertionSuccess();
  }

  IModelDoc* Document() const { return m_part.Document(); }
  const TestFolder& Folder() const { return m_folder; }

 private:
  ReportStateGuard m_guard;
  TestSettingsKey m_key;
  TestFolder m_folder;
  ModelPart m_part;
};

}  // namespace halvory::test
