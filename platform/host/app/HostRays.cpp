// The document's ray requests: the hits of one request are kept until the next, and read back as
// points and as faces.
#include <algorithm>

#include "platform/host/IFace2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

// The old hits go before the rays are fired, so a failed request leaves nothing to read back and
// *hitCount unwritten. The new hits move into m_rayHits only after success.
HRESULT HostDocument::RayIntersections(IBody2* const* bodies, long bodyCount, const double* origins,
                                       const double* directions, long rayCount, long options,
                                       double hitRadius, double offset, long* hitCount) {
  HOST_REQUEST("IModelDoc2::RayIntersections");
  if (!hitCount) return E_POINTER;
  m_rayHits.clear();
  std::vector<platform::RayHit> hits;
  const HRESULT hr = platform::FireRays(bodies, static_cast<int>(bodyCount), origins, directions,
                                        static_cast<int>(rayCount), static_cast<int>(options),
                                        hitRadius, offset, &hits);
  if (FAILED(hr)) return hr;
  m_rayHits = std::move(hits);
  *hitCount = static_cast<long>(m_rayHits.size());
  HOST_ANSWER(hitCount);
  return S_OK;
}

HRESULT HostDocument::GetRayIntersectionsPoints(long size, double* values) {
  HOST_REQUEST("IModelDoc2::GetRayIntersectionsPoints");
  if (size < 0) return E_INVALIDARG;
  if (size > 0 && !values) return E_POINTER;
  std::vector<double> all;
  // Each hit takes six numbers (body, ray, kind, then the point's x, y and z) and the hit count
  // closes the list: two hits give 13 values.
  all.reserve(6 * m_rayHits.size() + 1);
  for (const platform::RayHit& h : m_rayHits) {
    all.push_back(h.body);
    all.push_back(h.ray);
    all.push_back(h.kind);
    all.insert(all.end(), h.point, h.point + 3);
  }
  all.push_back(static_cast<double>(m_rayHits.size()));
  // A shorter buffer gets the front of the list. With two hits, a size of 12 receives both hits
  // without the closing count, and entries past the thirteenth stay unwritten.
  std::copy_n(all.begin(), std::min<std::size_t>(all.size(), static_cast<std::size_t>(size)), values);
  return S_OK;
}

HRESULT HostDocument::IGetRayIntersectionsTopology(long count, IUnknown** entities) {
  HOST_REQUEST("IModelDoc2::IGetRayIntersectionsTopology");
  if (count < 0) return E_INVALIDARG;
  if (count > 0 && !entities) return E_POINTER;
  // A hit without a face still takes its place as a null entry, so entity i belongs to hit i of
  // the points. Each face handed out carries a reference the caller must release.
  const std::size_t n = std::min<std::size_t>(m_rayHits.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) {
    IFace2* face = m_rayHits[i].face.Get();
    entities[i] = face;
    if (face) face->AddRef();
  }
  return S_OK;
}

}  // namespace halvory::host
