// The coloured display on the housing sample: the picture of the view shows each facet in the
// colour of its thickness, a click picks the nearer facet and the redraw writes its thickness.
#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

#include "framework/CCvGraphicsView.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/mfc/Image.h"
#include "platform/win/Module.h"
#include "thickness/kernel/qmtklColorMap.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmPMPropPageWeltham.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltDebugToolDlg.h"
#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/tool/qmwltPageHolder.h"
#include "thickness/tool/qmwltRenderer.h"
#include "thickness/tool/qmwltgrView.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {

using platform::Image;
using platform::Rgba;

struct Facet {
  qmtklLibFacet* facet;
  double x, y;        // centroid in the picture
  double depth;       // towards the viewer
  double area;        // projected, pixels
};

class WelthamDisplayTest : public WelthamRunTest {
 protected:
  // Opens the housing, starts the tool and runs the page's command with the settings.
  qmwltCvDoc* RunHousing(double target, int type, double limit, bool fullRange, bool cornersZero = false) {
    RegisterSpectrol();
    StartTool();
    m_part = OpenSample("housing.crvprt");
    g_OnWeltham();
    qmwltCvDoc* doc = ActiveToolDoc();
    if (!doc || !doc->GetPageHolder() || !doc->GetPageHolder()->GetPage()) return nullptr;
    qmwltAnalysisParams p = *GetWltApp()->GetAnalysisParams();
    p.TargetThickness = target;
    p.AnalysisType = type;
    p.ThickRegionLimit = limit;
    p.FullColorRange = fullRange ? 1 : 0;
    if (cornersZero) p.CornersZeroThickness = 1;
    p.Resolution = 60;
    p.DiscreteColorBand = 0;
    p.NumberOfColorBands = 0;
    doc->GetPageHolder()->LoadParams(p);
    doc->GetPageHolder()->GetPage()->RunCommand();
    return doc;
  }

  qmwltRenderer* Renderer(qmwltCvDoc* doc) {
    auto* view = dynamic_cast<qmwltgrView*>(doc->GetViewList().front());
    return view ? view->GetRenderer() : nullptr;
  }

  host::HostModelView* View() { return m_part ? m_part->ActiveView() : nullptr; }

  Image Picture(const std::string& name) {
    const std::string path = m_dir / name;
    BSTR file = SysAllocStringFrom(path);
    VARIANT_BOOL ok = VARIANT_FALSE;
    View()->SaveImage(file, 800, 600, &ok);
    SysFreeString(file);
    Image image;
    std::string error;
    EXPECT_TRUE(ok && image.Load(path, error)) << error;
    return image;
  }

  // Every facet of the result seen in the picture, largest first.
  std::vector<Facet> ProjectedFacets(qmwltCvDoc* doc) {
    std::vector<Facet> out;
    const qmtklLibBody* body = doc->GetRunner()->GetKernelBody();
    double orientation[16];
    View()->GetOrientation(orientation);
    for (int i = 0; i < body->GetFaceCount(); ++i)
      for (int j = 0; j < body->GetFace(i)->GetFacetCount(); ++j) {
        qmtklLibFacet* f = body->GetFace(i)->GetFacet(j);
        double px[3], py[3], c[3] = {0, 0, 0}, depth = 0;
        for (int k = 0; k < 3; ++k) {
          double p[3];
          f->GetVertices()[k]->GetPosition(p);
          for (double& v : p) v /= 1000.0;
          View()->ProjectToPicture(p, px[k], py[k]);
          for (int a = 0; a < 3; ++a) c[a] += p[a] / 3;
          depth += (p[0] * orientation[2] + p[1] * orientation[6] + p[2] * orientation[10]) / 3;
        }
        Facet facet{f, 0, 0, depth, 0};
        View()->ProjectToPicture(c, facet.x, facet.y);
        facet.area = std::abs((px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0])) / 2;
        if (facet.x > 2 && facet.y > 2 && facet.x < 797 && facet.y < 597) out.push_back(facet);
      }
    std::sort(out.begin(), out.end(), [](const Facet& a, const Facet& b) { return a.area > b.area; });
    return out;
  }

  // Picks at the point as a click and a redraw do; the facet the renderer picked.
  qmtklLibFacet* PickAt(qmwltCvDoc* doc, int x, int y) {
    View()->Click(x, y);
    m_part->GraphicsRedraw2();
    return Renderer(doc)->GetPickedFacet();
  }

  host::HostDocument* m_part = nullptr;
};

