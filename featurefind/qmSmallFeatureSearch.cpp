/*
 * Finds features of a part that are small enough to drop, by two separate measures. The size
 * search collects models per kind through CCustomFMS, and RvnFind passes them to a judge that
 * compares a radius, distance, diameter or depth with a limit taken from the document's volume
 * maps, so those maps must be built before a finder runs. The volume-change search walks the
 * host's feature tree instead and measures the part with the roll-back bar before and after a
 * feature. Both end in qmAPSFeature records that point at models, and both poll g_nRVNCancelled
 * and keep a host preference off while they run.
 */
#include "featurefind/qmSmallFeatureSearch.h"

#include <cmath>
#include <optional>
#include <type_traits>
#include <unordered_set>

#include "featurefind/lists/qmListModels.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvChamfer.h"
#include "featuremodel/modCvExtrude.h"
#include "featuremodel/modCvFillet.h"
#include "featuremodel/modCvHole.h"
#include "featuremodel/modCvRevolve.h"
#include "featuremodel/modCvVariableFillet.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/modFeatureKinds.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "framework/CCvPreferenceToggle.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

// RvnWanted looks a type name up in this text with Find, so an entry may have other characters
// around the name: "Boss" is found inside "cvTnBoss". The lookup is case-sensitive, and changing
// an entry changes what the all-types search measures.
const CString g_strRvnVolumeSearchTypes =
    "cvTnBoss,cvTnCut,cvTnSketchHole,cvTnChamfer,cvTnFillet,cvTnVarFillet,cvTnHoleWzd,cvTnRevolution,"
    "RevolutionThin,cvTnRevCut,RevCutThin";

namespace {

// String ids of the criterion texts and labels.
enum : UINT {
  kStrVolumeChange = 104,
  kStrDiameter = 2724,
  kStrEdgeRadius = 3004,
  kStrPointRadius = 3007,
  kStrDistance1 = 3008,
  kStrDistance2 = 3009,
  kStrDistance3 = 3010,
  kStrDepth = 3011,
  kStrTotalDepth = 3012,
  kStrSimpleHole = 3013,
  kStrWizardHoleFormat = 3014,
  kStrRadius = 3017,
  kStrDistance = 3018,
  kStrMultipleRadiusFillet = 3019,
  kStrConstantFillet = 3020,
  kStrFaceFillet = 2769,
  kStrVariableFillet = 3021,
  kStrAngleDistance = 2735,
  kStrDistanceDistance = 2736,
  kStrVertexChamfer = 2737,
  kStrChamfer = 2927,
};

// The part document's list slots the kinds are scanned with.
enum { kSlotHole = 0, kSlotWizardHole = 1, kSlotFillet = 2, kSlotVarFillet = 3, kSlotChamfer = 4, kSlotBoss = 7, kSlotCut = 8 };

// Gives null for a null model, for a model without a reader and for a reader of another class, so
// callers have to test the result before reading a parameter.
template <class R>
R* ReaderOf(modFeature* model) {
  return model ? dynamic_cast<R*>(model->reader) : nullptr;
}

// A model without a reader counts as unsuppressed. CollectFeatures therefore keeps it, and it
// later passes through RvnJudgeModels unmeasured.
bool RvnModelSuppressed(modFeature* model) {
  bool suppressed = false;
  if (model && model->reader) model->reader->IsSuppressed(&suppressed);
  return suppressed;
}

// The searched document: the one given, else the work document as a part of the tool.
qmrvnCvPartDoc* RvnSearchDoc(qmrvnCvPartDoc* given) {
  if (given) return given;
  qmrvnApp* app = GetRVNApp();
  // The result is null when there is no application, no work document, or a work document that is
  // not a qmrvnCvPartDoc.
  return app ? dynamic_cast<qmrvnCvPartDoc*>(app->GetWorkDoc()) : nullptr;
}

// 0.1 * cbrt(V) of the feature's entry in the document's volume map.
double RvnSizeScale(const CCvPartDoc* doc, IFeature* feature) {
  if (!feature || !doc) return 0.0;
  const CCvPartDoc::FeatureVolumeMap* map = doc->GetFeatureVolumeMap();
  if (!map) return 0.0;
  auto it = map->find(feature);
  // A missing entry and a volume that is zero, negative or not a number all give scale 0. The
  // limit is then 0 as well, and a size passes SmallWhenAtMost only up to the epsilon.
  if (it == map->end() || !(it->second > 0.0)) return 0.0;
  // The cube root turns a volume into a length, which can be compared with radii and depths. A
  // volume of 8 gives 0.1 * 2 = 0.2, and a finder factor of 0.5 makes that a limit of 0.1.
  return 0.1 * std::pow(it->second, 0.3333333333333333);
}

// The host preference 77 off for a search, given back on every way out.
class RvnPreferenceOff {
 public:
  // Without an application or host the toggle stays empty, and the destructor then has nothing to
  // restore.
  RvnPreferenceOff() {
    qmrvnApp* app = GetRVNApp();
    ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
    if (host) m_toggle.emplace(host, kRvnSimplifyPreference, false);
  }
  ~RvnPreferenceOff() {
    if (m_toggle) m_toggle->Restore();
  }
  // A copy would restore the preference a second time, possibly while another search still needs
  // it off, so copying is ruled out.
  RvnPreferenceOff(const RvnPreferenceOff&) = delete;
  RvnPreferenceOff& operator=(const RvnPreferenceOff&) = delete;

