// The results page in its settings mode, as the user meets it on the host's page: its
// controls and their layout, the stored settings shown, the rows that follow their check
// boxes, what a run stores, the reset, the help and the length step of the document's unit.
#include <cmath>
#include <filesystem>

#include "framework/CHelpDispatcher.h"
#include "platform/host/IModelDoc.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/win/Shell.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace {

constexpr double kTlvPi = 3.14159265358979;

class TlvPage : public GeometryCheckTest {
 protected:
  // Starts the tool, opens the bracket and the page on it.
  void OpenPage(const std::string& sample = "bracket.crvprt") {
    m_tool = StartTool();
    ASSERT_NE(m_tool, nullptr);
    OpenSample(sample);
    g_OnTolvane();
    m_doc = ActiveWrapper();
    ASSERT_NE(m_doc, nullptr);
    m_page = m_doc->GetResultsPage();
    ASSERT_NE(m_page, nullptr);
    m_host = m_app->PropertyPages().Find("Geometry Check");
    ASSERT_NE(m_host, nullptr);
  }
  host::HostPageControl& Control(long id) {
    host::HostPageControl* c = m_host->FindControl(id);
    EXPECT_NE(c, nullptr) << id;
    static host::HostPageControl* none = nullptr;
    return c ? *c : *none;
  }
  bool Checked(long id) { return Control(id).State() == 1; }
  int Stored(const char* name) {
    int v = -1;
    m_tool->GetSettings()->GetValue(name, v);
    return v;
  }
  double StoredDouble(const char* name) {
    double v = -1;
    m_tool->GetSettings()->GetValue(name, v);
    return v;
  }

  qmtlvCvApp* m_tool = nullptr;
  qmtlvCvDoc* m_doc = nullptr;
  qmPMPropPageTlvResults* m_page = nullptr;
  host::HostPropertyPage* m_host = nullptr;
};

