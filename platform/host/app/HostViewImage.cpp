// Pictures of a model view: the document's visible bodies, tessellated by the host, shaded
// off-screen by Mesa in the view's orientation and saved as a picture file; a drawing's
// picture is its active sheet, its views' models drawn by hidden-line removal. Saving a
// document under a picture's name (IModelDoc2::SaveAs4 with .jpg, .png or .bmp) lands here too.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>

#include "platform/gl/Jpeg.h"
#include "platform/gl/OffscreenRenderer.h"
#include "platform/host/IFace2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Image.h"

namespace halvory::host {
namespace {

namespace fs = std::filesystem;
using platform::gl::MeshGroup;

constexpr long kMaxPictureSide = 8192;

std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

// Display values count as set when any of them is: the host keeps all nine 0 until then. The
// colour counts as set when a value other than the transparency (value 7) is: a body made
// transparent and nothing else keeps the colour it had.
constexpr int kTransparencyValue = 7;

bool AnyDisplayValue(const double values[9]) {
  return std::any_of(values, values + 9, [](double v) { return v != 0.0; });
}

bool ColourOf(const double values[9], std::array<float, 3>& colour) {
  for (int i = 0; i < 9; ++i)
    if (i != kTransparencyValue && values[i] != 0.0) {
      colour = {float(values[0]), float(values[1]), float(values[2])};
      return true;
    }
  return false;
}

// One group per face, in the face's own colour, else its body's, its feature's, else the
// document's (`fallback`); as transparent as the face's own display values or its body's say,
// whichever says more (a body made transparent shows its coloured faces transparent too).
void AddBody(IBody2* body, const std::array<float, 3>& fallback, std::vector<MeshGroup>& groups) {
  double values[9] = {};
  std::array<float, 3> bodyColour = fallback;
  const bool bodyValues = SUCCEEDED(body->IGetDisplayValues(values));
  const bool bodyHasColour = bodyValues && ColourOf(values, bodyColour);
  const float bodyTransparency = bodyValues ? float(values[kTransparencyValue]) : 0.0f;
  ComPtr<IFace2> face;
  body->IGetFirstFace(face.Put());
  while (face) {
    long count = 0;
    if (SUCCEEDED(face->GetTessTriangleCount(&count)) && count > 0) {
      MeshGroup g;
      g.corners.resize(size_t(count) * 9);
      if (SUCCEEDED(face->IGetTessTriangles(VARIANT_TRUE, g.corners.data()))) {
        std::fill(values, values + 9, 0.0);
        const bool faceValues = SUCCEEDED(face->IGetDisplayValues(values)) && AnyDisplayValue(values);
        g.transparency = std::max(bodyTransparency, faceValues ? float(values[kTransparencyValue]) : 0.0f);
        bool own = faceValues && ColourOf(values, g.colour);
        if (!own && bodyHasColour) {
          g.colour = bodyColour;
          own = true;
        }
        if (!own) {
          ComPtr<IFeature> feature;
          std::fill(values, values + 9, 0.0);
          own = face->IGetFeature(feature.Put()) == S_OK && feature &&
                SUCCEEDED(feature->GetMaterialPropertyValues(values)) && ColourOf(values, g.colour);
        }
        if (!own) g.colour = fallback;
        groups.push_back(std::move(g));
      }
    }
    ComPtr<IFace2> next;
    face->IGetNextFace(next.Put());
    face = std::move(next);
  }
}

std::array<float, 3> DocumentColour(IUnknown* document) {
  std::array<float, 3> colour{0.7f, 0.7f, 0.7f};
  ComPtr<IPartDoc> part;
  double values[9] = {};
  if (document && SUCCEEDED(document->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(part.Put()))) &&
      part && SUCCEEDED(part->GetMaterialPropertyValues(values)))
    ColourOf(values, colour);
  return colour;
}

}  // namespace

bool HostDocument::IsViewImagePath(const std::string& path) {
  const std::string ext = LowerExtension(path);
  return ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp";
}

