/*
 * Moves the settings of lofted and sketched bends between a feature's record and a list of
 * parameter rows. Building lays out the rows, reading fills them from the record that ReaderAs
 * returns, and applying writes them back into that record. Hidden flag rows are derived while
 * reading and gate the value rows that name them; applying does not write them back. The allowance
 * rows are handled by free functions that take a set of row ids, so a wrapper can reuse them with
 * ids of its own.
 */
#include "paint/wrappers/modCvdbrBends.h"

#include "featuremodel/modCvBendAllowance.h"
#include "featuremodel/modCvSketchedBend.h"
#include "paint/control/qmdbrSettings.h"

namespace dbr_bends {

// Values of facetType: 0 takes the division value from bendCount, 1 takes it from shownTolerance.
constexpr int kDivisionByCount = 0;
constexpr int kDivisionByLength = 1;

// The initializers are matched by position to the fields of DbrAllowanceIds, not by the numeric
// order of the ids. All the fields are int, so a swapped pair would still compile and gate the
// wrong value.
const DbrAllowanceIds kSketchedBendAllowance = {
    kDbrSketchedBendAllowanceType, kDbrSketchedBendIsTable,     kDbrSketchedBendTable,
    kDbrSketchedBendIsKFactor,     kDbrSketchedBendKFactor,     kDbrSketchedBendIsAllowance,
    kDbrSketchedBendAllowance,     kDbrSketchedBendIsDeduction, kDbrSketchedBendDeduction};

// An id without a row is skipped. The pointer is untyped, so v must point to the type the row's
// kind holds, such as int for an enum32 row or CString for a text row.
void SetOn(moddbrFeature* w, int id, const void* v) {
  if (moddbrParam* p = w->FindParam(id)) p->SetValue(v);
}

}  // namespace dbr_bends

// ---- The bend-allowance group -------------------------------------------------------------------

void DbrAddAllowanceRows(moddbrFeature* w, const DbrAllowanceIds& ids, int typeRule, int typeRelated,
                         const modCvBendAllowance* record) {
  const unsigned char listed = record ? 1 : 0;
  w->AddParam(ids.type, 816, moddbrKindEnum32, typeRule, typeRelated, &GetEnumTextMap(qmdbrMapBendAllowanceType))
      ->listed = listed;
  // Each value row names the flag of its own line as its related row, so the K-factor is gated by
  // isKFactor alone. The flags have no name id and stay unlisted even when there is a record.
  const struct {
    int flag, value, nameId, kind;
  } rows[] = {{ids.isTable, ids.table, 820, moddbrKindText},
              {ids.isKFactor, ids.kFactor, 819, moddbrKindDouble},
              {ids.isAllowance, ids.allowance, 817, moddbrKindLength},
              {ids.isDeduction, ids.deduction, 818, moddbrKindLength}};
  for (const auto& r : rows) {
    w->AddParam(r.flag, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
    w->AddParam(r.value, r.nameId, r.kind, moddbrRuleWhenBothOn, r.flag)->listed = listed;
  }
}

void DbrReadAllowance(moddbrFeature* w, const DbrAllowanceIds& ids, const modCvBendAllowance* record, bool gate) {
  using dbr_bends::SetOn;
  const long type = record ? record->GetTypeParam().value : 0;
  // The order is the type number less one: type 2 with the gate on gives the flags 0, 1, 0, 0.
  // Type 0, also used for a null record, matches none of them, and neither does a type above 4.
  const int flags[] = {ids.isTable, ids.isKFactor, ids.isAllowance, ids.isDeduction};
  for (int k = 0; k < 4; ++k) {
    const unsigned char on = DbrByte(record && gate && type == k + 1);
    SetOn(w, flags[k], &on);
  }
  // The flags are written before this return, so a type flag set by an earlier read cannot stay on
  // once the record is gone.
  if (!record) return;
  const int typeValue = int(type);
  SetOn(w, ids.type, &typeValue);
  // All four values are loaded whatever the type is; the flags alone tell which one counts.
  const double allowance = record->GetAllowanceParam().value;
  SetOn(w, ids.allowance, &allowance);
  const CString table = record->GetTableParam().value;
  SetOn(w, ids.table, &table);
  const double k = record->GetKFactorParam().value;
  SetOn(w, ids.kFactor, &k);
  const double deduction = record->GetDeductionParam().value;
  SetOn(w, ids.deduction, &deduction);
}

void DbrApplyAllowance(const moddbrFeature* w, const DbrAllowanceIds& ids, modCvBendAllowance* record) {
  if (!record) return;
  // Each field is copied out, changed from its row and set back; changing the copy alone would
  // leave the record as it was. The type flags are left out because the next read derives them
  // from the type and the gate.
  modParam<long> type = record->GetTypeParam();
  DbrApplyParam(w->FindParam(ids.type), type, true);
  record->SetTypeParam(type);
  modParam<double> allowance = record->GetAllowanceParam();
  DbrApplyParam(w->FindParam(ids.allowance), allowance, true);
  record->SetAllowanceParam(allowance);
  modParam<CString> table = record->GetTableParam();
  DbrApplyParam(w->FindParam(ids.table), table, true);
  record->SetTableParam(table);
  modParam<double> k = record->GetKFactorParam();
  DbrApplyParam(w->FindParam(ids.kFactor), k, true);
  record->SetKFactorParam(k);
  modParam<double> deduction = record->GetDeductionParam();
  DbrApplyParam(w->FindParam(ids.deduction), deduction, true);
  record->SetDeductionParam(deduction);
}

// ---- Lofted bends -------------------------------------------------------------------------------

modCvdbrLoftedbend::modCvdbrLoftedbend(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatLoftedBend);
}

