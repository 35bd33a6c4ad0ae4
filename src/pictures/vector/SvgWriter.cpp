// The SVG writer. Coordinates are whole tenths of a pixel, each rounded once from the traced
// point; moves after a curve's start are the differences of those rounded values, so nothing
// drifts along a long curve.
#include "pictures/VectorWriters.h"

#include "VectorOutput.h"

#include "Numbers.h"

#include <cstdio>

namespace pictures {

namespace {

std::int64_t Tenths(float value) {
    return static_cast<std::int64_t>(platform::RoundHalfEven(static_cast<double>(value) * 10.0));
}

// The buffer holds exactly the hash sign, six digits and the terminating zero; red 255, green 128,
// blue 0 gives #ff8000.
std::string HexColor(platform::Color color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", platform::RedOf(color), platform::GreenOf(color),
        platform::BlueOf(color));
    return text;
}

// x and y hold the current point as already rounded. From 1.04 to 2.08 the values are 10 and 21,
// so the move is 11, where rounding the difference itself would give 10 and fall short.
void PutCurve(VectorOutput& out, const TracedDrawing& drawing, const TracedCurve& curve) {
    const TracedPoint& start = drawing.StartOf(curve);
    std::int64_t x = Tenths(start.X);
    std::int64_t y = Tenths(start.Y);
    out.Put('M');
    out.PutInteger(x);
    out.Put(' ');
    out.PutInteger(y);
    // The last letter written; path data may leave out a repeated one. Starting at M makes the
    // first segment write its own letter, without which its numbers would be read as absolute
    // lines.
    char command = 'M';
    auto putPoint = [&](const TracedPoint& p, bool moves) {
        const std::int64_t px = Tenths(p.X);
        const std::int64_t py = Tenths(p.Y);
        out.Put(' ');
        out.PutInteger(px - x);
        out.Put(' ');
        out.PutInteger(py - y);
        if (moves) {
            x = px;
            y = py;
        }
    };
    for (std::uint32_t s = 0; s < curve.Segments; ++s) {
        const std::size_t segment = static_cast<std::size_t>(curve.First) + s;
        const TracedPoint* points = &drawing.Points[3 * segment];
        // Breaks long path data before segments 7, 15, 23 and so on; a newline there is plain
        // white space.
        if (s % 8 == 7)
            out.Put('\n');
        // The second line is measured from the end of the first: from 10 10 through 20 10 to 20 30
        // is written as l 10 0 0 20.
        if (drawing.Kinds[segment] == SegmentKind::Corner) {
            if (command != 'l')
                out.Put(command = 'l');
            putPoint(points[1], true);
            putPoint(points[2], true);
        } else {
            if (command != 'c')
                out.Put(command = 'c');
            // All three relative to the segment's start.
            putPoint(points[0], false);
            putPoint(points[1], false);
            putPoint(points[2], true);
        }
    }
    out.Put("z\n");
}

} // namespace

platform::FileResult WriteSvgTo(int fd, const TracedDrawing& drawing, const PageLayout& page,
    const VectorStyle& style, const std::atomic<bool>* cancel) {
    VectorOutput out(fd, cancel);
    // The viewBox counts the drawing's pixels; the page extends around them.
    const double pixelsWide = page.WidthMm / page.MmPerPixel;
    // A page 254 mm high at 0.254 mm per pixel is 1000 units high. MmPerPixel must not be zero.
    const double pixelsHigh = page.HeightMm / page.MmPerPixel;
    out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
    out.PutReal(page.WidthMm, 4);
    out.Put("mm\" height=\"");
    out.PutReal(page.HeightMm, 4);
    out.Put("mm\" viewBox=\"0 0 ");
    out.PutReal(pixelsWide, 4);
    out.Put(' ');
    out.PutReal(pixelsHigh, 4);
    out.Put("\">\n");
    // Drawn before the group, so it lies beneath the curves and is measured in pixels, not tenths.
    if (style.Background) {
        out.Put("<rect width=\"");
        out.PutReal(pixelsWide, 4);
        out.Put("\" height=\"");
        out.PutReal(pixelsHigh, 4);
        out.Put("\" fill=\"#ffffff\"/>\n");
    }
    // The scale applies to the coordinates first and the shift after it, so the margins are given
    // in whole pixels: x 125 with a left margin of 10 pixels lands at 22.5.
    out.Put("<g transform=\"translate(");
    out.PutReal(page.LeftMm / page.MmPerPixel, 4);
    out.Put(' ');
    out.PutReal(page.TopMm / page.MmPerPixel, 4);
    out.Put(") scale(0.1)\" fill=\"");
    out.Put(HexColor(style.Ink));
    out.Put("\" stroke=\"none\">\n");
    bool open = false;
    for (std::size_t c = 0; c < drawing.Curves.size() && !out.Stopped(); ++c) {
        const TracedCurve& curve = drawing.Curves[c];
        // An outer curve closes the path before it and starts a new one, while a hole continues
        // the open path data so that both are filled as one shape. A hole that comes first still
        // gets a path of its own.
        if (!curve.Hole || !open)
            out.Put(open ? "\"/>\n<path d=\"" : "<path d=\"");
        open = true;
        PutCurve(out, drawing, curve);
    }
    // Without any curve no path was started, and a closing quote here would break the XML.
    if (open)
        out.Put("\"/>\n");
    out.Put("</g>\n</svg>\n");
    return out.Finish();
}

platform::FileResult WriteSvg(const std::string& path, const TracedDrawing& drawing, const PageLayout& page,
    const VectorStyle& style, const std::atomic<bool>* cancel) {
    return WriteBeside(path, [&](int fd) { return WriteSvgTo(fd, drawing, page, style, cancel); });
}

} // namespace pictures
