// Writes the sample models the run command and the tests use: a bracket with holes, fillets
// and chamfers; a pin; a thin-walled housing; parts of sheet metal, patterns and one feature of
// every kind; an assembly of the bracket and the pin; and drawings of the bracket. Parts are
// made from sketches and definitions by the stand-in host's modeller, which keeps each
// feature's parameters and the faces it made (as face tags) with the body; a few bodies for
// the tools' tests (defects, a perforated plate) are built with Open CASCADE directly.
//
// usage: halvory_sample_generator <output folder>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <Bnd_Box.hxx>
#include <ShapeFix_Shape.hxx>
#include <gp_Trsf.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepLib.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Writer.hxx>
#include <StepData_StepModel.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Circle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Vertex.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax1.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/DocumentModel.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/PartRebuild.h"
#include "samples/FindReplaceHoles.h"
#include "samples/FindReplaceSimplify.h"
#include "samples/FindReplacePart.h"
#include "samples/FindReplaceRibs.h"
#include "samples/FindReplaceFillets.h"
#include "samples/FindReplaceLofts.h"
#include "samples/FindReplaceSweeps.h"
#include "samples/FindReplaceTypes.h"
#include "samples/HolePlates.h"
#include "samples/MirrorAssembly.h"
#include "samples/SmallParts.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory::host;
namespace platform = halvory::platform;
namespace com = halvory::com;

// BREP text of a shape made here, as the host reads a body from its file.
std::string BrepText(const TopoDS_Shape& shape) {
  std::ostringstream os;
  BRepTools::Write(shape, os);
  return os.str();
}

// A feature record of the model with the type's parameters (defaults overridden by `values`).
FeatureRecord NewFeature(DocumentModel& model, const std::string& type, const std::string& name,
                         const std::map<std::string, ParameterValue>& values) {
  FeatureRecord f;
  f.id = model.NextFeatureId();
  f.typeName = type;
  f.name = name;
  const FeatureTypeSpec* spec = FindFeatureType(type);
  if (!spec) throw std::runtime_error("unknown feature type " + type);
  for (const ParameterSpec& p : *spec->parameters) {
    ParameterValue v{p.kind, p.defaultNumber, p.defaultText};
    auto it = values.find(p.name);
    if (it != values.end()) v = it->second;
    f.parameters.emplace_back(p.name, v);
  }
  for (const auto& [k, v] : values)
    if (!FindParameter(*spec, k)) throw std::runtime_error(type + " has no parameter " + k);
  return f;
}

ParameterValue D(double v) { return {kParamDouble, v, ""}; }
ParameterValue L(long v) { return {kParamLong, double(v), ""}; }
ParameterValue B(bool v) { return {kParamBool, v ? 1.0 : 0.0, ""}; }
ParameterValue T(const std::string& v) { return {kParamText, 0, v}; }

void Write(const fs::path& path, const DocumentModel& model) {
  FileResult r = WriteDocumentFile(path.string(), model);
  if (!r.ok) throw std::runtime_error(r.message);
  std::cout << "wrote " << path.string() << "\n";
}

// Builds a part from sketches and definitions only: the stand-in host's modeller makes the
// body (HostRebuild.h), the same way it regenerates the part when the file is opened.
class ParametricPart {
 public:
  ParametricPart() : m_model(DocumentModel::MakeNew(kDocPart)) {}
  // A part whose definitions are written already.
  explicit ParametricPart(DocumentModel model) : m_model(std::move(model)) {}
  DocumentModel& Model() { return m_model; }

  // A sketch: top level, or a sub-feature of the feature `owner` names.
  long Sketch(const std::string& name, const std::array<double, 13>& placement,
              std::vector<platform::SketchSegmentData> segments, std::vector<platform::SketchPointData> points = {},
              const std::string& owner = "") {
    FeatureRecord& f = Add("ProfileFeature", name, {{"Plane", T(PlaneName(placement))}, {"SegmentCount", L(long(segments.size()))}}, owner);
    platform::SketchData sk;
    sk.placement = placement;
    sk.segments = std::move(segments);
    sk.points = std::move(points);
    f.sketch = std::move(sk);
    return f.id;
  }

  long Feature(const std::string& type, const std::string& name, const std::map<std::string, ParameterValue>& values,
               std::vector<platform::EntityReference> references = {}) {
    FeatureRecord& f = Add(type, name, values, "");
    f.references = std::move(references);
    return f.id;
  }

  // A sub-feature of the feature `owner` names (the bends of a flange).
  long SubFeature(const std::string& type, const std::string& name, const std::map<std::string, ParameterValue>& values,
                  const std::string& owner) {
    return Add(type, name, values, owner).id;
  }

  std::uint64_t Tag(long feature, std::uint32_t local) const { return platform::FeatureFaceTag(feature, local); }

  // Regenerates the part and keeps the body (BREP text and face tags) in the model.
  DocumentModel& Build() {
    com::ComPtr<IBody2> body;
    if (!RegenerateModel(m_model, &body) || !body) {
      std::string failed;
      for (const auto& f : m_model.features)
        if (f.errorCode) failed += " " + f.name + " (" + std::to_string(f.errorCode) + ")";
      throw std::runtime_error("the part does not regenerate:" + failed);
    }
    // The bodies as the host keeps them (solids apart from each other each a body of its own).
    const auto bodies = PartBodies(m_model, body.Get());
    for (size_t i = 0; i < bodies.size(); ++i) {
      std::string why;
      if (FAILED(platform::BodyToBrepText(bodies[i].Get(), &m_model.bodies[i].brep, &why)))
        throw std::runtime_error("the body cannot be written: " + why);
    }
    // The bodies are what these definitions make: the host opens the part with them as stored.
    m_model.rebuiltFrom = RegenerationFingerprint(m_model);
    return m_model;
  }

 private:
  static std::string PlaneName(const std::array<double, 13>& p) {
    if (p[8] == 1) return "Top Plane";
    if (p[7] == -1) return "Front Plane";
    if (p[6] == 1) return "Right Plane";
    return "";
  }

  FeatureRecord& Add(const std::string& type, const std::string& name, const std::map<std::string, ParameterValue>& values,
                     const std::string& owner) {
    FeatureRecord f = NewFeature(m_model, type, name, values);
    if (owner.empty()) {
      m_model.features.push_back(std::move(f));
      return m_model.features.back();
    }
    for (auto& o : m_model.features)
      if (o.name == owner) {
        o.subFeatures.push_back(std::move(f));
        return o.subFeatures.back();
      }
    throw std::runtime_error("no feature " + owner);
  }

  DocumentModel m_model;
};

// Sketch planes: Top (x, y; normal z) at a height, Front (x, z; normal -y), Right (y, z; normal x).
std::array<double, 13> TopAt(double z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1}; }
std::array<double, 13> FrontAt(double y) { return {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, y, 0, 1}; }

platform::SketchSegmentData Line(long id, double x0, double y0, double x1, double y1, bool construction = false) {
  return {id, platform::kSegmentLine, {x0, y0, x1, y1}, construction, ""};
}
platform::SketchSegmentData Arc(long id, double cx, double cy, double x0, double y0, double x1, double y1) {
  return {id, platform::kSegmentArc, {cx, cy, x0, y0, x1, y1}, false, ""};
}
// Rectangle, segments first..first+3 counter-clockwise from the lower edge.
std::vector<platform::SketchSegmentData> Rect(double x0, double y0, double x1, double y1, long first = 1) {
  return {Line(first, x0, y0, x1, y0), Line(first + 1, x1, y0, x1, y1), Line(first + 2, x1, y1, x0, y1),
          Line(first + 3, x0, y1, x0, y0)};
}

platform::EntityReference Edge(std::uint64_t a, std::uint64_t b, long index = 0) { return {1, {a, b}, index}; }
platform::EntityReference Face(std::uint64_t a, long index = 0) { return {2, {a}, index}; }

using platform::kTagEndCap;
using platform::kTagReference;
using platform::kTagSegment;
using platform::kTagStartCap;

// An L-shaped bracket, 80 x 40 mm base of 6 mm, 40 mm upright, two holes of 8 mm, a fillet in
// the inner corner and chamfers on the upright's top edges. Configuration "Plain" suppresses
// the fillet and the chamfer.
DocumentModel Bracket() {
  ParametricPart p;
  const double len = 0.08, wid = 0.04, thk = 0.006, hgt = 0.04;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, len, wid));
  long base = p.Feature("Boss", "Base", {{"Depth", D(thk)}, {"Sketch", T("Sketch1")}});
  // The upright's section in the front plane (x, z), extruded along +y.
  p.Sketch("Sketch2", FrontAt(0), Rect(0, thk, thk, hgt));
  long up = p.Feature("Boss", "Upright", {{"Depth", D(wid)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch2")}});
  p.Feature("HoleWzd", "Holes", {{"Diameter", D(0.008)}, {"Depth", D(thk)}, {"EndCondition", L(1)}, {"Size", T("M8")}, {"HoleCount", L(2)}});
  p.Sketch("Sketch3", TopAt(thk), {}, {{1, 0.035, 0.02}, {2, 0.065, 0.02}}, "Holes");
  // The inner corner: the base's top against the upright's inner side (its segment 2).
  p.Feature("Fillet", "Fillet1", {{"Radius", D(0.004)}, {"EdgeCount", L(1)}},
            {Edge(p.Tag(base, kTagEndCap), p.Tag(up, kTagSegment + 2))});
  // The upright's two top edges along y.
  p.Feature("Chamfer", "Chamfer1", {{"ChamferType", L(2)}, {"Distance", D(0.001)}, {"Distance2", D(0.001)}, {"EdgeCount", L(2)}},
            {Edge(p.Tag(up, kTagSegment + 3), p.Tag(up, kTagSegment + 2)), Edge(p.Tag(up, kTagSegment + 3), p.Tag(up, kTagSegment + 4))});
  DocumentModel& m = p.Build();
  ConfigurationRecord plain;
  plain.name = "Plain";
  plain.comment = "without fillet and chamfer";
  m.configurations.push_back(plain);
  for (auto& f : m.features)
    if (f.name == "Fillet1" || f.name == "Chamfer1") f.SetSuppressedIn("Plain", true);
  m.properties = {{"PartNo", "BR-100"}, {"Description", "Mounting bracket"}};
  m.material = "Plain Carbon Steel";
  m.density = 7800;
  return m;
}

// The parameter paint's solid pairs, on a plate 10 mm thick (its top at z = 10 mm): simple
// holes (Hole1 6 mm and Hole2 4 mm blind, Hole3 through), hole-wizard holes of every category
// (WizardPlain1 and WizardPlain2 of type 0, WizardBored 10, WizardSunk 24, WizardClearance 22,
// WizardTapped 31, WizardPipeTap 37), pads (Pad1 4 mm, Pad2 7 mm), slots (Slot1 3 mm, Slot2
// 5 mm), thin walls about 12 mm squares (ThinWall1 1 mm outside and 3 mm inside, ThinWall2
// 2 mm outside), a thin groove, revolutions about upright axes (RevBoss1 90 and RevBoss2 45
// degrees on the top, RevCut1 120 degrees and the thin RevCutThin1 into the bottom, the thin
// RevBossThin1 on the top), chamfers of types 1 (Chamfer1), 2 (Chamfer2 2 and 1 mm, Chamfer3
// equal 1 mm) and 3 (Chamfer4) on two blocks, constant-radius fillets (Fillet1 2 mm, Fillet2
// 1 mm) and one of a radius per edge (Fillet3). The targets the paint script paints come last,
// so that each paint makes only the features from its target on again.
void PaintSolidPairs(ParametricPart& p) {
  const double top = 0.01;
  auto hole = [&](const char* type, const std::string& name, double x, double y, std::map<std::string, ParameterValue> values) {
    p.Feature(type, name, values);
    p.Sketch("Sketch of " + name, TopAt(top), {}, {{1, x, y}}, name);
  };
  auto extrusion = [&](const char* type, const std::string& name, std::vector<platform::SketchSegmentData> profile,
                       std::map<std::string, ParameterValue> values) {
    const long id = p.Feature(type, name, values);
    p.Sketch("Sketch of " + name, TopAt(top), std::move(profile), {}, name);
    return id;
  };
  // Sections in upright planes y: from radius 2 to 5 mm about the construction line x = ax.
  auto revolve = [&](const char* type, const std::string& name, double ax, double y, bool below,
                     std::map<std::string, ParameterValue> values) {
    const double z0 = below ? 0 : top, z1 = below ? 0.003 : top + 0.005;
    values["Axis"] = T("Line1");
    p.Feature(type, name, values);
    p.Sketch("Sketch of " + name, FrontAt(y),
             {Line(1, ax, z0 - 0.001, ax, z1 + 0.001, true), Line(2, ax + 0.002, z0, ax + 0.005, z0),
              Line(3, ax + 0.005, z0, ax + 0.005, z1), Line(4, ax + 0.005, z1, ax + 0.002, z1),
              Line(5, ax + 0.002, z1, ax + 0.002, z0)},
             {}, name);
  };
  // Blocks 15 x 15 x 6 mm for the chamfers and fillets: their top front and back edges.
  auto block = [&](const std::string& name, double x) {
    return extrusion("Boss", name, Rect(x, 0.06, x + 0.015, 0.075), {{"Depth", D(0.006)}});
  };
  auto front = [&](long b) { return Edge(p.Tag(b, kTagEndCap), p.Tag(b, kTagSegment + 1)); };
  auto back = [&](long b) { return Edge(p.Tag(b, kTagEndCap), p.Tag(b, kTagSegment + 3)); };

  hole("SketchHole", "Hole1", 0.01, 0.01, {{"Diameter", D(0.006)}, {"Depth", D(0.006)}});
  hole("SketchHole", "Hole3", 0.04, 0.01, {{"Diameter", D(0.005)}, {"EndCondition", L(1)}});
  hole("HoleWzd", "WizardPlain1", 0.055, 0.01, {{"HoleType", L(0)}, {"Diameter", D(0.005)}, {"Depth", D(0.006)}});
  hole("HoleWzd", "WizardBored", 0.085, 0.01,
       {{"HoleType", L(10)}, {"HoleDiameter", D(0.004)}, {"HoleDepth", D(0.006)}, {"CounterboreDiameter", D(0.007)},
        {"CounterboreDepth", D(0.002)}, {"Size", T("M4")}});
  hole("HoleWzd", "WizardSunk", 0.1, 0.01,
       {{"HoleType", L(24)}, {"HoleDiameter", D(0.004)}, {"HoleDepth", D(0.006)}, {"CountersinkDiameter", D(0.007)},
        {"CountersinkAngle", D(M_PI / 2)}, {"Size", T("M4")}});
  hole("HoleWzd", "WizardClearance", 0.01, 0.025,
       {{"HoleType", L(22)}, {"HoleDiameter", D(0.0045)}, {"HoleDepth", D(0.006)}, {"Size", T("M4")}});
  hole("HoleWzd", "WizardTapped", 0.025, 0.025,
       {{"HoleType", L(31)}, {"TapDrillDiameter", D(0.0033)}, {"TapDrillDepth", D(0.007)}, {"ThreadDiameter", D(0.004)},
        {"ThreadDepth", D(0.005)}, {"Size", T("M4x0.7")}});
  hole("HoleWzd", "WizardPipeTap", 0.04, 0.025,
       {{"HoleType", L(37)}, {"TapDrillDiameter", D(0.0045)}, {"TapDrillDepth", D(0.007)}, {"ThreadDiameter", D(0.005)},
        {"ThreadDepth", D(0.005)}, {"ThreadAngle", D(1.79 * M_PI / 180)}, {"Size", T("1/8")}});
  extrusion("Boss", "Pad1", Rect(0.055, 0.02, 0.065, 0.03), {{"Depth", D(0.004)}});
  extrusion("Cut", "Slot1", Rect(0.085, 0.02, 0.095, 0.03), {{"Depth", D(0.003)}, {"ReverseDirection", B(true)}});
  extrusion("Cut", "Slot2", Rect(0.1, 0.02, 0.11, 0.03), {{"Depth", D(0.005)}, {"ReverseDirection", B(true)}});
  extrusion("BossThin", "ThinWall2", Rect(0.028, 0.04, 0.04, 0.052), {{"Depth", D(0.005)}, {"Thickness", D(0.002)}});
  extrusion("CutThin", "Groove1", Rect(0.048, 0.045, 0.068, 0.047),
            {{"Depth", D(0.001)}, {"ReverseDirection", B(true)}, {"Thickness", D(0.0005)}});
  revolve("Revolution", "RevBoss1", 0.08, 0.046, false, {{"Angle", D(M_PI / 2)}});
  revolve("RevCut", "RevCut1", 0.09, 0.068, true, {{"Angle", D(2 * M_PI / 3)}});
  revolve("RevCutThin", "RevCutThin1", 0.108, 0.068, true, {{"Angle", D(M_PI / 2)}, {"Thickness", D(0.001)}});
  revolve("RevolutionThin", "RevBossThin1", 0.09, 0.068, false, {{"Angle", D(M_PI / 2)}, {"Thickness", D(0.001)}});
  const long c1 = block("ChamferBlock1", 0.005), c2 = block("ChamferBlock2", 0.025);
  const long f1 = block("FilletBlock1", 0.045), f2 = block("FilletBlock2", 0.065);
  p.Feature("Chamfer", "Chamfer2", {{"ChamferType", L(2)}, {"Distance", D(0.002)}, {"Distance2", D(0.001)}, {"EdgeCount", L(1)}}, {back(c1)});
  p.Feature("Chamfer", "Chamfer3", {{"ChamferType", L(2)}, {"Distance", D(0.001)}, {"EqualDistance", B(true)}, {"EdgeCount", L(1)}}, {front(c2)});
  p.Feature("Chamfer", "Chamfer4",
            {{"ChamferType", L(3)}, {"VertexDistance", D(0.003)}, {"VertexDistance2", D(0.002)}, {"VertexDistance3", D(0.001)}},
            {{3, {p.Tag(c2, kTagSegment + 2), p.Tag(c2, kTagSegment + 3), p.Tag(c2, kTagEndCap)}, 0}});
  p.Feature("Fillet", "Fillet1", {{"Radius", D(0.002)}, {"EdgeCount", L(1)}}, {front(f1)});
  p.Feature("Fillet", "Fillet3", {{"Radius", D(0.001)}, {"MultipleRadius", B(true)}, {"ItemRadii", T("0.001 0.002")}, {"EdgeCount", L(2)}},
            {front(f2), back(f2)});
  // The targets, in the order the script paints them.
  hole("HoleWzd", "WizardPlain2", 0.07, 0.01, {{"HoleType", L(0)}, {"Diameter", D(0.003)}, {"Depth", D(0.004)}});
  p.Feature("Chamfer", "Chamfer1", {{"ChamferType", L(1)}, {"Distance", D(0.0015)}, {"Angle", D(M_PI / 6)}, {"EdgeCount", L(1)}}, {front(c1)});
  extrusion("Boss", "Pad2", Rect(0.07, 0.02, 0.08, 0.03), {{"Depth", D(0.007)}});
  extrusion("BossThin", "ThinWall1", Rect(0.008, 0.04, 0.02, 0.052),
            {{"Depth", D(0.005)}, {"ThinType", L(3)}, {"Thickness", D(0.001)}, {"Thickness2", D(0.003)}});
  revolve("Revolution", "RevBoss2", 0.1, 0.046, false, {{"Angle", D(M_PI / 4)}});
  hole("SketchHole", "Hole2", 0.025, 0.01, {{"Diameter", D(0.004)}, {"Depth", D(0.004)}});
  p.Feature("Fillet", "Fillet2", {{"Radius", D(0.001)}, {"EdgeCount", L(1)}}, {back(f1)});
}

// A capped thin box as the part's first feature, the paint sample's thin base extrusion: a wall
// of 2 mm about a 30 mm square, 20 mm high, closed by caps of 1 mm.
DocumentModel PaintThinBase() {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.03, 0.03));
  p.Feature("BossThin", "ThinBase",
            {{"Depth", D(0.02)}, {"Thickness", D(0.002)}, {"CapEnds", B(true)}, {"CapThickness", D(0.001)}, {"Sketch", T("Sketch1")}});
  return p.Build();
}

