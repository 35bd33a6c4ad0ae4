// A private scratch folder for fuzz targets whose code under test takes file paths: the
// input is written to a file there on every run. The folder lives in memory (/dev/shm) when
// that is available, so that millions of runs do not wear a disk, and is removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The scratch folder, created on first use; aborts when it cannot be created.
const std::string& ScratchFolder();

// ScratchFolder() + "/" + name.
std::string ScratchPath(const std::string& name);

// Replaces the file at path with exactly size bytes of data; aborts on failure, since a
// target cannot test anything without its input file.
void WriteScratchFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// The whole content of path; empty when it cannot be read.
std::string ReadScratchFile(const std::string& path);

} // namespace fuzz
