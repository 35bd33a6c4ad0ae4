/*
 * Keeps a pane's pixels in a reference-counted surface that may be absent. Reading and writing
 * both go through Make, and writing also splits off a private copy when the surface is shared. The
 * blank flag lets Clear skip a fill that would change nothing.
 */
#include "PaneImage.h"

#include <algorithm>

namespace app {

PaneImage::PaneImage(platform::Color background)
    : background_(background & 0xFFFFFFu) { }

std::int64_t PaneImage::Pixel(int x, int y) const {
    if (surface_)
        return surface_->GetPixel(x, y);
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return -1;
    return background_;
}

void PaneImage::Make() const {
    if (surface_)
        return;
    auto made = std::make_shared<platform::Surface>();
    made->Resize(width_, height_, background_);
    surface_ = std::move(made);
    blank_ = true;
}

const platform::Surface& PaneImage::Read() const {
    Make();
    return *surface_;
}

platform::Surface& PaneImage::Edit() {
    Make();
    // A count above 1 means another image or a snapshot holds these pixels, and they must not
    // change under it.
    if (surface_.use_count() > 1)
        surface_ = std::make_shared<platform::Surface>(*surface_);
    blank_ = false;
    return *surface_;
}

void PaneImage::Drop() {
    if (!surface_)
        return;
    // The size is saved before the reset, since from then on Width() and Height() read these
    // fields.
    width_ = surface_->Width();
    height_ = surface_->Height();
    surface_.reset();
}

void PaneImage::Clear() {
    if (surface_ && surface_.use_count() == 1) {
        if (!blank_)
            surface_->Clear(background_);
        blank_ = true;
    } else {
        Drop();
    }
}

void PaneImage::ClearAtSize(int width, int height) {
    surface_.reset();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

void PaneImage::ResizeKeep(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (!surface_) {
        width_ = width;
        height_ = height;
        return;
    }
    Edit().ResizeKeep(width, height, background_);
}

void PaneImage::Take(platform::Surface&& surface, bool blank) {
    surface_ = std::make_shared<platform::Surface>(std::move(surface));
    blank_ = blank;
}

void PaneImage::Share(const PaneImage& other) {
    // Without memory, other stands for its own background; share that only when it is ours.
    if (!other.surface_ && other.background_ != background_)
        other.Make();
    surface_ = other.surface_;
    // Memory that is blank in the other's colour is not blank in ours, and a later Clear must then
    // fill it.
    blank_ = other.blank_ && other.background_ == background_;
    width_ = other.Width();
    height_ = other.Height();
}

} // namespace app
