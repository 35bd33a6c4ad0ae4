#include "ProgressLine.h"

namespace cli {

ProgressLine::ProgressLine(bool enabled, std::FILE* stream)
    : enabled_(enabled)
    , stream_(stream) { }

ProgressLine::~ProgressLine() {
    Finish();
}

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
    if (done < total && drawn_ && now - lastDraw_ < std::chrono::milliseconds(50))
        return;
    lastDraw_ = now;
    constexpr int Width = 30;
    const int filled = static_cast<int>(done * Width / total);
    std::string bar = "\r[" + std::string(filled, '#') + std::string(Width - filled, '-') + "] ";
    const long long percent = done * 100 / total;
    bar += (percent < 10 ? "  " : percent < 100 ? " " : "") + std::to_string(percent) + "%";
    if (!label.empty())
        bar += "  " + label;
    if (bar == last_ && drawn_)
        return;
    std::fputs("\r\033[K", stream_);
    std::fputs(bar.c_str(), stream_);
    std::fflush(stream_);
    last_ = bar;
    drawn_ = true;
}

void ProgressLine::Print(const std::string& line) {
    std::lock_guard lock(mutex_);
    Erase();
    std::fputs(line.c_str(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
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
