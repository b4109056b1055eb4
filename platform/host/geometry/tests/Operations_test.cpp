// Booleans with their result codes, face and blend deletion, bodies from faces, transforms,
// the check, the modeller and rays; marks (tags, ids, attributes) through all of them.
#include <sched.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListIteratorOfListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include "platform/host/IModeler.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {


// Outcome of one Boolean call. The bodies own their references; count is what the call reported
// and can be larger than the number of bodies when the caller's maximum cut the list short.
struct Result {
  HRESULT hr;
  long count, error;
  std::vector<ComPtr<IBody2>> bodies;
};

// Runs a Boolean with a single tool and gathers its out values. Only the filled part of the raw
// array is taken over, so a caller compares count with bodies.size() to see a truncated list.
Result Boolean(IBody2* body, long op, IBody2* tool, long max = 10) {
  Result r{};
  std::vector<IBody2*> raw(max, nullptr);
  // Both out values start at -1, which none of the expected results use, so a call that leaves
  // them unwritten shows up in the checks. A count of -1 also keeps the loop below from running.
  r.count = -1;
  r.error = -1;
  r.hr = body->IOperations(op, tool, max, raw.data(), &r.count, &r.error);
  // The call hands out references the caller must release. Attach takes each over without adding
  // one, so a plain copy into a ComPtr here would leak a body and upset the live body counts the
  // tests compare.
  for (long i = 0; i < std::min(r.count, max); ++i)
    r.bodies.push_back(ComPtr<IBody2>::Attach(raw[i]));
  return r;
}

TEST(BodyBooleans, ResultListsAndCodes) {
  // The count is taken before a body exists and compared after the inner scope has closed, when
  // the smart pointers in it have let go. A body declared outside that scope would make the
  // comparison fail.
  long before = platform::LiveBodyCount();
  {
    ComPtr<IBody2> plate = BodyOf(BoxShape(10, 10, 1));
    // Moved down by 1, the pin of radius 1 and height 3 goes right through the plate of thickness
    // 1. The cut therefore takes out pi * 1 * 1 * 1, leaving 100 - pi, while the pin itself keeps
    // its 3 * pi.
    ComPtr<IBody2> pin = Moved(BodyOf(CylinderShape(1, 3)).Get(), 5, 5, -1);
    Result cut = Boolean(plate.Get(), HOST_BOOLEAN_SUBTRACT, pin.Get());
    ASSERT_EQ(cut.hr, S_OK);
    EXPECT_EQ(cut.count, 1);
    EXPECT_EQ(cut.error, HOST_BOOLEAN_OK);
    EXPECT_EQ(cut.bodies[0].Get(), plate.Get()) << "the body changes in place";
    EXPECT_NEAR(Volume(plate.Get()), 100 - kPi, 1e-9 * 100);
    EXPECT_NEAR(Volume(pin.Get()), 3 * kPi, 1e-9) << "the tool is untouched";

    ComPtr<IBody2> a = BodyOf(BoxShape(1, 1, 1));
    ComPtr<IBody2> far = Moved(a.Get(), 5, 0, 0);
    // Two boxes that do not touch cannot become one body, so the union has two pieces. The first
    // is the body that was called and the second is a new body, which reports itself as temporary.
    Result unite = Boolean(a.Get(), HOST_BOOLEAN_UNITE, far.Get());
    EXPECT_EQ(unite.count, 2);
    ASSERT_EQ(unite.bodies.size(), 2u);
    EXPECT_EQ(unite.bodies[0].Get(), a.Get());
    EXPECT_NEAR(Volume(unite.bodies[1].Get()), 1, 1e-9);
    ComPtr<IBody2Ex> ex = unite.bodies[1].As<IBody2Ex>();
    VARIANT_BOOL temp = 0;
    ex->IsTemporaryBody(&temp);
    EXPECT_EQ(temp, 1);

    ComPtr<IBody2> b = BodyOf(BoxShape(1, 1, 1));
    ComPtr<IBody2> away = Moved(b.Get(), 3, 0, 0);
    // An empty common part is told by the count and the error code, not by the HRESULT, which
    // stays S_OK. Code that only looks at the HRESULT would take it for a result with bodies.
    Result common = Boolean(b.Get(), HOST_BOOLEAN_INTERSECT, away.Get());
    EXPECT_EQ(common.hr, S_OK);
    EXPECT_EQ(common.count, 0);
    EXPECT_EQ(common.error, 6) << "the host's code of an empty result, a success";
    EXPECT_NEAR(Volume(b.Get()), 1, 1e-12) << "an empty result leaves the body as it was";

    // The temporary bodies live to the end of this full expression, so their raw pointers hold
    // during the call. The returned piece lives on through the reference in the result. The count
    // still says 2 although one slot was offered.
    Result max1 = Boolean(BodyOf(BoxShape()).Get(), HOST_BOOLEAN_UNITE,
                          Moved(BodyOf(BoxShape()).Get(), 9, 0, 0).Get(), 1);
    EXPECT_EQ(max1.count, 2);
    EXPECT_EQ(max1.bodies.size(), 1u) << "pieces beyond the maximum are not handed out";

    // Refused calls report in two ways: an unknown operation and a body used as its own tool are
    // checked by the error code, a null tool by the HRESULT.
    EXPECT_EQ(Boolean(b.Get(), 12345, away.Get()).error, HOST_BOOLEAN_BAD_ARGUMENT);
    EXPECT_EQ(Boolean(b.Get(), HOST_BOOLEAN_UNITE, nullptr).hr, E_INVALIDARG);
    EXPECT_EQ(Boolean(b.Get(), HOST_BOOLEAN_UNITE, b.Get()).error, HOST_BOOLEAN_BAD_ARGUMENT);
  }
  EXPECT_EQ(platform::LiveBodyCount(), before);
}

