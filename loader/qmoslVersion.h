// Product versions of the host program and of the loader, read at start-up and compared.
#pragma once

#include <string>

// The "ProductVersion" text of a file's version data; empty without version data or without
// a translation table.
std::string ReadProductVersion(const std::string& file);
// Compares the parts (split at '.' and ',') of the host's text with the loader's at the same
// places, as decimal numbers (a missing part counts as 0): -1 when the host's is smaller, 1
// when larger, 0 when every compared part is equal.
int CompareProductVersions(const std::string& host, const std::string& loader);
