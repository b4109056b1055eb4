// The modeller's operations on several bodies or faces: the two-list split, surface
// replacement, outlines, offset bodies, bodies from a document's selection; the packed B-spline
// conversions of curves; showing a body in a document; the edge's parameter-sense request.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include "platform/com/Variant.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModeler.h"
#include "platform/win/RequestLog.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {

namespace requestlog = platform::requestlog;

// Each caller gets its own modeler. The check is EXPECT because gtest's ASSERT macros need a
// function that returns void, so a failed creation is reported here and the pointer is returned as
// it stands.
ComPtr<IModeler> Modeler() {
  ComPtr<IModeler> modeler;
  EXPECT_EQ(platform::CreateModeler(modeler.Put()), S_OK);
  return modeler;
}

// Starts from -1, which no real area can equal, so a GetArea call that writes nothing makes the
// caller's comparison fail instead of passing by chance.
double Area(IFace2* face) {
  double a = -1;
  face->GetArea(&a);
  return a;
}

// ---- two-list operation ----------------------------------------------------------------

struct TwoList {
  // The starting values are ones a successful call does not leave behind. The tests expect done to
  // be 1 on success, so -1 means "never written" here and must not be read as true.
  HRESULT hr = E_FAIL;
  VARIANT_BOOL done = -1;
  long counts[4] = {-1, -1, -1, -1};
  // Indexed like counts: 0 is A minus B, 1 the common part, 2 B minus A, 3 the intersection curves
  // as wire bodies.
  std::vector<ComPtr<IBody2>> groups[4];
};

// Runs the operation and then fetches its results in a second call. That call is given no bodies,
// so the modeler itself holds the results in between: both calls must go to the same modeler, with
// no other two-list operation between them. The counts from the first call size the arrays for the
// second.
TwoList RunTwoList(IModeler* modeler, std::vector<IUnknown*> a, std::vector<IUnknown*> b,
                   long option) {
  TwoList r;
  r.hr = modeler->ITwoListOperation(static_cast<long>(a.size()), a.data(),
                                    static_cast<long>(b.size()), b.data(), option, r.counts,
                                    &r.done);
  // The groups stay empty on this path, so callers check hr or done before they index into them.
  if (r.hr != S_OK || r.done != 1) return r;
  // Each array one entry longer than its count, as callers size them.
  std::vector<IUnknown*> arrays[4];
  // The spare slot stays null and shows an overrun when it is checked below. It also gives an
  // empty group a real array, because a vector of one entry has storage while an empty one may
  // return null from data().
  for (int k = 0; k < 4; ++k) arrays[k].assign(r.counts[k] + 1, nullptr);
  EXPECT_EQ(modeler->IGetTwoListResults(r.counts, arrays[0].data(), arrays[1].data(),
                                        arrays[2].data(), arrays[3].data()),
            S_OK);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(arrays[k][r.counts[k]], nullptr);
    for (long i = 0; i < r.counts[k]; ++i) {
      // Two references are in play: the one the array slot received and the one QueryInterface
      // adds. Attach adopts the second without adding another, and Release gives back the first,
      // so afterwards the group is the single owner on this side.
      IBody2* body = nullptr;
      EXPECT_EQ(arrays[k][i]->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&body)),
                S_OK);
      r.groups[k].push_back(ComPtr<IBody2>::Attach(body));
      arrays[k][i]->Release();
    }
  }
  return r;
}

double TotalVolume(const std::vector<ComPtr<IBody2>>& bodies) {
  double v = 0;
  for (auto& b : bodies) v += Volume(b.Get());
  return v;
}

// Adds up the edge lengths over all the wires, so the result does not depend on how the curves are
// divided into wires or edges. That lets it be compared with a section computed separately.
double WireLength(const std::vector<ComPtr<IBody2>>& wires) {
  double total = 0;
  for (auto& w : wires)
    for (auto& e : Edges(w.Get())) {
      double l = 0;
      EXPECT_EQ(e->GetLength(&l), S_OK);
      total += l;
    }
  return total;
}

TEST(TwoListOperation, OverlappingBoxesSplitIntoThreeRegionsAndTheirSection) {
  ComPtr<IModeler> modeler = Modeler();
  ComPtr<IBody2> a = BodyOf(BoxShape(2, 2, 2));
  ComPtr<IBody2> b = Moved(a.Get(), 1, 0.5, 0.5);
  ASSERT_TRUE(a && b);
  // The ids are set after b was made from a, so b's faces cannot have picked up the 7. Marking
  // before the move would blur the check below on which faces came from A.
  for (auto& f : Faces(a.Get())) f->SetFaceId(7);
  TwoList r = RunTwoList(modeler.Get(), {a.Get()}, {b.Get()},
                         HOST_TWO_LIST_REGIONS | HOST_TWO_LIST_CURVES);
  ASSERT_EQ(r.hr, S_OK);
  // The boxes overlap over x 1 to 2, y 0.5 to 2 and z 0.5 to 2. That is 2.25 in common and leaves
  // 5.75 for each of the other two regions.
  ASSERT_EQ(r.done, 1);
  // A minus B, A and B, B minus A: 8 - 1.5 x 1.5 x 1 each side of the 1.5 overlap block.
  const double common = 1 * 1.5 * 1.5;
  EXPECT_NEAR(TotalVolume(r.groups[0]), 8 - common, 1e-9);
  EXPECT_NEAR(TotalVolume(r.groups[1]), common, 1e-9);
  EXPECT_NEAR(TotalVolume(r.groups[2]), 8 - common, 1e-9);
  // The intersection curves, against OCCT's own section of the two boxes.
  TopoDS_Shape moved = BoxShape(2, 2, 2);
  // The same translation that b was given, so the reference section cuts the same two boxes.
  // LinearProperties reports total edge length as Mass. The curve is made of the six overlap-block
  // edges that touch neither box's own corner: 2 x (1 + 1.5 + 1.5) = 8.
  gp_Trsf t;
  t.SetTranslation(gp_Vec(1, 0.5, 0.5));
  moved.Move(TopLoc_Location(t));
  BRepAlgoAPI_Section section(BoxShape(2, 2, 2), moved);
  GProp_GProps props;
  BRepGProp::LinearProperties(section.Shape(), props);
  // Has to be an ASSERT, since the first wire is indexed a few lines down.
  ASSERT_GT(r.counts[3], 0);
  EXPECT_NEAR(WireLength(r.groups[3]), props.Mass(), 1e-9);
  long type = -1;
  r.groups[3][0]->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_WIRE);
  // A's face ids follow onto the pieces cut from A; faces made by B carry none.
  bool sawMarked = false, sawUnmarked = false;
  // A minus B keeps A's six faces, three of them notched, and gains three more where B's corner
  // cut in. So both kinds of face must turn up in this one piece.
  for (auto& f : Faces(r.groups[0][0].Get())) {
    long id = -1;
    f->GetFaceId(&id);
    (id == 7 ? sawMarked : sawUnmarked) = true;
  }
  EXPECT_TRUE(sawMarked);
  EXPECT_TRUE(sawUnmarked);
  // Neither list changed.
  EXPECT_NEAR(Volume(a.Get()), 8, 1e-9);
  EXPECT_NEAR(Volume(b.Get()), 8, 1e-9);
}

