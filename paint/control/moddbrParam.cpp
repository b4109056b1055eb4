/*
 * Stores paint values as typed copies, shows them as text and decides which of them start out
 * paintable. A parameter reads raw memory by its kind into a variant, and the same kind later
 * selects how the variant is shown. A feature owns its parameters through a list of raw pointers
 * searched by id. PrepareWrapper runs the fixed sequence of clearing, building, reading and
 * setting states. Its states rest on a process-wide table that BuildPaintableIdTable has to fill
 * first; before that, each id looks up as 0 and the direct parameters start excluded.
 */
#include "paint/control/moddbrParam.h"

#include <cstring>
#include <type_traits>

#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "featuremodel/modFeature.h"
#include "featuremodel/qmsrvServices.h"
#include "paint/control/qmdbrCvApp.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

namespace {

constexpr int kDbrStrFeatureSeparator = 513;
constexpr int kDbrStrNoElement = 548;

// The value `from` points at, as kind `kind` holds it.
moddbrValue DbrReadValue(int kind, const void* from) {
  // The kind alone decides how much memory is read and which variant alternative results, so
  // `from` must point at exactly that type. The numbers of more than one byte are copied with
  // memcpy, which asks nothing of the alignment of `from`.
  switch (kind) {
    case moddbrKindLength:
    case moddbrKindAngle:
    case moddbrKindDouble: {
      double v;
      std::memcpy(&v, from, sizeof v);
      return v;
    }
    case moddbrKindEndCondition:
    case moddbrKindInt32:
    case moddbrKindLong:
    case moddbrKindTypeCode:
    case moddbrKindColour:
    case moddbrKindEnum32: {
      int v;
      std::memcpy(&v, from, sizeof v);
      return v;
    }
    case moddbrKindShort:
    case moddbrKindEnum16: {
      short v;
      std::memcpy(&v, from, sizeof v);
      return v;
    }
    case moddbrKindFlag:
    case moddbrKindEnum8:
      return *static_cast<const unsigned char*>(from);
    case moddbrKindLongArray:
      return *static_cast<const QMFpArray<long>*>(from);
    case moddbrKindLightProp:
      return *static_cast<const modFeatLightProp*>(from);
    case moddbrKindTextureProp:
      return *static_cast<const modFeatTextureProp*>(from);
    // Text lands here, and so would a kind without a case; SetValue has turned kinds outside the
    // range into text before the call.
    default:
      return *static_cast<const CString*>(from);
  }
}

// The host document of the owner's wrapped feature as IModelDoc2 (one reference), or null.
IModelDoc2* DbrOwnerDocument(const moddbrFeature* owner) {
  if (!owner || !owner->feature || !owner->feature->document) return nullptr;
  IModelDoc2* doc = nullptr;
  owner->feature->document->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(&doc));
  return doc;
}

// The paintable-id table: {first, last, value} runs in ascending order.
struct DbrIdRun {
  int first;
  int last;
  int value;
};

