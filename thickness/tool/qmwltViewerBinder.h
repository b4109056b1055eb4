// The thickness tool's way to the viewer connector Bridlan. The tool links neither Bridlan nor
// the viewer library Vexlor under it: the binder loads both from the loader's folder (Vexlor
// first, Bridlan only when Vexlor loaded) and looks every connector function up by name when
// it is called. Without the connector, or without the function, a call answers 0 or null
// (AddHoleProperties 1) and calls nothing, so the tool works on without a viewer file.
//
// The binder keeps the scene of one viewer-file export; the scene-bound calls pass it on
// themselves. Neither library is freed: handles the connector gave out stay usable.
#pragma once

#include <cstdint>

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class ZVScene;
class ZVConfiguration;
class ZVPart;
class ZVAssembly;
class ZVBody;
class ZVFace;
class ZVEdge;
class ZVAnalysis;
class ZVBillBoard;
class ZVMotion;
struct PenStyle;
struct FillStyle;
struct LOGFONTW;

class qmwltViewerBinder {
 public:
  // Loads Vexlor and then Bridlan from the folder of the loaded loader library.
  qmwltViewerBinder();
  ~qmwltViewerBinder() = default;
  qmwltViewerBinder(const qmwltViewerBinder&) = delete;
  qmwltViewerBinder& operator=(const qmwltViewerBinder&) = delete;

  bool IsConnected() const { return m_hConnector != nullptr; }
  ZVScene* GetScene() const { return m_pScene; }

  // The new scene becomes the binder's (none when the connector made none).
  void CreateZVScene();
  // Destroys the binder's scene; calls nothing without a scene.
  void DestroyZVScene();

  ZVConfiguration* CreateZVConfiguration(const CString& name);
  ZVPart* CreateZVPartFromZVConfiguration(const CString& name, ZVConfiguration* configuration);
  ZVPart* CreateZVPart(const CString& name, ZVAssembly* assembly);
  ZVBody* CreateZVBody(const CString& name);
  ZVFace* CreateZVFace(ZVBody* body);
  ZVEdge* CreateZVEdge(ZVBody* body);
  int SetZVFacets(ZVFace* face, int vertexCount, float** positions, float** normals, int indexCount, int** indices);
  int SetZVVertexColor(ZVFace* face, int count, std::uint32_t** colours);
  int SetZVFaceColor(ZVFace* face, int colour);
  int SetZVEdgeColor(ZVEdge* edge, int colour);
  int SetZVEdgePattern(ZVEdge* edge, int dashed);
  int SetTransformToZVPart(ZVPart* part, void* transform);
  int AddBodyToZVPart(ZVPart* part, ZVBody* body);
  int AddBodyToZVAssembly(ZVAssembly* assembly, ZVBody* body);
  int AddBodyToAnalysis(ZVAnalysis* analysis, ZVBody* body);
  ZVAssembly* CreateZVAssemblyFromZVAssembly(const CString& name, ZVAssembly* parent);
  ZVAssembly* CreateZVAssemblyFromZVConfiguration(const CString& name, ZVConfiguration* configuration);
  ZVMotion* CreateZVMotionFromZVConfiguration(const CString& name, ZVConfiguration* configuration);
  void* CreateZVTrajectory(void* a, void* b, void* c, void* d, void* e);
  ZVAnalysis* CreateZVAnalysis(const CString& kind, const CString& name, const CString& description);
  ZVBillBoard* CreateZVBillBoard(ZVAnalysis* analysis);
  int DrawZVText(ZVBillBoard* billboard, const CString& text, const double* position, const LOGFONTW* font,
                 float height);
  int DrawZVLine(ZVBillBoard* billboard, const double* from, const double* to);
  int DrawZVPolygon(ZVBillBoard* billboard, int count, float* points, int fill, FillStyle* style);
  int DrawZVPolyline(ZVBillBoard* billboard, int count, float* points);
  int SetZVBillBoardPen(ZVBillBoard* billboard, PenStyle* pen);
  int SetZVLine(ZVEdge* edge, const double* from, const double* to);
  int SetZVPolyline(ZVEdge* edge, int count, float* points);
  int SetZVCircle(ZVEdge* edge, const double* centre, const double* second, float radius);
  int SetZVCircularArc(ZVEdge* edge, const double* a, const double* b, const double* c);
  // Passes the binder's hole handle and copies of the two points; 1 without the connector.
  int AddHoleProperties(const double* a, const double* b, float value);
  int IsPlativoInstalled();
  int PublishPlativoFile(const CString& path, int a, int b);
  int SerializePlativoFile(const CString& path, int a, int b);

 private:
  // The connector's function of that name; null without the connector or the function.
  template <class F>
  F* Find(const char* name) const;

  ZVScene* m_pScene = nullptr;
  HMODULE m_hConnector = nullptr;
  ZVConfiguration* m_pHoleHandle = nullptr;
};
