// The collection of a part document's features: a fixed sequence of collectors, one per host
// type name, each walking the document's whole feature list and building the feature objects of
// its type with their readers; then the bends the host keeps as sub-features, then the features
// the tool lists but does not compare.
#include <string>

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/features/qmsrvProgress.h"
#include "featuremodel/modCvBaseFlange.h"
#include "featuremodel/modCvBend.h"
#include "featuremodel/modCvBodyKinds.h"
#include "featuremodel/modCvChamfer.h"
#include "featuremodel/modCvCircularPattern.h"
#include "featuremodel/modCvCurveDrivenPattern.h"
#include "featuremodel/modCvDraft.h"
#include "featuremodel/modCvEdgeFlange.h"
#include "featuremodel/modCvExtrude.h"
#include "featuremodel/modCvFillet.h"
#include "featuremodel/modCvFold.h"
#include "featuremodel/modCvHem.h"
#include "featuremodel/modCvHole.h"
#include "featuremodel/modCvJog.h"
#include "featuremodel/modCvLinearPattern.h"
#include "featuremodel/modCvLoft.h"
#include "featuremodel/modCvMirrorPattern.h"
#include "featuremodel/modCvMirrorSolid.h"
#include "featuremodel/modCvMiterFlange.h"
#include "featuremodel/modCvRevolve.h"
#include "featuremodel/modCvRib.h"
#include "featuremodel/modCvScale.h"
#include "featuremodel/modCvSheetMetal.h"
#include "featuremodel/modCvShell.h"
#include "featuremodel/modCvSketchPattern.h"
#include "featuremodel/modCvSketchedBend.h"
#include "featuremodel/modCvSweep.h"
#include "featuremodel/modCvTablePattern.h"
#include "featuremodel/modCvVariableFillet.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/modFeatureKinds.h"
#include "framework/CResHandleScope.h"
#include "platform/com/ComBase.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "ui/ResourceStrings.h"

using halvory::com::ComPtr;

