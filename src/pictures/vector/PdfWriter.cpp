// The PDF writer: five objects (catalog, page tree, page, content stream, its length) and the
// cross-reference table, written in one pass so that a pipe can take it. The content maps whole
// tenths of a pixel onto the page with one matrix (the PDF's y axis points up).
#include "pictures/VectorWriters.h"

#include "VectorOutput.h"

#include "Numbers.h"

#include <array>
#include <cstdio>

namespace pictures {

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;

std::int64_t Tenths(float value) {
    return static_cast<std::int64_t>(platform::RoundHalfEven(static_cast<double>(value) * 10.0));
}

void PutPoint(VectorOutput& out, const TracedPoint& p) {
    out.PutInteger(Tenths(p.X));
    out.Put(' ');
    out.PutInteger(Tenths(p.Y));
    out.Put(' ');
}

// Writes one closed subpath in absolute coordinates. Each segment owns three entries of Points,
// starting at 3 * segment. A corner uses the last two, as the ends of two straight lines; a curve
// uses all three, two control points and the end.
void PutCurve(VectorOutput& out, const TracedDrawing& drawing, const TracedCurve& curve) {
    PutPoint(out, drawing.StartOf(curve));
    out.Put("m\n");
    for (std::uint32_t s = 0; s < curve.Segments; ++s) {
        const std::size_t segment = static_cast<std::size_t>(curve.First) + s;
        const TracedPoint* points = &drawing.Points[3 * segment];
        if (drawing.Kinds[segment] == SegmentKind::Corner) {
            PutPoint(out, points[1]);
            out.Put("l ");
            PutPoint(out, points[2]);
            out.Put("l\n");
        } else {
            PutPoint(out, points[0]);
            PutPoint(out, points[1]);
            PutPoint(out, points[2]);
            out.Put("c\n");
        }
    }
    out.Put("h\n");
}

// PDF colour components run from 0 to 1, so 51 is written as 0.2.
void PutColorComponent(VectorOutput& out, int value) {
    out.PutReal(value / 255.0, 4);
    out.Put(' ');
}

} // namespace

platform::FileResult WritePdfTo(int fd, const TracedDrawing& drawing, const PageLayout& page,
    const VectorStyle& style, const std::atomic<bool>* cancel) {
    VectorOutput out(fd, cancel);
    // Indexed by object number, so entry 0 stays unused. Each offset must be taken just before its
    // object's first byte.
    std::array<std::uint64_t, 6> offsets {};
    const double pageWidth = page.WidthMm * PointsPerMm;
    const double pageHeight = page.HeightMm * PointsPerMm;

    // The four bytes above 127 in the comment line mark the file as binary for programs that would
    // otherwise treat it as text.
    out.Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    offsets[1] = out.Offset();
    out.Put("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    offsets[2] = out.Offset();
    out.Put("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    offsets[3] = out.Offset();
    out.Put("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ");
    out.PutReal(pageWidth, 4);
    out.Put(' ');
    out.PutReal(pageHeight, 4);
    out.Put("] /Resources << >> /Contents 4 0 R >>\nendobj\n");
    offsets[4] = out.Offset();
    // The length is a reference to object 5 because it is known only once the stream has been
    // written, and a pipe allows no going back.
    out.Put("4 0 obj\n<< /Length 5 0 R >>\nstream\n");
    const std::uint64_t streamStart = out.Offset();
    // Painted before the matrix is set, so the rectangle is in points and lies under the drawing.
    if (style.Background) {
        out.Put("1 g 0 0 ");
        out.PutReal(pageWidth, 4);
        out.Put(' ');
        out.PutReal(pageHeight, 4);
        out.Put(" re f\n");
    }
    // The division by 10 undoes the tenths: at 0.254 mm per pixel, a pixel is 0.72 points and one
    // coordinate unit 0.072.
    const double scale = page.MmPerPixel * PointsPerMm / 10;
    out.Put("q ");
    PutColorComponent(out, platform::RedOf(style.Ink));
    PutColorComponent(out, platform::GreenOf(style.Ink));
    PutColorComponent(out, platform::BlueOf(style.Ink));
    out.Put("rg\n");
    // The negative vertical scale turns the drawing's downward y into the page's upward one, so
    // the drawing's origin lands at the left margin, TopMm below the page's upper edge.
    out.PutReal(scale, 8);
    out.Put(" 0 0 ");
    out.PutReal(-scale, 8);
    out.Put(' ');
    out.PutReal(page.LeftMm * PointsPerMm, 4);
    out.Put(' ');
    out.PutReal(pageHeight - page.TopMm * PointsPerMm, 4);
    out.Put(" cm\n");
    bool open = false;
    // An outer curve and the holes that follow it are filled together by one f. That operator uses
    // the nonzero winding rule, so a hole stays empty only if it runs opposite to its outer curve,
    // and it must come directly after it in Curves.
    for (std::size_t c = 0; c < drawing.Curves.size() && !out.Stopped(); ++c) {
        const TracedCurve& curve = drawing.Curves[c];
        if (!curve.Hole && open)
            out.Put("f\n");
        open = true;
        PutCurve(out, drawing, curve);
    }
    if (open)
        out.Put("f\n");
    out.Put("Q\n");
    // Taken before endstream is written, since that keyword is not part of the stream's length.
    const std::uint64_t streamLength = out.Offset() - streamStart;
    out.Put("endstream\nendobj\n");
    offsets[5] = out.Offset();
    out.Put("5 0 obj\n");
    out.PutInteger(static_cast<std::int64_t>(streamLength));
    out.Put("\nendobj\n");
    const std::uint64_t xref = out.Offset();
    out.Put("xref\n0 6\n0000000000 65535 f \n");
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        // A cross-reference entry must be exactly 20 bytes: ten digits, a space, five digits, a
        // space, n, a space and the newline. The space before the newline is therefore needed.
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets[i]));
        out.Put(entry);
    }
    out.Put("trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n");
    out.PutInteger(static_cast<std::int64_t>(xref));
    out.Put("\n%%EOF\n");
    return out.Finish();
}

platform::FileResult WritePdf(const std::string& path, const TracedDrawing& drawing, const PageLayout& page,
    const VectorStyle& style, const std::atomic<bool>* cancel) {
    return WriteBeside(path, [&](int fd) { return WritePdfTo(fd, drawing, page, style, cancel); });
}

} // namespace pictures
