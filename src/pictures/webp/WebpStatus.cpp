/*
 * Turns a libwebp decoding status into a message about a WebP picture, wording a shortage of data,
 * a shortage of memory and damage differently.
 */
#include "WebpStatus.h"

#include "Messages.h"
#include "pictures/Limits.h"

namespace pictures {

std::string WebpStatusMessage(VP8StatusCode status, std::uint64_t neededBytes) {
    switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED:
        return EndsEarlyMessage(PictureKind::WebP);
    case VP8_STATUS_OUT_OF_MEMORY:
        return OutOfMemoryMessage(neededBytes);
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return DamagedMessage(PictureKind::WebP, "it uses a coding feature that is not known");
    case VP8_STATUS_INVALID_PARAM:
        return DamagedMessage(PictureKind::WebP, "its header is invalid");
    // These share the general damage message below; without a default label, a compiler can warn
    // about a status not listed here.
    case VP8_STATUS_OK:
    case VP8_STATUS_BITSTREAM_ERROR:
    case VP8_STATUS_USER_ABORT:
        break;
    }
    return DamagedMessage(PictureKind::WebP, "its image data is invalid");
}

} // namespace pictures
