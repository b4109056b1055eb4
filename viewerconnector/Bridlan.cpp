/*
 * Turns plain function calls into calls on Vexlor objects, and Vexlor's outcome codes into a
 * handle or 1/0. A scene comes first; configurations, bodies and analyses are made on it, parts
 * and assemblies under a configuration or an assembly, and faces and edges on a body, which is
 * then added to a part, an assembly or an analysis. Null handles and empty names are answered
 * before Vexlor is called, and a failed call gives null or 0 with no further detail. Nothing is
 * kept here between calls: the handles carry the state. Writing a file ends the chain, and
 * destroying the scene comes last.
 */
#include <memory>

#include "platform/outside/vexlor/Vexlor.h"
#include "platform/win/Path.h"
#include "viewerconnector/BridlanExports.h"

namespace {

// A name, text or path as Vexlor takes it: null for an empty text, else the text's own UTF-8
// bytes. Narrowing character by character (dropping each unit's high byte) would turn a
// character such as U+012F into "/" and lead a path elsewhere.
std::unique_ptr<char[]> NarrowString(const CString& text) {
  // Null stands for "no text", which matters where an empty text is let through, as with an
  // analysis's kind and description.
  if (text.IsEmpty()) return nullptr;
  const std::string_view s = text.view();
  // The copy owns its bytes, so the result stays valid even when the argument is a temporary, as
  // in the two file-writing functions below. A text of 3 bytes takes 4 here.
  auto narrow = std::make_unique<char[]>(s.size() + 1);
  s.copy(narrow.get(), s.size());
  // string_view::copy adds no terminator of its own; the extra byte holds it.
  narrow[s.size()] = '\0';
  return narrow;
}

int IsOutcomeOk(OUTCOME outcome) { return outcome == kOutcomeOk ? 1 : 0; }

// `made` is the caller's out variable, read only after the call has filled it.
template <class T>
T* HandleOf(OUTCOME outcome, T* const& made) {
  // Taking the pointer by reference matters: the order in which arguments are evaluated is not
  // fixed, so a pointer passed by value could be copied while still null, before the creating call
  // has set it.
  return outcome == kOutcomeOk ? made : nullptr;
}

// The two numbers go in crosswise to the field order: a is the file version and b the quality, so
// (3, 7) gives fileVersion 3 and quality 7. The rest is the same for both ways of writing a file.
ExportParams MakeExportParams(int a, int b) {
  ExportParams params;
  params.compressed = false;
  params.normals = params.vertexColors = params.edges = params.billboards = params.analyses = true;
  params.hiddenBodies = false;
  params.quality = b;
  params.reserved = 0;
  params.fileVersion = a;
  params.transform = Transform3d();
  params.viewerMode = 0;
  return params;
}

}  // namespace

ZVScene* CreateZVScene() {
  ZVScene* scene = nullptr;
  const SceneParam param("CORVANE", "2015", "1.0.0");
  return HandleOf(ZVScene::createScene(param, scene), scene);
}

// Takes the caller's own variable by reference and hands it on to destroyScene. The tests expect
// it to be null afterwards, so a second call with the same variable returns at the check.
void DestroyZVScene(ZVScene*& scene) {
  if (!scene) return;
  ZVScene::destroyScene(scene);
}

ZVConfiguration* CreateZVConfiguration(const CString& name, ZVScene* scene) {
  if (!scene || name.IsEmpty()) return nullptr;
  // The buffer is held in a local so that it outlives both the parameter object and the create
  // call that use its pointer.
  const auto narrow = NarrowString(name);
  const ConfigParam param(narrow.get());
  ZVConfiguration* configuration = nullptr;
  return HandleOf(scene->createConfiguration(param, configuration, nullptr, 0, 0), configuration);
}

ZVBody* CreateZVBody(const CString& name, ZVScene* scene) {
  if (!scene || name.IsEmpty()) return nullptr;
  const auto narrow = NarrowString(name);
  ZVBody* body = nullptr;
  return HandleOf(scene->createBody(narrow.get(), body, 0, nullptr, false), body);
}

// The name is the one text that must not be empty. An empty kind or description is accepted and
// reaches AnalysisParam as a null pointer.
ZVAnalysis* CreateZVAnalysis(const CString& kind, const CString& name, const CString& description, ZVScene* scene) {
  if (!scene || name.IsEmpty()) return nullptr;
  const auto a = NarrowString(kind), n = NarrowString(name), c = NarrowString(description);
  const AnalysisParam param(a.get(), n.get(), c.get());
  ZVAnalysis* analysis = nullptr;
  return HandleOf(scene->createAnalysis(param, analysis), analysis);
}

ZVPart* CreateZVPartFromZVConfiguration(const CString& name, ZVConfiguration* configuration) {
  if (!configuration || name.IsEmpty()) return nullptr;
  const auto narrow = NarrowString(name);
  ZVPart* part = nullptr;
  return HandleOf(configuration->createPart(narrow.get(), part, nullptr, false), part);
}

