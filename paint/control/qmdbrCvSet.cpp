/*
 * Holds the source wrapper and two parallel target arrays, and copies the source's values onto the
 * targets. A host feature becomes a wrapper through the factory table; PrepareTarget then works
 * out which source values the target's new wrapper takes. Paint writes those new wrappers to the
 * host one by one, puts a journal line before each, and drops each target that succeeded. Index i
 * must mean the same feature in both arrays and in the view's rows, so additions and removals go
 * through the paired methods. Methods that change the set hold the busy guard or are called under
 * one, as the host reports selections back while they run.
 */
#include "paint/control/qmdbrCvSet.h"

#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/qmsrvServices.h"
#include "journal/JournalManager.h"
#include "journal/qmMacrocvCmdObject.h"
#include "journal/qmMacrocvFile.h"
#include "journal/qmMacrocvObject.h"
#include "paint/control/modCvdbrFeature.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrcvCmdDabrino.h"
#include "paint/wrappers/modCvdbrBends.h"
#include "paint/wrappers/modCvdbrCorners.h"
#include "paint/wrappers/modCvdbrDomeRibDraft.h"
#include "paint/wrappers/modCvdbrExtrude.h"
#include "paint/wrappers/modCvdbrFlanges.h"
#include "paint/wrappers/modCvdbrFlatPattern.h"
#include "paint/wrappers/modCvdbrHemJog.h"
#include "paint/wrappers/modCvdbrHoleChamferFillet.h"
#include "paint/wrappers/modCvdbrPatterns.h"
#include "paint/wrappers/modCvdbrRevolve.h"
#include "paint/wrappers/modCvdbrSheetMetal.h"
#include "paint/wrappers/modCvdbrShellScale.h"
#include "paint/wrappers/modCvdbrSweepLoft.h"
#include "paint/wrappers/modCvdbrWzdHole.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/ISweepLoftDefinitions.h"
#include "ui/CProgressWnd.h"

