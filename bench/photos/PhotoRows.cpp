/*
 * Computes a synthetic RGB picture from top to bottom. The constructor tabulates the column sines
 * and cosines, and each Next combines them with four values for its row, so no pixel needs a
 * trigonometric call. The row counter and noise state carry over between calls, so a row depends
 * on those before it.
 */
#include "PhotoRows.h"

#include <cmath>

namespace bench {

PhotoRows::PhotoRows(int width, int height)
    : width_(width)
    , height_(height)
    , sin6u_(width)
    , cos6u_(width)
    , sin3u_(width)
    , cos3u_(width) {
    for (int x = 0; x < width; ++x) {
        const double u = static_cast<double>(x) / width;
        sin6u_[x] = std::sin(6.0 * u);
        cos6u_[x] = std::cos(6.0 * u);
        sin3u_[x] = std::sin(3.0 * u);
        cos3u_[x] = std::cos(3.0 * u);
    }
}

void PhotoRows::Next(unsigned char* rgb) {
    // Xorshift step: a nonzero state never becomes zero. The remainder 0 to 24 is shifted to -12
    // to 12.
    auto noise = [this] {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        return static_cast<int>(noise_ % 25) - 12;
    };
    // Noise can push blue out of range: 0 - 12 becomes 0, and 254 + 12 = 266 becomes 255.
    auto clamp = [](int c) { return static_cast<unsigned char>(c < 0 ? 0 : c > 255 ? 255 : c); };
    const double v = static_cast<double>(y_) / height_;
    const double sin2v = std::sin(2.0 * v), cos2v = std::cos(2.0 * v);
    const double sin4v = std::sin(4.0 * v), cos4v = std::cos(4.0 * v);
    for (int x = 0; x < width_; ++x) {
        const double u = static_cast<double>(x) / width_;
        const int r = static_cast<int>(128 + 100 * (sin6u_[x] * cos2v + cos6u_[x] * sin2v)) + noise();
        const int g = static_cast<int>(128 + 90 * (cos4v * cos3u_[x] + sin4v * sin3u_[x])) + noise();
        const int b = static_cast<int>(255 * u * v) + noise();
        rgb[3 * x] = clamp(r);
        rgb[3 * x + 1] = clamp(g);
        rgb[3 * x + 2] = clamp(b);
    }
    ++y_;
}

} // namespace bench
