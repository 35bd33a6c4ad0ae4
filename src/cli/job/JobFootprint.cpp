#include "JobFootprint.h"

#include "DisplayReduction.h"

#include <algorithm>

namespace cli {

namespace {

// What a job holds whatever its picture: threads' stacks, the decoder's and the writer's rows.
constexpr std::uint64_t BaseBytes = 8 << 20;

} // namespace

JobPicture JobPictureOf(const pictures::PictureHeader& header) {
    return JobPicture { header.UprightWidth(), header.UprightHeight(),
        header.Streams && header.Orientation == 1, header.DecoderBytes, header.Orientation >= 5 };
}

std::uint64_t JobFootprint(const std::optional<JobPicture>& picture, std::uint64_t heldBytes,
    const SketchSettings& settings, const OutputSpec& output) {
    if (!picture)
        return BaseBytes + 17 * heldBytes;
    const std::uint64_t pixels = static_cast<std::uint64_t>(picture->Width) * picture->Height;
    const platform::Size reduced = ReducedSize(picture->Width, picture->Height, settings.Reduce);
    const std::uint64_t resultPixels = static_cast<std::uint64_t>(reduced.Width) * reduced.Height;
    std::uint64_t bytes = BaseBytes + heldBytes;
    if (picture->Streams)
        // Read in order from the file: bands of rows on their way, and the decoder's own.
        bytes += 512 * static_cast<std::uint64_t>(picture->Width) + picture->DecoderBytes;
    else
        // The picture as a surface with the decoder's buffers beside it, a turned copy, and the
        // reduced copy.
        bytes += picture->DecoderBytes + 4 * pixels + (picture->Transposed ? 4 * pixels : 0)
            + (settings.Reduce != 100 ? 4 * resultPixels : 0);
    if (output.Kind == OutputKind::Jpeg)
        bytes += 3 * resultPixels; // the encoder's coefficients, for its optimised tables
    if (output.Drawing.Collected(output.Kind)) {
        // The gathered drawing at a bit a pixel (rows of whole 64-bit words), and the despeckle's
        // second plane with its room for the largest speck.
        const std::uint64_t plane
            = (static_cast<std::uint64_t>(reduced.Width) + 63) / 64 * 8 * reduced.Height;
        bytes += plane;
        if (output.Drawing.Despeckle > 0)
            bytes += plane
                + 8
                    * std::min<std::uint64_t>(
                        resultPixels, static_cast<std::uint64_t>(output.Drawing.Despeckle) + 1);
    }
    return bytes;
}

} // namespace cli
