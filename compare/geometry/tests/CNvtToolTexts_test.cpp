// The tool's shared texts and face selection: the texts of the result codes (and that file
// names reach them as text, never as formats), message strings under the tool's resources,
// the report-name dialog's help, and a compared face selected with its label on a real part.
#include <string>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/qmnvtReportNameDlg.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/app/HostCallout.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/RequestLog.h"
#include "platform/win/Shell.h"

namespace halvory::test {
namespace {

using ToolTextsTest = NuvantaTest;

// Every code of the tool: the eleven with a message give it (filled with the file name), every
// other code an empty text, which shows no box.
TEST_F(ToolTextsTest, ErrorTextsByCode) {
  ASSERT_TRUE(StartTool());
  struct Case {
    int code, message;
  };
  const Case withText[] = {{1, 186}, {2, 3},    {3, 184}, {4, 181},   {5, 212},  {6, 182},
                           {7, 2827}, {8, 2834}, {9, 183}, {12, 2886}, {26, 2896}};
  const CString name("bracket");
  for (int code = -1; code <= 40; ++code) {
    int message = 0;
    for (const Case& c : withText)
      if (c.code == code) message = c.message;
    const CString text = FormatErrorMessage(code, {name});
    if (message == 0) {
      EXPECT_TRUE(text.IsEmpty()) << code << ": " << text.str();
      continue;
    }
    const CString format = LoadToolString(message);
    ASSERT_FALSE(format.IsEmpty()) << "message " << message << " is in the language file";
    EXPECT_EQ(text.str(), qmsrvFormatText(format, {name}).str()) << code;
    if (format.Find("%s") >= 0) {
      EXPECT_NE(text.Find("bracket"), -1) << code;
    }
  }
  for (int code : {7005, 7007, 7013, 7016}) EXPECT_TRUE(FormatErrorMessage(code, {name}).IsEmpty()) << code;
}

// File names and configurations are text: their percent signs are shown as they stand.
TEST_F(ToolTextsTest, NamesAreNeverFormats) {
  ASSERT_TRUE(StartTool());
  const CString hostile("a%n%s.crvprt");
  const CString configuration("Plain %d%s");
  const std::string opened = FormatErrorMessage(7, {hostile, configuration}).str();
  EXPECT_NE(opened.find("a%n%s.crvprt"), std::string::npos) << opened;
  EXPECT_NE(opened.find("Plain %d%s"), std::string::npos) << opened;
  const std::string twice = FormatErrorMessage(4, {hostile}).str();
  EXPECT_NE(twice.find("a%n%s.crvprt"), std::string::npos) << twice;
  // A message without its argument keeps its conversion rather than reading one.
  EXPECT_NE(FormatErrorMessage(6).Find("%s"), -1);
}

// Strings come from the tool's language file whatever resources are current, and a string the
// file lacks is empty.
TEST_F(ToolTextsTest, ToolStringsUnderTheToolsResources) {
  ASSERT_TRUE(StartTool());
  CResHandleScope other(nullptr);
  EXPECT_EQ(LoadToolString(2904).str(), "Nuvanta");
  EXPECT_EQ(LoadToolString(29).str(), "New face");
  EXPECT_TRUE(LoadToolString(64999).IsEmpty());
  EXPECT_EQ(GetNuvantaHelpFilePath().str(), m_pTheApp->GetLanguageFolder().str() + "Nuvanta.chm");
}

// The report-name dialog: template 326 with the tool's help at topic 1015.
TEST_F(ToolTextsTest, ReportNameDialogHelp) {
  ASSERT_TRUE(StartTool());
  platform::ClearHelpRequests();
  platform::ScriptedUserAgent agent;
  agent.ExpectDialog(platform::DialogScript(CReportNameDlg::IDD_COMPARE).Click(IDHELP).Click(IDCANCEL));
  platform::ScopedUserAgent scope(agent);
  // Run as the report runs it, under the tool's resources.
  CResHandleScope resources(m_pTheApp->GetResourceHandle());
  qmnvtReportNameDlg dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
  EXPECT_TRUE(dialog.GetReportName().IsEmpty());
  EXPECT_EQ(dialog.GetFirstOption(), 0);
  EXPECT_EQ(dialog.GetSecondOption(), 0);
  const auto help = platform::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].context, qmnvtReportNameDlg::kHelpTopic);
  EXPECT_EQ(help[0].file, GetNuvantaHelpFilePath().str());
}

