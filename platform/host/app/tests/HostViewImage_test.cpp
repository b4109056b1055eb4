// Saving a model view as a picture: the host tessellates the visible bodies and Mesa draws
// them shaded in the view's orientation; what lands in the file is checked against the
// bodies' own tessellation and display colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/gl/Jpeg.h"
#include "platform/gl/OffscreenRenderer.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModeler.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/mfc/CBitmap.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace halvory::host;
using platform::Image;
using platform::Rgba;

constexpr int kWidth = 800, kHeight = 600;
constexpr double kMargin = 0.05 * kHeight;  // the picture's free border
const Rgba kWhite{255, 255, 255, 255};

bool IsBackground(Rgba p, int tolerance) {
  return p.r >= 255 - tolerance && p.g >= 255 - tolerance && p.b >= 255 - tolerance;
}

struct Box2 {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  long pixels = 0;
};

// Extent of everything that is not background (pixel edges: right/bottom one past).
Box2 Silhouette(const Image& image, int tolerance) {
  Box2 b;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (!IsBackground(image.GetPixel(x, y), tolerance)) {
        b.left = std::min(b.left, double(x));
        b.right = std::max(b.right, x + 1.0);
        b.top = std::min(b.top, double(y));
        b.bottom = std::max(b.bottom, y + 1.0);
        ++b.pixels;
      }
  return b;
}

// Where the bodies must land: their tessellation turned by the view's rotation (v = p R),
// fitted into the picture less its border and centred, as a zoom to fit frames it.
Box2 ExpectedFrame(const std::vector<ComPtr<IBody2>>& bodies, const double orientation[16]) {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const auto& body : bodies) {
    ComPtr<IFace2> face;
    body->IGetFirstFace(face.Put());
    while (face) {
      long n = 0;
      face->GetTessTriangleCount(&n);
      std::vector<float> corners(size_t(n) * 9);
      if (n > 0) face->IGetTessTriangles(VARIANT_TRUE, corners.data());
      for (size_t i = 0; i + 2 < corners.size(); i += 3)
        for (int j = 0; j < 2; ++j) {
          const double v = corners[i] * orientation[j] + corners[i + 1] * orientation[4 + j] +
                           corners[i + 2] * orientation[8 + j];
          lo[j] = std::min(lo[j], v);
          hi[j] = std::max(hi[j], v);
        }
      ComPtr<IFace2> next;
      face->IGetNextFace(next.Put());
      face = std::move(next);
    }
  }
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1];
  const double scale = std::min(dx > 0 ? (kWidth - 2 * kMargin) / dx : 1e300,
                                dy > 0 ? (kHeight - 2 * kMargin) / dy : 1e300);
  Box2 b;
  b.left = kWidth / 2.0 - dx * scale / 2;
  b.right = kWidth / 2.0 + dx * scale / 2;
  b.top = kHeight / 2.0 - dy * scale / 2;
  b.bottom = kHeight / 2.0 + dy * scale / 2;
  return b;
}

class HostViewImage : public HostTest {
 protected:
  // A part holding one block made by the host's modeller: base (0, 0, 0), axis +z, so the
  // block spans x [-20, 20], y [-10, 10], z [-10, 0].
  HostDocument* OpenBlockPart() {
    ComPtr<IModeler> modeler;
    EXPECT_EQ(platform::CreateModeler(modeler.Put()), S_OK);
    const double values[9] = {0, 0, 0, 0, 0, 1, 40, 20, 10};
    ComPtr<IBody2> block;
    EXPECT_EQ(modeler->ICreateBodyFromBox(values, block.Put()), S_OK);
    std::string brep;
    EXPECT_EQ(platform::BodyToBrepText(block.Get(), &brep), S_OK);
    WriteAll(m_dir.File("block.brep"), brep);
    return Open(m_dir.File("block.brep"));
  }

