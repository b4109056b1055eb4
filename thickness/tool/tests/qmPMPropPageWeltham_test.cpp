// The thickness page on real parts: its controls, the parameter transfer both ways, the
// resolution sizes, the limit kept above the target, the scale labels and the result checks,
// and the body and face selection of a part with two bodies.
#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/QMFpArray.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/app/HostPropertyManager.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmPMPropPageWeltham.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltPageHolder.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {

// The ids run from 1 to 37 with gaps at 3, 23 to 25, 27 and 32, so they are listed rather than
// counted through.
constexpr int kAllControls[] = {1,  2,  4,  5,  6,  37, 7,  8,  9,  10, 12, 11, 26, 21, 28, 13,
                                29, 14, 34, 35, 36, 16, 15, 17, 18, 19, 20, 22, 30, 31, 33};

// The tests see the page from two sides: PageOf gives the tool's page object, while HostControl
// gives the host's control that a user would see and operate. A test usually acts on one side and
// checks the other. Each test stores its document in m_doc so that TearDown can reach it.
class WelthamPageTest : public WelthamRunTest {
 protected:
  // A missing document or page holder gives null, which the tests assert on before they use the
  // page.
  qmPMPropPageWeltham* PageOf(qmwltCvDoc* doc) {
    return doc && doc->GetPageHolder() ? doc->GetPageHolder()->GetPage() : nullptr;
  }
  // The colour controls are registered before the tool starts, because the page creates its colour
  // samples from them as it opens. The plate is 50 by 40 mm; the thickness is in metres.
  qmPMPropPageWeltham* StartPlate(double thickness) {
    RegisterSpectrol();
    m_doc = StartOn(BRepPrimAPI_MakeBox(0.05, 0.04, thickness).Shape(), "plate");
    return PageOf(m_doc);
  }
  // The cast is unchecked, so the id must belong to one of the colour sample controls.
  static long Sample(qmPMPropPageWeltham* page, int id) {
    return page->GetSampleColor(static_cast<qmPMPageActiveXCtrl*>(page->GetControl(id)));
  }
  // Finds the page by its title on each call instead of keeping a pointer, and gives null when the
  // page or the control isn't there.
  host::HostPageControl* HostControl(long id) {
    host::HostPropertyPage* page = m_host->PropertyPages().Find("Wall Thickness");
    return page ? page->FindControl(id) : nullptr;
  }
  // Falls back to the caption when the control's text is empty, since a label may carry its words
  // in either.
  std::string LabelText(long id) {
    host::HostPageControl* c = HostControl(id);
    return c ? (c->Text().empty() ? c->Caption() : c->Text()) : std::string();
  }
  // Automation is switched on while the document still exists, because the base class then
  // detaches the tool. In this mode the checks tested below set a status without showing a message
  // box.
  void TearDown() override {
    if (m_doc) m_doc->SetAutomation(true);
    WelthamRunTest::TearDown();
  }
  qmwltCvDoc* m_doc = nullptr;
};

