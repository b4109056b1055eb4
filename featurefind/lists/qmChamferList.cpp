/*
 * Carries chamfer criteria and replacement values between two dialogs and two models, then writes
 * the replace model into the found or selected chamfers. Running the find dialog and picking a
 * chamfer both end in TakeFindDialog, which rebuilds the find model from the dialog's fields.
 * EditReplaceValues fills the replace model that RunChamferReplace later applies. That run changes
 * the model's chamferType for some chamfers, so the chosen type has to be put back before the next
 * one.
 */
#include "featurefind/lists/qmChamferList.h"

#include "featurefind/windows/ReportStatus.h"

namespace {

void RvnClearChamfer(modCvChamfer* c) {
  if (!c) return;
  c->chamferType = modParam<int>(0, modParamOpNone);
  c->equalDistances = modParam<bool>(false, modParamOpNone);
  c->angle = modParam<double>(0.0, modParamOpNone);
  for (auto& p : c->distance) p = modParam<double>(0.0, modParamOpNone);
  for (auto& p : c->vertexDistance) p = modParam<double>(0.0, modParamOpNone);
  c->flagA = modParam<bool>(false, modParamOpNone);
  c->flagB = modParam<bool>(false, modParamOpNone);
}

}  // namespace

qmChamferList::qmChamferList() : qmSingleKindList("Chamfer") {
  RvnClearChamfer(FindReader());
  // With no operator set to equal, ReplaceValuesComplete answers false for every type until
  // EditReplaceValues has put values in.
  RvnClearChamfer(ReplaceReader());
}

void qmChamferList::ResetFindValues() {
  RvnClearChamfer(FindReader());
  RenewFindDialog();
}

bool qmChamferList::EditFindValues() {
  // A dialog that is not confirmed returns before the find model is touched, so the earlier
  // criteria stay in force.
  if (!RunModal(*findDialog)) return false;
  TakeFindDialog();
  return true;
}

void qmChamferList::TakeFindDialog() {
  modCvChamfer* m = FindReader();
  const cvUIChamfer* d = findDialog;
  if (!m || !d) return;
  const int t = d->m_nTypeIndex;
  const modParam<double> distance1(d->m_dDistance1, RvnCompareOperator(d->m_nDistance1State));
  modParam<double> distance2(d->m_dDistance2, RvnCompareOperator(d->m_nDistance2State));
  modParam<double> distance3(d->m_dDistance3, RvnCompareOperator(d->m_nDistance3State));
  // Equal distances: the second and third value are the first, with its comparison.
  if (d->m_nEqualIndex == 1) distance2 = distance3 = distance1;
  const modParam<double> angle(d->m_dAngle, RvnCompareOperator(d->m_nAngleState));
  const modParam<bool> equal = cvUIYesNoParam(d->m_nEqualIndex, cvUIParamDialog::kCriteria);
  const modParam<bool> optionA = cvUIYesNoParam(d->m_nOption1Index, cvUIParamDialog::kCriteria);
  const modParam<bool> optionB = cvUIYesNoParam(d->m_nOption2Index, cvUIParamDialog::kCriteria);

  // What the chosen type does not name stays out of the comparison.
  RvnClearChamfer(m);
  // Entry 0 stands for any type: the type gets no operator and the switch below falls to its
  // default, so distances, angle and options stay cleared even if the dialog holds values for
  // them.
  m->chamferType = modParam<int>(t, t == 0 ? modParamOpNone : modParamOpEqual);
  switch (t) {
    case 1:
      m->angle = angle;
      m->distance[0] = distance1;
      m->flagA = optionA;
      m->flagB = optionB;
      break;
    case 2:
      m->distance[0] = distance1;
      m->distance[1] = distance2;
      m->equalDistances = equal;
      m->flagA = optionA;
      m->flagB = optionB;
      break;
    case 3:
      // Type 3 keeps its three distances in vertexDistance, not in distance. It takes only the
      // first option, so flagB stays uncompared.
      m->vertexDistance[0] = distance1;
      m->vertexDistance[1] = distance2;
      m->vertexDistance[2] = distance3;
      m->equalDistances = equal;
      m->flagA = optionA;
      break;
    default:
      break;
  }
}

bool qmChamferList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modChamfer> picked = ReadPicked(feature);
  const modCvChamfer* c = RvnReaderOf<modChamfer, modCvChamfer>(picked.get());
  // Leaves before the first write to the dialog, so a feature that is no chamfer changes neither
  // dialog nor model.
  if (!c) return false;
  cvUIChamfer* d = findDialog;
  const int type = c->chamferType.value;
  // The one-distance types and any other have no entry of their own: any type.
  d->m_nTypeIndex = type >= 1 && type <= 3 ? type : 0;
  const bool equal = c->equalDistances.value;
  d->m_nEqualIndex = equal ? 1 : 2;
  d->m_dAngle = c->angle.value;
  // Type 19 stores its distances where type 3 does, so the fields are read from vertexDistance
  // although its type entry becomes 0.
  if (type == 3 || type == 19) {
    d->m_dDistance1 = c->vertexDistance[0].value;
    d->m_dDistance2 = c->vertexDistance[1].value;
    d->m_dDistance3 = c->vertexDistance[2].value;
  } else {
    d->m_dDistance1 = c->distance[0].value;
    d->m_dDistance2 = c->distance[1].value;
  }
  // Shows the same numbers that TakeFindDialog will compare. With equal distances and stored
  // values 2, 0 and 0, all three fields become 2.
  if (equal) d->m_dDistance2 = d->m_dDistance3 = d->m_dDistance1;
  // State 3 is the equal comparison, so the search starts from exact matches with the picked
  // values.
  d->m_nAngleState = d->m_nDistance1State = d->m_nDistance2State = d->m_nDistance3State = 3;
  d->m_nOption1Index = c->flagA.value ? 1 : 2;
  d->m_nOption2Index = c->flagB.value ? 1 : 2;
  TakeFindDialog();
  return true;
}

