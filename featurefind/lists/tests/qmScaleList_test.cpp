// The scale list on the generated sample of scales: the two switched find models (a uniform scale
// found only by the uniform one, a scale per axis, even one of three equal factors, only by the
// per-axis one), a picked scale's criteria, the replace that writes the uniform flag only with a
// factor and never a coordinate system, and rebuilt bodies against the block Open CASCADE scales.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>

#include "featurefind/dialogs/CScaleDlg.h"
#include "featurefind/lists/qmScaleList.h"
#include "featurefind/lists/tests/FilletListFixture.h"
#include "featuremodel/modCvScale.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {
namespace scale_list_test {

using namespace dialog_state;
using platform::DialogScript;
using Names = std::vector<std::string>;
using D = CScaleDlg;

const Names kEvery = {"Twice",          "TwiceAtOrigin",  "TwiceAtFrame", "StretchAtCentroid", "Stretch",
                      "StretchAtFrame", "EvenAtCentroid", "EvenAtOrigin", "Even"};

class ScaleListSampleTest : public ScaleListTest {
 protected:
  qmScaleList* List() { return ListTest::List<qmScaleList>(kScaleSlot); }
  // A search of the list's criteria dialog as `set` leaves it.
  template <class Set>
  Names Find(Set set, bool suppressed = true, bool unsuppressed = true) {
    return ListTest::Find(List(), set, suppressed, unsuppressed);
  }
  // The host's factors of a scale (x, y, z as it scales) and its uniform flag.
  std::vector<double> Factors(const std::string& name) {
    return {Parameter(name, "Factor"), Parameter(name, "FactorY"), Parameter(name, "FactorZ"), Parameter(name, "Uniform")};
  }
  // The sample's scales as the part has them now (unsuppressed ones, the host's values).
  std::vector<frsc::ScaleSample> Unsuppressed(const Names& suppressed) {
    std::vector<frsc::ScaleSample> out;
    for (frsc::ScaleSample s : frsc::Scales()) {
      if (s.suppressed || std::find(suppressed.begin(), suppressed.end(), s.name) != suppressed.end()) continue;
      const std::vector<double> f = Factors(s.name);
      s.uniform = f[3] != 0;
      s.factor[0] = f[0], s.factor[1] = f[1], s.factor[2] = f[2];
      s.about = long(Parameter(s.name, "ScaleType"));
      out.push_back(s);
    }
    return out;
  }
  // The part's body against Open CASCADE's block scaled the same way (but for the scales
  // suppressed since): volume and box.
  void ExpectOcctBlock(const Names& suppressed = {}) {
    const ScaledBlock want = OcctScaledBlock(Unsuppressed(suppressed));
    ASSERT_EQ(m_doc->Bodies().size(), 1u);
    std::string text, why;
    ASSERT_EQ(platform::BodyToBrepText(m_doc->Bodies().front().Get(), &text, &why), S_OK) << why;
    TopoDS_Shape shape;
    BRep_Builder builder;
    std::istringstream in(text);
    BRepTools::Read(shape, in, builder);
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    EXPECT_NEAR(props.Mass(), want.volume, 1e-7 * want.volume);
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    double low[3], high[3];
    box.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(low[k], want.low[k], 1e-7) << k;
      EXPECT_NEAR(high[k], want.high[k], 1e-7) << k;
    }
    ExpectBodiesValid();
  }
};

TEST_F(ScaleListSampleTest, TheSampleIsTheBlockOcctScales) { ExpectOcctBlock(); }

