#pragma once

// Steps every host wrapper method shares: a null handle and a failing host request are
// reported once through the layer's error callback and leave their status in the result, with
// the value still at its default.

#include <cstdint>
#include <cstring>

#include "MIL/MILError.h"
#include "MIL/MILOption.h"
#include "MIL/MILResult.h"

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
