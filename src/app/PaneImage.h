// The pixels of a picture pane, whose memory is made only when it is needed. A big picture
// costs as much to fill or copy as to decode, so:
//   - a cleared image holds no memory: it reads, paints and saves as its background colour,
//     and is made (filled with that colour) the first time its raw pixels are asked for;
//   - two images may share one memory (the source pane and the hidden full-size original
//     after an open): neither writes it while it is shared, and the first to be written
//     takes a copy of its own.
// Sizes are whole pixels, never negative. Pixels are 0x00BBGGRR, as in Surface.
#pragma once

#include "Color.h"
#include "Surface.h"

#include <cstdint>
#include <memory>

namespace app {

class PaneImage {
public:
    // background: the colour a cleared image holds, as a pixel value (no system colour).
    explicit PaneImage(platform::Color background);

    int Width() const { return surface_ ? surface_->Width() : width_; }
    int Height() const { return surface_ ? surface_->Height() : height_; }
    platform::Color Background() const { return background_; }

    // The colour at (x, y), or -1 outside the image.
    std::int64_t Pixel(int x, int y) const;

    // The memory, or null while the image is cleared without any: for painting, which then
    // fills with Background() instead. The pointer is valid until the image next changes.
    const platform::Surface* Memory() const { return surface_.get(); }
    // The whole image to read, made first when it holds no memory.
    const platform::Surface& Read() const;
    // The whole image to write into, made first when it holds no memory and copied first
    // when it shares its memory. Valid until the image next changes otherwise.
    platform::Surface& Edit();

    // Every pixel the background. Memory of its own is filled where it is (a run that
    // clears and draws again keeps its pages), unless it holds nothing but the background
    // since it was made or last cleared; shared memory is let go.
    void Clear();
    // A new size, every pixel the background, holding no memory.
    void ClearAtSize(int width, int height);
    // A new size keeping the top-left content; new pixels take the background.
    void ResizeKeep(int width, int height);
    // surface becomes the image, its size and memory taken over without a copy. blank: every
    // pixel of surface is Background(), as in memory made for a cleared image.
    void Take(platform::Surface&& surface, bool blank = false);
    // The same pixels as other, in the same memory (none while other holds none).
    void Share(const PaneImage& other);
    // The memory, or null while the image holds none, shared: while it is held the image
    // counts as shared, so its writers first take a copy of their own and never change it.
    std::shared_ptr<const platform::Surface> SharedMemory() const { return surface_; }
    // Whether the image has memory that is its alone: Edit() then neither makes nor copies it.
    bool OwnsMemory() const { return surface_ && surface_.use_count() == 1; }
    // Whether this image and other show one memory.
    bool SharesWith(const PaneImage& other) const { return surface_ && surface_ == other.surface_; }

private:
    // Makes the memory, filled with the background, when there is none.
    void Make() const;

    // Lets go of the memory, keeping the size.
    void Drop();

    platform::Color background_;
    // The size while there is no memory; with memory, the surface's own.
    int width_ = 0;
    int height_ = 0;
    // Null while the image holds no memory. Made lazily by Read(), hence mutable.
    mutable std::shared_ptr<platform::Surface> surface_;
    // The memory holds the background everywhere: made so, or cleared, and not handed out to
    // write into since.
    mutable bool blank_ = false;
};

} // namespace app
