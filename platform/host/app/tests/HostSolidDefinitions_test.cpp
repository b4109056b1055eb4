// Definition interfaces of fillets, chamfers, drafts, holes, domes and ribs: each answers its
// values at the places the suite calls them, hands out the edges and faces the feature names,
// and a change written through it rebuilds the part by the amount its values say; a definition
// the modeller cannot make is refused and changes nothing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/ISketch.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
// Named, not anonymous: the file shares a unity batch with other tests.
namespace solid_definitions_test {

using com::ComPtr;
using host::FormatDocumentText;
using host::HostDocument;
using host::kParamBool;
using host::kParamDouble;
using host::kParamLong;
using host::kParamText;

constexpr double kPi = std::numbers::pi;

// The feature's definition asked for interface I.
template <class I>
ComPtr<I> Definition(HostDocument* doc, const char* feature, ComPtr<IFeatureData>* data = nullptr) {
  // A miss is reported with the feature's name, and the empty pointer is returned. A test that
  // must not go on without the definition asserts on the result. When data is given it receives
  // the general interface of the definition.
  ComPtr<I> out = KindDefinition<I>(doc, feature, data);
  EXPECT_TRUE(out) << feature;
  return out;
}

// Hands the changed definition back to its feature. Values written through a kind interface stay
// in the definition object until this call, which rebuilds the part. The result is true for
// VARIANT_TRUE only, so a call that leaves ok at 5 counts as refused.
template <class I>
bool Apply(HostDocument* doc, const char* feature, I* kind) {
  ComPtr<IFeatureData> data;
  EXPECT_EQ(kind->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(data.Put())), S_OK);
  VARIANT_BOOL ok = 5;
  FeatureNamed(doc, feature)->ModifyDefinition(data.Get(), &ok);
  return ok == VARIANT_TRUE;
}

// A method by its place in the interface's table.
template <class F>
F At(void* object, int place) {
  // A COM object begins with a pointer to its table of methods. Places count from 0 and include
  // the three methods of IUnknown, so a plain interface has its own from 3, and one derived from
  // IDispatch has them from 7. Calling by place checks the order of the table, which a call by
  // name would not. The function type must fit the method at that place.
  return reinterpret_cast<F>((*reinterpret_cast<void***>(object))[place]);
}
using GetDoubleAt = HRESULT (*)(void*, double*);
using GetLongAt = HRESULT (*)(void*, long*);
using GetShortAt = HRESULT (*)(void*, short*);

// Gives -1 for an entity that is no edge, and also when the length is not written. The caller
// keeps its own reference to the entity.
double EdgeLength(IUnknown* entity) {
  ComPtr<IEdge> edge;
  if (FAILED(entity->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put())))) return -1;
  double len = -1;
  edge->GetLength(&len);
  return len;
}

// A refused definition leaves the model, the body and the changed flag as they were.
void ExpectRefused(HostDocument* doc, const char* feature, IUnknown* kind, const std::string& model, double volume) {
  // The document must have been saved, or just opened, before this is called, because the last
  // check wants the changed flag to be clear. Model and volume are what the caller read
  // beforehand.
  ComPtr<IFeatureData> data;
  kind->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(data.Put()));
  VARIANT_BOOL ok = 5;
  FeatureNamed(doc, feature)->ModifyDefinition(data.Get(), &ok);
  EXPECT_EQ(ok, VARIANT_FALSE) << feature;
  // Compares the whole document as text, so a change to any value that is written to the file
  // would show.
  EXPECT_EQ(FormatDocumentText(doc->Model()), model) << feature;
  EXPECT_NEAR(PartVolume(doc), volume, 1e-15);
  VARIANT_BOOL dirty = 5;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_FALSE);
}

// Reads the housing's corner fillet by place and by name, gives two of its four edges a larger
// radius, and ends with a type that the modeller refuses.
TEST_F(HostTest, FilletsAnswerTheirItemsAndTakeARadiusPerEdge) {
  HostDocument* doc = OpenSample("housing.crvprt");
  ComPtr<IFilletFeatureData> fillet = Definition<IFilletFeatureData>(doc, "Corners");
  long type = -1, count = -1;
  // Place 7 gives the fillet's type, 18 the number of its items and 10 its radius.
  At<GetLongAt>(fillet.Get(), 7)(fillet.Get(), &type);
  At<GetLongAt>(fillet.Get(), 18)(fillet.Get(), &count);
  double radius = 0;
  At<GetDoubleAt>(fillet.Get(), 10)(fillet.Get(), &radius);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(count, 4);
  EXPECT_DOUBLE_EQ(radius, 0.005);
  // The items are the four vertical edges of the block before the fillet, 30 mm each.
  std::vector<ComPtr<IUnknown>> items(4);
  for (long i = 0; i < 4; ++i) {
    ASSERT_EQ(fillet->GetFilletItemAtIndex(i, items[size_t(i)].Put()), S_OK);
    EXPECT_NEAR(EdgeLength(items[size_t(i)].Get()), 0.03, 1e-12);
  }
  ComPtr<IUnknown> none;
  // The four items have the indices 0 to 3.
  EXPECT_EQ(fillet->GetFilletItemAtIndex(4, none.Put()), E_INVALIDARG);
  // The extension is the same object; it counts the edges and the access.
  ComPtr<IFilletFeatureData2> more;
  ASSERT_EQ(fillet->QueryInterface(IID_OF(IFilletFeatureData2), reinterpret_cast<void**>(more.Put())), S_OK);
  long edges = -1, faces = -1, set = -1;
  At<GetLongAt>(more.Get(), 16)(more.Get(), &edges);
  more->GetFaceCount(&faces);
  EXPECT_EQ(edges, 4);
  EXPECT_EQ(faces, 0);
  // Indices 0 to 5 are accepted; 6 is the first that is refused.
  EXPECT_EQ(more->GetFaceSetCount(5, &set), S_OK);
  EXPECT_EQ(more->GetFaceSetCount(6, &set), E_INVALIDARG);
  VARIANT_BOOL granted = 0;
  // Access is taken through the extension and given back through the first interface. The count
  // goes to 1 and back to 0, so both work on the same state of the document.
  more->AccessSelections(doc->AsModelDoc2(), nullptr, &granted);
  EXPECT_EQ(*doc->SelectionAccesses(), 1);
  EXPECT_EQ(fillet->ReleaseSelectionAccess(), S_OK);
  EXPECT_EQ(*doc->SelectionAccesses(), 0);

  // Two corners at 8 mm, the others keep 5 mm: the outer wall loses (1 - pi/4)(R^2 - r^2)
  // along each, and the inner rounds (R - 2 mm) follow.
  const double before = PartVolume(doc);
  // The -1 is VARIANT_TRUE. From here an edge may have a radius of its own, and an edge without
  // one keeps the common 5 mm.
  ASSERT_EQ(fillet->SetMultipleRadius(-1), S_OK);
  ASSERT_EQ(fillet->SetRadius(items[0].Get(), 0.008), S_OK);
  ASSERT_EQ(fillet->SetRadius(items[2].Get(), 0.008), S_OK);
  double own = 0;
  fillet->GetRadius(items[2].Get(), &own);
  EXPECT_DOUBLE_EQ(own, 0.008);
  fillet->GetRadius(items[1].Get(), &own);
  EXPECT_DOUBLE_EQ(own, 0.005);
  ComPtr<IUnknown> face;
  {
    long n = 0;
    FeatureNamed(doc, "Corners")->GetFaceCount(&n);
    std::vector<IFace2*> raw(size_t(n), nullptr);
    FeatureNamed(doc, "Corners")->GetFaces(n, raw.data());
    // One face is kept for the check below; the loop after it releases the other faces, which also
    // came with a reference.
    face = ComPtr<IUnknown>::Attach(raw[0]);
    for (size_t i = 1; i < raw.size(); ++i) raw[i]->Release();
  }
  // A face of the fillet is none of its items, and a negative length is no radius. Both are
  // refused when they are set, before any rebuild.
  EXPECT_EQ(fillet->SetRadius(face.Get(), 0.008), E_INVALIDARG);
  EXPECT_EQ(fillet->SetRadius(items[1].Get(), -1.0), E_INVALIDARG);
  ASSERT_TRUE(Apply(doc, "Corners", fillet.Get()));
  const double h = 0.03, inner = 0.028;
  // Two corners go from 5 to 8 mm outside, so the factor is 64e-6 - 25e-6 = 39e-6 over 30 mm,
  // about 5.02e-7. The wall is 2 mm, so the inner rounds go from 3 to 6 mm over 28 mm, about
  // 3.24e-7. The part loses the difference, about 1.78e-7.
  const double outer = 2 * (1 - kPi / 4) * (64e-6 - 25e-6) * h;
  const double hollow = 2 * (1 - kPi / 4) * (36e-6 - 9e-6) * inner;
  EXPECT_NEAR(PartVolume(doc) - before, -(outer - hollow), 1e-6 * before);
  // Read back from a new definition.
  ComPtr<IFilletFeatureData> again = Definition<IFilletFeatureData>(doc, "Corners");
  ComPtr<IUnknown> first;
  again->GetFilletItemAtIndex(0, first.Put());
  again->GetRadius(first.Get(), &own);
  EXPECT_DOUBLE_EQ(own, 0.008);
  // A face fillet is not made: refused, nothing changes.
  VARIANT_BOOL saved = 0;
  // The radii applied above have set the changed flag. Saving clears it, as ExpectRefused needs.
  doc->Save3(0, nullptr, nullptr, &saved);
  ASSERT_EQ(saved, VARIANT_TRUE);
  ComPtr<IFeatureData> againData;
  again->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(againData.Put()));
  // Written through the general interface, by name. The same definition is then handed over
  // through the fillet interface.
  againData->SetLong(Bstr("FilletType"), 2);
  ExpectRefused(doc, "Corners", again.Get(), FormatDocumentText(doc->Model()), PartVolume(doc));
}