bool qmChamferList::EditReplaceValues(int, qmFeatureList*) {
  if (modFeature* first = FirstSelected()) replaceDialog->LoadFeature(first, SeveralSelected());
  if (!RunModal(*replaceDialog)) return false;
  modCvChamfer* m = ReplaceReader();
  const cvUIChamfer* d = replaceDialog;
  // The replace dialog has no entry for any type, so its index is one below the type: index 0 is
  // type 1 and index 2 is type 3. The find dialog's index is the type itself.
  const int type = d->m_nTypeIndex + 1;
  m->chamferType = modParam<int>(type, modParamOpEqual);
  const modParam<double> distance1 = RvnReplaceValue(d->m_dDistance1, d->m_bHasDistance1);
  const bool equal = d->m_nEqualIndex == 1;
  // Equal distances copy the first parameter with its operator, so empty second and third edits do
  // not matter. A first distance of 4 gives 4 and 4 for type 2, which ReplaceValuesComplete
  // accepts; an empty first edit leaves them all unwritten.
  const modParam<double> distance2 = equal ? distance1 : RvnReplaceValue(d->m_dDistance2, d->m_bHasDistance2);
  const modParam<double> distance3 = equal ? distance1 : RvnReplaceValue(d->m_dDistance3, d->m_bHasDistance3);
  // The values the type does not name keep what an earlier edit left in them.
  switch (type) {
    case 1:
      m->angle = RvnReplaceValue(d->m_dAngle, d->m_bHasAngle);
      m->distance[0] = distance1;
      break;
    case 2:
      m->distance[0] = distance1;
      m->distance[1] = distance2;
      break;
    case 3:
      m->vertexDistance[0] = distance1;
      m->vertexDistance[1] = distance2;
      m->vertexDistance[2] = distance3;
      break;
    default:
      break;
  }
  m->equalDistances = cvUIYesNoParam(d->m_nEqualIndex, cvUIParamDialog::kReplacement);
  m->flagA = cvUIYesNoParam(d->m_nOption1Index, cvUIParamDialog::kReplacement);
  m->flagB = cvUIYesNoParam(d->m_nOption2Index, cvUIParamDialog::kReplacement);
  return true;
}

bool qmChamferList::ReplaceValuesComplete(int type) const {
  const modCvChamfer* m = ReplaceReader();
  // An edit left empty carries another operator than equal, so it counts as missing here whatever
  // number is stored with it.
  auto given = [](const modParam<double>& p) { return p.op == modParamOpEqual; };
  switch (type) {
    case 1:
      return given(m->angle) && given(m->distance[0]);
    case 2:
      return given(m->distance[0]) && given(m->distance[1]);
    case 3:
      return given(m->vertexDistance[0]) && given(m->vertexDistance[1]) && given(m->vertexDistance[2]);
    default:
      // Types 18 and 19 end here too. RunChamferReplace does not need this answer for them,
      // because their target is their own type.
      return false;
  }
}

void qmChamferList::RunChamferReplace(bool onSelected) {
  ReportStatus(1, -1);
  const int which = onSelected ? 1 : 2;
  ShowReplaceSummary(CountSuppressed(which, true), CountFlagged(which));
  const int n = onSelected ? selectedIndex.GetSize() : found.GetSize();
  ReportStatus(3, n);
  modCvChamfer* replace = ReplaceReader();
  // Copied by value, because the loop overwrites the model's field. The family is also worked out
  // once from this copy, so a one-distance chamfer cannot shift it for those that follow.
  const modParam<int> chosen = replace->chamferType;
  const int family = Family(chosen.value);
  for (int i = 0; i < n; ++i) {
    ReportStatus(5, 0);
    modFeature* chamfer = onSelected ? selected[i] : found[i];
    const int position = onSelected ? selectedIndex[i] : i;
    if (const modCvChamfer* own = RvnReaderOf<modChamfer, modCvChamfer>(chamfer)) {
      const int type = own->chamferType.value;
      // One-distance chamfers keep their type: the replace writes them as they are.
      if (type == 18 || type == 19) replace->chamferType = own->chamferType;
      // The target equals the chamfer's own type for 18 and 19, and the chosen type otherwise.
      // With type 2 chosen and the second distance empty, a type 2 chamfer is still replaced and
      // keeps its second distance, but a type 1 chamfer is skipped, since the value it would need
      // is missing. A type 3 chamfer is skipped for its family.
      const int target = replace->chamferType.value;
      // Another type of the family is made only from every value it needs.
      if (Family(type) == family && (target == type || ReplaceValuesComplete(target)) &&
          ApplyReplace(ownReplaceModel, chamfer)) {
        // Reached only when ApplyReplace succeeded, so skipped and failed chamfers get no result
        // row.
        AddResultRow(chamfer, position, 1);
        ReportStatus(6, 0);
      }
    }
    // The chosen type again for the next chamfer, and for the next run after a stop.
    replace->chamferType = chosen;
    // Cancelling is checked between chamfers, after the type is restored: the chamfer in hand is
    // finished first, and those already replaced are not rolled back.
    if (PumpMessagesAndCheckCancel() == 1) break;
  }
  // A stop ended the run with its own code 7 and string 3046, which stay on the status line.
  if (!g_nRVNCancelled) ReportStatus(7, -1);
}