// The direction of a colour (its chromaticity), so that a lit pixel compares with its colour.
std::array<double, 3> Direction(double r, double g, double b) {
  const double n = std::sqrt(r * r + g * g + b * b);
  return n > 0 ? std::array<double, 3>{r / n, g / n, b / n} : std::array<double, 3>{0, 0, 0};
}

std::array<double, 3> FacetColour(const qmtklLibFacet* f) {
  const int* c = static_cast<const int*>(f->GetUserData());
  double rgb[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    rgb[0] += (c[k] & 0xFF) / 3.0;
    rgb[1] += ((c[k] >> 8) & 0xFF) / 3.0;
    rgb[2] += ((c[k] >> 16) & 0xFF) / 3.0;
  }
  return {rgb[0], rgb[1], rgb[2]};
}

double Hue(double r, double g, double b) {
  double h = 0, s = 0, l = 0;
  qmtklColorMap::RgbToHsl(r / 255.0, g / 255.0, b / 255.0, h, s, l);
  return h;
}

TEST_F(WelthamDisplayTest, ThePictureShowsEachVisibleFacetInTheColourOfItsThickness) {
  qmwltCvDoc* doc = RunHousing(0.003, 0, 0.006, true);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->GetStatus(), 1);
  qmwltRenderer* renderer = Renderer(doc);
  ASSERT_NE(renderer, nullptr);
  double minimum = 0, maximum = 0;
  doc->GetRunner()->GetRange(minimum, maximum);
  // The scale: red at the thinnest value, hue 135 of 255 at the target.
  double r, g, b;
  ASSERT_EQ(renderer->GetColorMap()->GetColor(minimum, r, g, b), 1);
  EXPECT_GT(r, 150);
  EXPECT_LT(g + b, 10);
  ASSERT_EQ(renderer->GetColorMap()->GetColor(3.0, r, g, b), 1);
  EXPECT_NEAR(Hue(r, g, b), 135.0 / 255.0, 0.01);

  const Image picture = Picture("thin.png");
  const std::vector<Facet> facets = ProjectedFacets(doc);
  ASSERT_GT(facets.size(), 50u);
  int seen = 0, red = 0, behind = 0;
  for (size_t i = 0; i < facets.size() && seen < 25; i += std::max<size_t>(1, facets.size() / 60)) {
    const Facet& f = facets[i];
    if (f.area < 30) break;
    qmtklLibFacet* picked = PickAt(doc, int(f.x), int(f.y));
    ASSERT_NE(picked, nullptr) << "every facet centroid lies on the body";
    if (picked != f.facet) {
      // Something nearer covers it.
      const auto it = std::find_if(facets.begin(), facets.end(), [&](const Facet& o) { return o.facet == picked; });
      if (it != facets.end()) {
        EXPECT_GT(it->depth, f.depth - 1e-4);
      }
      ++behind;
      continue;
    }
    ++seen;
    const std::array<double, 3> want = FacetColour(f.facet);
    const Rgba px = picture.GetPixel(int(f.x), int(f.y));
    const auto a = Direction(want[0], want[1], want[2]), p = Direction(px.r, px.g, px.b);
    const double distance = std::hypot(a[0] - p[0], a[1] - p[1], a[2] - p[2]);
    EXPECT_LT(distance, 0.12) << "facet " << f.facet->GetId() << " thickness " << f.facet->GetValue() << " pixel "
                              << int(px.r) << "," << int(px.g) << "," << int(px.b) << " colour " << want[0] << ","
                              << want[1] << "," << want[2];
    if (px.r > 100 && px.g < 40 && px.b < 40) ++red;
  }
  EXPECT_GE(seen, 10);
  EXPECT_GT(red, 0) << "the 2 mm walls are below the 3 mm target and show red";
  // Facets thicker than the target whose corners border nothing thinner keep the target colour.
  const qmtklLibBody* body = doc->GetRunner()->GetKernelBody();
  const long target = GetWltApp()->GetAnalysisParams()->TargetThicknessColor;
  int kept = 0;
  for (int i = 0; i < body->GetFaceCount(); ++i)
    for (int j = 0; j < body->GetFace(i)->GetFacetCount(); ++j) {
      qmtklLibFacet* f = body->GetFace(i)->GetFacet(j);
      bool bordersThin = false;
      for (int k = 0; k < 3; ++k) bordersThin = bordersThin || renderer->VertexValue(f->GetVertices()[k]) < 3.0 - 1e-9;
      if (f->GetValue() < 3.0 || bordersThin) continue;
      const int* c = static_cast<const int*>(f->GetUserData());
      EXPECT_EQ(c[0], target);
      EXPECT_EQ(c[1], target);
      EXPECT_EQ(c[2], target);
      ++kept;
    }
  EXPECT_GT(kept, 0);
  GetWltApp()->GetAnalysisParams();
  doc->SetAutomation(true);
}

