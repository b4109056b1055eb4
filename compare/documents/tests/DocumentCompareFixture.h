// The document compare control's tests: a tool application named as the control's, with a
// stand-in loader in a folder of the test's own and the control's language file beside it, a
// message map of the test's texts published as the control's, and one document wrapper of each
// kind from the stand-in host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compare/documents/modProperty.h"
#include "framework/CCvModelDoc.h"
#include "framework/qmMessageMap.h"
#include "framework/tests/AppServicesFixture.h"
#include "framework/tests/TestLoaderFolder.h"
#include "platform/testing/TestRegistry.h"

class qmprxApp;
class qmprxDoc;

namespace halvory::test {

// The messages the tests name items and comparisons with.
class TestPrxMessages : public qmMessageMap {
 public:
  bool LoadMessages() override;
};

enum TestPrxMessage {
  kMsgSheets = 3001,     // "Sheets"
  kMsgProperties = 3002, // "Custom properties"
  kMsgUnits = 3003,      // "Length unit"
  kMsgDetail = 3004,     // "Detail"
  kMsgColour = 3005,     // "Colour scheme"
  kMsgHidden = 3006,     // "Hidden lines"
};

class DocumentCompareTest : public AppServicesTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new host document of the type (1 part, 2 assembly, 3 drawing), wrapped; the test owns it.
  CCvModelDoc* NewDoc(long type);
  // The framework's wrapper of the document's kind (part, assembly or drawing), taking over the
  // caller's reference; the test owns it.
  static CCvModelDoc* Wrap(IModelDoc* doc);
  // A file opened silently in the host (no wrapper made); null (and a failure) when it does not
  // open.
  host::HostDocument* OpenInHost(const std::string& path);
  // The document of a file opened silently, wrapped; null (and a failure) when it does not open.
  CCvModelDoc* OpenDoc(const std::string& path);
  // A copy of a generated sample in the test's folder; its path.
  std::string CopySample(const std::string& name);

  // Two groups built, read and compared as the property sets do: the score, then the records
  // when the score is at least 0 and below 1 (the second comparison must give the same score).
  struct Outcome {
    double score = 0;
    modPropertyDiff diff;
    ~Outcome();
  };
  static void Run(modProperty& a, modProperty& b, Outcome& out);

  std::unique_ptr<TestLoaderFolder> m_loader;
  // Set before SetUp: the control's own language file (its templates and texts) instead of the
  // tests' two strings.
  bool m_bControlLanguage = false;
  TestPrxMessages m_messages;
  CCvModelDoc* m_part = nullptr;
  CCvModelDoc* m_part2 = nullptr;
  CCvModelDoc* m_assembly = nullptr;
  CCvModelDoc* m_drawing = nullptr;

 private:
  qmMessageMap* m_previousMap = nullptr;
};

// The same with the control's application object started on the host (after the documents the
// test opens first), a registry of the test's own and the language files of the feature and
// geometry compare tools beside the control's, so that their applications can start too.
class DocumentCompareAppTest : public DocumentCompareTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The control's application, started; its message map gives way to the test's own again.
  qmprxApp* StartApp();
  // Terminates the comparison tools' applications that were started, then the control's.
  void EndApp();
  // The feature compare tool's and the geometry compare tool's applications, started.
  void StartCompareTools();
  // A sample copied into the test's folder and opened in the host (no wrapper made).
  host::HostDocument* OpenSample(const std::string& name);
  // The control's document object of a host document; null when it has none.
  qmprxDoc* DocOf(IModelDoc* doc);
  qmprxDoc* DocOf(host::HostDocument* doc);

  std::unique_ptr<ScopedTestRegistry> m_registry;
  qmprxApp* m_prx = nullptr;
  bool m_toolsStarted = false;
};

}  // namespace halvory::test
