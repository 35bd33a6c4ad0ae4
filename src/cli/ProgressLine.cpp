/*
 * Keeps one status line at the bottom of a stream, redrawn in place as work advances. Show builds
 * and draws the line, Print takes it away to write a full line and puts it back, and Finish
 * removes it for good. The text last drawn and whether it is on screen are shared between them
 * under one mutex.
 */
#include "ProgressLine.h"
#include "TerminalText.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

namespace {

constexpr int FallbackColumns = 80;
constexpr int FullBar = 30;

int StreamColumns(std::FILE* stream) {
    struct winsize size { };
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 0;
}

} // namespace

ProgressLine::ProgressLine(bool enabled, std::FILE* stream, ColumnsSource columns)
    : enabled_(enabled)
    , stream_(stream)
    , columns_(std::move(columns)) {
    if (!columns_)
        columns_ = [stream] { return StreamColumns(stream); };
}

ProgressLine::~ProgressLine() {
    Finish();
}

// The caller holds mutex_, which is not recursive, so this must not lock it again. last_ is kept,
// which lets Print redraw the bar.
void ProgressLine::Erase() {
    if (drawn_) {
        std::fputs("\r\033[K", stream_);
        drawn_ = false;
    }
}

void ProgressLine::Show(long long done, long long total, const std::string& label) {
    if (!enabled_ || total <= 0)
        return;
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Skips draws less than 50 ms apart, but not the final one, nor one made while no bar is on
    // screen.
    if (done < total && drawn_ && now - lastDraw_ < std::chrono::milliseconds(50))
        return;
    lastDraw_ = now;
    int columns = columns_();
    if (columns <= 0)
        columns = FallbackColumns;
    // The last column stays empty: a character there makes some terminals wrap.
    const int room = columns - 1;
    const long long percent = done * 100 / total;
    std::string line = (percent < 10 ? "  " : percent < 100 ? " " : "") + std::to_string(percent) + "%";
    // "[", the bar, "] " before the percentage; a narrow terminal gets a shorter bar, or none.
    const int bar = std::min(FullBar, room - static_cast<int>(line.size()) - 3);
    if (bar >= 5) {
        const int filled = static_cast<int>(done * bar / total);
        line = "[" + std::string(filled, '#') + std::string(bar - filled, '-') + "] " + line;
    }
    if (static_cast<int>(line.size()) > room)
        line.clear();
    const std::string cut = CutToWidth(PrintableText(label), room - static_cast<int>(line.size()) - 2);
    if (!cut.empty())
        line += "  " + cut;
    if (line == last_ && drawn_)
        return;
    std::fputs("\r\033[K", stream_);
    std::fputs(line.c_str(), stream_);
    std::fflush(stream_);
    last_ = line;
    drawn_ = true;
}

void ProgressLine::Print(const std::string& line) {
    std::lock_guard lock(mutex_);
    Erase();
    // On a terminal, a file name in the line is shown as the bar shows it.
    std::fputs((enabled_ ? PrintableText(line) : line).c_str(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
    // last_ is empty before the first draw and after Finish, so no bar appears then.
    if (enabled_ && !last_.empty()) {
        std::fputs(last_.c_str(), stream_);
        std::fflush(stream_);
        drawn_ = true;
    }
}

void ProgressLine::Finish() {
    std::lock_guard lock(mutex_);
    Erase();
    std::fflush(stream_);
    last_.clear();
}

} // namespace cli
