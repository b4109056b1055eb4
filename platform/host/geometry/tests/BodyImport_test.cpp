// Imported models in the host's metres, whatever unit their files are written in.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Geom_BSplineSurface.hxx>
#include <BndLib_AddSurface.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <StepData_StepModel.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <limits>
#include <cstring>
#include <array>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/BrepText.h"
#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

fs::path TestFolder() {
  const char* tmp = std::getenv("HALVORY_TEST_TMP");
  fs::path dir = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "hostgeom_import";
  fs::create_directories(dir);
  return dir;
}

using platform::geometry::VectorPath;

// The paths of the count walk and of the poles' bounds this build and processor can take.
std::vector<VectorPath> VectorPathsHere() {
  std::vector<VectorPath> paths;
  for (VectorPath path : {VectorPath::kPlain, VectorPath::kSse2, VectorPath::kAvx2})
    if (platform::geometry::HasVectorPath(path)) paths.push_back(path);
  return paths;
}

std::string PathName(VectorPath path) {
  return path == VectorPath::kPlain ? "plain" : path == VectorPath::kSse2 ? "SSE2" : "AVX2";
}

// A box of 10 x 20 x 30 mm standing at x = 5 mm, written in the STEP unit named.
fs::path WriteStepBox(const std::string& unit, double millimetresPerUnit) {
  fs::path file = TestFolder() / ("box_" + unit + ".step");
  TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0.005, 0, 0), 0.01, 0.02, 0.03).Shape();  // metres
  platform::PrepareTranslators();
  STEPControl_Writer writer;
  Interface_Static::SetCVal("write.step.unit", unit.c_str());
  writer.Model()->SetLocalLengthUnit(1000.0);  // the shape is in metres
  writer.Model()->SetWriteLengthUnit(millimetresPerUnit);
  writer.Transfer(box, STEPControl_AsIs);
  EXPECT_EQ(writer.Write(file.string().c_str()), IFSelect_RetDone);
  return file;
}

double BoxSize(IBody2* body, double box[6]) {
  body->IGetBodyBox(box);
  return std::hypot(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
}

TEST(ImportUnits, StepFilesInMillimetresAndInchesComeInMetres) {
  struct Case {
    const char* unit;
    double millimetres;
    long code;
  };
  for (const Case& c : {Case{"MM", 1.0, 0}, Case{"INCH", 25.4, 3}, Case{"M", 1000.0, 2}}) {
    SCOPED_TRACE(c.unit);
    fs::path file = WriteStepBox(c.unit, c.millimetres);
    std::vector<ComPtr<IBody2>> bodies;
    std::string error;
    long unit = -9;
    ASSERT_EQ(platform::ImportBodies(file, &bodies, &error, 1.0, &unit), S_OK) << error;
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(unit, c.code);
    EXPECT_NEAR(Volume(bodies[0].Get()), 6e-6, 1e-11);
    double box[6];
    BoxSize(bodies[0].Get(), box);
    const double expected[6] = {0.005, 0, 0, 0.015, 0.02, 0.03};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-6) << i;
    fs::remove(file);
  }
}

// The same real models, read by the translator in the file's own unit and by the host: the host's
// body is the file's scaled to metres.
TEST(ImportUnits, RealModelsAreScaledFromTheirFilesUnit) {
  struct Case {
    const char* file;
    double unitlessMetres;
    double metresPerFileNumber;
    long code;
  };
  const Case cases[] = {
      {"step/screw.step", 1.0, 0.001, 0},        // the file states millimetres
      {"occ/CrankArm.brep", 0.001, 0.001, -1},   // no unit: taken as the caller says
      {"occ/CrankArm.brep", 1.0, 1.0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.unitlessMetres));
    if (!fs::exists(DataFile(c.file))) {
      GTEST_SKIP() << c.file << " is not installed";
    }
    TopoDS_Shape raw;
    if (fs::path(c.file).extension() == ".step") {
      platform::PrepareTranslators();
      STEPControl_Reader reader;
      ASSERT_EQ(reader.ReadFile(DataFile(c.file).c_str()), IFSelect_RetDone);
      reader.TransferRoots();  // the translator's default: millimetres, the numbers as written
      raw = reader.OneShape();
    } else {
      BRep_Builder builder;
      ASSERT_TRUE(BRepTools::Read(raw, DataFile(c.file).c_str(), builder));
    }
    GProp_GProps props;
    BRepGProp::VolumeProperties(raw, props);
    std::vector<ComPtr<IBody2>> bodies;
    std::string error;
    long unit = -9;
    ASSERT_EQ(platform::ImportBodies(DataFile(c.file), &bodies, &error, c.unitlessMetres, &unit), S_OK) << error;
    EXPECT_EQ(unit, c.code);
    double volume = 0;
    for (auto& b : bodies) volume += Volume(b.Get());
    const double expected = props.Mass() * std::pow(c.metresPerFileNumber, 3);
    EXPECT_NEAR(volume, expected, 1e-4 * std::abs(expected));
  }
  std::vector<ComPtr<IBody2>> bodies;
  EXPECT_EQ(platform::ImportBodies(DataFile("occ/CrankArm.brep"), &bodies, nullptr, 0.0), E_INVALIDARG);
  EXPECT_TRUE(bodies.empty());
}

