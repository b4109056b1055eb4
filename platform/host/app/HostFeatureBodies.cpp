// The bodies a feature owns (IFeatureBodies): the part's bodies holding a face with one of the
// feature's tags, in the part's body order.
#include "platform/host/app/HostFeatureBodies.h"

#include "platform/host/IBody2.h"
#include "platform/host/IFeatureBodies.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::host {
// Named (not anonymous): this file shares a unity batch with the rest of the application.
namespace featurebodies {

// Finds a feature's bodies afresh on each call: Owned walks the document's bodies and keeps those
// where a face with one of the feature's tags is found. GetBodyCount and GetBodies both use that
// search, so the count fits the array only while the model stays unchanged. MakeFeatureBodies
// hands out the view, which holds its feature.
class FeatureBodies final : public com::ComObject<IFeatureBodies> {
 public:
  explicit FeatureBodies(HostFeature* feature) : m_feature(feature) {}

  HRESULT GetBodyCount(long* count) override {
    HOST_REQUEST("IFeatureBodies::GetBodyCount");
    if (!count) return E_POINTER;
    if (!m_feature->Record()) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = long(Owned().size());
    return S_OK;
  }
  HRESULT GetBodies(long count, IBody2** bodies) override {
    HOST_REQUEST("IFeatureBodies::GetBodies");
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && !bodies) return E_POINTER;
    if (!m_feature->Record()) return E_UNEXPECTED;
    std::vector<com::ComPtr<IBody2>> owned = Owned();
    // Each filled entry carries a reference the caller must release. With count 3 and two owned
    // bodies, the third entry is null and the result S_FALSE.
    for (long i = 0; i < count; ++i)
      bodies[i] = size_t(i) < owned.size() ? com::ComPtr<IBody2>(owned[size_t(i)]).Detach() : nullptr;
    return size_t(count) > owned.size() ? S_FALSE : S_OK;
  }

 private:
  std::vector<com::ComPtr<IBody2>> Owned() const {
    std::vector<com::ComPtr<IBody2>> out;
    const FeatureRecord* f = m_feature->Record();
    HostDocument* doc = m_feature->Document();
    // A suppressed feature yields an empty list, so its count is 0 and not an error.
    if (!f || !doc || f->IsSuppressedIn(doc->ActiveConfigurationName())) return out;
    const auto& bodies = doc->Bodies();
    for (size_t i = 0; i < bodies.size(); ++i) {
      // A bodyIndex of 0 or more limits the search to that one body.
      if (f->bodyIndex >= 0 && long(i) != f->bodyIndex) continue;
      for (std::uint64_t tag : f->faceTags) {
        std::vector<com::ComPtr<IFace2>> faces;
        if (SUCCEEDED(platform::FindFacesByTag(bodies[i].Get(), tag, &faces)) && !faces.empty()) {
          out.push_back(bodies[i]);
          // One matching tag is enough; going on could list the body twice.
          break;
        }
      }
    }
    return out;
  }

  com::ComPtr<HostFeature> m_feature;
};

}  // namespace featurebodies

HRESULT MakeFeatureBodies(HostFeature* feature, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = static_cast<IFeatureBodies*>(new featurebodies::FeatureBodies(feature));
  return S_OK;
}

}  // namespace halvory::host
