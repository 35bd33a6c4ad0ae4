// The result pane's pixels in the kinds the window saves beside BMP and JPEG, for its worker
// thread (no widgets): a 1-bit PNG, the companion's bytes for the same pixels (the picture
// library's PNG writer with its default style: black on white, 96 dpi); and the drawing traced
// by potrace with its defaults into SVG or PDF, on a page of the pane's size at 300 dpi, on
// white. Files are written beside their target and renamed into place: a failure or a cancel
// leaves no file and the target as it was. Black is the drawing; every other colour, paper.
#pragma once

#include "FileResult.h"
#include "Surface.h"

#include <atomic>
#include <optional>
#include <string>

namespace app {

// The resolution of the traced SVG and PDF: the pane's pixels at 300 dpi.
inline constexpr double TracedDpi = 300;

platform::FileResult SaveResultPng(const std::string& path, const platform::Surface& result);
// The same bytes in memory (the clipboard's image/png); empty when they cannot be made.
std::optional<std::string> ResultPngBytes(const platform::Surface& result);

enum class TracedKind { Svg, Pdf };

// Traces result and writes it to path. cancel (may be null) stops it (ECANCELED, "The save was
// cancelled."); done (may be null) gets the steps done out of steps: the trace's share, then the
// file's.
platform::FileResult SaveTracedResult(const std::string& path, const platform::Surface& result,
    TracedKind kind, const std::atomic<bool>* cancel = nullptr, std::atomic<int>* done = nullptr,
    int steps = 1000);

} // namespace app
