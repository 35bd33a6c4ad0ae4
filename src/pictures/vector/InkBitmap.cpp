/*
 * Stores a 1-bit picture as rows of whole words, the leftmost pixel in the top bit and a set bit
 * meaning ink. The row setters build complete words and leave the bits beyond the width zero, and
 * LastWordMask lets whole-word operations restore that state.
 */
#include "pictures/InkBitmap.h"

#include <new>

namespace pictures {

std::optional<InkBitmap> InkBitmap::Create(int width, int height) {
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return std::nullopt;
    InkBitmap bitmap;
    bitmap.width_ = width;
    bitmap.height_ = height;
    bitmap.wordsPerRow_ = (width + WordBits - 1) / WordBits;
    try {
        // The new words are zero, so a fresh bitmap has no ink; Despeckle relies on this for its
        // plane of large pixels.
        bitmap.words_.resize(
            static_cast<std::size_t>(bitmap.wordsPerRow_) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return bitmap;
}

void InkBitmap::SetInk(int x, int y, bool ink) {
    Word& word = Row(y)[x / WordBits];
    const Word bit = Word { 1 } << (WordBits - 1 - x % WordBits);
    word = ink ? (word | bit) : (word & ~bit);
}

void InkBitmap::SetRowFromColors(int y, const std::uint32_t* colors) {
    Word* row = Row(y);
    for (int i = 0; i < wordsPerRow_; ++i) {
        const int first = i * WordBits;
        // The last word may be partly used, and reading a full word's worth would run past the
        // input row.
        const int count = width_ - first < WordBits ? width_ - first : WordBits;
        Word word = 0;
        for (int b = 0; b < count; ++b)
            word |= static_cast<Word>((colors[first + b] & 0xFFFFFFu) == 0) << (WordBits - 1 - b);
        row[i] = word;
    }
}

void InkBitmap::SetRowFromMask(int y, const std::uint8_t* mask) {
    Word* row = Row(y);
    for (int i = 0; i < wordsPerRow_; ++i) {
        const int first = i * WordBits;
        const int count = width_ - first < WordBits ? width_ - first : WordBits;
        Word word = 0;
        for (int b = 0; b < count; ++b)
            word |= static_cast<Word>(mask[first + b] != 0) << (WordBits - 1 - b);
        row[i] = word;
    }
}

InkBitmap::Word InkBitmap::LastWordMask() const {
    const int used = width_ % WordBits;
    // A full last word is a case of its own because shifting by WordBits would be undefined. With
    // 3 pixels used, only the top three bits are set.
    return used == 0 ? ~Word { 0 } : ~Word { 0 } << (WordBits - used);
}

} // namespace pictures
