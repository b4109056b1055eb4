// Sketch entry on a plane, rectangles, planar surfaces made from a sketch, and the deletion of
// reference features together with the reference features built on them.
#include <algorithm>
#include <cmath>

#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISurface.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::host {
namespace {

struct Vec3 {
  double v[3] = {0, 0, 0};
};

double Dot(const Vec3& a, const Vec3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return Vec3{{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}

// Leaves the vector unchanged and returns false when its length is at most 1e-12 or not finite.
// The negated comparison also catches NaN, which a plain `length <= 1e-12` would let through.
bool Normalise(Vec3& a) {
  const double length = std::sqrt(Dot(a, a));
  if (!(length > 1e-12) || !std::isfinite(length)) return false;
  for (double& c : a.v) c /= length;
  return true;
}

// The placement of a sketch on the plane: the model axis least along the normal, made square
// to it, is the sketch's x axis; y = normal x x.
bool PlanePlacement(const Vec3& origin, Vec3 normal, std::array<double, 13>& placement) {
  if (!Normalise(normal)) return false;
  // For the normal (0, 0, 1) the first two components tie, and the strict comparison keeps index
  // 0. That gives x = (1, 0, 0) and y = (0, 1, 0). For (1, 0, 0), index 1 is picked instead.
  int least = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(normal.v[i]) < std::fabs(normal.v[least])) least = i;
  Vec3 axis;
  axis.v[least] = 1.0;
  // Taking away the part along the normal leaves x in the plane. The smallest component of a unit
  // normal is at most 1/√3, so what is left is far from zero length.
  const double along = Dot(axis, normal);
  Vec3 x{{axis.v[0] - along * normal.v[0], axis.v[1] - along * normal.v[1], axis.v[2] - along * normal.v[2]}};
  if (!Normalise(x)) return false;
  const Vec3 y = Cross(normal, x);
  // Layout of the placement: x axis in 0 to 2, y axis in 3 to 5, normal in 6 to 8, origin in 9 to
  // 11.
  for (int i = 0; i < 3; ++i) {
    placement[size_t(i)] = x.v[i];
    placement[size_t(3 + i)] = y.v[i];
    placement[size_t(6 + i)] = normal.v[i];
    placement[size_t(9 + i)] = origin.v[i];
  }
  placement[12] = 1.0;
  return true;
}

// The plane of a selected reference plane or planar face; `planeName` the plane feature's name.
bool PlaneOfSelection(IUnknown* object, Vec3& origin, Vec3& normal, std::string& planeName) {
  ComPtr<IFeature> feature;
  object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
  if (feature) {
    ComPtr<IUnknown> specific;
    feature->GetSpecificFeature2(specific.Put());
    ComPtr<IRefPlane> plane;
    if (specific) specific->QueryInterface(IID_OF(IRefPlane), reinterpret_cast<void**>(plane.Put()));
    // A selected feature that is not a reference plane ends the search here and is not tried as a
    // face.
    if (!plane || FAILED(plane->GetPlaneGeometry(origin.v, normal.v))) return false;
    BSTR name = nullptr;
    feature->GetName(&name);
    planeName = Str(name);
    SysFreeString(name);
    return true;
  }
  ComPtr<IFace2> face;
  object->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put()));
  if (!face) return false;
  ComPtr<ISurface> surface;
  face->IGetSurface(surface.Put());
  VARIANT_BOOL planar = VARIANT_FALSE;
  if (!surface || FAILED(surface->IsPlane(&planar)) || !planar) return false;
  double params[6];
  if (FAILED(surface->get_IPlaneParams(params))) return false;
  VARIANT_BOOL opposite = VARIANT_FALSE;
  face->FaceInSurfaceSense(&opposite);
  // The first three parameters are the surface's normal. It is turned round when the face runs
  // against its surface, so the sketch's normal follows the face.
  for (int i = 0; i < 3; ++i) normal.v[i] = opposite ? -params[i] : params[i];
  // The middle of the face's box, brought onto its plane.
  double box[6];
  if (FAILED(face->IGetBox(box))) return false;
  Vec3 middle{{(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2}};
  Vec3 n = normal;
  if (!Normalise(n)) return false;
  // The box's middle can lie off a tilted plane. For the triangle (1,0,0), (0,1,0), (0,0,1) the
  // middle is (0.5, 0.5, 0.5). Taking away its distance along the unit normal gives (1/3, 1/3,
  // 1/3). The result is the same for either sign of the normal.
  const Vec3 offset{{middle.v[0] - params[3], middle.v[1] - params[4], middle.v[2] - params[5]}};
  const double d = Dot(offset, n);
  for (int i = 0; i < 3; ++i) origin.v[i] = middle.v[i] - d * n.v[i];
  planeName.clear();
  return true;
}

// Counts up from 1 and so fills gaps: with Sketch1 and Sketch3 present, the next name is Sketch2.
// Names have to stay distinct because CloseOverDependents finds users of a feature by its name.
std::string FirstFreeName(HostDocument& doc, const std::string& stem) {
  int number = 1;
  std::string name;
  do name = stem + std::to_string(number++);
  while (doc.FindFeatureByName(name));
  return name;
}

// The closed chain the sketch's lines make, as model points; empty when they make none.
std::vector<double> ClosedLineChain(const platform::SketchData& sketch) {
  std::vector<std::array<double, 4>> lines;
  for (const auto& s : sketch.segments)
    if (!s.construction && s.kind == platform::kSegmentLine && s.points.size() >= 4)
      lines.push_back({s.points[0], s.points[1], s.points[2], s.points[3]});
  if (lines.size() < 3) return {};
  // End points count as joined when each coordinate agrees within 1e-9, so ends need not be bit
  // for bit equal.
  auto same = [](double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) <= 1e-9 && std::fabs(ay - by) <= 1e-9;
  };
  std::vector<std::array<double, 2>> chain{{lines[0][0], lines[0][1]}};
  std::array<double, 2> end{lines[0][2], lines[0][3]};
  std::vector<bool> used(lines.size(), false);
  used[0] = true;
  // Each step uses up one line that touches the open end, entering it from whichever side fits, so
  // the order and direction in which the lines were drawn do not matter. A line that cannot be
  // reached makes the whole result empty.
  for (size_t step = 1; step < lines.size(); ++step) {
    bool found = false;
    for (size_t i = 0; i < lines.size() && !found; ++i) {
      if (used[i]) continue;
      const auto& l = lines[i];
      if (same(l[0], l[1], end[0], end[1])) {
        chain.push_back(end);
        end = {l[2], l[3]};
        found = true;
      } else if (same(l[2], l[3], end[0], end[1])) {
        chain.push_back(end);
        end = {l[0], l[1]};
        found = true;
      }
      if (found) used[i] = true;
    }
    if (!found) return {};
  }
  // The last open end has to return to the start. The start is not repeated, so a rectangle gives
  // four points, not five.
  if (!same(end[0], end[1], chain[0][0], chain[0][1])) return {};
  std::vector<double> points;
  for (const auto& p : chain) {
    const auto m = platform::SketchToModel(sketch, p[0], p[1]);
    points.insert(points.end(), m.begin(), m.end());
  }
  return points;
}

}  // namespace

