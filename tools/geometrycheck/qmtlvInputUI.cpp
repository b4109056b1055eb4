/*
 * Runs the dialog in which the user picks checks and thresholds. Values travel from the settings
 * object into the members, from there to the controls through DoDataExchange, and back the same
 * way when a check is clicked or OK is pressed. An accepted dialog writes the members both to the
 * settings and to the application's check selection. The members are the shared state: handlers
 * refresh them from the controls before relying on them, or change them first and then push them
 * out.
 */
#include "tools/geometrycheck/qmtlvInputUI.h"

#include "framework/CHelpDispatcher.h"
#include "platform/host/IModelDoc2.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"

namespace {

// Converts in both directions between the degrees of the members and the radians of the angle
// edits, so 5 degrees goes out as about 0.0873.
constexpr double kInputPi = 3.14159265358979;
constexpr int kInputResizeFlags = 4;

}  // namespace

IMPLEMENT_DYNAMIC(qmtlvInputUI, CResizeDialog)

BEGIN_MESSAGE_MAP(qmtlvInputUI, CResizeDialog)
  ON_BN_CLICKED(qmtlvInputUI::IDC_KNIFE_VERTEX, &qmtlvInputUI::OnCheckRow)
  ON_BN_CLICKED(qmtlvInputUI::IDC_SMALL_FACE, &qmtlvInputUI::OnCheckRow)
  ON_BN_CLICKED(qmtlvInputUI::IDC_SLIVER_FACE, &qmtlvInputUI::OnCheckRow)
  ON_BN_CLICKED(qmtlvInputUI::IDC_SMALL_EDGE, &qmtlvInputUI::OnCheckRow)
  ON_BN_CLICKED(qmtlvInputUI::IDC_KNIFE_EDGE, &qmtlvInputUI::OnCheckRow)
  ON_BN_CLICKED(qmtlvInputUI::IDC_DISCONT_FACE, &qmtlvInputUI::OnCheckOther)
  ON_BN_CLICKED(qmtlvInputUI::IDC_DISCONT_EDGE, &qmtlvInputUI::OnCheckOther)
  ON_BN_CLICKED(qmtlvInputUI::IDC_DEFAULTS, &qmtlvInputUI::OnDefaults)
  ON_BN_CLICKED(IDHELP, &qmtlvInputUI::OnHelp)
  ON_EN_CHANGE(qmtlvInputUI::IDC_SMALL_FACE_VALUE, &qmtlvInputUI::OnEditChange)
  ON_EN_CHANGE(qmtlvInputUI::IDC_SLIVER_FACE_VALUE, &qmtlvInputUI::OnEditChange)
  ON_EN_CHANGE(qmtlvInputUI::IDC_SMALL_EDGE_VALUE, &qmtlvInputUI::OnEditChange)
  ON_EN_CHANGE(qmtlvInputUI::IDC_KNIFE_VERTEX_VALUE, &qmtlvInputUI::OnEditChange)
  ON_EN_CHANGE(qmtlvInputUI::IDC_KNIFE_EDGE_VALUE, &qmtlvInputUI::OnEditChange)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmtlvInputUI::qmtlvInputUI(CWnd* parent) : CResizeDialog(IDD, parent, kInputResizeFlags) {}

qmtlvInputUI::~qmtlvInputUI() = default;

void qmtlvInputUI::SetDefaults() {
  m_CheckKnifeEdge = m_CheckKnifeVertex = m_CheckSliverFace = m_CheckSmallEdge = m_CheckSmallFace = 1;
  m_CheckDiscontFace = m_CheckDiscontEdge = 1;
  m_ParamSmallFace = m_ParamSmallEdge = m_ParamSliverFace = kTlvDefaultLength;
  m_ParamKnifeVertex = m_ParamKnifeEdge = kTlvDefaultAngle;
}

