// The comparison's HTML report on real parts: what it writes, and that it answers false and
// leaves no report when it has nothing to write.
#include <filesystem>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CDumpHtml.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "ui/qmRepWriter.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

class DumpHtmlTest : public NuvantaTest {};

// Without a diff set, or without both compared documents, nothing is written and the answer is
// false, so that no caller names a report that is not there.
TEST_F(DumpHtmlTest, WithoutBothDocumentsNothingIsWrittenAndTheAnswerIsFalse) {
  CAddInDoc* doc1 = nullptr;
  CAddInDoc* doc2 = nullptr;
  OpenTwoAndStart(WriteBoxPart("a.crvprt", 0.01, 0.02, 0.03), WriteBoxPart("b.crvprt", 0.01, 0.02, 0.04), doc1,
                  doc2);
  const std::string folder = m_dir / "reports";
  fs::create_directories(folder);
  EXPECT_FALSE(CDumpHtml(nullptr).CreateReport(1, "r", folder.c_str(), 0, 0));
  struct Case {
    CAddInDoc* first;
    CAddInDoc* second;
  } cases[] = {{nullptr, nullptr}, {doc1, nullptr}, {nullptr, doc2}};
  for (const Case& c : cases) {
    auto* set = new CDiffSet(c.first, c.second);
    EXPECT_FALSE(CDumpHtml(set).CreateReport(1, "r", folder.c_str(), 0, 0));
    CreateReportWriter(NuvantaCommonSettingsPath(), "Nuvanta");
    EXPECT_FALSE(CDumpHtml(set).WriteReportPages("r"));
    DeleteReportWriter();
    delete set;
  }
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(GetReportWriter(), nullptr);
}

}  // namespace
}  // namespace halvory::test
