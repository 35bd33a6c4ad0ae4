// The page a traced drawing goes on, for the SVG and PDF writers: its size and where the drawing
// lies on it. Lengths are in millimetres, measured from the page's top-left corner.
//
// Without a paper size the page is the drawing itself at its resolution: width / dpi inches
// wide. With one, the page is that paper, turned to landscape when the drawing is wider than
// tall; the drawing keeps its size at the resolution, reduced (never enlarged) to fit inside the
// margins with its proportions kept, and is centred. That is also how the window prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pictures {

enum class Paper { None, A3, A4, A5, Letter, Legal };

// "A3", "A4", "A5", "Letter", "Legal", in any case; empty for anything else.
std::optional<Paper> PaperFromName(std::string_view name);

struct PaperSize {
    double WidthMm = 0; // portrait: the shorter side
    double HeightMm = 0;
};
// The ISO sizes (A3 297 x 420, A4 210 x 297, A5 148 x 210) and the US ones (Letter 8.5 x 11 in,
// Legal 8.5 x 14 in); 0 x 0 for Paper::None.
PaperSize SizeOf(Paper paper);

struct PageOptions {
    double Dpi = 96; // the drawing's pixels per inch; > 0
    Paper Sheet = Paper::None;
    double MarginMm = 0; // on each side, with a paper size; >= 0
};

struct PageLayout {
    double WidthMm = 0; // the page
    double HeightMm = 0;
    double LeftMm = 0; // the drawing's top-left corner on the page
    double TopMm = 0;
    double MmPerPixel = 0; // the drawing's scale: 25.4 / dpi, or less when reduced to fit
};

// The reason options are refused for a width x height drawing, one sentence; nothing when they
// are valid: a resolution that is not a positive number, a margin below 0 or leaving no room.
std::optional<std::string> PageRefusal(int width, int height, const PageOptions& options);

// The layout of a width x height drawing; options must be valid (PageRefusal).
PageLayout LayOutPage(int width, int height, const PageOptions& options);

} // namespace pictures