// Several tools count as their union: the plate minus the pins loses each once, its common part
// with them is the pins' part inside it (where two tools overlap, in pieces along their faces:
// pin 1 alone, pins 1 and 3, pin 3 alone, pin 2), and a tool list with a null entry is refused.
TEST(BodyBooleans, SeveralToolsActAsTheirUnion) {
  const long before = platform::LiveBodyCount();
  {
    ComPtr<IBody2> pin1 = Moved(BodyOf(CylinderShape(1, 3)).Get(), 3, 5, -1);
    ComPtr<IBody2> pin2 = Moved(BodyOf(CylinderShape(1, 3)).Get(), 7, 5, -1);
    // A third tool overlapping the first: counted once.
    ComPtr<IBody2> pin3 = Moved(BodyOf(CylinderShape(1, 3)).Get(), 3.5, 5, -1);
    // The array lends plain pointers; the three pins above keep the references. Pins 1 and 3 have
    // axes 0.5 apart and overlap, while pin 2 is 3.5 from pin 3, more than two radii, and stands
    // apart.
    IBody2* tools[] = {pin1.Get(), pin2.Get(), pin3.Get()};
    struct Case {
      long op;
      long count;
      double volume;
    };
    // The union of pins 1 and 3 inside the plate: two unit discs 0.5 apart.
    const double d = 0.5, lens = 2 * std::acos(d / 2) - d / 2 * std::sqrt(4 - d * d);
    // The plate is 1 thick, so areas equal volumes. The lens shared by the two discs is 2 *
    // acos(0.25) - 0.25 * sqrt(3.75), about 2.152. Pins 1 and 3 together give 6.283 - 2.152 =
    // 4.131, and pin 2 adds 3.142, about 7.273 in all. Counting the overlap twice would give 9.425
    // and fail.
    const double pins = (2 * kPi - lens) + kPi;
    for (const Case& c : {Case{HOST_BOOLEAN_SUBTRACT, 1, 100 - pins}, Case{HOST_BOOLEAN_INTERSECT, 4, pins}}) {
      // A fresh plate for each case, because the operation changes the body in place and the
      // second case would otherwise start from a drilled plate.
      ComPtr<IBody2> plate = BodyOf(BoxShape(10, 10, 1));
      IBody2* raw[4] = {};
      long count = -1, error = -1;
      ASSERT_EQ(plate->IOperations(c.op, 3, tools, 4, raw, &count, &error), S_OK);
      EXPECT_EQ(error, HOST_BOOLEAN_OK);
      EXPECT_EQ(count, c.count);
      double sum = 0;
      // The bound keeps the loop inside the four slots if more pieces are reported than expected.
      // Each volume is read before its reference is released, since the piece may go with that
      // release.
      for (long i = 0; i < std::min(count, 4L); ++i) {
        sum += Volume(raw[i]);
        raw[i]->Release();
      }
      EXPECT_NEAR(sum, c.volume, 1e-6 * c.volume) << c.op;
    }
    ComPtr<IBody2> plate = BodyOf(BoxShape(10, 10, 1));
    IBody2* withNull[] = {pin1.Get(), nullptr};
    long count = -1, error = -1;
    // A null among the tools refuses the whole call, even though the first tool is usable, and so
    // does a tool count of zero. The volume of 100 afterwards shows that neither call cut with the
    // good pin first.
    EXPECT_EQ(plate->IOperations(HOST_BOOLEAN_SUBTRACT, 2, withNull, 0, nullptr, &count, &error), E_INVALIDARG);
    EXPECT_EQ(error, HOST_BOOLEAN_BAD_ARGUMENT);
    EXPECT_EQ(plate->IOperations(HOST_BOOLEAN_SUBTRACT, 0, tools, 0, nullptr, &count, &error), E_INVALIDARG);
    EXPECT_NEAR(Volume(plate.Get()), 100, 1e-9);
  }
  EXPECT_EQ(platform::LiveBodyCount(), before);
}

// The operation works on copies scaled to the modeller's working size and may change them (the
// tolerances it gives edges and vertices); the tools' own shapes come out as they went in, at any
// size, for one tool and for several, tools overlapping the body's faces in their planes.
TEST(BodyBooleans, ToolsShapesStayAsTheyWere) {
  // Writes the body's shape out as text. The text includes the tolerances of edges and vertices,
  // so comparing two texts finds a changed tolerance that volumes or boxes would not show.
  auto text = [](IBody2* body) {
    std::ostringstream out;
    BRepTools::Write(platform::geometry::AsBody(body)->shape(), out);
    return out.str();
  };
  for (const double size : {0.01, 1.0, 250.0}) {
    for (const long op : {HOST_BOOLEAN_SUBTRACT, HOST_BOOLEAN_INTERSECT, HOST_BOOLEAN_UNITE}) {
      ComPtr<IBody2> block = BodyOf(BoxShape(size, size, size));
      // Scaled with the block, the pin runs from half a size below it to half a size above, so it
      // crosses the block at each of the sizes.
      ComPtr<IBody2> pin = Moved(BodyOf(CylinderShape(size / 5, 2 * size)).Get(), size / 2, size / 2, -size / 2);
      // A slab flush with the block's top, half over its edge.
      ComPtr<IBody2> slab = Moved(BodyOf(BoxShape(size, size / 3, size / 4)).Get(), size / 2, size / 3, size * 0.75);
      // The texts are taken after the tools have been moved, so they hold the shapes exactly as
      // the operation receives them.
      const std::string pinBefore = text(pin.Get()), slabBefore = text(slab.Get());
      IBody2* tools[] = {pin.Get(), slab.Get()};
      IBody2* raw[4] = {};
      long count = -1, error = -1;
      ASSERT_EQ(block->IOperations(op, 2, tools, 4, raw, &count, &error), S_OK);
      EXPECT_EQ(error, HOST_BOOLEAN_OK) << size << " " << op;
      EXPECT_GE(count, 1) << size << " " << op;
      for (long i = 0; i < std::min(count, 4L); ++i) raw[i]->Release();
      EXPECT_EQ(text(pin.Get()), pinBefore) << size << " " << op;
      EXPECT_EQ(text(slab.Get()), slabBefore) << size << " " << op;
    }
  }
}

