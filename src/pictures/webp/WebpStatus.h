// libwebp's status codes in the loader's words. Internal to the picture code.
#pragma once

#include <webp/decode.h>

#include <cstdint>
#include <string>

namespace pictures {

// The message for a WebP file that libwebp could not read with status: its data ending early
// for NOT_ENOUGH_DATA and SUSPENDED, too little memory (neededBytes in all) for
// OUT_OF_MEMORY, damage otherwise.
std::string WebpStatusMessage(VP8StatusCode status, std::uint64_t neededBytes);

} // namespace pictures