std::string TextOf(const TopoDS_Shape& shape) {
  std::ostringstream out;
  BRepTools::Write(shape, out);
  return out.str();
}

// The first occurrence of `what` in `text` replaced.
std::string Replaced(std::string text, const std::string& what, const std::string& by) {
  auto at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), by);
  return text;
}

// BREP text that would keep the modeller busy for minutes, ask it for gigabytes, or give a
// body that is none is refused at once, saying why.
TEST(BrepText, HostileOrUnsoundTextIsRefused) {
  const std::string box = TextOf(BRepPrimAPI_MakeBox(0.01, 0.02, 0.03).Shape());
  const std::string head = "CASCADE Topology V1, (c) Matra-Datavision\nLocations 0\nCurve2ds 0\n";
  const std::string tail = "Polygon3D 0\nPolygonOnTriangulations 0\nSurfaces 0\nTriangulations 0\n\nTShapes 0\n";
  std::string nested = "Curves 1\n";
  for (int i = 0; i < 200; ++i) nested += "8 0 1 ";
  nested += "1 0 0 0 1 0 0\n";
  BRep_Builder builder;
  TopoDS_Compound emptyCompound;
  builder.MakeCompound(emptyCompound);
  TopoDS_Solid emptySolid;
  builder.MakeSolid(emptySolid);
  TopoDS_Compound withEmptySolid;
  builder.MakeCompound(withEmptySolid);
  builder.Add(withEmptySolid, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
  builder.Add(withEmptySolid, emptySolid);
  struct Case {
    const char* name;
    std::string text;
    const char* fault;
  };
  const Case cases[] = {
      {"many curves", Replaced(box, "Curves 12", "Curves 2000000000"), "more than the text holds"},
      {"many shapes", Replaced(box, "TShapes 34", "TShapes 1999999999"), "more than the text holds"},
      {"huge B-spline", head + "Curves 1\n7 0 0 3 2000000000 2 0 0 0 1 1 1 0 4 1 4\n" + tail, "more than the text holds"},
      {"huge degree", head + "Curves 1\n6 0 4000 0 0 0 1 1 1\n" + tail, "a degree of 4000"},
      {"huge surface", head + "Curves 0\nPolygon3D 0\nPolygonOnTriangulations 0\nSurfaces 1\n"
                       "9 0 0 0 0 3 3 100000 100000 2 2 0 0 0\n", "more than the text holds"},
      {"huge triangulation", head + "Curves 0\nPolygon3D 0\nPolygonOnTriangulations 0\nSurfaces 0\n"
                             "Triangulations 1\n1000000000 1000000000 0 0\n", "more than the text holds"},
      {"nested curves", head + nested + tail, "more than 16 deep"},
      {"location power", "CASCADE Topology V1, (c) Matra-Datavision\nLocations 2\n1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n"
                         "2 1 1000000000 0\n" + tail, "a location power of 1000000000"},
      {"no header", "Locations 0\n", "no BREP header"},
      {"cut short", box.substr(0, box.size() / 3), "ends early"},
      {"tolerance of a metre", Replaced(box, "Ve\n1e-07", "Ve\n1"), "a tolerance of 1"},
      {"vertex not a number", Replaced(box, "Ve\n1e-07\n0 0 0.03", "Ve\n1e-07\nnan 0 0.03"), "is not at a finite point"},
      {"empty compound", TextOf(emptyCompound), "holds no face and no edge"},
      {"lone vertex", TextOf(BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape()), "holds no face and no edge"},
      {"empty solid", TextOf(withEmptySolid), "a solid holds no face"},
      {"infinite face", TextOf(BRepBuilderAPI_MakeFace(gp_Pln()).Shape()), "face 0 has no bounds"},
  };
  for (VectorPath path : VectorPathsHere()) {
    SCOPED_TRACE(PathName(path));
    platform::geometry::ScopedVectorPath on(path);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ComPtr<IBody2> body;
      std::string error;
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(platform::BodyFromBrepText(c.text, body.Put(), &error), E_INVALIDARG);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
      EXPECT_FALSE(body);
      EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    ComPtr<IBody2> good;
    EXPECT_EQ(platform::BodyFromBrepText(box, good.Put(), nullptr, true), S_OK);
  }
}

// The body check over the edges and vertices its caller has mapped (each once) answers as the
// check over every use of them: the same verdict and, for a fault, the same shape named by its
// place among the uses; on a sound box, boxes with one or two faulty vertices (the second
// written last in the text), a faulty edge, and a model whose vertices are used many times.
TEST(BrepText, TheBodyCheckOverMappedEdgesAndVerticesAnswersAsOverEveryUse) {
  const std::string box = TextOf(BRepPrimAPI_MakeBox(0.01, 0.02, 0.03).Shape());
  // The word after the last `what` replaced.
  auto replacedLast = [](std::string text, const std::string& what, const std::string& by) {
    const size_t at = text.rfind(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at == std::string::npos) return text;
    const size_t word = at + what.size();
    text.replace(word, text.find_first_of(" \n", word) - word, by);
    return text;
  };
  std::ifstream model(DataFile("occ/CrankArm.brep"), std::ios::binary);
  std::ostringstream crankArm;
  crankArm << model.rdbuf();
  struct Case {
    const char* name;
    std::string text;
    const char* fault;  // "" for a sound shape
  };
  const Case cases[] = {
      {"sound box", box, ""},
      {"first vertex not a number", Replaced(box, "Ve\n1e-07\n0 0 0.03", "Ve\n1e-07\nnan 0 0.03"),
       "is not at a finite point"},
      {"last vertex not a number", replacedLast(box, "Ve\n1e-07\n", "nan"), "is not at a finite point"},
      {"two vertices not numbers",
       replacedLast(Replaced(box, "Ve\n1e-07\n0 0 0.03", "Ve\n1e-07\nnan 0 0.03"), "Ve\n1e-07\n", "inf"),
       "is not at a finite point"},
      {"vertex tolerance of a metre", Replaced(box, "Ve\n1e-07", "Ve\n1"), "a tolerance of 1"},
      {"edge tolerance of a metre", replacedLast(box, "Ed\n ", "1"), "a tolerance of 1"},
      {"CrankArm", crankArm.str(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopoDS_Shape shape;
    BRep_Builder builder;
    std::istringstream in(c.text);
    BRepTools::Read(shape, in, builder);
    ASSERT_FALSE(shape.IsNull());
    TopTools_IndexedMapOfShape faces, edges, vertices;
    platform::geometry::MapFacesEdgesVertices(shape, faces, edges, vertices);
    const std::string everyUse = platform::geometry::CheckBodyShape(shape, false);
    EXPECT_EQ(platform::geometry::CheckBodyShape(shape, false, {}, {edges, vertices}), everyUse);
    if (*c.fault)
      EXPECT_NE(everyUse.find(c.fault), std::string::npos) << everyUse;
    else
      EXPECT_EQ(everyUse, "");
  }
}

// A B-spline surface of one knot span each way over [0, 1] x [0, 1], its degrees one below its
// poles' counts.
Handle(Geom_BSplineSurface) OneSpanSurface(const TColgp_Array2OfPnt& poles) {
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger uMults(1, 2), vMults(1, 2);
  uMults(1) = uMults(2) = poles.ColLength();
  vMults(1) = vMults(2) = poles.RowLength();
  return new Geom_BSplineSurface(poles, knots, knots, uMults, vMults, poles.ColLength() - 1, poles.RowLength() - 1);
}

// The count walk takes the words of the text however they are spaced: texts that differ only
// in which blanks part their words (spaces, tabs, line ends, vertical tabs, form feeds) get the
// same verdict, whole and cut after any of their words, where the words stand close and where
// runs of blanks longer than the walk's blocks part them; and so do the same texts with, inside
// their numbers, characters that are no blanks but lie next to them (below and above tab to
// carriage return and space, and from 128 up). On every path this processor has, each verdict
// the plain loops' own.
TEST(BrepText, TheCountWalkReadsWordsHoweverTheyAreSpaced) {
  BRep_Builder builder;
  TopoDS_Compound shapes;
  builder.MakeCompound(shapes);
  builder.Add(shapes, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0, 1, 1)), 2.5, 4).Shape());
  builder.Add(shapes, BRepPrimAPI_MakeSphere(gp_Pnt(0, 3, 0), 1.5).Shape());
  // A B-spline face of 4 x 6 poles: a skip of more words than two of the walk's blocks can hold.
  TColgp_Array2OfPnt poles(1, 4, 1, 6);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 6; ++j) poles(i, j) = gp_Pnt(i * 0.75, j * 1.25, std::sin(0.9 * i + 0.4 * j));
  builder.Add(shapes, BRepBuilderAPI_MakeFace(OneSpanSurface(poles), 1e-7).Face());
  const std::string text = TextOf(shapes);
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  // The text with each space and each line end after its header line given as another run of
  // blanks.
  const size_t body = text.find('\n', text.find("CASCADE Topology")) + 1;
  auto spaced = [&](const std::string& space, const std::string& line) {
    std::string out = text.substr(0, body);
    for (char c : text.substr(body)) out += c == ' ' ? space : c == '\n' ? line : std::string(1, c);
    return out;
  };
  // The text with one of the characters next to the blanks put into each number with a point or
  // an exponent (numbers the walk skips), at its start, inside it or at its end.
  auto marked = [&](const std::string& t) {
    static const char kNearBlanks[] = {'\x08', '\x0e', '\x1f', '\x21', '\x80', '\x89', '\xa0', '\xff'};
    std::string out = t.substr(0, body);
    size_t numbers = 0;
    for (size_t i = body; i < t.size();) {
      size_t end = i;
      while (end < t.size() && !blank(t[end])) ++end;
      if (end == i) {
        out += t[i++];
        continue;
      }
      std::string word = t.substr(i, end - i);
      if ((std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-') && word.find_first_of(".e") != std::string::npos) {
        word.insert(numbers / 8 % (word.size() + 1), 1, kNearBlanks[numbers % 8]);
        ++numbers;
      }
      out += word;
      i = end;
    }
    EXPECT_GT(numbers, 50u);
    return out;
  };
  // Where each word of a text ends.
  auto wordEnds = [&](const std::string& t) {
    std::vector<size_t> ends;
    for (size_t i = 0; i < t.size(); ++i)
      if (!blank(t[i]) && (i + 1 == t.size() || blank(t[i + 1]))) ends.push_back(i + 1);
    return ends;
  };
  const std::string sparse = std::string(17, ' ');
  std::vector<std::vector<std::string>> families = {
      {text, spaced("\t", "\n"), spaced("\v", "\n"), spaced("\f", "\n"), spaced("\r", "\n")},
      {spaced(sparse, "\n  "), spaced(std::string(17, '\t'), "\r\n\t"), spaced("\f\v\t \r" + sparse.substr(5), " \n ")},
      // Runs of blanks longer than the walk's widest block.
      {spaced(std::string(65, ' '), "\n"), spaced(std::string(65, '\t'), "\r"), spaced(std::string(64, ' ') + "\v", " ")},
  };
  for (size_t f = 0, n = families.size(); f < n; ++f)
    families.push_back({marked(families[f][0])});
  // The plain loops' verdicts on the first text of each family cut after every other word.
  std::vector<std::vector<std::string>> plainCuts;
  {
    platform::geometry::ScopedVectorPath plain(VectorPath::kPlain);
    for (const auto& family : families) {
      const std::vector<size_t> ends = wordEnds(family.front());
      plainCuts.emplace_back();
      for (size_t k = 0; k < ends.size(); k += 2)
        plainCuts.back().push_back(platform::geometry::CheckBrepCounts(std::string_view(family.front()).substr(0, ends[k])));
    }
  }
  for (VectorPath path : VectorPathsHere()) {
    SCOPED_TRACE(PathName(path));
    platform::geometry::ScopedVectorPath on(path);
    for (size_t f = 0; f < families.size(); ++f) {
      SCOPED_TRACE("family " + std::to_string(f));
      const std::vector<std::string>& family = families[f];
      const std::string& first = family.front();
      const std::vector<size_t> ends = wordEnds(first);
      ASSERT_GT(ends.size(), 300u);
      for (size_t v = 0; v < family.size(); ++v) {
        SCOPED_TRACE(v);
        const std::string& other = family[v];
        ASSERT_EQ(other.size(), first.size());
        EXPECT_EQ(platform::geometry::CheckBrepCounts(other), "");
        const std::vector<size_t> otherEnds = wordEnds(other);
        ASSERT_EQ(otherEnds, ends);
        // The texts' cuts as the plain loops take the first's.
        if (path == VectorPath::kPlain && v == 0) continue;
        for (size_t k = 0; k < ends.size(); k += 2)
          ASSERT_EQ(platform::geometry::CheckBrepCounts(std::string_view(other).substr(0, ends[k])), plainCuts[f][k / 2])
              << "cut after word " << k;
      }
    }
  }
}

