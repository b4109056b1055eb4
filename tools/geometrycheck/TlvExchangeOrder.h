// The order in which the check driver shows its results. The driver's rule is an exchange
// sort: for every position i and every later position j, the two records swap when the one at
// i compares greater; equal values never swap. Records of equal value therefore end in an
// order that depends on the values around them (5, 5, 3 becomes 3, second 5, first 5), and the
// views must keep exactly that order, though not the sort's quadratic number of comparisons.
#pragma once

#include <vector>

// The positions of `keys` in the order the exchange sort leaves them (ascending keys). A NaN
// key never compares greater or smaller: with one present the sort itself is run.
std::vector<int> TlvExchangeOrder(const std::vector<double>& keys);

// The exchange sort as stated, over positions: quadratic, for keys it cannot order otherwise
// and for holding the fast order against.
std::vector<int> TlvExchangeOrderBySwaps(const std::vector<double>& keys);