// Follows one set of marks through a copy, a move and a cut. The steps build on each other: the
// copy is moved while the original plate is drilled, so the two can be checked apart.
TEST(Marks, TagsIdsAndAttributesFollowCopyTransformAndBooleans) {
  ComPtr<IBody2> plate = BodyOf(BoxShape(10, 10, 1));
  auto faces = Faces(plate.Get());
  std::vector<std::uint64_t> tags;
  // Tags start at 100 so that none is 0; further down a tag of 0 is how a face made by the cut is
  // recognised.
  for (std::size_t i = 0; i < faces.size(); ++i) tags.push_back(100 + i);
  ASSERT_EQ(platform::SetFaceTags(plate.Get(), tags), S_OK);
  ComPtr<IEntity> entity = faces[0].As<IEntity>();
  long id = 0;
  BSTR name = SysAllocString("hostgeom-test-mark");
  ASSERT_EQ(entity->IDefineStringAttribute(name, &id), S_OK);
  ASSERT_GT(id, 0);
  // The second definition must overwrite the -1 with 0, which tells an answered call from one that
  // wrote nothing. The first id is the one used from here on.
  long again = -1;
  entity->IDefineStringAttribute(name, &again);
  EXPECT_EQ(again, 0) << "a name is defined once";
  SysFreeString(name);
  // The baseline lies between freeing the name and allocating the text. The text is freed again
  // below and markOf frees what it is given, so a difference at the end is a string left behind by
  // the calls between.
  long strings = SysLiveStringCount();
  BSTR text = SysAllocString("marked");
  // Mark the top face (z = 1).
  ComPtr<IFace2> top;
  // The box of a face holds its minimum corner first, so b[2] is its lowest z. Only the top face
  // starts above 0.5; the bottom and the four sides start at 0.
  for (auto& f : faces) {
    double b[6];
    f->IGetBox(b);
    if (b[2] > 0.5) top = f;
  }
  ASSERT_TRUE(top);
  ASSERT_EQ(top.As<IEntity>()->ISetStringAttribute(id, text), S_OK);
  top->SetFaceId(7);
  SysFreeString(text);

  // Reads a face's text, or an empty string where it has none. The string received belongs to the
  // caller and is freed here; freeing a null one does nothing, so the failing path needs no
  // branch.
  auto markOf = [&](IFace2* f) {
    BSTR t = nullptr;
    ComPtr<IEntity> e = ComPtr<IFace2>(f).As<IEntity>();
    std::string s;
    if (e->IGetStringAttribute(id, &t) == S_OK) s = com::ToString(t);
    SysFreeString(t);
    return s;
  };

  ComPtr<IBody2> copy;
  ASSERT_EQ(plate->ICopy(copy.Put()), S_OK);
  EXPECT_EQ(platform::GetFaceTags(copy.Get()), tags);
  int marked = 0;
  for (auto& f : Faces(copy.Get())) {
    if (markOf(f.Get()) == "marked") {
      ++marked;
      long fid = 0;
      f->GetFaceId(&fid);
      EXPECT_EQ(fid, 7);
    }
  }
  EXPECT_EQ(marked, 1);

  // A move keeps the very face objects.
  const double move[16] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0, 1, 0, 0, 0};
  // The first nine numbers are the images of the x, y and z axes, the next three the shift, then
  // the scale. A point (x, y) goes to (5 - y, x), so the 10 by 10 plate comes to span x from -5 to
  // 5 and y from 0 to 10, as the box checks below expect.
  VARIANT_BOOL done = 0;
  ASSERT_EQ(copy->ISetXform(move, &done), S_OK);
  ASSERT_EQ(done, 1);
  auto moved = Faces(copy.Get());
  double box[6];
  copy->IGetBodyBox(box);
  EXPECT_NEAR(box[0], -5, 1e-7);
  EXPECT_NEAR(box[4], 10, 1e-7);
  EXPECT_EQ(platform::GetFaceTags(copy.Get()), tags);

  // A Boolean hands the marks on: the drilled top face keeps its tag and text.
  ComPtr<IBody2> pin = Moved(BodyOf(CylinderShape(1, 3)).Get(), 5, 5, -1);
  Result cut = Boolean(plate.Get(), HOST_BOOLEAN_SUBTRACT, pin.Get());
  ASSERT_EQ(cut.count, 1);
  int found = 0, fresh = 0;
  for (auto& f : Faces(plate.Get())) {
    // The six old faces carry their tags through the cut, so the one face with tag 0 must be the
    // wall of the hole.
    std::uint64_t tag = platform::GetFaceTag(f.Get());
    if (tag == 0) ++fresh;
    if (markOf(f.Get()) == "marked") {
      ++found;
      long loops = 0;
      // The drilled face has its outer boundary and the rim of the hole, two loops. The untouched
      // bottom is drilled as well, but it carries no text and is not looked at.
      f->GetLoopCount(&loops);
      EXPECT_EQ(loops, 2) << "the marked face is the drilled one";
    }
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(fresh, 1) << "the hole's face is new";
  std::vector<ComPtr<IFace2>> byTag;
  ASSERT_EQ(platform::FindFacesByTag(plate.Get(), tags[0], &byTag), S_OK);
  EXPECT_EQ(byTag.size(), 1u);
  // The face objects of the old shape stay usable.
  double a = 0;
  // The face was fetched before the cut, and its area is still the full 100 rather than 100 - pi:
  // it goes on describing the shape it came from.
  EXPECT_EQ(top->GetArea(&a), S_OK);
  EXPECT_NEAR(a, 100, 1e-9);
  EXPECT_EQ(SysLiveStringCount(), strings) << "no text leaked";
}

// A cube of side 2 with the first edge the explorer meets rounded at radius 0.3. That gives six
// flat faces and one cylindrical one, whichever edge comes first.
TopoDS_Shape OneFilletBox() {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
  BRepFilletAPI_MakeFillet fillet(box);
  fillet.Add(0.3, TopoDS::Edge(TopExp_Explorer(box, TopAbs_EDGE).Current()));
  return fillet.Shape();
}

