#pragma once

// The two code tables of the geometry checks, both registered under the module name "DRT": the
// error codes the checks answer and the phase codes of their progress notifications.

#include "MIL/MILError.h"

enum DrtErrorLocal {
    Drt_ERROR_exception = 0,
    Drt_ERROR_initialize_failed = 1,
    Drt_ERROR_invalid_part = 2,
    Drt_ERROR_user_abort = 3,
};

enum DrtPhaseLocal {
    DRT_START = 0,
    DRT_PRE_SLIVER_ANALYSIS,
    DRT_POST_SLIVER_ANALYSIS,
    DRT_PRE_SHORT_EDGE_ANALYSIS,
    DRT_POST_SHORT_EDGE_ANALYSIS,
    DRT_PRE_SKEW_VERTEX_ANGLE_ANALYSIS,
    DRT_POST_SKEW_VERTEX_ANGLE_ANALYSIS,
    DRT_PRE_SMALL_FACE_ANALYSIS,
    DRT_POST_SMALL_FACE_ANALYSIS,
    DRT_PRE_SKEW_EDGE_ANGLE_ANALYSIS,
    DRT_POST_SKEW_EDGE_ANGLE_ANALYSIS,
    DRT_PRE_DISCONTINUOUS_FACE_ANALYSIS,
    DRT_POST_DISCONTINUOUS_FACE_ANALYSIS,
    DRT_PRE_DISCONTINUOUS_EDGE_ANALYSIS,
    DRT_POST_DISCONTINUOUS_EDGE_ANALYSIS,
    DRT_END,
};

const MILErrorModule& DrtErrorModule();
const MILErrorModule& DrtPhaseModule();
// Registry-wide codes of the two tables.
int DrtErrorCode(int local);
int DrtPhaseCode(int local);
