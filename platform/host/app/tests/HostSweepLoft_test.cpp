// The sweep and loft definitions of the features sample: the sketches they are made from, the
// options they answer and refuse, and the rebuild of what they take.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>
#include <numbers>

#include "platform/host/IFeature.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISweepLoftDefinitions.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {

namespace sketchkinds_test {
// Declared here and defined in another test source, so these two stay outside the unnamed
// namespace: inside it they would be different functions with no definition.
host::FeatureRecord& Add(host::DocumentModel& model, const std::string& type, const std::string& name,
                         const std::map<std::string, host::ParameterValue>& values);
host::ParameterValue Text(const std::string& v);
}  // namespace sketchkinds_test

namespace {

using com::ComPtr;
using host::HostDocument;

// Gives an empty name for a null object or one that is no feature, so a wrong reference shows up
// as a failed name comparison. The caller keeps its own reference to `object`.
std::string FeatureName(IUnknown* object) {
  ComPtr<IFeature> f;
  if (object) object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(f.Put()));
  if (!f) return {};
  BSTR name = nullptr;
  f->GetName(&name);
  return Take(name);
}

// Hands an edited definition back to the named feature and tells whether it was taken. The feature
// must exist, as FeatureNamed's answer is used unchecked.
template <class I>
bool ApplyTo(HostDocument* doc, const char* feature, I* kind) {
  ComPtr<IFeatureData> data;
  EXPECT_EQ(kind->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(data.Put())), S_OK);
  // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that never writes its answer
  // does not count as success.
  VARIANT_BOOL ok = 5;
  FeatureNamed(doc, feature)->ModifyDefinition(data.Get(), &ok);
  return ok == VARIANT_TRUE;
}

TEST_F(HostTest, SweepsAnswerTheirSketchesAndRefuseUnknownOptions) {
  HostDocument* doc = OpenSample("features.crvprt");
  ComPtr<ISweepFeatureData> sweep = KindDefinition<ISweepFeatureData>(doc, "Rail");
  ASSERT_TRUE(sweep);
  long state = -1;
  ASSERT_EQ(sweep->GetDefinitionState(&state), S_OK);
  EXPECT_EQ(state, 1);
  ComPtr<IUnknown> profile, path;
  ASSERT_EQ(sweep->GetProfile(profile.Put()), S_OK);
  ASSERT_EQ(sweep->GetPath(path.Put()), S_OK);
  EXPECT_EQ(FeatureName(profile.Get()), "Sketch4");
  EXPECT_EQ(FeatureName(path.Get()), "Sketch5");
  short guides = -1;
  ASSERT_EQ(sweep->GetGuideCurveCount(&guides), S_OK);
  EXPECT_EQ(guides, 0);
  // Not thin: no wall to answer or take.
  short wall = -1;
  // Set to neither truth value, so the comparison with VARIANT_FALSE also shows that the call
  // wrote its answer.
  VARIANT_BOOL thin = 5;
  EXPECT_EQ(sweep->GetThinFeature(&thin), S_OK);
  EXPECT_EQ(thin, VARIANT_FALSE);
  EXPECT_EQ(sweep->GetThinWallType(&wall), E_INVALIDARG);
  EXPECT_EQ(sweep->SetWallThickness(VARIANT_TRUE, 0.001), E_INVALIDARG);
  // Twist types 0-3, 8 and 9; end tangencies 0-3.
  EXPECT_EQ(sweep->SetTwistType(5), E_INVALIDARG);
  // 4 is the first value past the range.
  EXPECT_EQ(sweep->SetStartTangencyType(4), E_INVALIDARG);
  EXPECT_EQ(sweep->SetTwistType(9), S_OK);
  short twist = -1;
  EXPECT_EQ(sweep->GetTwistType(&twist), S_OK);
  EXPECT_EQ(twist, 9);
  // The twist type set above must not change this sweep's body. Volumes are in cubic metres, so
  // 1e-15 is a millionth of a cubic millimetre.
  const double before = PartVolume(doc);
  EXPECT_TRUE(ApplyTo(doc, "Rail", sweep.Get()));
  EXPECT_NEAR(PartVolume(doc), before, 1e-15);
  // Selection access is counted by the document until it is ended.
  VARIANT_BOOL granted = 0;
  ASSERT_EQ(sweep->AccessSelections(nullptr, nullptr, &granted), S_OK);
  EXPECT_EQ(*doc->SelectionAccesses(), 1);
  sweep->ReleaseSelectionAccess();
  EXPECT_EQ(*doc->SelectionAccesses(), 0);
}

