// A run from the results page on real parts: the result tree with its groups and numbered
// items, the first group selected, going back to the settings, the save-report line and the
// runs the page refuses.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>

#include <cmath>

#include "platform/com/ClassRegistry.h"
#include "treecontrol/KetrovaIds.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/win/RequestLog.h"
#include "tools/geometrycheck/checks/DrtProgress.h"
#include "ui/qmMultiProgressDlg.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "platform/host/IModelDoc2.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "tools/geometrycheck/qmtlvTreeNode.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace tlvpagerun {

TopoDS_Shape SharpWedge() {
  const double a = 10.0 * M_PI / 180.0;
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(0.05, 0, 0),
                                     gp_Pnt(0.05 * std::cos(a), 0.05 * std::sin(a), 0), true);
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, 0.01)).Shape();
}

struct TreeItem {
  std::string text;
  bool bold;
  std::vector<std::string> children;
  bool operator==(const TreeItem&) const = default;
};

std::vector<TreeItem> ReadTree(CKetrovaCtrlDriver& tree) {
  std::vector<TreeItem> items;
  for (LONGLONG group = tree.GetRootItem(); group; group = tree.GetNext(group)) {
    TreeItem item{tree.GetItemText(group).str(), tree.GetBold(group) != 0, {}};
    if (tree.GetChildren(group) > 0)
      for (LONGLONG child = tree.GetChild(group); child; child = tree.GetNext(child))
        item.children.push_back(tree.GetItemText(child).str());
    items.push_back(item);
  }
  return items;
}

class TlvPageRun : public GeometryCheckTest {
 protected:
  qmPMPropPageTlvResults* OpenPage() {
    // The page hosts the tree-view control as a registered class. The class is written with
    // this process's own registry layer: the control library keeps a registry layer of its own,
    // which stays with the registry of the first test that used it.
    EXPECT_EQ(com::RegisterInprocServer(CLSID_Ketrova, kKetrovaProgId, "Ketrova Control",
                                        HALVORY_INSTALL_DIR "/libKetrova.ocx.so"),
              S_OK);
    if (!StartTool()) return nullptr;
    const std::string path = m_folder / "wedge.brep";
    EXPECT_TRUE(BRepTools::Write(SharpWedge(), path.c_str()));
    long errors = 0, warnings = 0;
    std::string reason;
    m_part = m_app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    EXPECT_NE(m_part, nullptr) << reason;
    if (!m_part) return nullptr;
    // Saved as a part, so that the report line has a path to name.
    IModelDoc2* model = nullptr;
    m_part->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(&model));
    if (!model) return nullptr;
    BSTR saved = SysAllocStringFrom(m_folder / "wedge.crvprt");
    VARIANT_BOOL ok = 0;
    model->SaveAs4(saved, 0, &errors, &warnings, &ok);
    SysFreeString(saved);
    model->Release();
    EXPECT_TRUE(ok);
    // Knife angles that the wedge's 10 degrees fall under.
    GetTlvApp()->GetSettings()->SetValue("ParamKnifeEdge", 30.0);
    GetTlvApp()->GetSettings()->SetValue("ParamKnifeVertex", 30.0);
    g_OnTolvane();
    qmtlvCvDoc* doc = ActiveWrapper();
    return doc ? doc->GetResultsPage() : nullptr;
  }
  host::HostDocument* m_part = nullptr;
};

TEST_F(TlvPageRun, ARunShowsOneGroupPerCheckWithNumberedItemsAndSelectsTheFirstGroup) {
  qmPMPropPageTlvResults* page = OpenPage();
  ASSERT_NE(page, nullptr);
  const std::size_t journalBefore = m_app->Journal().size();
  page->OnButtonPressed(kTlvRunButton);
  EXPECT_EQ(m_app->Journal()[journalBefore], "<CVHALVORY>CMD:Tolvane</CVHALVORY>");
  ASSERT_TRUE(page->IsResultsMode());
  CKetrovaCtrlDriver* tree = page->GetTreeDriver();
  ASSERT_NE(tree, nullptr);
  const std::vector<TreeItem> items = ReadTree(*tree);
  ASSERT_EQ(items.size(), 7u) << "every check is on by default";
  const char* const names[] = {"Short edges", "Small faces", "Sliver faces", "Knife edges", "Knife vertices",
                               "Faces whose surface is not smooth", "Edges with a break in the tangent"};
  qmtlvLibInterface* driver = page->GetDocument()->GetLibInterface();
  const std::size_t counts[] = {driver->GetSortedShortEdges().size(),    driver->GetSortedSmallFaces().size(),
                                driver->GetSortedSliverFaces().size(),   driver->GetSortedKnifeEdges().size(),
                                driver->GetSortedKnifeVertices().size(), driver->GetSortedDiscontinuousFaces().size(),
                                driver->GetSortedDiscontinuousEdges().size()};
  const char* const prefixes[] = {"Edge ", "Face ", "Face ", "Edge ", "Vertex ", "Face ", "Edge "};
  for (std::size_t g = 0; g < items.size(); ++g) {
    SCOPED_TRACE(names[g]);
    EXPECT_EQ(items[g].text, std::string(names[g]) + "(" + std::to_string(counts[g]) + ")");
    EXPECT_EQ(items[g].bold, counts[g] > 0) << "a group without results is not bold";
    ASSERT_EQ(items[g].children.size(), counts[g]);
    for (std::size_t i = 0; i < counts[g]; ++i)
      EXPECT_EQ(items[g].children[i].rfind(prefixes[g] + std::to_string(i + 1), 0), 0u) << items[g].children[i];
  }
  EXPECT_GT(counts[3], 0u) << "the wedge has knife edges";
  EXPECT_GT(counts[4], 0u) << "and knife vertices";
  // The first group has been clicked: the model's selection is its results' edges.
  auto* first = dynamic_cast<qmtlvTreeNode*>(tree->GetNode(tree->GetRootItem()));
  ASSERT_NE(first, nullptr);
  std::vector<IEntity*> entities;
  first->CollectEntities(entities);
  EXPECT_EQ(m_part->Selection().size(), counts[0]);
  EXPECT_EQ(tree->m_pLastNode, first);
  EXPECT_EQ(page->GetTreeNodes().size(), 7 + counts[0] + counts[1] + counts[2] + counts[3] + counts[4] + counts[5] +
                                             counts[6]);
  EXPECT_EQ(GetTlvCurrentResultsPage(), page);
}