  // Saves the document under a picture name the way report tools do, and reads it back.
  Image SaveAndLoad(HostDocument* doc, const std::string& name) {
    Bstr path(m_dir.File(name));
    long errors = -1, warnings = -1;
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->SaveAs4(path, 1, &errors, &warnings, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE) << m_app->StatusText();
    EXPECT_EQ(errors, 0);
    Image image;
    std::string error;
    if (fs::path(name).extension() == ".jpg") {
      EXPECT_TRUE(platform::gl::ReadJpeg(m_dir.File(name), image, error)) << error;
    } else {
      EXPECT_TRUE(image.Load(m_dir.File(name), error)) << error;
    }
    return image;
  }

  void ShowView(HostDocument* doc, const char* name, double orientation[16]) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->ShowNamedView2(Bstr(name), -1, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE) << name;
    ComPtr<IModelView> view;
    ASSERT_EQ(doc->GetActiveView(view.Put()), S_OK);
    view->GetOrientation(orientation);
  }
};

// In every standard view the drawn part fills exactly the frame its tessellation projects to.
TEST_F(HostViewImage, SilhouetteCoversTheProjectedBodiesInEveryView) {
  struct Case {
    const char* model;
    const char* view;
    double minFill;  // share of the frame the silhouette covers
  };
  const Case cases[] = {
      {"block", "*Front", 0.99},  {"block", "*Right", 0.99},     {"block", "*Top", 0.99},
      {"block", "*Isometric", 0.5}, {"bracket.crvprt", "*Front", 0.3}, {"bracket.crvprt", "*Isometric", 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.view);
    HostDocument* doc = std::string(c.model) == "block" ? OpenBlockPart() : OpenSample(c.model);
    ASSERT_NE(doc, nullptr) << m_app->LastError();
    double orientation[16];
    ShowView(doc, c.view, orientation);
    const Image image = SaveAndLoad(doc, "view.png");
    ASSERT_EQ(image.Width(), kWidth);
    ASSERT_EQ(image.Height(), kHeight);
    const Box2 seen = Silhouette(image, 0);
    const Box2 expected = ExpectedFrame(doc->Bodies(), orientation);
    EXPECT_NEAR(seen.left, expected.left, 2);
    EXPECT_NEAR(seen.right, expected.right, 2);
    EXPECT_NEAR(seen.top, expected.top, 2);
    EXPECT_NEAR(seen.bottom, expected.bottom, 2);
    const double frame = (expected.right - expected.left) * (expected.bottom - expected.top);
    EXPECT_GT(seen.pixels, c.minFill * frame);
    m_app->CloseDocument(doc);
  }
}

