/*
 * Drives a part document's feature lists through find, select, suppress and replace, and computes
 * with Open CASCADE the volumes to hold the results against. SetUp writes the part, opens it and
 * creates the window. The run methods then work on one list at a time through its found and
 * selected arrays, which share the same feature pointers, so a find must come before a selection.
 * Dialogs and message boxes are answered from a script that has to be filled before the call that
 * shows them. The volume functions in occt_pieces build their solids from sample values alone and
 * never touch the open part.
 */
#include "featurefind/lists/tests/ListFixture.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <unordered_set>

#include "controls/MyTreeCtrl.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/geometry/BodyStore.h"

namespace fs = std::filesystem;

namespace halvory::test {

// The base SetUp comes first and the part is written before it is opened. A failed ASSERT ends
// SetUp here, but GoogleTest still calls TearDown, so later members may then be null.
void ListTest::SetUp() {
  DialogTest::SetUp();
  WritePart((fs::path(m_dir.Path()) / SampleFile()).string());
  m_doc = OpenPart([](const std::string&) {}, SampleFile());
  ASSERT_TRUE(m_doc);
  m_part = PartOf(m_doc);
  ASSERT_TRUE(m_part);
  m_sheet = OpenSheet(1);
  ASSERT_TRUE(m_sheet->CreateWindowFor(nullptr));
}

// This overload of copy_file throws when the sample can't be copied, so SetUp stops before it
// tries to open anything.
void ListTest::WritePart(const std::string& path) const {
  fs::copy_file(fs::path(HALVORY_SAMPLES_DIR) / SampleFile(), path, fs::copy_options::overwrite_existing);
}

void ListTest::TearDown() {
  // m_part is null when SetUp stopped early. The lists are emptied before the base class tears
  // down, while the part they are reached through is still there.
  if (m_part)
    for (int slot = 0; slot < kRvnListCount; ++slot)
      if (qmFeatureList* list = m_part->GetList(slot)) {
        // The selection goes first because Select fills it with pointers taken from found.
        list->ResetSelected();
        list->DeleteFound();
      }
  DialogTest::TearDown();
}

// Clears what the last find left before it walks again, so the rows and names read afterwards come
// from this find alone. The selection is dropped as well: a test must select again after each
// find.
void ListTest::RunFind(qmFeatureList* list, bool suppressed, bool unsuppressed) {
  m_sheet->GetResultTree()->ResetTree();
  list->ResetSelected();
  list->DeleteFound();
  list->DeleteCandidates();
  list->FindAll(suppressed, unsuppressed);
}

void ListTest::RunSuppression(qmFeatureList* list, bool onFound, bool suppress) {
  list->ClearFoundMarks(0);
  // The two calls take the flags in opposite order. Both are bool, so a mix-up would compile
  // without a word.
  list->SelectFeatures(onFound, suppress);
  list->SetSuppression(suppress, onFound);
}

void ListTest::ReplaceSelected(qmFeatureList* list, const std::vector<std::string>& names,
                               platform::DialogScript script, const std::vector<std::string>& messages) {
  RunReplace(list, names, std::move(script), messages, false, {});
}

// Every name must turn up in the find, so criteria set in beforeFind must not shut out a feature
// that is to be selected. The selection is made even when onFound is true; only the last step then
// works on found instead.
void ListTest::RunReplace(qmFeatureList* list, const std::vector<std::string>& names, platform::DialogScript script,
                          const std::vector<std::string>& messages, bool onFound,
                          const std::function<void()>& beforeFind) {
  list->ResetFindValues();
  if (beforeFind) beforeFind();
  RunFind(list);
  Select(list, names);
  // The dialog is queued ahead of the message boxes, and both ahead of EditReplaceValues. OK is
  // added after the caller's own steps, so those are done before the dialog closes.
  m_script.ExpectDialog(std::move(script.Click(IDOK)));
  for (const std::string& m : messages) m_script.ExpectMessageBox(IDOK, m);
  // A failure leaves only this function; the calling test goes on unless it checks for a fatal
  // failure itself.
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  list->ClearFoundMarks(0);
  list->ClearReplacedMarks();
  if (onFound)
    list->ReplaceInFound();
  else
    list->ReplaceInSelected();
  ExpectScriptDone();
}

// The selection follows the order of names, not of found. selected and selectedIndex grow
// together, entry for entry. A name found twice adds two entries: asking for A and B where found
// holds B, A, A selects three and fails the count.
void ListTest::Select(qmFeatureList* list, const std::vector<std::string>& names) {
  list->ResetSelected();
  for (const std::string& name : names)
    for (int i = 0; i < list->found.GetSize(); ++i)
      if (list->found[i]->GetName().str() == name) {
        list->selected.Add(list->found[i]);
        list->selectedIndex.Add(i);
      }
  EXPECT_EQ(list->selected.GetSize(), int(names.size()));
}

// The first match wins when names repeat. The pointer is the one found holds, so look it up again
// after another RunFind.
modFeature* ListTest::FoundNamed(qmFeatureList* list, const std::string& name) {
  for (modFeature* f : list->found)
    if (f->GetName().str() == name) return f;
  return nullptr;
}

// Walks the direct children of the root from first to last; items nested deeper are left out.
std::vector<std::string> ListTest::Rows() {
  std::vector<std::string> rows;
  MyTreeCtrl* tree = m_sheet->GetResultTree();
  for (HTREEITEM i = tree->GetChildItem(tree->GetRootItem()); i; i = tree->GetNextSiblingItem(i))
    rows.push_back(tree->GetItemText(i).str());
  return rows;
}

std::vector<bool> ListTest::RowsShownSuppressed() {
  std::vector<bool> shown;
  MyTreeCtrl* tree = m_sheet->GetResultTree();
  for (int i = 0; i < int(Rows().size()); ++i) shown.push_back(tree->IsCheckedAt(i));
  return shown;
}

namespace {

// The texts of bodies Open CASCADE read and found valid: the same text reads as the same shape,
// which passes the check again (a change of a part leaves most of its bodies as they were, and
// the tests of a sample check its bodies as the file gives them many times over). Dropped when
// they grow large.
class ValidTexts {
 public:
  bool Has(const std::string& text) const { return m_texts.count(text) != 0; }
  // Drops the whole set, not the oldest texts, when the new one would pass the limit: with 60 MiB
  // held, a text of 5 MiB clears the set and leaves 5 MiB. A text larger than the limit is still
  // kept, until the next Add. A duplicate adds nothing to the byte count.
  void Add(const std::string& text) {
    if (m_bytes + text.size() > kMostBytes) {
      m_texts.clear();
      m_bytes = 0;
    }
    if (m_texts.insert(text).second) m_bytes += text.size();
  }