TEST_F(TlvPageRun, BackToTheSettingsOnlyOnYesAndOneReportLineForRunsOnePath) {
  qmPMPropPageTlvResults* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->RunChecks(), 1);
  ASSERT_TRUE(page->IsResultsMode()) << (Messages().empty() ? std::string() : Messages().back()) << " doc "
                                     << (page->GetDocument() ? page->GetDocument()->GetLibInterface() != nullptr : -1);
  for (int answer : {IDNO, IDCANCEL}) {
    m_agent.ExpectMessageBox(answer, "Go back to the settings?");
    EXPECT_EQ(page->RunChecks(), 1);
    EXPECT_TRUE(page->IsResultsMode());
    EXPECT_NE(page->GetDocument()->GetLibInterface(), nullptr);
  }
  m_agent.ExpectMessageBox(IDYES, "Go back to the settings?");
  EXPECT_EQ(page->RunChecks(), 1);
  EXPECT_FALSE(page->IsResultsMode());
  EXPECT_TRUE(page->GetTreeNodes().empty());
  EXPECT_EQ(page->GetDocument()->GetLibInterface(), nullptr);
  EXPECT_TRUE(m_part->Selection().empty());
  // The second run still has its one report line, with the last path.
  EXPECT_EQ(page->RunChecks(), 1);
  qmtlvCvJournalManager* journal = GetTlvApp()->GetJournalManager();
  ASSERT_EQ(journal->GetReportCommands().size(), 1u);
  EXPECT_EQ(journal->GetReportCommands().front()->GetPath(), m_folder / "wedge");
  EXPECT_TRUE(m_agent.Problems().empty()) << m_agent.Problems().front();
}

TEST_F(TlvPageRun, TheRunsThePageRefuses) {
  qmPMPropPageTlvResults* page = OpenPage();
  ASSERT_NE(page, nullptr);
  {
    // A temporary body: message 539 and no results.
    platform::requestlog::Scope log;
    platform::requestlog::InjectAnswer("IBody2Ex::IsTemporaryBody", -1, 1);
    m_agent.ExpectMessageBox(IDOK, "temporary body");
    EXPECT_EQ(page->RunChecks(), 0);
    EXPECT_FALSE(page->IsResultsMode());
  }
  {
    // The bodies went while the page was open: the page stays in its settings.
    platform::requestlog::Scope log;
    platform::requestlog::InjectFailure("IPartDoc::EnumBodies");
    m_agent.ExpectMessageBox(IDOK, "no solid or sheet bodies");
    EXPECT_EQ(page->RunChecks(), 0);
    EXPECT_FALSE(page->IsResultsMode());
  }
  {
    // The user cancels in the progress window: the run's objects go, the page stays in its
    // settings, and the tool stays busy while the page is open.
    struct Cancel : DrtProgressObject {
      unsigned char Notify(const FRCallBackRecord&) override {
        if (qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow()) window->OnCancel();
        return 1;
      }
    } cancel;
    DrtSetProgressObject(&cancel);
    EXPECT_EQ(page->RunChecks(), 0);
    DrtSetProgressObject(nullptr);
    EXPECT_FALSE(page->IsResultsMode());
    EXPECT_EQ(page->GetDocument()->GetLibInterface(), nullptr);
    m_agent.ExpectMessageBox(IDOK, "already in use");
    g_OnTolvane();
  }
  EXPECT_TRUE(m_agent.Problems().empty()) << m_agent.Problems().front();
  EXPECT_TRUE(GetTlvApp()->IsBusy()) << "the page is still open";
  EXPECT_TRUE(GetTlvApp()->GetJournalManager()->GetReportCommands().empty());
}

}  // namespace tlvpagerun
}  // namespace halvory::test
