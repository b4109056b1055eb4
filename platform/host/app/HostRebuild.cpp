#include "platform/host/app/HostRebuild.h"

#include <algorithm>
#include <set>
#include <functional>

#include "platform/host/IBody2.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostPatterns.h"
#include "platform/host/app/HostSweepLoft.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::host {
namespace {

void AllFeatures(const std::vector<FeatureRecord>& list, std::vector<const FeatureRecord*>& out) {
  for (const auto& f : list) {
    out.push_back(&f);
    AllFeatures(f.subFeatures, out);
  }
}

const FeatureRecord* SketchNamed(const DocumentModel& model, const std::string& name) {
  if (name.empty()) return nullptr;
  std::vector<const FeatureRecord*> all;
  AllFeatures(model.features, all);
  for (const FeatureRecord* f : all)
    if (f->sketch && f->name == name) return f;
  return nullptr;
}

const std::string& TextOf(const FeatureRecord& f, const char* name) {
  static const std::string none;
  for (const auto& [k, v] : f.parameters)
    if (v.kind == kParamText && k == name) return v.text;
  return none;
}

}  // namespace

std::vector<const platform::SketchData*> SketchesOf(const DocumentModel& model, const FeatureRecord& f) {
  std::vector<const platform::SketchData*> out;
  for (const auto& s : f.subFeatures)
    if (s.sketch) out.push_back(&*s.sketch);
  if (!out.empty()) return out;
  for (const char* name : {"Sketch", "Profile", "Path"})
    if (const FeatureRecord* s = SketchNamed(model, TextOf(f, name))) out.push_back(&*s->sketch);
  return out;
}

bool IsParametricPart(const DocumentModel& model) {
  if (model.type != kDocPart) return false;
  std::vector<const FeatureRecord*> all;
  AllFeatures(model.features, all);
  bool anySketch = false, anyMade = false;
  for (const FeatureRecord* f : all) {
    anySketch = anySketch || f->sketch.has_value();
    const FeatureTypeSpec* spec = FindFeatureType(f->typeName);
    if (!spec || !spec->makesGeometry) continue;
    if (!platform::IsRebuiltType(f->typeName)) return false;
    anyMade = true;
  }
  return anySketch && anyMade;
}

// Named rather than file-local: KeptSteps::Impl holds one.
namespace host_rebuild_detail {

// The modeller's steps of the part's features in tree order, with the features they come from,
// and how many of them lie above the roll-back bar.
struct PartSteps {
  std::vector<platform::RebuildStep> steps;
  std::vector<FeatureRecord*> records;
  std::vector<size_t> places;  // each step's place among the top-level features
  size_t end = 0;
};

}  // namespace host_rebuild_detail

