/*
 * Weighs a picture's size and memory need against limits: PictureRefusal compares the sides, then
 * the sum from PeakBytes, and words the refusal.
 */
#include "pictures/Limits.h"

#include "AvailableMemory.h"

namespace pictures {

PictureLimits CurrentPictureLimits() {
    PictureLimits limits;
    limits.AvailableBytes = platform::AvailableMemoryBytes();
    return limits;
}

std::uint64_t PeakBytes(const PictureFootprint& footprint) {
    // Widened before multiplying: 30000 x 30000 pixels take 3,600,000,000 bytes, more than a
    // 32-bit int holds. A transposed picture counts its surface twice, since the turned copy is
    // made while the first is still held: 4000 x 3000 takes 96,000,000 bytes instead of
    // 48,000,000.
    const std::uint64_t surface = std::uint64_t { 4 } * static_cast<std::uint64_t>(footprint.Width)
        * static_cast<std::uint64_t>(footprint.Height);
    return footprint.FileBytes + footprint.DecoderBytes + surface + (footprint.Transposed ? surface : 0);
}

std::optional<std::string> PictureRefusal(const PictureFootprint& footprint, const PictureLimits& limits) {
    if (footprint.Width > limits.MaxSide || footprint.Height > limits.MaxSide)
        return "The picture is " + std::to_string(footprint.Width) + " x " + std::to_string(footprint.Height)
            + " pixels; at most " + std::to_string(limits.MaxSide) + " on a side can be opened.";
    const std::uint64_t needed = PeakBytes(footprint);
    // With no figure for the available memory this test is skipped. The shift rounds that figure
    // down, so 100.5 MB reads as 100.
    if (limits.AvailableBytes && needed > *limits.AvailableBytes)
        return "There is not enough memory to open it (it needs about "
            + std::to_string(platform::MegabytesRoundedUp(needed)) + " MB; "
            + std::to_string(*limits.AvailableBytes >> 20) + " MB are available).";
    return std::nullopt;
}

std::string OutOfMemoryMessage(std::optional<std::uint64_t> neededBytes) {
    if (!neededBytes)
        return "There is not enough memory to open it.";
    return "There is not enough memory to open it (it needs about "
        + std::to_string(platform::MegabytesRoundedUp(*neededBytes)) + " MB).";
}

} // namespace pictures
