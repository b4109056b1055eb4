// What the application side needs from the geometry: BREP text, file import, copies moved by
// transforms, owners, face tags and rays.
#include "platform/host/geometry/BodyStore.h"

#include <BRepBuilderAPI_MakePolygon.hxx>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <utility>

#include <IGESControl_Controller.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESModel.hxx>
#include <Message.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <Message_Gravity.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Controller.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/host/geometry/BrepText.h"
#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/StlShell.h"
#include "platform/host/geometry/ValidityCheck.h"

namespace halvory::platform {

using geometry::AsBody;
using geometry::AsFace;
using geometry::BodyObj;
using geometry::Guarded;

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The memory of the largest file text read so far, up to kKeptTextBytes, kept for the next: a
// model opened again, or another no larger, is read into pages the process already has instead
// of fresh ones.
constexpr size_t kKeptTextBytes = size_t{32} << 20;

class KeptText {
 public:
  // The kept memory when it holds `size` bytes (and its capacity), taken from the store.
  char* Take(size_t size, size_t& capacity) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_bytes || m_capacity < size) return nullptr;
    char* bytes = std::exchange(m_bytes, nullptr);
    capacity = std::exchange(m_capacity, 0);
    return bytes;
  }
  // Keeps memory given back unless more is kept already; frees what is not kept.
  void Give(char* bytes, size_t capacity) {
    if (capacity <= kKeptTextBytes) {
      std::lock_guard<std::mutex> hold(m_lock);
      if (!m_bytes || m_capacity < capacity) {
        std::swap(bytes, m_bytes);
        m_capacity = capacity;
      }
    }
    std::free(bytes);
  }

 private:
  std::mutex m_lock;
  char* m_bytes = nullptr;
  size_t m_capacity = 0;
};

// Never destroyed: an import still running on another thread when the process ends gives its
// memory back to a store that is still there.
KeptText& TheKeptText() {
  static KeptText* const kept = new KeptText;
  return *kept;
}

// Memory for a file's whole text, left uncleared: the read fills it at once. A text of
// megabytes (a terrain, a large part) read into fresh memory costs a page fault for every 4 KB
// of it, several times the read itself: the kept memory is taken again where it is large enough,
// and otherwise, where the system backs memory with 2 MB pages on request, a large text asks for
// them.
class TextBuffer {
 public:
  TextBuffer() = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  ~TextBuffer() { Release(); }
  bool Allocate(size_t size) {
    Release();
    if (char* kept = TheKeptText().Take(size, m_capacity)) {
      m_bytes = kept;
      m_size = size;
      return true;
    }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t kLargePage = size_t{2} << 20;
    if (size >= kLargePage) {
      const size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
      void* p = nullptr;
      if (posix_memalign(&p, kLargePage, rounded) == 0) {
        // Only advice: refused, the memory is as good in small pages.
        madvise(p, rounded, MADV_HUGEPAGE);
        m_bytes = static_cast<char*>(p);
        m_size = size;
        m_capacity = rounded;
        return true;
      }
    }
#endif
    m_capacity = size ? size : 1;
    m_bytes = static_cast<char*>(std::malloc(m_capacity));
    if (!m_bytes) {
      m_capacity = 0;
      return false;
    }
    m_size = size;
    return true;
  }
  char* Data() { return m_bytes; }
  std::string_view View() const { return {m_bytes, m_size}; }

 private:
  void Release() {
    if (m_bytes) TheKeptText().Give(m_bytes, m_capacity);
    m_bytes = nullptr;
    m_size = 0;
    m_capacity = 0;
  }

  char* m_bytes = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

bool ReadFileText(const std::filesystem::path& file, TextBuffer& text) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  if (!text.Allocate(static_cast<size_t>(size))) return false;
  in.seekg(0);
  return static_cast<bool>(in.read(text.Data(), size)) || size == 0;
}


