// The document compare control's tests: a tool application named as the control's, with a
// stand-in loader in a folder of the test's own and the control's language file beside it, a
// message map of the test's texts published as the control's, and one document wrapper of each
// kind from the stand-in host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/CCvModelDoc.h"
#include "framework/qmMessageMap.h"
#include "framework/tests/AppServicesFixture.h"
#include "framework/tests/TestLoaderFolder.h"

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

  std::unique_ptr<TestLoaderFolder> m_loader;
  TestPrxMessages m_messages;
  CCvModelDoc* m_part = nullptr;
  CCvModelDoc* m_part2 = nullptr;
  CCvModelDoc* m_assembly = nullptr;
  CCvModelDoc* m_drawing = nullptr;

 private:
  qmMessageMap* m_previousMap = nullptr;
};

}  // namespace halvory::test