// Every model of the occt-misc package passes the count walk; those that are no sound body say
// so, and the modeller's check is asked only when the caller wants it.
TEST(BrepText, RealModelsReadAsTheyAre) {
  const fs::path folder = "/usr/share/opencascade/data/occ";
  if (!fs::exists(folder)) {
    GTEST_SKIP() << folder << " is not installed";
  }
  int read = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".brep") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The read below walks the counts on the best path, the last this processor has.
    const std::vector<VectorPath> paths = VectorPathsHere();
    for (size_t p = 0; p + 1 < paths.size(); ++p) {
      platform::geometry::ScopedVectorPath on(paths[p]);
      EXPECT_EQ(platform::geometry::CheckBrepCounts(text.str()), "") << PathName(paths[p]);
    }
    ComPtr<IBody2> body;
    std::string error;
    HRESULT hr = platform::BodyFromBrepText(text.str(), body.Put(), &error);
    const std::string name = entry.path().filename().string();
    if (name == "Axis_of_bearing.brep") {
      EXPECT_EQ(hr, E_INVALIDARG);
      EXPECT_NE(error.find("a solid holds no face"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(hr, S_OK) << error;
    ++read;
    if (name == "Top.brep") {
      ComPtr<IBody2> checked;
      EXPECT_EQ(platform::BodyFromBrepText(text.str(), checked.Put(), &error, true), E_INVALIDARG);
      EXPECT_NE(error.find("fails the modeller's check"), std::string::npos) << error;
      std::string written = "kept";
      EXPECT_EQ(platform::BodyToBrepText(body.Get(), &written, &error), E_FAIL);
      EXPECT_EQ(written, "kept");
      EXPECT_NE(error.find("the body is not valid"), std::string::npos) << error;
    }
  }
  EXPECT_GT(read, 30);
  // An import skips the empty solid and keeps the rest.
  std::vector<ComPtr<IBody2>> bodies;
  std::string error;
  ASSERT_EQ(platform::ImportBodies(folder / "Axis_of_bearing.brep", &bodies, &error), S_OK) << error;
  EXPECT_FALSE(bodies.empty());
}

// The modeller's check of the host's BREP text on bodies whose faces hold many loops (checked
// loop by loop there): each verdict is the analyzer's, for a sound plate of 6 x 7 holes, one
// with two holes crossing and one with a hole outside the plate.
TEST(BrepText, ManyLoopBodiesAreCheckedAsTheModellerChecksThem) {
  auto hole = [](double x, double y, double r) {
    const gp_Circ c(gp_Ax2(gp_Pnt(x, y, 0), -gp::DZ()), r);
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
  };
  auto slab = [&](const std::vector<TopoDS_Wire>& extra) {
    BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(70, 0, 0), gp_Pnt(70, 60, 0), gp_Pnt(0, 60, 0), true);
    BRepBuilderAPI_MakeFace make(gp_Pln(gp::XOY()), outline.Wire());
    for (int i = 0; i < 42; ++i) make.Add(hole(10.0 * (i % 7) + 5, 10.0 * (i / 7) + 5, 2.0));
    for (const TopoDS_Wire& w : extra) make.Add(w);
    return BRepPrimAPI_MakePrism(make.Face(), gp_Vec(0, 0, 3)).Shape();
  };
  struct Case {
    const char* name;
    TopoDS_Shape shape;
    bool valid;
  };
  const Case cases[] = {
      {"sound", slab({}), true},
      {"holes crossing", slab({hole(8, 5, 2.0)}), false},
      {"hole outside the plate", slab({hole(90, 30, 2.0)}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(BRepCheck_Analyzer(c.shape).IsValid(), c.valid);
    ComPtr<IBody2> body;
    std::string error;
    const HRESULT hr = platform::BodyFromBrepText(TextOf(c.shape), body.Put(), &error, true);
    EXPECT_EQ(hr == S_OK, c.valid) << error;
    if (!c.valid) {
      EXPECT_NE(error.find("fails the modeller's check"), std::string::npos) << error;
    }
  }
}

// A file of megabytes is read whole into memory of its own (in large pages where the system
// gives them) and checked and read as a small one: sizes around the large page's, the text's
// last part trailing spaces, and a hostile count among them.
TEST(BrepText, LargeBrepFilesAreReadAndCheckedWhole) {
  const std::string box = TextOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
  const std::string hostile = Replaced(box, "Curves 12", "Curves 2000000000");
  constexpr size_t kLargePage = size_t{2} << 20;
  struct Case {
    size_t size;
    bool sound;
  };
  const Case cases[] = {{kLargePage - 1, true}, {kLargePage, true}, {kLargePage + 1, true}, {kLargePage + 1, false}};
  fs::path file = TestFolder() / "large.brep";
  for (VectorPath path : VectorPathsHere()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(PathName(path) + " " + std::to_string(c.size) + (c.sound ? " sound" : " hostile"));
      platform::geometry::ScopedVectorPath on(path);
      std::string text = c.sound ? box : hostile;
      ASSERT_LT(text.size(), c.size);
      text.append(c.size - text.size() - 1, ' ');
      text += '\n';
      std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
      ASSERT_EQ(fs::file_size(file), c.size);
      std::vector<ComPtr<IBody2>> bodies;
      std::string error;
      const HRESULT hr = platform::ImportBodies(file, &bodies, &error);
      if (c.sound) {
        ASSERT_EQ(hr, S_OK) << error;
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_NEAR(Volume(bodies[0].Get()), 6.0, 1e-9);
      } else {
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_NE(error.find("more than the text holds"), std::string::npos) << error;
      }
    }
  }
  fs::remove(file);
}

// Each file is read for its own text alone, whatever text was read before it into the same
// memory: the first half of a box's text after the whole of it, an empty file after a large
// one, a small box after a large one of another size and the large one again; and a text larger
// than any read before is read whole.
TEST(BrepText, EachFileIsReadForItsOwnTextWhateverWasReadBefore) {
  const std::string box = TextOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
  const std::string cube = TextOf(BRepPrimAPI_MakeBox(2, 2, 2).Shape());
  auto padded = [](std::string text, size_t size) {
    text.append(size - text.size() - 1, ' ');
    return text + '\n';
  };
  const std::string large = padded(box, (size_t{2} << 20) + 1);
  struct Case {
    const char* name;
    std::string text;
    double volume;  // 0: the file is refused
  };
  const Case cases[] = {
      {"a large box", large, 6.0},
      {"the first half of the box", box.substr(0, box.size() / 2), 0.0},
      {"the box but its last line", box.substr(0, box.rfind('\n', box.size() - 2) + 1), 0.0},
      {"an empty file", "", 0.0},
      {"a cube", cube, 8.0},
      {"the large box again", large, 6.0},
      {"the cube again", cube, 8.0},
      {"a larger box than any before", padded(box, (size_t{6} << 20) + 1), 6.0},
      {"the first half of the box after it", box.substr(0, box.size() / 2), 0.0},
      {"the cube after it", cube, 8.0},
  };
  const fs::path file = TestFolder() / "one-after-another.brep";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    ASSERT_EQ(fs::file_size(file), c.text.size());
    std::vector<ComPtr<IBody2>> bodies;
    std::string error;
    const HRESULT hr = platform::ImportBodies(file, &bodies, &error);
    if (c.volume > 0) {
      ASSERT_EQ(hr, S_OK) << error;
      ASSERT_EQ(bodies.size(), 1u);
      EXPECT_NEAR(Volume(bodies[0].Get()), c.volume, 1e-9);
    } else {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_TRUE(bodies.empty());
      EXPECT_NE(error.find("is not a readable BREP shape"), std::string::npos) << error;
    }
  }
  fs::remove(file);
}