// The runs with 1 come first, then those with 0, each group ascending and no id in two runs. Both
// ends belong to a run: {11, 13, 1} covers 11, 12 and 13. Since an id in no run also looks up as
// 0, the runs with 0 matter only to GetPaintableIdCount.
constexpr DbrIdRun kDbrPaintableRuns[] = {
    {1, 1, 1},     {7, 7, 1},     {9, 9, 1},     {11, 13, 1},   {15, 17, 1},   {21, 40, 1},   {51, 51, 1},
    {61, 61, 1},   {63, 63, 1},   {71, 71, 1},   {73, 73, 1},   {75, 75, 1},   {77, 81, 1},   {83, 85, 1},
    {88, 89, 1},   {91, 91, 1},   {95, 95, 1},   {97, 97, 1},   {101, 101, 1}, {200, 200, 1}, {205, 208, 1},
    {210, 299, 1}, {350, 350, 1}, {352, 352, 1}, {354, 354, 1}, {356, 356, 1}, {358, 358, 1}, {361, 361, 1},
    {363, 363, 1}, {367, 367, 1}, {369, 369, 1}, {371, 371, 1}, {373, 373, 1}, {375, 375, 1}, {377, 377, 1},
    {379, 379, 1}, {391, 395, 1}, {405, 405, 1}, {409, 409, 1}, {415, 415, 1}, {419, 419, 1}, {421, 421, 1},
    {423, 426, 1}, {428, 430, 1}, {432, 440, 1}, {445, 457, 1}, {459, 463, 1}, {465, 471, 1}, {474, 481, 1},
    {485, 491, 1}, {501, 509, 1}, {521, 524, 1}, {526, 527, 1}, {529, 537, 1}, {550, 553, 1}, {560, 570, 1},
    {600, 600, 1}, {605, 605, 1}, {610, 610, 1}, {612, 612, 1}, {614, 614, 1}, {616, 616, 1}, {618, 623, 1},
    {631, 635, 1}, {645, 649, 1}, {651, 666, 1}, {681, 681, 1}, {683, 683, 1}, {687, 687, 1}, {689, 689, 1},
    {691, 691, 1}, {693, 693, 1}, {695, 695, 1}, {697, 702, 1}, {711, 716, 1}, {720, 725, 1}, {731, 733, 1},
    {735, 746, 1}, {761, 790, 1}, {801, 814, 1}, {818, 822, 1},
    {3, 3, 0},     {5, 5, 0},     {65, 65, 0},   {87, 87, 0},   {93, 93, 0},   {99, 99, 0},   {202, 202, 0},
    {365, 365, 0}, {401, 401, 0}, {403, 403, 0}, {407, 407, 0}, {411, 411, 0}, {413, 413, 0}, {417, 417, 0},
    {427, 427, 0}, {431, 431, 0}, {458, 458, 0}, {472, 473, 0}, {483, 484, 0}, {492, 493, 0}, {495, 498, 0},
    {500, 500, 0}, {510, 511, 0}, {520, 520, 0}, {525, 525, 0}, {528, 528, 0}, {571, 574, 0}, {624, 627, 0},
    {685, 685, 0}, {703, 705, 0}, {717, 719, 0}, {726, 729, 0}, {747, 750, 0}, {791, 794, 0}, {815, 817, 0},
    {823, 826, 0},
};

// A function-local static is created at the first call, so the table can be used during the
// start-up of other globals too.
std::map<int, int>& DbrPaintableTable() {
  static std::map<int, int> table;
  return table;
}

// The new target's parameter of the current one's id, and the source's.
void DbrExclude(moddbrParam* a, moddbrParam* b) {
  if (a) a->state = kDbrStateExcluded;
  if (b) b->state = kDbrStateExcluded;
}

}  // namespace

// ---- moddbrParam ----------------------------------------------------------------------------

moddbrParam::moddbrParam(moddbrFeature* owner, int id, const CString& name, int kind, int rule, int relatedId,
                         const moddbrTextMap* textMap)
    : owner(owner), id(id), name(name), kind(kind), rule(rule), relatedId(relatedId), textMap(textMap) {}

moddbrParam::~moddbrParam() { FreeValue(); }

void moddbrParam::SetValue(const void* from) {
  if (!from) return;
  // The kind itself is changed, so GetValueText and later calls treat this parameter as text from
  // now on.
  if (kind < moddbrKindLength || kind > moddbrKindEnum16) kind = moddbrKindText;
  // The copy is complete before the old value goes, so `from` may point into the current value,
  // and a copy that throws leaves the old value in place.
  auto copy = std::make_unique<moddbrValue>(DbrReadValue(kind, from));
  value = std::move(copy);
}

void moddbrParam::FreeValue() { value.reset(); }

// The kind is not taken over. If the two kinds hold different forms, such as a double given to a
// text parameter, ValueAs finds nothing and the value shows as empty text.
void moddbrParam::AssignFrom(const moddbrParam& other) {
  if (!other.value) return;
  value = std::make_unique<moddbrValue>(*other.value);
  state = other.state;
}