 private:
  // 64 shifted by 20 bits is 64 MiB. It counts the characters of the texts, not the set's own
  // overhead.
  static constexpr size_t kMostBytes = size_t(64) << 20;
  std::unordered_set<std::string> m_texts;
  size_t m_bytes = 0;
};

// One set for the whole test process, made on first use, so a body checked in one test is skipped
// in the next.
ValidTexts& KnownValid() {
  static ValidTexts texts;
  return texts;
}

}  // namespace

// A part without bodies fails, since the loop would otherwise pass with nothing checked. An
// invalid body doesn't stop the loop, so the others are checked too.
void ListTest::ExpectBodiesValid() {
  ASSERT_FALSE(m_doc->Bodies().empty());
  for (const auto& body : m_doc->Bodies()) {
    std::string text, why;
    // The check runs on the shape read back from this text and not on the host's body. The verdict
    // thus depends on the text alone, which lets the text serve as the key.
    ASSERT_EQ(platform::BodyToBrepText(body.Get(), &text, &why), S_OK) << why;
    if (KnownValid().Has(text)) continue;
    TopoDS_Shape shape;
    BRep_Builder builder;
    std::istringstream in(text);
    BRepTools::Read(shape, in, builder);
    ASSERT_FALSE(shape.IsNull());
    const bool valid = BRepCheck_Analyzer(shape).IsValid();
    EXPECT_TRUE(valid);
    // Only valid texts are remembered; an invalid body is checked and reported each time it comes
    // up.
    if (valid) KnownValid().Add(text);
  }
}

// A missing feature or definition gives NAN, which equals nothing, so a comparison with an
// expected value fails as well.
double ListTest::Parameter(const std::string& feature, const std::string& name) {
  com::ComPtr<IFeature> f = HostFeature(m_doc, feature.c_str());
  EXPECT_TRUE(f) << feature;
  if (!f) return NAN;
  com::ComPtr<IFeatureData> data;
  f->GetDefinition(data.Put());
  double value = NAN;
  // The type isn't known beforehand, so the getters are tried as double, long, then flag. A flag
  // is mapped by hand because VARIANT_TRUE is -1: a plain cast would give -1 where tests expect 1.
  if (data && FAILED(data->GetDouble(BstrArg(CString(name)), &value))) {
    long number = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (SUCCEEDED(data->GetLong(BstrArg(CString(name)), &number)))
      value = double(number);
    else if (SUCCEEDED(data->GetBool(BstrArg(CString(name)), &flag)))
      value = flag ? 1.0 : 0.0;
  }
  return value;
}

void ListTest::SetParameter(const std::string& feature, const std::string& name, double value) {
  com::ComPtr<IFeature> f = HostFeature(m_doc, feature.c_str());
  ASSERT_TRUE(f) << feature;
  com::ComPtr<IFeatureData> data;
  f->GetDefinition(data.Put());
  ASSERT_TRUE(data);
  const BstrArg key{CString(name)};
  // The first setter that accepts the name wins. The cast to long cuts the fraction off, so 2.7 is
  // stored as 2; for a flag, any value but 0 means true.
  if (FAILED(data->SetDouble(key, value)) && FAILED(data->SetLong(key, long(value)))) {
    ASSERT_EQ(data->SetBool(key, value != 0 ? VARIANT_TRUE : VARIANT_FALSE), S_OK) << name;
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The setters change only the definition; this call hands it back to the feature. ok starts as
  // false, so a call that leaves it unset fails the test.
  f->ModifyDefinition(data.Get(), &ok);
  ASSERT_EQ(ok, VARIANT_TRUE) << feature << " " << name;
}

// The expected line is built from the program's own string and formatter, so a new wording keeps
// the test passing while a wrong count or a different message fails it.
void ListTest::ExpectChanged(int n, int text) {
  EXPECT_EQ(m_sheet->GetStatusLineText().str(), qmsrvFormatText(CString(RavintaString(text)), {long(n)}).str());
}

std::vector<std::string> NamesOf(const QMFpArray<modFeature*>& features) {
  std::vector<std::string> out;
  for (modFeature* f : features) out.push_back(f->GetName().str());
  return out;
}

// Coordinates are in metres, so this is cubic metres. The sign follows the shape's orientation: a
// solid turned inside out gives a negative volume.
double ShapeVolume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

// An invalid shape fails the test but still gives a number, so the caller runs on.
double CheckedShapeVolume(const TopoDS_Shape& shape) {
  EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
  return std::fabs(ShapeVolume(shape));
}

namespace occt_pieces {
namespace {

TopoDS_Shape MakeBox(const fr::Box& b) {
  return BRepPrimAPI_MakeBox(gp_Pnt(b.x0, b.y0, b.z0), b.dx, b.dy, b.dz).Shape();
}

// The face of the shape whose centre lies on the plane (point, normal).
TopoDS_Face FaceOnPlane(const TopoDS_Shape& shape, const gp_Pnt& point, const gp_Dir& normal) {
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    GProp_GProps face;
    BRepGProp::SurfaceProperties(e.Current(), face);
    // The sign of the normal doesn't matter, and the point may be anywhere on the plane. This
    // suits boxes: the centre of every other face lies off the plane of the wanted side.
    if (std::abs(gp_Vec(point, face.CentreOfMass()).Dot(gp_Vec(normal))) < 1e-9) return TopoDS::Face(e.Current());
  }
  ADD_FAILURE() << "no face on the plane";
  return {};
}

// The face turned about the line where it meets the plane z = pivot, by `angle` about +z.
TopoDS_Shape Drafted(const TopoDS_Shape& shape, const TopoDS_Face& face, double pivot, double angle) {
  BRepOffsetAPI_DraftAngle draft(shape);
  // The line at z = pivot stays where it is and the rest of the face swings. Over a height of 10
  // with a tangent of 0.1, the far edge moves by 1.
  draft.Add(face, gp_Dir(0, 0, 1), angle, gp_Pln(gp_Pnt(0, 0, pivot), gp_Dir(0, 0, 1)));
  draft.Build();
  EXPECT_TRUE(draft.IsDone());
  return draft.IsDone() ? draft.Shape() : shape;
}

}  // namespace

double ChamferedPost(size_t k, const fr::ChamferSample& c) {
  const fr::Box b = fr::ChamferPost(k);
  const TopoDS_Shape post = MakeBox(b);
  const double top = b.z0 + b.dz;
  if (c.type == 3 || c.type == 19) {
    // The corner of the top, the back and the left side cut off by the plane through the three
    // points the distances give along its edges.
    const gp_Pnt corner(b.x0, b.y0 + b.dy, top);
    const double* v = c.vertex;
    // Type 19 uses its first distance on all three edges. Type 3 with 1, 2, 3 goes 1 along x, 2
    // back along y and 3 down, which cuts off a tetrahedron of 1 * 2 * 3 / 6 = 1.
    const double d[3] = {v[0], c.type == 19 ? v[0] : v[1], c.type == 19 ? v[0] : v[2]};
    const gp_Pnt p1(corner.X() + d[0], corner.Y(), corner.Z()), p2(corner.X(), corner.Y() - d[1], corner.Z()),
        p3(corner.X(), corner.Y(), corner.Z() - d[2]);
    const gp_Dir normal(gp_Vec(p1, p2).Crossed(gp_Vec(p1, p3)));
    const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(p1, normal), -1, 1, -1, 1).Face();
    // The half space lies on the side of the plane where the corner is, so the direction of the
    // normal has no effect. Its face reaches 1 to each side of p1, far beyond a post of
    // millimetres.
    const TopoDS_Shape corner_side = BRepPrimAPI_MakeHalfSpace(plane, corner).Solid();
    return ShapeVolume(BRepAlgoAPI_Cut(post, corner_side).Shape());
  }
  // The edge between the top and the front side; the first distance on the top.
  const TopoDS_Face topFace = FaceOnPlane(post, gp_Pnt(0, 0, top), gp_Dir(0, 0, 1));
  TopoDS_Edge edge;
  for (TopExp_Explorer e(topFace, TopAbs_EDGE); e.More(); e.Next()) {
    GProp_GProps line;
    BRepGProp::LinearProperties(e.Current(), line);
    // Of the top's four edges only the front one has its middle at y0; the side edges have theirs
    // halfway back.
    if (std::abs(line.CentreOfMass().Y() - b.y0) < 1e-9) edge = TopoDS::Edge(e.Current());
  }
  BRepFilletAPI_MakeChamfer chamfer(post);
  // The face passed along decides where the first distance is measured. With type 1, a distance of
  // 2 at 45 degrees also goes 2 down the front. With type 2, equal overrides distance2.
  if (c.type == 1)
    chamfer.AddDA(c.distance, c.angle, edge, topFace);
  else if (c.type == 2)
    chamfer.Add(c.distance, c.equal ? c.distance : c.distance2, edge, topFace);
  else
    chamfer.Add(c.distance, edge);
  chamfer.Build();
  EXPECT_TRUE(chamfer.IsDone());
  return ShapeVolume(chamfer.Shape());
}

double DomedPost(size_t k, double h) {
  const auto [x, y] = fr::DomePostCentre(k);
  const double r = fr::kDomePostRadius, top = fr::kBaseThickness + fr::kDomePostHeight;
  const TopoDS_Shape post =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, fr::kBaseThickness), gp_Dir(0, 0, 1)), r, fr::kDomePostHeight).Shape();
  // The cap: the sphere through the post's rim whose top stands h above it.
  const double radius = (r * r + h * h) / (2 * h);
  // The radius follows from r² = R² - (R - h)². For r = 4 and h = 2 it is 20 / 4 = 5, with the
  // centre 3 below the rim. h must be above 0, as the radius divides by it.
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(x, y, top + h - radius), radius).Shape();
  // The box starts at the rim's plane, so the common part is the cap alone. It is twice as high as
  // the cap, so it doesn't trim the top.
  const TopoDS_Shape above = BRepPrimAPI_MakeBox(gp_Pnt(x - 2 * r, y - 2 * r, top), 4 * r, 4 * r, 2 * h).Shape();
  return ShapeVolume(post) + ShapeVolume(BRepAlgoAPI_Common(sphere, above).Shape());
}

