/*
 * Fills a dialog that shows two faces side by side. OnInitDialog lets a local CFacePairDetails
 * compute both faces, puts its texts and counts into the controls and turns each face's surface
 * into list rows, so nothing of the computation outlives the call. The list controls are attached
 * through DoDataExchange during the base class's OnInitDialog, so that call has to come before the
 * lists are used. Afterwards the two lists merely follow each other's selection and are redrawn on
 * resizing.
 */
#include "compare/geometry/CFaceDetails.h"

#include <algorithm>
#include <vector>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CFacePairDetails.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ISurface.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/Icon.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr int kFdCaption = 161;
constexpr UINT kFdSmallIcon = 154;

// The message must hold three floating-point placeholders, since the values go in as plain
// variable arguments.
CString FdFormat3(int message, const double* v) {
  CString text;
  text.Format(LoadResString(message).GetString(), v[0], v[1], v[2]);
  return text;
}

CString FdFormatText(int message, const CString& value) {
  CString text;
  text.Format(LoadResString(message).GetString(), value.GetString());
  return text;
}

// The rows of a face's list: its kind's name, then its parameters by kind.
std::vector<CString> FdRows(const CFacePairDetails::Face& f) {
  // The kind's name is added even when empty, so the list has at least one row for FitList to
  // select. Rows by kind: plane 2, sphere 3, cylinder 4, cone and torus 5; other kinds have the
  // name alone.
  std::vector<CString> rows{f.surfaceTypeName};
  switch (f.surfaceType) {
    case HOST_SURFACE_PLANE:
      rows.push_back(FdFormat3(259, f.plane));
      break;
    case HOST_SURFACE_CYLINDER:
      rows.push_back(FdFormat3(261, f.cylinder));
      // The array holds the origin in 0 to 2 and the axis in 3 to 5, so adding 3 passes the axis.
      rows.push_back(FdFormat3(262, f.cylinder + 3));
      rows.push_back(FdFormatText(263, f.cylinderRadiusText));
      break;
    case HOST_SURFACE_CONE:
      rows.push_back(FdFormat3(261, f.cone));
      rows.push_back(FdFormat3(262, f.cone + 3));
      rows.push_back(FdFormatText(263, f.coneRadiusText));
      rows.push_back(FdFormatText(264, f.coneAngleText));
      break;
    case HOST_SURFACE_SPHERE:
      rows.push_back(FdFormat3(265, f.sphere));
      rows.push_back(FdFormatText(263, f.sphereRadiusText));
      break;
    case HOST_SURFACE_TORUS:
      rows.push_back(FdFormat3(265, f.torus));
      rows.push_back(FdFormat3(262, f.torus + 3));
      rows.push_back(FdFormatText(266, f.torusMajorText));
      rows.push_back(FdFormatText(267, f.torusMinorText));
      break;
    default:
      break;
  }
  return rows;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFaceDetails, CResizeDialog)
  ON_LBN_SELCHANGE(CFaceDetails::IDC_FACE1_LIST, &CFaceDetails::OnSelChangeList1)
  ON_LBN_SELCHANGE(CFaceDetails::IDC_FACE2_LIST, &CFaceDetails::OnSelChangeList2)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CFaceDetails::CFaceDetails(const CString& title, qmnvtCvFace* face1, qmnvtCvFace* face2)
    : CResizeDialog(IDD, nullptr, 0), m_titleText(title), m_face1(face1), m_face2(face2) {}

void CFaceDetails::DoDataExchange(CDataExchange* pDX) {
  CResizeDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FACE2_LIST, m_list2);
  DDX_Control(pDX, IDC_FACE1_LIST, m_list1);
  DDX_Text(pDX, IDC_FACE1_EDGES, m_edges1);
  DDX_Text(pDX, IDC_FACE2_EDGES, m_edges2);
  DDX_Text(pDX, IDC_FACE1_LOOPS, m_loops1);
  DDX_Text(pDX, IDC_FACE2_LOOPS, m_loops2);
  DDX_Text(pDX, IDC_FACE1_CAPTION, m_caption1);
  DDX_Text(pDX, IDC_FACE2_CAPTION, m_caption2);
}