TEST_F(ScaleListSampleTest, TheSwitchesAndCriteriaChooseTheScalesFound) {
  struct Case {
    const char* what;
    int uniform, perAxis, about;
    double factor[4];
    int state[4];
    Names found;
  } const cases[] = {
      {"both switches", 1, 1, 0, {0, 0, 0, 0}, {2, 2, 2, 2}, kEvery},
      {"uniform only", 1, 0, 0, {0, 0, 0, 0}, {2, 2, 2, 2}, {"Twice", "TwiceAtOrigin", "TwiceAtFrame"}},
      {"per axis only", 0, 1, 0, {0, 0, 0, 0}, {2, 2, 2, 2},
       {"StretchAtCentroid", "Stretch", "StretchAtFrame", "EvenAtCentroid", "EvenAtOrigin", "Even"}},
      // Three factors of 2 are not a uniform scale: only the per-axis model finds them.
      {"uniform 2", 1, 0, 0, {0, 0, 0, 0.002 * 1000}, {2, 2, 2, 3}, {"Twice", "TwiceAtOrigin", "TwiceAtFrame"}},
      {"2, 2, 2 per axis", 0, 1, 0, {2, 2, 2, 0}, {3, 3, 3, 2}, {"EvenAtCentroid", "EvenAtOrigin", "Even"}},
      {"2, 2, 2 either way", 1, 1, 0, {2, 2, 2, 2}, {3, 3, 3, 3},
       {"Twice", "TwiceAtOrigin", "TwiceAtFrame", "EvenAtCentroid", "EvenAtOrigin", "Even"}},
      {"z above 3", 0, 1, 0, {0, 0, 3, 0}, {2, 2, 2, 2}, {"StretchAtCentroid", "Stretch", "StretchAtFrame"}},
      {"about the centroid", 1, 1, 1, {0, 0, 0, 0}, {2, 2, 2, 2}, {"Twice", "StretchAtCentroid", "EvenAtCentroid"}},
      {"about the origin", 1, 1, 2, {0, 0, 0, 0}, {2, 2, 2, 2}, {"TwiceAtOrigin", "Stretch", "EvenAtOrigin"}},
      {"about the frame, per axis", 0, 1, 3, {0, 0, 0, 0}, {2, 2, 2, 2}, {"StretchAtFrame", "Even"}},
      {"uniform below 2", 1, 0, 0, {0, 0, 0, 2}, {2, 2, 2, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Find([&](D& d) {
                d.m_nUniform = c.uniform;
                d.m_nPerAxis = c.perAxis;
                d.m_nAboutIndex = c.about;
                for (int k = 0; k < 4; ++k) d.m_dFactor[k] = c.factor[k], d.m_nState[k] = c.state[k];
              }),
              c.found);
    EXPECT_EQ(Rows(), c.found);
  }
  EXPECT_EQ(Find([](D&) {}, false, true), (Names{"Twice", "Stretch", "Even"}));
  ExpectScriptDone();
}

TEST_F(ScaleListSampleTest, APickedScaleSwitchesOnItsOwnKindAndFindsItsLikes) {
  struct Case {
    const char* picked;
    int uniform, perAxis, about;
    Names found;
  } const cases[] = {
      {"Twice", 1, 0, 1, {"Twice"}},
      {"TwiceAtFrame", 1, 0, 3, {"TwiceAtFrame"}},
      {"Stretch", 0, 1, 2, {"Stretch"}},
      {"EvenAtCentroid", 0, 1, 1, {"EvenAtCentroid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    qmScaleList* list = List();
    list->ResetFindValues();
    ASSERT_TRUE(list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()));
    const D& d = *list->findDialog;
    EXPECT_EQ(d.m_nUniform, c.uniform);
    EXPECT_EQ(d.m_nPerAxis, c.perAxis);
    EXPECT_EQ(d.m_nAboutIndex, c.about);
    RunFind(list);
    EXPECT_EQ(NamesOf(list->found), c.found);
  }
  EXPECT_FALSE(List()->TakeFindValuesFromFeature(HostFeature(m_doc, "Block").Get()));
  EXPECT_FALSE(List()->TakeFindValuesFromFeature(HostFeature(m_doc, "Frame").Get()));
}

// A replace of what the scale is about alone leaves each scale's factors and its kind: the
// uniform flag is written only with a factor (before, (2, 3, 4) became (2, 2, 2)).
TEST_F(ScaleListSampleTest, AScaleAboutAloneKeepsTheFactorsOfMixedScales) {
  qmScaleList* list = List();
  Find([](D&) {}, false, true);
  ASSERT_EQ(NamesOf(list->found), (Names{"Twice", "Stretch", "Even"}));
  Select(list, {"Twice", "Stretch", "Even"});
  // Several, the first uniform: its switch on, every edit empty; the origin chosen.
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& d) {
                              EXPECT_EQ(Title(d), RavintaString(2905));
                              EXPECT_EQ(Entries(d, D::kAboutBox),
                                        (std::vector<std::string>{RavintaString(2813), RavintaString(2906), RavintaString(2907)}));
                              for (int id : D::kEdits) EXPECT_TRUE(MarkedEmpty(d, id)) << id;
                              EXPECT_TRUE(Enabled(d, D::kEdits[D::kUniform]));
                              EXPECT_FALSE(Enabled(d, D::kEdits[D::kX]));
                            })
                            .Select(D::kAboutBox, 2)
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  list->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(3);
  EXPECT_EQ(Factors("Twice"), (std::vector<double>{2, 2, 2, 1}));
  EXPECT_EQ(Factors("Stretch"), (std::vector<double>{2, 3, 4, 0}));
  EXPECT_EQ(Factors("Even"), (std::vector<double>{2, 2, 2, 0}));
  for (const char* name : {"Twice", "Stretch", "Even"}) EXPECT_EQ(Parameter(name, "ScaleType"), 1.0) << name;
  ExpectOcctBlock();
}