 private:
  std::optional<CCvPreferenceToggle> m_toggle;
};

// A small feature's verdict: whether it is small, what was measured and under which text.
struct Verdict {
  // False means that no rule applied: RvnJudgeModels then keeps the model but makes no record.
  // True with small false is the one outcome that deletes the model.
  bool measured = true;
  bool small = false;
  double value = 0.0;
  UINT criterion = 0;
};

// The finders' common frame: collect, judge each model with a reader (a model judged not small is
// deleted; the others stay in order), a record per small one.
template <class Judge, class Label>
void RvnJudgeModels(double factor, const CCvPartDoc* doc, QMFpArray<modFeature*>& models,
                    QMFpArray<qmAPSFeature*>& candidates, Judge judge, Label label) {
  // The array is compacted in place. `kept` never runs ahead of `i`, so writing to models[kept]
  // cannot overwrite an entry that has not been judged yet.
  int kept = 0;
  const int n = models.GetSize();
  for (int i = 0; i < n; ++i) {
    modFeature* model = models[i];
    bool keep = true;
    // Null entries and models without a reader skip the judge and stay in the array, without a
    // record.
    if (model && model->reader) {
      const double limit = RvnSizeScale(doc, model->hostFeature) * factor;
      const Verdict v = judge(model, limit);
      if (v.measured && !v.small) {
        delete model;
        keep = false;
      } else if (v.measured) {
        // The record and the array now point at the same model. Whoever cleans up has to delete it
        // through one of them only, which is why RvnSizeSearch spares the models that have a
        // record.
        auto* record = new qmAPSFeature(model);
        record->criterionText = RvnText(v.criterion);
        record->value = v.value;
        record->limit = limit;
        // Replaces the host type name that the record's constructor put there, even when the label
        // function returns an empty text.
        record->label = label(model);
        candidates.Add(record);
      }
    }
    if (keep) models[kept++] = model;
  }
  // The entries judged not small leave the array, the others keep their order.
  while (models.GetSize() > kept) models.RemoveAt(models.GetSize() - 1);
}

// The temporary collector has no state of its own, and the models are appended, so several kinds
// can be gathered into one array, as FindSmallExtrudes does.
template <class T>
int RvnCollect(QMFpArray<modFeature*>& models, qmrvnCvPartDoc* doc) {
  ReportStatus(0, -1);
  return CCustomFMS<T>().CollectFeatures(models, doc);
}

// A finder's frame around its collection: the end report, and the collection's result.
template <class Collect, class Judge, class Label>
int RvnFind(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
            qmrvnCvPartDoc* document, Collect collect, Judge judge, Label label) {
  qmrvnCvPartDoc* doc = RvnSearchDoc(document);
  const int result = collect(models, doc);
  // A failed collection is not judged, so models gathered before the failure stay in the array as
  // they are. The end report below runs in both cases.
  if (result == 0) RvnJudgeModels(factor, doc, models, candidates, judge, label);
  ReportStatus(3, 0);
  return result;
}

// The limit itself counts as small: with a limit of 0.002 a value of 0.002 passes, and the epsilon
// absorbs rounding noise just above it.
Verdict SmallWhenAtMost(double value, double limit, UINT criterion) {
  return {true, value <= limit + kRvnSimplifyEpsilon, value, criterion};
}

// The first radius r of `radii` with limit > r + epsilon.
bool FirstRadiusBelow(double r, double limit, Verdict& v, UINT criterion) {
  // Stricter than SmallWhenAtMost, since a radius equal to the limit does not pass here. `v` is
  // written only on success, so a caller's default verdict survives a run of failures.
  if (limit > r + kRvnSimplifyEpsilon) {
    v = {true, true, r, criterion};
    return true;
  }
  return false;
}

CString ExtrudeLabel(modFeature* model) {
  switch (model->GetFeatureType()) {
    case qmsrvFeatBossExtrude: return RvnText(3022);
    case qmsrvFeatBossThin: return RvnText(3023);
    case qmsrvFeatCutExtrude: return RvnText(3024);
    case qmsrvFeatCutThin: return RvnText(3025);
    default: return CString();
  }
}

CString RevolveLabel(modFeature* model) {
  switch (model->GetFeatureType()) {
    case qmsrvFeatCutRevolve: return RvnText(3063);
    case qmsrvFeatCutRevolveThin: return RvnText(3064);
    case qmsrvFeatBossRevolve: return RvnText(3061);
    case qmsrvFeatBossRevolveThin: return RvnText(3062);
    default: return CString();
  }
}

CString FilletLabel(modFeature* model) {
  const modCvFillet* f = ReaderOf<modCvFillet>(model);
  // The multiple-radius text wins over the fillet type, in the same order in which JudgeFillet
  // picks the radii to measure. Without a fillet reader the label is the constant-fillet text.
  if (f && f->multipleRadius.value) return RvnText(kStrMultipleRadiusFillet);
  return RvnText(f && f->filletType.value == 2 ? kStrFaceFillet : kStrConstantFillet);
}

CString ChamferLabel(modFeature* model) {
  const modCvChamfer* c = ReaderOf<modCvChamfer>(model);
  const int type = c ? c->chamferType.value : 0;
  if (type == 1) return RvnText(kStrAngleDistance) + " " + RvnText(kStrChamfer);
  if (type == 2) return RvnText(kStrDistanceDistance) + " " + RvnText(kStrChamfer);
  if (type == 3) return RvnText(kStrVertexChamfer);
  // The size search does not get here for a chamfer of another type, because JudgeChamfer leaves
  // it unmeasured and no label is asked for. The volume-change search does, and it then shows the
  // host's type name.
  return RvnFeatureTypeName(model ? model->hostFeature : nullptr);
}

Verdict JudgeFillet(modFeature* model, double limit) {
  const modCvFillet* f = ReaderOf<modCvFillet>(model);
  // The default verdict is "measured, not small". A reader of another class, or a fillet ruled out
  // below, therefore gets its model deleted, unlike the chamfer and extrude judges, which keep a
  // model they cannot read.
  Verdict v{true, false, 0.0, kStrRadius};
  if (!f) return v;
  const int type = f->filletType.value;
  // Type 3, and type 2 with hold lines, are never reported as small, whatever radius they carry.
  if (type == 3 || (type == 2 && f->holdLineCount.value > 0)) return v;
  if (f->multipleRadius.value) {
    const QMFpArray<double>& radii = f->itemRadii.value;
    for (int i = 0; i < f->itemCount.value; ++i)
      if (FirstRadiusBelow(i < radii.GetSize() ? radii[i] : -1.0, limit, v, kStrRadius)) break;
    return v;
  }
  return SmallWhenAtMost(f->radius.value, limit, kStrRadius);
}

// Gives -1.0 for an index past the end and for a null entry, so that callers need not check the
// array first.
double RadiusAt(const QMFpArray<modParam<double>*>& radii, int i) {
  return i < radii.GetSize() && radii[i] ? radii[i]->value : -1.0;
}

Verdict JudgeVariableFillet(modFeature* model, double limit) {
  const modCvVariableFillet* f = ReaderOf<modCvVariableFillet>(model);
  Verdict v{true, false, 0.0, kStrEdgeRadius};
  if (!f) return v;
  // Edges are tried in order, the first radius of each before its second, and control points come
  // only after all edges. The reported value and criterion text belong to the first hit, not to
  // the smallest radius.
  for (int i = 0; i < f->itemCount.value && i < f->firstRadii.GetSize(); ++i) {
    if (FirstRadiusBelow(RadiusAt(f->firstRadii, i), limit, v, kStrEdgeRadius)) return v;
    if (i < f->secondRadii.GetSize() && FirstRadiusBelow(RadiusAt(f->secondRadii, i), limit, v, kStrEdgeRadius))
      return v;
  }
  for (long j = 0; j < f->controlPointCount.value; ++j)
    if (FirstRadiusBelow(RadiusAt(f->controlRadii, int(j)), limit, v, kStrPointRadius)) return v;
  return v;
}

Verdict JudgeChamfer(modFeature* model, double limit) {
  const modCvChamfer* c = ReaderOf<modCvChamfer>(model);
  // The single `false` sets `measured`, and the other members keep their defaults. The chamfer
  // then stays in the models without a record.
  if (!c) return {false};
  const double big = limit + kRvnSimplifyEpsilon;
  switch (c->chamferType.value) {
    // Only the first distance is compared for this type; its angle plays no part in the verdict.
    case 1: return SmallWhenAtMost(c->distance[0].value, limit, kStrDistance);
    case 2:
    case 3: {
      const bool three = c->chamferType.value == 3;
      const double d1 = three ? c->vertexDistance[0].value : c->distance[0].value;
      const double d2 = three ? c->vertexDistance[1].value : c->distance[1].value;
      // One short distance is enough to make the chamfer small, and the smaller one is reported.
      // With a limit of 0.002, distances 0.004 and 0.001 are small with value 0.001 under the
      // second distance's text. Equal distances also use the second text.
      Verdict v{true, !(d1 > big && d2 > big), d1 < d2 ? d1 : d2, d1 < d2 ? kStrDistance1 : kStrDistance2};
      if (three) {
        const double d3 = c->vertexDistance[2].value;
        // The third distance can turn the verdict to small but never back, and it takes over value
        // and text only when it is strictly smaller than the other two.
        v.small = v.small || !(d3 > big);
        if (v.value > d3) {
          v.value = d3;
          v.criterion = kStrDistance3;
        }
      }
      return v;
    }
    default:
      // Types without a rule of their own (18, 19, ...) stay found, unmeasured.
      return {false};
  }
}

Verdict JudgeExtrude(modFeature* model, double limit, int markedExtrudes) {
  const modCvExtrude* e = ReaderOf<modCvExtrude>(model);
  if (!e) return {false};
  // A marked profile is left unmeasured whatever its depth, so its host feature reaches `found`
  // through RvnSizeSearch while no record is made. Without the flag the mark has no effect.
  if (markedExtrudes && e->profileCheck.value) return {false};
  if (e->flags[modCvExtrude::kTwoDirections].value) {
    // The two depths are judged as one sum: 0.001 and 0.0015 give 0.0025, which is over a limit of
    // 0.002 although each depth alone would pass.
    const double depth = e->depth[0].value + e->depth[1].value;
    // Both directions must have end condition 0. With another condition on either side the extrude
    // is measured as not small, and its model is deleted.
    const bool blind = e->endCondition[0].value == 0 && e->endCondition[1].value == 0;
    return {true, blind && depth <= limit + kRvnSimplifyEpsilon, depth, kStrTotalDepth};
  }
  const int end = e->endCondition[0].value;
  const double depth = e->depth[0].value;
  // A single direction also accepts end condition 6, which the two-direction case above does not.
  return {true, (end == 0 || end == 6) && depth <= limit + kRvnSimplifyEpsilon, depth, kStrDepth};
}

// The kinds the size search scans: the host type and the list slot of each.
template <class T>
struct FmsKind;
// The primary template is only declared, so CollectFeatures does not compile for a kind without a
// specialization. A new kind needs one here and an explicit instantiation below.
template <>
struct FmsKind<modHole> {
  static constexpr const char* type = "SketchHole";
  static constexpr int slot = kSlotHole;
};
template <>
struct FmsKind<modWzdHole> {
  static constexpr const char* type = "HoleWzd";
  static constexpr int slot = kSlotWizardHole;
};
template <>
struct FmsKind<modFillet> {
  static constexpr const char* type = "Fillet";
  static constexpr int slot = kSlotFillet;
};
template <>
struct FmsKind<modVariableFillet> {
  static constexpr const char* type = "VarFillet";
  static constexpr int slot = kSlotVarFillet;
};
template <>
struct FmsKind<modChamfer> {
  static constexpr const char* type = "Chamfer";
  static constexpr int slot = kSlotChamfer;
};
template <>
struct FmsKind<modBossExtrude> {
  static constexpr const char* type = "Boss";
  static constexpr int slot = kSlotBoss;
};
// Shares its list slot with modBossExtrude, as the two cut kinds share theirs. The type name
// passed to SeekOfType and the class check in CollectFeatures keep the kinds apart.
template <>
struct FmsKind<modBossThin> {
  static constexpr const char* type = "BossThin";
  static constexpr int slot = kSlotBoss;
};
template <>
struct FmsKind<modCutExtrude> {
  static constexpr const char* type = "Cut";
  static constexpr int slot = kSlotCut;
};
template <>
struct FmsKind<modCutThin> {
  static constexpr const char* type = "CutThin";
  static constexpr int slot = kSlotCut;
};

// The size search on `doc` (the frame of FindSimplifiableFeatures and of its document variant).
int RvnSizeSearch(double filletFactor, double chamferFactor, double holeFactor, double extrudeFactor,
                  int markedExtrudes, bool extrudesWithFlag, qmrvnCvPartDoc* given, int* error,
                  QMFpArray<IFeature*>& found, QMFpArray<qmAPSFeature*>& candidates) {
  int ignored = 0;
  int& err = error ? *error : ignored;
  err = 0;
  // Lives until the function returns, so the early exits below give the preference back too.
  RvnPreferenceOff preference;
  // The references the array held belong to whoever took them (the caller releases what it kept).
  found.RemoveAll();
  QMFpArray<modFeature*> fillets, varFillets, chamfers, holes, wizardHoles, extrudes;
  qmrvnCvPartDoc* doc = RvnSearchDoc(given);
  if (!doc) {
    err = kRvnSimplifyNoPart;
    return -1;
  }
  // Has to come before the finders: RvnSizeScale reads each feature's volume from this map, and
  // without an entry the limits would be 0.
  doc->BuildVolumeMaps();
  if (!doc->GetFeatureVolumeMap()) {
    err = kRvnSimplifyNoSize;
    return -1;
  }
  // Records already in `candidates` are left alone here, and only those from this index on belong
  // to this search.
  const int firstRecord = candidates.GetSize();
  // Cancelling skips the categories not yet started. What was found up to then is still handed out
  // below, and the count is returned as usual.
  auto turn = [] { return !g_nRVNCancelled; };
  if (filletFactor > 0 && turn()) {
    err = FindSmallFillets(filletFactor, fillets, candidates, doc);
    err = FindSmallVariableFillets(filletFactor, varFillets, candidates, doc);
  }
  if (chamferFactor > 0 && turn()) err = FindSmallChamfers(chamferFactor, chamfers, candidates, doc);
  if (holeFactor > 0 && turn()) {
    err = FindSmallHoles(holeFactor, holes, candidates, doc);
    err = FindSmallWizardHoles(holeFactor, wizardHoles, candidates, doc);
  }
  const bool marked = extrudesWithFlag && markedExtrudes != 0;
  // With factor 0 and the mark flag the limit is 0, so among unmarked extrudes only depths up to
  // the epsilon are small. The marked ones still come through unmeasured.
  if ((extrudeFactor > 0 || marked) && turn())
    err = FindSmallExtrudes(extrudeFactor, marked ? 1 : 0, extrudes, candidates, doc);

  // The models with a record go with it; those found without one are not needed past here.
  std::unordered_set<modFeature*> recorded;
  // The finders put the same model pointers into their arrays and into the records, so this set
  // tells which models must outlive the search.
  for (int i = firstRecord; i < candidates.GetSize(); ++i) recorded.insert(candidates[i]->feature);
  for (QMFpArray<modFeature*>* kind : {&fillets, &varFillets, &chamfers, &holes, &wizardHoles, &extrudes})
    for (modFeature* model : *kind) {
      if (!model) continue;
      if (IFeature* feature = model->hostFeature) {
        // The found array holds a reference of its own on each feature.
        feature->AddRef();
        // The reference was taken for the array, so it is given back when the array could not take
        // the entry.
        if (found.Add(feature) < 0) feature->Release();
      }
      // Comes after the host feature was read from the model and given its own reference, as the
      // model cannot be used beyond this point.
      if (!recorded.count(model)) delete model;
    }
  if (extrudesWithFlag) ReportStatus(7, -1);
  doc->FreeVolumeMaps();
  return found.GetSize();
}

// A model of the kind for a small feature of the volume-change search; null for a type without one.
modFeature* RvnVolumeModel(IFeature* feature, IModelDoc* host, const CString& type) {
  // The two parameters are null pointers that carry only their types. The host type does not
  // settle here whether the extrude is thin, so a plain model is read first, and if its thin flag
  // is set it is deleted and the feature is read again as the thin class.
  auto thinExtrude = [&](auto plain, auto thin) -> modFeature* {
    using Plain = std::remove_pointer_t<decltype(plain)>;
    using Thin = std::remove_pointer_t<decltype(thin)>;
    Plain* model = qmNewListModel<Plain, modCvExtrude>(feature, host);
    const modCvExtrude* e = ReaderOf<modCvExtrude>(model);
    if (!e || !e->flags[modCvExtrude::kThin].value) return model;
    delete model;
    return qmNewListModel<Thin, modCvExtrude>(feature, host);
  };
  auto thinRevolve = [&](auto plain, auto thin) -> modFeature* {
    using Plain = std::remove_pointer_t<decltype(plain)>;
    using Thin = std::remove_pointer_t<decltype(thin)>;
    Plain* model = qmNewListModel<Plain, modCvRevolve>(feature, host);
    const modCvRevolve* r = ReaderOf<modCvRevolve>(model);
    if (!r || !r->thin.value) return model;
    delete model;
    return qmNewListModel<Thin, modCvRevolve>(feature, host);
  };
  auto is = [&](const char* name) { return type.CompareNoCase(name) == 0; };
  if (is("Fillet")) return qmNewListModel<modFillet, modCvFillet>(feature, host);
  if (is("VarFillet")) return qmNewListModel<modVariableFillet, modCvVariableFillet>(feature, host);
  if (is("Chamfer")) return qmNewListModel<modChamfer, modCvChamfer>(feature, host);
  if (is("SketchHole")) return qmNewListModel<modHole, modCvHole>(feature, host);
  if (is("HoleWzd")) return qmNewListModel<modWzdHole, modCvWzdHole>(feature, host);
  if (is("Boss")) return thinExtrude(static_cast<modBossExtrude*>(nullptr), static_cast<modBossThin*>(nullptr));
  if (is("Cut")) return thinExtrude(static_cast<modCutExtrude*>(nullptr), static_cast<modCutThin*>(nullptr));
  // Both names take the same path, because the reader's thin parameter, not the type name, picks
  // the class. The revolved cuts below work alike.
  if (is("Revolution") || is("RevolutionThin"))
    return thinRevolve(static_cast<modBossRevolve*>(nullptr), static_cast<modBossRevolveThin*>(nullptr));
  if (is("RevCut") || is("RevCutThin"))
    return thinRevolve(static_cast<modCutRevolve*>(nullptr), static_cast<modCutRevolveThin*>(nullptr));
  return nullptr;
}

CString RvnVolumeLabel(modFeature* model, const CString& type) {
  auto is = [&](const char* name) { return type.CompareNoCase(name) == 0; };
  if (is("Fillet")) return FilletLabel(model);
  if (is("VarFillet")) return RvnText(kStrVariableFillet);
  if (is("Chamfer")) return ChamferLabel(model);
  if (is("SketchHole")) return RvnText(kStrSimpleHole);
  if (is("HoleWzd")) return GetWizardHoleLabel(model);
  if (is("Boss") || is("Cut")) return ExtrudeLabel(model);
  // Takes whatever is left. Given the types RvnVolumeModel makes models for, these are the
  // revolved bosses and cuts.
  return RevolveLabel(model);
}

// Whether the volume-change search measures a feature of `type`.
bool RvnWanted(const CString& type, bool allTypes, const CString& categories) {
  if (g_nRVNCancelled) return false;
  // Parts of an entry match as well, so a type outside the list may be measured if its name occurs
  // in it. RvnVolumeModel has no model for such a type, so it gets no record. The empty check is
  // needed because an empty text would be found anywhere.
  if (allTypes) return !type.IsEmpty() && g_strRvnVolumeSearchTypes.Find(type) >= 0;
  auto is = [&](const char* name) { return type.CompareNoCase(name) == 0; };
  // A case-sensitive text search, while the type comparison above ignores case. A category can
  // take in more than its own name: "Boss" also selects cuts, and "SketchHole" also selects wizard
  // holes.
  auto names = [&](const char* key) { return categories.Find(key) >= 0; };
  if (names("Fillet") && (is("Fillet") || is("VarFillet"))) return true;
  if (names("SketchHole") && (is("SketchHole") || is("HoleWzd"))) return true;
  if (names("Boss") && (is("Boss") || is("Cut"))) return true;
  if (names("Revolution") && (is("Revolution") || is("RevCut") || is("RevolutionThin") || is("RevCutThin")))
    return true;
  return !type.IsEmpty() && names(type) && is("Chamfer");
}

}  // namespace

