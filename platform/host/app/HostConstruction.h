// Construction items of a document (IDocumentConstruction) and the application's construction
// requests (IApplicationConstruction): docs/host.md, "Construction items". The items live with
// the document for its life and are not written to the model file.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/host/IDocumentConstruction.h"

namespace halvory::host {

class HostDocument;
class HostConstructionItem;

struct DocumentConstructionState {
  // Oldest first; the newest is the last.
  std::vector<com::ComPtr<HostConstructionItem>> items;
  HostConstructionItem* open3DSketch = nullptr;
  HostConstructionItem* openSketch = nullptr;
  long sketchNumber = 0;
  long planeNumber = 0;
  bool addToDatabase = true;
};

// Answers IDocumentConstruction for `doc` (a new reference in *ppv); false for any other id.
bool QueryDocumentConstruction(HostDocument* doc, REFIID riid, void** ppv);
// A closing document's items stop answering; nothing is released twice.
void DetachConstructionItems(HostDocument* doc);

}  // namespace halvory::host
