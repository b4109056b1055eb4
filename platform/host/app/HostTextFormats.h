// The documents' text formats (IModelDocTextFormats, ITextFormat): one per kind of annotation
// text, kept with the other options of the document and in its file.
#pragma once

#include "platform/com/ComBase.h"

namespace halvory::host {

class HostDocument;
struct TextFormatRecord;

// Kinds of text format a document keeps: 0 to kTextFormatKinds - 1.
constexpr long kTextFormatKinds = 9;

// Why a text format cannot be kept (a text naming the value out of range), or null when it can.
const char* TextFormatProblem(const TextFormatRecord& format);

// Answers IModelDocTextFormats for `doc` (a new reference in *ppv); false for any other id.
bool QueryDocumentTextFormats(HostDocument* doc, REFIID riid, void** ppv);

}  // namespace halvory::host
