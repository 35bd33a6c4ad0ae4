#include "ProgressLine.h"
#include "TerminalText.h"
#include "WriteAll.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

namespace {

constexpr int FallbackColumns = 80;
constexpr int FullBar = 30;
constexpr const char* EraseLine = "\r\033[K";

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

void ProgressLine::Emit(const std::string& text) {
    if (text.empty())
        return;
    // One write for the whole text: a line is never cut by another process's output or by
    // the end of this one. What the stream held back goes first.
    std::fflush(stream_);
    // A failed write (standard error closed, say) leaves nothing else to tell it to.
    if (const int fd = fileno(stream_); fd >= 0) {
        platform::WriteAll(fd, text.data(), text.size());
        return;
    }
    // A stream that takes no more leaves nothing to tell it: the line is lost either way.
    (void)std::fwrite(text.data(), 1, text.size(), stream_);
    (void)std::fflush(stream_);
}

void ProgressLine::Show(long long done, long long total, const std::string& label) {
    if (!enabled_ || total <= 0)
        return;
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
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
    Emit(EraseLine + line);
    last_ = line;
    drawn_ = true;
}

void ProgressLine::Print(const std::string& line) {
    std::lock_guard lock(mutex_);
    std::string text = drawn_ ? EraseLine : "";
    // On a terminal, a file name in the line is shown as the bar shows it.
    text += (enabled_ ? PrintableText(line) : line) + '\n';
    drawn_ = enabled_ && !last_.empty();
    if (drawn_)
        text += last_;
    Emit(text);
}

void ProgressLine::Finish() {
    std::lock_guard lock(mutex_);
    if (drawn_)
        Emit(EraseLine);
    drawn_ = false;
    last_.clear();
}

} // namespace cli