TEST(TwoListOperation, RealModelRegionsAddUpAndOptionsChooseGroups) {
  ComPtr<IModeler> modeler = Modeler();
  ComPtr<IBody2> crank = BodyOf(DataSolid("occ/CrankArm.brep"));
  ASSERT_TRUE(crank);
  double box[6];
  crank->IGetBodyBox(box);
  // The box is stored as three minima followed by three maxima, so entries i and i + 3 belong to
  // one axis. The cutter starts at the middle in x and reaches 1 past the box on its other sides,
  // which takes the whole upper half and keeps its other faces clear of the crank's.
  const double mid[3] = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
  ComPtr<IBody2> cutter = BodyOf(
      BRepPrimAPI_MakeBox(gp_Pnt(mid[0], box[1] - 1, box[2] - 1), gp_Pnt(box[3] + 1, box[4] + 1,
                                                                         box[5] + 1))
          .Shape());
  TwoList r = RunTwoList(modeler.Get(), {crank.Get()}, {cutter.Get()}, HOST_TWO_LIST_REGIONS);
  ASSERT_EQ(r.done, 1);
  EXPECT_EQ(r.counts[3], 0);
  const double whole = Volume(crank.Get());
  // The exact regions of the crank are not known, so the test relies on sums: A minus B plus the
  // common part must give the crank back, and the common part plus B minus A the cutter. The
  // tolerance scales with the crank's volume.
  EXPECT_NEAR(TotalVolume(r.groups[0]) + TotalVolume(r.groups[1]), whole, 1e-7 * whole);
  EXPECT_NEAR(TotalVolume(r.groups[1]) + TotalVolume(r.groups[2]), Volume(cutter.Get()),
              1e-7 * whole);
  // With curves alone requested, the three region counts must be zero, not left unset. This run
  // also replaces the results the modeler holds, and the fetch below reads those.
  r = RunTwoList(modeler.Get(), {crank.Get()}, {cutter.Get()}, HOST_TWO_LIST_CURVES);
  ASSERT_EQ(r.done, 1);
  EXPECT_EQ(r.counts[0] + r.counts[1] + r.counts[2], 0);
  EXPECT_GT(r.counts[3], 0);

  // Groups larger than the caller's arrays: only what fits, S_FALSE.
  const long small[4] = {0, 0, 0, 1};
  // The results were already fetched once inside RunTwoList, so this also shows that fetching does
  // not use them up. Null arrays are accepted for the groups whose count is 0, and the second slot
  // must stay null because the count for wires is 1.
  IUnknown* one[2] = {};
  EXPECT_EQ(modeler->IGetTwoListResults(small, nullptr, nullptr, nullptr, one), r.counts[3] > 1
                                                                                  ? S_FALSE
                                                                                  : S_OK);
  ASSERT_NE(one[0], nullptr);
  EXPECT_EQ(one[1], nullptr);
  one[0]->Release();

  // A missing array for a later group refuses the call before anything is handed out.
  r = RunTwoList(modeler.Get(), {crank.Get()}, {cutter.Get()}, HOST_TWO_LIST_REGIONS | HOST_TWO_LIST_CURVES);
  // Both the first and the last group must have something in them. Otherwise the refusal below
  // would not show that the arrays are checked ahead of the copying.
  ASSERT_EQ(r.done, 1);
  ASSERT_GT(r.counts[0], 0);
  ASSERT_GT(r.counts[3], 0);
  // The first array is usable and the last, which needs one entry, is null. If arrays were filled
  // in turn, first[0] would already hold a reference when the error came back, and the caller
  // would not know to release it.
  const long firstAndLast[4] = {1, 0, 0, 1};
  IUnknown* first[1] = {};
  EXPECT_EQ(modeler->IGetTwoListResults(firstAndLast, first, nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(first[0], nullptr);
}

TEST(TwoListOperation, BadListsAreRefused) {
  ComPtr<IModeler> modeler = Modeler();
  ComPtr<IBody2> a = BodyOf(BoxShape());
  ComPtr<IFace2> face = Faces(a.Get())[0];
  long counts[4];
  VARIANT_BOOL done = -1;
  IUnknown* body[1] = {a.Get()};
  IUnknown* notBody[1] = {face.Get()};
  // Three separate refusals: an empty second list, a face where a body is needed, and an option of
  // 0, which asks for no group at all. None of them may write done, so it still holds -1
  // afterwards.
  EXPECT_EQ(modeler->ITwoListOperation(1, body, 0, nullptr, 3, counts, &done), E_INVALIDARG);
  EXPECT_EQ(modeler->ITwoListOperation(1, body, 1, notBody, 3, counts, &done), E_INVALIDARG);
  EXPECT_EQ(modeler->ITwoListOperation(1, body, 1, body, 0, counts, &done), E_INVALIDARG);
  EXPECT_EQ(done, -1);
  requestlog::Scope log;
  // The failure is chosen by interface and method name. It comes back as E_FAIL, which keeps it
  // apart from the E_INVALIDARG of the argument checks above.
  requestlog::InjectFailure("IModeler::ITwoListOperation");
  EXPECT_EQ(modeler->ITwoListOperation(1, body, 1, body, 3, counts, &done), E_FAIL);
}

// ---- replace face surfaces -------------------------------------------------------------

ComPtr<IFace2> FaceAtZ(IBody2* body, double z) {
  // Both the lowest and the highest z of the face's box must match, so a side face that merely
  // reaches up to z is passed over. The first match wins, and null means no face lies flat at that
  // height, which callers test for.
  for (auto& f : Faces(body)) {
    double b[6];
    f->IGetBox(b);
    if (std::abs(b[2] - z) < 1e-9 && std::abs(b[5] - z) < 1e-9) return f;
  }
  return nullptr;
}

// The z component of a face's outward normal (its surface's normal, turned by its sense).
double FaceNormalZ(IFace2* face) {
  ComPtr<ISurface> s = SurfaceOf(face);
  double range[12] = {}, values[6] = {};
  // The range begins with the u limits and then the v limits, so the evaluation point is the
  // middle of the surface. With no derivatives requested, values holds the point followed by the
  // normal, which puts the normal's z at index 5. On a plane, any point would give the same
  // answer.
  s->IParameterization(range);
  s->IEvaluate((range[0] + range[1]) / 2, (range[2] + range[3]) / 2, 0, 0, values);
  VARIANT_BOOL opposite = 0;
  face->FaceInSurfaceSense(&opposite);
  return opposite ? -values[5] : values[5];
}

ComPtr<ISurface> Plane(IModeler* modeler, double z, double nz) {
  const double root[3] = {0.3, 0.2, z}, normal[3] = {0, 0, nz};
  ComPtr<ISurface> s;
  EXPECT_EQ(modeler->ICreatePlanarSurface(root, normal, s.Put()), S_OK);
  return s;
}

// The three vectors run in parallel and only the number of faces is passed on, so they must have
// equal lengths. Geometry that does not fit is still S_OK with done 0. Bad arguments give an error
// code and leave done at -1, which is how the tests tell the two apart.
VARIANT_BOOL Replace(IModeler* modeler, std::vector<IFace2*> faces,
                     std::vector<ISurface*> surfaces, std::vector<long> flags,
                     HRESULT expect = S_OK) {
  VARIANT_BOOL done = -1;
  EXPECT_EQ(modeler->IReplaceFaceSurfaces(static_cast<long>(faces.size()), faces.data(),
                                          surfaces.data(), flags.data(), 1e-4, &done),
            expect);
  return done;
}

TEST(ReplaceFaceSurfaces, APlaneFacingEitherWayKeepsTheSolid) {
  ComPtr<IModeler> modeler = Modeler();
  struct Case {
    const char* what;
    double z, nz;
    long flag;
    bool done;
  };
  // Flag 0 keeps the side the face shows, whichever way the new plane points; flag 1 turns the
  // face over. The last plane is 0.5 above the top edges, far beyond the 1e-4 tolerance that
  // Replace passes.
  const Case cases[] = {
      {"same plane, same normal", 3, 1, 0, true},
      {"same plane, opposite normal", 3, -1, 0, true},
      {"turned over: the solid would be inside out", 3, 1, 1, false},
      {"a plane the edges are not on", 3.5, 1, 0, false},
  };
  for (const Case& c : cases) {
    // Each case needs a new box because an accepted replacement changes the body in place.
    ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
    ComPtr<IFace2> top = FaceAtZ(box.Get(), 3);
    ASSERT_TRUE(top);
    top->SetFaceId(42);
    ComPtr<ISurface> plane = Plane(modeler.Get(), c.z, c.nz);
    EXPECT_EQ(Replace(modeler.Get(), {top.Get()}, {plane.Get()}, {c.flag}), c.done ? 1 : 0)
        << c.what;
    EXPECT_NEAR(Volume(box.Get()), 6, 1e-9) << c.what;
    long valid = 0;
    box->Check(&valid);
    EXPECT_EQ(valid, 1) << c.what;
    // The face is looked up again, not reused, since an accepted replacement may leave a different
    // face object on the body. The id, the area of 1 x 2 and the volume of 1 x 2 x 3 must hold for
    // refused cases as well.
    ComPtr<IFace2> now = FaceAtZ(box.Get(), 3);
    ASSERT_TRUE(now) << c.what;
    long id = 0;
    now->GetFaceId(&id);
    EXPECT_EQ(id, 42) << c.what;
    EXPECT_NEAR(Area(now.Get()), 2, 1e-9) << c.what;
    // The face's surface is now the new plane: its sense flag tells which way it points.
    VARIANT_BOOL opposite = -1;
    now->FaceInSurfaceSense(&opposite);
    // In the second case the face still looks up while its plane now looks down, so the flag
    // becomes 1. In the others the face and its surface agree, either on the new plane or on the
    // box's original one.
    EXPECT_EQ(opposite, c.done && c.nz < 0 ? 1 : 0) << c.what;
  }
}

TEST(ReplaceFaceSurfaces, SheetsTurnOverAndCurvedFacesTakeAnEqualSurface) {
  ComPtr<IModeler> modeler = Modeler();
  ComPtr<IBody2> sheet = BodyOf(RectangleSheetShape());
  ComPtr<IFace2> face = Faces(sheet.Get())[0];
  // The sheet may face up or down to begin with, so the later checks compare against this value
  // and not against a fixed sign.
  const double normalBefore = FaceNormalZ(face.Get());
  ASSERT_NEAR(std::abs(normalBefore), 1, 1e-12);
  ComPtr<ISurface> up = Plane(modeler.Get(), 0, 1);
  // Flag 1 is accepted here although the box refused it: a sheet encloses no volume that could end
  // up inside out.
  ASSERT_EQ(Replace(modeler.Get(), {face.Get()}, {up.Get()}, {1}), 1);
  ComPtr<IFace2> turned = Faces(sheet.Get())[0];
  EXPECT_NEAR(FaceNormalZ(turned.Get()), -normalBefore, 1e-12);
  EXPECT_NEAR(Area(turned.Get()), 12, 1e-9);
  // Turned back with a plane facing down, keeping its side this time.
  ComPtr<ISurface> down = Plane(modeler.Get(), 0, -1);
  // Flag 0 keeps the side the face shows at this point, so its normal stays at -normalBefore even
  // though the plane's own normal has swapped. The sense flag has to take up the difference.
  ASSERT_EQ(Replace(modeler.Get(), {turned.Get()}, {down.Get()}, {0}), 1);
  EXPECT_NEAR(FaceNormalZ(Faces(sheet.Get())[0].Get()), -normalBefore, 1e-12);

  // A cylinder's side put on a copy of its own surface.
  ComPtr<IBody2> cylinder = BodyOf(CylinderShape(1, 2));
  ComPtr<IFace2> side = FirstFaceOfKind(cylinder.Get(), &ISurface::IsCylinder);
  ASSERT_TRUE(side);
  ComPtr<ISurface> same;
  ASSERT_EQ(SurfaceOf(side.Get())->ICopy(same.Put()), S_OK);
  EXPECT_EQ(Replace(modeler.Get(), {side.Get()}, {same.Get()}, {0}), 1);
  EXPECT_NEAR(Volume(cylinder.Get()), 2 * kPi, 1e-9);
  long valid = 0;
  cylinder->Check(&valid);
  EXPECT_EQ(valid, 1);
}

TEST(ReplaceFaceSurfaces, OneRefusedFaceChangesNothingAnywhere) {
  ComPtr<IModeler> modeler = Modeler();
  ComPtr<IBody2> a = BodyOf(BoxShape(1, 2, 3)), b = BodyOf(BoxShape(1, 2, 3));
  ComPtr<IFace2> ta = FaceAtZ(a.Get(), 3), tb = FaceAtZ(b.Get(), 3);
  // The good plane comes first and faces down. Had it been applied before the second face was
  // refused, box a's top would report a sense of 1, so the 0 expected below shows that nothing was
  // applied.
  ComPtr<ISurface> good = Plane(modeler.Get(), 3, -1), off = Plane(modeler.Get(), 4, 1);
  ComPtr<ISurface> kept = SurfaceOf(ta.Get());
  EXPECT_EQ(Replace(modeler.Get(), {ta.Get(), tb.Get()}, {good.Get(), off.Get()}, {0, 0}), 0);
  // Both faces are the same objects on the same surfaces.
  EXPECT_EQ(FaceAtZ(a.Get(), 3).Get(), ta.Get());
  EXPECT_EQ(FaceAtZ(b.Get(), 3).Get(), tb.Get());
  VARIANT_BOOL opposite = -1;
  ta->FaceInSurfaceSense(&opposite);
  EXPECT_EQ(opposite, 0);
  // Bad arguments.
  ComPtr<IBody2> other = BodyOf(BoxShape());
  IUnknown* notFace = other.Get();
  // The cast does not make a face of it. The pointer is still the body's IUnknown, so the call has
  // to identify the object before using any face method on it.
  EXPECT_EQ(Replace(modeler.Get(), {reinterpret_cast<IFace2*>(notFace)}, {good.Get()}, {0},
                    E_INVALIDARG),
            -1);
  EXPECT_EQ(Replace(modeler.Get(), {}, {}, {}, E_INVALIDARG), -1);
}

// The written shape data is a much finer measure than volume or area: changed curves or surfaces
// show up in it even when the solid keeps its size.
std::string BrepText(IBody2* body) {
  std::string text;
  EXPECT_EQ(platform::BodyToBrepText(body, &text), S_OK);
  return text;
}

TEST(ReplaceFaceSurfaces, ABodysShapeDataChangesOnlyWhenItsOwnFacesAreReplaced) {
  ComPtr<IModeler> modeler = Modeler();
  // The same cylinder with its parameters shifted along the axis: the side's edges need new
  // curves on it.
  ComPtr<IBody2> longer =
      BodyOf(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp::DZ()), 1, 4).Shape());
  ComPtr<ISurface> shifted =
      SurfaceOf(FirstFaceOfKind(longer.Get(), &ISurface::IsCylinder).Get());
  // Both planes go in with flag 0. The first lies on the lid's height and faces down, which is
  // allowed; the second is 0.5 too high.
  ComPtr<ISurface> top = Plane(modeler.Get(), 2, -1), above = Plane(modeler.Get(), 2.5, 1);
  struct Case {
    const char* what;
    ISurface* topSurface;  // null: the side alone
    long sideFlag;
    bool done;
  };
  // In the second case the side on its own would be accepted and the lid is what fails, so work
  // already done for the side must not reach the body.
  const Case cases[] = {
      {"turned over: the solid would be inside out", nullptr, 1, false},
      {"the second face's edges are off its plane", above.Get(), 0, false},
      {"accepted", top.Get(), 0, true},
  };
  // Half a cylinder: its side is two faces that meet on the seam line, neither with a seam.
  TopoDS_Shape half = BRepPrimAPI_MakeBox(gp_Pnt(0, -2, -1), gp_Pnt(2, 2, 3)).Shape();
  const TopoDS_Shape halfCylinder = BRepAlgoAPI_Common(CylinderShape(1, 2), half).Shape();
  for (const Case& c : cases) {
    ComPtr<IBody2> body = BodyOf(halfCylinder);
    // The copy is taken before the replacement and its text compared afterwards, so a change made
    // to geometry that both bodies use would be seen.
    ComPtr<IBody2> copy;
    ASSERT_EQ(body->ICopy(copy.Put()), S_OK);
    const std::string bodyBefore = BrepText(body.Get()), copyBefore = BrepText(copy.Get());
    // One of the two side faces is replaced and the other stays on the old surface. The edges
    // between them must then fit both, which is why the new curves matter.
    ComPtr<IFace2> side = FirstFaceOfKind(body.Get(), &ISurface::IsCylinder);
    ComPtr<IFace2> lid = FaceAtZ(body.Get(), 2);
    ASSERT_TRUE(side && lid);
    std::vector<IFace2*> faces = {side.Get()};
    std::vector<ISurface*> surfaces = {shifted.Get()};
    std::vector<long> flags = {c.sideFlag};
    if (c.topSurface) {
      faces.push_back(lid.Get());
      surfaces.push_back(c.topSurface);
      flags.push_back(0);
    }
    EXPECT_EQ(Replace(modeler.Get(), faces, surfaces, flags), c.done ? 1 : 0) << c.what;
    // (Compared as a whole: the texts are long.)
    EXPECT_TRUE(BrepText(copy.Get()) == copyBefore) << c.what << ": the copy is untouched";
    if (c.done) {
      // Guards against a call that reports success without doing anything. The volume is half of
      // the full cylinder's 2 pi.
      EXPECT_FALSE(BrepText(body.Get()) == bodyBefore) << c.what;
      EXPECT_NEAR(Volume(body.Get()), kPi, 1e-9) << c.what;
      for (IBody2* b : {body.Get(), copy.Get()}) {
        long valid = 0;
        b->Check(&valid);
        EXPECT_EQ(valid, 1) << c.what;
      }
    } else {
      EXPECT_TRUE(BrepText(body.Get()) == bodyBefore) << c.what << ": a refusal changes nothing";
    }
  }
}

