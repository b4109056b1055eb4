/*
 * Builds or copies the part documents that pattern tests open, then measures the resulting bodies
 * independently of the lists under test. The grid part is assembled as a document model, feature
 * by feature, and written to disk; references between features are plain names, so seeds and axes
 * are added before the patterns that name them. On the checking side, each body is passed as BRep
 * text to Open CASCADE, which yields volume, validity and stud centres, while a second routine
 * fuses the expected solid from primitives for comparison. Lengths are metres until the stud
 * centres are rounded to millimetres.
 */
#include "featurefind/lists/tests/PatternListFixture.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "featurefind/qmrvnPartDoc.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IBody2.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {

namespace fs = std::filesystem;

namespace pattern_parts {
namespace {

using host::DocumentModel;
using host::FeatureRecord;

// Changes only parameters the record already holds: a key missing from the type's default record
// is ignored without an error.
void SetText(FeatureRecord& f, const char* key, const std::string& text) {
  for (auto& [parameter, value] : f.parameters)
    if (parameter == key) value.text = text;
}

// The texts are applied after the record is stored, on top of its defaults. The returned reference
// is to the stored record, so a change made through it, such as a suppression, ends up in the
// model.
FeatureRecord& Add(DocumentModel& model, const char* type, const std::string& name,
                   std::vector<std::pair<const char*, double>> values = {},
                   std::vector<std::pair<const char*, std::string>> texts = {}) {
  model.features.push_back(DefaultRecord(model.NextFeatureId(), type, name.c_str(), std::move(values)));
  for (const auto& [key, text] : texts) SetText(model.features.back(), key, text);
  return model.features.back();
}

// A boss extruded from a profile sketch on the plane z = `z`.
void Boss(DocumentModel& model, const std::string& name, std::vector<platform::SketchSegmentData> segments, double z,
          double depth) {
  Add(model, "Boss", name, {{"Depth", depth}});
  model.features.back().subFeatures.push_back(
      DefaultRecord(model.NextFeatureId(), "ProfileFeature", ("Sketch of " + name).c_str()));
  platform::SketchData sketch;
  // Nine rotation terms (identity), the shift (0, 0, z) and scale 1: sketch coordinates equal part
  // x and y, merely lifted to z.
  sketch.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  sketch.segments = std::move(segments);
  model.features.back().subFeatures.back().sketch = sketch;
}

void Stud(DocumentModel& model, const std::string& name, double x, double y) {
  // Centre, start and end point; start and end coincide, which makes the arc a full circle. StudA
  // at (0.01, 0.01) starts and ends at (0.012, 0.01).
  Boss(model, name, {{1, platform::kSegmentArc, {x, y, x + kStudRadius, y, x + kStudRadius, y}, false, ""}},
       kPlateThickness, kStudHeight);
}

}  // namespace

void PatternSample(const std::string& path) {
  fs::copy_file(fs::path(HALVORY_SAMPLES_DIR) / "findreplace-patterns.crvprt", path,
                fs::copy_options::overwrite_existing);
}

void GridPart(const std::string& path) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  auto line = [](long id, double x0, double y0, double x1, double y1) {
    return platform::SketchSegmentData{id, platform::kSegmentLine, {x0, y0, x1, y1}, false, ""};
  };
  Boss(model, "Plate",
       {line(1, 0, 0, 0.1, 0), line(2, 0.1, 0, 0.1, 0.08), line(3, 0.1, 0.08, 0, 0.08), line(4, 0, 0.08, 0, 0)}, 0,
       kPlateThickness);
  Add(model, "RefAxis", "AxisX", {}, {{"Origin", "0 0 0"}, {"Direction", "1 0 0"}});
  Add(model, "RefAxis", "AxisY", {}, {{"Origin", "0 0 0"}, {"Direction", "0 1 0"}});
  Stud(model, "StudA", 0.01, 0.01);
  // 3 x 2 gives six instances. The skipped indices count from zero, so 3 and 5 are the fourth and
  // sixth, and four studs remain, the seed included.
  Add(model, "LPattern", "Grid", {{"Count", 3}, {"Spacing", 0.01}, {"TwoDirections", 1}, {"Count2", 2}, {"Spacing2", 0.02}},
      {{"SeedFeatures", "StudA"}, {"Direction", "AxisX"}, {"Direction2", "AxisY"}, {"SkippedInstances", "3 5"}});
  Stud(model, "StudB", 0.06, 0.01);
  Add(model, "LPattern", "Row", {{"Count", 3}, {"Spacing", 0.01}}, {{"SeedFeatures", "StudB"}, {"Direction", "AxisX"}});
  Stud(model, "StudC", 0.06, 0.05);
  // Only the pattern is suppressed; its seed StudC still stands and counts as a stud.
  Add(model, "LPattern", "RowOff", {{"Count", 2}, {"Spacing", 0.01}}, {{"SeedFeatures", "StudC"}, {"Direction", "AxisX"}})
      .SetSuppressedIn(model.activeConfiguration, true);
  host::FileResult written = host::WriteDocumentFile(path, model);
  EXPECT_TRUE(written.ok) << written.message;
}

}  // namespace pattern_parts