namespace {

double LightNumber(const FeatureRecord& f, const char* name, double fallback) {
  for (const auto& [n, v] : f.parameters)
    if (n == name) return v.number;
  return fallback;
}

// The scene's lights that are on (enabled and not suppressed in the active configuration).
std::vector<platform::gl::SceneLight> SceneLightsOf(DocumentModel& model) {
  std::vector<platform::gl::SceneLight> lights;
  FeatureRecord* folder = FindSceneFolder(model);
  if (!folder || folder->IsSuppressedIn(model.activeConfiguration)) return lights;
  for (const FeatureRecord& f : folder->subFeatures) {
    if (!IsLightType(f.typeName) || f.IsSuppressedIn(model.activeConfiguration) ||
        LightNumber(f, "Enabled", 1) == 0)
      continue;
    platform::gl::SceneLight l;
    l.ambientOnly = f.typeName == "AmbientLight";
    l.ambient = LightNumber(f, "Ambient", 0);
    l.diffuse = LightNumber(f, "Diffuse", 0);
    l.specular = LightNumber(f, "Specular", 0);
    l.colour = unsigned(LightNumber(f, "Colour", 0xFFFFFF)) & 0xFFFFFFu;
    l.fixedToModel = LightNumber(f, "FixedToModel", 0) != 0;
    l.direction = {LightNumber(f, "DirectionX", 0), LightNumber(f, "DirectionY", 0), LightNumber(f, "DirectionZ", 1)};
    lights.push_back(l);
  }
  return lights;
}

}  // namespace

bool HostDocument::IsRolledBackBody(IBody2* body) const {
  if (m_model.rollbackBefore.empty()) return false;
  size_t index = m_bodies.size();
  for (size_t i = 0; i < m_bodies.size(); ++i)
    if (m_bodies[i].Get() == body) index = i;
  // Made only by features below the bar: the body is not part of the model until it moves.
  bool made = false, below = false;
  for (const FeatureRecord& f : m_model.features) {
    below = below || f.name == m_model.rollbackBefore;
    if (f.bodyIndex != long(index)) continue;
    if (!below) return false;
    made = true;
  }
  return made;
}

void HostDocument::PictureBodies(std::vector<ComPtr<IBody2>>& out) {
  std::vector<ComPtr<IBody2>> bodies;
  CollectBodies(kBodyAll, true, bodies);
  for (auto& b : bodies)
    if (!IsRolledBackBody(b.Get())) out.push_back(b);
}

