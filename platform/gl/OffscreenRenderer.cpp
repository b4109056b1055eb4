#include "platform/gl/OffscreenRenderer.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace halvory::platform::gl {
namespace {

constexpr int kMaxSide = 8192;

// Mesa keeps a few small allocations of every off-screen framebuffer for good; they are not
// ours to free, so the leak checker is told to look away while Mesa runs.
struct MesaAllocations {
#if defined(__SANITIZE_ADDRESS__)
  MesaAllocations() { __lsan_disable(); }
  ~MesaAllocations() { __lsan_enable(); }
#else
  MesaAllocations() {}
  ~MesaAllocations() {}
#endif
};

void ToView(const std::array<double, 9>& r, const float* p, double v[3]) {
  for (int j = 0; j < 3; ++j) v[j] = p[0] * r[j] + p[1] * r[3 + j] + p[2] * r[6 + j];
}

bool Finite3(const float* p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The unit normal of a triangle, or false for a degenerate one.
bool Normal(const float* c, float n[3]) {
  const double a[3] = {double(c[3]) - c[0], double(c[4]) - c[1], double(c[5]) - c[2]};
  const double b[3] = {double(c[6]) - c[0], double(c[7]) - c[1], double(c[8]) - c[2]};
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2],
               z = a[0] * b[1] - a[1] * b[0];
  const double len = std::sqrt(x * x + y * y + z * z);
  if (!(len > 0) || !std::isfinite(len)) return false;
  n[0] = float(x / len);
  n[1] = float(y / len);
  n[2] = float(z / len);
  return true;
}

constexpr float kAmbient = 0.25f;
constexpr float kDiffuse = 0.75f;

std::array<double, 3> UnitLight() {
  const double len = std::sqrt(kLightDirection[0] * kLightDirection[0] +
                               kLightDirection[1] * kLightDirection[1] +
                               kLightDirection[2] * kLightDirection[2]);
  return {kLightDirection[0] / len, kLightDirection[1] / len, kLightDirection[2] / len};
}

// The outline of a group: mesh edges that only one of its triangles has. A face's mesh shares
// its inner edges between two triangles (a seam's two copies of a corner are one point), so
// what is left are the face's boundary edges. Six floats per edge.
std::vector<float> OutlineOf(const MeshGroup& g) {
  using Point = std::array<float, 3>;
  // Every triangle's edges, each from its lesser end, sorted: an edge's uses lie side by side.
  std::vector<std::pair<Point, Point>> uses;
  uses.reserve(g.corners.size() / 3);
  for (size_t i = 0; i + 8 < g.corners.size(); i += 9) {
    const float* c = &g.corners[i];
    float n[3];
    if (!Finite3(c) || !Finite3(c + 3) || !Finite3(c + 6) || !Normal(c, n)) continue;
    for (int k = 0; k < 3; ++k) {
      const float* a = c + 3 * k;
      const float* b = c + 3 * ((k + 1) % 3);
      Point p{a[0], a[1], a[2]}, q{b[0], b[1], b[2]};
      if (q < p) std::swap(p, q);
      uses.push_back({p, q});
    }
  }
  std::sort(uses.begin(), uses.end());
  std::vector<float> edges;
  for (size_t i = 0; i < uses.size();) {
    size_t j = i + 1;
    while (j < uses.size() && uses[j] == uses[i]) ++j;
    if (j - i == 1) {
      const auto& [p, q] = uses[i];
      edges.insert(edges.end(), p.begin(), p.end());
      edges.insert(edges.end(), q.begin(), q.end());
    }
    i = j;
  }
  return edges;
}

std::recursive_mutex& RenderMutex() {
  static std::recursive_mutex m;
  return m;
}

thread_local int t_drawing = 0;

// The scene lights as GL lights, set while the model view holds the model's rotation (lights
// fixed to the model) or the identity (lights that move with the viewer).
void ApplySceneLights(const std::vector<SceneLight>& lights, const GLdouble modelRotation[16]) {
  GLfloat ambient[4] = {0, 0, 0, 1};
  int next = 0;
  const GLfloat none[4] = {0, 0, 0, 1};
  for (int i = 0; i < 8; ++i) glDisable(GLenum(GL_LIGHT0 + i));
  for (const SceneLight& l : lights) {
    const float rgb[3] = {float(l.colour & 0xFF) / 255.0f, float((l.colour >> 8) & 0xFF) / 255.0f,
                          float((l.colour >> 16) & 0xFF) / 255.0f};
    if (l.ambientOnly) {
      for (int k = 0; k < 3; ++k) ambient[k] += float(l.ambient) * rgb[k];
      continue;
    }
    if (next >= 8) continue;
    const GLenum id = GLenum(GL_LIGHT0 + next++);
    auto scaled = [&](double f, GLfloat out[4]) {
      for (int k = 0; k < 3; ++k) out[k] = float(f) * rgb[k];
      out[3] = 1.0f;
    };
    GLfloat a[4], d[4], s[4];
    scaled(l.ambient, a);
    scaled(l.diffuse, d);
    scaled(l.specular, s);
    glLightfv(id, GL_AMBIENT, a);
    glLightfv(id, GL_DIFFUSE, d);
    glLightfv(id, GL_SPECULAR, s);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (l.fixedToModel) glLoadMatrixd(modelRotation);
    else glLoadIdentity();
    const GLfloat towards[4] = {GLfloat(l.direction[0]), GLfloat(l.direction[1]), GLfloat(l.direction[2]), 0.0f};
    glLightfv(id, GL_POSITION, towards);
    glPopMatrix();
    glEnable(id);
  }
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, lights.empty() ? none : ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

}  // namespace

double FacetBrightness(const std::array<double, 3>& n) {
  const std::array<double, 3> l = UnitLight();
  const double facing = std::abs(n[0] * l[0] + n[1] * l[1] + n[2] * l[2]);  // both sides lit
  return kAmbient + kDiffuse * facing;
}

Framing FitFraming(const std::vector<MeshGroup>& groups, const ViewSpec& view) {
  Framing f;
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    lo[i] = std::numeric_limits<double>::max();
    hi[i] = std::numeric_limits<double>::lowest();
  }
  for (const MeshGroup& g : groups)
    for (size_t i = 0; i + 2 < g.corners.size(); i += 3) {
      if (!Finite3(&g.corners[i])) continue;
      double v[3];
      ToView(view.rotation, &g.corners[i], v);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
      }
      f.empty = false;
    }
  if (f.empty) return f;
  f.centreX = (lo[0] + hi[0]) / 2;
  f.centreY = (lo[1] + hi[1]) / 2;
  const double border = std::clamp(view.margin, 0.0, 0.45) * std::min(view.width, view.height);
  const double w = std::max(1.0, view.width - 2 * border), h = std::max(1.0, view.height - 2 * border);
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1];
  double scale = std::numeric_limits<double>::max();
  if (dx > 0) scale = std::min(scale, w / dx);
  if (dy > 0) scale = std::min(scale, h / dy);
  // A model seen as a point (or not seen at all) gets one unit per pixel.
  f.scale = scale == std::numeric_limits<double>::max() ? 1.0 : scale;
  const double depth = std::max({hi[2] - lo[2], dx, dy, 1e-9});
  f.zMin = lo[2] - 0.01 * depth;
  f.zMax = hi[2] + 0.01 * depth;
  return f;
}

