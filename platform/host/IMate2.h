// Mates of an assembly: the specific object (IFeature::GetSpecificFeature2) of a mate feature
// inside the assembly's "Mates" group, and the entities it holds together.
#pragma once

#include "platform/com/ComBase.h"

struct IComponent2;

// One entity of a mate: what it names in a component's model and the component.
struct IMateEntity2 : IUnknown {
  HALVORY_IID("{3B7E21C4-8A65-4F0D-B19E-52C6A0D47E13}")
  // The selection type of the reference (HostTypes.h): 1 edge, 2 face, 3 vertex, and for a
  // feature its own selection type (4 a reference plane, 5 a reference axis, 22 others); 0
  // when the entity names nothing that exists.
  virtual HRESULT GetReferenceType2(long* type) = 0;
  // The entity in the component's model (IEdge, IFace2, IVertex or IFeature); S_FALSE and
  // null when it names nothing.
  virtual HRESULT GetReference(IUnknown** reference) = 0;
  // The component of the assembly the entity lies in; S_FALSE and null when there is none.
  virtual HRESULT GetReferenceComponent(IComponent2** component) = 0;
};

struct IMate2 : IUnknown {
  HALVORY_IID("{9D0C4E7A-61B2-4E38-A5F3-0C8B27D6E941}")
  // The mate feature's type name ("MateCoincident", ...).
  virtual HRESULT GetTypeName(BSTR* typeName) = 0;
  virtual HRESULT GetMateEntityCount(long* count) = 0;
  // Entity 0 or 1 (the mate's "Entity1" and "Entity2"), one reference for the caller.
  virtual HRESULT MateEntity(long index, IMateEntity2** entity) = 0;
};