// Looks at the lowest-addressed byte in memory, not at the number. On a little-endian machine the
// int 1 gives 1, but the int 256 and the double 1.0 both give 0, so this suits one-byte flags and
// small integers. Arrays, records and texts give 0.
int moddbrParam::FirstByte() const {
  if (!value) return 0;
  return std::visit(
      [](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_arithmetic_v<T>) {
          unsigned char first = 0;
          std::memcpy(&first, &v, 1);
          return first;
        } else {
          return 0;
        }
      },
      *value);
}

CString moddbrParam::GetValueText() const {
  CString text;
  if (!value || state == kDbrStateExcluded) return text;
  switch (kind) {
    // The units come from the owner's document, so a parameter whose owner has no wrapped feature
    // or document shows no text.
    case moddbrKindLength:
    case moddbrKindAngle: {
      const double* v = ValueAs<double>();
      IModelDoc2* doc = DbrOwnerDocument(owner);
      if (!v || !doc) break;
      if (kind == moddbrKindLength)
        text = qmCvLengthUnit(doc).FormatValue(*v, true, false);
      else
        text = qmCvAngleUnit(doc).FormatValue(*v, true, false);
      doc->Release();
      break;
    }
    case moddbrKindEndCondition:
      if (const int* v = ValueAs<int>()) {
        // Codes 0 to 6 map onto consecutive messages, so code 3 shows message 44. Code 7 lies
        // outside that run, and other codes show nothing.
        if (*v >= 0 && *v <= 6)
          text = GetMessageText(41 + *v);
        else if (*v == 7)
          text = GetMessageText(790);
      }
      break;
    case moddbrKindShort:
      if (const short* v = ValueAs<short>()) text.Format("%d", int(*v));
      break;
    case moddbrKindLong:
      if (const int* v = ValueAs<int>()) text.Format("%ld", long(*v));
      break;
    case moddbrKindDouble:
      if (const double* v = ValueAs<double>()) text.Format("%lf", *v);
      break;
    case moddbrKindLongArray:
      if (const QMFpArray<long>* v = ValueAs<QMFpArray<long>>(); v && v->GetSize() == 0)
        text = LoadToolString(kDbrStrNoElement);
      break;
    case moddbrKindFlag:
      if (const unsigned char* v = ValueAs<unsigned char>()) text = GetMessageText(*v == 1 ? 1 : 2);
      break;
    case moddbrKindTypeCode:
      // The wording comes from the concrete wrapper's override; the base version gives an empty
      // text.
      if (const int* v = ValueAs<int>(); v && owner) text = owner->GetTypeText(*v);
      break;
    case moddbrKindText:
      if (const CString* v = ValueAs<CString>()) text = *v;
      break;
    case moddbrKindEnum32:
    case moddbrKindEnum8:
    case moddbrKindEnum16: {
      if (!textMap) break;
      int key = 0;
      // The code is widened to int from whichever form is held, because the map is keyed by int. A
      // byte is unsigned, so 200 looks up as 200 and not as a negative number. A code that the map
      // lacks shows nothing.
      if (const int* v = ValueAs<int>())
        key = *v;
      else if (const unsigned char* b = ValueAs<unsigned char>())
        key = *b;
      else if (const short* s = ValueAs<short>())
        key = *s;
      else
        break;
      auto it = textMap->find(key);
      if (it != textMap->end()) text = GetMessageText(it->second);
      break;
    }
    default:
      break;
  }
  return text;
}

// ---- moddbrFeature ----------------------------------------------------------------------------

moddbrFeature::~moddbrFeature() {
  // The concrete wrapper has cleared its parameters; whatever is left goes with the list.
  for (moddbrParam* p : params) delete p;
  params.RemoveAll();
}

void moddbrFeature::BuildParams() { ClearParams(); }

// Pointers obtained earlier from FindParam, GetParam or AddParam are invalid after this.
void moddbrFeature::ClearParams() {
  for (moddbrParam* p : params) delete p;
  params.RemoveAll();
}

