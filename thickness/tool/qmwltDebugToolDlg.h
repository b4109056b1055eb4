// A developer window for single triangles of the analysed kernel body: in every paint of the
// thickness display it draws the triangle under the mouse, a triangle chosen by its ids, what
// the thickness method found there and every facet in its colours, and lists the picked
// triangle's details; the lists can be saved as text. It exists only when the debug switch
// file asks for it, beside the thickness page.
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/mfc/Controls.h"

class qmtklLibFacet;
class qmtklLibBody;
struct GLUquadric;

class qmwltDebugToolDlg : public CDialog {
 public:
  enum {
    IDD = 131,
    IDC_ALGORITHM_LIST = 1000,
    IDC_TRIANGLE_LIST = 1001,
    IDC_FACE_ID = 1006,
    IDC_TRIANGLE_ID = 1007,
    IDC_CHOOSE = 1008,
    IDC_CLEAR = 1009,
    IDC_DRAW_EDGES = 1010,
    IDC_ALGORITHM_GEOMETRY = 1011,
    IDC_SPHERE_CENTRES = 1012,
    IDC_SAVE = 430,
  };

  // Switches the active thickness document's view to the shaded state.
  qmwltDebugToolDlg();
  // Back to the wireframe state; the sphere object goes.
  ~qmwltDebugToolDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;
  // Esc leaves the window open.
  void OnCancel() override {}

  // Draws and lists what belongs to the picked facet (null: nothing is picked) of the body.
  void ShowTriangle(qmtklLibFacet* picked, qmtklLibBody* body);
  void SaveTriangleData();
  void ChooseTriangle();
  void ClearChosenTriangle();

  // The text the save writes.
  CString GetTriangleDataText();
  qmtklLibFacet* GetChosenTriangle() const { return m_pChosenTriangle; }

  static CString FormatNumber(double value);
  static CString FormatInt(int value);
  // An absent point (null) gives an empty text.
  static CString FormatPoint(const double* point);
  // The facet's area divided by the largest area among the facets around its corners; 0 for a
  // sliver, 1 when that largest area is not above 1e-9.
  static double RelativeArea(qmtklLibFacet* facet);

  CListBox m_triangleList;
  CListBox m_algorithmList;
  GLUquadric* m_pQuadric = nullptr;
  int m_bShowAlgorithm = 0;
  int m_bDrawEdges = 0;
  int m_bShowSphereCentres = 0;
  qmtklLibBody* m_pBody = nullptr;
  qmtklLibFacet* m_pChosenTriangle = nullptr;
  int m_nFaceId = 1;
  int m_nTriangleId = 1;

 protected:
  void OnClose() {}
  void FillTriangleList(qmtklLibFacet* facet);
  void FillAlgorithmList(qmtklLibFacet* facet);
  void DrawTriangle(qmtklLibFacet* facet);
  void DrawAlgorithmGeometry(qmtklLibFacet* facet, bool midSurface);
  void DrawSphereCentres();
  void DrawAllFacets();
  DECLARE_MESSAGE_MAP()
};
