// A result as a JPEG file, encoded by the converter's own encoder from the rows a bitmap of
// the result would hold: the bytes the window's JPEG save makes, at the same quality.
#pragma once

#include "ResultWriter.h"

#include "JpegEncoder.h"

#include <vector>

namespace cli {

class JpegResultWriter : public ResultWriter {
public:
    JpegResultWriter(int fd, int width, int height, int quality);

    bool Start() override;
    bool WriteRow(const std::uint32_t* colours) override;
    bool Finish() override;

private:
    bool Check(int code);

    int fd_;
    int width_;
    int height_;
    int quality_;
    quilmarrow::JpegEncoder encoder_;
    std::vector<unsigned char> row_; // B, G, R per pixel
};

} // namespace cli