TEST_F(WelthamDisplayTest, AThickAnalysisKeepsFacetsBeyondTheLimitInTheTargetColour) {
  // The housing's walls are 2 mm; its thicker parts go up to the maximum.
  qmwltCvDoc* probe = RunHousing(0.001, 1, 0.1, true);
  ASSERT_NE(probe, nullptr);
  double minimum = 0, maximum = 0;
  probe->GetRunner()->GetRange(minimum, maximum);
  ASSERT_GT(maximum, minimum + 0.5);
  // A limit above the maximum: the scale ends at the maximum.
  qmwltRenderer* renderer = Renderer(probe);
  double low = 0, high = 0;
  renderer->ScaleRange(low, high);
  EXPECT_DOUBLE_EQ(high, maximum);
  // A limit half way: facets beyond it are not in range and keep the target colour.
  const double limit = (minimum + maximum) / 2000.0;
  GetWltApp()->GetAnalysisParams()->ThickRegionLimit = limit;
  renderer->UpdateColors();
  renderer->ScaleRange(low, high);
  EXPECT_DOUBLE_EQ(high, 1000.0 * limit);
  const long target = GetWltApp()->GetAnalysisParams()->TargetThicknessColor;
  const qmtklLibBody* body = probe->GetRunner()->GetKernelBody();
  int beyond = 0, inside = 0;
  for (int i = 0; i < body->GetFaceCount(); ++i)
    for (int j = 0; j < body->GetFace(i)->GetFacetCount(); ++j) {
      qmtklLibFacet* f = body->GetFace(i)->GetFacet(j);
      const int* c = static_cast<const int*>(f->GetUserData());
      bool bordersRange = false;
      for (int k = 0; k < 3; ++k) bordersRange = bordersRange || renderer->InRange(renderer->VertexValue(f->GetVertices()[k]));
      if (f->GetValue() > 1000.0 * limit + 1e-6 && !bordersRange) {
        EXPECT_EQ(c[0], target);
        ++beyond;
      } else if (renderer->InRange(f->GetValue())) {
        EXPECT_NE(c[0], target);
        ++inside;
      }
    }
  EXPECT_GT(beyond, 0);
  EXPECT_GT(inside, 0);
  probe->SetAutomation(true);
}

TEST_F(WelthamDisplayTest, AClickPicksTheNearerFacetAndTheRedrawWritesItsThickness) {
  qmwltCvDoc* doc = RunHousing(0.003, 0, 0.006, true);
  ASSERT_NE(doc, nullptr);
  const std::vector<Facet> facets = ProjectedFacets(doc);
  ASSERT_FALSE(facets.empty());
  // The largest facet in view that is not covered.
  const Facet* chosen = nullptr;
  for (const Facet& f : facets)
    if (PickAt(doc, int(f.x), int(f.y)) == f.facet) {
      chosen = &f;
      break;
    }
  ASSERT_NE(chosen, nullptr);
  const int x = int(chosen->x), y = int(chosen->y);
  wchar_t text[64];
  qmwltRenderer::PickedText(doc, chosen->facet, text, 64);
  ASSERT_GT(std::wcslen(text), 3u);
  EXPECT_EQ(text[std::wcslen(text) - 1], L'm');
  // The text's glyphs stand right of and above the point, 12 pixels apart, 14 high.
  auto darkPixels = [&](const Image& frame) {
    int dark = 0;
    for (int yy = std::max(0, y - 14); yy < y; ++yy)
      for (int xx = x; xx < std::min(800, x + 12 * int(std::wcslen(text))); ++xx) {
        const Rgba p = frame.GetPixel(xx, yy);
        if (p.r < 20 && p.g < 20 && p.b < 20) ++dark;
      }
    return dark;
  };
  EXPECT_GT(darkPixels(View()->LastFrame()), 30);
  // A facet without thickness writes nothing.
  const double kept = chosen->facet->GetValue();
  chosen->facet->SetValue(-1.0);
  EXPECT_EQ(PickAt(doc, x, y), chosen->facet);
  EXPECT_EQ(darkPixels(View()->LastFrame()), 0);
  chosen->facet->SetValue(kept);
  // Cleared picks write nothing either.
  Renderer(doc)->ClearPick();
  m_part->GraphicsRedraw2();
  EXPECT_EQ(darkPixels(View()->LastFrame()), 0);
  doc->SetAutomation(true);
}

