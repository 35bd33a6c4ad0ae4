// A check of an HEVC sequence parameter set before libde265 reads it. libde265 1.0 prints
// "SPS error: ..." to the terminal itself when a set breaks one of a few rules (the picture
// size a whole number of coding blocks, transform block sizes within the coding blocks, sample
// depths up to 16 bits); such a set is refused here first, so that it never gets that far.
// Internal to the picture code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictures {

// nal is one whole NAL unit, its 2-byte header included, as libheif hands it over. True for a
// unit that is not a sequence parameter set, for a set that keeps those rules, and for one
// that ends before them (libde265 refuses that quietly); false for a set that breaks them.
bool HevcSequenceKeepsTheRules(const std::uint8_t* nal, std::size_t size);

} // namespace pictures
