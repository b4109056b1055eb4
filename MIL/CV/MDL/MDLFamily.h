#pragma once

// Steps every host wrapper method shares: a null handle and a failing host request are
// reported once through the layer's error callback and leave their status in the result, with
// the value still at its default.

#include <cstdint>
#include <cstring>

#include "MIL/MILError.h"
#include "MIL/MILOption.h"
#include "MIL/MILResult.h"
#include "MIL/mil_transform.h"

// Values the host answers for a curve evaluation: the point, the first derivative and the
// curvature.
inline constexpr int kEvaluateValues = 7;

template <class T>
MILResult<T>& MDLNullEntity(MILResult<T>& result, const char* file, int line)
{
    MILReportNullEntity(file, line);
    result.status = MIL_STATUS_NULL_ENTITY;
    return result;
}

template <class T>
MILResult<T>& MDLApiFailure(MILResult<T>& result, const char* text, const char* file, int line)
{
    MILReportFailure(text, file, line);
    result.status = MIL_STATUS_API_FAILURE;
    return result;
}

#define MDL_NULL_ENTITY(result) MDLNullEntity(result, __FILE__, __LINE__)
#define MDL_API_FAILURE(result, text) MDLApiFailure(result, text, __FILE__, __LINE__)

// Switch 3: keep the host's orientation of curves, surfaces and co-edges.
inline bool MDLKeepsHostOrientation()
{
    bool keep = true;
    MILGetOption(3, keep);
    return keep;
}

// The two 32-bit integers the host packs into the 8 bytes of one double: low half first.
inline void MDLUnpackInts(double packed, int& low, int& high)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &packed, sizeof bits);
    low = static_cast<int>(static_cast<std::uint32_t>(bits & 0xffffffffu));
    high = static_cast<int>(static_cast<std::uint32_t>(bits >> 32));
}

// The 16 values the host takes for a transform: the nine entries of the affine part in their
// stored order, the translation, the scale (1.0 for a null transform) and three zeros.
inline void MDLTransformData(const mil_transform* transform, double data[16])
{
    const mil_transform t = mil_transform::copy(transform);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) data[3 * r + c] = t.get_matrix().m[r][c];
    data[9] = t.get_translation().x;
    data[10] = t.get_translation().y;
    data[11] = t.get_translation().z;
    data[12] = transform ? t.get_scale() : 1.0;
    data[13] = data[14] = data[15] = 0.0;
}
