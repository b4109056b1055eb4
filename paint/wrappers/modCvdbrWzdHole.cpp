/*
 * Turns a hole-wizard hole into a list of paintable parameters and paints one such hole from
 * another. BuildParams and ReadValues both walk the dimension names of the hole's type, the first
 * to add parameters, the second to fill them under the same ids. PaintTypeParam compares the two
 * hole types and remembers the source hole, so it has to run before PaintTypeParameters, which
 * hands that hole to the host. Without a remembered hole no transfer is made.
 */
#include "paint/wrappers/modCvdbrWzdHole.h"

#include <string>
#include <vector>

#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/modCvWzdHole.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrSettings.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"

namespace dbr_wzd_hole {

constexpr int kFirstNameMessage = 153;
constexpr int kTransferPreset = -1;

// The dimension names of a hole type's entry, its leading number left out.
std::vector<CString> NamesOf(int type) {
  std::vector<CString> names;
  const std::string entry = GetHoleTypeEntry(type).str();
  size_t start = 0;
  bool first = true;
  // An entry "7,Depth,,Angle" would give Depth and Angle: the first field is dropped and an empty
  // one skipped. For the last field the comma is taken to stand at the end of the entry, which
  // moves start past the size and ends the loop. An empty entry gives no names.
  while (start <= entry.size()) {
    size_t comma = entry.find(',', start);
    if (comma == std::string::npos) comma = entry.size();
    const std::string name = entry.substr(start, comma - start);
    if (!first && !name.empty()) names.emplace_back(name.c_str());
    first = false;
    start = comma + 1;
  }
  return names;
}

bool IsDepthName(const CString& name) { return name == "Depth" || IsEquivalentHoleParamName(name, "Depth"); }

// The place of a name in the list of hole dimension names (exact), -1 for another text.
int ListPlace(const CString& name) {
  const int id = GetHoleParamNameId(name);
  return id < 0 ? -1 : id - kFirstNameMessage;
}

// The depth test comes first, so a depth gets 205 whatever its place in the list. Other names go
// through their message number: 160 gives place 7 and so id 217. A name outside the list gives -1.
int ParamIdOf(const CString& name) {
  if (IsDepthName(name)) return kDbrWzdDepth;
  const int place = ListPlace(name);
  return place < 0 ? -1 : kDbrWzdDimensionBase + place;
}

const QMFpArray<long>& TypeIds() {
  static const QMFpArray<long> ids = [] {
    QMFpArray<long> list = DbrIdList({kDbrWzdHoleType, kDbrWzdStandard, kDbrWzdFastenerType, kDbrWzdFastenerSize,
                                      kDbrWzdCountersinkOption, kDbrWzdTapOption});
    for (long id = kDbrWzdDimensionBase; id <= kDbrWzdDimensionLast; ++id) list.Add(id);
    return list;
  }();
  return ids;
}

// A null feature or a failed call gives empty text, which PaintTypeParam then takes for no
// hole-wizard hole.
std::string TypeNameOf(IFeature* feature) {
  BSTR name = nullptr;
  if (!feature || FAILED(feature->GetTypeName2(&name))) return {};
  std::string text = halvory::com::ToString(name);
  ::SysFreeString(name);
  return text;
}

// The resource string that names a hole type; 0 for none.
int TypeTextId(int type) {
  if (type < 0 || type >= kHoleTypeCount) return 0;
  if (type == 0) return 651;
  // Types 1 to 9 have a text each, so type 3 gives 657; from 10 on the types of one category share
  // a text.
  if (type <= 9) return 654 + type;
  switch (GetHoleCategoryOfType(type)) {
    case 1: return 664;
    case 2: return 665;
    case 3: return 666;
    case 4: return 667;
    case 5: return 668;
    default: return 0;
  }
}

}  // namespace dbr_wzd_hole

modCvdbrWzdHole::modCvdbrWzdHole(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatWzdHole);
}

modCvdbrWzdHole::~modCvdbrWzdHole() { DeleteFeature(); }

int modCvdbrWzdHole::GetHoleType() const {
  const modCvWzdHole* r = ReaderAs<modCvWzdHole>();
  // Without its definition the reader's type was never read.
  if (!r || !r->definition) return -1;
  return r->holeType.value;
}

