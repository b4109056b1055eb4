/*
 * Loads the viewer connector library at run time and forwards each method to the export of the
 * same name, so the tool also runs where the connector is not installed. The constructor finds and
 * loads the library, Find looks an export up, and the WLT_CALL wrappers either call it or return a
 * fallback. CreateZVScene has to come before the calls that work on the scene, since
 * configurations, bodies, analyses and the file output all receive the stored m_pScene.
 */
#include "thickness/tool/qmwltViewerBinder.h"

#include <string>

#include "framework/CCvModulePaths.h"
#include "platform/win/Module.h"
#include "viewerconnector/BridlanExports.h"

namespace {

// The connector exports neither of these; their wrappers look them up all the same.
using CreateZVTrajectoryFn = void*(void*, void*, void*, void*, void*);
using SetTransformToZVPartFn = int(ZVPart*, void*);

// The folder of the loaded loader library with its trailing separator; empty when the loader
// is not loaded (then there is no folder to load from).
std::string LoaderFolder() {
  // GetModuleHandleW adds no reference to the module, so this handle must not be freed.
  HMODULE loader = GetModuleHandleW(kLoaderModuleName);
  if (!loader) return {};
  char path[1000] = {};
  const DWORD length = GetModuleFileNameW(loader, path, DWORD(sizeof path));
  // A result of 0 is a failure, and one equal to the buffer size means a path cut short. With 1000
  // places, at most 999 characters are accepted, so a truncated folder is never used.
  if (length == 0 || length >= sizeof path) return {};
  std::string folder(path, length);
  const std::size_t slash = folder.find_last_of('/');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

}  // namespace

// Returns from the enclosing method on both paths, so nothing placed after it would run. The
// function type comes from the connector's header through decltype, which lets the compiler check
// the arguments; the leading :: is needed because the member has the same name as the export.
// Arguments must not use the name fn, which the macro declares itself.
#define WLT_CALL(name, fallback, ...)                                  \
  do {                                                                 \
    if (auto* fn = Find<decltype(::name)>(#name)) return fn(__VA_ARGS__); \
    return fallback;                                                   \
  } while (false)

// Both libraries are loaded by full path from the loader's folder. If that folder or Vexlor is not
// found, Bridlan is not tried at all.
qmwltViewerBinder::qmwltViewerBinder() {
  const std::string folder = LoaderFolder();
  if (folder.empty()) return;
  // Bridlan needs Vexlor in the process before it can load.
  if (!LoadLibrary((folder + "Vexlor.dll").c_str())) return;
  m_hConnector = LoadLibrary((folder + "Bridlan.dll").c_str());
}

// F is a function type, and the cast trusts it: a type that differs from the real export compiles
// but breaks at the call. Null stands for both a connector that is not loaded and an export it
// lacks, so callers need a single test. The lookup is repeated on every call.
template <class F>
F* qmwltViewerBinder::Find(const char* name) const {
  if (!m_hConnector) return nullptr;
  return reinterpret_cast<F*>(GetProcAddress(m_hConnector, name));
}

// If the export cannot be found, m_pScene becomes null, and the wrappers that use the scene pass
// it on without testing it.
void qmwltViewerBinder::CreateZVScene() {
  auto* fn = Find<decltype(::CreateZVScene)>("CreateZVScene");
  m_pScene = fn ? fn() : nullptr;
}

void qmwltViewerBinder::DestroyZVScene() {
  if (!m_hConnector || !m_pScene) return;
  if (auto* fn = Find<decltype(::DestroyZVScene)>("DestroyZVScene")) fn(m_pScene);
}

// The caller gives only the name; the scene is added here as the last argument, as it is for
// bodies and analyses.
ZVConfiguration* qmwltViewerBinder::CreateZVConfiguration(const CString& name) {
  WLT_CALL(CreateZVConfiguration, nullptr, name, m_pScene);
}

ZVPart* qmwltViewerBinder::CreateZVPartFromZVConfiguration(const CString& name, ZVConfiguration* configuration) {
  WLT_CALL(CreateZVPartFromZVConfiguration, nullptr, name, configuration);
}

ZVPart* qmwltViewerBinder::CreateZVPart(const CString& name, ZVAssembly* assembly) {
  WLT_CALL(CreateZVPart, nullptr, name, assembly);
}

ZVBody* qmwltViewerBinder::CreateZVBody(const CString& name) { WLT_CALL(CreateZVBody, nullptr, name, m_pScene); }

ZVFace* qmwltViewerBinder::CreateZVFace(ZVBody* body) { WLT_CALL(CreateZVFace, nullptr, body); }

ZVEdge* qmwltViewerBinder::CreateZVEdge(ZVBody* body) { WLT_CALL(CreateZVEdge, nullptr, body); }

int qmwltViewerBinder::SetZVFacets(ZVFace* face, int vertexCount, float** positions, float** normals, int indexCount,
                                   int** indices) {
  // The fallback 0 cannot be told apart from a 0 returned by the connector itself. The same holds
  // for the other int wrappers that fall back to 0.
  WLT_CALL(SetZVFacets, 0, face, vertexCount, positions, normals, indexCount, indices);
}

int qmwltViewerBinder::SetZVVertexColor(ZVFace* face, int count, std::uint32_t** colours) {
  WLT_CALL(SetZVVertexColor, 0, face, count, colours);
}

int qmwltViewerBinder::SetZVFaceColor(ZVFace* face, int colour) { WLT_CALL(SetZVFaceColor, 0, face, colour); }

int qmwltViewerBinder::SetZVEdgeColor(ZVEdge* edge, int colour) { WLT_CALL(SetZVEdgeColor, 0, edge, colour); }

int qmwltViewerBinder::SetZVEdgePattern(ZVEdge* edge, int dashed) { WLT_CALL(SetZVEdgePattern, 0, edge, dashed); }

// Written out instead of using WLT_CALL because there is no declaration for decltype to take the
// type from; the local alias supplies it. CreateZVTrajectory does the same.
int qmwltViewerBinder::SetTransformToZVPart(ZVPart* part, void* transform) {
  if (auto* fn = Find<SetTransformToZVPartFn>("SetTransformToZVPart")) return fn(part, transform);
  return 0;
}

int qmwltViewerBinder::AddBodyToZVPart(ZVPart* part, ZVBody* body) { WLT_CALL(AddBodyToZVPart, 0, part, body); }

int qmwltViewerBinder::AddBodyToZVAssembly(ZVAssembly* assembly, ZVBody* body) {
  WLT_CALL(AddBodyToZVAssembly, 0, assembly, body);
}

int qmwltViewerBinder::AddBodyToAnalysis(ZVAnalysis* analysis, ZVBody* body) {
  WLT_CALL(AddBodyToAnalysis, 0, analysis, body);
}

ZVAssembly* qmwltViewerBinder::CreateZVAssemblyFromZVAssembly(const CString& name, ZVAssembly* parent) {
  WLT_CALL(CreateZVAssemblyFromZVAssembly, nullptr, name, parent);
}

ZVAssembly* qmwltViewerBinder::CreateZVAssemblyFromZVConfiguration(const CString& name,
                                                                    ZVConfiguration* configuration) {
  WLT_CALL(CreateZVAssemblyFromZVConfiguration, nullptr, name, configuration);
}

ZVMotion* qmwltViewerBinder::CreateZVMotionFromZVConfiguration(const CString& name, ZVConfiguration* configuration) {
  WLT_CALL(CreateZVMotionFromZVConfiguration, nullptr, name, configuration);
}

void* qmwltViewerBinder::CreateZVTrajectory(void* a, void* b, void* c, void* d, void* e) {
  if (auto* fn = Find<CreateZVTrajectoryFn>("CreateZVTrajectory")) return fn(a, b, c, d, e);
  return nullptr;
}

ZVAnalysis* qmwltViewerBinder::CreateZVAnalysis(const CString& kind, const CString& name, const CString& description) {
  WLT_CALL(CreateZVAnalysis, nullptr, kind, name, description, m_pScene);
}

ZVBillBoard* qmwltViewerBinder::CreateZVBillBoard(ZVAnalysis* analysis) {
  WLT_CALL(CreateZVBillBoard, nullptr, analysis);
}

int qmwltViewerBinder::DrawZVText(ZVBillBoard* billboard, const CString& text, const double* position,
                                  const LOGFONTW* font, float height) {
  WLT_CALL(DrawZVText, 0, billboard, text, position, font, height);
}

int qmwltViewerBinder::DrawZVLine(ZVBillBoard* billboard, const double* from, const double* to) {
  WLT_CALL(DrawZVLine, 0, billboard, from, to);
}

int qmwltViewerBinder::DrawZVPolygon(ZVBillBoard* billboard, int count, float* points, int fill, FillStyle* style) {
  WLT_CALL(DrawZVPolygon, 0, billboard, count, points, fill, style);
}

int qmwltViewerBinder::DrawZVPolyline(ZVBillBoard* billboard, int count, float* points) {
  WLT_CALL(DrawZVPolyline, 0, billboard, count, points);
}

int qmwltViewerBinder::SetZVBillBoardPen(ZVBillBoard* billboard, PenStyle* pen) {
  WLT_CALL(SetZVBillBoardPen, 0, billboard, pen);
}

int qmwltViewerBinder::SetZVLine(ZVEdge* edge, const double* from, const double* to) {
  WLT_CALL(SetZVLine, 0, edge, from, to);
}

int qmwltViewerBinder::SetZVPolyline(ZVEdge* edge, int count, float* points) {
  WLT_CALL(SetZVPolyline, 0, edge, count, points);
}

int qmwltViewerBinder::SetZVCircle(ZVEdge* edge, const double* centre, const double* second, float radius) {
  WLT_CALL(SetZVCircle, 0, edge, centre, second, radius);
}

int qmwltViewerBinder::SetZVCircularArc(ZVEdge* edge, const double* a, const double* b, const double* c) {
  WLT_CALL(SetZVCircularArc, 0, edge, a, b, c);
}

// Each pointer that is not null must lead to three doubles, and a null one counts as the origin.
// With a = {1, 2, 3} and b null, the connector gets {1, 2, 3} and {0, 0, 0}. The copies also let
// it receive arrays that are not const. Unlike the other int wrappers, this one answers 1 when the
// export is missing.
int qmwltViewerBinder::AddHoleProperties(const double* a, const double* b, float value) {
  double first[3] = {0.0, 0.0, 0.0};
  double second[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i) {
    if (a) first[i] = a[i];
    if (b) second[i] = b[i];
  }
  WLT_CALL(AddHoleProperties, 1, m_pHoleHandle, first, second, value);
}

// An answer of 0 also covers a connector that could not be loaded.
int qmwltViewerBinder::IsPlativoInstalled() { WLT_CALL(IsPlativoInstalled, 0); }

// Here the scene goes first, ahead of the caller's arguments, so the scene must have been created
// and not yet destroyed. SerializePlativoFile depends on it in the same way.
int qmwltViewerBinder::PublishPlativoFile(const CString& path, int a, int b) {
  WLT_CALL(PublishPlativoFile, 0, m_pScene, path, a, b);
}

int qmwltViewerBinder::SerializePlativoFile(const CString& path, int a, int b) {
  WLT_CALL(SerializePlativoFile, 0, m_pScene, path, a, b);
}

#undef WLT_CALL