namespace {

// The admin calls and the journal's tool line must all use this same id: the block, running and
// playback calls come in pairs that have to match.
constexpr long kDbrSetToolId = 6;
// These are ids in the tool's language library; a missing string shows as an empty text.
constexpr int kDbrStrSourceRefused = 592;
constexpr int kDbrStrProgressCaption = 4;
constexpr int kDbrStrProgressText = 335;
constexpr int kDbrStrProgressCancel = 336;
constexpr int kDbrStrNotWritten = 519;
constexpr int kDbrStrNotPaintable = 520;
// The scale kind neither gives nor takes appearance values.
constexpr int kDbrScaleKind = 44;

using DbrWrapperMaker = moddbrFeature* (*)(IFeature*, IModelDoc2*);

// Gives each wrapper class a plain function of one signature, so that constructors can stand in
// the table. The caller owns the result.
template <class W>
moddbrFeature* DbrMake(IFeature* feature, IModelDoc2* document) {
  return new W(feature, document);
}

// What decides between a row's two makers: nothing, the fillet's multiple-radius property
// (true: the no-parameter wrapper), the sweep's or the loft's thin flag (true: the thin wrapper).
enum DbrFactoryCheck { kDbrCheckNone, kDbrCheckFillet, kDbrCheckSweep, kDbrCheckLoft };

// One name of the factory. A row whose wrapper is not made here (null maker) gives the
// no-parameter wrapper.
struct DbrFactoryRow {
  // Compared whole and case-sensitively with the host's type name, so "Cut" does not catch
  // "CutThin".
  const char* name;
  DbrFactoryCheck check;
  // Used when the row's check answers 0, which it does for rows without a check.
  DbrWrapperMaker make;
  // Used when a sweep or loft check answers 1. The fillet row needs none, as its answer 1 leads to
  // the no-parameter wrapper.
  DbrWrapperMaker alternative;
};

// A new feature type needs a row here; until then it gets the no-parameter wrapper. The names also
// feed GetDbrFactoryTypeNames.
const DbrFactoryRow kDbrFactory[] = {
    {"SketchHole", kDbrCheckNone, &DbrMake<modCvdbrHole>, nullptr},
    {"Chamfer", kDbrCheckNone, &DbrMake<modCvdbrChamfer>, nullptr},
    {"Dome", kDbrCheckNone, &DbrMake<modCvdbrDome>, nullptr},
    {"Draft", kDbrCheckNone, &DbrMake<modCvdbrDraft>, nullptr},
    {"Rib", kDbrCheckNone, &DbrMake<modCvdbrRib>, nullptr},
    {"Fillet", kDbrCheckFillet, &DbrMake<modCvdbrFillet>, nullptr},
    {"Revolution", kDbrCheckNone, &DbrMake<modCvdbrRevolve>, nullptr},
    {"RevolutionThin", kDbrCheckNone, &DbrMake<modCvdbrRevolve>, nullptr},
    {"RevCut", kDbrCheckNone, &DbrMake<modCvdbrRevolve>, nullptr},
    {"RevCutThin", kDbrCheckNone, &DbrMake<modCvdbrRevolve>, nullptr},
    {"HoleWzd", kDbrCheckNone, &DbrMake<modCvdbrWzdHole>, nullptr},
    {"Extrusion", kDbrCheckNone, &DbrMake<modCvdbrExtrude>, nullptr},
    {"ExtruThin", kDbrCheckNone, &DbrMake<modCvdbrExtrude>, nullptr},
    {"Boss", kDbrCheckNone, &DbrMake<modCvdbrExtrude>, nullptr},
    {"BossThin", kDbrCheckNone, &DbrMake<modCvdbrExtrude>, nullptr},
    {"Cut", kDbrCheckNone, &DbrMake<modCvdbrExtrude>, nullptr},
    {"CutThin", kDbrCheckNone, &DbrMake<modCvdbrExtrude>, nullptr},
    {"CirPattern", kDbrCheckNone, &DbrMake<modCvdbrCircularPattern>, nullptr},
    {"LPattern", kDbrCheckNone, &DbrMake<modCvdbrLinearPattern>, nullptr},
    {"Shell", kDbrCheckNone, &DbrMake<modCvdbrShell>, nullptr},
    {"Scale", kDbrCheckNone, &DbrMake<modCvdbrScale>, nullptr},
    {"CurvePattern", kDbrCheckNone, &DbrMake<modCvdbrCurveDrivenPattern>, nullptr},
    {"Sweep", kDbrCheckSweep, &DbrMake<modCvdbrSweep>, &DbrMake<modCvdbrThinSweep>},
    {"SweepCut", kDbrCheckSweep, &DbrMake<modCvdbrSweep>, &DbrMake<modCvdbrThinSweep>},
    {"Blend", kDbrCheckLoft, &DbrMake<modCvdbrLoft>, &DbrMake<modCvdbrThinLoft>},
    {"BlendCut", kDbrCheckLoft, &DbrMake<modCvdbrLoft>, &DbrMake<modCvdbrThinLoft>},
    {"Rip", kDbrCheckNone, &DbrMake<modCvdbrRip>, nullptr},
    {"SheetMetal", kDbrCheckNone, &DbrMake<modCvdbrSheetMetal>, nullptr},
    {"SMBaseFlange", kDbrCheckNone, &DbrMake<modCvdbrBaseFlange>, nullptr},
    {"SMMiteredFlange", kDbrCheckNone, &DbrMake<modCvdbrMiterFlange>, nullptr},
    {"Jog", kDbrCheckNone, &DbrMake<modCvdbrJog>, nullptr},
    {"Hem", kDbrCheckNone, &DbrMake<modCvdbrHem>, nullptr},
    {"EdgeFlange", kDbrCheckNone, &DbrMake<modCvdbrEdgeFlange>, nullptr},
    {"SM3dBend", kDbrCheckNone, &DbrMake<modCvdbrSketchedBend>, nullptr},
    {"CornerFeat", kDbrCheckNone, &DbrMake<modCvdbrClosedCorner>, nullptr},
    {"BreakCornerFeat", kDbrCheckNone, &DbrMake<modCvdbrBreakCorner>, nullptr},
    {"LoftedBend", kDbrCheckNone, &DbrMake<modCvdbrLoftedbend>, nullptr},
    {"FlatPattern", kDbrCheckNone, &DbrMake<modCvdbrFlatPattern>, nullptr},
};

// The answer of the row's deciding property: 1 true, 0 false, -1 when the definition or its
// interface is missing.
template <class T>
int DbrThinOrMultiple(IFeature* feature, HRESULT (T::*get)(VARIANT_BOOL*)) {
  // The definition is released here on the way out. If the getter fails without writing, the flag
  // stays false and the answer is 0.
  T* d = DbrDefinitionAs<T>(feature);
  if (!d) return -1;
  VARIANT_BOOL flag = VARIANT_FALSE;
  (d->*get)(&flag);
  d->Release();
  return flag ? 1 : 0;
}

// Rows without a check answer 0 without asking the host, which picks their first maker.
int DbrDecide(DbrFactoryCheck check, IFeature* feature) {
  switch (check) {
    case kDbrCheckFillet:
      return DbrThinOrMultiple(feature, &IFilletFeatureData::GetMultipleRadius);
    case kDbrCheckSweep:
      return DbrThinOrMultiple(feature, &ISweepFeatureData::GetThinFeature);
    case kDbrCheckLoft:
      return DbrThinOrMultiple(feature, &ILoftFeatureData::GetThinFeature);
    case kDbrCheckNone:
      break;
  }
  return 0;
}

moddbrFeature* DbrMakeNoParam(IFeature* feature, IModelDoc2* document) {
  auto* wrapper = new modCvdbrNoParam(feature, document);
  // Paint reads this mark on the source and then skips the rebuild after each target.
  wrapper->noParams = true;
  return wrapper;
}

// Gives null for a null wrapper and for one that is not host-backed, so callers test just the
// result.
modCvdbrFeature* DbrHostWrapper(moddbrFeature* wrapper) { return dynamic_cast<modCvdbrFeature*>(wrapper); }

// The identity test behind all duplicate checks; it needs both feature and document, and a null
// wrapper matches nothing.
bool DbrWraps(moddbrFeature* wrapper, IFeature* feature, IModelDoc2* document) {
  modCvdbrFeature* w = DbrHostWrapper(wrapper);
  return w && w->Wraps(feature, document);
}

// The parameter is marked in both wrappers of a target, so that the shown and the painted copy
// agree. Either may be null.
void DbrExcludeBoth(moddbrParam* a, moddbrParam* b) {
  if (a) a->state = kDbrStateExcluded;
  if (b) b->state = kDbrStateExcluded;
}

// A result of 0 can mean "off" or "not there"; the caller has to look at found to tell them apart.
int DbrRelatedByte(moddbrFeature* wrapper, int relatedId, bool* found) {
  const moddbrParam* p = wrapper ? wrapper->FindParam(relatedId) : nullptr;
  *found = p && p->HasValue();
  return p ? p->FirstByte() : 0;
}

}  // namespace