namespace {

// A kind object with a new reader given the feature (which reads the definition at once).
template <class Kind, class Reader>
modFeature* SrvCollectWithReader(IFeature* hostFeature, IModelDoc* document) {
  // The feature object comes first because the reader's constructor takes it, and the reader is
  // then stored on that object. Kinds built by SrvCollectSelfRead do this second step in their own
  // constructor.
  auto* feature = new Kind(hostFeature, document);
  feature->reader = new Reader(feature);
  return feature;
}

// A kind whose constructor makes its own reader.
template <class Kind>
modFeature* SrvCollectSelfRead(IFeature* hostFeature, IModelDoc* document) {
  return new Kind(hostFeature, document);
}

// One row of the sequence. The type name is compared whole and with case against the host's name,
// the kind is used for the progress text, and make builds the object. Name and make have to fit
// each other, since make is called for whatever feature carries the name.
struct SrvCollectStep {
  const char* typeName;
  qmsrvFeatType_e kind;
  qmsrvCvDoc::KindFactory make;
};

// The sequence, in its order; each row's kind names the step's progress text.
const SrvCollectStep kSrvCollectSteps[] = {
    {"SketchHole", qmsrvFeatHole, SrvCollectWithReader<modHole, modCvHole>},
    {"Fillet", qmsrvFeatFillet, SrvCollectWithReader<modFillet, modCvFillet>},
    {"HoleWzd", qmsrvFeatWzdHole, SrvCollectWithReader<modWzdHole, modCvWzdHole>},
    {"VarFillet", qmsrvFeatVariableFillet, SrvCollectWithReader<modVariableFillet, modCvVariableFillet>},
    {"Chamfer", qmsrvFeatChamfer, SrvCollectWithReader<modChamfer, modCvChamfer>},
    {"Extrusion", qmsrvFeatExtrude, SrvCollectWithReader<modExtrude, modCvExtrude>},
    {"ExtruThin", qmsrvFeatExtrudeThin, SrvCollectWithReader<modExtrudeThin, modCvExtrude>},
    {"Boss", qmsrvFeatBossExtrude, SrvCollectWithReader<modBossExtrude, modCvExtrude>},
    {"Cut", qmsrvFeatCutExtrude, SrvCollectWithReader<modCutExtrude, modCvExtrude>},
    {"BossThin", qmsrvFeatBossThin, SrvCollectWithReader<modBossThin, modCvExtrude>},
    {"CutThin", qmsrvFeatCutThin, SrvCollectWithReader<modCutThin, modCvExtrude>},
    {"Revolution", qmsrvFeatBossRevolve, SrvCollectWithReader<modBossRevolve, modCvRevolve>},
    {"RevolutionThin", qmsrvFeatBossRevolveThin, SrvCollectWithReader<modBossRevolveThin, modCvRevolve>},
    {"RevCut", qmsrvFeatCutRevolve, SrvCollectWithReader<modCutRevolve, modCvRevolve>},
    {"RevCutThin", qmsrvFeatCutRevolveThin, SrvCollectWithReader<modCutRevolveThin, modCvRevolve>},
    {"Draft", qmsrvFeatDraft, SrvCollectWithReader<modDraft, modCvDraft>},
    {"Dome", qmsrvFeatDome, SrvCollectSelfRead<modDome>},
    {"Rib", qmsrvFeatRib, SrvCollectWithReader<modRib, modCvRib>},
    {"MirrorPattern", qmsrvFeatMirrorPattern, SrvCollectWithReader<modMirrorPattern, modCvMirrorPattern>},
    {"CirPattern", qmsrvFeatCircularPattern, SrvCollectWithReader<modCircularPattern, modCvCircularPattern>},
    {"LPattern", qmsrvFeatLinearPattern, SrvCollectWithReader<modLinearPattern, modCvLinearPattern>},
    {"CurvePattern", qmsrvFeatCurveDrivenPattern,
     SrvCollectWithReader<modCurveDrivenPattern, modCvCurveDrivenPattern>},
    {"MirrorSolid", qmsrvFeatMirrorSolid, SrvCollectWithReader<modMirrorSolid, modCvMirrorSolid>},
    {"SketchPattern", qmsrvFeatSketchPattern, SrvCollectWithReader<modSketchPattern, modCvSketchPattern>},
    {"TablePattern", qmsrvFeatTablePattern, SrvCollectWithReader<modTablePattern, modCvTablePattern>},
    {"BaseBody", qmsrvFeatBaseBody, SrvCollectWithReader<modBaseBody, modCvBaseBody>},
    {"Imported", qmsrvFeatImported, SrvCollectWithReader<modImported, modCvImported>},
    {"Stock", qmsrvFeatStock, SrvCollectWithReader<modStock, modCvStock>},
    {"MirrorStock", qmsrvFeatMirrorStock, SrvCollectWithReader<modMirrorStock, modCvMirrorStock>},
    {"Scale", qmsrvFeatScale, SrvCollectWithReader<modScale, modCvScale>},
    {"Shell", qmsrvFeatShell, SrvCollectWithReader<modShell, modCvShell>},
    {"Sweep", qmsrvFeatSweep, SrvCollectWithReader<modSweep, modCvSweep>},
    {"SweepCut", qmsrvFeatCutSweep, SrvCollectWithReader<modCutSweep, modCvSweep>},
    {"Blend", qmsrvFeatLoft, SrvCollectWithReader<modLoft, modCvLoft>},
    {"BlendCut", qmsrvFeatCutLoft, SrvCollectWithReader<modCutLoft, modCvLoft>},
    {"SM3dBend", qmsrvFeatSketchedBend, SrvCollectWithReader<modSketchedBend, modCvSketchedBend>},
    {"CornerFeat", qmsrvFeatClosedCorner, SrvCollectWithReader<modClosedCorner, modCvClosedCorner>},
    {"BreakCornerFeat", qmsrvFeatBreakCorner, SrvCollectSelfRead<modBreakCorner>},
    {"Fold", qmsrvFeatFold, SrvCollectWithReader<modFold, modCvFold>},
    {"UnFold", qmsrvFeatUnFold, SrvCollectWithReader<modUnFold, modCvFold>},
    {"SheetMetal", qmsrvFeatSheetMetal, SrvCollectWithReader<modSheetMetal, modCvSheetMetal>},
    {"FlatPattern", qmsrvFeatFlatPattern, SrvCollectWithReader<modFlatPattern, modCvFlatPattern>},
    {"SMBaseFlange", qmsrvFeatBaseFlange, SrvCollectWithReader<modBaseFlange, modCvBaseFlange>},
    {"SMMiteredFlange", qmsrvFeatMiterFlange, SrvCollectWithReader<modMiterFlange, modCvMiterFlange>},
    {"EdgeFlange", qmsrvFeatEdgeFlange, SrvCollectWithReader<modEdgeFlange, modCvEdgeFlange>},
    {"Hem", qmsrvFeatHem, SrvCollectWithReader<modHem, modCvHem>},
    {"Rip", qmsrvFeatRip, SrvCollectSelfRead<modRip>},
    {"Jog", qmsrvFeatJog, SrvCollectWithReader<modJog, modCvJog>},
    {"ProcessBends", qmsrvFeatProcessBend, SrvCollectWithReader<modProcessBend, modCvProcessBend>},
    {"FlattenBends", qmsrvFeatFlattenBend, SrvCollectWithReader<modFlattenBend, modCvFlattenBend>},
    {"LoftedBend", qmsrvFeatLoftedBend, SrvCollectSelfRead<modLoftedBend>},
};
// Stops the build when a row is added or removed without changing the count.
// qmsrvCollectStepTypeName repeats 51 as its upper bound, so both numbers have to change together.
static_assert(sizeof(kSrvCollectSteps) / sizeof(kSrvCollectSteps[0]) == 51, "51 collectors");

// The top-level types whose bend sub-features are collected.
constexpr const char* kSrvBendOwnerTypes[] = {"ProcessBends", "FlattenBends", "SMBaseFlange", "SM3dBend",
                                              "Jog",          "Hem",          "SMMiteredFlange", "FlatPattern"};

// The step text of the bend step.
constexpr int kSrvBendStepText = 1094;

// Copies the host's type name and frees the BSTR, so the caller has nothing to release. The text
// starts as null so that SysFreeString, which accepts null, also works when the host sets nothing.
std::string SrvCollectTypeName(IFeature* feature) {
  BSTR text = nullptr;
  feature->GetTypeName2(&text);
  std::string type = halvory::com::ToString(text);
  SysFreeString(text);
  return type;
}

// Calls visit for every top-level feature of the document, in the host's order.
template <class Visit>
void SrvCollectWalk(IModelDoc* document, Visit visit) {
  // Without a document nothing is visited, and a collector then simply finds no features.
  if (!document) return;
  ComPtr<IFeature> feature;
  document->FirstFeature(feature.Put());
  while (feature) {
    visit(feature.Get());
    ComPtr<IFeature> next;
    // The next feature is asked from the current one, so the current one has to stay held until
    // this call is done. That is why the answer goes into a second pointer first. A null answer
    // ends the loop.
    feature->GetNextFeature(next.Put());
    feature = std::move(next);
  }
}

}  // namespace

