#pragma once

// The host application record of the layer. The first record made while the process-wide
// application is null hands over the pointer it was given (one reference, released by
// MILReleaseHostApplication) and the host's major version.

#include "platform/host/ICorvane.h"

class MILHostApplication {
public:
    // Stores the pointer without a reference of its own and reads the host's major version:
    // the leading digits of the revision text's first two characters (0 when the text has
    // fewer than two).
    explicit MILHostApplication(ICorvane* application);

    ICorvane* application = nullptr;
    int majorVersion = 0;
};

// The leading digits of a revision text's first two characters; 0 for a missing text or one
// shorter than two characters.
int MILRevisionMajorVersion(BSTR revision);

// Releases the process-wide application once and forgets it; the major version stays.
void MILReleaseHostApplication();
ICorvane* MILGetHostApplication();
int MILGetHostMajorVersion();
