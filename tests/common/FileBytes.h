// Whole-file reads and writes for tests, byte for byte (no line-ending translation).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

inline void WriteFileBytes(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace test_support