TEST_F(WelthamDisplayTest, SeeThroughFacesBlendWhileTheCheckBoxIsOn) {
  RegisterSpectrol();
  StartTool();
  m_part = OpenSample("housing.crvprt");
  ASSERT_NE(m_part, nullptr);
  // Every face of the housing half transparent, one of them nearly clear.
  std::vector<IBody2*> bodies;
  {
    g_OnWeltham();
    qmwltCvDoc* doc = ActiveToolDoc();
    ASSERT_NE(doc, nullptr);
    bodies = Bodies(doc);
  }
  ASSERT_FALSE(bodies.empty());
  IFace2* face = nullptr;
  bodies.front()->IGetFirstFace(&face);
  bool first = true;
  while (face) {
    double values[9] = {0.8, 0.8, 0.8, 1, 1, 0.5, 0.3, first ? 0.99 : 0.5, 0};
    face->ISetDisplayValues(values);
    first = false;
    IFace2* next = nullptr;
    face->IGetNextFace(&next);
    face->Release();
    face = next;
  }
  qmwltCvDoc* doc = ActiveToolDoc();
  qmwltAnalysisParams p = *GetWltApp()->GetAnalysisParams();
  p.TargetThickness = 0.003;
  p.AnalysisType = 0;
  p.FullColorRange = 1;
  doc->GetPageHolder()->LoadParams(p);
  doc->GetPageHolder()->GetPage()->RunCommand();
  ASSERT_EQ(doc->GetStatus(), 1);
  host::HostPropertyPage* page = m_host->PropertyPages().Find("Wall Thickness");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->UserCheck(kWltCtlSeeThrough, true));
  const Image blended = Picture("see-through.png");
  ASSERT_TRUE(page->UserCheck(kWltCtlSeeThrough, false));
  const Image opaque = Picture("opaque.png");
  // The appearance value read for the display is limited to 0.95 (alpha 0.05).
  const qmtklLibBody* body = doc->GetRunner()->GetKernelBody();
  const auto* values = static_cast<const double*>(body->GetFace(0)->GetFacet(0)->GetVertices()[0]->GetUserData());
  ASSERT_NE(values, nullptr);
  EXPECT_DOUBLE_EQ(values[7], 0.95);
  // Where the housing is drawn, blending shows what lies behind: the pictures differ there.
  int differ = 0, drawn = 0;
  for (int y = 0; y < 600; y += 2)
    for (int x = 0; x < 800; x += 2) {
      const Rgba a = blended.GetPixel(x, y), b = opaque.GetPixel(x, y);
      if (b.r == 255 && b.g == 255 && b.b == 255) continue;
      ++drawn;
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24) ++differ;
    }
  EXPECT_GT(drawn, 1000);
  EXPECT_GT(differ, drawn / 4);
  doc->SetAutomation(true);
}