void AppendBodies(const TopoDS_Shape& shape, std::vector<com::ComPtr<IBody2>>& out) {
  if (shape.IsNull()) return;
  bool any = false;
  // Solids and shells without a face hold nothing: they are no bodies.
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
    if (!TopExp_Explorer(ex.Current(), TopAbs_FACE).More()) continue;
    out.push_back(com::ComPtr<IBody2>::Attach(BodyObj::Create(ex.Current(), false)));
    any = true;
  }
  for (TopExp_Explorer ex(shape, TopAbs_SHELL, TopAbs_SOLID); ex.More(); ex.Next()) {
    if (!TopExp_Explorer(ex.Current(), TopAbs_FACE).More()) continue;
    out.push_back(com::ComPtr<IBody2>::Attach(BodyObj::Create(ex.Current(), false)));
    any = true;
  }
  BRep_Builder builder;
  TopoDS_Compound loose;
  builder.MakeCompound(loose);
  bool looseFaces = false;
  for (TopExp_Explorer ex(shape, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next()) {
    builder.Add(loose, ex.Current());
    looseFaces = true;
  }
  if (looseFaces) {
    out.push_back(com::ComPtr<IBody2>::Attach(BodyObj::Create(loose, false)));
    any = true;
  }
  if (!any && TopExp_Explorer(shape, TopAbs_EDGE).More())
    out.push_back(com::ComPtr<IBody2>::Attach(BodyObj::Create(shape, false)));
}

// An imported body's shape checked as a body, its faces' parameter boxes those its faces keep
// and its edges and vertices those its topology mapped (found once for the body's topology,
// which an imported body makes at once).
std::string CheckHostBody(BodyObj& body) {
  geometry::Generation& gen = body.gen();
  return geometry::CheckBodyShape(
      gen.shape, false,
      [&gen](const TopoDS_Face& face, double box[4]) {
        const int index = gen.faceMap.FindIndex(face);
        return index > 0 && static_cast<size_t>(index) <= gen.faces.size() &&
               gen.faces[static_cast<size_t>(index) - 1]->UVBox(box[0], box[1], box[2], box[3]);
      },
      geometry::KnownSubShapes{gen.edgeMap, gen.vertexMap});
}

}  // namespace

void PrepareTranslators() {
  static const bool done = [] {
    // Their trace goes to standard output otherwise.
    Handle(Message_Messenger) m = Message::DefaultMessenger();
    for (Message_SequenceOfPrinters::Iterator it(m->Printers()); it.More(); it.Next())
      it.Value()->SetTraceLevel(Message_Fail);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    STEPControl_Controller::Init();
    IGESControl_Controller::Init();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return true;
  }();
  (void)done;
}

namespace {

// A stream reading text in place: a model's text is megabytes, and every copy of it costs
// fresh memory as well as the copying.
class TextViewBuffer : public std::streambuf {
 public:
  explicit TextViewBuffer(std::string_view text) {
    char* start = const_cast<char*>(text.data());  // read only: no put area
    setg(start, start, start + text.size());
  }
};

// A shape from BREP text whose counts were checked first; null with *error set otherwise.
TopoDS_Shape ReadBrepText(std::string_view text, std::string* error) {
  if (std::string fault = geometry::CheckBrepCounts(text); !fault.empty()) {
    SetError(error, "the text is not a readable BREP shape (" + fault + ")");
    return {};
  }
  TopoDS_Shape shape;
  bool ok = Guarded([&] {
    TextViewBuffer buffer(text);
    std::istream in(&buffer);
    BRep_Builder builder;
    BRepTools::Read(shape, in, builder);
    return !shape.IsNull();
  });
  if (!ok) {
    SetError(error, "the text is not a readable BREP shape");
    return {};
  }
  return shape;
}

}  // namespace

HRESULT BodyFromBrepText(std::string_view text, IBody2** body, std::string* error, bool modellerCheck) {
  if (!body) return E_POINTER;
  TopoDS_Shape shape = ReadBrepText(text, error);
  if (shape.IsNull()) return E_INVALIDARG;
  if (std::string fault = geometry::CheckBodyShape(shape, modellerCheck); !fault.empty()) {
    SetError(error, "the shape is no sound body: " + fault);
    return E_INVALIDARG;
  }
  *body = BodyObj::Create(shape, false);
  return S_OK;
}

