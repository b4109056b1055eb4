// The control's text lookups: message texts with and without the map, mapped message numbers,
// resource strings with the resource module left as it was found, and the help file's path.
#include <gtest/gtest.h>

#include <fstream>

#include "compare/documents/TextLookup.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "framework/CResHandleScope.h"
#include "platform/lang/ResourceLibrary.h"

namespace halvory::test {
namespace {

class UnitLabels : public qmResMap {
 public:
  bool Fill() override {
    SetAt(0, kMsgUnits);  // a message the map holds
    SetAt(1, 4711);       // a message the map lacks
    SetAt(2, -1);         // deliberately without a text
    return true;
  }
};

using TextLookupTest = DocumentCompareTest;

TEST_F(TextLookupTest, MessageAndMappedTexts) {
  UnitLabels labels;
  labels.Fill();
  const struct {
    const char* what;
    bool withMessageMap;
    const qmResMap* map;
    int number;
    const char* text;
    long lookups;  // of the message map
  } cases[] = {
      {"mapped message", true, &labels, 0, "Length unit", 1},
      {"mapped to a message the map lacks", true, &labels, 1, "", 1},
      {"mapped to -1", true, &labels, 2, "", 0},
      {"a number the map lacks", true, &labels, 3, "", 0},
      {"no resource map", true, nullptr, 0, "", 0},
      {"no message map", false, &labels, 0, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_pSRVMsgMap = c.withMessageMap ? &m_messages : nullptr;
    const long before = m_messages.GetLookupCount();
    EXPECT_EQ(GetMappedMessageText(c.number, c.map), c.text);
    EXPECT_EQ(m_messages.GetLookupCount() - before, c.lookups);
  }
  g_pSRVMsgMap = nullptr;
  EXPECT_EQ(GetMessageText(kMsgUnits), "") << "a text without a message map";
  g_pSRVMsgMap = &m_messages;
  EXPECT_EQ(GetMessageText(kMsgUnits), "Length unit");
  EXPECT_EQ(GetMessageText(4711), "");
}

TEST_F(TextLookupTest, ResourceStringsLeaveTheModuleAsFound) {
  // The host's own resources are current when the control is called.
  std::ofstream(m_folder / "host.json") << R"({"strings": {"77": "host"}})";
  HINSTANCE hostResources = platform::LoadResourceLibrary(m_folder / "host.json");
  ASSERT_TRUE(hostResources);
  HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(hostResources);
  EXPECT_EQ(LoadPrxToolString(77), "Document Compare");
  EXPECT_EQ(LoadPrxToolString(78), "") << "a string the library lacks";
  EXPECT_EQ(AfxGetResourceHandle(), hostResources);
  {
    // Called from code that made the language library current already.
    CResHandleScope outer;
    ASSERT_EQ(AfxGetResourceHandle(), m_app->GetResourceHandle());
    EXPECT_EQ(LoadPrxToolString(77), "Document Compare");
    EXPECT_EQ(AfxGetResourceHandle(), m_app->GetResourceHandle());
    EXPECT_EQ(GetPrxHelpFilePath(), CString((m_folder / "X/lang/english/Parolex.chm").c_str()));
    EXPECT_EQ(AfxGetResourceHandle(), m_app->GetResourceHandle());
  }
  EXPECT_EQ(AfxGetResourceHandle(), hostResources);
  EXPECT_EQ(GetPrxHelpFilePath(), CString((m_folder / "X/lang/english/Parolex.chm").c_str()));
  EXPECT_EQ(AfxGetResourceHandle(), hostResources);
  AfxSetResourceHandle(previous);
  platform::FreeResourceLibrary(hostResources);
}

}  // namespace
}  // namespace halvory::test