// ---- outlines ----------------------------------------------------------------------------

struct Outline {
  HRESULT hr = E_FAIL;
  long count = -1;
  std::vector<ComPtr<ICurve>> curves;
  // Used for comparing identities only. Their references have been given back, and the bodies held
  // by the test are what keep these objects alive.
  std::vector<IUnknown*> owners;
  // One entry per curve, giving the number of the loop that curve belongs to; it is not a list of
  // loop sizes. Curves of one loop stand next to each other.
  std::vector<std::int32_t> loops;
};

// Returns borrowed pointers: they are good until the VARIANT is cleared, unless the caller takes
// its own reference. A VARIANT of another type gives an empty list, which then shows up as a size
// mismatch in the tests.
std::vector<IUnknown*> ArrayObjects(const VARIANT& v) {
  std::vector<IUnknown*> out;
  if (v.vt != (VT_ARRAY | VT_DISPATCH)) return out;
  for (LONG i = 0; i < static_cast<LONG>(v.parray->rgsabound[0].cElements); ++i) {
    IUnknown* p = nullptr;
    SafeArrayGetElement(v.parray, &i, &p);
    out.push_back(p);
    if (p) p->Release();  // the array keeps its own reference
  }
  return out;
}

// Packs the bodies into a SAFEARRAY, makes the call and copies the answers out before the VARIANTs
// are cleared. A failed call returns with its hr set and the lists empty, which is all the
// bad-argument test looks at.
Outline Silhouette(const std::vector<IBody2*>& bodies, double dx, double dy, double dz) {
  Outline o;
  ComPtr<IModeler> modeler = Modeler();
  ComPtr<IMathUtility> math;
  platform::CreateMathUtility(math.Put());
  const double d[4] = {dx, dy, dz, 0};
  ComPtr<IUnknown> direction;
  math->CreateMathObject(d, direction.Put());
  // An empty body list becomes an array of length zero, so that case really reaches the modeler.
  // The array takes its own reference to each body, and clearing the input VARIANT later gives
  // those back along with the array.
  SAFEARRAY* array = SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<ULONG>(bodies.size()));
  for (LONG i = 0; i < static_cast<LONG>(bodies.size()); ++i)
    SafeArrayPutElement(array, &i, static_cast<IUnknown*>(bodies[i]));
  VARIANT in, curves, owners, loops;
  VariantInit(&in);
  VariantInit(&curves);
  VariantInit(&owners);
  VariantInit(&loops);
  in.vt = VT_ARRAY | VT_DISPATCH;
  in.parray = array;
  o.hr = modeler->IGetSilhouetteCurves(in, direction.Get(), 1e-5, &curves, &owners, &loops,
                                       &o.count);
  if (o.hr == S_OK) {
    for (IUnknown* c : ArrayObjects(curves)) {
      // QueryInterface gives each curve a reference of its own, so the curves outlive the array
      // that is destroyed further down.
      ICurve* curve = nullptr;
      c->QueryInterface(IID_OF(ICurve), reinterpret_cast<void**>(&curve));
      o.curves.push_back(ComPtr<ICurve>::Attach(curve));
    }
    o.owners = ArrayObjects(owners);
    for (LONG i = 0; loops.vt == (VT_ARRAY | VT_I4) &&
                     i < static_cast<LONG>(loops.parray->rgsabound[0].cElements);
         ++i) {
      std::int32_t n = -1;
      SafeArrayGetElement(loops.parray, &i, &n);
      o.loops.push_back(n);
    }
  }
  // Runs after success and failure alike. The outputs were initialised before the call, so
  // clearing one that was never filled does nothing.
  VariantClear(&in);
  VariantClear(&curves);
  VariantClear(&owners);
  VariantClear(&loops);
  return o;
}