// Steps count from 1 while the table counts from 0: step 1 gives "SketchHole" from row 0, step 51
// gives "LoftedBend" from row 50, and 0 or 52 gives null.
const char* qmsrvCollectStepTypeName(int step) {
  return step >= 1 && step <= 51 ? kSrvCollectSteps[step - 1].typeName : nullptr;
}

// Walks the whole feature list for one type name and appends an object to out for each match, in
// the host's order. Because each step makes its own walk, the collected features end up grouped by
// type in table order and not in the order of the document. The answer is 0 also when nothing
// matched.
int qmsrvCvDoc::CollectByTypeName(const CString& typeName, KindFactory make, qmsrvFeatureList& out) {
  CResHandleScope resources(SrvResources());
  IModelDoc* document = GetModelDoc();
  SrvCollectWalk(document, [&](IFeature* feature) {
    if (SrvCollectTypeName(feature) == typeName.str()) out.Add(make(feature, document));
  });
  // FindUnsupportedFeatures passes over marked names, so this keeps a type that has a collector
  // from being listed a second time. The mark is set even when the document holds no feature of
  // the type.
  MarkTypeNameCollected(typeName);
  return 0;
}

// Runs the table's steps, then the bends, then the unsupported features, and this order is needed.
// A bend looks for its parent among the features the steps have added, and the search for
// unsupported features relies on the type names the steps have marked.
bool qmsrvCvDoc::CollectFeatures() {
  for (const SrvCollectStep& step : kSrvCollectSteps) {
    qmsrvFeatureList found;
    // A false answer skips this row only: its type name stays unmarked, and the loop still asks
    // again for each later row. The bend step and the unsupported features follow in either case.
    if (!ReportProgress(qmsrvProgressReading, GetFeatTypeDisplayName(step.kind))) continue;
    if (CollectByTypeName(step.typeName, step.make, found) == 0)
      for (modFeature* feature : found) AddCollected(feature);
  }
  CollectBendSubFeatures();
  CollectUnsupportedFeatures();
  return true;
}

