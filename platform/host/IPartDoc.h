// A part document: its bodies and its features by name.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"
#include "platform/host/HostTypes.h"

struct IBody2;
struct IFeature;
struct IEnumBodies2;

struct IPartDoc : IUnknown {
  HALVORY_IID("{83A33D32-27C5-11CE-BFD4-00400513BB57}")
  // Bodies of a kind (BodyKind) as an array variant of VT_UNKNOWN elements that answer
  // IBody2; VT_EMPTY when there are none.
  virtual HRESULT GetBodies(long kind, VARIANT* bodies) = 0;
  // The same, with visibleOnly (hidden bodies left out when true).
  virtual HRESULT GetBodies2(long kind, VARIANT_BOOL visibleOnly, VARIANT* bodies) = 0;
  // The three body enumerations the host offers: by kind; by kind in tree order; by kind
  // with visibleOnly.
  virtual HRESULT EnumBodies(long kind, IEnumBodies2** bodies) = 0;
  virtual HRESULT EnumBodies2(long kind, IEnumBodies2** bodies) = 0;
  virtual HRESULT EnumBodies3(long kind, VARIANT_BOOL visibleOnly, IEnumBodies2** bodies) = 0;
  virtual HRESULT GetBodyCount(long kind, long* count) = 0;
  virtual HRESULT FeatureByName(BSTR name, IFeature** feature) = 0;
  virtual HRESULT FeatureById(long id, IFeature** feature) = 0;
  // The part's nine display values (see IFeature::GetMaterialPropertyValues).
  virtual HRESULT GetMaterialPropertyValues(double* values) = 0;
  virtual HRESULT SetMaterialPropertyValues(const double* values) = 0;
  // Material name and density (kg/m^3).
  virtual HRESULT GetMaterial(BSTR* name, double* density) = 0;
  virtual HRESULT SetMaterial(BSTR name, double density) = 0;
  // Whether one of the part's bodies is shown; E_INVALIDARG for a body of no part of this
  // document. Hiding and showing keep the state in the file and raise part event 29 when the
  // state changes.
  virtual HRESULT GetBodyVisible(IBody2* body, VARIANT_BOOL* visible) = 0;
  virtual HRESULT HideBody(IBody2* body) = 0;
  virtual HRESULT ShowBody(IBody2* body) = 0;
  // Rebuilds what changed since the last rebuild (a part made from its definitions: the
  // features from the first one whose step changed on; right after an accepted definition
  // change nothing is left to make). Other parts are left as they are.
  virtual HRESULT EditRebuild() = 0;
  // A body feature ("BaseBody", named "Body-Feature<n>") made from a copy of the body, which
  // becomes a body of the part and is kept in its file; every face of it is the feature's.
  // makeRefSurface must be false and options 1. The new feature (the newest), with a reference;
  // null (S_FALSE), nothing changed, for other arguments, a body that is neither a solid nor a
  // sheet, or a document that is not a part. Marks the document changed.
  virtual HRESULT CreateFeatureFromBody3(IBody2* body, VARIANT_BOOL makeRefSurface, long options,
                                         IFeature** feature) = 0;
};