bool HostDocument::DrawView(HostModelView* shown, long width, long height, platform::Image& picture,
                            std::string& error) {
  if (m_model.type == kDocDrawing) {
    // A sheet has no model framing: points of a model do not land anywhere on it.
    shown->SetPictureFraming({});
    return DrawSheet(width, height, picture, error);
  }
  std::vector<MeshGroup> groups;
  if (m_model.type == kDocPart) {
    std::vector<ComPtr<IBody2>> bodies;
    PictureBodies(bodies);
    const auto colour = DocumentColour(AsModelDoc2());
    for (auto& b : bodies) AddBody(b.Get(), colour, groups);
    // Bodies an application shows in the part's graphics, in the colour it gave them.
    for (IBody2* b : platform::ShownBodies(AsModelDoc())) {
      const long c = platform::ShownBodyColour(b);
      const std::array<float, 3> own = c < 0 ? colour
                                             : std::array<float, 3>{float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                                                                    float((c >> 16) & 0xFF) / 255.0f};
      const size_t first = groups.size();
      AddBody(b, own, groups);
      // Shown as the application gave it: in its colour and opaque.
      for (size_t g = first; g < groups.size(); ++g) {
        if (c >= 0) groups[g].colour = own;
        groups[g].transparency = 0.0f;
      }
    }
  } else if (m_model.type == kDocAssembly) {
    // Every shown component's bodies where the assembly places them, in its model's colour.
    for (const PlacedBody& placed : ShownComponentBodies(kBodyAll)) {
      ComPtr<IModelDoc2> model;
      placed.component->GetModelDoc2(model.Put());
      auto colour = DocumentColour(model.Get());
      // A component's own appearance colours all its faces.
      double own[9] = {};
      const bool coloured = placed.component->IGetMaterialPropertyValues2(own) == S_OK && ColourOf(own, colour);
      const size_t first = groups.size();
      AddBody(placed.body.Get(), colour, groups);
      if (coloured)
        for (size_t g = first; g < groups.size(); ++g) groups[g].colour = colour;
    }
  } else {
    error = "only parts, assemblies and drawings are drawn";
    return false;
  }

  platform::gl::ViewSpec view;
  view.width = int(width);
  view.height = int(height);
  double orientation[16];
  shown->GetOrientation(orientation);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) view.rotation[i * 3 + j] = orientation[i * 4 + j];
  const platform::gl::Framing framing = platform::gl::FitFraming(groups, view);
  HostModelView::PictureFraming kept;
  kept.valid = true;
  kept.width = view.width;
  kept.height = view.height;
  kept.rotation = view.rotation;
  kept.centreX = framing.centreX;
  kept.centreY = framing.centreY;
  kept.scale = framing.scale;
  // Listeners of the redraw event draw over the model, lit by the scene's lights; they may
  // ask where their view is, so the framing is known before they run.
  shown->SetPictureFraming(kept);
  platform::gl::Overlay overlay;
  overlay.lights = SceneLightsOf(m_model);
  ComPtr<HostModelView> keep(shown);
  overlay.draw = [shown] { shown->Fire(kViewEventRedraw); };
  return platform::gl::RenderShaded(groups, view, picture, error, &overlay);
}

// ---- Sheets -------------------------------------------------------------------------------------

std::vector<ComPtr<IBody2>> DrawingViewBodies(HostDocument& model, const std::string& configuration) {
  std::vector<ComPtr<IBody2>> bodies;
  if (model.Type() == kDocPart) {
    DocumentModel& m = model.Model();
    const ConfigurationRecord* c = configuration.empty() ? nullptr : m.FindConfiguration(configuration);
    if (c && c->name != m.activeConfiguration && IsParametricPart(m)) {
      DocumentModel copy = m;
      copy.activeConfiguration = c->name;
      ComPtr<IBody2> body;
      RegenerateModel(copy, &body);
      std::vector<ComPtr<IBody2>> made = PartBodies(copy, body.Get());
      for (size_t i = 0; i < made.size(); ++i)
        if (i >= copy.bodies.size() || !copy.bodies[i].hidden) bodies.push_back(made[i]);
      return bodies;
    }
    model.PictureBodies(bodies);
  } else if (model.Type() == kDocAssembly) {
    for (const HostDocument::PlacedBody& placed : model.ShownComponentBodies(kBodyAll)) bodies.push_back(placed.body);
  }
  return bodies;
}

namespace {

// Colours of a sheet's picture: the outline and the texts black, the models' edges as the
// shaded pictures draw edges; a sheet format's border and title block in grey.
constexpr platform::Rgba kSheetInk{0, 0, 0, 255};
constexpr platform::Rgba kSheetFormatInk{128, 128, 128, 255};

// A picture coordinate as a pixel: far-off points (an absurd scale or position) are held a few
// pictures' widths out, where the picture's clipping leaves them.
int SheetPixel(double v) {
  constexpr double kFar = 4.0 * kMaxPictureSide;
  return std::isnan(v) ? int(-kFar) : int(std::lround(std::clamp(v, -kFar, kFar)));
}

// What an annotation shows on the sheet: its text, else its numbered texts side by side.
std::string SheetAnnotationText(const AnnotationRecord& a) {
  if (!a.text.empty()) return a.text;
  std::string joined;
  for (const std::string& t : a.texts)
    if (!t.empty()) joined += (joined.empty() ? "" : " ") + t;
  return joined;
}

}  // namespace

