// A one-line progress bar on standard error, drawn only when standard error is a terminal.
// Thread-safe; failure lines printed through it do not collide with the bar. The line never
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
    // label (a file name, say) is cut at its start to what the width leaves.
    void Show(long long done, long long total, const std::string& label);
    // Prints one full line (a failure), above the bar.
    void Print(const std::string& line);
    // Removes the bar.
    void Finish();

private:
    void Erase();

    bool enabled_;
    std::FILE* stream_;
    ColumnsSource columns_;
    std::mutex mutex_;
    bool drawn_ = false;
    std::string last_;
    std::chrono::steady_clock::time_point lastDraw_ {};
};

// The columns a UTF-8 text takes on a terminal: one per character, two for the wide ones
// of East Asian scripts (the window's Japanese texts among them).
int DisplayWidth(const std::string& text);
// text cut to at most `columns` columns: whole when it fits, else "..." and as much of its
// end as fits (a file name's end says most); empty when not even that fits.
std::string CutToWidth(const std::string& text, int columns);

} // namespace cli