TEST(FaceDeletion, BlendsAndFacesAreRemovedAndForeignFacesIgnored) {
  ComPtr<IBody2> body = BodyOf(OneFilletBox());
  ComPtr<IFace2> blend = FirstFaceOfKind(body.Get(), &ISurface::IsCylinder);
  ASSERT_TRUE(blend);
  IFace2* list[1] = {blend.Get()};
  VARIANT_BOOL done = 0;
  ASSERT_EQ(body->IDeleteBlends(1, list, &done), S_OK);
  EXPECT_EQ(done, 1);
  // Removing the blend must bring back the sharp edge: the volume returns to 2 * 2 * 2 = 8 and the
  // seventh face is gone.
  EXPECT_NEAR(Volume(body.Get()), 8, 1e-9);
  EXPECT_EQ(FaceCount(body.Get()), 6);

  ComPtr<IBody2> plate = BodyOf(PlateWithHolesShape());
  // Plain pointers without references of their own; the faces vector, and later the foreign
  // pointer, keep the faces alive while this list is used.
  std::vector<IFace2*> holes;
  auto faces = Faces(plate.Get());
  for (auto& f : faces) {
    VARIANT_BOOL cyl = 0;
    SurfaceOf(f.Get())->IsCylinder(&cyl);
    if (cyl) holes.push_back(f.Get());
  }
  ASSERT_EQ(holes.size(), 2u);
  ComPtr<IBody2> other = BodyOf(BoxShape());
  ComPtr<IFace2> foreign;
  other->IGetFirstFace(foreign.Put());
  IFace2* onlyForeign[1] = {foreign.Get()};
  // Starting from 5 shows that the call writes the flag. With nothing but a foreign face there is
  // nothing to do, which is reported as S_OK with done at 0.
  done = 5;
  ASSERT_EQ(plate->IDeleteFaces2(1, onlyForeign, 0, 1, &done), S_OK);
  EXPECT_EQ(done, 0);
  // With the foreign face added to the two holes, the call still does its work on the holes. The
  // plate fills up to 100, and the other box keeps its six faces.
  holes.push_back(foreign.Get());
  ASSERT_EQ(plate->IDeleteFaces2(3, holes.data(), 0, 1, &done), S_OK);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(Volume(plate.Get()), 100, 1e-9);
  EXPECT_EQ(FaceCount(other.Get()), 6);

  // Option 1 leaves the gap open: a sheet of the remaining faces.
  ComPtr<IBody2> box = BodyOf(BoxShape());
  ComPtr<IFace2> first;
  box->IGetFirstFace(first.Put());
  IFace2* one[1] = {first.Get()};
  // Compared with the calls above, the third argument is now 1. Nothing heals the opening, so the
  // solid of six faces becomes a sheet of five.
  ASSERT_EQ(box->IDeleteFaces2(1, one, 1, 0, &done), S_OK);
  EXPECT_EQ(done, 1);
  long type = -1;
  box->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_SHEET);
  EXPECT_EQ(FaceCount(box.Get()), 5);
}

TEST(BodiesFromFaces, ClosedFacesMakeASolidOthersASheet) {
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  auto faces = Faces(box.Get());
  std::vector<IFace2*> all;
  for (auto& f : faces) all.push_back(f.Get());
  ComPtr<IBody2> solid;
  ASSERT_EQ(box->ICreateBodyFromFaces(static_cast<long>(all.size()), all.data(), solid.Put()),
            S_OK);
  long type = -1;
  solid->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_SOLID);
  EXPECT_NEAR(Volume(solid.Get()), 6, 1e-9);
  ComPtr<IBody2> sheet;
  // The same list cut to its first two faces cannot enclose a volume, so the result is a sheet
  // where all six gave a solid of 1 * 2 * 3 = 6.
  ASSERT_EQ(box->ICreateBodyFromFaces(2, all.data(), sheet.Put()), S_OK);
  sheet->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_SHEET);
  ComPtr<IBody2> single;
  ASSERT_EQ(faces[0]->ICreateSheetBody(single.Put()), S_OK);
  EXPECT_EQ(FaceCount(single.Get()), 1);
  ComPtr<IBody2> none;
  EXPECT_EQ(box->ICreateBodyFromFaces(0, nullptr, none.Put()), E_INVALIDARG);
  EXPECT_FALSE(none);
}

// A move in place keeps the edge objects; their curves, points and ends follow every move,
// also after they were evaluated (each edge keeps its placed curve until its shape changes).
TEST(BodyTransform, EdgeCurvesFollowMovesInPlace) {
  ComPtr<IBody2> box = BodyOf(BoxShape());
  const auto edges = Edges(box.Get());
  ASSERT_EQ(edges.size(), 12u);
  // What is remembered of an edge: its middle parameter, the point there and its start point.
  // Together they cover both the evaluated curve and the stored ends.
  struct Seen {
    double t, point[3], start[3];
  };
  // Looks through the edge objects collected before the first move, not through new ones, so a
  // placed curve kept from an earlier look would show as a wrong point. It uses EXPECT because
  // ASSERT returns void and could not stand in a lambda that returns a value.
  auto look = [&] {
    std::vector<Seen> seen;
    for (const auto& e : edges) {
      double params[12] = {}, at[7] = {};
      EXPECT_EQ(e->IGetCurveParams(params), S_OK);
      // The first three curve parameters are the start point, and entries 6 and 7 bound the
      // parameter range, whose middle is taken here.
      Seen s{0.5 * (params[6] + params[7]), {}, {params[0], params[1], params[2]}};
      EXPECT_EQ(e->IEvaluate(s.t, at), S_OK);
      std::copy(at, at + 3, s.point);
      seen.push_back(s);
    }
    return seen;
  };
  const std::vector<Seen> before = look();
  double shift[3] = {0, 0, 0};
  for (const std::array<double, 3>& step : {std::array<double, 3>{5, 0, 0}, std::array<double, 3>{0, -3, 2}}) {
    const double move[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, step[0], step[1], step[2], 1, 0, 0, 0};
    VARIANT_BOOL done = 0;
    ASSERT_EQ(box->ISetXform(move, &done), S_OK);
    ASSERT_EQ(done, 1);
    // The shift adds up because each look is compared with the one before the first move. After
    // the first step it is (5, 0, 0), after the second (5, -3, 2), so a lost or doubled move
    // cannot cancel out.
    for (int k = 0; k < 3; ++k) shift[k] += step[k];
    const auto same = Edges(box.Get());
    ASSERT_EQ(same.size(), edges.size());
    // Compares the objects themselves, not their geometry: the same edges must come back in the
    // same order.
    for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(same[i].Get(), edges[i].Get());
    const std::vector<Seen> after = look();
    for (std::size_t i = 0; i < edges.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(after[i].t, before[i].t, 1e-12);
        EXPECT_NEAR(after[i].point[k], before[i].point[k] + shift[k], 1e-9) << "edge " << i;
        EXPECT_NEAR(after[i].start[k], before[i].start[k] + shift[k], 1e-9) << "edge " << i;
      }
  }
}