// Colours follow the display values: the face's own, else its feature's, else the part's.
TEST_F(HostViewImage, ColoursFollowTheFaceDisplayColours) {
  struct Case {
    const char* what;
    bool face, feature, document;
    Rgba expected;
  };
  const double faceColour[9] = {0.9, 0.1, 0.1, 1, 1, 0.5, 0.3, 0, 0};
  const double featureColour[9] = {0.1, 0.8, 0.2, 1, 1, 0.5, 0.3, 0, 0};
  const double documentColour[9] = {0.2, 0.3, 0.9, 1, 1, 0.5, 0.3, 0, 0};
  const Case cases[] = {
      {"face over feature and part", true, true, true, {230, 26, 26, 255}},
      {"feature over part", false, true, true, {26, 204, 51, 255}},
      {"part", false, false, true, {51, 77, 230, 255}},
      {"nothing set: the host's grey", false, false, false, {179, 179, 179, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostDocument* doc = OpenBlockPart();
    ASSERT_NE(doc, nullptr) << m_app->LastError();
    ComPtr<IFace2> front;  // the face at z = 0, square to the viewer in the front view
    ComPtr<IFace2> face;
    doc->Bodies()[0]->IGetFirstFace(face.Put());
    while (face) {
      double box[6];
      face->IGetBox(box);
      if (std::abs(box[2]) < 1e-6 && std::abs(box[5]) < 1e-6) front = face;
      ComPtr<IFace2> next;
      face->IGetNextFace(next.Put());
      face = std::move(next);
    }
    ASSERT_TRUE(front);
    if (c.face) front->ISetDisplayValues(faceColour);
    if (c.feature) {
      ComPtr<IFeature> feature;
      ASSERT_EQ(front->IGetFeature(feature.Put()), S_OK);
      feature->SetMaterialPropertyValues(featureColour);
    }
    if (c.document) doc->SetMaterialPropertyValues(documentColour);
    double orientation[16];
    ShowView(doc, "*Front", orientation);
    const Image image = SaveAndLoad(doc, "colour.png");
    // A face square to the viewer shows its colour at the renderer's share for that facing.
    const double share = platform::gl::FacetBrightness({0, 0, 1});
    for (auto [x, y] : {std::pair{400, 300}, std::pair{100, 200}, std::pair{700, 400}}) {
      const Rgba p = image.GetPixel(x, y);
      EXPECT_NEAR(p.r, c.expected.r * share, 2);
      EXPECT_NEAR(p.g, c.expected.g * share, 2);
      EXPECT_NEAR(p.b, c.expected.b * share, 2);
    }
    m_app->CloseDocument(doc);
  }
}

// A body's transparency (display value 7) lets a body shown inside it be seen: the front face
// of the block, blended over a red block that an application shows within it, gives its share
// of grey and the rest of red; set alone, the transparency keeps the body's colour.
TEST_F(HostViewImage, TransparentBodiesShowWhatLiesInside) {
  struct Case {
    double transparency;
  };
  const double share = platform::gl::FacetBrightness({0, 0, 1});
  const double grey = 0.7 * 255 * share, red = 255 * share;
  for (const Case& c : {Case{0.0}, Case{0.75}, Case{0.4}}) {
    SCOPED_TRACE(c.transparency);
    HostDocument* doc = OpenBlockPart();
    ASSERT_NE(doc, nullptr) << m_app->LastError();
    double values[9] = {};
    values[7] = c.transparency;
    ASSERT_EQ(doc->Bodies()[0]->ISetDisplayValues(values), S_OK);
    ComPtr<IModeler> modeler;
    ASSERT_EQ(platform::CreateModeler(modeler.Put()), S_OK);
    const double inner[9] = {0, 0, -3, 0, 0, 1, 10, 6, 4};  // x [-5, 5], y [-3, 3], z [-7, -3]
    ComPtr<IBody2> shown;
    ASSERT_EQ(modeler->ICreateBodyFromBox(inner, shown.Put()), S_OK);
    ASSERT_EQ(shown->IDisplay3(doc->AsModelDoc(), 0x0000FF, 0), S_OK);
    double orientation[16];
    ShowView(doc, "*Front", orientation);
    const Image image = SaveAndLoad(doc, "transparent.png");
    const Rgba centre = image.GetPixel(400, 300);
    const double t = c.transparency;
    EXPECT_NEAR(centre.r, (1 - t) * grey + t * red, 3);
    EXPECT_NEAR(centre.g, (1 - t) * grey, 3);
    EXPECT_NEAR(centre.b, (1 - t) * grey, 3);
    // Beside the red block the background shows through (lighter than the opaque grey).
    const Rgba beside = image.GetPixel(650, 300);
    if (t == 0) {
      EXPECT_NEAR(beside.g, grey, 2);
    } else {
      EXPECT_GT(beside.g, grey + 10);
    }
    EXPECT_EQ(beside.r, beside.g) << "no colour but the block's grey";
    shown->IHide(doc->AsModelDoc());
    m_app->CloseDocument(doc);
  }
}

// The host's isometric picture of a real block: its three visible faces in three shades of
// the one material colour, and its edges drawn dark.
TEST_F(HostViewImage, AnIsometricBlockShowsThreeShadesAndItsEdges) {
  HostDocument* doc = OpenBlockPart();
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  double orientation[16];
  ShowView(doc, "*Isometric", orientation);
  const Image image = SaveAndLoad(doc, "iso.png");
  std::map<int, long> shades;
  long edges = 0, drawn = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Rgba p = image.GetPixel(x, y);
      if (p == Rgba{255, 255, 255, 255}) continue;
      ++drawn;
      if (p == platform::gl::kEdgeColour) ++edges;
      else ++shades[p.g];
    }
  std::vector<std::pair<long, int>> largest;
  for (const auto& [grey, count] : shades) largest.push_back({count, grey});
  std::sort(largest.rbegin(), largest.rend());
  ASSERT_GE(largest.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_GT(largest[i].first, drawn / 20) << "shade " << i;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) EXPECT_GT(std::abs(largest[i].second - largest[j].second), 10) << i << j;
  EXPECT_GT(edges, 500);
  m_app->CloseDocument(doc);
}

// A real model as a JPEG: it decodes at the picture's size, is not blank, and lands where its
// tessellation projects to (a few pixels of JPEG blur allowed).
TEST_F(HostViewImage, RealModelSavedAsJpegDecodesAtItsSize) {
  const std::string path = "/usr/share/opencascade/data/occ/CrankArm.brep";
  if (!fs::exists(path)) {
    GTEST_SKIP() << path << " is not installed";
  }
  HostDocument* doc = Open(path);
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  double orientation[16];
  ShowView(doc, "*Isometric", orientation);
  const Image image = SaveAndLoad(doc, "crank.jpg");
  ASSERT_EQ(image.Width(), kWidth);
  ASSERT_EQ(image.Height(), kHeight);
  const Box2 seen = Silhouette(image, 24);
  const Box2 expected = ExpectedFrame(doc->Bodies(), orientation);
  EXPECT_GT(seen.pixels, kWidth * kHeight / 10);
  EXPECT_NEAR(seen.left, expected.left, 4);
  EXPECT_NEAR(seen.right, expected.right, 4);
  EXPECT_NEAR(seen.top, expected.top, 4);
  EXPECT_NEAR(seen.bottom, expected.bottom, 4);
  EXPECT_EQ(doc->Path(), "") << "saving a picture leaves the document's own file alone";
}

TEST_F(HostViewImage, AssemblyShowsItsShownComponents) {
  HostDocument* doc = OpenSample("bracket-pin.crvasm");
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  double orientation[16];
  ShowView(doc, "*Isometric", orientation);
  const std::string title = doc->Title();
  const Image both = SaveAndLoad(doc, "both.png");
  EXPECT_GT(Silhouette(both, 0).pixels, kWidth * kHeight / 20);
  // Hiding every component but the first takes the others out of the picture.
  long n = 0;
  doc->GetComponentCount(VARIANT_TRUE, &n);
  ASSERT_GE(n, 2);
  std::vector<IComponent2*> components(size_t(n), nullptr);
  doc->GetComponents(VARIANT_TRUE, n, components.data());
  for (long i = 1; i < n; ++i) components[size_t(i)]->SetVisibility(VARIANT_FALSE);
  for (IComponent2* c : components) c->Release();
  const Image one = SaveAndLoad(doc, "one.png");
  long changed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) changed += !(one.GetPixel(x, y) == both.GetPixel(x, y));
  EXPECT_GT(changed, 500);
  EXPECT_GT(Silhouette(one, 0).pixels, kWidth * kHeight / 20);
  EXPECT_EQ(doc->Title(), title);
}

