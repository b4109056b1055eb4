// The generic entity of the stand-in host: every face, edge, co-edge, loop, vertex and body
// answers it. It carries the entity's string attributes and its selection. Attribute
// definitions are process-wide: a name can be defined once while the host runs.
#pragma once

#include "platform/com/ComBase.h"

// The owner of an entity (its document); gives the text that marks attributes written there.
struct IEntityOwner : IUnknown {
  HALVORY_IID("{9275ED21-B83C-5DB7-A21F-D9F309F15B3C}")
  virtual HRESULT GetOwnerText(BSTR* text) = 0;
};

struct IEntity : IUnknown {
  HALVORY_IID("{83A33D65-27C5-11CE-BFD4-00400513BB57}")
  // Defines a string attribute by name; *id receives a non-zero id, or 0 when the name is
  // already defined (the call still succeeds).
  virtual HRESULT IDefineStringAttribute(BSTR name, long* id) = 0;
  // Sets the text of attribute `id` on this entity; E_INVALIDARG for an undefined id.
  virtual HRESULT ISetStringAttribute(long id, BSTR text) = 0;
  // The text of attribute `id`, or null (S_FALSE) when the entity carries none.
  virtual HRESULT IGetStringAttribute(long id, BSTR* text) = 0;
  // Removes attribute `id`; *removed is 1 when there was one, else 0.
  virtual HRESULT IRemoveAttribute(long id, VARIANT_BOOL* removed) = 0;
  // The owner (the body's document); null (S_FALSE) for a body that belongs to no document.
  virtual HRESULT IGetOwner(IEntityOwner** owner) = 0;
  // Selects the entity in its document (append adds to the selection).
  virtual HRESULT Select(VARIANT_BOOL append, VARIANT_BOOL* done) = 0;
  // Selects the entity and shows a note on it.
  virtual HRESULT SelectWithNote(long mark, long option, IUnknown* note, VARIANT_BOOL* done) = 0;
  // Selects the entity with a selection mark (append adds to the selection).
  virtual HRESULT Select4(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) = 0;
  // The entity's selection type (as Select4 selects it): 1 edge, 2 face, 3 vertex, 76 body;
  // 0 for loops and co-edges, which are not selected.
  virtual HRESULT GetSelectionType(long* type) = 0;
};
