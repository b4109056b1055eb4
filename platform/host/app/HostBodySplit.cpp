// The split of a part's solid bodies by reference planes: the preparation starts it, the
// pieces are cut from copies of the bodies by sheets through the planes selected, and the
// split itself makes a "SplitBody" feature after which the part keeps the pieces not listed.
#include <algorithm>
#include <cmath>

#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::host {
namespace {

// Length of the result array for one cut, and so the most pieces that one body can give per plane.
constexpr long kMaxSplitPieces = 64;

// The reference planes selected in the document, each with its feature, in selection order.
struct SelectedPlane {
  ComPtr<IFeature> feature;
  ComPtr<IRefPlane> plane;
};
// Goes from each selected object to its feature, then to the feature's specific object, and keeps
// it if that is a reference plane. Anything else selected drops out at one of these steps.
std::vector<SelectedPlane> SelectedRefPlanes(HostDocument& doc) {
  std::vector<SelectedPlane> planes;
  for (const SelectionEntry& e : doc.Selection()) {
    ComPtr<IFeature> feature;
    if (e.object) e.object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
    ComPtr<IUnknown> specific;
    if (feature) feature->GetSpecificFeature2(specific.Put());
    ComPtr<IRefPlane> plane;
    if (specific) specific->QueryInterface(IID_OF(IRefPlane), reinterpret_cast<void**>(plane.Put()));
    if (plane) planes.push_back({feature, plane});
  }
  return planes;
}

// The planes (root and unit normal) of the reference planes selected in the document.
std::vector<std::array<double, 6>> SelectedPlanes(HostDocument& doc) {
  std::vector<std::array<double, 6>> planes;
  for (const SelectedPlane& p : SelectedRefPlanes(doc)) {
    std::array<double, 6> values{};
    if (SUCCEEDED(p.plane->GetPlaneGeometry(values.data(), values.data() + 3))) planes.push_back(values);
  }
  return planes;
}

// The names of the reference planes selected, "|" between them.
std::string SelectedPlaneNames(HostDocument& doc) {
  std::string names;
  for (const SelectedPlane& p : SelectedRefPlanes(doc)) {
    BSTR name = nullptr;
    p.feature->GetName(&name);
    if (name) names += (names.empty() ? "" : "|") + com::ToString(name);
    SysFreeString(name);
  }
  return names;
}

// A square sheet in the plane reaching `reach` from its root each way.
ComPtr<IBody2> PlaneSheet(const std::array<double, 6>& plane, double reach) {
  const double* n = plane.data() + 3;
  // A direction in the plane: the normal crossed with the model axis least along it.
  const double ax[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int least = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(n[k]) < std::fabs(n[least])) least = k;
  const double* a = ax[least];
  double u[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  // A zero normal has no direction in the plane, and dividing by this length would fail.
  if (lu <= 0) return {};
  for (double& c : u) c /= lu;
  const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
  std::vector<double> points;
  // The corners go round the square in order; swapping two neighbours would make the outline cross
  // itself.
  for (auto [su, sv] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}})
    for (int k = 0; k < 3; ++k) points.push_back(plane[size_t(k)] + reach * (su * u[k] + sv * v[k]));
  ComPtr<IBody2> sheet;
  if (FAILED(platform::PolygonSheet(points, sheet.Put()))) return {};
  return sheet;
}

// A null body, or one whose type cannot be read, counts as not solid.
bool IsSolid(IBody2* body) {
  long type = -1;
  return body && SUCCEEDED(body->GetType(&type)) && type == HOST_BODY_SOLID;
}

// How far a sheet must reach to cross every body: the largest box diagonal plus the distance
// of its box from the origin, doubled.
double SheetReach(const std::vector<ComPtr<IBody2>>& bodies, const std::vector<std::array<double, 6>>& planes) {
  // Starts at 1 so that small or unmeasurable bodies still get a sheet of useful size.
  double reach = 1.0;
  for (const auto& b : bodies) {
    double box[6] = {};
    if (FAILED(b->IGetBodyBox(box))) continue;
    // Twice the largest absolute box coordinate is used, and the plane roots are added after it
    // because the sheet is centred on its root. A largest coordinate of 3 and one root at (0, 0,
    // 0.5) give 6, then 6.5, and finally 26.
    for (double c : box) reach = std::max(reach, 2.0 * std::fabs(c));
  }
  for (const auto& p : planes)
    for (int k = 0; k < 3; ++k) reach += std::fabs(p[size_t(k)]);
  return 4.0 * reach;
}