void qmtlvInputUI::ReadSettings() {
  qmtlvCvApp* app = GetTlvApp();
  qmtlvCvSettings* settings = app ? app->GetSettings() : nullptr;
  // Without an application or settings object the members keep their present values, which in a
  // fresh dialog are the in-class defaults.
  if (!settings) return;
  settings->GetValue("CheckKnifeEdge", m_CheckKnifeEdge);
  settings->GetValue("CheckKnifeVertex", m_CheckKnifeVertex);
  settings->GetValue("CheckSliverFace", m_CheckSliverFace);
  settings->GetValue("CheckSmallEdge", m_CheckSmallEdge);
  settings->GetValue("CheckSmallFace", m_CheckSmallFace);
  settings->GetValue("CheckDiscontFace", m_CheckDiscontFace);
  settings->GetValue("CheckDiscontEdge", m_CheckDiscontEdge);
  settings->GetValue("ParamSmallFace", m_ParamSmallFace);
  settings->GetValue("ParamSmallEdge", m_ParamSmallEdge);
  settings->GetValue("ParamSliverFace", m_ParamSliverFace);
  settings->GetValue("ParamKnifeVertex", m_ParamKnifeVertex);
  settings->GetValue("ParamKnifeEdge", m_ParamKnifeEdge);
}

void qmtlvInputUI::WriteSettings() {
  qmtlvCvApp* app = GetTlvApp();
  qmtlvCvSettings* settings = app ? app->GetSettings() : nullptr;
  if (!settings) return;
  // The three group switches belong to the results page: they are left as they are.
  settings->SetValue("CheckKnifeEdge", m_CheckKnifeEdge);
  settings->SetValue("CheckKnifeVertex", m_CheckKnifeVertex);
  settings->SetValue("CheckSliverFace", m_CheckSliverFace);
  settings->SetValue("CheckSmallEdge", m_CheckSmallEdge);
  settings->SetValue("CheckSmallFace", m_CheckSmallFace);
  settings->SetValue("CheckDiscontFace", m_CheckDiscontFace);
  settings->SetValue("CheckDiscontEdge", m_CheckDiscontEdge);
  settings->SetValue("ParamSmallFace", m_ParamSmallFace);
  settings->SetValue("ParamSmallEdge", m_ParamSmallEdge);
  settings->SetValue("ParamSliverFace", m_ParamSliverFace);
  settings->SetValue("ParamKnifeVertex", m_ParamKnifeVertex);
  settings->SetValue("ParamKnifeEdge", m_ParamKnifeEdge);
}

void qmtlvInputUI::CopyToCheckSelection() {
  qmtlvCvApp* app = GetTlvApp();
  TlvCheckSelection* record = app ? app->GetCheckSelection() : nullptr;
  if (!record) return;
  record->shortEdgeOn = m_CheckSmallEdge;
  record->smallFaceOn = m_CheckSmallFace;
  record->sliverFaceOn = m_CheckSliverFace;
  record->shortEdgeThreshold = m_ParamSmallEdge;
  record->smallFaceThreshold = m_ParamSmallFace;
  record->sliverFaceThreshold = m_ParamSliverFace;
  record->knifeEdgeOn = m_CheckKnifeEdge;
  record->knifeVertexOn = m_CheckKnifeVertex;
  record->knifeEdgeAngle = m_ParamKnifeEdge;
  record->knifeVertexAngle = m_ParamKnifeVertex;
  record->discontinuousEdgeOn = m_CheckDiscontEdge;
  record->discontinuousFaceOn = m_CheckDiscontFace;
  // The discontinuity checks have no threshold edit in this dialog, so the record gets a fixed -1
  // instead of a value from the user.
  record->discontinuousEdgeValue = -1.0;
  record->discontinuousFaceValue = -1.0;
}