// The bracket's inner fillet made a full round over the upright's top instead: the round
// replaces the 6 mm top between the upright's two sides, and the chamfers on that top lose
// their edges.
TEST_F(HostTest, FullRoundsAnswerTheirThreeFaceSetsAndRebuildTheRound) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // 0 means not found, which the assertion after the loop rules out.
  long upright = 0;
  for (const auto& f : doc->Model().features)
    if (f.name == "Upright") upright = f.id;
  ASSERT_NE(upright, 0);
  for (auto& f : doc->Model().features) {
    if (f.name != "Fillet1") continue;
    f.references.clear();
    // Three faces of the upright, from sides 2, 3 and 4 of its profile: one side, the top, the
    // other side. Their order decides which set each belongs to.
    for (std::uint32_t segment : {2u, 3u, 4u}) f.references.push_back({2, {platform::FeatureFaceTag(upright, platform::kTagSegment + segment)}, 0});
    // The first count takes the first face and the centre count the next one; the face that
    // remains makes up the last set.
    for (auto [name, number] : {std::pair<const char*, double>{"FilletType", 3}, {"FirstFaceSetCount", 1}, {"CentreFaceSetCount", 1}}) {
      // Changes the parameter if the record has it, and adds it as a whole number if not.
      auto it = std::find_if(f.parameters.begin(), f.parameters.end(), [&](const auto& p) { return p.first == name; });
      if (it == f.parameters.end()) it = f.parameters.insert(f.parameters.end(), {name, {kParamLong, 0, ""}});
      it->second.number = number;
    }
  }
  VARIANT_BOOL ok = 5;
  // The records were changed directly, without a definition, so the part has to be rebuilt by
  // hand. The result is read feature by feature below, because the chamfer is expected to fail.
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  long code = -1;
  FeatureNamed(doc, "Fillet1")->GetErrorCode(&code);
  EXPECT_EQ(code, 0);
  FeatureNamed(doc, "Chamfer1")->GetErrorCode(&code);
  EXPECT_EQ(code, platform::kRebuildReferenceMissing);
  // Base 80 x 40 x 6 mm plus upright 6 x 40 x 34 mm, less two bores of radius 4 mm through the 6
  // mm base.
  const double r = 0.003, plain = 0.08 * 0.04 * 0.006 + 0.006 * 0.04 * 0.034 - 2 * kPi * 0.004 * 0.004 * 0.006;
  // The radius is half of the 6 mm top. The round puts a half circle in place of a rectangle 2r x
  // r, so the loss is (2 - pi/2) r^2 along 40 mm, about 1.55e-7.
  const double rounded = plain - 0.04 * r * r * (2 - kPi / 2);
  EXPECT_NEAR(PartVolume(doc), rounded, 1e-9 * rounded);

  ComPtr<IFeatureData> data;
  ComPtr<IFilletFeatureData2> sets = Definition<IFilletFeatureData2>(doc, "Fillet1", &data);
  ASSERT_TRUE(sets);
  long count = -1;
  EXPECT_EQ(sets->GetFaceCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  // The three face sets of a full round are counted at the indices 3 to 5; those at 0 to 2 stay
  // empty.
  const long expected[6] = {0, 0, 0, 1, 1, 1};
  for (long index = 0; index < 6; ++index) {
    EXPECT_EQ(sets->GetFaceSetCount(index, &count), S_OK);
    EXPECT_EQ(count, expected[index]) << index;
  }
  // The centre set emptied: refused, nothing changes.
  VARIANT_BOOL saved = 0;
  // The rebuild of the changed records must not leave the changed flag set for the check that
  // follows.
  doc->Save3(0, nullptr, nullptr, &saved);
  ASSERT_EQ(saved, VARIANT_TRUE);
  const std::string model = FormatDocumentText(doc->Model());
  ASSERT_EQ(data->SetLong(Bstr("CentreFaceSetCount"), 0), S_OK);
  ExpectRefused(doc, "Fillet1", sets.Get(), model, rounded);
}

// The bracket's inner fillet made variable: its one item keeps two radii, the one at its start
// answered for it; a radius put on it holds at both ends, as the constant fillet of that radius.
TEST_F(HostTest, VariableFilletsOfTheFilletKindKeepARadiusAtEachEndOfAnItem) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // The volume with the constant fillet as the sample has it. The end of the test comes back to
  // this number with a radius of 4 mm.
  const double constant = PartVolume(doc);
  ComPtr<IFeatureData> data;
  ComPtr<IFilletFeatureData> fillet = Definition<IFilletFeatureData>(doc, "Fillet1", &data);
  ASSERT_EQ(data->SetLong(Bstr("FilletType"), 1), S_OK);
  // The two numbers are the radii at the start and at the end of the single item.
  ASSERT_EQ(data->SetText(Bstr("ItemRadii"), Bstr("0.003 0.005")), S_OK);
  ASSERT_TRUE(Apply(doc, "Fillet1", fillet.Get()));
  const double varied = PartVolume(doc);
  // The corner gains (1 - pi/4) r^2 along the 40 mm edge: between that of 3 mm and of 5 mm.
  const double k = (1 - kPi / 4) * 0.04, base = constant - k * 0.004 * 0.004;
  EXPECT_GT(varied, base + k * 0.003 * 0.003);
  EXPECT_LT(varied, base + k * 0.005 * 0.005);
  ComPtr<IUnknown> item;
  ASSERT_EQ(fillet->GetFilletItemAtIndex(0, item.Put()), S_OK);
  double radius = 0;
  ASSERT_EQ(fillet->GetRadius(item.Get(), &radius), S_OK);
  // Of the two radii, 3 mm at the start is the one given.
  EXPECT_DOUBLE_EQ(radius, 0.003);
  ASSERT_EQ(fillet->SetRadius(item.Get(), 0.004), S_OK);
  ASSERT_TRUE(Apply(doc, "Fillet1", fillet.Get()));
  // With 4 mm at both ends the variable fillet is the constant one again. The tolerance is a
  // millionth of the material the fillet adds.
  EXPECT_NEAR(PartVolume(doc), constant, 1e-6 * k * 0.004 * 0.004);
}

