/*
 * Supplies the control's default settings and two lookup tables: message numbers to string
 * resources, and enum values to message numbers. The settings constructors register their defaults
 * under a path built from a common root. Message texts are loaded by walking a table expanded from
 * compact ranges. The enum tables live in one static store, which stays empty until
 * BuildEnumTextMaps fills it, so that call has to come before lookups through GetEnumTextMap.
 */
#include "paint/control/qmdbrSettings.h"

#include <utility>

#include "paint/control/qmdbrCvApp.h"

namespace {

// Serves as both the settings key's name and the last part of its path, so a change here moves
// both.
constexpr const char* kDbrKeyName = "Dabrino";
constexpr UINT kDbrSettingsSchema = 1;

// Message numbers and resource ids that run up together: {first message, last message, first id}.
struct DbrMsgRange {
  int first;
  // Inclusive; a lone message has first equal to last, as in {167, 167, 185}.
  int last;
  int firstId;
};

// An id is firstId plus the distance from first: in {41, 47, 44}, message 41 takes string 44 and
// message 47 takes string 50.
constexpr DbrMsgRange kDbrMsgRanges[] = {
    {1, 2, 1},          {41, 47, 44},       {153, 162, 158},    {163, 166, 177},    {167, 167, 185},
    {168, 180, 187},    {181, 181, 201},    {182, 183, 204},    {184, 184, 207},    {185, 185, 209},
    {186, 186, 213},    {197, 202, 442},    {269, 271, 677},    {272, 275, 712},    {277, 278, 724},
    {279, 279, 723},    {280, 283, 716},    {284, 286, 782},    {369, 411, 608},    {412, 412, 729},
    {510, 510, 698},    {511, 511, 697},    {512, 515, 699},    {516, 520, 861},    {521, 523, 832},
    {524, 526, 795},    {527, 527, 757},    {528, 528, 835},    {529, 530, 888},    {531, 532, 891},
    {533, 534, 899},    {535, 546, 905},    {547, 550, 901},    {589, 590, 680},    {616, 616, 820},
    {617, 617, 819},    {618, 618, 817},    {704, 704, 890},    {706, 707, 746},    {721, 721, 750},
    {745, 745, 818},    {770, 773, 753},    {795, 795, 768},    {796, 796, 767},    {797, 797, 766},
    {798, 798, 765},    {824, 826, 824},    {831, 832, 801},    {867, 867, 751},    {899, 900, 847},
    {901, 901, 846},    {1101, 1104, 771},  {1109, 1111, 777},  {1151, 1151, 866},  {1153, 1154, 867},
    {1310, 1311, 121},
};

using DbrPairs = std::initializer_list<std::pair<const int, int>>;

// In the order of qmdbrEnumMap_e.
const DbrPairs kDbrEnumMaps[qmdbrMapCount] = {
    {{1, 1}, {0, 2}},
    {{0, 284}, {1, 285}, {2, 286}},
    {{0, 1109}, {1, 1110}, {2, 1111}},
    {{0, 1103}, {1, 1104}},
    {{0, 527}, {1, 770}, {2, 771}, {3, 772}, {4, 773}},
    {{0, 795}, {1, 796}},
    {{0, 527}, {1, 797}, {2, 798}},
    {{0, 514}, {1, 515}},
    {{1, 589}, {0, 590}},
    {{0, 269}, {1, 270}, {2, 271}},
    {{0, 510}, {1, 511}},
    {{0, 512}, {1, 513}},
    {{0, 280}, {1, 281}, {2, 282}, {3, 283}, {8, 1153}, {9, 1154}},
    {{0, 272}, {1, 412}, {2, 274}, {3, 275}},
    {{0, 272}, {1, 273}, {2, 274}, {3, 275}, {4, 1151}},
    {{1, 706}, {0, 707}},
    {{0, 279}, {1, 276}, {2, 277}, {3, 278}},
    {{0, 1310}, {1, 1311}},
    {{1, 521}, {2, 522}, {3, 523}, {4, 528}},
    {{1, 616}, {2, 617}, {3, 618}, {4, 745}},
    {{1, 516}, {2, 517}, {3, 518}, {4, 519}, {5, 520}},
    {{1, 529}, {2, 530}},
    {{1, 531}, {2, 532}},
    {{1, 521}, {2, 522}, {3, 523}, {4, 528}, {5, 704}},
    {{1, 524}, {2, 525}, {3, 526}, {4, 527}},
    {{1, 824}, {2, 825}, {3, 826}},
    {{1, 832}, {2, 831}},
    {{0, 533}, {1, 534}},
    {{0, 547}, {1, 548}, {2, 549}, {3, 550}, {4, 551}},
    {{1, 535}, {2, 536}, {3, 537}, {4, 538}, {5, 539}},
    {{1, 544}, {2, 545}, {3, 546}},
    {{1, 540}, {2, 541}, {3, 542}, {4, 543}},
    {{0, 899}, {1, 900}, {2, 901}},
};

// Holds one slot more than there are enum maps; the last stays empty and answers requests out of
// range.
std::map<int, int>* DbrEnumMapStore() {
  // Never freed: wrappers keep references to the tables for the module's life.
  static std::map<int, int>* store = new std::map<int, int>[qmdbrMapCount + 1];
  return store;
}

}  // namespace