// Proves the transfer by a round trip: LoadParams fills the controls from a case,
// TransferParams(true) reads the controls back into the application's parameters, and the two are
// compared field by field. A value lost in either direction shows up as a difference.
TEST_F(WelthamPageTest, TheThirtyOneControlsAndTheParametersBothWays) {
  qmPMPropPageWeltham* page = StartPlate(0.002);
  ASSERT_NE(page, nullptr);
  for (int id : kAllControls) {
    SCOPED_TRACE(id);
    ASSERT_NE(page->GetControl(id), nullptr);
    // A part of one body has no body box.
    EXPECT_EQ(page->GetControl(id)->IsAdded(), id != 17 && id != 18);
  }
  EXPECT_TRUE(page->HasSelectedBody()) << "the part's one body counts as selected";
  ASSERT_NE(HostControl(kWltCtlTargetSample)->Control(), nullptr) << "the colour sample is a real control";
  EXPECT_TRUE(HostControl(kWltCtlRun)->Visible());
  EXPECT_FALSE(HostControl(kWltCtlReport)->Visible());

  struct Case {
    const char* what;
    qmwltAnalysisParams p;
  };
  // Sets all twelve compared or displayed fields, so that no case leans on a default value or on
  // the case before it.
  auto make = [](int type, double target, double limit, int corners, int full, int userColour, int targetColour,
                 int minimumColour, int thickColour, double resolution, int discrete, short bands) {
    qmwltAnalysisParams p;
    p.AnalysisType = type;
    p.TargetThickness = target;
    p.ThickRegionLimit = limit;
    p.CornersZeroThickness = corners;
    p.FullColorRange = full;
    p.UserDefinedTargetColor = userColour;
    p.TargetThicknessColor = targetColour;
    p.MinimumThicknessColor = minimumColour;
    p.ThickRegionThicknessColor = thickColour;
    p.Resolution = resolution;
    p.DiscreteColorBand = discrete;
    p.NumberOfColorBands = bands;
    return p;
  };
  // Every case keeps the limit above the target, as the page would otherwise raise it and the
  // round trip would differ. Colours are COLORREF values with red in the lowest byte, so 0xFF is
  // red and 0xFF0000 blue; 0x123456 has three different bytes, which would reveal a swapped
  // channel.
  const Case cases[] = {
      {"thin full range", make(0, 0.002, 0.006, 0, 1, 0, 0xC0C0C0, 0xFF, 0xFF, 40, 0, 0)},
      {"thick, two colours, bands", make(1, 0.003, 0.008, 1, 0, 1, 0x00FF00, 0xFF, 0xFF0000, 80, 1, 3)},
      {"thin, two colours, eight bands", make(0, 0.0025, 0.006, 0, 0, 0, 0xC0C0C0, 0x123456, 0xFF, 60, 1, 8)},
      {"thick without corners", make(1, 0.001, 0.0015, 0, 1, 0, 0xC0C0C0, 0xFF, 0xFF, 60, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_doc->GetPageHolder()->LoadParams(c.p);
    page->TransferParams(true);
    const qmwltAnalysisParams& live = *GetWltApp()->GetAnalysisParams();
    EXPECT_DOUBLE_EQ(live.TargetThickness, c.p.TargetThickness);
    EXPECT_EQ(live.AnalysisType, c.p.AnalysisType);
    // In a thin analysis these two controls are disabled, so their values are compared only for a
    // thick one.
    if (c.p.AnalysisType == 1) {
      EXPECT_DOUBLE_EQ(live.ThickRegionLimit, c.p.ThickRegionLimit);
      EXPECT_EQ(live.CornersZeroThickness, c.p.CornersZeroThickness);
    }
    EXPECT_EQ(live.FullColorRange, c.p.FullColorRange);
    EXPECT_EQ(live.TargetThicknessColor, c.p.TargetThicknessColor);
    // One sample serves both kinds of analysis: it holds the minimum colour for a thin one and the
    // thick-region colour for a thick one, and neither matters in the full range. So the second
    // case compares 0xFF0000 below, the third compares 0x123456 here, and the first and last
    // compare neither.
    if (!c.p.FullColorRange && c.p.AnalysisType == 0) {
      EXPECT_EQ(live.MinimumThicknessColor, c.p.MinimumThicknessColor);
    }
    if (!c.p.FullColorRange && c.p.AnalysisType == 1) {
      EXPECT_EQ(live.ThickRegionThicknessColor, c.p.ThickRegionThicknessColor);
    }
    EXPECT_DOUBLE_EQ(live.Resolution, c.p.Resolution);
    EXPECT_EQ(live.DiscreteColorBand, c.p.DiscreteColorBand);
    EXPECT_EQ(live.NumberOfColorBands, c.p.NumberOfColorBands);
    // The thick-region controls work only in a thick analysis; the band box only with bands.
    EXPECT_EQ(HostControl(kWltCtlLimit)->Enabled(), c.p.AnalysisType == 1);
    EXPECT_EQ(HostControl(kWltCtlCorners)->Enabled(), c.p.AnalysisType == 1);
    EXPECT_EQ(HostControl(kWltCtlBandCount)->Enabled(), c.p.DiscreteColorBand == 1);
    EXPECT_EQ(HostControl(kWltCtlExtremeSample)->Enabled(), c.p.FullColorRange == 0);
  }
}

// Follows a colour from the sample into the dialog, back to the sample and, only after a transfer,
// into the parameters. The reference `live` shows the application's current values throughout,
// while `p` and `full` are copies handed to LoadParams.
TEST_F(WelthamPageTest, TheColourButtonsOpenOnTheSampleAndCancelChangesNothing) {
  qmPMPropPageWeltham* page = StartPlate(0.002);
  ASSERT_NE(page, nullptr);
  qmwltAnalysisParams p = *GetWltApp()->GetAnalysisParams();
  p.AnalysisType = 0;
  p.FullColorRange = 0;
  p.UserDefinedTargetColor = 0;
  // Green is given but not marked as the user's own, so the sample has to ignore it and show the
  // preference instead.
  p.TargetThicknessColor = 0x00FF00;
  p.MinimumThicknessColor = 0x0000FF;
  m_doc->GetPageHolder()->LoadParams(p);
  const qmwltAnalysisParams& live = *GetWltApp()->GetAnalysisParams();
  // Without a user colour the target sample shows the document's preference 185.
  const long preference = m_doc->GetUserPreferenceIntegerValue(185);
  ASSERT_EQ(Sample(page, kWltCtlTargetSample), preference);

  auto colourEvents = [&] {
    std::vector<platform::UserAgentEvent> events;
    for (const auto& e : m_agent.Events())
      if (e.kind == platform::UserAgentEvent::Kind::ColourDialog) events.push_back(e);
    return events;
  };
  // Cancelled dialogs change nothing.
  m_agent.ExpectColour(std::nullopt).ExpectColour(std::nullopt);
  page->OnButtonPressed(kWltCtlTargetColourButton);
  page->OnButtonPressed(kWltCtlExtremeColourButton);
  ASSERT_EQ(colourEvents().size(), 2u);
  EXPECT_EQ(colourEvents()[0].colour, COLORREF(preference)) << "opens on the target sample's colour";
  EXPECT_EQ(colourEvents()[1].colour, COLORREF(0x0000FF)) << "opens on the extreme sample's colour";
  EXPECT_EQ(live.UserDefinedTargetColor, 0);
  EXPECT_EQ(Sample(page, kWltCtlTargetSample), preference);
  EXPECT_EQ(Sample(page, kWltCtlExtremeSample), 0x0000FF);

  // OK: the samples show the chosen colours; the target colour becomes the user's own.
  const COLORREF target = RGB(10, 20, 30), extreme = RGB(200, 0, 40);
  // RGB puts red lowest, so the target is 10 + 20 * 256 + 30 * 65536 = 0x1E140A, the number the
  // sample and the parameter are compared with.
  m_agent.ExpectColour(target).ExpectColour(extreme);
  page->OnButtonPressed(kWltCtlTargetColourButton);
  page->OnButtonPressed(kWltCtlExtremeColourButton);
  EXPECT_TRUE(m_agent.Problems().empty());
  EXPECT_EQ(Sample(page, kWltCtlTargetSample), long(target));
  EXPECT_EQ(Sample(page, kWltCtlExtremeSample), long(extreme));
  // Choosing a colour must not rebuild the page, or the pointer held by this test would be stale.
  EXPECT_EQ(m_doc->GetPageHolder()->GetPage(), page);
  // The buttons change the samples; the parameters are compared only once the page has been read
  // back.
  page->TransferParams(true);
  EXPECT_EQ(live.UserDefinedTargetColor, 1);
  EXPECT_EQ(live.TargetThicknessColor, int(target));
  EXPECT_EQ(live.MinimumThicknessColor, int(extreme));

  // With the full hue range the target colour is still the user's choice.
  qmwltAnalysisParams full = live;
  full.FullColorRange = 1;
  m_doc->GetPageHolder()->LoadParams(full);
  m_agent.ExpectColour(RGB(1, 2, 3));
  page->OnButtonPressed(kWltCtlTargetColourButton);
  page->TransferParams(true);
  EXPECT_EQ(live.FullColorRange, 1);
  EXPECT_EQ(live.UserDefinedTargetColor, 1);
  EXPECT_EQ(live.TargetThicknessColor, int(RGB(1, 2, 3)));
  EXPECT_EQ(live.MinimumThicknessColor, int(extreme)) << "the hidden extreme colour stays";
}

// Works the host's controls as a user would, so that the page's own handlers compute the
// tolerances and correct the limit.
TEST_F(WelthamPageTest, TheResolutionSizesAndTheLimitKeptAboveTheTarget) {
  qmPMPropPageWeltham* page = StartPlate(0.002);
  ASSERT_NE(page, nullptr);
  host::HostPropertyPage* host = m_host->PropertyPages().Find("Wall Thickness");
  ASSERT_NE(host, nullptr);
  // The label shows millimetres while the tolerances are in metres. Without zero-thickness corners
  // the second tolerance is half the size shown: 0.05 mm gives 0.025e-3. With corners it is
  // smaller, 0.02e-3 at the same position, and a mid-surface tolerance is set as well.
  struct Case {
    long position;
    int type;
    bool corners;
    const char* shown;
    double second, mid;
  } cases[] = {
      {1, 0, false, "0.05", 0.025e-3, -1}, {2, 1, true, "0.03", 0.01e-3, 0.01e-3}, {2, 1, false, "0.03", 0.015e-3, -1},
      {3, 0, false, "0.01", 0.005e-3, -1}, {3, 1, true, "0.01", 0.0035e-3, 0.003e-3}, {1, 1, true, "0.05", 0.02e-3, 0.01e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.type) + " " + std::to_string(c.corners));
    ASSERT_TRUE(host->UserChooseOption(c.type == 1 ? kWltCtlThick : kWltCtlThin));
    // The corner box is enabled only in a thick analysis, so a thin case leaves it alone.
    if (c.type == 1) {
      ASSERT_TRUE(host->UserCheck(kWltCtlCorners, c.corners));
    }
    // A marker no real tolerance can equal: the cases that expect -1 show that the slide left the
    // mid-surface tolerance untouched, not that it happened to match an earlier case.
    page->GetParams()->MidSurfaceTolerance = -1;
    ASSERT_TRUE(host->UserSlide(kWltCtlResolution, c.position));
    EXPECT_NE(LabelText(kWltCtlResolutionLabel).find(c.shown), std::string::npos)
        << "[" << LabelText(kWltCtlResolutionLabel) << "] " << HostControl(kWltCtlResolutionLabel)->Caption();
    // The margin of 1e-12 m is far below the closest values in the table, which lie 5e-7 m apart.
    EXPECT_NEAR(page->GetParams()->SecondTolerance, c.second, 1e-12);
    EXPECT_NEAR(page->GetParams()->MidSurfaceTolerance, c.mid, 1e-12);
  }
  // Target 5 mm and limit 4 mm: choosing the thick analysis makes the limit 10 mm.
  ASSERT_TRUE(host->UserChooseOption(kWltCtlThin));
  ASSERT_TRUE(host->UserSetNumber(kWltCtlTarget, 0.005));
  ASSERT_TRUE(host->UserChooseOption(kWltCtlThick));
  // 4 mm is below the 5 mm target, so the page replaces it with twice the target, 10 mm; the 20 mm
  // entered next is above the target and stays.
  ASSERT_TRUE(host->UserSetNumber(kWltCtlLimit, 0.004));
  EXPECT_DOUBLE_EQ(HostControl(kWltCtlLimit)->Value(), 0.01);
  ASSERT_TRUE(host->UserSetNumber(kWltCtlLimit, 0.02));
  EXPECT_DOUBLE_EQ(HostControl(kWltCtlLimit)->Value(), 0.02);
}

TEST_F(WelthamPageTest, ScaleLabelsAndTheResultChecksOfARun) {
  // The label formats at their boundaries.
  struct Format {
    // From 0.0001 to 10000, both included, a value is written with four decimals; outside that
    // range it takes an exponent with two. The first character is a blank, the place where a
    // legend's top label has its '>'.
    double value;
    const char* text;
  } formats[] = {{0.00005, " 5.00e-05mm"}, {20000, " 2.00e+04mm"}, {0.0001, " 0.0001mm"}, {10000, " 10000.0000mm"}};
  for (const Format& f : formats) EXPECT_EQ(qmPMPropPageWeltham::FormatLegendLabel(f.value, "mm").str(), f.text);

  // A 1 mm plate, thin analysis at 3 mm.
  qmPMPropPageWeltham* page = StartPlate(0.001);
  ASSERT_NE(page, nullptr);
  // The labels start at the target and step down evenly towards the measured minimum, which gets
  // no label. With a 3 mm target and a 1 mm wall, four bands step by (3 - 1) / 4 = 0.5, giving 3,
  // 2.5, 2 and 1.5. Without bands there are five labels, 0.4 apart.
  struct Case {
    short bands;
    std::vector<double> values;
  } cases[] = {{4, {3, 2.5, 2, 1.5}}, {3, {3, 3 - 2.0 / 3, 3 - 4.0 / 3}}, {0, {3, 2.6, 2.2, 1.8, 1.4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bands);
    qmwltAnalysisParams p = *GetWltApp()->GetAnalysisParams();
    p.AnalysisType = 0;
    p.TargetThickness = 0.003;
    p.DiscreteColorBand = c.bands > 0;
    p.NumberOfColorBands = c.bands;
    p.Resolution = 60;
    m_doc->GetPageHolder()->LoadParams(p);
    page->RunCommand();
    // Status 1 is a run that passed its result checks; the labels are filled only in that case.
    ASSERT_EQ(m_doc->GetStatus(), 1);
    const std::vector<CString>& labels = m_doc->GetLegendLabels();
    ASSERT_EQ(labels.size(), c.values.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      const std::string text = labels[i].str();
      EXPECT_EQ(text.substr(text.size() - 2), "mm");
      EXPECT_EQ(text[0], i == 0 ? '>' : ' ') << text;
      // Skips the leading '>' or blank, and atof stops by itself at the unit. The 0.02 mm margin
      // leaves room for a measured minimum that isn't exactly 1 mm.
      EXPECT_NEAR(std::atof(text.c_str() + 1), c.values[i], 0.02) << text;
    }
    // After a run the report button takes the place of the run button, so later cases depend on
    // RunCommand being called directly.
    EXPECT_FALSE(HostControl(kWltCtlRun)->Visible());
    EXPECT_TRUE(HostControl(kWltCtlReport)->Visible());
  }
}

// A probe run first measures the plate, and the cases then place their target and limit around the
// measured range rather than around the nominal 3 mm. Each case runs twice: the status must be the
// same for a person and for a macro, and only the message boxes may differ.
TEST_F(WelthamPageTest, ResultChecksSetTheStatusAndTellThePersonButNotAMacro) {
  // A 3 mm plate: the wall is its minimum; rays along it give the maximum.
  qmPMPropPageWeltham* page = StartPlate(0.003);
  ASSERT_NE(page, nullptr);
  // Automation keeps the probe from showing messages.
  m_doc->SetAutomation(true);
  qmwltAnalysisParams probe = *GetWltApp()->GetAnalysisParams();
  probe.AnalysisType = 0;
  probe.TargetThickness = 0.004;
  m_doc->GetPageHolder()->LoadParams(probe);
  page->RunCommand();
  ASSERT_TRUE(m_doc->HasAnalysisResult());
  double minimum = 0, maximum = 0;
  m_doc->GetRunner()->GetRange(minimum, maximum);
  // The runner reports millimetres, while the parameters are in metres.
  const double wall = minimum / 1000.0;
  // With a wall of 3 mm the first case has its target right at the minimum and ends in 557. The
  // second puts the target 1 mm beyond the maximum, so nothing is thick enough: 555. The third has
  // a target of 1 mm and a limit of 1.5 mm, both under the wall, so everything lies beyond the
  // limit: 556. The limit is above the target each time, as the run would otherwise be refused
  // before analysing.
  struct Case {
    const char* what;
    int type;
    double target, limit;
    std::vector<int> messages;
  } cases[] = {
      {"thin at the plate's thickness", 0, wall, 2 * wall, {557}},
      {"thick above the plate's largest value", 1, maximum / 1000.0 + 0.001, maximum / 1000.0 + 0.002, {555}},
      {"thick with everything beyond the limit", 1, wall / 3, wall / 2, {556}},
  };
  for (bool automation : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (automation ? " (macro)" : ""));
      m_doc->SetAutomation(automation);
      // Messages pile up over the whole test, so each pass counts only those added since this
      // point.
      const size_t before = Messages().size();
      qmwltAnalysisParams p = *GetWltApp()->GetAnalysisParams();
      p.AnalysisType = c.type;
      p.TargetThickness = c.target;
      p.ThickRegionLimit = c.limit;
      p.CornersZeroThickness = 0;
      m_doc->GetPageHolder()->LoadParams(p);
      page->RunCommand();
      // A failed check comes after the analysis, so the result is still there; the status then
      // holds the number of the last message.
      ASSERT_TRUE(m_doc->HasAnalysisResult());
      EXPECT_EQ(m_doc->GetStatus(), c.messages.back());
      EXPECT_EQ(Messages().size() - before, automation ? 0u : c.messages.size());
      // The document's labels stay empty after a failed check.
      for (const CString& label : m_doc->GetLegendLabels()) EXPECT_TRUE(label.IsEmpty());
    }
  }
  m_doc->SetAutomation(false);
}