struct Point {
  double x, y, z;
};

// The evaluation writes seven values and the first three are the point; the rest are ignored.
Point At(ICurve* c, double t) {
  double v[7] = {};
  c->IEvaluate(t, v);
  return {v[0], v[1], v[2]};
}

// The signed area of each loop about the direction d (unit), from 400 samples per curve; also
// checks that each curve starts where the one before it ended and every point lies on the
// plane through the origin perpendicular to d.
std::vector<double> LoopAreas(const Outline& o, const Point& d) {
  std::vector<double> areas;
  std::vector<Point> polygon;
  // Adds the cross products of neighbouring corners, the modulo supplying the side from the last
  // corner back to the first. For d = (0, 0, 1) and a unit square run counter-clockwise from the
  // origin, the terms are 0, 1, 1 and 0, and half their sum is 1. Run clockwise it gives -1, which
  // is how holes come out negative.
  auto close = [&] {
    double a = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Point& p = polygon[i];
      const Point& q = polygon[(i + 1) % polygon.size()];
      // (p x q) . d / 2
      a += ((p.y * q.z - p.z * q.y) * d.x + (p.z * q.x - p.x * q.z) * d.y +
            (p.x * q.y - p.y * q.x) * d.z) /
           2;
    }
    areas.push_back(a);
    polygon.clear();
  };
  Point loopStart{}, last{};
  for (std::size_t k = 0; k < o.curves.size(); ++k) {
    // A new loop number means the previous loop is complete. close() empties the polygon, and the
    // empty polygon in turn tells the code below that this curve starts a loop and has no
    // predecessor to join.
    if (k > 0 && o.loops[k] != o.loops[k - 1]) {
      EXPECT_LT(std::hypot(last.x - loopStart.x, last.y - loopStart.y, last.z - loopStart.z),
                1e-6);
      close();
    }
    double t0, t1;
    VARIANT_BOOL closed, periodic;
    o.curves[k]->GetEndParams(&t0, &t1, &closed, &periodic);
    const Point s = At(o.curves[k].Get(), t0);
    if (polygon.empty())
      loopStart = s;
    else
      EXPECT_LT(std::hypot(s.x - last.x, s.y - last.y, s.z - last.z), 1e-6);
    // The samples stop one step short of t1, because that point is the next curve's first sample,
    // or the loop's own start. Including it would only repeat a corner.
    for (int i = 0; i < 400; ++i) {
      const Point p = At(o.curves[k].Get(), t0 + (t1 - t0) * i / 400.0);
      EXPECT_NEAR(p.x * d.x + p.y * d.y + p.z * d.z, 0, 1e-7);
      polygon.push_back(p);
    }
    last = At(o.curves[k].Get(), t1);
  }
  if (!polygon.empty()) close();
  return areas;
}