CString GetDabrinoSettingsPath() { return CString(kHalvorySettingsRoot) + "\\" + kDbrKeyName; }

IMPLEMENT_SERIAL(qmdbrSettings, CSettingsKey, kDbrSettingsSchema)
IMPLEMENT_SERIAL(qmdbrCvSettings, qmdbrSettings, kDbrSettingsSchema)

qmdbrSettings::qmdbrSettings() : CSettingsKey(kDbrKeyName, GetDabrinoSettingsPath()) {
  AddIntValue(kDbrDialogShowDetails, 1);
  AddStringValue(kDbrToolVersion, "2020");
}

// The base constructor runs first, so this class holds the base's two defaults as well as its own.
qmdbrCvSettings::qmdbrCvSettings() { AddIntValue(kDbrSimpleHoleDiameter, 1); }

// The ranges are expanded once, on the first call; later calls return the same vector.
const std::vector<qmdbrcvMsgMap::Entry>& qmdbrcvMsgMap::Table() {
  static const std::vector<Entry> table = [] {
    std::vector<Entry> rows;
    for (const DbrMsgRange& r : kDbrMsgRanges)
      for (int m = r.first; m <= r.last; ++m) rows.push_back({m, r.firstId + (m - r.first)});
    return rows;
  }();
  return table;
}

// A string that fails to load doesn't stop the loop: its message is left unset by this call, the
// rest are still stored, and the result is false.
bool qmdbrcvMsgMap::Fill() {
  // A named local lives until the return, so the whole loop runs within its lifetime; an unnamed
  // temporary would be gone before the first LoadString.
  qmResLoader scope(GetToolResourcePath());
  bool all = true;
  for (const Entry& e : Table()) {
    CString text;
    if (text.LoadString(UINT(e.stringId)))
      SetAt(e.messageId, text);
    else
      all = false;
  }
  return all;
}

void BuildEnumTextMaps() {
  std::map<int, int>* store = DbrEnumMapStore();
  for (int i = 0; i < qmdbrMapCount; ++i) {
    // Since insert keeps an existing key's old value, clearing first makes a repeated call start
    // afresh. The map objects stay in place, so references to them remain valid, but iterators
    // into them don't.
    store[i].clear();
    store[i].insert(kDbrEnumMaps[i].begin(), kDbrEnumMaps[i].end());
  }
}

const std::map<int, int>& GetEnumTextMap(qmdbrEnumMap_e map) {
  std::map<int, int>* store = DbrEnumMapStore();
  return map >= 0 && map < qmdbrMapCount ? store[map] : store[qmdbrMapCount];
}