HRESULT BodyToBrepText(IBody2* body, std::string* text, std::string* error) {
  if (!text) return E_POINTER;
  BodyObj* b = AsBody(body);
  if (!b) return E_INVALIDARG;
  // Only a sound body is written: what a file holds must read back.
  if (std::string fault = geometry::CheckBodyShape(b->shape(), true); !fault.empty()) {
    SetError(error, "the body is not valid: " + fault);
    return E_FAIL;
  }
  std::ostringstream out;
  if (!Guarded([&] {
        BRepTools::Write(b->shape(), out, false, false, TopTools_FormatVersion_CURRENT);
        return static_cast<bool>(out);
      }))
    return E_FAIL;
  *text = out.str();
  return S_OK;
}

namespace {

// Document unit code of a STEP length unit name ("millimetre", "INCH", ...), -1 for others.
long StepUnitCode(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name == "millimetre" || name == "millimeter" || name == "mm") return 0;
  if (name == "centimetre" || name == "centimeter" || name == "cm") return 1;
  if (name == "metre" || name == "meter" || name == "m") return 2;
  if (name == "inch" || name == "in") return 3;
  if (name == "foot" || name == "feet" || name == "ft") return 4;
  return -1;
}

// Document unit code of an IGES unit flag (global section parameter 14), -1 for others.
long IgesUnitCode(int flag) {
  switch (flag) {
    case 2: return 0;   // millimetres
    case 10: return 1;  // centimetres
    case 6: return 2;   // metres
    case 1: return 3;   // inches
    case 4: return 4;   // feet
    default: return -1;
  }
}

// The translators' system unit in millimetres: the host's lengths are metres.
constexpr double kMetreInMillimetres = 1000.0;

}  // namespace

HRESULT ImportBodies(const std::filesystem::path& file, std::vector<com::ComPtr<IBody2>>* bodies,
                     std::string* error, double unitlessMetres, long* fileUnit) {
  if (!bodies) return E_POINTER;
  if (!(unitlessMetres > 0) || !std::isfinite(unitlessMetres)) return E_INVALIDARG;
  long unit = -1;
  std::string name = file.string();
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    SetError(error, "cannot open \"" + name + "\": no such file");
    return E_INVALIDARG;
  }
  PrepareTranslators();
  TopoDS_Shape shape;
  bool ok = false;
  if (ext == ".step" || ext == ".stp") {
    ok = Guarded([&] {
      STEPControl_Reader reader;
      if (reader.ReadFile(name.c_str()) != IFSelect_RetDone) return false;
      reader.SetSystemLengthUnit(kMetreInMillimetres);
      TColStd_SequenceOfAsciiString lengths, angles, solidAngles;
      reader.FileUnits(lengths, angles, solidAngles);
      if (lengths.Length() > 0) unit = StepUnitCode(lengths.First().ToCString());
      reader.TransferRoots();
      shape = reader.OneShape();
      return !shape.IsNull();
    });
  } else if (ext == ".iges" || ext == ".igs") {
    ok = Guarded([&] {
      IGESControl_Reader reader;
      if (reader.ReadFile(name.c_str()) != IFSelect_RetDone) return false;
      Handle(IGESData_IGESModel) model = reader.IGESModel();
      if (model.IsNull()) return false;
      IGESData_GlobalSection global = model->GlobalSection();
      unit = IgesUnitCode(global.UnitFlag());
      global.SetCascadeUnit(kMetreInMillimetres);
      model->SetGlobalSection(global);
      reader.TransferRoots();
      shape = reader.OneShape();
      return !shape.IsNull();
    });
  } else if (ext == ".brep") {
    TextBuffer content;
    std::string why;
    if (!ReadFileText(file, content))
      why = "the file cannot be read";
    else
      shape = ReadBrepText(content.View(), &why);
    if (shape.IsNull()) {
      SetError(error, "cannot read \"" + name + "\": " + why);
      return E_FAIL;
    }
    ok = true;
  } else if (ext == ".stl") {
    ok = Guarded([&] {
      // Corners within 1e-6 of each other are one vertex, as sewing at that tolerance joins them.
      shape = geometry::ReadStlShape(name, 1e-6);
      // A watertight mesh is a solid, with its faces turned outwards whatever the file's order.
      if (!shape.IsNull() && shape.ShapeType() == TopAbs_SHELL && BRep_Tool::IsClosed(shape)) {
        BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(shape));
        if (solid.IsDone()) {
          TopoDS_Solid made = solid.Solid();
          BRepLib::OrientClosedSolid(made);
          shape = made;
        }
      }
      return !shape.IsNull();
    });
  } else {
    SetError(error, "cannot import \"" + name + "\": unknown file type \"" + ext + "\"");
    return E_INVALIDARG;
  }
  if (!ok) {
    SetError(error, "cannot read \"" + name + "\": not a valid " + ext.substr(1) + " model");
    return E_FAIL;
  }
  const bool unitless = ext == ".brep" || ext == ".stl";
  if (unitless && unitlessMetres != 1.0) {
    ok = Guarded([&] {
      gp_Trsf scale;
      scale.SetScale(gp_Pnt(0, 0, 0), unitlessMetres);
      shape = BRepBuilderAPI_Transform(shape, scale, true).Shape();
      return !shape.IsNull();
    });
    if (!ok) {
      SetError(error, "cannot read \"" + name + "\": its shape cannot be scaled to metres");
      return E_FAIL;
    }
  }
  std::vector<com::ComPtr<IBody2>> found;
  AppendBodies(shape, found);
  if (found.empty()) {
    SetError(error, "\"" + name + "\" holds no body");
    return E_FAIL;
  }
  // BREP text is checked as the host's own files are; the translators answer for what they
  // make of STEP, IGES and STL (their tolerances follow the file's precision).
  for (size_t i = 0; i < found.size() && ext == ".brep"; ++i)
    if (std::string fault = CheckHostBody(*AsBody(found[i].Get())); !fault.empty()) {
      SetError(error, "cannot read \"" + name + "\": body " + std::to_string(i + 1) + " is no sound body: " + fault);
      return E_FAIL;
    }
  for (auto& b : found) bodies->push_back(std::move(b));
  if (fileUnit) *fileUnit = unit;
  return S_OK;
}