TEST(Silhouette, OutlinesAreClosedLoopsOnThePlaneAroundTheShadow) {
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  ComPtr<IBody2> cylinder = BodyOf(CylinderShape(1, 2));
  ComPtr<IBody2> sphere = Moved(BodyOf(SphereShape(1.5)).Get(), 4, 5, 6);
  ComPtr<IBody2> plate = BodyOf(PlateWithHolesShape());
  struct Case {
    const char* what;
    IBody2* body;
    Point d;
    std::vector<double> areas;  // outer loops positive, holes negative
    // A full circle sampled at 400 points loses about (2 pi / 400)^2 / 6 = 4.1e-5 of its area,
    // which fits within 1e-4. Loops of straight lines lose nothing, so they are held to much
    // tighter limits.
    double sampling;            // relative error of a 400-sample polygon
  };
  // A box's shadow is the sum of its three face areas, each scaled by the cosine to the direction.
  // Along the diagonal all three cosines are 1/sqrt(3), giving 11 / sqrt(3), about 6.35. The
  // cylinder from the side shows its diameter of 2 times its height of 2.
  const Case cases[] = {
      {"box along z", box.Get(), {0, 0, 1}, {2}, 1e-12},
      {"box along -x", box.Get(), {-1, 0, 0}, {6}, 1e-12},
      {"box along a diagonal", box.Get(), {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)},
       {(1 * 2 + 2 * 3 + 3 * 1) / std::sqrt(3.0)}, 1e-9},
      {"cylinder along its axis", cylinder.Get(), {0, 0, 1}, {kPi}, 1e-4},
      {"cylinder from the side", cylinder.Get(), {0, 1, 0}, {4}, 1e-9},
      {"moved sphere", sphere.Get(), {0, 0, 1}, {kPi * 2.25}, 1e-4},
      {"plate with holes", plate.Get(), {0, 0, 1}, {100, -kPi, -kPi}, 1e-4},
  };
  for (const Case& c : cases) {
    Outline o = Silhouette({c.body}, c.d.x, c.d.y, c.d.z);
    ASSERT_EQ(o.hr, S_OK) << c.what;
    // These sizes must agree before LoopAreas runs, since it reads loops and curves with the same
    // index.
    ASSERT_EQ(o.count, static_cast<long>(o.curves.size())) << c.what;
    ASSERT_EQ(o.loops.size(), o.curves.size()) << c.what;
    for (IUnknown* owner : o.owners) EXPECT_EQ(owner, static_cast<IUnknown*>(c.body)) << c.what;
    std::vector<double> areas = LoopAreas(o, c.d);
    ASSERT_EQ(areas.size(), c.areas.size()) << c.what;
    // Both lists are sorted because the order in which the loops of a body are reported is not
    // part of what is tested.
    std::sort(areas.begin(), areas.end());
    std::vector<double> want = c.areas;
    std::sort(want.begin(), want.end());
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_NEAR(areas[i], want[i], std::abs(want[i]) * c.sampling + 1e-9) << c.what;
    // The curves are of the kinds callers convert (line, circle, B-spline) or an ellipse.
    for (auto& curve : o.curves) {
      long identity = 0;
      curve->Identity(&identity);
      EXPECT_TRUE(identity == HOST_CURVE_LINE || identity == HOST_CURVE_CIRCLE ||
                  identity == HOST_CURVE_BSPLINE || identity == HOST_CURVE_ELLIPSE)
          << c.what << " " << identity;
    }
  }
  // The plate's shadow is its top face, as OCCT measures that face.
  TopoDS_Shape plateShape = PlateWithHolesShape();
  double topArea = 0;
  for (TopExp_Explorer ex(plateShape, TopAbs_FACE); ex.More(); ex.Next()) {
    Bnd_Box box;
    BRepBndLib::Add(ex.Current(), box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    // OCCT widens a bounding box by the shape's tolerance, so a flat face is not exactly zero
    // thick. The second condition skips the underside and leaves the top at z = 1.
    if (z1 - z0 < 1e-6 && z0 > 0.5) {
      GProp_GProps props;
      BRepGProp::SurfaceProperties(ex.Current(), props);
      topArea = props.Mass();
    }
  }
  ASSERT_GT(topArea, 0);
  std::vector<double> plateAreas = LoopAreas(Silhouette({plate.Get()}, 0, 0, 1), {0, 0, 1});
  // The signed areas add up to outline less holes, 100 - 2 pi here. The two sampled circles
  // contribute an error of about 2.6e-4, inside the limit of 1e-3.
  double sum = 0;
  for (double a : plateAreas) sum += a;
  EXPECT_NEAR(sum, topArea, 1e-3);

  // Two bodies: loops numbered on, each curve with its own body.
  Outline both = Silhouette({box.Get(), sphere.Get()}, 0, 0, 1);
  ASSERT_EQ(both.hr, S_OK);
  ASSERT_FALSE(both.loops.empty());
  EXPECT_EQ(both.loops.front(), 0);
  EXPECT_EQ(both.loops.back(), 1);
  EXPECT_EQ(both.owners.front(), static_cast<IUnknown*>(box.Get()));
  EXPECT_EQ(both.owners.back(), static_cast<IUnknown*>(sphere.Get()));
}

