// Sketches of the stand-in host: a ProfileFeature's specific feature (IFeature::
// GetSpecificFeature2) answers ISketch. Sketch coordinates are x, y in the sketch plane (z 0);
// the placement maps them into the model (13 values: the sketch's x axis, y axis and normal as
// the rows of the rotation, row-vector convention, then the origin and the scale).
#pragma once

#include "platform/com/ComBase.h"

struct IMathTransform;

struct ISketchSegment;
struct ISketchPoint;
struct IEdge;

// The five value groups of a sketch (ISketch::GetValueGroupCount / GetValueGroup), each a
// count of elements and a flat array of that many elements of a fixed width, in the sketch's
// order and sketch coordinates (points x, y, 0):
//   0 points (3): x, y, z of each sketch point
//   1 lines (7): start, end, construction flag (1 or 0)
//   2 arcs (11): centre, start, end, radius, construction flag
//   3 ellipses (20): centre, major point, minor point, start, end, major radius, minor radius,
//     start and end angle about the centre (from the major axis), construction flag
//   4 parabolas (16): focus, vertex, start, end, focal distance, start and end offset from
//     the axis, construction flag
inline constexpr long kSketchValueGroupCount = 5;
inline constexpr long kSketchValueGroupWidths[kSketchValueGroupCount] = {3, 7, 11, 20, 16};

struct ISketch : IUnknown {
  HALVORY_IID("{83A33D51-27C5-11CE-BFD4-00400513BB57}")
  virtual HRESULT GetName(BSTR* name) = 0;
  // The placement: 13 values as above.
  virtual HRESULT GetPlacement(double* values13) = 0;
  virtual HRESULT GetSketchSegmentCount(long* count) = 0;
  // The segments in the sketch's order (each with one reference); at most `count`.
  virtual HRESULT GetSketchSegments(long count, ISketchSegment** segments) = 0;
  virtual HRESULT GetSketchPointCount(long* count) = 0;
  virtual HRESULT GetSketchPoints(long count, ISketchPoint** points) = 0;
  // The number of closed profiles (outer boundaries) its segments make.
  virtual HRESULT GetProfileCount(long* count) = 0;
  // -1 for a sketch in space, 0 for one on a plane (every sketch of this host).
  virtual HRESULT Is3D(VARIANT_BOOL* is3D) = 0;
  // The elements of value group `group` (above); E_INVALIDARG for another group.
  virtual HRESULT GetValueGroupCount(long group, long* count) = 0;
  // Fills at most `count` elements (count x width values) of the group.
  virtual HRESULT GetValueGroup(long group, long count, double* values) = 0;
  // The suite's sketch query 54: the sketch's feature (its IFeature, one reference); S_FALSE
  // and null once the feature is gone.
  virtual HRESULT GetSketchFeature(IUnknown** feature) = 0;
  // The suite's sketch query 57: how the segments of one sort (0 all, 1 construction, 2 the
  // others) meet end to end: *corners ends that meet at an angle, *smooth ends that meet
  // tangent, *openEnds ends that meet no other end. Closed segments have no ends. Another sort
  // is refused (E_INVALIDARG) and nothing is written.
  virtual HRESULT GetJointCounts(long sort, long* corners, long* smooth, long* openEnds) = 0;
  // The suite's sketch query 22: how many open chains and how many closed profiles the
  // non-construction segments make (an L-shaped profile: 1 and 0; a rectangle: 0 and 1).
  virtual HRESULT GetChainCounts(long* openChains, long* closedProfiles) = 0;
  // The line record of the sketch: the number of its non-construction lines, then the model
  // start (x, y, z) and model end of the first of them (seven values; zeros for a sketch
  // without one, S_FALSE then).
  virtual HRESULT GetLineRecord(double* values7) = 0;
  // The transform from model coordinates into the sketch's (a new math transform).
  virtual HRESULT ModelToSketchTransform(IMathTransform** transform) = 0;
};