// Built once on first use, in table order; the pointers refer to the table's literals and stay
// valid.
const std::vector<const char*>& GetDbrFactoryTypeNames() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> out;
    for (const DbrFactoryRow& row : kDbrFactory) out.push_back(row.name);
    return out;
  }();
  return names;
}

// ---- Construction ---------------------------------------------------------------------------

qmdbrCvSet::qmdbrCvSet(qmdbrPaintView* view) : qmdbrSet(view) {
  qmdbrCvApp* app = GetDabrinoApp();
  qmcvAdminInterface* admin = app ? app->GetQMAdmin() : nullptr;
  // The block is placed before the resync and the running mark after it; the destructor takes both
  // back.
  if (admin) admin->PartialModifyBlock(kDbrSetToolId, app->GetCorvaneApp());
  ResyncActiveDocument();
  if (admin) admin->SetToolRunning(kDbrSetToolId);
}

qmdbrCvSet::~qmdbrCvSet() {
  if (qmdbrCvApp* app = GetDabrinoApp())
    if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
      admin->PartialModifyUnBlock(kDbrSetToolId, app->GetCorvaneApp());
      admin->ReSetToolRunning(kDbrSetToolId);
    }
  // The wrappers and journal objects are freed even when no application is left to reach the admin
  // interface.
  ClearAll();
  DeleteJournalObjects();
}

void qmdbrCvSet::ResyncActiveDocument() {
  if (qmdbrCvApp* app = GetDabrinoApp()) app->OnActiveDocChangeNotify();
}

// ---- Factory --------------------------------------------------------------------------------