double DraftedBlocks(const fr::DraftSample& d, double angle) {
  const TopoDS_Shape lower = MakeBox(d.lower);
  if (d.type == 0) {
    // The tower's front turned about its top.
    const TopoDS_Face front = FaceOnPlane(lower, gp_Pnt(0, d.lower.y0, 0), gp_Dir(0, 1, 0));
    // Type 0 uses the lower block only; upper isn't read.
    return ShapeVolume(Drafted(lower, front, d.lower.z0 + d.lower.dz, angle));
  }
  const TopoDS_Shape upper = MakeBox(d.upper);
  const TopoDS_Face upperRight = FaceOnPlane(upper, gp_Pnt(d.upper.x0 + d.upper.dx, 0, 0), gp_Dir(1, 0, 0));
  if (d.type == 1) {
    // The upper block's right side turned about the parting line at its bottom.
    return ShapeVolume(lower) + ShapeVolume(Drafted(upper, upperRight, d.upper.z0, angle));
  }
  // Step: each block's right side turned about its own top edge.
  const TopoDS_Face lowerRight = FaceOnPlane(lower, gp_Pnt(d.lower.x0 + d.lower.dx, 0, 0), gp_Dir(1, 0, 0));
  // Turning about the top moves the bottom edge, whereas type 1 moves the top edge. The same angle
  // therefore changes the volume the other way. The volumes are summed without a fuse, so the
  // blocks must not overlap.
  return ShapeVolume(Drafted(lower, lowerRight, d.lower.z0 + d.lower.dz, angle)) +
         ShapeVolume(Drafted(upper, upperRight, d.upper.z0 + d.upper.dz, angle));
}