bool HostDocument::DrawSheet(long width, long height, platform::Image& picture, std::string& error) {
  const SheetRecord* sheet = FindSheet(m_model.activeSheet);
  if (!sheet) {
    error = "the drawing has no active sheet";
    return false;
  }
  if (!(sheet->width > 0 && sheet->height > 0 && std::isfinite(sheet->width) && std::isfinite(sheet->height))) {
    error = "the sheet " + sheet->name + " has no size";
    return false;
  }
  // The sheet fills the picture less a border, centred, as a zoom to fit frames it; sheet
  // points are metres from its lower left corner, y up.
  const double margin = 0.05 * double(std::min(width, height));
  const double k = std::min((double(width) - 2 * margin) / sheet->width, (double(height) - 2 * margin) / sheet->height);
  auto toPixel = [&](double x, double y) {
    return std::array<double, 2>{double(width) / 2 + (x - sheet->width / 2) * k,
                                 double(height) / 2 - (y - sheet->height / 2) * k};
  };
  platform::Image out(int(width), int(height), platform::Rgba{255, 255, 255, 255});

  // Views of one model in one configuration share its bodies (made once per picture).
  std::map<std::pair<HostDocument*, std::string>, std::vector<ComPtr<IBody2>>> made;
  for (const DrawingViewRecord& v : sheet->views) {
    HostDocument* model = ReferencedModel(v.modelPath);
    if (!model || !(v.scale > 0) || !std::isfinite(v.scale)) continue;
    double rotation[9];
    if (!ViewRotation(v, *model, rotation)) continue;
    auto key = std::make_pair(model, v.configuration);
    auto found = made.find(key);
    if (found == made.end()) found = made.emplace(key, DrawingViewBodies(*model, v.configuration)).first;
    const std::vector<ComPtr<IBody2>>& bodies = found->second;
    // The view's position is where the middle of its model's box, seen in the view, lands.
    std::vector<IBody2*> raw;
    for (const auto& b : bodies) raw.push_back(b.Get());
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    if (platform::SeenBox(raw, rotation, lo, hi) != S_OK) continue;
    const double middle[2] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2};
    std::vector<platform::ViewPolyline> lines;
    // Points no farther than half a pixel from the edges they stand for.
    if (FAILED(platform::VisibleViewEdges(raw, rotation, 0.5 / (k * v.scale), &lines))) {
      error = "the edges of " + v.name + " cannot be drawn";
      return false;
    }
    for (const platform::ViewPolyline& line : lines)
      for (size_t i = 1; i < line.size(); ++i) {
        const auto a = toPixel(v.x + (line[i - 1][0] - middle[0]) * v.scale, v.y + (line[i - 1][1] - middle[1]) * v.scale);
        const auto b = toPixel(v.x + (line[i][0] - middle[0]) * v.scale, v.y + (line[i][1] - middle[1]) * v.scale);
        out.DrawLine(SheetPixel(a[0]), SheetPixel(a[1]), SheetPixel(b[0]), SheetPixel(b[1]), platform::gl::kEdgeColour);
      }
  }

  // The outline of the sheet, then the texts of its annotations and its views', each from its
  // position (the top left corner of its first character) in the headless font.
  const auto corner0 = toPixel(0, sheet->height), corner1 = toPixel(sheet->width, 0);
  out.FrameRect(SheetPixel(corner0[0]), SheetPixel(corner0[1]), SheetPixel(corner1[0]), SheetPixel(corner1[1]), kSheetInk);
  // The sheet format's border and title block.
  for (const auto* box : {sheet->border ? &*sheet->border : nullptr, sheet->titleBlock ? &*sheet->titleBlock : nullptr}) {
    if (!box) continue;
    const auto a = toPixel((*box)[0], (*box)[3]), b = toPixel((*box)[2], (*box)[1]);
    out.FrameRect(SheetPixel(a[0]), SheetPixel(a[1]), SheetPixel(b[0]), SheetPixel(b[1]), kSheetFormatInk);
  }
  CBitmap bitmap;
  bitmap.SetImage(std::move(out));
  CDC dc;
  dc.SelectObject(&bitmap);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(ToColorRef(kSheetInk));
  auto drawTexts = [&](const std::vector<AnnotationRecord>& list) {
    for (const AnnotationRecord& a : list) {
      const std::string text = SheetAnnotationText(a);
      if (a.hidden || text.empty()) continue;
      const auto at = toPixel(a.position[0], a.position[1]);
      CRect r(SheetPixel(at[0]), SheetPixel(at[1]), int(width), int(height));
      dc.DrawText(CString(text), &r, DT_NOPREFIX | DT_NOCLIP);
    }
  };
  drawTexts(sheet->annotations);
  for (const DrawingViewRecord& v : sheet->views) drawTexts(v.annotations);
  dc.SelectObject(static_cast<CBitmap*>(nullptr));
  picture = *bitmap.GetImage();
  return true;
}

