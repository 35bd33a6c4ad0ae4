/*
 * Aborts the fuzz run when a load result breaks the loader's promise, taking the failure case
 * first.
 */
#include "FuzzPictureChecks.h"

#include "FuzzCheck.h"

#include <cstdint>

namespace fuzz {

void CheckLoadedPicture(const pictures::PictureResult& result) {
    if (!result.Ok()) {
        FUZZ_CHECK(!result.Message.empty());
        FUZZ_CHECK(result.Image.Width() == 0 && result.Image.Height() == 0);
        return;
    }
    FUZZ_CHECK(result.Message.empty());
    const int width = result.Image.Width();
    const int height = result.Image.Height();
    FUZZ_CHECK(width > 0 && height > 0);
    FUZZ_CHECK(width <= pictures::MaxPictureSide && height <= pictures::MaxPictureSide);
    const std::uint32_t* bits = result.Image.Bits();
    // Widening before the multiplication keeps the pixel count from overflowing int; the pixels
    // are walked as one unbroken block.
    for (std::int64_t i = 0; i < std::int64_t { width } * height; ++i)
        FUZZ_CHECK((bits[i] & 0xFF000000u) == 0);
}

} // namespace fuzz
