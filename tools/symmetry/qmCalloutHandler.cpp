/*
 * Implements the host's callout handler as an interface part nested in a CCmdTarget: the nested
 * object's reference counts and interface queries go to the outer object, so both share one
 * lifetime and one identity.
 */
#include "tools/symmetry/qmCalloutHandler.h"

IMPLEMENT_DYNCREATE(qmCalloutHandler, CCmdTarget)

BEGIN_MESSAGE_MAP(qmCalloutHandler, CCmdTarget)
END_MESSAGE_MAP()

BEGIN_INTERFACE_MAP(qmCalloutHandler, CCmdTarget)
  INTERFACE_PART(qmCalloutHandler, IID_OF(ICvCalloutHandler), Handler)
END_INTERFACE_MAP()

qmCalloutHandler::qmCalloutHandler() { EnableAutomation(); }

ULONG qmCalloutHandler::XHandler::AddRef() {
  // The macro recovers pThis from the address of the nested part.
  METHOD_PROLOGUE(qmCalloutHandler, Handler)
  return pThis->ExternalAddRef();
}

ULONG qmCalloutHandler::XHandler::Release() {
  METHOD_PROLOGUE(qmCalloutHandler, Handler)
  return pThis->ExternalRelease();
}

HRESULT qmCalloutHandler::XHandler::QueryInterface(REFIID riid, void** ppv) {
  METHOD_PROLOGUE(qmCalloutHandler, Handler)
  return pThis->ExternalQueryInterface(&riid, ppv);
}

// The answer stays as the host preset it.
HRESULT qmCalloutHandler::XHandler::OnStringValueChanged(ICallout*, long, BSTR, VARIANT_BOOL*) { return S_OK; }