// The parameter paint's solid pairs on a plate of their own (120 x 80 x 10 mm).
DocumentModel PaintSolids() {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.12, 0.08));
  p.Feature("Boss", "Plate", {{"Depth", D(0.01)}, {"Sketch", T("Sketch1")}});
  PaintSolidPairs(p);
  return p.Build();
}

// The parameter paint's patterns on a plate 160 x 100 x 5 mm, of posts 4 x 4 x 6 mm: linear
// patterns along the reference axes AlongX and AlongY in one direction (Row3 three at 12 mm,
// Row4 four at 15 mm without the second) and in two (Grid22 2 x 2 at 10 mm without (1, 2) and
// (2, 1), Grid32 3 x 2 at 10 and 12 mm); circular patterns of 3 mm tabs about upright axes
// (Ring6 six without the second and fifth, Ring3 three); curve-driven patterns along sketch
// lines (Curve3 three 15 mm apart without the second, Curve5 five equally spaced, Curve22 2 x 2
// along two lines without (1, 2)).
DocumentModel PaintPatterns() {
  ParametricPart p;
  const double t = 0.005, h = 0.006, post = 0.004;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.16, 0.1));
  p.Feature("Boss", "Plate", {{"Depth", D(t)}, {"Sketch", T("Sketch1")}});
  auto box = [&](const std::string& name, double x, double y, double side) {
    p.Feature("Boss", name, {{"Depth", D(h)}});
    p.Sketch("Sketch of " + name, TopAt(t), Rect(x, y, x + side, y + side), {}, name);
  };
  p.Feature("RefAxis", "AlongX", {{"Origin", T("0 0 0")}, {"Direction", T("1 0 0")}});
  p.Feature("RefAxis", "AlongY", {{"Origin", T("0 0 0")}, {"Direction", T("0 1 0")}});
  p.Feature("RefAxis", "Centre1", {{"Origin", T("0.02 0.06 0")}, {"Direction", T("0 0 1")}});
  p.Feature("RefAxis", "Centre2", {{"Origin", T("0.07 0.06 0")}, {"Direction", T("0 0 1")}});
  box("Post1", 0.004, 0.004, post);
  box("Post2", 0.004, 0.014, post);
  box("Post3", 0.06, 0.004, post);
  box("Post4", 0.06, 0.03, post);
  box("Tab1", 0.0265, 0.0585, 0.003);
  box("Tab2", 0.0765, 0.0585, 0.003);
  box("Post5", 0.004, 0.076, post);
  box("Post6", 0.004, 0.088, post);
  box("Post7", 0.118, 0.004, post);
  auto linear = [&](const char* name, const char* seed, std::map<std::string, ParameterValue> values) {
    values["SeedFeatures"] = T(seed);
    values["Direction"] = T("AlongX");
    values["Direction2"] = T("AlongY");
    p.Feature("LPattern", name, values);
  };
  linear("Row3", "Post1", {{"Count", L(3)}, {"Spacing", D(0.012)}});
  linear("Row4", "Post2", {{"Count", L(4)}, {"Spacing", D(0.015)}, {"SkippedInstances", T("1")}});
  linear("Grid22", "Post3",
         {{"Count", L(2)}, {"Spacing", D(0.01)}, {"TwoDirections", B(true)}, {"Count2", L(2)}, {"Spacing2", D(0.01)},
          {"SkippedInstances", T("1 2")}});
  linear("Grid32", "Post4",
         {{"Count", L(3)}, {"Spacing", D(0.01)}, {"TwoDirections", B(true)}, {"Count2", L(2)}, {"Spacing2", D(0.012)}});
  p.Feature("CirPattern", "Ring6",
            {{"SeedFeatures", T("Tab1")}, {"Axis", T("Centre1")}, {"Count", L(6)}, {"SkippedInstances", T("1 4")}});
  p.Feature("CirPattern", "Ring3", {{"SeedFeatures", T("Tab2")}, {"Axis", T("Centre2")}, {"Count", L(3)}});
  p.Sketch("Track1", TopAt(t), {Line(1, 0.006, 0.078, 0.066, 0.078)});
  p.Sketch("Track2", TopAt(t), {Line(1, 0.006, 0.09, 0.066, 0.09)});
  p.Sketch("Track3", TopAt(t), {Line(1, 0.12, 0.006, 0.12, 0.066)});
  p.Sketch("Track4", TopAt(t), {Line(1, 0.12, 0.006, 0.15, 0.006)});
  auto curve = [&](const char* name, const char* seed, const char* track, std::map<std::string, ParameterValue> values) {
    values["SeedFeatures"] = T(seed);
    values["Curve"] = T(track);
    values["Alignment"] = L(1);
    p.Feature("CurvePattern", name, values);
  };
  curve("Curve3", "Post5", "Track1", {{"Count", L(3)}, {"Spacing", D(0.015)}, {"SkippedInstances", T("1")}});
  curve("Curve5", "Post6", "Track2", {{"Count", L(5)}, {"EqualSpacing", B(true)}});
  curve("Curve22", "Post7", "Track3",
        {{"Count", L(2)}, {"Spacing", D(0.02)}, {"TwoDirections", B(true)}, {"Curve2", T("Track4")}, {"Count2", L(2)},
         {"Spacing2", D(0.015)}, {"SkippedInstances", T("1")}});
  return p.Build();
}

// A block 30 x 20 x 15 mm hollowed from its top by one shell ("Shell").
DocumentModel PaintShell(double thickness, bool outward) {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.03, 0.02));
  const long block = p.Feature("Boss", "Block", {{"Depth", D(0.015)}, {"Sketch", T("Sketch1")}});
  p.Feature("Shell", "Shell", {{"Thickness", D(thickness)}, {"Outward", B(outward)}, {"RemovedFaceCount", L(1)}},
            {Face(p.Tag(block, kTagEndCap))});
  return p.Build();
}

// The find/replace control's shells: a box 40 x 30 x 20 mm hollowed from its top by Cup, walls
// of 2 mm but for its left side (x = 0) of 5 mm and its back (y = 30 mm) of 7 mm of their own;
// then, suppressed, Skin (1 mm grown outward) and Liner (3 mm).
DocumentModel FindReplaceShells() {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.04, 0.03));
  const long box = p.Feature("Boss", "Box", {{"Depth", D(0.02)}, {"Sketch", T("Sketch1")}});
  p.Feature("Shell", "Cup", {{"Thickness", D(0.002)}, {"RemovedFaceCount", L(1)}, {"FaceThicknesses", T("0.005 0.007")}},
            {Face(p.Tag(box, kTagEndCap)), Face(p.Tag(box, kTagSegment + 4)), Face(p.Tag(box, kTagSegment + 3))});
  for (const auto& [name, thickness, outward] : {std::tuple{"Skin", 0.001, true}, std::tuple{"Liner", 0.003, false}}) {
    p.Feature("Shell", name, {{"Thickness", D(thickness)}, {"Outward", B(outward)}, {"RemovedFaceCount", L(1)}},
              {Face(p.Tag(box, kTagEndCap))});
    p.Model().features.back().SetSuppressedIn(p.Model().activeConfiguration, true);
  }
  return p.Build();
}

// A block 20 x 10 x 5 mm scaled in turn: Twice uniformly by 2 about its centroid, Squeeze by
// 1, 2 and 0.5 about the origin, AboutFrame uniformly by 1.25 about the coordinate system Frame.
DocumentModel PaintScales() {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.02, 0.01));
  p.Feature("Boss", "Block", {{"Depth", D(0.005)}, {"Sketch", T("Sketch1")}});
  p.Feature("CoordSys", "Frame", {{"Origin", T("0.01 0 0")}});
  p.Feature("Scale", "Twice", {{"ScaleType", L(0)}, {"Uniform", B(true)}, {"Factor", D(2)}});
  p.Feature("Scale", "Squeeze", {{"ScaleType", L(1)}, {"Uniform", B(false)}, {"Factor", D(1)}, {"FactorY", D(2)}, {"FactorZ", D(0.5)}});
  p.Feature("Scale", "AboutFrame", {{"ScaleType", L(2)}, {"Uniform", B(true)}, {"Factor", D(1.25)}, {"CoordinateSystem", T("Frame")}});
  return p.Build();
}

// Sweeps and lofts on a block 312 x 24 x 10 mm (its top at z = 10 mm): circles of r 5 mm swept
// 30 mm up, thin (TubeCentred 1 mm centred, TubeBoth 1 mm outside and 0.5 mm inside) and plain
// (RodA normal to the profile at its start, RodB); cuts of r 2 mm 6 mm deep, plain (Bore) and
// thin (ThinBore); squares of 16 mm lofted 15 mm up, thin (Duct 1 mm inside, Duct2
// 2 mm outside) and plain (Prism, Prism2); cuts of 6 mm squares 6 mm deep (Pocket, ThinPocket).
DocumentModel PaintSweepsLofts() {
  ParametricPart p;
  const double top = 0.01;
  p.Sketch("Sketch1", TopAt(0), Rect(-0.012, -0.012, 0.3, 0.012));
  p.Feature("Boss", "Block", {{"Depth", D(top)}, {"Sketch", T("Sketch1")}});
  auto thin = [](long type, double t1, double t2 = 0) {
    return std::map<std::string, ParameterValue>{{"Thin", B(true)}, {"ThinType", L(type)}, {"Thickness", D(t1)}, {"Thickness2", D(t2)}};
  };
  auto sweep = [&](const char* type, const std::string& name, double x, std::map<std::string, ParameterValue> values,
                   bool cut = false) {
    const double r = cut ? 0.002 : 0.005;
    p.Sketch(name + "Profile", TopAt(top), {Arc(1, x, 0, x + r, 0, x + r, 0)});
    p.Sketch(name + "Path", {1, 0, 0, 0, 0, 1, 0, -1, 0, x, 0, top, 1}, {Line(1, 0, 0, 0, cut ? -0.006 : 0.03)});
    values["Profile"] = T(name + "Profile");
    values["Path"] = T(name + "Path");
    p.Feature(type, name, values);
  };
  auto loft = [&](const char* type, const std::string& name, double x, std::map<std::string, ParameterValue> values,
                  bool cut = false) {
    const double h = (cut ? 0.006 : 0.016) / 2;
    p.Feature(type, name, values);
    p.Sketch(name + "Bottom", TopAt(top), Rect(x - h, -h, x + h, h), {}, name);
    p.Sketch(name + "Top", TopAt(cut ? 0.004 : top + 0.015), Rect(x - h, -h, x + h, h), {}, name);
  };
  sweep("Sweep", "TubeCentred", 0.0, thin(2, 0.001));
  sweep("Sweep", "TubeBoth", 0.02, thin(3, 0.001, 0.0005));
  sweep("Sweep", "RodA", 0.04, {{"StartTangency", L(1)}, {"MaintainTangency", B(true)}});
  sweep("Sweep", "RodB", 0.06, {{"TwistType", L(1)}});
  sweep("SweepCut", "Bore", 0.08, {}, true);
  sweep("SweepCut", "ThinBore", 0.095, thin(2, 0.0005), true);
  loft("Blend", "Duct", 0.12, thin(1, 0.001));
  loft("Blend", "Duct2", 0.145, thin(0, 0.002));
  loft("Blend", "Prism", 0.17, {{"MaintainTangency", B(true)}});
  loft("Blend", "Prism2", 0.195, {});
  loft("BlendCut", "Pocket", 0.22, {}, true);
  loft("BlendCut", "ThinPocket", 0.24, thin(2, 0.0005), true);
  return p.Build();
}