// The housing's shell: the top removed, 2 mm walls; then its front wall given 4 mm of its own.
TEST_F(HostTest, ShellsAnswerTheirFacesAndAThicknessPerFace) {
  HostDocument* doc = OpenSample("housing.crvprt");
  ComPtr<IShellFeatureData> shell = Definition<IShellFeatureData>(doc, "Shell1");
  ASSERT_TRUE(shell);
  double d = -1;
  long l = -1;
  // Place 7 gives the wall thickness, 11 the number of removed faces and 13 the number of faces
  // with a thickness of their own.
  EXPECT_EQ(At<GetDoubleAt>(shell.Get(), 7)(shell.Get(), &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 0.002);
  EXPECT_EQ(At<GetLongAt>(shell.Get(), 9)(shell.Get(), &l), S_OK);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(At<GetLongAt>(shell.Get(), 11)(shell.Get(), &l), S_OK);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(At<GetLongAt>(shell.Get(), 13)(shell.Get(), &l), S_OK);
  EXPECT_EQ(l, 0);
  // No face has a thickness of its own yet, so even index 0 is refused.
  EXPECT_EQ(shell->GetMultiThickness(0, &d), E_INVALIDARG);
  // The removed face is the block's top as it was before the shell: 60 x 40 mm less the
  // rounded corners.
  ComPtr<IUnknown> top;
  ASSERT_EQ(shell->GetFaces(1, top.Put()), S_OK);
  ComPtr<IFace2> face;
  ASSERT_EQ(top->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put())), S_OK);
  double area = 0;
  face->GetArea(&area);
  // The four rounds of 5 mm take (4 - pi) x 25e-6 off the rectangle of 24e-4.
  EXPECT_NEAR(area, 0.06 * 0.04 - (4 - kPi) * 0.005 * 0.005, 1e-12);

  const double plain = PartVolume(doc);
  // The front wall (the block's first side) 4 mm thick.
  for (auto& f : doc->Model().features) {
    if (f.name != "Shell1") continue;
    // The removed face belongs to the same block as the front wall. Keeping the upper 32 bits of
    // its tag keeps the feature, and the lower half is replaced by side 1.
    const std::uint64_t front = (f.references[0].faces[0] & ~0xffffffffull) | (platform::kTagSegment + 1);
    // The wall goes behind the removed face in the list of references, and the one number in
    // FaceThicknesses is for it.
    f.references.push_back({2, {front}, 0});
    for (auto& [name, value] : f.parameters)
      if (name == "FaceThicknesses") value.text = "0.004";
  }
  VARIANT_BOOL ok = 5;
  // The record was edited directly, so nothing is rebuilt until this call.
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  const double thick = PartVolume(doc);
  // A lower bound: 1.9 of the 2 mm that are added, over the inner 56 x 28 mm of the wall, about
  // 3.0e-6.
  EXPECT_GT(thick, plain + 0.0019 * 0.056 * 0.028) << "a wall 2 mm thicker over most of its area";
  // A new definition is fetched, because the old one was read before the record was changed.
  shell = Definition<IShellFeatureData>(doc, "Shell1");
  EXPECT_EQ(At<GetLongAt>(shell.Get(), 11)(shell.Get(), &l), S_OK);
  // The new reference is not counted among the removed faces; it appears at place 13.
  EXPECT_EQ(l, 1);
  EXPECT_EQ(At<GetLongAt>(shell.Get(), 13)(shell.Get(), &l), S_OK);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(shell->GetMultiThickness(0, &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 0.004);
  ComPtr<IUnknown> wall;
  ASSERT_EQ(shell->GetMultiThicknessFaces(1, wall.Put()), S_OK);
  ASSERT_TRUE(wall);
  // 3 mm written back: between the two.
  EXPECT_EQ(shell->SetMultiThickness(1, 0.003), E_INVALIDARG);
  // Index 1 is one past the single face, and a thickness below zero is refused at once. Neither
  // touches the 4 mm that are stored.
  EXPECT_EQ(shell->SetMultiThickness(0, -0.003), E_INVALIDARG);
  ASSERT_EQ(shell->SetMultiThickness(0, 0.003), S_OK);
  EXPECT_TRUE(Apply(doc, "Shell1", shell.Get()));
  // At 3 mm the wall lies between the common 2 mm and the earlier 4 mm, and so must the volume.
  EXPECT_GT(PartVolume(doc), plain);
  EXPECT_LT(PartVolume(doc), thick);
  // Outward walls keep the cavity and grow the box.
  ASSERT_EQ(shell->SetOutward(1), S_OK);
  EXPECT_TRUE(Apply(doc, "Shell1", shell.Get()));
  EXPECT_GT(PartVolume(doc), thick);
}

// Reads the bracket's chamfer by place, then changes one of its two distances and compares the
// volume with the triangles cut off.
TEST_F(HostTest, ChamfersAnswerAtTheirPlacesAndRebuildByTheirDistances) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IChamferFeatureData> chamfer = Definition<IChamferFeatureData>(doc, "Chamfer1");
  // An IUnknown interface: its own methods start at 3.
  using GetIndexed = HRESULT (*)(void*, long, double*);
  long type = -1;
  double d0 = 0, d1 = 0, angle = -1;
  // Place 3 gives a distance by index, 7 the type and 9 the angle.
  At<GetLongAt>(chamfer.Get(), 7)(chamfer.Get(), &type);
  At<GetIndexed>(chamfer.Get(), 3)(chamfer.Get(), 0, &d0);
  At<GetIndexed>(chamfer.Get(), 3)(chamfer.Get(), 1, &d1);
  At<GetDoubleAt>(chamfer.Get(), 9)(chamfer.Get(), &angle);
  EXPECT_EQ(type, 2);
  EXPECT_DOUBLE_EQ(d0, 0.001);
  EXPECT_DOUBLE_EQ(d1, 0.001);
  EXPECT_DOUBLE_EQ(angle, kPi / 4);
  // There are two distances, at the indices 0 and 1.
  EXPECT_EQ(chamfer->GetDistance(2, &d0), E_INVALIDARG);
  ComPtr<IChamferFeatureData2> more;
  ASSERT_EQ(chamfer->QueryInterface(IID_OF(IChamferFeatureData2), reinterpret_cast<void**>(more.Put())), S_OK);
  using Access = HRESULT (*)(void*, IModelDoc2*, IComponent2*, VARIANT_BOOL*);
  VARIANT_BOOL granted = 0;
  // The extension's place 16 asks for access to the selections. The call by place also checks that
  // its arguments arrive in this order.
  At<Access>(more.Get(), 16)(more.Get(), doc->AsModelDoc2(), nullptr, &granted);
  EXPECT_EQ(granted, VARIANT_TRUE);
  long edges = -1, faces = -1, loops = -1;
  // Places 23, 30 and 18 count the edges, the faces and the loops the chamfer names.
  At<GetLongAt>(more.Get(), 23)(more.Get(), &edges);
  At<GetLongAt>(more.Get(), 30)(more.Get(), &faces);
  At<GetLongAt>(more.Get(), 18)(more.Get(), &loops);
  EXPECT_EQ(edges, 2);
  EXPECT_EQ(faces, 0);
  EXPECT_EQ(loops, 0);
  IUnknown* list[3] = {};
  // Two edges fill the first two slots and the third stays null. S_FALSE tells the caller that it
  // got fewer than it asked for.
  EXPECT_EQ(more->GetEdges(3, list), S_FALSE);  // asked for more than there are
  ASSERT_NE(list[1], nullptr);
  EXPECT_EQ(list[2], nullptr);
  VARIANT_BOOL flipped = 5;
  EXPECT_EQ(more->GetFlipDirection(list[1], &flipped), S_OK);
  EXPECT_EQ(flipped, VARIANT_FALSE);
  // The array holds plain pointers that own a reference, so each is released after its length has
  // been read.
  for (IUnknown* e : {list[0], list[1]}) {
    EXPECT_NEAR(EdgeLength(e), 0.04, 1e-12);  // the upright's top edges along y
    e->Release();
  }
  more->ReleaseSelectionAccess();
  EXPECT_EQ(*doc->SelectionAccesses(), 0);

  // 1 x 2 mm instead of 1 x 1 mm on both 40 mm edges.
  const double before = PartVolume(doc);
  ASSERT_EQ(chamfer->SetDistance(1, 0.002), S_OK);
  ASSERT_TRUE(Apply(doc, "Chamfer1", chamfer.Get()));
  // The triangle cut off grows from 1 x 1 / 2 to 1 x 2 / 2 square millimetres. On two edges of 40
  // mm that removes another 4e-8.
  EXPECT_NEAR(PartVolume(doc) - before, -2 * (0.001 * 0.002 - 0.001 * 0.001) / 2 * 0.04, 1e-12);
  // Equal distances take the first for both; one-distance chamfers (18) likewise.
  VARIANT_BOOL equal = 0;
  // The second distance reads as 1 mm at once. After the change is applied the part has its first
  // volume again.
  more->SetEqualDistance(-1);
  chamfer->GetDistance(1, &d1);
  EXPECT_DOUBLE_EQ(d1, 0.001);
  ASSERT_TRUE(Apply(doc, "Chamfer1", chamfer.Get()));
  EXPECT_NEAR(PartVolume(doc), before, 1e-12);
  more->GetEqualDistance(&equal);
  EXPECT_EQ(equal, VARIANT_TRUE);
  // A vertex chamfer names a vertex, not edges: refused, nothing changes.
  VARIANT_BOOL saved = 0;
  doc->Save3(0, nullptr, nullptr, &saved);
  ASSERT_EQ(saved, VARIANT_TRUE);
  // Setting the type alone is accepted; the refusal comes when the definition is handed to the
  // feature.
  chamfer->SetType(3);
  ExpectRefused(doc, "Chamfer1", chamfer.Get(), FormatDocumentText(doc->Model()), PartVolume(doc));
}

