/*
 * Colours the facets of the analysed body by wall thickness, paints them with OpenGL and finds the
 * facet under a requested point. UpdateColors has to run after an analysis or a change of the
 * colour parameters: it stores three packed corner colours in a facet's user data, and DrawFacets
 * only reads them back. RequestPick merely notes the point; the next Draw runs the selection pass
 * and turns the name found into a facet, whose thickness DrawPickedValue then writes. Kernel
 * values and positions are in millimetres, parameters and drawn coordinates in metres, hence the
 * factors of 1000.
 */
#include "thickness/tool/qmwltRenderer.h"

#include <GL/gl.h>

#include <cstdint>
#include <cwchar>
#include <vector>

#include "platform/gl/WinGl.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/CWnd.h"
#include "thickness/kernel/qmtklColorMap.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltPageHolder.h"

int g_wltSeeThrough = 0;

namespace {

// Tolerance in millimetres at the range limits, so that a value equal to the target counts neither
// as thin nor as thick.
constexpr double kEps = 1e-9;
// Counted in GLuint elements, not bytes. A hit record takes four here, so 250 hits fit.
constexpr int kSelectBufferSize = 1000;

const qmwltAnalysisParams* LiveParams() {
  qmwltCvApp* app = GetWltApp();
  return app ? app->GetAnalysisParams() : nullptr;
}

long ColorRef(const double rgb[3]) {
  // Red goes into the low byte: 255, 128, 0 packs to 0x0080FF.
  return long(int(rgb[0]) & 0xFF) | long(int(rgb[1]) & 0xFF) << 8 | long(int(rgb[2]) & 0xFF) << 16;
}

// The see-through value of a vertex: the eighth appearance value of its face (0 opaque).
double* SeeThroughOf(qmtklLibVertex* vertex) {
  auto* values = static_cast<double*>(vertex ? vertex->GetUserData() : nullptr);
  return values ? &values[7] : nullptr;
}

}  // namespace

qmwltRenderer::qmwltRenderer(qmwltCvDoc* doc, qmwltgrView* view)
    : m_pDoc(doc), m_pColorMap(new qmtklColorMap), m_pView(view) {}

qmwltRenderer::~qmwltRenderer() { delete m_pColorMap; }

void qmwltRenderer::RequestPick(long long point) {
  m_bPick = true;
  // The cast through a signed 32-bit value keeps a negative coordinate negative.
  // 0x000000C800000064 gives x 100 and y 200.
  m_nPickX = int(std::int32_t(point & 0xFFFFFFFFLL));
  m_nPickY = int(std::int32_t((point >> 32) & 0xFFFFFFFFLL));
}

void qmwltRenderer::ClearPick() {
  m_bPick = false;
  m_nPickX = m_nPickY = 0;
  m_nPickedName = -1;
  m_pPickedFacet = nullptr;
}

// With a target of 0.002 m and a limit of 0.005 m a thick analysis gives 2 to 5, or 2 to 4.2 when
// the largest value found is 4.2. Otherwise the range runs from the smallest value found to 2.
// Both ends stay 0 without parameters or a runner.
void qmwltRenderer::ScaleRange(double& low, double& high) const {
  low = high = 0.0;
  const qmwltAnalysisParams* p = LiveParams();
  qmwltAnalysisRunner* runner = m_pDoc ? m_pDoc->GetRunner() : nullptr;
  if (!p || !runner) return;
  double minimum = 0.0, maximum = 0.0;
  runner->GetRange(minimum, maximum);
  if (p->AnalysisType == 1) {
    low = 1000.0 * p->TargetThickness;
    high = 1000.0 * p->ThickRegionLimit;
    if (high > maximum + kEps) high = maximum;
  } else {
    low = minimum;
    high = 1000.0 * p->TargetThickness;
  }
}

bool qmwltRenderer::InRange(double v) const {
  const qmwltAnalysisParams* p = LiveParams();
  // The negated test turns away NaN as well as the negative values that mark a facet without a
  // thickness; 0 itself is still accepted.
  if (!p || !(v > -kEps)) return false;
  const double target = 1000.0 * p->TargetThickness;
  if (p->AnalysisType == 0) return v < target - kEps;
  if (p->AnalysisType == 1) return target + kEps < v && v < 1000.0 * p->ThickRegionLimit + kEps;
  return false;
}

