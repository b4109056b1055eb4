// Small objects the COM tests count and call.
#pragma once

#include <string>

#include "platform/com/Dispatch.h"

namespace halvory::test {

// Counts the objects alive, so that a test can tell a leak (count stays up) from a double
// release (the sanitizer's use-after-free, or a count below zero).
inline long g_liveProbes = 0;

// An automation object with a value property (DISPID_VALUE), used where a test needs an
// IDispatch it can watch.
class Probe : public halvory::com::DispatchObject<Probe, IDispatch> {
 public:
  explicit Probe(LONG value = 0) : m_value(value) { ++g_liveProbes; }
  ~Probe() override { --g_liveProbes; }

  static const halvory::com::DispatchTable<Probe>& GetDispatchTable() {
    static const halvory::com::DispatchTable<Probe> table = [] {
      halvory::com::DispatchTable<Probe> t;
      t.Property(DISPID_VALUE, "Value", [](Probe& p, halvory::com::DispatchCall& c) {
        c.SetResult(p.m_value);
        return S_OK;
      }, {});
      return t;
    }();
    return table;
  }

 private:
  LONG m_value;
};

}  // namespace halvory::test