// While this body runs the object is still of this class, so a virtual call made during
// DeleteFeature resolves here; from the base destructor it would not.
modCvdbrLoftedbend::~modCvdbrLoftedbend() { DeleteFeature(); }

void modCvdbrLoftedbend::BuildParams() {
  AddParam(kDbrLoftedBendReversed, 821, moddbrKindEnum8, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapOnOff));
  AddParam(kDbrLoftedBendThickness, 822, moddbrKindLength, moddbrRuleDirect);
  // The flag is its own related row, so its rule tests the flag itself, while the two division
  // rows below are gated by it.
  AddParam(kDbrLoftedBendDivided, 0, moddbrKindFlag, moddbrRuleWhenSourceOn, kDbrLoftedBendDivided)->listed = 0;
  const modCvLoftedBend* r = ReaderAs<modCvLoftedBend>();
  const unsigned char listed = r && r->faceted.value ? 1 : 0;
  AddParam(kDbrLoftedBendDivisionType, 323, moddbrKindEnum32, moddbrRuleWhenBothOn, kDbrLoftedBendDivided,
           &GetEnumTextMap(qmdbrMapLoftedBendDivision))
      ->listed = listed;
  AddParam(kDbrLoftedBendDivisionValue, 3, moddbrKindDouble, moddbrRuleWhenBothOn, kDbrLoftedBendDivided)->listed =
      listed;
  // The base builds last, so whatever rows it adds come after these.
  modCvdbrFeature::BuildParams();
}

void modCvdbrLoftedbend::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvLoftedBend* r = ReaderAs<modCvLoftedBend>();
  if (!r) return;
  SetParam(kDbrLoftedBendReversed, DbrByte(r->reverseThickness.value));
  SetParam(kDbrLoftedBendThickness, r->thickness.value);
  SetParam(kDbrLoftedBendDivided, DbrByte(r->faceted.value));
  // The type is narrowed to int for its enum32 row and then picks the source of the division
  // value. With a type other than 0 or 1 the value row is not set here.
  const int type = int(r->facetType.value);
  SetParam(kDbrLoftedBendDivisionType, type);
  if (type == dbr_bends::kDivisionByCount)
    SetParam(kDbrLoftedBendDivisionValue, r->bendCount.value);
  else if (type == dbr_bends::kDivisionByLength)
    SetParam(kDbrLoftedBendDivisionValue, r->shownTolerance.value);
}

