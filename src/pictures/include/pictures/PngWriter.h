// Writing a picture as a PNG file, row by row, with libpng: a black and white picture (a
// sketch's result) in one bit per pixel, which loses nothing, through a palette of two entries
// (index 0 the ink, index 1 the white paper, which a tRNS chunk may make transparent); or any
// picture in 8-bit R, G, B. Both record their resolution in a pHYs chunk.
#pragma once

#include "pictures/DrawingStyle.h"
#include "pictures/RowWriter.h"

#include <memory>

namespace pictures {

enum class PngPixels {
    BlackAndWhite, // every colour Black or White; one bit a pixel, a two-colour palette
    Colour, // 24 bits a pixel; the style's ink and transparency do not apply
};

class PngRowWriter final : public RowWriter {
public:
    PngRowWriter(int fd, int width, int height, PngPixels pixels, const DrawingStyle& style = {});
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
