#include "featurefind/dialogs/cvUIChamfer.h"

#include "featuremodel/modCvChamfer.h"
#include "featuremodel/modFeature.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"

namespace {

constexpr cvUIRange kChamferAngleCriteria{0.0, 1, cvUIRanges::kPi, 0, cvUIRanges::kAngleMessage};
constexpr cvUIRange kChamferAngleReplacement{0.0, 0, cvUIRanges::kPi, 0, cvUIRanges::kAngleMessage};
constexpr int kChamferTwoDistanceLabel = 2866;
constexpr int kChamferAngleDistanceLabel = 2867;
// The labels and boxes beside the rows: 706 and 695 equal distances, 698 and 687 the second
// option, 699 and 688 the first option.
constexpr int kChamferEqualLabel = 706;
constexpr int kChamferOption2Label = 698;
constexpr int kChamferOption1Label = 699;

// The entry of a stored type index: the one-distance types show as their two-distance and
// vertex kin.
int ChamferEntryOfType(int typeIndex) {
  if (typeIndex == 17) return 1;
  if (typeIndex == 18) return 2;
  return typeIndex;
}

bool IsEdgeChamferType(int typeIndex) { return typeIndex == 0 || typeIndex == 1 || typeIndex == 17; }
bool IsVertexChamferType(int typeIndex) { return typeIndex == 2 || typeIndex == 18; }

}  // namespace

BEGIN_MESSAGE_MAP(cvUIChamfer, cvUIParamDialog)
  ON_CBN_SELCHANGE(cvUIChamfer::kTypeBox, &cvUIChamfer::OnTypeChange)
  ON_CBN_SELENDOK(cvUIChamfer::kTypeBox, &cvUIChamfer::OnTypeConfirmed)
  ON_CBN_SELCHANGE(cvUIChamfer::kEqualBox, &cvUIChamfer::OnEqualChange)
  ON_BN_CLICKED(cvUIChamfer::kAngleButton, &cvUIChamfer::OnAngleButton)
  ON_BN_CLICKED(cvUIChamfer::kDistance1Button, &cvUIChamfer::OnDistance1Button)
  ON_BN_CLICKED(cvUIChamfer::kDistance2Button, &cvUIChamfer::OnDistance2Button)
  ON_BN_CLICKED(cvUIChamfer::kDistance3Button, &cvUIChamfer::OnDistance3Button)
END_MESSAGE_MAP()

cvUIChamfer::cvUIChamfer() : cvUIParamDialog(IDD, 1022, 1035) {}

void cvUIChamfer::LoadFeature(modFeature* feature, bool severalSelected) {
  m_bSeveralSelected = severalSelected ? 1 : 0;
  auto* chamfer = feature ? dynamic_cast<modCvChamfer*>(feature->reader) : nullptr;
  if (!chamfer) return;
  const int type = chamfer->chamferType.value;
  const bool equal = chamfer->equalDistances.value;
  m_nTypeIndex = type - 1;
  if (type == 1) {
    m_dAngle = cvUITakeValue(chamfer->angle.value);
    m_dDistance1 = m_dDistance2 = cvUITakeValue(chamfer->distance[0].value);
  } else if (type == 2) {
    m_dDistance1 = cvUITakeValue(chamfer->distance[0].value);
    m_dDistance2 = equal ? m_dDistance1 : cvUITakeValue(chamfer->distance[1].value);
    m_dAngle = cvUIRanges::kPi / 4;
  } else if (type == 3) {
    m_dDistance1 = cvUITakeValue(chamfer->vertexDistance[0].value);
    m_dDistance2 = equal ? m_dDistance1 : cvUITakeValue(chamfer->vertexDistance[1].value);
    m_dDistance3 = equal ? m_dDistance1 : cvUITakeValue(chamfer->vertexDistance[2].value);
  }
  m_nEqualIndex = equal ? 1 : 2;
  m_nOption1Index = chamfer->flagA.value ? 1 : 2;
  m_nOption2Index = chamfer->flagB.value ? 1 : 2;
}

void cvUIChamfer::DoDataExchange(CDataExchange* pDX) {
  ExchangeRow(pDX, m_distance1, m_dDistance1);
  ExchangeRow(pDX, m_angle, m_dAngle);
  ExchangeRow(pDX, m_distance2, m_dDistance2);
  ExchangeRow(pDX, m_distance3, m_dDistance3);
  DDX_CBIndex(pDX, kTypeBox, m_nTypeIndex);
  DDX_CBIndex(pDX, kEqualBox, m_nEqualIndex);
  DDX_CBIndex(pDX, kOption1Box, m_nOption1Index);
  DDX_CBIndex(pDX, kOption2Box, m_nOption2Index);
}

