/*
 * Checks MILPointerTable<int> from two sides. A seeded random run applies the same operation to
 * the table and to a std::unordered_map in each step, so a differing return value or size is
 * reported at the step where the two part, and the whole content is compared at the end. A short
 * fixed sequence then covers the null key, absent keys and overwriting.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "MIL/MILPointerTable.h"

namespace {

// The table against a standard map over long mixed runs of entries, removals, look-ups and
// emptyings, with keys packed as objects of one array are (long probe runs, runs across the end
// of the slots) and keys spread as separate objects are.
TEST(MILPointerTableTest, AnswersAsAMapOverMixedRunsOfEntriesAndRemovals)
{
    struct Case {
        const char* name;
        std::size_t keys;    // distinct keys drawn from
        std::size_t stride;  // bytes between neighbouring keys
        int steps;
    };
    const Case cases[] = {{"packed", 300, 16, 20000}, {"spread", 2000, 4096, 20000}, {"few", 5, 8, 2000}};
    for (const Case& c : cases) {
        std::vector<const void*> keys;
        // Made-up addresses that serve only as keys and are not dereferenced here; the packed case
        // runs from 0x10010 to 0x112C0.
        for (std::size_t i = 1; i <= c.keys; ++i) keys.push_back(reinterpret_cast<const void*>(std::uintptr_t{0x10000} + i * c.stride));
        MILPointerTable<int> table;
        std::unordered_map<const void*, int> model;
        // The fixed seed, renewed for each case, makes a failing step repeatable.
        std::mt19937 random(7);
        for (int step = 0; step < c.steps; ++step) {
            const void* key = keys[random() % keys.size()];
            // Of 100 draws about 55 enter, 40 remove, 4 look up and 1 empties, so the table keeps
            // growing between emptyings.
            const unsigned what = random() % 100;
            if (what < 55) {
                // Set answers true only for a new key, so the model must be asked before the next
                // line enters the key there.
                EXPECT_EQ(table.Set(key, step), model.count(key) == 0) << c.name << " " << step;
                model[key] = step;
            } else if (what < 95) {
                EXPECT_EQ(table.Erase(key), model.erase(key) == 1) << c.name << " " << step;
            } else if (what < 99) {
                const int* found = table.Find(key);
                ASSERT_EQ(found != nullptr, model.count(key) == 1) << c.name << " " << step;
                if (found) {
                    EXPECT_EQ(*found, model[key]) << c.name << " " << step;
                }
            } else {
                table.Clear();
                model.clear();
            }
            ASSERT_EQ(table.Size(), model.size()) << c.name << " " << step;
        }
        for (const void* key : keys) {
            const int* found = table.Find(key);
            ASSERT_EQ(found != nullptr, model.count(key) == 1) << c.name;
            if (found) {
                EXPECT_EQ(*found, model[key]) << c.name;
            }
        }
        std::unordered_map<const void*, int> visited;
        // emplace fails on a key handed out twice, which comparing the maps alone would not show.
        table.ForEach([&](const void* key, int value) { EXPECT_TRUE(visited.emplace(key, value).second) << c.name; });
        EXPECT_EQ(visited, model) << c.name;
    }
}

TEST(MILPointerTableTest, NullIsNoKeyAndAnEmptyTableAnswersNothing)
{
    MILPointerTable<int> table;
    int object = 0;
    EXPECT_EQ(table.Find(&object), nullptr);
    EXPECT_FALSE(table.Erase(&object));
    // False is also the answer for an overwritten key, so the size below shows that nothing was
    // stored.
    EXPECT_FALSE(table.Set(nullptr, 1));
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_EQ(table.Size(), 0u);
    table.Reserve(100);
    EXPECT_TRUE(table.Set(&object, 2));
    EXPECT_FALSE(table.Set(&object, 3));
    ASSERT_NE(table.Find(&object), nullptr);
    EXPECT_EQ(*table.Find(&object), 3);
    table.Clear();
    EXPECT_EQ(table.Find(&object), nullptr);
    EXPECT_EQ(table.Size(), 0u);
}

}  // namespace