// One sample part serves for a draft, a simple hole and a wizard hole, in this order. Volumes are
// compared with the value before each change, so the order of the steps matters.
TEST_F(HostTest, DraftsHoldsAndWizardHolesAnswerTheirDefinitions) {
  HostDocument* doc = OpenSample("features.crvprt");
  // The draft: neutral plane and the face it turns, both faces of the body before it.
  ComPtr<IDraftFeatureData> draft = Definition<IDraftFeatureData>(doc, "Draft1");
  long type = -1;
  double angle = 0;
  short faces = -1, lines = -1, propagation = -1;
  // Places 7 and 9 give type and angle. The counts at 16 and 21 and the propagation at 30 are
  // short values and need their own function type.
  At<GetLongAt>(draft.Get(), 7)(draft.Get(), &type);
  At<GetDoubleAt>(draft.Get(), 9)(draft.Get(), &angle);
  At<GetShortAt>(draft.Get(), 16)(draft.Get(), &faces);
  At<GetShortAt>(draft.Get(), 21)(draft.Get(), &lines);
  At<GetShortAt>(draft.Get(), 30)(draft.Get(), &propagation);
  EXPECT_EQ(type, 0);
  EXPECT_DOUBLE_EQ(angle, 3 * kPi / 180);
  EXPECT_EQ(faces, 1);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(propagation, 0);
  ComPtr<IUnknown> plane;
  long planeType = -1;
  ASSERT_EQ(draft->GetNeutralPlane(plane.Put(), &planeType), S_OK);
  // 2 is the selection type of a face, and the face interface asked for below agrees with it.
  EXPECT_EQ(planeType, 2);
  ComPtr<IFace2> planeFace;
  ASSERT_EQ(plane->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(planeFace.Put())), S_OK);
  double area = 0;
  planeFace->GetArea(&area);
  // The rectangle of 100 x 60 mm less two bores of radius 2.75 mm, about 4.75e-5.
  EXPECT_NEAR(area, 0.1 * 0.06 - 2 * kPi * 0.00275 * 0.00275, 1e-9);  // the base's bottom, through-bored twice
  const std::string model = FormatDocumentText(doc->Model());
  const double volume = PartVolume(doc);
  // The setter takes the number, and the rebuild refuses it. The document has just been opened, so
  // the changed flag is clear without saving.
  draft->SetPropagation(9);  // no such propagation
  ExpectRefused(doc, "Draft1", draft.Get(), model, volume);
  draft->SetPropagation(0);

  // The simple hole: 6 mm, 10 mm deep; 2 mm deeper removes a 6 mm disc of 2 mm.
  ComPtr<ISimpleHoleFeatureData> hole = Definition<ISimpleHoleFeatureData>(doc, "Hole1");
  double diameter = 0, depth = 0;
  // Place 9 gives the diameter and 7 the depth.
  At<GetDoubleAt>(hole.Get(), 9)(hole.Get(), &diameter);
  At<GetDoubleAt>(hole.Get(), 7)(hole.Get(), &depth);
  EXPECT_DOUBLE_EQ(diameter, 0.006);
  EXPECT_DOUBLE_EQ(depth, 0.01);
  // Drafted 0.1 rad, the hole narrows to r - 10 mm x tan 0.1 at its floor.
  hole->SetDraft(-1);
  hole->SetDraftAngle(0.1);
  ASSERT_TRUE(Apply(doc, "Hole1", hole.Get()));
  const double floorR = 0.003 - 0.01 * std::tan(0.1);
  // A cylinder of radius 3 mm turns into a cone cut off at about 2.0 mm, so the part gains
  // material: pi x 9e-6 x 0.01 less the volume of the cone, about 8.4e-8.
  EXPECT_NEAR(PartVolume(doc) - volume, kPi * 9e-6 * 0.01 - kPi * 0.01 / 3 * (9e-6 + 0.003 * floorR + floorR * floorR), 1e-6 * volume);
  hole->SetDraft(0);
  // With the draft off again the hole is as it was, so the volume read at the beginning still
  // serves for the next comparison.
  ASSERT_TRUE(Apply(doc, "Hole1", hole.Get()));
  hole->SetDepth(0.012);
  ComPtr<ISimpleHoleFeatureData2> offset;
  ASSERT_EQ(hole->QueryInterface(IID_OF(ISimpleHoleFeatureData2), reinterpret_cast<void**>(offset.Put())), S_OK);
  VARIANT_BOOL flag = 5;
  EXPECT_EQ(offset->GetOffsetFlagB(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  ASSERT_TRUE(Apply(doc, "Hole1", hole.Get()));
  // Two millimetres more of a hole of radius 3 mm, about 5.7e-8 removed.
  EXPECT_NEAR(PartVolume(doc) - volume, -kPi * 9e-6 * 0.002, 1e-6 * volume);

  // The counterbored holes: type 2; the counterbore diameter is the fifth value (places 25,
  // 26), its depth the sixth (27, 28).
  ComPtr<IWizardHoleFeatureData> wizard = Definition<IWizardHoleFeatureData>(doc, "CBore");
  long holeType = -1;
  double bore = 0;
  // The values of the wizard come as pairs of get and set from place 17 on, so value i, counted
  // from 0, is read at 17 + 2i. The fifth, i = 4, is at 25.
  At<GetLongAt>(wizard.Get(), 7)(wizard.Get(), &holeType);
  At<GetDoubleAt>(wizard.Get(), 25)(wizard.Get(), &bore);
  EXPECT_EQ(holeType, 2);
  EXPECT_DOUBLE_EQ(bore, 0.01);
  BSTR size = nullptr;
  wizard->GetFastenerSize(&size);
  EXPECT_EQ(Take(size), "M5");
  double thread = -1;
  // 17 + 2 x 29 = 75, the thirtieth value. If it answers at this place, no pair before it is
  // missing or doubled.
  At<GetDoubleAt>(wizard.Get(), 17 + 2 * 29)(wizard.Get(), &thread);  // the last value
  EXPECT_DOUBLE_EQ(thread, 0.0);
  ComPtr<IWizardHoleFeatureData2> choices;
  ASSERT_EQ(wizard->QueryInterface(IID_OF(IWizardHoleFeatureData2), reinterpret_cast<void**>(choices.Put())), S_OK);
  long tap = -1;
  EXPECT_EQ(choices->GetTapChoice(&tap), S_OK);
  EXPECT_EQ(tap, 0);
  {
    // Every get of the wizard is a named request that a test can make fail.
    platform::requestlog::Scope scope;
    // Three requests are told to fail once each; the tap choice comes from the second interface
    // but is logged under the name of the first.
    platform::requestlog::InjectFailure("IWizardHoleFeatureData::GetCounterboreDiameter", E_FAIL, 1);
    platform::requestlog::InjectFailure("IWizardHoleFeatureData::GetTapChoice", E_FAIL, 1);
    platform::requestlog::InjectFailure("IWizardHoleFeatureData::GetFastenerSize", E_FAIL, 1);
    bore = -1;
    // A failed get leaves what the caller had: the -1 here, and the null string below.
    EXPECT_EQ(wizard->GetCounterboreDiameter(&bore), E_FAIL);
    EXPECT_DOUBLE_EQ(bore, -1);
    EXPECT_EQ(choices->GetTapChoice(&tap), E_FAIL);
    BSTR none = nullptr;
    EXPECT_EQ(wizard->GetFastenerSize(&none), E_FAIL);
    EXPECT_EQ(none, nullptr);
    // The failure was meant for one call, so the second call reaches the value.
    EXPECT_EQ(wizard->GetCounterboreDiameter(&bore), S_OK);
    EXPECT_DOUBLE_EQ(bore, 0.01);
    // Three failed requests and one that succeeded.
    EXPECT_EQ(platform::requestlog::Names().size(), 4u);
  }
  const double beforeBore = PartVolume(doc);
  using SetDoubleAt = HRESULT (*)(void*, double);
  ASSERT_EQ(At<SetDoubleAt>(wizard.Get(), 28)(wizard.Get(), 0.0065), S_OK);  // one more millimetre
  ASSERT_TRUE(Apply(doc, "CBore", wizard.Get()));
  // A ring between the counterbore radius 5 mm and the bore radius 2.75 mm, 1 mm deep, in each of
  // two holes: about 1.1e-7.
  EXPECT_NEAR(PartVolume(doc) - beforeBore, -2 * kPi * (25e-6 - 0.00275 * 0.00275) * 0.001, 1e-6 * beforeBore);
  // The type is refused when it is set, and the read below shows the former type still in place.
  EXPECT_EQ(wizard->SetType(56), E_INVALIDARG);  // the wizard has types 0 to 55
  holeType = -1;
  wizard->GetType(&holeType);
  EXPECT_EQ(holeType, 2);
  // A counterbore deeper than its hole is not made.
  ASSERT_EQ(At<SetDoubleAt>(wizard.Get(), 28)(wizard.Get(), 0.05), S_OK);
  VARIANT_BOOL saved = 0;
  doc->Save3(0, nullptr, nullptr, &saved);
  // The deeper counterbore was applied before, so the document is saved to clear the changed flag.
  // The depth of 50 mm is so far only in the definition.
  ASSERT_EQ(saved, VARIANT_TRUE);
  ExpectRefused(doc, "CBore", wizard.Get(), FormatDocumentText(doc->Model()), PartVolume(doc));

  // The hole's type, end condition and values by the names the wizard shows; the countersunk
  // types 44 and 45 answer their bore's diameter and depth as the through ones, status 1.
  long end = -1, condition = -2;
  wizard->GetEndCondition(&end);
  EXPECT_EQ(choices->GetHoleType(&holeType), S_OK);
  EXPECT_EQ(holeType, 2);
  EXPECT_EQ(choices->GetHoleEndCondition(&condition), S_OK);
  // Two interfaces ask for the same end condition and have to agree.
  EXPECT_EQ(condition, end);
  // These values stay in the definition and are not applied to the part. They differ from one
  // another, so the table below can tell which of them a name was answered from.
  wizard->SetHoleDiameter(0.004);
  wizard->SetThruHoleDiameter(0.007);
  wizard->SetThruHoleDepth(0.011);
  wizard->SetCountersinkAngle(kPi / 2);
  double counterbore = 0;
  wizard->GetCounterboreDiameter(&counterbore);
  struct Read {
    long type;
    const char* name;
    double value;
    long status;
  };
  // The name alone does not decide the value. "Hole Dia." gives 0.004 with status 0 for type 43,
  // but 0.007, the through diameter, with status 1 for type 44. The countersink angle has no such
  // exchange and keeps status 0 for type 44 too. Both spellings of the counterbore diameter lead
  // to one value.
  const Read reads[] = {{2, "C-Bore Diameter", counterbore, 0}, {2, "C'Bore Dia.", counterbore, 0},
                        {43, "Hole Dia.", 0.004, 0},           {43, "Thru Hole Dia.", 0.007, 0},
                        {44, "Hole Dia.", 0.007, 1},           {44, "Hole Depth", 0.011, 1},
                        {44, "Thru Hole Dia.", 0.007, 1},      {45, "Thru Hole Depth", 0.011, 1},
                        {44, "C'Sink Angle", kPi / 2, 0},      {45, "Hole Dia.", 0.007, 1},
                        {24, "Hole Dia.", 0.004, 0}};
  for (const Read& r : reads) {
    ASSERT_EQ(wizard->SetType(r.type), S_OK);
    double value = -1;
    long status = -1;
    BSTR name = SysAllocStringFrom(r.name);
    EXPECT_EQ(choices->GetValueNamed(name, &value, &status), S_OK) << r.name;
    SysFreeString(name);
    EXPECT_DOUBLE_EQ(value, r.value) << r.type << " " << r.name;
    EXPECT_EQ(status, r.status) << r.type << " " << r.name;
  }
  double value = -1;
  long status = -1;
  BSTR unknown = SysAllocStringFrom("Frob");
  // A name that is not known is refused, and the value keeps its -1.
  EXPECT_EQ(choices->GetValueNamed(unknown, &value, &status), E_INVALIDARG);
  SysFreeString(unknown);
  EXPECT_EQ(value, -1);
}

// Here an item is an edge given by its two end vertices, and each vertex has a radius. The far one
// is changed and must be found again in a new definition.
TEST_F(HostTest, VariableFilletsAnswerARadiusAtEachEndOfTheirEdge) {
  HostDocument* doc = OpenSample("features.crvprt");
  ComPtr<IVariableFilletFeatureData> fillet = Definition<IVariableFilletFeatureData>(doc, "VarFillet1");
  long items = -1, points = -1;
  // Place 15 counts the items.
  At<GetLongAt>(fillet.Get(), 15)(fillet.Get(), &items);
  fillet->GetControlPointCount(&points);
  EXPECT_EQ(items, 1);
  EXPECT_EQ(points, 0);
  ComPtr<IUnknown> first, second;
  ASSERT_EQ(fillet->GetFilletItemAtIndex(0, first.Put(), second.Put()), S_OK);
  ASSERT_TRUE(first && second);
  ComPtr<IVertex> vertex;
  // The parts of an item answer as vertices, and these are what GetRadius and SetRadius are asked
  // with.
  EXPECT_EQ(first->QueryInterface(IID_OF(IVertex), reinterpret_cast<void**>(vertex.Put())), S_OK);
  double r1 = 0, r2 = 0;
  fillet->GetRadius(first.Get(), &r1);
  fillet->GetRadius(second.Get(), &r2);
  EXPECT_DOUBLE_EQ(r1, 0.002);
  EXPECT_DOUBLE_EQ(r2, 0.004);
  // Without a vertex there is nothing to put the radius on.
  EXPECT_EQ(fillet->SetRadius(nullptr, 0.003), E_INVALIDARG);
  ASSERT_EQ(fillet->SetRadius(second.Get(), 0.003), S_OK);
  ASSERT_TRUE(Apply(doc, "VarFillet1", fillet.Get()));
  ComPtr<IFeatureData> data;
  ComPtr<IVariableFilletFeatureData> again = Definition<IVariableFilletFeatureData>(doc, "VarFillet1", &data);
  ComPtr<IUnknown> a, b;
  again->GetFilletItemAtIndex(0, a.Put(), b.Put());
  again->GetRadius(b.Get(), &r2);
  EXPECT_DOUBLE_EQ(r2, 0.003);
  // The fillet's own start and end radii follow the write: the start as it was, the new end.
  double start = 0, end = 0;
  EXPECT_EQ(data->GetDouble(Bstr("StartRadius"), &start), S_OK);
  EXPECT_EQ(data->GetDouble(Bstr("EndRadius"), &end), S_OK);
  EXPECT_DOUBLE_EQ(start, 0.002);
  EXPECT_DOUBLE_EQ(end, 0.003);
}

TEST_F(HostTest, DomesAndRibsKeepTheirDefinitions) {
  const std::string path = m_dir.File("dome-rib.crvprt");
  // The part is written by hand and holds only a dome and a rib, with no body and no references.
  // The test is therefore about the definitions: they must be kept and taken even though there is
  // nothing to shape.
  WriteAll(path, R"({"format":"corvane-part","version":1,"configurations":[{"name":"Default"}],"activeConfiguration":"Default",)"
                 R"("features":[{"id":1,"type":"Dome","name":"Dome1","parameters":{"Height":0.003,"Elliptical":true}},)"
                 R"({"id":2,"type":"Rib","name":"Rib1","parameters":{"Thickness":0.004,"BothSides":false,"SecondSide":true}}]})");
  HostDocument* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  ComPtr<IDomeFeatureData> dome = Definition<IDomeFeatureData>(doc, "Dome1");
  using GetFlagAt = HRESULT (*)(void*, VARIANT_BOOL*);
  VARIANT_BOOL elliptical = 0, reversed = 5;
  double height = 0;
  At<GetFlagAt>(dome.Get(), 7)(dome.Get(), &elliptical);
  // The file gives no value for this flag, so the answer is the default.
  At<GetFlagAt>(dome.Get(), 9)(dome.Get(), &reversed);
  At<GetDoubleAt>(dome.Get(), 11)(dome.Get(), &height);
  EXPECT_EQ(elliptical, VARIANT_TRUE);
  EXPECT_EQ(reversed, VARIANT_FALSE);
  EXPECT_DOUBLE_EQ(height, 0.003);
  ComPtr<IDomeFeatureData2> refs;
  ASSERT_EQ(dome->QueryInterface(IID_OF(IDomeFeatureData2), reinterpret_cast<void**>(refs.Put())), S_OK);
  ComPtr<IUnknown> none;
  // The dome names no direction, which is S_FALSE and not a failure.
  EXPECT_EQ(refs->GetDirection(none.Put()), S_FALSE);
  long faces = -1;
  refs->GetFaceCount(&faces);
  EXPECT_EQ(faces, 0);
  dome->SetHeight(0.006);
  ASSERT_TRUE(Apply(doc, "Dome1", dome.Get()));
  // Read from a new definition, so the height comes from the feature and not from the object it
  // was written to.
  Definition<IDomeFeatureData>(doc, "Dome1")->GetHeight(&height);
  EXPECT_DOUBLE_EQ(height, 0.006);

  ComPtr<IRibFeatureData> rib = Definition<IRibFeatureData>(doc, "Rib1");
  VARIANT_BOOL both = 5, second = 0;
  double thickness = 0;
  // The flags at 13 and 15 are given different values in the file, so mixing up the two places
  // would show.
  At<GetFlagAt>(rib.Get(), 13)(rib.Get(), &both);
  At<GetFlagAt>(rib.Get(), 15)(rib.Get(), &second);
  At<GetDoubleAt>(rib.Get(), 19)(rib.Get(), &thickness);
  EXPECT_EQ(both, VARIANT_FALSE);
  EXPECT_EQ(second, VARIANT_TRUE);
  EXPECT_DOUBLE_EQ(thickness, 0.004);
  ComPtr<IRibFeatureData2> direction;
  ASSERT_EQ(rib->QueryInterface(IID_OF(IRibFeatureData2), reinterpret_cast<void**>(direction.Put())), S_OK);
  direction->SetExtrusionDirection(1);
  direction->SetExtensionType(1);
  ASSERT_TRUE(Apply(doc, "Rib1", rib.Get()));
  long extension = -1;
  Definition<IRibFeatureData2>(doc, "Rib1")->GetExtensionType(&extension);
  EXPECT_EQ(extension, 1);
  // Kinds answer only their own interfaces.
  ComPtr<IFeatureData> data;
  FeatureNamed(doc, "Rib1")->GetDefinition(data.Put());
  void* other = nullptr;
  // The definition of a rib is asked for two other kinds and answers neither.
  EXPECT_EQ(data->QueryInterface(IID_OF(IDomeFeatureData), &other), E_NOINTERFACE);
  EXPECT_EQ(data->QueryInterface(IID_OF(IChamferFeatureData), &other), E_NOINTERFACE);
}

TEST_F(HostTest, ScalesAboutACoordinateSystemAnswerItAndRebuildByTheirFactors) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  const double volume = PartVolume(doc);
  host::FeatureRecord cs;
  // The ids are set by hand and must not be used by a feature of the sample.
  cs.id = 900;
  cs.typeName = "CoordSys";
  cs.name = "CS1";
  cs.parameters = {{"Origin", {kParamText, 0, "0 0 0"}}, {"XAxis", {kParamText, 0, "1 0 0"}}, {"YAxis", {kParamText, 0, "0 1 0"}}};
  host::FeatureRecord scale;
  scale.id = 901;
  scale.typeName = "Scale";
  scale.name = "Scale1";
  // The factors for y and z are 1, but Uniform is on, so the first factor counts for all three
  // directions. The definition below answers 2, 2, 2.
  scale.parameters = {{"ScaleType", {kParamLong, 2, ""}}, {"CoordinateSystem", {kParamText, 0, "CS1"}}, {"Uniform", {kParamBool, 1, ""}},
                      {"Factor", {kParamDouble, 2, ""}}, {"FactorY", {kParamDouble, 1, ""}}, {"FactorZ", {kParamDouble, 1, ""}}};
  // The coordinate system goes in first, so it stands before the scale that names it.
  doc->Model().features.push_back(cs);
  doc->Model().features.push_back(scale);
  VARIANT_BOOL ok = 0;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // Twice the size in three directions is 2 x 2 x 2 = 8 times the volume.
  EXPECT_NEAR(PartVolume(doc), 8 * volume, 1e-6 * volume);
  ComPtr<IScaleFeatureData> data = Definition<IScaleFeatureData>(doc, "Scale1");
  using GetFactors = HRESULT (*)(void*, double*, double*, double*, VARIANT_BOOL*);
  double x = 0, y = 0, z = 0;
  VARIANT_BOOL uniform = 0;
  ASSERT_EQ(At<GetFactors>(data.Get(), 7)(data.Get(), &x, &y, &z, &uniform), S_OK);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(y, 2.0);
  EXPECT_EQ(z, 2.0);
  EXPECT_EQ(uniform, VARIANT_TRUE);
  long type = -1;
  At<GetLongAt>(data.Get(), 9)(data.Get(), &type);
  EXPECT_EQ(type, 2);
  ComPtr<IUnknown> reference;
  ASSERT_EQ(data->GetReferenceFeature(reference.Put()), S_OK);
  ComPtr<IFeature> system;
  ASSERT_EQ(reference->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(system.Put())), S_OK);
  // The name stored in the scale is turned back into the feature object that the document hands
  // out.
  EXPECT_EQ(system.Get(), FeatureNamed(doc, "CS1").Get());
  // Half again along z only.
  EXPECT_EQ(data->SetScaleFactors(1, 1, -1, VARIANT_FALSE), E_INVALIDARG);
  // A negative factor was refused just before. With Uniform off the three factors count one by
  // one.
  ASSERT_EQ(data->SetScaleFactors(1, 1, 1.5, VARIANT_FALSE), S_OK);
  ASSERT_TRUE(Apply(doc, "Scale1", data.Get()));
  // 1.5 times the first volume, not 1.5 times the eightfold one: the rebuild begins again from the
  // unscaled part.
  EXPECT_NEAR(PartVolume(doc), 1.5 * volume, 1e-6 * volume);
}