BOOL CFaceDetails::OnInitDialog() {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  CResizeDialog::OnInitDialog();
  if (m_pTheApp)
    if (HINSTANCE module = AfxFindResourceHandle(kFdSmallIcon, ResourceKind::Icon))
      SetIcon(LoadIcon(module, kFdSmallIcon), FALSE);
  const struct {
    int id;
    // Fractions are shares of the dialog's growth, not positions: the OK button has 0.5 for both
    // left and right, so it keeps its width and moves by half of the added width. The left list's
    // right edge takes 0.5 and its bottom 1.
    float left, top, right, bottom;
  } layout[] = {
      {IDC_FACE1_CAPTION, 0, 0, 0.5f, 0}, {IDC_FACE2_CAPTION, 0.5f, 0, 1, 0}, {IDC_FACE1_PERIMETER, 0, 0, 0.5f, 0},
      {IDC_FACE2_PERIMETER, 0.5f, 0, 1, 0}, {IDC_FACE1_AREA, 0, 0, 0.5f, 0}, {IDC_FACE2_AREA, 0.5f, 0, 1, 0},
      {IDC_FACE1_LOOPS, 0, 0, 0.5f, 0}, {IDC_FACE2_LOOPS, 0.5f, 0, 1, 0}, {IDC_FACE1_EDGES, 0, 0, 0.5f, 0},
      {IDC_FACE2_EDGES, 0.5f, 0, 1, 0}, {IDC_FACE1_LIST, 0, 0, 0.5f, 1}, {IDC_FACE2_LIST, 0.5f, 0, 1, 1},
      {1117, 0, 0, 1, 0}, {1118, 0, 0, 1, 1}, {1119, 0.5f, 0, 1, 0}, {1130, 0.5f, 0, 1, 0}, {IDOK, 0.5f, 1, 0.5f, 1},
  };
  for (const auto& l : layout) Add(l.id, l.left, l.top, l.right, l.bottom);
  m_list1.ResetContent();
  m_list2.ResetContent();
  SetWindowText(LoadResString(kFdCaption) + m_titleText);

  CFacePairDetails details;
  details.Compute(m_face1, m_face2);
  const CFacePairDetails::Face& a = details.face[0];
  const CFacePairDetails::Face& b = details.face[1];
  m_caption1.Format(LoadResString(kFpdFace1Caption).GetString(), a.id);
  m_caption2.Format(LoadResString(kFpdFace2Caption).GetString(), b.id);
  SetDlgItemText(IDC_FACE1_PERIMETER, a.perimeterText);
  SetDlgItemText(IDC_FACE2_PERIMETER, b.perimeterText);
  SetDlgItemText(IDC_FACE1_AREA, a.areaText);
  SetDlgItemText(IDC_FACE2_AREA, b.areaText);
  m_loops1 = a.loopCount;
  m_loops2 = b.loopCount;
  m_edges1 = a.edgeCount;
  m_edges2 = b.edgeCount;
  // Sends the captions and the loop and edge counts from the members to the controls; perimeter
  // and area have no member and were written directly above.
  UpdateData(FALSE);
  for (const CString& row : FdRows(a)) m_list1.AddString(row);
  FitList(m_list1);
  for (const CString& row : FdRows(b)) m_list2.AddString(row);
  FitList(m_list2);
  return TRUE;
}

void CFaceDetails::FitList(CListBox& list) {
  int widest = 0;
  if (CDC* dc = list.GetDC()) {
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      widest = std::max(widest, int(dc->GetTextExtent(text).cx));
    }
    list.ReleaseDC(dc);
  }
  // A list box does not work out its scroll width itself. The extent can just grow: with a widest
  // row of 180, an extent of 100 becomes 180 and one of 240 stays.
  if (widest > list.GetHorizontalExtent()) list.SetHorizontalExtent(widest);
  list.SetCurSel(0);
}

// SetCurSel sends no selection notification, so the two handlers do not call each other in a
// circle.
void CFaceDetails::OnSelChangeList1() { m_list2.SetCurSel(m_list1.GetCurSel()); }

void CFaceDetails::OnSelChangeList2() { m_list1.SetCurSel(m_list2.GetCurSel()); }

void CFaceDetails::OnSize(UINT type, int cx, int cy) {
  CResizeDialog::OnSize(type, cx, cy);
  // WM_SIZE can arrive before the lists are attached to their windows, hence the handle test.
  for (CListBox* list : {&m_list1, &m_list2})
    if (list->GetSafeHwnd()) {
      list->Invalidate(TRUE);
      list->UpdateWindow();
    }
}
