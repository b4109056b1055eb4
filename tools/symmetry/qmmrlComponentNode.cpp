/*
 * Keeps one counted component reference; Attach counts the new one before releasing the old.
 */
#include "tools/symmetry/qmmrlComponentNode.h"

#include "platform/host/IComponent2.h"

COMPONENTNODE::~COMPONENTNODE() {
  if (component) component->Release();
}

void COMPONENTNODE::Attach(IComponent2* c) {
  if (c) c->AddRef();
  if (component) component->Release();
  component = c;
}
