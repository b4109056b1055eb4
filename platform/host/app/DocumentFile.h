// The host's own model files (.crvprt, .crvasm, .crvdrw): one versioned JSON document each,
// schema in docs/host.md. Reading is all or nothing; writing goes through a temporary file
// renamed over the target.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/host/app/DocumentModel.h"

namespace halvory::host {

// ASCII lower case, for the case-blind comparisons of names and extensions.
inline std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Current file format version; files of a newer version are refused.
constexpr int kDocumentFileVersion = 1;

struct FileResult {
  bool ok = false;
  long error = kFileErrorNone;  // FileError bits
  std::string message;          // names the file and the place of the fault
};

// Document type of a host file extension (".crvprt" ...; case ignored), kDocNone otherwise.
DocumentType DocumentTypeOfExtension(const std::string& path);
// True for the exchange formats opened as imported parts (.step/.stp/.iges/.igs/.brep/.stl).
bool IsImportExtension(const std::string& path);

// Parses a model file into `model`; on failure `model` is untouched.
FileResult ReadDocumentFile(const std::string& path, DocumentModel& model);
// Parses JSON text (`name` is used in messages).
FileResult ParseDocumentText(const std::string& text, const std::string& name,
                             DocumentModel& model);
std::string FormatDocumentText(const DocumentModel& model);
// Writes atomically: a temporary file in the target's folder, flushed, then renamed over the
// target. On failure the target is as it was.
FileResult WriteDocumentFile(const std::string& path, const DocumentModel& model);

}  // namespace halvory::host