// The sheet-metal pairs of the parameter paint (sheet 2 mm, bends of 2 mm, K-factor 0.4): a strip
// 120 mm long and 40 mm wide bent by Sketched-Bend1 (90 degrees, 80 mm from its start) and
// Sketched-Bend2 (45 degrees, its own radius of 4 mm and K-factor 0.3, 40 mm from its start), its
// start's corners broken by Break-Corner1 (a 5 mm chamfer) and Break-Corner2 (a round of 3 mm).
// Made before it, beside it: an open box 60 x 40 x 30 mm shelled 2 mm, ripped at two corners out
// of one wall (Rip1 1 mm, Rip2 2 mm) and at a third across the corner on the default gap (Rip3),
// the first two closed again by Closed-Corner1 (0.5 mm short) and Closed-Corner2 (0.3 mm short).
DocumentModel PaintSheet() {
  ParametricPart p;
  const double t = 0.002, r = 0.002, w = 0.04;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"KFactor", D(0.4)}});
  p.Sketch("Sketch2", TopAt(0), Rect(0, 0.1, 0.06, 0.14));
  const long box = p.Feature("Boss", "Box", {{"Depth", D(0.03)}, {"Sketch", T("Sketch2")}});
  p.Feature("Shell", "Shell1", {{"Thickness", D(t)}}, {Face(p.Tag(box, kTagEndCap))});
  auto wall = [&](long segment) { return p.Tag(box, kTagSegment + std::uint32_t(segment)); };
  const long rip1 = p.Feature("Rip", "Rip1", {{"Gap", D(0.001)}, {"EdgeOptions", T("0")}}, {Edge(wall(1), wall(2))});
  const long rip2 = p.Feature("Rip", "Rip2", {{"Gap", D(0.002)}, {"EdgeOptions", T("0")}}, {Edge(wall(3), wall(4))});
  p.Feature("Rip", "Rip3", {{"Gap", D(-1)}, {"EdgeOptions", T("2")}}, {Edge(wall(2), wall(3))});
  p.Feature("CornerFeat", "Closed-Corner1", {{"CornerType", L(1)}, {"Gap", D(0.0005)}}, {Face(p.Tag(rip1, kTagReference))});
  p.Feature("CornerFeat", "Closed-Corner2", {{"CornerType", L(1)}, {"Gap", D(0.0003)}}, {Face(p.Tag(rip2, kTagReference))});
  p.Sketch("Sketch1", FrontAt(0), {Line(1, 0, 0, 0.12, 0)});
  const long strip = p.Feature("SMBaseFlange", "Base-Flange1",
                               {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"Depth", D(w)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch1")}});
  auto bend = [&](const std::string& name, double x, std::map<std::string, ParameterValue> values) {
    p.Feature("SM3dBend", name, values);
    p.Sketch(name + "Line", TopAt(0), {Line(1, x, 0, x, w)}, {}, name);
    p.SubFeature("OneBend", name + "Bend", {}, name);
  };
  bend("Sketched-Bend1", 0.08, {{"Angle", D(M_PI / 2)}});
  bend("Sketched-Bend2", 0.04,
       {{"Angle", D(M_PI / 4)}, {"UseDefaultRadius", B(false)}, {"BendRadius", D(0.004)}, {"UseDefaultAllowance", B(false)},
        {"BendAllowanceType", L(2)}, {"KFactor", D(0.3)}});
  p.Feature("BreakCornerFeat", "Break-Corner1", {{"BreakType", L(1)}, {"Size", D(0.005)}},
            {Edge(p.Tag(strip, 4), p.Tag(strip, kTagStartCap))});
  p.Feature("BreakCornerFeat", "Break-Corner2", {{"BreakType", L(2)}, {"Size", D(0.003)}},
            {Edge(p.Tag(strip, 4), p.Tag(strip, kTagEndCap))});
  return p.Build();
}

// A strip of 2 mm, 50 mm long and 40 mm wide, with a 30 mm flange bent up off its far end by the
// sheet-metal feature's radius and allowance (the allowance type and its value), and its flat
// pattern laid flat: 80 mm of flats and the bend's developed length.
DocumentModel PaintSheetAllowance(double r, long type, double value) {
  ParametricPart p;
  const double t = 0.002;
  const char* names[] = {"", "BendTable", "KFactor", "BendAllowance", "BendDeduction"};
  p.Feature("SheetMetal", "Sheet-Metal1",
            {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"BendAllowanceType", L(type)}, {names[type], D(value)}});
  p.Sketch("Sketch1", FrontAt(0), {Line(1, 0, 0, 0.05, 0)});
  const long base = p.Feature("SMBaseFlange", "Base-Flange1",
                              {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"Depth", D(0.04)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch1")}});
  p.Feature("EdgeFlange", "Edge-Flange1", {{"Length", D(0.03)}, {"Angle", D(M_PI / 2)}}, {Face(p.Tag(base, 5))});
  p.SubFeature("OneBend", "Bend1", {}, "Edge-Flange1");
  p.Feature("FlatPattern", "Flat-Pattern1", {{"Flattened", B(true)}});
  p.SubFeature("UiBend", "FlatBend1", {}, "Flat-Pattern1");
  return p.Build();
}

// A strip of 2 mm, 50 mm long and 40 mm wide, hemmed along the edge of its far end (Hem1 with
// `values`), or 90 mm long and jogged along a line 30 mm from its start (Jog1).
DocumentModel PaintHemJog(bool jog, const std::map<std::string, ParameterValue>& values) {
  ParametricPart p;
  const double t = 0.002;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(t)}, {"BendRadius", D(0.002)}});
  p.Sketch("Sketch1", FrontAt(0), {Line(1, 0, 0, jog ? 0.09 : 0.05, 0)});
  const long base = p.Feature("SMBaseFlange", "Base-Flange1",
                              {{"Thickness", D(t)}, {"BendRadius", D(0.002)}, {"Depth", D(0.04)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch1")}});
  if (jog) {
    p.Feature("Jog", "Jog1", values, {Face(p.Tag(base, kTagSegment + 1))});
    p.Sketch("Jog1Line", TopAt(0), {Line(1, 0.03, 0, 0.03, 0.04)}, {}, "Jog1");
    p.SubFeature("OneBend", "Jog1Bend1", {}, "Jog1");
    p.SubFeature("OneBend", "Jog1Bend2", {}, "Jog1");
  } else {
    p.Feature("Hem", "Hem1", values, {Edge(p.Tag(base, 5), p.Tag(base, kTagSegment + 1))});
    p.SubFeature("OneBend", "Hem1Bend", {}, "Hem1");
  }
  return p.Build();
}

// The strip of PaintHemJog's jog (90 mm, the jog 30 mm from its start) with a block beside it
// whose underside lies 12 mm above the sheet's bottom face: Jog1 runs up to a corner of the block
// (end condition 2), up to its underside (3), or 2 mm short of it (4).
DocumentModel PaintJogTo(long end) {
  ParametricPart p;
  const double t = 0.002;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(t)}, {"BendRadius", D(0.002)}});
  p.Sketch("Sketch2", TopAt(0.012), Rect(0.1, 0, 0.12, 0.04));
  const long block = p.Feature("Boss", "Stop", {{"Depth", D(0.01)}, {"Sketch", T("Sketch2")}});
  p.Sketch("Sketch1", FrontAt(0), {Line(1, 0, 0, 0.09, 0)});
  const long base = p.Feature("SMBaseFlange", "Base-Flange1",
                              {{"Thickness", D(t)}, {"BendRadius", D(0.002)}, {"Depth", D(0.04)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch1")}});
  const platform::EntityReference to =
      end == 2 ? platform::EntityReference{3, {p.Tag(block, kTagStartCap), p.Tag(block, kTagSegment + 1), p.Tag(block, kTagSegment + 4)}, 0}
               : Face(p.Tag(block, kTagStartCap));
  p.Feature("Jog", "Jog1", {{"EndCondition", L(end)}, {"Offset", D(end == 4 ? 0.002 : 0.01)}, {"Angle", D(M_PI / 2)}},
            {Face(p.Tag(base, kTagSegment + 1)), to});
  p.Sketch("Jog1Line", TopAt(0), {Line(1, 0.03, 0, 0.03, 0.04)}, {}, "Jog1");
  p.SubFeature("OneBend", "Jog1Bend1", {}, "Jog1");
  p.SubFeature("OneBend", "Jog1Bend2", {}, "Jog1");
  return p.Build();
}

// A strip of 2 mm (bends of 2 mm, K-factor 0.4), 60 mm long and 40 mm wide, with an edge flange
// off each end: Edge-Flange1 off its far end (25 mm up at 90 degrees, offset 5 mm out, its own
// rectangular relief 1 x 2 mm and K-factor 0.3), Edge-Flange2 off its start (15 mm at 60
// degrees, offset 2 mm out, its own obround relief by the ratio 0.5 and K-factor 0.45).
DocumentModel PaintEdgeFlanges() {
  ParametricPart p;
  const double t = 0.002;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(t)}, {"BendRadius", D(0.002)}, {"KFactor", D(0.4)}});
  p.Sketch("Sketch1", FrontAt(0), {Line(1, 0, 0, 0.06, 0)});
  const long base = p.Feature("SMBaseFlange", "Base-Flange1",
                              {{"Thickness", D(t)}, {"BendRadius", D(0.002)}, {"Depth", D(0.04)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch1")}});
  p.Feature("EdgeFlange", "Edge-Flange1",
            {{"Length", D(0.025)}, {"Angle", D(M_PI / 2)}, {"UseOffset", B(true)}, {"OffsetEndCondition", L(1)}, {"OffsetDistance", D(0.005)},
             {"UseDefaultRelief", B(false)}, {"ReliefType", L(1)}, {"UseReliefRatio", B(false)}, {"ReliefWidth", D(0.001)},
             {"ReliefDepth", D(0.002)}, {"UseDefaultAllowance", B(false)}, {"BendAllowanceType", L(2)}, {"KFactor", D(0.3)}},
            {Face(p.Tag(base, 5))});
  p.SubFeature("OneBend", "Edge-Flange1Bend", {}, "Edge-Flange1");
  p.Feature("EdgeFlange", "Edge-Flange2",
            {{"Length", D(0.015)}, {"Angle", D(M_PI / 3)}, {"UseOffset", B(true)}, {"OffsetEndCondition", L(1)}, {"OffsetDistance", D(0.002)},
             {"UseDefaultRelief", B(false)}, {"ReliefType", L(3)}, {"UseReliefRatio", B(true)}, {"ReliefRatio", D(0.5)},
             {"UseDefaultAllowance", B(false)}, {"BendAllowanceType", L(2)}, {"KFactor", D(0.45)}},
            {Face(p.Tag(base, 4))});
  p.SubFeature("OneBend", "Edge-Flange2Bend", {}, "Edge-Flange2");
  return p.Build();
}

// A plate of 2 mm, 100 x 60 mm (bends of 3 mm, K-factor 0.4), with Miter-Flange1 along its far
// side (y = 60 mm): a profile rising 10 mm from the plate's top, bent by `values`.
DocumentModel PaintMiterFlange(const std::map<std::string, ParameterValue>& values) {
  ParametricPart p;
  const double t = 0.002;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(t)}, {"BendRadius", D(0.003)}, {"KFactor", D(0.4)}});
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.1, 0.06));
  const long plate = p.Feature("SMBaseFlange", "Base-Flange1", {{"Thickness", D(t)}, {"BendRadius", D(0.003)}, {"Sketch", T("Sketch1")}});
  p.Feature("SMMiteredFlange", "Miter-Flange1", values, {Edge(p.Tag(plate, kTagEndCap), p.Tag(plate, kTagSegment + 3))});
  p.Sketch("Sketch2", {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0.06, 0, 1}, {Line(1, 0, t, 0, t + 0.01)}, {}, "Miter-Flange1");
  return p.Build();
}

// A base flange of 2 mm along an L in the front plane (50 mm along x, then 30 mm up) run along
// +y by its first end condition: 1 blind (40 mm), 4 10 mm short of the near face of a block
// beside it (50 mm away), 5 a mid plane (50 mm about the sketch).
DocumentModel PaintBaseFlange(long end) {
  ParametricPart p;
  const double t = 0.002;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(t)}, {"BendRadius", D(0.002)}});
  std::vector<platform::EntityReference> references;
  if (end == 4) {
    p.Sketch("Sketch2", TopAt(0), Rect(-0.01, 0.05, 0.07, 0.06));
    const long block = p.Feature("Boss", "Stop", {{"Depth", D(0.04)}, {"Sketch", T("Sketch2")}});
    references.push_back(Face(p.Tag(block, kTagSegment + 1)));
  }
  std::map<std::string, ParameterValue> values = {{"Thickness", D(t)}, {"BendRadius", D(0.002)}, {"EndCondition", L(end)},
                                                  {"ReverseDirection", B(true)}};
  values["Depth"] = D(end == 4 ? 0.01 : end == 5 ? 0.05 : 0.04);
  p.Feature("SMBaseFlange", "Base-Flange1", values, references);
  // The profile is the flange's own sketch (a sub-feature), as the host keeps a flange's profile.
  p.Sketch("Sketch1", FrontAt(0), {Line(1, 0, 0, 0.05, 0), Line(2, 0.05, 0, 0.05, 0.03)}, {}, "Base-Flange1");
  return p.Build();
}

// Lofted bends of 2 mm, each between two half circles of r 20 mm 30 mm apart, side by side:
// ByCount faceted into 4 (3 bends), ByCount2 into 6, ByChord within a chord of 2.7 mm, Formed
// (1 mm) and Formed2 following their arcs.
DocumentModel PaintLoftedBends() {
  ParametricPart p;
  struct Bend {
    const char* name;
    std::map<std::string, ParameterValue> values;
  };
  const Bend bends[] = {
      {"ByCount", {{"Faceted", B(true)}, {"FacetType", L(0)}, {"BendCount", L(3)}}},
      {"ByCount2", {{"Faceted", B(true)}, {"FacetType", L(0)}, {"BendCount", L(5)}}},
      {"ByChord", {{"Faceted", B(true)}, {"FacetType", L(1)}, {"ChordTolerance", D(0.0027)}}},
      {"Formed", {{"Thickness", D(0.001)}}},
      {"Formed2", {}},
  };
  double x = 0;
  for (const Bend& b : bends) {
    std::map<std::string, ParameterValue> values = {{"Thickness", D(0.002)}};
    for (const auto& [k, v] : b.values) values[k] = v;
    p.Feature("LoftedBend", b.name, values);
    for (double z : {0.0, 0.03})
      p.Sketch(std::string(b.name) + (z == 0 ? "Low" : "High"), TopAt(z), {Arc(1, x, 0, x + 0.02, 0, x - 0.02, 0)}, {}, b.name);
    x += 0.05;
  }
  return p.Build();
}

// Pairs of drafts, domes and ribs on one plate (120 x 80 x 10 mm) for the parameter paint:
// Draft1 (3 degrees) and Draft2 (6 degrees) each turn a side of a tower (20 x 20 x 10 mm)
// about its top; Dome1 (6 mm high, red and textured) and Dome2 (3 mm) cap posts of r 5 mm;
// Rib1 (3 mm, drafted 2 degrees) and Rib2 (2 mm) brace a wall along the plate's left edge.
DocumentModel PaintPart() {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.12, 0.08));
  p.Feature("Boss", "Plate", {{"Depth", D(0.01)}, {"Sketch", T("Sketch1")}});
  long towers[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const double x = 0.02 + 0.03 * k;
    const std::string sketch = "Sketch" + std::to_string(2 + k);
    p.Sketch(sketch, TopAt(0.01), Rect(x, 0.01, x + 0.02, 0.03));
    towers[k] = p.Feature("Boss", "Tower" + std::to_string(k + 1), {{"Depth", D(0.01)}, {"Sketch", T(sketch)}});
  }
  long posts[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const double cx = 0.085 + 0.02 * k, cy = 0.02;
    const std::string sketch = "Sketch" + std::to_string(4 + k);
    p.Sketch(sketch, TopAt(0.01), {Arc(1, cx, cy, cx + 0.005, cy, cx + 0.005, cy)});
    posts[k] = p.Feature("Boss", "Post" + std::to_string(k + 1), {{"Depth", D(0.01)}, {"Sketch", T(sketch)}});
  }
  p.Sketch("Sketch6", TopAt(0.01), Rect(0, 0.04, 0.005, 0.08));
  p.Feature("Boss", "Wall", {{"Depth", D(0.04)}, {"Sketch", T("Sketch6")}});
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < 2; ++k)
    p.Feature("Draft", "Draft" + std::to_string(k + 1),
              {{"Angle", D((k == 0 ? 3.0 : 6.0) * pi / 180)}, {"DraftType", L(0)}, {"FaceCount", L(1)}},
              {Face(p.Tag(towers[k], kTagEndCap)), Face(p.Tag(towers[k], kTagSegment + 1))});
  for (int k = 0; k < 2; ++k)
    p.Feature("Dome", "Dome" + std::to_string(k + 1), {{"Height", D(k == 0 ? 0.006 : 0.003)}},
              {Face(p.Tag(posts[k], kTagEndCap))});
  for (int k = 0; k < 2; ++k) {
    // The rib's line in the upright plane y, from the wall down to the plate.
    const std::string sketch = "Sketch" + std::to_string(7 + k);
    p.Sketch(sketch, FrontAt(0.05 + 0.02 * k), {Line(1, 0.005, 0.045, 0.035, 0.01)});
    p.Feature("Rib", "Rib" + std::to_string(k + 1),
              {{"Thickness", D(k == 0 ? 0.003 : 0.002)}, {"BothSides", B(true)}, {"Draft", B(k == 0)},
               {"DraftAngle", D(k == 0 ? 2.0 * pi / 180 : 0.0)}, {"Sketch", T(sketch)}});
  }
  DocumentModel& m = p.Build();
  for (auto& f : m.features)
    if (f.name == "Dome1") {
      f.display = std::array<double, 9>{1, 0, 0, 0.3, 0.8, 0.5, 0.4, 0.0, 0.1};
      f.textures[""] = TextureRecord{"checker", "", 2.0, 30.0, true};
    }
  return m;
}

// A pin of 8 mm diameter, 20 mm long (or `length`), chamfered at its top end.
DocumentModel Pin(double length = 0.02) {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), {Arc(1, 0, 0, 0.004, 0, 0.004, 0)});
  long shaft = p.Feature("Boss", "Shaft", {{"Depth", D(length)}, {"Sketch", T("Sketch1")}});
  p.Feature("Chamfer", "TipChamfer", {{"Distance", D(0.0005)}, {"EdgeCount", L(1)}},
            {Edge(p.Tag(shaft, kTagEndCap), p.Tag(shaft, kTagSegment + 1))});
  p.Build();
  if (length == 0.02)
    p.Model().properties = {{"PartNo", "PN-8"}, {"Description", "Pin 8 x 20"}};
  else
    p.Model().properties = {{"PartNo", "PN-8-" + std::to_string(long(std::lround(length * 1000)))},
                            {"Description", "Pin 8 x " + std::to_string(long(std::lround(length * 1000)))}};
  return p.Model();
}

// An open box 60 x 40 x 30 mm, rounded vertical edges, shelled to 2 mm walls.
DocumentModel Housing() {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.06, 0.04));
  long block = p.Feature("Boss", "Block", {{"Depth", D(0.03)}, {"Sketch", T("Sketch1")}});
  std::vector<platform::EntityReference> corners;
  for (std::uint32_t s = 1; s <= 4; ++s) corners.push_back(Edge(p.Tag(block, kTagSegment + s), p.Tag(block, kTagSegment + s % 4 + 1)));
  p.Feature("Fillet", "Corners", {{"Radius", D(0.005)}, {"EdgeCount", L(4)}}, corners);
  p.Feature("Shell", "Shell1", {{"Thickness", D(0.002)}, {"RemovedFaceCount", L(1)}}, {Face(p.Tag(block, kTagEndCap))});
  p.Build();
  p.Model().properties = {{"PartNo", "HS-60"}, {"Description", "Electronics housing"}};
  p.Model().material = "ABS";
  p.Model().density = 1050;
  return p.Model();
}

