// Regeneration of parts whose solid features all come from sketches and definitions: the
// plain model's features become the steps of the geometry side's modeller (PartRebuild.h),
// and the results go back into the records: each feature's error code, the tags of the faces
// it made and its body.
#pragma once

#include <map>
#include <memory>

#include "platform/com/ComBase.h"
#include "platform/host/app/DocumentModel.h"

struct IBody2;

namespace halvory::host {

// A part with at least one sketch whose features that make geometry are all of the kinds the
// modeller regenerates. Other parts (imported bodies, files that keep only the bodies) keep
// their bodies as stored.
bool IsParametricPart(const DocumentModel& model);

// The sketches of a feature: its own sketch sub-features in order, else the sketches its
// texts "Sketch", "Profile" and "Path" name.
std::vector<const platform::SketchData*> SketchesOf(const DocumentModel& model, const FeatureRecord& f);

// Regenerates the part in its active configuration, up to the roll-back bar (the features below
// it are not made and list no faces). Features the modeller makes get their error code (0 when
// made), faces and body index 0; their sketches error 0. The body goes to *body (null when no
// solid results). True when every feature was made.
// bodiesBefore (optional) receives, per feature id that names edges or faces, the body those
// references were made on. With a memory (PartRebuild.h) only the features from the first one
// that changed since its last regeneration are made again.
// With kept steps (below) as well, the steps and their keys are made again only when the
// model's records stamp changed since they were made.
class KeptSteps;
bool RegenerateModel(DocumentModel& model, com::ComPtr<IBody2>* body,
                     std::map<long, com::ComPtr<IBody2>>* bodiesBefore = nullptr,
                     platform::RebuildMemory* memory = nullptr, KeptSteps* kept = nullptr);

// The modeller's steps of a part's features and their keys as a regeneration made them, kept
// for the next regeneration of the same model while its records stamp
// (DocumentModel::recordsStamp) and its list of features stay: a regeneration that only moves
// the roll-back bar then costs what it makes, not a walk over the whole tree.
class KeptSteps {
 public:
  KeptSteps();
  ~KeptSteps();
  KeptSteps(const KeptSteps&) = delete;
  KeptSteps& operator=(const KeptSteps&) = delete;
  void Clear();
  // How many times the steps were made (a test's view of the cache).
  long Made() const { return m_made; }

  struct Impl;
  Impl& Data() { return *m_impl; }
  long m_made = 0;

 private:
  std::unique_ptr<Impl> m_impl;
};

// The bodies of a regenerated part from the solid the regeneration made: solids apart from
// each other are bodies of their own (a sheet beside a solid, say), in the modeller's order. The
// model's body records follow them (names kept, face tags; no BREP text: it is written when the
// part is saved), and each feature's faces lie on the body that holds the first of its tags.
// Without `recordTags` the records take no face tags, and one body is not walked for them: a
// document's own regeneration (a roll-back state), whose bodies hold the tags until a save
// writes them into the records.
std::vector<com::ComPtr<IBody2>> PartBodies(DocumentModel& model, IBody2* body, bool recordTags = true);

// The fingerprint of what a regeneration of the model would make (its features' values in tree
// order up to the roll-back bar): the same as the memory's after that regeneration. A part's
// file keeps the one its bodies were made from ("rebuiltFrom").
std::string RegenerationFingerprint(const DocumentModel& model);

}  // namespace halvory::host