TEST_F(HostTest, ExtrusionsUpToASurfaceAnswerItAsTheirEndReference) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  const double volume = PartVolume(doc);
  // A 10 x 10 mm pillar from 20 mm below the base up to the base's bottom face.
  host::FeatureRecord sketch;
  sketch.id = 910;
  sketch.typeName = "ProfileFeature";
  sketch.name = "Sketch9";
  platform::SketchData s;
  // Index 11 is the z of the placement, so the sketch lies 20 mm below the model's origin.
  s.placement[11] = -0.02;
  const double r[4][2] = {{0.01, 0.01}, {0.02, 0.01}, {0.02, 0.02}, {0.01, 0.02}};
  // Each side runs to the next corner, and the remainder by 4 closes the last side to the first
  // corner.
  for (long i = 0; i < 4; ++i)
    s.segments.push_back({i + 1, platform::kSegmentLine, {r[i][0], r[i][1], r[(i + 1) % 4][0], r[(i + 1) % 4][1]}, false, ""});
  sketch.sketch = s;
  host::FeatureRecord pillar;
  pillar.id = 911;
  pillar.typeName = "Boss";
  pillar.name = "Pillar";
  // The depth of 1 mm is not what decides the length here. With end condition 4 the pillar runs to
  // the referenced face, which the volume below confirms.
  pillar.parameters = {{"Depth", {kParamDouble, 0.001, ""}}, {"EndCondition", {kParamLong, 4, ""}}};
  const long base = doc->FindFeatureByName("Base")->id;
  pillar.references = {{2, {platform::FeatureFaceTag(base, platform::kTagStartCap)}, 0}};
  // The sketch belongs to the pillar as its sub-feature and is not added to the part's own list.
  pillar.subFeatures = {sketch};
  doc->Model().features.push_back(pillar);
  VARIANT_BOOL ok = 0;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // 10 x 10 mm over the 20 mm up to the base, which is 2e-6.
  EXPECT_NEAR(PartVolume(doc) - volume, 1e-4 * 0.02, 1e-6 * volume);
  ComPtr<IExtrudeFeatureData2> ext = Definition<IExtrudeFeatureData2>(doc, "Pillar");
  using GetReference = HRESULT (*)(void*, long, long*, IDispatch**);
  long kind = -1;
  IDispatch* entity = nullptr;
  // Place 60 asks for the end reference in direction 1 and gives its kind along with the entity.
  ASSERT_EQ(At<GetReference>(ext.Get(), 60)(ext.Get(), 1, &kind, &entity), S_OK);
  // The pointer comes with a reference, which held takes over; entity must not be released as
  // well.
  ComPtr<IUnknown> held = ComPtr<IUnknown>::Attach(reinterpret_cast<IUnknown*>(entity));
  EXPECT_EQ(kind, 2);
  ComPtr<IFace2> face;
  ASSERT_EQ(held->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put())), S_OK);
  double area = 0;
  face->GetArea(&area);
  EXPECT_NEAR(area, 0.08 * 0.04 - 2 * kPi * 16e-6, 1e-9);  // the base's bottom with the two holes
  // Offset 5 mm short of it: the pillar is 5 mm shorter.
  ext->SetEndCondition(-1, 5);
  ext->SetDepth(-1, 0.005);
  ASSERT_TRUE(Apply(doc, "Pillar", ext.Get()));
  EXPECT_NEAR(PartVolume(doc) - volume, 1e-4 * 0.015, 1e-6 * volume);
  // Blind: no end reference.
  ext->SetEndCondition(-1, 0);
  kind = -1;
  EXPECT_EQ(ext->GetEndReference(1, &kind, &entity), S_FALSE);
  EXPECT_EQ(entity, nullptr);
}

