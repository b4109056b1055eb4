// The document option groups: each builds its items from a fixed table, in the table's order,
// so that every controlling item is built (and read) before the items it controls.
#include <map>
#include <vector>

#include "compare/documents/CvDocPropItems.h"
#include "compare/documents/modProperty.h"

namespace {

// Picks the class that PrxMakeOptionItem builds for a row. The kinds ending in 2 build the classes
// that accept a second condition. A new kind needs its own case there, or the function returns
// null and CreateItems passes that null to AddItem.
enum PrxOptKind {
  kOptToggle,
  kOptToggle2,
  kOptLong,
  kOptColour,
  kOptReal,
  kOptZeroReal,
  kOptChoice,
  kOptChoice2,
  kOptImage,
  kOptText,
  kOptTextFormat,
  kOptHatch,
};

constexpr int kOptP = PropItemPart, kOptA = PropItemAssembly, kOptD = PropItemDrawing, kOptPAD = kOptP | kOptA | kOptD;
constexpr int kOptLen = PropItemUnitLength, kOptInvLen = PropItemUnitInverseLength, kOptAng = PropItemUnitAngle,
              kOptDensity = PropItemUnitDensity;

// One item of an option group: id, kind, option id, documents, controlling item (0: none) with
// its values, the value table (choices, pictures) or unit kind (reals), and for the two-condition
// kinds the second controlling item with its values.
struct PrxOptRow {
  // Also the key by which later rows refer to this item, so it must be unique within its group,
  // though not across groups: 2121 stands in both 2017 and 2018, with options 23 and 60.
  int id;
  PrxOptKind kind;
  int option;
  int docs;
  // Must name a row placed earlier in the same group, as CreateItems looks it up while the group
  // is still being filled. The initializers from here on let unconditional rows stop after the
  // documents column.
  int cond = 0;
  std::vector<int> values = {};
  // The meaning depends on the kind: 1 is value table 1 for a choice or picture, but
  // PropItemUnitLength for a real.
  int table = 0;
  int cond2 = 0;
  std::vector<int> values2 = {};
};

// Both ends are included, so PrxOptRange(1, 10) yields ten values and leaves out 0; a start above
// the end yields an empty list.
std::vector<int> PrxOptRange(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

const std::map<int, std::vector<PrxOptRow>>& PrxOptionGroupRows() {
  // Built by the lambda on the first call and kept for the rest of the run, so references to rows
  // stay valid between calls.
  static const std::map<int, std::vector<PrxOptRow>> groups = [] {
    std::map<int, std::vector<PrxOptRow>> g;
    // The two columns after the documents give the condition: 2280 applies only while 2188 holds
    // 1. Unconditional choices still spell out 0 and {} to reach the table column.
    g[2024] = {
        {2188, kOptChoice, 13, kOptPAD, 0, {}, 1},  {2189, kOptToggle, 43, kOptPAD},
        {2190, kOptChoice, 14, kOptPAD, 0, {}, 2},  {2191, kOptToggle, 47, kOptPAD},
        {2280, kOptToggle, 44, kOptPAD, 2188, {1}}, {2332, kOptChoice, 265, kOptPAD, 0, {}, 3},
        {2192, kOptChoice, 15, kOptPAD, 0, {}, 4},  {2193, kOptToggle, 45, kOptPAD},
        {2194, kOptReal, 10, kOptPAD, 0, {}, kOptLen}, {2195, kOptReal, 12, kOptD, 0, {}, kOptLen},
        {2196, kOptToggle, 46, kOptD},              {2197, kOptReal, 13, kOptPAD, 0, {}, kOptLen},
        {2198, kOptReal, 14, kOptPAD, 0, {}, kOptLen}, {2199, kOptText, 15, kOptPAD},
        {2200, kOptChoice, 149, kOptPAD, 0, {}, 5}, {2201, kOptReal, 11, kOptD, 0, {}, kOptLen},
        {2202, kOptReal, 70, kOptPAD, 0, {}, kOptLen}, {2340, kOptToggle, 222, kOptPAD},
        {2305, kOptToggle, 308, kOptD},             {2333, kOptToggle, 309, kOptD},
        {2306, kOptToggle, 190, kOptD},             {2334, kOptToggle, 247, kOptD},
        {2335, kOptToggle, 248, kOptD},             {2336, kOptToggle, 209, kOptD},
        {2337, kOptToggle, 257, kOptD},
    };
    // Values of 2229 and 2275 that switch on their dependent rows. With 2229 at 4 only 2230 of the
    // pair 2230 and 2231 applies, at 0 only 2231, and at 8 both.
    const std::vector<int> linear = {2, 3, 4, 8, 9}, radial = {0, 2, 3, 8, 9}, ends = {2, 4, 8, 9};
    // Conditions chain here: 2298 needs 2312 at 2, which needs 2296 at 0, which in turn applies
    // when 2229 or 2275 is 7, 8 or 9. So 2296 must come after both choices, and 2312 after 2296.
    g[2025] = {
        {2203, kOptToggle, 48, kOptPAD},
        {2204, kOptToggle, 49, kOptPAD},
        {2205, kOptToggle, 50, kOptPAD},
        {2339, kOptToggle, 258, kOptPAD},
        {2338, kOptToggle, 259, kOptPAD},
        {2206, kOptReal, 16, kOptPAD, 0, {}, kOptLen},
        {2207, kOptReal, 15, kOptPAD, 0, {}, kOptLen},
        {2294, kOptChoice, 203, kOptPAD, 0, {}, 6},
        {2295, kOptChoice, 202, kOptPAD, 0, {}, 7},
        {2208, kOptImage, 16, kOptPAD, 0, {}, 8},
        {2209, kOptChoice, 17, kOptPAD, 0, {}, 9},
        {2211, kOptToggle, 51, kOptPAD},
        {2212, kOptToggle, 52, kOptPAD, 2209, {2}},
        {2213, kOptReal, 64, kOptPAD, 0, {}, kOptLen},
        {2214, kOptToggle, 155, kOptPAD},
        {2215, kOptReal, 39, kOptPAD, 0, {}, kOptLen},
        {2216, kOptToggle, 53, kOptPAD},
        {2217, kOptImage, 18, kOptPAD, 2216, {1}, 10},
        {2218, kOptImage, 19, kOptPAD, 2216, {1}, 11},
        {2219, kOptImage, 20, kOptPAD, 2216, {1}, 12},
        {2220, kOptImage, 154, kOptPAD, 2216, {1}, 13},
        {2221, kOptChoice, 155, kOptPAD, 2216, {1}, 14},
        {2222, kOptChoice, 156, kOptPAD, 2216, {1}, 15},
        {2223, kOptLong, 24, kOptPAD},
        {2224, kOptLong, 25, kOptPAD},
        {2225, kOptLong, 26, kOptPAD},
        {2226, kOptLong, 27, kOptPAD},
        {2227, kOptLong, 28, kOptPAD},
        {2228, kOptLong, 29, kOptPAD},
        {2229, kOptChoice, 21, kOptPAD, 0, {}, 16},
        {2230, kOptReal, 17, kOptPAD, 2229, linear, kOptLen},
        {2231, kOptReal, 18, kOptPAD, 2229, radial, kOptLen},
        {2275, kOptChoice, 22, kOptPAD, 0, {}, 16},
        {2276, kOptReal, 19, kOptPAD, 2275, linear, kOptAng},
        {2277, kOptReal, 20, kOptPAD, 2275, radial, kOptAng},
        {2232, kOptToggle, 157, kOptPAD},
        {2311, kOptChoice, 23, kOptPAD, 2232, {0}, 17},
        {2233, kOptReal, 21, kOptPAD, 2311, {1}, 0},
        {2234, kOptReal, 22, kOptPAD, 2311, {2}, kOptLen},
        {2296, kOptToggle2, 188, kOptPAD, 2229, {7, 8, 9}, 0, 2275, {7, 8, 9}},
        {2312, kOptChoice, 204, kOptPAD, 2296, {0}, 17},
        {2297, kOptReal, 71, kOptPAD, 2312, {1}, 0},
        {2298, kOptReal, 72, kOptPAD, 2312, {2}, kOptLen},
        {2235, kOptToggle, 156, kOptPAD, 2229, ends},
        {2293, kOptToggle, 187, kOptPAD, 2275, ends},
    };
    g[2017] = {
        {2118, kOptChoice, 30, kOptPAD, 0, {}, 6},  {2119, kOptChoice, 31, kOptPAD, 0, {}, 18},
        {2341, kOptChoice, 220, kOptPAD, 0, {}, 19}, {2121, kOptReal, 23, kOptPAD, 0, {}, kOptLen},
        {2122, kOptChoice, 32, kOptPAD, 0, {}, 20}, {2123, kOptChoice, 33, kOptPAD, 2122, PrxOptRange(1, 10), 21},
        {2330, kOptToggle, 256, kOptPAD},           {2331, kOptChoice, 264, kOptPAD, 0, {}, 22},
    };
    g[2018] = {
        {2124, kOptChoice, 34, kOptPAD, 0, {}, 20},
        {2125, kOptChoice, 35, kOptPAD, 2124, PrxOptRange(1, 10), 21},
        {2126, kOptChoice, 97, kOptPAD, 0, {}, 20},
        {2127, kOptChoice, 98, kOptPAD, 2124, PrxOptRange(1, 10), 21},
        {2128, kOptChoice, 36, kOptPAD, 0, {}, 23},
        {2281, kOptChoice2, 37, kOptPAD, 2124, {7}, 23, 2126, {7}},
        {2120, kOptToggle, 143, kOptPAD},
        {2121, kOptReal, 60, kOptPAD, 0, {}, kOptLen},
        {2317, kOptChoice, 228, kOptPAD, 0, {}, 24},
    };
    g[2023] = {
        {2179, kOptReal, 24, kOptPAD, 0, {}, kOptLen}, {2180, kOptReal, 25, kOptPAD, 0, {}, kOptLen},
        {2181, kOptReal, 26, kOptPAD, 0, {}, kOptLen}, {2342, kOptToggle, 310, kOptPAD},
        {2182, kOptReal, 27, kOptD, 0, {}, kOptLen},   {2183, kOptReal, 28, kOptD, 0, {}, kOptLen},
        {2184, kOptReal, 29, kOptD, 0, {}, kOptLen},   {2185, kOptImage, 38, kOptPAD, 0, {}, 8},
        {2186, kOptImage, 39, kOptPAD, 0, {}, 8},   {2187, kOptImage, 40, kOptPAD, 0, {}, 8},
    };
    g[2020] = {{2134, kOptImage, 41, kOptPAD, 0, {}, 25}};
    // 2145 and 2146 apply while toggle 2144 is off, hence the value 0, and they share its mask of
    // parts and assemblies.
    g[2021] = {
        {2135, kOptToggle, 41, kOptPAD},  {2136, kOptToggle, 39, kOptPAD},
        {2137, kOptToggle, 40, kOptPAD},  {2138, kOptToggle, 32, kOptPAD},
        {2139, kOptToggle, 33, kOptPAD},  {2140, kOptToggle, 36, kOptPAD},
        {2141, kOptToggle, 35, kOptPAD},  {2142, kOptToggle, 37, kOptPAD},
        {2143, kOptToggle, 38, kOptPAD},  {2144, kOptToggle, 55, kOptP | kOptA},
        {2145, kOptReal, 62, kOptP | kOptA, 2144, {0}, 0},
        {2146, kOptReal, 63, kOptP | kOptA, 2144, {0}, 0},
        {2147, kOptToggle, 56, kOptPAD},  {2148, kOptToggle, 31, kOptPAD},
        {2149, kOptToggle, 34, kOptA},    {2150, kOptToggle, 154, kOptPAD},
    };
    g[2019] = {
        {2343, kOptTextFormat, 0, kOptPAD}, {2130, kOptTextFormat, 1, kOptPAD}, {2131, kOptTextFormat, 3, kOptPAD},
        {2132, kOptTextFormat, 2, kOptPAD}, {2133, kOptTextFormat, 4, kOptPAD}, {2291, kOptTextFormat, 5, kOptPAD},
        {2292, kOptTextFormat, 6, kOptPAD}, {2344, kOptTextFormat, 8, kOptPAD},
    };
    g[2016] = {
        {2108, kOptToggle, 57, kOptPAD}, {2109, kOptToggle, 58, kOptPAD},
        {2110, kOptToggle, 59, kOptPAD}, {2111, kOptReal, 30, kOptPAD, 0, {}, kOptLen},
        {2112, kOptLong, 42, kOptPAD},   {2113, kOptToggle, 142, kOptPAD},
        {2114, kOptToggle, 60, kOptPAD}, {2115, kOptLong, 43, kOptPAD},
        {2116, kOptToggle, 61, kOptPAD}, {2117, kOptReal, 31, kOptPAD, 0, {}, kOptAng},
    };
    // Values of 2101 and 2325 that bring in the choice depending on them. With 2101 at 9 and 2102
    // at 2, items 2104 and 2105 apply; with 2101 at 0 they do not, even if 2102 still holds 2,
    // because ConditionHolds first asks whether 2102 itself applies.
    const std::vector<int> fractional = {10, 9, 3, 5};
    g[2015] = {
        {2319, kOptChoice, 263, kOptPAD, 0, {}, 26},
        {2101, kOptChoice, 47, kOptPAD, 0, {}, 27},
        {2102, kOptChoice, 48, kOptPAD, 2101, fractional, 28},
        {2103, kOptLong, 49, kOptPAD},
        {2104, kOptLong, 50, kOptPAD, 2102, {2}},
        {2105, kOptToggle, 62, kOptPAD, 2102, {2}},
        {2325, kOptChoice, 254, kOptPAD, 0, {}, 27},
        {2326, kOptChoice, 255, kOptPAD, 2325, fractional, 28},
        {2327, kOptLong, 256, kOptPAD},
        {2328, kOptLong, 257, kOptPAD, 2326, {2}},
        {2329, kOptToggle, 252, kOptPAD, 2326, {2}},
        {2106, kOptChoice, 51, kOptPAD, 0, {}, 29},
        {2107, kOptLong, 52, kOptPAD, 2106, {0, 3}},
        {2323, kOptChoice, 258, kOptPAD, 0, {}, 27},
        {2324, kOptLong, 261, kOptPAD},
        {2321, kOptChoice, 259, kOptPAD, 0, {}, 30},
        {2322, kOptChoice, 260, kOptPAD, 0, {}, 31},
        {2320, kOptChoice, 262, kOptPAD, 0, {}, 32},
    };
    // Collected in a local vector since the loops below append regular runs of rows. 2065 has to
    // stay ahead of them, as it controls the first run.
    std::vector<PrxOptRow> colours = {
        {2065, kOptToggle, 3, kOptP},          {2066, kOptColour, 184, kOptP},
        {2067, kOptColour, 185, kOptP | kOptA},    {2068, kOptColour, 186, kOptP | kOptA},
        {2299, kOptZeroReal, 73, kOptP | kOptA},   {2300, kOptZeroReal, 74, kOptP | kOptA},
        {2301, kOptZeroReal, 75, kOptP | kOptA},   {2302, kOptZeroReal, 76, kOptP | kOptA},
        {2303, kOptZeroReal, 77, kOptP | kOptA},   {2304, kOptZeroReal, 78, kOptP | kOptA},
    };
    // Options follow the ids at a fixed distance: 2069 takes 157 and 2095 takes 183, 27 rows in
    // all, applicable only while 2065 is off.
    for (int id = 2069; id <= 2095; ++id) colours.push_back({id, kOptColour, id - 1912, kOptP, 2065, {0}});
    for (int k = 0; k < 5; ++k) colours.push_back({2096 + k, kOptReal, 65 + k, kOptP | kOptA, 0, {}, kOptInvLen});
    g[2014] = colours;
    // Each entry holds an id, the option for that id and the option for the next id. {2151, 54,
    // 53} becomes 2151 with option 54 and value table 33, then 2152 with option 53 and value table
    // 34.
    static const int kLineFontOptions[15][3] = {
        {2151, 54, 53}, {2153, 56, 55}, {2155, 58, 57}, {2157, 60, 59}, {2159, 62, 61},
        {2161, 64, 63}, {2163, 66, 65}, {2165, 68, 67}, {2167, 70, 69}, {2169, 72, 71},
        {2171, 74, 73}, {2173, 91, 90}, {2175, 93, 92}, {2177, 188, 187}, {2278, 200, 199}};
    std::vector<PrxOptRow> lineFonts;
    for (const auto& pair : kLineFontOptions) {
      lineFonts.push_back({pair[0], kOptChoice, pair[1], kOptD, 0, {}, 33});
      lineFonts.push_back({pair[0] + 1, kOptChoice, pair[2], kOptD, 0, {}, 34});
    }
    g[2022] = lineFonts;
    // 2062 to 2064 apply only while 2315 is 2. The option of the hatch row is not passed on, since
    // its class is constructed without one.
    g[2013] = {
        {2061, kOptReal, 7, kOptP, 0, {}, kOptDensity},  {2315, kOptHatch, 0, kOptP, 0, {}, 35},
        {2062, kOptText, 13, kOptP, 2315, {2}},       {2063, kOptReal, 40, kOptP, 2315, {2}, 0},
        {2064, kOptReal, 41, kOptP, 2315, {2}, kOptAng},
    };
    // 2057 covers parts and drawings too, although its controller 2056 is masked to assemblies.
    // That works because ConditionHolds looks at the controller's condition and value but not its
    // mask, and PrxMakeOptionItem starts 2056 on, which meets the required 1.
    g[2012] = {
        {2056, kOptToggle, 158, kOptA},
        {2057, kOptChoice, 44, kOptPAD, 2056, {1}, 36},
        {2058, kOptReal, 32, kOptPAD, 2057, {3}, kOptLen},
        {2059, kOptChoice, 45, kOptPAD, 0, {}, 37},
        {2060, kOptLong, 46, kOptPAD, 2059, {2}},
        {2316, kOptToggle, 210, kOptPAD},
    };
    g[2011] = {
        {2054, kOptColour, 145, kOptP | kOptA}, {2055, kOptColour, 146, kOptP | kOptA}, {2052, kOptLong, 147, kOptP | kOptA},
        {2051, kOptToggle, 138, kOptP | kOptA}, {2053, kOptColour, 148, kOptP | kOptA, 2051, {1}},
    };
    return g;
  }();
  return groups;
}

PropItem* PrxMakeOptionItem(const PrxOptRow& row, CCvModelDoc* doc, PropItem* controller) {
  // A null controller gives kind 0, which makes the item unconditional, so a controlling item must
  // already be in the group when its dependants are made.
  const int kind = controller ? 1 : 0;
  const int* values = row.values.empty() ? nullptr : row.values.data();
  const int count = int(row.values.size());
  // Looked up for each row, even for reals, whose number is a unit kind; there the pointer goes
  // unused and row.table itself is passed on.
  const qmValueTextMap* table = GetPrxOptionValueTable(row.table);
  switch (row.kind) {
    case kOptToggle:
    case kOptToggle2: {
      CvDocTogglePropItem* item;
      if (row.kind == kOptToggle2)
        item = new CvDocTogglePropItem2(row.id, doc, kind, controller, values, count, row.docs, row.option);
      else
        item = new CvDocTogglePropItem(row.id, doc, kind, controller, values, count, row.docs, row.option);
      // The image-quality toggles start on: for the kinds that never read them they stay on.
      item->SetValue(row.id == 2056 || row.id == 2316);
      return item;
    }
    case kOptLong:
      return new CvDocLongPropItem(row.id, doc, kind, controller, values, count, row.docs, row.option);
    case kOptColour:
      return new CvDocColorPropItem(row.id, doc, kind, controller, values, count, row.docs, row.option);
    case kOptReal:
      return new CvDocDoublePropItem(row.id, doc, kind, controller, values, count, row.docs, row.table, row.option);
    case kOptZeroReal:
      return new CvDocZeroDoublePropItem(row.id, doc, kind, controller, values, count, row.docs, 0, row.option);
    case kOptChoice:
      return new CvDocEnumPropItem(row.id, doc, kind, controller, values, count, row.docs, table, row.option);
    case kOptChoice2:
      return new CvDocEnumPropItem2(row.id, doc, kind, controller, values, count, row.docs, table, row.option);
    case kOptImage:
      return new CvDocBitMapPropItem(row.id, doc, kind, controller, values, count, row.docs, table, row.option);
    case kOptText:
      return new CvDocStringPropItem(row.id, doc, kind, controller, values, count, row.docs, row.option, true);
    case kOptTextFormat:
      return new CvDocTextFPropItem(row.id, doc, kind, controller, values, count, row.docs, row.option);
    case kOptHatch: {
      auto* item = new CvDocHatchPatternPropItem(row.id, doc, kind, controller, values, count, row.docs, table);
      // Starting at 0 leaves 2062 to 2064 inapplicable until 2 is set.
      item->SetValue(0);
      return item;
    }
  }
  return nullptr;
}

}  // namespace

// A group id missing from the table creates no items. Otherwise each row finds its controller,
// builds its item and adds it before the next row starts, so that later rows can refer to it.
void modCvDocOptionGroup::CreateItems() {
  const auto& groups = PrxOptionGroupRows();
  const auto rows = groups.find(m_nGroupId);
  if (rows == groups.end()) return;
  for (const PrxOptRow& row : rows->second) {
    PropItem* controller = row.cond ? FindItem(row.cond) : nullptr;
    PropItem* item = PrxMakeOptionItem(row, m_pDoc, controller);
    // SetSecondCondition is declared by PropItemTwoConditions and not by PropItem, so the two
    // concrete classes are tried in turn. A second condition on a row of another kind would match
    // neither cast and be ignored.
    if (row.cond2) {
      PropItem* second = FindItem(row.cond2);
      const int* values2 = row.values2.data();
      if (auto* toggle = dynamic_cast<CvDocTogglePropItem2*>(item))
        toggle->SetSecondCondition(second, values2, int(row.values2.size()));
      else if (auto* choice = dynamic_cast<CvDocEnumPropItem2*>(item))
        choice->SetSecondCondition(second, values2, int(row.values2.size()));
    }
    AddItem(item);
  }
}

// A number without a table, such as the default 0, gets the shared empty map and not null. Items
// keep the pointer without owning it, which works because both the tables and the empty map are
// static and const.
const qmValueTextMap* GetPrxOptionValueTable(int number) {
  static const std::map<int, qmValueTextMap> tables = [] {
    std::map<int, qmValueTextMap> t;
    // Maps consecutive values to consecutive ids: run(1, 7, 1583) takes 1 to 1583 and so on up to
    // 7 to 1589.
    auto run = [](int firstValue, int lastValue, int firstId) {
      qmValueTextMap m;
      for (int v = firstValue; v <= lastValue; ++v) m[v] = firstId + (v - firstValue);
      return m;
    };
    t[1] = run(1, 7, 1583);
    // Values whose ids break the run are added afterwards; the order matters, since assigning a
    // run replaces the whole table.
    t[1][8] = 1720;
    t[2] = run(1, 2, 1596);
    t[3] = run(1, 3, 1716);
    t[4] = run(0, 2, 1590);
    t[4][3] = 1719;
    t[5] = run(0, 2, 1593);
    t[6] = {{1, 1522}, {2, 1524}, {3, 1523}};
    t[7] = run(0, 2, 1658);
    t[8] = run(0, 10, 1572);
    t[9] = run(0, 2, 1598);
    t[10] = run(1, 3, 1601);
    t[11] = run(1, 3, 1604);
    t[12] = run(1, 3, 1607);
    t[13] = run(1, 4, 1610);
    t[14] = run(1, 4, 1614);
    t[15] = run(1, 2, 1618);
    t[16] = run(0, 7, 1620);
    // The last two are crossed, 8 taking 1629 and 9 taking 1628, so extending the run to 9 would
    // swap their ids.
    t[16][8] = 1629;
    t[16][9] = 1628;
    t[17] = run(1, 2, 1680);
    t[18] = run(0, 2, 1542);
    t[19] = run(1, 3, 1225);
    t[20] = run(0, 5, 1525);
    // The run ends with 5 at 1530, then 6 and 7 are crossed, and the loop resumes with 8 at 1533
    // and ends with 10 at 1535.
    t[20][6] = 1532;
    t[20][7] = 1531;
    for (int v = 8; v <= 10; ++v) t[20][v] = 1533 + (v - 8);
    t[21] = run(0, 5, 1536);
    t[22] = run(0, 2, 1713);
    t[23] = run(0, 2, 1545);
    t[23][3] = 1306;
    t[24] = run(1, 6, 1125);
    t[25] = run(0, 4, 1549);
    t[26] = {{1, 1689}, {2, 1688}, {3, 1691}, {4, 1692}, {5, 1690}};
    t[27] = run(0, 10, 1504);
    t[28] = run(0, 2, 1519);
    t[29] = run(0, 3, 1515);
    t[30] = run(1, 4, 1699);
    t[31] = run(1, 10, 1703);
    t[32] = run(1, 6, 1693);
    t[33] = run(0, 6, 1554);
    t[33][7] = 1685;
    t[34] = run(0, 9, 1562);
    // A negative value is a valid key here and sits directly below the run: -1 gives 1561 and 0
    // gives 1562.
    t[34][-1] = 1561;
    t[35] = run(0, 2, 1682);
    t[36] = run(1, 3, 1500);
    t[37] = {{1, 1503}, {2, 1502}};
    return t;
  }();
  static const qmValueTextMap empty;
  const auto it = tables.find(number);
  return it == tables.end() ? &empty : &it->second;
}
