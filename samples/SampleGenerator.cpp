// Writes the sample models the run command and the tests use: a bracket with holes, fillets
// and chamfers; a pin; a thin-walled housing; a bent plate of sheet metal; an assembly of the
// bracket and the pin; and a drawing of the bracket. Geometry is built with Open CASCADE, one
// step per feature; every feature records its parameters, the faces it made (as face tags) and
// the body after it.
//
// usage: halvory_sample_generator <output folder>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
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
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/DocumentModel.h"
#include "platform/host/app/FeatureTypes.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory::host;

std::string BrepText(const TopoDS_Shape& shape) {
  std::ostringstream os;
  BRepTools::Write(shape, os);
  return os.str();
}

std::uint64_t TagOf(long featureId) { return (std::uint64_t(featureId) << 32) | 1u; }

// Builds a part feature by feature and keeps the face tags in step with OCCT's history.
class PartBuilder {
 public:
  PartBuilder() : m_model(DocumentModel::MakeNew(kDocPart)) {}

  DocumentModel& Model() { return m_model; }
  const TopoDS_Shape& Shape() const { return m_shape; }

  // Adds a feature record with the type's parameters (defaults overridden by `values`).
  FeatureRecord& AddFeature(const std::string& type, const std::string& name,
                            const std::map<std::string, ParameterValue>& values,
                            std::vector<FeatureRecord>* into = nullptr) {
    FeatureRecord f;
    f.id = m_model.NextFeatureId();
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
    auto& list = into ? *into : m_model.features;
    list.push_back(std::move(f));
    return list.back();
  }

  // The first solid feature.
  void Start(FeatureRecord& f, const TopoDS_Shape& shape) {
    m_shape = shape;
    m_tags.Clear();
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) m_tags.Bind(ex.Current(), TagOf(f.id));
    Finish(f);
  }

  // A feature made by an OCCT operation on the current shape: faces that the operation kept
  // or modified keep their tag; faces it generated get the feature's tag.
  void Apply(FeatureRecord& f, BRepBuilderAPI_MakeShape& op) {
    op.Build();
    if (!op.IsDone()) throw std::runtime_error("the operation of " + f.name + " failed");
    TopoDS_Shape result = op.Shape();
    NCollection_DataMap<TopoDS_Shape, std::uint64_t, TopTools_ShapeMapHasher> next;
    for (NCollection_DataMap<TopoDS_Shape, std::uint64_t, TopTools_ShapeMapHasher>::Iterator it(m_tags); it.More(); it.Next()) {
      const TopoDS_Shape& old = it.Key();
      for (TopTools_ListIteratorOfListOfShape m(op.Modified(old)); m.More(); m.Next())
        if (!next.IsBound(m.Value())) next.Bind(m.Value(), it.Value());
      if (!next.IsBound(old)) next.Bind(old, it.Value());
    }
    m_tags.Clear();
    for (TopExp_Explorer ex(result, TopAbs_FACE); ex.More(); ex.Next()) {
      const TopoDS_Shape& face = ex.Current();
      m_tags.Bind(face, next.IsBound(face) ? next.Find(face) : TagOf(f.id));
    }
    m_shape = result;
    Finish(f);
  }

  // A feature that replaces the shape and names its faces by a rule.
  void Replace(FeatureRecord& f, const TopoDS_Shape& shape, const std::function<long(const TopoDS_Face&)>& owner) {
    m_shape = shape;
    m_tags.Clear();
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) m_tags.Bind(ex.Current(), TagOf(owner(TopoDS::Face(ex.Current()))));
    Finish(f);
  }

  // Writes the single body with its tags in the body's face order, and each feature's tags.
  void Store() {
    BodyRecord b;
    b.name = "Body1";
    b.brep = BrepText(m_shape);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(m_shape, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
      b.faceTags.push_back(m_tags.IsBound(faces(i)) ? m_tags.Find(faces(i)) : 0);
    m_model.bodies = {b};
    std::function<void(std::vector<FeatureRecord>&)> fill = [&](std::vector<FeatureRecord>& list) {
      for (auto& f : list) {
        std::uint64_t tag = TagOf(f.id);
        if (std::find(b.faceTags.begin(), b.faceTags.end(), tag) != b.faceTags.end()) {
          f.faceTags = {tag};
          f.bodyIndex = 0;
        }
        fill(f.subFeatures);
      }
    };
    fill(m_model.features);
  }

 private:
  void Finish(FeatureRecord& f) { f.bodyAfter = BrepText(m_shape); }

  DocumentModel m_model;
  TopoDS_Shape m_shape;
  NCollection_DataMap<TopoDS_Shape, std::uint64_t, TopTools_ShapeMapHasher> m_tags;
};

