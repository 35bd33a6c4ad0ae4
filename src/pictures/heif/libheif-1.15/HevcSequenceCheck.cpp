/*
 * Walks the leading fields of an HEVC sequence parameter set, in their coded order, just far
 * enough to test its sizes and depths. A bit reader strips the payload's escape bytes, and a
 * shared bit position moves on with each read or skip. No field can therefore be left out, even
 * one whose value is thrown away, or every later one would be misread. The fields kept are tested
 * together at the end; a number that cannot be read ends the walk with true.
 */
#include "HevcSequenceCheck.h"

#include <algorithm>
#include <vector>

namespace pictures {

namespace {

constexpr int SequenceParameterSet = 33;

// Bits of a unit's payload with its emulation prevention bytes (00 00 03) taken out; past the
// end it reads zeros, as libde265's reader does.
class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size) {
        int zeros = 0;
        for (std::size_t i = 0; i < size && bytes_.size() < 1024; ++i) {
            // After two zeros a 3 is dropped and the count restarts: 00 00 03 01 is kept as 00 00
            // 01.
            if (zeros >= 2 && data[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = data[i] == 0 ? zeros + 1 : 0;
            bytes_.push_back(data[i]);
        }
    }

    std::uint32_t Read(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++at_) {
            const std::size_t byte = at_ / 8;
            const int bit = byte < bytes_.size() ? (bytes_[byte] >> (7 - at_ % 8)) & 1 : 0;
            value = (value << 1) | static_cast<std::uint32_t>(bit);
        }
        return value;
    }
    void Skip(int count) { at_ += static_cast<std::size_t>(count); }

    // An unsigned Exp-Golomb value; false where libde265 gives up on one (over 20 leading zeros).
    bool Golomb(std::uint32_t& value) {
        // The count of leading zeros is also the number of bits after the 1. For 00101, zeros is
        // 2, so the value is 3 + 1 = 4. The limit also ends the loop past the data, where every
        // bit reads as zero.
        int zeros = 0;
        while (Read(1) == 0)
            if (++zeros > 20)
                return false;
        value = (std::uint32_t { 1 } << zeros) - 1 + Read(zeros);
        return true;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// profile_tier_level( 1, maxSubLayersMinus1 ) of the standard.
void SkipProfileTierLevel(Bits& bits, int maxSubLayersMinus1) {
    bits.Skip(96); // the general profile (88 bits) and level (8)
    bool profile[8] = {};
    bool level[8] = {};
    // The flags of all the sub-layers come before any of their data, so they are kept for the
    // second loop.
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        profile[i] = bits.Read(1) != 0;
        level[i] = bits.Read(1) != 0;
    }
    // The flags are padded to eight pairs: with 2 sub-layers, 4 bits are read and 12 skipped.
    if (maxSubLayersMinus1 > 0)
        bits.Skip(2 * (8 - maxSubLayersMinus1));
    for (int i = 0; i < maxSubLayersMinus1; ++i)
        bits.Skip((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
}

} // namespace

bool HevcSequenceKeepsTheRules(const std::uint8_t* nal, std::size_t size) {
    // The type is the six bits below the top one: a first byte of 0x42 gives 33.
    if (size < 2 || ((nal[0] >> 1) & 0x3F) != SequenceParameterSet)
        return true;
    Bits bits(nal + 2, size - 2);
    bits.Skip(4); // sps_video_parameter_set_id
    const int maxSubLayersMinus1 = static_cast<int>(bits.Read(3));
    if (maxSubLayersMinus1 > 6)
        return true; // refused by libde265 without a word
    bits.Skip(1);
    SkipProfileTierLevel(bits, maxSubLayersMinus1);
    std::uint32_t id = 0;
    std::uint32_t chroma = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t ignored = 0;
    if (!bits.Golomb(id) || !bits.Golomb(chroma))
        return true;
    if (chroma == 3)
        bits.Skip(1); // separate_colour_plane_flag
    if (!bits.Golomb(width) || !bits.Golomb(height))
        return true;
    if (bits.Read(1) != 0) // the conformance window
        for (int i = 0; i < 4; ++i)
            if (!bits.Golomb(ignored))
                return true;
    std::uint32_t lumaDepth = 0;
    std::uint32_t chromaDepth = 0;
    if (!bits.Golomb(lumaDepth) || !bits.Golomb(chromaDepth) || !bits.Golomb(ignored))
        return true;
    const bool everyLayer = bits.Read(1) != 0;
    // With the flag clear, only one group of three values is stored, for the highest sub-layer.
    for (int i = everyLayer ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i)
        for (int field = 0; field < 3; ++field)
            if (!bits.Golomb(ignored))
                return true;
    std::uint32_t minCb = 0;
    std::uint32_t cbRange = 0;
    std::uint32_t minTb = 0;
    std::uint32_t tbRange = 0;
    std::uint32_t interDepth = 0;
    std::uint32_t intraDepth = 0;
    if (!bits.Golomb(minCb) || !bits.Golomb(cbRange) || !bits.Golomb(minTb) || !bits.Golomb(tbRange)
        || !bits.Golomb(interDepth) || !bits.Golomb(intraDepth))
        return true;

    // libde265's own checks, which it reports on the terminal, in 64 bits to stay exact.
    const std::int64_t log2MinCb = std::int64_t { minCb } + 3;
    const std::int64_t log2Ctb = log2MinCb + cbRange;
    const std::int64_t log2MinTb = std::int64_t { minTb } + 2;
    const std::int64_t log2MaxTb = log2MinTb + tbRange;
    // Must come before the shift below, which a 32-bit value could not hold for larger counts.
    if (log2MinCb > 30)
        return false;
    const std::uint32_t minCbSize = std::uint32_t { 1 } << log2MinCb;
    // With 0, 3, 0, 3 read for the block sizes, the logarithms are 3, 6, 2 and 5: sides must be
    // multiples of 8 and depths at most 4. The differences are signed, so a negative one fails
    // every depth. Sample depths are stored less 8, so 8 means 16 bits.
    return interDepth <= log2Ctb - log2MinTb && intraDepth <= log2Ctb - log2MinTb && width % minCbSize == 0
        && height % minCbSize == 0 && log2MinTb <= log2MinCb
        && log2MaxTb <= std::min<std::int64_t>(log2Ctb, 5) && lumaDepth <= 8 && chromaDepth <= 8;
}

} // namespace pictures
