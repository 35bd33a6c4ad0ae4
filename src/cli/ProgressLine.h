// A one-line progress bar on standard error, drawn only when standard error is a terminal.
// Thread-safe; failure lines printed through it do not collide with the bar.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace cli {

class ProgressLine {
public:
    // enabled: draw the bar (normally isatty(2)); stream: where everything goes.
    ProgressLine(bool enabled, std::FILE* stream);
    ~ProgressLine();

    // Draws done out of total (0..total), at most about 20 times a second, and always the end.
    void Show(long long done, long long total, const std::string& label);
    // Prints one full line (a failure), above the bar.
    void Print(const std::string& line);
    // Removes the bar.
    void Finish();

private:
    void Erase();

    bool enabled_;
    std::FILE* stream_;
    std::mutex mutex_;
    bool drawn_ = false;
    std::string last_;
    std::chrono::steady_clock::time_point lastDraw_ {};
};

} // namespace cli
