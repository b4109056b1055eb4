// The current selection of a document: objects with their kinds (SelectType) and marks.
#pragma once

#include "platform/com/ComBase.h"

struct ICallout;
struct IDispatch;

struct ISelectionMgr : IUnknown {
  HALVORY_IID("{39166110-014F-4A1B-8FFD-2CEC1769E4CE}")
  virtual HRESULT GetSelectedObjectCount2(long mark, long* count) = 0;
  // index counts from 1 like the host's other selection requests; mark -1 means any mark.
  virtual HRESULT GetSelectedObject6(long index, long mark, IUnknown** object) = 0;
  virtual HRESULT GetSelectedObjectType3(long index, long mark, long* type) = 0;
  virtual HRESULT GetSelectedObjectMark(long index, long* mark) = 0;
  // Gives the selected object at the 1-based position (of the whole selection) a new mark; *ok
  // false for a position out of range.
  virtual HRESULT SetSelectedObjectMark(long index, long mark, VARIANT_BOOL* ok) = 0;
  // Adds an object (face, edge, feature, component, body, view, note) to the selection.
  virtual HRESULT AddSelection(IUnknown* object, long mark, VARIANT_BOOL* ok) = 0;
  virtual HRESULT DeSelect(long index, VARIANT_BOOL* ok) = 0;
  // Deselects the objects at the 1-based positions given, all in one request; positions out
  // of range are left out. *deselected: how many were deselected.
  virtual HRESULT DeSelect2(long count, const long* indices, long* deselected) = 0;
  virtual HRESULT ClearSelection() = 0;
  // A new plain callout (a label), to be attached to a selection.
  virtual HRESULT CreateCallout(ICallout** callout) = 0;
  // A new callout of `rows` rows (at least one) whose edits the handler is asked about; the
  // handler must answer ICvCalloutHandler (E_INVALIDARG otherwise).
  virtual HRESULT CreateCalloutWithHandler(long rows, IDispatch* handler, ICallout** callout) = 0;
};
