// The message map: its table, its texts from the language file, and its life with the
// application.
#include "compare/features/qmsrvcvMsgMap.h"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "compare/features/qmsrvApp.h"
#include "compare/features/tests/SorvikFixture.h"
#include "featuremodel/qmsrvServices.h"

namespace halvory::test {
namespace {

// The final string of each message id.
std::map<int, int> FinalStrings() {
  std::map<int, int> last;
  for (const qmsrvcvMsgMap::Entry& e : qmsrvcvMsgMap::Table()) last[e.messageId] = e.stringId;
  return last;
}

TEST(SorvikMessageTable, HasItsEntriesInTheirFillOrder) {
  const auto& table = qmsrvcvMsgMap::Table();
  EXPECT_EQ(table.size(), 855u);
  const std::map<int, int> last = FinalStrings();
  EXPECT_EQ(last.size(), 850u);
  for (const auto& e : table) {
    EXPECT_GE(e.stringId, 1);
    EXPECT_LE(e.stringId, 1235);
    EXPECT_GE(e.messageId, 1);
    EXPECT_LE(e.messageId, 1687);
  }
  // Entered twice: the later string stays.
  const std::pair<int, int> twice[] = {{521, 676}, {522, 677}, {523, 678}, {528, 679}, {222, 526}};
  for (const auto& [message, string] : twice) EXPECT_EQ(last.at(message), string) << message;
  // Samples of the runs, and ids outside them.
  const std::pair<int, int> samples[] = {{1, 1},      {28, 28},     {29, 31},     {108, 111},  {152, 431},
                                         {369, 608},  {414, 653},   {415, 655},   {416, 654},  {779, 1088},
                                         {1147, 383}, {1302, 151},  {1674, 1059}, {1687, 1115}};
  for (const auto& [message, string] : samples) EXPECT_EQ(last.at(message), string) << message;
  for (int absent : {145, 146, 147, 195, 234, 297, 300, 368, 627, 699, 1688})
    EXPECT_EQ(last.count(absent), 0u) << absent;
}

TEST_F(SorvikTest, LookupsGiveTheTextOfTheirFinalString) {
  EXPECT_TRUE(GetMessageText(1).IsEmpty()) << "no map before Init";
  ASSERT_TRUE(StartApp());
  ASSERT_NE(g_pSRVMsgMap, nullptr);
  for (const auto& [message, string] : FinalStrings()) {
    ASSERT_FALSE(ShippedString(string).empty()) << "string " << string << " of message " << message;
    EXPECT_EQ(GetMessageText(message).str(), ShippedString(string)) << message;
  }
  EXPECT_NE(ShippedString(676), ShippedString(831));
  EXPECT_EQ(GetMessageText(521).str(), ShippedString(676));
  EXPECT_TRUE(GetMessageText(146).IsEmpty());
  EXPECT_TRUE(GetMessageText(300).IsEmpty());
  // Every string of the table is there.
  qmsrvcvMsgMap again;
  EXPECT_TRUE(again.LoadMessages());
  EndApp();
  EXPECT_TRUE(GetMessageText(1).IsEmpty()) << "no map after the application";
  EXPECT_TRUE(GetMessageText(521).IsEmpty());
}

// The readers fill these messages with one number (an entity's position, a count): the shipped
// text must hold exactly one integer conversion, or the number is lost from the record.
TEST_F(SorvikTest, FormatsOfOneNumberHoldOneIntegerConversion) {
  ASSERT_TRUE(StartApp());
  std::map<int, int> last = FinalStrings();
  for (int message : {203, 260, 918, 919, 1105, 1106, 1107}) {
    const std::string text = ShippedString(last.at(message));
    std::size_t conversions = 0;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2))
      if (at + 1 < text.size() && text[at + 1] != '%') ++conversions;
    EXPECT_NE(text.find("%d"), std::string::npos) << message << ": " << text;
    EXPECT_EQ(conversions, 1u) << message << ": " << text;
    EXPECT_NE(FormatMessageInt(message, 7).str().find('7'), std::string::npos) << message;
  }
}

TEST_F(SorvikTest, AMissingStringLeavesOnlyItsMessageWithoutText) {
  std::ifstream in(LanguageFile());
  nlohmann::json file = nlohmann::json::parse(in);
  file["strings"].erase("676");
  InstallLanguageFile(file.dump());
  ASSERT_TRUE(StartApp());
  qmsrvcvMsgMap map;
  EXPECT_FALSE(map.LoadMessages());
  EXPECT_EQ(map.GetText(521).str(), ShippedString(831)) << "the first entry stays when the later one fails";
  for (const auto& [message, string] : FinalStrings())
    if (string != 676) {
      EXPECT_EQ(map.GetText(message).str(), ShippedString(string)) << message;
    }
}

}  // namespace
}  // namespace halvory::test
