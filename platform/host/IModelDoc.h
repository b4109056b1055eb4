// A host document (part, assembly or drawing). Two documents are the same when their
// IModelDoc pointers are equal; every document answers the same IModelDoc pointer each time.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"

struct IFeature;
struct IModelView;
struct IConfiguration;

struct IModelDoc : IUnknown {
  HALVORY_IID("{83A33D46-27C5-11CE-BFD4-00400513BB57}")

  // Identity.
  virtual HRESULT GetType(long* type) = 0;
  virtual HRESULT GetPathName(BSTR* path) = 0;
  // File name without folder; with its extension once saved, "Part1" style before.
  virtual HRESULT GetTitle(BSTR* title) = 0;

  // Flags: visible, locked (read-only or held by another user), blocking state.
  virtual HRESULT GetVisible(VARIANT_BOOL* visible) = 0;
  virtual HRESULT SetVisible(VARIANT_BOOL visible) = 0;
  virtual HRESULT IsLocked(VARIANT_BOOL* locked) = 0;
  virtual HRESULT GetBlockingState(long* state) = 0;
  virtual HRESULT SetBlockingState(long state) = 0;
  virtual HRESULT ResetBlockingState() = 0;
  // Unsaved changes.
  virtual HRESULT GetSaveFlag(VARIANT_BOOL* dirty) = 0;
  virtual HRESULT GetActiveSketch(IUnknown** sketch) = 0;

  // The feature tree, oldest first.
  virtual HRESULT FirstFeature(IFeature** feature) = 0;
  virtual HRESULT GetFeatureCount(long* count) = 0;
  // Position 0 is the newest feature, `count - 1` the first.
  virtual HRESULT FeatureByPositionReverse(long position, IFeature** feature) = 0;

  // Configurations.
  virtual HRESULT GetActiveConfiguration(IConfiguration** configuration) = 0;
  virtual HRESULT GetConfigurationCount(long* count) = 0;
  // Writes up to `count` names (the caller frees them).
  virtual HRESULT GetConfigurationNames(long count, BSTR* names) = 0;
  virtual HRESULT GetConfigurationByName(BSTR name, IConfiguration** configuration) = 0;
  virtual HRESULT ShowConfiguration2(BSTR name, VARIANT_BOOL* ok) = 0;

  // Document preferences by numeric id (toggles, integers, doubles, texts) and units.
  virtual HRESULT GetUserPreferenceToggle(long id, VARIANT_BOOL* value) = 0;
  virtual HRESULT SetUserPreferenceToggle(long id, VARIANT_BOOL value, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetUserPreferenceIntegerValue(long id, long* value) = 0;
  virtual HRESULT SetUserPreferenceIntegerValue(long id, long value, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetUserPreferenceDoubleValue(long id, double* value) = 0;
  virtual HRESULT SetUserPreferenceDoubleValue(long id, double value, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetUserPreferenceTextValue(long id, BSTR* value) = 0;
  virtual HRESULT SetUserPreferenceTextValue(long id, BSTR value, VARIANT_BOOL* ok) = 0;
  // Length unit (0 mm, 1 cm, 2 m, 3 inch, 4 foot, 5 feet and inches, counted in inches,
  // 6 angstrom, 7 nanometre, 8 micrometre, 9 mil, 10 micro-inch; imperial: 3, 4, 5, 9, 10)
  // and metres per unit; the same as document preference 47.
  virtual HRESULT GetLengthUnit(long* unit, double* metresPerUnit) = 0;
  virtual HRESULT SetLengthUnit(long unit, VARIANT_BOOL* ok) = 0;

  // Views.
  virtual HRESULT GetActiveView(IModelView** view) = 0;
  virtual HRESULT GetModelViewCount(long* count) = 0;
  virtual HRESULT GetModelViews(long count, IModelView** views) = 0;
  virtual HRESULT CreateModelView(IModelView** view) = 0;
  // Named views: the standard ones ("*Front", ...) then those the user saved.
  virtual HRESULT GetModelViewNameCount(long* count) = 0;
  virtual HRESULT GetModelViewNames(long count, BSTR* names) = 0;
  virtual HRESULT ShowNamedView2(BSTR name, long id, VARIANT_BOOL* ok) = 0;
  virtual HRESULT NameView(BSTR name, VARIANT_BOOL* ok) = 0;
  virtual HRESULT DeleteNamedView(BSTR name, VARIANT_BOOL* ok) = 0;

  // Display requests: each is recorded; none changes the model.
  virtual HRESULT GraphicsRedraw2() = 0;
  virtual HRESULT WindowRedraw() = 0;
  virtual HRESULT ViewZoomtofit2() = 0;
  virtual HRESULT UpdateDisplay() = 0;
  virtual HRESULT ClearSelection2(VARIANT_BOOL all) = 0;
  // Gives a document that has no file yet another title (its file name is chosen when it is
  // saved); refused (*ok false) for a document with a file or an empty title.
  virtual HRESULT SetTitle2(BSTR title, VARIANT_BOOL* ok) = 0;
};