TEST_F(ScaleListSampleTest, TheUniformCheckWritesAllThreeFactorsAndAxesOnlyWhereGiven) {
  qmScaleList* list = List();
  Find([](D&) {}, false, true);
  // One per-axis scale loaded: the per-axis switch on; its about code kept (first entry).
  Select(list, {"Stretch"});
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& d) {
                              EXPECT_NEAR(Value(d, D::kEdits[D::kZ]), 4.0, 1e-12);
                              EXPECT_EQ(Selected(d, D::kAboutBox), 2);
                              EXPECT_TRUE(d.IsDlgButtonChecked(D::kPerAxisCheck));
                            })
                            .Select(D::kAboutBox, 0)
                            .SetText(D::kEdits[D::kX], "")
                            .SetText(D::kEdits[D::kY], "1.5")
                            .SetText(D::kEdits[D::kZ], "")
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  list->ReplaceInSelected();
  EXPECT_EQ(Factors("Stretch"), (std::vector<double>{2, 1.5, 4, 0}));
  EXPECT_EQ(Parameter("Stretch", "ScaleType"), 1.0);
  // The uniform check: all three factors the uniform value; a scale about the frame keeps it.
  Select(list, {"Even"});
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& d) { EXPECT_EQ(Selected(d, D::kAboutBox), -1); })
                            .Check(D::kUniformCheck)
                            .Do([](CDialog& d) {
                              EXPECT_FALSE(d.IsDlgButtonChecked(D::kPerAxisCheck));
                              EXPECT_FALSE(Enabled(d, D::kEdits[D::kX]));
                              EXPECT_TRUE(Enabled(d, D::kEdits[D::kUniform]));
                            })
                            .SetText(D::kEdits[D::kUniform], "1.25")
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  list->ReplaceInSelected();
  ExpectScriptDone();
  EXPECT_EQ(Factors("Even"), (std::vector<double>{1.25, 1.25, 1.25, 1}));
  EXPECT_EQ(Parameter("Even", "ScaleType"), 2.0);
  ExpectChanged(1);
  ExpectOcctBlock();
}

TEST_F(ScaleListSampleTest, SuppressingAFoundScaleTakesItsFactorOffTheBlock) {
  qmScaleList* list = List();
  Find([](D& d) { d.m_nPerAxis = 0; }, false, true);
  ASSERT_EQ(NamesOf(list->found), (Names{"Twice"}));
  RunSuppression(list, true, true);
  ExpectChanged(1, 2844);
  ExpectOcctBlock({"Twice"});
}

}  // namespace scale_list_test
}  // namespace halvory::test
