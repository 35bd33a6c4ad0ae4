// The most bytes a strip's or tile's compressed data can decode to, by the compression that
// stores it: what lets a decoder judge, before it allocates and decodes, that a header asks
// for more than its data can give. Internal to the TIFF reader.
//
// Each bound is the codec's real maximum, worked out from its coding, so that no sound file
// is refused:
// - none: one byte a byte;
// - PackBits: a two-byte run gives at most 128 bytes, 64 a byte;
// - LZW: a code names a string of at most 3839 bytes (code 4095, the table's last, is at most
//   4095 - 256 entries on from a single byte, each one byte longer than the code before it;
//   libtiff refuses a code beyond the table), and is at least 9 bits, while a code of n bits
//   names at most 2^n - 257 bytes; the most a bit gives is 3839 / 12 bytes, 7678 / 3 a byte;
// - deflate (and PixarLog, whose 16-bit values are deflated and decode to as many bytes or
//   fewer): a 258-byte match in two bits, 1032 a byte;
// - Zstandard: a 4-byte run-length block of 128 KiB, 32768 a byte;
// - LZMA: the range coder's cheapest decision costs log2(2048 / 2017) bits, a 273-byte
//   repeated match takes 14 of them, under 7090 a byte;
// - ThunderScan: a byte repeats at most 63 four-bit pixels, 32 bytes;
// - the CCITT codes take at least one bit a row, NeXT at least one byte a row.
// JPEG, JBIG, WebP and LERC data can be arithmetic coded or describe a plain strip in a few
// bytes whatever its size: there is no bound short of the strip's own size, and their libraries
// check their data's own dimensions against the strip's before they decode.
#pragma once

#include <cstdint>
#include <optional>

namespace pictures {

// The most bytes storedBytes of data compressed with compression (a TIFF Compression value)
// decode to, for rows of rowBytes bytes; empty when the compression has no bound.
std::optional<std::uint64_t> MostDecodedBytes(
    std::uint16_t compression, std::uint64_t storedBytes, std::uint64_t rowBytes);

} // namespace pictures
