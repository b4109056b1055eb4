// An assembly saved under a part's extension (IModelDoc2::SaveAs4): a new part file holding
// the solids of the assembly's shown, unsuppressed components where the assembly places them,
// each body made by an "Imported" feature of its own. The assembly keeps its own file, path
// and title.
#pragma once

#include <string>

#include "platform/host/app/DocumentFile.h"

namespace halvory::host {

class HostDocument;

FileResult WriteAssemblyAsPart(HostDocument& assembly, const std::string& target);

}  // namespace halvory::host