// A .brep file goes through the same checks as the host's own BREP text.
TEST(BrepText, ImportedBrepFilesAreCheckedToo) {
  fs::path file = TestFolder() / "hostile.brep";
  std::ofstream(file) << Replaced(TextOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape()), "Curves 12", "Curves 2000000000");
  std::vector<ComPtr<IBody2>> bodies;
  std::string error;
  EXPECT_EQ(platform::ImportBodies(file, &bodies, &error), E_FAIL);
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_NE(error.find("more than the text holds"), std::string::npos) << error;
  std::ofstream(file, std::ios::trunc) << Replaced(TextOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape()), "Ve\n1e-07", "Ve\n1");
  error.clear();
  EXPECT_EQ(platform::ImportBodies(file, &bodies, &error), E_FAIL);
  EXPECT_NE(error.find("body 1 is no sound body: a tolerance of 1"), std::string::npos) << error;
  EXPECT_TRUE(bodies.empty());
  fs::remove(file);
}

// The body check bounds a shape with the faces' parameter boxes it is given: the box is the
// modeller's own to the last bit, on curved, B-spline (whole and cut), located and flat faces,
// loose edges and vertices, and on real models.
TEST(BrepText, TheBodyCheckBoundsAShapeAsTheModellerDoes) {
  // A wavy B-spline patch of 4 x 4 poles over [0, 1] x [0, 1].
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) poles(i, j) = gp_Pnt(i, j, (i * j) % 3 == 0 ? 0.7 : -0.2 * i);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = 4;
  Handle(Geom_BSplineSurface) patch = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  const TopoDS_Face whole = BRepBuilderAPI_MakeFace(patch, 1e-7).Face();
  const TopoDS_Face cut = BRepBuilderAPI_MakeFace(patch, 0.2, 0.7, 0.1, 0.6, 1e-7).Face();
  gp_Trsf move;
  move.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0.6);
  const TopoDS_Shape located = cut.Moved(TopLoc_Location(move));
  BRep_Builder builder;
  TopoDS_Compound loose;
  builder.MakeCompound(loose);
  builder.Add(loose, BRepPrimAPI_MakeBox(1, 2, 3).Shape());
  builder.Add(loose, BRepBuilderAPI_MakeEdge(gp_Pnt(-4, 0, 0), gp_Pnt(-3, 9, 1)).Edge());
  builder.Add(loose, BRepBuilderAPI_MakeVertex(gp_Pnt(0, -7, 12)).Vertex());
  struct Case {
    std::string name;
    TopoDS_Shape shape;
  };
  std::vector<Case> cases = {
      {"cylinder", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0, 1, 1)), 2.5, 4).Shape()},
      {"sphere", BRepPrimAPI_MakeSphere(gp_Pnt(0, 3, 0), 1.5).Shape()},
      {"whole B-spline face", whole},
      {"cut B-spline face", cut},
      {"located B-spline face", located},
      {"located cone", BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 1, 0), gp_Dir(1, 0, 1)), 2, 0.5, 3).Shape().Moved(TopLoc_Location(move))},
      {"box, loose edge and vertex", loose},
  };
  // Whole B-spline faces one beside, above and inside another: each adds its poles' box to what
  // the ones before it left.
  TopoDS_Compound spread;
  builder.MakeCompound(spread);
  for (const gp_Vec& shift : {gp_Vec(0, 0, 0), gp_Vec(9, -3, 5), gp_Vec(-20, 40, -8), gp_Vec(1.5, 1.5, 0.1)}) {
    gp_Trsf by;
    by.SetTranslation(shift);
    builder.Add(spread, BRepBuilderAPI_MakeFace(Handle(Geom_Surface)::DownCast(patch->Transformed(by)), 1e-7).Face());
  }
  cases.push_back({"whole B-spline faces apart", spread});
  for (const char* model : {"occ/terrain.brep", "occ/CrankArm.brep", "occ/Top.brep", "occ/Motor-c.brep", "iges/bearing.iges"}) {
    if (!fs::exists(DataFile(model))) continue;
    cases.push_back({model, DataShape(model)});
  }
  const platform::geometry::FaceUVBox uvBox = [](const TopoDS_Face& face, double box[4]) {
    BRepTools::UVBounds(face, box[0], box[1], box[2], box[3]);
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.shape.IsNull());
    Bnd_Box expected;
    BRepBndLib::Add(c.shape, expected, false);
    ASSERT_FALSE(expected.IsVoid());
    double e[6];
    expected.Get(e[0], e[1], e[2], e[3], e[4], e[5]);
    for (VectorPath path : VectorPathsHere()) {
      SCOPED_TRACE(PathName(path));
      platform::geometry::ScopedVectorPath on(path);
      Bnd_Box got;
      platform::geometry::AddShapeBox(c.shape, &uvBox, got);
      double g[6];
      got.Get(g[0], g[1], g[2], g[3], g[4], g[5]);
      for (int k = 0; k < 6; ++k) EXPECT_EQ(g[k], e[k]) << k;
    }
  }
}