// Collects the parents of a feature in the order the host gives them. The count starts at -1, and
// a value below zero is treated as none, so a failed count cannot ask for a huge array. With no
// parents GetParents is not called.
std::vector<ComPtr<IFeature>> Parents(IFeature* f) {
  long n = -1;
  EXPECT_EQ(f->GetParentCount(&n), S_OK);
  std::vector<IFeature*> raw(size_t(std::max(0L, n)), nullptr);
  if (n > 0) {
    EXPECT_EQ(f->GetParents(n, raw.data()), S_OK);
  }
  std::vector<ComPtr<IFeature>> out;
  for (IFeature* p : raw) out.push_back(ComPtr<IFeature>::Attach(p));
  return out;
}

// Reads a feature's name as a string, for comparing lists of parents.
std::string NameOf(IFeature* f) {
  BSTR name = nullptr;
  f->GetName(&name);
  return Take(name);
}

TEST_F(HostTest, FeaturesAnswerTheirParentsAppearanceAndFacesTheirIdentity) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // The holes are made from their placement sketch; the fillet from the two extrusions whose
  // faces its edge lies between; the base from its profile.
  struct Case {
    const char* feature;
    std::vector<std::string> parents;
  } cases[] = {{"Holes", {"Sketch3"}}, {"Fillet1", {"Base", "Upright"}}, {"Base", {"Sketch1"}}, {"Sketch1", {}}};
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (auto& p : Parents(FeatureNamed(doc, c.feature).Get())) names.push_back(NameOf(p.Get()));
    EXPECT_EQ(names, c.parents) << c.feature;
  }
  auto sketch = Parents(FeatureNamed(doc, "Holes").Get());
  BSTR type = nullptr;
  sketch[0]->GetTypeName2(&type);
  EXPECT_EQ(Take(type), "ProfileFeature");
  ComPtr<IUnknown> specific;
  ASSERT_EQ(sketch[0]->GetSpecificFeature2(specific.Put()), S_OK);
  ComPtr<ISketch> asSketch;
  EXPECT_EQ(specific->QueryInterface(IID_OF(ISketch), reinterpret_cast<void**>(asSketch.Put())), S_OK);
  VARIANT_BOOL frozen = 5;
  sketch[0]->IsFrozen(&frozen);
  EXPECT_EQ(frozen, VARIANT_FALSE);
  IFeature* two[2] = {};
  // The single parent goes into the first slot.
  EXPECT_EQ(FeatureNamed(doc, "Holes")->GetParents(2, two), S_FALSE);  // fewer than asked for
  // The temporary pointer takes the reference and releases it at the end of the statement.
  ComPtr<IFeature>::Attach(two[0]);

  // Display values: none of its own fails and leaves the values; once set they are answered.
  double values[9];
  // No display value here is -2, so the check after the failed call shows that the array was left
  // alone.
  std::fill(values, values + 9, -2.0);
  EXPECT_TRUE(FAILED(FeatureNamed(doc, "Fillet1")->GetMaterialPropertyValues(values)));
  EXPECT_EQ(values[0], -2.0);
  const double red[9] = {1, 0, 0, 0.5, 0.5, 0.5, 0.5, 0.3, 0};
  FeatureNamed(doc, "Fillet1")->SetMaterialPropertyValues(red);
  ASSERT_EQ(FeatureNamed(doc, "Fillet1")->GetMaterialPropertyValues(values), S_OK);
  EXPECT_EQ(values[7], 0.3);

  // The same face asked twice is the same; selection types by kind.
  auto faces = [&](const char* name) {
    long n = 0;
    FeatureNamed(doc, name)->GetFaceCount(&n);
    std::vector<IFace2*> raw(size_t(n), nullptr);
    FeatureNamed(doc, name)->GetFaces(n, raw.data());
    std::vector<ComPtr<IFace2>> out;
    for (IFace2* f : raw) out.push_back(ComPtr<IFace2>::Attach(f));
    return out;
  };
  auto fillet = faces("Fillet1"), again = faces("Fillet1"), holes = faces("Holes");
  VARIANT_BOOL same = 5;
  // The faces come from two separate requests, so IsSame is asked about the face it stands for. A
  // face of another feature and a null pointer both give VARIANT_FALSE with no error.
  fillet[0]->IsSame(again[0].Get(), &same);
  EXPECT_EQ(same, VARIANT_TRUE);
  fillet[0]->IsSame(holes[0].Get(), &same);
  EXPECT_EQ(same, VARIANT_FALSE);
  fillet[0]->IsSame(nullptr, &same);
  EXPECT_EQ(same, VARIANT_FALSE);
  ComPtr<IEdge> edge;
  {
    IEdge* raw[1] = {};
    fillet[0]->GetEdges(1, raw);
    edge = ComPtr<IEdge>::Attach(raw[0]);
  }
  ComPtr<IVertex> vertex;
  edge->IGetStartVertex(vertex.Put());
  ComPtr<IBody2> body;
  fillet[0]->IGetBody(body.Put());
  // The table borrows its pointers; the ComPtrs above own them and live until the test ends.
  struct Kind {
    IUnknown* entity;
    long type;
  } kinds[] = {{fillet[0].Get(), 2}, {edge.Get(), 1}, {vertex.Get(), 3}, {body.Get(), 76}};
  for (const Kind& k : kinds) {
    ComPtr<IEntity> e;
    ASSERT_EQ(k.entity->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(e.Put())), S_OK);
    long t = -1;
    EXPECT_EQ(e->GetSelectionType(&t), S_OK);
    EXPECT_EQ(t, k.type);
  }
}