HRESULT HostDocument::SetAddToDB(VARIANT_BOOL on) {
  HOST_REQUEST("IModelDoc2::SetAddToDB");
  if (m_closed) return E_UNEXPECTED;
  m_sketchAddToDB = on != 0;
  return S_OK;
}

HRESULT HostDocument::SetDisplayWhenAdded(VARIANT_BOOL on) {
  HOST_REQUEST("IModelDoc2::SetDisplayWhenAdded");
  if (m_closed) return E_UNEXPECTED;
  m_sketchDisplayWhenAdded = on != 0;
  return S_OK;
}

// Works as a toggle: with a sketch open it closes it, otherwise it starts one on the first usable
// selected plane or face. When no sketch can be started the call still returns S_OK, and only `ok`
// tells the caller.
HRESULT HostDocument::InsertSketch2(VARIANT_BOOL, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::InsertSketch2");
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  if (m_closed) return E_UNEXPECTED;
  if (EditedSketch()) {
    m_editedSketch = 0;
    *ok = VARIANT_TRUE;
    return S_OK;
  }
  if (m_model.type != kDocPart) return S_OK;
  Vec3 origin, normal;
  std::string planeName;
  bool found = false;
  for (const SelectionEntry& e : m_selection)
    if ((found = PlaneOfSelection(e.object.Get(), origin, normal, planeName))) break;
  platform::SketchData sketch;
  if (!found || !PlanePlacement(origin, normal, sketch.placement)) return S_OK;
  FeatureRecord f;
  f.id = m_model.NextFeatureId();
  f.typeName = "ProfileFeature";
  f.name = FirstFreeName(*this, "Sketch");
  // The plane's name is the link that CloseOverDependents follows from the sketch to its plane. It
  // is empty for a sketch on a face.
  f.parameters = {{"Plane", {kParamText, 0, planeName}}, {"SegmentCount", {kParamLong, 0, ""}}};
  f.sketch = std::move(sketch);
  // The open sketch is remembered by id, since growing the feature list can move the records. The
  // id has to be read before `f` is moved from.
  m_editedSketch = f.id;
  m_model.features.push_back(std::move(f));
  MarkDirty();
  *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::SketchRectangle(double x1, double y1, double, double x2, double y2, double,
                                      VARIANT_BOOL construction, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::SketchRectangle");
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  if (m_closed) return E_UNEXPECTED;
  FeatureRecord* record = EditedSketch();
  if (!record || !record->sketch) return S_OK;
  // Needed before the size test below, because a comparison with NaN is false and would let the
  // value pass.
  for (double v : {x1, y1, x2, y2})
    if (!std::isfinite(v)) return S_OK;
  if (std::fabs(x2 - x1) <= 1e-12 || std::fabs(y2 - y1) <= 1e-12) return S_OK;
  platform::SketchData& sketch = *record->sketch;
  // New ids continue after the highest one among both segments and points. With segments up to 4
  // and points up to 7, the four lines get 8 to 11.
  long id = 0;
  for (const auto& s : sketch.segments) id = std::max(id, s.id);
  for (const auto& p : sketch.points) id = std::max(id, p.id);
  // Neighbouring lines share exactly the same corner values, and the modulo joins the fourth back
  // to the first, so ClosedLineChain can follow them round.
  const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  for (int i = 0; i < 4; ++i) {
    platform::SketchSegmentData line;
    line.id = ++id;
    line.kind = platform::kSegmentLine;
    line.points = {corners[i][0], corners[i][1], corners[(i + 1) % 4][0], corners[(i + 1) % 4][1]};
    line.construction = construction != 0;
    sketch.segments.push_back(std::move(line));
  }
  for (auto& [name, value] : record->parameters)
    if (name == "SegmentCount") value.number = double(sketch.segments.size());
  MarkDirty();
  *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::InsertPlanarRefSurface(VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::InsertPlanarRefSurface");
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  if (m_closed) return E_UNEXPECTED;
  if (m_model.type != kDocPart) return S_OK;
  // An open sketch takes precedence over the selection; otherwise the first selected
  // ProfileFeature is used.
  FeatureRecord* sketch = EditedSketch();
  for (size_t i = 0; !sketch && i < m_selection.size(); ++i) {
    ComPtr<IFeature> feature;
    m_selection[i].object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
    auto* host = static_cast<HostFeature*>(feature.Get());
    // Ids have meaning only within one document, so the owner is compared before the id is looked
    // up.
    FeatureRecord* f = host && host->Document() == this ? FindFeature(host->Id()) : nullptr;
    if (f && f->typeName == "ProfileFeature") sketch = f;
  }
  if (!sketch || !sketch->sketch) return S_OK;
  const std::vector<double> points = ClosedLineChain(*sketch->sketch);
  ComPtr<IBody2> sheet;
  if (points.empty() || FAILED(platform::PolygonSheet(points, sheet.Put())) || !sheet) return S_OK;
  // `sketch` points at a stored record, which the push_back into the features below may move.
  // Anything needed from it has to be read before then.
  const std::string sketchName = sketch->name;
  FeatureRecord f;
  f.id = m_model.NextFeatureId();
  f.typeName = "PlanarSurface";
  f.name = FirstFreeName(*this, "Surface-Plane");
  f.parameters = {{"Sketch", {kParamText, 0, sketchName}}};
  // The tag ties the sheet's faces to this feature. RemoveFeatureBodies later finds the body
  // through it, not through the body index.
  const std::uint64_t tag = platform::FeatureFaceTag(f.id, 1);
  platform::TagAllFaces(sheet.Get(), tag);
  f.faceTags = {tag};
  // Body records and body objects are matched by index. With three objects and one record, the
  // records are first padded to three, so that both new entries land at index 3.
  if (m_model.bodies.size() < m_bodies.size()) m_model.bodies.resize(m_bodies.size());
  f.bodyIndex = long(m_bodies.size());
  BodyRecord body;
  body.name = f.name;
  m_model.bodies.push_back(std::move(body));
  platform::SetBodyOwner(sheet.Get(), this);
  m_bodies.push_back(sheet);
  m_model.features.push_back(std::move(f));
  MarkDirty();
  *ok = VARIANT_TRUE;
  return S_OK;
}

std::string HostDocument::BuiltOnText(IEdge* edge) {
  if (!edge) return "";
  ComPtr<IFace2> first, second;
  edge->IGetTwoAdjacentFaces2(first.Put(), second.Put());
  ComPtr<IFeature> feature;
  if (first) first->IGetFeature(feature.Put());
  if (!feature) return "";
  auto* host = static_cast<HostFeature*>(feature.Get());
  const FeatureRecord* record = host->Document() == this ? FindFeature(host->Id()) : nullptr;
  // Only reference surfaces go with what is built on them; a solid's faces stay.
  return record && record->typeName == "PlanarSurface" ? record->name : "";
}

bool HostDocument::IsDeletableFeatureKind(const std::string& type) {
  return type == "RefPlane" || type == "RefPoint" || type == "RefAxis" || type == "CoordSys" ||
         type == "PlanarSurface" || type == "ProfileFeature" || type == "3DProfileFeature";
}

// Extends `ids` with every feature that names one of them, directly or through others, and repeats
// until a pass adds nothing. Starting from a plane, it picks up a sketch naming that plane, then a
// surface naming that sketch. After a false return the list may already be partly extended.
bool HostDocument::CloseOverDependents(std::vector<long>& ids) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const FeatureRecord& f : m_model.features) {
      if (std::find(ids.begin(), ids.end(), f.id) != ids.end()) continue;
      // Walks a copy because the push_back below may reallocate `ids`.
      for (long id : std::vector<long>(ids)) {
        const FeatureRecord* used = FindFeature(id);
        // A nameless feature is skipped, or it would match the empty plane name of a sketch made
        // on a face.
        if (!used || used->name.empty()) continue;
        bool names = false;
        // The whole text has to be equal, so Sketch1 is not taken as used by a feature that names
        // Sketch10.
        for (const auto& [n, value] : f.parameters)
          names = names || (value.kind == kParamText && value.text == used->name);
        // A use found at any depth of the subfeatures counts for the top-level feature, and it is
        // that feature's id which is added.
        if (!names && !IsUsedBy(f.subFeatures, used->name)) continue;
        // A feature that makes material from it stays, and so does the reference.
        if (!IsDeletableFeatureKind(f.typeName)) return false;
        ids.push_back(f.id);
        grew = true;
        break;
      }
    }
  }
  return true;
}