// ---- qmAPSFeature ------------------------------------------------------------------------------

qmAPSFeature::qmAPSFeature(modFeature* model) : feature(model) {
  // The model is only pointed at, not copied. The label set here is the host's type name, which
  // both searches overwrite with a more specific text.
  if (model && model->hostFeature) {
    displayName = model->GetName();
    label = RvnFeatureTypeName(model->hostFeature);
  }
}

qmAPSFeature::~qmAPSFeature() = default;

void DeleteCandidateRecords(QMFpArray<qmAPSFeature*>& candidates, bool withModels) {
  // The sets guard against double deletion when a record is listed twice or two records share a
  // model. Their entries are compared as addresses only, so keeping pointers to deleted objects in
  // them does no harm.
  std::unordered_set<qmAPSFeature*> records;
  std::unordered_set<modFeature*> models;
  for (qmAPSFeature* record : candidates) {
    if (!record || !records.insert(record).second) continue;
    // The model has to go before its record, since it is reached through the record.
    if (withModels && record->feature && models.insert(record->feature).second) delete record->feature;
    delete record;
  }
  candidates.RemoveAll();
}

void ReleaseFoundFeatures(QMFpArray<IFeature*>& found) {
  for (IFeature*& feature : found) {
    if (feature) feature->Release();
    feature = nullptr;
  }
  found.RemoveAll();
}