bool qmdbrCvSet::CreateWrapper(IFeature* hostFeature, IModelDoc2* document, moddbrFeature** out) {
  if (out) *out = nullptr;
  if (!hostFeature || !out) return false;
  BSTR typeName = nullptr;
  hostFeature->GetTypeName2(&typeName);
  const std::string type = halvory::com::ToString(typeName);
  ::SysFreeString(typeName);
  if (type.empty()) return false;
  for (const DbrFactoryRow& row : kDbrFactory) {
    if (type != row.name) continue;
    const int decided = DbrDecide(row.check, hostFeature);
    if (decided < 0) return true;  // no definition or feature data: no wrapper
    DbrWrapperMaker make = row.make;
    // Examples: a "Sweep" whose thin flag is true takes the thin wrapper, a "Fillet" with multiple
    // radii gets null here and so the no-parameter wrapper, and a "Chamfer" keeps its row's maker.
    if (decided == 1) make = row.check == kDbrCheckFillet ? nullptr : row.alternative;
    if (row.check == kDbrCheckFillet && make) {
      qmResLoader scope(GetToolResourcePath());
      *out = make(hostFeature, document);
    } else {
      *out = make ? make(hostFeature, document) : DbrMakeNoParam(hostFeature, document);
    }
    return true;
  }
  *out = DbrMakeNoParam(hostFeature, document);
  return true;
}

// ---- Source and targets -----------------------------------------------------------------------

void qmdbrCvSet::InitFromSelection() {
  qmdbrCvApp* app = GetDabrinoApp();
  if (!app) return;
  qmdbrBusy busy(app);
  qmResLoader scope(GetToolResourcePath());
  BuildPaintableIdTable();
  QMFpArray<IFeature*> features;
  IModelDoc2* document = nullptr;
  app->GetActiveSelection(features, &document);
  if (SetSource(features, document) && view) {
    view->SelectTargetRow(0);
    view->RefreshLists();
  }
  const int index = FindTarget(AddTarget(features, document));
  if (index >= 0 && view) {
    view->SelectTargetRow(index);
    view->RefreshLists();
  }
  for (IFeature* f : features)
    if (f) f->Release();
}

// Takes the first entry out of the array and releases it on every path; the rest stay the
// caller's. Returns true only when a new source was made, so on a refusal or a repeat of the same
// feature the old source stays.
bool qmdbrCvSet::SetSource(QMFpArray<IFeature*>& features, IModelDoc2* document) {
  qmdbrBusy busy(GetDabrinoApp());
  if (features.GetSize() < 1) return false;
  IFeature* feature = features[0];
  features.RemoveAt(0);
  if (!feature) return false;
  if (source && DbrWraps(source, feature, document)) {
    feature->Release();
    return false;
  }
  if (DbrFeatureFailsStatus(feature)) {
    ShowToolMessage(kDbrStrSourceRefused);
    feature->Release();
    return false;
  }
  moddbrFeature* made = nullptr;
  CreateWrapper(feature, document, &made);
  // The new wrapper is made before the old one is deleted, so a failed creation leaves the old
  // source in place.
  if (made) {
    delete source;
    source = made;
    // A target that becomes the source leaves the targets.
    for (int i = 0; i < currentTargets.GetSize(); ++i)
      if (DbrWraps(currentTargets[i], feature, document)) {
        RemoveTargetAt(i);
        // AddTarget refuses duplicates, so one match is enough. Going on would also skip an entry,
        // as the removal shifts the later ones down.
        break;
      }
  }
  feature->Release();
  if (source) {
    PrepareWrapper(source);
    // Each target's new values derive from the source, so all of them are worked out again.
    PrepareAllTargets();
  }
  return made != nullptr;
}

// Releases each feature and empties the array. The result is the wrapper of the last feature that
// was not the source: with A already held and B new it is B's, and it is null if B's pair could
// not be made.
moddbrFeature* qmdbrCvSet::AddTarget(QMFpArray<IFeature*>& features, IModelDoc2* document) {
  qmdbrBusy busy(GetDabrinoApp());
  moddbrFeature* result = nullptr;
  for (IFeature* feature : features) {
    if (!feature) continue;
    // A feature is not painted from itself, so the source is passed over and the result stays as
    // it was.
    if (source && DbrWraps(source, feature, document)) {
      feature->Release();
      continue;
    }
    bool held = false;
    for (moddbrFeature* t : currentTargets)
      if (DbrWraps(t, feature, document)) {
        // A repeated feature gives its existing wrapper, which lets the view select the row it
        // already has.
        result = t;
        held = true;
        break;
      }
    if (!held) result = AddTargetPair(feature, document);
    feature->Release();
  }
  features.RemoveAll();
  return result;
}