FileResult HostDocument::SaveViewImage(const std::string& path, long width, long height,
                                       HostModelView* shown) {
  FileResult r;
  r.error = kFileWriteFailed;
  if (!shown) shown = m_activeView;
  if (m_closed || !shown) {
    r.message = path + ": the document has no view to save";
    return r;
  }
  if (!IsViewImagePath(path)) {
    r.error = kFileUnknownExtension;
    r.message = path + ": not a picture type (use .jpg, .png or .bmp)";
    return r;
  }
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    r.message = path + ": picture size out of range";
    return r;
  }

  platform::Image picture;
  std::string error;
  if (!DrawView(shown, width, height, picture, error)) {
    r.message = path + ": " + error;
    return r;
  }
  const std::string ext = LowerExtension(path);
  const bool saved = ext == ".jpg" || ext == ".jpeg" ? platform::gl::WriteJpeg(picture, path, 90, error)
                                                     : picture.Save(path, error);
  platform::gl::RecyclePicture(std::move(picture));
  if (!saved) {
    r.message = error;
    return r;
  }
  r.ok = true;
  r.error = kFileErrorNone;
  return r;
}

bool HostModelView::HasListeners() {
  const com::ConnectionPoint* point = m_points.Find(kModelViewEventsIID);
  return point && point->ConnectionCount() > 0;
}

bool HostModelView::Redraw(std::string* error) {
  std::string reason;
  if (!m_doc || m_doc->Closed() || !HasListeners()) return false;
  RECT r{};
  m_wnd->GetClientRect(&r);
  const long width = std::max(1L, long(r.right - r.left)), height = std::max(1L, long(r.bottom - r.top));
  auto frame = std::make_unique<platform::Image>();
  if (!m_doc->DrawView(this, width, height, *frame, reason)) {
    if (error) *error = reason;
    return false;
  }
  // The frame it replaces lends its pixels to the next picture.
  if (m_frame) platform::gl::RecyclePicture(std::move(*m_frame));
  m_frame = std::move(frame);
  return true;
}

const platform::Image& HostModelView::LastFrame() const {
  static const platform::Image none;
  return m_frame ? *m_frame : none;
}

bool HostModelView::ProjectToPicture(const double point[3], double& x, double& y) const {
  if (!m_framing.valid) return false;
  platform::gl::ViewSpec view;
  view.width = m_framing.width;
  view.height = m_framing.height;
  view.rotation = m_framing.rotation;
  platform::gl::Framing framing;
  framing.centreX = m_framing.centreX;
  framing.centreY = m_framing.centreY;
  framing.scale = m_framing.scale;
  framing.empty = false;
  platform::gl::ProjectToPixel(view, framing, point, x, y);
  return true;
}

HRESULT HostModelView::SaveImage(BSTR path, long width, long height, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelView::SaveImage");
  if (!ok) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  HOST_ANSWER(ok);
  FileResult r = m_doc->SaveViewImage(com::ToString(path), width, height, this);
  if (!r.ok) m_doc->App()->SetStatusText(r.message);
  *ok = r.ok ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace halvory::host
