// The references of sketch and table patterns besides the sketch's first point: an edge or a
// vertex their first reference names on the body before them (HostPatterns.h).
#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostPatterns.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::host {
// Named (not anonymous): this file shares a unity batch with the rest of the application.
namespace sketchtabledefs {

// The point of a reference entity as the rebuild takes it: a vertex's point, an edge's middle.
bool PointOf(IUnknown* entity, long type, double out[3]) {
  if (type == 2) {
    com::ComPtr<IVertex> v = com::ComPtr<IUnknown>(entity).As<IVertex>();
    return v && SUCCEEDED(v->IGetPoint(out));
  }
  com::ComPtr<IEdge> e = com::ComPtr<IUnknown>(entity).As<IEdge>();
  double params[12] = {};
  double at[7] = {};
  if (!e || FAILED(e->IGetCurveParams(params)) || FAILED(e->IEvaluate(0.5 * (params[6] + params[7]), at))) return false;
  for (int i = 0; i < 3; ++i) out[i] = at[i];
  return true;
}

}  // namespace sketchtabledefs

void AddSketchTableReference(HostDocument& doc, const FeatureRecord& f, KindContext& kind) {
  if ((f.typeName != "SketchPattern" && f.typeName != "TablePattern") || f.references.empty()) return;
  const platform::EntityReference& ref = f.references[0];
  if (ref.kind != 1 && ref.kind != 3) return;
  const long type = ref.kind == 1 ? 0 : 2;
  IBody2* on = doc.BodyBefore(f.id);
  com::ComPtr<IUnknown> entity;
  double point[3] = {0, 0, 0};
  const bool sketch = f.typeName == "SketchPattern";
  // A reference that names nothing there (or no point) is no reference: the pattern reports none.
  if (!on || platform::EntityOfReference(on, ref, entity.Put()) != S_OK || !entity ||
      (sketch && !sketchtabledefs::PointOf(entity.Get(), type, point))) {
    kind.references.erase("Reference");
    if (sketch) kind.hasReferencePoint = false;
    return;
  }
  kind.references["Reference"] = {type, entity};
  if (!sketch) return;
  kind.hasReferencePoint = true;
  for (int i = 0; i < 3; ++i) kind.referencePoint[i] = point[i];
}

}  // namespace halvory::host
