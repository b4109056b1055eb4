// The viewer connector Bridlan: a flat function interface over the viewer library Vexlor.
// Handles pass through as opaque pointers; names, texts and paths are CString (UTF-8 here)
// and reach Vexlor as they are; points are three doubles; int results are 1 or 0. Callers
// look the functions up by name in "Bridlan.dll".
#pragma once

#include <cstdint>

#include "platform/com/ComBase.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/UiTypes.h"

// Handles cross this interface as pointers, so incomplete types are enough. A caller can hold them
// and pass them on without including Vexlor's own header.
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
// These two are filled in by the caller, who therefore needs their definitions from Vexlor.h, as
// the tests do.
struct PenStyle;
struct FillStyle;

// C linkage keeps the plain name in the symbol table, so a lookup by name finds it, and default
// visibility exports it even from a build that hides symbols. The symbol carries no parameter
// types: after a signature change an old caller still finds the function but calls it wrongly.
// Overloads are ruled out too, which is why the name tells which parent a part or assembly is made
// under.
#define BRIDLAN_EXPORT extern "C" __attribute__((visibility("default")))

BRIDLAN_EXPORT ZVScene* CreateZVScene();
// The parameter is a reference to the caller's pointer, so pass the variable that holds the scene,
// not a copy of it.
BRIDLAN_EXPORT void DestroyZVScene(ZVScene*& scene);
BRIDLAN_EXPORT ZVConfiguration* CreateZVConfiguration(const CString& name, ZVScene* scene);
BRIDLAN_EXPORT ZVBody* CreateZVBody(const CString& name, ZVScene* scene);
BRIDLAN_EXPORT ZVAnalysis* CreateZVAnalysis(const CString& kind, const CString& name, const CString& description,
                                            ZVScene* scene);
BRIDLAN_EXPORT ZVPart* CreateZVPartFromZVConfiguration(const CString& name, ZVConfiguration* configuration);
BRIDLAN_EXPORT ZVAssembly* CreateZVAssemblyFromZVConfiguration(const CString& name, ZVConfiguration* configuration);
BRIDLAN_EXPORT ZVMotion* CreateZVMotionFromZVConfiguration(const CString& name, ZVConfiguration* configuration);
BRIDLAN_EXPORT ZVPart* CreateZVPart(const CString& name, ZVAssembly* assembly);
BRIDLAN_EXPORT ZVAssembly* CreateZVAssemblyFromZVAssembly(const CString& name, ZVAssembly* parent);
BRIDLAN_EXPORT ZVFace* CreateZVFace(ZVBody* body);
BRIDLAN_EXPORT ZVEdge* CreateZVEdge(ZVBody* body);
BRIDLAN_EXPORT ZVBillBoard* CreateZVBillBoard(ZVAnalysis* analysis);
BRIDLAN_EXPORT int AddBodyToZVPart(ZVPart* part, ZVBody* body);
BRIDLAN_EXPORT int AddBodyToZVAssembly(ZVAssembly* assembly, ZVBody* body);
BRIDLAN_EXPORT int AddBodyToAnalysis(ZVAnalysis* analysis, ZVBody* body);
BRIDLAN_EXPORT int AddHoleProperties(ZVConfiguration* configuration, const double* a, const double* b, float value);
// The vertex and list arguments are addresses of pointers to the arrays, and null at either level
// gives 0.
BRIDLAN_EXPORT int SetZVFacets(ZVFace* face, int vertexCount, float** vertices, float** normals, int faceListLength,
                               int** faceList);
// One 32-bit colour per vertex, with red in the lowest byte.
BRIDLAN_EXPORT int SetZVVertexColor(ZVFace* face, int count, std::uint32_t** colours);
BRIDLAN_EXPORT int SetZVFaceColor(ZVFace* face, int colour);
BRIDLAN_EXPORT int SetZVLine(ZVEdge* edge, const double* from, const double* to);
BRIDLAN_EXPORT int SetZVCircle(ZVEdge* edge, const double* centre, const double* second, float radius);
BRIDLAN_EXPORT int SetZVCircularArc(ZVEdge* edge, const double* a, const double* b, const double* c);
BRIDLAN_EXPORT int SetZVPolyline(ZVEdge* edge, int count, float* points);
BRIDLAN_EXPORT int SetZVEdgeColor(ZVEdge* edge, int colour);
BRIDLAN_EXPORT int SetZVEdgePattern(ZVEdge* edge, int dashed);
BRIDLAN_EXPORT int SetZVBillBoardPen(ZVBillBoard* billboard, PenStyle* pen);
BRIDLAN_EXPORT int DrawZVLine(ZVBillBoard* billboard, const double* from, const double* to);
BRIDLAN_EXPORT int DrawZVPolyline(ZVBillBoard* billboard, int count, float* points);
BRIDLAN_EXPORT int DrawZVPolygon(ZVBillBoard* billboard, int count, float* points, int fill, FillStyle* style);
BRIDLAN_EXPORT int DrawZVText(ZVBillBoard* billboard, const CString& text, const double* position,
                              const LOGFONTW* font, float size);
BRIDLAN_EXPORT int IsPlativoInstalled();
// In both file functions a is the file version and b the quality.
BRIDLAN_EXPORT int PublishPlativoFile(ZVScene* scene, const CString& path, int a, int b);
BRIDLAN_EXPORT int SerializePlativoFile(ZVScene* scene, const CString& path, int a, int b);

BRIDLAN_EXPORT HRESULT DllCanUnloadNow();
// Refuses every class and sets a non-null out pointer to null.
BRIDLAN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
BRIDLAN_EXPORT HRESULT DllRegisterServer();
BRIDLAN_EXPORT HRESULT DllUnregisterServer();
