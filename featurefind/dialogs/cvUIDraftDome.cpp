/*
 * Fills and reads the draft and dome dialogs, each built around one value row. LoadFeature copies
 * a feature's parameters into the public members, OnInitDialog sets the row up from them, and
 * DoDataExchange carries values between members and controls, so loading has to come before the
 * dialog opens. IsReplacement() decides between a search, with a comparison button, and a
 * replacement, without one.
 */
#include "featurefind/dialogs/cvUIDraftDome.h"

#include "featuremodel/modCvDome.h"
#include "featuremodel/modCvDraft.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"

namespace {

constexpr cvUIRange kDraftAngleReplacement{cvUIRanges::kPi / 10000, 1, cvUIRanges::kDraftMaximum, 1,
                                           cvUIRanges::kValueMessage};

}  // namespace

// ---- Draft -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIDraft, cvUIParamDialog)
  ON_BN_CLICKED(cvUIDraft::kAngleButton, &cvUIDraft::OnAngleButton)
END_MESSAGE_MAP()

cvUIDraft::cvUIDraft() : cvUIParamDialog(IDD, 1024, 1037) {}

void cvUIDraft::LoadFeature(modFeature* feature, bool severalSelected) {
  m_bSeveralSelected = severalSelected;
  auto* draft = feature ? dynamic_cast<modCvDraft*>(feature->reader) : nullptr;
  // A null feature, or one whose reader is of another kind, leaves the angle and type as they
  // were; only the several-selected mark has been stored by then.
  if (!draft) return;
  m_dAngle = cvUITakeValue(draft->angle.value);
  m_nTypeIndex = draft->draftType.value;
}

void cvUIDraft::DoDataExchange(CDataExchange* pDX) {
  ExchangeRow(pDX, m_angle, m_dAngle);
  DDX_CBIndex(pDX, kTypeBox, m_nTypeIndex);
}

BOOL cvUIDraft::OnInitDialog() {
  IModelDoc2* doc = ActiveHostDocument();
  // The row is set up before CDialog::OnInitDialog, because that call runs DoDataExchange, which
  // already exchanges this row. The document may be null; otherwise its reference is released
  // straight after.
  ConfigureRow(m_angle, doc, m_dAngle, IsReplacement() ? kDraftAngleReplacement : cvUIRanges::kDraftCriteria);
  if (doc) doc->Release();
  CDialog::OnInitDialog();
  ShowCompareState(kAngleButton, &m_nAngleState);
  SelectIndex(kTypeBox, m_nTypeIndex);
  SetTitle(2777);
  if (IsReplacement()) {
    ShowItems({kAngleButton}, false);
    AppendNoChange(kTypeBox);
    FinishRow(m_angle, m_dAngle);
    // The loaded angle belongs to one draft, so with several selected the box is emptied rather
    // than showing it for all.
    if (m_bSeveralSelected) EmptyRow(m_angle);
    SetTitle(2778);
  }
  return TRUE;
}

// ---- Dome --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIDome, cvUIParamDialog)
  ON_BN_CLICKED(cvUIDome::kHeightButton, &cvUIDome::OnHeightButton)
END_MESSAGE_MAP()

cvUIDome::cvUIDome() : cvUIParamDialog(IDD, 1027, 1040) {}

void cvUIDome::LoadFeature(modFeature* feature, bool severalSelected) {
  m_bSeveralSelected = severalSelected;
  auto* dome = feature ? dynamic_cast<modCvDome*>(feature->reader) : nullptr;
  if (dome) m_dHeight = cvUITakeValue(dome->distance.value);
}

void cvUIDome::DoDataExchange(CDataExchange* pDX) { ExchangeRow(pDX, m_height, m_dHeight); }

BOOL cvUIDome::OnInitDialog() {
  IModelDoc2* doc = ActiveHostDocument();
  ConfigureRow(m_height, doc, m_dHeight,
               IsReplacement() ? cvUIRanges::kLengthReplacement : cvUIRanges::kLengthCriteria);
  if (doc) doc->Release();
  CDialog::OnInitDialog();
  ShowCompareState(kHeightButton, &m_nHeightState);
  SetTitle(2775);
  if (IsReplacement()) {
    ShowItems({kHeightButton}, false);
    FinishRow(m_height, m_dHeight);
    if (m_bSeveralSelected) EmptyRow(m_height);
    SetTitle(2776);
  }
  return TRUE;
}
