/*
 * Traces an ink bitmap with potrace in a forked child and carries the curves to the parent as a
 * byte stream. RunTraceChild first sheds the signal set-up it inherited, then has RunPotrace call
 * it back for progress and curves, which ChildStream buffers and writes as records.
 * TraceStreamReader, in the parent, cuts the arriving bytes back into records and adds the curves
 * to the drawing. Writer and reader must agree on every record's layout, so a change to one needs
 * the same change in the other.
 */
#include "TraceChild.h"

#include <potracelib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <type_traits>
#include <unistd.h>

namespace pictures {

static_assert(std::is_same_v<potrace_word, InkBitmap::Word>, "InkBitmap must hold potrace's words");
// Points cross the pipe as raw bytes, so padding in the struct would change the record.
static_assert(sizeof(TracedPoint) == 2 * sizeof(float));

namespace {

struct PotraceHandlers {
    // Borrowed from RunPotrace's caller; it has to outlive only the potrace_trace call.
    const std::function<void(double)>* Progress;
};

void OnPotraceProgress(double fraction, void* data) {
    const auto* handlers = static_cast<const PotraceHandlers*>(data);
    if (*handlers->Progress)
        (*handlers->Progress)(fraction);
}

} // namespace

// The arrays handed to onCurve are reused for the next curve, so a callback must copy whatever it
// keeps. Paths without segments are skipped, hence n is at least 1.
int RunPotrace(const InkBitmap& bitmap, const TraceParameters& parameters,
    const std::function<void(double)>& onProgress,
    const std::function<void(
        bool hole, const SegmentKind* kinds, const TracedPoint* points, std::uint32_t n)>& onCurve) {
    PotraceHandlers handlers { &onProgress };
    potrace_param_t param {};
    param.turdsize = parameters.TurdSize;
    param.turnpolicy = POTRACE_TURNPOLICY_MINORITY;
    param.alphamax = parameters.AlphaMax;
    param.opticurve = parameters.OptiCurve ? 1 : 0;
    param.opttolerance = parameters.OptTolerance;
    param.progress.callback = OnPotraceProgress;
    param.progress.data = &handlers;
    param.progress.min = 0.0;
    param.progress.max = 1.0;
    param.progress.epsilon = 0.01;

    potrace_bitmap_t map {};
    map.w = bitmap.Width();
    map.h = bitmap.Height();
    // potrace counts its row stride in words, not bytes.
    map.dy = bitmap.WordsPerRow();
    map.map = const_cast<potrace_word*>(bitmap.Words()); // potrace only reads it

    // Cleared so that a stale errno is not taken for potrace's own; if potrace fails without
    // setting one, ENOMEM stands in.
    errno = 0;
    potrace_state_t* state = potrace_trace(&param, &map);
    // A failed trace may still return a state, marked incomplete, which has to be freed too.
    if (state == nullptr || state->status != POTRACE_STATUS_OK) {
        const int error = errno != 0 ? errno : ENOMEM;
        if (state != nullptr)
            potrace_state_free(state);
        return error;
    }
    std::vector<SegmentKind> kinds;
    std::vector<TracedPoint> points;
    // potrace's y axis points up and the picture's points down, so y is flipped: at height 100, y
    // = 30 becomes 70.
    const double height = bitmap.Height();
    try {
        for (const potrace_path_t* path = state->plist; path != nullptr; path = path->next) {
            const potrace_curve_t& curve = path->curve;
            if (curve.n <= 0)
                continue;
            const auto n = static_cast<std::size_t>(curve.n);
            kinds.resize(n);
            // Each segment takes three slots, so segment i starts at 3 * i whatever its kind;
            // potrace gives a corner's first slot no meaning.
            points.resize(3 * n);
            for (std::size_t i = 0; i < n; ++i) {
                kinds[i] = curve.tag[i] == POTRACE_CORNER ? SegmentKind::Corner : SegmentKind::Bezier;
                for (std::size_t k = 0; k < 3; ++k)
                    points[3 * i + k] = { static_cast<float>(curve.c[i][k].x),
                        static_cast<float>(height - curve.c[i][k].y) };
            }
            onCurve(path->sign == '-', kinds.data(), points.data(), static_cast<std::uint32_t>(n));
        }
    } catch (...) {
        // The vectors or onCurve may throw, and nothing else owns the potrace state.
        potrace_state_free(state);
        throw;
    }
    potrace_state_free(state);
    return 0;
}

namespace {

// Buffered writes to the pipe; any failure ends the child (the parent then sees a cut stream).
class ChildStream {
public:
    explicit ChildStream(int fd)
        : fd_(fd) {
        buffer_.reserve(Capacity);
    }
    void Put(const void* data, std::size_t size) {
        const char* bytes = static_cast<const char*>(data);
        // Flushing first keeps the bytes in order: a piece larger than Capacity then finds the
        // buffer empty and goes straight out. A curve of 20000 segments has 480000 bytes of
        // points, more than the 262144 the buffer holds.
        if (buffer_.size() + size > Capacity)
            Flush();
        if (size > Capacity) {
            WriteOut(bytes, size);
            return;
        }
        buffer_.insert(buffer_.end(), bytes, bytes + size);
    }
    // The value follows its kind byte with no padding, so T's width is part of the format; callers
    // cast where the reader expects a certain size.
    template <class T> void PutValue(char kind, T value) {
        Put(&kind, 1);
        Put(&value, sizeof value);
    }
    void Flush() {
        WriteOut(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

private:
    static constexpr std::size_t Capacity = 1 << 18;
    void WriteOut(const char* data, std::size_t size) {
        // A pipe may take only part of the data, so the loop goes on from where the last write
        // stopped.
        while (size > 0) {
            const ssize_t written = write(fd_, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                _exit(2);
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    int fd_;
    std::vector<char> buffer_;
};

// A field of /proc/self/smaps_rollup (in kB there), in bytes.
std::uint64_t MemoryField(const char* field) {
    // Gives 0 both when the file cannot be read and when the field is absent. A line with 120 kB
    // yields 122880.
    const int fd = open("/proc/self/smaps_rollup", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[4096];
    const ssize_t size = read(fd, text, sizeof text - 1);
    close(fd);
    if (size <= 0)
        return 0;
    text[size] = '\0';
    const char* at = std::strstr(text, field);
    return at == nullptr ? 0 : std::strtoull(at + std::strlen(field), nullptr, 10) * 1024;
}

} // namespace

void RunTraceChild(int fd, pid_t parent, const InkBitmap& bitmap, const TraceParameters& parameters) {
    // The parent's handlers (the temporary-file clean-up among them) are not this process's to
    // run: every signal takes its default action here, then the mask the parent set is lifted.
    struct sigaction plain { };
    plain.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &plain, nullptr); // fails only for SIGKILL, SIGSTOP and unused numbers
    // Gone with the parent, even when the parent went before this line.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl; one that died earlier shows
    // here as a changed parent id.
    if (getppid() != parent)
        _exit(1);
    // Comes after the handlers are reset: a signal held back until now is delivered on unblocking,
    // and must not meet an inherited handler.
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    // The first the out-of-memory killer takes, before the window or the companion.
    const int adjust = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (adjust >= 0) {
        // 1000 is the highest adjustment the kernel accepts.
        const ssize_t written = write(adjust, "1000", 4);
        static_cast<void>(written); // a refusal leaves the score as it was
        close(adjust);
    }
    // The child's own memory is what it no longer shares with the parent; at the end of the
    // trace potrace still holds all it built.
    auto privateBytes = [] { return MemoryField("Private_Clean:") + MemoryField("Private_Dirty:"); };
    const std::uint64_t before = privateBytes();
    std::uint64_t traced = before;

    ChildStream out(fd);
    const std::function<void(double)> progress = [&](double fraction) { out.PutValue('P', fraction); };
    int error = 0;
    try {
        error = RunPotrace(bitmap, parameters, progress,
            [&](bool hole, const SegmentKind* kinds, const TracedPoint* points, std::uint32_t n) {
                // Equality with the baseline means "not measured yet", which normally keeps the
                // read of /proc to one curve.
                if (traced == before)
                    traced = privateBytes(); // at the first curve, potrace's whole state is there
                out.PutValue('C', n);
                const std::uint8_t holeByte = hole ? 1 : 0;
                out.Put(&holeByte, 1);
                // n serves as a byte count here, so SegmentKind must stay one byte wide.
                out.Put(kinds, n);
                out.Put(points, 3 * static_cast<std::size_t>(n) * sizeof(TracedPoint));
            });
    } catch (const std::bad_alloc&) {
        // Curves may already have gone out by now, so an 'F' record can follow a partial drawing.
        error = ENOMEM;
    }
    if (error != 0)
        out.PutValue('F', static_cast<std::int32_t>(error));
    else
        out.PutValue('E', traced > before ? traced - before : std::uint64_t { 0 });
    // _exit runs no destructors, so buffered records would be lost without this. _exit also keeps
    // the parent's exit handlers and copied stdio buffers from running here.
    out.Flush();
    _exit(0);
}

bool TraceStreamReader::Feed(const char* data, std::size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    const bool ok = TakeRecords();
    // Dropping the consumed front only once it is at least half the buffer means no more bytes are
    // moved than were consumed: with 900 of 1000 taken, 100 move; with 300 taken, none do yet.
    if (consumed_ > 0 && consumed_ * 2 >= pending_.size()) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    return ok;
}

// A record that is not yet whole sets consumed_ back to its kind byte and returns true, so the
// next Feed reads it again from the start.
bool TraceStreamReader::TakeRecords() {
    auto available = [&] { return pending_.size() - consumed_; };
    // Copies without checking, so each caller tests available() first; memcpy because payloads lie
    // at unaligned offsets.
    auto read = [&](void* to, std::size_t bytes) {
        std::memcpy(to, pending_.data() + consumed_, bytes);
        consumed_ += bytes;
    };
    while (available() > 0 && !ended_ && !failure_) {
        const char kind = pending_[consumed_];
        const std::size_t start = consumed_;
        ++consumed_;
        if (kind == 'P' || kind == 'E' || kind == 'F') {
            const std::size_t bytes = kind == 'F' ? sizeof(std::int32_t) : 8;
            if (available() < bytes) {
                consumed_ = start;
                return true;
            }
            if (kind == 'P') {
                double fraction = 0;
                read(&fraction, sizeof fraction);
                if (onProgress_)
                    onProgress_(fraction);
            } else if (kind == 'E') {
                read(&childPeak_, sizeof childPeak_);
                ended_ = true;
            } else {
                std::int32_t error = 0;
                read(&error, sizeof error);
                failure_ = error;
            }
        } else if (kind == 'C') {
            std::uint32_t n = 0;
            if (available() < sizeof n + 1) {
                consumed_ = start;
                return true;
            }
            read(&n, sizeof n);
            // For n = 2 this is 1 hole byte, 2 kinds and 6 points of 8 bytes: 51.
            const std::size_t body = 1 + n + 3 * static_cast<std::size_t>(n) * sizeof(TracedPoint);
            // RunPotrace sends no empty curves, so a zero count means damage.
            if (n == 0)
                return false;
            if (available() < body) {
                consumed_ = start;
                return true;
            }
            std::uint8_t hole = 0;
            read(&hole, 1);
            kinds_.resize(n);
            points_.resize(3 * static_cast<std::size_t>(n));
            read(kinds_.data(), n);
            read(points_.data(), points_.size() * sizeof(TracedPoint));
            drawing_.AddCurve(hole != 0, kinds_.data(), points_.data(), n);
        } else {
            // An unknown kind has no known length, so the next record cannot be found.
            return false;
        }
    }
    // Anything after the end is damage.
    return available() == 0 || (!ended_ && !failure_);
}

} // namespace pictures