// ---- Sheets -------------------------------------------------------------------------------------

// Where a sheet point (metres from its lower left corner, y up) lands in a picture of the sheet:
// the sheet fitted into the picture less its border, centred.
struct SheetFrame {
  double width, height, sheetWidth, sheetHeight, k;
  SheetFrame(int w, int h, double sw, double sh) : width(w), height(h), sheetWidth(sw), sheetHeight(sh) {
    const double margin = 0.05 * std::min(w, h);
    k = std::min((w - 2 * margin) / sw, (h - 2 * margin) / sh);
  }
  double X(double x) const { return width / 2 + (x - sheetWidth / 2) * k; }
  double Y(double y) const { return height / 2 - (y - sheetHeight / 2) * k; }
};

constexpr Rgba kInk{0, 0, 0, 255};

// The pixel box a drawing view's model must stay inside: the box of the model's bodies (the
// modeller's), its corners seen in the view's orientation, scaled by the view and centred on
// its position.
Box2 ViewBox(const SheetFrame& f, const std::vector<ComPtr<IBody2>>& bodies, const double orientation[16],
             double scale, double x, double y) {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const auto& b : bodies) {
    double box[6];
    EXPECT_EQ(b->IGetBodyBox(box), S_OK);
    for (int c = 0; c < 8; ++c) {
      const double p[3] = {box[c & 1 ? 3 : 0], box[c & 2 ? 4 : 1], box[c & 4 ? 5 : 2]};
      for (int j = 0; j < 2; ++j) {
        const double v = p[0] * orientation[j] + p[1] * orientation[4 + j] + p[2] * orientation[8 + j];
        lo[j] = std::min(lo[j], v);
        hi[j] = std::max(hi[j], v);
      }
    }
  }
  Box2 out;
  out.left = f.X(x - (hi[0] - lo[0]) / 2 * scale);
  out.right = f.X(x + (hi[0] - lo[0]) / 2 * scale);
  out.top = f.Y(y + (hi[1] - lo[1]) / 2 * scale);
  out.bottom = f.Y(y - (hi[1] - lo[1]) / 2 * scale);
  return out;
}

