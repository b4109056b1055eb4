// The simple-hole list on the generated find/replace part, whose holes end in every way the host
// makes them: the criteria of the dialog and of picked holes (a depth only for blind holes, the
// draft's way or either, the two options of an offset end), and replaces whose rebuilt plate
// has the volume of Open CASCADE's drilling; a depth only blind to blind, the end condition
// never, options left at no change kept.
#include "featurefind/lists/qmHoleList.h"

#include "featurefind/lists/tests/ListFixture.h"

namespace halvory::test {
namespace hole_list_test {

using platform::DialogScript;
using H = cvUISimpleHole;

// The position matters beyond the lookup: Plate and the offset check pass it to DrilledPlate
// together with a hole record, so both must come from the same sample name.
size_t IndexOf(const std::string& name) { return SampleIndex(fr::Holes(), name); }

// Each test runs finds and replaces through m_list and then reads the host back by feature name.
// Expected volumes come from hole records filled by Hosted, so a replace that writes a wrong size
// shows up both in the parameter and in the volume checks.
class HoleListTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    m_list = List<qmHoleList>(kHoleSlot);
    ASSERT_TRUE(m_list);
  }
  void Find(bool suppressed = true) { RunFind(m_list, suppressed, true); }
  // The host's hole as a sample record.
  fr::HoleSample Hosted(const std::string& name) {
    // Starts from the generated sample, so whatever is not read back below keeps its generated
    // value. The two offset options are among these: after a replace the record still holds the
    // old flags, which the last test relies on.
    fr::HoleSample h = fr::Holes()[IndexOf(name)];
    // The host counts end conditions from 0 for blind, while the dialog's index is one higher
    // because its 0 means any end. A through hole is 1 here and 2 in the dialog, an offset end 5
    // and 6.
    h.endCondition = long(Parameter(name, "EndCondition"));
    h.diameter = Parameter(name, "Diameter");
    h.depth = Parameter(name, "Depth");
    h.draft = Parameter(name, "Draft") != 0;
    h.draftAngle = Parameter(name, "DraftAngle");
    h.draftOutward = Parameter(name, "DraftOutward") != 0;
    return h;
  }
  // Reads the host at the moment of the call, so a plate's volume before a replace has to be taken
  // before Replace runs.
  double Plate(const std::string& name) { return occt_pieces::DrilledPlate(IndexOf(name), Hosted(name)); }
  void Replace(const std::vector<std::string>& names, DialogScript script) {
    ReplaceSelected(m_list, names, std::move(script));
  }
  qmHoleList* m_list = nullptr;
};