// A segment: kind 0 line, 1 arc, 2 ellipse, 3 spline, 4 text, 5 parabola. It answers the
// interface of its kind (ISketchLine, ISketchArc, ...) as an object of its own, and the sketch
// it hands out answers the sketch feature's IFeature.
struct ISketchSegment : IUnknown {
  HALVORY_IID("{83A33DBF-27C5-11CE-BFD4-00400513BB57}")
  virtual HRESULT GetType(long* kind) = 0;
  // A stable id: the sketch feature's id and the segment's id in the sketch.
  virtual HRESULT GetID(long* sketchId, long* segmentId) = 0;
  virtual HRESULT GetSketchName(BSTR* name) = 0;
  virtual HRESULT GetSketch(ISketch** sketch) = 0;
  virtual HRESULT IsConstruction(VARIANT_BOOL* construction) = 0;
  // Its defining points in sketch coordinates (x, y, 0 each): line start, end; arc centre,
  // start, end; ellipse centre, major point, minor point (start, end); spline the points it
  // passes; parabola focus, vertex, start, end; text its position.
  virtual HRESULT GetPointCount(long* count) = 0;
  virtual HRESULT GetPoints(long count, double* xyz) = 0;
  // The same points in the model.
  virtual HRESULT GetModelPoints(long count, double* xyz) = 0;
  // Arcs: the radius; others fail with E_NOTIMPL.
  virtual HRESULT GetRadius(double* radius) = 0;
  // Text segments: the text (null for others).
  virtual HRESULT GetText(BSTR* text) = 0;
};

struct ISketchPoint : IUnknown {
  HALVORY_IID("{83A33DBD-27C5-11CE-BFD4-00400513BB57}")
  virtual HRESULT GetID(long* sketchId, long* pointId) = 0;
  virtual HRESULT GetSketchName(BSTR* name) = 0;
  // x, y, 0 in the sketch.
  virtual HRESULT GetCoordinates(double* xyz) = 0;
  // Its position in the model.
  virtual HRESULT GetModelPosition(double* xyz) = 0;
  // The sketch it lies in.
  virtual HRESULT GetSketch(ISketch** sketch) = 0;
};

// The point a hole placed by the sketch is made at: each free point of a sketch (GetSketchPoints)
// answers it as well as ISketchPoint, since a hole feature drills at every one of them.
struct ISketchHole : IUnknown {
  HALVORY_IID("{83A33DC3-27C5-11CE-BFD4-00400513BB57}")
  // The sketch point the hole stands on (one reference).
  virtual HRESULT GetSketchPoint(ISketchPoint** point) = 0;
  // The hole's position in the model.
  virtual HRESULT GetPosition(double* xyz) = 0;
};

// The kind interfaces of a segment. Defining points are handed out as ISketchPoint objects
// (position in the sketch and in the model; they have no id of their own: GetID fails).
struct ISketchLine : IUnknown {
  HALVORY_IID("{834ACC49-F3A9-44E8-A5B1-39291B157776}")
  virtual HRESULT GetStartPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetEndPoint(ISketchPoint** point) = 0;
};

struct ISketchArc : IUnknown {
  HALVORY_IID("{57F3DA90-EA69-4CC9-A117-53FDB04CF569}")
  virtual HRESULT GetCenterPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetStartPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetEndPoint(ISketchPoint** point) = 0;
  // In model units (the sketch's scale applied).
  virtual HRESULT GetRadius(double* radius) = 0;
  // 1: counter-clockwise about the sketch normal (every arc of this host).
  virtual HRESULT GetRotationDir(long* direction) = 0;
  // 1 for a full circle (start = end), else 0.
  virtual HRESULT IsCircle(long* circle) = 0;
  // The unit axis the arc turns about, in the model (the sketch normal).
  virtual HRESULT GetNormalVector(double* xyz) = 0;
};

struct ISketchEllipse : IUnknown {
  HALVORY_IID("{05E841D5-7951-499D-AF35-03B6841715D6}")
  virtual HRESULT GetCenterPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetMajorPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetMinorPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetStartPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetEndPoint(ISketchPoint** point) = 0;
};

struct ISketchSpline : IUnknown {
  HALVORY_IID("{1FD6BCCA-F93D-4488-B607-B26E141A909A}")
  // The points it passes through, in order.
  virtual HRESULT GetPointCount(long* count) = 0;
  virtual HRESULT GetPoints(long count, ISketchPoint** points) = 0;
};

// A text's outline curves. Texts of this host make no geometry: none.
struct ISketchText : IUnknown {
  HALVORY_IID("{F8D09153-2B73-4C54-BB55-9F327F3F418F}")
  virtual HRESULT GetCurveCount(long* count) = 0;
  virtual HRESULT GetCurves(long count, IEdge** curves) = 0;
};

struct ISketchParabola : IUnknown {
  HALVORY_IID("{0043BEC8-DC7D-4930-B394-F6B368A7B669}")
  virtual HRESULT GetFocalPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetApexPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetStartPoint(ISketchPoint** point) = 0;
  virtual HRESULT GetEndPoint(ISketchPoint** point) = 0;
};
