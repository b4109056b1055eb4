// The compare line of the macro journal: its exact text with the comparison's documents, flags
// and bools (a quotation mark in a path or configuration doubled, a temporary copy by the
// document it was copied from, an unsaved document by its title after the report repository),
// and the lines the journal objects hand to the host when a window closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxcvCmdParolex.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvSettings.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {
namespace {

class ParolexJournalTest : public DocumentCompareAppTest {
 protected:
  // The plates opened, the tools started and the plates compared.
  void Compare() {
    m_a = OpenSample("plate-a.crvprt");
    m_b = OpenSample("plate-b.crvprt");
    ASSERT_TRUE(m_a && m_b);
    StartApp();
    StartCompareTools();
    CreateComparison(DocOf(m_a), DocOf(m_b));
  }
  CCvModelDoc* Wrapper(host::HostDocument* doc) { return DocOf(doc)->GetWrapper(); }
  static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
  std::string Stem(const std::string& path) {
    return (std::filesystem::path(path).parent_path() / std::filesystem::path(path).stem()).string();
  }

  host::HostDocument* m_a = nullptr;
  host::HostDocument* m_b = nullptr;
};

// Without a comparison every text is empty; the line still renders, the bools in the order
// second, first.
TEST_F(ParolexJournalTest, WithoutAComparisonTheLineHasEmptyTexts) {
  StartApp();
  qmMacrocvDimObject variable(qmcvMacroVarObject, "cvHalvoryParolex");
  qmprxcvCmdParolex line(0, &variable);
  EXPECT_EQ(line.GetText().str(), "longstatus = cvHalvoryParolex.Parolex2(\"\", \"\",\"\", \"\", 0, 2, \"\",False,True)");
}

// The flags and bools as the properties page and the result dialog set them, byte for byte.
TEST_F(ParolexJournalTest, TheLineCarriesTheDocumentsFlagsAndBools) {
  Compare();
  const std::string a = Wrapper(m_a)->GetPathName().str();
  const std::string b = Wrapper(m_b)->GetPathName().str();
  const std::string ca = Wrapper(m_a)->GetActiveConfigurationName().str();
  const std::string cb = Wrapper(m_b)->GetActiveConfigurationName().str();
  ASSERT_FALSE(ca.empty());
  struct Case {
    int flags;
    bool first, second;
    const char* tail;
  } cases[] = {
      {1, true, false, "1, 2, \"" "%s" "\",False,True)"},
      {2 | 4, true, true, "6, 2, \"" "%s" "\",True,True)"},
      {1 | 2 | 4, false, false, "7, 2, \"" "%s" "\",False,False)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    qmprxJournalObjects objects;
    objects.compare->flags = c.flags;
    objects.compare->firstBool = c.first;
    objects.compare->secondBool = c.second;
    std::string tail = c.tail;
    tail.replace(tail.find("%s"), 2, Stem(a));
    EXPECT_EQ(objects.compare->GetText().str(), "longstatus = cvHalvoryParolex.Parolex2(" + Quoted(a) + ", " +
                                                    Quoted(ca) + "," + Quoted(b) + ", " + Quoted(cb) + ", " + tail);
  }
}

// A temporary copy by its original path (quotation marks doubled, so that the journal reader
// takes the same text back), the report beside the original; an unsaved document by its title
// and its report in the repository folder, joined by one separator.
TEST_F(ParolexJournalTest, CopiesUseTheirOriginalAndUnsavedDocumentsTheirTitle) {
  Compare();
  Wrapper(m_a)->SetOriginalPath("/models/say \"hi\"/Original.crvprt");
  {
    qmprxJournalObjects objects;
    const std::string text = objects.compare->GetArguments().str();
    EXPECT_EQ(text.rfind("(\"/models/say \"\"hi\"\"/Original.crvprt\", ", 0), 0u) << text;
    EXPECT_NE(text.find(", 0, 2, \"/models/say \"\"hi\"\"/Original\",False,True)"), std::string::npos) << text;
  }
  // A new part, never saved, as document 1.
  IModelDoc2* fresh = nullptr;
  ASSERT_EQ(m_host->NewDocument(1, &fresh), S_OK);
  fresh->Release();
  qmprxDoc* unsaved = nullptr;
  for (CCvModelDoc* wrapper : m_prx->GetDocList())
    if (wrapper->GetPathName().IsEmpty()) unsaved = qmprxDoc::FromWrapper(wrapper);
  if (!unsaved) {
    m_prx->OnActiveDocChangeNotify();
    for (CCvModelDoc* wrapper : m_prx->GetDocList())
      if (wrapper->GetPathName().IsEmpty()) unsaved = qmprxDoc::FromWrapper(wrapper);
  }
  ASSERT_NE(unsaved, nullptr);
  EndComparison(false);
  CreateComparison(unsaved, DocOf(m_b));
  const std::string title = unsaved->GetWrapper()->GetTitle().str();
  for (const char* repository : {"/reports", "/reports/"}) {
    SCOPED_TRACE(repository);
    qmsrvCvAPI::SetValue(kSrvReportRepositoryPath, CString(repository), qmsrvCvAPI::GetsrvCommonSettingsKey());
    qmprxJournalObjects objects;
    const std::string text = objects.compare->GetArguments().str();
    EXPECT_EQ(text.rfind("(" + Quoted(title) + ", ", 0), 0u) << text;
    EXPECT_NE(text.find(", 0, 2, \"/reports/" + std::filesystem::path(title).stem().string() + "\","), std::string::npos)
        << text;
  }
}

// The journal file as the objects leave it, and the lines the host receives when they are
// written: comment, add-in line, tool line, compare line, close call and comment, then the skip
// block of the tool again.
TEST_F(ParolexJournalTest, WritingHandsTheSixLinesToTheHost) {
  Compare();
  qmprxJournalObjects objects;
  objects.compare->flags = 4;
  const std::size_t start = m_host->Journal().size();
  objects.Write();
  const std::vector<std::string> lines(m_host->Journal().begin() + std::ptrdiff_t(start), m_host->Journal().end());
  ASSERT_GE(lines.size(), 6u);
  const std::vector<std::string> six(lines.begin(), lines.begin() + 6);
  const std::vector<std::string> expected{"'--------------------Parolex--------------------",
                                          "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")",
                                          "Set cvHalvoryParolex = cvHalvory.Parolex",
                                          objects.compare->GetText().str(),
                                          "longstatus = cvHalvoryParolex.Close()",
                                          "'--------------------Parolex--------------------"};
  EXPECT_EQ(six, expected);
  EXPECT_NE(six[3].find(", 4, 2, "), std::string::npos);
  EXPECT_EQ(lines.size() > 6 ? lines[6] : "", "'--------------------Block Recording--------------------");
}

}  // namespace
}  // namespace halvory::test
