#pragma once

// The body comparison's process-wide options record, its progress events and error codes, and
// the engine's version text. Everything here is unguarded: one comparison runs at a time.

#include "MIL/MILError.h"
#include "MIL/Outcome.h"

struct BodyDiffOptions {
    // The defaults below.
    BodyDiffOptions() = default;
    // Sets the fields named; mergeSplitFaces keeps its default.
    BodyDiffOptions(double linearTolerance_, double angularTolerance_, bool checkOrientation_, bool compareEdges_,
                    bool sameLoopsOnly_, bool optimise_, bool toleranceFaceDiff_, double minCommonAreaRatio_);

    double linearTolerance = 1e-4;
    double angularTolerance = 1e-9;
    bool checkOrientation = true;
    bool compareEdges = false;
    bool sameLoopsOnly = false;
    bool toleranceFaceDiff = false;
    bool mergeSplitFaces = false;
    bool optimise = false;
    double minCommonAreaRatio = -1.0;
};

// The record every stage reads; made with the defaults on the first call.
BodyDiffOptions& GetBodyDiffOptions();

// Writes the eight values into the record; mergeSplitFaces keeps its value. Note the order of
// the third to fifth arguments: orientation, same loops only, compare edges. Nothing is
// validated. Always true.
bool BodyDiffSetOptions(double linearTolerance, double angularTolerance, bool checkOrientation, bool sameLoopsOnly,
                        bool compareEdges, bool optimise, bool toleranceFaceDiff, double minCommonAreaRatio);

// Puts the callback into the layer's single progress slot (null empties it). Always true.
bool BodyDiffSetProgressCallback(MILProgressCallback callback);

// Progress events ("BDiff" table) and error codes ("BDF" table). The values are fixed: they do
// not depend on what else a program registers, or in which order.
enum BDiffEvent : int {
    BDIFF_NUM_BOX_CLASHING_FACE_PAIRS = 100,
    BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_GEOMETRY_COMPARISON = 101,
    BDIFF_NUM_GEOMETRY_MATCHING_FACE_PAIRS = 102,
    BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_INTERACTION_TYPE = 103,
    BDIFF_NUM_BOX_CLASHING_STAGE1_CALLBACKS = 104,
    BDIFF_BOX_CLASHING_STAGE1_CALLBACK = 105,
    BDIFF_BOX_CLASHING_STAGE1_OVER = 106,
    BDIFF_NUM_BOX_CLASHING_STAGE2_CALLBACKS = 107,
    BDIFF_BOX_CLASHING_STAGE2_CALLBACK = 108,
    BDIFF_BOX_CLASHING_STAGE2_OVER = 109,
    BDIFF_NUM_BOX_CLASHING_STAGE3_CALLBACKS = 110,
    BDIFF_BOX_CLASHING_STAGE3_CALLBACK = 111,
    BDIFF_BOX_CLASHING_STAGE3_OVER = 112,
};
constexpr int BDIFF_EVENT_COUNT = 13;

constexpr int BDF_ERROR_exception = 200;
constexpr int BDF_ERROR_general_error = 201;
constexpr int BDF_ERROR_COUNT = 2;

// The two tables as registered with the layer's error registry, "BDiff" before "BDF"; the
// registry's lookups (MILErrorText, Outcome) name their entries under the codes above.
const MILErrorModule& BodyDiffEventModule();
const MILErrorModule& BodyDiffErrorModule();

// Sends the event through the progress slot; true to go on (the answer's low byte is not 0, or
// no callback is installed).
bool BodyDiffReportProgress(BDiffEvent event, int value);

// "2.0.2" copied as strncpy does: at most length characters, the terminator only when the
// text is shorter than length. A null buffer or a length of 0 or less gives the outcome of
// BDF_ERROR_general_error and writes nothing.
Outcome BdfGetVersion(char* buffer, int length);