BOOL qmtlvInputUI::OnInitDialog() {
  // This has to come before the base call, whose data exchange already copies the members to the
  // check boxes and edits.
  ReadSettings();
  // Filling the record on opening means that a cancelled dialog leaves the stored settings in it,
  // not whatever the record held earlier.
  CopyToCheckSelection();

  // The base's own exchange binds the edits and spin controls to their windows before they
  // are set up with the document's units.
  CResizeDialog::OnInitDialog();
  IModelDoc2* model = nullptr;
  if (qmtlvCvApp* app = GetTlvApp())
    if (CCvModelDoc* doc = app->GetActiveDoc()) model = doc->GetModelDoc2();
  m_SmallFaceEdit.Init(model, &m_SmallFaceSpin, m_ParamSmallFace, kTlvMinLength, 1, kTlvMaxLength, 1, kRangeMessage);
  m_SmallEdgeEdit.Init(model, &m_SmallEdgeSpin, m_ParamSmallEdge, kTlvMinLength, 1, kTlvMaxLength, 1, kRangeMessage);
  m_SliverFaceEdit.Init(model, &m_SliverFaceSpin, m_ParamSliverFace, kTlvMinLength, 1, kTlvMaxLength, 1,
                        kRangeMessage);
  // The limits must be in radians like the values: 0.0001 degrees becomes about 1.75e-6, and the
  // upper bound kInputPi stands for 180 degrees.
  const double minAngle = kTlvMinAngle * kInputPi / 180.0;
  m_KnifeVertexEdit.Init(model, &m_KnifeVertexSpin, m_ParamKnifeVertex * kInputPi / 180.0, minAngle, 1, kInputPi, 1,
                         kRangeMessage);
  m_KnifeEdgeEdit.Init(model, &m_KnifeEdgeSpin, m_ParamKnifeEdge * kInputPi / 180.0, minAngle, 1, kInputPi, 1,
                       kRangeMessage);
  // The edits' units hold their own reference on the document.
  if (model) model->Release();

  GetWindowText(m_strTitle);
  // FALSE sets the small icon of the window, not the big one.
  SetIcon(qmCvJpegUtils::LoadIconFromResources(kSmallIcon), FALSE);

  for (int id : {int(IDC_INSIGNIFICANT_GROUP), int(IDC_SHARP_ANGLES_GROUP), int(IDC_DISCONTINUITY_GROUP),
                 int(IDC_SMALL_EDGE_VALUE), int(IDC_SMALL_FACE_VALUE), int(IDC_SLIVER_FACE_VALUE),
                 int(IDC_KNIFE_EDGE_VALUE), int(IDC_KNIFE_VERTEX_VALUE)})
    Add(id, 0, 0, 1, 0);
  for (int id : {int(IDC_SMALL_EDGE_SPIN), int(IDC_SMALL_FACE_SPIN), int(IDC_SLIVER_FACE_SPIN),
                 int(IDC_KNIFE_EDGE_SPIN), int(IDC_KNIFE_VERTEX_SPIN)})
    Add(id, 1, 0, 1, 0);
  for (int id : {int(IDOK), int(IDCANCEL), int(IDC_DEFAULTS), int(IDHELP)}) Add(id, 0.5f, 0, 0.5f, 0);

  // The exchange in the base call ran before the edits had their units and ranges, so the values
  // are sent to the controls once more.
  UpdateData(FALSE);
  EnableRows();
  return TRUE;
}

// One routine serves both directions, chosen by m_bSaveAndValidate. The DDX_Control lines come
// first because the edits must be attached to their windows before ExchangeValue uses them; on
// later calls they find the controls attached and do nothing.
void qmtlvInputUI::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_SMALL_FACE_VALUE, m_SmallFaceEdit);
  DDX_Control(pDX, IDC_SMALL_EDGE_VALUE, m_SmallEdgeEdit);
  DDX_Control(pDX, IDC_SLIVER_FACE_VALUE, m_SliverFaceEdit);
  DDX_Control(pDX, IDC_KNIFE_VERTEX_VALUE, m_KnifeVertexEdit);
  DDX_Control(pDX, IDC_KNIFE_EDGE_VALUE, m_KnifeEdgeEdit);
  DDX_Control(pDX, IDC_SMALL_FACE_SPIN, m_SmallFaceSpin);
  DDX_Control(pDX, IDC_SMALL_EDGE_SPIN, m_SmallEdgeSpin);
  DDX_Control(pDX, IDC_SLIVER_FACE_SPIN, m_SliverFaceSpin);
  DDX_Control(pDX, IDC_KNIFE_VERTEX_SPIN, m_KnifeVertexSpin);
  DDX_Control(pDX, IDC_KNIFE_EDGE_SPIN, m_KnifeEdgeSpin);
  DDX_Check(pDX, IDC_KNIFE_EDGE, m_CheckKnifeEdge);
  DDX_Check(pDX, IDC_KNIFE_VERTEX, m_CheckKnifeVertex);
  DDX_Check(pDX, IDC_SLIVER_FACE, m_CheckSliverFace);
  DDX_Check(pDX, IDC_SMALL_EDGE, m_CheckSmallEdge);
  DDX_Check(pDX, IDC_SMALL_FACE, m_CheckSmallFace);
  DDX_Check(pDX, IDC_DISCONT_FACE, m_CheckDiscontFace);
  DDX_Check(pDX, IDC_DISCONT_EDGE, m_CheckDiscontEdge);
  m_SmallFaceEdit.ExchangeValue(pDX, &m_ParamSmallFace);
  m_SmallEdgeEdit.ExchangeValue(pDX, &m_ParamSmallEdge);
  m_SliverFaceEdit.ExchangeValue(pDX, &m_ParamSliverFace);
  // The angle edits hold radians; the dialog keeps degrees.
  double knifeVertex = m_ParamKnifeVertex * kInputPi / 180.0;
  double knifeEdge = m_ParamKnifeEdge * kInputPi / 180.0;
  m_KnifeVertexEdit.ExchangeValue(pDX, &knifeVertex);
  m_KnifeEdgeEdit.ExchangeValue(pDX, &knifeEdge);
  // The degrees are written back just when reading from the controls. Showing the dialog's values
  // therefore cannot shift them by rounding through radians. An edit holding 1.5708 radians is
  // stored as about 90 degrees.
  if (pDX->m_bSaveAndValidate) {
    m_ParamKnifeVertex = knifeVertex * 180.0 / kInputPi;
    m_ParamKnifeEdge = knifeEdge * 180.0 / kInputPi;
  }
}

