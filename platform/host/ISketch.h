// Sketches of the stand-in host: a ProfileFeature's specific feature (IFeature::
// GetSpecificFeature2) answers ISketch. Sketch coordinates are x, y in the sketch plane (z 0);
// the placement maps them into the model (13 values: the sketch's x axis, y axis and normal as
// the rows of the rotation, row-vector convention, then the origin and the scale).
#pragma once

#include "platform/com/ComBase.h"

struct ISketchSegment;
struct ISketchPoint;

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
};

// A segment: kind 0 line, 1 arc, 2 ellipse, 3 spline, 4 text, 5 parabola.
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
};
