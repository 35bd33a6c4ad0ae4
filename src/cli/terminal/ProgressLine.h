// A one-line progress bar on standard error, drawn only when standard error is a terminal.
// Thread-safe; failure lines printed through it do not collide with the bar, and each draw or
// line reaches the stream in one write, never in pieces among other output. The line never
// reaches the terminal's last column, so it never wraps and the next draw covers it whole.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace cli {

class ProgressLine {
public:
    // The terminal's width in columns; 0 when unknown.
    using ColumnsSource = std::function<int()>;

    // enabled: draw the bar (normally isatty(2)); stream: where everything goes. columns:
    // asked before every draw (the terminal may be resized); by default the width of the
    // terminal stream is on (TIOCGWINSZ), 80 when that is unknown.
    ProgressLine(bool enabled, std::FILE* stream, ColumnsSource columns = {});
    ~ProgressLine();

    // Draws done out of total (0..total), at most about 20 times a second, and always the end.
    // label (a file name, say) is shown as PrintableText shows it, cut at its start to what the
    // width leaves.
    void Show(long long done, long long total, const std::string& label);
    // Prints one full line (a failure), above the bar; when the bar is drawn (on a terminal),
    // as PrintableText shows it.
    void Print(const std::string& line);
    // Removes the bar.
    void Finish();

private:
    void Emit(const std::string& text);

    bool enabled_;
    std::FILE* stream_;
    ColumnsSource columns_;
    std::mutex mutex_;
    bool drawn_ = false;
    std::string last_;
    std::chrono::steady_clock::time_point lastDraw_ {};
};

} // namespace cli
