/*
 * Checks TlvExchangeOrder against TlvExchangeOrderBySwaps, which serves as the reference for where
 * records with equal keys end up. Hand-written cases pin both functions to fixed index lists, so
 * the reference is itself checked before random keys compare the two. A last test times the fast
 * function alone on a large input.
 */
#include "tools/geometrycheck/TlvExchangeOrder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace halvory::test {
namespace {

TEST(TlvExchangeOrder, EqualValuesEndWhereTheExchangesLeaveThem) {
  struct Case {
    const char* what;
    std::vector<double> keys;
    // Indices into keys, from 0. For 5, 5, 3, swapping the ends gives 3, 5, 5 with the first 5 now
    // last, hence 2, 1, 0; a stable sort would give 2, 0, 1.
    std::vector<int> order;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"three short edges 5, 5, 3: the second 5 comes first", {5, 5, 3}, {2, 1, 0}},
      {"a smaller value between the fives keeps them in order", {5, 3, 5}, {1, 0, 2}},
      {"nothing to exchange", {1, 2, 3}, {0, 1, 2}},
      {"no records", {}, {}},
      {"one record", {7}, {0}},
      {"all equal stay as found", {4, 4, 4, 4}, {0, 1, 2, 3}},
      {"descending input", {3, 2, 1}, {2, 1, 0}},
      {"negative zero equals zero", {0.0, -0.0, -1.0}, {2, 1, 0}},
      {"a NaN never moves and is never moved over", {2, nan, 1}, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TlvExchangeOrderBySwaps(c.keys), c.order);
    EXPECT_EQ(TlvExchangeOrder(c.keys), c.order);
  }
}

// Few distinct values, so that nearly every record has equals around it: the fast order must
// be the exchange sort's, record for record.
TEST(TlvExchangeOrder, HoldsTheExchangeSortsOrderOnManyTies) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(46);
  for (int round = 0; round < 3000; ++round) {
    // 0 to 39 records, so empty input occurs too.
    const int n = int(random() % 40);
    const int values = 1 + int(random() % 6);
    std::vector<double> keys;
    // Multiples of 0.5 from -1.0 up to 1.5 are exact in binary.
    for (int i = 0; i < n; ++i) keys.push_back(double(random() % unsigned(values)) * 0.5 - 1.0);
    ASSERT_EQ(TlvExchangeOrder(keys), TlvExchangeOrderBySwaps(keys)) << "round " << round;
  }
}

TEST(TlvExchangeOrder, ThirtyThousandRecordsWithTiesInAFractionOfASecond) {
  std::mt19937 random(3);
  std::vector<double> keys;
  for (int i = 0; i < 30000; ++i) keys.push_back(double(random() % 500) * 1e-4);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<int> fast = TlvExchangeOrder(keys);
  // Read before the reference runs, so its time is not counted.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(fast, TlvExchangeOrderBySwaps(keys));
  RecordProperty("sort_seconds", std::to_string(seconds));
}

}  // namespace
}  // namespace halvory::test