// A B-spline face bounded over the parameter box it is given, on each road of the modeller's
// bounding of such a surface: the whole range (exactly, or beyond it within the parametric
// confusion), beyond it by more, inside it by a hair or by a knot span, on rational and periodic
// surfaces and with a pole that is not a number. The box is the one the modeller's bounding gives
// over the same parameter box.
TEST(BrepText, TheBodyCheckBoundsBSplineFacesOverTheirBoxesAsTheModellerDoes) {
  // 7 x 7 poles over four knot spans each way, the highest and lowest poles at the borders.
  TColgp_Array2OfPnt poles(1, 7, 1, 7);
  TColStd_Array2OfReal weights(1, 7, 1, 7);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) {
      const double border = (i == 1 || j == 7) ? 3.0 : (i == 7 || j == 1) ? -2.5 : 0.0;
      poles(i, j) = gp_Pnt(i + 0.1 * j, j - 0.05 * i * i, border + std::sin(1.3 * i + 0.7 * j));
      weights(i, j) = 1.0 + 0.2 * ((i + 2 * j) % 3);
    }
  TColStd_Array1OfReal knots(1, 5);
  TColStd_Array1OfInteger mults(1, 5);
  for (int k = 1; k <= 5; ++k) {
    knots(k) = 0.25 * (k - 1);
    mults(k) = k == 1 || k == 5 ? 4 : 1;
  }
  const Handle(Geom_Surface) plain = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  const Handle(Geom_Surface) rational = new Geom_BSplineSurface(poles, weights, knots, knots, mults, mults, 3, 3);
  // Periodic in u: five poles around, knots 0 to 5 of multiplicity one.
  TColgp_Array2OfPnt ring(1, 5, 1, 7);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 7; ++j)
      ring(i, j) = gp_Pnt(4 * std::cos(1.2566 * i), 4 * std::sin(1.2566 * i), j + (i == 3 ? 2.0 : 0.0));
  TColStd_Array1OfReal around(1, 6);
  TColStd_Array1OfInteger once(1, 6);
  for (int k = 1; k <= 6; ++k) {
    around(k) = k - 1;
    once(k) = 1;
  }
  const Handle(Geom_Surface) periodic = new Geom_BSplineSurface(ring, around, knots, once, mults, 3, 3, true, false);
  // A pole not a number first: the modeller's bounding passes over it.
  Handle(Geom_BSplineSurface) unfinite = Handle(Geom_BSplineSurface)::DownCast(plain->Copy());
  unfinite->SetPole(1, 1, gp_Pnt(std::nan(""), 0, 0));
  const double near = Precision::PConfusion();
  struct Case {
    const char* name;
    Handle(Geom_Surface) surface;
    std::array<double, 4> box;
  };
  const Case cases[] = {
      {"whole", plain, {0, 1, 0, 1}},
      {"whole, rational", rational, {0, 1, 0, 1}},
      {"whole, periodic", periodic, {0, 5, 0, 1}},
      {"beyond within the confusion", plain, {-0.5 * near, 1 + 0.5 * near, -0.5 * near, 1 + 0.9 * near}},
      {"beyond by more", plain, {0, 1, 0, 1 + 10 * near}},
      {"before the start by more", rational, {-10 * near, 1, 0, 1}},
      {"inside by a hair", plain, {1e-12, 1, 0, 1}},
      {"inside at the end by a hair", rational, {0, 1, 0, 1 - 1e-12}},
      {"inside by knot spans", plain, {0.3, 0.6, 0.1, 0.9}},
      {"inside, periodic", periodic, {1.5, 3.5, 0, 1}},
      {"whole, a pole not a number", unfinite, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(c.surface, 1e-7).Face();
    const platform::geometry::FaceUVBox uvBox = [&c](const TopoDS_Face&, double box[4]) {
      std::copy(c.box.begin(), c.box.end(), box);
      return true;
    };
    // Each box holds a point already, as a body's box does after its first face.
    Bnd_Box expected;
    expected.Add(gp_Pnt(2, 2, 0.5));
    BndLib_AddSurface::Add(GeomAdaptor_Surface(c.surface, c.box[0], c.box[1], c.box[2], c.box[3]),
                           BRep_Tool::Tolerance(face), expected);
    ASSERT_FALSE(expected.IsVoid());
    double e[6];
    expected.Get(e[0], e[1], e[2], e[3], e[4], e[5]);
    for (VectorPath path : VectorPathsHere()) {
      SCOPED_TRACE(PathName(path));
      platform::geometry::ScopedVectorPath on(path);
      Bnd_Box got;
      got.Add(gp_Pnt(2, 2, 0.5));
      platform::geometry::AddShapeBox(face, &uvBox, got);
      double g[6];
      got.Get(g[0], g[1], g[2], g[3], g[4], g[5]);
      for (int k = 0; k < 6; ++k) EXPECT_EQ(g[k], e[k]) << k;
      EXPECT_EQ(got.GetGap(), expected.GetGap());
    }
  }
}