bool Inside(const Box2& b, double x, double y, double slack) {
  return x >= b.left - slack && x <= b.right + slack && y >= b.top - slack && y <= b.bottom + slack;
}

// The glyph blocks of a text written from (x, y) in the headless font: one per character that
// is not blank, a cell wide, one pixel in from its sides and 3 from its top and bottom.
std::vector<Box2> GlyphBlocks(const std::string& text, int x, int y) {
  std::vector<Box2> blocks;
  int column = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a code point
    if (text[i] != ' ') {
      Box2 b;
      b.left = x + column * platform::kHeadlessCharWidth + 1;
      b.right = x + (column + 1) * platform::kHeadlessCharWidth - 1;
      b.top = y + 3;
      b.bottom = y + platform::kHeadlessCharHeight - 3;
      blocks.push_back(b);
    }
    ++column;
  }
  return blocks;
}

// A picture of bracket.crvdrw, saved both ways at two sizes: each view's model is drawn by its
// visible edges inside the box the modeller gives the model at the view's scale and position,
// reaching that box's sides in the views seen square to the model; the sheet's and the views'
// texts stand in the headless font at their positions, and nothing else is drawn in ink but the
// sheet's outline.
TEST_F(HostViewImage, DrawingPictureShowsItsSheetViewsAndTexts) {
  HostDocument* drawing = OpenSample("bracket.crvdrw");
  ASSERT_NE(drawing, nullptr);
  HostDocument* part = m_app->FindDocument(m_dir.File("bracket.crvprt"));
  ASSERT_NE(part, nullptr);
  const SheetRecord sheet = drawing->Model().sheets.front();
  ASSERT_EQ(sheet.views.size(), 3u);
  struct Case {
    const char* file;
    bool throughView;  // IModelView::SaveImage, else SaveAs4 (800 x 600)
    int width, height;
  };
  const Case cases[] = {{"sheet.png", false, kWidth, kHeight}, {"sheet.bmp", true, 1200, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Image image;
    if (c.throughView) {
      ComPtr<IModelView> view;
      ASSERT_EQ(drawing->GetActiveView(view.Put()), S_OK);
      VARIANT_BOOL ok = VARIANT_FALSE;
      ASSERT_EQ(view->SaveImage(Bstr(m_dir.File(c.file)), c.width, c.height, &ok), S_OK);
      ASSERT_EQ(ok, VARIANT_TRUE) << m_app->StatusText();
      std::string error;
      ASSERT_TRUE(image.Load(m_dir.File(c.file), error)) << error;
    } else {
      image = SaveAndLoad(drawing, c.file);
    }
    ASSERT_EQ(image.Width(), c.width);
    ASSERT_EQ(image.Height(), c.height);
    const SheetFrame f(c.width, c.height, sheet.width, sheet.height);

    std::vector<Box2> boxes;
    for (const DrawingViewRecord& v : sheet.views) {
      double orientation[16];
      ShowView(part, v.orientation.c_str(), orientation);
      boxes.push_back(ViewBox(f, part->Bodies(), orientation, v.scale, v.x, v.y));
    }
    std::vector<Box2> texts;
    std::vector<const AnnotationRecord*> notes;
    for (const auto& a : sheet.annotations) notes.push_back(&a);
    for (const auto& v : sheet.views)
      for (const auto& a : v.annotations) notes.push_back(&a);
    ASSERT_EQ(notes.size(), 4u);
    for (const AnnotationRecord* a : notes) {
      SCOPED_TRACE(a->text);
      const int x = int(std::lround(f.X(a->position[0]))), y = int(std::lround(f.Y(a->position[1])));
      for (const Box2& b : GlyphBlocks(a->text, x, y)) {
        for (int py = int(b.top); py < int(b.bottom); ++py)
          for (int px = int(b.left); px < int(b.right); ++px) ASSERT_EQ(image.GetPixel(px, py), kInk) << px << "," << py;
        texts.push_back(b);
      }
    }

    // Every edge pixel lies in a view's box; each view's own reach its box's sides.
    std::vector<Box2> seen(boxes.size());
    long stray = 0, strayInk = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const Rgba p = image.GetPixel(x, y);
        if (p == platform::gl::kEdgeColour) {
          bool in = false;
          for (size_t i = 0; i < boxes.size(); ++i)
            if (Inside(boxes[i], x + 0.5, y + 0.5, 1.5)) {
              in = true;
              seen[i].left = std::min(seen[i].left, double(x));
              seen[i].right = std::max(seen[i].right, x + 1.0);
              seen[i].top = std::min(seen[i].top, double(y));
              seen[i].bottom = std::max(seen[i].bottom, y + 1.0);
              ++seen[i].pixels;
            }
          stray += !in;
        } else if (p == kInk) {
          const bool onText = std::any_of(texts.begin(), texts.end(), [&](const Box2& b) { return Inside(b, x, y, 0); });
          const bool onOutline = (std::abs(x - f.X(0)) <= 1 || std::abs(x + 1 - f.X(sheet.width)) <= 1 ||
                                  std::abs(y - f.Y(sheet.height)) <= 1 || std::abs(y + 1 - f.Y(0)) <= 1) &&
                                 Inside({f.X(0), f.Y(sheet.height), f.X(sheet.width), f.Y(0)}, x, y, 1);
          strayInk += !onText && !onOutline;
        }
      }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(strayInk, 0);
    // The outline: ink at the middle of each side of the sheet.
    EXPECT_EQ(image.GetPixel(int(std::lround(f.X(sheet.width / 2))), int(std::lround(f.Y(0))) - 1), kInk);
    EXPECT_EQ(image.GetPixel(int(std::lround(f.X(0))), int(std::lround(f.Y(sheet.height / 2)))), kInk);
    for (size_t i = 0; i < boxes.size(); ++i) {
      SCOPED_TRACE(sheet.views[i].name);
      const Box2& b = boxes[i];
      EXPECT_GT(seen[i].pixels, (b.right - b.left) + (b.bottom - b.top));
      if (sheet.views[i].orientation == "*Isometric") continue;
      EXPECT_NEAR(seen[i].left, b.left, 2);
      EXPECT_NEAR(seen[i].right, b.right, 2);
      EXPECT_NEAR(seen[i].top, b.top, 2);
      EXPECT_NEAR(seen[i].bottom, b.bottom, 2);
    }
  }
  // The drawing keeps its own file; the model its view.
  EXPECT_EQ(drawing->Path(), m_dir.File("bracket.crvdrw"));
}