// The pad of the features part, 30 mm beside its block: an extrusion shelled to 2 mm (open
// below) and scaled to 30 mm high (its top 3 mm thick), then on its top a thin tube, a thin
// groove, revolved and thin revolved cuts, a thin revolved ring, swept cuts (plain and thin),
// a thin swept pipe, lofted cuts (plain and thin), a thin lofted funnel, a post with a dome on
// it and a rib from the post down to the top.
void Pad(ParametricPart& p) {
  const double top = 0.03;
  p.Sketch("Sketch10", TopAt(0), Rect(0.13, 0, 0.23, 0.06));
  long pad = p.Feature("Extrusion", "Pad", {{"Depth", D(0.02)}, {"Sketch", T("Sketch10")}});
  p.Feature("Shell", "Hollow", {{"Thickness", D(0.002)}, {"RemovedFaceCount", L(1)}}, {Face(p.Tag(pad, kTagStartCap))});
  p.Feature("Scale", "Taller", {{"ScaleType", L(1)}, {"Uniform", B(false)}, {"Factor", D(1)}, {"FactorY", D(1)}, {"FactorZ", D(1.5)}});
  auto circle = [](double x, double y, double r, long id = 1) { return Arc(id, x, y, x + r, y, x + r, y); };
  // Thin extrusions: a tube up from the top, a ring groove into it.
  p.Sketch("Sketch11", TopAt(top), {circle(0.15, 0.02, 0.006)});
  p.Feature("BossThin", "Tube", {{"Depth", D(0.008)}, {"Thickness", D(0.001)}, {"ThinType", L(2)}, {"Sketch", T("Sketch11")}});
  p.Sketch("Sketch12", TopAt(top), {circle(0.15, 0.045, 0.005)});
  p.Feature("CutThin", "Groove",
            {{"Depth", D(0.002)}, {"ReverseDirection", B(true)}, {"Thickness", D(0.001)}, {"ThinType", L(1)}, {"Sketch", T("Sketch12")}});
  // Revolutions about upright axes, their sections in the plane y = 45 mm (x, z) or 15 mm.
  p.Sketch("Sketch13", FrontAt(0.045), {Line(1, 0.2, 0, 0.2, 0.05, true), Line(2, 0.2, 0.0285, 0.205, 0.0285),
                                         Line(3, 0.205, 0.0285, 0.205, 0.031), Line(4, 0.205, 0.031, 0.2, 0.031),
                                         Line(5, 0.2, 0.031, 0.2, 0.0285)});
  p.Feature("RevCut", "Dimple", {{"Axis", T("Line1")}, {"Sketch", T("Sketch13")}});
  p.Sketch("Sketch14", FrontAt(0.045), {Line(1, 0.175, 0, 0.175, 0.05, true), Line(2, 0.179, 0.028, 0.179, 0.031)});
  p.Feature("RevCutThin", "Channel", {{"Axis", T("Line1")}, {"Thickness", D(0.001)}, {"ThinType", L(2)}, {"Sketch", T("Sketch14")}});
  p.Sketch("Sketch15", FrontAt(0.015), {Line(1, 0.2, 0, 0.2, 0.05, true), Line(2, 0.208, 0.029, 0.208, 0.035)});
  p.Feature("RevolutionThin", "Ring", {{"Axis", T("Line1")}, {"Thickness", D(0.001)}, {"ThinType", L(2)}, {"Sketch", T("Sketch15")}});
  // Sweeps along lines of the top: a trench along the front, a pipe along the back, a thin slit
  // across.
  const std::array<double, 13> side = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0.135, 0, 0, 1};  // plane x = 135 mm
  p.Sketch("Sketch16", side, {circle(0.005, top, 0.001)});
  p.Sketch("Sketch17", TopAt(top), {Line(1, 0.135, 0.005, 0.225, 0.005)});
  p.Feature("SweepCut", "Trench", {{"Profile", T("Sketch16")}, {"Path", T("Sketch17")}});
  std::array<double, 13> back = side;
  back[9] = 0.14;
  p.Sketch("Sketch18", back, {circle(0.055, top + 0.001, 0.002)});
  p.Sketch("Sketch19", TopAt(top), {Line(1, 0.14, 0.055, 0.22, 0.055)});
  p.Feature("Sweep", "Pipe", {{"Thin", B(true)}, {"Profile", T("Sketch18")}, {"Path", T("Sketch19")}, {"Thickness", D(0.0005)}, {"ThinType", L(2)}});
  p.Sketch("Sketch20", FrontAt(0.008), {circle(0.185, top, 0.001)});
  p.Sketch("Sketch21", TopAt(top), {Line(1, 0.185, 0.008, 0.185, 0.035)});
  p.Feature("SweepCut", "Slit", {{"Thin", B(true)}, {"Profile", T("Sketch20")}, {"Path", T("Sketch21")}, {"Thickness", D(0.0004)}, {"ThinType", L(2)}});
  // Lofts from a square on the top: a pocket, a thin flue into it, a thin funnel up from it.
  p.Feature("BlendCut", "Pocket", {{"SectionCount", L(2)}});
  p.Sketch("Sketch22", TopAt(top), Rect(0.16, 0.012, 0.17, 0.022), {}, "Pocket");
  p.Sketch("Sketch23", TopAt(top - 0.0015), Rect(0.162, 0.014, 0.168, 0.02), {}, "Pocket");
  p.Feature("BlendCut", "Flue", {{"Thin", B(true)}, {"SectionCount", L(2)}, {"Thickness", D(0.0005)}});
  p.Sketch("Sketch24", TopAt(top), Rect(0.135, 0.035, 0.141, 0.041), {}, "Flue");
  p.Sketch("Sketch25", TopAt(top - 0.0015), Rect(0.136, 0.036, 0.14, 0.04), {}, "Flue");
  p.Feature("Blend", "Funnel", {{"Thin", B(true)}, {"SectionCount", L(2)}, {"Thickness", D(0.0005)}});
  p.Sketch("Sketch26", TopAt(top), Rect(0.215, 0.035, 0.225, 0.045), {}, "Funnel");
  p.Sketch("Sketch27", TopAt(top + 0.01), Rect(0.217, 0.037, 0.223, 0.043), {}, "Funnel");
  // A post with a dome on its end, and a rib from its side down to the top in the plane y = 31 mm.
  p.Sketch("Sketch28", TopAt(top), {circle(0.2, 0.031, 0.004)});
  long post = p.Feature("Boss", "Post", {{"Depth", D(0.006)}, {"Sketch", T("Sketch28")}});
  p.Feature("Dome", "Cap", {{"Height", D(0.002)}}, {Face(p.Tag(post, kTagEndCap))});
  p.Sketch("Sketch29", FrontAt(0.031), {Line(1, 0.1965, 0.035, 0.188, 0.0305)});
  p.Feature("Rib", "Stay", {{"Thickness", D(0.001)}, {"FlipMaterial", B(true)}, {"Sketch", T("Sketch29")}});
}

// A part with a feature of each kind the modeller makes: the pad above (an extrusion, a shell,
// a scale, thin extrusions, revolutions, sweeps and lofts, plain and cut, a dome and a rib),
// then a block with a cut slot, a revolved boss, a swept rail, a lofted tower, a simple hole,
// counterbored holes, a draft, a fillet, a variable fillet and a chamfer.
// Its second revision (features-b.crvprt) has a 7 mm hole instead of 6 and its slot renamed
// "Notch", 1 mm deeper.
DocumentModel Features(bool revision = false) {
  ParametricPart p;
  Pad(p);
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.1, 0.06));
  long base = p.Feature("Boss", "Base", {{"Depth", D(0.02)}, {"Sketch", T("Sketch1")}});
  const char* slot = revision ? "Notch" : "Slot";
  p.Feature("Cut", slot, {{"Depth", D(revision ? 0.006 : 0.005)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch2")}});
  p.Sketch("Sketch2", TopAt(0.02), Rect(0.04, -0.01, 0.06, 0.07), {}, slot);
  // A knob on the top: a stepped section about a vertical axis through (0.02, 0.03).
  p.Feature("Revolution", "Knob", {{"Angle", D(2 * M_PI)}, {"Axis", T("Line1")}});
  {
    std::array<double, 13> pl = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0.02, 0.03, 0.02, 1};
    p.Sketch("Sketch3", pl, {Line(1, 0, 0, 0, 0.01, true), Line(2, 0, 0, 0.008, 0), Line(3, 0.008, 0, 0.008, 0.004),
                             Line(4, 0.008, 0.004, 0.004, 0.004), Line(5, 0.004, 0.004, 0.004, 0.01), Line(6, 0.004, 0.01, 0, 0.01),
                             Line(7, 0, 0.01, 0, 0)},
             {}, "Knob");
  }
  // A round rail along the front edge, swept along a line.
  p.Feature("Sweep", "Rail", {{"Profile", T("Sketch4")}, {"Path", T("Sketch5")}});
  {
    std::array<double, 13> side = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0.005, 0, 0.02, 1};  // plane x = 5 mm
    p.Sketch("Sketch4", side, {Arc(1, 0.003, 0, 0.006, 0, 0.006, 0)}, {}, "Rail");
    p.Sketch("Sketch5", TopAt(0.02), {Line(1, 0.005, 0.003, 0.035, 0.003)}, {}, "Rail");
  }
  // A tower from a 16 mm square at the top to an 8 mm square 15 mm above it.
  p.Feature("Blend", "Tower", {{"SectionCount", L(2)}});
  p.Sketch("Sketch6", TopAt(0.02), Rect(0.072, 0.022, 0.088, 0.038), {}, "Tower");
  p.Sketch("Sketch7", TopAt(0.035), Rect(0.076, 0.026, 0.084, 0.034), {}, "Tower");
  p.Feature("SketchHole", "Hole1", {{"Diameter", D(revision ? 0.007 : 0.006)}, {"Depth", D(0.01)}});
  p.Sketch("Sketch8", TopAt(0.02), {}, {{1, 0.02, 0.05}}, "Hole1");
  p.Feature("HoleWzd", "CBore", {{"HoleType", L(2)}, {"Diameter", D(0.0055)}, {"Depth", D(0.02)}, {"EndCondition", L(1)},
                                 {"CounterboreDiameter", D(0.01)}, {"CounterboreDepth", D(0.0055)}, {"Size", T("M5")}, {"HoleCount", L(2)}});
  p.Sketch("Sketch9", TopAt(0.02), {}, {{1, 0.075, 0.01}, {2, 0.09, 0.01}}, "CBore");
  p.Feature("Draft", "Draft1", {{"Angle", D(3 * M_PI / 180)}, {"FaceCount", L(1)}},
            {Face(p.Tag(base, kTagStartCap)), Face(p.Tag(base, kTagSegment + 3))});
  p.Feature("Fillet", "Fillet1", {{"Radius", D(0.003)}, {"EdgeCount", L(1)}}, {Edge(p.Tag(base, kTagSegment + 2), p.Tag(base, kTagSegment + 3))});
  p.Feature("VarFillet", "VarFillet1", {{"StartRadius", D(0.002)}, {"EndRadius", D(0.004)}, {"EdgeCount", L(1)}},
            {Edge(p.Tag(base, kTagSegment + 4), p.Tag(base, kTagSegment + 1))});
  p.Feature("Chamfer", "Chamfer1", {{"ChamferType", L(1)}, {"Distance", D(0.002)}, {"Angle", D(M_PI / 4)}, {"EdgeCount", L(1)}},
            {Edge(p.Tag(base, kTagStartCap), p.Tag(base, kTagSegment + 2))});
  p.Build();
  p.Model().properties = {{"PartNo", "FT-1"}, {"Description", "One feature of each kind"}};
  return p.Model();
}

// What the two plate revisions differ in besides their geometry: the summary (title, author,
// comments), the length unit (B in centimetres), a colour of the plane display, the font of
// notes and an annotation-display toggle whose two dependent values apply only while it is off
// (on in B).
void PlateRevisionDocument(DocumentModel& m, bool b) {
  m.properties.push_back({"Title", "Plate 90 x 50"});
  m.properties.push_back({"Author", b ? "R. Ostrel" : "M. Vane"});
  m.properties.push_back({"Comments", b ? "Thicker, hole moved" : "First issue"});
  if (!b) {
    m.preferences.toggles[55] = false;
    m.preferences.doubles[62] = 0.001;
    m.preferences.doubles[63] = 0.002;
    return;
  }
  m.lengthUnit = 1;
  m.preferences.integers[145] = 0x0000A0FF;
  TextFormatRecord notes;
  notes.font = "Arial";
  notes.bold = true;
  notes.height = 0.005;
  m.preferences.textFormats[0] = notes;
  m.preferences.toggles[55] = true;
}

// Two revisions of a plate: B is 2 mm thicker, its fillet radius 3 mm instead of 2, and its
// hole 10 mm further along.
DocumentModel PlateRevision(bool b) {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.09, 0.05));
  const double thk = b ? 0.012 : 0.01;
  long plate = p.Feature("Boss", "Plate", {{"Depth", D(thk)}, {"Sketch", T("Sketch1")}});
  p.Feature("HoleWzd", "Hole", {{"Diameter", D(0.01)}, {"Depth", D(thk)}, {"EndCondition", L(1)}, {"Size", T("M10")}});
  p.Sketch("Sketch2", TopAt(thk), {}, {{1, b ? 0.04 : 0.03, 0.025}}, "Hole");
  p.Feature("Fillet", "Round", {{"Radius", D(b ? 0.003 : 0.002)}, {"EdgeCount", L(2)}},
            {Edge(p.Tag(plate, kTagEndCap), p.Tag(plate, kTagSegment + 2)), Edge(p.Tag(plate, kTagEndCap), p.Tag(plate, kTagSegment + 4))});
  p.Build();
  p.Model().properties = {{"PartNo", "PL-90"}, {"Revision", b ? "B" : "A"}};
  PlateRevisionDocument(p.Model(), b);
  return p.Model();
}

