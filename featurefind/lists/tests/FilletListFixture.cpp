/*
 * Works out with Open CASCADE the volumes and boxes that the fillet and scale samples should have.
 * RoundedOff and FullRoundOff return the material a rounding removes from one post, and
 * SampleVolume subtracts these amounts from the plate and its posts. OcctScaledBlock runs the
 * block through a list of scales, each applied to the result of the one before.
 */
#include "featurefind/lists/tests/FilletListFixture.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_GTrsf.hxx>
#include <gtest/gtest.h>

namespace halvory::test {

namespace {

TopoDS_Shape PieceBox(const fr::Box& b) {
  return BRepPrimAPI_MakeBox(gp_Pnt(b.x0, b.y0, b.z0), b.dx, b.dy, b.dz).Shape();
}

}  // namespace

namespace occt_fillets {

double RoundedOff(int k, double r1, double r2) {
  const fr::Box b = frf::Post(k);
  const TopoDS_Shape post = PieceBox(b);
  TopoDS_Edge edge;
  for (TopExp_Explorer e(post, TopAbs_EDGE); e.More(); e.Next()) {
    GProp_GProps line;
    BRepGProp::LinearProperties(e.Current(), line);
    const gp_Pnt mid = line.CentreOfMass();
    // The centre of mass of a straight edge is its midpoint. Only the edge shared by front and top
    // has its midpoint at both the front y and the top z.
    if (std::abs(mid.Y() - b.y0) < 1e-9 && std::abs(mid.Z() - (b.z0 + b.dz)) < 1e-9) edge = TopoDS::Edge(e.Current());
  }
  EXPECT_FALSE(edge.IsNull());
  BRepFilletAPI_MakeFillet fillet(post);
  // The box is symmetric about the middle of this edge, so the volume is the same whichever end
  // takes r1.
  fillet.Add(r1, r2, edge);
  fillet.Build();
  EXPECT_TRUE(fillet.IsDone());
  return b.dx * b.dy * b.dz - CheckedShapeVolume(fillet.Shape());
}

double FullRoundOff(int k) {
  const fr::Box b = frf::Post(k, frf::kRoundPostDepth);
  // The cylinder touches front, back and top. For a depth of 6 the radius is 3 and the axis lies 3
  // below the top, level with the top of the lowered box.
  const double r = b.dy / 2;
  const TopoDS_Shape lower = BRepPrimAPI_MakeBox(gp_Pnt(b.x0, b.y0, b.z0), b.dx, b.dy, b.dz - r).Shape();
  const TopoDS_Shape round =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(b.x0, b.y0 + r, b.z0 + b.dz - r), gp_Dir(1, 0, 0)), r, b.dx).Shape();
  // Fusing counts the lower half of the cylinder, which lies inside the box, only once.
  BRepAlgoAPI_Fuse fused(lower, round);
  EXPECT_TRUE(fused.IsDone());
  return b.dx * b.dy * b.dz - CheckedShapeVolume(fused.Shape());
}

}  // namespace occt_fillets

ScaledBlock OcctScaledBlock(const std::vector<frsc::ScaleSample>& scales) {
  TopoDS_Shape shape = PieceBox(frsc::kBlock);
  for (const frsc::ScaleSample& s : scales) {
    gp_Pnt centre(0, 0, 0);
    // The centroid is taken from the shape as scaled so far, so the order of the scales matters.
    // Values other than 0 and 2 scale about the origin.
    if (s.about == 0) {
      GProp_GProps props;
      BRepGProp::VolumeProperties(shape, props);
      centre = props.CentreOfMass();
    } else if (s.about == 2) {
      centre = gp_Pnt(frsc::kFrameOrigin[0], frsc::kFrameOrigin[1], frsc::kFrameOrigin[2]);
    }
    const double k[3] = {s.factor[0], s.uniform ? s.factor[0] : s.factor[1], s.uniform ? s.factor[0] : s.factor[2]};
    // p' = K (p - c) + c.
    gp_GTrsf t;
    t.SetVectorialPart(gp_Mat(k[0], 0, 0, 0, k[1], 0, 0, 0, k[2]));
    // With a centre at 10 and a factor of 2 the shift is -10: the point 10 stays put and 12 moves
    // to 14.
    t.SetTranslationPart(gp_XYZ(centre.X() * (1 - k[0]), centre.Y() * (1 - k[1]), centre.Z() * (1 - k[2])));
    BRepBuilderAPI_GTransform scaled(shape, t, Standard_True);
    EXPECT_TRUE(scaled.IsDone());
    shape = scaled.Shape();
  }
  ScaledBlock out{};
  out.volume = CheckedShapeVolume(shape);
  Bnd_Box box;
  // The two flags leave out triangulation and shape tolerance, so the box follows the exact
  // geometry.
  BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
  box.Get(out.low[0], out.low[1], out.low[2], out.high[0], out.high[1], out.high[2]);
  return out;
}

double FilletListTest::SampleVolume(const std::vector<std::pair<std::string, double>>& changed) {
  double volume = frf::kPlateLength * frf::kPlateWidth * frf::kPlateThickness;
  // The post under a full round has its own depth, even when that fillet is suppressed.
  int roundPost = -1;
  for (const frf::FilletSample& f : frf::Fillets())
    if (f.type == 3) roundPost = f.posts.front();
  for (int k = 0; k < frf::kPostCount; ++k) {
    const fr::Box b = frf::Post(k, k == roundPost ? frf::kRoundPostDepth : frf::kPostDepth);
    volume += b.dx * b.dy * b.dz;
  }
  // A changed amount replaces the fillet's own: if it took off 5 and 8 is given, 8 is subtracted.
  auto takenOff = [&](const std::string& name, double own) {
    for (const auto& [n, v] : changed)
      if (n == name) return v;
    return own;
  };
  for (const frf::FilletSample& f : frf::Fillets()) {
    if (f.suppressed) continue;
    double off = 0.0;
    if (f.type == 3) off = occt_fillets::FullRoundOff(f.posts.front());
    // A post without a radius of its own in the items uses the fillet's common radius.
    for (size_t j = 0; j < f.posts.size() && f.type != 3; ++j)
      off += occt_fillets::RoundedOff(f.posts[j], j < f.items.size() ? f.items[j] : f.radius);
    volume -= takenOff(f.name, off);
  }
  for (const frf::VarFilletSample& v : frf::VarFillets()) {
    if (v.suppressed) continue;
    double off = 0.0;
    // Entries pair with posts by index, so there must be at least as many entries as posts.
    for (size_t j = 0; j < v.posts.size(); ++j)
      off += occt_fillets::RoundedOff(v.posts[j], v.entries[j].first, v.entries[j].second);
    volume -= takenOff(v.name, off);
  }
  return volume;
}

}  // namespace halvory::test
