// Callouts: a text box the host draws at a selected entity while the selection lasts. A plain
// callout shows one label; a callout made with a handler shows rows of text, may point at
// target points of its own, and asks its handler when the user edits an editable row.
// Selection managers make them (ISelectionMgr::CreateCallout, CreateCalloutWithHandler); a
// callout is attached to a selection by selecting with it (IEntity::SelectWithNote).
#pragma once

#include "platform/com/ComBase.h"

struct ICallout;

// Implemented by add-ins. The host asks it whether an edit of an editable row may stand; the
// host presets *accepted to true, and keeps the edit when the answer leaves it so.
struct ICvCalloutHandler : IUnknown {
  HALVORY_IID("{AE0FE0B2-2217-4610-8C0F-AC7619C0CAFE}")
  virtual HRESULT OnStringValueChanged(ICallout* callout, long row, BSTR text, VARIANT_BOOL* accepted) = 0;
};

struct ICallout : IUnknown {
  HALVORY_IID("{5C2D3B1E-7A44-4E0B-9C61-2F8E4D7A90B3}")
  // The label of a plain callout (a callout with a handler shows its rows instead).
  virtual HRESULT GetLabel(BSTR* label) = 0;
  virtual HRESULT SetLabel(BSTR label) = 0;
  // Rows of a callout made with a handler, counted from 0; E_INVALIDARG past the last one.
  virtual HRESULT GetRowCount(long* rows) = 0;
  virtual HRESULT GetRowText(long row, BSTR* text) = 0;
  virtual HRESULT SetRowText(long row, BSTR text) = 0;
  virtual HRESULT GetRowEditable(long row, VARIANT_BOOL* editable) = 0;
  virtual HRESULT SetRowEditable(long row, VARIANT_BOOL editable) = 0;
  // Target points (model coordinates), one per row of a callout made with a handler; without
  // one set the callout points at its selected entity. E_INVALIDARG past the last row.
  virtual HRESULT GetTargetPoint(long index, double* xyz, VARIANT_BOOL* set) = 0;
  virtual HRESULT SetTargetPoint(long index, double x, double y, double z) = 0;
  // Display: the frame around the text (0 none, 1 underline, 2 box, 3 circle) and the leader
  // (0 none, 1 straight, 2 bent); any other value is refused (E_INVALIDARG).
  virtual HRESULT GetTextFrame(long* frame) = 0;
  virtual HRESULT SetTextFrame(long frame) = 0;
  virtual HRESULT GetLeaderStyle(long* style) = 0;
  virtual HRESULT SetLeaderStyle(long style) = 0;
  // Whether the label and the rows are shown without a colon after them.
  virtual HRESULT GetSkipColon(VARIANT_BOOL* skip) = 0;
  virtual HRESULT SetSkipColon(VARIANT_BOOL skip) = 0;
};