// A plate with one pattern of each kind: a boss repeated in two directions with one
// instance skipped, holes turned about a reference axis, a second boss mirrored about a
// reference plane and placed by a table, by sketch points and along a line. Its second revision
// (patterns-b.crvprt) turns six holes instead of four and has no mirror pattern.
DocumentModel Patterns(bool revision = false) {
  ParametricPart p;
  const double t = 0.01, r = 0.004, h = 0.006, hole = 0.003;
  auto circle = [](double x, double y, double radius) { return Arc(1, x, y, x + radius, y, x + radius, y); };
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.16, 0.1));
  long plate = p.Feature("Boss", "Plate", {{"Depth", D(t)}, {"Sketch", T("Sketch1")}});
  p.Sketch("Sketch2", TopAt(t), {circle(0.015, 0.015, r)});
  p.Feature("Boss", "Boss1", {{"Depth", D(h)}, {"Sketch", T("Sketch2")}});
  p.Sketch("Sketch3", TopAt(t), {circle(0.015, 0.085, r)});
  p.Feature("Boss", "Boss2", {{"Depth", D(h)}, {"Sketch", T("Sketch3")}});
  p.Sketch("Sketch4", TopAt(t), {circle(0.14, 0.04, hole)});
  p.Feature("Cut", "Hole1", {{"EndCondition", L(1)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch4")}});
  p.Feature("RefAxis", "AxisY", {{"Origin", T("0 0 0")}, {"Direction", T("0 1 0")}});
  p.Feature("RefAxis", "HoleAxis", {{"Origin", T("0.12 0.04 0")}, {"Direction", T("0 0 1")}});
  p.Feature("RefPlane", "MidPlane", {{"Origin", T("0.08 0 0")}, {"Normal", T("1 0 0")}});
  // Three along the plate's front edge and two along AxisY; instance 4 (the third along x in
  // the first row) left out.
  p.Feature("LPattern", "LPattern1",
            {{"SeedFeatures", T("Boss1")}, {"Count", L(3)}, {"Spacing", D(0.02)}, {"TwoDirections", B(true)}, {"Direction2", T("AxisY")},
             {"Count2", L(2)}, {"Spacing2", D(0.025)}, {"SkippedInstances", T("4")}},
            {Edge(p.Tag(plate, kTagEndCap), p.Tag(plate, kTagSegment + 1))});
  p.Feature("CirPattern", "CirPattern1", {{"SeedFeatures", T("Hole1")}, {"Count", L(revision ? 6 : 4)}, {"Axis", T("HoleAxis")}});
  if (!revision) p.Feature("MirrorPattern", "MirrorPattern1", {{"SeedFeatures", T("Boss2")}, {"MirrorPlane", T("MidPlane")}});
  p.Feature("TablePattern", "TablePattern1",
            {{"SeedFeatures", T("Boss2")}, {"ReferencePoint", T("0.015 0.085 0")}, {"Points", T("0.035 0.085 0")}});
  p.Sketch("Sketch5", TopAt(t), {}, {{1, 0.015, 0.085}, {2, 0.055, 0.085}});
  p.Feature("SketchPattern", "SketchPattern1", {{"SeedFeatures", T("Boss2")}, {"Sketch", T("Sketch5")}, {"UseCentroid", B(false)}});
  p.Sketch("Sketch6", TopAt(t), {Line(1, 0.015, 0.085, 0.115, 0.085)});
  p.Feature("CurvePattern", "CurvePattern1",
            {{"SeedFeatures", T("Boss2")}, {"Curve", T("Sketch6")}, {"Count", L(2)}, {"Spacing", D(0.06)}, {"Alignment", L(1)}});
  p.Build();
  p.Model().properties = {{"PartNo", "PT-160"}, {"Description", "One pattern of each kind"}};
  return p.Model();
}

// The find/replace tool's patterns on a plate 200 x 120 x 10 mm, each repeating studs of 4 mm
// across and 4 mm high (its own seeds): linear patterns of two directions (3 x 2 at 10 and 20 mm
// with instances 4 and 6 left out, 2 x 4 at 20 and 10 mm) and of one (4 at 10 mm with the
// geometry-only flag; a feature and one of its faces, twice at 12 mm; 3 at 10 mm, suppressed;
// faces alone, which the host refuses); sketch patterns on 2 points, on 3 points of 2 studs
// and 3 of their faces, and a suppressed one; table patterns of 2 and 3 points and a
// suppressed one; two mirror patterns about the plane x = 100 mm (the second suppressed); the
// body mirrored about its left side, and that body repeated once 450 mm along x (flag off).
DocumentModel FindReplacePatterns() {
  ParametricPart p;
  const double t = 0.01, r = 0.002, h = 0.004;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.2, 0.12));
  p.Feature("Boss", "Plate", {{"Depth", D(t)}, {"Sketch", T("Sketch1")}});
  p.Feature("RefAxis", "AxisX", {{"Origin", T("0 0 0")}, {"Direction", T("1 0 0")}});
  p.Feature("RefAxis", "AxisY", {{"Origin", T("0 0 0")}, {"Direction", T("0 1 0")}});
  int sketches = 1;
  auto stud = [&](const std::string& name, double x, double y) {
    const std::string sketch = "Sketch" + std::to_string(++sketches);
    p.Sketch(sketch, TopAt(t), {Arc(1, x, y, x + r, y, x + r, y)});
    p.Feature("Boss", name, {{"Depth", D(h)}, {"Sketch", T(sketch)}});
  };
  auto points = [&](std::vector<platform::SketchPointData> list) {
    const std::string sketch = "Sketch" + std::to_string(++sketches);
    p.Sketch(sketch, TopAt(t), {}, std::move(list));
    return sketch;
  };
  stud("StudA", 0.01, 0.01);
  p.Feature("LPattern", "Grid3x2",
            {{"SeedFeatures", T("StudA")}, {"Direction", T("AxisX")}, {"Count", L(3)}, {"Spacing", D(0.01)},
             {"TwoDirections", B(true)}, {"Direction2", T("AxisY")}, {"Count2", L(2)}, {"Spacing2", D(0.02)},
             {"SkippedInstances", T("3 5")}});
  stud("StudB", 0.05, 0.01);
  p.Feature("LPattern", "Grid2x4",
            {{"SeedFeatures", T("StudB")}, {"Direction", T("AxisX")}, {"Count", L(2)}, {"Spacing", D(0.02)},
             {"TwoDirections", B(true)}, {"Direction2", T("AxisY")}, {"Count2", L(4)}, {"Spacing2", D(0.01)}});
  stud("StudC", 0.09, 0.01);
  p.Feature("LPattern", "Row4",
            {{"SeedFeatures", T("StudC")}, {"Direction", T("AxisX")}, {"Count", L(4)}, {"Spacing", D(0.01)},
             {"GeometryPattern", B(true)}});
  stud("StudD", 0.14, 0.01);
  p.Feature("LPattern", "FaceRow",
            {{"SeedFeatures", T("StudD")}, {"SeedFaces", T("StudD:1")}, {"Direction", T("AxisX")}, {"Count", L(2)},
             {"Spacing", D(0.012)}});
  stud("StudE", 0.17, 0.01);
  p.Feature("LPattern", "ColumnOff",
            {{"SeedFeatures", T("StudE")}, {"Direction", T("AxisY")}, {"Count", L(3)}, {"Spacing", D(0.01)}});
  stud("Peg1", 0.01, 0.06);
  p.Feature("SketchPattern", "Sketch2Pts",
            {{"SeedFeatures", T("Peg1")}, {"Sketch", T(points({{1, 0.01, 0.06}, {2, 0.03, 0.06}}))}, {"UseCentroid", B(false)}});
  stud("Peg2", 0.06, 0.06);
  stud("Peg3", 0.066, 0.06);
  p.Feature("SketchPattern", "Sketch3Pts",
            {{"SeedFeatures", T("Peg2,Peg3")}, {"SeedFaces", T("Peg2:1,Peg2:2,Peg3:1")},
             {"Sketch", T(points({{1, 0.06, 0.06}, {2, 0.06, 0.07}, {3, 0.06, 0.08}}))}, {"UseCentroid", B(false)}});
  p.Feature("SketchPattern", "SketchOff",
            {{"SeedFeatures", T("Peg1")}, {"Sketch", T(points({{1, 0.01, 0.06}, {2, 0.01, 0.08}}))}, {"UseCentroid", B(false)}});
  stud("Knob1", 0.1, 0.06);
  p.Feature("TablePattern", "Table2Pts",
            {{"SeedFeatures", T("Knob1")}, {"ReferencePoint", T("0.1 0.06 0")}, {"Points", T("0.11 0.06 0 0.12 0.06 0")}});
  stud("Knob2", 0.1, 0.09);
  p.Feature("TablePattern", "Table3Pts",
            {{"SeedFeatures", T("Knob2")}, {"ReferencePoint", T("0.1 0.09 0")},
             {"Points", T("0.11 0.09 0 0.12 0.09 0 0.13 0.09 0")}});
  p.Feature("TablePattern", "TableOff",
            {{"SeedFeatures", T("Knob1")}, {"ReferencePoint", T("0.1 0.06 0")}, {"Points", T("0.1 0.075 0")}});
  p.Feature("RefPlane", "MidPlane", {{"Origin", T("0.1 0 0")}, {"Normal", T("1 0 0")}});
  stud("Lug1", 0.16, 0.105);
  p.Feature("MirrorPattern", "MirrorA", {{"SeedFeatures", T("Lug1")}, {"MirrorPlane", T("MidPlane")}});
  stud("Lug2", 0.18, 0.105);
  p.Feature("MirrorPattern", "MirrorB", {{"SeedFeatures", T("Lug2")}, {"MirrorPlane", T("MidPlane")}});
  p.Feature("RefPlane", "LeftPlane", {{"Origin", T("0 0 0")}, {"Normal", T("1 0 0")}});
  p.Feature("MirrorSolid", "MirrorBody", {{"MirrorPlane", T("LeftPlane")}});
  p.Feature("LPattern", "BodyRow",
            {{"SeedBodies", B(true)}, {"Direction", T("AxisX")}, {"Count", L(2)}, {"Spacing", D(0.45)}});
  for (auto& f : p.Model().features)
    if (f.name == "ColumnOff" || f.name == "SketchOff" || f.name == "TableOff" || f.name == "MirrorB")
      f.SetSuppressedIn(p.Model().activeConfiguration, true);
  DocumentModel& m = p.Build();
  // Seed faces alone make no instance: the host refuses the pattern when the part opens.
  m.features.push_back(NewFeature(m, "LPattern", "FaceOnly",
                                  {{"SeedFaces", T("StudE:1")}, {"Direction", T("AxisX")}, {"Count", L(2)},
                                   {"Spacing", D(0.01)}}));
  m.features.back().errorCode = 3;
  m.rebuiltFrom = RegenerationFingerprint(m);
  m.properties = {{"PartNo", "FR-PAT"}, {"Description", "Patterns and mirrors to find and replace"}};
  return m;
}

// The revolutions and sweeps of the find/replace control, with a sweep whose path is missing:
// the host refuses it when the part opens.
DocumentModel FindReplaceSweeps() {
  namespace sweeps = halvory::samples::findreplace::sweeps;
  DocumentModel m = ParametricPart(sweeps::Model()).Build();
  for (const sweeps::SweepSample& w : sweeps::Sweeps()) {
    if (!w.refused) continue;
    FeatureRecord profile = NewFeature(m, "ProfileFeature", std::string(w.name) + "Profile", {});
    profile.sketch = halvory::samples::findreplace::Builder::Circle(w.x, w.y, w.radius, w.z);
    m.features.push_back(std::move(profile));
    m.features.push_back(NewFeature(m, w.type, w.name,
                                    {{"Profile", T(std::string(w.name) + "Profile")}, {"Path", T(std::string(w.name) + "Path")}}));
    m.features.back().errorCode = 3;
  }
  m.rebuiltFrom = RegenerationFingerprint(m);
  return m;
}

// Half a plate with a hole, mirrored about the plane of its left side into the whole plate.
DocumentModel Mirrored() {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.04, 0.03));
  p.Feature("Boss", "Half", {{"Depth", D(0.008)}, {"Sketch", T("Sketch1")}});
  p.Sketch("Sketch2", TopAt(0.008), {Arc(1, 0.025, 0.015, 0.03, 0.015, 0.03, 0.015)});
  p.Feature("Cut", "Hole", {{"EndCondition", L(1)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch2")}});
  p.Feature("RefPlane", "LeftPlane", {{"Origin", T("0 0 0")}, {"Normal", T("1 0 0")}});
  p.Feature("MirrorSolid", "Mirror1", {{"MirrorPlane", T("LeftPlane")}});
  p.Build();
  p.Model().properties = {{"PartNo", "MP-80"}, {"Description", "Mirrored half"}};
  return p.Model();
}

// A plate symmetric about the Right Plane (x = 0) but for one hole on the +x side, with the
// result kind the symmetry check gives each face, written beside it as a point on the face and
// the kind: 0 a face the plane cuts into mirrored halves, 1 one whose halves differ, 2 one of a
// mirrored pair of faces, 4 a face without a partner.
DocumentModel SymmetricHolePlate() {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(-0.05, 0, 0.05, 0.03));
  p.Feature("Boss", "Plate", {{"Depth", D(0.01)}, {"Sketch", T("Sketch1")}});
  p.Sketch("Sketch2", TopAt(0.01),
           {Arc(1, -0.025, 0.015, -0.021, 0.015, -0.021, 0.015), Arc(2, 0.025, 0.015, 0.029, 0.015, 0.029, 0.015),
            Arc(3, 0.038, 0.008, 0.041, 0.008, 0.041, 0.008)});
  p.Feature("Cut", "Holes", {{"EndCondition", L(1)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch2")}});
  p.Build();
  p.Model().properties = {{"PartNo", "SY-100"}, {"Description", "Plate with one hole off symmetry"}};
  return p.Model();
}

void WriteSymmetricHoleKinds(const fs::path& path) {
  struct Expected {
    double x, y, z;
    int kind;
  };
  const Expected faces[] = {
      {-0.01, 0.02, 0.01, 1},    {-0.01, 0.02, 0.0, 1},     // top and bottom: the +x half has a hole more
      {0.0, 0.0, 0.005, 0},      {0.0, 0.03, 0.005, 0},     // the sides the plane cuts
      {-0.05, 0.015, 0.005, 2},  {0.05, 0.015, 0.005, 2},   // the two ends
      {-0.021, 0.015, 0.005, 2}, {0.029, 0.015, 0.005, 2},  // the mirrored holes
      {0.041, 0.008, 0.005, 4},                             // the hole on one side only
  };
  std::ofstream out(path);
  out << "{\"plane\": \"Right Plane\", \"faces\": [";
  for (size_t i = 0; i < std::size(faces); ++i)
    out << (i ? ", " : "") << "{\"point\": [" << faces[i].x << ", " << faces[i].y << ", " << faces[i].z
        << "], \"kind\": " << faces[i].kind << "}";
  out << "]}\n";
  if (!out) throw std::runtime_error("cannot write " + path.string());
  std::cout << "wrote " << path.string() << "\n";
}

// A sheet-metal bracket of 2 mm with bends of 3 mm inner radius: a base flange from a Z-shaped
// profile (a bend each way) and a flange off each end (90 and 60 degrees), 40 mm wide, with its
// flat pattern (folded). Its second revision (sheetmetal-b.crvprt) has the 60-degree flange
// 20 mm long instead of 15.
DocumentModel SheetMetalBracket(bool flattened = false, bool revision = false) {
  ParametricPart p;
  const double t = 0.002, r = 0.003, w = 0.04;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"KFactor", D(0.4)}});
  p.Sketch("Sketch1", TopAt(0), {Line(1, 0, 0, 0.05, 0), Line(2, 0.05, 0, 0.05, 0.03), Line(3, 0.05, 0.03, 0.09, 0.03)});
  long base = p.Feature("SMBaseFlange", "Base-Flange1", {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"Depth", D(w)}, {"Sketch", T("Sketch1")}});
  p.SubFeature("SketchBend", "SketchBend1", {{"Angle", D(M_PI / 2)}, {"Radius", D(r)}}, "Base-Flange1");
  p.SubFeature("SketchBend", "SketchBend2", {{"Angle", D(M_PI / 2)}, {"Radius", D(r)}}, "Base-Flange1");
  // The base flange's end faces: feature-local tags 4 (first end) and 5 (last end).
  p.Feature("EdgeFlange", "Edge-Flange1", {{"Length", D(0.02)}, {"Angle", D(M_PI / 2)}, {"BendRadius", D(r)}}, {Face(p.Tag(base, 5))});
  p.SubFeature("OneBend", "Bend3", {{"Angle", D(M_PI / 2)}, {"Radius", D(r)}, {"KFactor", D(0.4)}}, "Edge-Flange1");
  p.Feature("EdgeFlange", "Edge-Flange2", {{"Length", D(revision ? 0.02 : 0.015)}, {"Angle", D(M_PI / 3)}, {"BendRadius", D(r)}},
            {Face(p.Tag(base, 4))});
  p.SubFeature("OneBend", "Bend4", {{"Angle", D(M_PI / 3)}, {"Radius", D(r)}, {"KFactor", D(0.4)}}, "Edge-Flange2");
  p.Feature("FlatPattern", "Flat-Pattern1", {{"Flattened", B(flattened)}});
  // The flat pattern's list of the part's bends, in feature order (each gets the values of its
  // bend when the part is made).
  for (const char* name : {"FlatBend1", "FlatBend2", "FlatBend3", "FlatBend4"}) p.SubFeature("UiBend", name, {}, "Flat-Pattern1");
  p.Build();
  p.Model().properties = {{"PartNo", "SM-90"}, {"Description", "Sheet-metal bracket, four bends"}};
  p.Model().material = "Aluminium 5052";
  p.Model().density = 2680;
  return p.Model();
}

// A plate of 1.5 mm bent up by 90 degrees with an inner radius of 2 mm: a 50 mm flange, the
// bend and a 30 mm flange, 40 mm wide, with its flat pattern (folded).
DocumentModel BentPlate() {
  ParametricPart p;
  const double t = 0.0015, r = 0.002, a = 0.05, b = 0.03, w = 0.04;
  p.Feature("SheetMetal", "Sheet-Metal", {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"KFactor", D(0.44)}});
  // One line of the front plane (x along the plate, the thickness up); the sheet runs 40 mm
  // along y.
  p.Sketch("Sketch1", FrontAt(0), {Line(1, 0, 0, a, 0)});
  long base = p.Feature("SMBaseFlange", "Base-Flange1",
                        {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"Depth", D(w)}, {"ReverseDirection", B(true)}, {"Sketch", T("Sketch1")}});
  // Off the plate's far end (the base flange's last end face, feature-local tag 5).
  p.Feature("EdgeFlange", "Edge-Flange1", {{"Length", D(b)}, {"Angle", D(M_PI / 2)}, {"BendRadius", D(r)}}, {Face(p.Tag(base, 5))});
  p.SubFeature("OneBend", "Bend1", {}, "Edge-Flange1");
  p.Feature("FlatPattern", "Flat-Pattern1", {{"Flattened", B(false)}});
  p.SubFeature("UiBend", "FlatBend1", {}, "Flat-Pattern1");
  p.Build();
  p.Model().properties = {{"PartNo", "SM-50"}, {"Description", "Angle plate"}};
  p.Model().material = "Aluminium 5052";
  p.Model().density = 2680;
  return p.Model();
}

// The bend sequence tool's check parts, folded and saved with their flat patterns. A bent
// sheet of 2 mm, 30 mm wide, from a profile of lines starting at (x0, 0) in the top plane:
// `legs` legs of 40 mm turning left and right by 90 degrees (a bend at each corner).
long BendsSheet(ParametricPart& p, const std::string& name, double x0, int legs, int& bendNumber) {
  std::vector<platform::SketchSegmentData> lines;
  double x = x0, y = 0;
  for (int i = 0; i < legs; ++i) {
    const double nx = i % 2 == 0 ? x + 0.04 : x, ny = i % 2 == 0 ? y : y + 0.03;
    lines.push_back(Line(i + 1, x, y, nx, ny));
    x = nx;
    y = ny;
  }
  p.Sketch(name + "Sketch", TopAt(0), lines);
  long base = p.Feature("SMBaseFlange", name, {{"Thickness", D(0.002)}, {"BendRadius", D(0.003)}, {"Depth", D(0.03)}, {"Sketch", T(name + "Sketch")}});
  for (int i = 1; i < legs; ++i)
    p.SubFeature("SketchBend", "SketchBend" + std::to_string(++bendNumber), {{"Angle", D(M_PI / 2)}, {"Radius", D(0.003)}}, name);
  return base;
}

// The flat pattern (folded unless `flattened`) with its list of the part's bends.
void BendsFlatPattern(ParametricPart& p, int bends, bool flattened = false) {
  p.Feature("FlatPattern", "Flat-Pattern1", {{"Flattened", B(flattened)}});
  for (int i = 1; i <= bends; ++i) p.SubFeature("UiBend", "FlatBend" + std::to_string(i), {}, "Flat-Pattern1");
}

void SetBendsSuppressedIn(std::vector<FeatureRecord>& features, const std::string& name, const std::string& configuration) {
  for (auto& f : features) {
    if (f.name == name) f.SetSuppressedIn(configuration, true);
    SetBendsSuppressedIn(f.subFeatures, name, configuration);
  }
}

// Two sheets apart from each other (one bend, two bends) and a block apart from both.
DocumentModel BendsTwoSheets() {
  ParametricPart p;
  int bends = 0;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(0.002)}, {"BendRadius", D(0.003)}, {"KFactor", D(0.4)}});
  BendsSheet(p, "Base-Flange1", 0, 2, bends);
  BendsSheet(p, "Base-Flange2", 0.12, 3, bends);
  BendsFlatPattern(p, bends);
  p.Sketch("BlockSketch", TopAt(0), Rect(0, -0.1, 0.03, -0.07));
  p.Feature("Boss", "Block", {{"Depth", D(0.01)}, {"Sketch", T("BlockSketch")}});
  p.Build();
  return p.Model();
}

// A Z-shaped sheet of two bends; configuration "OneBend" (not the active one) suppresses the
// flat pattern's second bend.
DocumentModel BendsSuppressedBend() {
  ParametricPart p;
  int bends = 0;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(0.002)}, {"BendRadius", D(0.003)}, {"KFactor", D(0.4)}});
  BendsSheet(p, "Base-Flange1", 0, 3, bends);
  BendsFlatPattern(p, bends);
  DocumentModel& m = p.Build();
  ConfigurationRecord one;
  one.name = "OneBend";
  m.configurations.push_back(one);
  SetBendsSuppressedIn(m.features, "FlatBend2", "OneBend");
  return m;
}

