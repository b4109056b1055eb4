// Drawing over a picture as code in a host view does: the overlay's matrices, the scene
// lights as GL lights, picking with the pick matrix and the built-in font.
#include "platform/gl/WinGl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gl/OffscreenRenderer.h"

namespace halvory::test {
namespace {

using platform::Image;
using platform::Rgba;
using platform::gl::Overlay;
using platform::gl::RenderShaded;
using platform::gl::SceneLight;
using platform::gl::ViewSpec;

// A unit square in z = 0 that frames the picture; the overlay draws inside it.
std::vector<platform::gl::MeshGroup> Frame() {
  platform::gl::MeshGroup g;
  g.corners = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
  return {g};
}

ViewSpec View() {
  ViewSpec v;
  v.width = 100;
  v.height = 100;
  v.margin = 0.0;
  return v;
}

void Quad(double x0, double y0, double x1, double y1, double z) {
  glBegin(GL_TRIANGLES);
  glVertex3d(x0, y0, z);
  glVertex3d(x1, y0, z);
  glVertex3d(x1, y1, z);
  glVertex3d(x0, y0, z);
  glVertex3d(x1, y1, z);
  glVertex3d(x0, y1, z);
  glEnd();
}

TEST(WinGl, OverlayDrawsInModelCoordinatesLitByTheSceneLights) {
  // Material colours on the 0-255 scale with small light intensities: what a display that
  // keeps its colours unnormalised does. Ambient 0.003 alone gives 0.765 of the colour; a
  // light from the viewer with diffuse 0.002 adds 0.51 more.
  struct Case {
    std::vector<SceneLight> lights;
    double factor;
  } cases[] = {
      {{SceneLight{true, 0.003, 0, 0, 0x00FFFFFF, {0, 0, 1}, false}}, 0.765},
      {{SceneLight{true, 0.003, 0, 0, 0x00FFFFFF, {0, 0, 1}, false},
        SceneLight{false, 0, 0.002, 0, 0x00FFFFFF, {0, 0, 1}, false}},
       1.275},
      {{SceneLight{true, 0.003, 0, 0, 0x00FFFFFF, {0, 0, 1}, false},
        SceneLight{false, 0, 0.002, 0, 0x00FFFFFF, {0, 0, -1}, false}},
       0.765},
  };
  for (const Case& c : cases) {
    Overlay overlay;
    overlay.lights = c.lights;
    overlay.draw = [] {
      glEnable(GL_LIGHTING);
      const GLfloat colour[4] = {100, 60, 20, 1};
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
      glNormal3f(0, 0, 1);
      Quad(0.25, 0.25, 0.75, 0.75, 0.0);
    };
    Image picture;
    std::string error;
    ASSERT_TRUE(RenderShaded(Frame(), View(), picture, error, &overlay)) << error;
    const Rgba centre = picture.GetPixel(50, 50);
    EXPECT_NEAR(centre.r, std::min(255.0, 100 * c.factor), 2.0);
    EXPECT_NEAR(centre.g, std::min(255.0, 60 * c.factor), 2.0);
    EXPECT_NEAR(centre.b, std::min(255.0, 20 * c.factor), 2.0);
    // Outside the quad the host's own shading stays.
    const Rgba corner = picture.GetPixel(5, 95);
    EXPECT_EQ(corner.r, corner.g);
    EXPECT_GT(corner.r, 100);
  }
}

TEST(WinGl, PickMatrixSelectsWhatLiesUnderThePointNearestFirst) {
  // Two overlapping quads at different depths (within the model's depth) and one elsewhere; a pick at a point of the
  // overlap reports both, and the nearer has the smaller minimum depth.
  struct Hit {
    GLuint names, zMin, zMax, name;
  };
  std::vector<Hit> hits;
  GLint count = -2;
  Overlay overlay;
  overlay.draw = [&] {
    GLuint buffer[64];
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glSelectBuffer(64, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(GLuint(-1));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    GLdouble saved[16];
    glGetDoublev(GL_PROJECTION_MATRIX, saved);
    glLoadIdentity();
    // (30, 30) from the top left of the picture.
    gluPickMatrix(30, viewport[3] - 30, 1, 1, viewport);
    glMultMatrixd(saved);
    glMatrixMode(GL_MODELVIEW);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHT0);
    const GLfloat colour[4] = {100, 60, 20, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    glNormal3f(0, 0, 1);
    glLoadName(7);
    Quad(0.1, 0.5, 0.5, 0.9, 0.0);  // far
    glLoadName(8);
    Quad(0.2, 0.6, 0.4, 0.8, 0.004);  // near, over the same point
    glLoadName(9);
    Quad(0.6, 0.1, 0.9, 0.4, 0.008);  // nearest, elsewhere
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    count = glRenderMode(GL_RENDER);
    for (GLint i = 0; i < count; ++i) hits.push_back({buffer[4 * i], buffer[4 * i + 1], buffer[4 * i + 2], buffer[4 * i + 3]});
  };
  Image picture;
  std::string error;
  ASSERT_TRUE(RenderShaded(Frame(), View(), picture, error, &overlay)) << error;
  ASSERT_EQ(count, 2);
  EXPECT_EQ(hits[0].name, 7u);
  EXPECT_EQ(hits[1].name, 8u);
  EXPECT_LT(hits[1].zMin, hits[0].zMin);
}

TEST(WinGl, FontListsDrawGlyphsOnlyWhileAPictureIsDrawn) {
  EXPECT_EQ(wglGetCurrentDC(), nullptr);
  EXPECT_FALSE(wglUseFontBitmapsW(nullptr, '0', 1, 1));
  bool compiled = false;
  Overlay overlay;
  overlay.draw = [&] {
    HDC dc = wglGetCurrentDC();
    ASSERT_NE(dc, nullptr);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 100, 0, 100, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(0, 0, 0);
    glRasterPos2d(10, 50);
    for (wchar_t c : std::wstring(L"1.5mm")) {
      const GLuint list = glGenLists(1);
      compiled = wglUseFontBitmapsW(dc, DWORD(c), 1, list) == TRUE;
      glCallList(list);
      glDeleteLists(list, 1);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  };
  Image picture;
  std::string error;
  ASSERT_TRUE(RenderShaded(Frame(), View(), picture, error, &overlay)) << error;
  EXPECT_TRUE(compiled);
  // Five glyphs 12 pixels apart from x = 10, 14 pixels up from y = 50 (row 36 to 49 of the
  // picture): the dots are black, nothing black left of them or above.
  auto black = [&](int x, int y) { return picture.GetPixel(x, y).r < 30; };
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      if (!black(x, y)) continue;
      if (x >= 10 && x < 70 && y >= 36 && y <= 49) ++inside;
      else ++outside;
    }
  EXPECT_GT(inside, 60);
  EXPECT_EQ(outside, 0);
  // The "1": its stem two dots wide in the middle of the first glyph.
  EXPECT_TRUE(black(14, 45) && black(15, 45));
  EXPECT_FALSE(black(10, 45));
  unsigned char rows[7];
  EXPECT_TRUE(platform::gl::GlyphRows(L'7', rows));
  EXPECT_EQ(rows[0], 0x1F);
  EXPECT_FALSE(platform::gl::GlyphRows(L'Q', rows));
  EXPECT_EQ(rows[1], 0x11);
}

}  // namespace
}  // namespace halvory::test