// With the debug switch file asking for it, the page comes with the debug window: a pick in the
// display fills its lists with the picked triangle and what the one-ray method found there,
// and the save writes exactly the lists' text into a new file.
TEST_F(WelthamDisplayTest, TheDebugWindowListsThePickedTriangleAndSavesItsText) {
  {
    std::ofstream trv(InstallFolder() + "/debug.trv");
    trv << m_dir.Path() << "\ndetail\nShow_Debug_UI\n";
  }
  qmwltCvDoc* doc = RunHousing(0.003, 0, 0.0, true);
  ASSERT_NE(doc, nullptr);
  qmwltDebugToolDlg* debug = doc->GetPageHolder()->GetDebugDialog();
  ASSERT_NE(debug, nullptr);
  ASSERT_NE(debug->GetSafeHwnd(), nullptr);
  const std::string headings =
      "Selected Triangle Details:\n--------------------------\n\n\nAlgorithm Related Details:\n--------------------------\n";
  EXPECT_EQ(std::string(debug->GetTriangleDataText()), headings) << "nothing picked yet";

  const std::vector<Facet> facets = ProjectedFacets(doc);
  ASSERT_FALSE(facets.empty());
  qmtklLibFacet* picked = PickAt(doc, int(facets[0].x), int(facets[0].y));
  ASSERT_NE(picked, nullptr);
  double p[3][3];
  for (int k = 0; k < 3; ++k) picked->GetVertices()[k]->GetPosition(p[k]);
  std::vector<std::string> lines;
  CString line;
  for (int i = 0; i < debug->m_triangleList.GetCount(); ++i) {
    debug->m_triangleList.GetText(i, line);
    lines.push_back(line.GetString());
  }
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Triangle ID: " + std::to_string(picked->GetId()));
  EXPECT_EQ(lines[1], "Face ID: " + std::to_string(picked->GetFace()->GetId()));
  char expected[128];
  std::snprintf(expected, sizeof expected, "Vertex: (%8.4f, %8.4f, %8.4f)", p[1][0], p[1][1], p[1][2]);
  EXPECT_EQ(lines[4], expected);
  EXPECT_EQ(lines[8].rfind("Area: ", 0), 0u);
  EXPECT_NEAR(std::stod(lines[8].substr(6)), picked->GetArea(), 1e-3);
  EXPECT_EQ(lines[9].rfind("Relative Area: ", 0), 0u);
  const double relative = std::stod(lines[9].substr(15));
  EXPECT_GT(relative, 0.0);
  EXPECT_LE(relative, 1.0);
  const qmtklFacetDetails* record = picked->GetDetails();
  ASSERT_NE(record, nullptr) << "the kernel keeps its detail records in debug mode";
  ASSERT_EQ(debug->m_algorithmList.GetCount(), 4);
  debug->m_algorithmList.GetText(0, line);
  EXPECT_EQ(std::string(line), "Algorithm: Multi-Ray");
  debug->m_algorithmList.GetText(2, line);
  std::snprintf(expected, sizeof expected, "Thickness: %8.4f", record->value);
  EXPECT_EQ(std::string(line), expected);
  EXPECT_NEAR(record->value, 2.0, 0.05) << "the housing's 2 mm wall";

  // Nothing under the mouse: the lists keep the last triangle.
  Renderer(doc)->ClearPick();
  m_part->GraphicsRedraw2();
  EXPECT_EQ(debug->m_triangleList.GetCount(), 10);

  // The save makes the file (none exists) and writes the lists' text byte for byte.
  const std::string saved = m_dir / "TriangleData.txt";
  m_agent.ExpectFile(saved);
  debug->SaveTriangleData();
  std::ifstream in(saved, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, std::string(debug->GetTriangleDataText()));
  EXPECT_EQ(bytes.rfind("Selected Triangle Details:\n--------------------------\nTriangle ID: ", 0), 0u);
  EXPECT_NE(bytes.find("\n\n\nAlgorithm Related Details:\n--------------------------\nAlgorithm: Multi-Ray\n"),
            std::string::npos);

  // The edits start at 1: the choose command takes triangle 1 of face 1.
  debug->ChooseTriangle();
  qmtklLibFace* face = doc->GetRunner()->GetKernelBody()->FindFace(1);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(debug->GetChosenTriangle(), face->FindFacet(1));
  debug->ClearChosenTriangle();
  EXPECT_EQ(debug->GetChosenTriangle(), nullptr);
  // Esc and the close button leave the window open.
  debug->SendMessage(WM_CLOSE, 0, 0);
  debug->OnCancel();
  EXPECT_NE(debug->GetSafeHwnd(), nullptr);
  for (const std::string& problem : m_agent.Problems()) ADD_FAILURE() << problem;
  doc->SetAutomation(true);
}

// The picture position of a point in the kernel's millimetres.
std::array<double, 2> OnPicture(host::HostModelView* view, const double mm[3]) {
  const double m[3] = {mm[0] / 1000.0, mm[1] / 1000.0, mm[2] / 1000.0};
  std::array<double, 2> at{0, 0};
  view->ProjectToPicture(m, at[0], at[1]);
  return at;
}

