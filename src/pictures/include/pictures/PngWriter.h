// Writing a picture as a PNG file, row by row, with libpng: a black and white picture (a
// sketch's result) in one bit per pixel, grey (0 black, 1 white), which loses nothing; or any
// picture in 8-bit R, G, B.
#pragma once

#include "pictures/RowWriter.h"

#include <memory>

namespace pictures {

enum class PngPixels {
    BlackAndWhite, // every colour Black or White; one bit a pixel
    Colour, // 24 bits a pixel
};

class PngRowWriter final : public RowWriter {
public:
    PngRowWriter(int fd, int width, int height, PngPixels pixels);
    ~PngRowWriter() override;

    bool Start() override;
    bool WriteRow(const std::uint32_t* colours) override;
    bool Finish() override;

    struct State;

private:
    // Fails with the reason libpng or the writing gave.
    bool EncoderFailure();

    std::unique_ptr<State> state_;
};

} // namespace pictures