namespace {

using host_rebuild_detail::PartSteps;

PartSteps StepsOf(DocumentModel& model) {
  PartSteps out;
  out.steps.reserve(model.features.size());
  out.records.reserve(model.features.size());
  const size_t rolledBack = model.FirstRolledBack();
  for (size_t index = 0; index < model.features.size(); ++index) {
    FeatureRecord& f = model.features[index];
    if (!platform::IsRebuiltType(f.typeName)) continue;
    platform::RebuildStep s;
    s.id = f.id;
    s.type = f.typeName;
    size_t texts = 0;
    for (const auto& [name, v] : f.parameters) texts += v.kind == kParamText;
    s.texts.reserve(texts);
    s.numbers.reserve(f.parameters.size() - texts);
    for (const auto& [name, v] : f.parameters) {
      if (v.kind == kParamText) s.texts.emplace_back(name, v.text);
      else s.numbers.emplace_back(name, v.number);
    }
    s.sketches = SketchesOf(model, f);
    // Sweeps and lofts: the guide curves their "GuideCurves" text names, a loft's centre line
    // and the direction a sweep's path alignment follows.
    for (const std::string& name : sweeploft::NamesOf(TextOf(f, "GuideCurves")))
      if (const FeatureRecord* g = SketchNamed(model, name)) s.guides.push_back(&*g->sketch);
    if (const FeatureRecord* c = SketchNamed(model, TextOf(f, "CenterLine"))) s.centreLine = &*c->sketch;
    if (const FeatureRecord* d = patterndefs::FindByName(model.features, TextOf(f, "AlignmentDirection")))
      for (const char* kind : {"RefAxis", "RefPlane"})
        if (std::vector<double> g = patterndefs::GeometryOf(d, kind); g.size() == 6) s.geometry.emplace_back("AlignmentDirection", g);
    // A scale about a coordinate system takes its origin and axes.
    if (f.typeName == "Scale")
      for (const FeatureRecord* cs : [&] { std::vector<const FeatureRecord*> all; AllFeatures(model.features, all); return all; }())
        if (cs->typeName == "CoordSys" && cs->name == TextOf(f, "CoordinateSystem") && !cs->name.empty())
          for (const char* axis : {"Origin", "XAxis", "YAxis"}) s.texts.emplace_back(std::string("CoordinateSystem") + axis, TextOf(*cs, axis));
    // A revolution about a reference axis takes its point and direction.
    if (f.typeName.rfind("Rev", 0) == 0)
      if (const FeatureRecord* axis = patterndefs::FindByName(model.features, TextOf(f, "Axis")); axis && axis->typeName == "RefAxis")
        s.geometry.emplace_back("Axis", patterndefs::GeometryOf(axis, "RefAxis"));
    s.references = f.references;
    AddPatternInputs(model, f, s);
    AddFoldInputs(model, f, s);
    s.suppressed = f.IsSuppressedIn(model.activeConfiguration);
    // The flat pattern keeps bent the bends whose sub-features are suppressed: their places
    // among its bends.
    if (f.typeName == "FlatPattern") {
      std::string folded;
      long place = 0;
      for (const FeatureRecord& sub : f.subFeatures) {
        if (sub.typeName != "OneBend" && sub.typeName != "SketchBend" && sub.typeName != "UiBend") continue;
        if (sub.IsSuppressedIn(model.activeConfiguration)) folded += (folded.empty() ? "" : " ") + std::to_string(place);
        ++place;
      }
      s.texts.emplace_back("FoldedBends", folded);
    }
    // Process bends leave flat the bends whose sub-feature under them or under the part's
    // flatten-bends feature is suppressed: their places among the part's bends.
    if (f.typeName == "ProcessBends") {
      std::set<long> flat;
      for (const FeatureRecord& owner : model.features) {
        if (owner.typeName != "ProcessBends" && owner.typeName != "FlattenBends") continue;
        long place = 0;
        for (const FeatureRecord& sub : owner.subFeatures) {
          if (sub.typeName != "OneBend" && sub.typeName != "SketchBend" && sub.typeName != "UiBend") continue;
          if (sub.IsSuppressedIn(model.activeConfiguration)) flat.insert(place);
          ++place;
        }
      }
      std::string places;
      for (long p : flat) places += (places.empty() ? "" : " ") + std::to_string(p);
      s.texts.emplace_back("FlatBends", places);
    }
    if (index < rolledBack) out.end = out.steps.size() + 1;
    out.steps.push_back(std::move(s));
    out.records.push_back(&f);
    out.places.push_back(index);
  }
  return out;
}

}  // namespace

struct KeptSteps::Impl {
  PartSteps part;
  std::vector<std::string> keys;
  // Whether the records have sheet-metal values and bend faces to write after a regeneration.
  bool sheetMetal = true;
  std::uint64_t stamp = 0;
  const FeatureRecord* features = nullptr;  // the model's list of features they were made of
  size_t count = 0;
};

KeptSteps::KeptSteps() : m_impl(std::make_unique<Impl>()) {}
KeptSteps::~KeptSteps() = default;
void KeptSteps::Clear() { *m_impl = Impl(); }