double DistanceToSegment(double x, double y, const std::array<double, 2>& a, const std::array<double, 2>& b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(x - a[0] - t * dx, y - a[1] - t * dy);
}

struct Changed {
  int x, y;
  Rgba off, on;
};

// Pixels that differ between two pictures of one size by more than a rounding step.
std::vector<Changed> ChangedPixels(const Image& off, const Image& on) {
  std::vector<Changed> out;
  for (int y = 0; y < on.Height(); ++y)
    for (int x = 0; x < on.Width(); ++x) {
      const Rgba a = off.GetPixel(x, y), b = on.GetPixel(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 12) out.push_back({x, y, a, b});
    }
  return out;
}

class WelthamDebugPictureTest : public WelthamDisplayTest {
 protected:
  // Runs the housing with the debug window, picks the largest facet in sight whose geometry
  // `size` (in pixels) makes at least 12 pixels long, and takes the picture with the
  // algorithm's geometry off and then on. Null when no such facet could be picked.
  qmtklLibFacet* PickAndPicture(int type, double limit, bool cornersZero,
                                const std::function<double(qmtklLibFacet*, const qmtklFacetDetails&)>& size,
                                Image& off, Image& on, bool fromBehind = false) {
    {
      std::ofstream trv(InstallFolder() + "/debug.trv");
      trv << m_dir.Path() << "\ndetail\nShow_Debug_UI\n";
    }
    m_doc = RunHousing(0.003, type, limit, true, cornersZero);
    if (!m_doc || !m_doc->GetPageHolder()->GetDebugDialog()) return nullptr;
    qmwltDebugToolDlg* debug = m_doc->GetPageHolder()->GetDebugDialog();
    qmtklLibFacet* picked = nullptr;
    for (const Facet& f : ProjectedFacets(m_doc)) {
      const qmtklFacetDetails* record = f.facet->GetDetails();
      if (!record || record->value <= 0 || size(f.facet, *record) < 12) continue;
      picked = PickAt(m_doc, int(std::lround(f.x)), int(std::lround(f.y)));
      if (picked == f.facet) break;
      picked = nullptr;
    }
    if (!picked) return nullptr;
    if (fromBehind) {
      // Turned half about the view's x axis: the model seen from the other side.
      double orientation[16];
      View()->GetOrientation(orientation);
      for (int i : {1, 2, 5, 6, 9, 10}) orientation[i] = -orientation[i];
      View()->SetOrientation(orientation);
    }
    debug->CheckDlgButton(qmwltDebugToolDlg::IDC_ALGORITHM_GEOMETRY, 0);
    off = Picture("geometry-off.png");
    debug->CheckDlgButton(qmwltDebugToolDlg::IDC_ALGORITHM_GEOMETRY, 1);
    on = Picture("geometry-on.png");
    return picked;
  }

  qmwltCvDoc* m_doc = nullptr;
};

// The ray method: the check box adds the black line (three pixels wide) from the picked
// triangle's centre to the point its ray hit, seen through the see-through facets in front.
TEST_F(WelthamDebugPictureTest, TheRayRunsFromThePickedTriangleToItsHitPoint) {
  auto ends = [&](qmtklLibFacet* facet, const qmtklFacetDetails& record) {
    double centre[3];
    facet->GetCentroid(centre);
    return std::array<std::array<double, 2>, 2>{OnPicture(View(), centre), OnPicture(View(), record.hitPoint)};
  };
  auto length = [&](qmtklLibFacet* facet, const qmtklFacetDetails& record) {
    if (record.hitPoint[0] > 1e8) return 0.0;
    const auto e = ends(facet, record);
    return std::hypot(e[1][0] - e[0][0], e[1][1] - e[0][1]);
  };
  Image off, on;
  // Seen from behind the picked triangle: it is drawn opaque, and from its own side it hides
  // the ray running into the wall under it wherever the wall is seen at a slant (only a wall
  // seen edge on shows that ray). From behind, the ray runs towards the viewer.
  qmtklLibFacet* picked = PickAndPicture(0, 0.0, false, length, off, on, true);
  ASSERT_NE(picked, nullptr) << "no facet whose ray shows 12 pixels long";
  const auto e = ends(picked, *picked->GetDetails());
  const double pixels = length(picked, *picked->GetDetails());
  const std::vector<Changed> changed = ChangedPixels(off, on);
  // About three pixels across along the whole line; nothing changes away from it.
  EXPECT_GT(double(changed.size()), 1.5 * pixels) << "the line is drawn along its length";
  long far = 0, darker = 0;
  for (const Changed& c : changed) {
    if (DistanceToSegment(c.x, c.y, e[0], e[1]) > 3.0) ++far;
    if (c.on.r + c.on.g + c.on.b < c.off.r + c.off.g + c.off.b) ++darker;
  }
  EXPECT_EQ(far, 0) << "changed pixels away from the ray";
  EXPECT_EQ(darker, long(changed.size())) << "the ray is black";
  for (const std::string& problem : m_agent.Problems()) ADD_FAILURE() << problem;
  m_doc->SetAutomation(true);
}