// With numberFirst the name has a number from the start, as in "Split1". Without it the stem is
// used as it is when free, and numbers follow only when it is taken.
std::string FreeSplitName(HostDocument& doc, const std::string& stem, bool numberFirst) {
  if (!numberFirst && !doc.FindFeatureByName(stem)) return stem;
  int number = 1;
  std::string name;
  do name = stem + std::to_string(number++);
  while (doc.FindFeatureByName(name));
  return name;
}

}  // namespace

// Opens a split and drops what an earlier one left behind. GetSplitBodies and PostSplitBody answer
// S_FALSE until this has been called, and EndSplitBody closes the split again.
HRESULT HostFeatureManager::PreSplitBody() {
  HOST_REQUEST("IFeatureManager::PreSplitBody");
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  m_splitStarted = true;
  m_splitPieces.clear();
  m_splitPlaneNames.clear();
  m_splitFeature = 0;
  return S_OK;
}

// Cuts copies of the solid bodies with one selected plane after another, each plane working on the
// pieces left by the one before. Two crossing planes through one box give 2 pieces and then 4. The
// part itself is not changed here.
HRESULT HostFeatureManager::GetSplitBodies(VARIANT* bodies) {
  HOST_REQUEST("IFeatureManager::GetSplitBodies");
  if (!bodies) return E_POINTER;
  VariantInit(bodies);
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  if (!m_splitStarted || m_doc->Type() != kDocPart) return S_FALSE;
  const auto planes = SelectedPlanes(*m_doc);
  std::vector<ComPtr<IBody2>> pieces;
  for (const auto& b : m_doc->Bodies()) {
    if (!IsSolid(b.Get())) continue;
    ComPtr<IBody2> copy;
    if (SUCCEEDED(platform::CopyBody(b.Get(), copy.Put())) && copy) pieces.push_back(copy);
  }
  if (planes.empty() || pieces.empty()) return S_FALSE;
  const double reach = SheetReach(pieces, planes);
  for (const auto& plane : planes) {
    ComPtr<IBody2> sheet = PlaneSheet(plane, reach);
    if (!sheet) continue;
    std::vector<ComPtr<IBody2>> next;
    for (const auto& piece : pieces) {
      IBody2* results[kMaxSplitPieces] = {};
      long count = 0, error = HOST_BOOLEAN_FAILED;
      piece->IOperations(HOST_BOOLEAN_SUBTRACT, sheet.Get(), kMaxSplitPieces, results, &count, &error);
      // The count is capped at the array's length, so the loops below cannot read past results.
      const long got = std::min(count, kMaxSplitPieces);
      if (error != HOST_BOOLEAN_OK || got <= 0) {
        // Results that came with a failed cut are released here, since the uncut piece is kept in
        // their place.
        for (long i = 0; i < got; ++i)
          if (results[i]) results[i]->Release();
        next.push_back(piece);  // the plane misses this piece
        continue;
      }
      // Attach takes over the reference that came with each result, without adding another.
      for (long i = 0; i < got; ++i) next.push_back(ComPtr<IBody2>::Attach(results[i]));
    }
    pieces.swap(next);
  }
  // The same body objects are remembered and handed out, because PostSplitBody recognises the
  // caller's bodies by pointer.
  m_splitPieces = pieces;
  m_splitPlaneNames = SelectedPlaneNames(*m_doc);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(pieces.size()));
  if (!array) return E_OUTOFMEMORY;
  // SafeArrayPutElement adds a reference of its own for each element, so the array and
  // m_splitPieces both hold the pieces.
  for (LONG i = 0; i < LONG(pieces.size()); ++i) SafeArrayPutElement(array, &i, static_cast<IUnknown*>(pieces[size_t(i)].Get()));
  bodies->vt = VARTYPE(VT_ARRAY | VT_UNKNOWN);
  bodies->parray = array;
  return S_OK;
}

