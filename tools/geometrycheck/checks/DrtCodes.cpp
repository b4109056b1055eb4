/*
 * Defines the error and phase tables and registers each as its own module, through which a local
 * enum value becomes a registry-wide code. Rows must stay in the order of the enums in DrtCodes.h,
 * and a null pair ends each table.
 */
#include "tools/geometrycheck/checks/DrtCodes.h"

namespace {

const MILErrorEntry kDrtErrors[] = {
    {"Drt_ERROR_exception", "Drt_ERROR_exception"},
    {"Drt_ERROR_initialize_failed", "Drt_ERROR_initialize_failed"},
    {"Drt_ERROR_invalid_part", "Drt_ERROR_invalid_part"},
    {"Drt_ERROR_user_abort", "Drt_ERROR_user_abort"},
    {nullptr, nullptr},
};

// The row index is the local code: DRT_PRE_SHORT_EDGE_ANALYSIS is 3 and stands fourth, so a phase
// added here needs its enum value at the same place.
const MILErrorEntry kDrtPhases[] = {
    {"DRT_START", ""},
    {"DRT_PRE_SLIVER_ANALYSIS", ""},
    {"DRT_POST_SLIVER_ANALYSIS", ""},
    {"DRT_PRE_SHORT_EDGE_ANALYSIS", ""},
    {"DRT_POST_SHORT_EDGE_ANALYSIS", ""},
    {"DRT_PRE_SKEW_VERTEX_ANGLE_ANALYSIS", ""},
    {"DRT_POST_SKEW_VERTEX_ANGLE_ANALYSIS", ""},
    {"DRT_PRE_SMALL_FACE_ANALYSIS", ""},
    {"DRT_POST_SMALL_FACE_ANALYSIS", ""},
    {"DRT_PRE_SKEW_EDGE_ANGLE_ANALYSIS", ""},
    {"DRT_POST_SKEW_EDGE_ANGLE_ANALYSIS", ""},
    {"DRT_PRE_DISCONTINUOUS_FACE_ANALYSIS", ""},
    {"DRT_POST_DISCONTINUOUS_FACE_ANALYSIS", ""},
    {"DRT_PRE_DISCONTINUOUS_EDGE_ANALYSIS", ""},
    {"DRT_POST_DISCONTINUOUS_EDGE_ANALYSIS", ""},
    {"DRT_END", "sixteen"},
    {nullptr, nullptr},
};

// Registered at load, the error table first (definition order within this file).
MILErrorModule g_drtErrors("DRT", kDrtErrors);
MILErrorModule g_drtPhases("DRT", kDrtPhases);

}  // namespace

const MILErrorModule& DrtErrorModule() { return g_drtErrors; }
const MILErrorModule& DrtPhaseModule() { return g_drtPhases; }
// Needs g_drtErrors constructed, so a static initialiser in another source file must not call it.
int DrtErrorCode(int local) { return g_drtErrors.Code(local); }
int DrtPhaseCode(int local) { return g_drtPhases.Code(local); }