// Differs from the plate at its own thickness, which stops at 557 because its maximum is larger
// than its wall. Here minimum and maximum coincide, so a second check applies too.
TEST_F(WelthamPageTest, ACubeAtItsOwnSideIsBothEndsOfTheScale) {
  // Every ray of a cube crosses it along one side: the thinnest and the thickest value are the
  // side, and a target equal to it is at both ends of the scale (after 557 of a thin run).
  RegisterSpectrol();
  const double side = 0.01;
  m_doc = StartOn(BRepPrimAPI_MakeBox(side, side, side).Shape(), "cube");
  qmPMPropPageWeltham* page = PageOf(m_doc);
  ASSERT_NE(page, nullptr);
  qmwltAnalysisParams p = *GetWltApp()->GetAnalysisParams();
  p.AnalysisType = 0;
  p.TargetThickness = side;
  m_doc->GetPageHolder()->LoadParams(p);
  const size_t before = Messages().size();
  page->RunCommand();
  ASSERT_TRUE(m_doc->HasAnalysisResult());
  double minimum = 0, maximum = 0;
  m_doc->GetRunner()->GetRange(minimum, maximum);
  // Confirms the premise in millimetres (0.01 m is 10) before the status is judged.
  ASSERT_NEAR(minimum, 10.0, 1e-6);
  ASSERT_NEAR(maximum, 10.0, 1e-6);
  // The later check overwrites the status, so 557 can be seen only in the message count.
  EXPECT_EQ(m_doc->GetStatus(), 561);
  EXPECT_EQ(Messages().size() - before, 2u) << "557, then 561";
}

