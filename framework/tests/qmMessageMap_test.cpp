// The tools' message maps: texts by id, a later text replacing an earlier one, and an empty
// text for an id the map does not hold.
#include <gtest/gtest.h>

#include "framework/qmMessageMap.h"

namespace halvory::test {
namespace messagemap_test {

class TwoMessages : public qmMessageMap {
public:
    bool LoadMessages() override
    {
        SetAt(39, "geometry");
        SetAt(-4, "negative ids are ids too");
        SetAt(39, "shape");
        return true;
    }
};

TEST(qmMessageMap, GivesTheLatestTextOfAnIdAndNothingForOthers)
{
    TwoMessages map;
    EXPECT_EQ(map.GetText(39), "");
    ASSERT_TRUE(map.LoadMessages());
    EXPECT_EQ(map.GetText(39), "shape");
    EXPECT_EQ(map.GetText(-4), "negative ids are ids too");
    EXPECT_EQ(map.GetText(40), "");
    EXPECT_EQ(map.GetText(0), "");
    EXPECT_EQ(map.GetLookupCount(), 5);
    qmMessageMap* base = new TwoMessages;
    delete base;  // the derived map is destroyed through its base
}

}  // namespace messagemap_test
}  // namespace halvory::test
