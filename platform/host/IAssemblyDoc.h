// An assembly document: its components.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"

struct IBody2;
struct IComponent2;
struct IComponentPlacement;

struct IAssemblyDoc : IUnknown {
  HALVORY_IID("{83A33D35-27C5-11CE-BFD4-00400513BB57}")
  // -1 (true) when the assembly has at least one component.
  virtual HRESULT HasComponents(VARIANT_BOOL* any) = 0;
  virtual HRESULT GetComponentCount(VARIANT_BOOL topLevelOnly, long* count) = 0;
  // Components of the active configuration, depth first.
  virtual HRESULT GetComponents(VARIANT_BOOL topLevelOnly, long count,
                                IComponent2** components) = 0;
  // Adds a component of the model file at `path` (opened invisibly), placed at (x, y, z).
  virtual HRESULT AddComponent5(BSTR path, BSTR configuration, double x, double y, double z,
                                IComponent2** component) = 0;
  // The component of the active configuration at that path of names from the top level
  // ("Sub-1/Bracket-1", as GetFullName gives it; exact), found level by level through an index
  // of each list of siblings; S_FALSE and null when there is none (the empty path is the root).
  virtual HRESULT GetComponentByName(BSTR name, IComponent2** component) = 0;
  // Makes the component of the placement snapshot reference the model file at `path` (its
  // active configuration) with the state and fixed flag given; with allInstances non-zero
  // every sibling referencing the same file too. The other arguments are kept for the caller.
  virtual HRESULT ReplaceComponent(long state, long allInstances, VARIANT_BOOL useConfiguration,
                                   VARIANT_BOOL reattachMates, BSTR path, VARIANT_BOOL fixed,
                                   IComponentPlacement** placement) = 0;
  // Bodies of components as the assembly shows them (a body its component hands out,
  // IComponentBodies; E_INVALIDARG for any other). A body is shown unless its component is
  // hidden, the part hides it, or it is hidden in this component; hiding and showing here act
  // on the component only, fire the document's event 29 and answer S_FALSE when nothing
  // changes.
  virtual HRESULT GetBodyVisible(IBody2* body, VARIANT_BOOL* visible) = 0;
  virtual HRESULT HideBody(IBody2* body) = 0;
  virtual HRESULT ShowBody(IBody2* body) = 0;
  // Components of the active configuration (at every level) that are lightweight (states 1
  // and 3).
  virtual HRESULT GetLightWeightComponentCount(long* count) = 0;
  // Resolves them all (1 to 4, 3 to 2). With warnUser the user is asked first; *status 0 when
  // they were resolved (or there were none), 1 when the user declined.
  virtual HRESULT ResolveAllLightWeightComponents(VARIANT_BOOL warnUser, long* status) = 0;
  // The box of the bodies of the shown components, placed in the assembly: minimum x, y, z,
  // then maximum. options 0 (the only one); E_FAIL when no body is shown.
  virtual HRESULT GetBox(long options, double* box6) = 0;
  // Whether the user edits the assembly itself (true) rather than one of its components in
  // place (false). The stand-in edits no component in place: true.
  virtual HRESULT IsEditingSelf(VARIANT_BOOL* self) = 0;
};