// The Z-shaped sheet with its flat pattern suppressed in the active configuration.
DocumentModel BendsSuppressedFlatPattern() {
  ParametricPart p;
  int bends = 0;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(0.002)}, {"BendRadius", D(0.003)}, {"KFactor", D(0.4)}});
  BendsSheet(p, "Base-Flange1", 0, 3, bends);
  BendsFlatPattern(p, bends);
  DocumentModel& m = p.Build();
  SetBendsSuppressedIn(m.features, "Flat-Pattern1", m.activeConfiguration);
  return m;
}

// A sheet of two bends whose bends are processed ("ProcessBends"), without a flat pattern.
DocumentModel BendsProcessed() {
  ParametricPart p;
  int bends = 0;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(0.002)}, {"BendRadius", D(0.003)}, {"KFactor", D(0.4)}});
  BendsSheet(p, "Base-Flange1", 0, 3, bends);
  p.Feature("ProcessBends", "Process-Bends1", {});
  for (int i = 1; i <= bends; ++i) p.SubFeature("OneBend", "ProcessBend" + std::to_string(i), {}, "Process-Bends1");
  p.Build();
  return p.Model();
}

// A sheet of four legs whose bends are laid flat by "FlattenBends" and bent back by
// "ProcessBends" (a bend whose sub-feature under either is suppressed lies flat), for the bend
// drawings of parts without a flat pattern.

DocumentModel BendsFlattenProcess() {
  ParametricPart p;
  int bends = 0;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(0.002)}, {"BendRadius", D(0.003)}, {"KFactor", D(0.4)}});
  BendsSheet(p, "Base-Flange1", 0, 4, bends);
  p.Feature("FlattenBends", "Flatten-Bends1", {});
  for (int i = 1; i <= bends; ++i) p.SubFeature("OneBend", "FlattenBend" + std::to_string(i), {}, "Flatten-Bends1");
  p.Feature("ProcessBends", "Process-Bends1", {});
  for (int i = 1; i <= bends; ++i) p.SubFeature("OneBend", "ProcessBend" + std::to_string(i), {}, "Process-Bends1");
  p.Build();
  return p.Model();
}

// A sheet of n bends saved flat, for timing the bend sequence: a staircase of legs 40 mm and
// 30 mm long turning left and right in turn, its flat pattern flattened.
DocumentModel BendsStaircase(int n) {
  ParametricPart p;
  int bends = 0;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(0.002)}, {"BendRadius", D(0.003)}, {"KFactor", D(0.4)}});
  BendsSheet(p, "Base-Flange1", 0, n + 1, bends);
  BendsFlatPattern(p, bends, true);
  p.Build();
  return p.Model();
}

// An L-shaped sheet of one bend beside a configuration named as the first step of run 1, in
// other letter case.
DocumentModel BendsStepNamed() {
  ParametricPart p;
  int bends = 0;
  p.Feature("SheetMetal", "Sheet-Metal1", {{"Thickness", D(0.002)}, {"BendRadius", D(0.003)}, {"KFactor", D(0.4)}});
  BendsSheet(p, "Base-Flange1", 0, 2, bends);
  BendsFlatPattern(p, bends);
  DocumentModel& m = p.Build();
  ConfigurationRecord step;
  step.name = "1_STEP_flatbend1_1";
  m.configurations.push_back(step);
  return m;
}

// The bracket with a pin in its first hole. Configuration "NoPin" suppresses the pin. The
// revision holds a 30 mm pin (pin-30.crvprt) standing 5 mm deeper, its distance mate 12 mm.
DocumentModel Assembly(bool revision = false) {
  DocumentModel m = DocumentModel::MakeNew(kDocAssembly);
  ComponentRecord bracket;
  bracket.name = "bracket-1";
  bracket.path = "bracket.crvprt";
  bracket.configuration = "Default";
  bracket.fixed = true;
  ComponentRecord pin;
  pin.name = "pin-1";
  pin.path = revision ? "pin-30.crvprt" : "pin.crvprt";
  pin.configuration = "Default";
  pin.transform[9] = 0.035;
  pin.transform[10] = 0.02;
  pin.transform[11] = revision ? -0.012 : -0.007;
  m.components = {bracket, pin};
  ConfigurationRecord nopin;
  nopin.name = "NoPin";
  m.configurations.push_back(nopin);
  m.components[1].states["NoPin"] = kComponentSuppressed;
  long id = m.NextFeatureId();
  for (auto& f : m.features)
    if (f.typeName == "MateGroup") {
      FeatureRecord c;
      c.id = id++;
      c.typeName = "MateConcentric";
      c.name = "Concentric1";
      c.parameters = {{"Entity1", T("Holes@bracket-1")}, {"Entity2", T("Shaft@pin-1")}, {"Aligned", B(true)}, {"Flipped", B(false)}};
      FeatureRecord d;
      d.id = id++;
      d.typeName = "MateDistanceDim";
      d.name = "Distance1";
      d.parameters = {{"Entity1", T("Base@bracket-1")}, {"Entity2", T("Shaft@pin-1")}, {"Aligned", B(true)}, {"Flipped", B(false)}, {"Value", D(revision ? 0.012 : 0.007)}};
      f.subFeatures = {c, d};
    }
  m.properties = {{"Description", revision ? "Bracket with long pin" : "Bracket with pin"}};
  return m;
}

// ---- assembly simplification ----------------------------------------------------------------

// A plate of 100 x 60 x 10 mm with small features beside large ones: a pad 3 mm high with its
// top front edge rounded 1 mm (PadRound, a child of the pad), the plate's top front edge
// rounded 1 mm (EdgeRound), its top back edge chamfered 0.5 mm (Bevel), a hole of 2 mm
// (SmallHole) and one of 12 mm (BigHole), both through. Configuration "Light" suppresses the
// small hole.
DocumentModel SimplifyPlate() {
  ParametricPart p;
  p.Sketch("Sketch1", TopAt(0), Rect(0, 0, 0.1, 0.06));
  const long plate = p.Feature("Boss", "Plate", {{"Depth", D(0.01)}, {"Sketch", T("Sketch1")}});
  p.Sketch("Sketch2", TopAt(0.01), Rect(0.06, 0.02, 0.08, 0.04));
  const long pad = p.Feature("Boss", "Pad", {{"Depth", D(0.003)}, {"Sketch", T("Sketch2")}});
  p.Feature("Fillet", "EdgeRound", {{"Radius", D(0.001)}, {"EdgeCount", L(1)}},
            {Edge(p.Tag(plate, kTagEndCap), p.Tag(plate, kTagSegment + 1))});
  p.Feature("Fillet", "PadRound", {{"Radius", D(0.001)}, {"EdgeCount", L(1)}},
            {Edge(p.Tag(pad, kTagEndCap), p.Tag(pad, kTagSegment + 1))});
  p.Feature("Chamfer", "Bevel", {{"ChamferType", L(2)}, {"Distance", D(0.0005)}, {"Distance2", D(0.0005)}, {"EdgeCount", L(1)}},
            {Edge(p.Tag(plate, kTagEndCap), p.Tag(plate, kTagSegment + 3))});
  p.Feature("SketchHole", "SmallHole", {{"Diameter", D(0.002)}, {"EndCondition", L(1)}});
  p.Sketch("Sketch3", TopAt(0.01), {}, {{1, 0.02, 0.03}}, "SmallHole");
  p.Feature("SketchHole", "BigHole", {{"Diameter", D(0.012)}, {"EndCondition", L(1)}});
  p.Sketch("Sketch4", TopAt(0.01), {}, {{1, 0.04, 0.03}}, "BigHole");
  DocumentModel& m = p.Build();
  ConfigurationRecord light;
  light.name = "Light";
  light.comment = "without the small hole";
  m.configurations.push_back(light);
  for (auto& f : m.features)
    if (f.name == "SmallHole") f.SetSuppressedIn("Light", true);
  m.properties = {{"Description", "Plate to simplify"}};
  return m;
}

ComponentRecord PlacedComponent(const std::string& name, const std::string& path, const std::string& configuration,
                                double x, double y, double z) {
  ComponentRecord c;
  c.name = name;
  c.path = path;
  c.configuration = configuration;
  c.transform[9] = x;
  c.transform[10] = y;
  c.transform[11] = z;
  return c;
}

// The innermost sub-assembly: the pin and one plate.
std::vector<ComponentRecord> SimplifyInnerComponents() {
  return {PlacedComponent("pin-1", "pin.crvprt", "Default", 0.02, 0.03, 0.01),
          PlacedComponent("plate-1", "simplify-plate.crvprt", "Default", 0, 0, 0.02)};
}

// A sub-assembly of a plate and the inner sub-assembly.
std::vector<ComponentRecord> SimplifySubComponents() {
  ComponentRecord inner = PlacedComponent("inner-1", "simplify-inner.crvasm", "Default", 0, 0, 0.05);
  inner.children = SimplifyInnerComponents();
  return {PlacedComponent("plate-1", "simplify-plate.crvprt", "Default", 0, 0, 0), inner};
}

// The find/replace sample of every kind twice (types-1, types-2) and its twin of other values once
// (types-3), side by side.
DocumentModel FindReplaceTypesAssembly() {
  DocumentModel m = DocumentModel::MakeNew(kDocAssembly);
  ComponentRecord first = PlacedComponent("types-1", "findreplace-types.crvprt", "Default", 0, 0, 0);
  first.fixed = true;
  m.components = {first, PlacedComponent("types-2", "findreplace-types.crvprt", "Default", 0, 0.2, 0),
                  PlacedComponent("types-3", "findreplace-types-b.crvprt", "Default", 0, 0.4, 0)};
  return m;
}

DocumentModel SimplifySubAssembly(bool inner) {
  DocumentModel m = DocumentModel::MakeNew(kDocAssembly);
  m.components = inner ? SimplifyInnerComponents() : SimplifySubComponents();
  return m;
}

// The plate three times (two in "Default", one in "Light"), a fourth plate suppressed, the
// nested sub-assemblies, and a coincident mate on two rounded faces: the plate's edge round of
// plate-1 against the pad's round of plate-2.
DocumentModel SimplifyAssembly() {
  DocumentModel m = DocumentModel::MakeNew(kDocAssembly);
  ComponentRecord first = PlacedComponent("plate-1", "simplify-plate.crvprt", "Default", 0, 0, 0);
  first.fixed = true;
  ComponentRecord suppressed = PlacedComponent("plate-4", "simplify-plate.crvprt", "Default", 0.36, 0, 0);
  suppressed.states["Default"] = kComponentSuppressed;
  ComponentRecord sub = PlacedComponent("sub-1", "simplify-sub.crvasm", "Default", 0, 0.1, 0);
  sub.children = SimplifySubComponents();
  m.components = {first, PlacedComponent("plate-2", "simplify-plate.crvprt", "Default", 0.12, 0, 0),
                  PlacedComponent("plate-3", "simplify-plate.crvprt", "Light", 0.24, 0, 0), suppressed, sub};
  long id = m.NextFeatureId();
  for (auto& f : m.features)
    if (f.typeName == "MateGroup") {
      FeatureRecord c;
      c.id = id++;
      c.typeName = "MateCoincident";
      c.name = "Coincident1";
      c.parameters = {{"Entity1", T("EdgeRound@plate-1")}, {"Entity2", T("PadRound@plate-2")}, {"Aligned", B(true)}, {"Flipped", B(false)}};
      f.subFeatures = {c};
    }
  m.properties = {{"Description", "Plates to simplify"}};
  return m;
}

// ---- parts imported from the modeller's own sample models ------------------------------------

// The shapes of an exchange file as the host imports them (metres; `unitlessMetres` for the
// numbers of a BREP file), and the unit the document keeps.
std::vector<TopoDS_Shape> ImportedShapes(const fs::path& file, double unitlessMetres, long* lengthUnit) {
  std::vector<com::ComPtr<IBody2>> bodies;
  std::string error;
  long fileUnit = -1;
  if (FAILED(platform::ImportBodies(file, &bodies, &error, unitlessMetres, &fileUnit)))
    throw std::runtime_error(file.string() + ": " + error);
  *lengthUnit = fileUnit >= 0 ? fileUnit : 0;
  std::vector<TopoDS_Shape> shapes;
  for (const auto& body : bodies) {
    TopoDS_Shape shape = platform::geometry::AsBody(body.Get())->shape();
    // A model that fails the modeller's check (the bottle's seams) is mended as the modeller
    // mends shapes; a part file keeps only bodies that pass it.
    if (!platform::geometry::IsValidShape(shape)) {
      ShapeFix_Shape fix(shape);
      fix.Perform();
      shape = fix.Shape();
      if (!platform::geometry::IsValidShape(shape)) throw std::runtime_error(file.string() + ": a body fails the modeller's check");
    }
    shapes.push_back(shape);
  }
  return shapes;
}

// A part of imported bodies: one "Imported" feature per body (the file it came from, the body's
// index) that made every face of its body, as the host makes it on import.
DocumentModel ImportedPart(const std::string& source, const std::vector<TopoDS_Shape>& shapes, long lengthUnit,
                           const std::string& description) {
  DocumentModel m = DocumentModel::MakeNew(kDocPart);
  m.lengthUnit = lengthUnit;
  long id = m.NextFeatureId();
  for (size_t i = 0; i < shapes.size(); ++i) {
    FeatureRecord f;
    f.id = id++;
    f.typeName = "Imported";
    f.name = "Imported" + std::to_string(i + 1);
    f.parameters = {{"SourceFile", T(source)}, {"BodyIndex", L(long(i))}};
    f.bodyIndex = long(i);
    const std::uint64_t tag = platform::FeatureFaceTag(f.id, 1);
    f.faceTags = {tag};
    com::ComPtr<IBody2> body;
    std::string error;
    if (FAILED(platform::BodyFromBrepText(BrepText(shapes[i]), body.Put(), &error)))
      throw std::runtime_error(source + ": " + error);
    platform::TagAllFaces(body.Get(), tag);
    BodyRecord b;
    b.name = f.name;
    if (FAILED(platform::BodyToBrepText(body.Get(), &b.brep, &error))) throw std::runtime_error(source + ": " + error);
    b.faceTags = platform::GetFaceTags(body.Get());
    m.features.push_back(std::move(f));
    m.bodies.push_back(std::move(b));
  }
  m.properties = {{"Description", description}};
  return m;
}

// The shapes moved by (dx, dy, dz) metres.
std::vector<TopoDS_Shape> Moved(const std::vector<TopoDS_Shape>& shapes, double dx, double dy, double dz) {
  gp_Trsf t;
  t.SetTranslation(gp_Vec(dx, dy, dz));
  std::vector<TopoDS_Shape> out;
  for (const TopoDS_Shape& s : shapes) out.push_back(BRepBuilderAPI_Transform(s, t, Standard_True).Shape());
  return out;
}

// The first shape drilled through its box along the box's longest side at the box's centre, the
// drill's diameter a fifth of the box's smaller extent across it.
std::vector<TopoDS_Shape> Drilled(std::vector<TopoDS_Shape> shapes) {
  Bnd_Box box;
  BRepBndLib::Add(shapes.front(), box);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
  const double extent[3] = {x1 - x0, y1 - y0, z1 - z0};
  const int axis = int(std::max_element(extent, extent + 3) - extent);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  const double radius = std::min(hi[a] - lo[a], hi[b] - lo[b]) / 10;
  double start[3] = {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
  start[axis] = lo[axis] - radius;
  gp_Dir along(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0);
  TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(start[0], start[1], start[2]), along), radius,
                                                hi[axis] - lo[axis] + 2 * radius).Shape();
  BRepAlgoAPI_Cut cut(shapes.front(), drill);
  if (!cut.IsDone()) throw std::runtime_error("the drill does not cut");
  shapes.front() = cut.Shape();
  return shapes;
}

// The modeller's sample models as imported parts, each with a copy changed by the modeller.
void WriteImportedSamples(const fs::path& out) {
  const fs::path data = "/usr/share/opencascade/data";
  struct Sample {
    const char* file;
    const char* name;
    const char* description;
    bool drill;  // else moved
  } samples[] = {
      {"step/screw.step", "screw", "Screw", true},
      {"occ/CrankArm.brep", "crankarm", "Crank arm", false},
      {"occ/Motor-c.brep", "motor", "Motor casing", true},
      {"occ/bottle.brep", "bottle", "Bottle", false},
      {"iges/hammer.iges", "hammer", "Hammer", false},
  };
  for (const Sample& s : samples) {
    long unit = 0;
    // BREP files state no unit: their numbers are millimetres.
    std::vector<TopoDS_Shape> shapes = ImportedShapes(data / s.file, 0.001, &unit);
    const std::string source = fs::path(s.file).filename().string();
    Write(out / (std::string(s.name) + ".crvprt"), ImportedPart(source, shapes, unit, s.description));
    // The screw imported a second time, unchanged: two documents of one model.
    if (std::string(s.name) == "screw")
      Write(out / "screw-copy.crvprt", ImportedPart(source, shapes, unit, std::string(s.description) + ", imported again"));
    if (s.drill)
      Write(out / (std::string(s.name) + "-drilled.crvprt"), ImportedPart(source, Drilled(shapes), unit, std::string(s.description) + ", drilled"));
    else
      Write(out / (std::string(s.name) + "-moved.crvprt"), ImportedPart(source, Moved(shapes, 0.01, 0.005, 0), unit, std::string(s.description) + ", moved"));
  }
}

// The text of a point or direction as the host's coordinate systems keep it.
std::string TripleText(double x, double y, double z) {
  std::ostringstream os;
  os.precision(17);
  os << x << " " << y << " " << z;
  return os.str();
}

