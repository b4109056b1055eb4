// A solid split by a sheet (IOperations subtract with a sheet tool) at any size of the model:
// small electronic parts in metres (a few thousandths) and in millimetres, and Open CASCADE's
// models. Both halves come back with the whole volume, every face of the body is found again
// on the pieces with all of its area, pieces of one face are one face again on each side and
// faces that were apart stay apart; a split that would lose volume is refused.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <cmath>
#include <map>
#include <string>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "samples/SmallParts.h"

namespace halvory::test {
namespace {

TopoDS_Shape Scaled(const TopoDS_Shape& shape, double factor) {
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), factor);
  return BRepBuilderAPI_Transform(shape, scale, true).Shape();
}

// Numbers the body's faces 1, 2, ... and answers their areas by number.
std::map<long, double> NumberFaces(IBody2* body) {
  std::map<long, double> areas;
  long id = 1;
  for (const ComPtr<IFace2>& face : Faces(body)) {
    face->SetFaceId(id);
    face->GetArea(&areas[id]);
    ++id;
  }
  return areas;
}

// A square sheet in the plane through the point with the normal (x or y), `half` to each side.
ComPtr<IBody2> SheetThrough(const gp_Pnt& p, bool normalX, double half) {
  std::vector<double> corners;
  for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
    if (normalX)
      corners.insert(corners.end(), {p.X(), p.Y() + a * half, p.Z() + b * half});
    else
      corners.insert(corners.end(), {p.X() + a * half, p.Y(), p.Z() + b * half});
  }
  ComPtr<IBody2> sheet;
  EXPECT_EQ(platform::PolygonSheet(corners, sheet.Put()), S_OK);
  return sheet;
}

struct SplitOutcome {
  long count = -1, error = -1;
  std::vector<ComPtr<IBody2>> pieces;
};

SplitOutcome Split(IBody2* body, IBody2* sheet) {
  SplitOutcome out;
  IBody2* raw[10] = {};
  EXPECT_EQ(body->IOperations(HOST_BOOLEAN_SUBTRACT, sheet, 10, raw, &out.count, &out.error), S_OK);
  for (long i = 0; i < std::min(out.count, 10L); ++i) out.pieces.push_back(ComPtr<IBody2>::Attach(raw[i]));
  return out;
}

struct SplitCase {
  const char* name;
  TopoDS_Shape (*shape)();  // in millimetres
  bool normalX;
};

// Each part is split across and along, in metres and in millimetres: it is built once, and every
// case splits a scaled copy of it.
const TopoDS_Shape& PartOf(const SplitCase& c) {
  static std::map<TopoDS_Shape (*)(), TopoDS_Shape> built;
  auto it = built.find(c.shape);
  if (it == built.end()) it = built.emplace(c.shape, c.shape()).first;
  return it->second;
}

class BodySplit : public ::testing::TestWithParam<std::tuple<SplitCase, double>> {};

TEST_P(BodySplit, BothHalvesKeepTheVolumeAndEveryFaceWithItsArea) {
  const auto& [c, metresPerUnit] = GetParam();
  ComPtr<IBody2> body = BodyOf(Scaled(PartOf(c), metresPerUnit));
  const double volume = Volume(body.Get());
  const std::map<long, double> areas = NumberFaces(body.Get());
  double box[6];
  body->IGetBodyBox(box);
  const gp_Pnt middle((box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2);
  const double size = std::hypot(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  ComPtr<IBody2> sheet = SheetThrough(c.normalX ? gp_Pnt(0, middle.Y(), middle.Z()) : gp_Pnt(middle.X(), 0, middle.Z()),
                                      c.normalX, size);
  const SplitOutcome split = Split(body.Get(), sheet.Get());
  ASSERT_EQ(split.error, HOST_BOOLEAN_OK);
  ASSERT_EQ(split.count, 2) << "a plane through the middle cuts the part in two";
  ASSERT_EQ(split.pieces.size(), 2u);
  double sum = 0;
  std::map<long, double> found;
  for (const ComPtr<IBody2>& piece : split.pieces) {
    sum += Volume(piece.Get());
    std::map<long, int> onPiece;
    for (const ComPtr<IFace2>& face : Faces(piece.Get())) {
      long id = 0;
      face->GetFaceId(&id);
      if (id == 0) continue;  // the cut
      double area = 0;
      face->GetArea(&area);
      found[id] += area;
      EXPECT_EQ(++onPiece[id], 1) << "face " << id << " is one face on each side";
    }
  }
  EXPECT_NEAR(sum, volume, 1e-9 * volume);
  for (const auto& [id, area] : areas) {
    ASSERT_TRUE(found.count(id)) << "face " << id << " is lost";
    EXPECT_NEAR(found[id], area, 1e-7 * area) << "face " << id;
  }
}

const SplitCase kSplitCases[] = {
    {"ChipAcross", samples::ChipJumper, true},
    {"ChipAlong", samples::ChipJumper, false},
    {"HeaderAcross", samples::PinHeader, true},
    {"HeaderAlong", samples::PinHeader, false},
    {"Sot23Across", samples::Sot23, true},
    {"Sot23Along", samples::Sot23, false},
    {"Eyelet", samples::FlangedEyelet, true},
    {"PumpNutAt3mm",
     [] {
       const TopoDS_Shape nut = DataSolid("occ/Pump_Nut.brep");
       GProp_GProps props;
       BRepGProp::VolumeProperties(nut, props);
       gp_Trsf centre;
       centre.SetTranslation(gp_Vec(props.CentreOfMass().XYZ()).Reversed());
       return Scaled(BRepBuilderAPI_Transform(nut, centre, true).Shape(), 0.05);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(SmallParts, BodySplit,
                         ::testing::Combine(::testing::ValuesIn(kSplitCases), ::testing::Values(0.001, 1.0)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) < 1 ? "InMetres" : "InMillimetres");
                         });

// Open CASCADE's bottle cut along its middle plane y = 0, through the edges where its profile's
// halves meet: the modeller keeps one half of the body. That is no answer: either both halves
// with the whole volume, or the split fails and the body stays as it was.
TEST(BodySplitVolume, ASplitThatLosesVolumeIsAFailureAndLeavesTheBody) {
  for (double metresPerUnit : {0.001 * 3 / 70, 0.001}) {
    SCOPED_TRACE(metresPerUnit);
    ComPtr<IBody2> body = BodyOf(Scaled(DataSolid("occ/bottle.brep"), metresPerUnit));
    const double volume = Volume(body.Get());
    const long faces = FaceCount(body.Get());
    ComPtr<IBody2> sheet = SheetThrough(gp_Pnt(0, 0, 0.035 * metresPerUnit * 1000), false, 200 * metresPerUnit);
    const SplitOutcome split = Split(body.Get(), sheet.Get());
    if (split.error == HOST_BOOLEAN_OK) {
      ASSERT_EQ(split.count, 2);
      EXPECT_NEAR(Volume(split.pieces[0].Get()) + Volume(split.pieces[1].Get()), volume, 1e-4 * volume);
    } else {
      EXPECT_EQ(split.error, HOST_BOOLEAN_FAILED);
      EXPECT_EQ(split.count, 0);
      EXPECT_TRUE(split.pieces.empty());
      EXPECT_NEAR(Volume(body.Get()), volume, 1e-12 * volume) << "the body is as it was";
      EXPECT_EQ(FaceCount(body.Get()), faces);
    }
  }
}

}  // namespace
}  // namespace halvory::test