// A view shows its model in the view's configuration, whichever the model's active one is; the
// model is left as it was.
TEST_F(HostViewImage, DrawingViewsShowTheirOwnConfiguration) {
  HostDocument* drawing = OpenSample("bracket.crvdrw");
  ASSERT_NE(drawing, nullptr);
  HostDocument* part = m_app->FindDocument(m_dir.File("bracket.crvprt"));
  ASSERT_NE(part, nullptr);
  const double volume = PartVolume(part);
  auto picture = [&](const char* viewConfiguration, const char* active, const char* file) {
    for (auto& v : drawing->Model().sheets.front().views) v.configuration = viewConfiguration;
    VARIANT_BOOL ok = VARIANT_FALSE;
    part->ShowConfiguration2(Bstr(active), &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    Image image = SaveAndLoad(drawing, file);
    EXPECT_EQ(part->ActiveConfigurationName(), active);
    return image;
  };
  struct Case {
    const char* view;
    const char* active;
    const char* file;
  };
  const Case cases[] = {{"Default", "Default", "d-d.png"}, {"Default", "Plain", "d-p.png"},
                        {"Plain", "Plain", "p-p.png"},     {"Plain", "Default", "p-d.png"}};
  std::map<std::string, Image> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Image image = picture(c.view, c.active, c.file);
    auto [it, first] = seen.emplace(c.view, image);
    if (!first) {
      EXPECT_TRUE(it->second == image);
    }
  }
  // The fillet and the chamfers are edges of their own: the plain views have fewer.
  auto edgePixels = [](const Image& image) {
    long n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += image.GetPixel(x, y) == platform::gl::kEdgeColour;
    return n;
  };
  EXPECT_GT(edgePixels(seen.at("Default")), edgePixels(seen.at("Plain")) + 20);
  EXPECT_NEAR(PartVolume(part), volume, volume * 1e-9);
}