double DrilledPlate(size_t k, const fr::HoleSample& h) {
  const auto [x, y] = fr::HoleCentre(k);
  const double t = fr::kBaseThickness, half = 0.009;
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(x - half, y - half, 0), 2 * half, 2 * half, t).Shape();
  // Blind holes end at their depth below the top, offset ones that far above the plate's bottom
  // (past it with the first option); the others run through the plate here.
  const double depth = h.endCondition == 0                 ? h.depth
                       : h.endCondition == 5 && !h.flagA ? t - h.depth
                                                         : 2 * t;
  const double mouth = h.diameter / 2;
  // Outward draft widens the hole towards its floor. A mouth of 5, a depth of 4 and a tangent of
  // 0.25 give 6 outward or 4 inward. For through holes this is the radius at 2t down, below the
  // plate, and the slope inside the plate is still right.
  const double floor = h.draft ? mouth + (h.draftOutward ? 1 : -1) * depth * std::tan(h.draftAngle) : mouth;
  // The tool stands on the hole's floor and rises to the top at t. For t = 10 and h.depth = 4 the
  // floor is at 6 when blind, at 4 when offset from the bottom, and at -10 when through.
  const gp_Ax2 axis(gp_Pnt(x, y, t - depth), gp_Dir(0, 0, 1));
  // A cone needs two different radii, so a straight hole takes the cylinder.
  const TopoDS_Shape tool = h.draft ? BRepPrimAPI_MakeCone(axis, floor, mouth, depth).Shape()
                                    : BRepPrimAPI_MakeCylinder(axis, mouth, depth).Shape();
  return ShapeVolume(BRepAlgoAPI_Cut(plate, tool).Shape());
}

