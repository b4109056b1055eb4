// The check input dialog: the seven check switches and the five thresholds of the geometry
// check in a modal, resizable dialog, read from and written to the tool's settings and the
// application's check selection. Lengths are kept in metres; angles are kept in degrees and
// shown by their edits in radians (the edits' unit shows them in the document's angle unit).
// The caller makes the tool's language library the current resource source for DoModal.
#pragma once

#include "controls/CResizeDialog.h"
#include "controls/qmCvAngleEdit.h"
#include "controls/qmCvLengthEdit.h"
#include "controls/qmSpinCtrl.h"

class qmtlvInputUI : public CResizeDialog {
  DECLARE_DYNAMIC(qmtlvInputUI)

 public:
  enum { IDD = 315 };
  enum {
    IDC_KNIFE_VERTEX = 179,
    IDC_SMALL_FACE = 180,
    IDC_SLIVER_FACE = 181,
    IDC_SMALL_EDGE = 182,
    IDC_KNIFE_EDGE = 183,
    IDC_DISCONT_FACE = 185,
    IDC_DISCONT_EDGE = 186,
    IDC_SMALL_FACE_VALUE = 159,
    IDC_SMALL_EDGE_VALUE = 380,
    IDC_SLIVER_FACE_VALUE = 379,
    IDC_KNIFE_VERTEX_VALUE = 382,
    IDC_KNIFE_EDGE_VALUE = 385,
    IDC_SLIVER_FACE_SPIN = 422,
    IDC_SMALL_FACE_SPIN = 423,
    IDC_SMALL_EDGE_SPIN = 424,
    IDC_KNIFE_EDGE_SPIN = 425,
    IDC_KNIFE_VERTEX_SPIN = 426,
    IDC_INSIGNIFICANT_GROUP = 427,
    IDC_SHARP_ANGLES_GROUP = 428,
    IDC_DISCONTINUITY_GROUP = 429,
    IDC_DEFAULTS = 388,
  };
  // The range message of the edits, the dialog's small icon and its help topic.
  static constexpr int kRangeMessage = 483;
  static constexpr UINT kSmallIcon = 327;
  static constexpr UINT kHelpTopic = 1032;

  explicit qmtlvInputUI(CWnd* parent = nullptr);
  ~qmtlvInputUI() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // All seven checks on, lengths 0.0001 m, angles 5 degrees.
  void SetDefaults();

  CString m_strTitle;
  qmCvLengthEdit m_SmallFaceEdit;
  qmCvLengthEdit m_SmallEdgeEdit;
  qmCvLengthEdit m_SliverFaceEdit;
  qmCvAngleEdit m_KnifeVertexEdit;
  qmCvAngleEdit m_KnifeEdgeEdit;
  qmSpinCtrl m_SmallFaceSpin;
  qmSpinCtrl m_SmallEdgeSpin;
  qmSpinCtrl m_SliverFaceSpin;
  qmSpinCtrl m_KnifeVertexSpin;
  qmSpinCtrl m_KnifeEdgeSpin;
  int m_CheckKnifeEdge = 1;
  int m_CheckKnifeVertex = 1;
  int m_CheckSliverFace = 1;
  int m_CheckSmallEdge = 1;
  int m_CheckSmallFace = 1;
  int m_CheckDiscontFace = 1;
  int m_CheckDiscontEdge = 1;
  double m_ParamSmallFace = 0.0001;
  double m_ParamSmallEdge = 0.0001;
  double m_ParamSliverFace = 0.0001;
  double m_ParamKnifeVertex = 5.0;
  double m_ParamKnifeEdge = 5.0;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnCheckRow();
  void OnCheckOther();
  void OnDefaults();
  void OnEditChange() {}
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);

  // Each threshold edit and its spin control enabled exactly when its check is on.
  void EnableRows();
  void ReadSettings();
  void WriteSettings();
  // Copies the switches and values into the application's check selection.
  void CopyToCheckSelection();
};