// The mid-surface method (a thick-region analysis with corners at zero): the check box adds
// the sphere of the picked triangle's thickness at the centre the method found (GLU's sphere,
// black and then blue over it), and the blue point of the ray's origin.
TEST_F(WelthamDebugPictureTest, TheMidSurfaceSphereShowsAtItsCentreWithItsThickness) {
  // The sphere's outline on the picture: its centre and radius there.
  auto disc = [&](const qmtklFacetDetails& record) {
    double orientation[16];
    View()->GetOrientation(orientation);
    // The view's x axis in model coordinates: the first column of the row-vector rotation.
    const double r = record.value / 2.0;
    const double n = std::sqrt(orientation[0] * orientation[0] + orientation[4] * orientation[4] +
                               orientation[8] * orientation[8]);
    const double side[3] = {record.centre[0] + r * orientation[0] / n, record.centre[1] + r * orientation[4] / n,
                            record.centre[2] + r * orientation[8] / n};
    const auto c = OnPicture(View(), record.centre), s = OnPicture(View(), side);
    return std::array<double, 3>{c[0], c[1], std::hypot(s[0] - c[0], s[1] - c[1])};
  };
  auto diameter = [&](qmtklLibFacet*, const qmtklFacetDetails& record) {
    return record.centre[0] > 1e8 ? 0.0 : 2 * disc(record)[2];
  };
  Image off, on;
  // Seen from behind the picked triangle, which is drawn opaque over what lies under it.
  qmtklLibFacet* picked = PickAndPicture(1, 0.006, true, diameter, off, on, true);
  ASSERT_NE(picked, nullptr) << "no facet whose sphere shows 12 pixels across";
  const qmtklFacetDetails& record = *picked->GetDetails();
  const auto d = disc(record);
  const auto origin = OnPicture(View(), record.origin);
  const std::vector<Changed> changed = ChangedPixels(off, on);
  long inside = 0, far = 0, dimmer = 0;
  for (const Changed& c : changed) {
    const double fromCentre = std::hypot(c.x - d[0], c.y - d[1]);
    const bool atOrigin = std::hypot(c.x - origin[0], c.y - origin[1]) <= 2.0;
    if (fromCentre > d[2] + 2.0 && !atOrigin) ++far;
    if (fromCentre <= d[2] + 2.0) ++inside;
    if (c.on.r < c.off.r && c.on.g < c.off.g) ++dimmer;
  }
  EXPECT_EQ(far, 0) << "changed pixels outside the sphere's outline";
  // The sphere lies inside the wall: behind the see-through facets in front, all of its disc.
  EXPECT_GT(double(inside), 0.8 * M_PI * d[2] * d[2]) << "radius " << d[2] << " pixels";
  // Black or blue, the sphere has no red or green to show through the grey facets.
  EXPECT_EQ(dimmer, long(changed.size()));
  for (const std::string& problem : m_agent.Problems()) ADD_FAILURE() << problem;
  m_doc->SetAutomation(true);
}

TEST(WelthamDebugText, NumbersPointsAndRelativeAreas) {
  EXPECT_EQ(std::string(qmwltDebugToolDlg::FormatNumber(2.5)), "  2.5000");
  EXPECT_EQ(std::string(qmwltDebugToolDlg::FormatInt(-7)), "-7");
  const double point[3] = {1.0, -22.25, 333.125};
  EXPECT_EQ(std::string(qmwltDebugToolDlg::FormatPoint(point)), "(  1.0000, -22.2500, 333.1250)");
  EXPECT_EQ(std::string(qmwltDebugToolDlg::FormatPoint(nullptr)), "");
}

}  // namespace
}  // namespace halvory::test