// Collects the bends that lie directly below a feature of one of the owner types. The outer walk
// picks the owners and the inner loop goes through their sub-features one level deep, so a
// sub-feature of a sub-feature is not looked at.
bool qmsrvCvDoc::CollectBendSubFeatures() {
  CString text;
  {
    // The resource scope is wanted for loading the step text and ends with this block, before
    // progress is reported.
    CResHandleScope resources(SrvResources());
    text = LoadResString(kSrvBendStepText);
  }
  // When progress answers false no bend is collected. CollectFeatures does not read this result
  // and goes on to the unsupported features.
  if (!ReportProgress(qmsrvProgressReading, text)) return false;
  IModelDoc* document = GetModelDoc();
  QMFpArray<modFeature*> bends;
  SrvCollectWalk(document, [&](IFeature* owner) {
    const std::string ownerType = SrvCollectTypeName(owner);
    bool holdsBends = false;
    // The owner's type has to equal one of the listed names. A "Hem" sets the flag, while a
    // "Fillet" leaves it false and its sub-features are not read.
    for (const char* type : kSrvBendOwnerTypes) holdsBends = holdsBends || ownerType == type;
    if (!holdsBends) return;
    ComPtr<IFeature> sub;
    owner->GetFirstSubFeature(sub.Put());
    while (sub) {
      const std::string type = SrvCollectTypeName(sub.Get());
      // Three host types lead to two kinds: "UiBend" becomes a modUiBend, while "OneBend" and
      // "SketchBend" both become a modOneBend. Other sub-features, such as sketches, are passed
      // over.
      if (type == "OneBend" || type == "SketchBend" || type == "UiBend") {
        // The owner's own step ran earlier, so its feature object can be found by the host
        // feature's name. All bends below one owner are looked up with that same owner.
        modFeature* parent = FindFeatureByHostName(owner);
        modFeature* bend = nullptr;
        if (type == "UiBend") {
          bend = new modUiBend(sub.Get(), document);
          // The parent is stored before the reader is created, so a reader that needs it while it
          // is being constructed finds it already set. The other branch keeps the same order.
          bend->parent = parent;
          bend->reader = new modCvUiBend(bend);
        } else {
          bend = new modOneBend(sub.Get(), document);
          bend->parent = parent;
          bend->reader = new modCvOneBend(bend);
        }
        bends.Add(bend);
      }
      ComPtr<IFeature> next;
      sub->GetNextSubFeature(next.Put());
      sub = std::move(next);
    }
  });
  // Added after the walk: a bend's parent is looked up among the collected top-level features.
  for (modFeature* bend : bends) AddCollected(bend);
  return true;
}

// Builds a modUnsupportedFeat for each top-level feature whose type is among the candidates and
// was not marked by a collector. Sub-features are not visited.
int qmsrvCvDoc::FindUnsupportedFeatures(qmsrvFeatureList& out) {
  IModelDoc* document = GetModelDoc();
  const std::string candidates = m_unsupportedCandidates.str();
  SrvCollectWalk(document, [&](IFeature* feature) {
    const std::string type = SrvCollectTypeName(feature);
    // The candidates are one text and not a list, so a type counts as a candidate when its name
    // occurs anywhere in that text, also inside a longer name.
    if (candidates.find(type) == std::string::npos) return;
    // A candidate type that has a collector is left out here. If "Dome" were among the candidates,
    // the Dome step would already have marked it, and its features would not appear twice.
    if (IsTypeNameCollected(CString(type.c_str()))) return;
    out.Add(new modUnsupportedFeat(feature, document));
  });
  return 0;
}

// Puts the same objects into two lists: m_unsupported, which holds just these, and the collected
// features. Both receive the same pointers and not copies, so a change to one of the objects shows
// in both lists.
bool qmsrvCvDoc::CollectUnsupportedFeatures() {
  qmsrvFeatureList found;
  FindUnsupportedFeatures(found);
  for (modFeature* feature : found) m_unsupported.Add(feature);
  for (modFeature* feature : found) AddCollected(feature);
  return true;
}
