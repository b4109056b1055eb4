#include "featuremodel/qmsrvServices.h"

#include <cstdio>
#include <string>

qmMessageMap* g_pSRVMsgMap = nullptr;
CCvApp* g_pSRVApp = nullptr;

const double g_dCompareTolerance = 1e-9;

CString GetMessageText(int id)
{
    return g_pSRVMsgMap ? g_pSRVMsgMap->GetText(id) : CString();
}

const qmValueTextMap* qmsrvGetValueTable(qmsrvValueTable_e table)
{
    static const qmValueTextMap onOff = {{1, 740}, {0, 741}};
    static const qmValueTextMap flagWithCount = {{0, 776}, {1, 777}};
    static const qmValueTextMap startCondition = {{0, 1158}, {1, 1159}, {2, 1160}, {3, 1161}};
    static const qmValueTextMap onOffA = {{0, 514}, {1, 515}};
    static const qmValueTextMap thinType = {{0, 279}, {1, 276}, {2, 277}, {3, 278}};
    static const qmValueTextMap selectionType = {{1, 860},  {2, 861},  {3, 862},  {4, 863},  {5, 864},
                                                 {6, 865},  {9, 866},  {10, 867}, {11, 868}, {16, 869},
                                                 {18, 870}, {23, 871}, {26, 873}, {27, 874}, {31, 875},
                                                 {34, 876}, {41, 877}, {51, 878}, {52, 879}};
    static const qmValueTextMap endReferenceKind = {{1, 201}, {2, 199}, {3, 563}, {4, 726},
                                                    {5, 564}, {6, 868}, {7, 717}};
    switch (table) {
    case qmsrvTableOnOff: return &onOff;
    case qmsrvTableFlagWithCount: return &flagWithCount;
    case qmsrvTableStartCondition: return &startCondition;
    case qmsrvTableOnOffA: return &onOffA;
    case qmsrvTableThinType: return &thinType;
    case qmsrvTableSelectionType: return &selectionType;
    case qmsrvTableEndReferenceKind: return &endReferenceKind;
    }
    return nullptr;
}

CString FormatTextInt(const CString& text, long value)
{
    const std::string in = text.GetString();
    std::string out;
    bool filled = false;
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != '%') {
            out += in[i++];
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // A conversion: flags, width, an optional length letter, then the conversion letter.
        size_t j = i + 1;
        while (j < in.size() && std::string("-+ #0").find(in[j]) != std::string::npos)
            ++j;
        const size_t widthStart = j;
        while (j < in.size() && in[j] >= '0' && in[j] <= '9')
            ++j;
        const std::string flagsWidth = in.substr(i + 1, j - i - 1);
        const bool sensibleWidth = j - widthStart <= 3;
        while (j < in.size() && (in[j] == 'l' || in[j] == 'h'))
            ++j;
        const char conv = j < in.size() ? in[j] : '\0';
        if (!filled && sensibleWidth && (conv == 'd' || conv == 'i' || conv == 'u')) {
            char buffer[64];
            const std::string spec = "%" + flagsWidth + (conv == 'u' ? "lu" : "ld");
            if (conv == 'u')
                std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned long>(value));
            else
                std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
            out += buffer;
            filled = true;
            i = j + 1;
            continue;
        }
        // Anything else stays as written.
        const size_t end = conv ? j + 1 : j;
        out += in.substr(i, end - i);
        i = end;
    }
    return CString(out.c_str());
}

CString FormatMessageInt(int id, long value)
{
    return FormatTextInt(GetMessageText(id), value);
}