// All cases work on one list and one dialog without a reset between them, so each case writes
// every compared member; a member left out would carry over from the case before.
TEST_F(HoleListTest, CriteriaCompareADepthOnlyForBlindHolesTheDraftsWayAndTheOffsetOptions) {
  const std::vector<std::string> all = SampleNames(fr::Holes(), [](const fr::HoleSample&) { return true; });
  Find();
  EXPECT_EQ(NamesOf(m_list->found), all);
  struct Case {
    const char* what;
    int end;
    double depth, diameter;
    int depthState, diameterState;
    int draft;
    double angle;
    int angleState, way, offset1, offset2;
    std::vector<std::string> found;
  };
  // The dialog members hold metres, so 4 * mm is 0.004.
  const double mm = 0.001;
  // States are 1 for below, 2 for above and 3 for equal; state 2 with the value 0 lets every hole
  // through. Draft 0 does not filter, so "blind" also finds DraftedHole. The way is 0 inwards, 1
  // outwards, 2 either, and an offset option is 0 not compared, 1 set, 2 not set.
  const Case cases[] = {
      {"4 mm across, any end", 0, 0, 4 * mm, 2, 3, 0, 0, 2, 0, 0, 0,
       {"BlindHole1", "BlindHole2", "ThroughHole", "OffsetHole1", "OffsetHole2", "SuppressedHole"}},
      {"below 3.5 mm across", 0, 0, 3.5 * mm, 2, 1, 0, 0, 2, 0, 0, 0, {"NextHole", "SurfaceHole"}},
      {"a depth without an end condition is not compared", 0, 5 * mm, 0, 3, 2, 0, 0, 2, 0, 0, 0, all},
      {"blind", 1, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, {"BlindHole1", "BlindHole2", "DraftedHole", "SuppressedHole"}},
      {"blind 5 mm deep", 1, 5 * mm, 0, 3, 2, 0, 0, 2, 0, 0, 0, {"BlindHole1", "BlindHole2", "SuppressedHole"}},
      {"blind deeper than 5.5 mm", 1, 5.5 * mm, 0, 2, 2, 0, 0, 2, 0, 0, 0, {"DraftedHole"}},
      {"through all", 2, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, {"ThroughHole", "DraftedThroughHole"}},
      {"up to the next face", 3, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, {"NextHole"}},
      {"up to a surface", 5, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, {"SurfaceHole"}},
      {"offset from a surface", 6, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, {"OffsetHole1", "OffsetHole2"}},
      {"offset, the second option set", 6, 0, 0, 2, 2, 0, 0, 2, 0, 0, 1, {"OffsetHole2"}},
      {"offset, the second option not set", 6, 0, 0, 2, 2, 0, 0, 2, 0, 0, 2, {"OffsetHole1"}},
      {"offset, the first option set", 6, 0, 0, 2, 2, 0, 0, 2, 0, 1, 0, {}},
      {"drafted either way", 0, 0, 0, 2, 2, 1, 0, 2, 2, 0, 0, {"DraftedHole", "DraftedThroughHole"}},
      {"drafted inwards", 0, 0, 0, 2, 2, 1, 0, 2, 0, 0, 0, {"DraftedHole"}},
      {"drafted outwards", 0, 0, 0, 2, 2, 1, 0, 2, 1, 0, 0, {"DraftedThroughHole"}},
      {"drafted by more than 1.5 degrees", 0, 0, 0, 2, 2, 1, 1.5 * fr::kDegree, 2, 2, 0, 0, {"DraftedHole"}},
      {"the draft's way without a draft is not compared", 0, 0, 0, 2, 2, 0, 0, 2, 1, 0, 0, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cvUISimpleHole* d = m_list->findDialog;
    d->m_nEndIndex = c.end;
    d->m_dDepth = c.depth;
    d->m_dDiameter = c.diameter;
    d->m_nDepthState = c.depthState;
    d->m_nDiameterState = c.diameterState;
    d->m_nDraft = c.draft;
    d->m_dDraftAngle = c.angle;
    d->m_nDraftAngleState = c.angleState;
    d->m_nDraftFlagIndex = c.way;
    d->m_nOffset1Index = c.offset1;
    d->m_nOffset2Index = c.offset2;
    // The script has to be queued before EditFindValues opens the dialog, and it leaves with OK so
    // that the members set above become the criteria.
    m_script.ExpectDialog(DialogScript(H::IDD).Click(IDOK));
    ASSERT_TRUE(m_list->EditFindValues());
    Find();
    EXPECT_EQ(NamesOf(m_list->found), c.found);
  }
  // The include flags: blind holes that are not suppressed.
  m_list->findDialog->m_nEndIndex = 1;
  // The other members keep the last case's values, which exclude nothing: depth and diameter above
  // 0, and a draft's way that counts only with a draft. SuppressedHole, found by the "blind" case,
  // is therefore dropped by the flag alone.
  m_list->findDialog->m_nDraft = 0;
  m_script.ExpectDialog(DialogScript(H::IDD).Click(IDOK));
  ASSERT_TRUE(m_list->EditFindValues());
  Find(false);
  EXPECT_EQ(NamesOf(m_list->found), (std::vector<std::string>{"BlindHole1", "BlindHole2", "DraftedHole"}));
  ExpectScriptDone();
}

// No dialog is opened here: the pick itself fills the members and the find follows directly.
// BlindHole2 does not bring in DraftedHole because their sizes differ, not because of the draft,
// which is not compared when it is 0.
TEST_F(HoleListTest, APickedHoleFillsTheDialogAndFindsItsEquals) {
  struct Case {
    const char* picked;
    int end, draft, way, offset1, offset2;
    std::vector<std::string> found;
  } const cases[] = {
      {"BlindHole2", 1, 0, 0, 0, 0, {"BlindHole1", "BlindHole2", "SuppressedHole"}},
      {"DraftedHole", 1, 1, 0, 0, 0, {"DraftedHole"}},
      {"ThroughHole", 2, 0, 0, 0, 0, {"ThroughHole"}},
      {"DraftedThroughHole", 2, 1, 1, 0, 0, {"DraftedThroughHole"}},
      {"NextHole", 3, 0, 0, 0, 0, {"NextHole"}},
      {"SurfaceHole", 5, 0, 0, 0, 0, {"SurfaceHole"}},
      {"OffsetHole1", 6, 0, 0, 2, 2, {"OffsetHole1"}},
      {"OffsetHole2", 6, 0, 0, 2, 1, {"OffsetHole2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    // Clears the previous pick, so that an option or a draft taken from one hole cannot narrow the
    // search for the next.
    m_list->ResetFindValues();
    ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()));
    const cvUISimpleHole* d = m_list->findDialog;
    EXPECT_EQ(d->m_nEndIndex, c.end);
    EXPECT_EQ(d->m_nDraft, c.draft);
    EXPECT_EQ(d->m_nDraftFlagIndex, c.way);
    EXPECT_EQ(d->m_nOffset1Index, c.offset1);
    EXPECT_EQ(d->m_nOffset2Index, c.offset2);
    EXPECT_EQ(d->m_nDiameterState, 3);
    // Only a blind pick asks for an equal depth; for other ends the state stays at 2, which
    // compares nothing.
    EXPECT_EQ(d->m_nDepthState, c.end == 1 ? 3 : 2);
    EXPECT_EQ(d->m_nDraftAngleState, c.draft ? 3 : 2);
    Find();
    EXPECT_EQ(NamesOf(m_list->found), c.found);
  }
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "AngleChamfer1").Get()));
  // The refused chamfer leaves the dialog as the last case, OffsetHole2, filled it. Reordering the
  // cases changes this number.
  EXPECT_EQ(m_list->findDialog->m_nEndIndex, 6);
}

