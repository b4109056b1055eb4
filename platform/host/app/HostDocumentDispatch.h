// A document's IDispatch, as the host's events hand documents out (application event 2). It
// has no members of its own: every other interface id is the document's.
#pragma once

#include "platform/com/ComBase.h"

namespace halvory::host {

class HostDocument;

// Answers IDispatch for `doc` (a new reference in *ppv); false for any other id.
bool QueryDocumentDispatch(HostDocument* doc, REFIID riid, void** ppv);

}  // namespace halvory::host
