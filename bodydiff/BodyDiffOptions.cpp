/*
 * Holds the comparison's shared settings and the code tables behind its progress events and
 * errors. The options live in one record that the setter overwrites and the engine reads back
 * through the same getter, so settings must be in place before a run begins. The tables are
 * registered while the program initialises its statics and stay available for its whole life.
 * Progress reports pass through the layer's callback slot, and the answer is reduced to go on or
 * stop.
 */
#include "bodydiff/BodyDiffOptions.h"

#include <cstring>

namespace {

// Row order is the code: a row's zero-based position is added to the base, so row 8,
// BOX_CLASHING_STAGE2_CALLBACK, is 100 + 8 = 108 as in BDiffEvent. Insert or move a row only
// together with the enum. The null row ends the table.
const MILErrorEntry kEventTable[] = {
    {"NUM_BOX_CLASHING_FACE_PAIRS", ""},
    {"NUM_FACE_PAIR_PROCESSED_FOR_GEOMETRY_COMPARISON", ""},
    {"NUM_GEOMETRY_MATCHING_FACE_PAIRS", ""},
    {"NUM_FACE_PAIR_PROCESSED_FOR_INTERACTION_TYPE", ""},
    {"NUM_BOX_CLASHING_STAGE1_CALLBACKS", ""},
    {"BOX_CLASHING_STAGE1_CALLBACK", ""},
    {"BOX_CLASHING_STAGE1_OVER", ""},
    {"NUM_BOX_CLASHING_STAGE2_CALLBACKS", ""},
    {"BOX_CLASHING_STAGE2_CALLBACK", " "},
    {"BOX_CLASHING_STAGE2_OVER", ""},
    {"NUM_BOX_CLASHING_STAGE3_CALLBACKS", ""},
    {"BOX_CLASHING_STAGE3_CALLBACK", ""},
    {"BOX_CLASHING_STAGE3_OVER", " "},
    {nullptr, nullptr},
};

const MILErrorEntry kErrorTable[] = {
    {"BDF_ERROR_exception", "BDF_ERROR_exception"},
    {"BDF_ERROR_general_error", "BDF_ERROR_general_error"},
    {nullptr, nullptr},
};

// The bases are taken from the first code of each group, so renumbering a group in the header
// moves its table with it.
constexpr int kEventBase = BDIFF_NUM_BOX_CLASHING_FACE_PAIRS;
constexpr int kErrorBase = BDF_ERROR_exception;
constexpr char kVersion[] = "2.0.2";

// One object registers both tables, "BDiff" before "BDF", each with its fixed first code, so
// neither the order in which the program's translation units are initialised nor a table
// registered before them moves a code.
struct CodeTables {
    MILErrorModule events{"BDiff", kEventTable, kEventBase};
    MILErrorModule errors{"BDF", kErrorTable, kErrorBase};
};

const CodeTables g_tables;

}  // namespace

// The flags come as orientation, compare edges, same loops only, which is not the order of
// BodyDiffSetOptions. All are bool, so a swapped pair compiles without complaint.
BodyDiffOptions::BodyDiffOptions(double linearTolerance_, double angularTolerance_, bool checkOrientation_,
                                 bool compareEdges_, bool sameLoopsOnly_, bool optimise_, bool toleranceFaceDiff_,
                                 double minCommonAreaRatio_)
    : linearTolerance(linearTolerance_),
      angularTolerance(angularTolerance_),
      checkOrientation(checkOrientation_),
      compareEdges(compareEdges_),
      sameLoopsOnly(sameLoopsOnly_),
      toleranceFaceDiff(toleranceFaceDiff_),
      optimise(optimise_),
      minCommonAreaRatio(minCommonAreaRatio_)
{
}

BodyDiffOptions& GetBodyDiffOptions()
{
    static BodyDiffOptions options;
    return options;
}

bool BodyDiffSetOptions(double linearTolerance, double angularTolerance, bool checkOrientation, bool sameLoopsOnly,
                        bool compareEdges, bool optimise, bool toleranceFaceDiff, double minCommonAreaRatio)
{
    BodyDiffOptions& o = GetBodyDiffOptions();
    o.linearTolerance = linearTolerance;
    o.angularTolerance = angularTolerance;
    o.checkOrientation = checkOrientation;
    o.sameLoopsOnly = sameLoopsOnly;
    o.compareEdges = compareEdges;
    o.optimise = optimise;
    o.toleranceFaceDiff = toleranceFaceDiff;
    o.minCommonAreaRatio = minCommonAreaRatio;
    return true;
}

bool BodyDiffSetProgressCallback(MILProgressCallback callback)
{
    MILSetProgressCallback(callback);
    return true;
}

const MILErrorModule& BodyDiffEventModule() { return g_tables.events; }
const MILErrorModule& BodyDiffErrorModule() { return g_tables.errors; }

bool BodyDiffReportProgress(BDiffEvent event, int value)
{
    // Only the low byte counts: an answer of 256 has a low byte of 0 and means stop, while 1 means
    // go on.
    return (MILReportProgress(event, value) & 0xff) != 0;
}

Outcome BdfGetVersion(char* buffer, int length)
{
    if (!buffer || length <= 0) return Outcome(BDF_ERROR_general_error);
    // A length of 3 yields the characters 2.0 without a terminator; a length of 6 is the smallest
    // that also holds the terminator, and a longer buffer is filled up with zeros.
    std::strncpy(buffer, kVersion, static_cast<std::size_t>(length));
    return Outcome();
}
