// Tracing the 1-bit drawing into filled curves with potrace (libpotrace 1.16).
//
//   TraceResult result = Trace(bitmap, TraceParameters {}, control);
//
// Input: an InkBitmap (ink = 1), read where it is. Output: a TracedDrawing, in the bitmap's pixel
// coordinates (origin at the top-left corner of the picture, y downwards; pixel (x, y) covers
// [x, x + 1) x [y, y + 1)). Fill each shape (an outline with its holes) with the nonzero rule:
// potrace turns holes the other way round, so they stay holes.
//
// Memory: before anything big is allocated, the trace's memory is held against what is available
// (a quick bound first, and EstimateTraceBytes() where that bound does not fit); a drawing that
// does not fit is refused (NotEnoughMemory, with the message). Then
// potrace runs in a child process (fork): the bitmap is shared with it, not copied; if the system
// runs out of memory all the same, only the child dies (it volunteers as the out-of-memory
// killer's first choice), and the trace reports NotEnoughMemory. The window and the companion
// are never killed by a trace.
//
// Cancelling: libpotrace 1.16 cannot be stopped (its progress callback returns nothing, and no
// call aborts a trace), so cancelling kills the child: the trace ends within a tenth of a second
// and frees all of potrace's memory. Where no child can be started (fork refused), potrace runs
// on the calling thread instead; then a cancel takes effect only when potrace finishes, and the
// result is discarded.
//
// Failures return a value, never throw: Outcome says what happened and Message gives the reason
// as one sentence. Limits: the sides of an InkBitmap (at most 32767).
#pragma once

#include "pictures/InkBitmap.h"
#include "pictures/TracedDrawing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pictures {

// potrace's parameters, named as potrace names them, with its defaults. Its turn policy stays
// its default (minority).
struct TraceParameters {
    int TurdSize = 2; // shapes (black or holes) enclosing at most this many pixels are dropped; >= 0
    double AlphaMax = 1.0; // corner threshold: 0 gives only corners, above 4/3 none; >= 0
    bool OptiCurve = true; // join neighbouring curve segments where that stays within OptTolerance
    double OptTolerance = 0.2; // in pixels; >= 0
};

// The reason parameters are refused, one sentence; nothing when they are valid.
std::optional<std::string> TraceParametersRefusal(const TraceParameters& parameters);

struct TraceControl {
    // The bytes the trace may take. Empty: what platform::AvailableMemoryBytes() says when the
    // trace starts (no check when the system tells nothing).
    std::optional<std::uint64_t> AvailableBytes;
    // Set from any thread to abandon the trace; may be null.
    const std::atomic<bool>* Cancel = nullptr;
    // Called on the calling thread with the fraction done, 0 to 1, rising; may be empty.
    std::function<void(double fraction)> Progress;
};

enum class TraceOutcome {
    Traced,
    Cancelled,
    NotEnoughMemory, // refused before tracing, or ran out while tracing
    Failed, // bad parameters, an empty bitmap, or the system refused a process or pipe
};

struct TraceResult {
    TraceOutcome Outcome = TraceOutcome::Failed;
    std::string Message; // one sentence with its full stop; empty when traced
    TracedDrawing Drawing; // empty unless traced
    // The estimate the trace was checked against: the quick bound when that fitted (it never lies
    // below EstimateTraceBytes), else EstimateTraceBytes; 0 when no check ran.
    std::uint64_t EstimatedBytes = 0;
    std::uint64_t PeakBytes = 0; // the child's measured peak beyond what it shared (0 if unknown)
};

// The bytes a trace of bitmap with these parameters takes at its peak (potrace's working memory
// and the result), erring on the high side. It reads the bitmap in a few linear passes and
// needs three more planes of the bitmap's size for a moment (none for a turdsize of 0).
std::uint64_t EstimateTraceBytes(const InkBitmap& bitmap, const TraceParameters& parameters);

// "There is not enough memory to trace it (it needs about N MB; M MB are available); a larger
// turdsize needs less." Without "; M MB are available" when available is empty.
std::string TraceMemoryMessage(std::uint64_t neededBytes, std::optional<std::uint64_t> availableBytes);

TraceResult Trace(
    const InkBitmap& bitmap, const TraceParameters& parameters, const TraceControl& control = {});

} // namespace pictures