double DrilledWizardPiece(size_t k, const fr::WizardHoleSample& h) {
  const auto [x, y] = fr::WizardHoleCentre(k);
  const double t = fr::kHolePlateThickness, half = 0.009, above = 0.001;
  TopoDS_Shape piece = BRepPrimAPI_MakeBox(gp_Pnt(x - half, y - half, 0), 2 * half, 2 * half, t).Shape();
  // Each cut works on what the last one left, so material shared by two tools is removed once.
  auto cut = [&](const TopoDS_Shape& tool) { piece = BRepAlgoAPI_Cut(piece, tool).Shape(); };
  // A cylinder of radius r from z down to z - height, standing on past the top.
  auto cylinder = [&](double r, double bottom) {
    // The upper end lies 1 mm over the top whatever the bottom is, so the tool's end face never
    // coincides with the plate's.
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, bottom), gp_Dir(0, 0, 1)), r, t + above - bottom).Shape();
  };
  const double r = h.diameter / 2;
  const bool blind = h.endCondition == 0;
  const double floor = blind ? t - h.depth : -t;
  cut(cylinder(r, floor));
  if (blind && h.drillAngle > 0 && h.drillAngle < fr::kPi) {
    // drillAngle is the full angle of the point: r = 3 at 90 degrees gives a tip of 3. The tip
    // lies below h.depth, which measures only the full-width bore. The limits keep out 0, which
    // would divide by zero, and the flat bottom at pi.
    const double tip = r / std::tan(h.drillAngle / 2);
    cut(BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(x, y, floor - tip), gp_Dir(0, 0, 1)), 0.0, r, tip).Shape());
  }
  if (h.counterboreDiameter > 0) cut(cylinder(h.counterboreDiameter / 2, t - h.counterboreDepth));
  if (h.counterdrillDiameter > 0) cut(cylinder(h.counterdrillDiameter / 2, t - h.counterdrillDepth));
  if (h.countersinkDiameter > 0) {
    // From the bore's radius up to the countersink's at the top, on past it at the same angle.
    const double slope = std::tan(h.countersinkAngle / 2), sinkR = h.countersinkDiameter / 2;
    // In mm, r = 3 and sinkR = 5 at 90 degrees give a drop of 2. The cone then runs from radius 3
    // at t - 2 to radius 6 at t + 1, passing 5 exactly at the top. sinkR must exceed r, or the
    // drop isn't positive.
    const double drop = (sinkR - r) / slope;
    cut(BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(x, y, t - drop), gp_Dir(0, 0, 1)), r, sinkR + above * slope, drop + above)
            .Shape());
  }
  return ShapeVolume(piece);
}

}  // namespace occt_pieces

}  // namespace halvory::test
