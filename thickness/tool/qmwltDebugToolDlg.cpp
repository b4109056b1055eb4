/*
 * Shows how the analysis arrived at the thickness of a single facet, both drawn in the model view
 * and as text in two list boxes. ShowTriangle is the centre: it draws the picked and the chosen
 * facet, the geometry of the thickness method and then the whole body, and refills the lists. It
 * also stores the body, which ChooseTriangle needs to find a facet by its ids. Saving reads the
 * list boxes back, so the file holds the text on display. Positions are divided by 1000 for
 * drawing, but the lists show them undivided.
 */
#include "thickness/tool/qmwltDebugToolDlg.h"

#include <cmath>
#include <cstdio>

#include "framework/CResHandleScope.h"
#include "platform/gl/WinGl.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/win/FileWrites.h"
#include "platform/win/Files.h"
#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"

namespace {

// Null without an application or when the active document is of another type; the callers then do
// nothing.
qmwltCvDoc* ActiveThicknessDoc() {
  qmwltCvApp* app = GetWltApp();
  return app ? dynamic_cast<qmwltCvDoc*>(app->GetActiveDoc()) : nullptr;
}

// The host view of the active thickness document switched to a display state.
void SetActiveViewState(long state) {
  qmwltCvDoc* doc = ActiveThicknessDoc();
  IModelDoc* model = doc ? doc->GetModelDoc() : nullptr;
  IModelView* view = nullptr;
  if (!model || FAILED(model->GetActiveView(&view)) || !view) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  view->SetDisplayMode(state, &ok);
  // GetActiveView hands out a reference that the caller has to give back.
  view->Release();
}

void RedrawActiveDoc() {
  qmwltCvDoc* doc = ActiveThicknessDoc();
  if (IModelDoc* model = doc ? doc->GetModelDoc() : nullptr) model->GraphicsRedraw2();
}

// Material colours on the 0-255 scale, as the thickness display draws them.
void Material(double r, double g, double b, double a) {
  const GLfloat colour[4] = {GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a)};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
}

void Corners(qmtklLibFacet* facet, double p[3][3]) {
  qmtklLibVertex* const* v = facet->GetVertices();
  for (int k = 0; k < 3; ++k) v[k]->GetPosition(p[k]);
}

// Takes points already divided by 1000. It opens its own glBegin block, so it must not be called
// inside another one, and it leaves the material black, so callers set theirs again afterwards.
void DrawLine(const double a[3], const double b[3]) {
  glLineWidth(3.0f);
  Material(0, 0, 0, 1);
  glBegin(GL_LINES);
  glVertex3d(a[0], a[1], a[2]);
  glVertex3d(b[0], b[1], b[2]);
  glEnd();
}