// ---- collection ----------------------------------------------------------------------------------

template <class T>
int CCustomFMS<T>::CollectFeatures(QMFpArray<modFeature*>& models, qmrvnPartDoc* document) {
  qmrvnPartDoc* doc = document;
  if (!doc) {
    qmrvnApp* app = GetRVNApp();
    doc = app ? dynamic_cast<qmrvnPartDoc*>(app->GetWorkDoc()) : nullptr;
  }
  if (!doc) return kRvnSimplifyNoPart;
  qmFeatureList* list = doc->GetList(FmsKind<T>::slot);
  // A document without a list for the slot simply has nothing to collect, which is a success and
  // not an error.
  if (!list) return 0;
  const CString type(FmsKind<T>::type);
  // The first call passes true and the following ones false, which makes the list continue from
  // where it stood. Each returned model belongs to this loop until it is added to `models`, so a
  // rejected one is deleted.
  for (modFeature* model = list->SeekOfType(doc, type, true); model; model = list->SeekOfType(doc, type, false)) {
    if (!dynamic_cast<T*>(model) || RvnModelSuppressed(model)) {
      delete model;
      continue;
    }
    models.Add(model);
  }
  return 0;
}

// The member function is defined in this source file, so other files can link only against the
// kinds instantiated here.
template class CCustomFMS<modHole>;
template class CCustomFMS<modWzdHole>;
template class CCustomFMS<modFillet>;
template class CCustomFMS<modVariableFillet>;
template class CCustomFMS<modChamfer>;
template class CCustomFMS<modBossExtrude>;
template class CCustomFMS<modBossThin>;
template class CCustomFMS<modCutExtrude>;
template class CCustomFMS<modCutThin>;