// Two wrappers of the same feature are made: the current one shows what the target has, the new
// one receives the source's values and is what Paint writes.
moddbrFeature* qmdbrCvSet::AddTargetPair(IFeature* feature, IModelDoc2* document) {
  moddbrFeature* current = nullptr;
  CreateWrapper(feature, document, &current);
  if (!current) return nullptr;
  moddbrFeature* painted = nullptr;
  CreateWrapper(feature, document, &painted);
  // Without its second wrapper the target is not taken: the arrays would pair the wrappers of
  // different features from then on.
  if (!painted) {
    delete current;
    return nullptr;
  }
  currentTargets.Add(current);
  newTargets.Add(painted);
  // Comes after both additions, because PrepareTarget finds the pair by index. Without a source it
  // changes nothing.
  PrepareTarget(currentTargets.GetSize() - 1);
  return current;
}

// Takes ownership and deletes the earlier source. The targets are not prepared again here; that is
// left to the caller.
void qmdbrCvSet::TakeSource(moddbrFeature* wrapper) {
  if (wrapper == source) return;
  delete source;
  source = wrapper;
}

// An index out of range and an unknown role both give null, so view code may ask for a row that
// has just gone. The index is ignored for the source.
moddbrFeature* qmdbrCvSet::GetWrapper(int role, int index) const {
  switch (role) {
    case qmCvDbrSource:
      return source;
    case qmCvDbrCurrentTarget:
      return index >= 0 && index < currentTargets.GetSize() ? currentTargets[index] : nullptr;
    case qmCvDbrNewTarget:
      return index >= 0 && index < newTargets.GetSize() ? newTargets[index] : nullptr;
    default:
      return nullptr;
  }
}

// Compares addresses in the current array alone, so a wrapper from the new array gives -1.
int qmdbrCvSet::FindTarget(const moddbrFeature* wrapper) const {
  if (!wrapper) return -1;
  for (int i = 0; i < currentTargets.GetSize(); ++i)
    if (currentTargets[i] == wrapper) return i;
  return -1;
}

// Also passes the count to the view, so each call brings the view up to date.
int qmdbrCvSet::GetTargetCount() {
  const int count = currentTargets.GetSize();
  if (view) view->SetTargetCount(count);
  return count;
}

// No reference is added here: callers compare the pointer or, like Paint, add their own before
// keeping it.
IModelDoc2* qmdbrCvSet::GetSourceDocument() const {
  modCvdbrFeature* w = DbrHostWrapper(source);
  return w ? w->GetHostDocument() : nullptr;
}

IModelDoc2* qmdbrCvSet::GetTargetDocument(int index) const {
  modCvdbrFeature* w = DbrHostWrapper(GetWrapper(qmCvDbrCurrentTarget, index));
  return w ? w->GetHostDocument() : nullptr;
}

// ---- What the view shows ------------------------------------------------------------------------

void qmdbrCvSet::ShowSourceName() {
  const CString name = source ? source->GetDisplayName() : CString();
  if (view) view->SetSourceText(name);
}

// The texts follow the order of the current targets, so row i in the view is target i.
void qmdbrCvSet::ShowTargetNames() {
  std::vector<CString> texts;
  for (moddbrFeature* t : currentTargets) texts.push_back(t->GetDisplayName());
  if (view) view->SetTargetTexts(std::move(texts));
}

// A missing wrapper or parameter gives an empty text, which also clears what the view showed
// before.
CString qmdbrCvSet::ShowParamName(int role, int paramIndex, int wrapperIndex) {
  moddbrFeature* w = GetWrapper(role, wrapperIndex);
  const moddbrParam* p = w ? w->GetParam(paramIndex) : nullptr;
  const CString text = p ? p->name : CString();
  if (view) view->SetParamNameText(text);
  return text;
}

CString qmdbrCvSet::ShowParamValue(int role, int paramIndex, int wrapperIndex) {
  moddbrFeature* w = GetWrapper(role, wrapperIndex);
  const moddbrParam* p = w ? w->GetParam(paramIndex) : nullptr;
  const CString text = p ? p->GetValueText() : CString();
  if (view) view->SetParamValueText(text);
  return text;
}

// ---- The paint rules --------------------------------------------------------------------------

void qmdbrCvSet::SetParamCountOf(int role, moddbrFeature* wrapper) {
  if (view) view->SetParamCount(role, wrapper ? wrapper->GetParamCount() : 0);
}

