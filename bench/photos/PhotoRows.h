// The benchmarks' photo-like picture, a row at a time: smooth colour gradients with noise on
// top, as in a photograph. The same pixels for the same size every time.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

class PhotoRows {
public:
    PhotoRows(int width, int height);

    // The next row, top row first, as R, G, B bytes: 3 * width of them at rgb.
    void Next(unsigned char* rgb);

private:
    int width_;
    int height_;
    int y_ = 0;
    std::uint32_t noise_ = 12345;
    // sin(a + b) and cos(a - b) from per-column and per-row tables.
    std::vector<double> sin6u_, cos6u_, sin3u_, cos3u_;
};

} // namespace bench
