// The host's callouts (ICallout.h): a plain one with a label, or one with rows, target points
// and a handler. cvhost and tests read them through this class; a selection entry keeps the
// callout it was made with.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/host/ICallout.h"

namespace halvory::host {

class HostCallout final : public com::ComObject<ICallout> {
 public:
  // rows 0 makes a plain callout; a handler callout keeps one reference on its handler.
  HostCallout(long rows, ICvCalloutHandler* handler);
  ~HostCallout() override;

  bool HasHandler() const { return m_handler != nullptr; }
  const std::string& Label() const { return m_label; }
  long Rows() const { return long(m_rows.size()); }
  const std::string& RowText(long row) const { return m_rows[size_t(row)].text; }
  long TextFrame() const { return m_frame; }
  long LeaderStyle() const { return m_leader; }
  bool SkipColon() const { return m_skipColon; }
  // What the host draws: the label, or the rows one per line; with the target point of each
  // row that has one.
  std::string Describe() const;
  // The user types a row's text: refused on a row that is not editable or out of range;
  // otherwise the handler is asked and the text kept unless it refuses.
  bool UserEditRow(long row, const std::string& text);

  HRESULT GetLabel(BSTR* label) override;
  HRESULT SetLabel(BSTR label) override;
  HRESULT GetRowCount(long* rows) override;
  HRESULT GetRowText(long row, BSTR* text) override;
  HRESULT SetRowText(long row, BSTR text) override;
  HRESULT GetRowEditable(long row, VARIANT_BOOL* editable) override;
  HRESULT SetRowEditable(long row, VARIANT_BOOL editable) override;
  HRESULT GetTargetPoint(long index, double* xyz, VARIANT_BOOL* set) override;
  HRESULT SetTargetPoint(long index, double x, double y, double z) override;
  HRESULT GetTextFrame(long* frame) override;
  HRESULT SetTextFrame(long frame) override;
  HRESULT GetLeaderStyle(long* style) override;
  HRESULT SetLeaderStyle(long style) override;
  HRESULT GetSkipColon(VARIANT_BOOL* skip) override;
  HRESULT SetSkipColon(VARIANT_BOOL skip) override;

 private:
  struct Row {
    std::string text;
    bool editable = false;
    bool hasTarget = false;
    std::array<double, 3> target{};
  };
  bool ValidRow(long row) const { return row >= 0 && size_t(row) < m_rows.size(); }

  ICvCalloutHandler* m_handler;
  std::string m_label;
  std::vector<Row> m_rows;
  long m_frame = 0;
  long m_leader = 1;
  bool m_skipColon = false;
};

}  // namespace halvory::host