// The same id is looked up in three places: current belongs to the wrapper that is shown, painted
// to the one that will be written, and from to the source. A source must be set, since it is read
// unchecked.
void qmdbrCvSet::ApplyRule(moddbrParam* current, moddbrFeature* target) {
  moddbrParam* painted = target ? target->FindParam(current->id) : nullptr;
  moddbrParam* from = source->FindParam(current->id);
  // A value the source does not have cannot be copied, whatever the rule says.
  if (!from) {
    DbrExcludeBoth(current, painted);
    return;
  }
  bool copy = true;
  if (current->rule != moddbrRuleDirect) {
    bool inSource = false;
    bool inTarget = false;
    const int sourceFlag = DbrRelatedByte(source, current->relatedId, &inSource);
    // The target's flag comes from the wrapper to be painted, so a change an earlier pass made
    // there counts. With the both-on rule, a source flag of 1 and a target flag of 0 exclude the
    // parameter; with the both-off rule a missing flag does not count as off.
    const int targetFlag = DbrRelatedByte(target, current->relatedId, &inTarget);
    if (current->rule == moddbrRuleWhenBothOn)
      copy = inSource && inTarget && sourceFlag == 1 && targetFlag == 1;
    else if (current->rule == moddbrRuleWhenBothOff)
      copy = inSource && inTarget && sourceFlag == 0 && targetFlag == 0;
    else
      copy = inSource && sourceFlag == 1;
  }
  if (copy)
    CopyParamValue(from, current, painted);
  else
    DbrExcludeBoth(current, painted);
}

// False means only that no source is set; an index without a wrapper still returns true.
bool qmdbrCvSet::PrepareTarget(int index) {
  if (!source) return false;
  moddbrFeature* current = GetWrapper(qmCvDbrCurrentTarget, index);
  moddbrFeature* painted = GetWrapper(qmCvDbrNewTarget, index);
  // Both wrappers are prepared before any rule runs, because the rules read and write parameters
  // in both.
  PrepareWrapper(current);
  PrepareWrapper(painted);
  if (!current) return true;
  // Type rule: the first rule-5 parameter decides, enabled or not.
  SetParamCountOf(qmCvDbrCurrentTarget, current);
  for (int i = 0; i < current->GetParamCount(); ++i)
    if (moddbrParam* p = current->GetParam(i); p->rule == moddbrRuleTypeRule) {
      current->PaintTypeParam(p, source, painted);
      break;
    }
  // Runs over the parameters once for one rule and skips disabled ones. The count is read afresh
  // each time instead of being kept from before the type rule.
  auto pass = [&](int rule) {
    SetParamCountOf(qmCvDbrCurrentTarget, current);
    for (int i = 0; i < current->GetParamCount(); ++i) {
      moddbrParam* p = current->GetParam(i);
      if (!p->enabled || p->rule != rule) continue;
      if (rule == moddbrRuleCustom)
        current->PaintCustomParam(p, source, painted);
      else
        ApplyRule(p, painted);
    }
  };
  // Plain copies come first and the conditional rules last, so the flags those rules look at have
  // already been through the earlier passes.
  pass(moddbrRuleDirect);
  pass(moddbrRuleCustom);
  pass(moddbrRuleWhenSourceOn);
  pass(moddbrRuleWhenBothOn);
  pass(moddbrRuleWhenBothOff);
  return true;
}

bool qmdbrCvSet::PrepareAllTargets() {
  const int count = GetTargetCount();
  for (int i = 0; i < count; ++i) PrepareTarget(i);
  return true;
}

// ---- Removal ----------------------------------------------------------------------------------

void qmdbrCvSet::ClearSource() {
  // The host selection is dropped while the source wrapper still exists to do it.
  RefreshWrappers();
  if (source) {
    delete source;
    source = nullptr;
    PrepareAllTargets();
  }
  if (view) view->RefreshLists();
  ResyncActiveDocument();
}

// An index out of range removes nothing, but the selection is still cleared and the active
// document still synchronised.
void qmdbrCvSet::RemoveTarget(int index, bool refresh) {
  RefreshWrappers();
  if (index >= 0 && index < GetTargetCount()) {
    RemoveTargetAt(index);
    if (view) {
      view->RemoveTargetRow(index);
      if (refresh) view->ShowCurrentSelection();
    }
  }
  ResyncActiveDocument();
}