// Half the length of the cross product of the two edges leaving b. With a = (3,0,0), b = (0,0,0)
// and c = (0,4,0) the product is (0,0,-12) and the area 6.
double TriangleArea(const double a[3], const double b[3], const double c[3]) {
  const double u[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  const double w[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

double FacetArea(qmtklLibFacet* facet) {
  double p[3][3];
  Corners(facet, p);
  return TriangleArea(p[0], p[1], p[2]);
}

// The sphere form of the thickness method: a thick-region analysis with corners at zero.
bool MidSurfaceForm() {
  qmwltCvApp* app = GetWltApp();
  const qmwltAnalysisParams* live = app ? app->GetAnalysisParams() : nullptr;
  return live && live->AnalysisType != 0 && live->CornersZeroThickness != 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(qmwltDebugToolDlg, CDialog)
  ON_WM_CLOSE()
  ON_BN_CLICKED(qmwltDebugToolDlg::IDC_SAVE, &qmwltDebugToolDlg::SaveTriangleData)
  ON_BN_CLICKED(qmwltDebugToolDlg::IDC_CHOOSE, &qmwltDebugToolDlg::ChooseTriangle)
  ON_BN_CLICKED(qmwltDebugToolDlg::IDC_CLEAR, &qmwltDebugToolDlg::ClearChosenTriangle)
END_MESSAGE_MAP()

qmwltDebugToolDlg::qmwltDebugToolDlg() : CDialog(IDD, nullptr) { SetActiveViewState(5); }

// The view goes to mode 2 whatever it showed before the constructor chose 5. The body and the
// chosen facet are only borrowed, so they are cleared and not deleted; the quadric is owned. The
// list boxes go before the dialog that contains them, each only if its window exists.
qmwltDebugToolDlg::~qmwltDebugToolDlg() {
  SetActiveViewState(2);
  if (m_pQuadric) gluDeleteQuadric(m_pQuadric);
  m_pQuadric = nullptr;
  m_pBody = nullptr;
  m_pChosenTriangle = nullptr;
  if (m_triangleList.GetSafeHwnd()) m_triangleList.DestroyWindow();
  if (m_algorithmList.GetSafeHwnd()) m_algorithmList.DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
}

void qmwltDebugToolDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_TRIANGLE_LIST, m_triangleList);
  DDX_Control(pDX, IDC_ALGORITHM_LIST, m_algorithmList);
  DDX_Check(pDX, IDC_ALGORITHM_GEOMETRY, m_bShowAlgorithm);
  DDX_Check(pDX, IDC_DRAW_EDGES, m_bDrawEdges);
  DDX_Check(pDX, IDC_SPHERE_CENTRES, m_bShowSphereCentres);
  DDX_Text(pDX, IDC_FACE_ID, m_nFaceId);
  DDX_Text(pDX, IDC_TRIANGLE_ID, m_nTriangleId);
}

CString qmwltDebugToolDlg::FormatNumber(double value) {
  CString text;
  text.Format("%8.4f", value);
  return text;
}

CString qmwltDebugToolDlg::FormatInt(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

// A null point gives an empty text, so the list line then shows its label alone.
CString qmwltDebugToolDlg::FormatPoint(const double* point) {
  CString text;
  if (point) text.Format("(%8.4f, %8.4f, %8.4f)", point[0], point[1], point[2]);
  return text;
}

// The facet's area divided by the largest area among the facets meeting at its three corners. An
// area of 2 beside a largest of 8 gives 0.25; the largest of the group gives 1. A facet whose
// unscaled value is -3 gives 0 without any measuring.
double qmwltDebugToolDlg::RelativeArea(qmtklLibFacet* facet) {
  if (facet->GetValueUnscaled() == -3.0) return 0.0;
  double largest = 0.0, own = 0.0;
  qmtklLibVertex* const* v = facet->GetVertices();
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < v[k]->GetFacetCount(); ++i) {
      qmtklLibFacet* around = v[k]->GetFacet(i);
      const double area = FacetArea(around);
      // A facet sharing two corners is visited twice, which does no harm to a maximum.
      largest = std::max(largest, area);
      if (around->GetId() == facet->GetId()) own = area;
    }
  // When all the areas around are practically zero the division would be meaningless, so 1 is
  // returned.
  return largest > 1e-9 ? own / largest : 1.0;
}

void qmwltDebugToolDlg::ShowTriangle(qmtklLibFacet* picked, qmtklLibBody* body) {
  if (!body) return;
  // The check boxes as they stand now (the edits are read only by the choose command).
  if (GetSafeHwnd()) {
    m_bShowAlgorithm = IsDlgButtonChecked(IDC_ALGORITHM_GEOMETRY) ? 1 : 0;
    m_bDrawEdges = IsDlgButtonChecked(IDC_DRAW_EDGES) ? 1 : 0;
    m_bShowSphereCentres = IsDlgButtonChecked(IDC_SPHERE_CENTRES) ? 1 : 0;
  }
  // The solid drawing comes before DrawAllFacets, because the part clear facets are blended with
  // what is already in the frame.
  if (picked) DrawTriangle(picked);
  if (m_pChosenTriangle) {
    DrawTriangle(m_pChosenTriangle);
    double centre[3];
    m_pChosenTriangle->GetCentroid(centre);
    for (double& c : centre) c /= 1000.0;
    const double origin[3] = {0.0, 0.0, 0.0};
    DrawLine(centre, origin);
  }
  // Must be set before DrawSphereCentres and DrawAllFacets, which read the member; DrawAllFacets
  // does so without a null test.
  m_pBody = body;
  const bool midSurface = MidSurfaceForm();
  if (picked) DrawAlgorithmGeometry(picked, midSurface);
  if (midSurface) DrawSphereCentres();
  DrawAllFacets();
  FillTriangleList(picked);
  FillAlgorithmList(picked);
}

void qmwltDebugToolDlg::DrawTriangle(qmtklLibFacet* facet) {
  double n[3], p[3][3];
  facet->GetNormal(n);
  Corners(facet, p);
  glNormal3d(n[0], n[1], n[2]);
  // In GL selection mode a hit reports this name, so the facet's id identifies it. The name has to
  // be loaded before glBegin, as GL does not allow it inside the block.
  glLoadName(GLuint(facet->GetId()));
  glBegin(GL_TRIANGLES);
  for (auto& corner : p) {
    Material(255, 255, 255, 1);
    glVertex3d(corner[0] / 1000.0, corner[1] / 1000.0, corner[2] / 1000.0);
  }
  glEnd();
}

// In the ray form a line joins the facet's centroid to the recorded hit point. In the sphere form
// the record's origin is drawn as a point and the sphere around its centre. Nothing is drawn while
// the check box is off or when the facet has no record.
void qmwltDebugToolDlg::DrawAlgorithmGeometry(qmtklLibFacet* facet, bool midSurface) {
  const qmtklFacetDetails* record = facet->GetDetails();
  if (!m_bShowAlgorithm || !record) return;
  if (!midSurface) {
    double centre[3];
    facet->GetCentroid(centre);
    const double a[3] = {centre[0] / 1000.0, centre[1] / 1000.0, centre[2] / 1000.0};
    const double b[3] = {record->hitPoint[0] / 1000.0, record->hitPoint[1] / 1000.0, record->hitPoint[2] / 1000.0};
    DrawLine(a, b);
    return;
  }
  Material(0, 0, 255, 1);
  glBegin(GL_POINTS);
  glVertex3d(record->origin[0] / 1000.0, record->origin[1] / 1000.0, record->origin[2] / 1000.0);
  glEnd();
  // One quadric is held at a time: the previous one is freed here and the last one by the
  // destructor.
  if (m_pQuadric) gluDeleteQuadric(m_pQuadric);
  m_pQuadric = gluNewQuadric();
  gluQuadricDrawStyle(m_pQuadric, GLU_FILL);
  // The recorded value is the sphere's diameter, so a value of 4 gives a radius of 0.002 in the
  // view.
  const double radius = record->value / 2.0 / 1000.0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0)
      Material(0, 0, 0, 0.99);
    else
      Material(0, 0, 255, 1);
    glPushMatrix();
    glTranslated(record->centre[0] / 1000.0, record->centre[1] / 1000.0, record->centre[2] / 1000.0);
    gluSphere(m_pQuadric, radius, 20, 20);
    glPopMatrix();
  }
}

