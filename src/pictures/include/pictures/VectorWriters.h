// Writing a traced drawing as SVG or PDF, on a page laid out by LayOutPage.
//
//   SVG: width and height in millimetres, a viewBox in the drawing's pixels (the page's extent at
//        the drawing's scale, the drawing at 0, 0 to Width, Height); one <path> per shape (an
//        outline with its holes, nonzero fill), coordinates to a tenth of a pixel.
//   PDF: PDF 1.4, one page whose MediaBox is the page in points (1/72 inch); the shapes as path
//        operators, each filled with the nonzero rule; the content stream uncompressed.
//
// Both have an optional white page behind the drawing and the ink in any colour.
//
// The functions taking a path write a new file beside it and rename it into place only once it
// is complete: a failure or a cancel leaves no file and the target as it was. Those taking a file
// descriptor write at its position (a pipe: the companion's standard output) and leave it open.
// A failure returns FileResult's reason ("The file cannot be written: No space left on device.");
// a cancel, ECANCELED and "The save was cancelled.". cancel is read between blocks of about a
// megabyte; it may be null.
#pragma once

#include "pictures/TracedDrawing.h"
#include "pictures/VectorPage.h"

#include "Color.h"
#include "FileResult.h"

#include <atomic>
#include <string>

namespace pictures {

struct VectorStyle {
    platform::Color Ink = platform::Black; // 0x00BBGGRR
    bool Background = true; // a white page behind the drawing; false: transparent
};

platform::FileResult WriteSvg(const std::string& path, const TracedDrawing& drawing, const PageLayout& page,
    const VectorStyle& style, const std::atomic<bool>* cancel = nullptr);
platform::FileResult WriteSvgTo(int fd, const TracedDrawing& drawing, const PageLayout& page,
    const VectorStyle& style, const std::atomic<bool>* cancel = nullptr);

platform::FileResult WritePdf(const std::string& path, const TracedDrawing& drawing, const PageLayout& page,
    const VectorStyle& style, const std::atomic<bool>* cancel = nullptr);
platform::FileResult WritePdfTo(int fd, const TracedDrawing& drawing, const PageLayout& page,
    const VectorStyle& style, const std::atomic<bool>* cancel = nullptr);

} // namespace pictures
