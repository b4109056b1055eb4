// Coordinate systems of a document: inserted from a selection of a vertex and two edges, kept
// as "CoordSys" features, and their transforms by name.
#include <cstdio>
#include <sstream>

#include "platform/host/IEdge.h"
#include "platform/host/ISketch.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::host {
namespace {

constexpr long kOriginMark = 1;
constexpr long kFirstAxisMark = 2;
constexpr long kSecondAxisMark = 4;

struct Point3 {
  double v[3] = {0, 0, 0};
};

bool VertexPoint(IVertex* vertex, Point3& p) { return vertex && SUCCEEDED(vertex->IGetPoint(p.v)); }

// The selected object with the mark, as interface I; null when there is none.
template <class I>
ComPtr<I> SelectedWithMark(const std::vector<SelectionEntry>& selection, long mark) {
  for (const SelectionEntry& e : selection) {
    if (e.mark != mark) continue;
    ComPtr<I> object;
    if (SUCCEEDED(e.object->QueryInterface(IID_OF(I), reinterpret_cast<void**>(object.Put()))) && object)
      return object;
  }
  return {};
}

// The two ends of a selected edge or line of a 3D sketch.
bool EdgeEnds(IUnknown* object, Point3& a, Point3& b) {
  ComPtr<IEdge> edge;
  object->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put()));
  if (edge) {
    ComPtr<IVertex> start, end;
    edge->IGetStartVertex(start.Put());
    edge->IGetEndVertex(end.Put());
    return VertexPoint(start.Get(), a) && VertexPoint(end.Get(), b);
  }
  ComPtr<ISketchSegment> line;
  object->QueryInterface(IID_OF(ISketchSegment), reinterpret_cast<void**>(line.Put()));
  long kind = -1;
  double ends[6];
  if (!line || FAILED(line->GetType(&kind)) || kind != 0 || FAILED(line->GetModelPoints(2, ends))) return false;
  std::copy(ends, ends + 3, a.v);
  std::copy(ends + 3, ends + 6, b.v);
  return true;
}

// The selected vertex or 3D-sketch point with the mark.
bool MarkedPoint(const std::vector<SelectionEntry>& selection, long mark, Point3& p) {
  if (ComPtr<IVertex> vertex = SelectedWithMark<IVertex>(selection, mark)) return VertexPoint(vertex.Get(), p);
  ComPtr<ISketchPoint> point = SelectedWithMark<ISketchPoint>(selection, mark);
  return point && SUCCEEDED(point->GetModelPosition(p.v));
}

// The selected edge or 3D-sketch line with the mark.
IUnknown* MarkedEdge(const std::vector<SelectionEntry>& selection, long mark) {
  for (const SelectionEntry& e : selection) {
    Point3 a, b;
    if (e.mark == mark && EdgeEnds(e.object.Get(), a, b)) return e.object.Get();
  }
  return nullptr;
}

// The direction along the edge away from the origin: towards whichever end lies farther.
bool DirectionAway(IUnknown* edge, const Point3& origin, Point3& direction) {
  Point3 a, b;
  if (!edge || !EdgeEnds(edge, a, b)) return false;
  auto distance2 = [&](const Point3& p) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (p.v[i] - origin.v[i]) * (p.v[i] - origin.v[i]);
    return d;
  };
  const Point3& far = distance2(a) > distance2(b) ? a : b;
  for (int i = 0; i < 3; ++i) direction.v[i] = far.v[i] - origin.v[i];
  return true;
}

std::string Triple(const Point3& p) {
  char text[128];
  std::snprintf(text, sizeof text, "%.17g %.17g %.17g", p.v[0], p.v[1], p.v[2]);
  return text;
}

bool ParseTriple(const std::string& text, double out[3]) {
  std::istringstream in(text);
  return bool(in >> out[0] >> out[1] >> out[2]);
}

ComPtr<IEdge> SelectedEdge(IUnknown* object) {
  ComPtr<IEdge> edge;
  object->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put()));
  return edge;
}

