/*
 * Keeps a callout's label, text rows, target points and display settings in memory and answers the
 * ICallout calls from them. The constructor fixes how many rows there are, and calls that take a
 * row index check it before touching a row. Setters store their values directly, while a user's
 * edit goes through UserEditRow, which respects the editable flag and lets the handler refuse the
 * text. Describe puts the current state into one line of text.
 */
#include "platform/host/app/HostCallout.h"

#include <cstdio>

#include "platform/host/app/HostRequest.h"

namespace halvory::host {

// The handler may be null. If given, it is held by a reference until the destructor, and a
// negative row count makes a callout without rows.
HostCallout::HostCallout(long rows, ICvCalloutHandler* handler) : m_handler(handler) {
  if (m_handler) m_handler->AddRef();
  m_rows.resize(size_t(rows > 0 ? rows : 0));
}

HostCallout::~HostCallout() {
  if (m_handler) m_handler->Release();
}

// Two rows, "Width" with a target and "Depth" without one, give "Width: @(0.1, 0, 0) | Depth:".
// The label is used just when there are no rows.
std::string HostCallout::Describe() const {
  std::string text;
  const char* colon = m_skipColon ? "" : ":";
  if (m_rows.empty()) return m_label + colon;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (i) text += " | ";
    text += m_rows[i].text + colon;
    if (m_rows[i].hasTarget) {
      char at[96];
      std::snprintf(at, sizeof at, " @(%g, %g, %g)", m_rows[i].target[0], m_rows[i].target[1], m_rows[i].target[2]);
      text += at;
    }
  }
  return text;
}

// Returns true when the text was stored. The handler is asked first and the row changes
// afterwards, so a handler that reads the row during the call still sees the old text.
bool HostCallout::UserEditRow(long row, const std::string& text) {
  if (!ValidRow(row) || !m_rows[size_t(row)].editable) return false;
  // Starts as accepted so that an edit goes through when there is no handler.
  VARIANT_BOOL accepted = VARIANT_TRUE;
  if (m_handler) {
    BSTR value = SysAllocStringFrom(text);
    // A handler that fails keeps the old text.
    if (FAILED(m_handler->OnStringValueChanged(this, row, value, &accepted))) accepted = VARIANT_FALSE;
    // The string belongs to this method and is freed once the handler returns, so a handler that
    // wants the text later must copy it.
    SysFreeString(value);
  }
  if (!accepted) return false;
  m_rows[size_t(row)].text = text;
  return true;
}

HRESULT HostCallout::GetLabel(BSTR* label) {
  HOST_REQUEST("ICallout::GetLabel");
  if (!label) return E_POINTER;
  *label = SysAllocStringFrom(m_label);
  return S_OK;
}

HRESULT HostCallout::SetLabel(BSTR label) {
  HOST_REQUEST("ICallout::SetLabel");
  m_label = com::ToString(label);
  return S_OK;
}

HRESULT HostCallout::GetRowCount(long* rows) {
  HOST_REQUEST("ICallout::GetRowCount");
  if (!rows) return E_POINTER;
  HOST_ANSWER(rows);
  *rows = long(m_rows.size());
  return S_OK;
}

HRESULT HostCallout::GetRowText(long row, BSTR* text) {
  HOST_REQUEST("ICallout::GetRowText");
  if (!text) return E_POINTER;
  if (!ValidRow(row)) return E_INVALIDARG;
  *text = SysAllocStringFrom(m_rows[size_t(row)].text);
  return S_OK;
}

// Works on rows that are not editable too, and does not call the handler.
HRESULT HostCallout::SetRowText(long row, BSTR text) {
  HOST_REQUEST("ICallout::SetRowText");
  if (!ValidRow(row)) return E_INVALIDARG;
  m_rows[size_t(row)].text = com::ToString(text);
  return S_OK;
}

HRESULT HostCallout::GetRowEditable(long row, VARIANT_BOOL* editable) {
  HOST_REQUEST("ICallout::GetRowEditable");
  if (!editable) return E_POINTER;
  if (!ValidRow(row)) return E_INVALIDARG;
  HOST_ANSWER(editable);
  *editable = m_rows[size_t(row)].editable ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostCallout::SetRowEditable(long row, VARIANT_BOOL editable) {
  HOST_REQUEST("ICallout::SetRowEditable");
  if (!ValidRow(row)) return E_INVALIDARG;
  m_rows[size_t(row)].editable = editable != 0;
  return S_OK;
}

HRESULT HostCallout::GetTargetPoint(long index, double* xyz, VARIANT_BOOL* set) {
  HOST_REQUEST("ICallout::GetTargetPoint");
  if (!xyz || !set) return E_POINTER;
  if (!ValidRow(index)) return E_INVALIDARG;
  const Row& r = m_rows[size_t(index)];
  *set = r.hasTarget ? VARIANT_TRUE : VARIANT_FALSE;
  // Without a target the call still succeeds, but xyz is left as it was, so callers must look at
  // set first.
  if (r.hasTarget)
    for (int i = 0; i < 3; ++i) xyz[i] = r.target[size_t(i)];
  return S_OK;
}

HRESULT HostCallout::SetTargetPoint(long index, double x, double y, double z) {
  HOST_REQUEST("ICallout::SetTargetPoint");
  if (!ValidRow(index)) return E_INVALIDARG;
  Row& r = m_rows[size_t(index)];
  // The flag, not the coordinates, marks a target as present, so (0, 0, 0) is a valid point.
  r.hasTarget = true;
  r.target = {x, y, z};
  return S_OK;
}

HRESULT HostCallout::GetTextFrame(long* frame) {
  HOST_REQUEST("ICallout::GetTextFrame");
  if (!frame) return E_POINTER;
  HOST_ANSWER(frame);
  *frame = m_frame;
  return S_OK;
}

HRESULT HostCallout::SetTextFrame(long frame) {
  HOST_REQUEST("ICallout::SetTextFrame");
  // A value outside 0 to 3 is refused and the present frame stays.
  if (frame < 0 || frame > 3) return E_INVALIDARG;
  m_frame = frame;
  return S_OK;
}

HRESULT HostCallout::GetLeaderStyle(long* style) {
  HOST_REQUEST("ICallout::GetLeaderStyle");
  if (!style) return E_POINTER;
  HOST_ANSWER(style);
  *style = m_leader;
  return S_OK;
}

HRESULT HostCallout::SetLeaderStyle(long style) {
  HOST_REQUEST("ICallout::SetLeaderStyle");
  // Leader styles run from 0 to 2, and a refused value leaves the old one in place.
  if (style < 0 || style > 2) return E_INVALIDARG;
  m_leader = style;
  return S_OK;
}

HRESULT HostCallout::GetSkipColon(VARIANT_BOOL* skip) {
  HOST_REQUEST("ICallout::GetSkipColon");
  if (!skip) return E_POINTER;
  HOST_ANSWER(skip);
  *skip = m_skipColon ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostCallout::SetSkipColon(VARIANT_BOOL skip) {
  HOST_REQUEST("ICallout::SetSkipColon");
  m_skipColon = skip != 0;
  return S_OK;
}

}  // namespace halvory::host