bool moddbrFeature::PaintTypeParameters() {
  // The parameters must be moved into the reader before the definition is written, or the host
  // would get the values from before the paint rules ran.
  ApplyValues();
  qmResLoader scope(GetToolResourcePath());
  return feature && feature->WriteDefinition();
}

// The answer is true even without a wrapped feature or reader, so unlike PaintTypeParameters it
// tells nothing about success.
bool moddbrFeature::PaintCommonParameters() {
  ApplyCommonValues();
  if (feature && feature->reader) {
    feature->reader->ApplyTexture();
    feature->reader->ApplyColour();
    feature->reader->ApplyLightValues();
  }
  return true;
}

// Returns the first match, and the list keeps ownership. The pointer lasts until the parameter is
// replaced by CopyParamFrom or the list is cleared.
moddbrParam* moddbrFeature::FindParam(int id) const {
  for (moddbrParam* p : params)
    if (p && p->id == id) return p;
  return nullptr;
}

int moddbrFeature::ExcludeParam(int id) {
  for (int i = 0; i < params.GetSize(); ++i)
    if (params[i] && params[i]->id == id) {
      params[i]->state = kDbrStateExcluded;
      return i;
    }
  // The count is one past the last index, so a caller can tell it from a hit: with 15 parameters a
  // missing id gives 15.
  return params.GetSize();
}

// The own parameter is removed before the source is searched, so `source` has to be another
// feature; with this same one the parameter would be deleted and not found again. Later rows move
// up one place, so indexes held across the call no longer fit.
void moddbrFeature::CopyParamFrom(moddbrFeature* source, int id) {
  for (int i = 0; i < params.GetSize(); ++i)
    if (params[i] && params[i]->id == id) {
      delete params[i];
      params.RemoveAt(i);
      break;
    }
  moddbrParam* from = source ? source->FindParam(id) : nullptr;
  if (!from) return;
  // The copy is this feature's: its texts are read in this feature's document, and it stays
  // valid when the source goes.
  auto* copy = new moddbrParam(this, from->id, from->name, from->kind, from->rule, from->relatedId, from->textMap);
  if (from->value) copy->value = std::make_unique<moddbrValue>(*from->value);
  // The constructor starts at active, listed and enabled, so the source's settings have to be
  // carried over one by one.
  copy->state = from->state;
  copy->listed = from->listed;
  copy->enabled = from->enabled;
  params.Add(copy);
}

void moddbrFeature::CopyParamsFrom(moddbrFeature* source, QMFpArray<long> ids) {
  for (long id : ids) CopyParamFrom(source, int(id));
}

// Only the enabled flag changes; value and state stay, and ids that are not in the list are
// skipped.
void moddbrFeature::DisableParams(const QMFpArray<long>& ids) {
  for (long id : ids)
    if (moddbrParam* p = FindParam(int(id))) p->enabled = 0;
}

void moddbrFeature::ExcludeParams(const QMFpArray<long>& ids) {
  for (long id : ids)
    if (moddbrParam* p = FindParam(int(id))) p->state = kDbrStateExcluded;
}

CString moddbrFeature::GetDisplayName() {
  if (!feature) return CString();
  return feature->GetName() + LoadToolString(kDbrStrFeatureSeparator) + GetDocumentTitle();
}

CString moddbrFeature::GetJournalName() {
  if (!feature) return CString();
  CString where;
  // Without a document the name ends after the separator.
  if (IModelDoc* doc = feature->document) {
    BSTR path = nullptr;
    doc->GetPathName(&path);
    where = CString(halvory::com::ToString(path));
    ::SysFreeString(path);
    // The title stands in when the path is empty, so that the entry still tells which document was
    // meant.
    if (where.IsEmpty()) {
      BSTR title = nullptr;
      doc->GetTitle(&title);
      where = CString(halvory::com::ToString(title));
      ::SysFreeString(title);
    }
  }
  return feature->GetName() + LoadToolString(kDbrStrFeatureSeparator) + where;
}