std::vector<com::ComPtr<IBody2>> PartBodies(DocumentModel& model, IBody2* body, bool recordTags) {
  std::vector<com::ComPtr<IBody2>> bodies;
  if (body && FAILED(platform::SplitSolids(body, &bodies))) bodies = {com::ComPtr<IBody2>(body)};
  std::vector<BodyRecord> records;
  // The tags are walked for when the records take them or several bodies place the features.
  std::vector<std::vector<std::uint64_t>> tags(recordTags || bodies.size() > 1 ? bodies.size() : 0);
  for (size_t i = 0; i < bodies.size(); ++i) {
    BodyRecord rec = i < model.bodies.size() ? std::move(model.bodies[i]) : BodyRecord{};
    if (rec.name.empty()) rec.name = "Body" + std::to_string(i + 1);
    rec.brep.clear();
    rec.faceTags.clear();
    if (i < tags.size()) tags[i] = platform::GetFaceTags(bodies[i].Get());
    if (recordTags) rec.faceTags = tags[i];
    records.push_back(std::move(rec));
  }
  std::function<void(std::vector<FeatureRecord>&)> place = [&](std::vector<FeatureRecord>& list) {
    for (FeatureRecord& f : list) {
      if (!f.faceTags.empty())
        for (size_t i = 0; i < records.size(); ++i)
          if (std::find(tags[i].begin(), tags[i].end(), f.faceTags.front()) != tags[i].end()) {
            f.bodyIndex = long(i);
            break;
          }
      place(f.subFeatures);
    }
  };
  if (bodies.size() > 1) place(model.features);
  model.bodies = std::move(records);
  return bodies;
}

std::string RegenerationFingerprint(const DocumentModel& model) {
  PartSteps part = StepsOf(const_cast<DocumentModel&>(model));
  return platform::RebuildFingerprint(part.steps, part.end);
}

bool RegenerateModel(DocumentModel& model, com::ComPtr<IBody2>* body,
                     std::map<long, com::ComPtr<IBody2>>* bodiesBefore, platform::RebuildMemory* memory,
                     KeptSteps* kept) {
  PartSteps own;
  platform::KnownSteps known;
  // The sheet-metal values follow from the records alone (written once per stamp); the bend
  // faces from the faces the features made, in parts that have bends.
  bool sheetValues = true, bendFaces = true;
  if (kept && model.recordsStamp != 0) {
    KeptSteps::Impl& k = kept->Data();
    if (k.stamp != model.recordsStamp || k.features != model.features.data() || k.count != model.features.size()) {
      k.part = StepsOf(model);
      k.keys = platform::RebuildStepKeys(k.part.steps);
      k.stamp = model.recordsStamp;
      k.features = model.features.data();
      k.count = model.features.size();
      k.sheetMetal = HasSheetMetalRecords(model);
      ++kept->m_made;
    } else {
      // Only the bar may have moved: the steps above it.
      const size_t rolledBack = model.FirstRolledBack();
      k.part.end = size_t(std::lower_bound(k.part.places.begin(), k.part.places.end(), rolledBack) - k.part.places.begin());
      sheetValues = false;
    }
    bendFaces = k.sheetMetal;
    sheetValues = sheetValues && k.sheetMetal;
    known = {k.stamp, &k.keys};
  } else {
    own = StepsOf(model);
  }
  PartSteps& part = known.keys ? kept->Data().part : own;
  platform::RebuildOutcome out;
  if (FAILED(platform::RebuildPart(part.steps, &out, memory, part.end, known.keys ? &known : nullptr))) return false;
  bool good = true;
  // Under the same records stamp the outcome may list only the faces that changed: the records
  // hold the others from the last regeneration.
  if (out.onlyChangedLists)
    for (size_t i : out.changedLists) part.records[i]->faceTags = std::move(out.faceTags[i]);
  for (size_t i = 0; i < part.records.size(); ++i) {
    FeatureRecord& f = *part.records[i];
    // A feature below the roll-back bar is not made: it keeps its code and lists no faces.
    if (i < part.end) f.errorCode = out.errors[i];
    if (!out.onlyChangedLists) f.faceTags = std::move(out.faceTags[i]);
    f.bodyIndex = f.faceTags.empty() ? -1 : 0;
    // A body kept for rollback would be stale after a change: regeneration is the rollback.
    f.bodyAfter.clear();
    for (auto& sub : f.subFeatures) sub.errorCode = 0;
    good = good && (i >= part.end || f.errorCode == 0);
  }
  if (bendFaces) AssignBendFaces(model);
  if (sheetValues) LinkSheetMetalValues(model);
  if (body) *body = out.body;
  if (bodiesBefore) {
    bodiesBefore->clear();
    for (size_t i = 0; i < part.records.size(); ++i)
      if (out.bodyBefore[i]) (*bodiesBefore)[part.records[i]->id] = out.bodyBefore[i];
  }
  return good;
}

}  // namespace halvory::host
