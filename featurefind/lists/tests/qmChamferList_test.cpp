// The chamfer list on the generated find/replace part: the criteria of each type from the find
// dialog and from a picked chamfer, and replaces through the host, whose rebuilt bodies must
// have the volume of Open CASCADE's chamfers of the new values; each chamfer stays in its family,
// empty values keep each chamfer's own, a refused write is taken back and a stop keeps what was
// done.
#include "featurefind/lists/qmChamferList.h"

#include "featurefind/lists/tests/ListFixture.h"
#include "controls/MyTreeCtrl.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace chamfer_list_test {

using platform::DialogScript;
using C = cvUIChamfer;

std::vector<std::string> Chamfers(bool (*keep)(const fr::ChamferSample&)) { return SampleNames(fr::Chamfers(), keep); }

size_t IndexOf(const std::string& name) { return SampleIndex(fr::Chamfers(), name); }

class ChamferListTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    m_list = List<qmChamferList>(kChamferSlot);
    ASSERT_TRUE(m_list);
  }
  // The host's chamfer as a sample record (for the volume it should have).
  fr::ChamferSample Hosted(const std::string& name) {
    fr::ChamferSample c = fr::Chamfers()[IndexOf(name)];
    c.type = long(Parameter(name, "ChamferType"));
    c.distance = Parameter(name, "Distance");
    c.distance2 = Parameter(name, "Distance2");
    c.angle = Parameter(name, "Angle");
    c.equal = Parameter(name, "EqualDistance") != 0;
    c.vertex[0] = Parameter(name, "VertexDistance");
    c.vertex[1] = Parameter(name, "VertexDistance2");
    c.vertex[2] = Parameter(name, "VertexDistance3");
    return c;
  }
  double PostVolume(const std::string& name) { return occt_pieces::ChamferedPost(IndexOf(name), Hosted(name)); }
  void Replace(const std::vector<std::string>& names, DialogScript script, const std::vector<std::string>& messages = {}) {
    ReplaceSelected(m_list, names, std::move(script), messages);
  }
  qmChamferList* m_list = nullptr;
};

