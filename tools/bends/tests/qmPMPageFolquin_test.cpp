#include "tools/bends/qmPMPageFolquin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string FolquinTestJoin(const std::vector<CString>& names) {
  std::string joined;
  for (const CString& n : names) joined += (joined.empty() ? "" : " ") + std::string(n.GetString());
  return joined;
}

// Two bodies of part "bracket"; each case updates the names and lists them per body, for one
// body and for all bodies in one drawing.
TEST(FolquinDrawingNames, UpdatesFollowPatternAndName) {
  struct Case {
    int pattern;
    const char* name;
    const char* perBody;  // the two bodies' files
    const char* single;
  };
  const Case cases[] = {
      {0, "Bends", "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "Bends_bracket.crvdrw"},
      {1, "Bends", "Left_bracket_Bends.crvdrw Right_bracket_Bends.crvdrw", "bracket_Bends.crvdrw"},
      {2, "Bends", "Left_Bends.crvdrw Right_Bends.crvdrw", "Bends.crvdrw"},
      {0, "", "Left_bracket.crvdrw Right_bracket.crvdrw", "bracket.crvdrw"},
      {1, "", "Left_bracket.crvdrw Right_bracket.crvdrw", "bracket.crvdrw"},
      {2, "", "Left_bracket.crvdrw Right_bracket.crvdrw", "bracket.crvdrw"},
      {0, "plate.CRVDRW", "plate.CRVDRW_Left_bracket.crvdrw plate.CRVDRW_Right_bracket.crvdrw",
       "plate.CRVDRW_bracket.crvdrw"},
      {1, "plate.CRVDRW", "Left_bracket_plate.CRVDRW.crvdrw Right_bracket_plate.CRVDRW.crvdrw",
       "bracket_plate.CRVDRW.crvdrw"},
      {2, "plate.CRVDRW", "Left_plate.CRVDRW Right_plate.CRVDRW", "plate.CRVDRW"},
      {2, "a\\b", "Left_a\\b.crvdrw Right_a\\b.crvdrw", "a\\b.crvdrw"},
      // A stored option outside the three patterns names the files as pattern 0.
      {7, "Bends", "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "Bends_bracket.crvdrw"},
      {-1, "Bends", "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "Bends_bracket.crvdrw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pattern) + " '" + c.name + "'");
    qmFolquinDrawingNames names;
    CString single("unchanged.crvdrw");
    FolquinBuildDrawingNames({"Left", "Right"}, 0, "Start", "bracket", names, single);
    FolquinUpdateDrawingNames(names, c.pattern, c.name, "bracket", single);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].body, "Left");
    EXPECT_EQ(FolquinTestJoin(FolquinListedDrawingNames(names, single, 2, 0)), c.perBody);
    EXPECT_EQ(single, c.single);
    EXPECT_EQ(FolquinTestJoin(FolquinListedDrawingNames(names, single, 1, 0)), c.single);
    EXPECT_EQ(FolquinTestJoin(FolquinListedDrawingNames(names, single, 2, 1)), c.single);
  }
}

TEST(FolquinDrawingNames, BuildingUsesTheNameUnchanged) {
  struct Case {
    int pattern;
    const char* perBody;
    const char* single;  // pattern 2 replaces the single drawing, the others keep it
  };
  const Case cases[] = {
      {0, "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "keep.crvdrw"},
      {1, "Left_bracket_Bends.crvdrw Right_bracket_Bends.crvdrw", "keep.crvdrw"},
      {2, "Left_Bends.crvdrw Right_Bends.crvdrw", "Bends.crvdrw"},
      {5, "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "keep.crvdrw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    qmFolquinDrawingNames names;
    CString single("keep.crvdrw");
    FolquinBuildDrawingNames({"Left", "Right"}, c.pattern, "Bends", "bracket", names, single);
    EXPECT_EQ(FolquinTestJoin(FolquinListedDrawingNames(names, single, 2, 0)), c.perBody);
    EXPECT_EQ(single, c.single);
  }
}

TEST(FolquinDrawingNames, NameCheckRejectsTheEightCharactersOnly) {
  for (const char* bad : {"a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "/"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FolquinDrawingNameValid(bad), 0);
  }
  for (const char* good : {"", "plate", "a\\b", "plate.crvdrw", "x y_z-1"}) {
    SCOPED_TRACE(good);
    EXPECT_EQ(FolquinDrawingNameValid(good), 1);
  }
}

}  // namespace
