// cvhost: the stand-in host on the command line.
#include <iostream>

#include "apps/cvhost/ScriptRunner.h"

int main(int argc, char** argv) { return halvory::cvhost::RunCvhost(argc, argv, std::cout, std::cerr); }

#if defined(__SANITIZE_ADDRESS__)
// Mesa keeps a buffer of its immediate-mode drawing for good once an add-in has drawn into a
// view; it is Mesa's, not the host's.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libOSMesa.so\n";
}
#endif