TEST_F(ChamferListTest, CriteriaOfEachTypeFindTheirChamfers) {
  struct Case {
    const char* what;
    int type, equal, optionA, optionB;
    double d1, d2, d3, angle;
    int s1, s2, s3, sAngle;
    std::vector<std::string> found;
  };
  const double mm = 0.001;
  const std::vector<std::string> all = Chamfers([](const fr::ChamferSample&) { return true; });
  const Case cases[] = {
      {"any type: the options are not compared", 0, 1, 1, 2, 0, 0, 0, 0, 2, 2, 2, 2, all},
      {"angle and distance", 1, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, {"AngleChamfer1", "AngleChamfer2"}},
      {"45 degrees exactly", 1, 0, 0, 0, 0, 0, 0, 45 * fr::kDegree, 2, 2, 2, 3, {"AngleChamfer1", "AngleChamfer2"}},
      {"angles below 30 degrees", 1, 0, 0, 0, 0, 0, 0, 30 * fr::kDegree, 2, 2, 2, 1, {}},
      {"two distances count one-distance chamfers", 2, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2,
       {"TwoDistanceChamfer", "EqualChamfer", "OneDistanceChamfer1", "OneDistanceChamfer2"}},
      {"1.5 mm, the second distance any", 2, 0, 0, 0, 1.5 * mm, 0, 0, 0, 3, 2, 2, 2,
       {"EqualChamfer", "OneDistanceChamfer1", "OneDistanceChamfer2"}},
      {"equal: the second distance is the first", 2, 1, 0, 0, 1.5 * mm, 9 * mm, 0, 0, 3, 1, 2, 2, {"EqualChamfer"}},
      {"1 and 2 mm, not equal", 2, 2, 0, 0, 1 * mm, 2 * mm, 0, 0, 3, 3, 2, 2, {"TwoDistanceChamfer"}},
      {"without the second option", 2, 0, 0, 2, 0, 0, 0, 0, 2, 2, 2, 2, {"TwoDistanceChamfer"}},
      {"keeping features", 1, 0, 1, 0, 0, 0, 0, 0, 2, 2, 2, 2, {"AngleChamfer1", "AngleChamfer2"}},
      {"keeping features, two distances", 2, 0, 1, 0, 0, 0, 0, 0, 2, 2, 2, 2, {}},
      {"vertex", 3, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, {"VertexChamfer", "OneVertexChamfer"}},
      {"vertex 2 mm, second below 3 mm", 3, 0, 0, 0, 2 * mm, 3 * mm, 0, 0, 3, 1, 2, 2, {"OneVertexChamfer"}},
      {"vertex 2, 3, 4 mm", 3, 0, 0, 0, 2 * mm, 3 * mm, 4 * mm, 0, 3, 3, 3, 2, {"VertexChamfer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cvUIChamfer* d = m_list->findDialog;
    d->m_nTypeIndex = c.type;
    d->m_nEqualIndex = c.equal;
    d->m_nOption1Index = c.optionA;
    d->m_nOption2Index = c.optionB;
    d->m_dDistance1 = c.d1;
    d->m_dDistance2 = c.d2;
    d->m_dDistance3 = c.d3;
    d->m_dAngle = c.angle;
    d->m_nDistance1State = c.s1;
    d->m_nDistance2State = c.s2;
    d->m_nDistance3State = c.s3;
    d->m_nAngleState = c.sAngle;
    m_script.ExpectDialog(DialogScript(C::IDD).Click(IDOK));
    ASSERT_TRUE(m_list->EditFindValues());
    RunFind(m_list);
    EXPECT_EQ(NamesOf(m_list->found), c.found);
  }
  // Cancel changes nothing; the include flags restrict what the model admits.
  m_script.ExpectDialog(DialogScript(C::IDD).Select(C::kTypeBox, 1).Click(IDCANCEL));
  EXPECT_FALSE(m_list->EditFindValues());
  RunFind(m_list, false, true);
  EXPECT_EQ(NamesOf(m_list->found), (std::vector<std::string>{"VertexChamfer"}));
  ExpectScriptDone();
}

TEST_F(ChamferListTest, ANewOrResetListFindsEveryChamferAndAPickedOneFillsDialogAndModel) {
  const std::vector<std::string> all = Chamfers([](const fr::ChamferSample&) { return true; });
  RunFind(m_list);
  EXPECT_EQ(NamesOf(m_list->found), all);
  EXPECT_EQ(Rows(), all);
  EXPECT_EQ(RowsShownSuppressed(), (std::vector<bool>{false, false, false, false, false, true, false, false}));

  struct Case {
    const char* picked;
    int typeIndex, equalIndex, option1, option2;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"AngleChamfer2", 1, 2, 1, 1, {"AngleChamfer1", "AngleChamfer2"}},
      {"TwoDistanceChamfer", 2, 2, 2, 2, {"TwoDistanceChamfer"}},
      {"EqualChamfer", 2, 1, 2, 1, {"EqualChamfer"}},
      {"VertexChamfer", 3, 2, 2, 1, {"VertexChamfer"}},
      // One-distance and one-vertex-distance chamfers have no entry: any type.
      {"OneDistanceChamfer1", 0, 2, 2, 1, all},
      {"OneVertexChamfer", 0, 2, 2, 1, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()));
    const cvUIChamfer* d = m_list->findDialog;
    EXPECT_EQ(d->m_nTypeIndex, c.typeIndex);
    EXPECT_EQ(d->m_nEqualIndex, c.equalIndex);
    EXPECT_EQ(d->m_nOption1Index, c.option1);
    EXPECT_EQ(d->m_nOption2Index, c.option2);
    for (int state : {d->m_nAngleState, d->m_nDistance1State, d->m_nDistance2State, d->m_nDistance3State})
      EXPECT_EQ(state, 3);
    RunFind(m_list);
    EXPECT_EQ(NamesOf(m_list->found), c.found);
  }
  EXPECT_NEAR(m_list->findDialog->m_dDistance1, 0.002, 1e-12);

  // A picked feature of another kind changes nothing.
  ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "TwoDistanceChamfer").Get()));
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "Dome1").Get()));
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(nullptr));
  EXPECT_EQ(m_list->findDialog->m_nTypeIndex, 2);
  RunFind(m_list);
  EXPECT_EQ(NamesOf(m_list->found), (std::vector<std::string>{"TwoDistanceChamfer"}));

  // A reset compares nothing again and starts from a new dialog.
  m_list->ResetFindValues();
  EXPECT_EQ(m_list->findDialog->m_nTypeIndex, 0);
  EXPECT_EQ(m_list->findDialog->m_nDistance1State, 2);
  RunFind(m_list);
  EXPECT_EQ(NamesOf(m_list->found), all);
}