// ---- the finders ---------------------------------------------------------------------------------

int FindSmallFillets(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                     qmrvnCvPartDoc* document) {
  return RvnFind(factor, models, candidates, document, RvnCollect<modFillet>, JudgeFillet, FilletLabel);
}

int FindSmallVariableFillets(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                             qmrvnCvPartDoc* document) {
  return RvnFind(factor, models, candidates, document, RvnCollect<modVariableFillet>, JudgeVariableFillet,
                 [](modFeature*) { return RvnText(kStrVariableFillet); });
}

int FindSmallChamfers(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                      qmrvnCvPartDoc* document) {
  return RvnFind(factor, models, candidates, document, RvnCollect<modChamfer>, JudgeChamfer, ChamferLabel);
}

int FindSmallHoles(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                   qmrvnCvPartDoc* document) {
  return RvnFind(
      factor, models, candidates, document, RvnCollect<modHole>,
      [](modFeature* model, double limit) {
        const modCvHole* h = ReaderOf<modCvHole>(model);
        return h ? SmallWhenAtMost(h->diameter.value, limit, kStrDiameter) : Verdict{false};
      },
      [](modFeature*) { return RvnText(kStrSimpleHole); });
}

int FindSmallWizardHoles(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                         qmrvnCvPartDoc* document) {
  return RvnFind(
      factor, models, candidates, document, RvnCollect<modWzdHole>,
      [](modFeature* model, double limit) {
        const modCvWzdHole* h = ReaderOf<modCvWzdHole>(model);
        return h ? SmallWhenAtMost(h->GetMainDiameter(), limit, kStrDiameter) : Verdict{false};
      },
      GetWizardHoleLabel);
}

