// The trace's parent side: the checks, the child process and its stream, and the fallback on
// the calling thread when no child can be had. See pictures/Trace.h for why a child.
#include "pictures/Trace.h"

#include "TraceChild.h"
#include "TraceEstimate.h"

#include "AvailableMemory.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pictures {

namespace {

// Relaxed order is enough because the flag stands alone: no other data is read on the strength of
// it.
bool Cancelled(const TraceControl& control) {
    return control.Cancel != nullptr && control.Cancel->load(std::memory_order_relaxed);
}

TraceResult Outcome(TraceOutcome outcome, std::string message, std::uint64_t estimated) {
    TraceResult result;
    result.Outcome = outcome;
    result.Message = std::move(message);
    result.EstimatedBytes = estimated;
    return result;
}

TraceResult OutOfMemory(std::uint64_t estimated, std::optional<std::uint64_t> available) {
    return Outcome(TraceOutcome::NotEnoughMemory, TraceMemoryMessage(estimated, available), estimated);
}

TraceResult CancelledResult(std::uint64_t estimated) {
    return Outcome(TraceOutcome::Cancelled, "The trace was cancelled.", estimated);
}

// potrace on this thread: nothing can stop it, so a cancel discards what it made.
TraceResult TraceHere(const InkBitmap& bitmap, const TraceParameters& parameters, const TraceControl& control,
    std::uint64_t estimated, std::optional<std::uint64_t> available) {
    TraceResult result = Outcome(TraceOutcome::Traced, {}, estimated);
    result.Drawing.Width = bitmap.Width();
    result.Drawing.Height = bitmap.Height();
    int error = 0;
    try {
        // After a cancel the callback drops further curves, so the drawing stops growing while the
        // run goes on to its end.
        error = RunPotrace(bitmap, parameters, control.Progress,
            [&](bool hole, const SegmentKind* kinds, const TracedPoint* points, std::uint32_t n) {
                if (!Cancelled(control))
                    result.Drawing.AddCurve(hole, kinds, points, n);
            });
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    // Tested before the error, so a cancelled trace is reported as cancelled even if it also ran
    // out of memory.
    if (Cancelled(control))
        return CancelledResult(estimated);
    if (error != 0)
        return OutOfMemory(estimated, available);
    return result;
}

// SIGKILL works even on a child that has its signals blocked. The wait then collects it, so no
// zombie is left, and is repeated when a signal interrupts it.
void KillChild(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
}

} // namespace

std::optional<std::string> TraceParametersRefusal(const TraceParameters& parameters) {
    if (parameters.TurdSize < 0)
        return "The turdsize must be 0 or more.";
    // The finite test is needed for NaN, which is not less than 0 and would pass the second test.
    if (!std::isfinite(parameters.AlphaMax) || parameters.AlphaMax < 0)
        return "The alphamax must be a number of 0 or more.";
    if (!std::isfinite(parameters.OptTolerance) || parameters.OptTolerance < 0)
        return "The opttolerance must be a number of 0 or more.";
    return std::nullopt;
}

TraceResult Trace(const InkBitmap& bitmap, const TraceParameters& parameters, const TraceControl& control) {
    if (auto refusal = TraceParametersRefusal(parameters))
        return Outcome(TraceOutcome::Failed, *refusal, 0);
    if (bitmap.Width() == 0)
        return Outcome(TraceOutcome::Failed, "There is no drawing to trace.", 0);
    if (Cancelled(control))
        return CancelledResult(0);

    // The quick bound first; the finer estimate only when the bound does not fit.
    const std::optional<std::uint64_t> available
        = control.AvailableBytes ? control.AvailableBytes : platform::AvailableMemoryBytes();
    std::uint64_t estimated = QuickTraceBytesBound(bitmap, parameters);
    // With the available memory unknown, the trace goes ahead unchecked. With 1000 MB available, a
    // bound of 1500 MB leads to the finer estimate, and 800 MB from that lets the trace proceed.
    if (available && estimated > *available) {
        try {
            estimated = EstimateTraceBytes(bitmap, parameters);
        } catch (const std::bad_alloc&) {
            return OutOfMemory(estimated, available);
        }
        if (estimated > *available)
            return OutOfMemory(estimated, available);
    }
    if (Cancelled(control))
        return CancelledResult(estimated);

    int fds[2];
    // Close-on-exec keeps the pipe's ends out of programs that other threads may start meanwhile.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return TraceHere(bitmap, parameters, control, estimated, available);
    // No signal reaches the child before it has dropped the parent's handlers.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    // Taken before the fork, since getpid in the child would give the child's own number.
    const pid_t parent = getpid();
    const pid_t child = fork();
    // RunTraceChild must not return, or the child would carry on into the parent's code below.
    if (child == 0) {
        close(fds[0]);
        RunTraceChild(fds[1], parent, bitmap, parameters);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The parent has to give up its copy of the write end, or the read below would not see the end
    // of the stream when the child exits.
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return TraceHere(bitmap, parameters, control, estimated, available);
    }

    TraceResult result = Outcome(TraceOutcome::Traced, {}, estimated);
    result.Drawing.Width = bitmap.Width();
    result.Drawing.Height = bitmap.Height();
    TraceStreamReader reader(result.Drawing, control.Progress);
    std::vector<char> chunk(1 << 20);
    bool damaged = false;
    try {
        for (;;) {
            if (Cancelled(control)) {
                close(fds[0]);
                KillChild(child);
                return CancelledResult(estimated);
            }
            pollfd wait { fds[0], POLLIN, 0 };
            // The 100 ms limit brings the loop back to the cancel test even while the child sends
            // nothing. A timeout or an interrupted wait just goes round again.
            const int ready = poll(&wait, 1, 100);
            if (ready < 0 && errno != EINTR) {
                damaged = true;
                break;
            }
            if (ready <= 0)
                continue;
            const ssize_t got = read(fds[0], chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR)
                continue;
            // Both the end of the stream and a read error leave the loop here; whether the trace
            // was complete is settled below by Ended and the exit status.
            if (got <= 0)
                break;
            if (!reader.Feed(chunk.data(), static_cast<std::size_t>(got))) {
                damaged = true;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // The child is stopped and collected on this way out too; the curves received so far are
        // dropped with result.
        close(fds[0]);
        KillChild(child);
        return OutOfMemory(estimated, available);
    }
    // Closed before the wait: after a damaged stream the child may still be blocked writing to a
    // full pipe, and would not exit while this end stayed open.
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // An exit status of 0 is not enough, since the stream must also have arrived whole and reached
    // its end mark.
    if (reader.Ended() && !damaged && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.PeakBytes = reader.ChildPeakBytes();
        return result;
    }
    // Killed (the out-of-memory killer sends SIGKILL) or failed for want of memory.
    if ((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || reader.FailureErrno().value_or(0) == ENOMEM)
        return OutOfMemory(estimated, available);
    // What remains is a damaged stream, another signal, or an exit without the end mark and
    // without ENOMEM.
    return Outcome(TraceOutcome::Failed, "The trace stopped unexpectedly.", estimated);
}

} // namespace pictures