TEST_F(ChamferListTest, ASimilarVolumeSearchKeepsTheChamfersThatCutWhatThePickedOneCuts) {
  // What the angle chamfer cuts off its post, as the roll-back bar measures it: Open CASCADE's.
  double cut = 0;
  ASSERT_TRUE(qmFeatureList::MeasureFeatureVolume("AngleChamfer1", cut));
  const fr::Box post = fr::ChamferPost(0);
  EXPECT_NEAR(cut, occt_pieces::ChamferedPost(0, fr::Chamfers()[0]) - post.dx * post.dy * post.dz, 1e-12);
  // Within 100 %: up to twice the cut (a 1 x 2 mm chamfer, the vertex chamfers), not the
  // 1.5 x 1.5 mm ones (2.25 times).
  const std::vector<std::string> found = {"AngleChamfer1", "AngleChamfer2", "TwoDistanceChamfer", "VertexChamfer",
                                          "OneVertexChamfer"};
  m_list->FindBySimilarVolume(false, true, 1, HostFeature(m_doc, "AngleChamfer1").Get(), 100, cut);
  EXPECT_EQ(NamesOf(m_list->found), found);
  EXPECT_EQ(Rows(), found);
}

TEST_F(ChamferListTest, ReplacedChamfersHaveTheVolumeOfOcctsChamfersOfTheNewValues) {
  struct Case {
    const char* name;
    int type;  // the replace dialog's type entry
    const char *d1, *d2, *d3, *angle;
    fr::ChamferSample expected;  // type and values the host must hold after the replace
  };
  const double mm = 0.001;
  const Case cases[] = {
      {"AngleChamfer1", 0, "2", nullptr, nullptr, "30", {"", 1, 2 * mm, 0, 30 * fr::kDegree, {}, false, true, true, false}},
      {"TwoDistanceChamfer", 1, "1.5", "2.5", nullptr, nullptr, {"", 2, 1.5 * mm, 2.5 * mm, 0, {}, false, false, false, false}},
      // Equal distances: the one value for both.
      {"EqualChamfer", 1, "2", nullptr, nullptr, nullptr, {"", 2, 2 * mm, 2 * mm, 0, {}, true, false, true, false}},
      {"VertexChamfer", 2, "1", "2", "3", nullptr, {"", 3, 0, 0, 0, {1 * mm, 2 * mm, 3 * mm}, false, false, true, false}},
      // A one-distance chamfer keeps its type and takes the distance.
      {"OneDistanceChamfer1", 0, "2.5", nullptr, nullptr, "40", {"", 18, 2.5 * mm, 0, 0, {}, false, false, true, false}},
      {"OneVertexChamfer", 2, "3", "1", "1", nullptr, {"", 19, 0, 0, 0, {3 * mm, 3 * mm, 3 * mm}, false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double before = Volume();
    const double oldPost = PostVolume(c.name);
    DialogScript script(C::IDD);
    script.Select(C::kTypeBox, c.type);
    if (c.d1) script.SetText(C::kDistance1Edit, c.d1);
    if (c.d2) script.SetText(C::kDistance2Edit, c.d2);
    if (c.d3) script.SetText(C::kDistance3Edit, c.d3);
    if (c.angle) script.SetText(C::kAngleEdit, c.angle);
    Replace({c.name}, script);
    const fr::ChamferSample now = Hosted(c.name);
    EXPECT_EQ(now.type, c.expected.type);
    if (now.type == 3 || now.type == 19) {
      EXPECT_NEAR(now.vertex[0], c.expected.vertex[0], 1e-12);
    } else {
      EXPECT_NEAR(now.distance, c.expected.distance, 1e-12);
      if (now.type == 1) {
        EXPECT_NEAR(now.angle, c.expected.angle, 1e-12);
      }
    }
    const size_t k = IndexOf(c.name);
    const double newPost = occt_pieces::ChamferedPost(k, c.expected);
    EXPECT_GT(std::abs(newPost - oldPost), 1e-10);
    EXPECT_NEAR(Volume(), before - oldPost + newPost, 1e-6 * before);
    ExpectChanged(1);
  }
  ExpectBodiesValid();
}

TEST_F(ChamferListTest, AReplaceKeepsEachChamferInItsFamilyAndOneDistanceChamfersInTheirType) {
  // Angle and distance on an edge chamfer, a one-distance chamfer and a vertex chamfer: the
  // vertex chamfer is of the other family; the one-distance chamfer keeps its type, and the
  // two-distance chamfer after it becomes an angle chamfer: the model's type is back for it.
  const double vertexBefore = Parameter("VertexChamfer", "VertexDistance");
  Replace({"AngleChamfer1", "OneDistanceChamfer1", "TwoDistanceChamfer", "VertexChamfer"},
          DialogScript(C::IDD).SetText(C::kDistance1Edit, "2").SetText(C::kAngleEdit, "40"));
  EXPECT_EQ(Parameter("AngleChamfer1", "ChamferType"), 1);
  EXPECT_EQ(Parameter("OneDistanceChamfer1", "ChamferType"), 18);
  EXPECT_EQ(Parameter("TwoDistanceChamfer", "ChamferType"), 1);
  for (const char* name : {"AngleChamfer1", "OneDistanceChamfer1", "TwoDistanceChamfer"})
    EXPECT_NEAR(Parameter(name, "Distance"), 0.002, 1e-12) << name;
  EXPECT_NEAR(Parameter("TwoDistanceChamfer", "Angle"), 40 * fr::kDegree, 1e-12);
  EXPECT_EQ(Parameter("VertexChamfer", "ChamferType"), 3);
  EXPECT_NEAR(Parameter("VertexChamfer", "VertexDistance"), vertexBefore, 1e-12);
  ExpectChanged(3);
  EXPECT_EQ(m_list->ReplaceReader()->chamferType.value, 1);

  // A vertex replace leaves the edge chamfers alone.
  const double edgeBefore = Parameter("EqualChamfer", "Distance");
  Replace({"VertexChamfer", "EqualChamfer"}, DialogScript(C::IDD)
                                                 .SetText(C::kDistance1Edit, "1")
                                                 .SetText(C::kDistance2Edit, "1")
                                                 .SetText(C::kDistance3Edit, "1"));
  EXPECT_NEAR(Parameter("VertexChamfer", "VertexDistance3"), 0.001, 1e-12);
  EXPECT_EQ(Parameter("EqualChamfer", "ChamferType"), 2);
  EXPECT_NEAR(Parameter("EqualChamfer", "Distance"), edgeBefore, 1e-12);
  ExpectChanged(1);
  // Another type of the family needs all its values: a two-distance replace without the
  // second distance leaves the angle chamfer as it is.
  Replace({"EqualChamfer", "AngleChamfer2"}, DialogScript(C::IDD).Select(C::kEqualBox, 2).SetText(C::kDistance1Edit, "1"));
  EXPECT_EQ(Parameter("AngleChamfer2", "ChamferType"), 1);
  EXPECT_NEAR(Parameter("EqualChamfer", "Distance"), 0.001, 1e-12);
  ExpectBodiesValid();
}

TEST_F(ChamferListTest, EmptyValuesAndOptionsAtNoChangeKeepEachChamfersOwn) {
  // Two two-distance chamfers selected: the edits start empty; only the first distance and the
  // first option are given, equal distances and the second option left at no change.
  const double before = Volume();
  const double oldTwo = PostVolume("TwoDistanceChamfer"), oldEqual = PostVolume("EqualChamfer");
  Replace({"TwoDistanceChamfer", "EqualChamfer"}, DialogScript(C::IDD)
                                                      .Do([](CDialog& d) {
                                                        EXPECT_TRUE(dialog_state::MarkedEmpty(d, C::kDistance1Edit));
                                                      })
                                                      .SetText(C::kDistance1Edit, "1.2")
                                                      .Select(C::kOption1Box, 1)
                                                      .Select(C::kOption2Box, 0)
                                                      .Select(C::kEqualBox, 0));
  EXPECT_NEAR(Parameter("TwoDistanceChamfer", "Distance"), 0.0012, 1e-12);
  EXPECT_NEAR(Parameter("TwoDistanceChamfer", "Distance2"), 0.002, 1e-12);
  EXPECT_EQ(Parameter("TwoDistanceChamfer", "EqualDistance"), 0);
  EXPECT_EQ(Parameter("EqualChamfer", "EqualDistance"), 1);
  for (const char* name : {"TwoDistanceChamfer", "EqualChamfer"}) EXPECT_EQ(Parameter(name, "KeepFeatures"), 1) << name;
  EXPECT_EQ(Parameter("TwoDistanceChamfer", "PropagateToTangentFaces"), 0);
  EXPECT_EQ(Parameter("EqualChamfer", "PropagateToTangentFaces"), 1);
  EXPECT_NEAR(Volume(), before - oldTwo - oldEqual + PostVolume("TwoDistanceChamfer") + PostVolume("EqualChamfer"),
              1e-6 * before);
}

TEST_F(ChamferListTest, ARefusedWriteIsTakenBackAndAStopKeepsWhatWasDone) {
  // The host refuses the first chamfer's new values: message 2703, its values and the body as
  // they were; the second is still replaced.
  const double before = Volume();
  const double oldSecond = PostVolume("AngleChamfer2");
  platform::requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1);
  Replace({"AngleChamfer1", "AngleChamfer2"}, DialogScript(C::IDD).SetText(C::kDistance1Edit, "2").SetText(C::kAngleEdit, "45"),
          {RavintaString(2703)});
  platform::requestlog::ClearInjections();
  EXPECT_NEAR(Parameter("AngleChamfer1", "Distance"), 0.001, 1e-12);
  const modCvChamfer* first = RvnReaderOf<modChamfer, modCvChamfer>(FoundNamed(m_list, "AngleChamfer1"));
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->distance[0].value, 0.001, 1e-12);
  EXPECT_NEAR(Parameter("AngleChamfer2", "Distance"), 0.002, 1e-12);
  EXPECT_NEAR(Volume(), before - oldSecond + PostVolume("AngleChamfer2"), 1e-6 * before);
  ExpectChanged(1);

  // The user stops while the first of three is written: it keeps its new values, the others
  // theirs.
  struct Stopper {
    static void Observe(std::string_view name, void*) {
      if (name == "IFeature::ModifyDefinition") g_nRVNCancelRequested = 1;
    }
  };
  platform::requestlog::SetObserver(&Stopper::Observe, nullptr);
  Replace({"TwoDistanceChamfer", "EqualChamfer", "AngleChamfer1"},
          DialogScript(C::IDD).SetText(C::kDistance1Edit, "1.1").SetText(C::kDistance2Edit, "1.1"));
  platform::requestlog::SetObserver(nullptr, nullptr);
  EXPECT_NEAR(Parameter("TwoDistanceChamfer", "Distance"), 0.0011, 1e-12);
  EXPECT_NEAR(Parameter("EqualChamfer", "Distance"), 0.0015, 1e-12);
  EXPECT_EQ(g_nRVNCancelled, 1);
  EXPECT_EQ(m_sheet->GetStatusLineText().str(), RavintaString(3046));
  ExpectBodiesValid();
}

}  // namespace chamfer_list_test
}  // namespace halvory::test