ZVAssembly* CreateZVAssemblyFromZVConfiguration(const CString& name, ZVConfiguration* configuration) {
  if (!configuration || name.IsEmpty()) return nullptr;
  const auto narrow = NarrowString(name);
  ZVAssembly* assembly = nullptr;
  return HandleOf(configuration->createAssembly(narrow.get(), assembly), assembly);
}

ZVMotion* CreateZVMotionFromZVConfiguration(const CString& name, ZVConfiguration* configuration) {
  if (!configuration || name.IsEmpty()) return nullptr;
  const auto narrow = NarrowString(name);
  ZVMotion* motion = nullptr;
  return HandleOf(configuration->createMotion(narrow.get(), motion), motion);
}

ZVPart* CreateZVPart(const CString& name, ZVAssembly* assembly) {
  if (!assembly || name.IsEmpty()) return nullptr;
  const auto narrow = NarrowString(name);
  ZVPart* part = nullptr;
  return HandleOf(assembly->createPart(narrow.get(), part, nullptr, false, false), part);
}

ZVAssembly* CreateZVAssemblyFromZVAssembly(const CString& name, ZVAssembly* parent) {
  if (!parent || name.IsEmpty()) return nullptr;
  const auto narrow = NarrowString(name);
  ZVAssembly* assembly = nullptr;
  return HandleOf(parent->createAssembly(narrow.get(), assembly, nullptr, false, false), assembly);
}

ZVFace* CreateZVFace(ZVBody* body) {
  if (!body) return nullptr;
  ZVFace* face = nullptr;
  return HandleOf(body->createFace(face, nullptr, false), face);
}

ZVEdge* CreateZVEdge(ZVBody* body) {
  if (!body) return nullptr;
  ZVEdge* edge = nullptr;
  return HandleOf(body->createEdge(edge, nullptr, false), edge);
}

ZVBillBoard* CreateZVBillBoard(ZVAnalysis* analysis) {
  if (!analysis) return nullptr;
  ZVBillBoard* billboard = nullptr;
  return HandleOf(analysis->createBillBoard(billboard), billboard);
}

// A body is made on the scene, not on its owner, so the same body can be added in several places.
// The tests put one under a part and an assembly and find two nodes sharing one mesh.
int AddBodyToZVPart(ZVPart* part, ZVBody* body) {
  if (!part || !body) return 0;
  return IsOutcomeOk(part->addBody(body));
}

int AddBodyToZVAssembly(ZVAssembly* assembly, ZVBody* body) {
  if (!assembly || !body) return 0;
  return IsOutcomeOk(assembly->addBody(body));
}

int AddBodyToAnalysis(ZVAnalysis* analysis, ZVBody* body) {
  if (!analysis || !body) return 0;
  return IsOutcomeOk(analysis->addBody(body));
}

int AddHoleProperties(ZVConfiguration* configuration, const double* a, const double* b, float value) {
  if (!configuration) return 0;
  return IsOutcomeOk(configuration->addHoleProps(Point3d(a), Point3d(b), value));
}

// The arrays come as pointers to pointers, so both levels are checked. vertexCount counts
// vertices, while faceListLength counts integers: one triangle "3, 0, 1, 2" is 3 vertices and a
// list length of 4. Lists that are cut short or point past the last vertex come back from
// setFacets as a failure, hence 0.
int SetZVFacets(ZVFace* face, int vertexCount, float** vertices, float** normals, int faceListLength,
                int** faceList) {
  if (!face || !vertices || !*vertices || !normals || !*normals || !faceList || !*faceList) return 0;
  ShellUtils::Shell shell;
  shell.vertexCount = vertexCount;
  shell.vertices = *vertices;
  shell.normals = *normals;
  shell.faceListLength = faceListLength;
  shell.faceList = *faceList;
  return IsOutcomeOk(
      face->setFacets(shell.vertexCount, shell.vertices, shell.normals, shell.faceListLength, shell.faceList, 0));
}

int SetZVVertexColor(ZVFace* face, int count, std::uint32_t** colours) {
  if (!face) return 0;
  return IsOutcomeOk(face->setVertexColor(count, *colours));
}

int SetZVFaceColor(ZVFace* face, int colour) {
  if (!face) return 0;
  // The cast keeps the bit pattern, so a negative int is passed on as its 32 bits: -1 becomes
  // 0xFFFFFFFF.
  return IsOutcomeOk(face->setColor(std::uint32_t(colour)));
}

int SetZVLine(ZVEdge* edge, const double* from, const double* to) {
  if (!from || !to || !edge) return 0;
  return IsOutcomeOk(edge->setLine(Point3d(from), Point3d(to)));
}