double qmwltRenderer::VertexValue(qmtklLibVertex* vertex) const {
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < vertex->GetFacetCount(); ++i) {
    const qmtklLibFacet* f = vertex->GetFacet(i);
    const double t = f ? f->GetValue() : -1.0;
    if (t >= 0.0 && InRange(t)) {
      sum += t;
      ++count;
    }
  }
  const qmwltAnalysisParams* p = LiveParams();
  return count > 0 ? sum / count : (p ? 1000.0 * p->TargetThickness : 0.0);
}

void qmwltRenderer::SetUpColorMap() {
  const qmwltAnalysisParams* p = LiveParams();
  if (!p) return;
  double low = 0.0, high = 0.0;
  ScaleRange(low, high);
  if (p->FullColorRange) {
    m_pColorMap->mode = 0;
    m_pColorMap->SetRange(low, high);
    m_pColorMap->SetHslParameters(0.0, 135.0, 255.0, 100.0);
    // The target is the top of a thin analysis's range but the bottom of a thick one's, so the
    // direction of the map differs between the two.
    m_pColorMap->reverse = p->AnalysisType == 0 ? 1 : 0;
  } else {
    m_pColorMap->mode = 1;
    m_pColorMap->reverse = p->AnalysisType == 0 ? 1 : 0;
    m_pColorMap->SetRange(low, high);
    const long extreme = p->AnalysisType == 0 ? p->MinimumThicknessColor : p->ThickRegionThicknessColor;
    const long target = p->TargetThicknessColor;
    m_pColorMap->SetRgbEnds(target & 0xFF, (target >> 8) & 0xFF, (target >> 16) & 0xFF, extreme & 0xFF,
                            (extreme >> 8) & 0xFF, (extreme >> 16) & 0xFF);
  }
}

// Corners start in the default colour and take a map colour only where a value allows it. Thin
// analysis, target 2 mm, corner values 1.25, 2.0, 2.0: a facet of 3.0 colours just its first
// corner, while a facet of -1.0 uses 1.25 at all three. A facet whose own value is in range
// colours every corner, since it counts in each corner's average itself.
void qmwltRenderer::ColorFacet(qmtklLibFacet* facet) {
  const qmwltAnalysisParams* p = LiveParams();
  int* record = static_cast<int*>(facet->GetUserData());
  if (!p || !record) return;
  double colours[3][3];
  for (auto& c : colours)
    for (int k = 0; k < 3; ++k) c[k] = m_dDefault[k];
  double values[3];
  for (int k = 0; k < 3; ++k) values[k] = VertexValue(facet->GetVertices()[k]);
  double low = 0.0, high = 0.0;
  m_pColorMap->GetRange(low, high);
  auto snap = [&] {
    if (!p->DiscreteColorBand || !m_pDoc) return;
    for (double& v : values) v = m_pDoc->SnapToBand(low, high, v);
  };
  const double own = facet->GetValue();
  if (InRange(own)) {
    snap();
    for (int k = 0; k < 3; ++k) m_pColorMap->GetColor(values[k], colours[k][0], colours[k][1], colours[k][2]);
  } else {
    if (own < -kEps) {
      // No thickness of its own: the corners outside the range take the last in-range
      // corner's value.
      double substitute = -2.0;
      for (double v : values)
        if (InRange(v)) substitute = v;
      for (double& v : values)
        if (!InRange(v)) v = substitute;
    }
    snap();
    for (int k = 0; k < 3; ++k)
      if (InRange(values[k])) m_pColorMap->GetColor(values[k], colours[k][0], colours[k][1], colours[k][2]);
  }
  for (int k = 0; k < 3; ++k) record[k] = int(ColorRef(colours[k]));
}

void qmwltRenderer::UpdateColors() {
  qmwltAnalysisRunner* runner = m_pDoc ? m_pDoc->GetRunner() : nullptr;
  const qmwltAnalysisParams* p = LiveParams();
  if (!runner || !runner->GetKernelBody() || !p) return;
  // The default colour and the map have to be set before the loop, because ColorFacet reads both.
  m_dDefault[0] = p->TargetThicknessColor & 0xFF;
  m_dDefault[1] = (p->TargetThicknessColor >> 8) & 0xFF;
  m_dDefault[2] = (p->TargetThicknessColor >> 16) & 0xFF;
  SetUpColorMap();
  qmtklLibBody* body = runner->GetKernelBody();
  for (int i = 0; i < body->GetFaceCount(); ++i) {
    qmtklLibFace* face = body->GetFace(i);
    for (int j = 0; face && j < face->GetFacetCount(); ++j) ColorFacet(face->GetFacet(j));
  }
}