void ProjectToPixel(const ViewSpec& view, const Framing& framing, const double point[3], double& x,
                    double& y) {
  const float p[3] = {float(point[0]), float(point[1]), float(point[2])};
  double v[3];
  ToView(view.rotation, p, v);
  x = (v[0] - framing.centreX) * framing.scale + view.width / 2.0;
  y = view.height / 2.0 - (v[1] - framing.centreY) * framing.scale;
}

bool IsDrawing() { return t_drawing > 0; }

namespace {

// The pixels RecyclePicture was last given; guarded by the render mutex.
Image& SparePicture() {
  static Image spare;
  return spare;
}

}  // namespace

void RecyclePicture(Image&& picture) {
  std::lock_guard<std::recursive_mutex> lock(RenderMutex());
  SparePicture() = std::move(picture);
}

bool RenderShaded(const std::vector<MeshGroup>& groups, const ViewSpec& view, Image& out,
                  std::string& error, const Overlay* overlay) {
  if (view.width < 1 || view.height < 1 || view.width > kMaxSide || view.height > kMaxSide) {
    error = "picture size " + std::to_string(view.width) + " x " + std::to_string(view.height) +
            " is outside 1.." + std::to_string(kMaxSide);
    return false;
  }
  for (double r : view.rotation)
    if (!std::isfinite(r)) {
      error = "the view's rotation is not finite";
      return false;
    }
  const Framing framing = FitFraming(groups, view);

  // One picture at a time per process; an overlay that asks for another picture while this one
  // is drawn is refused (Mesa's current context belongs to the outer one).
  std::lock_guard<std::recursive_mutex> lock(RenderMutex());
  if (t_drawing > 0) {
    error = "a picture is being drawn already";
    return false;
  }
  // Mesa draws straight into the picture's rows: those of a picture handed back when it has
  // this size (glClear below sets every pixel), else new ones.
  Image picture;
  if (Image& spare = SparePicture(); spare.Width() == view.width && spare.Height() == view.height) {
    picture = std::move(spare);
    spare = Image();
  } else {
    picture = Image(view.width, view.height);
  }
  // One context serves every picture (Mesa keeps parts of a context's selection-mode state
  // for good once it was destroyed); each picture starts from GL's initial state, which the
  // attribute stacks put back at its end.
  static OSMesaContext context = nullptr;
  {
    MesaAllocations quiet;
    if (!context) context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context) {
      error = "Mesa could not create an off-screen context";
      return false;
    }
    if (!OSMesaMakeCurrent(context, picture.RowBytes(0), GL_UNSIGNED_BYTE, view.width, view.height)) {
      error = "Mesa could not draw into the off-screen picture";
      return false;
    }
    // The picture's rows run top first; Mesa's run bottom first unless told.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
  }
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  auto release = [&] {
    MesaAllocations quiet;
    glPopClientAttrib();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  };

  const float bg[3] = {view.background.r / 255.0f, view.background.g / 255.0f,
                       view.background.b / 255.0f};
  glViewport(0, 0, view.width, view.height);
  glClearColor(bg[0], bg[1], bg[2], 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Orthographic box around the framed model; the eye looks down -z.
  const double halfW = view.width / (2.0 * framing.scale), halfH = view.height / (2.0 * framing.scale);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(framing.centreX - halfW, framing.centreX + halfW, framing.centreY - halfH,
          framing.centreY + halfH, -framing.zMax, -framing.zMin);

  // A light above and to the left of the viewer (FacetBrightness): faces that meet at an
  // edge differ in shade. Both sides are lit so that open sheets do not show black backs.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat ambient[4] = {kAmbient, kAmbient, kAmbient, 1.0f};
  const GLfloat diffuse[4] = {kDiffuse, kDiffuse, kDiffuse, 1.0f};
  const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const std::array<double, 3> light = UnitLight();
  const GLfloat towardsViewer[4] = {GLfloat(light[0]), GLfloat(light[1]), GLfloat(light[2]), 0.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glEnable(GL_NORMALIZE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glShadeModel(GL_FLAT);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);

  // The model turned into the view: column-major, so R's rows go into the columns.
  GLdouble m[16] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i * 4 + j] = view.rotation[i * 3 + j];
  m[15] = 1.0;
  glLoadMatrixd(m);

  // The faces lie a little behind their edges, so that an edge wins the depth test against
  // the faces it bounds and still loses against nearer ones.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  auto drawFaces = [](const MeshGroup& g, float alpha) {
    glColor4f(std::clamp(g.colour[0], 0.0f, 1.0f), std::clamp(g.colour[1], 0.0f, 1.0f),
              std::clamp(g.colour[2], 0.0f, 1.0f), alpha);
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i + 8 < g.corners.size(); i += 9) {
      const float* c = &g.corners[i];
      float n[3];
      if (!Finite3(c) || !Finite3(c + 3) || !Finite3(c + 6) || !Normal(c, n)) continue;
      glNormal3fv(n);
      glVertex3fv(c);
      glVertex3fv(c + 3);
      glVertex3fv(c + 6);
    }
    glEnd();
  };
  auto opacity = [](const MeshGroup& g) {
    return std::isfinite(g.transparency) ? 1.0f - std::clamp(g.transparency, 0.0f, 1.0f) : 1.0f;
  };
  for (const MeshGroup& g : groups)
    if (opacity(g) >= 1.0f) drawFaces(g, 1.0f);
  // Transparent faces over the opaque ones, blended by their opacity; they hide nothing, so
  // their depth is not kept.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const MeshGroup& g : groups)
    if (opacity(g) < 1.0f) drawFaces(g, opacity(g));
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_LIGHTING);
  glColor3ub(kEdgeColour.r, kEdgeColour.g, kEdgeColour.b);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  for (const MeshGroup& g : groups) {
    const std::vector<float> edges = OutlineOf(g);
    for (size_t i = 0; i + 5 < edges.size(); i += 6) {
      glVertex3fv(&edges[i]);
      glVertex3fv(&edges[i + 3]);
    }
  }
  glEnd();
  bool drew = glGetError() == GL_NO_ERROR;
  if (drew && overlay && overlay->draw) {
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHT0);
    glDisable(GL_NORMALIZE);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    glColor4f(1, 1, 1, 1);
    ApplySceneLights(overlay->lights, m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m);
    ++t_drawing;
    try {
      // Mesa keeps some of what selection mode and display lists allocate for good as well.
      MesaAllocations quiet;
      overlay->draw();
    } catch (...) {
      --t_drawing;
      release();
      throw;
    }
    --t_drawing;
    // What the overlay got wrong is its own affair: the picture keeps what it drew.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  {
    MesaAllocations quiet;
    glFinish();
  }
  drew = drew && glGetError() == GL_NO_ERROR;
  release();
  if (!drew) {
    error = "Mesa failed while drawing the picture";
    return false;
  }

  // The picture is opaque.
  std::uint8_t* pixels = picture.RowBytes(0);
  const size_t bytes = size_t(view.width) * size_t(view.height) * 4;
  for (size_t i = 3; i < bytes; i += 4) pixels[i] = 255;
  out = std::move(picture);
  return true;
}

}  // namespace halvory::platform::gl