// Each co-edge's points and tangents at the ends and middle of its edge, and its face's surface
// parameters there, follow a scale in place after they were asked (the edge keeps those
// evaluations and the co-edge its curve on the face until their shapes change): on a cylinder
// and a box, whose lines change their parameter ranges with the scale.
TEST(BodyTransform, CoEdgeEndsAndSurfaceParametersFollowAScaleInPlace) {
  // The curved shape and the flat one go through the same steps, each on a body of its own.
  for (const TopoDS_Shape& shape : {CylinderShape(1.5, 2), BoxShape(1, 2, 3)}) {
    ComPtr<IBody2> body = BodyOf(shape);
    ASSERT_TRUE(body);
    struct Spot {
      gp_Pnt point;
      gp_Dir tangent;
    };
    // Per co-edge, both ends and the middle; each checked against the co-edge's face's surface
    // at its surface parameters.
    auto look = [&](std::vector<Spot>& spots) {
      for (auto& f : Faces(body.Get())) {
        ComPtr<ISurface> surface = SurfaceOf(f.Get());
        for (auto& l : Loops(f.Get()))
          for (auto& ce : CoEdges(l.Get())) {
            double params[12] = {};
            ASSERT_EQ(ce->IGetCurveParams(params), S_OK);
            // The parameters are read anew in each look because a line's range grows with the
            // scale. A parameter remembered from before would name a different point afterwards.
            for (const double t : {params[6], params[7], 0.5 * (params[6] + params[7])}) {
              double at[7] = {}, uv[2] = {}, onSurface[6] = {};
              ASSERT_EQ(ce->IEvaluate(t, at), S_OK);
              ASSERT_EQ(ce->IGetSurfaceParams(t, uv), S_OK);
              ASSERT_EQ(surface->IEvaluate(uv[0], uv[1], 0, 0, onSurface), S_OK);
              const gp_Pnt point(at[0], at[1], at[2]);
              // The point reached along the curve and the point reached through the surface
              // parameters must agree. If only one of the two followed the scale, they would lie
              // apart here.
              EXPECT_LE(point.Distance(gp_Pnt(onSurface[0], onSurface[1], onSurface[2])), 1e-9);
              spots.push_back({point, gp_Dir(at[3], at[4], at[5])});
            }
          }
      }
    };
    std::vector<Spot> before, again, after;
    look(before);
    look(again);
    ASSERT_EQ(again.size(), before.size());
    // The distance must be exactly 0 with no tolerance, since asking twice without a change
    // between has to give the same numbers. The second look also makes sure the evaluations have
    // been used before the body is scaled.
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(again[i].point.Distance(before[i].point), 0.0);
    // A plain identity with no shift, but with 2 in the thirteenth entry, the scale. It acts about
    // the origin, so (1, 2, 3) goes to (2, 4, 6).
    const double twice[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    VARIANT_BOOL done = 0;
    ASSERT_EQ(body->ISetXform(twice, &done), S_OK);
    ASSERT_EQ(done, 1);
    look(after);
    ASSERT_EQ(after.size(), before.size());
    // Spots are matched by index, which relies on faces, loops and co-edges being walked in the
    // same order before and after. Points double while tangent directions stay, hence the dot
    // product close to 1.
    for (std::size_t i = 0; i < before.size(); ++i) {
      const gp_Pnt scaled(2 * before[i].point.X(), 2 * before[i].point.Y(), 2 * before[i].point.Z());
      EXPECT_LE(after[i].point.Distance(scaled), 1e-9) << "spot " << i;
      EXPECT_GT(after[i].tangent.Dot(before[i].tangent), 1 - 1e-9) << "spot " << i;
    }
  }
}

TEST(BodyTransform, RejectsMatricesThatAreNotRotationsAndKeepsTheBody) {
  ComPtr<IBody2> box = BodyOf(BoxShape());
  const double shear[16] = {1, 0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // The shear's x and y images have a dot product of 0.5 and so are not square to each other. The
  // refusal is told by done going from 5 to 0, not by the HRESULT.
  VARIANT_BOOL done = 5;
  ASSERT_EQ(box->ISetXform(shear, &done), S_OK);
  EXPECT_EQ(done, 0);
  EXPECT_NEAR(Volume(box.Get()), 6, 1e-12);
  // A reflection keeps the volume and turns the box to negative x.
  const double mirror[16] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  ASSERT_EQ(box->ISetXform(mirror, &done), S_OK);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(Volume(box.Get()), 6, 1e-9);
  double b[6];
  box->IGetBodyBox(b);
  // The box had its x from 0 to 1 and now has it from -1 to 0. The check that follows matters
  // because a mirror turns orientations around, and the body must still be valid.
  EXPECT_NEAR(b[0], -1, 1e-7);
  long valid = 0;
  box->Check(&valid);
  EXPECT_EQ(valid, 1);
}

TEST(BodyCheck, ValidBodiesHaveNoFaults) {
  ComPtr<IBody2> body = BodyOf(FilletedBlockShape());
  long valid = 0;
  ASSERT_EQ(body->Check(&valid), S_OK);
  EXPECT_EQ(valid, 1);
  ComPtr<IFaultList> faults;
  ASSERT_EQ(body->ICheckFaults(faults.Put()), S_OK);
  long n = -1;
  faults->GetCount(&n);
  EXPECT_EQ(n, 0);
  // An index past the end of the empty list is an invalid argument and leaves the out value alone,
  // which the unusual start value makes visible.
  long code = -7;
  EXPECT_EQ(faults->GetErrorCode(0, &code), E_INVALIDARG);
  EXPECT_EQ(code, -7);
}

// An invalid model's faults as the modeller's analyzer run one shape after another finds them:
// every status that is not "no error" of the shape, its solids, shells, faces, edges and
// vertices, in that order, with the faces, edges and vertices of the body that have them; on
// the processors the process has and on one alone.
TEST(BodyCheck, FaultsOfAnInvalidModelAreTheAnalyzersOwn) {
  TopoDS_Shape shape;
  BRep_Builder builder;
  // The model comes from the data files installed with the geometry library. Without them the read
  // fails and the test stops here instead of passing on an empty shape.
  ASSERT_TRUE(BRepTools::Read(shape, "/usr/share/opencascade/data/occ/Top.brep", builder));
  ComPtr<IBody2> body = BodyOf(shape);
  ASSERT_TRUE(body);
  // Geometry checks on, parallel run off: this is the reference the body's own fault list is
  // measured against.
  BRepCheck_Analyzer serial(shape, Standard_True, Standard_False);
  ASSERT_FALSE(serial.IsValid());
  std::vector<long> expected;
  // Adds the faults the analyzer holds for one shape. A shape without a result adds nothing, and
  // the "no error" entries are dropped so that only real statuses are counted.
  auto add = [&](const TopoDS_Shape& s) {
    const Handle(BRepCheck_Result)& r = serial.Result(s);
    if (r.IsNull()) return;
    for (BRepCheck_ListIteratorOfListOfStatus it(r->Status()); it.More(); it.Next())
      if (it.Value() != BRepCheck_NoError) expected.push_back(static_cast<long>(it.Value()));
  };
  add(shape);
  for (TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_SHELL})
    for (TopExp_Explorer ex(shape, kind); ex.More(); ex.Next()) add(ex.Current());
  for (TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
    // The map holds a shared face, edge or vertex once, where an explorer would meet an edge again
    // from each face that uses it and count its faults repeatedly. Its indices start at 1.
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, kind, all);
    for (int i = 1; i <= all.Extent(); ++i) add(all(i));
  }
  ASSERT_FALSE(expected.empty());
  // Both lists are sorted before they are compared, so the test pins which faults there are and
  // how often each occurs, but not their order.
  std::sort(expected.begin(), expected.end());
  // The same faults whether the analyzer may share its work among processors or has one.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  // Takes the first processor the thread is already allowed to use. Processor 0 may not be among
  // them, for instance in a container, and asking for a forbidden one alone would fail.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  // Whatever fails below, the thread leaves with the processors it came with.
  struct Restore {
    // Only a reference is kept, so the full set must be declared before this object; it then
    // outlives the destructor that reads it. The 0 in the calls means the calling thread.
    const cpu_set_t& set;
    ~Restore() { sched_setaffinity(0, sizeof set, &set); }
  } restore{all};
  for (const cpu_set_t* processors : {&all, &one}) {
    // Adds the number of processors to a failure message, so it is clear which of the two runs
    // went wrong.
    SCOPED_TRACE(CPU_COUNT(processors));
    ASSERT_EQ(sched_setaffinity(0, sizeof *processors, processors), 0);
    ComPtr<IFaultList> faults;
    ASSERT_EQ(body->ICheckFaults(faults.Put()), S_OK);
    long n = -1;
    ASSERT_EQ(faults->GetCount(&n), S_OK);
    std::vector<long> found;
    for (long i = 0; i < n; ++i) {
      long code = -1;
      ASSERT_EQ(faults->GetErrorCode(i, &code), S_OK);
      found.push_back(code);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
  }
}

TEST(Modeller, PrimitivesStitchingAndCombination) {
  ComPtr<IModeler> modeler;
  ASSERT_EQ(platform::CreateModeler(modeler.Put()), S_OK);
  // The suite's box [0, 2] x [0, 4] x [0, 6]: base point (1, 2, 6), axis z, extents 2, 4, 6.
  const double block[9] = {1, 2, 6, 0, 0, 1, 2, 4, 6};
  ComPtr<IBody2> box;
  // The base point is the middle of the face at z = 6 although the axis points up, so the box lies
  // behind its base point, against the axis.
  ASSERT_EQ(modeler->ICreateBodyFromBox(block, box.Put()), S_OK);
  double b[6];
  box->IGetBodyBox(b);
  const double want[6] = {0, 0, 0, 2, 4, 6};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], want[i], 1e-7);
  // The cylinder goes the other way from the box: from its base point at z = 1 it runs along the
  // axis (0, 0, -1) for 3, down to z = -2. With radius 2 the volume is pi * 4 * 3 = 12 * pi.
  const double cyl[8] = {0, 0, 1, 0, 0, -1, 2, 3};
  ComPtr<IBody2> c;
  ASSERT_EQ(modeler->ICreateBodyFromCyl(cyl, c.Put()), S_OK);
  EXPECT_NEAR(Volume(c.Get()), 12 * kPi, 1e-9);
  c->IGetBodyBox(b);
  EXPECT_NEAR(b[2], -2, 1e-7);
  EXPECT_NEAR(b[5], 1, 1e-7);

  // Six faces of a box as sheets stitch into one solid.
  ComPtr<IBody2> source = BodyOf(BoxShape(1, 2, 3));
  std::vector<ComPtr<IBody2>> sheets;
  std::vector<IUnknown*> items;
  for (auto& f : Faces(source.Get())) {
    ComPtr<IBody2> s;
    f->ICreateSheetBody(s.Put());
    // The item list only lends pointers; the sheets vector holds the references and has to live as
    // long as the items are used, including the second stitching below.
    items.push_back(s.Get());
    sheets.push_back(s);
  }
  long count = -1, error = -1;
  IBody2* out[100] = {};
  ASSERT_EQ(modeler->ICreateBodiesFromSheets(6, items.data(), 0, &count, out, &error), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(error, 0);
  ComPtr<IBody2> stitched = ComPtr<IBody2>::Attach(out[0]);
  EXPECT_NEAR(Volume(stitched.Get()), 6, 1e-9);
  // Two sheets that do not meet give two bodies and error 1.
  IUnknown* apart[2] = {items[0], items[1]};
  ASSERT_EQ(modeler->ICreateBodiesFromSheets(2, apart, 0, &count, out, &error), S_OK);
  for (long i = 0; i < count; ++i) out[i]->Release();
  // Which two faces come first depends on the order of the faces, so they may share an edge or
  // not. Either outcome is accepted as long as the code agrees with it: 0 for one body, 1 for
  // more.
  EXPECT_EQ(error, count == 1 ? 0 : 1);

  IBody2* pair[2] = {box.Get(), c.Get()};
  VARIANT_BOOL status = 5;
  ComPtr<IBody2> combined;
  ASSERT_EQ(modeler->ICombineBodies(2, pair, 1, 0, &status, combined.Put()), S_OK);
  EXPECT_EQ(status, 1);
  ComPtr<IBody2> none;
  // An operation that is not accepted still returns S_OK. The status of 0 and the missing body are
  // what tell the caller.
  ASSERT_EQ(modeler->ICombineBodies(2, pair, 255, 0, &status, none.Put()), S_OK);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(none);

  // Plane, sheet from surface, and factories on a body.
  const double root[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
  ComPtr<ISurface> plane;
  ASSERT_EQ(modeler->ICreatePlanarSurface(root, normal, plane.Put()), S_OK);
  double r[12];
  plane->IParameterization(r);
  // A plane has no bounds of its own, yet the reported parameter range must be finite, so that
  // callers can compute with it.
  EXPECT_TRUE(std::isfinite(r[0]) && std::isfinite(r[1]));
  const double uv[4] = {0, 2, 0, 3};
  ComPtr<IBody2> sheet;
  ASSERT_EQ(modeler->ICreateSheetFromSurface(plane.Get(), uv, sheet.Put()), S_OK);
  double m[12];
  sheet->IGetMassProperties(1, m);
  // The four numbers are a pair for u and a pair for v, so the sheet measures 2 by 3, and its area
  // of 6 is read from entry 4.
  EXPECT_NEAR(m[4], 6, 1e-9);
  // The direction is not a unit vector, and its length counts: the line is bounded at sqrt(9 + 16)
  // = 5.
  const double dir[3] = {3, 4, 0};
  ComPtr<ICurve> line;
  ASSERT_EQ(box->ICreateLine(root, dir, line.Put()), S_OK);
  double s, t, len = 0;
  line->GetEndParams(&s, &t, nullptr, nullptr);
  line->GetLength(s, t, &len);
  EXPECT_NEAR(len, 5, 1e-12);
  const double centre[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, a[3] = {1, 0, 0}, e[3] = {0, 1, 0};
  ComPtr<ICurve> arc;
  // From (1, 0, 0) to (0, 1, 0) about +z is a quarter turn of length pi / 2. Taken the other way
  // round, the arc would measure 3 * pi / 2.
  ASSERT_EQ(box->ICreateArc(centre, axis, 1, a, e, arc.Put()), S_OK);
  arc->GetEndParams(&s, &t, nullptr, nullptr);
  arc->GetLength(s, t, &len);
  EXPECT_NEAR(len, kPi / 2, 1e-12) << "counter-clockwise about the axis";
  const double pts[9] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
  ComPtr<ICurve> through;
  ASSERT_EQ(box->ICreateCurveThroughPoints(3, pts, through.Put()), S_OK);
  // The query point is the middle one of the three given, so the closest point on the curve must
  // be that point itself.
  double cp[4];
  through->IGetClosestPointOn(1, 1, 0, cp);
  EXPECT_NEAR(cp[0], 1, 1e-9);
  EXPECT_NEAR(cp[1], 1, 1e-9);
  // A line projected along -z onto the plane z = 0 lies in it.
  const double above[3] = {0, 0, 5}, along[3] = {1, 1, 0}, down[3] = {0, 0, -1};
  ComPtr<ICurve> high, flat;
  ASSERT_EQ(box->ICreateLine(above, along, high.Put()), S_OK);
  ASSERT_EQ(modeler->IProjectCurve(high.Get(), plane.Get(), down, flat.Put()), S_OK);
  double fs, ft, fp[7];
  flat->GetEndParams(&fs, &ft, nullptr, nullptr);
  flat->IEvaluate(ft, fp);
  // Projecting along z drops the height of 5 and leaves x and y alone, so the direction (1, 1, 0)
  // still gives equal x and y at the far end.
  EXPECT_NEAR(fp[2], 0, 1e-9);
  EXPECT_NEAR(fp[0], fp[1], 1e-9);
  // The line and the quarter arc have no end in common, so this also shows that a wire body can be
  // made from curves that do not form a chain.
  IUnknown* wireItems[2] = {line.Get(), arc.Get()};
  ComPtr<IBody2> wire;
  ASSERT_EQ(modeler->ICreateWireBody(2, wireItems, 0, wire.Put()), S_OK);
  long type = -1;
  wire->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_WIRE);
}

TEST(RayHits, HitsAreOrderedAndKindsTellEntryFromExit) {
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  IBody2* bodies[1] = {box.Get()};
  // Two rays along +x. The first, at y = 1, passes through the box; the second, at y = 10, runs
  // past its y range of 0 to 2 and must add nothing.
  const double origins[6] = {-5, 1, 1.5, -5, 10, 1.5};
  const double dirs[6] = {1, 0, 0, 1, 0, 0};
  std::vector<platform::RayHit> hits;
  ASSERT_EQ(platform::FireRays(bodies, 1, origins, dirs, 2, 0, 1e-4, 0.0, &hits), S_OK);
  ASSERT_EQ(hits.size(), 2u) << "the second ray misses";
  // From x = -5 the ray enters at x = 0 after 5 units, kind 1, and leaves at x = 1, kind 2.
  EXPECT_EQ(hits[0].kind, 1);
  EXPECT_NEAR(hits[0].point[0], 0, 1e-9);
  EXPECT_NEAR(hits[0].distance, 5, 1e-9);
  EXPECT_EQ(hits[1].kind, 2);
  EXPECT_NEAR(hits[1].point[0], 1, 1e-9);
  ASSERT_TRUE(hits[0].face);
  ComPtr<IBody2> owner;
  hits[0].face->IGetBody(owner.Put());
  EXPECT_EQ(owner.Get(), box.Get());
  hits.clear();
  // Only the first ray this time, and with 1 instead of 0 after the ray count, one hit comes back
  // where that ray gave two before. The list is cleared first so its size speaks for this call
  // alone.
  ASSERT_EQ(platform::FireRays(bodies, 1, origins, dirs, 1, 1, 1e-4, 0.0, &hits), S_OK);
  EXPECT_EQ(hits.size(), 1u);
}

TEST(Intersections, SectionCurvesOfTwoBodies) {
  ComPtr<IBody2> a = BodyOf(BoxShape(2, 2, 2));
  ComPtr<IBody2> b = Moved(BodyOf(BoxShape(2, 2, 2)).Get(), 1, 1, 1);
  long n = 0;
  ASSERT_EQ(a->IGetIntersectionEdgeCount(b.Get(), &n), S_OK);
  ASSERT_GT(n, 0);
  // The array has two slots for each counted edge. The loop below requires that all of them are
  // filled, and releases the reference that came with each.
  std::vector<IEdge*> pairs(2 * n, nullptr);
  ASSERT_EQ(a->IGetIntersectionEdges(b.Get(), 2 * n, pairs.data()), S_OK);
  for (IEdge* e : pairs) {
    ASSERT_TRUE(e);
    e->Release();
  }
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

// Builds sheets from flat tables: a list of entity kinds, and relations that name parent and child
// by their index in it. Points, curves and surfaces come in separate arrays, in the order their
// entities appear.
TEST(BodyFromTopology, SquareAndDiscSheetsFromTables) {
  ComPtr<IModeler> modeler;
  ASSERT_EQ(platform::CreateModeler(modeler.Put()), S_OK);
  ComPtr<IBody2> factory = BodyOf(BoxShape());
  const double up[3] = {0, 0, 1}, downN[3] = {0, 0, -1}, origin[3] = {0, 0, 0};
  ComPtr<ISurface> top, bottom;
  ASSERT_EQ(modeler->ICreatePlanarSurface(origin, up, top.Put()), S_OK);
  ASSERT_EQ(modeler->ICreatePlanarSurface(origin, downN, bottom.Put()), S_OK);
  ISurface* surfaces[2] = {top.Get(), bottom.Get()};

  // The square: four lines between four vertices, two faces sharing them.
  const long n = 4;
  std::vector<long> kinds = {5, 4, 4, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1};
  std::vector<long> parents, children, senses;
  // One relation is one entry in each of three parallel arrays, so they must grow together; the
  // call gets a single length for all three.
  auto rel = [&](long p, long c, long s) {
    parents.push_back(p);
    children.push_back(c);
    senses.push_back(s);
  };
  rel(0, 1, 0);
  rel(0, 2, 0);
  rel(1, 3, 0);
  rel(2, 4, 0);
  for (long i = 0; i < n; ++i) rel(3, 5 + i, 1);
  // The second face uses the same four edges backwards: 8, 7, 6, 5, each with sense -1. This
  // matches its opposite normal and is what makes the faces share edges instead of having four
  // each.
  for (long i = 0; i < n; ++i) rel(4, n + 4 - i, -1);
  // Edge 5 + i joins vertices 9 + i and 10 + i. The last edge, 8, would reach the missing index
  // 13, so it closes the square by going back from 12 to 9.
  for (long i = 0; i < n; ++i) {
    rel(5 + i, n + 5 + i, 0);
    rel(5 + i, i == n - 1 ? n + 5 : n + 6 + i, 0);
  }
  const double pts[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  std::vector<ComPtr<ICurve>> lines;
  std::vector<ICurve*> curves;
  for (int i = 0; i < 4; ++i) {
    const double* a = pts + 3 * i;
    const double* b = pts + 3 * ((i + 1) % 4);
    // The direction is the full difference of the two corners, not a unit vector, because its
    // length bounds the line. Curve i has to match edge 5 + i in the tables.
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    ComPtr<ICurve> c;
    ASSERT_EQ(factory->ICreateLine(a, d, c.Put()), S_OK);
    curves.push_back(c.Get());
    lines.push_back(c);
  }
  std::vector<double> tol(kinds.size(), -1.0);
  ComPtr<IBody2> sheet;
  ASSERT_EQ(modeler->ICreateBodyFromTopology(2, static_cast<long>(kinds.size()), kinds.data(),
                                             tol.data(), tol.data(), pts, curves.data(),
                                             surfaces, static_cast<long>(parents.size()),
                                             parents.data(), children.data(), senses.data(),
                                             sheet.Put()),
            S_OK);
  auto faces = Faces(sheet.Get());
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(Edges(sheet.Get()).size(), 4u) << "the two faces share their edges";
  for (auto& f : faces) {
    double a = 0;
    f->GetArea(&a);
    EXPECT_NEAR(a, 1, 1e-9);
  }
  IFace2* second[1] = {faces[1].Get()};
  ASSERT_EQ(sheet->IRemoveFacesFromSheet(1, second), S_OK);
  EXPECT_EQ(FaceCount(sheet.Get()), 1);

  // The disc: one closed edge without vertices.
  const long dk[6] = {5, 4, 4, 3, 3, 2};
  // The single edge, entity 5, is the child of both 3 and 4, once forward and once reversed. No
  // relation has it as parent, so it has no vertices.
  const long dp[6] = {0, 0, 1, 2, 3, 4}, dc[6] = {1, 2, 3, 4, 5, 5}, ds[6] = {0, 0, 0, 0, 1, -1};
  const double start[3] = {2, 0, 0};
  ComPtr<ICurve> circle;
  // Equal start and end points mean the full circle here, not an arc of no length. At radius 2 the
  // disc has an area of 4 * pi.
  ASSERT_EQ(factory->ICreateArc(origin, up, 2, start, start, circle.Put()), S_OK);
  ICurve* one[1] = {circle.Get()};
  ComPtr<IBody2> disc;
  // The tolerance list made for the square's 13 entities is passed again; the six entities here
  // need only its front part.
  ASSERT_EQ(modeler->ICreateBodyFromTopology(2, 6, dk, tol.data(), tol.data(), start, one,
                                             surfaces, 6, dp, dc, ds, disc.Put()),
            S_OK);
  auto discFaces = Faces(disc.Get());
  ASSERT_EQ(discFaces.size(), 2u);
  double a = 0;
  discFaces[0]->GetArea(&a);
  EXPECT_NEAR(a, 4 * 3.14159265358979323846, 1e-9);
  const long badKinds[1] = {9};
  ComPtr<IBody2> none;
  EXPECT_EQ(modeler->ICreateBodyFromTopology(2, 1, badKinds, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, 0, nullptr, nullptr, nullptr, none.Put()),
            E_INVALIDARG);
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

TEST(PlanarSheet, ARectangleAboutTheRootSquareToTheNormal) {
  ComPtr<IModeler> modeler;
  ASSERT_EQ(platform::CreateModeler(modeler.Put()), S_OK);
  struct Case {
    double values[9];
    double box[6];
  };
  // The first direction is the normal crossed with the model axis least along it.
  const Case cases[] = {
      {{1, 2, 3, 1, 0, 0, 2, 3, 0}, {1, -1, 1, 1, 5, 5}},   // x: y least along, first z, second y
      {{0, 0, 0, 0, 0, 1, 1, 2, 0}, {-2, -1, 0, 2, 1, 0}},  // z: x least along, first y, second x
  };
  // The values are a point, a normal and two sizes, measured from the point to each side. In the
  // first case the size 2 along z gives 3 - 2 = 1 to 3 + 2 = 5, and the size 3 along y gives -1 to
  // 5. Unequal sizes reveal swapped directions.
  for (const Case& c : cases) {
    ComPtr<IBody2> sheet;
    ASSERT_EQ(modeler->ICreatePlanarSheet(c.values, sheet.Put()), S_OK);
    long faces = 0, type = -1;
    sheet->GetFaceCount(&faces);
    sheet->GetType(&type);
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(type, HOST_BODY_SHEET);
    double box[6];
    ASSERT_EQ(sheet->IGetBodyBox(box), S_OK);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], c.box[i], 1e-6) << i;
  }
  // A normal of no length gives no plane, and a first size of 0 gives no area. Both are refused as
  // invalid arguments and leave the out pointer empty.
  const double zeroNormal[9] = {0, 0, 0, 0, 0, 0, 1, 1, 0};
  const double noSize[9] = {0, 0, 0, 0, 0, 1, 0, 1, 0};
  ComPtr<IBody2> none;
  EXPECT_EQ(modeler->ICreatePlanarSheet(zeroNormal, none.Put()), E_INVALIDARG);
  EXPECT_EQ(modeler->ICreatePlanarSheet(noSize, none.Put()), E_INVALIDARG);
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace halvory::test