bool HostDocument::IsUsedBy(const std::vector<FeatureRecord>& list, const std::string& name) {
  for (const FeatureRecord& f : list) {
    for (const auto& [n, value] : f.parameters)
      if (value.kind == kParamText && value.text == name) return true;
    if (IsUsedBy(f.subFeatures, name)) return true;
  }
  return false;
}

// Has to run while the records of `ids` are still in the model, since their face tags are read
// from there.
void HostDocument::RemoveFeatureBodies(const std::vector<long>& ids) {
  std::vector<std::uint64_t> tags;
  for (long id : ids)
    if (const FeatureRecord* f = FindFeature(id); f && f->typeName == "PlanarSurface")
      tags.insert(tags.end(), f->faceTags.begin(), f->faceTags.end());
  if (tags.empty()) return;
  // Going from the back keeps the indexes still to be visited valid after an erase.
  for (size_t i = m_bodies.size(); i-- > 0;) {
    const std::vector<std::uint64_t> own = platform::GetFaceTags(m_bodies[i].Get());
    // A body goes only if every one of its tags belongs to the deleted surfaces. The empty check
    // is needed because all_of is true for an empty range, which would remove untagged bodies.
    const bool theirs = !own.empty() && std::all_of(own.begin(), own.end(), [&](std::uint64_t t) {
      return std::find(tags.begin(), tags.end(), t) != tags.end();
    });
    if (!theirs) continue;
    platform::SetBodyOwner(m_bodies[i].Get(), nullptr);
    m_bodies.erase(m_bodies.begin() + long(i));
    // The record list may be shorter than the object list, so a body without a record has nothing
    // to erase here.
    if (i < m_model.bodies.size()) m_model.bodies.erase(m_model.bodies.begin() + long(i));
  }
}

}  // namespace halvory::host