int moddbrFeature::GetKindCode() const { return feature ? int(feature->GetFeatureType()) : -1; }

// The list owns the new parameter; the returned pointer lets the caller adjust it at once, as
// BuildParams does with `listed`. An id already present is not refused.
moddbrParam* moddbrFeature::AddParam(int id, int nameId, int kind, int rule, int relatedId,
                                     const moddbrTextMap* textMap) {
  const CString name = nameId > 0 ? LoadToolString(nameId) : CString();
  auto* p = new moddbrParam(this, id, name, kind, rule, relatedId, textMap);
  params.Add(p);
  return p;
}

// ---- Table and rules ------------------------------------------------------------------------------

void BuildPaintableIdTable() {
  // Entries are assigned by key, so a second run rewrites the same ids and the count does not
  // grow.
  std::map<int, int>& table = DbrPaintableTable();
  for (const DbrIdRun& run : kDbrPaintableRuns)
    for (int id = run.first; id <= run.last; ++id) table[id] = run.value;
}

int GetPaintableIdValue(int id) {
  const std::map<int, int>& table = DbrPaintableTable();
  // A lookup with operator[] would insert each unknown id and so raise the count that
  // GetPaintableIdCount reports.
  auto it = table.find(id);
  return it == table.end() ? 0 : it->second;
}

int GetPaintableIdCount() { return int(DbrPaintableTable().size()); }

bool CopyParamValue(moddbrParam* source, moddbrParam* currentTarget, moddbrParam* newTarget) {
  // The current target's id decides, not the source's. A missing current target takes the other
  // branch, where the new target is excluded.
  if (currentTarget && GetPaintableIdValue(currentTarget->id) == 1) {
    if (newTarget) {
      // A source without a value leaves the new target's own value in place, yet the parameter
      // still becomes active.
      if (source && source->value) newTarget->value = std::make_unique<moddbrValue>(*source->value);
      newTarget->state = kDbrStateActive;
    }
  } else {
    DbrExclude(currentTarget, newTarget);
  }
  return true;
}

bool PrepareWrapper(moddbrFeature* w) {
  if (!w) return true;
  // A wrapper's BuildParams may only append, as modCvdbrFeature's does, so a repeated call would
  // otherwise double the list.
  w->ClearParams();
  w->BuildParams();
  w->ReadValues();
  // Direct parameters depend on the table alone. Those with moddbrRuleWhenSourceOn are touched by
  // none of these passes and keep the active state of their constructor.
  for (moddbrParam* p : w->params)
    if (p->rule == moddbrRuleDirect) p->state = GetPaintableIdValue(p->id) == 1 ? kDbrStateActive : kDbrStateExcluded;
  // These states come from the value of another parameter, so this pass needs ReadValues to have
  // run. If the related parameter is not in the list, the state stays as it was.
  for (moddbrParam* p : w->params) {
    if (p->rule != moddbrRuleWhenBothOn && p->rule != moddbrRuleWhenBothOff) continue;
    const moddbrParam* related = w->FindParam(p->relatedId);
    if (!related) continue;
    const int flag = related->FirstByte();
    // Byte 0 excludes a both-on parameter and activates a both-off one, and byte 1 does the
    // reverse. With another byte, such as 2, both become active.
    if (p->rule == moddbrRuleWhenBothOn)
      p->state = flag != 0 ? kDbrStateActive : kDbrStateExcluded;
    else
      p->state = flag == 1 ? kDbrStateExcluded : kDbrStateActive;
  }
  // The wrapper's own hooks come after the general passes, so they can read the states set above,
  // and the type rule also sees what the custom hook left. Their answers are ignored. The loops
  // walk the live list, so a hook must not add or remove parameters.
  for (moddbrParam* p : w->params)
    if (p->rule == moddbrRuleCustom) w->InitCustomParamState(p);
  for (moddbrParam* p : w->params)
    if (p->rule == moddbrRuleTypeRule) w->InitTypeParamState(p);
  return true;
}