const ParameterValue* Parameter(const FeatureRecord& f, const std::string& name) {
  for (const auto& [n, v] : f.parameters)
    if (n == name) return &v;
  return nullptr;
}

}  // namespace

HRESULT HostDocument::InsertCoordinateSystem(VARIANT_BOOL flipX, VARIANT_BOOL secondIsY, VARIANT_BOOL flipZ,
                                             VARIANT_BOOL* done) {
  HOST_REQUEST("IModelDoc2::InsertCoordinateSystem");
  if (!done) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  *done = VARIANT_FALSE;
  IUnknown* first = MarkedEdge(m_selection, kFirstAxisMark);
  IUnknown* second = MarkedEdge(m_selection, kSecondAxisMark);
  Point3 origin, xAxis, other;
  if (!MarkedPoint(m_selection, kOriginMark, origin) || !DirectionAway(first, origin, xAxis) ||
      !DirectionAway(second, origin, other))
    return S_OK;
  if (flipX)
    for (double& c : xAxis.v) c = -c;
  // Y lies in the plane of X and the second edge; with the second edge as Z, Y = Z x X.
  Point3 yAxis = other;
  if (!secondIsY) {
    const double* z = other.v;
    const double* x = xAxis.v;
    yAxis = Point3{{z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]}};
  }
  if (flipZ)
    for (double& c : yAxis.v) c = -c;
  double check[16];
  if (!platform::CoordinateSystemTransform(origin.v, xAxis.v, yAxis.v, check)) return S_OK;

  int number = 1;
  std::string name;
  do name = "Coordinate System" + std::to_string(number++);
  while (FindFeatureByName(name));
  FeatureRecord f;
  f.id = m_model.NextFeatureId();
  f.typeName = "CoordSys";
  f.name = name;
  f.parameters = {{"Origin", {kParamText, 0, Triple(origin)}},
                  {"XAxis", {kParamText, 0, Triple(xAxis)}},
                  {"YAxis", {kParamText, 0, Triple(yAxis)}}};
  // A system on a reference surface's edges or on a 3D sketch's lines goes when the surface
  // or the sketch is deleted.
  std::string builtOn;
  if (ComPtr<IEdge> edge = SelectedEdge(first)) builtOn = BuiltOnText(edge.Get());
  ComPtr<ISketchSegment> line;
  first->QueryInterface(IID_OF(ISketchSegment), reinterpret_cast<void**>(line.Put()));
  if (line) {
    BSTR sketch = nullptr;
    line->GetSketchName(&sketch);
    builtOn = Str(sketch);
    SysFreeString(sketch);
  }
  if (!builtOn.empty()) f.parameters.push_back({"BuiltOn", {kParamText, 0, builtOn}});
  m_model.features.push_back(std::move(f));
  MarkDirty();
  *done = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::GetCoordinateSystemTransformByName(BSTR name, double* values16) {
  HOST_REQUEST("IModelDoc2::GetCoordinateSystemTransformByName");
  if (!values16) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  const FeatureRecord* f = FindFeatureByName(com::ToString(name));
  if (!f || f->typeName != "CoordSys") return E_INVALIDARG;
  double origin[3], xAxis[3], yAxis[3];
  const ParameterValue* o = Parameter(*f, "Origin");
  const ParameterValue* x = Parameter(*f, "XAxis");
  const ParameterValue* y = Parameter(*f, "YAxis");
  if (!o || !x || !y || !ParseTriple(o->text, origin) || !ParseTriple(x->text, xAxis) ||
      !ParseTriple(y->text, yAxis))
    return E_INVALIDARG;
  double values[16];
  if (!platform::CoordinateSystemTransform(origin, xAxis, yAxis, values)) return E_INVALIDARG;
  if (const ParameterValue* scale = Parameter(*f, "Scale"); scale && scale->kind == kParamDouble && scale->number > 0)
    values[12] = scale->number;
  std::copy(values, values + 16, values16);
  return S_OK;
}

}  // namespace halvory::host
