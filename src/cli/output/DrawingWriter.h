// A sketch's result gathered into one 1-bit drawing before it is written, for what needs all of
// it: the clean-up filters (--despeckle, then --thicken) and the trace into curves of SVG and
// PDF. Rows come in as to any row writer; Finish() cleans the drawing up and writes it, as a BMP,
// JPEG or PNG through that kind's row writer (the bytes of the same rows streamed), or traced
// by potrace as SVG or PDF. Memory: the drawing at 1 bit a pixel (12.5 MB for 100 MP), and for
// a moment what the filters and the trace need (pictures/InkCleanup.h, pictures/Trace.h).
#pragma once

#include "ResultWriter.h"
#include "pictures/InkBitmap.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace cli {

class DrawingWriter final : public pictures::RowWriter {
public:
    struct Hooks {
        // Before the trace, with the bytes the job holds from then on (the drawing and the
        // trace's estimate): a batch waits there until they fit beside its other jobs. May be
        // empty, and then the trace checks only against the memory available.
        std::function<void(std::uint64_t)> BeforeTrace;
        // The fraction of the trace done, 0 to 1, rising; may be empty.
        std::function<void(double)> TraceProgress;
    };

    // A width x height result (both 1 to pictures::InkBitmap::MaxSide) for output, written into
    // fd at Finish(); positioned as for MakeResultWriter.
    DrawingWriter(OutputSpec output, int fd, bool positioned, int width, int height, Hooks hooks = {});

    // Throws std::bad_alloc when the drawing's memory cannot be had.
    bool Start() override;
    bool WriteRow(const std::uint32_t* colours) override;
    // Cleans up and writes. A trace that does not fit in memory fails with the library's
    // sentence naming the option that helps ("...; a larger --turdsize needs less.").
    bool Finish() override;

    // After a failure of Finish(): whether it was the file that failed, not the clean-up or
    // the trace (which are about the picture).
    bool FileFailed() const { return fileFailed_; }

private:
    bool WriteRaster();
    bool WriteVector();

    OutputSpec output_;
    int fd_;
    bool positioned_;
    int width_;
    int height_;
    Hooks hooks_;
    std::optional<pictures::InkBitmap> drawing_;
    int nextRow_ = 0;
    bool fileFailed_ = false;
};

// The memory message of a trace, the option named as the command line names it.
std::string CommandLineTraceMessage(std::string message);

} // namespace cli
