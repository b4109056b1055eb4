/*
 * Supplies the library's display texts: it looks up messages by id, maps host enumeration values
 * to message ids, and fills numbers and texts into message formats. The value tables are written
 * once as static data and copied into a map on the first lookup or on an explicit fill; readers
 * then hold references into that map. The formatter parses each conversion itself and matches it
 * with a typed argument before any printf-style call sees it.
 */
#include "featuremodel/qmsrvServices.h"

#include <cstdio>
#include <string>
#include <vector>

qmMessageMap* g_pSRVMsgMap = nullptr;
CCvApp* g_pSRVApp = nullptr;

// Values 5e-10 apart agree, values 2e-9 apart do not. The extern declaration in the header gives
// this constant external linkage, which a namespace-scope const would not have by itself.
const double g_dCompareTolerance = 1e-9;

CString GetMessageText(int id)
{
    return g_pSRVMsgMap ? g_pSRVMsgMap->GetText(id) : CString();
}

namespace {

struct ValueTableEntries {
    int number;
    std::vector<std::pair<int, int>> entries;
};

// The tables as the control fills them: number, then value -> message id.
const std::vector<ValueTableEntries>& ValueTableData()
{
    // Built on the first call and unchanged afterwards. Keep the entries in ascending table
    // number, because qmsrvValueTableNumbers returns them in this order without sorting.
    static const std::vector<ValueTableEntries> data = [] {
        std::vector<ValueTableEntries> d = {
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
            {10, {}},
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
            {51, {{1, 860}, {2, 861}, {3, 862}, {4, 863}, {5, 864}, {6, 865}, {9, 866}, {10, 867}, {11, 868},
                  {16, 869}, {18, 870}, {23, 871}, {26, 873}, {27, 874}, {31, 875}, {34, 876}, {41, 877},
                  {51, 878}, {52, 879}}},
            {61, {{0, 716}, {1, 197}, {2, 718}, {3, 717}}},
            {71, {{0, 200}, {1, 199}, {2, 721}}},
            {72, {{0, 199}, {1, 202}, {2, 201}}},
            {75, {{0, 741}, {1, 740}}},
            {76, {{0, 880}, {1, 881}, {2, 882}, {4, 884}, {5, 885}, {6, 886}, {8, 888}, {9, 889}, {12, 909}}},
            {80, {{0, 899}, {1, 900}, {2, 901}}},
            {82, {{0, 527}, {1, 770}, {2, 771}, {3, 772}, {4, 773}}},
            // A value conversion, not message ids.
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
        // The hole kinds of the hole wizard: 0-9 and 11-42 run through messages 369-410 with
        // 10 apart; the later kinds repeat names of earlier ones.
        for (ValueTableEntries& t : d) {
            // Table 10 stands empty in the list above and gets its entries here.
            if (t.number != 10)
                continue;
            // Kind 0 gives 369 and kind 9 gives 378.
            for (int kind = 0; kind <= 9; ++kind)
                t.entries.push_back({kind, 369 + kind});
            // Kind 10 lies outside the run; the next kind continues at 379.
            t.entries.push_back({10, 411});
            // Kind 11 gives 379 and kind 42 gives 379 + 31 = 410.
            for (int kind = 11; kind <= 42; ++kind)
                t.entries.push_back({kind, 379 + (kind - 11)});
            // These follow no formula, so they are listed in pairs. Kind 43, for example, shares
            // message 392 with kind 24, since 379 + 13 = 392.
            const int later[][2] = {{43, 392}, {44, 397}, {45, 398}, {46, 399}, {47, 400}, {48, 401}, {49, 403},
                                    {50, 402}, {51, 404}, {52, 401}, {53, 403}, {54, 402}, {55, 404}};
            for (const auto& e : later)
                t.entries.push_back({e[0], e[1]});
        }
        return d;
    }();
    return data;
}

// A local static is constructed on first use, so a lookup made during another file's static
// initialisation still finds a constructed map.
std::map<int, qmValueTextMap>& ValueTables()
{
    static std::map<int, qmValueTextMap> tables;
    return tables;
}

bool g_valueTablesFilled = false;

}  // namespace

void qmsrvFillValueTables()
{
    std::map<int, qmValueTextMap>& tables = ValueTables();
    for (const ValueTableEntries& t : ValueTableData()) {
        // Emptied in place: readers keep references to the tables.
        qmValueTextMap& table = tables[t.number];
        // References to the table itself survive this, but iterators and references to its entries
        // do not.
        table.clear();
        for (const auto& [value, message] : t.entries)
            table[value] = message;
    }
    g_valueTablesFilled = true;
}

// Uses find rather than the index operator, so asking for an unknown number such as 32 adds no
// table. The empty answer is static because a reference to it is returned.
const qmValueTextMap& qmsrvValueTable(int number)
{
    if (!g_valueTablesFilled)
        qmsrvFillValueTables();
    static const qmValueTextMap empty;
    const std::map<int, qmValueTextMap>& tables = ValueTables();
    auto it = tables.find(number);
    return it == tables.end() ? empty : it->second;
}

// Reads the source data, not the filled map, so it works before the first fill and does not cause
// one.
std::vector<int> qmsrvValueTableNumbers()
{
    std::vector<int> numbers;
    for (const ValueTableEntries& t : ValueTableData())
        numbers.push_back(t.number);
    return numbers;
}

// The pointer is never null: a number without a table gives the address of the shared empty one.
const qmValueTextMap* qmsrvGetValueTable(qmsrvValueTable_e table)
{
    return &qmsrvValueTable(int(table));
}

CString qmsrvFormatText(const CString& format, std::initializer_list<qmsrvFormatArg> args)
{
    const std::string& in = format.str();
    const std::vector<qmsrvFormatArg> values(args);
    // Index of the next unused argument; it moves on only when a conversion has really taken one.
    std::size_t next = 0;
    std::string out;
    std::size_t i = 0;
    while (i < in.size()) {
        if (in[i] != '%') {
            out += in[i++];
            continue;
        }
        // Handled before the flags are parsed, so "100%%" becomes "100%" and takes no argument.
        if (i + 1 < in.size() && in[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        while (j < in.size() && std::string("-+ #0").find(in[j]) != std::string::npos) ++j;
        const std::size_t widthStart = j;
        while (j < in.size() && in[j] >= '0' && in[j] <= '9') ++j;
        // Flags and width are kept as written, without the length letters: the number calls below
        // supply their own "l", because the argument is a long. So "%05hd" is run as "%05ld", and
        // 42 gives "00042".
        const std::string flagsWidth = in.substr(i + 1, j - i - 1);
        const bool sensibleWidth = j - widthStart <= 3;
        while (j < in.size() && (in[j] == 'l' || in[j] == 'h')) ++j;
        // A zero character marks a format that ends inside a conversion.
        const char conv = j < in.size() ? in[j] : '\0';
        const bool number = conv == 'd' || conv == 'i' || conv == 'u';
        const bool text = conv == 's';
        if (sensibleWidth && (number || text) && next < values.size()) {
            const qmsrvFormatArg& value = values[next];
            // An argument of the other kind is left for a later conversion: "%s %d" with the
            // single number 7 gives "%s 7".
            if (number && std::holds_alternative<long>(value)) {
                char buffer[64];
                const long n = std::get<long>(value);
                if (conv == 'u')
                    std::snprintf(buffer, sizeof buffer, ("%" + flagsWidth + "lu").c_str(), static_cast<unsigned long>(n));
                else
                    std::snprintf(buffer, sizeof buffer, ("%" + flagsWidth + "ld").c_str(), n);
                out += buffer;
                ++next;
                i = j + 1;
                continue;
            }
            if (text && std::holds_alternative<CString>(value)) {
                out += halvory::platform::FormatText(("%" + flagsWidth + "s").c_str(), std::get<CString>(value).GetString());
                ++next;
                i = j + 1;
                continue;
            }
        }
        // Copies the unfilled conversion through its last letter, or up to the end of the text
        // when there is none. Since j is at least i + 1, the scan moves forward each time. "%.2f"
        // is copied as "%." here and "2f" as plain characters.
        const std::size_t end = conv ? j + 1 : j;
        out += in.substr(i, end - i);
        i = end;
    }
    return CString(out);
}

CString FormatTextInt(const CString& text, long value)
{
    // With one argument only the first integer conversion is filled: "%d of %d" with 3 gives "3 of
    // %d".
    return qmsrvFormatText(text, {value});
}

CString FormatMessageInt(int id, long value)
{
    // Without a message map the format is empty, and so is the result; the value is not shown.
    return FormatTextInt(GetMessageText(id), value);
}