// Removes the pair from both arrays, which keeps the indices matched. The view's row is left to
// the caller, who has to remove it with the same index.
void qmdbrCvSet::RemoveTargetAt(int index) {
  if (index < 0 || index >= currentTargets.GetSize()) return;
  delete currentTargets[index];
  currentTargets.RemoveAt(index);
  if (index < newTargets.GetSize()) {
    delete newTargets[index];
    newTargets.RemoveAt(index);
  }
}

// Leaves the view alone, as the destructor calls it too.
void qmdbrCvSet::ClearAll() {
  delete source;
  source = nullptr;
  for (moddbrFeature* t : currentTargets) delete t;
  for (moddbrFeature* t : newTargets) delete t;
  currentTargets.RemoveAll();
  newTargets.RemoveAll();
}

// Works on the source and the shown wrappers; the ones to be painted are left out.
void qmdbrCvSet::RefreshWrappers() {
  if (source) source->ClearSelection();
  for (moddbrFeature* t : currentTargets) t->ClearSelection();
}

// ---- The paint run ----------------------------------------------------------------------------

void qmdbrCvSet::DeleteJournalObjects() {
  // The tool line and the command were built with journalObject, so they go before it.
  delete journalToolLine;
  delete journalComment;
  delete journalCommand;
  delete journalObject;
  journalToolLine = nullptr;
  journalComment = nullptr;
  journalCommand = nullptr;
  journalObject = nullptr;
}

// Made anew for each paint run and then shared by all its targets. Without a manager the command
// and the tool line get null variables.
void qmdbrCvSet::MakeJournalObjects() {
  DeleteJournalObjects();
  qmdbrCvApp* app = GetDabrinoApp();
  JournalManager* manager = app ? app->GetJournalManager() : nullptr;
  journalObject = new qmMacrocvDimObject(qmcvMacroVarObject, "cvHalvoryDabrino");
  // journalObject has to exist first: the command and the tool line both take it.
  journalCommand = new qmdbrcvCmdDabrino(manager ? manager->GetStatusVariable() : nullptr, journalObject);
  journalComment = new qmMacrocvCommentObject("Dabrino", 0);
  journalToolLine =
      new qmMacrocvCmdGetToolInterface(journalObject, manager ? manager->GetAddinVariable() : nullptr, int(kDbrSetToolId));
}

void qmdbrCvSet::WriteJournalLine(moddbrFeature* target, bool withAppearance) {
  qmdbrCvApp* app = GetDabrinoApp();
  JournalManager* manager = app ? app->GetJournalManager() : nullptr;
  qmMacrocvFile* file = manager ? manager->GetFile() : nullptr;
  if (!journalCommand) return;
  // The command is filled in even when there is no file to write to. One command serves the whole
  // run, so all three fields are set again for each target.
  journalCommand->sourceText = source->GetJournalName();
  journalCommand->targetText = target->GetJournalName();
  journalCommand->withAppearance = withAppearance ? 1 : 0;
  if (!file) return;
  // The journal replays alone: before the manager's first paint line, the lines that reach the
  // add-in's object and the paint tool's object from it.
  const bool first = !app->IsJournalToolWritten();
  if (first) {
    file->AddObject(manager->GetAddinLine());
    file->AddObject(journalToolLine);
  }
  file->AddObject(journalCommand);
  file->AddObject(journalComment);
  qmcvAdminInterface* admin = app->GetQMAdmin();
  // Playback skipping is lifted just for the write and set again below; the two calls must stay
  // paired.
  if (admin) admin->UnSkipPlayBack(kDbrSetToolId, app->GetCorvaneApp());
  // The mark is set only after a successful write, so if the first one fails, the next line brings
  // the opening lines again.
  if (file->WriteToJournal() && first) app->SetJournalToolWritten();
  // Empties the file object, or the next target's write would carry this target's lines along.
  file->Reset();
  if (admin) admin->SkipPlayBack(kDbrSetToolId, app->GetCorvaneApp());
}