int FindSmallExtrudes(double factor, int markedExtrudes, QMFpArray<modFeature*>& models,
                      QMFpArray<qmAPSFeature*>& candidates, qmrvnCvPartDoc* document) {
  auto collect = [](QMFpArray<modFeature*>& out, qmrvnCvPartDoc* doc) {
    int result = RvnCollect<modBossExtrude>(out, doc);
    // The first collection that fails ends the chain, and RvnFind then judges none of the models.
    // On success all four kinds are judged together in one pass.
    if (result == 0) result = RvnCollect<modBossThin>(out, doc);
    if (result == 0) result = RvnCollect<modCutExtrude>(out, doc);
    if (result == 0) result = RvnCollect<modCutThin>(out, doc);
    return result;
  };
  return RvnFind(
      factor, models, candidates, document, collect,
      [markedExtrudes](modFeature* model, double limit) { return JudgeExtrude(model, limit, markedExtrudes); },
      ExtrudeLabel);
}

CString GetWizardHoleLabel(modFeature* hole) {
  const modCvWzdHole* h = ReaderOf<modCvWzdHole>(hole);
  if (!h) return CString();
  static const UINT kCategoryTexts[] = {3026, 664, 665, 632, 667, 668};
  const int category = h->GetHoleCategory();
  // The table has six entries, so a category outside 0 to 5 must be turned away before it is used
  // as an index.
  if (category < 0 || category > 5) return CString();
  return qmsrvFormatText(RvnText(kStrWizardHoleFormat), {qmsrvFormatArg(RvnText(kCategoryTexts[category]))});
}