HRESULT CopyBody(IBody2* body, IBody2** copy) {
  if (!copy) return E_POINTER;
  BodyObj* b = AsBody(body);
  if (!b) return E_INVALIDARG;
  BodyObj* c = BodyObj::Create(b->shape(), true);
  b->CopyMarksTo(*c);
  *copy = c;
  return S_OK;
}

HRESULT PolygonSheet(const std::vector<double>& points, IBody2** sheet) {
  if (!sheet) return E_POINTER;
  *sheet = nullptr;
  if (points.size() < 9 || points.size() % 3 != 0) return E_INVALIDARG;
  TopoDS_Shape face;
  bool made = false;
  try {
    BRepBuilderAPI_MakePolygon polygon;
    for (size_t i = 0; i < points.size(); i += 3) polygon.Add(gp_Pnt(points[i], points[i + 1], points[i + 2]));
    polygon.Close();
    if (polygon.IsDone()) {
      BRepBuilderAPI_MakeFace maker(polygon.Wire(), true);
      if (maker.IsDone()) {
        face = maker.Face();
        made = true;
      }
    }
  } catch (...) {
    made = false;
  }
  if (!made) return E_INVALIDARG;
  *sheet = BodyObj::Create(face, false);
  return S_OK;
}

struct CheckedFaces::Impl {
  TopTools_MapOfShape faces;
};

CheckedFaces::CheckedFaces() : m_impl(std::make_unique<Impl>()) {}
CheckedFaces::~CheckedFaces() = default;
void CheckedFaces::Clear() { m_impl->faces.Clear(); }

void CheckedFaces::Keep(const std::vector<IBody2*>& bodies) {
  for (IBody2* body : bodies)
    if (BodyObj* b = AsBody(body))
      for (TopExp_Explorer ex(b->shape(), TopAbs_FACE); ex.More(); ex.Next()) m_impl->faces.Add(ex.Current());
}

