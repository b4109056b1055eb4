// Reading back the text files the kernel's dumps write.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace halvory::test {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace halvory::test