ParameterValue D(double v) { return {kParamDouble, v, ""}; }
ParameterValue L(long v) { return {kParamLong, double(v), ""}; }
ParameterValue B(bool v) { return {kParamBool, v ? 1.0 : 0.0, ""}; }
ParameterValue T(const std::string& v) { return {kParamText, 0, v}; }

void Write(const fs::path& path, const DocumentModel& model) {
  FileResult r = WriteDocumentFile(path.string(), model);
  if (!r.ok) throw std::runtime_error(r.message);
  std::cout << "wrote " << path.string() << "\n";
}

void AddSketch(PartBuilder& p, const std::string& name, const std::string& plane, long segments) {
  p.AddFeature("ProfileFeature", name, {{"Plane", T(plane)}, {"SegmentCount", L(segments)}});
}

// An L-shaped bracket, 80 x 40 mm base of 6 mm, 40 mm upright, two holes of 8 mm, a fillet in
// the inner corner and chamfers on the upright's top edges. Configuration "Plain" suppresses
// the fillet and the chamfer.
DocumentModel Bracket() {
  PartBuilder p;
  const double len = 0.08, wid = 0.04, thk = 0.006, hgt = 0.04;
  AddSketch(p, "Sketch1", "Top Plane", 4);
  FeatureRecord& base = p.AddFeature("Boss", "Base", {{"Depth", D(thk)}, {"Sketch", T("Sketch1")}});
  p.Start(base, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), len, wid, thk).Shape());

  AddSketch(p, "Sketch2", "Right Plane", 4);
  FeatureRecord& up = p.AddFeature("Boss", "Upright", {{"Depth", D(hgt - thk)}, {"Sketch", T("Sketch2")}});
  BRepAlgoAPI_Fuse fuse(p.Shape(), BRepPrimAPI_MakeBox(gp_Pnt(0, 0, thk), thk, wid, hgt - thk).Shape());
  p.Apply(up, fuse);

  FeatureRecord& holes = p.AddFeature("HoleWzd", "Holes", {{"Diameter", D(0.008)}, {"Depth", D(thk)}, {"EndCondition", L(1)},
                                                           {"Size", T("M8")}, {"HoleCount", L(2)}});
  TopoDS_Shape h1 = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.035, 0.02, -0.001), gp::DZ()), 0.004, thk + 0.002).Shape();
  TopoDS_Shape h2 = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.065, 0.02, -0.001), gp::DZ()), 0.004, thk + 0.002).Shape();
  TopoDS_Shape tools = BRepAlgoAPI_Fuse(h1, h2).Shape();
  BRepAlgoAPI_Cut cut(p.Shape(), tools);
  p.Apply(holes, cut);

  // The inner corner: the edge along Y at x = thk, z = thk.
  FeatureRecord& fillet = p.AddFeature("Fillet", "Fillet1", {{"Radius", D(0.004)}, {"EdgeCount", L(1)}});
  BRepFilletAPI_MakeFillet mf(p.Shape());
  for (TopExp_Explorer ex(p.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
    TopoDS_Edge e = TopoDS::Edge(ex.Current());
    TopoDS_Vertex a, b;
    TopExp::Vertices(e, a, b);
    gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
    if (std::abs(pa.X() - thk) < 1e-9 && std::abs(pb.X() - thk) < 1e-9 && std::abs(pa.Z() - thk) < 1e-9 &&
        std::abs(pb.Z() - thk) < 1e-9)
      mf.Add(0.004, e);
  }
  p.Apply(fillet, mf);

  // The upright's two top edges along Y.
  FeatureRecord& chamfer = p.AddFeature("Chamfer", "Chamfer1", {{"ChamferType", L(1)}, {"Distance", D(0.001)}, {"Distance2", D(0.001)}, {"EdgeCount", L(2)}});
  BRepFilletAPI_MakeChamfer mc(p.Shape());
  for (TopExp_Explorer ex(p.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
    TopoDS_Edge e = TopoDS::Edge(ex.Current());
    TopoDS_Vertex a, b;
    TopExp::Vertices(e, a, b);
    gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
    if (std::abs(pa.Z() - hgt) < 1e-9 && std::abs(pb.Z() - hgt) < 1e-9 && std::abs(pa.X() - pb.X()) < 1e-9)
      mc.Add(0.001, e);
  }
  p.Apply(chamfer, mc);
  p.Store();

  DocumentModel& m = p.Model();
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

// A pin of 8 mm diameter, 20 mm long, chamfered at its top end.
DocumentModel Pin() {
  PartBuilder p;
  AddSketch(p, "Sketch1", "Top Plane", 1);
  FeatureRecord& boss = p.AddFeature("Boss", "Shaft", {{"Depth", D(0.02)}, {"Sketch", T("Sketch1")}});
  p.Start(boss, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 0.004, 0.02).Shape());
  FeatureRecord& chamfer = p.AddFeature("Chamfer", "TipChamfer", {{"Distance", D(0.0005)}, {"EdgeCount", L(1)}});
  BRepFilletAPI_MakeChamfer mc(p.Shape());
  for (TopExp_Explorer ex(p.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
    TopoDS_Edge e = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(e)) continue;
    TopoDS_Vertex a, b;
    TopExp::Vertices(e, a, b);
    if (!a.IsNull() && std::abs(BRep_Tool::Pnt(a).Z() - 0.02) < 1e-9 && a.IsSame(b)) {
      BRepAdaptor_Curve c(e);
      if (c.GetType() == GeomAbs_Circle) mc.Add(0.0005, e);
    }
  }
  p.Apply(chamfer, mc);
  p.Store();
  p.Model().properties = {{"PartNo", "PN-8"}, {"Description", "Pin 8 x 20"}};
  return p.Model();
}

// An open box 60 x 40 x 30 mm, rounded vertical edges, shelled to 2 mm walls.
DocumentModel Housing() {
  PartBuilder p;
  AddSketch(p, "Sketch1", "Top Plane", 4);
  FeatureRecord& block = p.AddFeature("Boss", "Block", {{"Depth", D(0.03)}, {"Sketch", T("Sketch1")}});
  p.Start(block, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 0.06, 0.04, 0.03).Shape());
  FeatureRecord& round = p.AddFeature("Fillet", "Corners", {{"Radius", D(0.005)}, {"EdgeCount", L(4)}});
  BRepFilletAPI_MakeFillet mf(p.Shape());
  for (TopExp_Explorer ex(p.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
    TopoDS_Edge e = TopoDS::Edge(ex.Current());
    TopoDS_Vertex a, b;
    TopExp::Vertices(e, a, b);
    gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
    if (std::abs(pa.X() - pb.X()) < 1e-9 && std::abs(pa.Y() - pb.Y()) < 1e-9) mf.Add(0.005, e);
  }
  p.Apply(round, mf);
  FeatureRecord& shell = p.AddFeature("Shell", "Shell1", {{"Thickness", D(0.002)}, {"RemovedFaceCount", L(1)}});
  TopTools_ListOfShape open;
  for (TopExp_Explorer ex(p.Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
    BRepAdaptor_Surface s(TopoDS::Face(ex.Current()));
    if (s.GetType() == GeomAbs_Plane && std::abs(s.Plane().Location().Z() - 0.03) < 1e-9 &&
        std::abs(std::abs(s.Plane().Axis().Direction().Z()) - 1) < 1e-9)
      open.Append(ex.Current());
  }
  BRepOffsetAPI_MakeThickSolid thick;
  thick.MakeThickSolidByJoin(p.Shape(), open, -0.002, 1e-6);
  p.Apply(shell, thick);
  p.Store();
  p.Model().properties = {{"PartNo", "HS-60"}, {"Description", "Electronics housing"}};
  p.Model().material = "ABS";
  p.Model().density = 1050;
  return p.Model();
}

// A plate of 1.5 mm bent up by 90 degrees with an inner radius of 2 mm: a 50 mm flange, the
// bend and a 30 mm flange, 40 mm wide.
DocumentModel BentPlate() {
  PartBuilder p;
  const double t = 0.0015, r = 0.002, a = 0.05, b = 0.03, w = 0.04;
  FeatureRecord& sm = p.AddFeature("SheetMetal", "Sheet-Metal", {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"KFactor", D(0.44)}});
  FeatureRecord& base = p.AddFeature("SMBaseFlange", "Base-Flange1", {{"Thickness", D(t)}, {"BendRadius", D(r)}, {"Depth", D(w)}, {"Sketch", T("Sketch1")}});
  (void)sm;
  p.Start(base, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), a, w, t).Shape());
  const long baseId = base.id;
  FeatureRecord& flange = p.AddFeature("EdgeFlange", "Edge-Flange1", {{"Length", D(b)}, {"Angle", D(M_PI / 2)}, {"BendRadius", D(r)}});
  const long flangeId = flange.id;
  FeatureRecord& bend = p.AddFeature("OneBend", "Bend1", {{"Angle", D(M_PI / 2)}, {"Radius", D(r)}, {"KFactor", D(0.44)}}, &flange.subFeatures);
  bend.id = flangeId + 1;
  const long bendId = bend.id;
  // The profile in the XZ plane, swept along Y.
  auto P = [](double x, double z) { return gp_Pnt(x, 0, z); };
  const double ro = r + t, cz = r + t, s45 = std::sqrt(0.5);
  BRepBuilderAPI_MakeWire wire;
  wire.Add(BRepBuilderAPI_MakeEdge(P(0, 0), P(a, 0)).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(P(a, 0), P(a + ro * s45, cz - ro * s45), P(a + ro, cz)).Value()).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(P(a + ro, cz), P(a + ro, cz + b)).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(P(a + ro, cz + b), P(a + r, cz + b)).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(P(a + r, cz + b), P(a + r, cz)).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(P(a + r, cz), P(a + r * s45, cz - r * s45), P(a, t)).Value()).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(P(a, t), P(0, t)).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(P(0, t), P(0, 0)).Edge());
  TopoDS_Face profile = BRepBuilderAPI_MakeFace(wire.Wire()).Face();
  TopoDS_Shape plate = BRepPrimAPI_MakePrism(profile, gp_Vec(0, w, 0)).Shape();
  // Faces: cylinders are the bend's, faces beyond the bend the flange's, the rest the base's
  // (the end faces of the sweep belong to the flange that made the whole section).
  p.Replace(flange, plate, [&](const TopoDS_Face& f) -> long {
    BRepAdaptor_Surface s(f);
    if (s.GetType() == GeomAbs_Cylinder) return bendId;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    gp_Pnt mid = s.Value((u0 + u1) / 2, (v0 + v1) / 2);
    if (s.GetType() == GeomAbs_Plane && std::abs(s.Plane().Axis().Direction().Y()) > 0.5) return flangeId;
    return mid.X() > a + 1e-9 ? flangeId : baseId;
  });
  bend.bodyAfter = flange.bodyAfter;
  p.AddFeature("FlatPattern", "Flat-Pattern1", {{"Flattened", B(false)}});
  p.Store();
  p.Model().properties = {{"PartNo", "SM-50"}, {"Description", "Angle plate"}};
  p.Model().material = "Aluminium 5052";
  p.Model().density = 2680;
  return p.Model();
}