void modCvdbrWzdHole::BuildParams() {
  const int type = GetHoleType();
  if (type < 0) return;
  const int category = GetHoleCategoryOfType(type);
  AddParam(kDbrWzdHoleType, 557, moddbrKindTypeCode, moddbrRuleTypeRule);
  // ReadValues tests the same categories before it sets these values, so a change here has to be
  // made there too.
  if (category != 0) {
    AddParam(kDbrWzdStandard, 653, moddbrKindText, moddbrRuleDirect);
    AddParam(kDbrWzdFastenerType, 654, moddbrKindText, moddbrRuleDirect);
    AddParam(kDbrWzdFastenerSize, 652, moddbrKindText, moddbrRuleDirect);
  }
  AddParam(kDbrWzdBlind, 0, moddbrKindFlag, moddbrRuleDirect);
  for (const CString& name : dbr_wzd_hole::NamesOf(type)) {
    if (dbr_wzd_hole::IsDepthName(name)) {
      AddParam(kDbrWzdDepth, 559, moddbrKindLength, moddbrRuleWhenBothOn, kDbrWzdBlind);
      continue;
    }
    const int place = dbr_wzd_hole::ListPlace(name);
    if (place < 0) continue;
    CString lower(name);
    lower.MakeLower();
    // The name decides the kind of value: one containing "angle" in upper or lower case is an
    // angle, the rest are lengths.
    moddbrParam* p = AddParam(kDbrWzdDimensionBase + place, 0,
                              lower.Find("angle") >= 0 ? moddbrKindAngle : moddbrKindLength, moddbrRuleDirect);
    p->name = GetMessageText(dbr_wzd_hole::kFirstNameMessage + place);
    if (name == "Thread Dia." || (name == "Thread Depth" && type >= 48 && type <= 55)) p->listed = 0;
  }
  if (category == 2)
    AddParam(kDbrWzdCountersinkOption, 764, moddbrKindEnum32, moddbrRuleDirect, -1,
             &GetEnumTextMap(qmdbrMapWizardCategory2));
  else if (category == 4 || category == 5)
    AddParam(kDbrWzdTapOption, 763, moddbrKindEnum32, moddbrRuleDirect, -1,
             &GetEnumTextMap(qmdbrMapWizardCategory45));
  modCvdbrFeature::BuildParams();
}

void modCvdbrWzdHole::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvWzdHole* r = ReaderAs<modCvWzdHole>();
  const int type = GetHoleType();
  if (!r || type < 0) return;
  const int category = GetHoleCategoryOfType(type);
  SetParam(kDbrWzdHoleType, type);
  if (category != 0) {
    SetParam(kDbrWzdStandard, r->holeText[0].value);
    SetParam(kDbrWzdFastenerType, r->holeText[1].value);
    SetParam(kDbrWzdFastenerSize, r->holeText[2].value);
  }
  if (category == 2) SetParam(kDbrWzdCountersinkOption, int(r->countersinkChoice.value));
  if (category == 4 || category == 5) SetParam(kDbrWzdTapOption, int(r->tapChoice.value));
  SetParam(kDbrWzdBlind, static_cast<unsigned char>(r->endCondition.value == 0 ? 1 : 0));
  for (const CString& name : dbr_wzd_hole::NamesOf(type)) {
    // Two numberings meet here. This place is the dimension's position in the table of this one
    // type and serves to read it; the id comes from the list of names common to the types. They
    // must not be swapped.
    const int place = GetHoleParamIndex(type, name);
    const modParam<double>* dimension = place >= 0 ? r->Dimension(place) : nullptr;
    const int id = dbr_wzd_hole::ParamIdOf(name);
    if (dimension && id >= 0) SetParam(id, dimension->value);
  }
}

bool modCvdbrWzdHole::PaintTypeParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  if (!currentParam || currentParam->id != kDbrWzdHoleType) return true;
  // The source hole is kept before the checks further down, so the transfer also happens between
  // holes of equal type.
  if (source && newTarget) {
    if (auto* painted = dynamic_cast<modCvdbrWzdHole*>(newTarget)) {
      // Cleared first, so that a hole kept from an earlier paint is not transferred when the new
      // source is no hole-wizard hole.
      painted->m_pSourceHole = nullptr;
      auto* from = dynamic_cast<modCvdbrFeature*>(source);
      IFeature* hole = from ? from->GetHostFeature() : nullptr;
      if (dbr_wzd_hole::TypeNameOf(hole) == "HoleWzd") painted->m_pSourceHole = hole;
    }
  }
  const QMFpArray<long>& ids = dbr_wzd_hole::TypeIds();
  const moddbrParam* from = source ? source->FindParam(kDbrWzdHoleType) : nullptr;
  // A source without a hole type has nothing to give these parameters, so the target's are
  // excluded.
  if (!from) {
    ExcludeTypeParams(currentParam, newTarget, ids);
    return true;
  }
  if (GetPaintableIdValue(kDbrWzdHoleType) == 0) return true;
  if (DbrIntValue(from) == DbrIntValue(currentParam)) return true;
  TakeSourceTypeParams(currentParam, source, newTarget, ids);
  return true;
}

CString modCvdbrWzdHole::GetTypeText(int type) {
  const int id = dbr_wzd_hole::TypeTextId(type);
  return id ? LoadToolString(id) : CString();
}

bool modCvdbrWzdHole::PaintTypeParameters() {
  ApplyValues();
  if (feature && feature->reader) {
    feature->reader->ApplyColour();
    feature->reader->ApplyLightValues();
  }
  qmdbrCvApp* app = GetDabrinoApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (!host || !m_pSourceHole) return true;
  IHoleWizardTransfer* transfer = nullptr;
  host->GetHoleWizardTransfer(&transfer);
  if (!transfer) return true;
  // Gives the status a defined value in case the call writes none; the status alone decides the
  // answer below.
  long status = dbr_wzd_hole::kTransferPreset;
  transfer->TransferDefinition(m_pSourceHole, GetHostFeature(), 0, &status);
  transfer->Release();
  // A transfer the host refused leaves the target as it was: the paint did not take.
  return status == kHoleTransferDone;
}
