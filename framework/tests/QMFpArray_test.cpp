/*
 * Checks the same array template with plain ints and with pointers, comparing whole tables of
 * expected results. Values are chosen so that a stale slot, a wrong shift or a shared buffer shows
 * up as a mismatch. Growth, reset, removal, search and copying are each tested on arrays built
 * inside the test, so no state passes between them.
 */
#include "framework/QMFpArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvory::test {
namespace {

// Compares instead of subtracting, so distant values cannot overflow.
int CompareInts(const int* a, const int* b) { return *a == *b ? 0 : (*a < *b ? -1 : 1); }

TEST(QMFpArray, GrowsByTheFixedStepRule) {
  QMFpArray<int> a;
  EXPECT_EQ(a.GetCapacity(), 10);
  EXPECT_EQ(a.GetGrowStep(), 1);
  // capacity after each growth and the step it leaves behind
  const struct {
    int capacity;
    int step;
  } growths[] = {{11, 4}, {15, 7}, {22, 10}, {32, 12}, {44, 14}, {58, 16}, {74, 19}, {93, 22}};
  // Serves as both the next value and the number of elements added, so element i must equal i.
  int next = 0;
  for (const auto& g : growths) {
    while (a.GetSize() < a.GetCapacity()) a.Add(next++);
    // The array is full here, so this Add forces exactly one growth. After the first row it holds
    // 11 elements in 11 slots, so the second row's fill loop adds nothing.
    a.Add(next++);
    EXPECT_EQ(a.GetCapacity(), g.capacity) << "after " << next << " elements";
    EXPECT_EQ(a.GetGrowStep(), g.step) << "after " << next << " elements";
  }
  for (int i = 0; i < a.GetSize(); ++i) ASSERT_EQ(*a.ElementAt(i), i);
  // The unused tail is zero.
  for (int i = a.GetSize(); i < a.GetCapacity(); ++i) EXPECT_EQ(*a.ElementAt(i), 0);
}

TEST(QMFpArray, RemoveAllReturnsToANewArray) {
  // 3 and 10 stay within the first buffer; 11 and 40 grow it, to 11 and 44 slots.
  for (int n : {3, 10, 11, 40}) {
    QMFpArray<int> a;
    // Values start at 1 so that an uncleared slot cannot pass for zero.
    for (int i = 1; i <= n; ++i) a.Add(i);
    const int* before = a.ElementAt(0);
    const bool keepsBuffer = a.GetCapacity() == 10;
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 10);
    EXPECT_EQ(a.GetGrowStep(), 1);
    // The address is checked only when no growth happened; a grown array may end up with a
    // different buffer.
    if (keepsBuffer) {
      EXPECT_EQ(a.ElementAt(0), before) << n;
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(*a.ElementAt(i), 0) << n;
    a.Add(7);
    EXPECT_EQ(*a.ElementAt(0), 7);
  }
}

TEST(QMFpArray, RemoveAtMovesTheTailDown) {
  const struct {
    int index;
    bool removed;
    // Index 4 equals the count and 9 still lies within the capacity of 10, so both show that the
    // bound is the count.
    std::vector<int> after;
  } cases[] = {
      {0, true, {2, 3, 4}}, {2, true, {1, 2, 4}}, {3, true, {1, 2, 3}},
      {4, false, {1, 2, 3, 4}}, {9, false, {1, 2, 3, 4}}, {-1, false, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    QMFpArray<int> a;
    for (int v : {1, 2, 3, 4}) a.Add(v);
    EXPECT_EQ(a.RemoveAt(c.index), c.removed) << c.index;
    ASSERT_EQ(a.GetSize(), int(c.after.size())) << c.index;
    for (int i = 0; i < a.GetSize(); ++i) EXPECT_EQ(*a.ElementAt(i), c.after[i]) << c.index;
  }
}

TEST(QMFpArray, FindReturnsTheFirstEqualElement) {
  QMFpArray<int> a;
  EXPECT_EQ(a.Find(5, CompareInts), nullptr);
  for (int v : {4, 5, 6, 5}) a.Add(v);
  // 5 is stored at 1 and 3; comparing addresses shows which one was found.
  EXPECT_EQ(a.Find(5, CompareInts), a.ElementAt(1));
  EXPECT_EQ(a.Find(4, CompareInts), a.ElementAt(0));
  EXPECT_EQ(a.Find(7, CompareInts), nullptr);
}

TEST(QMFpArray, AssignmentCopiesPointersNotObjects) {
  int x = 1, y = 2;
  QMFpArray<int*> a;
  for (int i = 0; i < 12; ++i) a.Add(i % 2 ? &x : &y);
  QMFpArray<int*> b;
  b.Add(&x);
  b = a;
  EXPECT_EQ(b.GetSize(), 12);
  EXPECT_EQ(b.GetCapacity(), a.GetCapacity());
  EXPECT_EQ(b.GetGrowStep(), a.GetGrowStep());
  // Each array needs its own buffer, while the pointers inside are equal and still refer to x and
  // y.
  EXPECT_NE(b.ElementAt(0), a.ElementAt(0));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(*b.ElementAt(i), *a.ElementAt(i));

  QMFpArray<int*> c(a);
  EXPECT_EQ(c.GetSize(), 12);
  EXPECT_EQ(*c.ElementAt(11), &x);

  // Assigning an array to itself keeps its elements.
  QMFpArray<int*>& same = c;
  c = same;
  EXPECT_EQ(c.GetSize(), 12);
  EXPECT_EQ(*c.ElementAt(0), &y);
}

}  // namespace
}  // namespace halvory::test
