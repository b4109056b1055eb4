#pragma once

// Small helpers of the modeller's source files: wrapping host answers and laying the layer's
// points and vectors out as the host's arrays of three doubles.

#include "MIL/mil_vector.h"

// Wraps a host object handed out with one reference, giving that reference back.
template <class H, class I>
H Adopt(I* object)
{
    H handle(object);
    if (object) object->Release();
    return handle;
}

inline void Xyz(const mil_vector& v, double out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

inline void Xyz(const mil_position& p, double out[3])
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}