TEST_F(HostViewImage, PicturesThatCannotBeMadeAreRefusedAndLeaveNoFile) {
  HostDocument* part = OpenSample("bracket.crvprt");
  ASSERT_NE(part, nullptr);
  const std::string partPath = part->Path();
  struct Case {
    const char* what;
    HostDocument* doc;
    std::string file;
    long error;
  };
  HostDocument* drawing = OpenSample("bracket.crvdrw");
  ASSERT_NE(drawing, nullptr);
  drawing->Model().activeSheet = "Sheet9";
  HostDocument* flat = OpenSample("annotated.crvdrw");
  ASSERT_NE(flat, nullptr);
  flat->Model().sheets.front().height = 0;
  const Case cases[] = {
      {"a drawing without its active sheet", drawing, m_dir.File("drawing.jpg"), kFileWriteFailed},
      {"a sheet without height", flat, m_dir.File("flat.png"), kFileWriteFailed},
      {"a missing folder", part, m_dir.File("none/part.jpg"), kFileWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    long errors = 0, warnings = 0;
    VARIANT_BOOL ok = VARIANT_TRUE;
    c.doc->SaveAs4(Bstr(c.file), 1, &errors, &warnings, &ok);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(errors, c.error);
    EXPECT_FALSE(fs::exists(c.file));
  }
  EXPECT_EQ(part->Path(), partPath);
  ComPtr<IModelView> view;
  ASSERT_EQ(part->GetActiveView(view.Put()), S_OK);
  for (auto [w, h] : {std::pair{0L, 10L}, std::pair{10L, -1L}, std::pair{9000L, 10L}}) {
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(view->SaveImage(Bstr(m_dir.File("size.png")), w, h, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_FALSE(fs::exists(m_dir.File("size.png")));
  }
  // A view asked for its own picture draws in its own orientation, at the size asked for.
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(view->SaveImage(Bstr(m_dir.File("small.bmp")), 120, 90, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  Image small;
  std::string error;
  ASSERT_TRUE(small.Load(m_dir.File("small.bmp"), error)) << error;
  EXPECT_EQ(small.Width(), 120);
  EXPECT_EQ(small.Height(), 90);
  m_app->CloseDocument(part);
  EXPECT_EQ(view->SaveImage(Bstr(m_dir.File("closed.png")), 10, 10, &ok), E_UNEXPECTED);
}

}  // namespace
}  // namespace halvory::test
