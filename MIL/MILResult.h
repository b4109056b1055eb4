#pragma once

// The status record every call of the modelling layer answers instead of throwing. A record
// whose value is a handle owns the handle's reference; copying the value out gives a counted
// copy, so the record and the caller each release their own.

enum {
    MIL_STATUS_OK = 0,
    MIL_STATUS_API_FAILURE = 1,  // a host call failed
    MIL_STATUS_NULL_ENTITY = 2,  // the handle was null
    MIL_STATUS_WRONG_KIND = 3,   // the entity is not of the kind the operation needs
};

template <class T>
struct MILResult {
    int status = MIL_STATUS_OK;
    T value{};

    bool ok() const { return status == MIL_STATUS_OK; }
};