void qmwltDebugToolDlg::DrawSphereCentres() {
  if (!m_bShowSphereCentres || !m_pBody) return;
  Material(0, 0, 0, 0.99);
  glBegin(GL_POINTS);
  for (int i = 0; i < m_pBody->GetFaceCount(); ++i) {
    qmtklLibFace* face = m_pBody->GetFace(i);
    // Facets without a record are passed over, so there may be fewer points than facets.
    for (int j = 0; j < face->GetFacetCount(); ++j)
      if (const qmtklFacetDetails* record = face->GetFacet(j)->GetDetails())
        glVertex3d(record->centre[0] / 1000.0, record->centre[1] / 1000.0, record->centre[2] / 1000.0);
  }
  glEnd();
}

void qmwltDebugToolDlg::DrawAllFacets() {
  // The facets are drawn part clear over the geometry drawn before them; the blend function is
  // set here, not left to what an earlier drawing of the frame set.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (int i = 0; i < m_pBody->GetFaceCount(); ++i) {
    qmtklLibFace* face = m_pBody->GetFace(i);
    for (int j = 0; j < face->GetFacetCount(); ++j) {
      qmtklLibFacet* facet = face->GetFacet(j);
      double n[3], p[3][3];
      facet->GetNormal(n);
      Corners(facet, p);
      for (auto& corner : p)
        for (double& c : corner) c /= 1000.0;
      // The user data is read as three packed colours, one for each corner; a facet without it is
      // drawn black.
      const int* colours = static_cast<const int*>(facet->GetUserData());
      // The edges are drawn here because DrawLine has its own glBegin block and cannot run inside
      // the triangle's.
      if (m_bDrawEdges)
        for (int k = 0; k < 3; ++k) DrawLine(p[k], p[(k + 1) % 3]);
      glNormal3d(n[0], n[1], n[2]);
      glLoadName(GLuint(facet->GetId()));
      glBegin(GL_TRIANGLES);
      // The corners go out in reverse winding; k also picks the colour, so each corner keeps its
      // own.
      for (int k : {0, 2, 1}) {
        const int c = colours ? colours[k] : 0;
        // With the edges on, the result colours give way to an opaque grey. Otherwise the lowest
        // byte is red, then green, then blue: 0xFF8040 gives red 64, green 128 and blue 255.
        if (m_bDrawEdges)
          Material(200, 200, 200, 1);
        else
          Material(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0.65);
        glVertex3d(p[k][0], p[k][1], p[k][2]);
      }
      glEnd();
    }
  }
  glDisable(GL_BLEND);
}