void qmtlvInputUI::EnableRows() {
  struct Row {
    int flag;
    qmEdit& edit;
  };
  // Rebuilt on each call, because the flags are copied in while the edits are held by reference.
  const Row rows[] = {{m_CheckSmallFace, m_SmallFaceEdit},
                      {m_CheckSmallEdge, m_SmallEdgeEdit},
                      {m_CheckSliverFace, m_SliverFaceEdit},
                      {m_CheckKnifeVertex, m_KnifeVertexEdit},
                      {m_CheckKnifeEdge, m_KnifeEdgeEdit}};
  for (const Row& row : rows) {
    const bool on = row.flag == 1;
    // EnableWindow needs a real window, so an edit not yet attached to one is passed over.
    if (row.edit.GetSafeHwnd()) row.edit.EnableWindow(on ? TRUE : FALSE);
    row.edit.EnableSpin(on);
  }
}

void qmtlvInputUI::OnCheckRow() {
  // A click changes the button, not the member, so the flags must be fetched before EnableRows
  // looks at them. The check boxes are exchanged ahead of the edits, so the flags are up to date
  // even if the exchange then stops at an edit's value.
  UpdateData(TRUE);
  EnableRows();
}

// These two checks have no edit or spin control, so no row needs enabling afterwards.
void qmtlvInputUI::OnCheckOther() { UpdateData(TRUE); }

void qmtlvInputUI::OnDefaults() {
  // The members change first, then the controls, then the enabled state that follows from the
  // flags. The settings and the check selection stay as they are until OK.
  SetDefaults();
  UpdateData(FALSE);
  EnableRows();
}

void qmtlvInputUI::OnOK() {
  // A refused value keeps the dialog open with nothing stored.
  if (!UpdateData(TRUE)) return;
  const bool anyCheck = m_CheckKnifeEdge || m_CheckKnifeVertex || m_CheckSliverFace || m_CheckSmallEdge ||
                        m_CheckSmallFace || m_CheckDiscontFace || m_CheckDiscontEdge;
  // With all seven checks off there would be nothing to run, so OK has no effect and the dialog
  // stays open.
  if (!anyCheck) return;
  // EndDialog marks the modal loop to end and does not destroy the dialog at once, so the two
  // calls after it still work on valid members. They use what UpdateData fetched above, not the
  // controls.
  EndDialog(IDOK);
  WriteSettings();
  CopyToCheckSelection();
}

void qmtlvInputUI::OnHelp() {
  CHelpDispatcher::GetInstance()->ShowHelp(kHelpTopic, GetLanguageFilePath(kTlvStrHelpFile), 15);
}

BOOL qmtlvInputUI::OnHelpInfo(HELPINFO*) {
  OnHelp();
  // TRUE reports the F1 request as handled; it opens the same topic as the Help button.
  return TRUE;
}