void modCvdbrLoftedbend::ApplyValues() {
  modCvLoftedBend* r = ReaderAs<modCvLoftedBend>();
  if (!r) return;
  ApplyParamOrZero(kDbrLoftedBendReversed, r->reverseThickness);
  ApplyParamOrZero(kDbrLoftedBendThickness, r->thickness);
  // The type must be applied before the value, because the tests below read the updated facetType.
  // If the record held 0 and the row brings 1, the value goes to shownTolerance and bendCount is
  // left alone.
  ApplyParamOrZero(kDbrLoftedBendDivisionType, r->facetType);
  if (r->facetType.value == dbr_bends::kDivisionByCount)
    ApplyParamOrZero(kDbrLoftedBendDivisionValue, r->bendCount);
  else if (r->facetType.value == dbr_bends::kDivisionByLength)
    ApplyParamOrZero(kDbrLoftedBendDivisionValue, r->shownTolerance);
}

// ---- Sketched bends -----------------------------------------------------------------------------

modCvdbrSketchedBend::modCvdbrSketchedBend(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatSketchedBend);
}

modCvdbrSketchedBend::~modCvdbrSketchedBend() { DeleteFeature(); }

void modCvdbrSketchedBend::BuildParams() {
  AddParam(kDbrSketchedBendPosition, 827, moddbrKindEnum32, moddbrRuleDirect, -1,
           &GetEnumTextMap(qmdbrMapSketchedBendPosition));
  AddParam(kDbrSketchedBendReversed, 828, moddbrKindEnum8, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapOnOff));
  AddParam(kDbrSketchedBendAngle, 829, moddbrKindAngle, moddbrRuleDirect);
  AddParam(kDbrSketchedBendDefaultRadius, 830, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrSketchedBendRadius, 831, moddbrKindLength, moddbrRuleWhenBothOff, kDbrSketchedBendDefaultRadius);
  AddParam(kDbrSketchedBendCustomAllowance, 885, moddbrKindFlag, moddbrRuleDirect);
  // The rows can be built without a reader; the null record then leaves the allowance rows
  // unlisted.
  const modCvSketchedBend* r = ReaderAs<modCvSketchedBend>();
  DbrAddAllowanceRows(this, dbr_bends::kSketchedBendAllowance, moddbrRuleWhenBothOn, kDbrSketchedBendCustomAllowance,
                      r ? r->bendAllowance.value : nullptr);
  modCvdbrFeature::BuildParams();
}

void modCvdbrSketchedBend::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvSketchedBend* r = ReaderAs<modCvSketchedBend>();
  if (!r) return;
  SetParam(kDbrSketchedBendPosition, int(r->position.value));
  SetParam(kDbrSketchedBendReversed, DbrByte(r->reversed.value));
  SetParam(kDbrSketchedBendAngle, r->angle.value);
  SetParam(kDbrSketchedBendDefaultRadius, DbrByte(r->defaultRadius.value));
  SetParam(kDbrSketchedBendRadius, r->radius.value);
  SetParam(kDbrSketchedBendCustomAllowance, DbrByte(r->ownAllowance.value));
  // The gate is ownAllowance, since a record can be present while that flag is off. Its values are
  // then still loaded, but all four type flags are 0.
  DbrReadAllowance(this, dbr_bends::kSketchedBendAllowance, r->bendAllowance.value, r->ownAllowance.value);
}

void modCvdbrSketchedBend::ApplyValues() {
  modCvSketchedBend* r = ReaderAs<modCvSketchedBend>();
  if (!r) return;
  ApplyParamOrZero(kDbrSketchedBendPosition, r->position);
  ApplyParamOrZero(kDbrSketchedBendReversed, r->reversed);
  ApplyParamOrZero(kDbrSketchedBendAngle, r->angle);
  ApplyParamOrZero(kDbrSketchedBendDefaultRadius, r->defaultRadius);
  ApplyParamOrZero(kDbrSketchedBendRadius, r->radius);
  ApplyParamOrZero(kDbrSketchedBendCustomAllowance, r->ownAllowance);
  // A null record is skipped inside the call, so the bend's own fields above are applied either
  // way.
  DbrApplyAllowance(this, dbr_bends::kSketchedBendAllowance, r->bendAllowance.value);
}