TEST(Silhouette, BadArgumentsAreRefused) {
  ComPtr<IBody2> box = BodyOf(BoxShape());
  // Refused in turn: a direction of zero length, an empty body list, and a face passed in as if it
  // were a body.
  EXPECT_EQ(Silhouette({box.Get()}, 0, 0, 0).hr, E_INVALIDARG);
  EXPECT_EQ(Silhouette({}, 0, 0, 1).hr, E_INVALIDARG);
  ComPtr<IFace2> face = Faces(box.Get())[0];
  EXPECT_EQ(Silhouette({reinterpret_cast<IBody2*>(static_cast<IUnknown*>(face.Get()))}, 0, 0, 1).hr,
            E_INVALIDARG);
}

// ---- visible edges of a drawing view ------------------------------------------------------

double PolylineLength(const std::vector<platform::ViewPolyline>& lines) {
  // The inner loop starts at the second point, so a polyline with one point or none adds nothing.
  double length = 0;
  for (const auto& line : lines)
    for (size_t i = 1; i < line.size(); ++i)
      length += std::hypot(line[i][0] - line[i - 1][0], line[i][1] - line[i - 1][1]);
  return length;
}

// What the hidden-line removal leaves is measured by length: edges seen end on vanish, edges
// behind faces (of the body or of another in front) are left out or cut where they disappear.
TEST(VisibleViewEdges, OnlyTheEdgesAViewerSeesAreDrawnInTheViewsFrame) {
  // The nine values are stored by rows, and the columns are the view's x, its y and the direction
  // towards the viewer, in model coordinates. In iso the view's x is 0.7071 (x - z): the box
  // corner (0, 0, 3) lands at -2.12 and (1, 0, 0) at 0.707, which are the limits the corner case
  // allows.
  const double front[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double iso[9] = {0.7071067811865476, -0.4082482904638631, 0.5773502691896258, 0, 0.8164965809277261,
                         0.5773502691896258, -0.7071067811865476, -0.4082482904638631, 0.5773502691896258};
  // Seen along -x: the view's x is the model's y, its y the model's z.
  const double side[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  ComPtr<IBody2> inFront = Moved(BodyOf(BoxShape(1, 2, 3)).Get(), 0.5, 0.5, 10);
  ComPtr<IBody2> sphere = Moved(BodyOf(SphereShape(1.5)).Get(), 4, 5, 6);
  struct Case {
    const char* what;
    std::vector<IBody2*> bodies;
    const double* rotation;
    double length;
    double lo[2], hi[2];  // where every point lies
  };
  // The box behind covers 0 to 1 by 0 to 2, and the one in front starts at (0.5, 0.5). That hides
  // 1.5 of the right edge and 0.5 of the top edge, so 4 of 6 remain and the front box adds its
  // full 6.
  const Case cases[] = {
      {"box from the front: its outline", {box.Get()}, front, 6, {0, 0}, {1, 2}},
      {"box from the side", {box.Get()}, side, 10, {0, 0}, {2, 3}},
      // Three edges of each direction of the nine a corner's viewer sees, each sqrt(2/3) long a unit.
      {"box from a corner: nine edges", {box.Get()}, iso, 3 * std::sqrt(2.0 / 3) * (1 + 2 + 3), {-2.13, -1.64}, {0.71, 1.64}},
      // The box in front hides the corner of the one behind: 4 of its 6 remain.
      {"a box behind another", {box.Get(), inFront.Get()}, front, 6 + 4, {0, 0}, {1.5, 2.5}},
      {"sphere: its outline", {sphere.Get()}, front, 2 * kPi * 1.5, {2.5, 3.5}, {5.5, 6.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<platform::ViewPolyline> lines;
    ASSERT_EQ(platform::VisibleViewEdges(c.bodies, c.rotation, 1e-4, &lines), S_OK);
    // Curves arrive as chords, so the length is compared with a relative margin. An edge drawn
    // twice, or a hidden one drawn at all, would exceed it by far.
    EXPECT_NEAR(PolylineLength(lines), c.length, 1e-3 * c.length);
    for (const auto& line : lines)
      for (const auto& p : line) {
        EXPECT_GE(p[0], c.lo[0] - 1e-6);
        EXPECT_LE(p[0], c.hi[0] + 1e-6);
        EXPECT_GE(p[1], c.lo[1] - 1e-6);
        EXPECT_LE(p[1], c.hi[1] + 1e-6);
      }
  }
}

TEST(VisibleViewEdges, BadArgumentsAreRefused) {
  const double front[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The first two columns are not at right angles and the second is longer than 1, so this is no
  // rotation.
  const double sheared[9] = {1, 0.5, 0, 0, 1, 0, 0, 0, 1};
  ComPtr<IBody2> box = BodyOf(BoxShape());
  ComPtr<IFace2> face = Faces(box.Get())[0];
  IBody2* foreign = reinterpret_cast<IBody2*>(static_cast<IUnknown*>(face.Get()));
  // One polyline with a single point serves as a marker: if a refused call cleared or filled the
  // list, the size check below would notice.
  std::vector<platform::ViewPolyline> lines{{{1, 1}}};
  EXPECT_EQ(platform::VisibleViewEdges({box.Get()}, sheared, 1e-4, &lines), E_INVALIDARG);
  EXPECT_EQ(platform::VisibleViewEdges({box.Get()}, front, 0, &lines), E_INVALIDARG);
  EXPECT_EQ(platform::VisibleViewEdges({box.Get(), foreign}, front, 1e-4, &lines), E_INVALIDARG);
  EXPECT_EQ(platform::VisibleViewEdges({box.Get()}, front, 1e-4, nullptr), E_INVALIDARG);
  EXPECT_EQ(lines.size(), 1u);  // a refusal leaves the list
  // Here no bodies is a valid request with an empty drawing, unlike the silhouette call, which
  // refuses an empty list. The marker must be gone, so success replaces the list and does not
  // append to it.
  EXPECT_EQ(platform::VisibleViewEdges({}, front, 1e-4, &lines), S_OK);
  EXPECT_TRUE(lines.empty());
}

// ---- offset bodies ------------------------------------------------------------------------

TEST(OffsetBody, VolumesFollowSteinersFormula) {
  ComPtr<IModeler> modeler = Modeler();
  const double a = 1, b = 2, c = 3;
  struct Case {
    const char* what;
    TopoDS_Shape shape;
    double distance;
    double volume;
  };
  // A grown box is the box, a slab on each face, quarter cylinders along the twelve edges that add
  // up to pi d^2 (a + b + c), and eight corner pieces that form one sphere: 6 + 5.5 + 1.178 +
  // 0.065, about 12.74. Shrinking keeps the corners sharp, so it is simply 0.5 x 1.5 x 2.5 =
  // 1.875.
  const double d = 0.25, r = 1.5;
  const Case cases[] = {
      {"box grown", BoxShape(a, b, c), d,
       a * b * c + 2 * (a * b + b * c + c * a) * d + kPi * (a + b + c) * d * d +
           4.0 / 3.0 * kPi * d * d * d},
      {"box shrunk", BoxShape(a, b, c), -d, (a - 2 * d) * (b - 2 * d) * (c - 2 * d)},
      {"sphere grown", SphereShape(r), d, 4.0 / 3.0 * kPi * std::pow(r + d, 3)},
      {"cylinder shrunk", CylinderShape(1, 2), -d, kPi * (1 - d) * (1 - d) * (2 - 2 * d)},
  };
  for (const Case& k : cases) {
    ComPtr<IBody2> body = BodyOf(k.shape);
    ComPtr<IBody2> offset;
    ASSERT_EQ(modeler->ICreateOffsetBody(body.Get(), k.distance, 0, offset.Put()), S_OK) << k.what;
    EXPECT_NEAR(Volume(offset.Get()), k.volume, 1e-6 * k.volume) << k.what;
    long valid = 0;
    offset->Check(&valid);
    EXPECT_EQ(valid, 1) << k.what;
  }
  ComPtr<IBody2> box = BodyOf(BoxShape());
  ComPtr<IBody2> none;
  // A distance of 0, a third argument of 1 and a missing body are each refused, and none of them
  // may hand out a body.
  EXPECT_EQ(modeler->ICreateOffsetBody(box.Get(), 0.0, 0, none.Put()), E_INVALIDARG);
  EXPECT_EQ(modeler->ICreateOffsetBody(box.Get(), 0.1, 1, none.Put()), E_INVALIDARG);
  EXPECT_EQ(modeler->ICreateOffsetBody(nullptr, 0.1, 0, none.Put()), E_INVALIDARG);
  EXPECT_FALSE(none);
}

// ---- packed B-spline conversions ----------------------------------------------------------

VARIANT Doubles(std::vector<double> values) {
  // The caller owns the array inside the returned VARIANT and has to clear it.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_R8;
  v.parray = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i)
    SafeArrayPutElement(v.parray, &i, &values[i]);
  return v;
}

// The curve the modeller makes from a packed array, as Part callers hand it on: the property
// block at element 0, the knots at 2, the control points after them.
ComPtr<ICurve> CurveOfPacked(IModeler* modeler, const VARIANT& packed) {
  double* data = nullptr;
  EXPECT_EQ(SafeArrayAccessData(packed.parray, reinterpret_cast<void**>(&data)), S_OK);
  // The block is four 32-bit integers laid over the first two doubles, 16 bytes in all. Copying
  // them out avoids reading double storage through an integer pointer.
  std::int32_t block[4];
  std::memcpy(block, data, sizeof block);
  ComPtr<ICurve> curve;
  // The number of knots is the sum of two block entries, so the control points begin that many
  // doubles after the knots. With 3 and 3, for instance, the knots fill elements 2 to 7 and the
  // points start at 8. The pointers go into the array itself, so it stays locked until the curve
  // is made.
  EXPECT_EQ(modeler->ICreateBsplineCurve(block, data + 2, data + 2 + block[1] + block[2],
                                         curve.Put()),
            S_OK);
  // The lock must be given back, because VariantClear cannot destroy an array that is still
  // locked.
  SafeArrayUnaccessData(packed.parray);
  return curve;
}

TEST(PackedBsplines, LinesAndArcsConvertAndRebuildTheSameCurve) {
  ComPtr<IModeler> modeler = Modeler();
  ComPtr<IBody2> cylinder = BodyOf(CylinderShape(2, 1));
  // The conversions take their geometry from the arguments, so which curve they are called on
  // makes no difference to the expected results.
  ComPtr<ICurve> any;
  Edges(cylinder.Get())[0]->IGetCurve(any.Put());
  // Evaluation arrays (7 values) serve as points.
  VARIANT start = Doubles({2, 0, 0, 9, 9, 9, 9}), end = Doubles({0, 2, 0, 9, 9, 9, 9});
  VARIANT centre = Doubles({0, 0, 0}), axis = Doubles({0, 0, 1}), packed;
  VariantInit(&packed);
  ASSERT_EQ(any->IMakeBsplineFromArc(centre, axis, start, end, &packed), S_OK);
  ASSERT_EQ(packed.vt, VT_ARRAY | VT_R8);
  ComPtr<ICurve> arc = CurveOfPacked(modeler.Get(), packed);
  ASSERT_TRUE(arc);
  double t0, t1, length = 0;
  arc->GetEndParams(&t0, &t1, nullptr, nullptr);
  arc->GetLength(t0, t1, &length);
  EXPECT_NEAR(length, kPi, 1e-9);  // a quarter of the circle of radius 2
  // Half way along, the arc must still be 2 from the axis; a straight chord would pass at sqrt(2).
  // Together with the length this also rules out the long way round, which would measure 3 pi.
  const Point mid = At(arc.Get(), (t0 + t1) / 2);
  EXPECT_NEAR(std::hypot(mid.x, mid.y), 2, 1e-9);
  VariantClear(&packed);

  ASSERT_EQ(any->IMakeBsplineFromLine(start, end, &packed), S_OK);
  ComPtr<ICurve> line = CurveOfPacked(modeler.Get(), packed);
  ASSERT_TRUE(line);
  line->GetEndParams(&t0, &t1, nullptr, nullptr);
  line->GetLength(t0, t1, &length);
  EXPECT_NEAR(length, 2 * std::sqrt(2.0), 1e-12);
  const Point s = At(line.Get(), t0), e = At(line.Get(), t1);
  EXPECT_NEAR(s.x, 2, 1e-12);
  EXPECT_NEAR(e.y, 2, 1e-12);
  VariantClear(&packed);

  // Too few values, or one point twice for a line.
  VARIANT two = Doubles({1, 2});
  EXPECT_EQ(any->IMakeBsplineFromLine(two, end, &packed), E_INVALIDARG);
  EXPECT_EQ(any->IMakeBsplineFromLine(end, end, &packed), E_INVALIDARG);
  // packed was cleared before these calls, so still being empty shows that a refusal hands out no
  // array that would need freeing.
  EXPECT_EQ(packed.vt, VT_EMPTY);
  for (VARIANT* v : {&start, &end, &centre, &axis, &two}) VariantClear(v);
}

// ---- showing a body in a document, the edge's parameter sense ---------------------------

TEST(BodyDisplay, ShownInOneDocumentUntilHidden) {
  ComPtr<IBody2> body = BodyOf(BoxShape());
  ComPtr<IBody2> documentA = BodyOf(BoxShape()), documentB = BodyOf(BoxShape());
  // Any object stands for a document here; the body compares identities.
  IUnknown* a = documentA.Get();
  IUnknown* b = documentB.Get();
  // S_FALSE means there was nothing to hide in that document. It is the answer before the first
  // display, for a document other than the current one, and for a second hide.
  EXPECT_EQ(body->IHide(a), S_FALSE);
  EXPECT_EQ(body->IDisplay(nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(body->IDisplay(a, 3), S_OK);
  EXPECT_EQ(body->IHide(b), S_FALSE);
  EXPECT_EQ(body->IDisplay(b, 3), S_OK);  // moves it
  EXPECT_EQ(body->IHide(a), S_FALSE);
  EXPECT_EQ(body->IHide(b), S_OK);
  EXPECT_EQ(body->IHide(b), S_FALSE);

  // With a colour: listed for the document it is shown in, oldest first, until hidden or gone.
  ComPtr<IBody2> other = BodyOf(BoxShape());
  EXPECT_EQ(body->IDisplay3(nullptr, 100, 1), E_INVALIDARG);
  EXPECT_EQ(body->IDisplay3(a, 100, 1), S_OK);
  EXPECT_EQ(other->IDisplay(a, 1), S_OK);
  // The order follows the display calls: body was shown in a first, then other. body appears once,
  // although it was also shown and hidden earlier in the test.
  EXPECT_EQ(platform::ShownBodies(a), (std::vector<IBody2*>{body.Get(), other.Get()}));
  EXPECT_TRUE(platform::ShownBodies(b).empty());
  EXPECT_EQ(platform::ShownBodyColour(body.Get()), 100);
  // Shown through IDisplay, which takes no colour, so the answer is -1. The same value is given
  // for a body that is not shown, as the end of the test checks.
  EXPECT_EQ(platform::ShownBodyColour(other.Get()), -1);
  EXPECT_EQ(body->IDisplay3(b, 0x0000FF, 1), S_OK);  // moves it, in another colour
  EXPECT_EQ(platform::ShownBodies(a), std::vector<IBody2*>{other.Get()});
  EXPECT_EQ(platform::ShownBodyColour(body.Get()), 0x0000FF);
  // Drops the test's reference while the body is still shown. It must vanish from the list, so
  // being shown does not keep a body alive.
  other.Reset();
  EXPECT_TRUE(platform::ShownBodies(a).empty());
  EXPECT_EQ(body->IHide(b), S_OK);
  EXPECT_TRUE(platform::ShownBodies(b).empty());
  EXPECT_EQ(platform::ShownBodyColour(body.Get()), -1);
}

TEST(EdgeParameterSense, HostEdgesRunWithTheirCurves) {
  for (const TopoDS_Shape& shape : {FilletedBlockShape(), DataSolid("occ/CrankArm.brep")}) {
    ComPtr<IBody2> body = BodyOf(shape);
    for (auto& edge : Edges(body.Get())) {
      // Starts at -1 so that a call that succeeds without writing the flag fails the comparison
      // with 0.
      VARIANT_BOOL reversed = -1;
      ASSERT_EQ(edge->IsParamReversed(&reversed), S_OK);
      EXPECT_EQ(reversed, 0);
      ComPtr<IVertex> start;
      edge->IGetStartVertex(start.Put());
      if (!start) continue;  // closed edge
      ComPtr<ICurve> curve;
      edge->IGetCurve(curve.Put());
      double t0, t1, p[3];
      curve->GetEndParams(&t0, &t1, nullptr, nullptr);
      start->IGetPoint(p);
      // Since the flag says edge and curve run the same way, the curve's first parameter must give
      // the start vertex. If it ran backwards, this would land on the edge's other end.
      const Point q = At(curve.Get(), t0);
      EXPECT_LT(std::hypot(q.x - p[0], q.y - p[1], q.z - p[2]), 1e-6);
    }
  }
}

// ---- loop extrusion -----------------------------------------------------------------------

TEST(LoopExtrusion, PlanarRegionsSweepIntoPrismsWithTheirCaps) {
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  ComPtr<IBody2> plate = BodyOf(PlateWithHolesShape());
  ComPtr<IFace2> top = FaceAtZ(box.Get(), 3), plateTop = FaceAtZ(plate.Get(), 1);
  ASSERT_TRUE(top && plateTop);
  std::vector<ComPtr<ILoop2>> plateLoops = Loops(plateTop.Get());
  // The outline and two holes. The count must hold before loops 0 and 1 are indexed in the table.
  ASSERT_EQ(plateLoops.size(), 3u);
  struct Case {
    const char* what;
    ILoop2* loop;
    double d[3], distance;
    double volume, firstZ, lastZ;
  };
  // With a distance, the vector gives the direction only: (0, 0, 7) with 2 raises the 1 x 2 face
  // by 2, for a volume of 4. With a distance of 0 the vector's own length counts, so -1.5 gives 3
  // and ends at z = 1.5. The plate's outline alone sweeps the full 10 x 10 square, so its volume
  // is 200 with no holes taken off.
  const Case cases[] = {
      {"up by a distance", Loops(top.Get())[0].Get(), {0, 0, 7}, 2, 4, 3, 5},
      {"down by the vector", Loops(top.Get())[0].Get(), {0, 0, -1.5}, 0, 3, 3, 1.5},
      {"plate outline, holes left out", plateLoops[0].Get(), {0, 0, 1}, 2, 200, 1, 3},
      {"a hole's loop", plateLoops[1].Get(), {0, 0, 1}, 2, 2 * kPi, 1, 3},
  };
  for (const Case& c : cases) {
    ComPtr<IBody2> prism;
    IFace2* caps[2] = {};
    ASSERT_EQ(c.loop->IExtrude(c.d[0], c.d[1], c.d[2], c.distance, caps, prism.Put()), S_OK)
        << c.what;
    // The caps come back as raw pointers with a reference each, which Attach takes over. The first
    // is the cap in the loop's own plane, the last the one at the far end of the sweep.
    ComPtr<IFace2> first = ComPtr<IFace2>::Attach(caps[0]), last = ComPtr<IFace2>::Attach(caps[1]);
    EXPECT_NEAR(Volume(prism.Get()), c.volume, 1e-9 * c.volume) << c.what;
    long valid = 0;
    prism->Check(&valid);
    EXPECT_EQ(valid, 1) << c.what;
    ASSERT_TRUE(first && last) << c.what;
    double b[6];
    first->IGetBox(b);
    EXPECT_NEAR(b[2], c.firstZ, 1e-9) << c.what;
    last->IGetBox(b);
    EXPECT_NEAR(b[5], c.lastZ, 1e-9) << c.what;
    ComPtr<IBody2> owner;
    // The caps must be faces of the new prism, not the source body's face that the loop was taken
    // from.
    first->IGetBody(owner.Put());
    EXPECT_EQ(owner.Get(), prism.Get()) << c.what;
  }
  ComPtr<IBody2> none;
  // A zero vector has no direction, so it is refused even though a distance is given.
  EXPECT_EQ(Loops(top.Get())[0]->IExtrude(0, 0, 0, 1, nullptr, none.Put()), E_INVALIDARG);
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace halvory::test
