// Features of the feature tree and their table-driven definition objects.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"

struct IFace2;
struct IFeatureData;
struct ITexture;

struct IFeature : IUnknown {
  HALVORY_IID("{BADB3730-63D1-4113-9B68-B0AC31754BDA}")
  // The type name as the host spells it ("Boss", "Fillet", "RefPlane", ...).
  virtual HRESULT GetTypeName2(BSTR* typeName) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetName(BSTR name, VARIANT_BOOL* ok) = 0;
  // A number unique within the document, kept in the file.
  virtual HRESULT GetID(long* id) = 0;
  virtual HRESULT GetNextFeature(IFeature** next) = 0;
  virtual HRESULT GetFirstSubFeature(IFeature** sub) = 0;
  virtual HRESULT GetNextSubFeature(IFeature** next) = 0;
  virtual HRESULT GetOwnerFeature(IFeature** owner) = 0;

  // Suppression in the active configuration, or in a named one.
  virtual HRESULT IsSuppressed(VARIANT_BOOL* suppressed) = 0;
  virtual HRESULT IsSuppressedIn(BSTR configuration, VARIANT_BOOL* suppressed) = 0;
  // state 0 suppress, 1 unsuppress; an empty configuration means the active one.
  virtual HRESULT SetSuppression(long state, BSTR configuration, VARIANT_BOOL* ok) = 0;

  // Faces the feature made, in the body's face order.
  virtual HRESULT GetFaceCount(long* count) = 0;
  virtual HRESULT GetFaces(long count, IFace2** faces) = 0;

  // Rebuild status: 0 when the feature's definition and faces are valid.
  virtual HRESULT GetErrorCode(long* code) = 0;

  // Nine display values (colour, lighting, transparency); value 7 of 0.0 means "not set".
  virtual HRESULT GetMaterialPropertyValues(double* values) = 0;
  virtual HRESULT SetMaterialPropertyValues(const double* values) = 0;

  // A definition object holding a copy of the parameters; ModifyDefinition writes it back
  // and marks the document changed.
  virtual HRESULT GetDefinition(IFeatureData** data) = 0;
  virtual HRESULT ModifyDefinition(IFeatureData* data, VARIANT_BOOL* ok) = 0;

  // -1 when the feature lies above the document's freeze bar (see IFeatureManager).
  virtual HRESULT IsFrozen(VARIANT_BOOL* frozen) = 0;

  // The feature's own object: a sketch (ISketch) for a ProfileFeature, the plane (IRefPlane)
  // of a RefPlane, the point (IRefPoint) of a RefPoint; none (S_FALSE) for other kinds.
  virtual HRESULT GetSpecificFeature2(IUnknown** specific) = 0;

  // The features this one is made from: its sketches (the profile first), then the features
  // that made the faces its edge and face references name, each once. A parent's state is
  // its IsFrozen flag.
  virtual HRESULT GetParentCount(long* count) = 0;
  virtual HRESULT GetParents(long count, IFeature** parents) = 0;

  // Suppression states, -1 suppressed or 0: option 1 of the active configuration (one state;
  // count and names unused), option 3 of the `count` configurations named; an unknown name or
  // another option is refused (E_INVALIDARG) and no state is written.
  virtual HRESULT IsSuppressed2(long option, long count, BSTR* names, short* states) = 0;
  // Selects the feature in its document (after clearing the selection unless `append`).
  virtual HRESULT Select2(VARIANT_BOOL append, long mark, VARIANT_BOOL* ok) = 0;

  // The texture of the feature's appearance in a configuration (empty: the active one), or
  // the one it has in every configuration; S_FALSE and null when it has none.
  virtual HRESULT GetTextureIn(BSTR configuration, ITexture** texture) = 0;
  // -1 when the feature lies below the document's roll-back bar (IFeatureManager::EditRollback);
  // a sub-feature is rolled back with the top-level feature that owns it.
  virtual HRESULT IsRolledBack(VARIANT_BOOL* rolledBack) = 0;
  // Gives the feature's appearance the texture (one a document's extension made,
  // IModelDocExtension::CreateTexture) in a configuration: option 0 the one named (empty: the
  // active one). Another option, a configuration the document does not have or a texture the
  // host did not make is refused (E_INVALIDARG, *ok false). Kept per configuration in the file.
  virtual HRESULT SetTexture(long option, BSTR configuration, ITexture* texture, VARIANT_BOOL* ok) = 0;
  // Drops the feature's own display values: it shows the part's again. *done (may be null) is
  // true when the feature had values of its own.
  virtual HRESULT RemoveMaterialProperty(VARIANT_BOOL* done) = 0;
  // Takes the feature out of its document's selection; *ok -1 when it was selected.
  virtual HRESULT DeSelect(VARIANT_BOOL* ok) = 0;
  // Suppression (state 0 suppress, 1 unsuppress) in every configuration of the document
  // (option 2) or in the `count` configurations named (option 3), of the feature and of
  // everything it holds (a folder's features). Another option or state, or a name the document
  // lacks, is refused (E_INVALIDARG, *ok false) and nothing changes.
  virtual HRESULT SetSuppression2(long state, long option, long count, BSTR* names, VARIANT_BOOL* ok) = 0;
  // The features made from this one: every feature of the document that has it among its
  // parents (GetParents), in tree order.
  virtual HRESULT GetChildCount(long* count) = 0;
  virtual HRESULT GetChildren(long count, IFeature** children) = 0;
};

// A feature's parameters as its type's table lists them. Getters and setters check the
// name and the kind: an unknown name or a kind mismatch fails and leaves the out value.
struct IFeatureData : IUnknown {
  HALVORY_IID("{F6EC53DD-AEBE-46F3-8E7E-F7B5BE48046F}")
  virtual HRESULT GetTypeName(BSTR* typeName) = 0;
  virtual HRESULT GetParameterCount(long* count) = 0;
  virtual HRESULT GetParameterName(long index, BSTR* name) = 0;
  virtual HRESULT GetParameterKind(BSTR name, long* kind) = 0;
  virtual HRESULT GetDouble(BSTR name, double* value) = 0;
  virtual HRESULT SetDouble(BSTR name, double value) = 0;
  virtual HRESULT GetLong(BSTR name, long* value) = 0;
  virtual HRESULT SetLong(BSTR name, long value) = 0;
  virtual HRESULT GetBool(BSTR name, VARIANT_BOOL* value) = 0;
  virtual HRESULT SetBool(BSTR name, VARIANT_BOOL value) = 0;
  virtual HRESULT GetText(BSTR name, BSTR* value) = 0;
  virtual HRESULT SetText(BSTR name, BSTR value) = 0;
};
