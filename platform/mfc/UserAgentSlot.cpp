// The one place in the process that holds the current user agent. It is built as a small
// shared library so that every deliverable (each linking its own copy of the class library)
// and the program that loads them ask the same agent.
#define HALVORY_SLOT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void* g_agent = nullptr;
}

HALVORY_SLOT_EXPORT void* halvory_current_user_agent() { return g_agent; }

HALVORY_SLOT_EXPORT void* halvory_set_user_agent(void* agent) {
  void* previous = g_agent;
  g_agent = agent;
  return previous;
}