// A coordinate system of the part: origin and axes placed by `place`.
void AddCoordinateSystem(DocumentModel& m, const std::string& name, const gp_Trsf& place) {
  const gp_Pnt o = gp_Pnt(0, 0, 0).Transformed(place);
  const gp_Dir x = gp_Dir(1, 0, 0).Transformed(place), y = gp_Dir(0, 1, 0).Transformed(place);
  FeatureRecord f;
  f.id = m.NextFeatureId();
  f.typeName = "CoordSys";
  f.name = name;
  f.parameters = {{"Origin", T(TripleText(o.X(), o.Y(), o.Z()))},
                  {"XAxis", T(TripleText(x.X(), x.Y(), x.Z()))},
                  {"YAxis", T(TripleText(y.X(), y.Y(), y.Z()))}};
  m.features.push_back(std::move(f));
}

// A block 40 x 30 x 10 mm with a boss of r 6 mm, 8 mm high, and a hole of r 3 mm through.
TopoDS_Shape FramedBlock() {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(0.04, 0.03, 0.01).Shape();
  TopoDS_Shape boss = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.012, 0.015, 0.01), gp_Dir(0, 0, 1)), 0.006, 0.008).Shape();
  TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.03, 0.015, -0.001), gp_Dir(0, 0, 1)), 0.003, 0.012).Shape();
  return BRepAlgoAPI_Cut(BRepAlgoAPI_Fuse(block, boss).Shape(), hole).Shape();
}

// The geometry compare tool's samples: a part with the coordinate systems Datum (at its origin)
// and Corner (at its far corner, turned a quarter about z) and its twin turned 30 degrees about
// (1, 1, 1) and moved, its systems with it; a block of 20 x 20 x 10 mm and copies 5e-5 m and
// 1e-8 m taller; two blocks far apart; a part of one sheet body only (a plate's top face with a
// hole); two plates of 10,000 holes, one of them wider in the second.
void WriteGeometryCompareSamples(const fs::path& out) {
  gp_Trsf corner;
  corner.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 2);
  corner.SetTranslationPart(gp_Vec(0.04, 0.03, 0));
  gp_Trsf turn;
  turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 1)), M_PI / 6);
  turn.SetTranslationPart(gp_Vec(0.05, -0.02, 0.01));
  for (const bool turned : {false, true}) {
    const gp_Trsf place = turned ? turn : gp_Trsf();
    const TopoDS_Shape shape = BRepBuilderAPI_Transform(FramedBlock(), place, Standard_True).Shape();
    DocumentModel m = ImportedPart("framed-block.brep", {shape}, 0, turned ? "Framed block, turned" : "Framed block");
    AddCoordinateSystem(m, "Datum", place);
    AddCoordinateSystem(m, "Corner", place * corner);
    Write(out / (turned ? "nvt-frames-turned.crvprt" : "nvt-frames.crvprt"), m);
  }
  struct Block {
    const char* name;
    double taller;
  } const blocks[] = {{"nvt-block", 0}, {"nvt-block-5e-5", 5e-5}, {"nvt-block-1e-8", 1e-8}};
  for (const Block& b : blocks)
    Write(out / (std::string(b.name) + ".crvprt"),
          ImportedPart("block.brep", {BRepPrimAPI_MakeBox(0.02, 0.02, 0.01 + b.taller).Shape()}, 0, "Block"));
  Write(out / "nvt-disjoint-a.crvprt", ImportedPart("disjoint.brep", {BRepPrimAPI_MakeBox(0.02, 0.02, 0.01).Shape()}, 0, "Block A"));
  Write(out / "nvt-disjoint-b.crvprt",
        ImportedPart("disjoint.brep", {BRepPrimAPI_MakeBox(gp_Pnt(0.1, 0, 0), 0.02, 0.02, 0.01).Shape()}, 0, "Block B, apart"));
  BRepBuilderAPI_MakeFace sheet(gp_Pln(gp_Pnt(0, 0, 0.01), gp_Dir(0, 0, 1)), 0, 0.02, 0, 0.02);
  sheet.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0.01, 0.01, 0.01), gp_Dir(0, 0, -1)), 0.003)).Edge()).Wire());
  Write(out / "nvt-sheet.crvprt", ImportedPart("sheet.brep", {sheet.Face()}, 0, "Sheet only"));
  // Two plates of 10,006 faces: 100 x 100 holes of 6 mm, the middle one 7 mm in the second.
  std::vector<halvory::samples::PlateHole> holes = halvory::samples::HoleGrid(100, 100);
  Write(out / "nvt-plate-10k-a.crvprt", halvory::samples::ShapePartModel(halvory::samples::HolePlate(100, 100, holes)));
  holes[5050].radius = 0.0035;
  Write(out / "nvt-plate-10k-b.crvprt", halvory::samples::ShapePartModel(halvory::samples::HolePlate(100, 100, holes)));
  // The same holes as two plates of 10,324 faces, 58 x 58 cells of one hole each: no face of
  // thousands of loops.
  std::vector<halvory::samples::PlateHole> cells = halvory::samples::HoleGrid(58, 58);
  Write(out / "nvt-cells-10k-a.crvprt", halvory::samples::ShapePartModel(halvory::samples::CellPlate(58, 58, cells)));
  cells[58 * 58 / 2 + 58 / 2].radius = 0.0035;
  Write(out / "nvt-cells-10k-b.crvprt", halvory::samples::ShapePartModel(halvory::samples::CellPlate(58, 58, cells)));
}

// A drawing of the bracket: front, top and isometric views with a title note and a dimension.
DocumentModel Drawing() {
  DocumentModel m = DocumentModel::MakeNew(kDocDrawing);
  SheetRecord& s = m.sheets.front();
  s.format = "A3 landscape";
  s.scaleNumerator = 1;
  s.scaleDenominator = 1;
  s.annotations.push_back({AnnotationRecord::kAnnotationNoteKind, "Note1", "BRACKET BR-100, steel, 2 off", {0.3, 0.03, 0}});
  DrawingViewRecord front{"Drawing View1", "bracket.crvprt", "Default", "*Front", 1.0, 0.1, 0.2, {}};
  front.annotations.push_back({4, "D1", "80", {0.1, 0.16, 0}});
  front.annotations.push_back({4, "D2", "40", {0.16, 0.2, 0}});
  DrawingViewRecord top{"Drawing View2", "bracket.crvprt", "Default", "*Top", 1.0, 0.1, 0.09, {}};
  top.annotations.push_back({6, "Note2", "2 x \xC3\x98" "8 THRU", {0.12, 0.06, 0}});
  DrawingViewRecord iso{"Drawing View3", "bracket.crvprt", "Default", "*Isometric", 0.5, 0.3, 0.18, {}};
  s.views = {front, top, iso};
  m.properties = {{"DrawnBy", "halvory"}};
  return m;
}

// The bracket's drawing in a second revision: the top view at half scale, a second sheet in
// first-angle projection with a right view of the bracket at twice its size, a layer, another
// line-font choice and a drawing detailing toggle on.
DocumentModel DrawingRevision() {
  DocumentModel m = Drawing();
  m.sheets.front().views[1].scale = 0.5;
  SheetRecord detail;
  detail.name = "Sheet2";
  detail.format = "A3 landscape";
  detail.firstAngle = true;
  detail.scaleNumerator = 2;
  DrawingViewRecord view{"Drawing View4", "bracket.crvprt", "Default", "*Right", 2.0, 0.2, 0.15, {}};
  detail.views = {view};
  m.sheets.push_back(detail);
  m.layers = {"Dimensions"};
  m.preferences.toggles[46] = true;
  m.preferences.integers[54] = 1;
  m.properties = {{"DrawnBy", "halvory"}, {"Revision", "B"}};
  return m;
}

// The template of new drawings: one empty sheet, A3 landscape.
DocumentModel DrawingTemplate() {
  DocumentModel m = DocumentModel::MakeNew(kDocDrawing);
  m.sheets.front().format = "A3 landscape";
  return m;
}

// Features of the "Annotations" folder that carry an annotation each.
void AddAnnotationItems(DocumentModel& m, const std::vector<AnnotationRecord>& items) {
  long id = m.NextFeatureId();
  for (auto& f : m.features)
    if (f.typeName == "DetailCabinet")
      for (const AnnotationRecord& a : items) {
        FeatureRecord item;
        item.id = id++;
        item.typeName = "Annotation";
        item.name = a.name;
        item.annotation = a;
        f.subFeatures.push_back(item);
      }
}

AnnotationRecord Note(const std::string& name, const std::string& text, long kind = AnnotationRecord::kAnnotationNoteKind) {
  return {kind, name, text, {0, 0, 0}};
}

// A note placed on a drawing's sheet (metres from the sheet's lower left corner).
AnnotationRecord SheetNote(const std::string& name, const std::string& text, double x, double y,
                           long kind = AnnotationRecord::kAnnotationNoteKind) {
  AnnotationRecord a = Note(name, text, kind);
  a.position = {x, y, 0};
  return a;
}

// The pin with notes of its own and in its "Annotations" folder, for the annotation search.
DocumentModel AnnotatedPart() {
  DocumentModel m = Pin();
  m.annotations = {Note("Note1", "MATERIAL: STEEL"), Note("Note2", "DEBURR ALL EDGES")};
  AddAnnotationItems(m, {Note("Note3", "HARDEN TIP"), Note("D1", "8", 4)});
  return m;
}

DocumentModel TaggedPin() {
  DocumentModel m = Pin();
  m.annotations = {Note("Note1", "PIN TAG")};
  AddAnnotationItems(m, {Note("Note2", "PIN ITEM")});
  return m;
}

ComponentRecord Component(const std::string& name, const std::string& path) {
  ComponentRecord c;
  c.name = name;
  c.path = path;
  c.configuration = "Default";
  return c;
}

// A sub-assembly of one tagged pin, with a note and an item of its own.
DocumentModel PinSet() {
  DocumentModel m = DocumentModel::MakeNew(kDocAssembly);
  m.components = {Component("tagged-pin-1", "tagged-pin.crvprt")};
  m.annotations = {Note("Note1", "PINSET NOTE")};
  AddAnnotationItems(m, {Note("Note2", "PINSET ITEM")});
  return m;
}

// An assembly with notes of its own, the annotated part twice in the same configuration, the
// pin set and a component whose file does not exist.
DocumentModel AnnotatedAssembly() {
  DocumentModel m = DocumentModel::MakeNew(kDocAssembly);
  ComponentRecord pinSet = Component("pin-set-1", "pin-set.crvasm");
  pinSet.children = {Component("tagged-pin-1", "tagged-pin.crvprt")};
  ComponentRecord second = Component("annotated-2", "annotated.crvprt");
  second.transform[9] = 0.05;
  m.components = {Component("annotated-1", "annotated.crvprt"), pinSet, second, Component("gone-1", "missing.crvprt")};
  m.annotations = {Note("Note1", "ASSEMBLY NOTE")};
  AddAnnotationItems(m, {Note("Note2", "ASSEMBLY ITEM")});
  return m;
}

// A drawing of the annotated part: notes on the sheet, a first view without annotations, then
// views that have some.
DocumentModel AnnotatedDrawing() {
  DocumentModel m = DocumentModel::MakeNew(kDocDrawing);
  SheetRecord& s = m.sheets.front();
  s.annotations = {SheetNote("Note1", "TITLE: PIN", 0.30, 0.05), SheetNote("Note2", "SCALE 1:1", 0.30, 0.035)};
  DrawingViewRecord front{"Drawing View1", "annotated.crvprt", "Default", "*Front", 1.0, 0.1, 0.2, {}};
  DrawingViewRecord top{"Drawing View2", "annotated.crvprt", "Default", "*Top", 1.0, 0.1, 0.09, {}};
  top.annotations = {SheetNote("D1", "8", 0.13, 0.11, 4), SheetNote("Note3", "SEE DETAIL A", 0.13, 0.07)};
  DrawingViewRecord iso{"Drawing View3", "annotated.crvprt", "Default", "*Isometric", 0.5, 0.3, 0.18, {}};
  iso.annotations = {SheetNote("Note4", "ISOMETRIC", 0.28, 0.14)};
  s.views = {front, top, iso};
  return m;
}

// A drawing of one of the modeller's sample parts: a title note on the sheet, a front view with
// a dimension and a note, a top view with a note.
DocumentModel ImportedPartDrawing(const std::string& part, const std::string& title) {
  DocumentModel m = DocumentModel::MakeNew(kDocDrawing);
  SheetRecord& s = m.sheets.front();
  s.annotations = {SheetNote("Note1", "TITLE: " + title, 0.30, 0.05), SheetNote("Note2", "MATERIAL: STEEL", 0.30, 0.035)};
  DrawingViewRecord front{"Drawing View1", part, "Default", "*Front", 1.0, 0.1, 0.2, {}};
  front.annotations = {SheetNote("D1", "25", 0.15, 0.25, 4), SheetNote("Note3", "BREAK ALL EDGES", 0.15, 0.2)};
  DrawingViewRecord top{"Drawing View2", part, "Default", "*Top", 1.0, 0.1, 0.09, {}};
  top.annotations = {SheetNote("Note4", "STEEL, HARDENED", 0.15, 0.09)};
  s.views = {front, top};
  return m;
}

AnnotationRecord Texts(long kind, const std::string& name, std::vector<std::string> texts) {
  AnnotationRecord a = Note(name, "", kind);
  a.texts = std::move(texts);
  return a;
}

// Annotations of every kind the annotation search reads: notes plain, formatted, with a code
// and hidden, a balloon, dimensions and a hole callout, tolerance frames, surface finish, weld
// and datum symbols, a datum target and a table.
std::vector<AnnotationRecord> EveryKind() {
  std::vector<AnnotationRecord> all;
  all.push_back(Note("Note1", "DEBURR ab EDGES"));
  AnnotationRecord formatted = Note("Note2", "red ab blue ab");
  formatted.formatted = "<FONT color=0xFF0000>red ab <FONT size=3.5mm style=B>blue ab";
  all.push_back(formatted);
  AnnotationRecord code = Note("Note3", "MASS ab ");
  code.formatted = "MASS ab $PRP:{Mass}";
  all.push_back(code);
  AnnotationRecord hidden = Note("Note4", "HIDDEN ab");
  hidden.hidden = true;
  all.push_back(hidden);
  AnnotationRecord balloon = Note("Balloon1", "ab 1");
  balloon.balloon = true;
  all.push_back(balloon);
  all.push_back(Texts(4, "D1", {"", "", "ab 20", ""}));
  AnnotationRecord hole = Texts(4, "D2", {"2 x ", "\xC3\x98" "8 ab", "THRU", ""});
  hole.holeCallout = true;
  all.push_back(hole);
  all.push_back(Texts(5, "Gtol1", {"f1a ab", "f1b", "f1c", "f1d", "f1e", "f2a", "f2b ab", "f2c", "f2d", "f2e", "t0 ab", "t1"}));
  all.push_back(Texts(7, "SF1", {"Ra ab", "", "", "", "", "", "", "", "", "n10"}));
  AnnotationRecord weld = Texts(8, "Weld1", {"w1 ab", "w2 ab", "w3", "w4", "w5 ab", "w6 ab", "w7", "w8", "w9 ab"});
  weld.attributes = {11, 22, 33, 44};
  all.push_back(weld);
  AnnotationRecord datum = Note("A1", "ab", 2);
  all.push_back(datum);
  all.push_back(Texts(3, "T1", {"\xC3\x98" "5", "ab 1"}));
  AnnotationRecord table = Texts(14, "Table1", {"ITEM ab", "QTY", "ab-1", "2", "cd", "ab 3"});
  table.rows = 3;
  table.columns = 2;
  table.columnTypes = {0, 101};
  all.push_back(table);
  return all;
}

// A title-block group: its member notes "PARTNO" and "REV", placed twice with values of its own.
std::vector<AnnotationGroupRecord> TitleBlockGroup() {
  auto tagged = [](const std::string& tag, const std::string& text) {
    AnnotationRecord a = Note(tag, text);
    a.tagName = tag;
    return a;
  };
  AnnotationGroupRecord g;
  g.name = "TitleBlock";
  g.members = {tagged("PARTNO", "ab-100"), tagged("REV", "B")};
  g.instances = {{tagged("PARTNO", "ab-100"), tagged("REV", "B")}, {tagged("PARTNO", "ab-200"), tagged("REV", "C")}};
  return {g};
}

// A drawing with annotations of every kind on its sheet and a view.
DocumentModel EveryKindDrawing() {
  DocumentModel m = DocumentModel::MakeNew(kDocDrawing);
  SheetRecord& s = m.sheets.front();
  std::vector<AnnotationRecord> all = EveryKind();
  s.annotations.assign(all.begin(), all.begin() + 3);
  DrawingViewRecord view{"Drawing View1", "annotated.crvprt", "Default", "*Front", 1.0, 0.1, 0.2, {}};
  view.annotations.assign(all.begin() + 3, all.end());
  s.views = {view};
  m.annotationGroups = TitleBlockGroup();
  return m;
}

// A part with them as its own annotations.
DocumentModel EveryKindPart() {
  DocumentModel m = Pin();
  m.annotations = EveryKind();
  m.annotationGroups = TitleBlockGroup();
  return m;
}

// An assembly of the annotated part with them as its own annotations.
DocumentModel EveryKindAssembly() {
  DocumentModel m = DocumentModel::MakeNew(kDocAssembly);
  m.components = {Component("annotated-1", "annotated.crvprt")};
  m.annotations = EveryKind();
  m.annotationGroups = TitleBlockGroup();
  return m;
}