// ---- Open CASCADE ------------------------------------------------------------------------------

std::vector<std::array<double, 2>> Millimetres(std::vector<std::array<double, 2>> centres) {
  // Metres to whole micrometres, then to millimetres: 0.0123456 becomes 12346, then 12.346.
  // Sorting by x, then y, lets results be compared whatever order the faces came in.
  for (auto& c : centres)
    for (double& v : c) v = std::round(v * 1e6) / 1e3;
  std::sort(centres.begin(), centres.end());
  return centres;
}

// A null part or a failed body query returns the defaults, with valid false. One bad body clears
// valid for good, but the remaining bodies are still measured.
BodyFacts FactsOf(qmrvnCvPartDoc* part) {
  BodyFacts facts;
  QMFpArray<IBody2*> bodies;
  if (!part || !part->GetBodies(bodies)) return facts;
  facts.valid = true;
  std::vector<std::array<double, 2>> studs;
  for (IBody2* body : bodies) {
    std::string text;
    if (FAILED(platform::BodyToBrepText(body, &text))) facts.valid = false;
    // Each body's reference is given up here, before any early continue, as only its text is
    // needed from now on.
    body->Release();
    std::istringstream in(text);
    TopoDS_Shape shape;
    BRep_Builder builder;
    BRepTools::Read(shape, in, builder);
    if (shape.IsNull()) {
      facts.valid = false;
      continue;
    }
    ++facts.bodies;
    facts.valid = facts.valid && BRepCheck_Analyzer(shape).IsValid();
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    facts.volume += props.Mass();
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
      BRepAdaptor_Surface surface(TopoDS::Face(e.Current()));
      // Radius tells studs from other cylinders, within 1e-9 m.
      if (surface.GetType() != GeomAbs_Cylinder || std::fabs(surface.Cylinder().Radius() - kStudRadius) > 1e-9)
        continue;
      // The location is a point on the axis; x and y identify the stud because the axes stand
      // along z.
      const gp_Pnt at = surface.Cylinder().Location();
      const std::array<double, 2> centre = {at.X(), at.Y()};
      // A side split in two faces names its stud once.
      if (std::none_of(studs.begin(), studs.end(), [&](const std::array<double, 2>& s) {
            return std::fabs(s[0] - centre[0]) < 1e-7 && std::fabs(s[1] - centre[1]) < 1e-7;
          }))
        studs.push_back(centre);
    }
  }
  facts.studs = Millimetres(studs);
  return facts;
}

double OcctStudPlateVolume(double x, double y, const std::vector<std::array<double, 2>>& centres) {
  TopoDS_Shape shape = BRepPrimAPI_MakeBox(x, y, kPlateThickness).Shape();
  for (const auto& c : centres) {
    const gp_Ax2 axis(gp_Pnt(c[0], c[1], kPlateThickness), gp_Dir(0, 0, 1));
    // The cylinder's base lies on the plate's top face, so fusing merges them into one solid, and
    // studs that overlap are counted once in the volume.
    BRepAlgoAPI_Fuse fuse(shape, BRepPrimAPI_MakeCylinder(axis, kStudRadius, kStudHeight).Shape());
    shape = fuse.Shape();
  }
  return ShapeVolume(shape);
}

// ---- Fixture -----------------------------------------------------------------------------------

host::HostDocument* PatternListTest::Open(void (*writer)(const std::string&), const std::string& file) {
  // If opening fails, both members are null, so callers must check the result before using m_part.
  m_doc = OpenPart(writer, file);
  m_part = m_doc ? PartOf(m_doc) : nullptr;
  return m_doc;
}

std::vector<std::string> PatternListTest::Names(const QMFpArray<modFeature*>& features) {
  std::vector<std::string> out;
  // A null entry keeps its place as text, so a comparison fails visibly instead of crashing.
  for (modFeature* f : features) out.push_back(f ? f->GetName().str() : "(null)");
  return out;
}

}  // namespace halvory::test
