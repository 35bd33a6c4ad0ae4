#include "SurfaceSketchServices.h"

namespace cli {

SurfaceSketchServices::SurfaceSketchServices(
    const platform::Surface& source, platform::Surface& result, int effectIndex, platform::Color background)
    : source_(source)
    , result_(result)
    , effectIndex_(effectIndex)
    , background_(background) { }

SurfaceSketchServices::SurfaceSketchServices(
    platform::Surface& picture, int effectIndex, platform::Color background)
    : source_(picture)
    , result_(picture)
    , effectIndex_(effectIndex)
    , background_(background)
    , replace_(true) { }

platform::Size SurfaceSketchServices::SourceSize() {
    return { source_.Width(), source_.Height() };
}

std::int32_t SurfaceSketchServices::SourcePixel(int x, int y) {
    return static_cast<std::int32_t>(source_.GetPixel(x, y));
}

sketch::SourcePixels SurfaceSketchServices::SourceBuffer() {
    // The source never changes during a run, so one generation number serves.
    return { source_.Bits(), source_.Width(), source_.Height(), source_.Width(), 1 };
}

void SurfaceSketchServices::ClearResult() {
    if (replace_)
        return; // the engine writes every pixel over the picture
    // Sizing and filling in one pass: the result is touched once before the engine writes it.
    result_.Resize(source_.Width(), source_.Height(), background_);
}

void SurfaceSketchServices::SetResultPixel(int x, int y, platform::Color colour) {
    result_.SetPixel(x, y, colour);
}

sketch::ResultPixels SurfaceSketchServices::ResultBuffer() {
    return { result_.Bits(), result_.Width(), result_.Height(), result_.Width() };
}

void SurfaceSketchServices::SetProgressValue(int value) {
    if (progress_)
        progress_(value);
}

} // namespace cli
