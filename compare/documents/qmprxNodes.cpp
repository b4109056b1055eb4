/*
 * Turns difference records into rows of a list control, and into value texts that the report uses
 * too. Selecting a property node runs OnSelected, which hands the node's records to
 * InsertDiffDetails; there the record's kind decides between a colour row, a picture row and a
 * text row. Numeric values pass through PrxRecordValueTexts, which builds a unit object from the
 * host and the options read at that moment. The nodes share one tree pointer, which SetTreeCtrl
 * sets and a node's destructor clears.
 */
#include "compare/documents/qmprxNodes.h"

#include <memory>

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxListCtrl.h"
#include "compare/documents/qmprxUnits.h"
#include "compare/features/qmsrvValueText.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "featuremodel/qmCompareInfo.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/CListCtrl.h"

namespace {

CTreeCtrl* g_prxPropertyTree = nullptr;

ICorvane* PrxNodeHost() { return g_pPRXApp ? g_pPRXApp->GetCorvaneApp() : nullptr; }

// A unit of the host application with the tool's length options.
template <class Unit>
std::unique_ptr<Unit> PrxLengthUnit() {
  // Without a host the unit comes from its default constructor. The options object is freed here,
  // and a null one leaves the unit's own settings in place.
  ICorvane* host = PrxNodeHost();
  auto unit = host ? std::make_unique<Unit>(*host) : std::make_unique<Unit>();
  std::unique_ptr<qmLengthUnitOpt> options(GetLengthUnitOpt());
  if (options) unit->ApplyUnitSettings(*options);
  return unit;
}

std::unique_ptr<qmCvAngleUnit> PrxAngleUnit() {
  ICorvane* host = PrxNodeHost();
  auto unit = host ? std::make_unique<qmCvAngleUnit>(*host) : std::make_unique<qmCvAngleUnit>();
  std::unique_ptr<qmAngleUnitOpt> options(GetAngleUnitOpt());
  if (options) unit->ApplyAngleOptions(options->unitKind, options->decimalPlaces);
  return unit;
}

// The two int values of a colour or picture record; false for a record of other values.
bool PrxRecordInts(qmCompareInfo& record, int values[2]) {
  COLORREF raw[2];
  if (!qmsrvRecordColours(record, raw)) return false;
  // The cast turns an all-ones value into -1, which picture rows read as no picture. A failed read
  // leaves the caller's array as it was.
  values[0] = int(raw[0]);
  values[1] = int(raw[1]);
  return true;
}

}  // namespace

int PrxPictureOf(int textId) {
  int bitmap = -1;
  if (!g_pPRXResMap || !g_pPRXResMap->Lookup(textId, bitmap)) return -1;
  return bitmap;
}

bool PrxRecordPositionTexts(qmCompareInfo& record, CString texts[2]) {
  qmposition points[2];
  // The array is written only after the positions were read, so a caller can keep its fallback
  // texts when this returns false.
  if ((record.kind != 9 && record.kind != 10) || !qmsrvRecordPositions(record, points)) return false;
  auto unit = PrxLengthUnit<qmCvLengthUnit>();
  for (int i = 0; i < 2; ++i)
    texts[i] = record.kind == 9 ? unit->FormatPoint(points[i].x, points[i].y, points[i].z)
                                : unit->FormatPair(points[i].x, points[i].y);
  return true;
}