// Compares a point with others moved a little along z. The answer is 1 for the same position and 0
// for another, given as a double.
TEST_F(HostTest, MathPointsCompareByTheirPosition) {
  ComPtr<IMathUtility> math;
  ASSERT_EQ(m_app->GetMathUtility(math.Put()), S_OK);
  const double at[3] = {0.01, 0.02, 0.03};
  ComPtr<IMathPoint> p;
  math->CreatePoint(at, p.Put());
  struct Case {
    double dz;
    double result;
  } cases[] = {{0.0, 1.0}, {5e-10, 1.0}, {2e-9, 0.0}, {0.001, 0.0}};
  for (const Case& c : cases) {
    const double other[3] = {at[0], at[1], at[2] + c.dz};
    ComPtr<IMathPoint> q;
    math->CreatePoint(other, q.Put());
    double result = -1;
    EXPECT_EQ(p->Compare(q.Get(), &result), S_OK);
    EXPECT_EQ(result, c.result) << c.dz;
  }
  double result = -1;
  // With no point to compare with, the result is left as it was.
  EXPECT_EQ(p->Compare(nullptr, &result), E_POINTER);
  EXPECT_EQ(result, -1);
}

// A block 60 x 40 x 20 mm with hole-wizard holes from its top at the given points, a simple
// hole beside them, and a hole ending at the block's bottom face (end condition 4).
host::DocumentModel WizardHoleBlock(const std::vector<std::pair<const char*, std::vector<std::pair<const char*, double>>>>& holes) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  auto sketch = [](long id, const std::string& name, platform::SketchData data) {
    host::FeatureRecord s = DefaultRecord(id, "ProfileFeature", name.c_str());
    s.sketch = std::move(data);
    return s;
  };
  auto line = [](long id, double x0, double y0, double x1, double y1) {
    return platform::SketchSegmentData{id, platform::kSegmentLine, {x0, y0, x1, y1}, false, ""};
  };
  // Ids are counted here from the first free one, because the records are finished before they are
  // added to the model.
  long next = model.NextFeatureId();
  host::FeatureRecord block = DefaultRecord(next++, "Boss", "Block", {{"Depth", 0.02}});
  platform::SketchData rect;
  rect.segments = {line(1, 0, 0, 0.06, 0), line(2, 0.06, 0, 0.06, 0.04), line(3, 0.06, 0.04, 0, 0.04), line(4, 0, 0.04, 0, 0)};
  block.subFeatures.push_back(sketch(next++, "Sketch1", rect));
  // Taken before the block is moved into the model; the hole that ends at the bottom face needs
  // it.
  const long blockId = block.id;
  model.features.push_back(std::move(block));
  // The holes stand in a row, 11 mm apart. Five of them lie at x 8, 19, 30, 41 and 52 mm, inside
  // the 60 mm block, and counterbores of 9 mm on neighbours do not touch.
  double x = 0.008;
  for (const auto& [name, values] : holes) {
    // The name decides the kind: "Simple" becomes a simple hole, another name a hole of the
    // wizard.
    host::FeatureRecord h = DefaultRecord(next++, std::string(name) == "Simple" ? "SketchHole" : "HoleWzd", name, values);
    platform::SketchData at;
    // The sketch with the hole's point lies on the top of the block, at z 0.02.
    at.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.02, 1};
    at.points = {{1, x, 0.02}};
    h.subFeatures.push_back(sketch(next++, std::string("Sketch of ") + name, at));
    // A hole up to a surface ends at the block's bottom.
    for (const auto& [k, v] : values)
      if (std::string(k) == "EndCondition" && v == 4) h.references = {{2, {platform::FeatureFaceTag(blockId, platform::kTagStartCap)}, 0}};
    model.features.push_back(std::move(h));
    x += 0.011;
  }
  return model;
}

