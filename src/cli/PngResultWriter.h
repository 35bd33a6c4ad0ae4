// A result as a PNG file of one bit per pixel, grey (0 black, 1 white): a sketch holds only
// black and white, so nothing is lost. Encoded with libpng.
#pragma once

#include "ResultWriter.h"

#include <vector>

namespace cli {

class PngResultWriter : public ResultWriter {
public:
    PngResultWriter(int fd, int width, int height);
    ~PngResultWriter() override;

    bool Start() override;
    bool WriteRow(const std::uint32_t* colours) override;
    bool Finish() override;

    struct State;

private:
    // Fails with the reason libpng or the writing gave.
    bool EncoderFailure();

    std::unique_ptr<State> state_;
};

} // namespace cli