// Uses 4 mm for both values to pin the boundary: an equal limit is refused, not just a smaller
// one. The refusal comes before any analysis, so no result may exist afterwards.
TEST_F(WelthamPageTest, TheRunCheckRefusesALimitNotAboveTheTargetQuietlyForAMacro) {
  qmPMPropPageWeltham* page = StartPlate(0.002);
  ASSERT_NE(page, nullptr);
  for (bool automation : {false, true}) {
    m_doc->SetAutomation(automation);
    // Written straight into the application's parameters, past the page's controls, which would
    // have raised the limit.
    qmwltAnalysisParams& live = *GetWltApp()->GetAnalysisParams();
    live.AnalysisType = 1;
    live.TargetThickness = 0.004;
    live.ThickRegionLimit = 0.004;
    const size_t before = Messages().size();
    EXPECT_FALSE(m_doc->GetPageHolder()->Run(Bodies(m_doc), {}));
    EXPECT_FALSE(m_doc->HasAnalysisResult());
    EXPECT_EQ(Messages().size() - before, automation ? 0u : 1u);
    // Bodies adds to the fixture's list, so without this release the second pass would hand over
    // the same body twice.
    ReleaseBodies();
  }
  m_doc->SetAutomation(false);
}

// Follows the selection rules through one sequence: no body chosen, a face that brings its body
// along, a face of another body that is refused, and a run on what remains. The order matters, as
// each step starts from the selection the last one left.
TEST_F(WelthamPageTest, OnTwoBodiesTheBodyBoxHoldsOneAndFacesFollowTheirBody) {
  RegisterSpectrol();
  StartTool();
  host::HostDocument* part = OpenPart(2);
  ASSERT_NE(part, nullptr);
  // Called directly because the tool was started and the part opened above, the steps StartOn
  // would otherwise take.
  g_OnWeltham();
  m_doc = ActiveToolDoc();
  qmPMPropPageWeltham* page = PageOf(m_doc);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->HasSeveralBodies());
  EXPECT_TRUE(page->GetControl(kWltCtlBodyBox)->IsAdded());
  EXPECT_FALSE(page->HasSelectedBody());
  EXPECT_FALSE(HostControl(kWltCtlRun)->Visible()) << "nothing to run before a body is chosen";
  host::HostPropertyPage* host = m_host->PropertyPages().Find("Wall Thickness");
  ASSERT_NE(host, nullptr);
  // The language library's pictures: the page's title bitmap and the body box's picture
  // label, written from bitmap 345 to a file of its own for both states.
  EXPECT_NE(host->TitleBitmapFile().find("page.bmp"), std::string::npos) << host->TitleBitmapFile();
  const std::vector<std::string>& pictures = HostControl(kWltCtlBodyBox)->PictureFiles();
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0], pictures[1]);
  std::error_code ignored;
  EXPECT_GT(std::filesystem::file_size(pictures[0], ignored), 54u) << "a bitmap with pixels: " << pictures[0];

  // The bodies and first faces fetched here are held by the test and released at its end. They
  // serve as identities: the later comparisons are of pointers, so the host must hand out the same
  // object for the same body or face.
  QMFpArray<IBody2*> bodies;
  ASSERT_TRUE(m_doc->GetBodies(bodies));
  ASSERT_EQ(bodies.GetSize(), 2);
  auto firstFace = [](IBody2* body) {
    IFace2* face = nullptr;
    body->IGetFirstFace(&face);
    return face;
  };
  IFace2* faceA = firstFace(bodies[0]);
  IFace2* faceB = firstFace(bodies[1]);
  // A face picked while no body is chosen brings its body into the body box.
  ASSERT_TRUE(host->UserSelectEntity(kWltCtlFaceBox, faceB, 2));
  QMFpArray<IBody2*> chosen;
  // The caller releases what the page puts in the list, hence the loop after the checks.
  page->GetSelectedBodies(chosen);
  ASSERT_EQ(chosen.GetSize(), 1);
  EXPECT_EQ(chosen[0], bodies[1]);
  for (IBody2* b : chosen) b->Release();
  EXPECT_TRUE(HostControl(kWltCtlRun)->Visible());
  // A face of the other body is dropped; one of the chosen body stays.
  ASSERT_TRUE(host->UserSelectEntity(kWltCtlFaceBox, faceA, 2));
  QMFpArray<IFace2*> faces;
  page->GetSelectedFaces(faces);
  // The count shows that the first box's face was dropped, and the pointer shows that the earlier
  // face survived.
  ASSERT_EQ(faces.GetSize(), 1);
  EXPECT_EQ(faces[0], faceB);
  for (IFace2* f : faces) f->Release();
  // The run analyses the chosen body only.
  qmwltAnalysisParams p = *GetWltApp()->GetAnalysisParams();
  p.AnalysisType = 0;
  // A target above every wall of the 20 to 40 mm box.
  p.TargetThickness = 0.1;
  m_doc->GetPageHolder()->LoadParams(p);
  page->RunCommand();
  // With a target of 100 mm over a box of 40 by 30 by 20 mm no result check can fail, so the
  // status depends only on the run itself.
  EXPECT_EQ(m_doc->GetStatus(), 1);
  EXPECT_EQ(m_doc->GetCurrentBody(), bodies[1]);
  faceA->Release();
  faceB->Release();
  for (IBody2* b : bodies) b->Release();
}

}  // namespace
}  // namespace halvory::test
