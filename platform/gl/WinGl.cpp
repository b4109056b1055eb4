/*
 * Gives drawing code the few window-system and GLU calls it needs on top of Mesa's off-screen
 * context. A font request runs from a character code through a table of dot patterns to row bit
 * masks, which are doubled in size and compiled into one display list per character. Both font
 * entry points first ask Mesa whether a context is current, so they give nothing outside a
 * drawing. The pick matrix and the sphere keep no state of their own here and issue GL calls
 * straight into the caller's current context.
 */
#include "platform/gl/WinGl.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <GL/osmesa.h>

namespace halvory::platform::gl {
namespace {

// Each row string needs at least five characters, because GlyphRows reads indexes 0 to 4 without
// checking the length; '#' sets a dot and anything else leaves it clear.
struct Glyph {
  wchar_t c;
  const char* rows[7];
};

// Dots of each glyph, top row first.
constexpr Glyph kGlyphs[] = {
    {L'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {L'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {L'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {L'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {L'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {L'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {L'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {L'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {L'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {L'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {L'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {L',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {L'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {L'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {L'e', {"     ", "     ", " ### ", "#   #", "#####", "#    ", " ### "}},
    {L'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {L'm', {"     ", "     ", "## # ", "# # #", "# # #", "#   #", "#   #"}},
    {L'c', {"     ", "     ", " ### ", "#    ", "#    ", "#   #", " ### "}},
    {L'i', {"  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {L'n', {"     ", "     ", "# ## ", "##  #", "#   #", "#   #", "#   #"}},
    {L'u', {"     ", "     ", "#   #", "#   #", "#   #", "#  ##", " ## #"}},
    {L'f', {"  ## ", " #   ", "#### ", " #   ", " #   ", " #   ", " #   "}},
    {L't', {" #   ", " #   ", "#### ", " #   ", " #   ", " #  #", "  ## "}},
    {L'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {L'"', {" # # ", " # # ", "     ", "     ", "     ", "     ", "     "}},
    {L' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

constexpr const char* kBox[7] = {"#####", "#   #", "#   #", "#   #", "#   #", "#   #", "#####"};

// A token that is never dereferenced: the suite only hands it back to wglUseFontBitmapsW.
int g_drawingContextToken = 0;

// Asked of Mesa itself: a library that draws into a host view has its own copy of this layer,
// and only Mesa knows whether the host is drawing.
bool Drawing() { return OSMesaGetCurrentContext() != nullptr; }

}  // namespace

// The box pattern is the starting choice and a table match replaces it, so rows is filled either
// way and the result only tells whether the character had its own entry. L'Q' gives false with the
// box in rows.
bool GlyphRows(wchar_t c, unsigned char rows[7]) {
  const char* const* dots = kBox;
  bool own = false;
  for (const Glyph& g : kGlyphs)
    if (g.c == c) {
      dots = g.rows;
      own = true;
      break;
    }
  // Packs the leftmost dot into bit 4 and the rightmost into bit 0: "#   #" becomes 0x11 and
  // "#####" becomes 0x1F.
  for (int r = 0; r < 7; ++r) {
    rows[r] = 0;
    for (int k = 0; k < 5; ++k)
      if (dots[r][k] == '#') rows[r] |= static_cast<unsigned char>(1u << (4 - k));
  }
  return own;
}

}  // namespace halvory::platform::gl

HDC wglGetCurrentDC() {
  using namespace halvory::platform::gl;
  return Drawing() ? reinterpret_cast<HDC>(&g_drawingContextToken) : nullptr;
}

BOOL wglUseFontBitmapsW(HDC dc, DWORD first, DWORD count, DWORD listBase) {
  using namespace halvory::platform::gl;
  // The handle is only tested for null; what decides is whether Mesa has a current context.
  if (!dc || !Drawing()) return FALSE;
  // Rows of 10 dots, bottom row first, each padded to 4 bytes as GL unpacks them by default;
  // the unpack state is set for the compilation and put back.
  GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
  glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  for (DWORD i = 0; i < count; ++i) {
    unsigned char rows[7];
    // The result is ignored on purpose of the fallback: a character without an entry still gets a
    // list, showing the box.
    GlyphRows(static_cast<wchar_t>(first + i), rows);
    std::uint8_t bitmap[kFontHeight * 4];
    std::memset(bitmap, 0, sizeof bitmap);
    for (int y = 0; y < kFontHeight; ++y) {
      // GL wants the bottom row first while rows starts at the top, and each row is used twice: y
      // 0 and 1 take rows[6], y 12 and 13 take rows[0].
      const unsigned char dots = rows[6 - y / 2];
      // Every dot becomes two adjacent bits from the top down, filling the upper 10 of 16: 0x11
      // turns into 0xC0C0.
      std::uint16_t bits = 0;
      for (int k = 0; k < 5; ++k)
        if (dots & (1u << (4 - k))) bits |= static_cast<std::uint16_t>(0xC000u >> (2 * k));
      bitmap[y * 4] = static_cast<std::uint8_t>(bits >> 8);
      bitmap[y * 4 + 1] = static_cast<std::uint8_t>(bits & 0xFF);
    }
    // glBitmap's pixels are copied into the list as it is compiled, so the local bitmap may go out
    // of scope and the unpack state may be restored afterwards.
    glNewList(listBase + i, GL_COMPILE);
    glBitmap(10, kFontHeight, 0, 0, kFontAdvance, 0, bitmap);
    glEndList();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
  return TRUE;
}

extern "C" void gluPickMatrix(GLdouble x, GLdouble y, GLdouble width, GLdouble height, GLint viewport[4]) {
  if (!viewport || width <= 0 || height <= 0) return;
  // Maps the region to the whole clip volume: moved to the centre, then enlarged.
  glTranslated((viewport[2] - 2 * (x - viewport[0])) / width, (viewport[3] - 2 * (y - viewport[1])) / height, 0);
  glScaled(viewport[2] / width, viewport[3] / height, 1.0);
}

struct GLUquadric {
  GLenum drawStyle = GLU_FILL;
};

// The caller owns the result and releases it with gluDeleteQuadric, which also accepts null.
extern "C" GLUquadric* gluNewQuadric() { return new GLUquadric; }

extern "C" void gluDeleteQuadric(GLUquadric* quadric) { delete quadric; }

extern "C" void gluQuadricDrawStyle(GLUquadric* quadric, GLenum style) {
  if (quadric) quadric->drawStyle = style;
}

extern "C" void gluSphere(GLUquadric* quadric, GLdouble radius, GLint slices, GLint stacks) {
  if (!quadric || slices < 2 || stacks < 1) return;
  const double pi = 3.14159265358979323846;
  // Bands from the +z pole down; each vertex carries the outward normal.
  for (int i = 0; i < stacks; ++i) {
    const double rho0 = pi * i / stacks, rho1 = pi * (i + 1) / stacks;
    // Any style other than point or fill is drawn as line strips.
    glBegin(quadric->drawStyle == GLU_POINT ? GL_POINTS : quadric->drawStyle == GLU_FILL ? GL_QUAD_STRIP : GL_LINE_STRIP);
    for (int j = 0; j <= slices; ++j) {
      // The last step reuses angle 0 exactly, so the seam closes on identical vertices instead of
      // ones a rounding error apart.
      const double theta = j == slices ? 0.0 : 2.0 * pi * j / slices;
      // Upper vertex before lower, with theta rising, makes the filled quads counter-clockwise
      // seen from outside for a positive radius.
      for (double rho : {rho0, rho1}) {
        const double x = std::cos(theta) * std::sin(rho), y = std::sin(theta) * std::sin(rho), z = std::cos(rho);
        glNormal3d(x, y, z);
        glVertex3d(radius * x, radius * y, radius * z);
      }
    }
    glEnd();
  }
}
