#include "ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

namespace {

constexpr int FallbackColumns = 80;
constexpr int FullBar = 30;

// The code point starting at text[i], and where the next one starts; a byte that starts no
// valid sequence counts as one character.
char32_t Decode(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char first = byte(i);
    int length = first < 0x80  ? 1
        : (first >> 5) == 0x6  ? 2
        : (first >> 4) == 0xE  ? 3
        : (first >> 3) == 0x1E ? 4
                               : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return first;
    }
    char32_t code = length == 1 ? first : first & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return first;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return code;
}

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
        || (c >= 0x20000 && c <= 0x3FFFD);
}

int CharWidth(char32_t c) {
    return IsWide(c) ? 2 : 1;
}

int StreamColumns(std::FILE* stream) {
    struct winsize size { };
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 0;
}

} // namespace

int DisplayWidth(const std::string& text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size();)
        width += CharWidth(Decode(text, i));
    return width;
}

std::string CutToWidth(const std::string& text, int columns) {
    if (DisplayWidth(text) <= columns)
        return text;
    const std::string ellipsis = "...";
    const int room = columns - static_cast<int>(ellipsis.size());
    if (room <= 0)
        return {};
    // The characters' starts, to walk back from the end.
    std::vector<std::size_t> starts;
    std::vector<int> widths;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        widths.push_back(CharWidth(Decode(text, i)));
    }
    std::size_t k = starts.size();
    int used = 0;
    while (k > 0 && used + widths[k - 1] <= room)
        used += widths[--k];
    return ellipsis + text.substr(k < starts.size() ? starts[k] : text.size());
}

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
    const std::string cut = CutToWidth(label, room - static_cast<int>(line.size()) - 2);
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
