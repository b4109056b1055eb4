// Bodies of the stand-in host (solid, sheet or wire), with their enumerator, the extended body
// interface and the body check's fault list. Array layouts are fixed in docs/host.md,
// "Geometry"; booleans that the geometry answers are 1 for true.
#pragma once

#include <cstdint>

#include "platform/com/ComBase.h"

struct IFace2;
struct IEdge;
struct IVertex;
struct ISurface;
struct ICurve;
struct ITessellation;
struct IEnumFaces2;
struct IBody2;
struct IFeature;

// Host Boolean operation codes of IBody2::IOperations.
constexpr long HOST_BOOLEAN_INTERSECT = 15901;
constexpr long HOST_BOOLEAN_SUBTRACT = 15902;
constexpr long HOST_BOOLEAN_UNITE = 15903;

// Error codes of IBody2::IOperations: 0 and 6 are successes, every other code a failure.
constexpr long HOST_BOOLEAN_OK = 0;
constexpr long HOST_BOOLEAN_FAILED = 2;       // the modeller could not compute the result
constexpr long HOST_BOOLEAN_INVALID = 3;      // the result failed the body check
constexpr long HOST_BOOLEAN_BAD_ARGUMENT = 4; // unknown code, null tool, tool is this body
constexpr long HOST_BOOLEAN_EMPTY = 6;        // the result is empty (nothing answered)

// Body kinds of IBody2::GetType.
constexpr long HOST_BODY_SOLID = 0;
constexpr long HOST_BODY_SHEET = 1;
constexpr long HOST_BODY_WIRE = 2;
constexpr long HOST_BODY_EMPTY = 3;

// The faults the body check found: count, then a code per fault (see docs/host.md).
struct IFaultList : IUnknown {
  HALVORY_IID("{3F7741D9-81D8-56FE-95C1-47EC70663F8A}")
  virtual HRESULT GetCount(long* count) = 0;
  virtual HRESULT GetErrorCode(long index, long* code) = 0;
  // The face, edge or vertex the fault is about, or null (S_FALSE).
  virtual HRESULT IGetEntity(long index, IUnknown** entity) = 0;
};

struct IEnumBodies2 : IUnknown {
  HALVORY_IID("{8A5FEF15-2751-5DDA-8FF0-836B0C692BFD}")
  // Fetches up to count bodies; S_FALSE when fewer came. fetched may be null.
  virtual HRESULT Next(long count, IBody2** bodies, long* fetched) = 0;
  virtual HRESULT Skip(long count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumBodies2** copy) = 0;
};