TEST_F(TlvPage, ControlsInTheirGroupsWithTheirLayoutAndTexts) {
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  struct Row {
    long id;
    short type;
    long group;
    short top, left, width;
    const char* caption;
    const char* tip;
  } rows[] = {
      {13001, 2, 12001, 0, 0, 0, "Insignificant geometry", ""},
      {12002, 2, 12001, 15, 19, 0, "Short edges", ""},
      {12004, 8, 12001, 30, 0, 79, "", "Edges shorter than this length are reported"},
      {180, 2, 12001, 55, 19, 0, "Small faces", ""},
      {12007, 8, 12001, 75, 0, 79, "", "Faces smaller than this size are reported"},
      {181, 2, 12001, 95, 19, 0, "Sliver faces", ""},
      {12010, 8, 12001, 115, 0, 79, "", "Faces narrower than this width are reported"},
      {9001, 1, 12001, 0, 0, 0, "", ""},
      {13011, 2, 12001, 155, 0, 0, "Sharp angles", ""},
      {183, 2, 12001, 174, 19, 0, "Knife edges", ""},
      {12014, 8, 12001, 190, 0, 79, "", "Edges whose faces meet at a smaller angle are reported"},
      {179, 2, 12001, 210, 19, 0, "Knife vertices", ""},
      {12017, 8, 12001, 230, 0, 79, "", "Vertices whose edges meet at a smaller angle are reported"},
      {13018, 2, 12001, 270, 0, 0, "Discontinuous geometry", ""},
      {12019, 2, 12001, 290, 19, 0, "Discontinuous faces", "Faces whose surface is not smooth"},
      {12020, 2, 12001, 305, 19, 0, "Discontinuous edges", "Edges with a break in the tangent"},
      {404, 3, 12001, 0, 18, 69, "Reset", ""},
      {12022, 3, 12001, 0, 18, 69, "Check", ""},
      {2, 10, 1, 0, 10, 0, "", ""},
      {6, 3, 1, 0, 18, 69, "Report", ""},
      {12024, 3, 1, 0, 18, 69, "Check again", ""},
  };
  ASSERT_EQ(m_host->Controls().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const host::HostPageControl& c = *m_host->Controls()[i];
    EXPECT_EQ(c.Id(), r.id) << i;
    EXPECT_EQ(c.Type(), r.type) << r.id;
    ASSERT_NE(c.Group(), nullptr) << r.id;
    EXPECT_EQ(c.Group()->Id(), r.group) << r.id;
    EXPECT_EQ(c.Top(), r.top) << r.id;
    EXPECT_EQ(c.Left(), r.left) << r.id;
    EXPECT_EQ(c.Width(), r.width) << r.id;
    EXPECT_EQ(c.Caption(), r.caption) << r.id;
    EXPECT_EQ(c.Tip(), r.tip) << r.id;
  }
  ASSERT_EQ(m_host->Groups().size(), 2u);
  EXPECT_EQ(m_host->Groups()[0]->Caption(), "Checks");
  EXPECT_EQ(m_host->Groups()[0]->Options(), 8 + 4);
  EXPECT_EQ(m_host->Groups()[1]->Caption(), "Results");
  // Settings mode: the results group and the report button are off.
  EXPECT_FALSE(m_host->Groups()[1]->Enabled());
  EXPECT_FALSE(Control(6).Enabled());
  EXPECT_EQ(Control(2).Height(), 150);
  // Number boxes: lengths in metres, angles in radians, each with the two pictures.
  for (long id : {12004, 12007, 12010}) {
    EXPECT_EQ(Control(id).Unit(), 3) << id;
    EXPECT_EQ(Control(id).Minimum(), 1e-8) << id;
    EXPECT_EQ(Control(id).Maximum(), 20000.0) << id;
    EXPECT_EQ(Control(id).PictureFiles().size(), 2u) << id;
  }
  for (long id : {12014, 12017}) {
    EXPECT_EQ(Control(id).Unit(), 4) << id;
    EXPECT_DOUBLE_EQ(Control(id).Minimum(), 0.0001 * kTlvPi / 180.0) << id;
    EXPECT_EQ(Control(id).Maximum(), kTlvPi) << id;
  }
  // The page's title bitmap from the language library.
  EXPECT_NE(m_host->TitleBitmapFile().find("page.bmp"), std::string::npos) << m_host->TitleBitmapFile();
  // The picture files were only needed while the page was built.
  for (const std::string& file : Control(12004).PictureFiles()) EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

TEST_F(TlvPage, ShowsTheStoredSettingsAndHidesTheBoxesOfClearedRows) {
  {
    qmtlvCvSettings stored;
    stored.SetValue("CheckKnifeVertex", 0);
    stored.SetValue("ParamSmallEdge", 0.002);
    stored.SetValue("ParamKnifeEdge", 10.0);
    stored.SaveToRegistry();
  }
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  EXPECT_EQ(Control(12004).Value(), 0.002);
  EXPECT_EQ(Control(12014).Value(), 10.0 * kTlvPi / 180.0);
  EXPECT_EQ(Control(12017).Value(), 5.0 * kTlvPi / 180.0);
  EXPECT_FALSE(Checked(179));
  EXPECT_FALSE(Control(12017).Visible());
  EXPECT_TRUE(Checked(183));
  EXPECT_TRUE(Control(12014).Visible());
  EXPECT_TRUE(Control(12022).Visible());
  // The record of a run starts from them.
  const TlvCheckSelection& s = *m_tool->GetCheckSelection();
  EXPECT_EQ(s.knifeVertexOn, 0);
  EXPECT_EQ(s.knifeEdgeOn, 1);
  EXPECT_EQ(s.knifeEdgeAngle, 10.0);
  EXPECT_EQ(s.shortEdgeThreshold, 0.002);
  EXPECT_EQ(s.discontinuousEdgeValue, -1.0);
}

// The run button shows only while a switched-on group has a switched-on row.
TEST_F(TlvPage, TheRunButtonFollowsTheSwitchedOnChecks) {
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  struct Step {
    long id;
    bool check;
    bool runVisible;
  } steps[] = {
      {13001, false, true},  {13011, false, true},  {13018, false, false},  // every group off
      {13018, true, true},   {12019, false, true},  {12020, false, false},  // the rows of the only group
      {13001, true, true},   {12002, false, true},  {180, false, true},     {181, false, false},
      {13011, true, true},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(m_host->UserCheck(s.id, s.check)) << s.id;
    EXPECT_EQ(Control(12022).Visible(), s.runVisible) << s.id << " " << s.check;
  }
}

// Clearing a group disables its rows but leaves their switches; a run then stores the group
// off and the rows as they were.
TEST_F(TlvPage, AGroupSwitchedOffKeepsItsRowsAsStored) {
  {
    qmtlvCvSettings stored;
    stored.SetValue("CheckKnifeVertex", 0);
    stored.SaveToRegistry();
  }
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  ASSERT_TRUE(m_host->UserCheck(13011, false));
  for (long id : {183, 12014, 179, 12017}) EXPECT_FALSE(Control(id).Enabled()) << id;
  EXPECT_FALSE(m_host->UserCheck(183, false)) << "a disabled row took a click";
  EXPECT_EQ(m_page->GetCheckSettings().CheckKnifeEdge, 1);
  EXPECT_EQ(m_page->GetCheckSettings().CheckKnifeVertex, 0);
  // A checked group whose rows are all cleared is stored as off.
  ASSERT_TRUE(m_host->UserCheck(12019, false));
  ASSERT_TRUE(m_host->UserCheck(12020, false));
  m_page->SaveSettings();
  EXPECT_EQ(Stored("CheckSharpAngles"), 0);
  EXPECT_EQ(Stored("CheckKnifeEdge"), 1);
  EXPECT_EQ(Stored("CheckKnifeVertex"), 0);
  EXPECT_EQ(Stored("CheckDiscontinuousGeometry"), 0);
  EXPECT_EQ(Stored("CheckDiscontEdge"), 0);
  EXPECT_EQ(Stored("CheckInsignificantGeometry"), 1);
  const TlvCheckSelection& s = *m_tool->GetCheckSelection();
  EXPECT_EQ(s.knifeEdgeOn, 0);
  EXPECT_EQ(s.discontinuousFaceOn, 0);
  EXPECT_EQ(s.shortEdgeOn, 1);
}

// Degrees in the settings, radians in the boxes; an edit is read only when a check box
// changes or a run starts.
TEST_F(TlvPage, AnglesGoThroughTheBoxesInRadians) {
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  EXPECT_EQ(Control(12014).Value(), 5 * 3.14159265358979 / 180);
  ASSERT_TRUE(m_host->UserSetNumber(12014, 0.2));
  ASSERT_TRUE(m_host->UserSetNumber(12004, 0.0005));
  EXPECT_EQ(m_page->GetCheckSettings().ParamKnifeEdge, 5.0) << "an edit was read at once";
  ASSERT_TRUE(m_host->UserCheck(12019, false));
  EXPECT_EQ(m_page->GetCheckSettings().ParamKnifeEdge, 0.2 * 180 / 3.14159265358979);
  EXPECT_EQ(m_page->GetCheckSettings().ParamSmallEdge, 0.0005);
  m_page->SaveSettings();
  EXPECT_EQ(StoredDouble("ParamKnifeEdge"), 0.2 * 180 / 3.14159265358979);
  EXPECT_EQ(m_tool->GetCheckSelection()->knifeEdgeAngle, 0.2 * 180 / 3.14159265358979);
}

// A box the host cannot read keeps the stored value: no -1 reaches the settings.
TEST_F(TlvPage, AnUnreadableNumberBoxKeepsTheStoredValue) {
  {
    qmtlvCvSettings stored;
    stored.SetValue("ParamSmallEdge", 0.002);
    stored.SaveToRegistry();
  }
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  platform::requestlog::Scope log;
  platform::requestlog::InjectFailure("IPropertyManagerPageNumberbox::GetValue");
  m_page->SaveSettings();
  EXPECT_EQ(StoredDouble("ParamSmallEdge"), 0.002);
  EXPECT_EQ(StoredDouble("ParamKnifeEdge"), 5.0);
  EXPECT_EQ(m_tool->GetCheckSelection()->shortEdgeThreshold, 0.002);
}

// The reset restores the defaults in the controls only; closing without a run stores nothing.
TEST_F(TlvPage, ResetChangesTheControlsOnly) {
  {
    qmtlvCvSettings stored;
    stored.SetValue("CheckSmallFace", 0);
    stored.SetValue("CheckSharpAngles", 0);
    stored.SetValue("ParamSliverFace", 0.003);
    stored.SaveToRegistry();
  }
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  EXPECT_FALSE(Checked(180));
  EXPECT_FALSE(Control(183).Enabled());
  ASSERT_TRUE(m_host->UserPress(404));
  EXPECT_TRUE(Checked(180));
  EXPECT_TRUE(Control(12007).Visible());
  EXPECT_TRUE(Checked(13011));
  EXPECT_TRUE(Control(183).Enabled());
  EXPECT_EQ(Control(12010).Value(), 1e-4);
  EXPECT_TRUE(Control(12022).Visible());
  EXPECT_EQ(Stored("CheckSmallFace"), 0) << "the reset stored its defaults";
  ASSERT_TRUE(m_host->UserClose(host::kPageCloseCancel));
  m_app->Shutdown();  // the application saves its settings as it goes
  m_app = nullptr;
  qmtlvCvSettings stored;
  stored.Load();
  int smallFace = -1, sharp = -1;
  double sliver = 0;
  stored.GetValue("CheckSmallFace", smallFace);
  stored.GetValue("CheckSharpAngles", sharp);
  stored.GetValue("ParamSliverFace", sliver);
  EXPECT_EQ(smallFace, 0);
  EXPECT_EQ(sharp, 0);
  EXPECT_EQ(sliver, 0.003);
}

TEST_F(TlvPage, HelpInTheSettingsModeShowsTopic1032) {
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  platform::ClearHelpRequests();
  // No loader takes the request here: the topic is opened by the tool's own help call.
  CHelpDispatcher::SetCorvanePtr(m_app.Get());
  CHelpDispatcher::SetAddinCookie(1);
  EXPECT_EQ(m_host->UserHelp(), 1);
  std::vector<platform::HelpRequest> requests = platform::HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].context, 1032u);
  EXPECT_EQ(requests[0].file, std::string(HALVORY_BINARY_DIR) + "/halvory/lang/english/Tolvane.chm");
}

// Inches, feet, feet and inches, mils and micro-inches step the length boxes by the imperial
// step; every other code by the metric one. The angle boxes keep the angle step.
TEST_F(TlvPage, TheLengthStepFollowsTheDocumentsUnit) {
  qmtlvCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  for (long code = 0; code <= 10; ++code) {
    host::HostDocument* part = OpenSample("bracket.crvprt");
    VARIANT_BOOL ok = VARIANT_FALSE;
    part->SetLengthUnit(code, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE) << code;
    g_OnTolvane();
    host::HostPropertyPage* page = m_app->PropertyPages().Find("Geometry Check");
    ASSERT_NE(page, nullptr);
    const bool imperial = code == 3 || code == 4 || code == 5 || code == 9 || code == 10;
    for (long id : {12004, 12007, 12010})
      EXPECT_EQ(page->FindControl(id)->Increment(), imperial ? 0.00254 : 0.01) << code << " " << id;
    EXPECT_NEAR(page->FindControl(12014)->Increment(), kTlvPi / 180, 1e-14) << code;
    ASSERT_TRUE(page->UserClose(host::kPageCloseOkay));
    m_app->CloseDocument(part);
  }
}

}  // namespace
}  // namespace halvory::test
