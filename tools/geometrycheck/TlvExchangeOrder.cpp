#include "tools/geometrycheck/TlvExchangeOrder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Counts of marked positions in a range, as positions get marked.
class PositionCounts {
 public:
  explicit PositionCounts(int n) : m_tree(std::size_t(n) + 1, 0) {}
  void Mark(int position) {
    for (int i = position + 1; i < int(m_tree.size()); i += i & -i) ++m_tree[std::size_t(i)];
  }
  // Marked positions below `end`.
  int Below(int end) const {
    int count = 0;
    for (int i = end; i > 0; i -= i & -i) count += m_tree[std::size_t(i)];
    return count;
  }

 private:
  std::vector<int> m_tree;
};

// The order the exchange sort gives the records of one value. Read left to right over the
// original positions, ignoring every larger value: a record of this value joins the end of a
// queue, and every smaller value met while the queue holds something moves the queue's first
// record to its end (that record is the one the pass carries over the others to the smaller
// value's place). The queue is kept as a ring with a head, so that a run of smaller values
// costs at most one step per record in the queue.
void AppendTies(const std::vector<int>& positions, const PositionCounts& smaller, int n, std::vector<int>& out) {
  const int m = int(positions.size());
  std::vector<int> next(std::size_t(m), 0), prev(std::size_t(m), 0);
  int head = 0;
  for (int k = 0; k < m; ++k) {
    if (k > 0) {
      // Joins the end of the queue: just before the head of the ring.
      const int tail = prev[std::size_t(head)];
      next[std::size_t(tail)] = k;
      prev[std::size_t(k)] = tail;
      next[std::size_t(k)] = head;
      prev[std::size_t(head)] = k;
    } else {
      next[0] = prev[0] = 0;
    }
    const int end = k + 1 < m ? positions[std::size_t(k) + 1] : n;
    const int size = k + 1;
    int steps = (smaller.Below(end) - smaller.Below(positions[std::size_t(k)] + 1)) % size;
    if (steps <= size / 2) {
      while (steps-- > 0) head = next[std::size_t(head)];
    } else {
      for (steps = size - steps; steps > 0; --steps) head = prev[std::size_t(head)];
    }
  }
  for (int k = 0, at = head; k < m; ++k, at = next[std::size_t(at)]) out.push_back(positions[std::size_t(at)]);
}

}  // namespace

std::vector<int> TlvExchangeOrderBySwaps(const std::vector<double>& keys) {
  const int n = int(keys.size());
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  for (int i = 0; i + 1 < n; ++i) {
    // The record at i is compared with every later one in turn; it changes at every swap.
    int held = order[std::size_t(i)];
    for (int j = i + 1; j < n; ++j) {
      const int other = order[std::size_t(j)];
      if (keys[std::size_t(held)] > keys[std::size_t(other)]) {
        order[std::size_t(j)] = held;
        held = other;
      }
    }
    order[std::size_t(i)] = held;
  }
  return order;
}

std::vector<int> TlvExchangeOrder(const std::vector<double>& keys) {
  const int n = int(keys.size());
  if (std::any_of(keys.begin(), keys.end(), [](double k) { return std::isnan(k); }))
    return TlvExchangeOrderBySwaps(keys);
  std::vector<int> byValue(static_cast<std::size_t>(n));
  std::iota(byValue.begin(), byValue.end(), 0);
  std::stable_sort(byValue.begin(), byValue.end(),
                   [&keys](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
  std::vector<int> order;
  order.reserve(std::size_t(n));
  PositionCounts smaller(n);
  std::vector<int> ties;
  for (int first = 0; first < n;) {
    int last = first;
    while (last + 1 < n && keys[std::size_t(byValue[std::size_t(last) + 1])] == keys[std::size_t(byValue[std::size_t(first)])])
      ++last;
    // The stable sort leaves the records of one value in their original order.
    ties.assign(byValue.begin() + first, byValue.begin() + last + 1);
    if (ties.size() == 1) order.push_back(ties.front());
    else AppendTies(ties, smaller, n, order);
    for (int p : ties) smaller.Mark(p);
    first = last + 1;
  }
  return order;
}