struct IBody2 : IUnknown {
  HALVORY_IID("{83A33D3C-27C5-11CE-BFD4-00400513BB57}")
  // HOST_BODY_SOLID, HOST_BODY_SHEET, HOST_BODY_WIRE or HOST_BODY_EMPTY.
  virtual HRESULT GetType(long* type) = 0;
  virtual HRESULT GetFaceCount(long* count) = 0;
  virtual HRESULT IGetFirstFace(IFace2** face) = 0;
  virtual HRESULT EnumFaces(IEnumFaces2** faces) = 0;
  // 12 values for the density (docs/host.md: centre 0..2, volume 3, area 4, mass 5, inertia
  // about the centre 6..11).
  virtual HRESULT IGetMassProperties(double density, double* values12) = 0;
  // Low corner x, y, z, then high corner x, y, z.
  virtual HRESULT IGetBodyBox(double* box6) = 0;
  // Intersection curves of this body with a tool: count of pairs, then 2 * count edges, each
  // pair the same curve as an edge of a wire body (first) and a second handle to it (second).
  virtual HRESULT IGetIntersectionEdgeCount(IBody2* tool, long* count) = 0;
  virtual HRESULT IGetIntersectionEdges(IBody2* tool, long capacity, IEdge** pairs) = 0;
  // Merges faces and edges that share one surface or curve; *done = 1 when it succeeded.
  virtual HRESULT RemoveRedundantTopology(VARIANT_BOOL* done) = 0;
  // Moves the body in place by 16 transform values (docs/host.md); *done = 1 on success. Face
  // and edge objects keep their identity.
  virtual HRESULT ISetXform(const double* xform16, VARIANT_BOOL* done) = 0;
  // A new body with the same shape, tags and attributes, belonging to no document.
  virtual HRESULT ICopy(IBody2** copy) = 0;
  // *valid non-zero when the body passes the modeller's check.
  virtual HRESULT Check(long* valid) = 0;
  // The faults of the body check (an empty list for a valid body).
  virtual HRESULT ICheckFaults(IFaultList** faults) = 0;
  // The body point farthest along a direction; *flag is 1 when the point is a vertex.
  virtual HRESULT GetExtremePoint(double dx, double dy, double dz, double* x, double* y, double* z,
                                  long* flag) = 0;
  // Boolean with a tool (HOST_BOOLEAN_*). This body changes in place and is the first result
  // when anything remains; further pieces are new bodies. At most maxResults bodies go to
  // results (each with one reference); *count is the number of pieces, *error one of
  // one of the HOST_BOOLEAN_ error codes. An empty result answers count 0, error
  // HOST_BOOLEAN_EMPTY and leaves this body unchanged; so does a failure. An injected answer
  // (request log) replaces the error value of a result that was computed.
  virtual HRESULT IOperations(long operation, IBody2* tool, long maxResults, IBody2** results,
                              long* count, long* error) = 0;
  // Removes faces and heals the gap by extending the neighbours (option 0) or leaves the gap
  // open as a sheet (option 1); localCheck 1 checks the result. *done = 1 on success; the
  // body is unchanged on failure.
  virtual HRESULT IDeleteFaces2(long count, IFace2* const* faces, long option, long localCheck,
                                VARIANT_BOOL* done) = 0;
  // Removes fillet and chamfer faces; *done = 1 on success.
  virtual HRESULT IDeleteBlends(long count, IFace2* const* faces, VARIANT_BOOL* done) = 0;
  // A new body of copies of the given faces of this body (a solid when they close, else a
  // sheet).
  virtual HRESULT ICreateBodyFromFaces(long count, IFace2* const* faces, IBody2** body) = 0;
  // The companion body the application attached; else, for a document's solid body, a copy
  // of it (made at the first request and kept: face i of the copy is face i of the body);
  // else null (S_OK).
  virtual HRESULT IGetCompanionBody(IBody2** companion) = 0;
  // A new, not yet run tessellation of the whole body (faceCount 0) or of the given faces.
  virtual HRESULT IGetTessellation(long faceCount, IFace2* const* faces, ITessellation** tess) = 0;
  // Nine display values (colour and appearance); all 0 until set.
  virtual HRESULT IGetDisplayValues(double* values9) = 0;
  virtual HRESULT ISetDisplayValues(const double* values9) = 0;
  // Factories for geometry (the body's own shape does not matter).
  virtual HRESULT ICreatePlanarSurface(const double* root3, const double* normal3,
                                       ISurface** surface) = 0;
  // Line through root along direction; the curve runs from root to root + direction.
  virtual HRESULT ICreateLine(const double* root3, const double* direction3, ICurve** curve) = 0;
  // Arc about the axis (right hand) from start to end; start == end gives the full circle.
  virtual HRESULT ICreateArc(const double* centre3, const double* axis3, double radius,
                             const double* start3, const double* end3, ICurve** curve) = 0;
  // B-spline curve from the packed header (docs/host.md), knots and control values.
  virtual HRESULT ICreateBsplineCurve(const std::int32_t* header4, const double* knots,
                                      const double* values, ICurve** curve) = 0;
  virtual HRESULT ICreateOffsetSurface(ISurface* surface, double distance, ISurface** offset) = 0;
  // Interpolating curve through count points (3 doubles each).
  virtual HRESULT ICreateCurveThroughPoints(long count, const double* points, ICurve** curve) = 0;
  // Removes faces from a sheet body, leaving the rest.
  virtual HRESULT IRemoveFacesFromSheet(long count, IFace2* const* faces) = 0;
  // Shows the body in a document's graphics (any object of the document; null is refused)
  // with a display option, until it is hidden or the body goes; the body keeps a reference to
  // the document meanwhile. Showing it in another document moves it there.
  virtual HRESULT IDisplay(IUnknown* document, long option) = 0;
  // Hides the body from the document: S_OK when it was shown there, S_FALSE when not.
  virtual HRESULT IHide(IUnknown* document) = 0;
  // IDisplay with a colour (a COLORREF, 0x00BBGGRR) that the body is drawn in.
  virtual HRESULT IDisplay3(IUnknown* document, long colour, long option) = 0;
  // IOperations with several tools taken as one (their union): this body minus all of them,
  // its common part with any of them, or its union with all of them. The same request as the
  // one-tool form (also for the request log).
  virtual HRESULT IOperations(long operation, long toolCount, IBody2* const* tools, long maxResults,
                              IBody2** results, long* count, long* error) = 0;
};

// The extended body interface, answered by every body.
struct IBody2Ex : IUnknown {
  HALVORY_IID("{3A075BFD-9962-4431-8321-7AF4903C55AD}")
  virtual HRESULT GetEdgeCount(long* count) = 0;
  // Fills up to `count` edges in the body's edge order, each with one reference.
  virtual HRESULT IGetEdges(long count, IEdge** edges) = 0;
  virtual HRESULT GetVertexCount(long* count) = 0;
  virtual HRESULT IGetVertices(long count, IVertex** vertices) = 0;
  // 1 for a temporary body (made by copying or by the modeller, in no document): tools do not
  // run their checks on it.
  virtual HRESULT IsTemporaryBody(VARIANT_BOOL* temporary) = 0;
  // The body's name in its part ("Body1"); an empty text for a body of no document.
  virtual HRESULT GetName(BSTR* name) = 0;
  // 1 when a sheet-metal feature of its part made the body ("SheetMetal", "ProcessBends" or
  // "FlattenBends" among its features); 0 otherwise and for a body of no document.
  virtual HRESULT IsSheetMetal(VARIANT_BOOL* sheetMetal) = 0;
  // The features that made the body, in tree order, unsuppressed ones only (sub-features and
  // features that make no geometry, such as sketches, are not listed): a count, then up to
  // `count` features with one reference each (S_FALSE when fewer exist). 0 for a body of no
  // document.
  virtual HRESULT GetFeatureCount(long* count) = 0;
  virtual HRESULT IGetFeatures(long count, IFeature** features) = 0;
  // Selects the body in its document (append, mark); *done 1 on success.
  virtual HRESULT Select2(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) = 0;
};