double GetFeatureSizeScale(IFeature* feature) {
  if (!feature) return 0.0;
  qmrvnApp* app = GetRVNApp();
  return RvnSizeScale(app ? dynamic_cast<CCvPartDoc*>(app->GetWorkDoc()) : nullptr, feature);
}

// ---- the searches --------------------------------------------------------------------------------

int FindSimplifiableFeatures(double filletFactor, double chamferFactor, double holeFactor, double extrudeFactor,
                             int markedExtrudes, int* error, QMFpArray<IFeature*>& found,
                             QMFpArray<qmAPSFeature*>& candidates) {
  return RvnSizeSearch(filletFactor, chamferFactor, holeFactor, extrudeFactor, markedExtrudes, true, nullptr, error,
                       found, candidates);
}

int FindSimplifiableFeaturesInDocument(double filletFactor, double chamferFactor, double holeFactor,
                                       double extrudeFactor, int, qmrvnCvPartDoc* document, int* error,
                                       QMFpArray<IFeature*>& found, QMFpArray<qmAPSFeature*>& candidates) {
  return RvnSizeSearch(filletFactor, chamferFactor, holeFactor, extrudeFactor, 0, false, document, error, found,
                       candidates);
}

int DispatchSimplifyByType(double factor, bool allTypes, const CString& categoryText,
                           QMFpArray<qmAPSFeature*>& candidates, int* error, qmrvnCvPartDoc* document) {
  int ignored = 0;
  int& err = error ? *error : ignored;
  err = 0;
  RvnPreferenceOff preference;
  candidates.RemoveAll();
  qmrvnResourceScope scope;
  ReportStatus(11, 0);
  qmrvnCvPartDoc* doc = RvnSearchDoc(document);
  if (!doc) {
    err = kRvnSimplifyNoPart;
    return -1;
  }
  IModelDoc2* model = doc->GetModelDoc2();
  IModelDoc* host = doc->GetModelDoc();
  if (!model || !host) {
    if (model) model->Release();
    return candidates.GetSize();
  }
  IFeatureManager* manager = nullptr;
  IModelDocExtension* extension = nullptr;
  model->GetFeatureManager(&manager);
  model->GetExtension(&extension);
  model->Release();
  auto massVolume = [&](double& volume) {
    long status = -1;
    double values[12] = {};
    // The status starts at -1, so a missing extension or a failed call that set no status still
    // returns something other than 0. `volume` is written on status 0 only and otherwise keeps its
    // old value.
    if (!extension || FAILED(extension->GetMassProperties(0, &status, values))) return status == -1 ? -1L : status;
    if (status == 0) volume = values[3];
    return status;
  };

  double partVolume = 0.0;
  // Measured before the bar is first moved, so this is the volume of the part as the search met it
  // and the base for the threshold below.
  const long partStatus = massVolume(partVolume);
  if (partStatus != 0 || !manager) {
    if (partStatus == 2) err = kRvnSimplifyNoSize;
    if (manager) manager->Release();
    if (extension) extension->Release();
    return -1;
  }

  // The bar and the tree's updating come back on every way out from here.
  CString lastName;
  // Holds the name by reference, so the destructor uses the last unsuppressed feature visited, not
  // the empty text from construction. It also needs a live manager, which is why the manager is
  // released only after the enclosing block.
  struct Restore {
    IFeatureManager* manager;
    CString& last;
    ~Restore() {
      VARIANT_BOOL done = VARIANT_FALSE;
      BstrArg name(last);
      manager->EditRollback(1, name, &done);
      manager->SetTreeUpdating(VARIANT_TRUE);
    }
  };
  const int firstRecord = candidates.GetSize();
  bool stopped = false;
  {
    manager->SetTreeUpdating(VARIANT_FALSE);
    Restore restore{manager, lastName};
    long total = 0;
    host->GetFeatureCount(&total);
    ReportStatus(3, int(total));

    double before = 0.0, after = 0.0;
    bool previousMeasured = false;  // the feature counted last was wanted and its volume after known
    IFeature* feature = nullptr;
    host->FirstFeature(&feature);
    while (feature) {
      ReportStatus(5, -1);
      VARIANT_BOOL suppressed = VARIANT_FALSE;
      feature->IsSuppressed(&suppressed);
      // A suppressed feature is stepped over without touching `previousMeasured`, so the volume
      // kept from the feature before it can still be used for the one after.
      if (suppressed == VARIANT_FALSE) {
        if (PumpMessagesAndCheckCancel() == 1 || g_nRVNCancelled) {
          stopped = true;
          feature->Release();
          break;
        }
        const CString type = RvnFeatureTypeName(feature);
        const CString name = RvnFeatureText(feature, &IFeature::GetName);
        lastName = name;
        bool measured = false;
        if (RvnWanted(type, allTypes, categoryText)) {
          BstrArg bstrName(name);
          VARIANT_BOOL done = VARIANT_FALSE;
          // The volume after one feature is the volume before the next, which saves a roll-back
          // and a measurement. If the part measures 100, then 99.5 after the first and 99.4 after
          // the second, the second reuses 99.5 and its change is 0.1.
          if (previousMeasured) {
            before = after;
          } else {
            manager->EditRollback(3, bstrName, &done);
            massVolume(before);
          }
          done = VARIANT_FALSE;
          manager->EditRollback(4, bstrName, &done);
          if (massVolume(after) == 0) {
            measured = true;
            // Material may be added or removed, so the size of the change counts and not its sign.
            const double change = std::fabs(after - before);
            long status = -1;
            feature->GetErrorCode(&status);
            IFeatureData* definition = nullptr;
            // With a part volume of 0.001 and a factor of 0.01 the threshold is 0.00001, so a
            // change of 0.000005 is recorded. The feature must also have error code 0 and a
            // definition.
            if (partVolume * factor > change + kRvnSimplifyEpsilon && status == 0 &&
                SUCCEEDED(feature->GetDefinition(&definition)) && definition) {
              // The definition was fetched only to learn that there is one, so its reference is
              // given back at once.
              definition->Release();
              if (modFeature* small = RvnVolumeModel(feature, host, type)) {
                auto* record = new qmAPSFeature(small);
                record->criterionText = RvnText(kStrVolumeChange);
                record->value = change;
                // Holds the whole part's volume, not the threshold with the factor in it. In the
                // size search the same field holds the limit that was compared.
                record->limit = partVolume;
                record->label = RvnVolumeLabel(small, type);
                candidates.Add(record);
              }
            }
          }
        }
        // An unsuppressed feature that was not wanted or not measured sets this to false. It may
        // have changed the volume, so the next wanted feature has to measure its own starting
        // value.
        previousMeasured = measured;
      }
      IFeature* next = nullptr;
      // The successor is fetched while the current feature is still held, and only then is that
      // one released.
      feature->GetNextFeature(&next);
      feature->Release();
      feature = next;
    }
  }
  manager->Release();
  if (extension) extension->Release();
  if (stopped) {
    // The records of a stopped search are nobody's: they go with their models.
    QMFpArray<qmAPSFeature*> made;
    // The records are copied to a second array, so they can be deleted together with their models.
    // `candidates` still holds the dead pointers afterwards and is emptied for that reason.
    for (int i = firstRecord; i < candidates.GetSize(); ++i) made.Add(candidates[i]);
    DeleteCandidateRecords(made, true);
    candidates.RemoveAll();
    return -1;
  }
  return candidates.GetSize();
}
