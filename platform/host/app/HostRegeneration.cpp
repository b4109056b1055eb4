// Regeneration of a part made from sketches and definitions (HostRebuild.h) as the document
// keeps it: from the first feature that changed on, with the bodies before it taken from what
// the last regeneration kept; the bodies as a file stores them when they were made from its
// definitions; and changes that are taken back, without a second regeneration, when the part
// they make is refused.
#include <algorithm>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/win/RequestLog.h"

namespace halvory::host {
// Named (not anonymous): this file shares a unity batch with the rest of the application.
namespace regeneration {

// What a regeneration writes into a feature record (and what a change of a definition alters).
struct RecordState {
  long errorCode = 0;
  std::vector<std::uint64_t> faceTags;
  long bodyIndex = -1;
  std::string bodyAfter;
  std::vector<std::pair<std::string, ParameterValue>> parameters;
};

void SaveRecords(const std::vector<FeatureRecord>& list, std::vector<RecordState>& out) {
  for (const FeatureRecord& f : list) {
    out.push_back({f.errorCode, f.faceTags, f.bodyIndex, f.bodyAfter, f.parameters});
    SaveRecords(f.subFeatures, out);
  }
}

// The records keep their places (callers may hold them): only their values go back.
void RestoreRecords(std::vector<FeatureRecord>& list, std::vector<RecordState>& saved, size_t& at) {
  for (FeatureRecord& f : list) {
    if (at >= saved.size()) return;
    RecordState& s = saved[at++];
    f.errorCode = s.errorCode;
    f.faceTags = std::move(s.faceTags);
    f.bodyIndex = s.bodyIndex;
    f.bodyAfter = std::move(s.bodyAfter);
    f.parameters = std::move(s.parameters);
    RestoreRecords(f.subFeatures, saved, at);
  }
}

std::vector<IBody2*> Raw(const std::vector<ComPtr<IBody2>>& bodies) {
  std::vector<IBody2*> out;
  for (const auto& b : bodies) out.push_back(b.Get());
  return out;
}

}  // namespace regeneration

using namespace regeneration;

bool HostDocument::Regenerate(bool all) {
  if (!IsParametricPart(m_model)) return true;
  // Called after a change of the model: the steps are made from the records again.
  m_model.RecordsChanged();
  if (all) m_rebuildMemory->Clear();
  return RegenerateKept();
}

long HostDocument::StepsMade() const { return m_keptSteps ? m_keptSteps->Made() : 0; }

bool HostDocument::RegenerateToBar() { return IsParametric() ? RegenerateKept() : true; }

bool HostDocument::RegenerateKept() {
  ++m_regenerations;
  if (!m_keptSteps) m_keptSteps = std::make_unique<KeptSteps>();
  if (m_model.recordsStamp == 0) m_model.RecordsChanged();
  ComPtr<IBody2> body;
  bool good = RegenerateModel(m_model, &body, &m_bodiesBefore, m_rebuildMemory.get(), m_keptSteps.get());
  m_rebuildKnown = true;
  m_model.rebuiltFrom = m_rebuildMemory->Fingerprint();
  std::vector<ComPtr<IBody2>> bodies = PartBodies(m_model, body.Get(), false);
  AdoptBodies(std::move(bodies));
  return good;
}

void HostDocument::TakeStoredOrRegenerate() {
  m_rebuildMemory->Clear();
  if (m_keptSteps) m_keptSteps->Clear();
  m_rebuildKnown = false;
  m_parametricAnswer = -1;
  m_bodiesBefore.clear();
  m_checkedFaces->Clear();
  if (!IsParametricPart(m_model)) return;
  if (!m_model.rebuiltFrom.empty() && m_model.rebuiltFrom == RegenerationFingerprint(m_model) &&
      m_bodies.size() == m_model.bodies.size()) {
    // The file's bodies are what the definitions make; reading them checked them whole.
    m_checkedFaces->Keep(Raw(m_bodies));
    return;
  }
  Regenerate();
}

IBody2* HostDocument::BodyBefore(long featureId) {
  if (!m_rebuildKnown && IsParametric()) {
    // A part opened with its bodies as stored: the regeneration learns the bodies before each
    // feature; the bodies and the records stay as the file gave them.
    std::vector<RecordState> saved;
    SaveRecords(m_model.features, saved);
    RegenerateModel(m_model, nullptr, &m_bodiesBefore, m_rebuildMemory.get());
    size_t at = 0;
    RestoreRecords(m_model.features, saved, at);
    m_model.RecordsChanged();
    m_rebuildKnown = true;
  }
  auto it = m_bodiesBefore.find(featureId);
  return it == m_bodiesBefore.end() ? nullptr : it->second.Get();
}

bool HostDocument::TryChange(const std::function<void()>& change, const std::function<bool()>& accept, std::string* why) {
  std::vector<RecordState> saved;
  SaveRecords(m_model.features, saved);
  std::vector<BodyRecord> savedBodies = m_model.bodies;
  std::vector<ComPtr<IBody2>> savedObjects = m_bodies;
  std::map<long, ComPtr<IBody2>> savedBefore = m_bodiesBefore;
  const std::string savedFrom = m_model.rebuiltFrom;
  const bool savedKnown = m_rebuildKnown;
  change();
  Regenerate();
  std::string reason;
  bool ok = accept();
  // The check is a step of its own in the request log, so that a test can make it fail.
  if (ok && FAILED(platform::requestlog::Enter("HostDocument::CheckBodies").hr)) {
    reason = "the bodies fail the check";
    ok = false;
  }
  if (ok && FAILED(platform::CheckBodies(Raw(m_bodies), m_checkedFaces.get(), &reason))) ok = false;
  if (ok) return true;
  if (why) *why = reason;
  m_rebuildMemory->TakeBack();
  size_t at = 0;
  RestoreRecords(m_model.features, saved, at);
  m_model.RecordsChanged();
  m_model.bodies = std::move(savedBodies);
  AdoptBodies(std::move(savedObjects));
  m_bodiesBefore = std::move(savedBefore);
  m_model.rebuiltFrom = savedFrom;
  m_rebuildKnown = savedKnown;
  return false;
}

}  // namespace halvory::host