// The bits of a box's corners without its gap, and of the gap, so that -0 and +0 (and the
// payloads of NaNs) tell apart: the modeller gives no face a tolerance below its confusion, and
// the gap would hide the sign of a corner at 0.
std::array<std::uint64_t, 7> CornerBits(Bnd_Box box) {
  double c[7];
  c[6] = box.GetGap();
  box.SetGap(0.0);
  box.Get(c[0], c[1], c[2], c[3], c[4], c[5]);
  std::array<std::uint64_t, 7> bits;
  std::memcpy(bits.data(), c, sizeof c);
  return bits;
}

// A whole B-spline face is bounded by its poles on every path this processor has to the plain loop's box bit for bit,
// and to the modeller's own: poles of mixed signs on grids of 2 to 11 poles a row (every
// remainder of the walks' groups of two and four poles), bounds at -0 and +0 with either met
// first, in an even or an odd place, huge and tiny values; and a pole not a number or infinite in
// x, y or z, first, in the middle or last, where the walk gives the face to the modeller's
// bounding instead, which passes over a pole not a number unless it starts an empty box.
TEST(BrepText, TheBodyCheckBoundsWholeBSplineFacesByTheirPolesOnEveryPath) {
  // Numbers of both signs, from a fixed sequence.
  unsigned seed = 12345;
  auto next = [&seed](double scale) {
    seed = seed * 1103515245u + 12345u;
    return scale * (static_cast<double>((seed >> 8) % 20001) / 1000.0 - 10.0);
  };
  auto grid = [&](int rows, int columns, double scale) {
    TColgp_Array2OfPnt poles(1, rows, 1, columns);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j) poles(i, j) = gp_Pnt(next(scale), next(scale), next(scale));
    return poles;
  };
  struct Case {
    std::string name;
    TColgp_Array2OfPnt poles;
  };
  std::vector<Case> cases;
  for (auto [rows, columns] : std::vector<std::pair<int, int>>{
           {2, 2}, {2, 3}, {3, 2}, {2, 9}, {9, 2}, {4, 4}, {5, 5}, {6, 7}, {7, 6}, {3, 8}, {8, 11}, {4, 10}})
    cases.push_back({"mixed signs, " + std::to_string(rows) + " x " + std::to_string(columns), grid(rows, columns, 1.0)});
  // Bounds at 0: x at or above it, y at or below it, z all zeros of both signs.
  const double zeros[2] = {-0.0, +0.0};
  for (int firstSign = 0; firstSign < 2; ++firstSign)
    for (auto [rows, columns, first, second] : std::vector<std::array<int, 4>>{{5, 7, 2, 20}, {4, 6, 5, 6}, {3, 5, 1, 14}}) {
      TColgp_Array2OfPnt poles = grid(rows, columns, 1.0);
      for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) {
          const int at = (i - 1) * columns + (j - 1);
          gp_Pnt& p = poles(i, j);
          p.SetX(std::abs(p.X()) + 0.5);
          p.SetY(-std::abs(p.Y()) - 0.5);
          p.SetZ(zeros[(at + firstSign) % 2]);
          if (at == first || at == second) {
            p.SetX(zeros[(firstSign + (at == second)) % 2]);
            p.SetY(zeros[(firstSign + (at == second)) % 2]);
          }
        }
      cases.push_back({std::string("zero bounds, ") + (firstSign ? "+0" : "-0") + " first at " + std::to_string(first) +
                           " of " + std::to_string(rows * columns),
                       poles});
    }
  {
    TColgp_Array2OfPnt poles = grid(5, 7, 1.0);
    const double huge = std::numeric_limits<double>::max(), tiny = std::numeric_limits<double>::denorm_min();
    poles(2, 3).SetX(huge);
    poles(4, 6).SetX(-1e300);
    poles(5, 7).SetY(-huge);
    for (int j = 1; j <= 7; ++j) {
      poles(3, j).SetZ(j % 2 ? tiny * j : -tiny * j);
      poles(1, j).SetY(2.2250738585072014e-308 * (j - 4));
    }
    cases.push_back({"huge and tiny", poles});
    TColgp_Array2OfPnt small = grid(4, 5, 1e-300);
    cases.push_back({"all tiny", small});
  }
  // A coordinate not finite, in turn in each place.
  const double unfinite[3] = {std::nan(""), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
  for (int k = 0; k < 3; ++k)
    for (double value : unfinite)
      for (auto [i, j, place] : std::vector<std::tuple<int, int, const char*>>{{1, 1, "first"}, {3, 4, "middle"}, {5, 7, "last"}}) {
        TColgp_Array2OfPnt poles = grid(5, 7, 1.0);
        poles(i, j).SetCoord(k + 1, value);
        cases.push_back({std::string("xyz").substr(k, 1) + " " + std::to_string(value) + " " + place, poles});
      }
  const platform::geometry::FaceUVBox uvBox = [](const TopoDS_Face& face, double box[4]) {
    BRep_Tool::Surface(face)->Bounds(box[0], box[1], box[2], box[3]);
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(OneSpanSurface(c.poles), 1e-7).Face();
    Bnd_Box plain;
    {
      platform::geometry::ScopedVectorPath on(VectorPath::kPlain);
      platform::geometry::AddShapeBox(face, &uvBox, plain);
    }
    ASSERT_FALSE(plain.IsVoid());
    Bnd_Box modeller;
    BRepBndLib::Add(face, modeller, false);
    EXPECT_EQ(CornerBits(plain), CornerBits(modeller));
    for (VectorPath path : VectorPathsHere()) {
      SCOPED_TRACE(PathName(path));
      platform::geometry::ScopedVectorPath on(path);
      Bnd_Box got;
      platform::geometry::AddShapeBox(face, &uvBox, got);
      EXPECT_EQ(CornerBits(got), CornerBits(plain));
      EXPECT_EQ(platform::geometry::CheckBodyShape(face, false, uvBox), platform::geometry::CheckBodyShape(face, false))
          << "the verdict over the kept boxes is the one over boxes worked out again";
    }
  }
}

}  // namespace
}  // namespace halvory::test