BOOL cvUIChamfer::OnInitDialog() {
  m_nLoadedType = m_nTypeIndex;
  IModelDoc2* doc = ActiveHostDocument();
  const cvUIRange& length = IsReplacement() ? cvUIRanges::kLengthReplacement : cvUIRanges::kLengthCriteria;
  ConfigureRow(m_distance1, doc, m_dDistance1, length);
  ConfigureRow(m_distance2, doc, m_dDistance2, length);
  ConfigureRow(m_distance3, doc, m_dDistance3, length);
  ConfigureRow(m_angle, doc, m_dAngle, IsReplacement() ? kChamferAngleReplacement : kChamferAngleCriteria);
  if (doc) doc->Release();
  CDialog::OnInitDialog();

  SelectIndex(kTypeBox, ChamferEntryOfType(m_nLoadedType));
  OnTypeChange();
  ShowCompareState(kDistance1Button, &m_nDistance1State);
  ShowCompareState(kAngleButton, &m_nAngleState);
  ShowCompareState(kDistance2Button, &m_nDistance2State);
  ShowCompareState(kDistance3Button, &m_nDistance3State);
  SetTitle(2773);
  ReplaceYesNoFirstEntries({kOption1Box, kEqualBox, kOption2Box});
  if (!IsReplacement()) {
    SelectIndex(kOption1Box, m_nOption1Index);
    SelectIndex(kEqualBox, m_nEqualIndex);
    SelectIndex(kOption2Box, m_nOption2Index);
  } else {
    ShowItems({kDistance1Button, kAngleButton, kDistance2Button, kDistance3Button}, false);
    const int entry = ChamferEntryOfType(m_nLoadedType);
    DeleteFirstEntry(kTypeBox, entry == 1 || entry == 2 ? entry : 0);
    FinishRow(m_distance1, m_dDistance1);
    FinishRow(m_distance2, m_dDistance2);
    FinishRow(m_distance3, m_dDistance3);
    FinishRow(m_angle, m_dAngle);
    if (m_bSeveralSelected) {
      EmptyRow(m_distance1);
      EmptyRow(m_distance2);
      EmptyRow(m_distance3);
      EmptyRow(m_angle);
    }
    SetTitle(2774);
  }
  return TRUE;
}

int cvUIChamfer::ShownType() const {
  const int index = ComboIndex(kTypeBox);
  const int type = IsReplacement() ? index : index - 1;
  return type >= 0 && type <= 2 ? type : -1;
}

void cvUIChamfer::ShowRow(int edit, int spin, int label, int button, bool show) {
  ShowItems({edit, spin, label}, show);
  ShowItems({button}, show && !IsReplacement());
}

void cvUIChamfer::OnTypeChange() {
  const int type = ShownType();
  ShowRow(kDistance1Edit, kDistance1Spin, kDistance1Label, kDistance1Button, type >= 0);
  ShowRow(kAngleEdit, kAngleSpin, kAngleLabel, kAngleButton, type == 0);
  ShowRow(kDistance2Edit, kDistance2Spin, kDistance2Label, kDistance2Button, type == 1 || type == 2);
  ShowRow(kDistance3Edit, kDistance3Spin, kDistance3Label, kDistance3Button, type == 2);
  SetItemCaption(kDistance1Label, type == 0 ? kChamferAngleDistanceLabel : kChamferTwoDistanceLabel);
  ShowItems({kChamferEqualLabel, kEqualBox}, type == 1 || type == 2);
  ShowItems({kChamferOption2Label, kOption2Box}, type == 0 || type == 1);
  ShowItems({kChamferOption1Label, kOption1Box}, type >= 0);
  OnEqualChange();
}

void cvUIChamfer::OnEqualChange() {
  const int type = ShownType();
  if (type != 1 && type != 2) return;
  UpdateData(TRUE);
  const bool apart = m_nEqualIndex != 1;
  ShowRow(kDistance2Edit, kDistance2Spin, kDistance2Label, kDistance2Button, apart);
  if (type == 2) ShowRow(kDistance3Edit, kDistance3Spin, kDistance3Label, kDistance3Button, apart);
}

void cvUIChamfer::OnTypeConfirmed() {
  if (!IsReplacement()) return;
  const int chosen = ComboIndex(kTypeBox);
  int message = 0;
  if (IsEdgeChamferType(m_nLoadedType) && chosen == 2)
    message = kEdgeToVertexMessage;
  else if (IsVertexChamferType(m_nLoadedType) && (chosen == 0 || chosen == 1))
    message = kVertexToEdgeMessage;
  if (!message) return;
  SelectIndex(kTypeBox, ChamferEntryOfType(m_nLoadedType));
  AfxMessageBox(ToolText(message), MB_ICONWARNING);
}

void cvUIChamfer::TakeHasValueFlags() {
  m_bHasDistance1 = HasValue(m_distance1);
  m_bHasDistance2 = HasValue(m_distance2);
  m_bHasDistance3 = HasValue(m_distance3);
  m_bHasAngle = HasValue(m_angle);
}