// A painted target leaves the set and the index stays, while a failed or refused one stays and the
// index moves on. With three targets of which the second is refused, the first goes, the second is
// passed, the third goes, and one remains.
void qmdbrCvSet::Paint(bool withAppearance) {
  qmdbrCvApp* app = GetDabrinoApp();
  qmdbrBusy busy(app);
  qmResLoader scope(GetToolResourcePath());
  if (!source || GetTargetCount() == 0) return;
  // Kept for the progress range, because the real count shrinks as targets are painted.
  const int total = GetTargetCount();
  const int sourceKind = source->GetKindCode();
  const bool sourceNoParams = source->noParams;
  MakeJournalObjects();

  CProgressWnd progress;
  const CString caption = LoadToolString(kDbrStrProgressCaption);
  progress.SetTitle(caption);
  // A progress window that cannot be created does not stop the paint.
  if (progress.Create(nullptr, caption)) {
    progress.SetRange(0, total, 1);
    progress.SetStep(1);
    // The window's own Cancel label is a number the tool's strings use otherwise.
    progress.GetCancelButton().SetWindowText(LoadToolString(kDbrStrProgressCancel));
    progress.SetText("%s", LoadToolString(kDbrStrProgressText).GetString());
  }

  for (int i = 0; GetTargetCount() > 0 && i < GetTargetCount();) {
    progress.Step();
    // Messages handled here can bring selections or a request to close the pane; the busy guard
    // above keeps both from changing the set in mid-run.
    progress.PumpMessages(TRUE);
    // Cancelling undoes nothing: targets already painted keep their values and the others remain
    // in the set.
    if (progress.IsCancelled()) break;
    moddbrFeature* target = newTargets[i];
    modCvdbrFeature* host = DbrHostWrapper(target);
    // A nonzero CheckFeature answer refuses the target: the user is told its name, and no journal
    // line is written for it.
    if (!host || target->CheckFeature()) {
      ShowHostMessage(qmsrvFormatText(LoadToolString(kDbrStrNotPaintable), {target ? target->GetDisplayName() : CString()}));
      ++i;
      continue;
    }
    // The document serves the steps below also once the target's wrappers are gone.
    IModelDoc2* document = host->GetHostDocument();
    IModelDoc* modelDoc = host->GetHostModelDoc();
    IFeature* hostFeature = host->GetHostFeature();
    if (document) document->AddRef();
    if (modelDoc) modelDoc->AddRef();
    if (hostFeature) hostFeature->AddRef();
    if (modelDoc) modelDoc->ClearSelection2(VARIANT_TRUE);
    const int kind = target->GetKindCode();

    // The line goes to the journal before the paint, whatever the host then answers.
    WriteJournalLine(target, withAppearance);

    // Type parameters are written only between equal kinds. With source kind 5 and target kind 9
    // the call is skipped, painted is true at once, and at most the common parameters follow.
    const bool painted = kind != sourceKind || target->PaintTypeParameters();
    if (painted) {
      if (sourceKind != kDbrScaleKind && kind != kDbrScaleKind && withAppearance) target->PaintCommonParameters();
      // Selections are cleared before the removal, while the target's wrapper still exists.
      RefreshWrappers();
      if (i < GetTargetCount()) {
        RemoveTargetAt(i);
        if (view) {
          view->RemoveTargetRow(i);
          view->ShowCurrentSelection();
        }
      }
      ResyncActiveDocument();
    } else {
      ShowHostMessage(qmsrvFormatText(LoadToolString(kDbrStrNotWritten), {target->GetDisplayName()}));
      // After a failed write the new wrapper is thrown away and made again from the host feature,
      // so the target can be tried once more with fresh values. The reference taken above keeps
      // the feature usable after this delete.
      delete target;
      // Cleared before the factory runs, so the array does not hold a deleted wrapper in the
      // meantime.
      newTargets[i] = nullptr;
      moddbrFeature* fresh = nullptr;
      CreateWrapper(hostFeature, document, &fresh);
      if (fresh) {
        newTargets[i] = fresh;
        PrepareTarget(i);
        ++i;
      } else {
        // Without its new values the target cannot stay: a null would stand in the set.
        RemoveTargetAt(i);
        if (view) view->RemoveTargetRow(i);
      }
    }
    // A rebuild follows when type parameters were tried, also after a failure. It is skipped for a
    // source without parameters, for different kinds, and for documents that do not answer as a
    // part.
    if (!sourceNoParams && kind == sourceKind && document) {
      IPartDoc* part = nullptr;
      document->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
      if (part) {
        part->EditRebuild();
        part->Release();
      }
    }
    if (modelDoc) modelDoc->WindowRedraw();
    // These releases match the references taken before the paint; every path that took them comes
    // through here.
    if (hostFeature) hostFeature->Release();
    if (modelDoc) modelDoc->Release();
    if (document) document->Release();
  }
  progress.DestroyWindow();
}
