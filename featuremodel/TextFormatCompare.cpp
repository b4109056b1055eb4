/*
 * Decides whether two host text formats match by reading both through the host interface,
 * attribute by attribute. Compare walks a table whose rows each select a 16-bit getter, a real
 * getter or the font name, and stops at the first row that differs or cannot be read. It then
 * reads the size mode, which selects the size values still to be compared. The result is 1 when no
 * difference is found, 0 for a difference and -1 for an operator other than equality.
 */
#include "featuremodel/TextFormatCompare.h"

#include <cmath>

#include "featuremodel/modParam.h"
#include "platform/host/ITextFormat.h"

namespace {

// Strictly within the tolerance: two reals exactly 1e-9 apart differ.
constexpr double kTextFormatTolerance = 1e-9;

bool SameFontName(ITextFormat* format1, ITextFormat* format2)
{
    BSTR name1 = nullptr;
    BSTR name2 = nullptr;
    const bool read = SUCCEEDED(format1->GetTypeFaceName(&name1)) && SUCCEEDED(format2->GetTypeFaceName(&name2));
    // Case is ignored, so "Arial" and "ARIAL" are the same font.
    const bool same = read && CString(halvory::com::ToString(name1).c_str())
                                      .CompareNoCase(CString(halvory::com::ToString(name2).c_str())) == 0;
    // When the first read fails the second is skipped and its name stays null, which SysFreeString
    // accepts.
    SysFreeString(name1);
    SysFreeString(name2);
    return same;
}

// The attributes of the places before the mode, in their order.
struct TextFormatPlace {
    // Each row fills exactly one of the three fields. Compare tests fontName first, then
    // shortGetter, and treats what remains as a real getter.
    qmTextFormatShortGetter shortGetter;
    qmTextFormatRealGetter realGetter;
    bool fontName;
};

const TextFormatPlace kTextFormatPlaces[] = {
    {&ITextFormat::GetItalic, nullptr, false},
    {&ITextFormat::GetBold, nullptr, false},
    {nullptr, &ITextFormat::GetWidthFactor, false},
    {&ITextFormat::GetUnderline, nullptr, false},
    {nullptr, &ITextFormat::GetCharSpacingFactor, false},
    {nullptr, &ITextFormat::GetObliqueAngle, false},
    {&ITextFormat::GetStrikeout, nullptr, false},
    {nullptr, nullptr, true},
    {&ITextFormat::GetVertical, nullptr, false},
    {&ITextFormat::GetBackwards, nullptr, false},
    {&ITextFormat::GetUpsideDown, nullptr, false},
    {nullptr, &ITextFormat::GetLineSpacing, false},
};

}  // namespace

bool CompareShortAttribute(qmTextFormatShortGetter getter, ITextFormat* format1, ITextFormat* format2)
{
    if (!getter || !format1 || !format2)
        return false;
    short value1 = 0;
    short value2 = 0;
    if (FAILED((format1->*getter)(&value1)) || FAILED((format2->*getter)(&value2)))
        return false;
    return value1 == value2;
}

bool CompareRealAttribute(qmTextFormatRealGetter getter, ITextFormat* format1, ITextFormat* format2)
{
    if (!getter || !format1 || !format2)
        return false;
    double value1 = 0.0;
    double value2 = 0.0;
    if (FAILED((format1->*getter)(&value1)) || FAILED((format2->*getter)(&value2)))
        return false;
    // The tolerance is absolute, whatever the size of the values. A NaN on either side makes the
    // comparison false, so it counts as a difference.
    return std::fabs(value1 - value2) < kTextFormatTolerance;
}

template <>
int modParam<ITextFormat*>::Compare(modParam a, modParam b)
{
    // Only the operator of the first parameter is looked at.
    if (a.op != modParamOpEqual)
        return -1;
    ITextFormat* format1 = a.value;
    ITextFormat* format2 = b.value;
    // One null format is enough for this result, so the reads below always have two objects.
    if (!format1 || !format2)
        return 1;
    for (const TextFormatPlace& place : kTextFormatPlaces) {
        const bool same = place.fontName     ? SameFontName(format1, format2)
                          : place.shortGetter ? CompareShortAttribute(place.shortGetter, format1, format2)
                                              : CompareRealAttribute(place.realGetter, format1, format2);
        if (!same)
            return 0;
    }
    // The mode is compared whatever its reads report.
    short mode1 = 0;
    short mode2 = 0;
    // A read that fills nothing leaves 0, which leads into the mode 0 branch below.
    format1->GetSizeMode(&mode1);
    format2->GetSizeMode(&mode2);
    if (mode1 != mode2)
        return 0;
    // Mode 0 needs both the height and the line length within the tolerance; mode 1 compares whole
    // points exactly.
    if (mode1 == 0)
        return CompareRealAttribute(&ITextFormat::GetCharHeight, format1, format2) &&
                       CompareRealAttribute(&ITextFormat::GetLineLength, format1, format2)
                   ? 1
                   : 0;
    if (mode1 == 1) {
        long points1 = -1;
        long points2 = -1;
        if (FAILED(format1->GetCharHeightInPts(&points1)) || FAILED(format2->GetCharHeightInPts(&points2)))
            return 0;
        return points1 == points2 ? 1 : 0;
    }
    // For other modes, equal modes are enough and no size is read.
    return 1;
}
