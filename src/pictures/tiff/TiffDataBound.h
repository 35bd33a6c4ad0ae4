// The most bytes a strip's or tile's compressed data can decode to, by the compression that
// stores it: what lets a decoder judge, before it allocates and decodes, that a header asks
// for more than its data can give. Internal to the TIFF reader.
//
// Each bound is the codec's real maximum, worked out from its coding, so that no sound file
// is refused:
// - none: one byte a byte;
// - PackBits: a two-byte run gives at most 128 bytes, 64 a byte;
// - LZW: after the 256 single bytes and the two control codes, each entry of the table is at
//   most a byte longer than the one before it, the first being two bytes, so entry e names at
//   most e - 256 bytes (libtiff refuses a code beyond the table); a code of n bits (9 to 12)
//   names at most 2^n - 257 bytes, code 4095 3839: a bit gives at most 3839 / 12 bytes, a
//   byte 7678 / 3;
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

// Whether data of that compression has a bound (MostDecodedBytes gives one).
bool HasDataBound(std::uint16_t compression);

} // namespace pictures