TEST_F(HoleListTest, ReplacedHolesHaveOcctsVolumeAndKeepTheirEndCondition) {
  struct Case {
    const char* name;
    const char *diameter, *depth, *draftAngle;  // null: left as shown
    bool changeDraft;
  } const cases[] = {
      {"BlindHole1", "5", "6", nullptr, false},
      {"DraftedHole", nullptr, nullptr, "3", true},
      // Through all: no depth is offered, the diameter is written.
      {"ThroughHole", "4.5", nullptr, nullptr, false},
  };
  const double before = Volume();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both volumes are taken before the replace, since Volume and Plate read the current model.
    const double start = Volume(), oldPlate = Plate(c.name);
    const fr::HoleSample old = Hosted(c.name);
    DialogScript script(H::IDD);
    script.Do([&](CDialog& d) {
      EXPECT_FALSE(dialog_state::Enabled(d, H::kEndBox));
      // The record carries the host's numbering, so 0 is blind; for ThroughHole the depth edit
      // must be hidden.
      EXPECT_EQ(dialog_state::Shown(d, H::kDepthEdit), old.endCondition == 0);
    });
    if (c.changeDraft) script.Check(H::kChangeDraftCheck);
    if (c.diameter) script.SetText(H::kDiameterEdit, c.diameter);
    if (c.depth) script.SetText(H::kDepthEdit, c.depth);
    if (c.draftAngle) script.SetText(H::kDraftEdit, c.draftAngle);
    Replace({c.name}, script);
    const fr::HoleSample now = Hosted(c.name);
    EXPECT_EQ(now.endCondition, old.endCondition);
    if (c.diameter) {
      // Lengths are typed in millimetres and stored in metres: "5" becomes 0.005. The draft angle
      // below goes from degrees to the host's unit through kDegree in the same way.
      EXPECT_NEAR(now.diameter, std::stod(c.diameter) * 0.001, 1e-12);
    }
    EXPECT_NEAR(now.depth, c.depth ? std::stod(c.depth) * 0.001 : old.depth, 1e-12);
    if (c.draftAngle) {
      EXPECT_NEAR(now.draftAngle, std::stod(c.draftAngle) * fr::kDegree, 1e-12);
    }
    EXPECT_EQ(now.draft, old.draft);
    const double newPlate = Plate(c.name);
    // Without this a replace that did nothing would pass the volume check, as the old and new
    // plates would cancel out.
    EXPECT_GT(std::abs(newPlate - oldPlate), 1e-10);
    // Only this hole's plate is exchanged in the total; the rest of the part stays in start,
    // including the changes of earlier cases.
    EXPECT_NEAR(Volume(), start - oldPlate + newPlate, 1e-6 * before);
    ExpectChanged(1);
  }
  ExpectBodiesValid();
}

