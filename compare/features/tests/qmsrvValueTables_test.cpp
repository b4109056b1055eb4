// The value tables the readers name host values with: every entry as the control fills it,
// and a text for every message they name.
#include <map>
#include <vector>

#include "compare/features/tests/SorvikFixture.h"
#include "featuremodel/modCvSheetMetalReader.h"
#include "featuremodel/modPatternReference.h"
#include "featuremodel/modPatternSeeds.h"
#include "featuremodel/qmsrvServices.h"

namespace halvory::test {
namespace {

// Holds an independent copy of the value tables and compares it with what the running application
// filled. The expected list is built first, and its numbers then drive the lookups, the message
// text checks and the comparison with the list of existing tables. After the contents, the test
// turns to identity: lookups by purpose and the readers' accessors must return the very same table
// objects, and filling again must not move them. A change to a table therefore has to be made here
// too.
struct Table {
  int number;
  // Maps a host value to a message id, except in table 83, where the right side is another value:
  // 0 becomes 2 and 1 stays 1.
  std::map<int, int> entries;
};

// The tables as the control fills them, table by table.
std::vector<Table> ExpectedTables() {
  // Keep the tables in ascending order of number, because the test compares the collected numbers
  // with the application's list element by element. Gaps such as 32 are intended. Table 10 lists
  // only the kinds that its two runs below do not cover.
  std::vector<Table> t = {
      {0, {{0, 269}, {1, 270}, {2, 271}}},
      {1, {{0, 272}, {1, 273}, {2, 274}, {3, 275}, {4, 1151}}},
      {2, {{0, 279}, {1, 276}, {2, 277}, {3, 278}}},
      {3, {{0, 280}, {1, 281}, {2, 282}, {3, 283}, {8, 1153}, {9, 1154}}},
      {4, {{0, 284}, {1, 285}, {2, 286}}},
      {5, {{0, 287}, {1, 288}}},
      {6, {{1, 289}, {2, 290}, {3, 291}}},
      {7, {{0, 292}, {1, 293}, {2, 294}}},
      {8, {{0, 295}, {1, 296}, {3, 426}}},
      {9, {{3, 428}, {6, 429}}},
      {10, {{10, 411}, {43, 392}, {44, 397}, {45, 398}, {46, 399}, {47, 400}, {48, 401}, {49, 403}, {50, 402},
            {51, 404}, {52, 401}, {53, 403}, {54, 402}, {55, 404}}},
      {11, {{0, 272}, {1, 412}, {2, 274}, {3, 275}}},
      {12, {{0, 418}, {1, 419}, {2, 420}, {3, 1108}}},
      {13, {{0, 132}, {1, 133}}},
      {14, {{0, 510}, {1, 511}}},
      {15, {{0, 512}, {1, 513}}},
      {16, {{0, 514}, {1, 515}}},
      {17, {{1, 516}, {2, 517}, {3, 518}, {4, 519}, {5, 520}}},
      {18, {{1, 521}, {2, 522}, {3, 523}, {4, 528}, {5, 704}}},
      {19, {{1, 521}, {2, 522}, {3, 523}, {4, 528}}},
      {20, {{1, 824}, {2, 825}, {3, 826}}},
      {21, {{1, 832}, {2, 831}}},
      {22, {{1, 524}, {2, 525}, {3, 526}, {4, 527}}},
      {23, {{1, 529}, {2, 530}}},
      {24, {{1, 531}, {2, 532}}},
      {25, {{0, 533}, {1, 534}}},
      {26, {{1, 535}, {2, 536}, {3, 537}, {4, 538}, {5, 539}}},
      {27, {{1, 540}, {2, 541}, {3, 542}, {4, 543}}},
      {28, {{1, 544}, {2, 545}, {3, 546}}},
      {29, {{0, 547}, {1, 548}, {2, 549}, {3, 550}, {4, 551}}},
      {30, {{1, 201}, {2, 199}, {3, 563}, {4, 726}, {5, 564}, {6, 868}, {7, 717}}},
      {31, {{1, 576}, {2, 577}}},
      {33, {{1, 616}, {2, 617}, {3, 618}, {4, 745}}},
      {51, {{1, 860}, {2, 861}, {3, 862}, {4, 863}, {5, 864}, {6, 865}, {9, 866}, {10, 867}, {11, 868}, {16, 869},
            {18, 870}, {23, 871}, {26, 873}, {27, 874}, {31, 875}, {34, 876}, {41, 877}, {51, 878}, {52, 879}}},
      {61, {{0, 716}, {1, 197}, {2, 718}, {3, 717}}},
      {71, {{0, 200}, {1, 199}, {2, 721}}},
      {72, {{0, 199}, {1, 202}, {2, 201}}},
      {75, {{0, 741}, {1, 740}}},
      {76, {{0, 880}, {1, 881}, {2, 882}, {4, 884}, {5, 885}, {6, 886}, {8, 888}, {9, 889}, {12, 909}}},
      {80, {{0, 899}, {1, 900}, {2, 901}}},
      {82, {{0, 527}, {1, 770}, {2, 771}, {3, 772}, {4, 773}}},
      {83, {{0, 2}, {1, 1}}},
      {85, {{0, 776}, {1, 777}}},
      {87, {{0, 795}, {1, 796}}},
      {88, {{0, 527}, {1, 797}, {2, 798}}},
      {89, {{0, 1101}, {1, 1102}}},
      {90, {{0, 1103}, {1, 1104}}},
      {91, {{0, 1109}, {1, 1110}, {2, 1111}}},
      {93, {{0, 272}, {2, 274}, {3, 275}}},
      {94, {{0, 1158}, {1, 1159}, {2, 1160}, {3, 1161}}},
      {95, {{0, 1215}, {1, 1216}, {2, 1217}, {3, 1218}}},
      {96, {{1, 866}, {2, 867}, {3, 868}, {4, 201}}},
      {98, {{1, 860}, {5, 864}, {10, 867}}},
  };
  // The hole kinds 0-9 and 11-42 run through messages 369-410.
  for (Table& table : t)
    if (table.number == 10) {
      // Kind 0 gives 369 and kind 9 gives 378.
      for (int kind = 0; kind <= 9; ++kind) table.entries[kind] = 369 + kind;
      // The offset is one lower here because kind 10 has message 411 and takes no place in the
      // run: kind 11 gives 379, directly after 378, and kind 42 gives 410.
      for (int kind = 11; kind <= 42; ++kind) table.entries[kind] = 368 + kind;
    }
  return t;
}

TEST_F(SorvikTest, EveryValueTableHoldsItsEntriesAndEveryMessageItNamesHasAText) {
  ASSERT_TRUE(StartApp());
  const std::vector<Table> expected = ExpectedTables();
  std::vector<int> numbers;
  for (const Table& table : expected) {
    numbers.push_back(table.number);
    const qmValueTextMap& filled = qmsrvValueTable(table.number);
    // Copied into the same map type as the expected entries, so that the two compare directly and
    // a failure prints both.
    const std::map<int, int> entries(filled.begin(), filled.end());
    EXPECT_EQ(entries, table.entries) << "table " << table.number;
    if (table.number == 83) continue;  // a value conversion, not message ids
    // Walks the expected entries rather than the filled ones, so a missing entry still has its
    // message checked.
    for (const auto& [value, message] : table.entries)
      EXPECT_FALSE(GetMessageText(message).IsEmpty()) << "table " << table.number << ", message " << message;
  }
  // Catches a table that exists in the application but not in the expected list, which the loop
  // above would never look at.
  EXPECT_EQ(qmsrvValueTableNumbers(), numbers);
  // A number without a table gives an empty one: 32 lies in a gap, and 99 is past the last number,
  // 98.
  EXPECT_TRUE(qmsrvValueTable(32).empty());
  EXPECT_TRUE(qmsrvValueTable(99).empty());

  // The comparisons that name their table by purpose use these same tables.
  const std::pair<qmsrvValueTable_e, int> named[] = {
      {qmsrvTableThinType, 2},        {qmsrvTableOnOffA, 16},         {qmsrvTableEndReferenceKind, 30},
      {qmsrvTableSelectionType, 51},  {qmsrvTableOnOff, 75},          {qmsrvTableFlagWithCount, 85},
      {qmsrvTableStartCondition, 94}};
  // Compares addresses, not contents, so a separate table with equal entries would fail.
  for (const auto& [table, number] : named) EXPECT_EQ(qmsrvGetValueTable(table), &qmsrvValueTable(number)) << number;
  // So do the readers' shared tables: the same objects, whatever the reader was built with.
  const std::pair<const qmValueTextMap* (*)(), int> readers[] = {
      {[] { return &GetPatternSeedKindTexts(); }, 61},      {[] { return &GetPatternReferenceKindTexts(); }, 72},
      {[] { return &GetPatternReferenceOffTexts(); }, 13},  {[] { return &SheetMetalOwnFlagTexts(); }, 75},
      {[] { return &SheetMetalReferenceKindTexts(); }, 30}, {[] { return &SheetMetalExtentKindTexts(); }, 17},
      {[] { return &SheetMetalFlagTexts(); }, 16}};
  // Each lambda captures nothing and so converts to a plain function pointer. The accessor runs
  // only here, when the pointer is called.
  for (const auto& [table, number] : readers) EXPECT_EQ(table(), &qmsrvValueTable(number)) << number;

  // Filling again keeps each table where the readers hold it.
  const qmValueTextMap* before = &qmsrvValueTable(18);
  // The address is taken before this call, since code that keeps a pointer to a table would be
  // left dangling if refilling replaced the object.
  qmsrvFillValueTables();
  EXPECT_EQ(&qmsrvValueTable(18), before);
  // Table 18 has five entries, so a second filling must neither add to them nor leave the table
  // empty.
  EXPECT_EQ(before->size(), 5u);
}

}  // namespace
}  // namespace halvory::test
