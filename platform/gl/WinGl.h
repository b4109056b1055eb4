// The window-system side of OpenGL as the suite calls it while it draws into a host view:
// the device context of the current drawing and bitmap fonts turned into display lists, plus
// the pick matrix of the GL utility library. Pictures are drawn off-screen by Mesa
// (OffscreenRenderer.h); these calls only work while one is being drawn.
//
// The font is the platform's own: one built-in bitmap face, 14 pixels high (glyphs of 5 x 7
// dots drawn at twice their size, 12 pixels apart). Characters it has no glyph for show as a
// box; a space is empty.
#pragma once

#include <GL/gl.h>

#include "platform/mfc/UiTypes.h"

// A token for the context that is drawing now; null when no picture is being drawn.
HDC wglGetCurrentDC();
// Compiles one display list per character first .. first + count - 1 into listBase onwards;
// each draws the glyph at the raster position and moves it on. FALSE without a current drawing
// or with count < 0.
BOOL wglUseFontBitmapsW(HDC dc, DWORD first, DWORD count, DWORD listBase);

extern "C" {
// Restricts drawing to a region of width x height pixels centred on (x, y) of the viewport
// (x, y from the bottom left), multiplied onto the current matrix.
void gluPickMatrix(GLdouble x, GLdouble y, GLdouble width, GLdouble height, GLint viewport[4]);

// Quadrics of the GL utility library: a sphere about the origin, drawn filled (GLU_FILL, the
// default), as lines or as points.
struct GLUquadric;
#define GLU_POINT 100010
#define GLU_LINE 100011
#define GLU_FILL 100012
GLUquadric* gluNewQuadric();
void gluDeleteQuadric(GLUquadric* quadric);
void gluQuadricDrawStyle(GLUquadric* quadric, GLenum style);
void gluSphere(GLUquadric* quadric, GLdouble radius, GLint slices, GLint stacks);
}

namespace halvory::platform::gl {
// Pixels the built-in font moves on per character, and its height.
inline constexpr int kFontAdvance = 12;
inline constexpr int kFontHeight = 14;
// The 7 rows of the glyph of c (top row first, bit 4 the leftmost of 5 dots); false for a
// character without a glyph of its own.
bool GlyphRows(wchar_t c, unsigned char rows[7]);
}  // namespace halvory::platform::gl