void qmwltRenderer::Draw(long, long, long) {
  qmwltAnalysisRunner* runner = m_pDoc ? m_pDoc->GetRunner() : nullptr;
  qmwltCvApp* app = GetWltApp();
  auto* active = app ? dynamic_cast<qmwltCvDoc*>(app->GetActiveDoc()) : nullptr;
  // A status of 0 on the active document suppresses the painting. A pick request is not lost by
  // this return; it waits for a later paint.
  if (!runner || !active || active->GetStatus() == 0 || !runner->GetKernelBody()) return;
  // The pick goes first. Pick calls Draw again in selection mode and clears m_bPick beforehand, so
  // the inner call goes straight on to the painting and does not recurse.
  if (m_bPick) {
    Pick();
    m_pPickedFacet = m_nPickedName >= 0 ? runner->FindFacet(m_nPickedName) : nullptr;
  }
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  // Only the depth buffer is cleared: the host's picture stays, its depths no longer hide the
  // facets, and opaque facets still hide one another.
  glClear(GL_DEPTH_BUFFER_BIT);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  bool blend = false;
  IModelView* view = nullptr;
  if (IModelDoc* model = m_pDoc->GetModelDoc(); model && SUCCEEDED(model->GetActiveView(&view)) && view) {
    for (long state : {3L, 4L, 5L}) {
      VARIANT_BOOL set = VARIANT_FALSE;
      if (SUCCEEDED(view->GetDisplayState(state, &set)) && set) blend = true;
    }
    view->Release();
  }
  if (blend) glEnable(GL_BLEND);
  if (qmwltPageHolder* holder = m_pDoc->GetPageHolder()) holder->ForwardPickedFacet(m_pPickedFacet, runner->GetKernelBody());
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DrawFacets();
  if (blend) glDisable(GL_BLEND);
}

void qmwltRenderer::DrawFacets() {
  qmtklLibBody* body = m_pDoc->GetRunner()->GetKernelBody();
  for (int i = 0; i < body->GetFaceCount(); ++i) {
    qmtklLibFace* face = body->GetFace(i);
    for (int j = 0; face && j < face->GetFacetCount(); ++j) {
      qmtklLibFacet* facet = face->GetFacet(j);
      double n[3];
      facet->GetNormal(n);
      qmtklLibVertex* const* v = facet->GetVertices();
      double p[3][3];
      for (int k = 0; k < 3; ++k) {
        v[k]->GetPosition(p[k]);
        for (double& c : p[k]) c /= 1000.0;
      }
      double* seeThrough = SeeThroughOf(v[0]);
      double t = seeThrough ? *seeThrough : 0.0;
      // The see-through state is set first, and the next test takes it back for an opaque facet or
      // when the switch is off. A facet with value 0 is therefore drawn solid even with the switch
      // on.
      if (t <= 1.0 && g_wltSeeThrough == 1) {
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glEnable(GL_CULL_FACE);
      }
      if (t < 0.01 || g_wltSeeThrough == 0) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
      }
      // The cap keeps the opacity, 1.0 - t, at 0.05 or more, so a blended facet never vanishes. It
      // is written back to the vertex's data, so later readers of that value find 0.95 too.
      if (t > 0.95) {
        t = 0.95;
        if (seeThrough) *seeThrough = t;
      }
      const int* record = static_cast<const int*>(facet->GetUserData());
      glNormal3f(float(n[0]), float(n[1]), float(n[2]));
      // Has to stand outside glBegin and glEnd. It takes effect only in selection mode, where the
      // facet's id becomes the name in the hit record.
      glLoadName(GLuint(facet->GetId()));
      glBegin(GL_TRIANGLES);
      // The kernel's corners in the opposite turn: 0, 2, 1.
      for (int k : {0, 2, 1}) {
        const int c = record ? record[k] : 0;
        // Colours on the 0-255 scale: the analysis lights' small intensities scale them back.
        const GLfloat material[4] = {GLfloat(c & 0xFF), GLfloat((c >> 8) & 0xFF), GLfloat((c >> 16) & 0xFF),
                                     GLfloat(1.0 - t)};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
        glVertex3f(float(p[k][0]), float(p[k][1]), float(p[k][2]));
      }
      glEnd();
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
  }
}