int SetZVCircle(ZVEdge* edge, const double* centre, const double* second, float radius) {
  if (!centre || !second || !edge) return 0;
  return IsOutcomeOk(edge->setCircle(Point3d(centre), Point3d(second), radius, false));
}

// The arc starts at a, passes through b and ends at c; (5,0), (0,5), (-5,0) gives the upper half
// circle of radius 5.
int SetZVCircularArc(ZVEdge* edge, const double* a, const double* b, const double* c) {
  if (!a || !b || !c || !edge) return 0;
  return IsOutcomeOk(edge->setCircularArc(Point3d(a), Point3d(b), Point3d(c), false));
}

int SetZVPolyline(ZVEdge* edge, int count, float* points) {
  if (!edge || !points) return 0;
  return IsOutcomeOk(edge->setPolyline(count, points));
}

int SetZVEdgeColor(ZVEdge* edge, int colour) {
  if (!edge) return 0;
  return IsOutcomeOk(edge->setColor(std::uint32_t(colour)));
}

int SetZVEdgePattern(ZVEdge* edge, int dashed) {
  if (!edge) return 0;
  // The argument acts as a flag: 0 stays 0 and every other value becomes 4, so 17 and 1 give the
  // same pattern.
  return IsOutcomeOk(edge->setPattern(dashed != 0 ? 4 : 0));
}

int SetZVBillBoardPen(ZVBillBoard* billboard, PenStyle* pen) {
  if (!billboard) return 0;
  return IsOutcomeOk(billboard->setPen(*pen));
}

int DrawZVLine(ZVBillBoard* billboard, const double* from, const double* to) {
  if (!billboard) return 0;
  return IsOutcomeOk(billboard->drawLine(Point3d(from), Point3d(to)));
}

int DrawZVPolyline(ZVBillBoard* billboard, int count, float* points) {
  if (!billboard) return 0;
  return IsOutcomeOk(billboard->drawPolyline(count, points));
}

int DrawZVPolygon(ZVBillBoard* billboard, int count, float* points, int fill, FillStyle* style) {
  if (!billboard) return 0;
  // The style is passed along whatever the fill flag says; the tests draw with fill 0 and still
  // find the style's colour in the file.
  return IsOutcomeOk(billboard->drawPolygon(count, points, fill != 0, style));
}

int DrawZVText(ZVBillBoard* billboard, const CString& text, const double* position, const LOGFONTW* font,
               float size) {
  if (!billboard || text.IsEmpty()) return 0;
  const auto narrow = NarrowString(text);
  ZVFont zvFont;
  // The weight is the one thing taken from the font: FW_BOLD is 700, so 700 is bold and 699 is
  // not. The size comes from the separate argument, not from the font's height.
  zvFont.bold = font->lfWeight >= FW_BOLD;
  zvFont.size = size;
  return IsOutcomeOk(billboard->drawText(narrow.get(), Point3d(position), zvFont));
}

// Answers 1 when the query itself succeeds and also reports an installation; a failed query counts
// as not installed. The engine is made anew for each question and freed on return.
int IsPlativoInstalled() {
  auto engine = std::make_unique<ZVEngine>();
  bool installed = false;
  void* dispatch = nullptr;
  const OUTCOME outcome = engine->isPlativoInstalled(installed, dispatch);
  // The engine hands out no dispatch object on this platform; nothing to release.
  return outcome == kOutcomeOk && installed ? 1 : 0;
}

// The path is first put into the platform's form and then narrowed. Publishing goes through a
// temporary engine, which takes the parameters before the path.
int PublishPlativoFile(ZVScene* scene, const CString& path, int a, int b) {
  if (!scene || path.IsEmpty()) return 0;
  const auto narrow = NarrowString(CString(halvory::platform::NativePath(path.view())));
  auto engine = std::make_unique<ZVEngine>();
  return IsOutcomeOk(engine->publish(scene, MakeExportParams(a, b), narrow.get()));
}

// The same path and parameters as publishing, but the scene writes itself, without an engine, and
// takes the path first.
int SerializePlativoFile(ZVScene* scene, const CString& path, int a, int b) {
  if (!scene || path.IsEmpty()) return 0;
  const auto narrow = NarrowString(CString(halvory::platform::NativePath(path.view())));
  return IsOutcomeOk(scene->serialize(narrow.get(), MakeExportParams(a, b)));
}

// The in-process server entry points: the library serves no classes.
HRESULT DllCanUnloadNow() { return S_FALSE; }
HRESULT DllGetClassObject(REFCLSID, REFIID, void** object) {
  // COM expects a failing call to leave the out pointer null, so it is cleared before the refusal.
  if (object) *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
// There are no classes to register, so both registration calls succeed without doing anything.
HRESULT DllRegisterServer() { return S_OK; }
HRESULT DllUnregisterServer() { return S_OK; }