bool SameObject(IUnknown* a, IUnknown* b) {
  com::ComPtr<IUnknown> ia, ib;
  a->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(ia.Put()));
  b->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(ib.Put()));
  return ia && ia.Get() == ib.Get();
}

std::string CalloutLabel(const host::SelectionEntry& entry) {
  return entry.callout ? static_cast<host::HostCallout*>(entry.callout.Get())->Label() : std::string("(none)");
}

// A face is selected alone with its label; another face replaces it; a reference that no
// longer answers as a face, or a document without its callout, changes nothing.
TEST_F(ToolTextsTest, SelectsAFaceWithItsLabel) {
  host::HostDocument* part = Open(CopySample("plate-a.crvprt"));
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(StartTool());
  CAddInDoc* doc = WrapperOf(part);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->GetSelectionData(), nullptr);
  std::vector<IFace2*> faces = FacesOf(doc);
  ASSERT_GE(faces.size(), 2u);
  {
    qmnvtCvFace first(faces[0], doc), second(faces[1], doc);
    first.SelectFaceWithLabel(LoadToolString(29));
    ASSERT_EQ(part->Selection().size(), 1u);
    EXPECT_TRUE(SameObject(part->Selection()[0].object.Get(), faces[0]));
    EXPECT_EQ(CalloutLabel(part->Selection()[0]), "New face");
    second.SelectFaceWithLabel(LoadToolString(30));
    ASSERT_EQ(part->Selection().size(), 1u) << "the selection is replaced, not appended to";
    EXPECT_TRUE(SameObject(part->Selection()[0].object.Get(), faces[1]));
    EXPECT_EQ(CalloutLabel(part->Selection()[0]), "Changed face");

    // An edge's entity in a face record: it does not answer as a face.
    long count = 0;
    faces[0]->GetEdgeCount(&count);
    ASSERT_GT(count, 0);
    std::vector<IEdge*> edges(size_t(count), nullptr);
    faces[0]->GetEdges(count, edges.data());
    com::ComPtr<IEntity> edge;
    edges[0]->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(edge.Put()));
    for (IEdge* e : edges) e->Release();
    ASSERT_TRUE(edge);
    qmnvtCvFace notAFace(edge.Get(), 7, doc), none(static_cast<IEntity*>(nullptr), 8, doc);
    notAFace.SelectFaceWithLabel(CString("edge"));
    none.SelectFaceWithLabel(CString("none"));
    ASSERT_EQ(part->Selection().size(), 1u);
    EXPECT_TRUE(SameObject(part->Selection()[0].object.Get(), faces[1]));
    EXPECT_EQ(CalloutLabel(part->Selection()[0]), "Changed face");
  }

  // A wrapper whose document gave no callout selects nothing.
  platform::requestlog::InjectFailure("ISelectionMgr::CreateCallout", E_FAIL, 1);
  IModelDoc* model = doc->GetModelDoc();
  model->AddRef();
  {
    CAddInDoc bare(model, doc->GetPath());
    EXPECT_EQ(bare.GetSelectionData(), nullptr);
    qmnvtCvFace face(faces[0], &bare);
    face.SelectFaceWithLabel(CString("New face"));
    ASSERT_EQ(part->Selection().size(), 1u);
    EXPECT_TRUE(SameObject(part->Selection()[0].object.Get(), faces[1]));
  }
  for (IFace2* face : faces) face->Release();
}

}  // namespace
}  // namespace halvory::test