HRESULT CheckBodies(const std::vector<IBody2*>& bodies, CheckedFaces* known, std::string* error) {
  static const TopTools_MapOfShape none;
  const TopTools_MapOfShape& sound = known ? known->Data().faces : none;
  for (size_t i = 0; i < bodies.size(); ++i) {
    BodyObj* b = AsBody(bodies[i]);
    if (!b) return E_INVALIDARG;
    // Plain shape checks: a regenerated body makes its topology only when first asked for.
    std::string fault = geometry::CheckBodyShape(b->shape(), false);
    if (fault.empty() && !Guarded([&] { return geometry::CheckShapeValidityBeside(b->shape(), sound); }))
      fault = "the shape fails the modeller's check";
    if (!fault.empty()) {
      SetError(error, "body " + std::to_string(i) + " is not valid: " + fault);
      return E_FAIL;
    }
  }
  if (known) {
    TopTools_MapOfShape faces;
    for (IBody2* body : bodies)
      for (TopExp_Explorer ex(AsBody(body)->shape(), TopAbs_FACE); ex.More(); ex.Next()) faces.Add(ex.Current());
    known->Data().faces = std::move(faces);
  }
  return S_OK;
}

std::shared_ptr<const void> ShapeToken(IBody2* body) {
  BodyObj* b = AsBody(body);
  if (!b) return nullptr;
  // The token holds the shape, so that no other shape can take its place in memory.
  return std::make_shared<const TopoDS_Shape>(b->shape());
}

bool SameShape(IBody2* body, const std::shared_ptr<const void>& token) {
  BodyObj* b = AsBody(body);
  return b && token && b->shape().IsEqual(*static_cast<const TopoDS_Shape*>(token.get()));
}

HRESULT SplitSolids(IBody2* body, std::vector<com::ComPtr<IBody2>>* pieces) {
  if (!pieces) return E_POINTER;
  BodyObj* b = AsBody(body);
  if (!b) return E_INVALIDARG;
  pieces->clear();
  std::vector<TopoDS_Shape> solids;
  // A solid is one piece (a regeneration's state, most often), without a walk.
  if (b->shape().IsNull() || b->shape().ShapeType() != TopAbs_SOLID)
    for (TopExp_Explorer ex(b->shape(), TopAbs_SOLID); ex.More(); ex.Next()) solids.push_back(ex.Current());
  if (solids.size() <= 1) {
    pieces->push_back(com::ComPtr<IBody2>(body));
    return S_OK;
  }
  for (const TopoDS_Shape& solid : solids) {
    BodyObj* piece = BodyObj::Create(solid, b->temporary);
    for (auto& face : piece->gen().faces)
      if (geometry::FaceObj* was = b->gen().FaceOf(face->face)) face->tag = was->tag;
    pieces->push_back(com::ComPtr<IBody2>::Attach(piece));
  }
  return S_OK;
}

HRESULT TransformedCopy(IBody2* body, const double* xform, int count, IBody2** moved) {
  if (!moved || !xform) return E_POINTER;
  BodyObj* b = AsBody(body);
  if (!b) return E_INVALIDARG;
  double values[16] = {};
  std::copy(xform, xform + std::min(count, 16), values);
  if (count == 12) values[12] = 1.0;
  gp_Trsf trsf;
  double scale;
  if ((count != 12 && count != 16) || !geometry::TrsfFromValues(values, 16, trsf, scale))
    return E_INVALIDARG;
  com::ComPtr<IBody2> copy;
  HRESULT hr = CopyBody(body, copy.Put());
  if (FAILED(hr)) return hr;
  VARIANT_BOOL done = 0;
  hr = copy->ISetXform(values, &done);
  if (FAILED(hr) || done == 0) return FAILED(hr) ? hr : E_FAIL;
  *moved = copy.Detach();
  return S_OK;
}

HRESULT SetBodyOwner(IBody2* body, BodyOwner* owner) {
  BodyObj* b = AsBody(body);
  if (!b) return E_INVALIDARG;
  b->owner = owner;
  b->temporary = owner == nullptr && b->temporary;
  if (owner) b->temporary = false;
  return S_OK;
}

BodyOwner* GetBodyOwner(IBody2* body) {
  BodyObj* b = AsBody(body);
  return b ? b->owner : nullptr;
}

HRESULT SetCompanionBody(IBody2* body, IBody2* companion) {
  BodyObj* b = AsBody(body);
  if (!b) return E_INVALIDARG;
  b->companion = com::ComPtr<IBody2>(companion);
  return S_OK;
}