// A part with a finding for every geometry check, as two bodies: a block carrying a 0.05 mm
// step (a short edge and a sliver face), a 0.05 mm cube (small faces), and a 3 degree wedge
// (a knife edge and knife vertices); beside it a sheet bent along a curve with a kink (a face
// that is not smooth and edges across the kink).
TopoDS_Shape Defects() {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(0.04, 0.03, 0.02).Shape();
  // The step: a strip 0.05 mm high along the top.
  block = BRepAlgoAPI_Fuse(block, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0.02), 0.04, 0.01, 0.00005).Shape()).Shape();
  // The tiny cube on the top, away from the strip.
  block = BRepAlgoAPI_Fuse(block, BRepPrimAPI_MakeBox(gp_Pnt(0.02, 0.02, 0.02), 0.00005, 0.00005, 0.00005).Shape())
              .Shape();
  // The wedge standing on the side x = 0.04.
  const double a = 3.0 * M_PI / 180.0;
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0.04, 0.005, 0), gp_Pnt(0.07, 0.005, 0),
                                     gp_Pnt(0.04 + 0.03 * std::cos(a), 0.005 + 0.03 * std::sin(a), 0), true);
  const TopoDS_Shape wedge =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, 0.01)).Shape();
  block = BRepAlgoAPI_Fuse(block, wedge).Shape();

  TColgp_Array1OfPnt poles(1, 7);
  const gp_Pnt points[7] = {{0, 0.05, 0}, {0.01, 0.06, 0}, {0.02, 0.06, 0}, {0.03, 0.07, 0},
                            {0.04, 0.06, 0}, {0.05, 0.06, 0}, {0.06, 0.05, 0}};
  for (int i = 0; i < 7; ++i) poles.SetValue(i + 1, points[i]);
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots.SetValue(1, 0);
  knots.SetValue(2, 1);
  knots.SetValue(3, 2);
  mults.SetValue(1, 4);
  mults.SetValue(2, 3);  // a kink at the middle knot
  mults.SetValue(3, 4);
  Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, knots, mults, 3);
  const TopoDS_Shape sheet = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeEdge(curve).Edge(), gp_Vec(0, 0, 0.02)).Shape();

  BRep_Builder builder;
  TopoDS_Compound part;
  builder.MakeCompound(part);
  builder.Add(part, block);
  builder.Add(part, sheet);
  return part;
}

// A plate of 58 x 58 holes of 5 mm with 0.3 mm chamfers on both sides: 3 faces a hole, over
// 10,000 faces. Made face by face, as the Boolean cut of the plate by every hole would make it
// (the same faces, edges and vertices, the volume to 1e-12) in a second instead of half a
// minute: each hole's faces turned from its profile, the plate's top and bottom faces bounded by
// the box's outer wires with each hole's rim as an inner wire.
TopoDS_Shape PerforatedPlate(int rows) {
  const double pitch = 0.01, thickness = 0.003, radius = 0.0025, chamfer = 0.0003;
  BRepPrimAPI_MakeBox box(rows * pitch, rows * pitch, thickness);
  box.Build();
  auto plane = [](const TopoDS_Face& face, double z, double dz) {
    TopoDS_Wire outer = BRepTools::OuterWire(face);
    if (face.Orientation() == TopAbs_REVERSED) outer.Reverse();
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, dz)), outer);
  };
  BRepBuilderAPI_MakeFace top = plane(box.TopFace(), thickness, 1), bottom = plane(box.BottomFace(), 0, -1);
  // A rim is an inner wire: clockwise seen from the outward normal of its face.
  auto rim = [](const TopoDS_Edge& circle, const gp_Dir& normal) {
    double first, last;
    Handle(Geom_Circle) c = Handle(Geom_Circle)::DownCast(BRep_Tool::Curve(circle, first, last));
    TopoDS_Edge e = circle;
    if ((c->Axis().Direction().Dot(normal) > 0) == (circle.Orientation() == TopAbs_FORWARD)) e.Reverse();
    return BRepBuilderAPI_MakeWire(e).Wire();
  };
  BRep_Builder builder;
  TopoDS_Shell shell;
  builder.MakeShell(shell);
  for (const TopoDS_Face& side : {box.FrontFace(), box.BackFace(), box.LeftFace(), box.RightFace()})
    builder.Add(shell, side);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < rows; ++j) {
      const double x = (i + 0.5) * pitch, y = (j + 0.5) * pitch;
      BRepBuilderAPI_MakePolygon profile(gp_Pnt(x + radius + chamfer, y, 0), gp_Pnt(x + radius, y, chamfer),
                                         gp_Pnt(x + radius, y, thickness - chamfer),
                                         gp_Pnt(x + radius + chamfer, y, thickness));
      BRepPrimAPI_MakeRevol hole(profile.Wire(), gp_Ax1(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)));
      TopoDS_Edge low, high;
      for (TopExp_Explorer e(hole.Shape(), TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        double first, last;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (curve.IsNull() || Handle(Geom_Circle)::DownCast(curve).IsNull()) continue;
        const double z = curve->Value(first).Z();
        if (std::abs(z) < 1e-9) low = edge;
        if (std::abs(z - thickness) < 1e-9) high = edge;
      }
      if (low.IsNull() || high.IsNull()) throw std::runtime_error("the perforated plate could not be made");
      const TopoDS_Wire topRim = rim(high, gp_Dir(0, 0, 1));
      top.Add(topRim);
      bottom.Add(rim(low, gp_Dir(0, 0, -1)));
      // The hole's faces run along each rim the other way from the plate's face.
      const TopAbs_Orientation inPlate = TopExp_Explorer(topRim, TopAbs_EDGE).Current().Orientation();
      bool flip = false;
      for (TopExp_Explorer f(hole.Shape(), TopAbs_FACE); f.More(); f.Next())
        for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
          if (e.Current().IsSame(high)) flip = e.Current().Orientation() == inPlate;
      for (TopExp_Explorer f(hole.Shape(), TopAbs_FACE); f.More(); f.Next())
        builder.Add(shell, flip ? f.Current().Reversed() : f.Current());
    }
  for (BRepBuilderAPI_MakeFace* made : {&top, &bottom}) {
    if (!made->IsDone()) throw std::runtime_error("the perforated plate could not be made");
    const TopoDS_Face face = made->Face();
    TopTools_ListOfShape edges;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) edges.Append(e.Current());
    BRepLib::BuildPCurveForEdgesOnPlane(edges, face);
    builder.Add(shell, face);
  }
  shell.Closed(true);
  TopoDS_Solid solid;
  builder.MakeSolid(solid);
  builder.Add(solid, shell);
  return solid;
}

void WriteBrep(const fs::path& path, const TopoDS_Shape& shape) {
  if (!BRepTools::Write(shape, path.string().c_str())) throw std::runtime_error("cannot write " + path.string());
}

// A STEP file of a shape built in millimetres, stating millimetres as its unit.
void WriteStep(const fs::path& path, const TopoDS_Shape& shape) {
  platform::PrepareTranslators();
  STEPControl_Writer writer;
  Interface_Static::SetCVal("write.step.unit", "MM");
  writer.Model()->SetLocalLengthUnit(1.0);
  writer.Model()->SetWriteLengthUnit(1.0);
  if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone ||
      writer.Write(path.string().c_str()) != IFSelect_RetDone)
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: halvory_sample_generator <output folder> [rows of the perforated plate | bends <count>]\n";
    return 2;
  }
  try {
    fs::path out(argv[1]);
    fs::create_directories(out);
    if (argc == 4 && std::string(argv[2]) == "bends") {
      // Only a flat sheet of the given number of bends, for timing the bend sequence.
      const int n = std::atoi(argv[3]);
      if (n < 1 || n > 1000) {
        std::cerr << "halvory_sample_generator: bends from 1 to 1000\n";
        return 2;
      }
      Write(out / ("bends-" + std::to_string(n) + ".crvprt"), BendsStaircase(n));
      return 0;
    }
    if (argc == 3) {
      // Only a perforated plate of the given size, for timing the checks against the count of holes.
      const int rows = std::atoi(argv[2]);
      if (rows < 1 || rows > 400) {
        std::cerr << "halvory_sample_generator: rows from 1 to 400\n";
        return 2;
      }
      WriteBrep(out / ("perforated-plate-" + std::to_string(rows) + ".brep"), PerforatedPlate(rows));
      return 0;
    }
    Write(out / "bracket.crvprt", Bracket());
    Write(out / "pin.crvprt", Pin());
    Write(out / "housing.crvprt", Housing());
    Write(out / "bentplate.crvprt", BentPlate());
    Write(out / "features.crvprt", Features());
    Write(out / "features-b.crvprt", Features(true));
    Write(out / "plate-a.crvprt", PlateRevision(false));
    Write(out / "plate-b.crvprt", PlateRevision(true));
    // The document vault of the document compare samples: two stored versions of the plate (the
    // second labelled rev2), its working file and the catalogue the stand-in vault reads.
    fs::create_directories(out / "vault" / "store");
    Write(out / "vault" / "store" / "plate-1.crvprt", PlateRevision(false));
    Write(out / "vault" / "store" / "plate-2.crvprt", PlateRevision(true));
    Write(out / "vault" / "plate.crvprt", PlateRevision(true));
    std::ofstream(out / "vault" / "vault.json")
        << "{\"vault\": \"Samples\", \"files\": {\"plate.crvprt\": [\n"
           "  {\"number\": 2, \"text\": \"Thicker plate\", \"labels\": [\"rev2\"], \"file\": \"store/plate-2.crvprt\"},\n"
           "  {\"number\": 1, \"text\": \"First issue\", \"labels\": [], \"file\": \"store/plate-1.crvprt\"}]}}\n";
    Write(out / "patterns.crvprt", Patterns());
    Write(out / "patterns-b.crvprt", Patterns(true));
    Write(out / "mirrored.crvprt", Mirrored());
    Write(out / "findreplace.crvprt", ParametricPart(halvory::samples::findreplace::Model()).Build());
    Write(out / "findreplace-patterns.crvprt", FindReplacePatterns());
    Write(out / "findreplace-sweeps.crvprt", FindReplaceSweeps());
    Write(out / "findreplace-shells.crvprt", FindReplaceShells());
    Write(out / "findreplace-lofts.crvprt", ParametricPart(halvory::samples::findreplace::lofts::Model()).Build());
    Write(out / "findreplace-extrude.crvprt", ParametricPart(halvory::samples::findreplace::ExtrudeModel()).Build());
    Write(out / "findreplace-fillets.crvprt", ParametricPart(halvory::samples::findreplace::fillets::Model()).Build());
    Write(out / "findreplace-scales.crvprt", ParametricPart(halvory::samples::findreplace::scales::Model()).Build());
    Write(out / "findreplace-holes.crvprt", ParametricPart(halvory::samples::findreplace::HolesModel()).Build());
    Write(out / "findreplace-ribs.crvprt", ParametricPart(halvory::samples::findreplace::ribs::Model()).Build());
    Write(out / "findreplace-simplify.crvprt",
          ParametricPart(halvory::samples::findreplace::simplify::Model()).Build());
    {
      namespace types = halvory::samples::findreplace::types;
      Write(out / "findreplace-types.crvprt", ParametricPart(types::Model(types::PartA())).Build());
      Write(out / "findreplace-types-b.crvprt", ParametricPart(types::Model(types::PartB())).Build());
    }
    Write(out / "findreplace-types.crvasm", FindReplaceTypesAssembly());
    Write(out / "symmetric-hole.crvprt", SymmetricHolePlate());
    WriteSymmetricHoleKinds(out / "symmetric-hole.kinds.json");
    Write(out / "sheetmetal.crvprt", SheetMetalBracket());
    Write(out / "sheetmetal-b.crvprt", SheetMetalBracket(false, true));
    Write(out / "paint.crvprt", PaintPart());
    Write(out / "paint-solids.crvprt", PaintSolids());
    Write(out / "paint-thin.crvprt", PaintThinBase());
    Write(out / "paint-patterns.crvprt", PaintPatterns());
    Write(out / "paint-shell-thick.crvprt", PaintShell(0.003, false));
    Write(out / "paint-shell-thin.crvprt", PaintShell(0.001, false));
    Write(out / "paint-scales.crvprt", PaintScales());
    Write(out / "paint-sweeps.crvprt", PaintSweepsLofts());
    Write(out / "paint-sheet.crvprt", PaintSheet());
    Write(out / "paint-sheet-k.crvprt", PaintSheetAllowance(0.003, 2, 0.45));
    Write(out / "paint-sheet-k2.crvprt", PaintSheetAllowance(0.002, 2, 0.3));
    Write(out / "paint-sheet-allowance.crvprt", PaintSheetAllowance(0.002, 3, 0.006));
    Write(out / "paint-sheet-deduction.crvprt", PaintSheetAllowance(0.001, 4, 0.003));
    Write(out / "paint-lofted.crvprt", PaintLoftedBends());
    Write(out / "paint-hem-closed.crvprt", PaintHemJog(false, {{"HemType", L(1)}, {"Length", D(0.008)}}));
    Write(out / "paint-hem-closed2.crvprt", PaintHemJog(false, {{"HemType", L(1)}, {"Length", D(0.005)}}));
    Write(out / "paint-hem-teardrop.crvprt", PaintHemJog(false, {{"HemType", L(2)}, {"Radius", D(0.002)}, {"Angle", D(M_PI * 0.75)}, {"Length", D(0.004)}}));
    Write(out / "paint-hem-rolled.crvprt", PaintHemJog(false, {{"HemType", L(3)}, {"Radius", D(0.001)}, {"Length", D(0.004)}}));
    Write(out / "paint-jog.crvprt", PaintHemJog(true, {{"Offset", D(0.01)}, {"Angle", D(M_PI / 2)}}));
    Write(out / "paint-jog2.crvprt", PaintHemJog(true, {{"Offset", D(0.006)}, {"Angle", D(M_PI / 2)}, {"OffsetDimension", L(2)}}));
    Write(out / "paint-jog-vertex.crvprt", PaintJogTo(2));
    Write(out / "paint-jog-surface.crvprt", PaintJogTo(3));
    Write(out / "paint-jog-offset.crvprt", PaintJogTo(4));
    Write(out / "paint-edge.crvprt", PaintEdgeFlanges());
    Write(out / "paint-miter.crvprt",
          PaintMiterFlange({{"Position", L(1)}, {"GapDistance", D(0.001)}, {"StartOffset", D(0.01)}, {"EndOffset", D(0.005)},
                            {"UseCustomRelief", B(true)}, {"ReliefType", L(1)}, {"UseReliefRatio", B(false)},
                            {"ReliefWidth", D(0.002)}, {"ReliefDepth", D(0.001)}}));
    Write(out / "paint-miter2.crvprt", PaintMiterFlange({{"Position", L(4)}, {"GapDistance", D(0.0005)}}));
    Write(out / "paint-base-blind.crvprt", PaintBaseFlange(1));
    Write(out / "paint-base-offset.crvprt", PaintBaseFlange(4));
    Write(out / "paint-base-mid.crvprt", PaintBaseFlange(5));
    Write(out / "bends-two-sheets.crvprt", BendsTwoSheets());
    Write(out / "bends-suppressed-bend.crvprt", BendsSuppressedBend());
    Write(out / "bends-suppressed-flat.crvprt", BendsSuppressedFlatPattern());
    Write(out / "bends-processed.crvprt", BendsProcessed());
    Write(out / "bends-step-named.crvprt", BendsStepNamed());
    // The bracket saved flat: its flat pattern flattened, for the bend drawings.
    Write(out / "sheetmetal-flat.crvprt", SheetMetalBracket(true));
    Write(out / "bends-flatten-process.crvprt", BendsFlattenProcess());
    Write(out / "bracket-pin.crvasm", Assembly());
    Write(out / "pin-30.crvprt", Pin(0.03));
    Write(out / "bracket-pin-b.crvasm", Assembly(true));
    Write(out / "simplify-plate.crvprt", SimplifyPlate());
    Write(out / "simplify-inner.crvasm", SimplifySubAssembly(true));
    Write(out / "simplify-sub.crvasm", SimplifySubAssembly(false));
    Write(out / "simplify.crvasm", SimplifyAssembly());
    WriteImportedSamples(out);
    WriteGeometryCompareSamples(out);
    for (const auto& [name, model] : halvory::samples::MirrorAssemblyFiles()) Write(out / name, model);
    Write(out / "bracket.crvdrw", Drawing());
    Write(out / "bracket-b.crvdrw", DrawingRevision());
    Write(out / "annotated.crvprt", AnnotatedPart());
    Write(out / "tagged-pin.crvprt", TaggedPin());
    Write(out / "pin-set.crvasm", PinSet());
    Write(out / "annotated.crvasm", AnnotatedAssembly());
    Write(out / "annotated.crvdrw", AnnotatedDrawing());
    Write(out / "every-kind.crvdrw", EveryKindDrawing());
    Write(out / "screw.crvdrw", ImportedPartDrawing("screw.crvprt", "SCREW"));
    Write(out / "motor.crvdrw", ImportedPartDrawing("motor.crvprt", "MOTOR"));
    Write(out / "every-kind.crvprt", EveryKindPart());
    Write(out / "every-kind.crvasm", EveryKindAssembly());
    // The host's standard sheet formats and the template of new drawings: one empty sheet.
    fs::create_directories(out / "sheetformats");
    for (const SheetFormatRecord& format : StandardSheetFormats())
      if (FileResult r = WriteSheetFormatFile((out / "sheetformats" / (format.name + ".crvdrt")).string(), format); !r.ok)
        throw std::runtime_error(r.message);
    Write(out / "drawing.crvdrwt", DrawingTemplate());
    WriteBrep(out / "defects.brep", Defects());
    WriteBrep(out / "perforated-plate.brep", PerforatedPlate(58));
    for (const auto& [name, shape] : halvory::samples::SmallParts()) WriteStep(out / name, shape);
  } catch (const std::exception& e) {
    std::cerr << "halvory_sample_generator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