// Repeats the painting in selection mode through a window of one pixel and keeps the name of the
// nearest hit. Selection makes no depth test, so facets hidden behind others report hits too and
// the records have to be compared.
void qmwltRenderer::Pick() {
  m_bPick = false;
  GLuint buffer[kSelectBufferSize];
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glSelectBuffer(kSelectBufferSize, buffer);
  glRenderMode(GL_SELECT);
  glInitNames();
  // glLoadName needs a name already on the stack to replace. This one reads back as -1, the mark
  // for no pick.
  glPushName(GLuint(-1));
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  // The pick matrix must be applied after the host's projection, so it is loaded first and the
  // saved projection multiplied onto it. Window y runs down and OpenGL's runs up: in a viewport
  // 600 high, y 200 becomes 400.
  glLoadIdentity();
  gluPickMatrix(m_nPickX, viewport[3] - m_nPickY, 1, 1, viewport);
  glMultMatrixd(projection);
  glMatrixMode(GL_MODELVIEW);
  Draw(0, 0, 0);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glFlush();
  // Leaving selection mode returns the number of hit records, or -1 when the buffer overflowed. In
  // that case the loop below does not run and nothing is picked.
  const GLint hits = glRenderMode(GL_RENDER);
  glMatrixMode(GL_MODELVIEW);
  m_nPickedName = -1;
  m_pPickedFacet = nullptr;
  GLuint nearest = 0;
  // A record holds the name count, the smallest depth, the largest depth and, with one name on the
  // stack, that name. On equal depths the earlier facet stays.
  for (GLint i = 0; i < hits && 4 * i + 3 < kSelectBufferSize; ++i) {
    const GLuint depth = buffer[4 * i + 1];
    if (i == 0 || depth < nearest) {
      nearest = depth;
      m_nPickedName = int(buffer[4 * i + 3]);
    }
  }
}

// A facet value of -1 becomes -0.001 m and leaves the text empty. The copy stops one character
// short of the capacity to keep room for the closing zero, and it goes through unsigned char so
// that bytes above 127 do not turn negative.
void qmwltRenderer::PickedText(qmwltCvDoc* doc, const qmtklLibFacet* facet, wchar_t* text, int capacity) {
  if (capacity <= 0) return;
  text[0] = 0;
  if (!doc || !facet) return;
  const double metres = facet->GetValue() / 1000.0;
  if (!(metres > -1e-9)) return;
  const CString formatted = doc->FormatLength(metres);
  int n = 0;
  for (const char* s = formatted.GetString(); *s && n + 1 < capacity; ++s) text[n++] = wchar_t(static_cast<unsigned char>(*s));
  text[n] = 0;
}

void qmwltRenderer::DrawPickedValue() {
  if (m_nPickedName < 0 || !m_pPickedFacet) return;
  wchar_t text[128];
  PickedText(m_pDoc, m_pPickedFacet, text, 128);
  int width = 0, height = 0;
  IModelView* view = nullptr;
  if (IModelDoc* model = m_pDoc->GetModelDoc(); model && SUCCEEDED(model->GetActiveView(&view)) && view) {
    long window = 0;
    view->GetViewHWnd(&window);
    if (CWnd* wnd = CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)))) {
      RECT r{};
      wnd->GetWindowRect(&r);
      width = r.right - r.left;
      height = r.bottom - r.top;
    }
    view->Release();
  }
  glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
  // Clip planes, lighting and texturing also act on the raster position and its colour, so they
  // have to be off before glRasterPos2d.
  glDisable(GL_CLIP_PLANE0);
  glDisable(GL_CLIP_PLANE1);
  glDisable(GL_CLIP_PLANE2);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  // The text passes every depth test and writes no depth, so it shows on top of the facets and
  // leaves their depths as they were.
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  const GLfloat black[3] = {0.0f, 0.0f, 0.0f};
  glColor3fv(black);
  glPushAttrib(GL_LIST_BIT);
  // The drawing context's font is the platform's built-in one (14 pixels high).
  HDC dc = wglGetCurrentDC();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit per pixel of the window, so the pick point serves as the raster position once its y
  // is flipped.
  glOrtho(0, width, 0, height, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRasterPos2d(m_nPickX, height - m_nPickY);
  for (const wchar_t* c = text; *c; ++c) {
    // One display list is made and freed per character. Calling it draws the glyph and moves the
    // raster position on to the next one.
    const GLuint list = glGenLists(1);
    wglUseFontBitmapsW(dc, DWORD(*c), 1, list);
    glCallList(list);
    glDeleteLists(list, 1);
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  glPopAttrib();
}