std::uint64_t GetFaceTag(IFace2* face) {
  geometry::FaceObj* f = AsFace(face);
  return f ? f->tag : 0;
}

HRESULT SetFaceTag(IFace2* face, std::uint64_t tag) {
  geometry::FaceObj* f = AsFace(face);
  if (!f) return E_INVALIDARG;
  f->tag = tag;
  return S_OK;
}

std::vector<std::uint64_t> GetFaceTags(IBody2* body) {
  std::vector<std::uint64_t> tags;
  if (BodyObj* b = AsBody(body)) tags = b->FaceTags();
  return tags;
}

HRESULT SetFaceTags(IBody2* body, const std::vector<std::uint64_t>& tags) {
  BodyObj* b = AsBody(body);
  if (!b || tags.size() != b->gen().faces.size()) return E_INVALIDARG;
  for (std::size_t i = 0; i < tags.size(); ++i) b->gen().faces[i]->tag = tags[i];
  return S_OK;
}

HRESULT TagAllFaces(IBody2* body, std::uint64_t tag) {
  BodyObj* b = AsBody(body);
  if (!b) return E_INVALIDARG;
  for (auto& f : b->gen().faces) f->tag = tag;
  return S_OK;
}

HRESULT FindFacesByTag(IBody2* body, std::uint64_t tag, std::vector<com::ComPtr<IFace2>>* faces) {
  if (!faces) return E_POINTER;
  BodyObj* b = AsBody(body);
  if (!b) return E_INVALIDARG;
  for (auto& f : b->gen().faces)
    if (f->tag == tag) faces->push_back(com::ComPtr<IFace2>(f.get()));
  return S_OK;
}

HRESULT FireRays(IBody2* const* bodies, int bodyCount, const double* origins,
                 const double* directions, int rayCount, int options, double radius,
                 double offset, std::vector<RayHit>* hits) {
  if (!hits || (bodyCount > 0 && !bodies) || (rayCount > 0 && (!origins || !directions)))
    return E_POINTER;
  if (bodyCount < 0 || rayCount < 0) return E_INVALIDARG;
  std::vector<BodyObj*> list;
  for (int i = 0; i < bodyCount; ++i) {
    BodyObj* b = AsBody(bodies[i]);
    if (!b) return E_INVALIDARG;
    list.push_back(b);
  }
  double tol = radius > 0 ? radius : 1e-7;
  for (int r = 0; r < rayCount; ++r) {
    gp_Vec d(directions[3 * r], directions[3 * r + 1], directions[3 * r + 2]);
    if (d.Magnitude() < 1e-14) return E_INVALIDARG;
    gp_Lin line(gp_Pnt(origins[3 * r], origins[3 * r + 1], origins[3 * r + 2]), gp_Dir(d));
    for (int bi = 0; bi < bodyCount; ++bi) {
      BodyObj* b = list[bi];
      bool sheet = b->Kind() == HOST_BODY_SHEET;
      std::vector<RayHit> found;
      bool ok = Guarded([&] {
        IntCurvesFace_ShapeIntersector inter;
        inter.Load(b->shape(), tol);
        inter.Perform(line, offset, RealLast());
        if (!inter.IsDone()) return false;
        for (int i = 1; i <= inter.NbPnt(); ++i) {
          RayHit h;
          h.body = bi;
          h.ray = r;
          gp_Pnt p = inter.Pnt(i);
          h.point[0] = p.X();
          h.point[1] = p.Y();
          h.point[2] = p.Z();
          h.distance = inter.WParameter(i);
          IntCurveSurface_TransitionOnCurve t = inter.Transition(i);
          h.kind = sheet ? 1 : t == IntCurveSurface_In ? 1 : t == IntCurveSurface_Out ? 2 : 3;
          if (geometry::FaceObj* f = b->gen().FaceOf(inter.Face(i)))
            h.face = com::ComPtr<IFace2>(f);
          found.push_back(std::move(h));
        }
        return true;
      });
      if (!ok) return E_FAIL;
      std::stable_sort(found.begin(), found.end(),
                       [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
      if ((options & 1) && found.size() > 1) found.resize(1);
      for (auto& h : found) hits->push_back(std::move(h));
    }
  }
  return S_OK;
}

}  // namespace halvory::platform
