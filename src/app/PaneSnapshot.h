// What a pane's image holds at one moment, for work on another thread (a save, a reduction):
// its memory held, so that the pane's later writes go to a copy of their own and these pixels
// stay as they were, or, while the image holds none, its size and background, made into pixels
// only by the work that reads them. Nothing in it refers to the pane.
#pragma once

#include "Color.h"
#include "Surface.h"

#include <memory>

namespace app {

class PaneImage;

class PaneSnapshot {
public:
    explicit PaneSnapshot(const PaneImage& image);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Whether the pixels exist already; if not, Pixels() makes them.
    bool HoldsMemory() const { return memory_ != nullptr; }
    // The pixels; for an image that held no memory, a surface of its background made at the
    // first call (its memory then belongs to the snapshot alone).
    const platform::Surface& Pixels();

private:
    std::shared_ptr<const platform::Surface> memory_;
    int width_ = 0;
    int height_ = 0;
    platform::Color background_ = 0;
};

} // namespace app
