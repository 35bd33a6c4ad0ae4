#include "JobFootprint.h"

#include "DisplayReduction.h"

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
    const SketchSettings& settings, OutputKind kind) {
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
    if (kind == OutputKind::Jpeg)
        bytes += 3 * resultPixels; // the encoder's coefficients, for its optimised tables
    return bytes;
}

} // namespace cli