// Without a pick the list is left as it is, so the details of the last picked facet stay readable
// and can still be saved.
void qmwltDebugToolDlg::FillTriangleList(qmtklLibFacet* facet) {
  if (!facet || !m_triangleList.GetSafeHwnd()) return;
  m_triangleList.ResetContent();
  qmtklLibFace* face = facet->GetFace();
  double p[3][3], centre[3], n[3];
  Corners(facet, p);
  for (int k = 0; k < 3; ++k) centre[k] = (p[0][k] + p[1][k] + p[2][k]) / 3.0;
  facet->GetNormal(n);
  m_triangleList.AddString("Triangle ID: " + FormatInt(facet->GetId()));
  // A facet without a face, or a face without a body, is listed with the id 0.
  m_triangleList.AddString("Face ID: " + FormatInt(face ? face->GetId() : 0));
  m_triangleList.AddString("Body ID: " + FormatInt(face && face->GetBody() ? face->GetBody()->GetId() : 0));
  for (auto& corner : p) m_triangleList.AddString("Vertex: " + FormatPoint(corner));
  m_triangleList.AddString("CG: " + FormatPoint(centre));
  m_triangleList.AddString("Normal: " + FormatPoint(n));
  m_triangleList.AddString("Area: " + FormatNumber(TriangleArea(p[0], p[1], p[2])));
  m_triangleList.AddString("Relative Area: " + FormatNumber(RelativeArea(facet)));
}

void qmwltDebugToolDlg::FillAlgorithmList(qmtklLibFacet* facet) {
  if (!facet || !m_algorithmList.GetSafeHwnd()) return;
  m_algorithmList.ResetContent();
  const qmtklFacetDetails* record = facet->GetDetails();
  // The list has already been emptied, so a facet without a record does not show the previous
  // facet's figures.
  if (!record) return;
  if (!MidSurfaceForm()) {
    m_algorithmList.AddString("Algorithm: Multi-Ray");
    m_algorithmList.AddString("Hit-Point: " + FormatPoint(record->hitPoint));
    m_algorithmList.AddString("Thickness: " + FormatNumber(record->value));
    m_algorithmList.AddString("Angle: " + FormatNumber(record->angle));
  } else {
    m_algorithmList.AddString("Algorithm: Mid-Surface");
    m_algorithmList.AddString("Diameter: " + FormatNumber(record->value));
    m_algorithmList.AddString("Center: " + FormatPoint(record->centre));
  }
}

// A list whose window does not exist adds no lines, which leaves only its heading.
CString qmwltDebugToolDlg::GetTriangleDataText() {
  CString text = "Selected Triangle Details:\n--------------------------\n";
  CString line;
  for (int i = 0; m_triangleList.GetSafeHwnd() && i < m_triangleList.GetCount(); ++i) {
    m_triangleList.GetText(i, line);
    text += line + "\n";
  }
  text += "\n\nAlgorithm Related Details:\n--------------------------\n";
  for (int i = 0; m_algorithmList.GetSafeHwnd() && i < m_algorithmList.GetCount(); ++i) {
    m_algorithmList.GetText(i, line);
    text += line + "\n";
  }
  return text;
}

void qmwltDebugToolDlg::SaveTriangleData() {
  const CString text = GetTriangleDataText();
  CString path;
  {
    CResHandleScope scope;
    // A save dialog: the file is made when it does not exist yet, and the user is asked before
    // an existing one is overwritten.
    CFileDialog dialog(FALSE, "txt", "TriangleData", OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_LONGNAMES,
                       "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|", this);
    // Cancelling leaves before anything is written.
    if (dialog.DoModal() != IDOK) return;
    path = dialog.GetPathName();
  }
  halvory::platform::WriteWholeFile(path, text.GetString(), std::size_t(text.GetLength()), CREATE_ALWAYS);
}

// Needs a body from an earlier ShowTriangle. The triangle id is looked up within the given face
// only, and when either id is not found the earlier choice stays.
void qmwltDebugToolDlg::ChooseTriangle() {
  if (!m_pBody) return;
  if (GetSafeHwnd()) UpdateData(TRUE);
  qmtklLibFace* face = m_pBody->FindFace(m_nFaceId);
  qmtklLibFacet* facet = face ? face->FindFacet(m_nTriangleId) : nullptr;
  if (!facet) return;
  m_pChosenTriangle = facet;
  RedrawActiveDoc();
}

// Ends only the lasting choice; the lists keep their text until another facet is shown.
void qmwltDebugToolDlg::ClearChosenTriangle() {
  m_pChosenTriangle = nullptr;
  RedrawActiveDoc();
}
