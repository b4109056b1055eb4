// Shaded pictures of triangle meshes, drawn off-screen by Mesa (OSMesa) into an in-memory
// image. The host uses it to save a model view as a picture; nothing here knows the host.
//
// The picture is orthographic. The model is turned by the view's rotation (row-vector
// convention of the host's transforms: a point p is seen at v = p R, v_j = sum_i p_i R[i][j];
// x to the right, y up, z towards the viewer) and framed so that it fills the picture less a
// margin, as a zoom to fit would. Each group is drawn in its own colour, lit as CAD viewers
// light a model: by a light above and to the left of the viewer, so that faces of different
// orientation differ in shade (FacetBrightness), and with the outline of every group (the
// edges of a face's mesh that no second triangle of the group shares: the model's edges)
// drawn in kEdgeColour over the shading; edges hidden behind nearer faces do not show. A
// group with a transparency lets what lies behind it show through by that share: opaque
// groups are drawn first, then the transparent ones blended over them, hiding nothing.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/Image.h"

namespace halvory::platform::gl {

struct MeshGroup {
  // Nine floats per triangle: three corners x, y, z, counter-clockwise seen from outside.
  std::vector<float> corners;
  // Red, green, blue in [0, 1].
  std::array<float, 3> colour{0.7f, 0.7f, 0.7f};
  // 0 opaque to 1 invisible: the share of what lies behind that shows through.
  float transparency = 0.0f;
};

struct ViewSpec {
  std::array<double, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
  int width = 800;
  int height = 600;
  Rgba background{255, 255, 255, 255};
  // Free border around the model, as a fraction of the picture's smaller side.
  double margin = 0.05;
};

// Where the model lands in the picture: pixel x = (v_x - centreX) * scale + width / 2,
// pixel y = height / 2 - (v_y - centreY) * scale (rows top first).
struct Framing {
  double centreX = 0, centreY = 0;
  double scale = 1;
  double zMin = -1, zMax = 1;
  bool empty = true;  // no finite corner at all
};

// The direction towards the light, in view coordinates (x right, y up, z towards the viewer).
inline constexpr std::array<double, 3> kLightDirection{-0.4, 0.4, 1.0};
// Colour of the drawn edges.
inline constexpr Rgba kEdgeColour{40, 40, 40, 255};

// The share of its colour a facet shows, by its unit normal in view coordinates: 0.25 ambient
// and 0.75 diffuse from the light, so that no facet is brighter than its colour and one
// facing the light shows it whole; a facet square to the viewer shows about 0.9 of it.
double FacetBrightness(const std::array<double, 3>& normalInView);

// A light of the model's scene as GL lights it for the drawing that follows the host's own
// (what add-ins draw over the model). Intensities scale the colour (0x00BBGGRR); the direction
// points towards the light, in view coordinates or, fixed to the model, in model coordinates.
struct SceneLight {
  bool ambientOnly = false;  // an ambient light adds to the scene's ambient term only
  double ambient = 0, diffuse = 0, specular = 0;
  unsigned colour = 0x00FFFFFF;
  std::array<double, 3> direction{0, 0, 1};
  bool fixedToModel = false;
};

// What happens after the host drew the model, with Mesa's context current: the scene lights
// become the GL lights (the ambient ones summed into the light model's ambient term, the
// others GL_LIGHT0 onwards, at most eight) and `overlay` draws. The projection and model view
// matrices are those the model was drawn with (model coordinates in, the view's pixels out),
// the viewport is the whole picture and lighting, depth test and colour material are off.
struct Overlay {
  std::vector<SceneLight> lights;
  std::function<void()> draw;
};

Framing FitFraming(const std::vector<MeshGroup>& groups, const ViewSpec& view);
// The picture position of a model point under a framing.
void ProjectToPixel(const ViewSpec& view, const Framing& framing, const double point[3], double& x,
                    double& y);

// Draws the groups. False with the reason when the view is unusable (size outside 1..8192,
// a rotation that is not finite) or Mesa cannot draw; `out` is then left untouched. A scene
// without triangles gives a picture of the background alone.
bool RenderShaded(const std::vector<MeshGroup>& groups, const ViewSpec& view, Image& out,
                  std::string& error, const Overlay* overlay = nullptr);

// Hands back a picture its holder no longer needs: the next picture of its size is drawn into
// its pixels instead of new ones (a picture is cleared to its background before anything is
// drawn, so what they held never shows).
void RecyclePicture(Image&& picture);

// Whether a picture is being drawn on this thread (the overlay runs inside it).
bool IsDrawing();

}  // namespace halvory::platform::gl