// Turns the remembered pieces into the part's bodies and records a "SplitBody" feature. Option -1
// leaves out the listed pieces, while option 0 keeps them all; an empty variant lists none. A list
// that would leave no piece is refused with S_FALSE.
HRESULT HostFeatureManager::PostSplitBody(VARIANT bodies, long option, VARIANT, VARIANT, IFeature** feature) {
  HOST_REQUEST("IFeatureManager::PostSplitBody");
  if (!feature) return E_POINTER;
  *feature = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  if (!m_splitStarted || m_splitPieces.empty() || (option != -1 && option != 0)) return S_FALSE;
  // The listed bodies, each of which must be one of the pieces.
  std::vector<IBody2*> listed;
  if (bodies.vt == VARTYPE(VT_ARRAY | VT_UNKNOWN) && bodies.parray) {
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(bodies.parray, 1, &lower);
    SafeArrayGetUBound(bodies.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
      IUnknown* element = nullptr;
      SafeArrayGetElement(bodies.parray, &i, &element);
      // SafeArrayGetElement returns the element with a reference added, which held releases at the
      // end of the turn.
      ComPtr<IUnknown> held = ComPtr<IUnknown>::Attach(element);
      ComPtr<IBody2> body;
      if (element) element->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(body.Put()));
      auto it = std::find_if(m_splitPieces.begin(), m_splitPieces.end(),
                             [&](const ComPtr<IBody2>& p) { return p.Get() == body.Get(); });
      if (!body || it == m_splitPieces.end()) return S_FALSE;
      // The plain pointer stays valid after body goes, because m_splitPieces holds the same
      // object.
      listed.push_back(body.Get());
    }
  } else if (bodies.vt != VT_EMPTY) {
    return S_FALSE;
  }
  std::vector<ComPtr<IBody2>> kept;
  for (const auto& p : m_splitPieces)
    if (option == 0 || std::find(listed.begin(), listed.end(), p.Get()) == listed.end()) kept.push_back(p);
  if (kept.empty()) return S_FALSE;

  DocumentModel& m = m_doc->Model();
  FeatureRecord f;
  f.id = m.NextFeatureId();
  f.typeName = "SplitBody";
  f.name = FreeSplitName(*m_doc, "Split", true);
  f.parameters = {{"Planes", {kParamText, 0, m_splitPlaneNames}}, {"RemovedBodies", {kParamLong, double(listed.size()), ""}}};
  // The faces the cut made carry the split's tag; the others keep theirs.
  const std::uint64_t tag = platform::FeatureFaceTag(f.id, 1);
  f.faceTags = {tag};

  // The pieces kept take the place of the part's solid bodies, as bodies of their own.
  std::vector<ComPtr<IBody2>> next;
  std::vector<BodyRecord> records;
  const auto& old = m_doc->Bodies();
  // Records are matched to bodies by index, so the list is filled up before m.bodies[i] is read
  // below.
  if (m.bodies.size() < old.size()) m.bodies.resize(old.size());
  bool placed = false;
  for (size_t i = 0; i < old.size(); ++i) {
    if (!IsSolid(old[i].Get())) {
      next.push_back(old[i]);
      records.push_back(m.bodies[i]);
      continue;
    }
    // The kept pieces come from all the solids together, so they go in once, at the first solid's
    // place, and the later solids just drop out. Bodies that are not solid keep their order around
    // them.
    if (placed) continue;
    placed = true;
    f.bodyIndex = long(next.size());
    for (size_t k = 0; k < kept.size(); ++k) {
      ComPtr<IBody2> body;
      // The document takes nothing over until every copy has been made, so a failure here leaves
      // its bodies and feature list as they were.
      if (FAILED(platform::CopyBody(kept[k].Get(), body.Put())) || !body) return E_FAIL;
      ComPtr<IFace2> face;
      body->IGetFirstFace(face.Put());
      while (face) {
        if (platform::GetFaceTag(face.Get()) == 0) platform::SetFaceTag(face.Get(), tag);
        ComPtr<IFace2> following;
        face->IGetNextFace(following.Put());
        face = following;
      }
      BodyRecord record = m.bodies[i];
      // The first piece keeps the old name and later ones get a number: "Imported1",
      // "Imported1-2", "Imported1-3".
      if (k > 0) record.name = (record.name.empty() ? "Body" : record.name) + "-" + std::to_string(k + 1);
      next.push_back(body);
      records.push_back(record);
    }
  }
  m_doc->AdoptBodies(std::move(next));
  m.bodies = std::move(records);
  m.features.push_back(std::move(f));
  m_splitFeature = m.features.back().id;
  m_doc->MarkDirty();
  HostFeature* made = m_doc->FeatureObject(m_splitFeature);
  return made ? HandOut<IFeature>(made, feature) : S_FALSE;
}

HRESULT HostFeatureManager::EndSplitBody(BSTR name, VARIANT_BOOL* done) {
  HOST_REQUEST("IFeatureManager::EndSplitBody");
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  HOST_ANSWER(done);
  // The id is saved before the split's state is cleared, as the feature is still needed for
  // renaming.
  const long id = m_splitFeature;
  m_splitStarted = false;
  m_splitFeature = 0;
  m_splitPieces.clear();
  FeatureRecord* f = id ? m_doc->FindFeature(id) : nullptr;
  if (!f) {
    if (done) *done = VARIANT_FALSE;
    return S_OK;
  }
  const std::string text = com::ToString(name);
  // An empty or unchanged name leaves the feature alone. If "Cut" is already taken, the feature
  // becomes "Cut1".
  if (!text.empty() && text != f->name) f->name = FreeSplitName(*m_doc, text, false);
  if (done) *done = VARIANT_TRUE;
  return S_OK;
}

}  // namespace halvory::host