TEST_F(HostTest, LoftsAnswerTheirSectionsAndKeepTwoSectionsOpen) {
  HostDocument* doc = OpenSample("features.crvprt");
  ComPtr<ILoftFeatureData> loft = KindDefinition<ILoftFeatureData>(doc, "Tower");
  ASSERT_TRUE(loft);
  short sections = -1;
  ASSERT_EQ(loft->GetSectionCount(&sections), S_OK);
  ASSERT_EQ(sections, 2);
  // One slot more than there are sections, filled with a pointer that is not null. The host must
  // clear it and answer S_FALSE; the made-up address must never be used or released.
  IUnknown* both[3] = {nullptr, nullptr, reinterpret_cast<IUnknown*>(1)};
  EXPECT_EQ(loft->GetSections(3, both), S_FALSE);
  EXPECT_EQ(FeatureName(both[0]), "Sketch6");
  EXPECT_EQ(FeatureName(both[1]), "Sketch7");
  EXPECT_EQ(both[2], nullptr);
  // Each section handed out carries a reference that the caller has to release.
  both[0]->Release();
  both[1]->Release();
  short guides = -1;
  ASSERT_EQ(loft->GetGuideCurveCount(&guides), S_OK);
  EXPECT_EQ(guides, 0);
  EXPECT_EQ(loft->SetEndConstraint(VARIANT_TRUE, 5), E_INVALIDARG);
  // The flag picks the end of the loft. Setting one end to 1 must leave the other at 0, as the two
  // reads below show.
  ASSERT_EQ(loft->SetEndConstraint(VARIANT_TRUE, 1), S_OK);
  short end = -1;
  EXPECT_EQ(loft->GetEndConstraint(VARIANT_TRUE, &end), S_OK);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(loft->GetEndConstraint(VARIANT_FALSE, &end), S_OK);
  EXPECT_EQ(end, 0);
  // Two sections cannot close: the option is kept, the loft stays as it was.
  const double before = PartVolume(doc);
  ASSERT_EQ(loft->SetClose(VARIANT_TRUE), S_OK);
  EXPECT_TRUE(ApplyTo(doc, "Tower", loft.Get()));
  EXPECT_NEAR(PartVolume(doc), before, 1e-15);
  // Fetched again from the feature, so the closed option is read from what the rebuild kept and
  // not from the object that was edited.
  loft = KindDefinition<ILoftFeatureData>(doc, "Tower");
  VARIANT_BOOL closed = 0;
  EXPECT_EQ(loft->GetClose(&closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);
}

// A part of sketches, reference geometry, a sweep and a loft: the sweep's guide curves and
// direction references and the loft's centre line are the features their texts name, and the
// body follows them (the sweep flares to its first guide, the loft runs round its centre line).
TEST_F(HostTest, SweepsAndLoftsAnswerGuidesDirectionsAndCentreLinesTheyFollow) {
  using sketchkinds_test::Add;
  using sketchkinds_test::Text;
  // In metres: the circle's radius, the height of the sweep's path and the radius of the loft's
  // centre line.
  const double pi = std::numbers::pi, r = 0.005, run = 0.04, bend = 0.05;
  auto num = [](double v) { return host::ParameterValue{host::kParamDouble, v, ""}; };
  auto line = [](long id, double x0, double y0, double x1, double y1) {
    return platform::SketchSegmentData{id, platform::kSegmentLine, {x0, y0, x1, y1}, false, ""};
  };
  auto circle = [&](const std::array<double, 13>& placement) {
    platform::SketchData s;
    s.placement = placement;
    // An arc is given by its centre, start and end. Start and end are both (r, 0) here, which
    // makes a full circle.
    s.segments = {{1, platform::kSegmentArc, {0, 0, r, 0, r, 0}, false, ""}};
    return s;
  };
  // Upright sketches (x, z) in the plane y = 0.
  const std::array<double, 13> upright = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  Add(model, "ProfileFeature", "Round", {}).sketch = circle({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  platform::SketchData path, flare, back;
  path.placement = flare.placement = back.placement = upright;
  path.segments = {line(1, 0, 0, 0, run)};
  // The first guide goes from r out to 2r over the height of the path, while the second stays at
  // -r. They disagree on purpose: the volume shows which one the body follows.
  flare.segments = {line(1, r, 0, 2 * r, run)};
  back.segments = {line(1, -r, 0, -r, run)};
  Add(model, "ProfileFeature", "Track", {}).sketch = path;
  Add(model, "ProfileFeature", "Flare", {}).sketch = flare;
  Add(model, "ProfileFeature", "Back", {}).sketch = back;
  Add(model, "RefAxis", "Up", {{"Origin", Text("0 0 0")}, {"Direction", Text("0 0 1")}});
  // The texts name features added above. The order in "GuideCurves" counts, since the first guide
  // sets the flare and the guides are answered in this order.
  Add(model, "Sweep", "Horn",
      {{"Profile", Text("Round")}, {"Path", Text("Track")}, {"GuideCurves", Text("Flare, Back")},
       {"StartDirection", Text("Up")}, {"StartTangency", {host::kParamLong, 2, ""}}});
  // A loft of two circles 100 mm over, round a quarter arc of 50 mm.
  const double x0 = 0.1;
  platform::SketchData arc;
  arc.placement = upright;
  // A quarter circle about (0.05, 0) in the upright plane, from (0.1, 0) to (0.05, 0.05). It
  // leaves going straight up and arrives going along -x.
  arc.segments = {{1, platform::kSegmentArc, {x0 - bend, 0, x0, 0, x0 - bend, bend}, false, ""}};
  Add(model, "ProfileFeature", "Spine", {}).sketch = arc;
  std::vector<host::FeatureRecord> sections(2);
  sections[0].sketch = circle({1, 0, 0, 0, 1, 0, 0, 0, 1, x0, 0, 0, 1});
  // Each section stands square to the centre line at its end: the first has the normal +z, this
  // one -x, at the arc's end point. That makes the body a quarter of a ring with a constant round
  // section.
  sections[1].sketch = circle({0, 0, 1, 0, 1, 0, -1, 0, 0, x0 - bend, 0, bend, 1});
  host::FeatureRecord& bendLoft = Add(model, "Blend", "Bend", {{"CenterLine", Text("Spine")}, {"CenterLineSections", num(4)}});
  for (size_t i = 0; i < 2; ++i) {
    // The sections live inside the loft and take the ids right after its own, so with loft id 9
    // they would be 10 and 11.
    sections[i].id = bendLoft.id + 1 + long(i);
    sections[i].typeName = "ProfileFeature";
    sections[i].name = i == 0 ? "Foot" : "Head";
  }
  bendLoft.subFeatures = sections;
  const std::string file = m_dir.File("guided.crvprt");
  ASSERT_TRUE(host::WriteDocumentFile(file, model).ok);
  HostDocument* doc = Open(file);
  ASSERT_TRUE(doc);
  for (const char* name : {"Horn", "Bend"}) {
    long code = -1;
    FeatureNamed(doc, name)->GetErrorCode(&code);
    EXPECT_EQ(code, 0) << name;
  }
  // The horn is a cone frustum from r to 2r, pi * run * 7r^2 / 3, about 7.33e-6. The ring is the
  // circle's area times the arc length pi * bend / 2, about 6.17e-6. The horn reaches x = 0.01 and
  // the ring starts at x = 0.05, so the volumes simply add.
  const double horn = pi * run * (r * r + r * 2 * r + 4 * r * r) / 3, round = pi * r * r * pi * bend / 2;
  EXPECT_NEAR(PartVolume(doc), horn + round, 1e-6 * (horn + round));

  ComPtr<ISweepFeatureData> sweep = KindDefinition<ISweepFeatureData>(doc, "Horn");
  ASSERT_TRUE(sweep);
  short guides = -1;
  ASSERT_EQ(sweep->GetGuideCurveCount(&guides), S_OK);
  EXPECT_EQ(guides, 2);
  IUnknown* curves[2] = {};
  ASSERT_EQ(sweep->GetGuideCurves(2, curves), S_OK);
  EXPECT_EQ(FeatureName(curves[0]), "Flare");
  EXPECT_EQ(FeatureName(curves[1]), "Back");
  for (IUnknown* c : curves) c->Release();
  // One slot more than there are guides: the answer is S_FALSE and the spare slot goes from -1 to
  // 0.
  int types[3] = {-1, -1, -1};
  EXPECT_EQ(sweep->GetGuideCurveTypes(3, types), S_FALSE);
  EXPECT_EQ(types[0], 9);
  EXPECT_EQ(types[2], 0);
  ComPtr<IUnknown> start, end;
  ASSERT_EQ(sweep->GetDirectionReference(0, start.Put()), S_OK);
  EXPECT_EQ(FeatureName(start.Get()), "Up");
  // An end without a direction is no error: it answers S_FALSE and a null pointer. An index out of
  // range, such as 3, answers E_INVALIDARG.
  EXPECT_EQ(sweep->GetDirectionReference(1, end.Put()), S_FALSE);
  EXPECT_FALSE(end);
  EXPECT_EQ(sweep->GetDirectionReference(3, end.Put()), E_INVALIDARG);

  ComPtr<ILoftFeatureData> loft = KindDefinition<ILoftFeatureData>(doc, "Bend");
  ASSERT_TRUE(loft);
  ComPtr<IUnknown> centre;
  ASSERT_EQ(loft->GetCenterLine(centre.Put()), S_OK);
  EXPECT_EQ(FeatureName(centre.Get()), "Spine");
  double between = 0;
  EXPECT_EQ(loft->GetCenterLineSections(&between), S_OK);
  EXPECT_EQ(between, 4);
  ComPtr<IUnknown> none;
  EXPECT_EQ(loft->GetDirectionReference(VARIANT_TRUE, none.Put()), S_FALSE);
  EXPECT_FALSE(none);
  // Without its guides the horn is a plain cylinder.
  ComPtr<IFeatureData> data;
  // The third argument receives the same definition as IFeatureData, so its parameters can be
  // edited directly and then applied through `plain`.
  ComPtr<ISweepFeatureData> plain = KindDefinition<ISweepFeatureData>(doc, "Horn", &data);
  ASSERT_TRUE(plain);
  // Only the text is emptied and the parameter stays in the list, so an empty "GuideCurves" has to
  // mean no guides.
  for (auto& [name, value] : static_cast<host::HostFeatureData*>(data.Get())->Parameters())
    if (name == "GuideCurves") value.text.clear();
  EXPECT_TRUE(ApplyTo(doc, "Horn", plain.Get()));
  // The horn drops from 7.33e-6 to the cylinder's pi * r^2 * run, about 3.14e-6, and the loft
  // keeps its volume.
  EXPECT_NEAR(PartVolume(doc), pi * r * r * run + round, 1e-6 * (horn + round));
}

std::string TypeName(HostDocument* doc, const char* name) {
  BSTR type = nullptr;
  if (ComPtr<IFeature> f = FeatureNamed(doc, name)) f->GetTypeName2(&type);
  return Take(type);
}

// A thin sweep (a 5 mm circle walled 1 mm centred on it, swept 40 mm) and a thin loft (a 16 mm
// square walled 1 mm inwards, lofted 15 mm up to the same square): written with the plain type
// names and the thin switch, and as a file of earlier versions names them ("SweepThin",
// "BlendThin", no switch). Both open as "Sweep" and "Blend" with the switch on, answer their
// walls, and make the same bodies.
TEST_F(HostTest, ThinSweepsAndLoftsArePlainTypesWithTheThinSwitch) {
  using sketchkinds_test::Add;
  using sketchkinds_test::Text;
  const double pi = std::numbers::pi, r = 0.005, run = 0.04, side = 0.016, rise = 0.015, wall = 0.001;
  auto value = [](host::ParameterKind kind, double v) { return host::ParameterValue{kind, v, ""}; };
  auto square = [&](double z) {
    platform::SketchData s;
    // Centred at x = 0.05, well clear of the tube, whose outer radius is 5.5 mm, so the two
    // volumes can be added.
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.05, 0, z, 1};
    const double h = side / 2;
    // The corners run counterclockwise. Below, (i + 1) % 4 leads the fourth line back to the first
    // corner, which closes the outline.
    const double c[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (long i = 0; i < 4; ++i)
      s.segments.push_back({i + 1, platform::kSegmentLine, {c[i][0], c[i][1], c[(i + 1) % 4][0], c[(i + 1) % 4][1]}, false, ""});
    return s;
  };
  // Builds the same part in either form. Everything is first written in the current form and then,
  // for the earlier one, renamed and stripped, so the two files differ in nothing else.
  auto make = [&](bool earlier) {
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    platform::SketchData round, path;
    round.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    round.segments = {{1, platform::kSegmentArc, {0, 0, r, 0, r, 0}, false, ""}};
    path.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
    path.segments = {{1, platform::kSegmentLine, {0, 0, 0, run}, false, ""}};
    Add(model, "ProfileFeature", "Round", {}).sketch = round;
    Add(model, "ProfileFeature", "Track", {}).sketch = path;
    // "ThinType" 2 centres the wall on the profile, half to each side; the loft's 1 puts the whole
    // wall inside.
    Add(model, "Sweep", "Tube",
        {{"Profile", Text("Round")}, {"Path", Text("Track")}, {"Thin", value(host::kParamBool, 1)},
         {"ThinType", value(host::kParamLong, 2)}, {"Thickness", value(host::kParamDouble, wall)}});
    host::FeatureRecord& loft = Add(model, "Blend", "Duct",
                                    {{"Thin", value(host::kParamBool, 1)}, {"ThinType", value(host::kParamLong, 1)},
                                     {"Thickness", value(host::kParamDouble, wall)}});
    loft.subFeatures.resize(2);
    for (size_t i = 0; i < 2; ++i) {
      loft.subFeatures[i].id = loft.id + 1 + long(i);
      loft.subFeatures[i].typeName = "ProfileFeature";
      loft.subFeatures[i].name = i == 0 ? "Bottom" : "Top";
      loft.subFeatures[i].sketch = square(i == 0 ? 0 : rise);
    }
    if (earlier)
      for (host::FeatureRecord& f : model.features) {
        if (f.typeName != "Sweep" && f.typeName != "Blend") continue;
        f.typeName += "Thin";
        // The match is on the whole name, so "ThinType" and "Thickness" stay and only the switch
        // goes. The type name alone then says that the feature is thin.
        std::erase_if(f.parameters, [](const auto& p) { return p.first == "Thin"; });
      }
    return model;
  };
  // The tube's wall runs from 4.5 to 5.5 mm: pi * (30.25 - 20.25) * 40, about 1257 mm^3. The duct
  // loses 1 mm on each side: (16^2 - 14^2) * 15 = 900 mm^3.
  const double tube = pi * ((r + wall / 2) * (r + wall / 2) - (r - wall / 2) * (r - wall / 2)) * run;
  const double duct = (side * side - (side - 2 * wall) * (side - 2 * wall)) * rise;
  // Both files go through the same checks, with no allowance for the form they were written in.
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier file" : "current file");
    const std::string file = m_dir.File(earlier ? "thin-earlier.crvprt" : "thin.crvprt");
    ASSERT_TRUE(host::WriteDocumentFile(file, make(earlier)).ok);
    HostDocument* doc = Open(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(TypeName(doc, "Tube"), "Sweep");
    EXPECT_EQ(TypeName(doc, "Duct"), "Blend");
    for (const char* name : {"Tube", "Duct"}) {
      long code = -1;
      FeatureNamed(doc, name)->GetErrorCode(&code);
      EXPECT_EQ(code, 0) << name;
    }
    EXPECT_NEAR(PartVolume(doc), tube + duct, 1e-6 * (tube + duct));

    ComPtr<ISweepFeatureData> sweep = KindDefinition<ISweepFeatureData>(doc, "Tube");
    ComPtr<ILoftFeatureData> loft = KindDefinition<ILoftFeatureData>(doc, "Duct");
    ASSERT_TRUE(sweep && loft);
    VARIANT_BOOL thin = 0;
    short type = -1;
    double thickness = -1;
    EXPECT_EQ(sweep->GetThinFeature(&thin), S_OK);
    EXPECT_EQ(thin, VARIANT_TRUE);
    EXPECT_EQ(sweep->GetThinWallType(&type), S_OK);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(sweep->GetWallThickness(VARIANT_TRUE, &thickness), S_OK);
    EXPECT_DOUBLE_EQ(thickness, wall);
    // Cleared so that the sweep's answer cannot pass for the loft's.
    thin = 0;
    EXPECT_EQ(loft->GetThinFeature(&thin), S_OK);
    EXPECT_EQ(thin, VARIANT_TRUE);
    EXPECT_EQ(loft->GetThinWallType(&type), S_OK);
    EXPECT_EQ(type, 1);
    // A thicker loft wall through the definition rebuilds the body with it.
    ASSERT_EQ(loft->SetWallThickness(VARIANT_TRUE, 2 * wall), S_OK);
    EXPECT_TRUE(ApplyTo(doc, "Duct", loft.Get()));
    // A 2 mm wall on each side leaves a 12 mm opening: (16^2 - 12^2) * 15 = 1680 mm^3, against 900
    // before. The tube must stay as it was.
    const double thicker = (side * side - (side - 4 * wall) * (side - 4 * wall)) * rise;
    EXPECT_NEAR(PartVolume(doc), tube + thicker, 1e-6 * (tube + thicker));
    // The file read alone: the plain type with the switch on, as it will be written again.
    host::DocumentModel read;
    // Reading without the application shows that the earlier names are already turned into the
    // current ones by the file reader and not by the rebuild.
    ASSERT_TRUE(host::ReadDocumentFile(file, read).ok);
    const auto tubeRecord = std::find_if(read.features.begin(), read.features.end(), [](const host::FeatureRecord& f) { return f.name == "Tube"; });
    ASSERT_NE(tubeRecord, read.features.end());
    EXPECT_EQ(tubeRecord->typeName, "Sweep");
    // In the earlier file this parameter was removed before writing, so there the reader has to
    // add it.
    const auto on = std::find_if(tubeRecord->parameters.begin(), tubeRecord->parameters.end(), [](const auto& p) { return p.first == "Thin"; });
    ASSERT_NE(on, tubeRecord->parameters.end());
    EXPECT_EQ(on->second.number, 1);
  }
}

}  // namespace
}  // namespace halvory::test