// The bracket with a pin in its first hole. Configuration "NoPin" suppresses the pin.
DocumentModel Assembly() {
  DocumentModel m = DocumentModel::MakeNew(kDocAssembly);
  ComponentRecord bracket;
  bracket.name = "bracket-1";
  bracket.path = "bracket.crvprt";
  bracket.configuration = "Default";
  bracket.fixed = true;
  ComponentRecord pin;
  pin.name = "pin-1";
  pin.path = "pin.crvprt";
  pin.configuration = "Default";
  pin.transform[9] = 0.035;
  pin.transform[10] = 0.02;
  pin.transform[11] = -0.007;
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
      d.parameters = {{"Entity1", T("Base@bracket-1")}, {"Entity2", T("Shaft@pin-1")}, {"Aligned", B(true)}, {"Flipped", B(false)}, {"Value", D(0.007)}};
      f.subFeatures = {c, d};
    }
  m.properties = {{"Description", "Bracket with pin"}};
  return m;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: halvory_sample_generator <output folder>\n";
    return 2;
  }
  try {
    fs::path out(argv[1]);
    fs::create_directories(out);
    Write(out / "bracket.crvprt", Bracket());
    Write(out / "pin.crvprt", Pin());
    Write(out / "housing.crvprt", Housing());
    Write(out / "bentplate.crvprt", BentPlate());
    Write(out / "bracket-pin.crvasm", Assembly());
    Write(out / "bracket.crvdrw", Drawing());
  } catch (const std::exception& e) {
    std::cerr << "halvory_sample_generator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
