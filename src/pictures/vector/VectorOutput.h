// The SVG and PDF writers' output: text gathered in a buffer of about a megabyte and written out
// whole (platform::WriteAll), the cancel flag read at each write, the first failure kept; and
// writing a file beside its target and renaming it into place.
#pragma once

#include "FileResult.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pictures {

class VectorOutput {
public:
    VectorOutput(int fd, const std::atomic<bool>* cancel);

    void Put(std::string_view text);
    void Put(char c) {
        if (buffer_.size() + 1 > Capacity)
            Flush();
        buffer_.push_back(c);
    }
    void PutInteger(std::int64_t value);
    // value with `decimals` digits after the point, trailing zeros and a lone point dropped.
    void PutReal(double value, int decimals);

    // Bytes put so far (written or still in the buffer).
    std::uint64_t Offset() const { return written_ + buffer_.size(); }
    bool Stopped() const { return !result_.Ok; }
    // Writes what is left; the first failure, or the cancel, or success.
    platform::FileResult Finish();

private:
    static constexpr std::size_t Capacity = 1 << 20;
    void Flush();
    int fd_;
    const std::atomic<bool>* cancel_;
    std::vector<char> buffer_;
    std::uint64_t written_ = 0;
    platform::FileResult result_;
};

// Creates a file beside path, has write fill it (through its descriptor), and renames it over
// path; on any failure the new file is removed and path left as it was.
platform::FileResult WriteBeside(
    const std::string& path, const std::function<platform::FileResult(int fd)>& write);

// The result of a cancelled save.
platform::FileResult CancelledSave();

} // namespace pictures
