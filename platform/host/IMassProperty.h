// The mass properties of a chosen set of bodies (IModelDocExtension::CreateMassProperty):
// bodies of any document or temporary ones, measured at density 1.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"

struct IBody2;

struct IMassProperty : IUnknown {
  HALVORY_IID("{4B7D3C21-9E60-4F0A-8C55-1D2E6A9B7F34}")
  // Replaces the measured set with the bodies; *accepted false (and the set left empty) when
  // one of them is not a solid body of this host.
  virtual HRESULT AddBodies(long count, IBody2* const* bodies, VARIANT_BOOL* accepted) = 0;
  virtual HRESULT GetCenterOfMass(double* xyz3) = 0;
  // Principal axis 0, 1 or 2 of inertia about the centre of mass (unit vectors, by rising
  // principal moment); E_INVALIDARG for another index, E_FAIL without bodies.
  virtual HRESULT GetPrincipalAxesOfInertia(long index, double* xyz3) = 0;
  // The principal moment belonging to axis `index`.
  virtual HRESULT GetPrincipalMomentOfInertia(long index, double* moment) = 0;
};
