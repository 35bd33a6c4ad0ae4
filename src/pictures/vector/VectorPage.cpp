/*
 * Works out how large a page is in millimetres for a drawing measured in pixels, and where the
 * drawing lies on it. PageRefusal checks the options first; LayOutPage relies on that, since it
 * divides by the resolution and subtracts the margins without looking again. Both turn the sheet
 * through TurnedFor, so the room that was checked is the room that is laid out.
 */
#include "pictures/VectorPage.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

constexpr double MmPerInch = 25.4;

// Folds only A to Z, whatever the locale. Sizes are compared first, so std::equal cannot run past
// the end of b.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The paper as it is turned for the drawing: landscape for a drawing wider than tall.
PaperSize TurnedFor(Paper paper, int width, int height) {
    const PaperSize size = SizeOf(paper);
    // A square drawing keeps the sheet upright.
    return width > height ? PaperSize { size.HeightMm, size.WidthMm } : size;
}

} // namespace

std::optional<Paper> PaperFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, Paper> Names[] = { { "A3", Paper::A3 }, { "A4", Paper::A4 },
        { "A5", Paper::A5 }, { "Letter", Paper::Letter }, { "Legal", Paper::Legal } };
    for (const auto& [text, paper] : Names)
        if (SameLetters(text, name))
            return paper;
    // Paper::None has no name in the table, so it never comes from text.
    return std::nullopt;
}

PaperSize SizeOf(Paper paper) {
    switch (paper) {
    case Paper::A3:
        return { 297, 420 };
    case Paper::A4:
        return { 210, 297 };
    case Paper::A5:
        return { 148, 210 };
    case Paper::Letter:
        return { 8.5 * MmPerInch, 11 * MmPerInch };
    case Paper::Legal:
        return { 8.5 * MmPerInch, 14 * MmPerInch };
    case Paper::None:
        break;
    }
    return {};
}

std::optional<std::string> PageRefusal(int width, int height, const PageOptions& options) {
    // NaN would pass the comparison with 0, hence the test for a finite number.
    if (!std::isfinite(options.Dpi) || options.Dpi <= 0)
        return "The resolution must be a number of dots per inch above 0.";
    // Without a sheet the margin is not used, so any value of it is let through.
    if (options.Sheet == Paper::None)
        return std::nullopt;
    if (!std::isfinite(options.MarginMm) || options.MarginMm < 0)
        return "The margin must be a number of millimetres of 0 or more.";
    const PaperSize paper = TurnedFor(options.Sheet, width, height);
    // On A4 a margin of 105 mm is refused, as 2 * 105 reaches the short side of 210; 104 leaves 2
    // mm.
    if (2 * options.MarginMm >= std::min(paper.WidthMm, paper.HeightMm))
        return "The margin leaves no room for the drawing on that paper.";
    return std::nullopt;
}

PageLayout LayOutPage(int width, int height, const PageOptions& options) {
    PageLayout layout;
    layout.MmPerPixel = MmPerInch / options.Dpi;
    const double drawingWidth = width * layout.MmPerPixel;
    const double drawingHeight = height * layout.MmPerPixel;
    if (options.Sheet == Paper::None) {
        layout.WidthMm = drawingWidth;
        layout.HeightMm = drawingHeight;
        return layout;
    }
    const PaperSize paper = TurnedFor(options.Sheet, width, height);
    layout.WidthMm = paper.WidthMm;
    layout.HeightMm = paper.HeightMm;
    const double roomWidth = paper.WidthMm - 2 * options.MarginMm;
    const double roomHeight = paper.HeightMm - 2 * options.MarginMm;
    // The 1.0 keeps a small drawing at its own size: it is shrunk to fit but never enlarged. At 96
    // dpi, 2000 x 1000 pixels are about 529 x 265 mm; landscape A4 with 10 mm margins has room for
    // 277 x 190, so the width decides and the factor is about 0.52.
    const double reduction = std::min({ 1.0, roomWidth / drawingWidth, roomHeight / drawingHeight });
    layout.MmPerPixel *= reduction;
    layout.LeftMm = (paper.WidthMm - width * layout.MmPerPixel) / 2;
    layout.TopMm = (paper.HeightMm - height * layout.MmPerPixel) / 2;
    return layout;
}

} // namespace pictures