void PrxRecordValueTexts(qmCompareInfo& record, CString texts[2]) {
  // The record's own texts go in first, so the early return below still leaves a result for other
  // kinds and for records without numbers.
  texts[0] = record.GetValueText(0);
  texts[1] = record.GetValueText(1);
  double values[2];
  if (record.kind < 1 || record.kind > 6 || !qmsrvRecordNumbers(record, values)) return;
  switch (record.kind) {
    case 1: {
      auto unit = PrxLengthUnit<qmCvLengthUnit>();
      for (int i = 0; i < 2; ++i) texts[i] = unit->FormatValue(values[i], true, false);
      break;
    }
    case 2: {
      auto unit = PrxLengthUnit<qmCvPerLengthUnit>();
      for (int i = 0; i < 2; ++i) texts[i] = unit->FormatPerLength(values[i], CString());
      break;
    }
    case 3: {
      auto unit = PrxAngleUnit();
      for (int i = 0; i < 2; ++i) texts[i] = unit->FormatValue(values[i], true, false);
      break;
    }
    case 4: {
      auto unit = PrxLengthUnit<qmprxMassUnit>();
      const CString label = GetMessageText(qmprxMassUnit::MassLabelStringOf(unit->GetUnitKind()));
      for (int i = 0; i < 2; ++i) texts[i] = unit->FormatMass(values[i], label);
      break;
    }
    case 5: {
      auto unit = PrxLengthUnit<qmCvLengthUnit>();
      for (int i = 0; i < 2; ++i) texts[i] = unit->FormatVolume(values[i]);
      break;
    }
    case 6: {
      auto unit = PrxLengthUnit<qmCvDensityUnit>();
      // The density labels must lie in sequence from string 1642 in the order of the index: index
      // 2 loads string 1644.
      const CString label = GetMessageText(1642 + unit->GetDensityLabelIndex());
      for (int i = 0; i < 2; ++i) texts[i] = unit->FormatDensity(values[i], label);
      break;
    }
    default: break;
  }
}

// Runs for qmPropNode as well, so destroying one node clears the pointer for the others until
// SetTreeCtrl is called again.
qmNode::~qmNode() { g_prxPropertyTree = nullptr; }

// Kinds 2, 4 and 6 keep the record's own texts here, although PrxRecordValueTexts has a format for
// them.
void qmNode::RecordValueTexts(qmCompareInfo& record, CString texts[2]) {
  texts[0] = record.GetValueText(0);
  texts[1] = record.GetValueText(1);
  switch (record.kind) {
    case 1:
    case 3:
    case 5: PrxRecordValueTexts(record, texts); break;
    case 9:
    case 10: PrxRecordPositionTexts(record, texts); break;
    default: break;
  }
}

void qmNode::SetTreeCtrl(CTreeCtrl* tree) { g_prxPropertyTree = tree; }

CTreeCtrl* qmNode::GetTreeCtrl() { return g_prxPropertyTree; }

void qmNode::OnSelected(qmptrWrapper comparison, CListCtrl*) { comparison.Clear(); }

void qmNode::InsertDiffDetails(CListCtrl* list, const qmCompareInfoList* records) {
  if (!list || !records) return;
  CResHandleScope resources;
  for (qmCompareInfo* record : *records) {
    if (!record) continue;
    const int row = list->GetItemCount();
    int values[2] = {0, 0};
    if (record->kind == 7) {
      const int at = list->InsertItem(row, record->name, -1);
      if (at < 0) continue;
      list->SetItemText(at, 1, "");
      list->SetItemText(at, 2, "");
      list->SetItemText(at, 3, record->qualifier);
      // The details list owns the colours and draws them as swatches; another list shows the
      // row without them.
      auto* details = dynamic_cast<qmprxListCtrl*>(list);
      if (details && PrxRecordInts(*record, values))
        details->SetItemData(at, DWORD_PTR(new qmprxColorBlock{values[0], values[1]}));
      continue;
    }
    if (record->kind == 8) {
      // The values start at 0, which would be looked up as a picture id; -1 skips the lookup.
      if (!PrxRecordInts(*record, values)) values[0] = values[1] = -1;
      const int image1 = values[0] < 0 ? -1 : PrxPictureOf(values[0]);
      const int image2 = values[1] < 0 ? -1 : PrxPictureOf(values[1]);
      InsertImageItem(list, record->name, image1, image2, record->qualifier, row);
      continue;
    }
    CString texts[4];
    texts[0] = record->name;
    PrxRecordValueTexts(*record, &texts[1]);
    texts[3] = record->qualifier;
    InsertTextItem(list, texts, row);
  }
}

void qmPropNode::OnSelected(qmptrWrapper comparison, CListCtrl* list) {
  comparison.Clear();
  // Rows are added behind those already in the list, since nothing here empties it. Null details
  // add nothing.
  if (list) InsertDiffDetails(list, m_pDetails);
}
