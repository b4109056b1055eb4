// A window showing a model: orientation, scale, translation and display states.
#pragma once

#include "platform/com/ComBase.h"

struct IModelDoc;

struct IModelView : IUnknown {
  HALVORY_IID("{83A33D4C-27C5-11CE-BFD4-00400513BB57}")
  // Orientation as a 4x4 row-major matrix (16 values).
  virtual HRESULT GetOrientation(double* values16) = 0;
  virtual HRESULT SetOrientation(const double* values16) = 0;
  virtual HRESULT GetScale(double* scale) = 0;
  virtual HRESULT SetScale(double scale) = 0;
  virtual HRESULT GetTranslation(double* values3) = 0;
  virtual HRESULT SetTranslation(const double* values3) = 0;
  // The 13 view values: orientation rotation (9), translation (3), scale.
  virtual HRESULT GetViewState(double* values13) = 0;
  // Window handle: a number unique among the process's views.
  virtual HRESULT GetViewHWnd(long* window) = 0;
  // Display states 0 to 6 (0 section view, 1 perspective, 2 wireframe, 3 hidden lines
  // removed, 4 hidden lines grey, 5 shaded, 6 edges drawn over shading); 2..5 are exclusive.
  virtual HRESULT GetDisplayState(long state, VARIANT_BOOL* set) = 0;
  virtual HRESULT SetDisplayMode(long mode, VARIANT_BOOL* ok) = 0;
  // The view's state value (0 normal, 2 frozen) and an integer the view reports.
  virtual HRESULT SetFrameState(long state, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetFrameState(long* state) = 0;
  // The object the view shows (its document, as IModelDoc).
  virtual HRESULT GetViewObject(IUnknown** object) = 0;
  virtual HRESULT GetDocument(IModelDoc** document) = 0;
  // Saves what the view shows (the document's visible bodies, shaded, in the view's
  // orientation, fitted into the picture) as a picture file of width x height pixels; the
  // extension names the format (.jpg/.jpeg, .png, .bmp). *ok false when it cannot be written.
  virtual HRESULT SaveImage(BSTR path, long width, long height, VARIANT_BOOL* ok) = 0;
  // Switches display state 0 or 6 over (on becomes off and off on); other states are refused.
  virtual HRESULT ToggleDisplayState(long state, VARIANT_BOOL* ok) = 0;
  // The view flag: whether the view highlights the entity under the cursor (on at start).
  virtual HRESULT GetDynamicHighlight(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetDynamicHighlight(VARIANT_BOOL on) = 0;
  // The view's render value (0 at start; any value from 0 to 15).
  virtual HRESULT GetRenderMode(long* mode) = 0;
  virtual HRESULT SetRenderMode(long mode) = 0;
  // Whether the view redraws when the model changes; on until switched off. A caller that
  // changes the model many times over switches it off for the while.
  virtual HRESULT GetEnableGraphicsUpdate(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetEnableGraphicsUpdate(VARIANT_BOOL on) = 0;
};