TEST_F(HoleListTest, ADepthGoesOnlyToBlindHolesAndOptionsAtNoChangeKeepEachHolesOwn) {
  // A through hole first, a blind one second: the depth offered is the blind holes', written to
  // the blind hole only; the diameter to both.
  for (const std::vector<std::string>& order :
       {std::vector<std::string>{"ThroughHole", "BlindHole2"}, std::vector<std::string>{"BlindHole2", "ThroughHole"}}) {
    SCOPED_TRACE(order.front());
    // Two different depths, neither of them the original 5 mm, so the second order cannot pass on
    // what the first one wrote.
    const double depth = order.front() == "ThroughHole" ? 7 : 4;
    Replace(order, DialogScript(H::IDD)
                       .Do([](CDialog& d) {
                         EXPECT_TRUE(dialog_state::Shown(d, H::kDepthEdit));
                         EXPECT_TRUE(dialog_state::MarkedEmpty(d, H::kDepthEdit));
                       })
                       .SetText(H::kDepthEdit, std::to_string(int(depth)))
                       .SetText(H::kDiameterEdit, "3.5"));
    EXPECT_NEAR(Parameter("BlindHole2", "Depth"), depth * 0.001, 1e-12);
    // The through hole still stores a depth of its own, 5 mm, and neither the typed 7 nor the
    // typed 4 may reach it.
    EXPECT_NEAR(Parameter("ThroughHole", "Depth"), 0.005, 1e-12);
    for (const char* name : {"BlindHole2", "ThroughHole"}) EXPECT_NEAR(Parameter(name, "Diameter"), 0.0035, 1e-12);
    EXPECT_EQ(Parameter("ThroughHole", "EndCondition"), 1);
    EXPECT_EQ(Parameter("BlindHole2", "EndCondition"), 0);
    ExpectChanged(2);
  }
  // Two holes offset from the plate's bottom: the first option set, the second left at no
  // change, each hole keeping its own.
  const double start = Volume();
  // Index 1 sets an option and index 0 means no change, so the second box must leave 0 on
  // OffsetHole1 and 1 on OffsetHole2.
  Replace({"OffsetHole1", "OffsetHole2"}, DialogScript(H::IDD)
                                              .Do([](CDialog& d) { EXPECT_TRUE(dialog_state::Shown(d, H::kOffsetBox1)); })
                                              .Select(H::kOffsetBox1, 1)
                                              .Select(H::kOffsetBox2, 0));
  for (const char* name : {"OffsetHole1", "OffsetHole2"}) {
    EXPECT_EQ(Parameter(name, "OffsetFlagA"), 1) << name;
    EXPECT_EQ(Parameter(name, "EndCondition"), 5) << name;
  }
  EXPECT_EQ(Parameter("OffsetHole1", "OffsetFlagB"), 0);
  EXPECT_EQ(Parameter("OffsetHole2", "OffsetFlagB"), 1);
  // Past the bottom: both holes now run through the plate.
  double through = 0;
  for (const char* name : {"OffsetHole1", "OffsetHole2"}) {
    fr::HoleSample h = Hosted(name);
    // Hosted does not read the offset flags, so this is the plate as it was before the replace,
    // although the host already has the first option set.
    const double shallow = occt_pieces::DrilledPlate(IndexOf(name), h);
    h.flagA = true;
    // A hole through the plate leaves less material than a shallow one, so each difference is
    // negative and is added to start below.
    through += occt_pieces::DrilledPlate(IndexOf(name), h) - shallow;
  }
  EXPECT_NEAR(Volume(), start + through, 1e-6 * start);
  ExpectBodiesValid();
}

}  // namespace hole_list_test
}  // namespace halvory::test
