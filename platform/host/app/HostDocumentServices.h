// The further document requests of IModelDocServices (lights, dependency count, summary
// texts, the option object, display refresh). A document answers them through a small object
// it hands out on QueryInterface; the state they change lives with the document.
#pragma once

#include <array>
#include <map>

#include "platform/host/IModelDocServices.h"

namespace halvory::host {

class HostDocument;

// Kept by each document for its life (not stored in the model file; the lights are the
// scene folder's features and are).
struct DocumentServicesState {
  bool option = false;
  // The services object and the option object while anybody holds them (they hold the
  // document; these do not hold them): asking again while one lives hands out the same one.
  IModelDocServices* services = nullptr;
  IDocumentOptions* options = nullptr;
};

// Answers IModelDocServices for `doc` (a new reference in *ppv); false for any other id.
bool QueryDocumentServices(HostDocument* doc, REFIID riid, void** ppv);

}  // namespace halvory::host
