// Despeckling floods each speck once (ComponentFlood). Thickening is a dilation by a square,
// done as two separable passes of one-sided dilations, each by doubling: after a step by s a
// pixel holds the OR of a window s wider, so log2(pixels) whole-word passes reach any width.
#include "pictures/InkCleanup.h"

#include "ComponentFlood.h"

#include <algorithm>
#include <new>

namespace pictures {

namespace {

using Word = InkBitmap::Word;
constexpr int WordBits = InkBitmap::WordBits;

// The row as a bit string moved by `shift` pixels towards higher x (towards lower x when
// `towardsRight` is false), ORed into itself; words are visited so that each reads only words
// not yet changed in this step.
void OrShifted(Word* row, int words, int shift, bool towardsRight) {
    const int wordShift = shift / WordBits;
    const int bitShift = shift % WordBits;
    auto wordAt = [&](int i) -> Word { return i >= 0 && i < words ? row[i] : 0; };
    if (towardsRight) {
        for (int i = words - 1; i >= 0; --i) {
            const Word near = wordAt(i - wordShift);
            const Word far = wordAt(i - wordShift - 1);
            row[i] |= bitShift == 0 ? near : (near >> bitShift) | (far << (WordBits - bitShift));
        }
    } else {
        for (int i = 0; i < words; ++i) {
            const Word near = wordAt(i + wordShift);
            const Word far = wordAt(i + wordShift + 1);
            row[i] |= bitShift == 0 ? near : (near << bitShift) | (far >> (WordBits - bitShift));
        }
    }
}

// The steps of a one-sided dilation by `pixels` by doubling: each step ORs in the plane moved
// by the returned amounts (1, 2, 4, ... then the rest).
template <class Step> void DoublingSteps(int pixels, Step step) {
    int covered = 0; // the window now spans covered + 1 pixels
    while (covered < pixels) {
        const int shift = std::min(covered + 1, pixels - covered);
        step(shift);
        covered += shift;
    }
}

} // namespace

bool Despeckle(InkBitmap& bitmap, int area) {
    if (area <= 0 || bitmap.Width() == 0)
        return true;
    std::optional<InkBitmap> large = InkBitmap::Create(bitmap.Width(), bitmap.Height());
    if (!large)
        return false;
    // A speck's pixels are cleared as the flood finds them; nothing more to do with them.
    try {
        ClearSmallComponents(bitmap, *large, { area, INT64_MAX }, [](const std::vector<FloodPixel>&) {});
    } catch (const std::bad_alloc&) {
        return false; // thrown before any pixel changed
    }
    return true;
}

void Thicken(InkBitmap& bitmap, int pixels) {
    if (pixels <= 0 || bitmap.Width() == 0)
        return;
    const int words = bitmap.WordsPerRow();
    const int height = bitmap.Height();
    const Word lastMask = bitmap.LastWordMask();
    for (int y = 0; y < height; ++y) {
        Word* row = bitmap.Row(y);
        DoublingSteps(pixels, [&](int shift) {
            OrShifted(row, words, shift, true);
            row[words - 1] &= lastMask;
        });
        DoublingSteps(pixels, [&](int shift) { OrShifted(row, words, shift, false); });
    }
    // Columns: row y takes row y + shift's ink (top to bottom, so each row reads an unchanged
    // one), then row y - shift's (bottom to top).
    DoublingSteps(pixels, [&](int shift) {
        for (int y = 0; y + shift < height; ++y) {
            Word* row = bitmap.Row(y);
            const Word* from = bitmap.Row(y + shift);
            for (int i = 0; i < words; ++i)
                row[i] |= from[i];
        }
    });
    DoublingSteps(pixels, [&](int shift) {
        for (int y = height - 1; y - shift >= 0; --y) {
            Word* row = bitmap.Row(y);
            const Word* from = bitmap.Row(y - shift);
            for (int i = 0; i < words; ++i)
                row[i] |= from[i];
        }
    });
}

} // namespace pictures
