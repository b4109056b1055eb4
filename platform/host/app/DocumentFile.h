// The host's own model files (.crvprt, .crvasm, .crvdrw): one versioned JSON document each,
// schema in docs/host.md. Reading is all or nothing; writing goes through a temporary file
// renamed over the target.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/host/app/DocumentModel.h"

namespace halvory::host {

// ASCII lower case, for the case-blind comparisons of names and extensions.
inline std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Current file format version; files of a newer version are refused.
constexpr int kDocumentFileVersion = 1;

// Limits a file is held to before it is read (docs/host.md, "Files").
constexpr long long kMaxDocumentFileBytes = 512LL << 20;
constexpr long long kMaxImportFileBytes = 1LL << 30;
constexpr long long kMaxAttachmentBytes = 128LL << 20;
// JSON arrays and objects inside one another, and features (sub-features) and components
// (children) inside one another.
constexpr int kMaxJsonNesting = 256;
constexpr int kMaxTreeNesting = 100;

struct FileResult {
  bool ok = false;
  long error = kFileErrorNone;  // FileError bits
  std::string message;          // names the file and the place of the fault
};

// Document type of a host file extension (".crvprt" ...; case ignored), kDocNone otherwise.
DocumentType DocumentTypeOfExtension(const std::string& path);
// True for the exchange formats opened as imported parts (.step/.stp/.iges/.igs/.brep/.stl).
bool IsImportExtension(const std::string& path);

// Reads a whole file that must be a regular file (after links) of at most maxBytes; anything
// else (folder, device, pipe, socket, a larger file) is refused before a byte is read.
// kFileNotFound when nothing is at the path, kFileBadFormat otherwise.
FileResult ReadRegularFile(const std::string& path, long long maxBytes, std::string& content);
// The same checks without reading.
FileResult CheckRegularFile(const std::string& path, long long maxBytes);

// True when both paths name the same file as the file system sees it (same file after links;
// spelling and case as the file system compares them); paths of files that do not exist are
// compared as written, after normalisation.
bool SameFile(const std::string& a, const std::string& b);
// The file a save to `path` writes: the final target when `path` is a symbolic link (a save
// keeps the link), else `path` itself.
std::string SaveTarget(const std::string& path);

// Parses a model file into `model`; on failure `model` is untouched.
FileResult ReadDocumentFile(const std::string& path, DocumentModel& model);
// Parses JSON text (`name` is used in messages).
FileResult ParseDocumentText(const std::string& text, const std::string& name,
                             DocumentModel& model);
std::string FormatDocumentText(const DocumentModel& model);
// Writes atomically: a temporary file in the target's folder, flushed, then renamed over the
// target. On failure the target is as it was.
FileResult WriteDocumentFile(const std::string& path, const DocumentModel& model);
// Writes any text the same way.
FileResult WriteFileText(const std::string& path, const std::string& text);

// Sheet-format files (".crvdrt"): the paper, border and title block of a drawing sheet
// (docs/host.md, "Files"). Reading is all or nothing; on failure `format` is untouched.
constexpr long long kMaxSheetFormatFileBytes = 1LL << 20;
FileResult ReadSheetFormatFile(const std::string& path, SheetFormatRecord& format);
FileResult WriteSheetFormatFile(const std::string& path, const SheetFormatRecord& format);
// The host's standard sheet formats, each named as its file ("a3 - iso", ...), in millimetres
// of the standard papers (SheetFormats.cpp).
std::vector<SheetFormatRecord> StandardSheetFormats();

}  // namespace halvory::host
