// A 1-bit drawing: ink (black) is 1, paper (white) is 0. It is held in potrace's own word layout,
// so that the trace reads it where it is, without a copy:
//
//   - each row is WordsPerRow() words of WordBits bits; the leftmost pixel of a word is its most
//     significant bit; the bits past the width are always 0;
//   - the rows are stored bottom row first (potrace's y axis points up), but every function here
//     takes picture coordinates: row 0 is the top row, x grows to the right.
//
// A 100 MP drawing takes 12.5 MB. Fill it row by row (SetRowFromColors, SetRowFromMask) or write
// the words of Row(y) directly.
#pragma once

#include "LargeBuffer.h"

#include <cstdint>
#include <optional>

namespace pictures {

class InkBitmap {
public:
    // potrace_word: the library checks at build time that the two agree.
    using Word = unsigned long;
    static constexpr int WordBits = 8 * static_cast<int>(sizeof(Word));
    // The largest side, as for every picture the program opens.
    static constexpr int MaxSide = 32767;

    // An all-paper width x height bitmap; empty when a side lies outside 1..MaxSide or the memory
    // cannot be had.
    static std::optional<InkBitmap> Create(int width, int height);

    InkBitmap() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int WordsPerRow() const { return wordsPerRow_; }

    // Picture row y (0 = top): WordsPerRow() words. Bits past the width must stay 0.
    Word* Row(int y) { return words_.data() + RowOffset(y); }
    const Word* Row(int y) const { return words_.data() + RowOffset(y); }
    // All rows, bottom row first, as potrace reads them: Height() * WordsPerRow() words.
    const Word* Words() const { return words_.data(); }

    bool Ink(int x, int y) const { return (Row(y)[x / WordBits] >> (WordBits - 1 - x % WordBits)) & 1u; }
    void SetInk(int x, int y, bool ink);

    // Row y from Width() colour values (0x00BBGGRR): black (0 in the low three bytes) is ink,
    // every other colour paper. The sketch draws in black on its background.
    void SetRowFromColors(int y, const std::uint32_t* colors);
    // Row y from Width() bytes: non-zero is ink.
    void SetRowFromMask(int y, const std::uint8_t* mask);

    // The pixels lit in the last word of a row (all bits when the width fills it).
    Word LastWordMask() const;

private:
    std::size_t RowOffset(int y) const {
        return static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(wordsPerRow_);
    }

    int width_ = 0;
    int height_ = 0;
    int wordsPerRow_ = 0;
    platform::LargeBuffer<Word> words_;
};

} // namespace pictures
