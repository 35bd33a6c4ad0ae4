// A result as the 24-bit bitmap the window saves (pictures::WriteBmp24's bytes exactly).
#pragma once

#include "ResultWriter.h"

#include <vector>

namespace cli {

class BmpResultWriter : public ResultWriter {
public:
    // See MakeResultWriter.
    BmpResultWriter(int fd, bool positioned, int width, int height);

    bool Start() override;
    bool WriteRow(const std::uint32_t* colours) override;
    bool Finish() override;

private:
    int fd_;
    bool positioned_;
    int width_;
    int height_;
    std::size_t stride_;
    int nextRow_ = 0;
    // Positioned: rows collect in a block laid out as in the file (its bottom row first) and
    // go out in one write when the block is full. blockRows_ rows make about a megabyte.
    int blockRows_ = 1;
    std::vector<unsigned char> block_;
    // In order: the rows as one bit per pixel (set for white), top row first.
    std::size_t bitStride_ = 0;
    std::vector<unsigned char> bits_;
};

} // namespace cli
