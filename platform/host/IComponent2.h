// Components of an assembly. A component references a model file in one of its
// configurations, with a placement and a suppression state; its bodies are the model's
// bodies moved by the placement.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"

struct IModelDoc2;
struct IEnumBodies2;
struct IBody2;
struct IFeature;

// A component's placement as it was when IComponent2::IGetPlacement was asked.
struct IComponentPlacement : IUnknown {
  HALVORY_IID("{5C1E2A77-3B0D-4F4E-9A61-2D7C8E0B4A19}")
  virtual HRESULT GetTransform(double* values16) = 0;
};

struct IComponent2 : IUnknown {
  HALVORY_IID("{83A33D9A-27C5-11CE-BFD4-00400513BB57}")
  // "Bracket-1", unique among its siblings.
  virtual HRESULT GetName2(BSTR* name) = 0;
  virtual HRESULT GetPathName(BSTR* path) = 0;
  virtual HRESULT GetReferencedConfiguration(BSTR* configuration) = 0;
  virtual HRESULT SetReferencedConfiguration(BSTR configuration, VARIANT_BOOL* ok) = 0;
  // ComponentState 0 to 4.
  virtual HRESULT GetSuppression(long* state) = 0;
  virtual HRESULT SetSuppression2(long state, long* result) = 0;
  // Hidden in the graphics; with considerSuppressed, a suppressed component counts hidden.
  virtual HRESULT IsHidden(VARIANT_BOOL considerSuppressed, VARIANT_BOOL* hidden) = 0;
  virtual HRESULT SetVisibility(VARIANT_BOOL visible) = 0;
  // Fixed in place (not movable).
  virtual HRESULT IsFixed(VARIANT_BOOL* fixed) = 0;
  // Placement: rotation rows 0..8, translation 9..11, scale 12, 13..15 zero.
  virtual HRESULT GetTransform(double* values16) = 0;
  virtual HRESULT SetTransform(const double* values16, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetChildrenCount(long* count) = 0;
  virtual HRESULT GetChildren(long count, IComponent2** children) = 0;
  virtual HRESULT GetParent(IComponent2** parent) = 0;
  virtual HRESULT IsRoot(VARIANT_BOOL* root) = 0;
  // The referenced document (opened invisibly with the assembly); null while suppressed.
  virtual HRESULT GetModelDoc2(IModelDoc2** document) = 0;
  // A snapshot of the placement (both arguments are reserved, pass 0); the caller releases it.
  virtual HRESULT IGetPlacement(long reserved1, long reserved2, IComponentPlacement** placement) = 0;
  // Moves the component back to a snapshot of its own placement.
  virtual HRESULT ApplyPlacement(IComponentPlacement** placement) = 0;
  // The names from the top-level component down joined with "/" ("Sub-1/Bracket-1"); the
  // document's title for the root.
  virtual HRESULT GetFullName(BSTR* name) = 0;
  // The box of the component's placed bodies in the assembly: minimum x, y, z, then maximum;
  // hidden bodies and reference geometry only when asked for. E_FAIL without bodies.
  virtual HRESULT GetBox(VARIANT_BOOL includeHidden, VARIANT_BOOL includeReferences, double* box6) = 0;
  // The component's own appearance (nine values as IFace2's): S_FALSE, values untouched, when
  // it has none; it colours all the component's faces in the assembly's views.
  virtual HRESULT IGetMaterialPropertyValues2(double* values9) = 0;
  virtual HRESULT ISetMaterialPropertyValues2(const double* values9) = 0;
  virtual HRESULT IRemoveMaterialProperty2() = 0;
  // The features of the component's model as the assembly sees them: each is asked and
  // changed in the configuration the component references (suppression without a
  // configuration named, IsSuppressed2 option 1), selects into the assembly's selection, and
  // the assembly's EditSuppress2 and EditUnsuppress2 change it in the component's model.
  // S_FALSE and null for a suppressed component or one without a model; the root component
  // answers the assembly's own features.
  virtual HRESULT FirstFeature(IFeature** feature) = 0;
  // The feature of that name (exact first, then ignoring case) in the same way.
  virtual HRESULT FeatureByName(BSTR name, IFeature** feature) = 0;
};

// A component's bodies, placed in the assembly.
struct IComponentBodies : IUnknown {
  HALVORY_IID("{655D6F2A-5441-45D1-8CBA-D35FB26988E4}")
  virtual HRESULT EnumBodies(long kind, IEnumBodies2** bodies) = 0;
  virtual HRESULT GetBodyCount(long kind, long* count) = 0;
};
