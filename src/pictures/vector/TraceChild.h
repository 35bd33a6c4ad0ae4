// potrace itself, and the stream by which a child process hands its result to the parent.
//
// The stream is a run of records, each a kind byte and its payload in this machine's byte order:
//   'P' double            progress, 0 to 1
//   'C' u32 n, u8 hole, n kind bytes, 3n points (two floats each)     one curve, converted
//   'E' u64               the end: the child's peak memory beyond what it shared, in bytes
//   'F' i32               potrace failed with this errno
#pragma once

#include "pictures/InkBitmap.h"
#include "pictures/Trace.h"
#include "pictures/TracedDrawing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace pictures {

// Traces bitmap, converting each curve to picture coordinates and handing it to onCurve in
// potrace's order. 0 on success, else the errno potrace failed with (ENOMEM).
int RunPotrace(const InkBitmap& bitmap, const TraceParameters& parameters,
    const std::function<void(double)>& onProgress,
    const std::function<void(
        bool hole, const SegmentKind* kinds, const TracedPoint* points, std::uint32_t n)>& onCurve);

// The child's whole life after fork (parent: the parent's process id, taken before the fork):
// traces, writes the stream to fd, and leaves with _exit.
[[noreturn]] void RunTraceChild(
    int fd, pid_t parent, const InkBitmap& bitmap, const TraceParameters& parameters);

// The parent's side: takes the stream in pieces as they arrive.
class TraceStreamReader {
public:
    explicit TraceStreamReader(TracedDrawing& drawing, std::function<void(double)> onProgress)
        : drawing_(drawing)
        , onProgress_(std::move(onProgress)) { }

    // Appends bytes and takes every whole record in them. False when the stream is damaged.
    // Throws std::bad_alloc when the drawing cannot grow.
    bool Feed(const char* data, std::size_t size);

    bool Ended() const { return ended_; }
    std::optional<int> FailureErrno() const { return failure_; }
    std::uint64_t ChildPeakBytes() const { return childPeak_; }

private:
    bool TakeRecords();

    TracedDrawing& drawing_;
    std::function<void(double)> onProgress_;
    std::vector<char> pending_;
    std::size_t consumed_ = 0;
    bool ended_ = false;
    std::optional<int> failure_;
    std::uint64_t childPeak_ = 0;
    std::vector<SegmentKind> kinds_;
    std::vector<TracedPoint> points_;
};

} // namespace pictures
