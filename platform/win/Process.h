// Starting programs. A program gets its arguments as a vector, passed on exactly as given:
// there is no command line to split and no shell to interpret it.
#pragma once

#include <string>
#include <vector>

namespace halvory::platform {

// Starts argv[0] with the arguments argv[1..] and does not wait for it. argv[0] may be written
// with backslashes; a name ending in ".exe" that does not exist stands for the program without
// the extension. A name without a folder is looked for on PATH. The child inherits the
// environment and the current folder, but no open files other than the standard three.
// Returns the process id, or 0 with the reason in *error. The process is reaped when it ends.
int StartProcess(const std::vector<std::string>& argv, std::string* error = nullptr);

// Waits up to timeoutMs for a process started by StartProcess to end; true with its exit
// code (128 + the signal number when a signal ended it).
bool WaitForStartedProcess(int pid, int timeoutMs, int* exitCode = nullptr);

}  // namespace halvory::platform
