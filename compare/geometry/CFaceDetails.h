// The face details dialog (template 129): the two faces of a changed pair side by side, each
// with its number, perimeter, area, loop and edge counts and a list of its surface's kind and
// parameters. Selecting a row in one list selects the row of the same index in the other.
#pragma once

#include "controls/CResizeDialog.h"
#include "platform/mfc/Controls.h"

class qmnvtCvFace;

class CFaceDetails : public CResizeDialog {
 public:
  enum { IDD = 129 };
  enum : int {
    IDC_FACE1_CAPTION = 1069,
    IDC_FACE2_CAPTION = 1070,
    IDC_FACE1_PERIMETER = 1047,
    IDC_FACE2_PERIMETER = 1054,
    IDC_FACE1_AREA = 1048,
    IDC_FACE2_AREA = 1055,
    IDC_FACE1_LOOPS = 1051,
    IDC_FACE2_LOOPS = 1058,
    IDC_FACE1_EDGES = 1052,
    IDC_FACE2_EDGES = 1059,
    IDC_FACE1_LIST = 1072,
    IDC_FACE2_LIST = 1073,
  };

  // Either face may be null: the dialog then shows zeros and empty texts.
  CFaceDetails(const CString& title, qmnvtCvFace* face1, qmnvtCvFace* face2);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CListBox& GetList(int side) { return side == 0 ? m_list1 : m_list2; }

  DECLARE_MESSAGE_MAP()

 protected:
  void OnSelChangeList1();
  void OnSelChangeList2();
  void OnSize(UINT type, int cx, int cy);

 private:
  // The list's widest row as its horizontal extent, when wider than the present one; row 0
  // selected.
  void FitList(CListBox& list);

  CListBox m_list2;
  CListBox m_list1;
  int m_edges1 = 0, m_edges2 = 0, m_loops1 = 0, m_loops2 = 0;
  CString m_caption1, m_caption2;
  CString m_titleText;
  qmnvtCvFace* m_face1;
  qmnvtCvFace* m_face2;
};
