/*
 * Captures an image's shared memory, size and background in the constructor, and fills a surface
 * of its own on demand when there was no memory to share.
 */
#include "PaneSnapshot.h"

#include "PaneImage.h"

namespace app {

PaneSnapshot::PaneSnapshot(const PaneImage& image)
    : memory_(image.SharedMemory())
    , width_(image.Width())
    , height_(image.Height())
    , background_(image.Background()) { }

const platform::Surface& PaneSnapshot::Pixels() {
    if (!memory_) {
        auto made = std::make_shared<platform::Surface>();
        made->Resize(width_, height_, background_);
        memory_ = std::move(made);
    }
    return *memory_;
}

} // namespace app