// Asks for one transfer and gives its status. A refused transfer still returns S_OK and tells the
// reason in the status, so the two are checked separately. Without a transfer object the status
// stays -1. A null source or target is passed on as it is.
long TransferStatus(host::HostApplication* app, IFeature* source, IFeature* target, long options = 0) {
  ComPtr<IHoleWizardTransfer> transfer;
  EXPECT_EQ(app->GetHoleWizardTransfer(transfer.Put()), S_OK);
  long status = -1;
  if (transfer) {
    EXPECT_EQ(transfer->TransferDefinition(source, target, options, &status), S_OK);
  }
  return status;
}

TEST_F(HostTest, AHoleWizardTransferGivesTheTargetTheSourcesDefinitionAndRebuildsOrChangesNothing) {
  const std::string path = m_dir.File("wizard-holes.crvprt");
  ASSERT_TRUE(host::WriteDocumentFile(path, WizardHoleBlock({
      {"Bored", {{"HoleType", 2}, {"Diameter", 0.005}, {"Depth", 0.01}, {"CounterboreDiameter", 0.009}, {"CounterboreDepth", 0.003}, {"HoleCount", 1}}},
      {"Plain", {{"HoleType", 0}, {"Diameter", 0.004}, {"Depth", 0.006}, {"HoleCount", 2}}},
      {"ToBottom", {{"HoleType", 0}, {"Diameter", 0.003}, {"EndCondition", 4}}},
      {"Simple", {{"Diameter", 0.004}, {"Depth", 0.005}}},
      // A type the modeller does not make: the hole fails on its own.
      {"Unknown", {{"HoleType", 60}, {"Diameter", 0.004}}},
  })).ok);
  HostDocument* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  // The hole called Unknown is left out of this list, because its type makes it fail.
  for (const char* name : {"Bored", "Plain", "ToBottom", "Simple"}) {
    long code = -1;
    FeatureNamed(doc, name)->GetErrorCode(&code);
    EXPECT_EQ(code, 0) << name;
  }
  const double r = 0.0025, rb = 0.0045;
  // A bore of radius 2.5 mm and 10 mm deep, plus the ring out to 4.5 mm over the upper 3 mm: pi x
  // (6.25e-8 + 4.2e-8), about 3.28e-7.
  const double bored = kPi * (r * r * 0.01 + (rb * rb - r * r) * 0.003);
  const double box = 0.06 * 0.04 * 0.02;
  // Read before any transfer. The refusals are held against this volume and this text, so one that
  // leaves a trace would also be seen in the cases after it.
  const double before = PartVolume(doc);
  // Refusals change nothing: not two hole-wizard holes (or none at all), options, a definition
  // the target's part cannot be made with (the bottom face it ends at is the source's alone; a
  // type the modeller refuses).
  const std::string model = FormatDocumentText(doc->Model());
  // The holes of a row are named by feature name; a null source stands for no feature at all.
  struct Refusal {
    const char* source;
    const char* target;
    long options, status;
  };
  const Refusal refusals[] = {{"Simple", "Plain", 0, kHoleTransferNotWizardHoles},
                              {"Bored", "Simple", 0, kHoleTransferNotWizardHoles},
                              {nullptr, "Plain", 0, kHoleTransferNotWizardHoles},
                              {"Bored", "Plain", 1, kHoleTransferBadOptions},
                              {"ToBottom", "Plain", 0, kHoleTransferRefused},
                              {"Unknown", "Plain", 0, kHoleTransferRefused}};
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(std::string(c.source ? c.source : "(none)") + " onto " + c.target);
    ComPtr<IFeature> source = c.source ? FeatureNamed(doc, c.source) : ComPtr<IFeature>();
    EXPECT_EQ(TransferStatus(m_app.Get(), source.Get(), FeatureNamed(doc, c.target).Get(), c.options), c.status);
    EXPECT_EQ(FormatDocumentText(doc->Model()), model);
    EXPECT_NEAR(PartVolume(doc), before, 1e-15);
  }
  ComPtr<IHoleWizardTransfer> transfer;
  ASSERT_EQ(m_app->GetHoleWizardTransfer(transfer.Put()), S_OK);
  // Without a place for the status the call itself fails, and the source and target are valid here
  // so that nothing else can be the cause.
  EXPECT_EQ(transfer->TransferDefinition(FeatureNamed(doc, "Bored").Get(), FeatureNamed(doc, "Plain").Get(), 0, nullptr),
            E_POINTER);

  // Taken: the target is the source's hole at its own point, and keeps its count of points.
  ASSERT_EQ(TransferStatus(m_app.Get(), FeatureNamed(doc, "Bored").Get(), FeatureNamed(doc, "Plain").Get()), kHoleTransferDone);
  ComPtr<IFeatureData> data;
  FeatureNamed(doc, "Plain")->GetDefinition(data.Put());
  long type = -1, count = -1;
  double cbore = 0;
  data->GetLong(Bstr("HoleType"), &type);
  data->GetLong(Bstr("HoleCount"), &count);
  data->GetDouble(Bstr("CounterboreDiameter"), &cbore);
  EXPECT_EQ(type, 2);
  // The type and the counterbore come from the source, but the count stays at the target's 2,
  // where the source has 1.
  EXPECT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(cbore, 0.009);
  long code = -1;
  FeatureNamed(doc, "Plain")->GetErrorCode(&code);
  EXPECT_EQ(code, 0);
  const double simple = kPi * 0.002 * 0.002 * 0.005;
  const double toBottom = kPi * 0.0015 * 0.0015 * 0.02;
  // Bored and Plain are now the same hole. ToBottom runs through all 20 mm, and the failed hole
  // removes nothing.
  EXPECT_NEAR(PartVolume(doc), box - 2 * bored - toBottom - simple, 1e-12);
  // The target's former hole, radius 2 mm and 6 mm deep, is filled again, and the bored one takes
  // its place. The net loss is about 2.53e-7.
  EXPECT_NEAR(before - PartVolume(doc), bored - kPi * 0.002 * 0.002 * 0.006, 1e-12);
}

}  // namespace solid_definitions_test
}  // namespace halvory::test
